/*
 * Checks the thumbnail geometry helpers against fixed inputs and expected outputs. The cases cover
 * clamping the cell size, picking an allowed icon size for a cell, taking the frame off the cell
 * edge, fitting a picture into that edge and centring it in a 96-pixel cell, and scaling a system
 * icon by the screen factor.
 */
#include "QdUnits/image/QdThumbnailMath.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace {

// The icon edges FitIconSize may choose from; 64 is not among them, so asking for 64 in a 96 cell
// falls back to 48.
constexpr std::array<int, 4> kAllowed = {16, 32, 48, 256};

TEST(ThumbnailMath, SizeStaysWithinItsBounds) {
  // Sizes are clamped to 16 through 320, and both bounds are kept as they are.
  EXPECT_EQ(ClampThumbnailSize(8), 16);
  EXPECT_EQ(ClampThumbnailSize(1000), 320);
  EXPECT_EQ(ClampThumbnailSize(16), 16);
  EXPECT_EQ(ClampThumbnailSize(320), 320);
  EXPECT_EQ(ClampThumbnailSize(97), 97);
}

// Each case keeps an allowed value that fits, or falls to the largest allowed one not above the
// cell; 256 in a 17 cell ends at 16.
TEST(ThumbnailMath, IconSizeIsAnAllowedOneThatFitsTheCell) {
  struct Case {
    int value, cell, expected;
  };
  const Case cases[] = {
      {64, 96, 48},    // not allowed
      {48, 40, 32},    // above the cell: the largest allowed below it
      {32, 16, 32},    // none below 16: kept
      {256, 96, 48},   //
      {256, 320, 256},  //
      {16, 96, 16},     //
      {48, 48, 48},     // equal to the cell is not above it
      {256, 17, 16},    //
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitIconSize(c.value, c.cell, kAllowed), c.expected) << c.value << " in " << c.cell;
}

TEST(ThumbnailMath, InnerEdgeLeavesTheFrame) {
  // The frame is taken off both sides: 96 - 2 * 2 = 92 and 96 - 2 * 5 = 86; without a frame the
  // whole edge stays.
  EXPECT_EQ(ThumbnailInnerEdge(96, true, 2), 92);
  EXPECT_EQ(ThumbnailInnerEdge(96, false, 2), 96);
  EXPECT_EQ(ThumbnailInnerEdge(96, true, 5), 86);
}

TEST(ThumbnailMath, PicturesAreReducedWheneverASideExceedsTheEdge) {
  struct Case {
    int w, h, edge;
    TSize size;
    TPoint at;  // in a 96-pixel cell
  };
  // Worked case: 500 x 300 into 92 gives 92 x 55 (300 * 92 / 500 = 55.2, truncated), centred at
  // ((96 - 92) / 2, (96 - 55) / 2) = (2, 20); INT_MAX sides give 96 x 95 without overflowing.
  const Case cases[] = {
      {500, 300, 92, {92, 55}, {2, 20}},
      {40, 30, 92, {40, 30}, {28, 33}},
      {92, 500, 92, {16, 92}, {40, 2}},   // one side equal to the edge, the other beyond it
      {500, 92, 92, {92, 16}, {2, 40}},
      {92, 92, 92, {92, 92}, {2, 2}},
      {200, 200, 92, {92, 92}, {2, 2}},   // a square
      {93, 92, 92, {92, 91}, {2, 2}},
      {100000, 1, 96, {96, 1}, {0, 47}},  // never below one pixel
      {1, 100000, 96, {1, 96}, {47, 0}},
      {INT_MAX, INT_MAX - 1, 96, {96, 95}, {0, 0}},
      {0, 0, 92, {0, 0}, {48, 48}},
  };
  for (const Case& c : cases) {
    const TSize size = ThumbnailTargetSize(c.w, c.h, c.edge);
    EXPECT_EQ(size, c.size) << c.w << " x " << c.h;
    // The offset is (96 - side) / 2 rounded down, so an empty 0 x 0 size sits at (48, 48).
    EXPECT_EQ(CentredInCell(size, 96).TopLeft(), c.at) << c.w << " x " << c.h;
    EXPECT_EQ(CentredInCell(size, 96).Width(), size.cx);
  }
}

TEST(ThumbnailMath, SystemIconsScaleWithTheScreenAndSitCentred) {
  EXPECT_EQ(SystemIconOffset(48, 1.0, 96), 24);
  EXPECT_EQ(SystemIconOffset(48, 1.5, 96), 12);
  EXPECT_EQ(ScaledIconSize(48, 1.5), 72);
  EXPECT_EQ(ScaledIconSize(16, 1.25), 20);
  EXPECT_EQ(ScaledIconSize(18, 1.25), 22);  // 22.5: to the even neighbour
  EXPECT_EQ(ScaledIconSize(14, 1.25), 18);  // 17.5
  // The offset is (cell - scaled icon) / 2 and may go negative: (96 - 256) / 2 = -80, and with an
  // odd remainder (95 - 48) / 2 rounds down to 23.
  EXPECT_EQ(SystemIconOffset(256, 1.0, 96), -80);
  EXPECT_EQ(SystemIconOffset(48, 1.0, 95), 23);
}

}  // namespace
