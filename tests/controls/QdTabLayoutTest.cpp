#include "QdUnits/controls/QdTabLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Default tab size 100 x 24. A top or bottom strip 456 wide holds 4 tabs a row with or
// without the scroll button's 28 pixels; a side strip 124 high holds (124 - 28) / 24 = 4.
TQdTabLayout Strip(TTabPosition pos, int count, int steps) {
  TQdTabLayout l;
  l.Position = pos;
  l.Count = count;
  l.TabSteps = steps;
  if (l.Horizontal()) {
    l.Width = 456;
    l.Height = 26;
  } else {
    l.Width = 102;
    l.Height = 124;
  }
  l.UpdateFirstLastIndex();
  return l;
}

const char* Name(TTabPosition p) {
  static const char* names[] = {"top", "bottom", "left", "right"};
  return names[p];
}

TEST(QdTabLayout, CellsRunInRowsAtTopAndBottomAndInColumnsAtTheSides) {
  struct Case {
    TTabPosition pos;
    int index;
    TTabCoord cell;
  } cases[] = {
      {tpTop, 0, {0, 0}},   {tpTop, 5, {1, 1}},   {tpTop, 8, {0, 2}},    {tpBottom, 7, {3, 1}},
      {tpLeft, 5, {1, 1}},  {tpLeft, 3, {0, 3}},  {tpRight, 8, {2, 0}},
      // Truncation toward zero: -1 is column -1 of row 0 (row -1 of column 0 at the sides).
      {tpTop, -1, {-1, 0}}, {tpLeft, -1, {0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.pos) << " tab " << c.index);
    EXPECT_EQ(Strip(c.pos, 9, 2).TabCoord(c.index), c.cell);
  }
  EXPECT_EQ(Strip(tpTop, 9, 0).TabCount(), (TTabCoord{4, 3}));
  EXPECT_EQ(Strip(tpRight, 9, 2).TabCount(), (TTabCoord{3, 4}));
  // Without the scroll button's reserve: 124 / 24 = 5 a column.
  EXPECT_EQ(Strip(tpRight, 9, 0).TabCount(), (TTabCoord{2, 5}));
  // An empty strip counts one line.
  EXPECT_EQ(Strip(tpTop, 0, 0).TabCount(), (TTabCoord{4, 1}));
  EXPECT_EQ(Strip(tpLeft, 0, 2).TabCount(), (TTabCoord{1, 4}));
}

TEST(QdTabLayout, NineTabsAlongTheTopOf456Pixels) {
  TQdTabLayout l = Strip(tpTop, 9, 0);
  EXPECT_EQ(l.TabsPerLine(), 4);
  EXPECT_EQ(l.FittedSize(), (TSize{456, 3 * 24 + 2}));
  EXPECT_FALSE(l.ShowsStepsOnly());
  EXPECT_EQ(l.FirstIndex, 0);
  EXPECT_EQ(l.LastIndex, 8);

  l.TabSteps = 2;
  EXPECT_EQ(l.Reserve(), 28);
  EXPECT_EQ(l.TabsPerLine(), (456 - 28) / 100);
  EXPECT_EQ(l.FittedSize(), (TSize{456, 50}));
  EXPECT_TRUE(l.ShowsStepsOnly());
  l.Height = 50;
  EXPECT_EQ(l.ScrollButtonRect(), Bounds(432, 26, 20, 20));
  EXPECT_TRUE(l.ScrollButtonVertical());
}

TEST(QdTabLayout, RectanglesOnAllFourEdges) {
  // Nine tabs, two lines shown: the top and left keep the first lines, the bottom and
  // right show the last ones, the last shown line drawn first.
  struct Case {
    TTabPosition pos;
    int first, last;
    int index;
    TRect rect;
  } cases[] = {
      {tpTop, 0, 7, 0, Rect(0, 2, 100, 26)},        {tpTop, 0, 7, 5, Rect(100, 26, 200, 50)},
      {tpTop, 0, 7, 8, Rect(0, 50, 100, 74)},  // outside the 50-pixel strip
      {tpBottom, 4, 8, 8, Rect(0, 0, 100, 24)},     {tpBottom, 4, 8, 5, Rect(100, 24, 200, 48)},
      {tpBottom, 4, 8, 0, Rect(0, 48, 100, 72)},
      {tpLeft, 0, 7, 5, Rect(102, 24, 202, 48)},    {tpLeft, 0, 7, 0, Rect(2, 0, 102, 24)},
      {tpRight, 4, 8, 8, Rect(0, 0, 100, 24)},      {tpRight, 4, 8, 5, Rect(100, 24, 200, 48)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.pos) << " tab " << c.index);
    const TQdTabLayout l = Strip(c.pos, 9, 2);
    EXPECT_EQ(l.FirstIndex, c.first);
    EXPECT_EQ(l.LastIndex, c.last);
    EXPECT_EQ(l.TabRect(c.index), c.rect);
  }
}

TEST(QdTabLayout, HitTestingTakesLeftAndTopEdgesOnly) {
  const TQdTabLayout l = Strip(tpTop, 9, 2);
  struct Case {
    int x, y, index;
  } cases[] = {{0, 2, 0}, {99, 25, 0}, {100, 2, 1}, {0, 1, -1}, {0, 26, 4}, {399, 49, 7}, {400, 2, -1}};
  for (const Case& c : cases) EXPECT_EQ(l.IndexOfTabAt(c.x, c.y), c.index) << c.x << "," << c.y;
  EXPECT_EQ(l.FirstVisibleIndex(), 0);
  EXPECT_EQ(Strip(tpBottom, 9, 2).FirstVisibleIndex(), 8);
  EXPECT_EQ(Strip(tpRight, 9, 2).FirstVisibleIndex(), 8);
}

TEST(QdTabLayout, ScrollingMovesOneLineAndStopsAtTheEnds) {
  // Up and down as the scroll button's arrows: up goes back at the top and right edges,
  // forward at the bottom and left edges.
  struct Case {
    TTabPosition pos;
    bool down;  // ScrollDown, else ScrollUp
    int first, last;
    bool moved;
  } cases[] = {
      {tpTop, true, 4, 8, true},    {tpTop, false, 0, 7, false},
      {tpBottom, true, 0, 7, true}, {tpBottom, false, 4, 8, false},
      {tpLeft, false, 4, 8, true},  {tpLeft, true, 0, 7, false},
      {tpRight, false, 0, 7, true}, {tpRight, true, 4, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.pos) << (c.down ? " down" : " up"));
    TQdTabLayout l = Strip(c.pos, 9, 2);
    EXPECT_EQ(c.down ? l.ScrollDown() : l.ScrollUp(), c.moved);
    EXPECT_EQ(l.FirstIndex, c.first);
    EXPECT_EQ(l.LastIndex, c.last);
    if (!c.moved) continue;
    // The same way again: the end is reached.
    EXPECT_FALSE(c.down ? l.ScrollDown() : l.ScrollUp());
    EXPECT_EQ(l.FirstIndex, c.first);
    // And back.
    EXPECT_TRUE(c.down ? l.ScrollUp() : l.ScrollDown());
    EXPECT_EQ(l.FirstIndex, Strip(c.pos, 9, 2).FirstIndex);
    EXPECT_EQ(l.LastIndex, Strip(c.pos, 9, 2).LastIndex);
  }
}

TEST(QdTabLayout, NothingScrollsWhileAllLinesShow) {
  for (TTabPosition pos : {tpTop, tpBottom, tpLeft, tpRight}) {
    TQdTabLayout l = Strip(pos, 8, 2);
    EXPECT_FALSE(l.ScrollUp()) << Name(pos);
    EXPECT_FALSE(l.ScrollDown()) << Name(pos);
    EXPECT_EQ(l.FirstIndex, 0);
    EXPECT_EQ(l.LastIndex, 7);
  }
}

TEST(QdTabLayout, ScrollToBringsTheTabsLineIntoView) {
  // 20 tabs in 5 lines of 4, two lines shown.
  struct Case {
    TTabPosition pos;
    int target;
    int first, last;
  } cases[] = {
      {tpTop, 17, 12, 19},  // the last two lines: the ends stop it
      {tpTop, 9, 8, 15},    {tpTop, 5, 0, 7},  // in view: nothing moves
      {tpLeft, 9, 8, 15},   {tpBottom, 0, 0, 7},  {tpBottom, 9, 4, 11},
      {tpBottom, 18, 12, 19}, {tpRight, 2, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.pos) << " to " << c.target);
    TQdTabLayout l = Strip(c.pos, 20, 2);
    l.ScrollTo(c.target);
    EXPECT_EQ(l.FirstIndex, c.first);
    EXPECT_EQ(l.LastIndex, c.last);
    const TRect r = l.TabRect(c.target);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Bottom, l.FittedSize().cy);
    EXPECT_LE(r.Right, l.Horizontal() ? l.Width : l.FittedSize().cx);
  }
  TQdTabLayout l = Strip(tpTop, 20, 2);
  EXPECT_FALSE(l.ScrollTo(-1));
  EXPECT_FALSE(l.ScrollTo(20));
  EXPECT_EQ(l.FirstIndex, 0);
}

TEST(QdTabLayout, ClosingTheNinthTabAtTheBottomKeepsTheRangeOnTabs) {
  // Bottom and right edges, 4 tabs a line, two lines shown. With 9 tabs the first cell
  // shows tab 8; when it goes, the first cell is empty, and the range must not fall below
  // tab 0 (it used to become 0 - 4).
  for (TTabPosition pos : {tpBottom, tpRight}) {
    SCOPED_TRACE(Name(pos));
    TQdTabLayout l = Strip(pos, 8, 2);
    l.Count = 9;
    l.UpdateFirstLastIndex();
    EXPECT_EQ(l.FirstIndex, 4);
    EXPECT_EQ(l.LastIndex, 8);
    l.Count = 8;
    EXPECT_EQ(l.FirstVisibleIndex(), -1);
    l.UpdateFirstLastIndex();
    EXPECT_EQ(l.FirstIndex, 0);
    EXPECT_EQ(l.LastIndex, 7);
    EXPECT_EQ(l.TabRect(4), Rect(0, 0, 100, 24));
    EXPECT_EQ(l.FirstVisibleIndex(), 4);
    // The range as the old arithmetic left it (0..8) comes out the same.
    l.FirstIndex = 0;
    l.LastIndex = 8;
    l.UpdateFirstLastIndex();
    EXPECT_EQ(l.FirstIndex, 0);
    EXPECT_EQ(l.LastIndex, 7);
  }
  // One line shown: the line before the vanished one comes into view.
  TQdTabLayout l = Strip(tpBottom, 9, 1);
  EXPECT_EQ(l.FirstIndex, 8);
  l.Count = 8;
  l.UpdateFirstLastIndex();
  EXPECT_EQ(l.FirstIndex, 4);
  EXPECT_EQ(l.LastIndex, 7);
}

TEST(QdTabLayout, TopKeepsItsFirstLineAndShowsFullLines) {
  TQdTabLayout l = Strip(tpTop, 20, 2);
  l.ScrollTo(9);  // lines 2-3
  ASSERT_EQ(l.FirstIndex, 8);
  l.Count = 21;  // a tab added at the end: the first line stays
  l.UpdateFirstLastIndex();
  EXPECT_EQ(l.FirstIndex, 8);
  EXPECT_EQ(l.LastIndex, 15);
  // The shown lines emptied at once (several tabs closed in one bracket): still two full
  // lines, the last ones.
  l.Count = 10;
  l.UpdateFirstLastIndex();
  EXPECT_EQ(l.FirstIndex, 4);
  EXPECT_EQ(l.LastIndex, 9);
  // One line shown and it vanished: the line before it.
  TQdTabLayout one = Strip(tpLeft, 9, 1);
  one.ScrollTo(8);
  ASSERT_EQ(one.FirstIndex, 8);
  one.Count = 8;
  one.UpdateFirstLastIndex();
  EXPECT_EQ(one.FirstIndex, 4);
  EXPECT_EQ(one.LastIndex, 7);
}

TEST(QdTabLayout, BadSizesStillGiveAGrid) {
  struct Case {
    TTabPosition pos;
    int width, height, tabWidth, tabHeight, steps;
    int perLine;
    TSize fitted;
  } cases[] = {
      // Tab sizes 0 and below count as 1.
      {tpTop, 456, 26, 0, 24, 0, 456, {456, 26}},
      {tpTop, 456, 26, -100, -5, 0, 456, {456, 3}},
      {tpLeft, 100, 124, 100, 0, 0, 124, {102, 124}},
      // A strip narrower (at the sides lower) than one tab plus the reserve: one a line,
      // and the fitted size makes room for one.
      {tpTop, 50, 26, 100, 24, 0, 1, {100, 9 * 24 + 2}},
      {tpBottom, 100, 26, 100, 24, 2, 1, {128, 50}},
      {tpRight, 102, 10, 100, 24, 0, 1, {9 * 100 + 2, 24}},
      {tpLeft, 102, 30, 100, 24, 3, 1, {302, 52}},
      // Negative steps count as their absolute value.
      {tpTop, 456, 26, 100, 24, -2, 4, {456, 50}},
      {tpTop, 456, 26, 100, 24, INT_MIN, 4, {456, 74}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.pos) << " " << c.width << "x" << c.height << " tab " << c.tabWidth
                                    << "x" << c.tabHeight << " steps " << c.steps);
    TQdTabLayout l;
    l.Position = c.pos;
    l.Width = c.width;
    l.Height = c.height;
    l.TabWidth = c.tabWidth;
    l.TabHeight = c.tabHeight;
    l.TabSteps = c.steps;
    l.Count = 9;
    EXPECT_EQ(l.TabsPerLine(), c.perLine);
    EXPECT_EQ(l.FittedSize(), c.fitted);
    l.UpdateFirstLastIndex();
    EXPECT_GE(l.FirstIndex, 0);
    EXPECT_LE(l.LastIndex, 8);
    l.ScrollDown();
    l.ScrollUp();
    l.ScrollTo(8);
    EXPECT_GE(l.FirstIndex, 0);
    EXPECT_LE(l.LastIndex, 8);
    EXPECT_NE(l.IndexOfTabAt(l.TabRect(l.LastIndex).Left, l.TabRect(l.LastIndex).Top), -1);
  }
}

TEST(QdTabLayout, AnEmptyStripHasNoRange) {
  for (int steps : {0, 2}) {
    TQdTabLayout l = Strip(tpBottom, 0, steps);
    EXPECT_EQ(l.FirstIndex, -1);
    EXPECT_EQ(l.LastIndex, -1);
    EXPECT_EQ(l.FittedSize(), (TSize{456, 26}));
    EXPECT_FALSE(l.ScrollUp());
    EXPECT_FALSE(l.ScrollTo(0));
    EXPECT_EQ(l.IndexOfTabAt(50, 12), -1);
  }
}

TEST(QdTabLayout, GlyphSitsAtTheRightEndCentred) {
  EXPECT_EQ(TabGlyphRect(Rect(100, 2, 200, 26), {12, 11}, 4, 24), Rect(184, 8, 196, 19));  // 13 / 2 -> 6
  EXPECT_EQ(TabGlyphRect(Rect(100, 2, 200, 26), {12, 13}, 4, 24), Rect(184, 8, 196, 21));  // 11 / 2 -> 6 (even)
  EXPECT_TRUE(TabGlyphRect(Rect(100, 2, 200, 26), {0, 0}, 4, 24).IsEmpty());
}

}  // namespace
