#pragma once
// Decoded pixels in plain memory, so that decoders run and are tested without a
// device context: 32 bits a pixel in the DIB's byte order (B, G, R, A), rows top-down.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/GraphicErrors.h"

// The largest picture made (2^29 pixels: a 20000 x 20000 photo fits): more pixels than
// this raise EOutOfResources with kSImageTooLarge.
inline constexpr int64_t kMaxBitmapPixels = int64_t(1) << 29;
inline constexpr char16_t kSImageTooLarge[] = u"The image is too large (more than 536870912 pixels)";

struct TPixelBuffer {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Bytes;  // Width x Height x 4

  // Raises EInvalidGraphic for a side of 0 or less, EOutOfResources beyond the bound.
  void SetSize(int width, int height) {
    if (width <= 0 || height <= 0) throw EInvalidGraphic(kSInvalidImage);
    if (int64_t{width} * height > kMaxBitmapPixels) throw EOutOfResources(kSImageTooLarge);
    Width = width;
    Height = height;
    Bytes.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  }
  uint8_t* ScanLine(int y) { return Bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(Width) * 4; }
  const uint8_t* ScanLine(int y) const {
    return Bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(Width) * 4;
  }
};
