#pragma once
// Picture files made by the tests with real encoders (giflib, libpng, GDI+ and GDI; the
// JPEG and JPEG 2000 ones are in CodecFixtures), and small helpers to load and probe them.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/AnimationClock.h"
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
// The four quadrants (red, green, blue, white) as a one-frame GIF.
TBytes QuadrantGif(int width, int height);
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

// An animation clock whose time moves only when the test says so.
class TTestClock : public TAnimationClock {
 public:
  int64_t NowMs() override { return FNow; }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t,
                 const std::function<bool()>& woken) override {
    ++FWaits;
    wake.wait_for(lock, std::chrono::milliseconds(1), woken);
  }
  void Advance(int64_t ms) { FNow += ms; }
  // Returns once the painter has read the present time and gone back to waiting, so
  // whatever was due by now has been done. The next wait may follow a reading taken
  // before the call; the one after it cannot. waitFor polls a condition until it holds
  // or its time bound passes, serving what the painter needs meanwhile.
  bool Settle(const std::function<bool(const std::function<bool()>&)>& waitFor) {
    const int64_t waits = FWaits;
    return waitFor([&] { return FWaits >= waits + 2; });
  }

 private:
  std::atomic<int64_t> FNow = 1000;
  std::atomic<int64_t> FWaits = 0;
};

}  // namespace fixtures
