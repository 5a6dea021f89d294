#pragma once
// JPEG 2000 pictures (JP2 files) over OpenJPEG, decoded once into a 24-bit bitmap:
// grey, RGB, sYCC and CMYK colour, any precision and subsampling; alpha channels are
// left out.
#include "platform/pictures/RasterImage.h"

class TJP2Image : public TRasterImage {
 protected:
  // Raises EInvalidGraphic with OpenJPEG's message for damaged or truncated data.
  void Decode(std::span<const uint8_t> bytes, TBitmap& bitmap) override;
};
