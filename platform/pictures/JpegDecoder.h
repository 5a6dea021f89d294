#pragma once
// JPEG files decoded by libjpeg-turbo into plain pixels, at full size with the
// library's default options; CMYK files (Adobe's inverted inks too) become RGB.
#include <cstdint>
#include <span>

#include "platform/graphics/PixelBuffer.h"

// Raises EInvalidGraphic with libjpeg's message for damaged or truncated data, and
// EOutOfResources when the header gives more than maxPixels pixels (checked before the
// decoder allocates for them). Alpha is 255.
TPixelBuffer DecodeJpeg(std::span<const uint8_t> bytes, int64_t maxPixels = kMaxBitmapPixels);
