#pragma once
// The tab strip's grid: tabs laid in cells of TabWidth x TabHeight, in rows along the top
// or bottom edge and in columns along the left or right edge; the range of tabs shown
// when TabSteps limits the rows (columns); scrolling by one row (column). Plain numbers,
// no window.
//
// "Line" below means a row at the top and bottom edges and a column at the side edges;
// "tabs per line" is P, "lines" the number of lines the tabs fill.
#include "QdUnits/common/QdDrawTypes.h"
#include "platform/base/Geometry.h"

// A column and a row, or counts of columns and rows.
struct TTabCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TTabCoord&, const TTabCoord&) = default;
};

// Room kept free for the scroll button at the end of each line while it is shown.
constexpr int kTabScrollButtonReserve = 28;
// The scroll button's side.
constexpr int kTabScrollButtonSize = 20;
// Tab sizes are kept in 1..kMaxTabSize, whatever a settings file says: a tab wider than
// a 4K screen shows nothing more, and the painted tab shapes (a bitmap of one tab each)
// stay far below what a bitmap can hold.
constexpr int kMaxTabSize = 4096;

// Tab sizes below 1 count as 1, above kMaxTabSize as kMaxTabSize.
int ClampTabSize(int value);

class TQdTabLayout {
 public:
  // Inputs, set by the owner before asking.
  int Width = 320;  // the strip's client size
  int Height = 26;
  int TabWidth = 100;  // clamped with ClampTabSize where used
  int TabHeight = 24;
  TTabPosition Position = tpTop;
  int TabSteps = 0;  // lines shown at most; 0 = all (negative counts as its absolute value)
  int Count = 0;     // tabs

  // The visible range: the first and last tab drawn; -1, -1 with no tab. Updated by
  // UpdateFirstLastIndex and the scroll operations, always within 0..Count-1.
  int FirstIndex = -1;
  int LastIndex = -1;

  int EffectiveTabWidth() const { return ClampTabSize(TabWidth); }
  int EffectiveTabHeight() const { return ClampTabSize(TabHeight); }
  int Steps() const;  // TabSteps as a count of lines, 0 = all
  bool Horizontal() const { return Position == tpTop || Position == tpBottom; }
  // 28 while the scroll button shows (TabSteps not 0), else 0.
  int Reserve() const;
  // P: (Width - reserve) div TabWidth at the top and bottom, (Height - reserve) div
  // TabHeight at the sides; at least 1, so a strip too small for one tab still has a grid.
  int TabsPerLine() const;
  // The line a tab index falls in (index div P, truncating: -1 gives 0, or -1 when P is 1).
  int LineOf(int AIndex) const;
  // First tab of the line the index falls in.
  int LineStart(int AIndex) const;

  // Column and row of the cell of tab AIndex (any index; no range check).
  TTabCoord TabCoord(int AIndex) const;
  // Columns and rows the Count tabs fill; an empty strip counts one line.
  TTabCoord TabCount() const;
  // Number of lines the tabs fill (rows at top and bottom, columns at the sides).
  int Lines() const;
  // The rectangle of tab AIndex in strip coordinates for the current visible range. Tabs
  // outside FirstIndex..LastIndex get rectangles outside the strip. At the bottom and
  // right edges the last shown line is drawn first (at the top, at the left).
  TRect TabRect(int AIndex) const;
  // The first tab, in index order, whose rectangle holds the point; -1 when none.
  int IndexOfTabAt(int X, int Y) const;
  // The tab in the strip's first cell (IndexOfTabAt of the first cell's centre), -1 when
  // the cell is empty.
  int FirstVisibleIndex() const;

  // The strip size that fits the tabs: at least one tab plus the reserve along the edge,
  // TabSteps lines (when fewer than the tabs fill) or all lines across it, plus 2.
  TSize FittedSize() const;
  // True when FittedSize limits the lines to TabSteps (the strip is repainted then).
  bool ShowsStepsOnly() const;

  // Recomputes FirstIndex and LastIndex after a change of the tabs or of the size, from
  // the range as it was. Top and left keep the first shown line, bottom and right bring
  // the last tabs into view; whenever TabSteps or more lines exist TabSteps full lines are
  // shown.
  void UpdateFirstLastIndex();

  // Scrolls one line towards the end (forward) or the start (backward) of the tabs; false
  // (nothing changes) at the end, or when all lines are shown anyway.
  bool ScrollForward();
  bool ScrollBackward();
  // The scroll button's arrows: up moves backward at the top and right edges and forward
  // at the bottom and left edges; down the other way. Return whether the range moved.
  bool ScrollUp();
  bool ScrollDown();
  // Scrolls line by line until tab AIndex is shown (as far as the ends allow); true when
  // the range moved. Bad indices change nothing.
  bool ScrollTo(int AIndex);

  // Where the scroll button sits (20 x 20) and whether its arrows point up and down (top
  // and bottom edges) or left and right.
  TRect ScrollButtonRect() const;
  bool ScrollButtonVertical() const { return Horizontal(); }

 private:
  // FirstIndex := AFirst, LastIndex := the end of TabSteps lines from it, both kept in
  // 0..Count-1.
  void SetRange(int AFirst);
  void ClampRange();
  bool ScrollLine(bool AForward);
};

// v / 2 rounded to the nearest integer, halves to even.
int HalfRound(int v);

// The glyph rectangle of a tab: AGlyph (largest glyph size) at the right end, ARightMargin
// from the tab's right edge, centred in ATabHeight. Empty when AGlyph is empty.
TRect TabGlyphRect(const TRect& ATab, TSize AGlyph, int ARightMargin, int ATabHeight);
