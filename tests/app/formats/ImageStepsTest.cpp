/*
 * Checks the viewer's stepping helpers: zoom rates held between 0.125 and 8.0, the zoom menu
 * caption, animation speeds that double and halve within bounds, quarter turns, and rescaling a
 * scroll position to a new range. Each test feeds values at and past the limits, so clamping and
 * rounding show.
 */
#include "app/formats/ImageSteps.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// ZoomedIn takes 1.0 to 1.1, and ZoomedOut subtracts 0.1. Enlarged and Shrunk double and halve. A
// result outside [0.125, 8.0] is clamped, not refused.
TEST(ImageStepsTest, ZoomStepsStopAtTheLimits) {
  struct TCase {
    const char* Name;
    double (*Step)(double);
    double From;
    double To;
  };
  const TCase cases[] = {
      {"in", ZoomedIn, 1.0, 1.1},        {"in to the top", ZoomedIn, 7.95, 8.0},
      {"in at the top", ZoomedIn, 8.0, 8.0}, {"out", ZoomedOut, 1.0, 0.9},
      // 0.1 would be below the smallest rate: the smallest, not 0.1.
      {"out below", ZoomedOut, 0.2, 0.125},  {"out at the bottom", ZoomedOut, 0.125, 0.125},
      {"enlarge", Enlarged, 0.5, 1.0},       {"enlarge past", Enlarged, 5.0, 8.0},
      {"shrink", Shrunk, 1.0, 0.5},          {"shrink past", Shrunk, 0.2, 0.125},
  };
  // EXPECT_DOUBLE_EQ allows a few units of rounding, since decimal steps are inexact in binary.
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(c.To, c.Step(c.From)) << c.Name << " from " << c.From;
}

// The target rate prints as a percent with one decimal, using the separator given, so 0.125 with
// "," gives 12,5%.
TEST(ImageStepsTest, ZoomItemCaptionShowsTheTargetInPercentWithOneDecimal) {
  EXPECT_EQ(u"Zoom in (-> 110.0%)", ZoomItemCaption(u"Zoom in", ZoomedIn(1.0), u"."));
  EXPECT_EQ(u"Zoom out (-> 90.0%)", ZoomItemCaption(u"Zoom out", ZoomedOut(1.0), u"."));
  EXPECT_EQ(u"x (-> 12,5%)", ZoomItemCaption(u"x", 0.125, u","));
  EXPECT_EQ(u"x (-> 800.0%)", ZoomItemCaption(u"x", 8.0, u"."));
  // A caption from a language file is text, never a pattern.
  EXPECT_EQ(u"100%d (-> 50.0%)", ZoomItemCaption(u"100%d", 0.5, u"."));
}

// FasterSpeed doubles and caps at 800: 399 gives 798 and 400 gives 800. SlowerSpeed halves with
// ties to even and floors at 13. For example, 29 gives 14.5, which rounds to 14.
TEST(ImageStepsTest, AnimationSpeedDoublesToEightHundredAndHalvesToThirteen) {
  const int up[] = {13, 26, 52, 104, 208, 416, 800, 800};
  for (size_t i = 0; i + 1 < std::size(up); ++i) EXPECT_EQ(up[i + 1], FasterSpeed(up[i])) << up[i];
  EXPECT_EQ(800, FasterSpeed(400));
  EXPECT_EQ(798, FasterSpeed(399));
  // Halves go to the even neighbour: 25 gives 12 and so the floor, 27 gives 14.
  const int down[] = {100, 50, 25, 13, 13};
  for (size_t i = 0; i + 1 < std::size(down); ++i) EXPECT_EQ(down[i + 1], SlowerSpeed(down[i])) << down[i];
  EXPECT_EQ(14, SlowerSpeed(27));
  EXPECT_EQ(14, SlowerSpeed(29));
  EXPECT_EQ(16, SlowerSpeed(31));
  EXPECT_EQ(500, SlowerSpeed(1000));
}

// TurnedRight and TurnedLeft undo each other: 270 turns right to 0, and 0 turns left to 270.
TEST(ImageStepsTest, QuarterTurnsWrapAround) {
  const int right[] = {0, 90, 180, 270, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(right[i + 1], TurnedRight(right[i]));
    EXPECT_EQ(right[i], TurnedLeft(right[i + 1]));
  }
}

// Scales the first argument by the third over the second, with ties to even: 5 * 2 / 4 = 2.5 gives
// 2. A second argument of 0 gives 0 instead of dividing.
TEST(ImageStepsTest, ProportionalPositionKeepsThePlaceAndAZeroRangeGivesZero) {
  EXPECT_EQ(200, ProportionalPosition(100, 400, 800));
  EXPECT_EQ(50, ProportionalPosition(100, 400, 200));
  EXPECT_EQ(2, ProportionalPosition(5, 4, 2));   // 2.5: to even
  EXPECT_EQ(4, ProportionalPosition(7, 4, 2));   // 3.5: to even
  EXPECT_EQ(0, ProportionalPosition(0, 0, 500));
  EXPECT_EQ(0, ProportionalPosition(30, 0, 500));
  // Large ranges do not overflow on the way.
  EXPECT_EQ(1000000, ProportionalPosition(1000000, 2000000, 2000000));
  // The product 1e9 * 2e9 far exceeds 32 bits before it is divided.
  EXPECT_EQ(2000000000, ProportionalPosition(1000000000, 1000000000, 2000000000));
}

}  // namespace
