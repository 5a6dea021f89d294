/*
 * Converts mouse message parameters: MK_ flags to a shift state, and points to and from the two
 * signed 16-bit halves of LPARAM.
 */
#include "platform/ui/Messages.h"

#include <windowsx.h>

TShiftState MouseShiftState(WPARAM keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

TPoint PointFromLParam(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

LPARAM PointToLParam(TPoint point) {
  // Casting through short keeps negative coordinates. For example, -5 is packed as 0xFFFB, which
  // GET_X_LPARAM reads back as -5.
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.X)), static_cast<WORD>(static_cast<short>(point.Y)));
}
