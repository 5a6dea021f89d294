#include "platform/pictures/JpegImage.h"

#include "platform/pictures/JpegDecoder.h"

void TJPEGImage::Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) {
  // Straight into the bitmap's rows: no second full-size copy.
  DecodeJpegBgr(bytes, [&bitmap](int width, int height) {
    bitmap.SetSize(0, 0);
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    return TJpegRows{bitmap.ScanLine(0), bitmap.RowBytes()};
  });
}
