/*
 * Implements a flat tool button drawn from PNG glyphs, with pressing, check-style toggling,
 * grouping, an action link and a drop-down popup menu. A press accepted by BeginPress may run the
 * menu's own loop from inside MouseDown, with FMenuTracking suppressing presses, double clicks and
 * clicks until it closes; MouseUp then settles the state and fires Click. Grouped buttons
 * coordinate through a CM_BUTTONPRESSED broadcast over the parent's controls, each raising itself
 * when another goes down. Painting picks a glyph by state, computes a layout and draws through a
 * themed or a classic path that both end in DrawContent.
 */
#include "QdUnits/controls/QdPngButton.h"

#include <vsstyle.h>

#include "platform/ui/Menus.h"
#include "platform/ui/SystemInfo.h"
#include "QdUnits/common/QdDrawUtils.h"

void MakeDisabledGlyph(const TPngImage& ASource, TPngImage& ATarget) {
  // ATarget is assigned first, so an empty or palette source still leaves an exact copy.
  ATarget.Assign(ASource);
  if (ATarget.Empty()) return;
  switch (ATarget.ColorType()) {
    case pctGrayscale:
    case pctRGB: ATarget.CreateAlpha(); break;
    case pctPalette: return;
    default: break;
  }
  for (int y = 0; y < ATarget.Height(); ++y) {
    uint8_t* alpha = ATarget.AlphaScanline(y);
    // Example: alpha 255 becomes 127 and 1 becomes 0, so opaque pixels draw about half
    // transparent.
    for (int x = 0; x < ATarget.Width(); ++x) alpha[x] >>= 1;
  }
}

TQdPngButton::TQdPngButton(TComponent* AOwner)
    : TQdHotTrackButton(AOwner, TTrackingCheck::tcNotify),
      FGlyphDisabled(std::make_unique<TPngImage>()),
      FGlyphDown(std::make_unique<TPngImage>()),
      FGlyphHot(std::make_unique<TPngImage>()),
      FGlyphUp(std::make_unique<TPngImage>()) {
  // The button makes its clicks itself (a release after a drop-down is no click).
  SetControlStyle(csCaptureMouse | csDoubleClicks);
  SetBounds(Left(), Top(), 22, 24);
}

TQdPngButton::~TQdPngButton() = default;

void TQdPngButton::SetDropDownMenu(TPopupMenu* value) {
  if (value == FDropDownMenu) return;
  // The old menu's free notification is removed so its destruction no longer reaches this button;
  // the new one makes Notification clear the pointer when that menu is freed.
  if (FDropDownMenu) RemoveFreeNotification(FDropDownMenu);
  FDropDownMenu = value;
  if (value) FreeNotification(value);
}

void TQdPngButton::Notification(TComponent* AComponent, TOperation Operation) {
  TQdHotTrackButton::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && FDropDownMenu && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

void TQdPngButton::SetAllowAllUp(bool value) {
  if (value == FAllowAllUp) return;
  FAllowAllUp = value;
  // ButtonPressed copies the sender's AllowAllUp, so this broadcast spreads the new value to the
  // whole group.
  UpdateExclusive();
}

void TQdPngButton::SetGrouped(bool value) {
  if (value == FGrouped) return;
  FGrouped = value;
  UpdateExclusive();
}

void TQdPngButton::SetButtonStyle(TQdPngButtonStyle value) {
  // While loading, the width is left as read; otherwise switching to or from the drop-down style
  // adds or removes kDropDownArrowWidth, e.g. 22 becomes 22 + kDropDownArrowWidth.
  if (value != FButtonStyle && !IsLoading()) {
    if (FButtonStyle == pbsDropdown)
      SetWidth(Width() - kDropDownArrowWidth);
    else if (value == pbsDropdown)
      SetWidth(Width() + kDropDownArrowWidth);
  }
  FButtonStyle = value;
  Repaint();
}

void TQdPngButton::SetDown(bool value) {
  if (value == FDown) return;
  // A grouped button that is down cannot be raised this way unless AllowAllUp is set; the call is
  // ignored.
  if (FDown && FGrouped && !FAllowAllUp) return;
  FDown = value;
  if (value) {
    if (FButtonState == bsUp) Invalidate();
    FButtonState = bsExclusive;
    // The broadcast makes any other down button in the group raise itself.
    UpdateExclusive();
  } else {
    FButtonState = bsUp;
    Repaint();
  }
}

void TQdPngButton::SetDownOffsetStyle(TQdDownOffsetStyle value) {
  // No equality check, so every call repaints.
  FDownOffsetStyle = value;
  Repaint();
}

void TQdPngButton::SetGlyphUp(const TPngImage& value) {
  FGlyphUp->Assign(value);
  RemovePngGamma(*FGlyphUp);
  // The disabled glyph is rebuilt from the up glyph on every set, so it always follows GlyphUp.
  MakeDisabledGlyph(*FGlyphUp, *FGlyphDisabled);
  Repaint();
}

void TQdPngButton::SetGlyphDown(const TPngImage& value) {
  FGlyphDown->Assign(value);
  RemovePngGamma(*FGlyphDown);
  Repaint();
}

void TQdPngButton::SetGlyphHot(const TPngImage& value) {
  FGlyphHot->Assign(value);
  RemovePngGamma(*FGlyphHot);
  Repaint();
}

void TQdPngButton::SetLayout(TButtonLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Repaint();
}

void TQdPngButton::SetSpacing(int value) {
  if (value == FSpacing) return;
  FSpacing = value;
  Repaint();
}

// ---------------------------------------------------------------------------
// Action

void TQdPngButton::SetAction(TAction* value) {
  if (value == Action()) return;
  // The old subscription is dropped first, so a null value only detaches the button and keeps its
  // current caption and state.
  FActionLink.Reset();
  if (!value) return;
  FActionLink = value->Subscribe([this](TAction& action) { ActionChanged(action); });
  // The values are recorded as applied so ActionChanged can later tell which properties still show
  // the action's value.
  FActionValues = {value->Caption(), value->Hint(), value->Enabled(), value->Visible(), value->Checked()};
  SetCaption(value->Caption());
  SetHint(value->Hint());
  SetEnabled(value->Enabled());
  SetVisible(value->Visible());
  SetDown(value->Checked());
}

void TQdPngButton::ActionChanged(TAction& action) {
  const TActionValues old = FActionValues;
  FActionValues = {action.Caption(), action.Hint(), action.Enabled(), action.Visible(), action.Checked()};
  if (action.Caption() != old.Caption && Caption() == old.Caption) SetCaption(action.Caption());
  if (action.Hint() != old.Hint && Hint() == old.Hint) SetHint(action.Hint());
  // Example: the action was enabled and code disabled the button; when the action turns disabled
  // nothing is set (false differs from old true), but when it turns enabled again the button
  // matches the stored false and is enabled.
  if (action.Enabled() != old.Enabled && Enabled() == old.Enabled) SetEnabled(action.Enabled());
  if (action.Visible() != old.Visible && Visible() == old.Visible) SetVisible(action.Visible());
  if (action.Checked() != old.Checked && FDown == old.Checked) SetDown(action.Checked());
}

void TQdPngButton::Click() {
  if (OnClick) {
    OnClick(this);
  } else if (TAction* action = Action()) {
    action->Execute(Name());
  }
}

// ---------------------------------------------------------------------------
// Group

void TQdPngButton::UpdateExclusive() {
  if (!FGrouped || !Parent()) return;
  // The sender travels in LPARAM as a TControl pointer; ButtonPressed gets it back and checks its
  // type with dynamic_cast.
  TMessage message{CM_BUTTONPRESSED, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(this)), 0};
  Parent()->Broadcast(message);
}

void TQdPngButton::ButtonPressed(TControl* Sender) {
  auto* sender = dynamic_cast<TQdPngButton*>(Sender);
  // Other control types, the sender itself and ungrouped buttons ignore the broadcast.
  if (!sender || sender == this || !FGrouped) return;
  if (sender->FDown && FDown) {
    FDown = false;
    FButtonState = bsUp;
    // When the action's change arrives, ActionChanged finds FDown already false, unequal to the
    // old checked value, and does not call SetDown.
    if (TAction* action = Action()) action->SetChecked(false);
    Invalidate();
  }
  // Every grouped button takes the sender's AllowAllUp, even one that was not down.
  FAllowAllUp = sender->FAllowAllUp;
}

// ---------------------------------------------------------------------------
// State and mouse

void TQdPngButton::Loaded() {
  TQdHotTrackButton::Loaded();
  // Rebuilt once loading ends so the disabled glyph matches whatever GlyphUp holds then.
  MakeDisabledGlyph(*FGlyphUp, *FGlyphDisabled);
}

void TQdPngButton::WndProc(TMessage& Message) {
  if (Message.Msg == WM_LBUTTONDBLCLK) {
    // Double clicks arriving during menu tracking are swallowed.
    if (FMenuTracking) return;
    TQdHotTrackButton::WndProc(Message);
    if (FDown) DblClick();
    return;
  }
  TQdHotTrackButton::WndProc(Message);
}

void TQdPngButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Presses during menu tracking are ignored, so the press that closes the menu cannot start
  // another.
  if (FMenuTracking) return;
  TQdHotTrackButton::MouseDown(Button, Shift, X, Y);
  if (!BeginPress(Button, X, Y)) return;
  FMenuTracking = true;
  struct TTrackingEnd {
    bool& Tracking;
    // The guard resets FMenuTracking on every exit from MouseDown after this point, including an
    // exception from the menu.
    ~TTrackingEnd() { Tracking = false; }
  } trackingEnd{FMenuTracking};
  // The menu runs its own loop; the release it swallowed is made up here, without a click.
  if (DoDropDown(GetDropDownPoint())) MouseUp(Button, Shift, X, Y);
  DropPendingClick();
}

void TQdPngButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQdHotTrackButton::MouseUp(Button, Shift, X, Y);
  // Releases with FLeftClicked unset return after the base handling; the flag is cleared so a
  // release is finished only once.
  if (!FLeftClicked) return;
  FLeftClicked = false;
  const bool inside = ClientRect().Contains({X, Y});
  if (FButtonStyle != pbsFlatCheck) {
    FButtonState = bsUp;
    if (inside) Invalidate();
  } else if (inside) {
    SetDown(!FDown);
    // SetDown(false) repaints by itself, so a grouped button that went up is not repainted again
    // here.
    if (!FGrouped || FDown) Repaint();
  } else {
    // Released outside: the button shows what it was before the press.
    FButtonState = FDown ? bsExclusive : bsUp;
    Repaint();
  }
  // No click while FMenuTracking is set, so the release made up after the menu closes never
  // clicks.
  if (inside && !FMenuTracking) Click();
  UpdateTracking();
}

TPoint TQdPngButton::GetDropDownPoint() const {
  const TPoint origin = ClientOrigin();
  // The menu is anchored at the button's bottom-left corner in screen coordinates, moved right by
  // the full or half width for right or centre aligned menus.
  TPoint anchor{origin.X, origin.Y + Height()};
  if (FDropDownMenu) {
    switch (FDropDownMenu->Alignment()) {
      case TPopupAlignment::paRight: anchor.X += Width(); break;
      case TPopupAlignment::paCenter: anchor.X += Width() / 2; break;
      default: break;
    }
  }
  // The primary screen's size serves when the monitor's information cannot be read.
  TRect monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromPoint(POINT{anchor.X, anchor.Y}, MONITOR_DEFAULTTONEAREST), &info))
    monitor = ToTRect(info.rcMonitor);
  const int items = FDropDownMenu ? FDropDownMenu->Items().Count() : 0;
  // The menu's height is estimated as one SM_CYMENU per item, e.g. 5 items at 20 pixels give 100
  // for CalcDropDownPoint.
  return CalcDropDownPoint(anchor, Height(), monitor, GetSystemMetrics(SM_CYMENU) * items);
}

bool TQdPngButton::DoDropDown(TPoint P) {
  TPopupMenu* menu = FDropDownMenu;
  // No menu, AutoPopup off or no items drops nothing and returns false, so MouseDown makes up no
  // release.
  if (!menu || !menu->AutoPopup() || menu->Items().Count() == 0) return false;
  SendCancelMode(this);
  menu->Popup(P.X, P.Y);
  return true;
}

// The click that closed the menu over the button would drop it down again.
void TQdPngButton::DropPendingClick() {
  MSG msg;
  // The message is only peeked, not removed; anything but a pending left press or double click is
  // left alone.
  if (!PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) return;
  if (msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONDBLCLK) return;
  // The coordinates are cast to short so points left of or above a window's client origin stay
  // negative.
  POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  if (!::ClientToScreen(msg.hwnd, &p)) return;
  // The pending message may belong to another window, so its point goes through the screen into
  // this button's client coordinates.
  if (ClientRect().Contains(ScreenToClient({p.x, p.y}))) RemovePendingClick(nullptr, msg.message);
}

// ---------------------------------------------------------------------------
// Painting

TQdButtonLayout TQdPngButton::CalcButtonLayout(const TPngImage& glyph, bool pressed) {
  TQdButtonLayoutParams params;
  params.Client = {ClientWidth(), ClientHeight()};
  params.Glyph = {glyph.Width(), glyph.Height()};
  const String caption = Caption();
  if (!caption.empty()) {
    // The arrow's width is taken from the room given to the caption.
    const int arrow = FButtonStyle == pbsDropdown ? kDropDownArrowWidth : 0;
    TRect extent{0, 0, ClientWidth() - arrow, ClientHeight()};
    // DT_CALCRECT only measures: extent is resized to the text and nothing is drawn.
    Canvas().DrawText(caption, extent, DT_CALCRECT | DT_CENTER);
    params.Caption = {extent.Width(), extent.Height()};
  }
  params.Spacing = FSpacing;
  params.Layout = FLayout;
  params.Style = FButtonStyle;
  params.DownOffsetStyle = FDownOffsetStyle;
  // A button that is down is drawn shifted like a pressed one.
  params.Shifted = pressed || FDown;
  return ::CalcButtonLayout(params);
}

void TQdPngButton::Paint() {
  Canvas().Font().Assign(Font());
  const bool pressed = PressedLook();
  const TPngImage* glyph = FGlyphUp.get();
  // Glyph precedence: disabled, then down, then hot, then up; an empty alternative falls back to
  // GlyphUp.
  if (!Enabled() && !FGlyphDisabled->Empty())
    glyph = FGlyphDisabled.get();
  else if ((FButtonState == bsDown || FButtonState == bsExclusive) && !FGlyphDown->Empty())
    glyph = FGlyphDown.get();
  else if (FMouseInControl && !FGlyphHot->Empty())
    glyph = FGlyphHot.get();
  const TQdButtonLayout layout = CalcButtonLayout(*glyph, pressed);
  if (VisualStylesEnabled())
    DrawThemedButton(*glyph, layout, pressed);
  else
    DrawClassicButton(*glyph, layout, pressed);
}

void TQdPngButton::DrawThemedButton(const TPngImage& glyph, const TQdButtonLayout& layout, bool pressed) {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  if (!Transparent()) {
    canvas.Brush().SetColor(Parent() ? Parent()->Color() : Color());
    canvas.FillRect(client);
  }
  if (FButtonStyle != pbsNoFrame && Parent()) {
    // Disabled takes precedence, then pressed or down, then hot.
    const int state = FButtonState == bsDisabled ? TS_DISABLED
                      : pressed || FDown         ? TS_PRESSED
                      : FMouseInControl          ? TS_HOT
                                                 : TS_NORMAL;
    TThemeData theme(Parent()->Handle(), L"TOOLBAR");
    theme.DrawBackground(canvas.Handle(), TP_BUTTON, state, client);
  }
  canvas.Brush().SetStyle(bsClear);
  if (!Enabled()) canvas.Font().SetColor(clBtnShadow);
  DrawContent(glyph, layout);
}

void TQdPngButton::DrawClassicButton(const TPngImage& glyph, const TQdButtonLayout& layout, bool pressed) {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  if (!Transparent()) {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(client);
  }
  // The classic frame is drawn only while enabled: sunken when pressed or down, raised when hot,
  // otherwise none.
  if (FButtonStyle != pbsNoFrame && Enabled()) {
    TRect frame = client;
    if (pressed || FDown)
      Frame3D(canvas, frame, clBtnShadow, clBtnHighlight, 1);
    else if (FMouseInControl)
      Frame3D(canvas, frame, clBtnHighlight, clBtnShadow, 1);
  }
  canvas.Brush().SetStyle(bsClear);
  if (!Enabled()) {
    // Embossed: a highlight one pixel down and right under the shadow-coloured text.
    TRect shifted = layout.Caption;
    shifted.Offset(1, 1);
    canvas.Font().SetColor(clBtnHighlight);
    canvas.DrawText(Caption(), shifted, DT_CENTER);
    // The shadow colour is left set so DrawContent writes the caption over the highlight copy.
    canvas.Font().SetColor(clBtnShadow);
  }
  DrawContent(glyph, layout);
}

void TQdPngButton::DrawContent(const TPngImage& glyph, const TQdButtonLayout& layout) {
  TCanvas& canvas = Canvas();
  if (!glyph.Empty()) canvas.Draw(layout.Glyph.Left, layout.Glyph.Top, glyph);
  // layout is const, so the caption rectangle is copied before being passed to DrawText.
  TRect caption = layout.Caption;
  canvas.DrawText(Caption(), caption, DT_CENTER);
  if (FButtonStyle == pbsDropdown) DrawDropDownArrow(layout.Arrow);
}

void TQdPngButton::DrawDropDownArrow(const TRect& arrow) {
  TCanvas& canvas = Canvas();
  // The brush and pen are saved and restored so filling the arrow in the font colour does not
  // carry into later drawing.
  const TColor brushColor = canvas.Brush().Color();
  const TBrushStyle brushStyle = canvas.Brush().Style();
  const TColor penColor = canvas.Pen().Color();
  canvas.Brush().SetColor(canvas.Font().Color());
  canvas.Pen().SetColor(canvas.Font().Color());
  const int left = arrow.Left;
  const int y = arrow.Top + (arrow.Height() - 4) / 2;
  // Example: arrow.Top 0 and Height 24 give y = 10; the triangle spans left + 5 to left + 11 and
  // points down to left + 8 at y 13.
  const TPoint points[3] = {{left + 5, y}, {left + 11, y}, {left + 8, y + 3}};
  canvas.Polygon(points);
  canvas.Brush().SetColor(brushColor);
  canvas.Brush().SetStyle(brushStyle);
  canvas.Pen().SetColor(penColor);
}
