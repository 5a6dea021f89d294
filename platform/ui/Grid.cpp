/*
 * Implements the grid's counts, sizes, scrolling, geometry, painting and mouse handling. Setters
 * clamp their input, store it, call the matching virtual hook and repaint. The top-left position
 * changes only in MoveTopLeft, and the current cell and anchor only in FocusCell and the clamps;
 * all of these keep values inside the scrolled range, and ClampPositions re-applies them after a
 * count changes. Extents and positions are recomputed on each call from the stored column widths,
 * the single row height and the line widths, walking columns from the fixed ones or from LeftCol.
 * Paint lays out the on-screen columns once, then walks rows and hands each cell to DrawCell.
 */
#include "platform/ui/Grid.h"

#include <algorithm>
#include <climits>

#include "platform/ui/GridMath.h"

namespace {

constexpr TColor kFixedLineColor = clBtnShadow;
constexpr TColor kLineColor = clSilver;

// Saturates 64-bit sums of widths into int pixel coordinates, so a total of 3,000,000,000 becomes
// INT_MAX instead of wrapping negative.
int ClampToInt(int64_t AValue) { return static_cast<int>(std::clamp<int64_t>(AValue, INT_MIN, INT_MAX)); }

// Rectangles are half-open, so ones that only touch (A.Right == B.Left) do not intersect.
bool Intersects(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

}  // namespace

// FColWidths is built from FColCount and FDefaultColWidth, which works only because those members
// are declared before it in the class.
TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner), FColWidths(FColCount, FDefaultColWidth) {
  // Paint fills every pixel (cells, lines and the area beyond them), which is what lets the
  // control be opaque.
  SetControlStyle(ControlStyle() | csOpaque);
  SetColor(clWindow);
  SetTabStop(true);
  SetDoubleBuffered(true);
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

// ---------------------------------------------------------------------------
// Counts and sizes

void TCustomGrid::SetColCount(int AValue) {
  // Keeps at least one scrolled column: with one fixed column, a request for 0 becomes 2.
  AValue = std::max(AValue, FFixedCols + 1);
  if (AValue == FColCount) return;
  const int old = FColCount;
  FColCount = AValue;
  // Existing widths are kept; new columns get the current default width, and shrinking drops the
  // trailing widths.
  FColWidths.resize(static_cast<size_t>(AValue), FDefaultColWidth);
  // Clamping runs before SizeChanged, so the hook already sees the current cell and the top left
  // inside the new count.
  ClampPositions();
  SizeChanged(old, FRowCount);
  Invalidate();
}

void TCustomGrid::SetRowCount(int64_t AValue) {
  AValue = std::max<int64_t>(AValue, FFixedRows + 1);
  if (AValue == FRowCount) return;
  const int64_t old = FRowCount;
  FRowCount = AValue;
  ClampPositions();
  SizeChanged(FColCount, old);
  Invalidate();
}

void TCustomGrid::SetFixedCols(int AValue) {
  // A negative value becomes 0, and at most ColCount - 1 columns are fixed, so one scrolled column
  // remains.
  AValue = std::clamp(AValue, 0, FColCount - 1);
  if (AValue == FFixedCols) return;
  FFixedCols = AValue;
  StartAtFirstScrolledCell();
}

void TCustomGrid::SetFixedRows(int AValue) {
  // RowCount may exceed int, so the clamp is done in 64 bits with an upper bound of min(RowCount -
  // 1, INT_MAX) before narrowing.
  AValue = static_cast<int>(std::clamp<int64_t>(AValue, 0, std::min<int64_t>(FRowCount - 1, INT_MAX)));
  if (AValue == FFixedRows) return;
  FFixedRows = AValue;
  StartAtFirstScrolledCell();
}

// MoveTopLeft returns early when the top left is unchanged, so the Invalidate here is still needed
// to redraw the new fixed layout.
void TCustomGrid::StartAtFirstScrolledCell() {
  FCol = FAnchorCol = FFixedCols;
  FRow = FAnchorRow = FFixedRows;
  MoveTopLeft(FFixedCols, FFixedRows);
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int AValue) {
  AValue = std::max(AValue, 0);
  // There is no early return on an equal value, so this also overwrites widths set one by one
  // through SetColWidths.
  FDefaultColWidth = AValue;
  std::fill(FColWidths.begin(), FColWidths.end(), AValue);
  ColWidthsChanged();
  Invalidate();
}

int TCustomGrid::ColWidths(int ACol) const {
  // An out-of-range column reads as width 0 instead of indexing the vector.
  return ACol >= 0 && ACol < FColCount ? FColWidths[static_cast<size_t>(ACol)] : 0;
}

void TCustomGrid::SetColWidths(int ACol, int AValue) {
  if (ACol < 0 || ACol >= FColCount) return;
  // Out-of-range columns are ignored; a negative width becomes 0, which leaves the column with no
  // width.
  AValue = std::max(AValue, 0);
  if (FColWidths[static_cast<size_t>(ACol)] == AValue) return;
  FColWidths[static_cast<size_t>(ACol)] = AValue;
  ColWidthsChanged();
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int AValue) {
  // At least 1, so the row pitch (height plus line) used as a divisor in RowCapacity and
  // MouseCoord is never zero.
  AValue = std::max(AValue, 1);
  if (AValue == FRowHeight) return;
  FRowHeight = AValue;
  RowHeightsChanged();
  Invalidate();
}

void TCustomGrid::SetGridLineWidth(int AValue) {
  AValue = std::max(AValue, 0);
  if (AValue == FGridLineWidth) return;
  FGridLineWidth = AValue;
  LinesChanged();
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions AValue) {
  if (AValue == FOptions) return;
  constexpr TGridOptions lines = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
  // XOR marks the changed bits; LinesChanged fires only when one of the four line bits flips, so
  // toggling goRangeSelect alone just repaints.
  const bool linesChange = ((AValue ^ FOptions) & lines) != 0;
  FOptions = AValue;
  if (linesChange) LinesChanged();
  Invalidate();
}

// ---------------------------------------------------------------------------
// Position and current cell

void TCustomGrid::SetLeftCol(int AValue) { MoveTopLeft(AValue, FTopRow); }

void TCustomGrid::SetTopRow(int64_t AValue) { MoveTopLeft(FLeftCol, AValue); }

void TCustomGrid::MoveTopLeft(int ALeftCol, int64_t ATopRow) {
  // Clamped to the scrolled range; TopLeftChanged fires only on an actual change.
  ALeftCol = std::clamp(ALeftCol, FFixedCols, FColCount - 1);
  ATopRow = std::clamp<int64_t>(ATopRow, FFixedRows, FRowCount - 1);
  if (ALeftCol == FLeftCol && ATopRow == FTopRow) return;
  FLeftCol = ALeftCol;
  FTopRow = ATopRow;
  TopLeftChanged();
  Invalidate();
}

void TCustomGrid::ClampPositions() {
  // After a count shrinks, e.g. RowCount from 100 to 10 with Row 50, Row and the anchor row become
  // 9, and MoveTopLeft re-clamps TopRow.
  FCol = std::clamp(FCol, FFixedCols, FColCount - 1);
  FRow = std::clamp<int64_t>(FRow, FFixedRows, FRowCount - 1);
  FAnchorCol = std::clamp(FAnchorCol, FFixedCols, FColCount - 1);
  FAnchorRow = std::clamp<int64_t>(FAnchorRow, FFixedRows, FRowCount - 1);
  MoveTopLeft(FLeftCol, FTopRow);
}

void TCustomGrid::SetCol(int AValue) { FocusCell(AValue, FRow, true); }

void TCustomGrid::SetRow(int64_t AValue) { FocusCell(FCol, AValue, true); }

void TCustomGrid::FocusCell(int ACol, int64_t ARow, bool AMoveAnchor) {
  ACol = std::clamp(ACol, FFixedCols, FColCount - 1);
  ARow = std::clamp<int64_t>(ARow, FFixedRows, FRowCount - 1);
  // A range may change anywhere; a single cell or row only where it was and where it goes.
  const bool range = (FOptions & goRangeSelect) != 0;
  // The lambda reads FCol and FRow when it is called, so calling it before the assignment repaints
  // the old cell and calling it after repaints the new one.
  auto invalidateCurrent = [this] {
    InvalidateCell(FCol, FRow);
    if (FOptions & goRowSelect) InvalidateRow(FRow);
  };
  if (!range) invalidateCurrent();
  FCol = ACol;
  FRow = ARow;
  if (AMoveAnchor) {
    FAnchorCol = ACol;
    FAnchorRow = ARow;
  }
  // Scrolling happens before the new cell is invalidated, so its rectangle is taken at the
  // scrolled position; a scroll has already invalidated everything through MoveTopLeft.
  ClampInView(ACol, ARow);
  // Moving one end of a range changes cells across both the old and new rectangles, so the whole
  // control is repainted.
  if (range)
    Invalidate();
  else
    invalidateCurrent();
}

int TCustomGrid::LeftColShowing(int ACol) const {
  const int width = ClientRect().Right;
  // Starts from the fixed columns plus ACol's own width, then adds columns to the left while the
  // total still fits. With client width 300, a fixed extent of 65 and columns of 64 plus a 1-pixel
  // line, the totals go 129, 194, 259, then 324 stops, so the result is ACol - 2.
  int64_t extent = int64_t(FixedColsExtent()) + ColWidths(ACol);
  int left = ACol;
  while (left - 1 >= FFixedCols) {
    const int64_t wider = extent + ColWidths(left - 1) + VertLineWidth(left - 1);
    if (wider > width) break;
    extent = wider;
    --left;
  }
  return left;
}

void TCustomGrid::ClampInView(int ACol, int64_t ARow) {
  const TRect client = ClientRect();
  int left = FLeftCol;
  // A column outside the scrolled range leaves LeftCol as it is.
  if (ACol >= FFixedCols && ACol < FColCount) {
    if (ACol < FLeftCol)
      left = ACol;
    else if (ColRight(ACol) > client.Right)
      left = LeftColShowing(ACol);
  }
  int64_t top = FTopRow;
  if (ARow >= FFixedRows && ARow < FRowCount) {
    // At least 1, so a client shorter than one row still scrolls ARow to the top. With capacity
    // 10, TopRow 1 and ARow 15, top becomes 6, showing rows 6..15.
    const int64_t capacity = std::max(RowCapacity(), 1);
    if (ARow < FTopRow)
      top = ARow;
    else if (ARow > FTopRow + capacity - 1)
      top = ARow - capacity + 1;
  }
  MoveTopLeft(left, top);
}

TGridRect TCustomGrid::Selection() const {
  TGridRect r{FCol, FRow, FCol, FRow};
  // Min and max make the rectangle the same whichever way the anchor lies from the current cell.
  if (FOptions & goRangeSelect) r = {std::min(FCol, FAnchorCol), std::min(FRow, FAnchorRow),
                                     std::max(FCol, FAnchorCol), std::max(FRow, FAnchorRow)};
  if (FOptions & goRowSelect) {
    // Row selection spans only the scrolled columns, never the fixed ones.
    r.Left = FFixedCols;
    r.Right = FColCount - 1;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Geometry

int TCustomGrid::VertLineWidth(int ACol) const {
  // Fixed and scrolled columns take their line from separate options; a switched-off line takes no
  // room.
  return (FOptions & (ACol < FFixedCols ? goFixedVertLine : goVertLine)) ? FGridLineWidth : 0;
}

int TCustomGrid::HorzLineWidth(int64_t ARow) const {
  return (FOptions & (ARow < FFixedRows ? goFixedHorzLine : goHorzLine)) ? FGridLineWidth : 0;
}

int TCustomGrid::FixedColsExtent() const {
  int64_t x = 0;
  for (int c = 0; c < FFixedCols; ++c) x += ColWidths(c) + VertLineWidth(c);
  return ClampToInt(x);
}

int TCustomGrid::FixedRowsExtent() const {
  // Every fixed row has the same pitch; with no fixed rows the product is 0 whatever
  // HorzLineWidth(0) returns.
  return ClampToInt(int64_t(FFixedRows) * (FRowHeight + HorzLineWidth(0)));
}

int TCustomGrid::ColRight(int ACol) const {
  int64_t x = 0;
  // Fixed columns are measured from x = 0; scrolled ones from the end of the fixed columns,
  // counting only columns from LeftCol.
  if (ACol < FFixedCols) {
    for (int c = 0; c < ACol; ++c) x += ColWidths(c) + VertLineWidth(c);
  } else {
    if (ACol < FLeftCol) return INT_MIN;
    x = FixedColsExtent();
    for (int c = FLeftCol; c < ACol; ++c) x += ColWidths(c) + VertLineWidth(c);
  }
  return ClampToInt(x + ColWidths(ACol));
}

int64_t TCustomGrid::RowTop(int64_t ARow) const {
  if (ARow < FFixedRows) return ARow * (FRowHeight + HorzLineWidth(0));
  if (ARow < FTopRow) return INT64_MIN;
  // Rows far below the screen need no exact place.
  const int64_t below = std::min<int64_t>(ARow - FTopRow, INT_MAX / 2);
  return FixedRowsExtent() + below * (FRowHeight + HorzLineWidth(FFixedRows));
}

int TCustomGrid::RowCapacity() const {
  // The height left below the fixed rows.
  const int available = ClientRect().Height() - FixedRowsExtent();
  if (available < FRowHeight) return 0;
  return (available - FRowHeight) / (FRowHeight + HorzLineWidth(FFixedRows)) + 1;
}

int TCustomGrid::VisibleColCount() const {
  const int width = ClientRect().Width();
  int count = 0;
  // Counts consecutive columns from LeftCol whose right edge, without its line, fits in the client
  // width.
  for (int c = FLeftCol; c < FColCount && ColRight(c) <= width; ++c) ++count;
  return count;
}

int64_t TCustomGrid::VisibleRowCount() const { return std::min<int64_t>(RowCapacity(), FRowCount - FTopRow); }

int64_t TCustomGrid::MaxTopRow() const {
  // The last TopRow that still fills a page: 100 rows with capacity 10 give 90, showing rows
  // 90..99.
  return std::max<int64_t>(FFixedRows, FRowCount - std::max(RowCapacity(), 1));
}

int TCustomGrid::MaxLeftCol() const { return LeftColShowing(FColCount - 1); }

TRect TCustomGrid::CellRect(int ACol, int64_t ARow) const {
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount) return {};
  const int right = ColRight(ACol);
  const int64_t top = RowTop(ARow);
  const TRect client = ClientRect();
  // A cell scrolled out or starting below the client bottom is empty; one cut off at the right or
  // bottom still gets its full rectangle.
  if (right == INT_MIN || top == INT64_MIN || top >= client.Bottom) return {};
  const int left = right - ColWidths(ACol);
  if (left >= client.Right) return {};
  return {left, static_cast<int>(top), right, static_cast<int>(top) + FRowHeight};
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  const TRect client = ClientRect();
  if (X < 0 || Y < 0 || X >= client.Right || Y >= client.Bottom) return {};
  TGridCoord cell;
  int64_t x = 0;
  // Columns are walked in screen order, adding width plus line, so a line belongs to the cell on
  // its left; the loop stops at the first column that covers X.
  for (int c = FirstDrawnCol(); c < FColCount && cell.X < 0; c = NextDrawnCol(c)) {
    x += ColWidths(c) + VertLineWidth(c);
    if (X < x) cell.X = c;
  }
  const int fixedExtent = FixedRowsExtent();
  if (Y < fixedExtent) {
    // Inside the fixed rows the row is just Y divided by the fixed pitch.
    cell.Y = Y / (FRowHeight + HorzLineWidth(0));
  } else {
    cell.Y = FTopRow + (Y - fixedExtent) / (FRowHeight + HorzLineWidth(FFixedRows));
    // A point below the last row maps to no row.
    if (cell.Y >= FRowCount) cell.Y = -1;
  }
  if (cell.X < 0 || cell.Y < 0) return {};
  return cell;
}

TPoint TCustomGrid::GridBoundary() const {
  const TRect client = ClientRect();
  int64_t x = FixedColsExtent();
  for (int c = FLeftCol; c < FColCount && x < client.Right; ++c) x += ColWidths(c) + VertLineWidth(c);
  // Every pitch is at least 1 pixel, so no more than client.Bottom rows can fit; this bound also
  // keeps the product from overflowing.
  const int64_t rows = std::min<int64_t>(FRowCount - FTopRow, client.Bottom);
  const int64_t y = FixedRowsExtent() + rows * (FRowHeight + HorzLineWidth(FFixedRows));
  return {ClampToInt(std::min<int64_t>(x, client.Right)), ClampToInt(std::min<int64_t>(y, client.Bottom))};
}

// ---------------------------------------------------------------------------
// Painting

void TCustomGrid::Paint() {
  TCanvas& canvas = Canvas();
  // DrawCell is promised the grid's font on the canvas.
  canvas.Font().Assign(Font());
  const TRect client = ClientRect();
  const TRect clip = canvas.ClipRect();
  const TGridRect selection = Selection();
  const bool focused = Focused();

  // One on-screen column: its index, its left edge and the width of its line.
  struct TBand {
    int64_t Index;
    int Start;
    int Line;
  };
  std::vector<TBand> cols;
  int x = 0;
  // Columns are laid out once per paint, in screen order, until past the client's right edge; each
  // row then reuses this list.
  for (int c = FirstDrawnCol(); c < FColCount && x < client.Right; c = NextDrawnCol(c)) {
    cols.push_back({c, x, VertLineWidth(c)});
    x = ClampToInt(int64_t(x) + ColWidths(c) + VertLineWidth(c));
  }
  int y = 0;
  for (int64_t r = FirstDrawnRow(); r < FRowCount && y < client.Bottom; r = NextDrawnRow(r)) {
    const int line = HorzLineWidth(r);
    for (const TBand& col : cols) {
      const int c = static_cast<int>(col.Index);
      const TRect cell{col.Start, y, col.Start + ColWidths(c), y + FRowHeight};
      const TRect withLines{cell.Left, cell.Top, cell.Right + col.Line, cell.Bottom + line};
      // Cells whose rectangle with lines misses the clip rectangle are skipped, so a small
      // invalidation draws few cells.
      if (!Intersects(withLines, clip)) continue;
      TGridDrawState state = 0;
      const bool fixed = c < FFixedCols || r < FFixedRows;
      if (fixed) state |= gdFixed;
      // Fixed cells never show as selected, and only fixed cells show as hot or pressed.
      if (!fixed && selection.Contains(c, r)) state |= gdSelected | ((FOptions & goRowSelect) ? gdRowSelected : 0);
      if (focused && c == FCol && r == FRow) state |= gdFocused;
      if (fixed && FHotCell.X == c && FHotCell.Y == r) state |= gdHotTrack;
      if (fixed && FPressedCell.X == c && FPressedCell.Y == r) state |= gdPressed;
      // The previous cell's line fill leaves another brush colour, so it is reset before each
      // DrawCell.
      canvas.Brush().SetColor(Color());
      DrawCell(c, r, cell, state);
      if (col.Line > 0) {
        canvas.Brush().SetColor(c < FFixedCols || r < FFixedRows ? kFixedLineColor : kLineColor);
        // The vertical line strip runs to the bottom of the horizontal one, so the corner is
        // covered even when only vertical lines are on.
        canvas.FillRect({cell.Right, cell.Top, withLines.Right, withLines.Bottom});
      }
      if (line > 0) {
        canvas.Brush().SetColor(c < FFixedCols || r < FFixedRows ? kFixedLineColor : kLineColor);
        canvas.FillRect({cell.Left, cell.Bottom, withLines.Right, withLines.Bottom});
      }
    }
    y = ClampToInt(int64_t(y) + FRowHeight + line);
  }
  // What lies beyond the last column and row.
  canvas.Brush().SetColor(Color());
  // Fills the area right of the last column, then below the last row as far as the columns reach.
  if (x < client.Right) canvas.FillRect({x, 0, client.Right, client.Bottom});
  if (y < client.Bottom) canvas.FillRect({0, y, std::min(x, client.Right), client.Bottom});
}

void TCustomGrid::InvalidateCell(int ACol, int64_t ARow) {
  if (!HandleAllocated()) return;
  TRect r = CellRect(ACol, ARow);
  if (r.IsEmpty()) return;
  // Widened by FGridLineWidth so the cell's lines are repainted with it; FALSE skips erasing, as
  // Paint fills everything.
  RECT rect = ToRECT({r.Left, r.Top, r.Right + FGridLineWidth, r.Bottom + FGridLineWidth});
  InvalidateRect(Handle(), &rect, FALSE);
}

void TCustomGrid::InvalidateRow(int64_t ARow) {
  if (!HandleAllocated()) return;
  const int64_t top = RowTop(ARow);
  const TRect client = ClientRect();
  if (top == INT64_MIN || top >= client.Bottom) return;
  // The full client width, so a whole selected row is repainted.
  RECT rect{0, static_cast<LONG>(top), client.Right, static_cast<LONG>(top + FRowHeight + FGridLineWidth)};
  InvalidateRect(Handle(), &rect, FALSE);
}

// ---------------------------------------------------------------------------
// Scroll bars

void TCustomGrid::ScrollBarMessage(int ABar, int ACode, int APos) {
  const bool vert = ABar == SB_VERT;
  // One routine serves both bars: the vertical bar moves TopRow over rows, the horizontal one
  // LeftCol over columns.
  const int64_t first = vert ? FTopRow : FLeftCol;
  const int64_t fixed = vert ? FFixedRows : FFixedCols;
  const int64_t maxFirst = vert ? MaxTopRow() : MaxLeftCol();
  int64_t to = first;
  switch (ACode) {
    case SB_LINEUP: to = first - 1; break;
    case SB_LINEDOWN: to = first + 1; break;
    // A page back ends just before the first row shown now; a page on starts after the last.
    case SB_PAGEUP:
      // Paging left makes the column just before LeftCol the rightmost one shown whole.
      to = vert ? first - std::max(RowCapacity(), 1) : LeftColShowing(std::max(FLeftCol - 1, FFixedCols));
      break;
    // Adds at least 1, so a page down always moves even when nothing fits whole.
    case SB_PAGEDOWN: to = first + (vert ? std::max(RowCapacity(), 1) : std::max(VisibleColCount(), 1)); break;
    case SB_THUMBTRACK:
      if (!(FOptions & goThumbTracking)) return;
      [[fallthrough]];
    case SB_THUMBPOSITION: to = GridThumbToFirst(APos, fixed, maxFirst); break;
    case SB_TOP: to = fixed; break;
    case SB_BOTTOM: to = maxFirst; break;
    default: return;
  }
  // Not past the last page, unless code put the grid there already.
  to = std::clamp(to, fixed, std::max(first, maxFirst));
  if (vert)
    MoveTopLeft(FLeftCol, to);
  else
    MoveTopLeft(static_cast<int>(to), FTopRow);
}

// ---------------------------------------------------------------------------
// Mouse and messages

bool TCustomGrid::IsClickableFixedCell(TGridCoord ACell) const {
  if (ACell.X < 0 || ACell.Y < 0) return false;
  // Cells fixed in both directions (the corner) are neither column nor row headers and never
  // click.
  const bool colHeader = ACell.Y < FFixedRows && ACell.X >= FFixedCols;
  const bool rowHeader = ACell.X < FFixedCols && ACell.Y >= FFixedRows;
  return (colHeader && (FOptions & goFixedColClick)) || (rowHeader && (FOptions & goFixedRowClick));
}

void TCustomGrid::SetHotCell(TGridCoord ACell) {
  if (ACell == FHotCell) return;
  // The old hot cell is redrawn normal and the new one hot.
  InvalidateCell(FHotCell.X, FHotCell.Y);
  FHotCell = ACell;
  InvalidateCell(FHotCell.X, FHotCell.Y);
}

void TCustomGrid::ReleasePressedCell() {
  // X < 0 means no cell is held down.
  if (FPressedCell.X < 0) return;
  InvalidateCell(FPressedCell.X, FPressedCell.Y);
  FPressedCell = {};
}

void TCustomGrid::FixedCellClick(int ACol, int64_t ARow) {
  if (OnFixedCellClick) OnFixedCellClick(this, ACol, ARow);
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus() && !Focused()) SetFocus();
  // The second press of a double-click starts no new press or selection.
  if (Button == mbLeft && !(Shift & ssDouble)) {
    const TGridCoord cell = MouseCoord(X, Y);
    if (IsClickableFixedCell(cell)) {
      FPressedCell = cell;
      InvalidateCell(cell.X, cell.Y);
    } else if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
      // Shift+click with range selection keeps the anchor and extends the range; any other click
      // moves the anchor with the cell.
      FocusCell(cell.X, cell.Y, !((FOptions & goRangeSelect) && (Shift & ssShift)));
      FSelecting = (FOptions & goRangeSelect) != 0;
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  if (FSelecting && (Shift & ssLeft)) {
    // Dragging moves only the current cell, so the range grows from the anchor fixed at the press.
    if (cell.X >= FFixedCols && cell.Y >= FFixedRows) FocusCell(cell.X, cell.Y, false);
  }
  // Over any cell that does not click, the hot cell is cleared.
  if (FOptions & goFixedHotTrack) SetHotCell(IsClickableFixedCell(cell) ? cell : TGridCoord{});
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    FSelecting = false;
    // Copied first because ReleasePressedCell clears it; the click fires only when the release
    // lands on the same cell.
    const TGridCoord pressed = FPressedCell;
    ReleasePressedCell();
    if (pressed.X >= 0 && MouseCoord(X, Y) == pressed) FixedCellClick(pressed.X, pressed.Y);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomGrid::MouseLeave() {
  SetHotCell({});
  TCustomControl::MouseLeave();
}

void TCustomGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS;  // arrows move in the grid, not between controls
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::WndProc(Message);
      // The current cell shows gdFocused only while the grid has the focus, so it is redrawn after
      // the focus changes.
      InvalidateCell(FCol, FRow);
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (Message.LParam != 0) break;  // a scroll-bar control's, not the window's own
      // The thumb position is the signed 16-bit high word of WParam.
      ScrollBarMessage(Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(Message.WParam),
                       static_cast<short>(HIWORD(Message.WParam)));
      Message.Result = 0;
      return;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // Any cancel or loss of capture ends a drag selection.
      FSelecting = false;
      // Our own release of the capture comes before MouseUp, which still needs the cell.
      if (Message.Msg == WM_CANCELMODE || Message.LParam != 0) ReleasePressedCell();
      break;
  }
  TCustomControl::WndProc(Message);
}
