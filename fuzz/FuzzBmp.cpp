// libFuzzer target: a BMP file decoded the way the bitmap class loads it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/BmpDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TBmpImage image;
  try {
    image = DecodeBmp(std::span<const uint8_t>(Data, Size));
  } catch (const Exception&) {
    return 0;
  }
  const TPixelBuffer& p = image.Pixels;
  if (p.Width <= 0 || p.Height <= 0 || p.Bytes.size() != size_t(p.Width) * size_t(p.Height) * 4) __builtin_trap();
  return 0;
}
