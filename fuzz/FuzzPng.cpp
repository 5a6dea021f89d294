// libFuzzer target: a PNG file decoded through libpng the way the PNG class loads it, the
// way the image view shows an opaque one, and the way the thumbnailer draws any one over
// a background (also with the damage check inflating the image data for libpng). A mutator puts the chunks' CRCs right after most mutations, so that
// changed headers (size, depth, colour type) reach the decoder instead of its CRC check.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/PngDecoder.h"
#include "QdUnits/image/QdImageViewUtils.h"
#include "fuzz/FuzzCheck.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* Data, size_t Size, size_t MaxSize);

namespace {

// Fewer pixels than the PNG class allows, so that claimed sizes stay within the fuzzer's
// allocation limit.
constexpr int64_t kMaxPixels = int64_t(1) << 22;

uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Rewrites the CRC of every whole chunk after the signature.
void FixCrcs(uint8_t* data, size_t size) {
  size_t pos = 8;
  while (pos <= size && size - pos >= 12) {
    const uint32_t length = Be32(data + pos);
    if (length > size - pos - 12) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, data + pos + 4, length + 4));
    uint8_t* out = data + pos + 8 + length;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    pos += 12 + size_t{length};
  }
}

struct TDecoded {
  bool Done = false;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rows;
};

// Into 24-bit rows, opaque pictures only (no background) or any picture over one.
TDecoded DecodeBgr(const uint8_t* Data, size_t Size, const TPngBackground* background) {
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  TDecoded out;
  bool begun = false;
  const auto begin = [&](int w, int h) {
    CHECK(!begun);
    begun = true;
    CHECK(w > 0 && h > 0 && int64_t{w} * h <= kMaxPixels);
    out.Width = w;
    out.Height = h;
    out.Rows.assign(static_cast<size_t>(w) * 3 * static_cast<size_t>(h), 0);
    return TPngRows{out.Rows.data(), ptrdiff_t(w) * 3};
  };
  try {
    out.Done = background ? DecodePngOnBackgroundBgr(stream, *background, begin, kMaxPixels)
                          : DecodeOpaquePngBgr(stream, begin, kMaxPixels);
    CHECK(out.Done == begun);
  } catch (const Exception&) {
    out.Done = false;
  }
  return out;
}

// Row by row over a background, the image data inflated by the damage check.
TDecoded DecodeChecked(const uint8_t* Data, size_t Size, TPngBackground background) {
  TMemoryStream stream;
  stream.LoadFromBytes(Data, Size);
  TDecoded out;
  int rows = 0;
  const auto begin = [&](int w, int h) {
    CHECK(w > 0 && h > 0 && int64_t{w} * h <= kMaxPixels && out.Rows.empty());
    out.Width = w;
    out.Height = h;
    out.Rows.assign(static_cast<size_t>(w) * 3 * static_cast<size_t>(h), 0);
    return TPngRowSink{[&] {
                         CHECK(rows < out.Height);
                         return out.Rows.data() + static_cast<size_t>(rows) * out.Width * 3;
                       },
                       [&] { ++rows; }};
  };
  TPngDataCheck check;
  try {
    out.Done = DecodePngOnBackgroundBgrRows(stream, background, begin, kMaxPixels, &check);
    if (out.Done) {
      CHECK(rows == out.Height);
      check.FinishRows();
    }
  } catch (const Exception&) {
    out.Done = false;
  }
  return out;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* Data, size_t Size, size_t MaxSize, unsigned int Seed) {
  Size = LLVMFuzzerMutate(Data, Size, MaxSize);
  // Now and then a wrong CRC goes through too.
  if (Seed % 16 != 0 && Size >= 8) FixCrcs(Data, Size);
  return Size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TDecoded opaque = DecodeBgr(Data, Size, nullptr);
  constexpr TPngBackground kBlack{0, 0, 0}, kWhite{255, 255, 255};
  const TDecoded onBlack = DecodeBgr(Data, Size, &kBlack);
  const TDecoded onWhite = DecodeBgr(Data, Size, &kWhite);
  CHECK(onBlack.Done == onWhite.Done);
  // An opaque picture is the same over any background; any other lies between the two.
  if (opaque.Done) CHECK(onBlack.Done && onBlack.Rows == opaque.Rows && onWhite.Rows == opaque.Rows);
  if (onBlack.Done) {
    CHECK(onBlack.Width == onWhite.Width && onBlack.Height == onWhite.Height);
    for (size_t i = 0; i < onBlack.Rows.size(); ++i) CHECK(onBlack.Rows[i] <= onWhite.Rows[i]);
  }

  // Where both take a picture, they give the same rows.
  const TDecoded checked = DecodeChecked(Data, Size, kBlack);
  if (checked.Done && onBlack.Done) CHECK(checked.Rows == onBlack.Rows);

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
  if (onBlack.Done) CHECK(onBlack.Width == png.Width && onBlack.Height == png.Height);
  return 0;
}
