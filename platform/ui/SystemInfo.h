#pragma once
// What the program asks of the system it runs on: the Windows version, whether visual
// styles are in use, and themed drawing of the standard parts.
#include <windows.h>
#include <uxtheme.h>

#include "platform/base/Geometry.h"

struct TWindowsVersion {
  int Major = 0;
  int Minor = 0;
  int Build = 0;
};

// The true version (not the one a compatibility layer reports to old programs).
TWindowsVersion WindowsVersion();
// True when Windows is at least major.minor.
bool CheckWin32Version(int major, int minor);

// Major version of the common-controls library in use (6 with the manifest's request).
int ComCtlMajorVersion();
// Pixels the mouse moves with a button held before that counts as dragging (SM_CXDRAG).
int DragThreshold();
// Visual styles are on and used by this program: themes active and applied to the
// application, and common controls 6 or later.
bool VisualStylesEnabled();

// The theme data of one window class ("TOOLBAR", "SPIN", ...); empty when styles are off.
class TThemeData {
 public:
  TThemeData(HWND window, const wchar_t* classList);
  ~TThemeData();
  TThemeData(const TThemeData&) = delete;
  TThemeData& operator=(const TThemeData&) = delete;

  HTHEME Handle() const { return FTheme; }
  explicit operator bool() const { return FTheme != nullptr; }
  void DrawBackground(HDC dc, int part, int state, const TRect& rect) const;
  // Paints what the parent shows behind the control's rectangle.
  static void DrawParentBackground(HWND window, HDC dc, const TRect* rect);

 private:
  HTHEME FTheme = nullptr;
};
