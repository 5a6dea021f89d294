/*
 * Works out where the caret and the top row go for each kind of move, without touching the view:
 * each method takes a caret cell or a caret-plus-top-row position and returns the new one, kept on
 * a byte or the end-of-file position by the byte geometry. The mover holds only the geometry, the
 * visible row count and the scroll step it was built with, so the view builds one per move through
 * Mover() and applies the result itself. JumpToAddress alone writes into its argument.
 */
#include "QdUnits/views/QdBinaryViewCaret.h"

#include <algorithm>

TQdCaretMover::TQdCaretMover(const TQdBinaryGeometry& AGeometry, int64_t AVisibleRows, int AScrollStep)
    : FGeometry(AGeometry), FVisibleRows(std::max<int64_t>(AVisibleRows, 1)), FScrollStep(std::max(AScrollStep, 1)) {}

TQdCellCoord TQdCaretMover::MoveCaretLeft(const TQdCellCoord& ACell) const {
  if (ACell.X > kQdFirstByteCol) return {ACell.X - 1, ACell.Y};
  // Leaving the first byte column goes to the last byte column of the row above; on the first row
  // the caret stays on that row.
  return {kQdLastByteCol, std::max<int64_t>(ACell.Y - 1, FGeometry.FirstCoord().Y)};
}

TQdCellCoord TQdCaretMover::MoveCaretRight(const TQdCellCoord& ACell) const {
  if (ACell.X < kQdLastByteCol) return {ACell.X + 1, ACell.Y};
  return {kQdFirstByteCol, ACell.Y + 1};
}

TQdCellCoord TQdCaretMover::MoveCaretUp(const TQdCaretPos& APos, bool AKeyReleased) const {
  const TQdCellCoord& cell = APos.Caret;
  // On the top screen row a held key moves ScrollStep rows so the view scrolls with it: caret on
  // row 10 = TopRow, step 3, goes to row 7; once the key is released it moves one row.
  int64_t step = cell.Y == APos.TopRow && !AKeyReleased ? FScrollStep : 1;
  int64_t row = std::max(cell.Y - step, FGeometry.FirstCoord().Y);
  return {FGeometry.ClampColInRow(cell.X, row), row};
}

TQdCellCoord TQdCaretMover::MoveCaretDown(const TQdCaretPos& APos, bool AKeyReleased) const {
  const TQdCellCoord& cell = APos.Caret;
  // The last row on screen: TopRow 5 with 20 visible rows gives 24.
  int64_t bottom = APos.TopRow + FVisibleRows - 1;
  int64_t step = cell.Y == bottom && !AKeyReleased ? FScrollStep : 1;
  int64_t row = std::min(cell.Y + step, FGeometry.LastCoord().Y);
  return {FGeometry.ClampColInRow(cell.X, row), row};
}

TQdCaretPos TQdCaretMover::MoveCaretPageUp(const TQdCaretPos& APos) const {
  const int64_t first = FGeometry.FirstCoord().Y;
  const TQdCellCoord& cell = APos.Caret;
  TQdCaretPos result = APos;
  // One screen less a row, keeping one row of overlap: caret 50 with 20 visible rows gives row 31.
  int64_t row = cell.Y - FVisibleRows + 1;
  if (row > first) {
    // If the target lies within the first screen the top goes to the first row; otherwise the top
    // moves up by the same 19 rows, floored at the first row.
    result.TopRow = row < first + FVisibleRows - 1 ? first : APos.TopRow - (FVisibleRows - 1);
    result.TopRow = std::max(result.TopRow, first);
  } else {
    row = first;
  }
  result.Caret = {FGeometry.ClampColInRow(cell.X, row), row};
  return result;
}

TQdCaretPos TQdCaretMover::MoveCaretPageDown(const TQdCaretPos& APos) const {
  const TQdCellCoord& cell = APos.Caret;
  const int64_t maxTop = MaxTopRow();
  TQdCaretPos result = APos;
  // The caret is at or below the highest possible top row, so the last page already shows and the
  // caret goes straight to the last row in its column.
  if (maxTop <= cell.Y) {
    result.Caret = MoveCaretToLastRow(cell.X);
    return result;
  }
  int64_t row = cell.Y + FVisibleRows - 1;
  // The top follows by visible rows less one until the target reaches maxTop, then stops there.
  result.TopRow = row < maxTop ? APos.TopRow + FVisibleRows - 1 : maxTop;
  result.Caret = {FGeometry.ClampColInRow(cell.X, row), row};
  return result;
}

TQdCellCoord TQdCaretMover::MoveCaretToFirstRow(int ACol) const {
  const int64_t row = FGeometry.FirstCoord().Y;
  return {FGeometry.ClampColInRow(ACol, row), row};
}

TQdCellCoord TQdCaretMover::MoveCaretToLastRow(int ACol) const {
  const int64_t row = FGeometry.LastCoord().Y;
  return {FGeometry.ClampColInRow(ACol, row), row};
}

TQdCellCoord TQdCaretMover::MoveCaretToRowStart(const TQdCellCoord& ACell) const {
  return {kQdFirstByteCol, ACell.Y};
}

TQdCellCoord TQdCaretMover::MoveCaretToRowEnd(const TQdCellCoord& ACell) const {
  return {FGeometry.LastColInRow(ACell.Y), ACell.Y};
}

TQdCaretPos TQdCaretMover::ScrollVert(const TQdCaretPos& APos, int64_t ADelta) const {
  if (ADelta == 0) return APos;
  // The caret keeps its offset from the top row, so it moves with the screen: caret 3 rows below
  // top 1, delta +10, gives top 11 and caret 14 when the clamp allows.
  const int64_t onScreen = APos.Caret.Y - APos.TopRow;
  TQdCaretPos result;
  result.TopRow = FGeometry.ClampTopRow(APos.TopRow + ADelta, FVisibleRows);
  int64_t row = std::clamp(result.TopRow + onScreen, FGeometry.FirstCoord().Y, FGeometry.LastCoord().Y);
  result.Caret = {FGeometry.ClampColInRow(APos.Caret.X, row), row};
  return result;
}

TQdCaretMover::THorzPos TQdCaretMover::ScrollHorz(const TQdCellCoord& ACaret, int ALeftCol, int AMaxLeftCol,
                                                  int ADelta) const {
  THorzPos result{ACaret, ALeftCol};
  if (ADelta == 0) return result;
  const int onScreen = ACaret.X - ALeftCol;
  int64_t left = int64_t(ALeftCol) + ADelta;
  // A maximum of 1 or less, or a delta past the left edge, pins the left column to 1; the 64-bit
  // sum keeps a large delta from overflowing int.
  if (AMaxLeftCol <= 1 || left < 1) left = 1;
  result.LeftCol = static_cast<int>(std::min<int64_t>(left, std::max(AMaxLeftCol, 1)));
  // Kept on a byte or the end-of-file position: the last row is shorter.
  result.Caret.X = FGeometry.ClampColInRow(std::min(result.LeftCol + onScreen, kQdLastByteCol), ACaret.Y);
  return result;
}

TQdCaretPos TQdCaretMover::WheelUp(const TQdCaretPos& APos, int64_t AScrollLines, bool AKeyReleased) const {
  // While rows above are hidden the wheel scrolls; at the top it moves the caret up instead, and
  // from the first row it wraps to the last.
  if (APos.TopRow > FGeometry.FirstCoord().Y) return ScrollVert(APos, -AScrollLines);
  TQdCaretPos result = APos;
  result.Caret = APos.Caret.Y > FGeometry.FirstCoord().Y ? MoveCaretUp(APos, AKeyReleased)
                                                        : MoveCaretToLastRow(APos.Caret.X);
  return result;
}

TQdCaretPos TQdCaretMover::WheelDown(const TQdCaretPos& APos, int64_t AScrollLines, bool AKeyReleased) const {
  // Scrolls while the top row can still rise; at the bottom it moves the caret down, and from the
  // last row it wraps to the first.
  if (MaxTopRow() > APos.TopRow) return ScrollVert(APos, AScrollLines);
  TQdCaretPos result = APos;
  result.Caret = APos.Caret.Y < FGeometry.LastCoord().Y ? MoveCaretDown(APos, AKeyReleased)
                                                       : MoveCaretToFirstRow(APos.Caret.X);
  return result;
}

bool TQdCaretMover::JumpToAddress(TQdCaretPos& APos, int64_t AAddress) const {
  // Only addresses of existing bytes are accepted, so the end-of-file position and any address in
  // an empty file give false and leave APos as it was.
  if (AAddress < 0 || AAddress > FGeometry.FileSize() - 1) return false;
  const int64_t onScreen = APos.Caret.Y - APos.TopRow;
  APos.Caret = AddressToCoord(AAddress);
  APos.TopRow = FGeometry.ClampTopRow(APos.Caret.Y - onScreen, FVisibleRows);
  return true;
}
