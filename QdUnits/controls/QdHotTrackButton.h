#pragma once
// What the program's windowless buttons that light up under the mouse share: whether the
// mouse is over the button, kept by the enter and leave messages and a tracking check,
// and a left press whose look follows the mouse in and out of the button.
#include <windows.h>

#include "platform/ui/Buttons.h"
#include "platform/ui/CustomControl.h"

class TQdHotTrackButton : public TGraphicControl {
 public:
  TButtonState ButtonState() const { return FButtonState; }
  bool MouseInControl() const { return FMouseInControl; }
  // Held down by the program; how it is set is the button's own.
  bool Down() const { return FDown; }
  // Drawn pressed: a press in progress (or a down button) with the mouse on the button.
  bool PressedLook() const;
  // On, the background is left to the parent; off, the button is opaque.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

 protected:
  // How the tracking check tells the button where the mouse is.
  enum class TTrackingCheck {
    // Performs the enter or leave message for the control under the cursor, disabled
    // controls included.
    tcNotify,
    // Sets the mouse flag to the opposite first, so that the enter or leave handling
    // always sets the true value and repaints; disabled controls are passed over.
    tcResync,
  };

  TQdHotTrackButton(TComponent* AOwner, TTrackingCheck ACheck);

  // A change of the transparency shows.
  virtual void AppearanceChanged() { Repaint(); }

  // The start of a press (after the inherited handling): the mouse is in the control
  // when the point is. A left press on an enabled button shows pressed unless the button
  // is down, is marked as under way and returns true.
  bool BeginPress(TMouseButton Button, int X, int Y);
  // Asks which control is under the cursor and performs the enter or leave message.
  void UpdateTracking();

  void Loaded() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void EnabledChanged() override;
  void MouseEnter() override;
  void MouseLeave() override;

  TButtonState FButtonState = bsUp;
  bool FDown = false;
  bool FLeftClicked = false;
  bool FMouseInControl = false;

 private:
  TTrackingCheck FTrackingCheck;
  bool FTransparent = true;
};
