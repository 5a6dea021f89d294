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
