#pragma once
// Glyphs made in code, paintings of controls into bitmaps and a script for popup menus
// shown for real. Free of the test framework, so the controls demo uses it too.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Controls.h"
#include "platform/graphics/PngImage.h"

// A square-cornered glyph of one colour and one alpha value (palette and RGB images
// ignore the alpha).
std::unique_ptr<TPngImage> MakeGlyph(int width, int height, TColor color, uint8_t alpha = 255,
                                     TPngColorType type = pctRGBAlpha);

// Paints a windowless control over a background of the given colour, in its own size.
std::unique_ptr<TBitmap> PaintGraphic(TControl& control, TColor background);
// Paints a windowed control and its children.
std::unique_ptr<TBitmap> PaintWindowed(TWinControl& control);

// The pixel of a painting as RGB.
inline TColor PixelAt(TBitmap& bitmap, int x, int y) { return bitmap.Canvas().Pixel(x, y); }
// The bounding rectangle of the pixels of a colour within an area (empty when none).
TRect FindColor(TBitmap& bitmap, TColor color, const TRect& area);
TRect FindColor(TBitmap& bitmap, TColor color);
// The bounding rectangle of the pixels within an area that differ from a background
// colour (empty when none).
TRect InkBounds(TBitmap& bitmap, TColor background, const TRect& area);
// Number of pixels in an area that differ from a colour.
int CountOther(TBitmap& bitmap, TColor color, const TRect& area);

// Runs a step once a popup menu is up (from a timer the menu's loop serves), and closes
// a menu that stays up too long.
class TMenuScript {
 public:
  explicit TMenuScript(std::function<void()> step);
  ~TMenuScript();
  TMenuScript(const TMenuScript&) = delete;
  TMenuScript& operator=(const TMenuScript&) = delete;

  // The menu window on screen, or null.
  static HWND MenuWindow();

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  std::function<void()> FStep;
  UINT_PTR FTimer = 0;
  int FTicks = 0;
};
