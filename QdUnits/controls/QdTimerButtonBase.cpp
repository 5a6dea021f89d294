/*
 * Implements the shared arrow button. A press starts a timer that clicks after 500 ms and then
 * every 50 ms while the button stays pressed and captured. Release stops the timer and clicks once
 * when the pointer is still inside. Painting draws a frame and an anti-aliased arrow in the
 * rectangle ArrowRect computes. FocusOnPress serves the composites' left presses.
 */
#include "QdUnits/controls/QdTimerButtonBase.h"

namespace {

// Delay before the first repeat click, in milliseconds; the later repeats use kNextRepeat.
constexpr unsigned kFirstRepeat = 500;
constexpr unsigned kNextRepeat = 50;

}  // namespace

TQdTimerButtonBase::TQdTimerButtonBase(TComponent* AOwner, int AWidth, int AHeight, int AArrowWidth,
                                       int AArrowHeight)
    : TQdHotTrackButton(AOwner, TTrackingCheck::tcResync),
      FRepeatTimer(CreateTimer()),
      FArrowWidth(AArrowWidth),
      FArrowHeight(AArrowHeight) {
  // No click or double-click handling of the base: every press is a press, and the
  // button makes its clicks itself.
  SetControlStyle(csCaptureMouse);
  SetBounds(Left(), Top(), AWidth, AHeight);
  // The timer stays off until a press is accepted by BeginPress.
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(kFirstRepeat);
  FRepeatTimer->OnTimer = [this] { RepeatTimerExpired(); };
}

TQdTimerButtonBase::~TQdTimerButtonBase() = default;

void TQdTimerButtonBase::SetArrowGlyph(TArrowGlyph value) {
  if (value == FArrowGlyph) return;
  FArrowGlyph = value;
  AppearanceChanged();
}

void TQdTimerButtonBase::SetDown(bool value) {
  if (value == FDown) return;
  FDown = value;
  // Releasing the program's hold redraws at once in the up state; a hold only needs a repaint when
  // no press is already drawing the button pressed.
  if (!value) {
    FButtonState = bsUp;
    Repaint();
  } else if (FButtonState == bsUp) {
    Invalidate();
  }
}

void TQdTimerButtonBase::SetArrowWidth(int value) {
  if (value == FArrowWidth) return;
  FArrowWidth = value;
  Invalidate();
}

void TQdTimerButtonBase::SetArrowHeight(int value) {
  if (value == FArrowHeight) return;
  FArrowHeight = value;
  Invalidate();
}

TRect TQdTimerButtonBase::ArrowRect() const {
  const TRect client = ClientRect();
  return CalcArrowRect(client.Width(), client.Height(), FArrowWidth, FArrowHeight, FArrowGlyph == agDown,
                       FArrowGlyph == agRight, PressedLook());
}

// ---------------------------------------------------------------------------
// Press, repeat and release

void TQdTimerButtonBase::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQdHotTrackButton::MouseDown(Button, Shift, X, Y);
  // A press rejected by BeginPress starts no repeat; each accepted press restarts the 500 ms
  // delay.
  if (!BeginPress(Button, X, Y)) return;
  FRepeatTimer->SetInterval(kFirstRepeat);
  FRepeatTimer->SetEnabled(true);
}

void TQdTimerButtonBase::RepeatTimerExpired() {
  // Shortened before the check, so every tick after the first comes 50 ms later, even when this
  // tick clicks nothing because the press ended or capture was lost.
  FRepeatTimer->SetInterval(kNextRepeat);
  if (FButtonState != bsDown || !MouseCapture()) return;
  try {
    Click();
  } catch (...) {
    FRepeatTimer->SetEnabled(false);
    throw;
  }
}

void TQdTimerButtonBase::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQdHotTrackButton::MouseUp(Button, Shift, X, Y);
  if (!FLeftClicked) return;
  // The repeat ends with the press, also when the click below raises.
  struct TStopTimer {
    ITimer& Timer;
    ~TStopTimer() { Timer.SetEnabled(false); }
  } stop{*FRepeatTimer};
  FLeftClicked = false;
  FButtonState = bsUp;
  // Releasing outside the client area ends the press without a click.
  if (ClientRect().Contains({X, Y})) {
    Invalidate();
    Click();
  }
  UpdateTracking();
}

// ---------------------------------------------------------------------------
// Painting

void TQdTimerButtonBase::PaintFrameAndArrow(TColor AArrowColor, TColor ADisabledArrowColor, TColor AHotTop,
                                            TColor AHotBottom, TColor ADownTop, TColor ADownBottom) {
  TCanvas& canvas = Canvas();
  if (Enabled()) {
    TRect frame = ClientRect();
    // The frame is drawn only for a pressed, held or hot button; otherwise it is left out.
    if (PressedLook() || FDown)
      Frame3D(canvas, frame, ADownTop, ADownBottom, 1);
    else if (FMouseInControl)
      Frame3D(canvas, frame, AHotTop, AHotBottom, 1);
  }
  const TColor color = FButtonState == bsDisabled ? ADisabledArrowColor : AArrowColor;
  Gdiplus::Graphics graphics(canvas.Handle());
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  const auto path = CreateArrowPath(RectToGpRect(ArrowRect()), FArrowGlyph);
  const auto brush = CreateGpSolidBrush(ColorToArgb(color));
  const auto pen = CreateGpPen(ColorToArgb(color), 1);
  // The arrow is filled and then outlined with the same colour, which gives it a smooth edge.
  graphics.FillPath(brush.get(), path.get());
  graphics.DrawPath(pen.get(), path.get());
}

// ---------------------------------------------------------------------------

void FocusOnPress(TWinControl* AFocusControl) {
  if (AFocusControl && AFocusControl->TabStop() && AFocusControl->CanFocus() && !AFocusControl->Focused())
    AFocusControl->SetFocus();
}
