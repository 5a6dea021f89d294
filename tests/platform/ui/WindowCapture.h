#pragma once
// What a window shows on screen, frame included; keys sent with real key data; the
// keyboard focus given for sure.
#include <windows.h>

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ShortCut.h"

// The window as drawn now (after it has painted whatever was pending).
std::unique_ptr<TBitmap> CaptureWindow(HWND window);

// Saves a picture of the window as a BMP into the folder KP_SCREENSHOTS names (a Windows
// path), when it is set: for a person to look at.
void SaveScreenshot(HWND window, const char16_t* name);
// Width in pixels of the window's caption in the title bar's font, and the width the
// caption buttons take beside it.
int TitleTextWidth(HWND window);
int TitleButtonsWidth();
// The window as the screen shows it now: nothing is drawn again first.
std::unique_ptr<TBitmap> WindowOnScreen(HWND window);
// The screen's pixels in the area as they are now, windows of every thread included.
std::unique_ptr<TBitmap> ScreenArea(const RECT& area);
// Saves the screen's area as a PNG into the folder KP_SCREENSHOTS names (a Windows path),
// when it is set: for a person to look at.
void SaveScreenAreaPng(const RECT& area, const char16_t* name);
// Saves the picture as a PNG of that name into the folder KP_SCREENSHOTS names, when it
// is set.
void SavePngShot(const TBitmap& shot, const char16_t* name);
// Expects the vertical bar of a control without a border to show on the screen already:
// the strip right of its client area holds more than one colour (arrows and a thumb on a
// track) and stays the same when the frame is drawn again.
void ExpectVertBarOnScreen(TWinControl& control);

// Sends a key's down (or up) message with its scan code, the extended-key bit and the
// context bit of Alt, while the keyboard state says the modifiers in Held are down.
// Alt held sends the system-key messages.
void SendKeyDown(HWND window, WORD key, TShiftState held);
void SendKeyUp(HWND window, WORD key, TShiftState held);
// The key data SendKeyDown gives a key.
LPARAM KeyData(WORD key, TShiftState held);

// Brings the control's window to the front and gives the control the focus; true once
// it has it.
bool FocusControl(TWinControl& control);
