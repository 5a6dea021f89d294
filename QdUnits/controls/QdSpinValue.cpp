/*
 * Converts between the spin box's text and its number. It parses floats with a given decimal
 * separator, and decimal or "$"-prefixed hexadecimal integers, and formats numbers back into text.
 * It also decides which keys and shortcuts the box accepts. TQdSpinValue holds the last good float
 * and integer: Read updates them only from text that parses, and Write clamps a value, stores both
 * forms and returns its text.
 */
#include "QdUnits/controls/QdSpinValue.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <string>

namespace {

// 2^63, the smallest magnitude no int64_t holds; a double represents it exactly.
constexpr double kTwoTo63 = 9223372036854775808.0;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

double SpinNumberToFloat(const TQdSpinNumber& ANumber) {
  if (const double* f = std::get_if<double>(&ANumber)) return *f;
  return static_cast<double>(std::get<int64_t>(ANumber));
}

double RoundHalfEvenToFloat(double AValue) {
  if (!std::isfinite(AValue)) return AValue;
  const double lower = std::floor(AValue);
  const double diff = AValue - lower;
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1;
  // An exact .5 goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

int64_t RoundToInt64(double AValue) {
  // NaN becomes 0; infinities pass through the rounding unchanged and saturate below.
  if (std::isnan(AValue)) return 0;
  const double r = RoundHalfEvenToFloat(AValue);
  // 2^63 itself is out of range; every double below it converts exactly.
  if (r >= kTwoTo63) return INT64_MAX;
  if (r <= -kTwoTo63) return INT64_MIN;
  return static_cast<int64_t>(r);
}

bool TryTextToFloat(StringView AText, char16_t ADecimalSeparator, double& AValue) {
  // Checked here and handed on in the C form, which from_chars reads without a locale.
  std::string ascii;
  ascii.reserve(AText.size());
  size_t i = 0;
  bool negative = false;
  // A leading sign is allowed; only '-' is kept, and it is stripped again before parsing.
  if (i < AText.size() && (AText[i] == u'+' || AText[i] == u'-')) {
    negative = AText[i] == u'-';
    if (negative) ascii += '-';
    ++i;
  }
  int mantissaDigits = 0;
  // Decimal position of the first significant digit, for telling overflow from underflow.
  long long magnitude = 0;
  bool significant = false;
  bool separator = false;
  for (; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (IsDigit(c)) {
      ++mantissaDigits;
      // Example: "123.4" counts 3 digits before the separator; "0.001" counts -2 for the zeros
      // between the separator and the first significant digit. An exponent is then added to this
      // count.
      if (c != u'0' && !significant) significant = true;
      if (!separator && significant) ++magnitude;
      if (separator && !significant) --magnitude;
      ascii += static_cast<char>(c);
    } else if (c == ADecimalSeparator && !separator) {
      separator = true;
      ascii += '.';
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return false;
  if (i < AText.size() && (AText[i] == u'e' || AText[i] == u'E')) {
    ascii += 'e';
    ++i;
    long long exponent = 0;
    bool exponentNegative = false;
    if (i < AText.size() && (AText[i] == u'+' || AText[i] == u'-')) {
      exponentNegative = AText[i] == u'-';
      ascii += static_cast<char>(AText[i]);
      ++i;
    }
    int exponentDigits = 0;
    for (; i < AText.size() && IsDigit(AText[i]); ++i) {
      ++exponentDigits;
      ascii += static_cast<char>(AText[i]);
      // Capped at 10^9 so a long exponent cannot overflow; the value only serves to judge the sign
      // of magnitude.
      exponent = std::min<long long>(exponent * 10 + (AText[i] - u'0'), 1000000000);
    }
    if (exponentDigits == 0) return false;
    magnitude += exponentNegative ? -exponent : exponent;
  }
  // Any character left over, including a space, makes the text invalid.
  if (i != AText.size()) return false;
  double value = 0;
  const char* first = ascii.data();
  if (*first == '-') ++first;  // from_chars takes the digits; the sign is put on below
  const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // An out-of-range result with a positive decimal position overflowed and is rejected;
    // otherwise it underflowed and reads as 0.
    if (significant && magnitude > 0) return false;  // too large
    value = 0;  // too small: nothing of it shows
  } else if (error != std::errc() || end != ascii.data() + ascii.size()) {
    return false;
  }
  if (!std::isfinite(value)) return false;
  AValue = negative ? -value : value;
  return true;
}

bool TryTextToInt64(StringView AText, int64_t& AValue) {
  size_t i = 0;
  bool negative = false;
  if (i < AText.size() && (AText[i] == u'+' || AText[i] == u'-')) {
    negative = AText[i] == u'-';
    ++i;
  }
  uint64_t magnitude = 0;
  if (i < AText.size() && AText[i] == u'$') {
    ++i;
    if (i == AText.size()) return false;
    for (; i < AText.size(); ++i) {
      const int digit = HexDigit(AText[i]);
      // More than 16 significant hex digits fail; leading zeros do not count.
      if (digit < 0 || magnitude > (UINT64_MAX >> 4)) return false;
      magnitude = magnitude << 4 | static_cast<unsigned>(digit);
    }
    // The digits are the 64-bit pattern; a sign negates it.
    const int64_t pattern = static_cast<int64_t>(magnitude);
    // Example: "$FFFFFFFFFFFFFFFF" gives -1, and "-$1" gives -1 as well.
    AValue = negative ? static_cast<int64_t>(0 - magnitude) : pattern;
    return true;
  }
  if (i == AText.size()) return false;
  // A negative number may reach 2^63, so INT64_MIN parses. The check before each step keeps
  // magnitude*10+digit within limit.
  const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  for (; i < AText.size(); ++i) {
    if (!IsDigit(AText[i])) return false;
    const unsigned digit = AText[i] - u'0';
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  AValue = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

String FloatToFixedText(double AValue, int ADecimals, char16_t ADecimalSeparator) {
  // Decimals above 255 are cut to 255, NaN is written as 0 and infinities as ±DBL_MAX.
  ADecimals = std::clamp(ADecimals, 0, 255);
  if (std::isnan(AValue)) AValue = 0;
  AValue = std::clamp(AValue, -DBL_MAX, DBL_MAX);
  char buffer[400];
  std::to_chars_result done;
  // Below 10^18, fixed notation with up to 255 decimals stays within the 400-byte buffer; larger
  // values use scientific notation.
  if (std::fabs(AValue) < 1e18)
    done = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::fixed, ADecimals);
  else
    done = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::scientific, 17);
  String text;
  bool nonZero = false;
  for (const char* p = buffer; p != done.ptr; ++p) {
    char c = *p;
    if (c == '.') {
      text += ADecimalSeparator;
      continue;
    }
    if (c == 'e') c = 'E';
    if (c >= '1' && c <= '9') nonZero = true;
    text += static_cast<char16_t>(c);
  }
  // A value that rounds to all zeros loses its minus sign: -0.004 with 2 decimals gives "0.00",
  // not "-0.00".
  if (!nonZero && !text.empty() && text[0] == u'-') text.erase(0, 1);
  return text;
}

// A negative value is written as its 64-bit pattern, which TryTextToInt64 reads back as the same
// number.
String Int64ToHexText(int64_t AValue) { return u"$" + IntToHex(static_cast<uint64_t>(AValue), 1); }

bool SpinKeyAllowed(char16_t AKey, TQdValueKind AKind, char16_t ADecimalSeparator) {
  // Only keys below 256 get through. Signs and the listed control characters pass in every kind,
  // the separator only for floats, and '$' and hex letters only for hex.
  if (AKey >= 256) return false;
  switch (AKey) {
    case 3: case 8: case 13: case 22: case 24:  // Ctrl+C, Backspace, Enter, Ctrl+V, Ctrl+X
    case u'+': case u'-':
      return true;
  }
  if (IsDigit(AKey)) return true;
  if (AKind == vkFloat) return AKey == ADecimalSeparator;
  if (AKind == vkHex) return AKey == u'$' || HexDigit(AKey) >= 0;
  return false;
}

TQdSpinKeyAction SpinKeyAction(uint16_t AKey, bool AShift, bool ACtrl, bool AAlt) {
  // Virtual-key codes for A, Up and Down.
  constexpr uint16_t kKeyA = 0x41, kKeyUp = 0x26, kKeyDown = 0x28;
  if (AShift || AAlt) return skaNone;
  if (ACtrl) return AKey == kKeyA ? skaSelectAll : skaNone;
  if (AKey == kKeyUp) return skaUp;
  if (AKey == kKeyDown) return skaDown;
  return skaNone;
}

void TQdSpinValue::SetValueKind(TQdValueKind value) {
  if (value != FValueKind && value != vkFloat) {
    // Changing to an integer kind rounds the step to a whole number; a step that rounds to 0 (0.4,
    // say) becomes 1 so stepping still moves.
    FIncrement = RoundHalfEvenToFloat(FIncrement);
    if (FIncrement == 0) FIncrement = 1;
  }
  FValueKind = value;
}

TQdSpinNumber TQdSpinValue::Read(StringView AText) {
  if (FValueKind == vkFloat) {
    double value;
    // Empty or unparsable text leaves the stored value as it is, so the last good value is
    // returned.
    if (!AText.empty() && TryTextToFloat(AText, FDecimalSeparator, value)) FValueFloat = value;
    return FValueFloat;
  }
  int64_t value;
  if (!AText.empty() && TryTextToInt64(AText, value)) FValueInt = value;
  return FValueInt;
}

String TQdSpinValue::Write(double AValue) {
  const double c = Clamp(AValue);
  FValueFloat = c;
  // Both forms are kept, so a later Read in either kind can fall back on them.
  FValueInt = RoundToInt64(c);
  String text;
  switch (FValueKind) {
    case vkFloat: text = FloatToFixedText(c, FDecimalPlaces, FDecimalSeparator); break;
    case vkInt: text = IntToStr(FValueInt); break;
    case vkHex: text = Int64ToHexText(FValueInt); break;
  }
  // The plus goes only before positive values; zero and negative values keep their own form.
  if (FShowPlusSign && c > 0) text.insert(0, 1, u'+');
  return text;
}

double TQdSpinValue::Clamp(double AValue) const {
  if (std::isnan(AValue)) AValue = 0;
  AValue = std::clamp(AValue, -DBL_MAX, DBL_MAX);
  // Equal bounds turn clamping off; only NaN and infinities are still brought into range.
  if (FMinValue == FMaxValue) return AValue;
  if (AValue < FMinValue) return FMinValue;
  if (AValue > FMaxValue) return FMaxValue;
  return AValue;
}
