/*
 * Runs one drag at a time from a session kept in a function-local static. BeginDrag gives the
 * mouse capture to a hidden popup window, whose procedure turns moves into DragTo and turns a left
 * release, a right press or a loss of capture into DragDone. DragTo follows the control under the
 * cursor, sends it CM_DRAG leave, enter and move records, and keeps its last answer. DragDone
 * empties the session first, then sends the leave, a drop when accepted, and the end notice to the
 * source.
 */
#include "platform/ui/DragControl.h"

#include <exception>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"

namespace {

struct TDragSession {
  TControl* Source = nullptr;
  TControl* Target = nullptr;
  bool Accepted = false;  // the target took the source at its last move
  bool Ending = false;    // releasing the capture reports back while the drag ends
  HWND Window = nullptr;
};

TDragSession& Session() {
  static TDragSession session;
  return session;
}

TDragRec MakeRec(TDragMessage msg, TControl* to, TControl* source, TControl* target, TPoint screen) {
  TDragRec rec;
  rec.Msg = msg;
  rec.Source = source;
  rec.Target = target;
  rec.Pos = to->ScreenToClient(screen);
  return rec;
}

// A control that does not handle CM_DRAG leaves Accept false and so refuses the source.
bool Tell(TControl* to, TDragRec& rec) {
  to->Perform(CM_DRAG, 0, reinterpret_cast<LPARAM>(&rec));
  return rec.Accept;
}

void DragTo(TPoint screen) {
  TDragSession& s = Session();
  if (!s.Source) return;
  TControl* target = FindDragTarget(screen, false);
  if (target != s.Target) {
    if (TControl* old = s.Target) {
      // The session lets go of the old target before that target hears the leave.
      s.Target = nullptr;
      s.Accepted = false;
      TDragRec leave = MakeRec(dmDragLeave, old, s.Source, old, screen);
      Tell(old, leave);
    }
    s.Target = target;
    if (target) {
      TDragRec enter = MakeRec(dmDragEnter, target, s.Source, target, screen);
      s.Accepted = Tell(target, enter);
    }
  }
  // Source is checked again because the leave or enter handlers may have ended the drag. A new
  // target hears enter and then move in one call, and the move's answer decides Accepted.
  if (s.Target && s.Source) {
    TDragRec move = MakeRec(dmDragMove, s.Target, s.Source, s.Target, screen);
    s.Accepted = Tell(s.Target, move);
  }
  ::SetCursor(LoadCursorW(nullptr, s.Accepted ? IDC_ARROW : IDC_NO));
}

void DragDone(bool drop, TPoint screen) {
  TDragSession& s = Session();
  // Ending stops the nested call: ReleaseCapture sends WM_CAPTURECHANGED to the drag window, and
  // its procedure calls DragDone again.
  if (!s.Source || s.Ending) return;
  s.Ending = true;
  TControl* source = s.Source;
  TControl* target = s.Target;
  const bool dropped = drop && target && s.Accepted;
  // Cleared before any notice, so the handlers already see Dragging() as false.
  s.Source = nullptr;
  s.Target = nullptr;
  s.Accepted = false;
  if (GetCapture() == s.Window) ReleaseCapture();
  try {
    if (target) {
      TDragRec leave = MakeRec(dmDragLeave, target, source, target, screen);
      Tell(target, leave);
    }
    if (dropped) {
      TDragRec dropRec = MakeRec(dmDragDrop, target, source, target, screen);
      Tell(target, dropRec);
    }
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
  // A separate try, so a failing target handler cannot keep the source from hearing dmEndDrag.
  try {
    TDragRec end = MakeRec(dmEndDrag, source, source, dropped ? target : nullptr, screen);
    Tell(source, end);
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
  s.Ending = false;
}

TPoint ScreenPoint(HWND window, LPARAM lParam) {
  const TPoint client = PointFromLParam(lParam);
  POINT p{client.X, client.Y};
  ClientToScreen(window, &p);
  return {p.x, p.y};
}

LRESULT CALLBACK DragWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    switch (msg) {
      case WM_MOUSEMOVE:
        DragTo(ScreenPoint(window, lParam));
        return 0;
      case WM_LBUTTONUP:
        DragDone(true, ScreenPoint(window, lParam));
        return 0;
      case WM_RBUTTONDOWN:
        DragDone(false, ScreenPoint(window, lParam));
        return 0;
      case WM_CAPTURECHANGED:
      // These messages carry no mouse point, so the current cursor position is used.
      case WM_CANCELMODE: {
        POINT p;
        GetCursorPos(&p);
        DragDone(false, {p.x, p.y});
        return 0;
      }
    }
  } catch (...) {
    Application().HandleException(std::current_exception());
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

// Reuses the window while it exists and registers the class only when the module lacks it. A null
// result makes BeginDrag do nothing.
HWND DragWindow() {
  TDragSession& s = Session();
  if (s.Window && IsWindow(s.Window)) return s.Window;
  static const wchar_t kClassName[] = L"KpDragCapture";
  WNDCLASSW wc{};
  if (!GetClassInfoW(GetModuleHandleW(nullptr), kClassName, &wc)) {
    wc = {};
    wc.lpfnWndProc = DragWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
  }
  // Hidden: it only holds the mouse while a drag runs.
  s.Window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  return s.Window;
}

}  // namespace

void BeginDrag(TControl& source, TPoint ScreenPos) {
  TDragSession& s = Session();
  // A second BeginDrag during a drag is ignored. DragTo runs at once, so the control under the
  // start point hears enter.
  if (s.Source) return;
  HWND window = DragWindow();
  if (!window) return;
  s.Source = &source;
  s.Target = nullptr;
  s.Accepted = false;
  SetCapture(window);
  DragTo(ScreenPos);
}

void CancelDrag() {
  POINT p;
  GetCursorPos(&p);
  DragDone(false, {p.x, p.y});
}

bool Dragging() { return Session().Source != nullptr; }

TControl* DragSource() { return Session().Source; }

HWND DragCaptureWindow() { return Dragging() ? Session().Window : nullptr; }

// A dying target is forgotten without a leave message. A dying source ends the drag with no
// CM_DRAG sent to anyone.
void DragControlDestroying(TControl* control) {
  TDragSession& s = Session();
  if (!s.Source) return;
  if (s.Target == control) {
    s.Target = nullptr;
    s.Accepted = false;
  }
  if (s.Source == control) {
    // The source cannot hear the end any more.
    s.Source = nullptr;
    s.Target = nullptr;
    s.Accepted = false;
    s.Ending = true;
    if (GetCapture() == s.Window) ReleaseCapture();
    s.Ending = false;
  }
}
