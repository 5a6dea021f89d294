/*
 * Helpers for control tests that build solid-colour PNG glyphs, paint controls into 32-bit bitmaps
 * and measure the bounds or counts of pixels in those bitmaps. TMenuScript keeps itself in one
 * static slot that a thread timer's callback reads, and it runs its stored step once a popup menu
 * window is visible. Only one script can be active at a time, because the constructor overwrites
 * the slot and the destructor clears it.
 */
#include "tests/controls/ControlsTestSupport.h"

#include <algorithm>
#include <utility>

std::unique_ptr<TPngImage> MakeGlyph(int width, int height, TColor color, uint8_t alpha, TPngColorType type) {
  auto png = std::make_unique<TPngImage>();
  png->CreateBlank(type, 8, width, height);
  const TColor rgb = ColorToRGB(color);
  // A one-entry palette holds the colour, so index 0, written to every pixel below, selects it.
  if (type == pctPalette) png->SetPalette({{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)}});
  for (int y = 0; y < height; ++y) {
    uint8_t* row = png->Scanline(y);
    for (int x = 0; x < width; ++x) {
      // RGB rows store blue, green and red in that order, three bytes per pixel; alpha lives in a
      // separate scanline.
      if (type == pctRGB || type == pctRGBAlpha) {
        row[3 * x] = GetBValue(rgb);
        row[3 * x + 1] = GetGValue(rgb);
        row[3 * x + 2] = GetRValue(rgb);
      } else {
        // Grey images take the red channel as their grey level.
        row[x] = type == pctPalette ? 0 : GetRValue(rgb);
      }
    }
    // Alpha is written only when the image type carries it, so the alpha argument does nothing for
    // other types.
    if (png->HasAlpha()) {
      uint8_t* a = png->AlphaScanline(y);
      for (int x = 0; x < width; ++x) a[x] = alpha;
    }
  }
  return png;
}

std::unique_ptr<TBitmap> PaintGraphic(TControl& control, TColor background) {
  auto bitmap = std::make_unique<TBitmap>(control.Width(), control.Height(), pf32bit);
  bitmap->Canvas().Brush().SetColor(background);
  bitmap->Canvas().FillRect(Rect(0, 0, control.Width(), control.Height()));
  // The bitmap's device context goes in wParam, so the control paints at the origin over the
  // background filled just above.
  control.Perform(WM_PAINT, reinterpret_cast<WPARAM>(bitmap->Canvas().Handle()));
  return bitmap;
}

std::unique_ptr<TBitmap> PaintWindowed(TWinControl& control) {
  auto bitmap = std::make_unique<TBitmap>(control.ClientWidth(), control.ClientHeight(), pf32bit);
  control.PaintTo(bitmap->Canvas().Handle(), 0, 0);
  return bitmap;
}

namespace {

// The bounding rectangle of the pixels within an area whose colour passes a test.
template <class TTest>
TRect BoundsOf(TBitmap& bitmap, const TRect& area, TTest test) {
  // When no pixel passes, the all-zero rectangle is returned as an empty result.
  TRect found{};
  bool any = false;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      if (!test(PixelAt(bitmap, x, y))) continue;
      // The first match seeds a 1x1 rectangle that min and max then grow; for example, matches at
      // (2,3) and (5,1) give Left 2, Top 1, Right 6, Bottom 4.
      if (!any) {
        found = Rect(x, y, x + 1, y + 1);
        any = true;
      }
      found.Left = std::min(found.Left, x);
      found.Top = std::min(found.Top, y);
      found.Right = std::max(found.Right, x + 1);
      found.Bottom = std::max(found.Bottom, y + 1);
    }
  return found;
}

}  // namespace

TRect FindColor(TBitmap& bitmap, TColor color, const TRect& area) {
  return BoundsOf(bitmap, area, [color](TColor c) { return c == color; });
}

TRect InkBounds(TBitmap& bitmap, TColor background, const TRect& area) {
  return BoundsOf(bitmap, area, [background](TColor c) { return c != background; });
}

TRect FindColor(TBitmap& bitmap, TColor color) {
  return FindColor(bitmap, color, Rect(0, 0, bitmap.Width(), bitmap.Height()));
}

int CountOther(TBitmap& bitmap, TColor color, const TRect& area) {
  int count = 0;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) count += PixelAt(bitmap, x, y) != color;
  return count;
}

// ---------------------------------------------------------------------------

namespace {

// The timer callback receives no user pointer, so it finds the active script through this static.
TMenuScript*& CurrentScript() {
  static TMenuScript* current = nullptr;
  return current;
}

}  // namespace

TMenuScript::TMenuScript(std::function<void()> step) : FStep(std::move(step)) {
  CurrentScript() = this;
  // A thread timer with no window fires every 30 ms whenever a message loop dispatches, including
  // the popup menu's own modal loop.
  FTimer = SetTimer(nullptr, 0, 30, Tick);
}

TMenuScript::~TMenuScript() {
  KillTimer(nullptr, FTimer);
  CurrentScript() = nullptr;
}

HWND TMenuScript::MenuWindow() {
  // "#32768" is the window class of popup menus.
  HWND window = FindWindowW(L"#32768", nullptr);
  return window && IsWindowVisible(window) ? window : nullptr;
}

void CALLBACK TMenuScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
  TMenuScript* self = CurrentScript();
  if (!self || !MenuWindow()) return;
  // With the timer at 30 ms, more than 100 ticks with the menu still up is roughly three seconds.
  if (++self->FTicks > 100) EndMenu();  // a script that went wrong must not hang the run
  // The step is taken out and cleared before it is called, so it runs at most once, even if Tick
  // fires again while it is running.
  auto step = std::move(self->FStep);
  self->FStep = nullptr;
  if (step) step();
}
