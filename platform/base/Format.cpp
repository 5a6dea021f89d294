/*
 * Format walks the pattern once, copying plain characters and, for each directive, reading flag,
 * width and precision, taking the next argument, checking its kind against the type letter and
 * building the field with UnsignedToText, PadDigits or FixedText before padding it to the width.
 * Arguments are consumed strictly left to right.
 */
#include "platform/base/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Widths and precisions come from patterns in language files; no sane pattern needs more.
constexpr int kMaxWidth = 1024;
constexpr int kDefaultFloatPrecision = 2;

[[noreturn]] void RaiseInvalid(StringView pattern) {
  throw EConvertError(u"Format '" + String(pattern) + u"' invalid or incompatible with argument");
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number at pattern[i]; -1 when there is none.
int ReadNumber(StringView pattern, size_t& i) {
  if (i >= pattern.size() || !IsDigit(pattern[i])) return -1;
  int value = 0;
  while (i < pattern.size() && IsDigit(pattern[i])) {
    value = value * 10 + (pattern[i++] - u'0');
    if (value > kMaxWidth) RaiseInvalid(pattern);
  }
  return value;
}

String Ascii(std::string_view s) { return String(s.begin(), s.end()); }

// to_chars writes lower-case hexadecimal, upper-cased here, so x and X give the same text; 24
// chars hold the 20 decimal digits of the largest value.
String UnsignedToText(uint64_t value, int base) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, base);
  std::string s(buf, end);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Ascii(s);
}

// At least precision digits, zeros in front; the sign stays in front of them.
String PadDigits(String digits, int precision, bool negative) {
  // PadDigits(u"42", 5, true) gives "-00042".
  if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), u'0');
  return negative ? u"-" + digits : digits;
}

// Fixed-point text of the argument, with thousands separators when asked.
String FixedText(const FormatArg& arg, int precision, bool separators) {
  String sign;
  String whole;
  String fraction;
  if (arg.Kind() == FormatArg::TKind::Integer) {
    const bool negative = !arg.IsUnsigned() && arg.Integer() < 0;
    // Negating in unsigned arithmetic keeps the most negative int64 exact.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(arg.Integer()) : arg.Bits();
    sign = negative ? u"-" : u"";
    whole = UnsignedToText(magnitude, 10);
    fraction.assign(precision, u'0');
  } else {
    const double v = arg.Float();
    if (std::isnan(v)) return u"NAN";
    if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
    std::string buf(330 + precision, '\0');
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, precision);
    String text = Ascii(std::string_view(buf.data(), end - buf.data()));
    if (!text.empty() && text[0] == u'-') {
      text.erase(0, 1);
      // -0.001 at precision 2 prints "-0.00", which loses its sign here and comes out "0.00".
      if (text.find_first_not_of(u"0.") != String::npos) sign = u"-";  // no "-0.00"
    }
    const size_t dot = text.find(u'.');
    whole = text.substr(0, dot);
    if (dot != String::npos) fraction = text.substr(dot + 1);
  }
  if (separators)
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, 1, u',');
  // Precision 0 gives no point and no fraction.
  return sign + whole + (precision > 0 ? u"." + fraction : u"");
}

}  // namespace

String Format(StringView pattern, std::initializer_list<FormatArg> args) {
  String out;
  out.reserve(pattern.size());
  const FormatArg* next = args.begin();
  size_t i = 0;
  while (i < pattern.size()) {
    const char16_t c = pattern[i++];
    if (c != u'%') {
      out.push_back(c);
      continue;
    }
    // Two percent signs give one and take no argument.
    if (i < pattern.size() && pattern[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    bool leftAlign = false;
    if (i < pattern.size() && pattern[i] == u'-') {
      leftAlign = true;
      ++i;
    }
    const int width = ReadNumber(pattern, i);
    int precision = -1;
    if (i < pattern.size() && pattern[i] == u'.') {
      ++i;
      // "%5.d" has no digits after the point, so precision becomes 0.
      precision = std::max(ReadNumber(pattern, i), 0);
    }
    if (i >= pattern.size() || next == args.end()) RaiseInvalid(pattern);
    const char16_t type = pattern[i++];
    const FormatArg& arg = *next++;
    const FormatArg::TKind kind = arg.Kind();
    const bool integer = kind == FormatArg::TKind::Integer;
    String field;
    switch (type) {
      case u's': case u'S': {
        if (kind != FormatArg::TKind::Text) RaiseInvalid(pattern);
        const StringView text = arg.Text();
        // A precision cuts text to that many units: "%.2s" of "abc" gives "ab".
        field = precision >= 0 ? text.substr(0, precision) : text;
        break;
      }
      case u'd': case u'D': {
        if (!integer) RaiseInvalid(pattern);
        const bool negative = !arg.IsUnsigned() && arg.Integer() < 0;
        const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(arg.Integer()) : arg.Bits();
        field = PadDigits(UnsignedToText(magnitude, 10), precision, negative);
        break;
      }
      case u'u': case u'U':
        if (!integer) RaiseInvalid(pattern);
        // Bits uses the argument's own width: int -1 prints 4294967295 with u and FFFFFFFF with x.
        field = PadDigits(UnsignedToText(arg.Bits(), 10), precision, false);
        break;
      case u'x': case u'X':
        if (!integer) RaiseInvalid(pattern);
        field = PadDigits(UnsignedToText(arg.Bits(), 16), precision, false);
        break;
      case u'f': case u'F': case u'n': case u'N':
        // Integers are accepted too and print with zero fraction digits.
        if (kind == FormatArg::TKind::Text) RaiseInvalid(pattern);
        field = FixedText(arg, precision >= 0 ? precision : kDefaultFloatPrecision, type == u'n' || type == u'N');
        break;
      default:
        RaiseInvalid(pattern);
    }
    // Width only pads; a longer field is never cut: "%-5d" of 42 gives "42   ", "%1d" of 123 gives
    // "123".
    const size_t pad = width > static_cast<int>(field.size()) ? width - field.size() : 0;
    if (!leftAlign) out.append(pad, u' ');
    out += field;
    if (leftAlign) out.append(pad, u' ');
  }
  return out;
}
