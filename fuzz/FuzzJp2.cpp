// libFuzzer target: a JPEG 2000 file decoded through OpenJPEG the way the JPEG 2000
// picture class loads it, with a smaller sample bound so that the claimed sizes stay in
// memory.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pictures/Jp2Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  constexpr int64_t kMaxSamples = int64_t(1) << 22;
  TPixelBuffer p;
  try {
    p = DecodeJp2(std::span<const uint8_t>(Data, Size), kMaxSamples);
  } catch (const Exception&) {
    return 0;
  }
  if (p.Width <= 0 || p.Height <= 0 || int64_t{p.Width} * p.Height > kMaxSamples) __builtin_trap();
  if (p.Bytes.size() != size_t(p.Width) * size_t(p.Height) * 4) __builtin_trap();
  return 0;
}
