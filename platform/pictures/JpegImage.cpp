#include "platform/pictures/JpegImage.h"

#include "platform/pictures/JpegDecoder.h"

void TJPEGImage::Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) {
  bitmap.LoadFromPixels(DecodeJpeg(bytes), pf24bit);
}
