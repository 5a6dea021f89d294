#include "platform/graphics/PngDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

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

namespace {

// The pixels DecodePng gives, as blue, green, red rows.
Bytes AsBgr(const TPngData& png) {
  Bytes out;
  for (size_t i = 0; i < static_cast<size_t>(png.Width) * png.Height; ++i) {
    if (png.ColorType == pctRGB) {
      out.insert(out.end(), &png.Pixels[i * 3], &png.Pixels[i * 3] + 3);
    } else if (png.ColorType == pctPalette) {
      const TPngPaletteEntry e = png.Palette.at(png.Pixels[i]);
      out.insert(out.end(), {e.B, e.G, e.R});
    } else {
      out.insert(out.end(), 3, png.Pixels[i]);
    }
  }
  return out;
}

// Rows of 3 bytes a pixel padded to 4 bytes, as a 24-bit bitmap has them; the padding
// must stay as it was.
struct TRowsTarget {
  int Width = 0, Height = 0, Calls = 0;
  ptrdiff_t RowBytes = 0;
  Bytes Memory;
  std::function<TPngRows(int, int)> Begin() {
    return [this](int width, int height) {
      ++Calls;
      Width = width;
      Height = height;
      RowBytes = (width * 3 + 3) / 4 * 4;
      Memory.assign(static_cast<size_t>(RowBytes) * height, 0xAB);
      return TPngRows{Memory.data(), RowBytes};
    };
  }
  Bytes Pixels() const {
    Bytes out;
    for (int y = 0; y < Height; ++y) out.insert(out.end(), &Memory[y * RowBytes], &Memory[y * RowBytes] + Width * 3);
    return out;
  }
};

bool DecodeOpaque(const Bytes& bytes, TRowsTarget& target, int64_t maxPixels = int64_t(1) << 29) {
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  return DecodeOpaquePngBgr(stream, target.Begin(), maxPixels);
}

// Packs one sample a pixel into rows of `depth` bits, filter byte first.
Bytes PackedRows(int width, int height, int depth, uint8_t (*value)(int x, int y)) {
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    Bytes row((width * depth + 7) / 8, 0);
    for (int x = 0; x < width; ++x)
      row[x * depth / 8] |= static_cast<uint8_t>(value(x, y) << (8 - depth - x * depth % 8));
    raw.insert(raw.end(), row.begin(), row.end());
  }
  return raw;
}

}  // namespace

TEST(PngDecoderTest, OpaquePicturesGoStraightIntoBgrRows) {
  auto grey = [](int x, int y, int) { return static_cast<uint8_t>(x * 13 + y * 29); };
  auto rgb = [](int x, int y, int c) { return static_cast<uint8_t>(x * 7 + y * 31 + c * 60); };
  auto index = [](int x, int y, int) { return static_cast<uint8_t>((x + y) % 3); };
  const Chunk palette{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 210, 220}};
  const Chunk usualGamma{"gAMA", {0, 0, 0xB1, 0x8F}};  // 45455
  const int w = 13, h = 6;
  const struct {
    const char* Name;
    Bytes File;
  } cases[] = {
      {"truecolour", MakePng(w, h, 8, 2, RawRows(w, h, 3, false, rgb))},
      {"truecolour interlaced", MakePng(w, h, 8, 2, RawRows(w, h, 3, true, rgb), {}, {}, 1)},
      {"truecolour, gamma 1/2.2", MakePng(w, h, 8, 2, RawRows(w, h, 3, false, rgb), {usualGamma})},
      {"grey", MakePng(w, h, 8, 0, RawRows(w, h, 1, false, grey))},
      {"grey interlaced", MakePng(w, h, 8, 0, RawRows(w, h, 1, true, grey), {}, {}, 1)},
      {"grey 1 bit", MakePng(w, h, 1, 0, PackedRows(w, h, 1, +[](int x, int y) { return uint8_t((x + y) % 2); }))},
      {"grey 4 bits", MakePng(w, h, 4, 0, PackedRows(w, h, 4, +[](int x, int y) { return uint8_t((x + 2 * y) % 16); }))},
      {"palette", MakePng(w, h, 8, 3, RawRows(w, h, 1, false, index), {palette})},
      {"palette 2 bits", MakePng(w, h, 2, 3, PackedRows(w, h, 2, +[](int x, int y) { return uint8_t((x * y) % 4); }),
                                 {palette})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowsTarget target;
    ASSERT_TRUE(DecodeOpaque(c.File, target));
    EXPECT_EQ(target.Calls, 1);
    EXPECT_EQ(target.Width, w);
    EXPECT_EQ(target.Height, h);
    EXPECT_EQ(target.Pixels(), AsBgr(Decode(c.File)));
    for (int y = 0; y < h; ++y) EXPECT_EQ(target.Memory[y * target.RowBytes + w * 3], 0xAB) << "padding of row " << y;
  }
}

TEST(PngDecoderTest, OtherPicturesAreLeftToAnotherDecoder) {
  auto any = [](int x, int y, int c) { return static_cast<uint8_t>(x + y + c); };
  const struct {
    const char* Name;
    Bytes File;
  } cases[] = {
      {"alpha", MakePng(4, 4, 8, 6, RawRows(4, 4, 4, false, any))},
      {"grey and alpha", MakePng(4, 4, 8, 4, RawRows(4, 4, 2, false, any))},
      {"transparent colour", MakePng(4, 4, 8, 2, RawRows(4, 4, 3, false, any), {{"tRNS", {0, 1, 0, 2, 0, 3}}})},
      {"palette alpha", MakePng(4, 4, 8, 3, RawRows(4, 4, 1, false, [](int, int, int) { return uint8_t(0); }),
                                {{"PLTE", {1, 2, 3}}, {"tRNS", {7}}})},
      {"16 bits", MakePng(4, 4, 16, 2, RawRows(4, 4, 6, false, any))},
      {"gamma 1.0", MakePng(4, 4, 8, 2, RawRows(4, 4, 3, false, any), {{"gAMA", {0, 1, 0x86, 0xA0}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowsTarget target;
    EXPECT_FALSE(DecodeOpaque(c.File, target));
    EXPECT_EQ(target.Calls, 0);
  }
}

TEST(PngDecoderTest, OpaqueDecodingRefusesDamageAndSizesBeyondTheBound) {
  auto rgb = [](int x, int y, int c) { return static_cast<uint8_t>(x * 5 + y * 3 + c); };
  const Bytes whole = MakePng(40, 30, 8, 2, RawRows(40, 30, 3, false, rgb));
  for (size_t keep : {size_t(8), size_t(40), whole.size() / 2, whole.size() - 13}) {
    TRowsTarget target;
    EXPECT_THROW(DecodeOpaque(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(keep)), target),
                 EInvalidGraphic)
        << keep;
  }
  Bytes corrupt = whole;
  corrupt[45] ^= 0x55;  // inside IDAT: its checksum no longer holds
  TRowsTarget target;
  EXPECT_THROW(DecodeOpaque(corrupt, target), EInvalidGraphic);

  // The bound is checked before any row memory is asked for.
  TRowsTarget bounded;
  EXPECT_THROW(DecodeOpaque(MakePng(30000, 30000, 8, 2, Bytes(10, 0)), bounded, 1000), EOutOfResources);
  EXPECT_EQ(bounded.Calls, 0);
  TFailingStream stream;
  stream.LoadFromBytes(whole.data(), whole.size());
  EXPECT_THROW(DecodeOpaquePngBgr(stream, target.Begin(), 1000000), EReadError);
}

bool DecodeOnBackground(const Bytes& bytes, TRowsTarget& target) {
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  return DecodePngOnBackgroundBgr(stream, TPngBackground{10, 20, 30}, target.Begin(), int64_t(1) << 29);
}

// A sample over the background's sample (the background is red 10, green 20, blue 30;
// the rows are blue, green, red).
uint8_t Over(int value, int alpha, int back) { return uint8_t((value * alpha + back * (255 - alpha) + 127) / 255); }

TEST(PngDecoderTest, EveryKindIsBlendedOverTheBackground) {
  Bytes gamma1;
  PutBE32(gamma1, 100000);
  struct TCase {
    const char* Name;
    Bytes Png;
    Bytes Bgr;  // two pixels
  };
  const TCase cases[] = {
      {"RGBA 8", MakePng(2, 1, 8, 6, {0, 200, 100, 0, 255, 0, 0, 255, 128}),
       {0, 100, 200, Over(255, 128, 30), Over(0, 128, 20), Over(0, 128, 10)}},
      {"RGBA 16: the high bytes", MakePng(2, 1, 16, 6, {0, 200, 1, 100, 2, 0, 3, 255, 4, 0, 0, 0, 0, 0, 0, 0, 0}),
       {0, 100, 200, 30, 20, 10}},
      {"grey and alpha", MakePng(2, 1, 8, 4, {0, 100, 51, 7, 255}),
       {Over(100, 51, 30), Over(100, 51, 20), Over(100, 51, 10), 7, 7, 7}},
      {"palette with transparency", MakePng(2, 1, 8, 3, {0, 0, 1}, {{"PLTE", {255, 0, 0, 0, 255, 0}}, {"tRNS", {0}}}),
       {30, 20, 10, 0, 255, 0}},
      {"grey 16, opaque", MakePng(2, 1, 16, 0, {0, 0x12, 0x34, 0xFE, 0xDC}), {0x12, 0x12, 0x12, 0xFE, 0xFE, 0xFE}},
      {"RGB 8 of the usual gamma", MakePng(2, 1, 8, 2, {0, 1, 2, 3, 4, 5, 6}, {{"gAMA", {0, 0, 0xB1, 0x8F}}}),
       {3, 2, 1, 6, 5, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowsTarget target;
    ASSERT_TRUE(DecodeOnBackground(c.Png, target));
    EXPECT_EQ(target.Width, 2);
    EXPECT_EQ(target.Pixels(), c.Bgr);
  }
  // Left to another decoder, begin never called: another gamma; a translucent
  // interlaced picture, whose passes would need the whole picture.
  for (const Bytes& png : {MakePng(2, 1, 8, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {{"gAMA", gamma1}}),
                           MakePng(2, 1, 8, 6, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0}, {}, {}, 1)}) {
    TRowsTarget target;
    EXPECT_FALSE(DecodeOnBackground(png, target));
    EXPECT_EQ(target.Calls, 0);
  }
  // Without a background, a translucent or 16-bit picture stays another decoder's.
  TRowsTarget target;
  EXPECT_FALSE(DecodeOpaque(cases[0].Png, target));
  EXPECT_FALSE(DecodeOpaque(cases[4].Png, target));
  EXPECT_EQ(target.Calls, 0);
}

// A text chunk claiming almost 2 GiB in a file of a hundred bytes: libpng only warns of
// the length and would allocate it; the fuzzing seeds hold this file too, under a
// memory bound.
TEST(PngDecoderTest, AChunkClaimingGigabytesIsRefusedWithoutItsMemory) {
  Bytes png = MakePng(4, 4, 8, 2, RawRows(4, 4, 3, false, [](int, int, int) { return uint8_t{9}; }));
  Bytes claim;
  PutBE32(claim, 0x7FFFFFF0u);
  claim.insert(claim.end(), {'t', 'E', 'X', 't', 'a', 0, 'b', 'c'});
  png.insert(png.begin() + 33, claim.begin(), claim.end());  // right behind IHDR
  EXPECT_THROW(Decode(png), EInvalidGraphic);
  TRowsTarget target;
  EXPECT_THROW(DecodeOpaque(png, target), EInvalidGraphic);
  EXPECT_EQ(target.Calls, 0);
}

// A real text chunk longer than the chunk bound still lets the picture show.
TEST(PngDecoderTest, ALongTextChunkStillShows) {
  Bytes text(20u << 20, 'x');
  text[0] = 'k';
  text[1] = 0;
  const Bytes png = MakePng(4, 4, 8, 2, RawRows(4, 4, 3, false, [](int, int, int) { return uint8_t{9}; }),
                            {{"tEXt", text}});
  EXPECT_EQ(Decode(png).Width, 4);
  TRowsTarget target;
  EXPECT_TRUE(DecodeOpaque(png, target));
  EXPECT_EQ(target.Pixels(), Bytes(4 * 4 * 3, 9));
}

TEST(PngDecoderTest, ImageDataTooShortForTheRowsIsRefusedBeforeTheyAreMade) {
  // A few hundred bytes claiming 20000 x 20000 pixels: deflate cannot make the rows of
  // that from so little, so the file is cut or crafted.
  const Bytes someRows = RawRows(20000, 2, 3, false, [](int x, int, int c) { return uint8_t(x + c); });
  const Bytes fewRows = Bytes(someRows.begin(), someRows.begin() + 2000);
  const Bytes alphaRows = RawRows(20000, 2, 4, false, [](int x, int, int c) { return uint8_t(x * c); });
  const struct {
    const char* Name;
    Bytes File;
  } cases[] = {
      {"truecolour", MakePng(20000, 20000, 8, 2, fewRows)},
      {"truecolour interlaced", MakePng(20000, 20000, 8, 2, fewRows, {}, {}, 1)},
      {"palette", MakePng(20000, 20000, 8, 3, fewRows, {{"PLTE", {1, 2, 3}}})},
      {"grey 1 bit", MakePng(20000, 20000, 1, 0, fewRows)},
      {"data split over chunks and cut", [&] {
         Bytes png = MakePng(20000, 20000, 8, 2, someRows);
         return Bytes(png.begin(), png.begin() + 300);
       }()},
      {"alpha", MakePng(20000, 20000, 8, 6, alphaRows)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream file;
    file.LoadFromBytes(c.File.data(), c.File.size());
    file.SetPosition(0);
    EXPECT_FALSE(PngImageDataCanFillRows(file));
    EXPECT_EQ(file.Position(), 0);
    for (bool onBackground : {false, true}) {
      TRowsTarget target;
      auto rowsMadeFor = [&target](int width, int height) -> TPngRows {
        ++target.Calls;
        throw EOutOfResources(u"rows of " + IntToStr(width) + u" x " + IntToStr(height) + u" asked for");
      };
      TMemoryStream stream;
      stream.LoadFromBytes(c.File.data(), c.File.size());
      if (onBackground) {
        EXPECT_THROW(DecodePngOnBackgroundBgr(stream, TPngBackground{}, rowsMadeFor, int64_t(1) << 29), EInvalidGraphic);
      } else if (c.File[25] != 6) {  // the opaque decoder leaves alpha to another
        EXPECT_THROW(DecodeOpaquePngBgr(stream, rowsMadeFor, int64_t(1) << 29), EInvalidGraphic);
      }
      EXPECT_EQ(target.Calls, 0);
    }
  }

  // Data that deflate packed as tightly as it can still fills its rows.
  for (int interlace : {0, 1}) {
    const Bytes zeros = RawRows(1000, 1000, 3, interlace != 0, [](int, int, int) { return uint8_t(0); });
    const Bytes dense = MakePng(1000, 1000, 8, 2, zeros, {}, {}, static_cast<uint8_t>(interlace));
    TMemoryStream file;
    file.LoadFromBytes(dense.data(), dense.size());
    file.SetPosition(0);
    EXPECT_TRUE(PngImageDataCanFillRows(file));
    TRowsTarget target;
    EXPECT_TRUE(DecodeOpaque(dense, target)) << interlace;
    EXPECT_EQ(target.Calls, 1);
  }
}

namespace {

// Rows of `bytes` a row of changing filters and noise, so that libpng's unfiltering is at
// work and the data does not pack into a few bytes.
Bytes NoisyRows(int rowBytes, int height, uint32_t seed) {
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(static_cast<uint8_t>(y % 5));
    for (int x = 0; x < rowBytes; ++x) {
      seed = seed * 1664525 + 1013904223;
      raw.push_back(static_cast<uint8_t>(seed >> 24));
    }
  }
  return raw;
}

// The file with its image data put into chunks of the given sizes (the last size repeats);
// `extra` bytes follow the deflate stream inside the last chunk.
Bytes Rechunked(const Bytes& png, const std::vector<size_t>& sizes, size_t extra = 0) {
  Bytes head(png.begin(), png.begin() + 33), data, tail;
  for (size_t at = 33; at + 12 <= png.size();) {
    const uint32_t length = uint32_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    const Bytes type(png.begin() + at + 4, png.begin() + at + 8);
    const Bytes body(png.begin() + at + 8, png.begin() + at + 8 + length);
    if (type == Bytes{'I', 'D', 'A', 'T'}) {
      data.insert(data.end(), body.begin(), body.end());
    } else {
      Bytes& to = data.empty() ? head : tail;
      to.insert(to.end(), png.begin() + at, png.begin() + at + 12 + length);
    }
    at += 12 + length;
  }
  data.insert(data.end(), extra, 0);
  Bytes out = head;
  size_t at = 0;
  for (size_t i = 0; at < data.size() || i == 0; ++i) {
    const size_t n = std::min(sizes[std::min(i, sizes.size() - 1)], data.size() - at);
    AddChunk(out, "IDAT", Bytes(data.begin() + at, data.begin() + at + n));
    at += n;
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Image data inflated outside the decoder: the file's rows, handed out in pieces of at
// most `piece` bytes; after `goodBytes` bytes it reports the end of the file, or damage.
class TInflatedRows : public TPngInflatedData {
 public:
  TInflatedRows(const Bytes& raw, size_t piece) : FRaw(raw), FPiece(piece) {}
  void Begin(TStream& stream, uint32_t firstLength) override {
    ++Begun;
    FirstLength = firstLength;
    StartedAt = stream.Position();
  }
  int32_t Read(uint8_t* buffer, int32_t count) override {
    if (FAt >= GoodBytes) return Damaged ? -1 : 0;
    const size_t n = std::min({static_cast<size_t>(count), FPiece, FRaw.size() - FAt, GoodBytes - FAt});
    std::memcpy(buffer, FRaw.data() + FAt, n);
    FAt += n;
    return static_cast<int32_t>(n);
  }

  int Begun = 0;
  uint32_t FirstLength = 0;
  int64_t StartedAt = 0;
  size_t GoodBytes = SIZE_MAX;
  bool Damaged = false;

 private:
  const Bytes& FRaw;
  size_t FPiece;
  size_t FAt = 0;
};

// Rows handed out one at a time into one block of memory.
struct TRowSink {
  int Width = 0, Height = 0, Done = 0;
  Bytes Memory;
  std::function<TPngRowSink(int, int)> Begin() {
    return [this](int width, int height) {
      Width = width, Height = height;
      Memory.assign(size_t(width) * 3 * height, 0);
      return TPngRowSink{[this] { return Memory.data() + size_t(Done) * Width * 3; }, [this] { ++Done; }};
    };
  }
};

bool DecodeRows(const Bytes& file, TRowSink& sink, TPngInflatedData* inflated) {
  TMemoryStream stream;
  stream.LoadFromBytes(file.data(), file.size());
  return DecodePngOnBackgroundBgrRows(stream, TPngBackground{30, 20, 10}, sink.Begin(), int64_t(1) << 29, inflated);
}

}  // namespace

TEST(PngDecoderTest, ImageDataInflatedElsewhereGivesTheSameRows) {
  const Chunk palette{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 210, 220}};
  const struct {
    const char* Name;
    int Width, Height, Depth, ColourType, BytesPerRow;
    std::vector<Chunk> Before;
  } kinds[] = {
      {"RGBA 16", 37, 11, 16, 6, 37 * 8, {}},
      {"RGBA 8", 37, 11, 8, 6, 37 * 4, {}},
      {"RGB 8", 37, 11, 8, 2, 37 * 3, {}},
      {"RGB 16 with a transparent colour", 37, 11, 16, 2, 37 * 6, {{"tRNS", {0, 1, 0, 2, 0, 3}}}},
      {"grey 2 bits", 37, 11, 2, 0, (37 * 2 + 7) / 8, {}},
      {"grey and alpha 16", 37, 11, 16, 4, 37 * 4, {}},
      {"palette 4 bits with alpha", 37, 11, 4, 3, (37 * 4 + 7) / 8, {palette, {"tRNS", {0, 128}}}},
      // Rows longer than a stored block, image data longer than a made-up chunk.
      {"RGBA 16, large", 700, 400, 16, 6, 700 * 8, {}},
  };
  for (const auto& k : kinds) {
    const Bytes raw = NoisyRows(k.BytesPerRow, k.Height, k.Width);
    const Bytes file = MakePng(k.Width, k.Height, k.Depth, k.ColourType, raw, k.Before);
    const struct {
      const char* Name;
      Bytes File;
      size_t Piece;
    } layouts[] = {
        {"one chunk", file, SIZE_MAX},
        {"an empty first chunk, then chunks of 1, 7 and 4000 bytes", Rechunked(file, {0, 1, 7, 4000}), 3},
        {"one byte first, then 100 KB chunks", Rechunked(file, {1, 100000}), 5000},
        {"a first chunk far longer than the rows", Rechunked(file, {SIZE_MAX}, 5 << 20), SIZE_MAX},
    };
    for (const auto& l : layouts) {
      SCOPED_TRACE(std::string(k.Name) + ", " + l.Name);
      TRowSink plain, fed;
      ASSERT_TRUE(DecodeRows(l.File, plain, nullptr));
      TInflatedRows inflated(raw, l.Piece);
      ASSERT_TRUE(DecodeRows(l.File, fed, &inflated));
      EXPECT_EQ(inflated.Begun, 1);
      // Begun at the first image data chunk's data, with its length.
      const size_t first = std::search(l.File.begin(), l.File.end(), std::begin("IDAT"), std::end("IDAT") - 1) -
                           l.File.begin();
      EXPECT_EQ(inflated.StartedAt, int64_t(first + 4));
      EXPECT_EQ(inflated.FirstLength, uint32_t(l.File[first - 4]) << 24 | l.File[first - 3] << 16 |
                                          l.File[first - 2] << 8 | l.File[first - 1]);
      EXPECT_EQ(fed.Done, k.Height);
      EXPECT_TRUE(fed.Memory == plain.Memory);
    }
  }
  // An interlaced picture is not taken this way: nothing begun.
  const Bytes interlaced = MakePng(5, 5, 8, 2, RawRows(5, 5, 3, true, [](int x, int, int) { return uint8_t(x); }), {},
                                   {}, 1);
  const Bytes raw;
  TInflatedRows inflated(raw, SIZE_MAX);
  TRowSink sink;
  EXPECT_FALSE(DecodeRows(interlaced, sink, &inflated));
  EXPECT_EQ(inflated.Begun, 0);
}

TEST(PngDecoderTest, ImageDataThatEndsOrIsDamagedElsewhereRaises) {
  const Bytes raw = NoisyRows(40 * 3, 30, 7);
  const Bytes file = MakePng(40, 30, 8, 2, raw);
  for (bool damaged : {false, true}) {
    for (size_t good : {size_t(0), size_t(1), raw.size() / 2, raw.size() - 1}) {
      SCOPED_TRACE(testing::Message() << damaged << " after " << good);
      TInflatedRows inflated(raw, 17);
      inflated.GoodBytes = good;
      inflated.Damaged = damaged;
      TRowSink sink;
      EXPECT_THROW(DecodeRows(file, sink, &inflated), EInvalidGraphic);
      EXPECT_LT(sink.Done, 30);
    }
  }
}
