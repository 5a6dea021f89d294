/*
 * Controls that own a system window, and the single window procedure that serves them all.
 * Handle() creates the window on demand: CreateParams describes it, RegisterWindowClass registers
 * one class per combination of system class, class style and background, and CreateWindowExW runs
 * with GCreatingControl set. That lets the first message bind the window to the control through a
 * window property. Each message then goes ControlWndProc, WndProc, a handler, and finally
 * DefaultHandler, which calls the class's original procedure. Windowless children get painting,
 * mouse and hit testing from their windowed parent in offset coordinates. Notifications from
 * system child windows are reflected back to their controls as CN_ messages.
 */
#include "platform/ui/WinControl.h"

#include <windowsx.h>

#include <algorithm>
#include <map>

#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Hints.h"
#include "platform/base/ObjectList.h"
#include "platform/ui/WindowHook.h"
#include "platform/base/Win32Str.h"

// Declared ahead because RegisterWindowClass installs it as every class's procedure before its
// definition.
LRESULT CALLBACK ControlWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

// Each window stores its control pointer under this property. ControlWndProc and FindControl read
// it back.
const wchar_t kControlProp[] = L"KolaPeek2.Control";
const char16_t kSNoParentWindow[] = u"Control has no parent window";

// Set only around CreateWindowExW. The system sends the new window messages before that call
// returns, and the first of them claims this control.
TWinControl* GCreatingControl = nullptr;

// The default procedure of each window class the layer registered.
std::map<String, WNDPROC>& ClassProcs() {
  // The value is the procedure the class was copied from, or null for a class of the layer's own
  // with no system base.
  static std::map<String, WNDPROC> procs;
  return procs;
}

String ClassName(const TCreateParams& params) {
  // An empty system class name gets a fixed base. The class style and the background brush handle
  // go into the name in hex, so parameters that differ in either get separate classes.
  String base = params.SysClassName.empty() ? String(u"Control") : params.SysClassName;
  return u"KolaPeek2." + base + u"." + IntToHex(params.WindowClassStyle, 4) + u"." +
         IntToHex(reinterpret_cast<uintptr_t>(params.ClassBackground), 1);
}

// Registers the window class for the parameters once; returns its name and the
// procedure that handles what the control leaves alone (null: DefWindowProc).
String RegisterWindowClass(const TCreateParams& params, WNDPROC& defaultProc) {
  String name = ClassName(params);
  auto it = ClassProcs().find(name);
  // A class already registered is reused, and its recorded default procedure is handed back.
  if (it != ClassProcs().end()) {
    defaultProc = it->second;
    return name;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (!params.SysClassName.empty()) {
    // Looking up a system class with a null instance copies its class info. The control keeps the
    // system procedure as its default and adds its own class style on top.
    if (!GetClassInfoExW(nullptr, W(params.SysClassName), &wc)) throw EOutOfResources(SysErrorMessage(GetLastError()));
    defaultProc = wc.lpfnWndProc;
    wc.style |= params.WindowClassStyle;
  } else {
    // A class of the layer's own gets an arrow cursor and the given background brush. What the
    // control leaves alone goes to DefWindowProc.
    defaultProc = nullptr;
    wc.style = params.WindowClassStyle;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = params.ClassBackground;
  }
  wc.cbSize = sizeof(wc);
  // Replacing the procedure routes every message of every window of the class through
  // ControlWndProc first.
  wc.lpfnWndProc = ControlWndProc;
  wc.hInstance = instance;
  wc.lpszClassName = W(name);
  if (!RegisterClassExW(&wc)) throw EOutOfResources(SysErrorMessage(GetLastError()));
  // Recorded only after a successful registration, so a failure leaves nothing cached and the next
  // attempt registers again.
  ClassProcs()[name] = defaultProc;
  return name;
}

// Anything that is not a TWinControl is windowless and lives in its parent's client area.
bool IsWindowed(const TControl* control) { return dynamic_cast<const TWinControl*>(control) != nullptr; }

// Restores a device context's state when a painting step ends, also by an exception.
class TSavedDC {
 public:
  // SaveDC returns a level that RestoreDC returns to, undoing every origin and clip change made in
  // between.
  explicit TSavedDC(HDC dc) : FDC(dc), FIndex(SaveDC(dc)) {}
  ~TSavedDC() { RestoreDC(FDC, FIndex); }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

 private:
  HDC FDC;
  int FIndex;
};

class TPaintStruct {
 public:
  // BeginPaint and EndPaint are paired through the object's lifetime, even when painting throws.
  explicit TPaintStruct(HWND window) : FWindow(window) { FDC = BeginPaint(window, &FPaint); }
  ~TPaintStruct() { EndPaint(FWindow, &FPaint); }
  TPaintStruct(const TPaintStruct&) = delete;
  TPaintStruct& operator=(const TPaintStruct&) = delete;
  HDC DC() const { return FDC; }
  const RECT& Area() const { return FPaint.rcPaint; }

 private:
  HWND FWindow;
  PAINTSTRUCT FPaint{};
  HDC FDC;
};

}  // namespace

// The window procedure of every window the layer makes.
LRESULT CALLBACK ControlWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* control = static_cast<TWinControl*>(GetPropW(window, kControlProp));
  // Binding happens on the window's first message. GCreatingControl is cleared at once so no other
  // window binds to the same control. FHandle is set early so handlers during creation see the
  // handle.
  if (!control && GCreatingControl) {
    control = GCreatingControl;
    GCreatingControl = nullptr;
    control->FHandle = window;
    SetPropW(window, kControlProp, control);
  }
  // A window of these classes without a control, such as one whose property HandleDestroyed
  // already removed, goes to its class's original procedure found by class name.
  if (!control) {
    wchar_t name[256];
    GetClassNameW(window, name, 256);
    auto it = ClassProcs().find(ToString(name));
    WNDPROC proc = it != ClassProcs().end() ? it->second : nullptr;
    return proc ? CallWindowProcW(proc, window, msg, wParam, lParam) : DefWindowProcW(window, msg, wParam, lParam);
  }
  // Result starts at 0, which is what the system gets back when the control leaves it unset.
  TMessage message{msg, wParam, lParam, 0};
  try {
    control->WndProc(message);
  } catch (...) {
    // Exceptions never cross into the system's dispatch. The application's handler reports them
    // and the message returns whatever Result it had.
    Application().HandleException(std::current_exception());
  }
  // The control may be gone now (a form that released itself); only the message is used.
  return message.Result;
}

// ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(std::make_unique<TBrush>()) {
  FBrush->SetColor(Color());
}

TWinControl::~TWinControl() {
  // Hooks are told first, while the control is still whole. The control then leaves its parent,
  // loses its window, and its children are left without a parent rather than deleted.
  for (TWindowHook* hook : FHooks) hook->ControlDestroying();
  FHooks.clear();
  if (FParent) FParent->RemoveControl(this);
  DestroyHandle();
  for (TControl* child : FControls) child->FParent = nullptr;
  FControls.clear();
}

void TWinControl::BeforeDestruction() {
  // Out of the parent first, so that the form moves the focus away before the window goes.
  if (FParent) FParent->RemoveControl(this);
  TControl::BeforeDestruction();
  DestroyHandle();
}

HWND TWinControl::Handle() {
  // Creating on first use means CreateParams of a child, which asks its parent for Handle(), makes
  // every ancestor's window first.
  if (!FHandle) CreateHandle();
  return FHandle;
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  // The order matters: the font needs the window, the bounds are read back from what the system
  // actually made, and hooks and layout come last.
  CreateWnd();
  UpdateWindowFont(false);
  UpdateBounds();
  for (TWindowHook* hook : FHooks) hook->Attach(FHandle);
  Realign();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  // FText is used as the caption because DestroyHandle saved the window's text there before any
  // earlier window went away.
  Params.Caption = FText;
  Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (FParent) {
    Params.Style |= WS_CHILD;
    Params.WndParent = FParent->Handle();
  }
  if (!FEnabled) Params.Style |= WS_DISABLED;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // A child style with no parent window cannot be created, so it throws EInvalidOperation before
  // anything is registered.
  if ((params.Style & WS_CHILD) && !params.WndParent) throw EInvalidOperation(kSNoParentWindow);
  String className = RegisterWindowClass(params, FDefWndProc);
  GCreatingControl = this;
  HWND window =
      CreateWindowExW(params.ExStyle, W(className), W(params.Caption), params.Style, params.X, params.Y, params.Width,
                      params.Height, params.WndParent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Cleared again in case the procedure never ran, so a later window cannot bind to this control.
  GCreatingControl = nullptr;
  if (!window) throw EOutOfResources(SysErrorMessage(GetLastError()));
  FHandle = window;
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // The text is saved so that a later CreateWnd puts it back.
  FText = Text();
  DestroyWindow(FHandle);
  if (FHandle) HandleDestroyed();  // the window was not ours to destroy
}

void TWinControl::HandleDestroyed() {
  // Runs after WM_NCDESTROY. It clears the window state, and releases the capture record when it
  // names this control or one of its direct children.
  if (!FHandle) return;
  RemovePropW(FHandle, kControlProp);
  FHandle = nullptr;
  FShowing = false;
  FTrackingMouseLeave = false;
  if (FCaptureControl && (FCaptureControl == this || FCaptureControl->FParent == this)) FCaptureControl = nullptr;
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // The window comes back through UpdateShowing only if the control should show. A hidden control
  // stays without a window until Handle() is asked for.
  DestroyHandle();
  UpdateShowing();
}

TControl* TWinControl::Controls(int index) const {
  // Indexes outside 0..ControlCount-1 throw the list index error.
  if (index < 0 || index >= ControlCount()) throw ListIndexError(index);
  return FControls[static_cast<size_t>(index)];
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled) const {
  // Searching from the end makes the last inserted control the topmost. Windowed children are
  // skipped because their own windows receive their messages.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (IsWindowed(c) || !c->FVisible || (!c->FEnabled && !AllowDisabled)) continue;
    if (c->BoundsRect().Contains(Pos)) return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
  // A copy is iterated so a child may remove controls while handling the message. The first child
  // that sets a non-zero Result stops the broadcast.
  std::vector<TControl*> children = FControls;
  for (TControl* child : children) {
    child->WndProc(Message);
    if (Message.Result) return;
  }
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // Walks the parent chain, so a control contains itself and every descendant.
  for (; control; control = control->FParent)
    if (control == this) return true;
  return false;
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage message{Msg, 0, 0, 0};
  std::vector<TControl*> children = FControls;
  for (TControl* child : children) child->WndProc(message);
}

void TWinControl::InsertControl(TControl* control) {
  // Appending puts the control last in tab order and topmost for hit testing.
  FControls.push_back(control);
  control->FParent = this;
  if (control->FParentFont) control->TakeParentFont();
  if (control->FParentColor) control->TakeParentColor();
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    if (w->FHandle) {
      // An existing child window is moved under this window, or destroyed when this control has
      // none yet, to be created again under it later.
      if (FHandle)
        ::SetParent(w->FHandle, FHandle);
      else
        w->DestroyHandle();
    }
    w->UpdateShowing();
  } else {
    control->Invalidate();
  }
  if (control->FAlign != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  // The form is told first so it can move the focus away. A windowless control is invalidated
  // while it still has a parent, so its old area gets repainted.
  if (TCustomForm* form = GetParentForm(this)) form->ControlRemoving(control);
  if (!IsWindowed(control)) control->Invalidate();
  std::erase(FControls, control);
  control->FParent = nullptr;
  // No layout is done while the parent is being destroyed.
  if (control->FAlign != alNone && !(ComponentState() & csDestroying)) Realign();
}

void TWinControl::EnableAlign() {
  // DisableAlign calls nest. Only the call that brings the count back to 0 lays out, and a count
  // already at 0 stays 0.
  if (FAlignDisabled > 0 && --FAlignDisabled == 0) Realign();
}

void TWinControl::Realign() {
  // FAligning blocks re-entry, because the SetBoundsRect calls below send WM_SIZE, which would
  // call Realign again.
  if (FAlignDisabled > 0 || FAligning) return;
  if (FHandle && IsIconic(GetAncestor(FHandle, GA_ROOT))) return;  // a minimised window keeps its layout
  std::vector<TControl*> aligned;
  std::vector<TAlignItem> items;
  for (TControl* c : FControls) {
    // A hidden control filling the rest takes no room from the others, so it follows the
    // parent's size too: showing it later needs no layout of its own.
    if (c->FAlign == alNone || (!c->FVisible && c->FAlign != alClient)) continue;
    aligned.push_back(c);
    items.push_back({c->FAlign, c->BoundsRect()});
  }
  if (items.empty()) return;
  TRect client = ClientRect();
  AdjustClientRect(client);
  // AlignItems writes the new bounds back into items in the same order, so items[i] belongs to
  // aligned[i].
  AlignItems(client, items);
  FAligning = true;
  try {
    for (size_t i = 0; i < aligned.size(); ++i) aligned[i]->SetBoundsRect(items[i].Bounds);
  } catch (...) {
    // The flag is reset before rethrowing so a failed layout does not block every later one.
    FAligning = false;
    throw;
  }
  FAligning = false;
}

void TWinControl::SetTabStop(bool value) { FTabStop = value; }

int TWinControl::TabOrder() const {
  if (!FParent) return 0;
  // Only windowed siblings before this one are counted. With siblings [label, edit, this], the
  // result is 1; -1 means it is missing from its parent's list.
  int order = 0;
  for (TControl* c : FParent->FControls) {
    if (c == this) return order;
    if (IsWindowed(c)) ++order;
  }
  return -1;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

bool TWinControl::CanFocus() const {
  // The form itself may still be hidden: the focus then comes when it is activated.
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  // The walk stops below the form, so only the control and its ancestors between it and the form
  // must be visible and enabled.
  for (const TControl* c = this; c && c != form; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this) {
    // Read before SetActiveControl, which may change whether the form is active.
    const bool wasActive = form->Active();
    form->SetActiveControl(this);
    // Focusing a control of an inactive form activates the form.
    if (!wasActive && form->Showing()) ::SetFocus(Handle());
    return;
  }
  ::SetFocus(Handle());
}

void TWinControl::PaintTo(HDC dc, int X, int Y) {
  HWND window = Handle();
  RECT windowRect;
  GetWindowRect(window, &windowRect);
  POINT client{0, 0};
  ::ClientToScreen(window, &client);
  // The offset from the window's outer corner to its client origin is added. For example, with a
  // 4-pixel border and a 22-pixel caption, client drawing starts at X+4, Y+26.
  const int cx = X + client.x - windowRect.left;
  const int cy = Y + client.y - windowRect.top;
  TSavedDC saved(dc);
  OffsetViewportOrgEx(dc, cx, cy, nullptr);
  TRect area = ClientRect();
  IntersectClipRect(dc, 0, 0, area.Width(), area.Height());
  // WParam carries the DC, so PaintMessage paints into it instead of calling BeginPaint. Windowed
  // children then paint recursively at their own positions.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
  std::vector<TControl*> children = FControls;
  for (TControl* c : children) {
    auto* child = dynamic_cast<TWinControl*>(c);
    if (child && child->FVisible) child->PaintTo(dc, child->FLeft, child->FTop);
  }
}

TRect TWinControl::ClientRect() const {
  // Without a window, the client rectangle comes from the base class.
  if (!FHandle) return TControl::ClientRect();
  RECT r;
  GetClientRect(FHandle, &r);
  return ToTRect(r);
}

TPoint TWinControl::ClientOrigin() const {
  if (!FHandle) return TControl::ClientOrigin();
  POINT p{0, 0};
  ::ClientToScreen(FHandle, &p);
  return {p.x, p.y};
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  if (FHandle) {
    // The new bounds come back through WM_WINDOWPOSCHANGED (Windows may adjust them).
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // Without a window, child layout and Resize follow only a size change. A move alone just asks
  // the parent to lay out again.
  const bool sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (sized) {
    Realign();
    Resize();
  }
  RequestAlign();
}

void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  RECT r;
  GetWindowRect(FHandle, &r);
  // A child window's rectangle is mapped into its parent's client coordinates. A top-level window
  // keeps screen coordinates.
  if (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD)
    MapWindowPoints(HWND_DESKTOP, GetParent(FHandle), reinterpret_cast<POINT*>(&r), 2);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // Returning when nothing changed avoids asking the parent for layout on every position message.
  if (r.left == FLeft && r.top == FTop && width == FWidth && height == FHeight) return;
  FLeft = r.left;
  FTop = r.top;
  FWidth = width;
  FHeight = height;
  RequestAlign();
}

String TWinControl::Text() const {
  if (!FHandle) return FText;
  int length = GetWindowTextLengthW(FHandle);
  // One extra character for the terminator. The string is then cut to what was copied, and a
  // negative count is treated as 0.
  String text(static_cast<size_t>(length) + 1, u'\0');
  length = GetWindowTextW(FHandle, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<size_t>(std::max(length, 0)));
  return text;
}

void TWinControl::SetText(const String& value) {
  // Setting equal text does nothing. CM_TEXTCHANGED goes out even when no window exists.
  if (value == Text()) return;
  FText = value;
  if (FHandle) SetWindowTextW(FHandle, W(value));
  Perform(CM_TEXTCHANGED);
}

void TWinControl::Invalidate() {
  // Opaque controls skip background erasing, since they cover their whole area themselves.
  if (FHandle) InvalidateRect(FHandle, nullptr, !(ControlStyle() & csOpaque));
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::UpdateShowing() {
  // A top-level control shows when visible. A child also needs its parent to be showing.
  const bool show = FVisible && (FParent ? FParent->FShowing : true);
  if (show && !FHandle) CreateHandle();
  // A control that should not show and has no window gets none here.
  if (!FHandle || show == FShowing) return;
  FShowing = show;
  std::vector<TControl*> children = FControls;
  try {
    // Children first when showing, so that the window appears whole.
    if (show) {
      for (TControl* c : children)
        if (auto* child = dynamic_cast<TWinControl*>(c)) child->UpdateShowing();
      Perform(CM_SHOWINGCHANGED);
    } else {
      Perform(CM_SHOWINGCHANGED);
      for (TControl* c : children)
        if (auto* child = dynamic_cast<TWinControl*>(c)) child->UpdateShowing();
    }
  } catch (...) {
    // On failure the flag is turned back, so the next call tries the change again.
    FShowing = !show;
    throw;
  }
}

void TWinControl::ShowingChanged() {
  if (!FHandle) return;
  // The window is shown or hidden without moving, sizing, restacking or activating it.
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::EnabledChanged() {
  if (FHandle) EnableWindow(FHandle, FEnabled);
  // A form whose focused control is disabled moves the focus away through ControlRemoving.
  if (!FEnabled)
    if (TCustomForm* form = GetParentForm(this)) form->ControlRemoving(this);
  TControl::EnabledChanged();
}

void TWinControl::VisibleChanged() {
  // A form hiding itself is left out, since it has no focus of its own to move.
  if (!FVisible)
    if (TCustomForm* form = GetParentForm(this); form && form != this) form->ControlRemoving(this);
  UpdateShowing();
}

void TWinControl::FontChanged() {
  UpdateWindowFont(true);
  NotifyControls(CM_PARENTFONTCHANGED);
  TControl::FontChanged();
}

// A system control draws with the font it is given; it gets one of its own that lives as
// long as it is in use (the TFont's handle changes under it).
void TWinControl::UpdateWindowFont(bool redraw) {
  // Only windows with a system procedure draw with WM_SETFONT. The new font is sent before the old
  // one is released on reassignment, so the window never holds a deleted font.
  if (!FHandle || !FDefWndProc) return;
  LOGFONTW logFont = Font().LogFont();
  TGdiObject<HFONT> font(CreateFontIndirectW(&logFont));
  if (!font) return;
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), redraw);
  FWindowFont = std::move(font);
}

void TWinControl::ColorChanged() {
  FBrush->SetColor(Color());
  // Children that take their parent's color follow through the notification.
  NotifyControls(CM_PARENTCOLORCHANGED);
  TControl::ColorChanged();
}

void TWinControl::FocusChanged(TWinControl* Focused) {
  // Children see the focus change. The broadcast stops at the first that sets a Result.
  TMessage message{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Focused), 0};
  Broadcast(message);
}

bool TWinControl::DialogKey(WORD Key, TShiftState Shift) {
  TMessage message{CM_DIALOGKEY, Key, 0, 0};
  // Bit 29 is the context code that key data carries for Alt, as in WM_SYSKEYDOWN.
  if (Shift & ssAlt) message.LParam = LPARAM(1) << 29;
  Broadcast(message);
  return message.Result != 0;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char16_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      PaintMessage(Message);
      return;
    case WM_ERASEBKGND:
      EraseBackground(Message);
      return;
    case WM_WINDOWPOSCHANGED:
      // Bounds are stored before the default handler sends WM_SIZE, so layout sees the new size.
      UpdateBounds();
      DefaultHandler(Message);  // sends WM_SIZE when the client area changed
      return;
    case WM_SIZE:
      // Laid out before the message goes on, so that hooks on this window see it done.
      Realign();
      Resize();
      DefaultHandler(Message);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      FocusMessage(Message);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      KeyMessage(Message);
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      ReflectedKey(Message);
      return;
    case CM_WANTSPECIALKEY:
      Message.Result = WantSpecialKey(static_cast<WORD>(Message.WParam));
      return;
    case CM_SHOWINGCHANGED:
      ShowingChanged();
      return;
    case WM_MOUSEWHEEL:
      MouseWheelMessage(Message);
      return;
    case WM_MOUSELEAVE:
      // Cleared so the next WM_MOUSEMOVE arms leave tracking again. The application's mouse
      // control is dropped when it was this control or a direct child.
      FTrackingMouseLeave = false;
      if (TControl* mouse = Application().MouseControl(); mouse && (mouse == this || mouse->FParent == this))
        Application().SetMouseControl(nullptr);
      return;
    case WM_SETCURSOR:
      SetCursorMessage(Message);
      return;
    case WM_CONTEXTMENU:
      ContextMenuMessage(Message);
      return;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // The capture record is dropped when it names this control or a direct child. On
      // WM_CANCELMODE the system capture is released too.
      if (FCaptureControl && (FCaptureControl == this || FCaptureControl->FParent == this)) {
        FCaptureControl = nullptr;
        if (Message.Msg == WM_CANCELMODE && GetCapture() == FHandle) ReleaseCapture();
      }
      DefaultHandler(Message);
      return;
    case WM_SYSCOLORCHANGE:
      Perform(CM_SYSCOLORCHANGE);
      NotifyControls(CM_SYSCOLORCHANGE);
      DefaultHandler(Message);
      return;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      // A message from a child window of a control goes to that control as a CN_ message.
      // Otherwise it continues to TControl::WndProc.
      if (ReflectToChild(Message)) return;
      break;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORSTATIC:
      ControlColor(Message);
      return;
    case WM_NCDESTROY:
      // The original procedure sees the destruction before the control forgets its handle.
      DefaultHandler(Message);
      HandleDestroyed();
      return;
  }
  // Mouse messages a windowless child takes are consumed here. The rest go on to TControl.
  if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK && MouseMessage(Message)) return;
  TControl::WndProc(Message);
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle) return;
  // Values from CM_BASE up to the registered-message range start at 0xC000 never reach the system
  // procedure.
  if (Message.Msg >= CM_BASE && Message.Msg < 0xC000) return;  // the layer's own messages
  Message.Result = FDefWndProc ? CallWindowProcW(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam)
                               : DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

bool TWinControl::MouseMessage(TMessage& Message) {
  const TPoint p = PointFromLParam(Message.LParam);
  if (Message.Msg == WM_MOUSEMOVE) {
    // Leave tracking is armed once per entry into the window.
    if (!FTrackingMouseLeave) {
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, FHandle, 0};
      FTrackingMouseLeave = TrackMouseEvent(&track) != FALSE;
    }
    TControl* under = nullptr;
    if (ClientRect().Contains(p)) {
      under = ControlAtPos(p, true);
      if (!under) under = this;
    } else {
      // Outside the client area, the control under the mouse is searched for from its screen
      // position.
      under = FindDragTarget(ClientToScreen(p), true);
    }
    Application().SetMouseControl(under);
    Application().Hints().MouseMoved(under, ClientToScreen(p));
  }
  TControl* target = nullptr;
  if (FHandle && GetCapture() == FHandle) {
    // While the window holds the capture, only a captured direct child gets the message. The
    // window itself handles it otherwise.
    if (FCaptureControl && FCaptureControl != this && FCaptureControl->FParent == this) target = FCaptureControl;
  } else {
    target = ControlAtPos(p, false);
  }
  if (!target) return false;
  TMessage forwarded = Message;
  // The point is moved into the child's coordinates: p=(50,30) with a child at (40,20) gives
  // (10,10).
  forwarded.LParam = PointToLParam({p.X - target->FLeft, p.Y - target->FTop});
  target->WndProc(forwarded);
  Message.Result = forwarded.Result;
  return true;
}

void TWinControl::MouseWheelMessage(TMessage& Message) {
  const TShiftState shift = MouseShiftState(GET_KEYSTATE_WPARAM(Message.WParam));
  if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(Message.WParam), PointFromLParam(Message.LParam))) {
    Message.Result = 0;
    return;
  }
  DefaultHandler(Message);  // the window's default passes it on to the parent
}

void TWinControl::SetCursorMessage(TMessage& Message) {
  TCursor cursor = Screen().Cursor();
  // A screen-wide cursor other than crDefault wins. Otherwise, over this window's client area, the
  // cursor of the windowless child under the mouse is used, falling back to the control's own.
  if (cursor == crDefault && reinterpret_cast<HWND>(Message.WParam) == FHandle && LOWORD(Message.LParam) == HTCLIENT) {
    POINT p;
    GetCursorPos(&p);
    TControl* control = ControlAtPos(ScreenToClient({p.x, p.y}), false);
    cursor = control && control->FCursor != crDefault ? control->FCursor : FCursor;
  }
  if (cursor != crDefault) {
    ::SetCursor(Screen().Cursors(cursor));
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TWinControl::ContextMenuMessage(TMessage& Message) {
  if (reinterpret_cast<HWND>(Message.WParam) == FHandle) {
    // LParam -1 marks a menu asked for from the keyboard. There is then no point, so it goes to
    // this control with (-1,-1).
    const bool fromKeyboard = Message.LParam == -1;
    const TPoint screen = PointFromLParam(Message.LParam);
    const TPoint client = fromKeyboard ? TPoint{-1, -1} : ScreenToClient(screen);
    TControl* target = fromKeyboard ? nullptr : ControlAtPos(client, false);
    bool handled;
    if (target)
      handled = target->ContextMenu({client.X - target->FLeft, client.Y - target->FTop}, screen, false);
    else
      handled = ContextMenu(client, screen, fromKeyboard);
    if (handled) {
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(Message);
}

void TWinControl::FocusMessage(TMessage& Message) {
  // The default handler runs first, then the form records the new focused control.
  DefaultHandler(Message);
  if (Message.Msg == WM_SETFOCUS)
    if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
}

void TWinControl::KeyMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(Message.WParam);
      const TShiftState shift = KeyDataToShiftState(Message.LParam);
      if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN)
        KeyDown(key, shift);
      else
        KeyUp(key, shift);
      // A handler that sets the key to 0 swallows it. A changed key is passed on in its place.
      if (key == 0) return;
      Message.WParam = key;
      break;
    }
    case WM_CHAR: {
      char16_t ch = static_cast<char16_t>(Message.WParam);
      KeyPress(ch);
      if (ch == 0) return;
      Message.WParam = ch;
      break;
    }
  }
  DefaultHandler(Message);
}

// A key from the message loop, before it is dispatched: shortcuts of the form and of the
// application first, then Tab, arrows, Enter and Escape for the form unless the control
// wants them. Result non-zero: the key was used up.
void TWinControl::ReflectedKey(TMessage& Message) {
  // Result starts at 1, so every early return reports the key as used up.
  Message.Result = 1;
  // Subtracting CN_BASE gives back the system message, so shortcut checks see an ordinary key
  // message.
  const MSG key{FHandle, Message.Msg - CN_BASE, Message.WParam, Message.LParam, 0, {0, 0}};
  if (IsMenuKey(key)) return;
  if (Message.Msg == CN_KEYDOWN) {
    const WORD vk = static_cast<WORD>(Message.WParam);
    LRESULT mask = 0;
    switch (vk) {
      case VK_TAB:
        mask = DLGC_WANTTAB;
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        mask = DLGC_WANTARROWS;
        break;
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL:
        mask = DLGC_WANTALLKEYS;
        break;
    }
    // The form gets the key only when the control wants it neither through CM_WANTSPECIALKEY nor
    // through its dialog code. Tab in a control without DLGC_WANTTAB, for example, becomes the
    // form's CM_DIALOGKEY.
    if (mask && !Perform(CM_WANTSPECIALKEY, vk) && !(Perform(WM_GETDLGCODE) & mask)) {
      TCustomForm* form = GetParentForm(this);
      if (form && form->Perform(CM_DIALOGKEY, vk, Message.LParam)) return;
    }
  }
  Message.Result = 0;
}

bool TWinControl::IsMenuKey(const MSG& Key) {
  TCustomForm* form = GetParentForm(this);
  if (form && form->IsShortCut(Key)) return true;
  HWND app = Application().Handle();
  // Application shortcuts are asked for only when the form did not take the key.
  return app && SendMessageW(app, CM_APPKEYDOWN, Key.wParam, Key.lParam) != 0;
}

void TWinControl::PaintMessage(TMessage& Message) {
  // A DC in WParam comes from PaintTo or a parent's PaintControls, so drawing goes straight into
  // it.
  if (Message.WParam) {
    PaintWindow(reinterpret_cast<HDC>(Message.WParam));
    PaintControls(reinterpret_cast<HDC>(Message.WParam));
    return;
  }
  if (FDefWndProc && !FDoubleBuffered) {
    DefaultHandler(Message);  // a system control paints itself
    return;
  }
  TPaintStruct paint(FHandle);
  const RECT& area = paint.Area();
  RECT client;
  GetClientRect(FHandle, &client);
  // Painting goes direct when there is no buffering, nothing is invalid, or the client area has no
  // size.
  if (!FDoubleBuffered || IsRectEmpty(&area) || client.right <= 0 || client.bottom <= 0) {
    PaintWindow(paint.DC());
    PaintControls(paint.DC());
    return;
  }
  // Everything is drawn into a memory bitmap first and copied at once: no flicker.
  TMemoryDC memory(CreateCompatibleDC(paint.DC()));
  // The bitmap covers the whole client area, so drawing coordinates stay unchanged. The clip
  // limits drawing to the invalid area.
  TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(paint.DC(), client.right, client.bottom));
  if (!memory || !bitmap) throw EOutOfResources(SysErrorMessage(GetLastError()));
  HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
  struct TSelect {
    HDC dc;
    HGDIOBJ old;
    ~TSelect() { SelectObject(dc, old); }
  } select{memory.get(), old};
  IntersectClipRect(memory.get(), area.left, area.top, area.right, area.bottom);
  // Passing the same DC in WParam and LParam marks a buffered erase, which EraseBackground then
  // performs.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.get()), reinterpret_cast<LPARAM>(memory.get()));
  PaintWindow(memory.get());
  PaintControls(memory.get());
  // Only the invalid area is copied to the screen.
  BitBlt(paint.DC(), area.left, area.top, area.right - area.left, area.bottom - area.top, memory.get(), area.left,
         area.top, SRCCOPY);
}

void TWinControl::PaintWindow(HDC dc) {
  // Only a system control draws its own window. A control of the layer's own paints through its
  // children here.
  if (!FDefWndProc) return;
  TMessage message{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
  DefaultHandler(message);
}

void TWinControl::PaintControls(HDC dc) {
  RECT clip;
  const int region = GetClipBox(dc, &clip);
  std::vector<TControl*> children = FControls;
  for (TControl* c : children) {
    if (IsWindowed(c) || !c->FVisible) continue;
    RECT bounds = ToRECT(c->BoundsRect());
    RECT common;
    // Children outside the clip box are skipped. When the clip box is empty or unknown, every
    // child is painted.
    if (region != NULLREGION && region != ERROR && !IntersectRect(&common, &bounds, &clip)) continue;
    TSavedDC saved(dc);
    // Each child draws at its own origin, clipped to its size, and the DC is restored after every
    // child.
    OffsetViewportOrgEx(dc, c->FLeft, c->FTop, nullptr);
    IntersectClipRect(dc, 0, 0, c->FWidth, c->FHeight);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
  }
}

void TWinControl::EraseBackground(TMessage& Message) {
  // A buffered control skips the erase the system asks for. PaintMessage erases into the buffer,
  // marked by WParam equal to LParam.
  if (FDoubleBuffered && Message.WParam != static_cast<WPARAM>(Message.LParam)) {
    Message.Result = 1;  // erased into the buffer when painting
    return;
  }
  if (FDefWndProc) {
    DefaultHandler(Message);
    return;
  }
  RECT r = ToRECT(ClientRect());
  // A control of the layer's own fills its client area with the brush that tracks Color.
  FillRect(reinterpret_cast<HDC>(Message.WParam), &r, FBrush->Handle());
  Message.Result = 1;
}

bool TWinControl::ReflectToChild(TMessage& Message) {
  HWND child = nullptr;
  switch (Message.Msg) {
    case WM_NOTIFY:
      child = reinterpret_cast<NMHDR*>(Message.LParam)->hwndFrom;
      break;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      // Menu items have no child window, so they are not reflected.
      if (item->CtlType != ODT_MENU) child = item->hwndItem;
      break;
    }
    default:
      // For WM_COMMAND, scroll and color messages, LParam holds the child window's handle.
      child = reinterpret_cast<HWND>(Message.LParam);
      break;
  }
  TWinControl* control = FindControl(child);
  // Windows that have no control, and messages from the window itself, are not reflected.
  if (!control || control == this) return false;
  Message.Result = control->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
  return true;
}

void TWinControl::ControlColor(TMessage& Message) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(Font().Color())));
  SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(Color())));
  // The returned brush is what the system child fills its background with.
  Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
}

TWinControl* FindControl(HWND window) {
  if (!window) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // The property holds a pointer that means something only inside this process, so windows of
  // other processes yield null.
  if (process != GetCurrentProcessId()) return nullptr;
  return static_cast<TWinControl*>(GetPropW(window, kControlProp));
}
