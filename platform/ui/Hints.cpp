/*
 * The hint window is a popup that never takes focus and lets the mouse fall through to what lies
 * below it. THintController tracks each mouse move and finds the nearest control up the parent
 * chain with ShowHint on. It starts the show timer with the pause the control accepts, then asks
 * the control through CM_HINTSHOW to adjust a THintInfo. It sizes and places the window from that
 * info and arms the hide timer. The remembered control, the last mouse position and the cursor
 * rectangle in screen coordinates are shared by every step, and ControlDestroying must clear them
 * before the control or window they point to is gone.
 */
#include "platform/ui/Hints.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

namespace {

// How far below the cursor's hot spot a hint starts, so that the cursor does not cover it.
int CursorHeightMargin() { return GetSystemMetrics(SM_CYCURSOR) * 5 / 8; }

// A hint is owned by the main form: it is no window of its own (no taskbar button, not
// among the program's windows that others enumerate) and goes with the main form.
HWND HintOwner() {
  // No main form, or one without a window yet, gives no owner, and ActivateHint then leaves the
  // window's owner as it was.
  TCustomForm* mainForm = Application().MainForm();
  return mainForm && mainForm->HandleAllocated() ? mainForm->Handle() : nullptr;
}

}  // namespace

// The font is copied to the canvas too, so CalcHintRect measures with the hint font before
// anything has been painted.
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetColor(clInfoBk);
  Font().Assign(Screen().HintFont());
  Canvas().Font().Assign(Font());
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // A bordered popup with no caption; the tool-window and no-activate styles keep it out of the
  // taskbar and away from focus, and CS_SAVEBITS lets the system restore what the hint covered.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WindowClassStyle |= CS_SAVEBITS;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
  TRect r{0, 0, MaxWidth, 0};
  // DT_CALCRECT only measures: the text wraps at MaxWidth and r gets its extent; the added pixels
  // leave room for the 2-pixel inset Paint uses.
  Canvas().DrawText(AHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(TRect Rect, const String& AHint) {
  SetCaption(AHint);
  // Right and bottom are pulled in before left and top, so a hint larger than the work area keeps
  // its top-left edge visible; with a work area ending at 1920, a rectangle 1800..2000 moves 80
  // left to 1720..1920.
  const TRect work = Screen().MonitorWorkAreaRect(Rect.TopLeft());
  if (Rect.Right > work.Right) Rect.Offset(work.Right - Rect.Right, 0);
  if (Rect.Left < work.Left) Rect.Offset(work.Left - Rect.Left, 0);
  if (Rect.Bottom > work.Bottom) Rect.Offset(0, work.Bottom - Rect.Bottom);
  if (Rect.Top < work.Top) Rect.Offset(0, work.Top - Rect.Top);
  SetBoundsRect(Rect);
  // Owned by the main form as it is now: the window may have been made before the main
  // form had one, or the main form's window made anew since.
  if (const HWND owner = HintOwner(); owner && GetWindow(Handle(), GW_OWNER) != owner)
    SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  // Raised to the top of the topmost windows each time, without moving, sizing or activating it.
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetVisible(true);
  Repaint();
}

// Only hides the window; its handle stays for the next hint.
void THintWindow::ReleaseHandle() { SetVisible(false); }

void THintWindow::Paint() {
  TRect r = ClientRect();
  r.Left += 2;
  r.Top += 2;
  Canvas().Brush().SetStyle(bsClear);
  Canvas().Font().SetColor(Font().Color());
  Canvas().DrawText(Caption(), r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

void THintWindow::NCPaint(HDC dc) {
  RECT r{0, 0, Width(), Height()};
  DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
}

void THintWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCPAINT: {
      // The frame is drawn here instead of by the base; the guard releases the window DC even if
      // NCPaint throws.
      HWND window = Handle();
      HDC dc = GetWindowDC(window);
      if (dc) {
        struct TRelease {
          HWND window;
          HDC dc;
          ~TRelease() { ReleaseDC(window, dc); }
        } release{window, dc};
        NCPaint(dc);
      }
      Message.Result = 0;
      return;
    }
    case WM_NCHITTEST:
      // Mouse messages go to the window underneath, so the control below keeps seeing the cursor
      // and the hint never gets clicks.
      Message.Result = HTTRANSPARENT;
      return;
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      return;
  }
  TCustomControl::WndProc(Message);
}

// ---------------------------------------------------------------------------

THintController::THintController(TComponent& owner)
    : FOwner(owner), FShowTimer(CreateTimer()), FHideTimer(CreateTimer()) {
  FHintWindowClass = [](TComponent* o) -> THintWindow* { return CreateComponent<THintWindow>(o); };
  FShowTimer->OnTimer = [this] { ActivateHint(); };
  FHideTimer->OnTimer = [this] { HideTimerFired(); };
}

THintController::~THintController() = default;

void THintController::SetShowHint(bool value) {
  // Setting the current value again does nothing, so switching on twice makes no second window.
  if (value == FShowHint) return;
  FShowHint = value;
  if (!value) {
    CancelHint();
    if (THintWindow* window = FHintWindow) {
      FHintWindow = nullptr;
      window->Free();
    }
  } else if (FHintWindowClass) {
    // Made at once when switched back on; ActivateHint would otherwise make it on first use.
    FHintWindow = FHintWindowClass(&FOwner);
  }
}

bool THintController::HintShowing() const { return FHintWindow && FHintWindow->Visible(); }

void THintController::MouseMoved(TControl* control, TPoint ScreenPos) {
  // The position is kept even with hints off, so a later ActivateHint uses the latest cursor.
  FMousePos = ScreenPos;
  if (!FShowHint) return;
  TControl* hintControl = control;
  while (hintControl && !hintControl->ShowHint()) hintControl = hintControl->Parent();
  if (!hintControl) {
    CancelHint();
    return;
  }
  // Before the hint shows FCursorRect is empty, so each move restarts the pause and the hint waits
  // for the mouse to rest; after a timeout the hint stays hidden while the cursor remains inside.
  if (hintControl == FHintControl && FCursorRect.Contains(ScreenPos)) return;
  const bool wasShowing = HintShowing();
  HideHint();
  // A hint showing a moment ago shortens the wait (50 ms instead of 500 by default); the control
  // may change it, and wParam tells it whether one was showing.
  int pause = wasShowing ? HintShortPause : HintPause;
  hintControl->Perform(CM_HINTSHOWPAUSE, wasShowing, reinterpret_cast<LPARAM>(&pause));
  FHintControl = hintControl;
  FCursorRect = {};
  StartShowTimer(pause);
}

void THintController::StartShowTimer(int pause) {
  FShowTimer->SetEnabled(false);
  // Zero or a negative pause shows the hint at once, from within MouseMoved.
  if (pause <= 0) {
    ActivateHint();
    return;
  }
  FShowTimer->SetInterval(static_cast<unsigned>(pause));
  FShowTimer->SetEnabled(true);
}

void THintController::ActivateHint() {
  FShowTimer->SetEnabled(false);
  TControl* control = FHintControl;
  if (!control || !FShowHint) return;
  THintInfo info;
  info.HintControl = control;
  // By default the whole client area keeps the hint, and the hint sits 5/8 of a cursor height
  // below the cursor: 20 pixels for a 32-pixel cursor.
  info.CursorPos = control->ScreenToClient(FMousePos);
  info.CursorRect = control->ClientRect();
  info.HintPos = {FMousePos.X, FMousePos.Y + CursorHeightMargin()};
  info.HintMaxWidth = Screen().Width();
  info.HideTimeout = HintHidePause;
  info.HintStr = control->Hint();
  // A nonzero result vetoes the hint; the control may edit any field of info first.
  const bool allowed = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (!allowed || info.HintStr.empty()) return;  // asked again at the next move
  const TPoint origin = control->ClientToScreen({0, 0});
  // The control reports the rectangle in client coordinates; MouseMoved compares it with screen
  // points.
  FCursorRect = info.CursorRect;
  FCursorRect.Offset(origin.X, origin.Y);
  if (!FHintWindow && FHintWindowClass) FHintWindow = FHintWindowClass(&FOwner);
  if (!FHintWindow) return;
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  r.Offset(info.HintPos.X, info.HintPos.Y);
  FHintWindow->ActivateHint(r, info.HintStr);
  // A timeout of 0 leaves the hint up until the cursor leaves the rectangle or the hint is
  // cancelled.
  if (info.HideTimeout > 0) {
    FHideTimer->SetEnabled(false);
    FHideTimer->SetInterval(static_cast<unsigned>(info.HideTimeout));
    FHideTimer->SetEnabled(true);
  }
}

void THintController::HideTimerFired() {
  // The control and its cursor rectangle stay: the hint does not come back until the
  // cursor leaves the rectangle.
  HideHint();
}

void THintController::HideHint() {
  FHideTimer->SetEnabled(false);
  if (FHintWindow) FHintWindow->ReleaseHandle();
}

void THintController::CancelHint() {
  FShowTimer->SetEnabled(false);
  HideHint();
  FHintControl = nullptr;
  FCursorRect = {};
}

void THintController::ControlDestroying(TControl* control) {
  // A freed hint window is only forgotten, so the next hint makes a new one; a freed hint control
  // also stops a pending show.
  if (control == FHintWindow) FHintWindow = nullptr;
  if (control == FHintControl) CancelHint();
}
