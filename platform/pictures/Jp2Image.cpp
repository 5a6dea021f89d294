/*
 * Decodes JPEG 2000 bytes via DecodeJp2 into a 24-bit bitmap.
 */
#include "platform/pictures/Jp2Image.h"

#include "platform/pictures/Jp2Decoder.h"

void TJP2Image::Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) {
  bitmap.LoadFromPixels(DecodeJp2(bytes), pf24bit);
}
