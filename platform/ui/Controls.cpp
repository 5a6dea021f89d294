/*
 * Implements the base control: its position and appearance, change notifications and mouse
 * handling. A setter stores its value and then sends a CM_ message with Perform; WndProc maps it
 * to a virtual hook such as ColorChanged, whose default repaints. The same dispatch turns raw
 * button messages into capture, clicks and double clicks. Windowless controls have no window of
 * their own, so invalidation, painting and mouse capture use the parent's handle. Windows records
 * capture only per window, so the static FCaptureControl remembers which control took it, and
 * CaptureControl reconciles the two.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Hints.h"
#include "platform/ui/Menus.h"

namespace {

const char16_t kSParentIsSelf[] = u"A control cannot be its own parent";

// The window a control's mouse messages come through: its own, or its parent's.
HWND WindowOf(TControl* control) {
  // A windowed control uses its own handle, a windowless one its parent's; null when that window
  // does not exist yet.
  auto* window = dynamic_cast<TWinControl*>(control);
  if (!window) window = control ? control->Parent() : nullptr;
  return window && window->HandleAllocated() ? window->Handle() : nullptr;
}

}  // namespace

TControl* TControl::FCaptureControl = nullptr;

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // Every font change, including one made through SetFont, reaches FontChangedHandler, which
  // clears ParentFont unless TakeParentFont is doing the copying.
  FFont->OnChange = [this](TFont&) { FontChangedHandler(); };
}

TControl::~TControl() {
  Application().ControlDestroying(this);
  if (FCaptureControl == this) SetCaptureControl(nullptr);
  // The destructor releases the mouse capture if this control holds it and leaves the parent's
  // control list.
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // Only direct self-parenting is rejected here.
  if (AParent == this) throw EInvalidOperation(kSParentIsSelf);
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
  } else if (auto* w = dynamic_cast<TWinControl*>(this)) {
    // A windowed control taken off every parent loses its window.
    w->DestroyHandle();
  }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const TRect old = BoundsRect();
  const bool sized = AWidth != FWidth || AHeight != FHeight;
  // The old area is invalidated before the fields change so the parent erases where the control
  // was; Invalidate below then covers the new place. Moving (0,0,50,20) to (10,0,50,20)
  // invalidates both rectangles, skips Resize because the size is unchanged, and still calls
  // RequestAlign.
  if (FParent && FParent->HandleAllocated() && FVisible) {
    RECT r = ToRECT(old);
    InvalidateRect(FParent->Handle(), &r, TRUE);
  }
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  if (sized) Resize();
  RequestAlign();
}

TPoint TControl::ClientOrigin() const {
  // Without a parent, Left and Top are already screen coordinates; otherwise they add to the
  // parent's origin, so a control at (10,5) in a parent whose origin is (100,200) gets (110,205).
  if (!FParent) return {FLeft, FTop};
  TPoint origin = FParent->ClientOrigin();
  return {origin.X + FLeft, origin.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint point) const {
  TPoint origin = ClientOrigin();
  return {point.X + origin.X, point.Y + origin.Y};
}

TPoint TControl::ScreenToClient(TPoint point) const {
  TPoint origin = ClientOrigin();
  return {point.X - origin.X, point.Y - origin.Y};
}

void TControl::SetAlign(TAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  Perform(CM_VISIBLECHANGED, value);
  // Only an aligned control changes its parent's layout by showing or hiding.
  if (FAlign != alNone && FParent) FParent->Realign();
}

bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetParentFont(bool value) {
  FParentFont = value;
  if (value && FParent) TakeParentFont();
}

void TControl::SetColor(TColor value) {
  // A colour set on purpose stops following the parent, even the one the control has.
  FParentColor = false;
  if (value == FColor) return;
  FColor = value;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  FParentColor = value;
  if (value && FParent) TakeParentColor();
}

void TControl::SetText(const String& value) {
  if (value == FText) return;
  FText = value;
  Perform(CM_TEXTCHANGED);
}

bool TControl::ShowHint() const {
  // Follows the chain of parents until a control without ParentShowHint answers; a control without
  // a parent answers false.
  if (FParentShowHint) return FParent && FParent->ShowHint();
  return FShowHint;
}

void TControl::SetShowHint(bool value) {
  FShowHint = value;
  FParentShowHint = false;
}

void TControl::SetCursor(TCursor value) { FCursor = value; }

bool TControl::MouseCapture() const { return CaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  if (value == MouseCapture()) return;
  SetCaptureControl(value ? this : nullptr);
}

void TControl::Invalidate() {
  if (!FParent || !FParent->HandleAllocated() || !FVisible) return;
  RECT r = ToRECT(BoundsRect());
  // Unless the control sets csOpaque, the parent erases the background behind it before painting.
  InvalidateRect(FParent->Handle(), &r, !(FControlStyle & csOpaque));
}

void TControl::Update() {
  if (HWND window = WindowOf(this)) UpdateWindow(window);
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage message{Msg, WParam, LParam, 0};
  WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK) {
    // In the Windows headers each double-click code lies the same distance above its button-down
    // code, so subtracting that distance turns it into an ordinary press of the same button.
    if (!(FControlStyle & csDoubleClicks)) Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  }
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      // The default handling runs before MouseMove.
      DefaultHandler(Message);
      TPoint p = PointFromLParam(Message.LParam);
      MouseMove(MouseShiftState(Message.WParam), p.X, p.Y);
      return;
    }
    case WM_LBUTTONDOWN:
      ButtonDown(Message, mbLeft, false);
      return;
    case WM_RBUTTONDOWN:
      ButtonDown(Message, mbRight, false);
      return;
    case WM_MBUTTONDOWN:
      ButtonDown(Message, mbMiddle, false);
      return;
    case WM_LBUTTONDBLCLK:
      ButtonDown(Message, mbLeft, true);
      return;
    case WM_RBUTTONDBLCLK:
      ButtonDown(Message, mbRight, true);
      return;
    case WM_MBUTTONDBLCLK:
      ButtonDown(Message, mbMiddle, true);
      return;
    case WM_LBUTTONUP:
      ButtonUp(Message, mbLeft);
      return;
    case WM_RBUTTONUP:
      ButtonUp(Message, mbRight);
      return;
    case WM_MBUTTONUP:
      ButtonUp(Message, mbMiddle);
      return;
    case CM_ENABLEDCHANGED:
      EnabledChanged();
      return;
    case CM_VISIBLECHANGED:
      VisibleChanged();
      return;
    case CM_FONTCHANGED:
      FontChanged();
      return;
    case CM_COLORCHANGED:
      ColorChanged();
      return;
    case CM_TEXTCHANGED:
      TextChanged();
      return;
    case CM_SYSCOLORCHANGE:
      SysColorChange();
      return;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) TakeParentFont();
      return;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) TakeParentColor();
      return;
    case CM_MOUSEENTER:
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      MouseLeave();
      return;
    case CM_CANCELMODE:
      // These CM_ messages carry the sending control in LParam.
      CancelMode(reinterpret_cast<TControl*>(Message.LParam));
      return;
    case CM_BUTTONPRESSED:
      ButtonPressed(reinterpret_cast<TControl*>(Message.LParam));
      return;
    case CM_FOCUSCHANGED:
      FocusChanged(reinterpret_cast<TWinControl*>(Message.LParam));
      return;
    case CM_HINTSHOW:
      // The hint system reads a result of 0 as show and 1 as no hint.
      Message.Result = HintShow(*reinterpret_cast<THintInfo*>(Message.LParam)) ? 0 : 1;
      return;
    case CM_HINTSHOWPAUSE:
      HintShowPause(Message.WParam != 0, *reinterpret_cast<int*>(Message.LParam));
      return;
    case CM_DIALOGKEY:
      Message.Result = DialogKey(static_cast<WORD>(Message.WParam), KeyDataToShiftState(Message.LParam));
      return;
  }
  DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage& Message) {}

void TControl::ButtonDown(TMessage& Message, TMouseButton Button, bool Double) {
  // A left press first cancels any mode on the forms up the parent chain, before the default
  // handling, the capture and MouseDown.
  if (Button == mbLeft) SendCancelMode(this);
  DefaultHandler(Message);
  if (Button == mbLeft) {
    if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
    if (FControlStyle & csClickEvents) {
      // A double click fires DblClick at the press and leaves FClicked clear, so the release after
      // it makes no Click.
      if (Double)
        DblClick();
      else
        FClicked = true;
    }
  }
  TPoint p = PointFromLParam(Message.LParam);
  MouseDown(Button, MouseShiftState(Message.WParam) | (Double ? ssDouble : 0), p.X, p.Y);
}

void TControl::ButtonUp(TMessage& Message, TMouseButton Button) {
  DefaultHandler(Message);
  TPoint p = PointFromLParam(Message.LParam);
  if (Button == mbLeft) {
    if (FControlStyle & csCaptureMouse) SetMouseCapture(false);
    if (FClicked) {
      FClicked = false;
      // The release must lie in the client area: on a control 80 wide, a press at x=10 released at
      // x=90 makes no click.
      if (ClientRect().Contains(p)) Click();
    }
  }
  MouseUp(Button, MouseShiftState(Message.WParam), p.X, p.Y);
}

bool TControl::ContextMenu(TPoint ClientPos, TPoint ScreenPos, bool FromKeyboard) {
  bool handled = false;
  DoContextPopup(ClientPos, handled);
  // OnContextPopup decides first; the popup menu opens only when AutoPopup is set. A keyboard
  // request places the menu at the control's top-left corner on the screen.
  if (handled) return true;
  if (!FPopupMenu || !FPopupMenu->AutoPopup()) return false;
  SendCancelMode(nullptr);
  if (FromKeyboard) ScreenPos = ClientToScreen({0, 0});
  FPopupMenu->Popup(ScreenPos.X, ScreenPos.Y);
  return true;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (handled) return true;
  // One step per notch; a high-resolution wheel adds up its small deltas first.
  FWheelAccumulator += WheelDelta;
  while (FWheelAccumulator >= WHEEL_DELTA || FWheelAccumulator <= -WHEEL_DELTA) {
    if (FWheelAccumulator < 0) {
      FWheelAccumulator += WHEEL_DELTA;
      handled = DoMouseWheelDown(Shift, MousePos);
    } else {
      FWheelAccumulator -= WHEEL_DELTA;
      handled = DoMouseWheelUp(Shift, MousePos);
    }
  }
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::EnabledChanged() { Invalidate(); }

void TControl::VisibleChanged() {
  // The area is erased whether the control appears or disappears, so hiding clears what it
  // covered.
  if (!FParent || !FParent->HandleAllocated()) return;
  RECT r = ToRECT(BoundsRect());
  InvalidateRect(FParent->Handle(), &r, TRUE);
}

void TControl::FontChanged() { Invalidate(); }

void TControl::ColorChanged() { Invalidate(); }

void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::SendCancelMode(TControl* Sender) {
  // Starts at the control itself, so a form is told too, and tells every form on the way up.
  for (TControl* c = this; c; c = c->FParent)
    if (auto* form = dynamic_cast<TCustomForm*>(c)) form->SendCancelMode(Sender);
}

void TControl::RequestAlign() {
  // While the parent is already aligning, the SetBounds calls of its own layout do not start
  // another one.
  if (FParent && FAlign != alNone && !FParent->FAligning) FParent->Realign();
}

void TControl::FontChangedHandler() {
  if (!FTakingParentFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::TakeParentFont() {
  // The flag is cleared even when Assign throws; left set, later font changes would no longer
  // clear ParentFont.
  FTakingParentFont = true;
  try {
    FFont->Assign(FParent->Font());
  } catch (...) {
    FTakingParentFont = false;
    throw;
  }
  FTakingParentFont = false;
}

void TControl::TakeParentColor() {
  if (FColor == FParent->Color()) return;
  FColor = FParent->Color();
  Perform(CM_COLORCHANGED);
}

void TControl::SetCaptureControl(TControl* control) {
  // Capture is released first in every case. A windowless control without a parent cannot take
  // capture, so it ends with no capture and FCaptureControl null.
  ReleaseCapture();
  FCaptureControl = nullptr;
  if (!control) return;
  HWND window;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    window = w->Handle();
  } else {
    if (!control->Parent()) return;
    window = control->Parent()->Handle();
  }
  FCaptureControl = control;
  SetCapture(window);
}

// ---------------------------------------------------------------------------

TCustomForm* GetParentForm(const TControl* control) {
  if (!control) return nullptr;
  while (control->Parent()) control = control->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled) {
  TWinControl* control = nullptr;
  // From the window under the point, walks up the window parents until one belongs to a control.
  for (HWND window = WindowFromPoint(POINT{ScreenPos.X, ScreenPos.Y}); window && !control; window = GetParent(window))
    control = FindControl(window);
  if (!control) return nullptr;
  // Then looks for a child of that control at the point; disabled children count only with
  // AllowDisabled.
  TControl* child = control->ControlAtPos(control->ScreenToClient(ScreenPos), AllowDisabled);
  return child ? child : control;
}

TControl* CaptureControl() {
  HWND capture = GetCapture();
  if (!capture) return nullptr;
  // FCaptureControl is believed only while its window still holds the capture; otherwise the
  // answer is the control owning the capturing window.
  if (TControl::FCaptureControl && WindowOf(TControl::FCaptureControl) == capture) return TControl::FCaptureControl;
  return FindControl(capture);
}
