#pragma once
// The grid the list and dump controls stand on: columns of their own widths, rows of one
// height counted in 64 bits (so a row per 16 bytes of any file fits), fixed rows and
// columns at the top and left, the first scrolled row and column, the current cell and a
// selected range. Each cell is drawn through DrawCell. The grid reads no keys and sets no
// scroll bars: the controls built on it drive both their own way. It does follow the
// window's own bars (WM_HSCROLL, WM_VSCROLL) by lines, pages and a thumb on the scale of
// GridMath.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/CustomControl.h"

// How a cell is drawn.
using TGridDrawState = unsigned;
inline constexpr TGridDrawState gdSelected = 1;
inline constexpr TGridDrawState gdFocused = 2;  // the current cell, while the grid has the focus
inline constexpr TGridDrawState gdFixed = 4;
inline constexpr TGridDrawState gdRowSelected = 8;  // a selected cell of a grid that selects whole rows
inline constexpr TGridDrawState gdHotTrack = 16;    // the clickable fixed cell under the pointer
inline constexpr TGridDrawState gdPressed = 32;     // the fixed cell held down by a click

using TGridOptions = unsigned;
inline constexpr TGridOptions goFixedVertLine = 1;
inline constexpr TGridOptions goFixedHorzLine = 2;
inline constexpr TGridOptions goVertLine = 4;
inline constexpr TGridOptions goHorzLine = 8;
inline constexpr TGridOptions goRangeSelect = 16;  // dragging or Shift+click selects a range
inline constexpr TGridOptions goRowSelect = 32;    // whole rows are selected
inline constexpr TGridOptions goThumbTracking = 64;  // the cells follow a dragged thumb, not only its release
inline constexpr TGridOptions goFixedColClick = 128;  // the fixed cells above the scrolled columns click
inline constexpr TGridOptions goFixedRowClick = 256;  // the fixed cells left of the scrolled rows click
inline constexpr TGridOptions goFixedHotTrack = 512;  // a clickable fixed cell looks hot under the pointer

struct TGridCoord {
  int X = -1;
  int64_t Y = -1;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// Columns Left..Right and rows Top..Bottom, all included.
struct TGridRect {
  int Left = 0;
  int64_t Top = 0;
  int Right = 0;
  int64_t Bottom = 0;
  bool Contains(int ACol, int64_t ARow) const { return ACol >= Left && ACol <= Right && ARow >= Top && ARow <= Bottom; }
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TFixedCellClickEvent = std::function<void(TComponent* Sender, int ACol, int64_t ARow)>;

class TCustomGrid : public TCustomControl {
 public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  // Counts. There is always at least one scrolled column and row besides the fixed ones.
  int ColCount() const { return FColCount; }
  void SetColCount(int AValue);
  int64_t RowCount() const { return FRowCount; }
  void SetRowCount(int64_t AValue);
  // A change of the fixed cells puts the first scrolled cell at the top left and makes it
  // current.
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int AValue);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int AValue);

  // Sizes in pixels. Setting the default column width gives it to every column.
  int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int AValue);
  int ColWidths(int ACol) const;
  void SetColWidths(int ACol, int AValue);
  // The height of every row; at least 1.
  int DefaultRowHeight() const { return FRowHeight; }
  void SetDefaultRowHeight(int AValue);
  // Room after each cell for its line, where the options draw one.
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int AValue);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions AValue);

  // The first scrolled column and row on screen, kept within the scrolled ones.
  int LeftCol() const { return FLeftCol; }
  void SetLeftCol(int AValue);
  int64_t TopRow() const { return FTopRow; }
  void SetTopRow(int64_t AValue);

  // The current cell, kept among the scrolled cells. Setting it brings it into view.
  int Col() const { return FCol; }
  void SetCol(int AValue);
  int64_t Row() const { return FRow; }
  void SetRow(int64_t AValue);
  // From the anchor to the current cell with goRangeSelect, else the current cell; whole
  // rows with goRowSelect.
  TGridRect Selection() const;

  // Scrolled columns and rows wholly on screen from LeftCol and TopRow on (at most as many
  // as there are).
  int VisibleColCount() const;
  int64_t VisibleRowCount() const;
  // A cell's rectangle in client coordinates; empty when the cell is not on screen.
  TRect CellRect(int ACol, int64_t ARow) const;
  // The cell under a client point (a cell's line counts to it); (-1, -1) outside the cells.
  TGridCoord MouseCoord(int X, int Y) const;
  // Right and bottom edge of the drawn cells, at most the client size.
  TPoint GridBoundary() const;

  // A clickable fixed cell was pressed and released over itself.
  TFixedCellClickEvent OnFixedCellClick;

 protected:
  // Draws one cell; the canvas has the grid's font and colour.
  virtual void DrawCell(int ACol, int64_t ARow, const TRect& ARect, TGridDrawState AState) {}
  void Paint() override;

  // Told after the change has been made.
  virtual void SizeChanged(int AOldColCount, int64_t AOldRowCount) {}
  virtual void TopLeftChanged() {}
  virtual void ColWidthsChanged() {}
  virtual void RowHeightsChanged() {}
  // Lines were switched or widened: rows and columns take other room.
  virtual void LinesChanged() {}

  // Moves the current cell (and the anchor, when AMoveAnchor) and brings it into view.
  void FocusCell(int ACol, int64_t ARow, bool AMoveAnchor);
  // Scrolls the least that shows the cell whole (as far as it fits).
  void ClampInView(int ACol, int64_t ARow);
  void InvalidateCell(int ACol, int64_t ARow);
  void InvalidateRow(int64_t ARow);
  // Fires OnFixedCellClick.
  virtual void FixedCellClick(int ACol, int64_t ARow);

  // A press takes the focus and makes the cell under it current; with goRangeSelect a
  // drag or Shift widens the selection.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeave() override;

  void WndProc(TMessage& Message) override;

 private:
  // On screen: the fixed columns (rows), then the scrolled ones from LeftCol (TopRow).
  int FirstDrawnCol() const { return FFixedCols > 0 ? 0 : FLeftCol; }
  int NextDrawnCol(int ACol) const { return ACol + 1 == FFixedCols ? FLeftCol : ACol + 1; }
  int64_t FirstDrawnRow() const { return FFixedRows > 0 ? 0 : FTopRow; }
  int64_t NextDrawnRow(int64_t ARow) const { return ARow + 1 == FFixedRows ? FTopRow : ARow + 1; }
  int VertLineWidth(int ACol) const;
  int HorzLineWidth(int64_t ARow) const;
  int ColRight(int ACol) const;  // exclusive of its line; INT_MIN when scrolled out
  int64_t RowTop(int64_t ARow) const;
  int FixedColsExtent() const;
  int FixedRowsExtent() const;
  int RowCapacity() const;  // rows the client area shows whole below the fixed ones
  // The smallest LeftCol that shows the scrolled column ACol whole (as far as it fits).
  int LeftColShowing(int ACol) const;
  // The largest useful TopRow and LeftCol: the last row or column shown whole.
  int64_t MaxTopRow() const;
  int MaxLeftCol() const;
  // A window scroll bar's request (SB_LINEUP ... SB_BOTTOM; APos: the thumb on 0..127).
  void ScrollBarMessage(int ABar, int ACode, int APos);
  bool IsClickableFixedCell(TGridCoord ACell) const;
  void SetHotCell(TGridCoord ACell);
  void ReleasePressedCell();
  void ClampPositions();
  void StartAtFirstScrolledCell();
  void MoveTopLeft(int ALeftCol, int64_t ATopRow);

  int FColCount = 5;
  int64_t FRowCount = 5;
  int FFixedCols = 1;
  int FFixedRows = 1;
  int FDefaultColWidth = 64;
  std::vector<int> FColWidths;
  int FRowHeight = 24;
  int FGridLineWidth = 1;
  TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  int FLeftCol = 1;
  int64_t FTopRow = 1;
  int FCol = 1;
  int64_t FRow = 1;
  int FAnchorCol = 1;
  int64_t FAnchorRow = 1;
  bool FSelecting = false;
  TGridCoord FHotCell;
  TGridCoord FPressedCell;
};
