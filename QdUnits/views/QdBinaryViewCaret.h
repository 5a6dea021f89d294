#pragma once
// Where the hex view's caret and top row go on each move: keys, wheel, scrolling and
// jumps. Pure arithmetic over the file's geometry and the screen's rows; the view applies
// the result to its grid, which then brings the caret cell into view.
#include <cstdint>

#include "QdUnits/views/QdBinaryViewMath.h"

// The caret cell and the first scrolled row on screen.
struct TQdCaretPos {
  TQdCellCoord Caret;
  int64_t TopRow = 1;
  friend bool operator==(const TQdCaretPos&, const TQdCaretPos&) = default;
};

// The caret, the left column and the top row of the grid.
class TQdCaretMover {
 public:
  // AVisibleRows below 1 counts as 1; AScrollStep is the rows a held key moves on the
  // edge row of the screen.
  TQdCaretMover(const TQdBinaryGeometry& AGeometry, int64_t AVisibleRows, int AScrollStep);

  // Column to the left, from column 1 to column 16 of the row above; and back.
  TQdCellCoord MoveCaretLeft(const TQdCellCoord& ACell) const;
  TQdCellCoord MoveCaretRight(const TQdCellCoord& ACell) const;
  // One row, or ScrollStep rows when the caret is on the edge row of the screen and the
  // key is held (not released since it last moved the caret).
  TQdCellCoord MoveCaretUp(const TQdCaretPos& APos, bool AKeyReleased) const;
  TQdCellCoord MoveCaretDown(const TQdCaretPos& APos, bool AKeyReleased) const;
  TQdCaretPos MoveCaretPageUp(const TQdCaretPos& APos) const;
  TQdCaretPos MoveCaretPageDown(const TQdCaretPos& APos) const;
  TQdCellCoord MoveCaretToFirstRow(int ACol) const;
  TQdCellCoord MoveCaretToLastRow(int ACol) const;
  // Column 1 or the row's last column (Home and End).
  TQdCellCoord MoveCaretToRowStart(const TQdCellCoord& ACell) const;
  TQdCellCoord MoveCaretToRowEnd(const TQdCellCoord& ACell) const;

  // The rows move by ADelta under the caret, which keeps its place on screen.
  TQdCaretPos ScrollVert(const TQdCaretPos& APos, int64_t ADelta) const;
  // The columns move by ADelta under the caret.
  struct THorzPos {
    TQdCellCoord Caret;
    int LeftCol = 1;
  };
  THorzPos ScrollHorz(const TQdCellCoord& ACaret, int ALeftCol, int AMaxLeftCol, int ADelta) const;

  // One wheel notch: at the top (bottom) of the file the caret moves, wrapping at the
  // first (last) row; elsewhere the rows scroll by AScrollLines.
  TQdCaretPos WheelUp(const TQdCaretPos& APos, int64_t AScrollLines, bool AKeyReleased) const;
  TQdCaretPos WheelDown(const TQdCaretPos& APos, int64_t AScrollLines, bool AKeyReleased) const;

  // The caret on the byte at AAddress, in the same row on screen as far as the range
  // allows; false (and APos untouched) for an address outside the file's bytes.
  bool JumpToAddress(TQdCaretPos& APos, int64_t AAddress) const;

  const TQdBinaryGeometry& Geometry() const { return FGeometry; }
  int64_t VisibleRows() const { return FVisibleRows; }
  int64_t MaxTopRow() const { return FGeometry.GetMaxTopRow(FVisibleRows); }

 private:
  const TQdBinaryGeometry& FGeometry;
  int64_t FVisibleRows;
  int FScrollStep;
};
