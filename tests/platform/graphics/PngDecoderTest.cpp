#include "platform/graphics/PngDecoder.h"

#include <gtest/gtest.h>

#include "platform/base/Stream.h"
#include "platform/graphics/GraphicErrors.h"
#include "tests/platform/graphics/PngTestBytes.h"

namespace {

using namespace PngTest;

TPngData Decode(const Bytes& bytes) {
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  return DecodePng(stream);
}

// The filtered rows of an 8-bit image of `channels` bytes a pixel, the pixel at (x, y)
// being value(x, y, channel); with interlace the seven passes one after another.
template <class TValue>
Bytes RawRows(int width, int height, int channels, bool interlace, TValue value) {
  struct TPass {
    int Column, Row, ColumnStep, RowStep;
  };
  const TPass whole[] = {{0, 0, 1, 1}};
  const TPass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  Bytes raw;
  auto addPass = [&](const TPass& p) {
    if (p.Column >= width) return;  // an empty pass has no rows at all
    for (int y = p.Row; y < height; y += p.RowStep) {
      raw.push_back(0);
      for (int x = p.Column; x < width; x += p.ColumnStep)
        for (int c = 0; c < channels; ++c) raw.push_back(value(x, y, c));
    }
  };
  if (interlace)
    for (const TPass& p : adam7) addPass(p);
  else
    addPass(whole[0]);
  return raw;
}

// Stream whose reads fail after some bytes, as a file on a vanishing disk would.
class TFailingStream : public TMemoryStream {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    if (Position() + count > 40) throw EReadError(u"read failed");
    return TMemoryStream::Read(buffer, count);
  }
};

TEST(PngDecoderTest, InterlacedImagesDecodeAsTheirPlainForm) {
  // Sizes that leave some of the seven passes empty, and ones that fill them all.
  const struct {
    int Width, Height;
  } sizes[] = {{1, 1}, {3, 2}, {5, 7}, {9, 9}, {17, 3}};
  auto grey = [](int x, int y, int) { return static_cast<uint8_t>(x + 20 * y); };
  auto rgba = [](int x, int y, int c) { return static_cast<uint8_t>(x * 7 + y * 31 + c * 60); };
  for (const auto& size : sizes) {
    const int w = size.Width, h = size.Height;
    const TPngData plainGrey = Decode(MakePng(w, h, 8, 0, RawRows(w, h, 1, false, grey)));
    const TPngData interlacedGrey = Decode(MakePng(w, h, 8, 0, RawRows(w, h, 1, true, grey), {}, {}, 1));
    EXPECT_EQ(interlacedGrey.Pixels, plainGrey.Pixels) << w << " x " << h;
    EXPECT_EQ(plainGrey.Pixels.size(), static_cast<size_t>(w * h));
    EXPECT_EQ(plainGrey.Pixels.back(), grey(w - 1, h - 1, 0));

    const TPngData plainRgba = Decode(MakePng(w, h, 8, 6, RawRows(w, h, 4, false, rgba)));
    const TPngData interlacedRgba = Decode(MakePng(w, h, 8, 6, RawRows(w, h, 4, true, rgba), {}, {}, 1));
    EXPECT_EQ(interlacedRgba.Pixels, plainRgba.Pixels) << w << " x " << h;
    EXPECT_EQ(interlacedRgba.Alpha, plainRgba.Alpha) << w << " x " << h;
    // Blue first, alpha apart.
    EXPECT_EQ(plainRgba.Pixels[0], rgba(0, 0, 2));
    EXPECT_EQ(plainRgba.Alpha.back(), rgba(w - 1, h - 1, 3));
  }
}

TEST(PngDecoderTest, KeepsTheColourTypeTransparencyAndChunks) {
  const TPngData palette = Decode(MakePng(2, 1, 8, 3, {0, 0, 1}, {{"PLTE", {1, 2, 3, 4, 5, 6}}, {"tRNS", {7}}},
                                          {{"tEXt", {'a', 0, 'b'}}}));
  EXPECT_EQ(palette.ColorType, pctPalette);
  ASSERT_EQ(palette.Palette.size(), 2u);
  EXPECT_EQ(palette.Palette[1].B, 6);
  EXPECT_EQ(palette.PaletteAlpha, Bytes{7});
  ASSERT_EQ(palette.Chunks.size(), 1u);
  EXPECT_EQ(palette.Chunks[0].Name, "tEXt");
  EXPECT_EQ(palette.Chunks[0].Data, (Bytes{'a', 0, 'b'}));

  const TPngData rgb = Decode(MakePng(1, 1, 8, 2, {0, 1, 2, 3}, {{"tRNS", {0, 10, 0, 20, 0, 30}}}));
  EXPECT_TRUE(rgb.HasTransparentColor);
  EXPECT_EQ(rgb.TransparentColor.R, 10);
  EXPECT_EQ(rgb.TransparentColor.B, 30);
  EXPECT_FALSE(Decode(MakePng(1, 1, 8, 2, {0, 1, 2, 3})).HasTransparentColor);
}

TEST(PngDecoderTest, StopsAfterItsEndChunk) {
  Bytes two = MakePng(1, 1, 8, 0, {0, 5});
  const Bytes second = MakePng(1, 1, 8, 0, {0, 9});
  two.insert(two.end(), second.begin(), second.end());
  TMemoryStream stream;
  stream.LoadFromBytes(two.data(), two.size());
  EXPECT_EQ(DecodePng(stream).Pixels, Bytes{5});
  EXPECT_EQ(DecodePng(stream).Pixels, Bytes{9});
}

TEST(PngDecoderTest, AnErrorOfTheStreamPassesOnAsItIs) {
  const Bytes png = MakePng(4, 4, 8, 2, Bytes(52, 0));
  TFailingStream stream;
  stream.LoadFromBytes(png.data(), png.size());
  EXPECT_THROW(DecodePng(stream), EReadError);
}

TEST(PngDecoderTest, ClaimedSizesBeyondTheDataOrTheBoundAreRefused) {
  // Both claim far more than their few bytes hold; neither may cost the claimed memory.
  EXPECT_THROW(Decode(MakePng(8000, 8000, 8, 6, Bytes(64, 0))), EInvalidGraphic);
  EXPECT_THROW(Decode(MakePng(8000, 8000, 8, 6, Bytes(64, 0), {}, {}, 1)), EInvalidGraphic);
  EXPECT_THROW(Decode(MakePng(16384, 16384, 8, 0, Bytes(10, 0))), EInvalidGraphic);
}

}  // namespace
