/*
 * A hidden message-only window made in the constructor carries the application-level messages:
 * worker wake-ups, CM_APPKEYDOWN shortcut queries and CM_APPSYSCOMMAND forwarding. Hooks see each
 * of these before the window handles it. The loop takes one message at a time, stops on WM_QUIT,
 * ends hints on key and button presses, and offers key messages to their control as CN_ messages
 * before translating and dispatching them. When the queue is empty, Idle runs queued synchronous
 * calls or waits. Errors from the window procedure, from key handling and from the background sink
 * all end in HandleException.
 */
#include "platform/ui/Application.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/ui/Controls.h"
#include "platform/ui/CustomControl.h"
#include "platform/base/Exception.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Hints.h"
#include "platform/ui/Thread.h"
#include "platform/ui/WinControl.h"
#include "platform/base/BackgroundError.h"
#include "platform/base/Win32Str.h"

namespace {

const wchar_t kWindowClass[] = L"KolaPeek2.Application";
// Posted by workers that left a synchronous call for the GUI thread.
constexpr UINT CM_WAKE = WM_APP + 0x3F00;

bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

bool EndsHint(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
  SetMainThread();
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &TApplication::WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  // HWND_MESSAGE makes a window that is never shown and only receives messages. Messages sent
  // during creation arrive before GWLP_USERDATA is set and go to DefWindowProcW.
  FHandle = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
  if (!FHandle) throw EOutOfResources(SysErrorMessage(GetLastError()));
  SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  HWND window = FHandle;
  SetWakeMainThread([window] { PostMessageW(window, CM_WAKE, 0, 0); });
  SetBackgroundErrorSink(
      [](std::exception_ptr error) { TThread::Queue([error] { Application().HandleException(error); }); });
  FHints = std::make_unique<THintController>(*this);
}

TApplication::~TApplication() {
  // Components are destroyed before FHints is reset, so ControlDestroying calls made while they go
  // still reach the hint controller.
  DestroyComponents();
  FHints.reset();
  // The sinks are cleared before the window is destroyed, so no later wake-up or background error
  // targets it.
  SetBackgroundErrorSink(nullptr);
  SetWakeMainThread(nullptr);
  if (FHandle) DestroyWindow(FHandle);
}

void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

// Only posts the quit: FTerminated is set when the loop takes WM_QUIT, after the messages queued
// ahead of it.
void TApplication::Terminate() { PostQuitMessage(0); }

bool TApplication::ProcessMessage(MSG& msg) {
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  if (EndsHint(msg.message)) CancelHint();
  bool handled = false;
  if (IsKeyMessage(msg.message)) {
    // The control of the key sees it first in its CN_ form (shortcuts, dialog keys).
    try {
      TWinControl* target = nullptr;
      // While the mouse is captured, keys go to the capturing control; otherwise the walk goes up
      // the parents to the first window with a known control.
      if (HWND capture = GetCapture()) {
        target = FindControl(capture);
      } else {
        for (HWND w = msg.hwnd; w && !target; w = GetParent(w)) target = FindControl(w);
      }
      // A nonzero result consumes the key, so it is neither translated, which would make WM_CHAR,
      // nor dispatched.
      if (target) handled = target->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
    } catch (...) {
      HandleException(std::current_exception());
      // A key whose handling raised is treated as consumed.
      handled = true;
    }
  }
  if (!handled) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle();
}

void TApplication::ProcessMessages() {
  MSG msg;
  // ProcessMessage also returns true on WM_QUIT, so this loop runs on until the queue is empty and
  // leaves FTerminated set.
  while (ProcessMessage(msg)) {
  }
}

void TApplication::Idle() {
  FreeDeviceContexts();
  // A true result skips the wait, so the loop looks at the queue again at once.
  if (CheckSynchronize()) return;
  // Workers waiting on a synchronous call end this wait by posting CM_WAKE.
  if (!FTerminated) WaitMessage();
}

String TApplication::ExceptionMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return FromUtf8(e.what());
  } catch (...) {
  }
  return u"Unknown error";
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
  if (!error) return;
  try {
    if (OnException) {
      // OnException replaces the default entirely; the hint is then not cancelled.
      OnException(error);
      return;
    }
    CancelHint();
    String message = ExceptionMessage(error);
    String title = FTitle.empty() ? String(u"Error") : FTitle;
    // The box is owned by the main form when it has a window, and unowned otherwise.
    HWND owner = FMainForm && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr;
    MessageBoxW(owner, W(message), W(title), MB_OK | MB_ICONERROR);
  } catch (...) {
    // Nothing is left to report an error of the error handling to.
  }
}

int TApplication::HookMainWindow(TMainWindowHook hook) {
  // Ids start at 1 and are never reused, so unhooking with a stale id removes nothing.
  FHooks.emplace_back(++FNextHookId, std::move(hook));
  return FNextHookId;
}

void TApplication::UnhookMainWindow(int id) {
  std::erase_if(FHooks, [id](const auto& entry) { return entry.first == id; });
}

bool TApplication::IsShortCut(const MSG& key) {
  if (ShortCutHandler && ShortCutHandler(key)) return true;
  return FMainForm && FMainForm->HandleAllocated() && IsWindowEnabled(FMainForm->Handle()) &&
         FMainForm->IsShortCut(key);
}

void TApplication::SetMouseControl(TControl* control) {
  if (control == FMouseControl) return;
  TControl* previous = FMouseControl;
  FMouseControl = control;
  // Leave goes to the old control before enter goes to the new one.
  if (previous) previous->Perform(CM_MOUSELEAVE);
  // A leave handler may have moved the mouse control on already.
  if (control && FMouseControl == control) control->Perform(CM_MOUSEENTER);
}

void TApplication::CancelHint() {
  if (FHints) FHints->CancelHint();
}

void TApplication::ControlDestroying(TControl* control) {
  if (FMouseControl == control) FMouseControl = nullptr;
  if (FHints) FHints->ControlDestroying(control);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TApplication*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, msg, wParam, lParam);
  TMessage message{msg, wParam, lParam, 0};
  try {
    self->WndProc(message);
  } catch (...) {
    self->HandleException(std::current_exception());
  }
  // If WndProc raised before setting it, the result stays 0.
  return message.Result;
}

void TApplication::WndProc(TMessage& Message) {
  // A hook may remove itself (or others) while it runs.
  std::vector<std::pair<int, TMainWindowHook>> hooks = FHooks;
  for (auto& hook : hooks) {
    if (hook.second && hook.second(Message)) return;
  }
  switch (Message.Msg) {
    case CM_WAKE:
      CheckSynchronize();
      return;
    case CM_APPKEYDOWN: {
      const MSG key{FHandle, WM_KEYDOWN, Message.WParam, Message.LParam, 0, {0, 0}};
      // 1 tells the sender that the key was taken as a shortcut, 0 that it was not.
      Message.Result = IsShortCut(key);
      return;
    }
    case CM_APPSYSCOMMAND:
      // Without a usable main form the result stays 0.
      if (FMainForm && FMainForm->HandleAllocated() && IsWindowEnabled(FMainForm->Handle())) {
        SendMessageW(FMainForm->Handle(), WM_SYSCOMMAND, Message.WParam, Message.LParam);
        Message.Result = 1;
      }
      return;
  }
  Message.Result = DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

TApplication& Application() {
  // Built by the first call; the constructor then marks the calling thread as the main thread.
  static TApplication application;
  return application;
}
