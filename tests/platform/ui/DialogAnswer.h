#pragma once
// Answering a system dialog (colour, font, open) that a test opens modally on its own
// thread.
#include <windows.h>

#include <functional>

// Answers the system dialog of this thread from inside its modal loop, once it shows.
class TDialogAnswer {
 public:
  explicit TDialogAnswer(std::function<bool(HWND dialog)> answer) {
    SAnswer = std::move(answer);
    FTimer = SetTimer(nullptr, 0, 50, &TDialogAnswer::Tick);
  }
  ~TDialogAnswer() {
    KillTimer(nullptr, FTimer);
    SAnswer = nullptr;
  }

 private:
  static BOOL CALLBACK Find(HWND window, LPARAM found) {
    wchar_t name[16];
    if (IsWindowVisible(window) && GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0) {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
    return TRUE;
  }
  // The answer returns False while the dialog is not ready for it; it is tried again.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &TDialogAnswer::Find, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || !SAnswer) return;
    if (SAnswer(dialog)) SAnswer = nullptr;
  }

  static inline std::function<bool(HWND)> SAnswer;
  UINT_PTR FTimer;
};
