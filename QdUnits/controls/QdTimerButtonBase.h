#pragma once
// What the two families of auto-repeat arrow buttons share: a windowless button that
// draws one arrow and clicks on release and, while the left button stays pressed on it,
// again after 500 ms and then every 50 ms; and the placing of two such buttons in a
// composite.
#include <windows.h>

#include <memory>

#include "platform/graphics/GdiPlus.h"
#include "platform/ui/Timer.h"
#include "QdUnits/common/QdDrawUtils.h"
#include "QdUnits/controls/QdHotTrackButton.h"
#include "QdUnits/controls/QdUpDownLayout.h"

class TQdTimerButtonBase : public TQdHotTrackButton {
 public:
  ~TQdTimerButtonBase() override;

  TArrowGlyph ArrowGlyph() const { return FArrowGlyph; }
  void SetArrowGlyph(TArrowGlyph value);
  // Held down by the program: drawn pressed, repeats nothing, still clicks on release.
  void SetDown(bool value);
  int ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(int value);
  int ArrowHeight() const { return FArrowHeight; }
  void SetArrowHeight(int value);

  // Where the arrow is drawn in the client area.
  TRect ArrowRect() const;

 protected:
  TQdTimerButtonBase(TComponent* AOwner, int AWidth, int AHeight, int AArrowWidth, int AArrowHeight);

  // A change of the arrow or of the transparency shows: at once, or at the next paint.
  void AppearanceChanged() override = 0;
  // The frame (none, hot or pressed colours) and the anti-aliased arrow.
  void PaintFrameAndArrow(TColor AArrowColor, TColor ADisabledArrowColor, TColor AHotTop, TColor AHotBottom,
                          TColor ADownTop, TColor ADownBottom);

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void SysColorChange() override { Invalidate(); }

 private:
  void RepeatTimerExpired();

  TGdiPlus FGdiPlus;  // for the arrow
  std::unique_ptr<ITimer> FRepeatTimer;
  TArrowGlyph FArrowGlyph = agUp;
  int FArrowWidth;
  int FArrowHeight;
};

// A left press on a composite's button moves the focus to its focus control when that
// takes the Tab key, can take the focus and does not have it.
void FocusOnPress(TWinControl* AFocusControl);

// Stores a changed option and gives it to both buttons of a composite.
template <class TButton, class T, class TSetter>
void PassOnToButtons(T& AField, T AValue, TButton& AUp, TButton& ADown, TSetter ASetter) {
  if (AValue == AField) return;
  AField = AValue;
  (AUp.*ASetter)(AValue);
  (ADown.*ASetter)(AValue);
}

// Two arrow buttons side by side or one above the other, their clicks turned into
// OnUpClick and OnDownClick (Sender: the composite). TBase is the windowed control it is
// made on; TOptions, the arrow settings, passes its values on to the two buttons.
template <class TBase, class TButton, class TOptions>
class TQdUpDownComposite : public TBase {
 public:
  bool UpButtonDown() const { return FUpButton->Down(); }
  void SetUpButtonDown(bool value) { FUpButton->SetDown(value); }
  bool DownButtonDown() const { return FDownButton->Down(); }
  void SetDownButtonDown(bool value) { FDownButton->SetDown(value); }
  // Takes the focus when a button is pressed. Not owned.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* value) {
    if (value == FFocusControl) return;
    if (FFocusControl) this->RemoveFreeNotification(FFocusControl);
    FFocusControl = value;
    if (value) this->FreeNotification(value);
  }
  // Vertical: up above down; horizontal: down (left arrow) beside up (right arrow). The
  // arrow box is turned to lie across the arrows.
  TButtonOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TButtonOrientation value) {
    if (value == FOrientation) return;
    FOrientation = value;
    SetArrows();
    PlaceButtons();
    const int w = FButtonOptions->ArrowWidth(), h = FButtonOptions->ArrowHeight();
    if (ArrowBoxNeedsSwap(value, w, h)) {
      FButtonOptions->SetArrowWidth(h);
      FButtonOptions->SetArrowHeight(w);
    }
    this->Invalidate();
  }
  TOptions& ButtonOptions() { return *FButtonOptions; }
  void SetButtonOptions(const TOptions& value) { FButtonOptions->Assign(value); }

  TButton& UpButton() { return *FUpButton; }
  TButton& DownButton() { return *FDownButton; }

  void SetEnabled(bool value) override {
    TBase::SetEnabled(value);
    FUpButton->SetEnabled(value);
    FDownButton->SetEnabled(value);
  }

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

 protected:
  TQdUpDownComposite(TComponent* AOwner, int AWidth, int AHeight)
      : TBase(AOwner),
        FUpButton(CreateComponent<TButton>(this)),
        FDownButton(CreateComponent<TButton>(this)),
        FButtonOptions(std::make_unique<TOptions>(*FUpButton, *FDownButton)) {
    this->SetControlStyle(csCaptureMouse);
    FUpButton->SetTag(0);
    FDownButton->SetTag(1);
    for (TButton* button : {FUpButton, FDownButton}) {
      button->SetParent(this);
      button->OnClick = [this](TComponent* Sender) { ButtonClick(Sender); };
      button->OnMouseDown = [this](TComponent*, TMouseButton Button, TShiftState, int, int) {
        if (Button == mbLeft && this->Enabled()) FocusOnPress(FFocusControl);
      };
      button->SetDown(false);
    }
    SetArrows();
    this->SetBounds(this->Left(), this->Top(), AWidth, AHeight);
    PlaceButtons();
  }

  void Notification(TComponent* AComponent, TOperation Operation) override {
    TBase::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && FFocusControl && AComponent == FFocusControl) FFocusControl = nullptr;
  }

  void Resize() override {
    TBase::Resize();
    PlaceButtons();
  }

 private:
  void SetArrows() {
    FUpButton->SetArrowGlyph(FOrientation == boVertical ? agUp : agRight);
    FDownButton->SetArrowGlyph(FOrientation == boVertical ? agDown : agLeft);
  }

  void PlaceButtons() {
    const TUpDownPlacement placement = CalcUpDownPlacement(this->Width(), this->Height(), FOrientation);
    FUpButton->SetBoundsRect(placement.Up);
    FDownButton->SetBoundsRect(placement.Down);
  }

  void ButtonClick(TComponent* Sender) {
    if (Sender == FUpButton) {
      if (OnUpClick) OnUpClick(this);
    } else if (Sender == FDownButton) {
      if (OnDownClick) OnDownClick(this);
    }
  }

  TButton* FUpButton;
  TButton* FDownButton;
  TButtonOrientation FOrientation = boVertical;
  std::unique_ptr<TOptions> FButtonOptions;
  TWinControl* FFocusControl = nullptr;
};

