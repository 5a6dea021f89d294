/*
 * Tests the layout arithmetic of an up-down control: where the arrow box sits inside a button, how
 * two buttons split the control, when the arrow box's sides are swapped, how halves are rounded,
 * and where the spin button and text line sit inside an edit frame. Every test checks fixed sizes
 * against exact rectangles, so a change to any rounding rule shows up as a one-pixel difference
 * here.
 */
#include "QdUnits/controls/QdUpDownLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(QdUpDownLayoutTest, TheArrowBoxIsCentredAndDownAndRightArrowsLeanToTheLargerSpace) {
  struct Case {
    int w, h, boxW, boxH;
    bool down, right, pressed;
    // Left, top, right and bottom of the arrow box in the button's own coordinates; for example 20
    // x 11 with a 6 x 3 box leaves 14 and 8, halved to 7 and 4.
    TRect expected;
  } cases[] = {
      {20, 11, 6, 3, false, false, false, Rect(7, 4, 13, 7)},  // 4 above, 4 below
      {20, 10, 6, 3, false, false, false, Rect(7, 3, 13, 6)},  // up arrow: stays high
      {20, 10, 6, 3, true, false, false, Rect(7, 4, 13, 7)},   // 3 above, 4 below: down
      {20, 11, 6, 3, true, false, false, Rect(7, 4, 13, 7)},   // equal spaces: stays
      {11, 20, 3, 6, false, true, false, Rect(4, 7, 7, 13)},   // equal spaces: stays
      {10, 20, 3, 6, false, true, false, Rect(4, 7, 7, 13)},   // 3 left, 4 right: right
      {10, 20, 3, 6, false, false, false, Rect(3, 7, 6, 13)},  // left arrow: stays
      {20, 10, 6, 3, true, false, true, Rect(8, 4, 14, 7)},    // pressed: one right
      {4, 2, 6, 3, false, false, false, Rect(-1, 0, 5, 3)},    // box larger: toward zero
  };
  // SCOPED_TRACE labels every failing EXPECT_EQ with the size and direction of its case, so one
  // loop can hold all the cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " down " << c.down << " right " << c.right);
    const TRect r = CalcArrowRect(c.w, c.h, c.boxW, c.boxH, c.down, c.right, c.pressed);
    EXPECT_EQ(r, c.expected);
  }
}

// Horizontally Down takes the left half and Up the right; vertically Up is on top. An odd length
// leaves its middle line to neither button, an even one lets the halves meet (16 splits at 8), and
// a zero size gives two empty rectangles.
TEST(QdUpDownLayoutTest, TheTwoButtonsLeaveTheOddMiddleLineUncovered) {
  const TUpDownPlacement h = CalcUpDownPlacement(21, 16, boHorizontal);
  EXPECT_EQ(h.Down, Rect(0, 0, 10, 16));  // columns 0..9
  EXPECT_EQ(h.Up, Rect(11, 0, 21, 16));   // columns 11..20; column 10 uncovered
  const TUpDownPlacement v = CalcUpDownPlacement(16, 15, boVertical);
  EXPECT_EQ(v.Up, Rect(0, 0, 16, 7));
  EXPECT_EQ(v.Down, Rect(0, 8, 16, 15));
  const TUpDownPlacement even = CalcUpDownPlacement(16, 16, boVertical);
  EXPECT_EQ(even.Up, Rect(0, 0, 16, 8));
  EXPECT_EQ(even.Down, Rect(0, 8, 16, 16));
  const TUpDownPlacement empty = CalcUpDownPlacement(0, 0, boHorizontal);
  EXPECT_TRUE(empty.Up.IsEmpty());
  EXPECT_TRUE(empty.Down.IsEmpty());
}

TEST(QdUpDownLayoutTest, TheArrowBoxLiesAcrossTheArrows) {
  // The box is swapped when it is longer along the button's own direction: width over height when
  // horizontal, height over width when vertical; a square box is never swapped.
  EXPECT_TRUE(ArrowBoxNeedsSwap(boHorizontal, 6, 4));
  EXPECT_FALSE(ArrowBoxNeedsSwap(boHorizontal, 4, 6));
  EXPECT_FALSE(ArrowBoxNeedsSwap(boHorizontal, 5, 5));
  EXPECT_TRUE(ArrowBoxNeedsSwap(boVertical, 4, 6));
  EXPECT_FALSE(ArrowBoxNeedsSwap(boVertical, 6, 4));
  EXPECT_FALSE(ArrowBoxNeedsSwap(boVertical, 5, 5));
}

TEST(QdUpDownLayoutTest, HalvesRoundToTheEvenNeighbour) {
  // Exact halves go to the even neighbour on both sides of zero: 1 to 0, 3 (1.5) to 2, 5 (2.5) to
  // 2, 7 (3.5) to 4, -3 to -2, -5 to -2; whole halves such as -6 to -3 are unchanged.
  const int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 2}, {7, 4}, {-1, 0}, {-3, -2}, {-5, -2}, {-6, -3}};
  for (const auto& c : cases) EXPECT_EQ(HalfRoundedEven(c[0]), c[1]) << c[0];
}

// A 15-wide button in a 100 x 23 control keeps to the right edge inside the frame: without a frame
// it fills the full height, a flat frame insets it by 2, and the single frame depends on whether
// styles are on.
TEST(QdUpDownLayoutTest, TheSpinButtonSitsInsideTheFrameOfEachStyle) {
  struct Case {
    TQdSpinStyle style;
    bool stylesOn;
    TRect expected;
  } cases[] = {
      {qssSingle, true, Bounds(100 - 3 - 15, -1, 15, 21)},
      {qssSingle, false, Bounds(100 - 4 - 15, 0, 15, 19)},
      {qssNone, false, Bounds(100 - 15, 0, 15, 23)},
      {qssNone, true, Bounds(100 - 15, 0, 15, 23)},
      {qssFlat, false, Bounds(100 - 2 - 15, 0, 15, 21)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " styles on " << c.stylesOn);
    EXPECT_EQ(CalcSpinButtonBounds(100, 23, 15, c.style, c.stylesOn), c.expected);
  }
  // For the argument 1 the three styles give borders of 2, 0 and 1.
  EXPECT_EQ(SpinBorderWidth(qssSingle, 1), 2);
  EXPECT_EQ(SpinBorderWidth(qssNone, 1), 0);
  EXPECT_EQ(SpinBorderWidth(qssFlat, 1), 1);
}

TEST(QdUpDownLayoutTest, TheTextLineIsCentredAndKeptClearOfTheButton) {
  // 19 - 13 = 6: 3 down; 20 - 13 = 7: 3.5 goes to 4.
  EXPECT_EQ(CalcSpinTextRect(Rect(0, 0, 96, 19), 13, 15, true), Rect(0, 3, 79, 19));
  EXPECT_EQ(CalcSpinTextRect(Rect(0, 0, 96, 20), 13, 15, true), Rect(0, 4, 79, 20));
  // With the last argument false the right edge loses only 2 pixels, not the button's 15 as well.
  EXPECT_EQ(CalcSpinTextRect(Rect(0, 0, 96, 20), 13, 15, false), Rect(0, 4, 94, 20));
  // A font taller than the box: the line starts above the top, halves to even (-2.5: -2).
  EXPECT_EQ(CalcSpinTextRect(Rect(0, 0, 96, 10), 15, 15, true), Rect(0, -2, 79, 10));
}

}  // namespace
