/*
 * Checks the printf-like Format, which renders a pattern over a list of FormatArg values. One
 * table pairs patterns and arguments with expected output, covering %s, %d, %u, %x, %f and %n with
 * width, precision and left alignment. A second table lists patterns that must throw
 * EConvertError, from missing or mistyped arguments to malformed or oversized directives. The last
 * test checks that huge values and widths give outputs of exact, bounded size.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <cstdint>

#include "platform/base/Format.h"

namespace {

TEST(Format, Directives) {
  struct TCase {
    const char16_t* Pattern;
    // An initializer_list lets a row pass arguments of mixed types, each converted to FormatArg.
    std::initializer_list<FormatArg> Args;
    const char16_t* Expected;
  };
  // %x on the int -1 gives eight F's because an int keeps 32 bits. %.Nx pads with zeros to N
  // digits but never cuts a longer number. %f with no precision gives two decimals (1.5 gives
  // 1.50). %n adds thousands separators. A surplus trailing argument is ignored.
  const TCase cases[] = {
      {u"plain 100%%", {}, u"plain 100%"},
      {u"%s - %s", {String(u"KolaPeek2"), u"a.txt"}, u"KolaPeek2 - a.txt"},
      {u"ひらけません: [%s] (%s)", {u"C:\\ä\\😀.txt", StringView(u"reason")}, u"ひらけません: [C:\\ä\\😀.txt] (reason)"},
      {u"%d,%s", {65, u"Ctrl+"}, u"65,Ctrl+"},
      {u"%d %d", {-42, INT64_MIN}, u"-42 -9223372036854775808"},
      {u"%d", {UINT64_MAX}, u"18446744073709551615"},
      {u"%u %u", {-1, int64_t{-1}}, u"4294967295 18446744073709551615"},
      {u"%x %X", {255, 0xABCu}, u"FF ABC"},
      {u"%x", {-1}, u"FFFFFFFF"},  // an int keeps its width
      {u"$%.2x..%.2x", {int64_t{0}, int64_t{0x1F}}, u"$00..1F"},
      {u"[$%.8x]", {int64_t{0x123456789}}, u"[$123456789]"},
      {u"%4.4x%4.4x", {0x411, 0x4B0}, u"041104B0"},
      {u"+%.1x", {10}, u"+A"},
      {u"%.3d", {-5}, u"-005"},
      {u"[%5d|%-5d|%5s|%-3s]", {42, 42, u"ab", u"ab"}, u"[   42|42   |   ab|ab ]"},
      {u"%6.3d", {7}, u"   007"},
      {u"%.3s", {u"abcdef"}, u"abc"},
      {u"%f", {1.5}, u"1.50"},
      {u"%.1f%%", {123.456}, u"123.5%"},
      {u"%.0f %.1f", {2.0, -0.04}, u"2 0.0"},
      {u"%.1f", {7}, u"7.0"},  // integers fit the float directives
      {u"[%.0n Byte]", {1234567.0}, u"[1,234,567 Byte]"},
      {u"%.0n %.0n %.0n", {int64_t{999}, int64_t{1000}, int64_t{-1234567}}, u"999 1,000 -1,234,567"},
      {u"%.2n", {-1234.5}, u"-1,234.50"},
      {u"%d", {7, u"unused"}, u"7"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.Pattern, c.Args), c.Expected) << ToUtf8(c.Pattern);
}

TEST(Format, BadPatternsRaiseAndNeverReadPastTheArguments) {
  struct TCase {
    const char16_t* Pattern;
    std::initializer_list<FormatArg> Args;
  };
  // Each pattern must throw: too few arguments, the wrong argument type, a lone or trailing '%',
  // an unknown letter, an index or '*' directive, or a width or precision that is too large.
  const TCase cases[] = {
      {u"%d", {}},
      {u"%s and %s", {u"one"}},
      {u"%d", {u"text"}},
      {u"%x", {1.5}},
      {u"%s", {5}},
      {u"%f", {u"1.5"}},
      {u"100%", {5}},
      {u"%-", {5}},
      {u"%.", {5}},
      {u"%q", {5}},
      {u"%0:s", {u"indexed"}},
      {u"%*d", {5, 5}},
      {u"%99999999999d", {5}},  // a width from a crafted language file
      {u"%.2000f", {1.0}},
  };
  for (const auto& c : cases) EXPECT_THROW(Format(c.Pattern, c.Args), EConvertError) << ToUtf8(c.Pattern);
}

TEST(Format, LargeValuesStayBounded) {
  // 1e300 with no decimals prints 301 digits: a 1 followed by 300 zeros.
  EXPECT_EQ(Format(u"%.0f", {1e300}).size(), 301u);
  // A width of 1024 pads the single digit to exactly 1024 units.
  EXPECT_EQ(Format(u"%1024d", {1}).size(), 1024u);
  // Infinity and NaN are written in capitals.
  EXPECT_EQ(Format(u"%f|%f", {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}),
            u"INF|NAN");
}

}  // namespace
