#pragma once
// Runs a script once the next modal dialog's loop is running: a thread timer fires only
// from a message loop, and the only one running then is the dialog's.
#include <windows.h>

#include <functional>
#include <utility>

namespace modal_script {

inline std::function<void()>& Pending() {
  static std::function<void()> script;
  return script;
}

inline void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto script = std::move(Pending());
  Pending() = nullptr;
  if (script) script();
}

}  // namespace modal_script

inline void RunInNextModalLoop(std::function<void()> script) {
  modal_script::Pending() = std::move(script);
  SetTimer(nullptr, 0, 1, modal_script::Fire);
}
