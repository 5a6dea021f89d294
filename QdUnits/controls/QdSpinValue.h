#pragma once
// The spin edit's value without the window: reading the text as a number, writing a
// number as text, clamping to the limits, which typed characters a kind lets through and
// what the keys do. Text comes from the user (typed or pasted), so every conversion takes
// any text without raising.
#include <cstdint>
#include <variant>

#include "platform/base/String.h"

enum TQdValueKind { vkFloat, vkInt, vkHex };

// A value as the edit gives it out: a float for vkFloat, a 64-bit integer otherwise.
using TQdSpinNumber = std::variant<double, int64_t>;
double SpinNumberToFloat(const TQdSpinNumber& ANumber);

// Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4).
double RoundHalfEvenToFloat(double AValue);
// AValue rounded (halves to even) and clamped to the 64-bit range; NaN gives 0.
int64_t RoundToInt64(double AValue);

// Optional sign, digits with at most one ADecimalSeparator, optional exponent ("e" or
// "E", optional sign, digits); nothing else. Text that gives NaN or infinity (also by
// overflow) does not convert; a value too small for a double becomes 0.
bool TryTextToFloat(StringView AText, char16_t ADecimalSeparator, double& AValue);
// Optional sign, then decimal digits, or "$" and up to 16 hexadecimal digits (the
// 64-bit pattern, so "$FFFFFFFFFFFFFFFF" is -1). Out of range does not convert.
bool TryTextToInt64(StringView AText, int64_t& AValue);

// AValue with ADecimals decimals (0 to 255); values of 1e18 or more in size are written with an
// exponent, 18 significant digits. A value that rounds to zero has no minus sign.
String FloatToFixedText(double AValue, int ADecimals, char16_t ADecimalSeparator);
// "$" and the upper-case hexadecimal digits of the 64-bit pattern, at least one.
String Int64ToHexText(int64_t AValue);

// Whether a typed character goes into an edit of the kind: the control characters of
// copy, paste, cut, Backspace and Enter, signs and digits, the decimal separator for
// vkFloat and "$" and the hexadecimal letters for vkHex.
bool SpinKeyAllowed(char16_t AKey, TQdValueKind AKind, char16_t ADecimalSeparator);

// What a key down does in the spin edit (virtual-key codes as Windows numbers them).
enum TQdSpinKeyAction { skaNone, skaUp, skaDown, skaSelectAll };
TQdSpinKeyAction SpinKeyAction(uint16_t AKey, bool AShift, bool ACtrl, bool AAlt);

class TQdSpinValue {
 public:
  explicit TQdSpinValue(char16_t ADecimalSeparator = u'.') : FDecimalSeparator(ADecimalSeparator) {}

  char16_t DecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(char16_t value) { FDecimalSeparator = value; }
  uint8_t DecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(uint8_t value) { FDecimalPlaces = value; }
  double Increment() const { return FIncrement; }
  void SetIncrement(double value) { FIncrement = value; }
  // Equal limits (0 and 0 at first) mean no limit.
  double MinValue() const { return FMinValue; }
  void SetMinValue(double value) { FMinValue = value; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double value) { FMaxValue = value; }
  bool ShowPlusSign() const { return FShowPlusSign; }
  void SetShowPlusSign(bool value) { FShowPlusSign = value; }
  TQdValueKind ValueKind() const { return FValueKind; }
  // Switching to an integer kind rounds Increment (halves to even), 0 becoming 1. The
  // caller then rewrites the text (Write(Read(text))).
  void SetValueKind(TQdValueKind value);

  // The last value read or written.
  double ValueFloat() const { return FValueFloat; }
  int64_t ValueInt() const { return FValueInt; }

  // The value the text stands for, remembered; text that is empty or does not convert
  // gives the last value.
  TQdSpinNumber Read(StringView AText);
  // Clamps the value, remembers it and gives its text.
  String Write(double AValue);
  // Unchanged when the limits are equal, else kept within them. NaN counts as 0 and the
  // infinities as the largest finite values.
  double Clamp(double AValue) const;

 private:
  char16_t FDecimalSeparator;
  uint8_t FDecimalPlaces = 4;
  double FIncrement = 1.0;
  double FMinValue = 0;
  double FMaxValue = 0;
  double FValueFloat = 0;
  int64_t FValueInt = 0;
  TQdValueKind FValueKind = vkInt;
  bool FShowPlusSign = false;
};
