#pragma once
// Whether a dialog lies on the work area of the monitor it is on, as Windows itself
// reports it: its caption can be taken with the mouse.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Forms.h"

inline RECT WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

inline ::testing::AssertionResult OnWorkArea(TCustomForm& form) {
  const RECT work = WorkAreaOf(form.Handle());
  RECT r{};
  GetWindowRect(form.Handle(), &r);
  if (r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "window (" << r.left << ", " << r.top << ")-(" << r.right << ", "
                                       << r.bottom << ") outside the work area (" << work.left << ", " << work.top
                                       << ")-(" << work.right << ", " << work.bottom << ")";
}

// Where a dialog would open but for the work area: centred on an owner in the screen's
// top left corner (no stored place), or at a stored place above or far off the screen.
struct TOffScreenPlace {
  const char* Name;
  bool Stored;
  int Left, Top;
};
inline const std::vector<TOffScreenPlace>& OffScreenPlaces() {
  static const std::vector<TOffScreenPlace> places = {
      {"centred", false, 0, 0},
      {"stored above", true, 48, -49},
      {"stored far away", true, 40000, -5000},
      {"stored far below", true, -5000, 40000},
  };
  return places;
}
