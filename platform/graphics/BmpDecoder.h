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

// The header facts of a BMP file, checked: every field DecodeBmp accepts, and pixel
// data that holds all rows (run-length data: at least what its runs could fill).
struct TBmpLayout {
  uint32_t HeaderSize = 0;
  uint32_t BitsOffset = 0;
  int Width = 0;
  int Height = 0;  // rows; the file's sign is in TopDown
  bool TopDown = false;
  uint32_t BitCount = 0;
  uint32_t Compression = 0;
  uint32_t ColorsUsed = 0;
  uint64_t Stride = 0;  // bytes a stored row
  // 32 bits a pixel whose header declares alpha: bit fields with an alpha mask (a header
  // of 56 bytes or more), or plain pixels under a V4 or V5 header.
  bool HasAlpha = false;

  bool Core() const { return HeaderSize == 12; }
  bool Rle() const;
  // Uncompressed 24 or 32 bits a pixel: rows already in a DIB section's byte order.
  bool IsPlainRgb() const;
  // Row y counted from the top, in the file (not for run-length data).
  const uint8_t* Row(std::span<const uint8_t> file, int y) const;
};

// Raises EInvalidGraphic as DecodeBmp does for a header or size it refuses.
TBmpLayout ReadBmpLayout(std::span<const uint8_t> file);

// file: the whole file from its "BM" on. Raises EInvalidGraphic for anything damaged,
// truncated or larger than the pixel bound; nothing is allocated for a size that the
// data cannot hold.
TBmpImage DecodeBmp(std::span<const uint8_t> file);
