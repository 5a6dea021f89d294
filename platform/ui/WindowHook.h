#pragma once
// A hook on another control's window: it sees every message of that window after the
// window's own procedure has handled it. Built on SetWindowSubclass, so hooks on one
// window can be removed in any order; it follows the window when it is made anew.
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/base/Exception.h"
#include "platform/ui/Messages.h"

class TWinControl;

// Raised by a control that hooks its owner when the owner is not a windowed control.
KP_DECLARE_EXCEPTION(EInvalidCast, Exception)

class TWindowHook {
 public:
  // Handler gets each message with the result the window's procedure gave; it may change
  // the result.
  using THandler = std::function<void(TMessage& Message)>;

  TWindowHook(TWinControl& control, THandler handler);
  TWindowHook(const TWindowHook&) = delete;
  TWindowHook& operator=(const TWindowHook&) = delete;
  ~TWindowHook();

  TWinControl* Control() const { return FControl; }

 private:
  friend class TWinControl;
  struct TLink;

  static LRESULT CALLBACK SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);
  // Called by the control when its window was made, or when the control goes.
  void Attach(HWND window);
  void ControlDestroying();

  TWinControl* FControl;
  THandler FHandler;
  // What the window's subclass refers to; it outlives the hook while a message of the
  // window is being handled.
  std::shared_ptr<TLink> FLink;
  HWND FWindow = nullptr;
};
