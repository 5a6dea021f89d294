/*
 * Reports the running Windows version, the common-controls version and whether visual styles
 * apply, and wraps one theme handle for themed drawing. Each query asks the system afresh and
 * keeps no state between calls. TThemeData holds a theme only while visual styles are on, so its
 * drawing calls do nothing otherwise.
 */
#include "platform/ui/SystemInfo.h"

#include <shlwapi.h>

#include "platform/graphics/Graphics.h"

namespace {

using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);

}  // namespace

TWindowsVersion WindowsVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // GetVersionEx reports an older version to programs without the newer systems in
  // their manifest; the kernel's own call does not.
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
    auto rtlGetVersion =
        reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (rtlGetVersion && rtlGetVersion(&info) == 0)
      return {static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
              static_cast<int>(info.dwBuildNumber)};
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Failure of both calls yields an all-zero version, so CheckWin32Version then returns false for
  // any major above 0.
  if (!GetVersionExW(&info)) return {};
#pragma GCC diagnostic pop
  return {static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
          static_cast<int>(info.dwBuildNumber)};
}

bool CheckWin32Version(int major, int minor) {
  const TWindowsVersion v = WindowsVersion();
  // Major is compared first and minor only on a tie: 10.0 passes (6, 1) because 10 > 6, while 6.1
  // fails (6, 2) because 1 < 2.
  return v.Major > major || (v.Major == major && v.Minor >= minor);
}

int ComCtlMajorVersion() {
  HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
  // 0 means the library is not loaded in this process.
  if (!comctl) return 0;
  auto getVersion =
      reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
  if (!getVersion) return 4;  // the library before version 4.71 had no DllGetVersion
  DLLVERSIONINFO info{};
  info.cbSize = sizeof(info);
  // A failing DllGetVersion also counts as 0, so VisualStylesEnabled is false.
  if (FAILED(getVersion(&info))) return 0;
  return static_cast<int>(info.dwMajorVersion);
}

int DragThreshold() { return GetSystemMetrics(SM_CXDRAG); }

// Short-circuits left to right, so the library version is read only when themes are active and
// applied to the application.
bool VisualStylesEnabled() { return IsThemeActive() && IsAppThemed() && ComCtlMajorVersion() >= 6; }

TThemeData::TThemeData(HWND window, const wchar_t* classList) {
  // With styles off, FTheme stays null. Every draw then returns at once and operator bool is
  // false.
  if (VisualStylesEnabled()) FTheme = OpenThemeData(window, classList);
}

TThemeData::~TThemeData() {
  if (FTheme) CloseThemeData(FTheme);
}

void TThemeData::DrawBackground(HDC dc, int part, int state, const TRect& rect) const {
  if (!FTheme) return;
  RECT r = ToRECT(rect);
  DrawThemeBackground(FTheme, dc, part, state, &r, nullptr);
}

void TThemeData::DrawParentBackground(HWND window, HDC dc, const TRect* rect) {
  // A null rect hands the system a null rectangle instead of converting one.
  if (!rect) {
    DrawThemeParentBackground(window, dc, nullptr);
    return;
  }
  RECT r = ToRECT(*rect);
  DrawThemeParentBackground(window, dc, &r);
}
