#pragma once
// JPEG and JPEG 2000 files made by the tests with the real encoders (libjpeg-turbo,
// OpenJPEG); portable, so the decoders' tests run natively too.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/PixelBuffer.h"

namespace fixtures {

using TBytes = std::vector<uint8_t>;

struct TRgb {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};
using TPixelFunction = std::function<TRgb(int x, int y)>;

// Four quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
TRgb Quadrants(int x, int y, int width, int height);
inline constexpr TRgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// The colour of a decoded pixel (BGRA in the buffer).
inline TRgb RgbAt(const TPixelBuffer& pixels, int x, int y) {
  const uint8_t* p = pixels.ScanLine(y) + 4 * x;
  return TRgb{p[2], p[1], p[0]};
}

enum class TJpegKind { Colour, Grey, Progressive, Cmyk };
// How the file is laid out beyond its kind: progressive (any kind), one full scan per
// component (a sequential file the decoder must still buffer whole), and the first
// component's sampling factors (0: the encoder's own, 2 x 2 for colour).
struct TJpegLayout {
  bool Progressive = false;
  bool ScanPerComponent = false;
  int LumaH = 0, LumaV = 0;
};
TBytes EncodeJpeg(int width, int height, const TPixelFunction& pixel, TJpegKind kind = TJpegKind::Colour,
                  const TJpegLayout& layout = {});
// Lossless; one component gives a grey file (from the red channel). Green and blue are
// sampled every chromaStep pixels in both directions.
TBytes EncodeJp2(int width, int height, const TPixelFunction& pixel, int components = 3, int chromaStep = 1);

}  // namespace fixtures
