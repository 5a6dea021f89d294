#pragma once
// Picture files made by the tests with real encoders (giflib, libpng, GDI+ and GDI; the
// JPEG and JPEG 2000 ones are in CodecFixtures), and small helpers to load and probe them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Stream.h"
#include "tests/platform/pictures/CodecFixtures.h"

namespace fixtures {

// Truecolour with alpha through libpng (the PNG class).
TBytes EncodePng(int width, int height, const TPixelFunction& pixel, const std::function<uint8_t(int, int)>& alpha);
// A 24-bit bitmap of the pixels saved by GDI+ as mimeType ("image/tiff", "image/png").
TBytes EncodeGdiPlus(int width, int height, const TPixelFunction& pixel, const wchar_t* mimeType);
TBytes EncodeBmp(int width, int height, const TPixelFunction& pixel);
// An EMF whose frame is width x height pixels of the screen's reference device: the left
// half filled red, the right half blue.
TBytes MakeEmf(int width, int height);
// A placeable WMF of a box (0, 0)-(unitsWide, unitsHigh) at unitsPerInch: left half
// red, right half blue.
TBytes MakePlaceableWmf(int unitsWide, int unitsHigh, int unitsPerInch);

struct TGifFrameFixture {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Indices;  // Width x Height, rows top-down
  int Delay = 0;                 // hundredths of a second
  int TransparentIndex = -1;
  int Disposal = 0;
  bool Interlaced = false;
  std::vector<TRgb> LocalPalette;  // empty: the global one
  bool ControlExtension = true;
};
// A GIF89a written by giflib's encoder; palettes are padded to a power of two.
TBytes EncodeGif(int width, int height, const std::vector<TRgb>& globalPalette,
                 const std::vector<TGifFrameFixture>& frames);
// A frame of one colour index.
TGifFrameFixture SolidFrame(int left, int top, int width, int height, uint8_t index, int delay = 10, int disposal = 0,
                         int transparentIndex = -1);

std::unique_ptr<TMemoryStream> StreamOf(const TBytes& bytes);
template <class T>
void LoadInto(T& picture, const TBytes& bytes) {
  auto stream = StreamOf(bytes);
  picture.LoadFromStream(*stream);
}

// Colour of a 24- or 32-bit bitmap's pixel.
TRgb PixelOf(const TBitmap& bitmap, int x, int y);
// Colour of a canvas pixel, read under the canvas's lock.
TRgb CanvasPixel(TCanvas& canvas, int x, int y);
TRgb ToRgb(TColor color);
// Each channel within tolerance.
bool Near(const TRgb& a, const TRgb& b, int tolerance);

}  // namespace fixtures
