/*
 * UTF-16 string helpers: UTF-8 conversion through the encoding layer, integer formatting,
 * ASCII-only case mapping and comparison, trimming of control characters and spaces, and 1-based
 * search.
 */
#include "platform/base/String.h"

#include "platform/base/Encoding.h"

// One UTF-8 codec for the whole program: the encoding layer's.
String FromUtf8(std::string_view s) {
  return TEncoding::UTF8()->GetString(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string ToUtf8(StringView s) {
  TBytes bytes = TEncoding::UTF8()->GetBytes(s);
  return std::string(bytes.begin(), bytes.end());
}

String IntToStr(int64_t value) {
  std::string s = std::to_string(value);
  // std::to_string yields ASCII digits and sign only, so widening each char gives one UTF-16 unit.
  return String(s.begin(), s.end());
}

String IntToHex(uint64_t value, int digits) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  String s;
  // The do-while emits at least one digit, so 0 gives "0".
  do {
    s.insert(s.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), u'0');
  return s;
}

String UpperCase(StringView s) {
  String r(s);
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return r;
}

String LowerCase(StringView s) {
  String r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

bool SameText(StringView a, StringView b) {
  // Comparing sizes first avoids both uppercase copies when lengths differ.
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

String Trim(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

int PosEx(StringView sub, StringView s, int offset) {
  // An offset past the end gives 0; PosEx(u"b", u"abc") finds index 1 and returns 2.
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == StringView::npos ? 0 : static_cast<int>(p) + 1;
}
