/*
 * The decode entry points give the JPEG decoder a callback that, once the image size is known,
 * resizes the target bitmap to 24-bit and returns its first scan line and row stride for the
 * decoder to fill.
 */
#include "platform/pictures/JpegImage.h"

#include "platform/pictures/JpegDecoder.h"

namespace {

// Straight into the bitmap's rows: no second full-size copy.
TJpegRows BitmapRows(TBitmap& bitmap, int width, int height) {
  bitmap.SetSize(0, 0);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width, height);
  return TJpegRows{bitmap.ScanLine(0), bitmap.RowBytes()};
}

}  // namespace

void TJPEGImage::Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) {
  DecodeJpegBgr(bytes, [&bitmap](int width, int height) { return BitmapRows(bitmap, width, height); });
}

void TJPEGImage::DecodeStream(TStream& stream, TBitmap& bitmap) {
  DecodeJpegBgr(stream, [&bitmap](int width, int height) { return BitmapRows(bitmap, width, height); });
}
