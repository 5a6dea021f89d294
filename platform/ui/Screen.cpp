/*
 * Maps cursor numbers to cursor handles, first from the table filled by SetCursors and then from
 * the system's named cursors, and keeps the program-wide cursor. Screen() hands out one TScreen,
 * built on first use; its constructor copies the system's non-client menu and status fonts into
 * the menu and hint fonts. Dots per inch, screen size and work areas are read fresh from the
 * system on each call.
 */
#include "platform/ui/Screen.h"

namespace {

// Null for numbers with no system cursor. crHSplit and crVSplit reuse the two-way sizing arrows of
// crSizeWE and crSizeNS.
LPCWSTR SystemCursorName(TCursor index) {
  switch (index) {
    case crArrow:
      return IDC_ARROW;
    case crCross:
      return IDC_CROSS;
    case crIBeam:
      return IDC_IBEAM;
    case crSizeNESW:
      return IDC_SIZENESW;
    case crSizeNS:
      return IDC_SIZENS;
    case crSizeNWSE:
      return IDC_SIZENWSE;
    case crSizeWE:
      return IDC_SIZEWE;
    case crUpArrow:
      return IDC_UPARROW;
    case crHourGlass:
      return IDC_WAIT;
    case crHSplit:
      return IDC_SIZEWE;
    case crVSplit:
      return IDC_SIZENS;
    case crNo:
      return IDC_NO;
    case crAppStart:
      return IDC_APPSTARTING;
    case crHelp:
      return IDC_HELP;
    case crHandPoint:
      return IDC_HAND;
    case crSizeAll:
      return IDC_SIZEALL;
    default:
      return nullptr;
  }
}

// The struct is zero-filled first, so a failed query leaves empty face names, which the
// constructor tests before assigning.
NONCLIENTMETRICSW NonClientMetrics() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  return metrics;
}

}  // namespace

TScreen::TScreen() : FMenuFont(std::make_unique<TFont>()), FHintFont(std::make_unique<TFont>()) {
  NONCLIENTMETRICSW metrics = NonClientMetrics();
  if (metrics.lfMenuFont.lfFaceName[0]) FMenuFont->Assign(metrics.lfMenuFont);
  if (metrics.lfStatusFont.lfFaceName[0]) FHintFont->Assign(metrics.lfStatusFont);
  FHintFont->SetColor(clInfoText);
}

HCURSOR TScreen::Cursors(TCursor index) const {
  if (index == crNone) return nullptr;
  auto it = FCursors.find(index);
  // An entry set to null falls through to the system cursor, so SetCursors(index, nullptr) takes
  // an installed cursor out of effect.
  if (it != FCursors.end() && it->second) return it->second;
  LPCWSTR name = SystemCursorName(index);
  // A number with neither an installed nor a system cursor gets the arrow, e.g. Cursors(5) before
  // any SetCursors(5, ...).
  return LoadCursorW(nullptr, name ? name : IDC_ARROW);
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor) { FCursors[index] = cursor; }

void TScreen::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  if (value != crDefault) {
    ::SetCursor(Cursors(value));
    return;
  }
  // Let the window under the mouse choose again.
  POINT p;
  // For crDefault nothing is set directly; a WM_SETCURSOR is sent to the window under the mouse,
  // and only when that window belongs to the calling thread.
  if (!GetCursorPos(&p)) return;
  HWND window = WindowFromPoint(p);
  if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

int TScreen::PixelsPerInch() const {
  HDC dc = GetDC(nullptr);
  // Only the vertical LOGPIXELSY of the screen DC is read, and it stands for both axes.
  int result = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return result;
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }

int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() const {
  RECT r;
  // Falls back to the whole primary screen when the query fails.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return {0, 0, Width(), Height()};
  return ToTRect(r);
}

TRect TScreen::MonitorWorkAreaRect(TPoint point) const {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = MonitorFromPoint(POINT{point.X, point.Y}, MONITOR_DEFAULTTONEAREST);
  // MONITOR_DEFAULTTONEAREST maps a point off every monitor to the closest one; if the monitor
  // info still fails, the primary work area is used.
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return WorkAreaRect();
  return ToTRect(info.rcWork);
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

HCURSOR LoadCursorResource(const wchar_t* name, HMODULE module) {
  return LoadCursorW(module ? module : GetModuleHandleW(nullptr), name);
}
