/*
 * Implements the top-level form. Its border style becomes window style bits, every form other than
 * the main form is owned by it, and the first show places the form on screen. The form tracks an
 * active control (the one to focus) and a focused control (the one that heard DoEnter), and it
 * walks a flattened Tab order to move between them. Closing goes through DoClose, whose action
 * chooses between hiding, minimizing, releasing and ending the application. ShowModal runs a
 * nested message loop with the thread's other windows disabled until ModalResult is set.
 */
#include "platform/ui/Forms.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

namespace {

const char16_t kSCannotFocus[] = u"Cannot focus a disabled or invisible window";
const char16_t kSVisibleModal[] = u"Cannot make a visible window modal";

// Every bit that any border style can set. ApplyBorderStyle clears all of them before adding the
// new ones, so switching styles leaves no stray frame bits.
constexpr DWORD kBorderStyles = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                                WS_BORDER | WS_DLGFRAME | DS_MODALFRAME;
constexpr DWORD kBorderExStyles = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;

// Only ORs bits in, so callers must start from cleared values.
void BorderStyles(TBorderStyle border, DWORD& style, DWORD& exStyle) {
  switch (border) {
    case bsNone:
      style |= WS_POPUP;
      break;
    case bsSingle:
      style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
    case bsSizeable:
      style |= WS_OVERLAPPEDWINDOW;
      break;
    case bsDialog:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
      exStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      style |= WS_CAPTION | WS_SYSMENU;
      exStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      exStyle |= WS_EX_TOOLWINDOW;
      break;
  }
}

// Disables the other top-level windows of the thread while a modal form runs and enables
// them again afterwards.
class TTaskWindowsDisabler {
 public:
  // Only windows that are visible and enabled now are recorded, so windows already disabled stay
  // disabled afterwards.
  explicit TTaskWindowsDisabler(HWND except) : FExcept(except) {
    EnumThreadWindows(GetCurrentThreadId(), &TTaskWindowsDisabler::Disable, reinterpret_cast<LPARAM>(this));
  }
  ~TTaskWindowsDisabler() {
    // A window destroyed during the modal loop is skipped.
    for (HWND window : FDisabled)
      if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  TTaskWindowsDisabler(const TTaskWindowsDisabler&) = delete;
  TTaskWindowsDisabler& operator=(const TTaskWindowsDisabler&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND window, LPARAM self) {
    auto* disabler = reinterpret_cast<TTaskWindowsDisabler*>(self);
    if (window != disabler->FExcept && IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      disabler->FDisabled.push_back(window);
    }
    // TRUE keeps the enumeration going over every window of the thread.
    return TRUE;
  }

  HWND FExcept;
  std::vector<HWND> FDisabled;
};

// Collects the windowed controls under parent in Tab order (a parent before its children).
void CollectTabOrder(const TWinControl& parent, std::vector<TWinControl*>& list) {
  // Depth-first; controls that are not TWinControl are left out.
  for (int i = 0; i < parent.ControlCount(); ++i) {
    if (auto* child = dynamic_cast<TWinControl*>(parent.Controls(i))) {
      list.push_back(child);
      CollectTabOrder(*child, list);
    }
  }
}

}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  // Forms start hidden and do not take the parent's font.
  FVisible = false;
  FParentFont = false;
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
  if (FMenu && HandleAllocated()) FMenu->Detach();
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  // OnCreate runs only after construction has finished, so its handler sees the complete form.
  if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  try {
    // An OnDestroy failure is reported, and destruction goes on.
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
  TWinControl::BeforeDestruction();
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  BorderStyles(FBorderStyle, Params.Style, Params.ExStyle);
  TCustomForm* mainForm = Application().MainForm();
  // The main form, or any form created before there is one, gets its own taskbar button.
  if (!mainForm || mainForm == this)
    Params.ExStyle |= WS_EX_APPWINDOW;
  else
    Params.WndParent = mainForm->Handle();  // owned: no taskbar button, stays above the main form
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  if (FMenu) FMenu->Attach(Handle());  // a window made anew gets the bar back
}

void TCustomForm::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  ApplyBorderStyle();
}

// Changes the frame of the existing window (no new window: hooks stay in place).
void TCustomForm::ApplyBorderStyle() {
  if (!HandleAllocated()) return;
  HWND window = Handle();
  DWORD style = 0;
  DWORD exStyle = 0;
  BorderStyles(FBorderStyle, style, exStyle);
  const DWORD oldStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const DWORD oldExStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  // Bits outside the border masks are kept as they were.
  SetWindowLongPtrW(window, GWL_STYLE, (oldStyle & ~kBorderStyles) | style);
  SetWindowLongPtrW(window, GWL_EXSTYLE, (oldExStyle & ~kBorderExStyles) | exStyle);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TWindowState TCustomForm::WindowState() const {
  // While hidden, the stored state is returned. While showing, it is read from the window, so a
  // change the user made is reported.
  if (!FShowing) return FWindowState;
  HWND window = const_cast<TCustomForm*>(this)->Handle();
  if (IsIconic(window)) return wsMinimized;
  if (IsZoomed(window)) return wsMaximized;
  return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState value) {
  FWindowState = value;
  // A hidden form keeps the value for ShowingChanged to apply at its next show.
  if (!FShowing) return;
  ShowWindow(Handle(), value == wsMaximized ? SW_MAXIMIZE : value == wsMinimized ? SW_MINIMIZE : SW_RESTORE);
}

void TCustomForm::SetClientSize(int AWidth, int AHeight) {
  TRect client = TWinControl::ClientRect();
  if (!HandleAllocated()) {
    HandleNeeded();
    client = ClientRect();
  }
  // The frame size is the outer size minus the client size: width 320 with client width 304 and
  // AWidth 400 gives 416. Without a window, the client rect is measured again after creating one.
  SetBounds(Left(), Top(), Width() + AWidth - client.Width(), Height() + AHeight - client.Height());
}

void TCustomForm::SetMenu(TMainMenu* value) {
  if (value == FMenu) return;
  // The old menu is detached only when a window exists to detach it from.
  if (FMenu && HandleAllocated()) FMenu->Detach();
  FMenu = value;
  if (FMenu) FMenu->Attach(Handle());
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  // Passing the form itself means no active control.
  if (control == this) control = nullptr;
  if (control && (!ContainsControl(control) || !control->CanFocus())) throw EInvalidOperation(kSCannotFocus);
  FActiveControl = control;
  if (!Active()) return;  // the focus comes when the form is activated
  if (control) {
    ::SetFocus(control->Handle());
  } else {
    // Clearing the active control pulls focus from a child back to the form.
    HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus)) ::SetFocus(Handle());
  }
}

// Walks the Tab order cyclically from current, never returns current itself, and returns null when
// no other control qualifies. With 4 controls and current unknown, forward starts at index 3 so
// step 1 lands on 0, and backward starts at 0 so step 1 lands on 3.
TWinControl* TCustomForm::FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const {
  std::vector<TWinControl*> list;
  CollectTabOrder(*this, list);
  if (list.empty()) return nullptr;
  const int count = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), current);
  int start = it == list.end() ? (forward ? count - 1 : 0) : static_cast<int>(it - list.begin());
  for (int step = 1; step <= count; ++step) {
    // The second modulo wraps a negative index: (0 - 1) % 4 is -1, and adding 4 then taking % 4
    // gives 3.
    TWinControl* candidate = list[static_cast<size_t>(((start + (forward ? step : -step)) % count + count) % count)];
    if (candidate == current) break;
    if (candidate->CanFocus() && (candidate->TabStop() || !checkTabStop)) return candidate;
  }
  return nullptr;
}

void TCustomForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, forward, checkTabStop)) next->SetFocus();
}

bool TCustomForm::Active() const {
  return HandleAllocated() && GetActiveWindow() == const_cast<TCustomForm*>(this)->Handle();
}

void TCustomForm::SetFocusedControl(TWinControl* control) {
  if (control == FFocusedControl) return;
  TWinControl* previous = FFocusedControl;
  FFocusedControl = control;
  // The active control follows the focus except to the form itself. The old control exits before
  // the new one enters.
  if (control != this) FActiveControl = control;
  if (previous && previous != this) previous->DoExit();
  if (control && control != this) control->DoEnter();
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
}

void TCustomForm::ControlRemoving(TControl* control) {
  if (control == this) return;
  auto inside = [control](const TControl* c) {
    for (; c; c = c->Parent())
      if (c == control) return true;
    return false;
  };
  bool hadFocus = false;
  if (auto* windowed = dynamic_cast<TWinControl*>(control); windowed && windowed->HandleAllocated()) {
    HWND focus = GetFocus();
    hadFocus = focus && (focus == windowed->Handle() || IsChild(windowed->Handle(), focus));
  }
  // References to the removed control or anything inside it are cleared. If focus was in its
  // window, focus moves to the form.
  if (inside(FActiveControl)) FActiveControl = nullptr;
  if (inside(FFocusedControl)) FFocusedControl = nullptr;
  if (hadFocus && HandleAllocated()) ::SetFocus(Handle());
}

void TCustomForm::Close() {
  // A modal form only sets mrCancel here; the ShowModal loop then runs CloseModal.
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application for any action except caNone.
  if (Application().MainForm() == this)
    Application().Terminate();
  else if (action == caHide)
    Hide();
  else if (action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::CloseModal() {
  TCloseAction action = caHide;
  DoClose(action);
  // caNone resets the result, so the ShowModal loop keeps running; caFree frees the form later
  // through Release.
  if (action == caNone)
    FModalResult = mrNone;
  else if (action == caFree)
    Release();
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || FModal) throw EInvalidOperation(kSVisibleModal);
  // Cancels any mouse capture, such as a running drag, before the modal form takes over.
  if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  Application().CancelHint();
  // Activation returns to this window after the form hides.
  HWND activeBefore = GetActiveWindow();
  HWND window = Handle();
  // FModal is cleared when this object leaves scope, including when the loop throws.
  struct TModalState {
    TCustomForm& form;
    explicit TModalState(TCustomForm& f) : form(f) {
      form.FModal = true;
      form.FModalResult = mrNone;
    }
    ~TModalState() { form.FModal = false; }
  } modal(*this);
  {
    TTaskWindowsDisabler disabler(window);
    Show();
    while (FModalResult == mrNone) {
      // Ending the application ends the loop as a cancel.
      if (Application().Terminated()) {
        FModalResult = mrCancel;
        break;
      }
      Application().HandleMessage();
      // Any result set by a handler or by Close passes through CloseModal, which may reset it to
      // keep the form open.
      if (FModalResult != mrNone) CloseModal();
    }
  }
  // The other windows are enabled again before this one hides, so that the activation
  // returns to the window that had it.
  Hide();
  if (activeBefore && IsWindow(activeBefore)) SetActiveWindow(activeBefore);
  return FModalResult;
}

// Posted, so the form is freed only after the handler that called Release has returned.
void TCustomForm::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::SendCancelMode(TControl* Sender) {
  if (Active() && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

// False when no handler is set.
bool TCustomForm::IsShortCut(const MSG& key) { return ShortCutHandler && ShortCutHandler(key); }

bool TCustomForm::DialogKey(WORD Key, TShiftState Shift) {
  // Tab without Ctrl or Alt moves among tab stops, backwards with Shift, and is used up here.
  if (Key == VK_TAB && !(Shift & (ssCtrl | ssAlt))) {
    SelectNext(FActiveControl, !(Shift & ssShift), true);
    return true;
  }
  return TWinControl::DialogKey(Key, Shift);
}

void TCustomForm::ShowingChanged() {
  HWND window = Handle();
  if (Showing()) {
    if (OnShow) OnShow(this);
    // OnShow runs before the position is applied, and the position is applied only at the first
    // show.
    if (!FPositioned) {
      ApplyPosition();
      FPositioned = true;
    }
    // Without an active control, the first tab stop in Tab order is taken.
    if (!FActiveControl) FActiveControl = FindNextControl(nullptr, true, true);
    ShowWindow(window, FWindowState == wsMaximized   ? SW_SHOWMAXIMIZED
                       : FWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                                     : SW_SHOWNORMAL);
  } else {
    // The state is saved before hiding so the next show restores it.
    if (IsWindowVisible(window))
      FWindowState = IsIconic(window) ? wsMinimized : IsZoomed(window) ? wsMaximized : wsNormal;
    if (OnHide) OnHide(this);
    ShowWindow(window, SW_HIDE);
  }
}

void TCustomForm::ApplyPosition() {
  TRect area;
  switch (FPosition) {
    case poDesigned:
      return;
    case poScreenCenter:
      // Uses the work area of the monitor that holds the form's current centre.
      area = Screen().MonitorWorkAreaRect({Left() + Width() / 2, Top() + Height() / 2});
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // The owner is used only when it is a form. Otherwise, or when that form has no window, the
      // main form is used, and failing that the work area.
      TCustomForm* center = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
      if (!center) center = Application().MainForm();
      if (center && center != this && center->HandleAllocated())
        area = center->BoundsRect();
      else
        area = Screen().WorkAreaRect();
      break;
    }
  }
  MoveWithinWorkArea(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2);
}

void TCustomForm::MoveWithinWorkArea(int left, int top) {
  // A place read from a file may be anything: the centre is worked out without overflow.
  auto centre = [](int start, int size) {
    const int64_t at = int64_t{start} + size / 2;
    return static_cast<int>(std::clamp<int64_t>(at, INT_MIN, INT_MAX));
  };
  const TRect work = Screen().MonitorWorkAreaRect({centre(left, Width()), centre(top, Height())});
  // Keeps the form inside the work area; when the form is larger, max wins and the left or top
  // edge is aligned. With work left 0, right 1920, width 800 and left 1500, left becomes min(1500,
  // 1120) = 1120.
  left = std::max(work.Left, std::min(left, work.Right - Width()));
  top = std::max(work.Top, std::min(top, work.Bottom - Height()));
  SetBounds(left, top, Width(), Height());
}

void TCustomForm::CentreWithinWorkArea(const TControl& on) {
  const TPoint origin = on.ClientToScreen({0, 0});
  // Centres on the control's client area, converted to screen coordinates.
  MoveWithinWorkArea(origin.X + (on.ClientWidth() - Width()) / 2, origin.Y + (on.ClientHeight() - Height()) / 2);
}

void TCustomForm::WndProc(TMessage& Message) {
  // The menu sees each message first and may consume it.
  if (FMenu && HandleAllocated()) {
    LRESULT result = 0;
    if (FMenu->HandleMessage(Message.Msg, Message.WParam, Message.LParam, result)) {
      Message.Result = result;
      return;
    }
  }
  switch (Message.Msg) {
    case WM_CLOSE:
      // WM_CLOSE goes through Close, so OnClose decides and the default handler never destroys the
      // window.
      Close();
      Message.Result = 0;
      return;
    case CM_RELEASE:
      Free();  // nothing of this form may be touched afterwards
      return;
    case WM_SETFOCUS:
      DefaultHandler(Message);
      // Focus that reaches the form is passed on to the active control when that control can take
      // it.
      if (FActiveControl && FActiveControl->CanFocus())
        ::SetFocus(FActiveControl->Handle());
      else
        SetFocusedControl(this);
      return;
    case WM_ACTIVATE:
      if (LOWORD(Message.WParam) == WA_INACTIVE) Application().CancelHint();
      break;
    case WM_SYSCOMMAND:
      // The menu key of a form without menu opens the main form's menu, through the
      // application window (where a hook may stop it).
      if ((Message.WParam & 0xFFF0) == SC_KEYMENU && !GetMenu(Handle()) && Application().MainForm() != this &&
          SendMessageW(Application().Handle(), CM_APPSYSCOMMAND, Message.WParam, Message.LParam)) {
        Message.Result = 0;
        return;
      }
      break;
  }
  TWinControl::WndProc(Message);
}
