#include "platform/ui/RedrawLock.h"

#include "platform/ui/WinControl.h"

void TRedrawLock::Begin(TWinControl& AControl) {
  if (FCount++ > 0 || !AControl.HandleAllocated() || !IsWindowVisible(AControl.Handle())) return;
  SendMessageW(AControl.Handle(), WM_SETREDRAW, FALSE, 0);
  FStopped = true;
}

bool TRedrawLock::End(TWinControl& AControl) {
  if (FCount > 0) --FCount;
  if (FCount > 0) return false;
  if (FStopped && AControl.HandleAllocated()) {
    SendMessageW(AControl.Handle(), WM_SETREDRAW, TRUE, 0);
    // Turning redrawing on marks the window visible: one hidden meanwhile stays hidden.
    if (!AControl.Showing())
      ShowWindow(AControl.Handle(), SW_HIDE);
    else  // what was drawn meanwhile was lost, scroll bars that came or went included
      RedrawWindow(AControl.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  }
  FStopped = false;
  return true;
}
