#pragma once
// JPEG 2000 pictures (JP2 files) over OpenJPEG (Jp2Decoder), decoded once into a 24-bit
// bitmap.
#include "platform/pictures/RasterImage.h"

class TJP2Image : public TRasterImage {
 protected:
  // Raises EInvalidGraphic with OpenJPEG's message for damaged or truncated data.
  void Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) override;
};
