#pragma once
// JPEG files decoded by libjpeg-turbo into plain pixels, at full size with the
// library's default options; CMYK files (Adobe's inverted inks too) become RGB.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/graphics/PixelBuffer.h"

class TStream;

// Raises EInvalidGraphic with libjpeg's message for damaged or truncated data, and
// EOutOfResources when the header gives more than maxPixels pixels (checked before the
// decoder allocates for them). Alpha is 255.
TPixelBuffer DecodeJpeg(std::span<const uint8_t> bytes, int64_t maxPixels = kMaxBitmapPixels);

// The first of the rows a caller gives the decoder, and the distance between rows.
struct TJpegRows {
  uint8_t* First = nullptr;
  ptrdiff_t RowBytes = 0;
};
// As DecodeJpeg, straight into rows of 3 bytes a pixel (blue, green, red) that begin
// makes once the header gave the size (a 24-bit bitmap's own rows, say); the same errors.
void DecodeJpegBgr(std::span<const uint8_t> bytes, const std::function<TJpegRows(int width, int height)>& begin,
                   int64_t maxPixels = kMaxBitmapPixels);
// As above, reading the stream from where it stands in blocks of kJpegStreamBlock
// bytes; a read that fails is a damaged file.
inline constexpr int32_t kJpegStreamBlock = 1 << 20;
void DecodeJpegBgr(TStream& stream, const std::function<TJpegRows(int width, int height)>& begin,
                   int64_t maxPixels = kMaxBitmapPixels);
// As above, at the smallest of the decoder's own reductions (1/2, 1/4, 1/8) whose longer
// side still holds fillEdge pixels: a picture to be shown at most fillEdge pixels wide
// and high loses nothing it would show. begin gets the reduced size.
void DecodeJpegBgrReduced(TStream& stream, int fillEdge,
                          const std::function<TJpegRows(int width, int height)>& begin,
                          int64_t maxPixels = kMaxBitmapPixels);
// The reduction DecodeJpegBgrReduced takes for a picture of the given size: 1, 2, 4 or 8.
int JpegReductionFor(int width, int height, int fillEdge);
