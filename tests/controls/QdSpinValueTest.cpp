/*
 * Exercises the spin-edit value helpers without a window: rounding doubles to int64, parsing float
 * and integer text, writing fixed and hex text, filtering typed characters and mapping keys to
 * actions. TQdSpinValue holds a kind, limits, an increment and the last value. Write clamps a
 * number and returns the text the edit would show, and Read parses text into a variant of int64_t
 * or double, falling back to the last value. Most tests step the way an edit does: read the text,
 * convert it with SpinNumberToFloat, add the increment and write it again.
 */
#include "QdUnits/controls/QdSpinValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Turns UTF-16 input into UTF-8 for SCOPED_TRACE, so a failing row names its input readably.
std::string U8(StringView s) { return ToUtf8(s); }

// Ties go to the even neighbour in both signs. Values at or beyond the int64 ends, and infinities,
// saturate there, while NaN gives 0.
TEST(QdSpinValueTest, RoundingGoesHalfToEvenAndStaysInTheInt64Range) {
  EXPECT_EQ(RoundToInt64(2.5), 2);
  EXPECT_EQ(RoundToInt64(3.5), 4);
  EXPECT_EQ(RoundToInt64(-2.5), -2);
  EXPECT_EQ(RoundToInt64(-3.5), -4);
  EXPECT_EQ(RoundToInt64(2.4999), 2);
  EXPECT_EQ(RoundToInt64(1e300), INT64_MAX);
  EXPECT_EQ(RoundToInt64(-1e300), INT64_MIN);
  // 2^63 is exactly representable as a double but is one more than INT64_MAX, so it must saturate
  // rather than convert.
  EXPECT_EQ(RoundToInt64(9223372036854775808.0), INT64_MAX);  // 2^63
  EXPECT_EQ(RoundToInt64(-9223372036854775808.0), INT64_MIN);
  // Must convert exactly, which shows that saturation starts only at 2^63.
  EXPECT_EQ(RoundToInt64(9223372036854774784.0), 9223372036854774784);  // largest double below 2^63
  EXPECT_EQ(RoundToInt64(std::numeric_limits<double>::infinity()), INT64_MAX);
  EXPECT_EQ(RoundToInt64(std::nan("")), 0);
}

// Only an optional sign, digits, a single given separator and an exponent are accepted. Underflow
// to a signed zero still counts as success, while overflow to infinity, NaN and infinity
// spellings, spaces, hex, '$' and non-ASCII digits all fail.
TEST(QdSpinValueTest, FloatTextTakesSignSeparatorAndExponentOnly) {
  struct Case {
    const char16_t* text;
    char16_t separator;
    bool converts;
    double value;
  } cases[] = {
      {u"1.5", u'.', true, 1.5},
      {u"-1.5", u'.', true, -1.5},
      {u"+2", u'.', true, 2},
      {u"1,5", u',', true, 1.5},
      {u"1.5", u',', false, 0},
      {u".5", u'.', true, 0.5},
      {u"5.", u'.', true, 5},
      {u"1e3", u'.', true, 1000},
      {u"1.5E-2", u'.', true, 0.015},
      {u"1e+2", u'.', true, 100},
      {u"1e300", u'.', true, 1e300},
      {u"1e-400", u'.', true, 0},        // too small: 0
      {u"-1e-400", u'.', true, -0.0},
      {u"1e400", u'.', false, 0},        // too large: infinity does not count
      {u"-1e400", u'.', false, 0},
      {u"nan", u'.', false, 0},
      {u"NAN", u'.', false, 0},
      {u"inf", u'.', false, 0},
      {u"INF", u'.', false, 0},
      {u"1e", u'.', false, 0},
      {u"e5", u'.', false, 0},
      {u".", u'.', false, 0},
      {u"-", u'.', false, 0},
      {u"", u'.', false, 0},
      {u" 1", u'.', false, 0},
      {u"1 ", u'.', false, 0},
      {u"1.2.3", u'.', false, 0},
      {u"0x10", u'.', false, 0},
      {u"$10", u'.', false, 0},
      {u"1\u0661", u'.', false, 0},  // an Arabic-Indic digit is no digit here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    // 42 is a sentinel: a failed conversion must leave the output exactly as it was.
    double value = 42;
    EXPECT_EQ(TryTextToFloat(c.text, c.separator, value), c.converts);
    // -0.0 == 0.0 in C++, so this comparison does not check the sign of the negative underflow
    // row.
    if (c.converts)
      EXPECT_EQ(value, c.value);
    else
      EXPECT_EQ(value, 42);  // untouched
  }
}

// Decimal text must fit int64, while '$' hex, with any sign before the '$', takes any 64-bit
// pattern. So $FFFFFFFFFFFFFFFF reads as -1, and seventeen hex digits fail.
TEST(QdSpinValueTest, IntegerTextIsDecimalOrDollarHexWithinTheRange) {
  struct Case {
    const char16_t* text;
    bool converts;
    int64_t value;
  } cases[] = {
      {u"26", true, 26},
      {u"+26", true, 26},
      {u"-26", true, -26},
      {u"$1a", true, 26},
      {u"$1A", true, 26},
      {u"-$FF", true, -255},
      {u"9223372036854775807", true, INT64_MAX},
      {u"-9223372036854775808", true, INT64_MIN},
      {u"9223372036854775808", false, 0},
      {u"-9223372036854775809", false, 0},
      {u"$FFFFFFFFFFFFFFFF", true, -1},
      {u"$7FFFFFFFFFFFFFFF", true, INT64_MAX},
      {u"$10000000000000000", false, 0},
      {u"$", false, 0},
      {u"", false, 0},
      {u"-", false, 0},
      {u"1.5", false, 0},
      {u"1e3", false, 0},
      {u"1a", false, 0},
      {u"$g", false, 0},
      {u" 1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    int64_t value = 42;
    EXPECT_EQ(TryTextToInt64(c.text, value), c.converts);
    EXPECT_EQ(value, c.converts ? c.value : 42);
  }
}

// Zero and values that round to zero lose their sign, NaN writes as zero, and magnitudes such as
// 2e18 switch to an exponent form that still uses the given separator.
TEST(QdSpinValueTest, FixedTextHasTheDecimalsAndTheLocaleSeparator) {
  EXPECT_EQ(FloatToFixedText(1, 2, u'.'), u"1.00");
  EXPECT_EQ(FloatToFixedText(1.01, 2, u','), u"1,01");
  EXPECT_EQ(FloatToFixedText(-1.5, 0, u'.'), u"-2");
  EXPECT_EQ(FloatToFixedText(123.456, 4, u'.'), u"123.4560");
  EXPECT_EQ(FloatToFixedText(-0.0, 2, u'.'), u"0.00");
  EXPECT_EQ(FloatToFixedText(-0.001, 2, u'.'), u"0.00");  // rounds to zero: no sign
  EXPECT_EQ(FloatToFixedText(1e300, 4, u'.'), u"1.00000000000000005E+300");
  EXPECT_EQ(FloatToFixedText(-2e18, 2, u','), u"-2,00000000000000000E+18");
  EXPECT_EQ(FloatToFixedText(std::nan(""), 1, u'.'), u"0.0");
  // Written text reads back.
  for (double v : {0.25, -7.125, 1e17, 1e300, -1e-5}) {
    double back;
    ASSERT_TRUE(TryTextToFloat(FloatToFixedText(v, 255, u'.'), u'.', back)) << v;
    EXPECT_DOUBLE_EQ(back, v);
  }
}

// Negative values show their two's-complement pattern, matching how TryTextToInt64 reads hex, so
// the pair round-trips every int64.
TEST(QdSpinValueTest, HexTextIsTheUpperCasePatternAfterADollar) {
  EXPECT_EQ(Int64ToHexText(0), u"$0");
  EXPECT_EQ(Int64ToHexText(255), u"$FF");
  EXPECT_EQ(Int64ToHexText(-1), u"$FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Int64ToHexText(INT64_MIN), u"$8000000000000000");
}

// Digits, signs and a few control codes pass in every kind. The separator passes only in float
// boxes, and '$' and the hex letters only in hex boxes. 'e' is refused in a float box, so an
// exponent can be pasted but not typed, and a code unit whose low byte is a digit is still
// refused.
TEST(QdSpinValueTest, TypedCharactersPassByKind) {
  struct Case {
    char16_t key;
    bool inFloat, inInt, inHex;
  } cases[] = {
      {3, true, true, true},     {8, true, true, true},      {13, true, true, true},
      {22, true, true, true},    {24, true, true, true},     {u'+', true, true, true},
      {u'-', true, true, true},  {u'0', true, true, true},   {u'9', true, true, true},
      {u',', true, false, false},  // the separator of this table
      {u'.', false, false, false}, {u'$', false, false, true}, {u'A', false, false, true},
      {u'f', false, false, true},  {u'F', false, false, true}, {u'g', false, false, false},
      {u'G', false, false, false}, {u'e', false, false, true}, {u'x', false, false, false},
      {u' ', false, false, false}, {1, false, false, false},   {26, false, false, false},
      {0xFF10, false, false, false},  // full-width digit zero
      {0x100 + u'5', false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    EXPECT_EQ(SpinKeyAllowed(c.key, vkFloat, u','), c.inFloat);
    EXPECT_EQ(SpinKeyAllowed(c.key, vkInt, u','), c.inInt);
    EXPECT_EQ(SpinKeyAllowed(c.key, vkHex, u','), c.inHex);
  }
  // "1e" is refused at "e" in a float box; "abc" character by character.
  for (char16_t c : u"abce") {
    // A range-for over a char16_t array literal includes its terminating null, which is skipped
    // here.
    if (c) {
      EXPECT_FALSE(SpinKeyAllowed(c, vkFloat, u'.')) << char(c);
    }
  }
}

// The flags after the key are Shift, Ctrl and Alt. Up and Down step only with no modifier, Ctrl+A
// without Shift selects all, and other keys such as Page Up give no action.
TEST(QdSpinValueTest, KeysStepWithoutShiftOrAltAndCtrlASelectsAll) {
  constexpr uint16_t kUp = 0x26, kDown = 0x28, kPageUp = 0x21, kA = 0x41;
  EXPECT_EQ(SpinKeyAction(kUp, false, false, false), skaUp);
  EXPECT_EQ(SpinKeyAction(kDown, false, false, false), skaDown);
  EXPECT_EQ(SpinKeyAction(kUp, true, false, false), skaNone);
  EXPECT_EQ(SpinKeyAction(kUp, false, false, true), skaNone);
  EXPECT_EQ(SpinKeyAction(kUp, false, true, false), skaNone);
  EXPECT_EQ(SpinKeyAction(kA, false, true, false), skaSelectAll);
  EXPECT_EQ(SpinKeyAction(kA, true, true, false), skaNone);
  EXPECT_EQ(SpinKeyAction(kA, false, false, false), skaNone);
  EXPECT_EQ(SpinKeyAction(kPageUp, false, false, false), skaNone);
}

// The edit's own cases, on the value alone: each row sets the kind and the limits, writes
// a value, steps by the increment and reads a text.
TEST(QdSpinValueTest, ValuesAreClampedWrittenAndReadAsTheEditShowsThem) {
  // The default object is integer kind with increment 1, and min and max both 0, which means no
  // limit.
  TQdSpinValue v;
  EXPECT_EQ(v.Write(0), u"0");
  EXPECT_EQ(v.Write(SpinNumberToFloat(v.Read(u"0")) + v.Increment()), u"1");
  EXPECT_EQ(v.Write(SpinNumberToFloat(v.Read(u"0")) - v.Increment()), u"-1");  // 0 and 0: no limit

  // Once limits are set, Write clamps before formatting: 250 shows as 100 and -3 as 1.
  v.SetMinValue(1);
  v.SetMaxValue(100);
  EXPECT_EQ(v.Write(250), u"100");
  EXPECT_EQ(v.Write(-3), u"1");

  TQdSpinValue f(u'.');
  f.SetValueKind(vkFloat);
  f.SetDecimalPlaces(2);
  f.SetIncrement(0.01);
  f.SetMinValue(0.01);
  f.SetMaxValue(8);
  EXPECT_EQ(f.Write(1), u"1.00");
  // 1.00 plus 0.01 shows as 1.01 because the text is rounded to the two decimal places.
  EXPECT_EQ(f.Write(SpinNumberToFloat(f.Read(u"1.00")) + f.Increment()), u"1.01");
  EXPECT_EQ(f.Write(9), u"8.00");

  TQdSpinValue h;
  h.SetValueKind(vkHex);
  EXPECT_EQ(h.Write(255), u"$FF");
  // In an integer kind, Read returns the int64_t alternative of the variant.
  EXPECT_EQ(std::get<int64_t>(h.Read(u"$1a")), 26);
  h.SetValueKind(vkInt);
  // Plain vkInt still reads '$' text, since integer reading accepts both forms, and it writes the
  // value back in decimal.
  EXPECT_EQ(h.Write(SpinNumberToFloat(h.Read(u"$1a"))), u"26");

  TQdSpinValue plus;
  plus.SetShowPlusSign(true);
  EXPECT_EQ(plus.Write(5), u"+5");
  // Zero gets no plus sign.
  EXPECT_EQ(plus.Write(0), u"0");
  EXPECT_EQ(plus.Write(-5), u"-5");

  // Empty text reads as the last value.
  TQdSpinValue last;
  last.Write(7);
  // Empty or unparsable text reads as the last written value, in the alternative of the current
  // kind, so 7 becomes 7.0 after switching to vkFloat.
  EXPECT_EQ(std::get<int64_t>(last.Read(u"")), 7);
  EXPECT_EQ(std::get<int64_t>(last.Read(u"abc")), 7);
  last.SetValueKind(vkFloat);
  EXPECT_EQ(std::get<double>(last.Read(u"")), 7.0);
  EXPECT_EQ(std::get<double>(last.Read(u"nan")), 7.0);
}

// Only a change of kind rounds the increment: entering vkInt or vkHex rounds it half to even, and
// results below 1 become 1 (0.4 -> 0 -> 1, 2.5 -> 2, 3.5 -> 4). Setting 0.4 while already in an
// integer kind keeps 0.4.
TEST(QdSpinValueTest, SwitchingToAnIntegerKindRoundsTheIncrement) {
  struct Case {
    double increment;
    TQdValueKind from, to;
    double expected;
  } cases[] = {
      {0.4, vkInt, vkHex, 1},  {2.5, vkFloat, vkInt, 2}, {3.5, vkFloat, vkHex, 4},
      {0.4, vkInt, vkInt, 0.4},  // unchanged kind: nothing happens
      {0.4, vkInt, vkFloat, 0.4}, {-0.4, vkFloat, vkInt, 1},
  };
  for (const Case& c : cases) {
    TQdSpinValue v;
    v.SetValueKind(c.from);
    v.SetIncrement(c.increment);
    v.SetValueKind(c.to);
    EXPECT_EQ(v.Increment(), c.expected) << c.increment << " " << c.from << " -> " << c.to;
  }
}

// Paste is not filtered: whatever text the box holds, reading and writing it back never
// overflows, and the value stays within set limits.
TEST(QdSpinValueTest, AnyTextReadsAndWritesBackWithinTheRange) {
  // Ten thousand nines overflow both int64 and double, which drives both parsers down their
  // failure paths.
  const String digits(10000, u'9');
  const String hugeHex = u"$" + String(10000, u'F');
  const char16_t* texts[] = {u"abc", u"1e300", u"-1e300", u"nan", u"inf", u"1e400", u"9223372036854775808",
                             u"$8000000000000000", u"\u0000", u"--1", u"+", u"$"};
  for (TQdValueKind kind : {vkFloat, vkInt, vkHex}) {
    for (bool limited : {false, true}) {
      TQdSpinValue v;
      v.SetValueKind(kind);
      if (limited) {
        v.SetMinValue(-50);
        v.SetMaxValue(50);
      }
      // Seeds the last value, so failed reads have a known fallback of 3.
      v.Write(3);
      auto check = [&](StringView text) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " limited " << limited << " text " << U8(text.substr(0, 20)));
        const double read = SpinNumberToFloat(v.Read(text));
        const String written = v.Write(read);
        if (limited) {
          EXPECT_GE(v.ValueFloat(), -50);
          EXPECT_LE(v.ValueFloat(), 50);
        }
        // What was written reads back as the same value.
        TQdSpinValue again = v;
        EXPECT_EQ(SpinNumberToFloat(again.Read(written)), SpinNumberToFloat(v.Read(written)));
        if (kind != vkFloat) {
          EXPECT_EQ(std::get<int64_t>(again.Read(written)), v.ValueInt());
        }
      };
      for (const char16_t* t : texts) check(t);
      check(digits);
      check(u"-" + digits);
      check(hugeHex);
    }
  }
}

// A float of 1e300 keeps its double value, but its integer view clamps to INT64_MAX. After
// switching to vkInt, the exponent text does not parse as an integer, so Read falls back to that
// clamped value.
TEST(QdSpinValueTest, AFloatBeyondTheInt64RangeClampsTheIntegerValue) {
  TQdSpinValue v;
  v.SetValueKind(vkFloat);
  EXPECT_EQ(v.Write(SpinNumberToFloat(v.Read(u"1e300"))), u"1.00000000000000005E+300");
  EXPECT_EQ(v.ValueFloat(), 1e300);
  EXPECT_EQ(v.ValueInt(), INT64_MAX);
  v.SetValueKind(vkInt);
  // The integer reading fails on the float text and takes the clamped integer.
  EXPECT_EQ(v.Write(SpinNumberToFloat(v.Read(u"1.00000000000000005E+300"))), u"9223372036854775807");

  // An unlimited box stepped past 2^63 stays at the largest value.
  TQdSpinValue step;
  String text = step.Write(static_cast<double>(INT64_MAX));
  // Adding 1e19 to a value already at the top is clamped rather than wrapped, so three steps stay
  // at INT64_MAX. Subtracting 1e20 likewise pins the value at INT64_MIN.
  for (int i = 0; i < 3; ++i) text = step.Write(SpinNumberToFloat(step.Read(text)) + 1e19);
  EXPECT_EQ(text, u"9223372036854775807");
  for (int i = 0; i < 3; ++i) text = step.Write(SpinNumberToFloat(step.Read(text)) - 1e20);
  EXPECT_EQ(text, u"-9223372036854775808");
}

}  // namespace
