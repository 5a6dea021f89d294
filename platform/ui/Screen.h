#pragma once
// The screen: its cursor table and the cursor shown over every window, its dots per
// inch, work area and the system's menu and hint fonts.
#include <windows.h>

#include <map>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/graphics/Graphics.h"

using TCursor = int;

inline constexpr TCursor crDefault = 0;  // the control's or window's own choice
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

class TScreen {
 public:
  TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  // The cursor of a number: the system's for the crXXX values, else one installed with
  // SetCursors (the arrow when none is). The table holds shared cursors (LoadCursor,
  // LoadImage with LR_SHARED) and never destroys them.
  HCURSOR Cursors(TCursor index) const;
  void SetCursors(TCursor index, HCURSOR cursor);

  // A cursor over all windows of the program; crDefault lets each control choose.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor value);

  int PixelsPerInch() const;
  int Width() const;
  int Height() const;
  TRect WorkAreaRect() const;
  TRect MonitorWorkAreaRect(TPoint point) const;

  // The system's fonts, read when the screen object is made.
  TFont& MenuFont() { return *FMenuFont; }
  TFont& HintFont() { return *FHintFont; }

 private:
  TCursor FCursor = crDefault;
  std::map<TCursor, HCURSOR> FCursors;
  std::unique_ptr<TFont> FMenuFont;
  std::unique_ptr<TFont> FHintFont;
};

TScreen& Screen();

// The cursor resource `name` of `module` (the executable when null), null when there is
// none. Resource cursors are shared by the system: the screen's table may hold one
// without ever destroying it.
HCURSOR LoadCursorResource(const wchar_t* name, HMODULE module = nullptr);
