#pragma once
// The cheap pre-check for image files the decoders handle badly.
#include <cstdint>

#include "platform/base/Stream.h"
#include "platform/pictures/ImageHeaders.h"

// True when the file is damaged in a way the decoders handle badly. Never raises:
// an unreadable file counts as broken.
bool IsBrokenImage(TStream& AStream, ImageFormatCode AFormat);

// True when the PNG image data (IDAT chunks) is damaged: bad CRC on a used-up chunk,
// a zlib error, or data that ends before AHeight rows. A file cut off inside the
// data passes.
bool CheckPngData(TStream& AStream, uint8_t AColorType, uint8_t ABitDepth, int32_t AWidth, int32_t AHeight);
