#include "platform/ui/GridMath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>

static void PrintTo(const TGridScrollBarInfo& i, std::ostream* os) {
  *os << "{shown " << i.Shown << ", page " << i.Page << ", max " << i.Max << ", pos " << i.Pos << "}";
}

namespace {

TEST(GridMath, MulDivRoundsHalvesToEven) {
  struct Case {
    int64_t a, b, c, result;
  } cases[] = {
      {5, 127, 15, 42},  // 42.33
      {1, 1, 2, 0},      // 0.5
      {3, 1, 2, 2},      // 1.5
      {5, 1, 2, 2},      // 2.5
      {7, 1, 4, 2},      // 1.75
      {-1, 1, 2, 0},
      {-3, 1, 2, -2},
      {-7, 1, 4, -2},
      {INT64_MAX, 127, 127, INT64_MAX},  // the product needs more than 64 bits
      {int64_t(1) << 62, 127, int64_t(1) << 62, 127},
      {INT64_MAX, INT64_MAX, 1, INT64_MAX},  // kept in range
  };
  for (const Case& k : cases)
    EXPECT_EQ(GridMulDivRound(k.a, k.b, k.c), k.result) << k.a << " x " << k.b << " / " << k.c;
}

TEST(GridMath, ScrollBarRunsOverPositions0To127) {
  struct Case {
    bool allowed;
    int64_t visible, count, fixed, first;
    TGridScrollBarInfo info;
  } cases[] = {
      // 20 rows, 5 visible from row 5: page Round(5 x 127 / 15), position Round(5 / 15 x 127).
      {true, 5, 20, 0, 5, {true, 42, 168, 42}},
      {true, 5, 20, 0, 0, {true, 42, 168, 0}},
      {true, 5, 20, 0, 15, {true, 42, 168, 127}},
      // One fixed row: the first scrolled row runs from 1 to 16.
      {true, 5, 21, 1, 1, {true, 40, 166, 0}},
      {true, 5, 21, 1, 16, {true, 40, 166, 127}},
      // Hidden: not allowed, or nothing hidden; the thumb then fills the scale.
      {false, 5, 20, 0, 0, {false, 1, 127, 0}},
      {true, 20, 20, 0, 0, {false, 1, 127, 0}},
      {true, 20, 21, 1, 1, {false, 1, 127, 0}},
      // Two fixed rows and a hidden bar: no division by zero.
      {false, 3, 20, 2, 7, {false, 1, 127, 0}},
      // Past the last full page (set by code): the end.
      {true, 2, 20, 0, 19, {true, 14, 140, 127}},
      // A million rows: a thumb of one unit; the middle in the middle.
      {true, 30, 1000000, 0, 499985, {true, 1, 127, 64}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(GridScrollBarInfo(k.allowed, k.visible, k.count, k.fixed, k.first), k.info)
        << k.visible << " of " << k.count << ", fixed " << k.fixed << ", first " << k.first;
}

TEST(GridMath, ThumbPositionGivesTheFirstRowBack) {
  // Fewer rows than positions: every first row survives the way there and back.
  for (int fixed : {0, 1}) {
    const int64_t count = 20 + fixed;
    const int64_t maxFirst = count - 5;
    for (int64_t first = fixed; first <= maxFirst; ++first) {
      const TGridScrollBarInfo info = GridScrollBarInfo(true, 5, count, fixed, first);
      EXPECT_EQ(GridThumbToFirst(info.Pos, fixed, maxFirst), first) << "fixed " << fixed;
    }
  }
  // More rows than positions: the ends and the middle.
  EXPECT_EQ(GridThumbToFirst(0, 0, 999970), 0);
  EXPECT_EQ(GridThumbToFirst(127, 0, 999970), 999970);
  EXPECT_EQ(GridThumbToFirst(64, 1, 254 + 1), 129);
  // Outside the scale, and nothing to scroll.
  EXPECT_EQ(GridThumbToFirst(-5, 1, 50), 1);
  EXPECT_EQ(GridThumbToFirst(400, 1, 50), 50);
  EXPECT_EQ(GridThumbToFirst(60, 3, 3), 3);
  EXPECT_EQ(GridThumbToFirst(127, 0, INT64_MAX), INT64_MAX);
}

}  // namespace
