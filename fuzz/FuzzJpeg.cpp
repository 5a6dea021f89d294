// libFuzzer target: a JPEG file decoded through libjpeg-turbo the way the JPEG picture
// class loads it, with a smaller pixel bound so that the claimed sizes stay in memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Stream.h"
#include "platform/pictures/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  constexpr int64_t kMaxPixels = int64_t(1) << 22;
  TPixelBuffer p;
  try {
    p = DecodeJpeg(std::span<const uint8_t>(Data, Size), kMaxPixels);
  } catch (const Exception&) {
    return 0;
  }
  if (p.Width <= 0 || p.Height <= 0 || int64_t{p.Width} * p.Height > kMaxPixels) __builtin_trap();
  if (p.Bytes.size() != size_t(p.Width) * size_t(p.Height) * 4) __builtin_trap();

  // The same file read from a stream in blocks, as the image view loads it: the same size.
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  std::vector<uint8_t> rows;
  int width = 0, height = 0;
  try {
    DecodeJpegBgr(
        stream,
        [&](int w, int h) {
          width = w;
          height = h;
          rows.resize(size_t(w) * 3 * size_t(h));
          return TJpegRows{rows.data(), ptrdiff_t(w) * 3};
        },
        kMaxPixels);
  } catch (const Exception&) {
    __builtin_trap();  // the bytes decoded
  }
  if (width != p.Width || height != p.Height) __builtin_trap();
  return 0;
}
