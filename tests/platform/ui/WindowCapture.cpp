/*
 * Helpers for GUI tests that read a window's or a screen area's pixels, send key messages with
 * realistic key data, force the keyboard focus and save pictures for a person to look at. Window
 * captures copy from the window's DC, frame included, either after forcing pending painting or as
 * the screen shows it now. Key messages go out synchronously while the thread's keyboard state is
 * briefly overwritten with the wanted modifiers, then restored. Pictures are written only when the
 * KP_SCREENSHOTS environment variable names a folder.
 */
#include "tests/platform/ui/WindowCapture.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/base/Stream.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/PngImage.h"
#include "tests/platform/ui/GuiTest.h"

std::unique_ptr<TBitmap> CaptureWindow(HWND window) {
  // RDW_UPDATENOW sends the pending paint messages before returning, so the copy that follows
  // shows the finished drawing of the frame and all children.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return WindowOnScreen(window);
}

std::unique_ptr<TBitmap> WindowOnScreen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  // The size comes from the window rectangle and GetWindowDC's origin is the window's top-left
  // corner, so copying from 0,0 covers the frame as well as the client area.
  auto bitmap = std::make_unique<TBitmap>(r.right - r.left, r.bottom - r.top, pf32bit);
  HDC dc = GetWindowDC(window);
  BitBlt(bitmap->Canvas().Handle(), 0, 0, r.right - r.left, r.bottom - r.top, dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  return bitmap;
}

void ExpectVertBarOnScreen(TWinControl& control) {
  const auto shown = WindowOnScreen(control.Handle());
  RedrawWindow(control.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  const auto redrawn = WindowOnScreen(control.Handle());
  // Only for a control without a border does the client width equal the bar's left edge in window
  // coordinates; with client width 200 and window width 217 the strip covers x 200 to 216.
  const TRect strip = Rect(control.ClientWidth(), 0, redrawn->Width(), control.ClientHeight());
  ASSERT_GT(strip.Width(), 0);
  int differing = 0;
  std::vector<TColor> colours;
  for (int y = strip.Top; y < strip.Bottom; ++y)
    for (int x = strip.Left; x < strip.Right; ++x) {
      const TColor p = redrawn->Canvas().Pixel(x, y);
      differing += shown->Canvas().Pixel(x, y) != p;
      if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
    }
  // Two or more colours rule out a blank strip, and zero differing pixels show the bar was already
  // on screen before the frame was redrawn.
  EXPECT_GE(colours.size(), 2u);
  EXPECT_EQ(differing, 0);
}

namespace {

bool IsExtended(WORD key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
  }
  return false;
}

void SendKeyMessage(HWND window, WORD key, TShiftState held, bool down) {
  BYTE state[256];
  GetKeyboardState(state);
  BYTE saved[256];
  std::copy(std::begin(state), std::end(state), saved);
  // The high bit 0x80 marks a key as down, so the handler's keyboard-state queries see exactly the
  // modifiers in held; SendMessageW is synchronous, so restoring the saved state afterwards limits
  // the change to this one message.
  state[VK_SHIFT] = (held & ssShift) ? 0x80 : 0;
  state[VK_CONTROL] = (held & ssCtrl) ? 0x80 : 0;
  state[VK_MENU] = (held & ssAlt) ? 0x80 : 0;
  SetKeyboardState(state);
  const bool alt = held & ssAlt;
  LPARAM data = KeyData(key, held);
  // Key-up messages carry bit 30 (key was down) and bit 31 (being released) set, as real WM_KEYUP
  // data does.
  if (!down) data |= LPARAM(3) << 30;
  SendMessageW(window, down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP), key, data);
  SetKeyboardState(saved);
}

}  // namespace

LPARAM KeyData(WORD key, TShiftState held) {
  // Repeat count 1 in the low word and the scan code in bits 16 to 23; bit 24 marks the navigation
  // and Windows keys, so VK_LEFT gets it and a letter does not.
  LPARAM data = 1 | (LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
  if (IsExtended(key)) data |= LPARAM(1) << 24;
  if (held & ssAlt) data |= LPARAM(1) << 29;
  return data;
}

void SendKeyDown(HWND window, WORD key, TShiftState held) { SendKeyMessage(window, key, held, true); }

void SendKeyUp(HWND window, WORD key, TShiftState held) { SendKeyMessage(window, key, held, false); }

bool FocusControl(TWinControl& control) {
  HWND window = control.Handle();
  HWND root = GetAncestor(window, GA_ROOT);
  SetForegroundWindow(root);
  SetActiveWindow(root);
  control.SetFocus();
  return PumpUntil([&] {
    // Focus may not stick until activation has been handled, so each pass sets it again until
    // GetFocus reports the window.
    if (GetFocus() != window) ::SetFocus(window);
    return GetFocus() == window;
  });
}

void SaveScreenshot(HWND window, const char16_t* name) {
  const char* folder = std::getenv("KP_SCREENSHOTS");
  if (!folder) return;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  std::unique_ptr<TBitmap> shot = CaptureWindow(window);
  if (!shot) return;
  TMemoryStream stream;
  shot->SaveToStream(stream);
  String path;
  // Each byte of the variable is widened on its own, which gives the right path only for
  // single-byte characters.
  for (const char* p = folder; *p; ++p) path += char16_t(static_cast<unsigned char>(*p));
  path += u"\\" + String(name);
  HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // Unlike SavePngShot, a file that cannot be created is skipped without a failure.
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, stream.Memory(), static_cast<DWORD>(stream.Size()), &written, nullptr);
  CloseHandle(file);
}

int TitleTextWidth(HWND window) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  wchar_t caption[512] = {};
  // Returns the length without the terminator; captions beyond 511 characters are cut.
  const int length = GetWindowTextW(window, caption, 512);
  HDC dc = GetDC(window);
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, caption, length, &size);
  // The old font is put back before deleting the created one and releasing the DC, so no GDI
  // object is left selected or leaked.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(window, dc);
  return size.cx;
}

int TitleButtonsWidth() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  // Two caption-button widths: with iCaptionWidth 36 the result is 72.
  return 2 * metrics.iCaptionWidth;
}

std::unique_ptr<TBitmap> ScreenArea(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  HDC screen = GetDC(nullptr);
  // The screen DC copies whatever is shown in the area, other windows included, with the area in
  // screen coordinates.
  BitBlt(bitmap->Canvas().Handle(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

void SavePngShot(const TBitmap& shot, const char16_t* name) {
  const char* folder = std::getenv("KP_SCREENSHOTS");
  if (!folder) return;
  TPngImage png;
  png.Assign(shot);
  TMemoryStream stream;
  png.SaveToStream(stream);
  String path;
  for (const char* p = folder; *p; ++p) path += char16_t(static_cast<unsigned char>(*p));
  path += u"\\" + String(name);
  HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // A gtest assertion in a void function returns from it on failure, so nothing is written to an
  // invalid handle.
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << ToUtf8(path);
  DWORD written = 0;
  WriteFile(file, stream.Memory(), static_cast<DWORD>(stream.Size()), &written, nullptr);
  CloseHandle(file);
  EXPECT_EQ(written, static_cast<DWORD>(stream.Size()));
}

void SaveScreenAreaPng(const RECT& area, const char16_t* name) {
  if (!std::getenv("KP_SCREENSHOTS")) return;
  // Handling pending messages first lets windows finish painting before the screen is copied.
  Pump();
  SavePngShot(*ScreenArea(area), name);
}
