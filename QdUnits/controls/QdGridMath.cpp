/*
 * Pure navigation rules with no access to the grid: TQdGrid fills a TQdGridAxis from its row or
 * column state, calls one of these, and applies the returned TQdGridMove. Key and wheel mappings
 * return qgaNone for anything they do not handle.
 */
#include "QdUnits/controls/QdGridMath.h"

#include <algorithm>

TQdGridAction QdGridKeyAction(uint16_t AKey, TShiftState AShift, bool ARowSelect) {
  if (AShift & (ssShift | ssAlt | ssCtrl)) return qgaNone;
  switch (AKey) {
    case vkUp: return qgaRowBack;
    case vkDown: return qgaRowForward;
    case vkLeft: return ARowSelect ? qgaNone : qgaColBack;
    case vkRight: return ARowSelect ? qgaNone : qgaColForward;
    case vkPrior: return qgaPageBack;
    case vkNext: return qgaPageForward;
    default: return qgaNone;
  }
}

TQdGridAction QdGridWheelAction(bool AUp, TShiftState AShift, bool ARowSelect) {
  if (AShift & ssAlt) return qgaNone;
  if (AShift & ssShift) {
    if (ARowSelect) return qgaNone;
    return AUp ? qgaColBack : qgaColForward;
  }
  if (AShift & ssCtrl) return qgaNone;
  return AUp ? qgaRowBack : qgaRowForward;
}

TQdGridMove QdGridStepBack(const TQdGridAxis& A, bool AWrap) {
  if (A.Current > A.Fixed) return {true, A.Current - 1};
  if (!AWrap) return {};
  // Example: Count 20, Visible 5 gives Current 19 and First 15, so the last page is shown.
  return {true, A.Count - 1, true, A.Count - A.Visible, true};
}

TQdGridMove QdGridStepForward(const TQdGridAxis& A, bool AWrap) {
  if (A.Current < A.Count - 1) return {true, A.Current + 1};
  if (!AWrap) return {};
  // Goes round to the first scrollable row, which also becomes the first shown.
  return {true, A.Fixed, true, A.Fixed, true};
}

// A screen too small for one whole row still pages by one.
TQdGridMove QdGridPageBack(const TQdGridAxis& A) {
  const int64_t visible = std::max<int64_t>(A.Visible, 1);
  const int64_t to = A.Current - visible + 1;
  if (to <= A.Fixed) return {true, A.Fixed};
  // Example: Fixed 1, Visible 10, Current 30, First 25 gives to 21; 10 > 21 is false, so first is
  // 16 and row 21 keeps the offset 5 that row 30 had.
  const int64_t first = visible + A.Fixed - 1 > to ? A.Fixed : A.First - visible + 1;
  return {true, to, true, first};
}

TQdGridMove QdGridPageForward(const TQdGridAxis& A) {
  const int64_t visible = std::max<int64_t>(A.Visible, 1);
  // Within the last page, jumps to the last row without setting First.
  if (A.Current >= A.Count - visible) return {true, A.Count - 1};
  const int64_t to = A.Current + visible - 1;
  const int64_t first = A.Count - visible > to ? A.First + visible - 1 : A.Count - visible;
  return {true, to, true, first};
}
