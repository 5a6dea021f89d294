#pragma once
// Dragging a control within the program: the drag starts at once, the control under the
// mouse is asked whether it accepts the source, a release drops on an accepting control,
// and the source hears that the drag ended. Controls take part by handling CM_DRAG.
#include <windows.h>

#include "platform/base/Geometry.h"
#include "platform/ui/Messages.h"

class TControl;

enum TDragMessage {
  dmDragEnter,  // the mouse came over the target; set Accept to take a drop
  dmDragMove,   // the mouse moved over the target; set Accept to take a drop
  dmDragLeave,  // the mouse left the target (also before a drop)
  dmDragDrop,   // dropped on the target, which accepted it at its last move
  dmEndDrag,    // to the source: the drag is over (Target null when nothing took it)
};

struct TDragRec {
  TDragMessage Msg = dmDragMove;
  TControl* Source = nullptr;
  TControl* Target = nullptr;
  TPoint Pos;  // in the client coordinates of the control the message goes to
  bool Accept = false;
};

// Performed on the controls with LParam = TDragRec*.
inline constexpr UINT CM_DRAG = CM_BASE + 0x40;

// Starts dragging the source now, with the mouse at ScreenPos; the mouse is captured
// until the left button is released (a drop) or the drag is cancelled (right button,
// capture taken away). Does nothing while another drag runs.
void BeginDrag(TControl& source, TPoint ScreenPos);
// Ends the drag without a drop.
void CancelDrag();
bool Dragging();
TControl* DragSource();
// The window that holds the mouse while dragging (null when no drag runs).
HWND DragCaptureWindow();
// A control is going away: a drag from or over it ends without a drop.
void DragControlDestroying(TControl* control);
