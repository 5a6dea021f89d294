#pragma once
// Whether a dialog lies on the work area of the monitor it is on, as Windows itself
// reports it: its caption can be taken with the mouse.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "app/formats/IniValues.h"
#include "app/settings/IniStore.h"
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

// Stores the place in the dialog's section of the settings file, or none for a place
// that is not stored.
inline void StorePlace(const String& file, const char16_t* section, const TOffScreenPlace& place) {
  UpdateIniFile(file, [&](TIniFile& ini) {
    ini.EraseSection(section);
    if (!place.Stored) return;
    IniWriteInteger(ini, section, u"Left", place.Left);
    IniWriteInteger(ini, section, u"Top", place.Top);
  });
}

// Whether the place the dialog saved lies within the work area's left and top edges.
inline ::testing::AssertionResult SavedOnWorkArea(const String& file, const char16_t* section, const RECT& work) {
  const TIniFile ini = ReadIniFileAgain(file);
  const int left = IniReadInteger(ini, section, u"Left", INT_MIN);
  const int top = IniReadInteger(ini, section, u"Top", INT_MIN);
  if (left >= work.left && top >= work.top) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "saved (" << left << ", " << top << ") outside the work area from ("
                                       << work.left << ", " << work.top << ")";
}
