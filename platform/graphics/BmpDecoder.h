#pragma once
// BMP files decoded into plain pixels: every header form (core, info, V2 to V5), 1, 4,
// 8, 16, 24 and 32 bits per pixel, run-length and bit-field data.
#include <cstdint>
#include <span>

#include "platform/graphics/PixelBuffer.h"

struct TBmpImage {
  TPixelBuffer Pixels;
  // As stored in the file. Only 32-bit files carry alpha: the pixel's fourth byte, or
  // what the header's alpha mask selects; all other pixels have alpha 0.
  int BitCount = 0;
};

// file: the whole file from its "BM" on. Raises EInvalidGraphic for anything damaged,
// truncated or larger than the pixel bound; nothing is allocated for a size that the
// data cannot hold.
TBmpImage DecodeBmp(std::span<const uint8_t> file);
