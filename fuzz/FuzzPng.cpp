// libFuzzer target: a PNG file decoded through libpng the way the PNG class loads it, and
// the way the image view shows an opaque one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/PngDecoder.h"
#include "fuzz/FuzzCheck.h"

namespace {

// The image view's way for opaque pictures: straight into 24-bit rows.
void DecodeOpaque(const uint8_t* Data, size_t Size) {
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  std::vector<uint8_t> rows;
  int width = 0, height = 0;
  try {
    const bool done = DecodeOpaquePngBgr(
        stream,
        [&](int w, int h) {
          CHECK(w > 0 && h > 0 && int64_t{w} * h <= kMaxPngPixels);
          width = w;
          height = h;
          rows.assign(static_cast<size_t>(w) * 3 * static_cast<size_t>(h), 0);
          return TPngRows{rows.data(), ptrdiff_t(w) * 3};
        },
        kMaxPngPixels);
    CHECK(!done || (width > 0 && height > 0));
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  DecodeOpaque(Data, Size);
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  TPngData png;
  try {
    png = DecodePng(stream);
  } catch (const Exception&) {
    return 0;
  }
  CHECK(png.Width > 0 && png.Height > 0 && int64_t{png.Width} * png.Height <= kMaxPngPixels);
  CHECK(IsValidPngColorType(png.ColorType));
  const size_t pixels = static_cast<size_t>(png.Width) * static_cast<size_t>(png.Height);
  CHECK(png.Pixels.size() == pixels * static_cast<size_t>(PngColourBytes(png.ColorType)));
  const bool alpha = png.ColorType == pctGrayscaleAlpha || png.ColorType == pctRGBAlpha;
  CHECK(png.Alpha.size() == (alpha ? pixels : 0));
  CHECK(png.Palette.size() <= 256 && png.PaletteAlpha.size() <= 256);
  CHECK(png.Palette.empty() == (png.ColorType != pctPalette));
  for (const TPngChunk& chunk : png.Chunks) CHECK(chunk.Name.size() == 4);
  return 0;
}
