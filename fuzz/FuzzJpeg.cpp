// libFuzzer target: a JPEG file decoded through libjpeg-turbo the way the JPEG picture
// class loads it, the way the image view reads it from a stream, and reduced the way the
// thumbnailer reads it, with a smaller pixel bound so that the claimed sizes stay in
// memory. Every way gives the same size and the same pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Stream.h"
#include "platform/pictures/JpegDecoder.h"
#include "fuzz/FuzzCheck.h"

namespace {

constexpr int64_t kMaxPixels = int64_t(1) << 22;

struct TDecoded {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rows;  // blue, green, red
};

// From a stream, at full size (fillEdge 0) or reduced for the edge.
TDecoded DecodeBgr(const uint8_t* Data, size_t Size, int fillEdge) {
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  TDecoded out;
  const auto begin = [&](int w, int h) {
    CHECK(out.Rows.empty() && w > 0 && h > 0 && int64_t{w} * h <= kMaxPixels);
    out.Width = w;
    out.Height = h;
    out.Rows.resize(size_t(w) * 3 * size_t(h));
    return TJpegRows{out.Rows.data(), ptrdiff_t(w) * 3};
  };
  try {
    if (fillEdge > 0) DecodeJpegBgrReduced(stream, fillEdge, begin, kMaxPixels);
    else DecodeJpegBgr(stream, begin, kMaxPixels);
  } catch (const Exception&) {
    __builtin_trap();  // the same bytes decoded before
  }
  return out;
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TPixelBuffer p;
  try {
    p = DecodeJpeg(std::span<const uint8_t>(Data, Size), kMaxPixels);
  } catch (const Exception&) {
    return 0;
  }
  CHECK(p.Width > 0 && p.Height > 0 && int64_t{p.Width} * p.Height <= kMaxPixels);
  CHECK(p.Bytes.size() == size_t(p.Width) * size_t(p.Height) * 4);

  const TDecoded full = DecodeBgr(Data, Size, 0);
  CHECK(full.Width == p.Width && full.Height == p.Height);
  for (size_t i = 0, n = size_t(p.Width) * size_t(p.Height); i < n; ++i) {
    CHECK(p.Bytes[4 * i + 3] == 255);
    for (size_t c = 0; c < 3; ++c) CHECK(p.Bytes[4 * i + c] == full.Rows[3 * i + c]);
  }

  // Reduced for an edge the file's size picks, and for one the picture just fills.
  const int longer = std::max(p.Width, p.Height);
  for (const int edge : {1 + static_cast<int>(Size % 61), longer}) {
    const int reduction = JpegReductionFor(p.Width, p.Height, edge);
    CHECK(reduction == 1 || reduction == 2 || reduction == 4 || reduction == 8);
    // The smallest reduction whose longer side still holds the edge.
    CHECK(reduction == 1 || longer >= int64_t{edge} * reduction);
    CHECK(reduction == 8 || longer < int64_t{edge} * reduction * 2);
    const TDecoded reduced = DecodeBgr(Data, Size, edge);
    CHECK(reduced.Width == CeilDiv(p.Width, reduction) && reduced.Height == CeilDiv(p.Height, reduction));
    if (reduction == 1) CHECK(reduced.Rows == full.Rows);
  }
  return 0;
}
