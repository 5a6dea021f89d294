#include "platform/ui/WindowHook.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/WinControl.h"

// The hook while it lives. The default handling of a message may free the hook (a form
// that frees itself frees the controls that hook it) and another hook may then take its
// address; the handling keeps the link, which tells whether this hook is still there.
struct TWindowHook::TLink : std::enable_shared_from_this<TLink> {
  explicit TLink(TWindowHook* hook) : Hook(hook) {}
  TWindowHook* Hook;
};

TWindowHook::TWindowHook(TWinControl& control, THandler handler)
    : FControl(&control), FHandler(std::move(handler)), FLink(std::make_shared<TLink>(this)) {
  control.FHooks.push_back(this);
  if (control.HandleAllocated()) Attach(control.Handle());
}

TWindowHook::~TWindowHook() {
  FLink->Hook = nullptr;
  if (FWindow) RemoveWindowSubclass(FWindow, &TWindowHook::SubclassProc, reinterpret_cast<UINT_PTR>(FLink.get()));
  if (FControl) std::erase(FControl->FHooks, this);
}

void TWindowHook::Attach(HWND window) {
  if (FWindow == window) return;
  const auto id = reinterpret_cast<UINT_PTR>(FLink.get());
  if (FWindow) RemoveWindowSubclass(FWindow, &TWindowHook::SubclassProc, id);
  FWindow = SetWindowSubclass(window, &TWindowHook::SubclassProc, id, 0) ? window : nullptr;
}

void TWindowHook::ControlDestroying() {
  if (FWindow) RemoveWindowSubclass(FWindow, &TWindowHook::SubclassProc, reinterpret_cast<UINT_PTR>(FLink.get()));
  FWindow = nullptr;
  FControl = nullptr;
}

LRESULT CALLBACK TWindowHook::SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR) {
  // The subclass is still installed, so its hook and link are alive here.
  const std::shared_ptr<TLink> link = reinterpret_cast<TLink*>(id)->shared_from_this();
  TMessage message{msg, wParam, lParam, DefSubclassProc(window, msg, wParam, lParam)};
  TWindowHook* hook = link->Hook;
  if (!hook) return message.Result;
  if (msg == WM_NCDESTROY) {
    // The window is gone; a new one of the control gets the hook again.
    RemoveWindowSubclass(window, &TWindowHook::SubclassProc, id);
    hook->FWindow = nullptr;
    return message.Result;
  }
  try {
    if (hook->FHandler) hook->FHandler(message);
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
  return message.Result;
}
