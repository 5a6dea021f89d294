/*
 * Nests Begin/End pairs on one control with a counter. Redrawing stops only at the outermost
 * Begin, and the outermost End turns it back on with a full repaint.
 */
#include "platform/ui/RedrawLock.h"

#include "platform/ui/WinControl.h"

void TRedrawLock::Begin(TWinControl& AControl) {
  if (FCount++ > 0 || !AControl.HandleAllocated() || !IsWindowVisible(AControl.Handle())) return;
  SendMessageW(AControl.Handle(), WM_SETREDRAW, FALSE, 0);
  FStopped = true;
}

void TRedrawLock::End(TWinControl& AControl) {
  if (FCount > 0) --FCount;
  if (FCount > 0) return;
  // FStopped is cleared before the handle check, so a window destroyed in the meantime leaves no
  // stale flag for the next bracket.
  const bool stopped = FStopped;
  FStopped = false;
  if (!AControl.HandleAllocated()) return;
  if (stopped) {
    SendMessageW(AControl.Handle(), WM_SETREDRAW, TRUE, 0);
    // Turning redrawing on marks the window visible: one hidden meanwhile stays hidden.
    if (!AControl.Showing()) {
      ShowWindow(AControl.Handle(), SW_HIDE);
      return;
    }
  }
  RedrawWindow(AControl.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}
