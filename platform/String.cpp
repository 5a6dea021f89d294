/*
 * Converts between UTF-8 bytes and the UTF-16 String, formats integers, and does ASCII-only case
 * mapping, comparison, trimming and 1-based search. The conversions never raise: malformed input
 * in either direction becomes U+FFFD.
 */
#include "platform/String.h"

String FromUtf8(std::string_view s) {
  String out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    // cp starts as U+FFFD, so a lead byte outside the four ranges keeps it and consumes one byte.
    // Such bytes are a stray continuation byte, 0xC0, 0xC1 and 0xF5 and above.
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
    }
    if (n > 1) {
      if (i + n > s.size()) {
        n = 1;
      } else {
        // Keeps the payload bits of the lead byte, with mask 0x1F, 0x0F or 0x07 for n of 2, 3 or
        // 4, then adds six bits per trail byte. For example, E2 82 AC gives 0x20AC.
        uint32_t v = c & (0xFF >> (n + 1));
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
          uint8_t t = static_cast<uint8_t>(s[i + k]);
          if ((t & 0xC0) != 0x80) { ok = false; break; }
          v = (v << 6) | (t & 0x3F);
        }
        // Two-byte overlongs are ruled out already by the 0xC2 start. Any failure, a surrogate or
        // a value above 0x10FFFF included, consumes only the lead byte, so the following bytes are
        // examined again as leads.
        bool overlong = (n == 3 && v < 0x800) || (n == 4 && v < 0x10000);
        if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v; else n = 1;
      }
    }
    // Above the BMP a surrogate pair is written: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

std::string ToUtf8(StringView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // A high surrogate followed by a low one joins into one code point. Any other surrogate unit
    // is written as U+FFFD, that is EF BF BD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

String IntToStr(int64_t value) {
  std::string s = std::to_string(value);
  return String(s.begin(), s.end());
}

String IntToHex(uint64_t value, int digits) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  String s;
  // The do-while writes one digit for 0. digits only pads with leading zeros and never cuts, so
  // IntToHex(0x1F, 4) gives 001F.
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
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

String Trim(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

int PosEx(StringView sub, StringView s, int offset) {
  // Offset and result are 1-based, and 0 means not found, also for an empty sub or an offset
  // outside 1..size. For example, PosEx(u"b", u"abcb", 3) searches from index 2 and returns 4.
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == StringView::npos ? 0 : static_cast<int>(p) + 1;
}
