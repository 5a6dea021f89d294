#include "platform/ui/WindowHook.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/WinControl.h"

TWindowHook::TWindowHook(TWinControl& control, THandler handler) : FControl(&control), FHandler(std::move(handler)) {
  control.FHooks.push_back(this);
  if (control.HandleAllocated()) Attach(control.Handle());
}

TWindowHook::~TWindowHook() {
  if (FWindow) RemoveWindowSubclass(FWindow, &TWindowHook::SubclassProc, reinterpret_cast<UINT_PTR>(this));
  if (FControl) std::erase(FControl->FHooks, this);
}

void TWindowHook::Attach(HWND window) {
  if (FWindow == window) return;
  if (FWindow) RemoveWindowSubclass(FWindow, &TWindowHook::SubclassProc, reinterpret_cast<UINT_PTR>(this));
  FWindow =
      SetWindowSubclass(window, &TWindowHook::SubclassProc, reinterpret_cast<UINT_PTR>(this), 0) ? window : nullptr;
}

void TWindowHook::ControlDestroying() {
  if (FWindow) RemoveWindowSubclass(FWindow, &TWindowHook::SubclassProc, reinterpret_cast<UINT_PTR>(this));
  FWindow = nullptr;
  FControl = nullptr;
}

LRESULT CALLBACK TWindowHook::SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR) {
  auto* hook = reinterpret_cast<TWindowHook*>(id);
  TMessage message{msg, wParam, lParam, DefSubclassProc(window, msg, wParam, lParam)};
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
