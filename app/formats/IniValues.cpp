/*
 * Converts settings values between text and integers, floats and colours, and wraps TIniFile reads
 * and writes around those conversions. Readers fetch the raw string with an empty default and
 * parse it, so an absent key and an unparsable value both fall back to the caller's default.
 * Integers are decimal or 32-bit hexadecimal. Floats are checked character by character with a
 * caller-chosen decimal separator, then parsed in the locale-free form. Colours are a table name,
 * a system-colour index or a plain RGB number.
 */
#include "app/formats/IniValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Returns -1 for any non-hex character, which callers treat as a rejection of the whole text.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

struct TColorName {
  const char16_t* Name;
  TColor Value;
};

// Searched in order with SameText and the first match wins; a name not listed here falls through
// to number parsing.
const TColorName kColorNames[] = {
    {u"clBlack", clBlack},
    {u"clMaroon", clMaroon},
    {u"clGreen", clGreen},
    {u"clOlive", clOlive},
    {u"clNavy", clNavy},
    {u"clPurple", clPurple},
    {u"clTeal", clTeal},
    {u"clGray", clGray},
    {u"clSilver", clSilver},
    {u"clRed", clRed},
    {u"clLime", clLime},
    {u"clYellow", clYellow},
    {u"clBlue", clBlue},
    {u"clFuchsia", clFuchsia},
    {u"clAqua", clAqua},
    {u"clWhite", clWhite},
    {u"clMoneyGreen", 0xC0DCC0},
    {u"clSkyBlue", 0xF0CAA6},
    {u"clCream", clCream},
    {u"clMedGray", 0xA4A0A0},
    {u"clActiveBorder", clActiveBorder},
    {u"clActiveCaption", clActiveCaption},
    {u"clAppWorkSpace", clAppWorkSpace},
    {u"clBackground", clBackground},
    {u"clBtnFace", clBtnFace},
    {u"clBtnHighlight", clBtnHighlight},
    {u"clBtnShadow", clBtnShadow},
    {u"clBtnText", clBtnText},
    {u"clCaptionText", clCaptionText},
    {u"clDefault", clDefault},
    {u"clGradientActiveCaption", clGradientActiveCaption},
    {u"clGradientInactiveCaption", clGradientInactiveCaption},
    {u"clGrayText", clGrayText},
    {u"clHighlight", clHighlight},
    {u"clHighlightText", clHighlightText},
    {u"clHotLight", clHotLight},
    {u"clInactiveBorder", clInactiveBorder},
    {u"clInactiveCaption", clInactiveCaption},
    {u"clInactiveCaptionText", clInactiveCaptionText},
    {u"clInfoBk", clInfoBk},
    {u"clInfoText", clInfoText},
    {u"clMenu", clMenu},
    {u"clMenuBar", clMenuBar},
    {u"clMenuHighlight", clMenuHighlight},
    {u"clMenuText", clMenuText},
    {u"clNone", clNone},
    {u"clScrollBar", clScrollBar},
    {u"cl3DDkShadow", cl3DDkShadow},
    {u"cl3DLight", cl3DLight},
    {u"clWindow", clWindow},
    {u"clWindowFrame", clWindowFrame},
    // Used by defaults of the view colours, so a stored name must read back.
    {u"clWindowText", clWindowText},
};

// The highest index GetSysColor knows (COLOR_MENUBAR).
constexpr uint32_t kLastSysColorIndex = 30;

}  // namespace

std::optional<int32_t> IniTextToInt(StringView text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  // A '+' is accepted and only a '-' marks the value negative.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';

  bool hex = false;
  // A one-character prefix ("$", "x", "X") or "0x"; a lone "0" is too short for the second test
  // and stays decimal.
  if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Nothing left after blanks, sign and prefix, as in "", "-" or "$", is no number.
  if (i >= text.size()) return std::nullopt;

  uint64_t value = 0;
  // Hexadecimal allows the full 32 bits under either sign, while decimal stops at 2147483647, or
  // 2147483648 when negative so "-2147483648" fits.
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (; i < text.size(); ++i) {
    int d = hex ? HexDigit(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i] - u'0' : -1);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Checking after every digit keeps value at most limit * 16 + 15, far below uint64 overflow.
    // Any other character, trailing blanks included, has already been rejected.
    if (value > limit) return std::nullopt;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  // Negating in unsigned arithmetic avoids signed overflow; "-$1" gives $FFFFFFFF, which casts to
  // -1.
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

// Accepts an optional sign, digits with an optional separator and fraction, at least one digit in
// all, and an optional exponent with its own sign and digits. Nothing else may follow after
// trimming. "-1,5E3" with ',' becomes "-1.5e3".
std::optional<double> IniTextToFloat(StringView text, char16_t decimalSeparator) {
  StringView t = text;
  while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == u' ') t.remove_suffix(1);

  // Checked here and handed on in the "C" form, so no locale and no "inf" or "nan".
  std::string ascii;
  size_t i = 0;
  auto digits = [&]() {
    size_t n = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
      ascii.push_back(static_cast<char>(t[i++]));
      ++n;
    }
    return n;
  };
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ascii.push_back(static_cast<char>(t[i++]));
  size_t mantissa = digits();
  if (i < t.size() && t[i] == decimalSeparator) {
    ++i;
    ascii.push_back('.');
    mantissa += digits();
  }
  // ".5" and "5." pass, while a lone separator or a sign alone has no mantissa digit.
  if (mantissa == 0) return std::nullopt;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    ascii.push_back('e');
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ascii.push_back(static_cast<char>(t[i++]));
    if (digits() == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;

  const char* first = ascii.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0;
  auto [end, ec] = std::from_chars(first, ascii.data() + ascii.size(), value);
  // An exponent too large for a double, such as "1E400", makes from_chars report out of range, and
  // the text is rejected.
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

String IniFloatToText(double value, char16_t decimalSeparator) {
  // Infinities and NaN are written as 0, so the reader, which takes only finite values, reads
  // every written value back.
  if (!std::isfinite(value)) value = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  // "1.5E+020" style exponents become "1.5E20".
  String r;
  for (const char* p = buf; *p; ++p) {
    if (*p == 'E') {
      r.push_back(u'E');
      ++p;
      // A '-' is kept and a '+' dropped. The exponent's leading zeros are then skipped except its
      // last digit, so "1E-05" becomes "1E-5" and "1E+00" becomes "1E0".
      if (*p == '-') r.push_back(u'-');
      if (*p == '-' || *p == '+') ++p;
      while (*p == '0' && p[1]) ++p;
      for (; *p; ++p) r.push_back(static_cast<char16_t>(*p));
      break;
    }
    // Swapping '.' for the separator matches what IniTextToFloat expects with the same separator.
    r.push_back(*p == '.' ? decimalSeparator : static_cast<char16_t>(*p));
  }
  return r;
}

std::optional<TColor> IniTextToColor(StringView text) {
  // The table is scanned only for texts starting with "cl" in either case; any other text goes
  // straight to number parsing.
  if (text.size() > 2 && (text[0] | 0x20) == u'c' && (text[1] | 0x20) == u'l')
    for (const TColorName& n : kColorNames)
      if (SameText(text, n.Name)) return n.Value;
  std::optional<int32_t> number = IniTextToInt(text);
  if (!number) return std::nullopt;
  uint32_t bits = static_cast<uint32_t>(*number);
  // The low byte indexes a system colour, so $80000005 names index 5, and an index above 30 is
  // rejected.
  if (bits & 0x80000000u) {
    uint32_t index = bits & 0xFF;
    if (index > kLastSysColorIndex) return std::nullopt;
    return SysColor(static_cast<int>(index));
  }
  // clNone and clDefault are compared as exact values, because their bits lie above $00FFFFFF yet
  // lack the top bit.
  if (bits <= 0x00FFFFFFu || *number == clNone || *number == clDefault) return *number;
  return std::nullopt;
}

String IniColorToText(TColor color) {
  // Writes the colour resolved to RGB, so a stored system colour reads back as its current RGB
  // value rather than as the system index.
  return u"$" + IntToHex(static_cast<uint32_t>(ColorToRGB(color)), 8);
}

int32_t IniReadInteger(const TIniFile& ini, const String& s, const String& k, int32_t def) {
  // A missing key reads as empty, which IniTextToInt rejects, so def is returned.
  return IniTextToInt(ini.ReadString(s, k, String())).value_or(def);
}

bool IniReadBool(const TIniFile& ini, const String& s, const String& k, bool def) {
  std::optional<int32_t> v = IniTextToInt(ini.ReadString(s, k, String()));
  // Any nonzero integer reads as true; text that is not an integer, such as "true", gives def.
  return v ? *v != 0 : def;
}

double IniReadFloat(const TIniFile& ini, const String& s, const String& k, double def,
                    char16_t decimalSeparator) {
  return IniTextToFloat(ini.ReadString(s, k, String()), decimalSeparator).value_or(def);
}

TColor IniReadColor(const TIniFile& ini, const String& s, const String& k, TColor def) {
  return IniTextToColor(ini.ReadString(s, k, String())).value_or(def);
}

String IniReadText(const TIniFile& ini, const String& s, const String& k, const String& def) {
  return ini.ReadString(s, k, def);
}

void IniWriteInteger(TIniFile& ini, const String& s, const String& k, int32_t value) {
  ini.WriteString(s, k, IntToStr(value));
}

void IniWriteBool(TIniFile& ini, const String& s, const String& k, bool value) {
  ini.WriteString(s, k, value ? u"1" : u"0");
}

void IniWriteFloat(TIniFile& ini, const String& s, const String& k, double value,
                   char16_t decimalSeparator) {
  ini.WriteString(s, k, IniFloatToText(value, decimalSeparator));
}

void IniWriteColor(TIniFile& ini, const String& s, const String& k, TColor value) {
  ini.WriteString(s, k, IniColorToText(value));
}

void IniWriteText(TIniFile& ini, const String& s, const String& k, const String& value) {
  ini.WriteString(s, k, value);
}
