/*
 * Computes the strip's tab grid, with 64-bit intermediates saturated back into int so huge counts
 * or sizes cannot overflow. TabsPerLine comes from the strip size, the tab size and the reserve;
 * lines, cells and rectangles follow from it. FirstIndex and LastIndex pick the tabs drawn;
 * UpdateFirstLastIndex and the scroll operations set them only through SetRange, which derives
 * LastIndex from FirstIndex and TabSteps and then clamps both. TabRect depends on the current
 * range, so FirstVisibleIndex, and the scroll code built on it, read the range as it stands before
 * moving it.
 */
#include "QdUnits/controls/QdTabLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Products of sizes and counts stay within int.
int Sat(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }

}  // namespace

int ClampTabSize(int value) { return std::clamp(value, 1, kMaxTabSize); }

// std::nearbyint under the default rounding mode sends halves to even: 5 gives 2, 7 gives 4, -3
// gives -2.
int HalfRound(int v) { return static_cast<int>(std::nearbyint(v / 2.0)); }

int TQdTabLayout::Steps() const {
  // Negating INT_MIN would overflow int, so it counts as unlimited.
  if (TabSteps == INT_MIN) return INT_MAX;
  return TabSteps < 0 ? -TabSteps : TabSteps;
}

int TQdTabLayout::Reserve() const { return TabSteps != 0 ? kTabScrollButtonReserve : 0; }

int TQdTabLayout::TabsPerLine() const {
  const int room = Horizontal() ? Width - Reserve() : Height - Reserve();
  const int cell = Horizontal() ? EffectiveTabWidth() : EffectiveTabHeight();
  // Example: Width 320 and tab width 100 give 3; with TabSteps set the 28-pixel reserve leaves
  // 292, giving 2.
  return std::max(1, room / cell);
}

int TQdTabLayout::LineOf(int AIndex) const { return AIndex / TabsPerLine(); }

int TQdTabLayout::LineStart(int AIndex) const { return Sat(static_cast<int64_t>(LineOf(AIndex)) * TabsPerLine()); }

TTabCoord TQdTabLayout::TabCoord(int AIndex) const {
  const int p = TabsPerLine();
  // At the sides the line is the column: with P 3, index 7 is column 1, row 2 at the top and
  // column 2, row 1 at the left.
  if (Horizontal()) return {AIndex % p, AIndex / p};
  return {AIndex / p, AIndex % p};
}

int TQdTabLayout::Lines() const { return Count > 0 ? LineOf(Count - 1) + 1 : 1; }

TTabCoord TQdTabLayout::TabCount() const {
  if (Horizontal()) return {TabsPerLine(), Lines()};
  return {Lines(), TabsPerLine()};
}

TRect TQdTabLayout::TabRect(int AIndex) const {
  const int64_t w = EffectiveTabWidth();
  const int64_t h = EffectiveTabHeight();
  const TTabCoord c = TabCoord(AIndex);
  int64_t left = 0;
  int64_t top = 0;
  switch (Position) {
    case tpTop:
      left = w * c.X;
      // Rows are counted from the row of FirstIndex, so the first shown row sits at y 2 and
      // earlier rows get negative tops; with h 24 a tab one row below it starts at 26.
      top = h * (c.Y - TabCoord(FirstIndex).Y) + 2;
      break;
    case tpBottom:
      left = w * c.X;
      // Counted back from the row of LastIndex: that row is at 0, earlier rows lie below it, and
      // rows past LastIndex get negative tops.
      top = h * (TabCoord(LastIndex).Y - c.Y);
      break;
    case tpLeft:
      left = w * (c.X - TabCoord(FirstIndex).X) + 2;
      top = h * c.Y;
      break;
    case tpRight:
      left = w * (TabCoord(LastIndex).X - c.X);
      top = h * c.Y;
      break;
  }
  return {Sat(left), Sat(top), Sat(left + w), Sat(top + h)};
}

int TQdTabLayout::IndexOfTabAt(int X, int Y) const {
  // Only the cell's line can hold the point, but the rule is "first in index order", and
  // strips hold few tabs.
  for (int i = 0; i < Count; ++i)
    if (TabRect(i).Contains({X, Y})) return i;
  return -1;
}

int TQdTabLayout::FirstVisibleIndex() const { return IndexOfTabAt(EffectiveTabWidth() / 2, EffectiveTabHeight() / 2); }

bool TQdTabLayout::ShowsStepsOnly() const {
  const int n = Steps();
  // TabSteps 0 never limits; TabSteps equal to or above the line count shows every line anyway.
  return n > 0 && n < Lines();
}

TSize TQdTabLayout::FittedSize() const {
  const int lines = ShowsStepsOnly() ? Steps() : Lines();
  if (Horizontal()) {
    const int width = std::max(Width, EffectiveTabWidth() + Reserve());
    // Example: tab height 24, TabSteps 2 and 5 lines give a height of 24*2+2 = 50.
    return {width, Sat(static_cast<int64_t>(EffectiveTabHeight()) * lines + 2)};
  }
  const int height = std::max(Height, EffectiveTabHeight() + Reserve());
  return {Sat(static_cast<int64_t>(EffectiveTabWidth()) * lines + 2), height};
}

void TQdTabLayout::ClampRange() {
  // With no tabs the range is -1, -1; otherwise LastIndex never falls below FirstIndex.
  if (Count <= 0) {
    FirstIndex = LastIndex = -1;
    return;
  }
  FirstIndex = std::clamp(FirstIndex, 0, Count - 1);
  LastIndex = std::clamp(LastIndex, FirstIndex, Count - 1);
}

void TQdTabLayout::SetRange(int AFirst) {
  // Computed in 64 bits, since Steps may be INT_MAX. Example: Steps 2, P 3, Count 10, AFirst 4
  // give FirstIndex 4 and LastIndex min(9, 4+6-1) = 9.
  const int64_t shown = static_cast<int64_t>(Steps()) * TabsPerLine();
  FirstIndex = std::clamp(AFirst, 0, std::max(0, Count - 1));
  LastIndex = Sat(std::min<int64_t>(Count - 1, FirstIndex + shown - 1));
  ClampRange();
}

void TQdTabLayout::UpdateFirstLastIndex() {
  if (Count <= 0) {
    FirstIndex = LastIndex = -1;
    return;
  }
  const int n = Steps();
  const int lines = Lines();
  if (n == 0 || lines <= n) {
    // Everything fits.
    FirstIndex = 0;
    LastIndex = Count - 1;
    return;
  }
  const int p = TabsPerLine();
  // Example: 10 tabs, P 3, n 2: the last line starts at 9 and latestFirst is 9-3 = 6, so 6..9
  // shows two full lines.
  const int lastLineStart = LineStart(Count - 1);
  // The latest start that still shows n full lines.
  const int latestFirst = Sat(static_cast<int64_t>(lastLineStart) - static_cast<int64_t>(n - 1) * p);
  if (Position == tpTop || Position == tpLeft) {
    // Keep the first shown line (the first cell's tab in the old range); when it is gone,
    // the line before it.
    int first = FirstVisibleIndex();
    // When the first cell is empty, the start of the line before the old first line is taken.
    if (first < 0) first = LineStart(std::clamp(FirstIndex - p, 0, Count - 1));
    SetRange(std::min(first, latestFirst));
  } else {
    // The first cell shows the last shown line: the last tabs come into view.
    SetRange(latestFirst);
  }
}

bool TQdTabLayout::ScrollLine(bool AForward) {
  const int64_t n = Steps();
  if (Count <= 0 || Lines() <= n || n == 0) return false;
  const int64_t c = TabsPerLine();
  const int k = FirstVisibleIndex();
  int64_t first;
  if (Position == tpTop || Position == tpLeft) {
    // Forward stops once the n lines from FirstIndex already reach past the last tab; backward
    // stops when no line lies before FirstIndex.
    if (AForward ? FirstIndex + n * c > Count - 1 : FirstIndex - c < 0) return false;
    first = (k >= 0 ? k : FirstIndex) + (AForward ? c : -c);
  } else {
    // The first cell shows the last shown line.
    const int64_t top = k >= 0 ? k : LineStart(LastIndex);
    if (AForward ? top + c > Count - 1 : top - n * c < 0) return false;
    // top starts the last shown line. Forward the last line becomes top+c, so the first is
    // top+c-(n-1)c = top-(n-2)c; backward it becomes top-c, so the first is top-nc.
    first = top - (AForward ? n - 2 : n) * c;
  }
  const int old = FirstIndex;
  SetRange(Sat(first));
  // SetRange's clamping can leave FirstIndex where it was, and then nothing counts as moved.
  return FirstIndex != old;
}

bool TQdTabLayout::ScrollForward() { return ScrollLine(true); }

bool TQdTabLayout::ScrollBackward() { return ScrollLine(false); }

bool TQdTabLayout::ScrollUp() {
  // Up goes backward at the top and right edges and forward elsewhere; ScrollDown mirrors it.
  return Position == tpTop || Position == tpRight ? ScrollBackward() : ScrollForward();
}

bool TQdTabLayout::ScrollDown() {
  return Position == tpTop || Position == tpRight ? ScrollForward() : ScrollBackward();
}

bool TQdTabLayout::ScrollTo(int AIndex) {
  if (AIndex < 0 || AIndex >= Count) return false;
  const int n = Steps();
  const int k = FirstVisibleIndex();
  if (k < 0) return false;
  const int d = LineOf(AIndex) - LineOf(k);
  // At top and left, k starts the first shown line, so lines d 0..n-1 are shown; at bottom and
  // right, k is on the last shown line, so d 1-n..0 (n 2 gives -1..0).
  const bool inView = (Position == tpTop || Position == tpLeft) ? (0 <= d && d <= n - 1) : (1 - n <= d && d <= 0);
  if (inView) return false;
  bool moved = false;
  // Each step stops at the ends, so at most |d| steps.
  for (int i = 0; i < (d < 0 ? -d : d); ++i) {
    // With TabSteps 0 the first step already returns false, so nothing moves.
    if (!(d < 0 ? ScrollBackward() : ScrollForward())) break;
    moved = true;
  }
  return moved;
}

TRect TQdTabLayout::ScrollButtonRect() const {
  int x = 0;
  int y = 0;
  switch (Position) {
    case tpTop:
    case tpLeft:
      // 24 is the 20-pixel button plus 4, leaving 4 pixels to the right and bottom edges.
      x = Width - 24;
      y = Height - 24;
      break;
    case tpBottom:
      x = Width - 24;
      y = 4;
      break;
    case tpRight:
      x = 4;
      y = Height - 24;
      break;
  }
  return Bounds(x, y, kTabScrollButtonSize, kTabScrollButtonSize);
}

TRect TabGlyphRect(const TRect& ATab, TSize AGlyph, int ARightMargin, int ATabHeight) {
  if (AGlyph.cx <= 0 || AGlyph.cy <= 0) return {};
  TRect r;
  // Example: tab right 100, margin 5, glyph 16x16, tab height 24 give left 79, right 95 and a top
  // 4 below the tab's top.
  r.Right = ATab.Right - ARightMargin;
  r.Left = r.Right - AGlyph.cx;
  r.Top = ATab.Top + HalfRound(ATabHeight - AGlyph.cy);
  r.Bottom = r.Top + AGlyph.cy;
  return r;
}
