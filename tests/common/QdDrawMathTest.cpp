/*
 * Tests three integer helpers: WrapRange, which sends a value past one end of an inclusive range
 * to the other end; InRangeInt, an inclusive bounds check; and CenterOffset, half the room between
 * a height and a font height.
 */
#include "QdUnits/common/QdDrawMath.h"

#include <gtest/gtest.h>

namespace {

// The wrap is to the opposite end, not modular. For example, 360 with range 0 to 270 gives 0, not
// 89.
TEST(QdDrawMathTest, WrapRangeComesOutAtTheOtherEnd) {
  struct Case {
    int value, low, high, expected;
  } cases[] = {
      {0, 1, 5, 5}, {6, 1, 5, 1}, {3, 1, 5, 3}, {1, 1, 5, 1}, {5, 1, 5, 5},
      {3, 5, 5, 5}, {9, 5, 2, 5},  // empty or reversed range: the low end
      {360, 0, 270, 0}, {-90, 0, 270, 270},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapRange(c.value, c.low, c.high), c.expected) << c.value;
}

TEST(QdDrawMathTest, InRangeIntIncludesBothEnds) {
  EXPECT_TRUE(InRangeInt(1, 1, 3));
  EXPECT_TRUE(InRangeInt(3, 1, 3));
  EXPECT_FALSE(InRangeInt(0, 1, 3));
  EXPECT_FALSE(InRangeInt(4, 1, 3));
  EXPECT_FALSE(InRangeInt(2, 3, 1));
}

// The offset is (height - font) / 2. For example, 16 - 13 = 3 gives 1.5, which rounds down to 1,
// and 8 - 13 = -5 gives -2.5, which rounds to the even -2.
TEST(QdDrawMathTest, CenterOffsetRoundsDownOrHalfToEven) {
  struct Case {
    int height, font, expected;
  } cases[] = {
      {16, 13, 1}, {17, 13, 2}, {13, 13, 0},   // room to spare: rounded down
      {12, 13, 0}, {10, 13, -2}, {8, 13, -2},  // taller font: -0.5, -1.5, -2.5
      {6, 13, -4},                             // -3.5
  };
  for (const Case& c : cases) EXPECT_EQ(CenterOffset(c.height, c.font), c.expected) << c.height << " " << c.font;
}

}  // namespace
