/*
 * Implements the hot-tracking base shared by windowless buttons. FMouseInControl follows
 * CM_MOUSEENTER and CM_MOUSELEAVE, which UpdateTracking performs and MouseEnter and MouseLeave
 * handle. FButtonState follows a left press begun in BeginPress and then tracked in MouseMove
 * while FLeftClicked is set. PressedLook combines the two.
 */
#include "QdUnits/controls/QdHotTrackButton.h"

TQdHotTrackButton::TQdHotTrackButton(TComponent* AOwner, TTrackingCheck ACheck)
    : TGraphicControl(AOwner), FTrackingCheck(ACheck) {
  SetParentFont(true);
  SetColor(clBtnFace);
}

bool TQdHotTrackButton::PressedLook() const {
  // bsExclusive also counts as pressed; it is the state MouseMove gives a down button.
  return (FButtonState == bsDown || FButtonState == bsExclusive) && FMouseInControl;
}

void TQdHotTrackButton::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  // Without csOpaque, the parent paints behind the button.
  if (value)
    SetControlStyle(ControlStyle() & ~csOpaque);
  else
    SetControlStyle(ControlStyle() | csOpaque);
  AppearanceChanged();
}

void TQdHotTrackButton::Loaded() {
  TGraphicControl::Loaded();
  // Sets the state once loading ends, when Enabled holds its loaded value.
  FButtonState = Enabled() ? bsUp : bsDisabled;
}

bool TQdHotTrackButton::BeginPress(TMouseButton Button, int X, int Y) {
  // Updated before the button checks, so even a right-button press or a press on a disabled button
  // sets the flag.
  FMouseInControl = ClientRect().Contains({X, Y});
  if (Button != mbLeft || !Enabled()) return false;
  if (!FDown) {
    FButtonState = bsDown;
    Repaint();
  }
  FLeftClicked = true;
  return true;
}

void TQdHotTrackButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (FLeftClicked) {
    // During a press, a down button stays bsExclusive; otherwise the look follows the mouse,
    // bsDown inside and bsUp outside.
    const TButtonState state = FDown ? bsExclusive : ClientRect().Contains({X, Y}) ? bsDown : bsUp;
    if (state != FButtonState) {
      FButtonState = state;
      Invalidate();
    }
  } else if (!FMouseInControl) {
    // Without a press, a move while the flag says outside asks where the cursor really is.
    UpdateTracking();
  }
}

void TQdHotTrackButton::UpdateTracking() {
  if (!Enabled()) return;
  POINT p;
  if (!GetCursorPos(&p)) return;
  if (FTrackingCheck == TTrackingCheck::tcNotify) {
    Perform(FindDragTarget({p.x, p.y}, true) == this ? CM_MOUSEENTER : CM_MOUSELEAVE);
  } else if (FindDragTarget({p.x, p.y}, false) != this) {
    FMouseInControl = true;
    Perform(CM_MOUSELEAVE);
  } else {
    FMouseInControl = false;
    Perform(CM_MOUSEENTER);
  }
}

void TQdHotTrackButton::EnabledChanged() {
  FButtonState = Enabled() ? bsUp : bsDisabled;
  UpdateTracking();
  Repaint();
}

void TQdHotTrackButton::MouseEnter() {
  if (!Enabled()) return;
  if (OnMouseEnter) OnMouseEnter(this);
  // Skipped while a window holds the mouse capture.
  if (!FMouseInControl && !GetCapture()) {
    FMouseInControl = true;
    Repaint();
  }
}

void TQdHotTrackButton::MouseLeave() {
  if (!Enabled()) return;
  if (OnMouseLeave) OnMouseLeave(this);
  // During a left press, the button stays marked as under the mouse.
  if (FMouseInControl && !FLeftClicked) {
    FMouseInControl = false;
    Repaint();
  }
}
