#pragma once
// The list grid's keyboard and wheel navigation along one direction (rows; columns
// alike): which key or wheel notch does what, steps that go round to the other end, and
// page moves.
#include <cstdint>

#include "platform/ui/ShortCut.h"

enum TQdGridAction { qgaNone, qgaRowBack, qgaRowForward, qgaColBack, qgaColForward, qgaPageBack, qgaPageForward };

// Arrows and the page keys without Shift, Alt and Ctrl; left and right only when the grid
// selects cells rather than rows. Every other key moves nothing (Home and End too).
TQdGridAction QdGridKeyAction(uint16_t AKey, TShiftState AShift, bool ARowSelect);
// A wheel notch: rows plain, columns with Shift (not when rows are selected); nothing with
// Alt or with Ctrl alone.
TQdGridAction QdGridWheelAction(bool AUp, TShiftState AShift, bool ARowSelect);

// One direction of the grid before the move.
struct TQdGridAxis {
  int64_t Current = 0;  // Row (Col)
  int64_t First = 0;    // TopRow (LeftCol)
  int64_t Count = 0;    // RowCount (ColCount), the fixed ones included
  int64_t Fixed = 0;    // FixedRows (FixedCols)
  int64_t Visible = 0;  // VisibleRowCount (VisibleColCount)
};

// A move: the current row becomes Current (brought into view), and then, with SetsFirst,
// the first scrolled row becomes First.
struct TQdGridMove {
  bool Moved = false;
  int64_t Current = 0;
  bool SetsFirst = false;
  int64_t First = 0;
  bool Wrapped = false;  // went round to the other end
  friend bool operator==(const TQdGridMove&, const TQdGridMove&) = default;
};

// One row back; at the first row, when AWrap, round to the last row with the last page
// shown, else nothing.
TQdGridMove QdGridStepBack(const TQdGridAxis& A, bool AWrap);
// One row on; at the last row, when AWrap, round to the first row scrolled to the top.
TQdGridMove QdGridStepForward(const TQdGridAxis& A, bool AWrap);
// A page back or on, keeping the current row's place on screen; near an end, that end.
TQdGridMove QdGridPageBack(const TQdGridAxis& A);
TQdGridMove QdGridPageForward(const TQdGridAxis& A);
