/*
 * Reads the rest of a stream into memory under a file-size bound and rejects picture dimensions
 * that are not positive or too large before pixels are allocated.
 */
#include "platform/pictures/PictureData.h"

#include <algorithm>

#include "platform/base/Stream.h"
#include "platform/graphics/PixelBuffer.h"

std::vector<uint8_t> ReadPictureBytes(TStream& stream) {
  // A position past the end gives zero bytes instead of a negative size.
  const int64_t size = std::max<int64_t>(stream.Size() - stream.Position(), 0);
  if (size > kMaxPictureFileSize) throw EOutOfResources(u"Picture file too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

void CheckPictureSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) throw EInvalidGraphic(kSInvalidImage);
  if (width > kMaxBitmapPixels || height > kMaxBitmapPixels || width * height > kMaxBitmapPixels)
    throw EOutOfResources(u"Bitmap too large");
}
