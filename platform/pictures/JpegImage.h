#pragma once
// JPEG pictures over libjpeg-turbo (JpegDecoder), decoded once into a 24-bit bitmap.
#include "platform/pictures/RasterImage.h"

class TJPEGImage : public TRasterImage {
 protected:
  // Raises EInvalidGraphic with libjpeg's message for damaged or truncated data.
  void Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) override;
  void DecodeStream(TStream& stream, TBitmap& bitmap) override;
};
