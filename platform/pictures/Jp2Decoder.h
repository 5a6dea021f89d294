#pragma once
// JPEG 2000 files (JP2) decoded by OpenJPEG into plain pixels: grey, RGB, sYCC and CMYK
// colour, any precision and subsampling; alpha channels are left out.
#include <cstdint>
#include <span>

#include "platform/graphics/PixelBuffer.h"

// Raises EInvalidGraphic with OpenJPEG's message for damaged or truncated data, and
// EOutOfResources when the header gives more than maxSamples samples over all
// components. The sizes and tiles the header declares are checked before OpenJPEG
// allocates for them. Alpha is 255.
TPixelBuffer DecodeJp2(std::span<const uint8_t> bytes, int64_t maxSamples = kMaxBitmapPixels);
