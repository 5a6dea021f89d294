#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/BmpDecoder.h"
#include "tests/image/ImageTestBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Bgra = std::array<uint8_t, 4>;

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

struct TBmpFields {
  uint32_t HeaderSize = 40;
  int32_t Width = 1;
  int32_t Height = 1;
  uint16_t BitCount = 24;
  uint32_t Compression = kRgb;
  std::vector<uint32_t> Masks;  // red, green, blue (, alpha): in the header from 52 bytes on
  Bytes Table;
  uint32_t ColorsUsed = 0;
  Bytes Pixels;
};

// A BMP file: file header, info header of any size (the fields past 40 bytes zero but
// for the masks), masks after a 40-byte header, colour table, pixels.
Bytes MakeBmp(const TBmpFields& s) {
  TByteWriter header;
  header.Le32(s.HeaderSize).Le32(static_cast<uint32_t>(s.Width)).Le32(static_cast<uint32_t>(s.Height));
  header.Le16(1).Le16(s.BitCount).Le32(s.Compression).Le32(static_cast<uint32_t>(s.Pixels.size()));
  header.Le32(2835).Le32(2835).Le32(s.ColorsUsed).Le32(0);
  for (uint32_t m : s.Masks) header.Le32(m);
  if (s.HeaderSize > 40) {
    header.Bytes.resize(40 + std::min<size_t>(s.Masks.size() * 4, s.HeaderSize - 40));
    header.PadTo(s.HeaderSize);
  }
  const uint32_t offset = static_cast<uint32_t>(14 + header.Size() + s.Table.size());
  TByteWriter file;
  file.Str("BM").Le32(offset + static_cast<uint32_t>(s.Pixels.size())).Le32(0).Le32(offset);
  file.Raw(header.Bytes).Raw(s.Table).Raw(s.Pixels);
  return file.Bytes;
}

Bgra PixelAt(const TBmpImage& image, int x, int y) {
  const uint8_t* p = image.Pixels.ScanLine(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

TEST(BmpDecoder, BitFieldMasksComeFromTheHeaderWhateverItsSize) {
  // One 32-bit pixel, red 0x11, green 0x22, blue 0x33, alpha 0x44, stored with the
  // channels in an unusual order so that wrong masks give wrong colours.
  const std::vector<uint32_t> masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
  const Bytes pixel = {0x44, 0x11, 0x22, 0x33};
  struct TCase {
    uint32_t HeaderSize;
    Bgra Expected;  // alpha only from a header that holds the alpha mask
  };
  const TCase cases[] = {
      {40, {0x33, 0x22, 0x11, 0}},     {52, {0x33, 0x22, 0x11, 0}},     {56, {0x33, 0x22, 0x11, 0x44}},
      {108, {0x33, 0x22, 0x11, 0x44}}, {124, {0x33, 0x22, 0x11, 0x44}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.HeaderSize);
    const std::vector<uint32_t> given(masks.begin(), masks.begin() + (c.HeaderSize == 40 ? 3 : 4));
    const TBmpImage image =
        DecodeBmp(MakeBmp({c.HeaderSize, 1, 1, 32, kBitfields, given, {}, 0, pixel}));
    EXPECT_EQ(image.BitCount, 32);
    EXPECT_EQ(PixelAt(image, 0, 0), c.Expected);
  }
}

TEST(BmpDecoder, AlphaIsDeclaredByThirtyTwoBitHeadersThatCarryIt) {
  const uint32_t rgb[] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  struct TCase {
    const char* Name;
    uint32_t HeaderSize;
    uint16_t BitCount;
    uint32_t Compression;
    std::vector<uint32_t> Masks;
    bool HasAlpha;
  };
  const TCase cases[] = {
      {"plain, 40-byte header", 40, 32, kRgb, {}, false},
      {"plain, 56-byte header", 56, 32, kRgb, {}, false},
      {"plain, V4 header", 108, 32, kRgb, {}, true},
      {"plain, V5 header", 124, 32, kRgb, {}, true},
      {"24 bits, V5 header", 124, 24, kRgb, {}, false},
      {"bit fields after a 40-byte header", 40, 32, kBitfields, {rgb[0], rgb[1], rgb[2]}, false},
      {"bit fields with an alpha mask", 56, 32, kBitfields, {rgb[0], rgb[1], rgb[2], 0xFF000000}, true},
      {"bit fields, V5, with an alpha mask", 124, 32, kBitfields, {rgb[0], rgb[1], rgb[2], 0xFF000000}, true},
      {"bit fields without an alpha mask", 124, 32, kBitfields, {rgb[0], rgb[1], rgb[2], 0}, false},
      {"16 bits with an alpha mask", 124, 16, kBitfields, {0x7C00, 0x03E0, 0x001F, 0x8000}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes file = MakeBmp({c.HeaderSize, 1, 1, c.BitCount, c.Compression, c.Masks, {}, 0, Bytes(4, 0x80)});
    EXPECT_EQ(ReadBmpLayout(file).HasAlpha, c.HasAlpha);
  }
}

TEST(BmpDecoder, SixteenBitChannelsWidenToEightBits) {
  struct TCase {
    const char* Name;
    uint32_t HeaderSize;
    uint32_t Compression;
    std::vector<uint32_t> Masks;
    uint16_t Pixel;
    Bgra Expected;
  };
  const TCase cases[] = {
      {"5-6-5 red", 56, kBitfields, {0xF800, 0x07E0, 0x001F, 0}, 0xF800, {0, 0, 0xFF, 0}},
      {"5-6-5 middle", 56, kBitfields, {0xF800, 0x07E0, 0x001F, 0}, 0x8410, {0x84, 0x82, 0x84, 0}},
      {"4-4-4 after a 40-byte header", 40, kBitfields, {0x0F00, 0x00F0, 0x000F}, 0x0A50, {0x00, 0x55, 0xAA, 0}},
      {"5-5-5 without masks", 40, kRgb, {}, 0x7C1F, {0xFF, 0, 0xFF, 0}},
      {"a zero mask gives 0", 40, kBitfields, {0, 0x00F0, 0x000F}, 0xFFFF, {0xFF, 0xFF, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TByteWriter row;
    row.Le16(c.Pixel).Le16(0);
    const TBmpImage image = DecodeBmp(MakeBmp({c.HeaderSize, 1, 1, 16, c.Compression, c.Masks, {}, 0, row.Bytes}));
    EXPECT_EQ(PixelAt(image, 0, 0), c.Expected);
  }
}

TEST(BmpDecoder, RowsRunBottomUpUnlessTheHeightIsNegative) {
  // 24 bits, 2 x 2: rows of 6 bytes padded to 8.
  const Bytes rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const TBmpImage up = DecodeBmp(MakeBmp({40, 2, 2, 24, kRgb, {}, {}, 0, rows}));
  EXPECT_EQ(PixelAt(up, 0, 0), (Bgra{7, 8, 9, 0}));
  EXPECT_EQ(PixelAt(up, 1, 1), (Bgra{4, 5, 6, 0}));
  const TBmpImage down = DecodeBmp(MakeBmp({40, 2, -2, 24, kRgb, {}, {}, 0, rows}));
  EXPECT_EQ(PixelAt(down, 0, 0), (Bgra{1, 2, 3, 0}));
  EXPECT_EQ(PixelAt(down, 1, 1), (Bgra{10, 11, 12, 0}));

  // 32 bits without masks keep their fourth byte.
  const TBmpImage alpha = DecodeBmp(MakeBmp({124, 1, 1, 32, kRgb, {}, {}, 0, {1, 2, 3, 0x80}}));
  EXPECT_EQ(alpha.BitCount, 32);
  EXPECT_EQ(PixelAt(alpha, 0, 0), (Bgra{1, 2, 3, 0x80}));
}

TEST(BmpDecoder, PaletteDepths) {
  const Bytes table = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};  // three colours
  struct TCase {
    const char* Name;
    uint16_t BitCount;
    Bytes Row;  // one row of four pixels, indices 0, 1, 2, 3
  };
  const TCase cases[] = {
      {"8 bits", 8, {0, 1, 2, 3}},
      {"4 bits", 4, {0x01, 0x23, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBmpImage image = DecodeBmp(MakeBmp({40, 4, 1, c.BitCount, kRgb, {}, table, 3, c.Row}));
    EXPECT_EQ(image.BitCount, c.BitCount);
    EXPECT_EQ(PixelAt(image, 0, 0), (Bgra{10, 20, 30, 0}));
    EXPECT_EQ(PixelAt(image, 2, 0), (Bgra{70, 80, 90, 0}));
    EXPECT_EQ(PixelAt(image, 3, 0), (Bgra{0, 0, 0, 0}));  // past the table: black
  }

  // A core header: 16-bit sizes and 3-byte table entries.
  TByteWriter core;
  core.Str("BM").Le32(0).Le32(0).Le32(14 + 12 + 6);
  core.Le32(12).Le16(9).Le16(1).Le16(1).Le16(1);
  core.U8(1).U8(2).U8(3).U8(4).U8(5).U8(6);
  core.U8(0x40).U8(0x80).U8(0).U8(0);  // pixel 1 and 8 set
  const TBmpImage mono = DecodeBmp(core.Bytes);
  EXPECT_EQ(mono.Pixels.Width, 9);
  EXPECT_EQ(PixelAt(mono, 0, 0), (Bgra{1, 2, 3, 0}));
  EXPECT_EQ(PixelAt(mono, 1, 0), (Bgra{4, 5, 6, 0}));
  EXPECT_EQ(PixelAt(mono, 8, 0), (Bgra{4, 5, 6, 0}));
}

TEST(BmpDecoder, RunLengthData) {
  const Bytes table = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};  // black, red, green, blue
  const Bgra black{0, 0, 0, 0}, red{0, 0, 255, 0}, green{0, 255, 0, 0}, blue{255, 0, 0, 0};
  // 8 bits, 4 x 3, bottom row first: a run of 2 red; end of line; 3 literal pixels
  // (padded to an even count); a move of one row up; one blue; end.
  const Bytes rle8 = {2, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 0, 1, 1, 3, 0, 1};
  const TBmpImage a = DecodeBmp(MakeBmp({40, 4, 3, 8, kRle8, {}, table, 4, rle8}));
  const std::vector<Bgra> rows8[] = {
      {black, black, black, blue},  // top row: reached by the move
      {green, blue, red, black},
      {red, red, black, black},
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(a, x, y), rows8[y][x]) << x << "," << y;

  // 4 bits, 5 x 1: a run of 7 alternating red and green cut at the row's end.
  const TBmpImage b = DecodeBmp(MakeBmp({40, 5, 1, 4, kRle4, {}, table, 4, {7, 0x12, 0, 1}}));
  const std::vector<Bgra> row4 = {red, green, red, green, red};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(b, x, 0), row4[x]) << x;

  // 4 bits literal: 3 nibbles in two bytes, padded to a 16-bit boundary; runs that stop
  // early leave the rest black.
  const TBmpImage c = DecodeBmp(MakeBmp({40, 4, 2, 4, kRle4, {}, table, 4, {0, 3, 0x31, 0x20, 1, 0x22}}));
  const std::vector<Bgra> rows4[] = {{black, black, black, black}, {blue, red, green, green}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(c, x, y), rows4[y][x]) << x << "," << y;
}

TEST(BmpDecoder, DamagedFilesRaiseWithoutAllocatingForTheirClaims) {
  const Bytes pixel = {1, 2, 3, 4};
  struct TCase {
    const char* Name;
    Bytes File;
  };
  Bytes masksCut = MakeBmp({40, 1, 1, 32, kBitfields, {0xFF, 0xFF00, 0xFF0000}, {}, 0, {}});
  masksCut.resize(masksCut.size() - 2);
  Bytes tableCut = MakeBmp({40, 1, 1, 8, kRgb, {}, Bytes(16), 4, {}});
  tableCut.resize(tableCut.size() - 1);
  Bytes rowsCut = MakeBmp({40, 2, 2, 24, kRgb, {}, {}, 0, Bytes(15)});
  Bytes headerSize = MakeBmp({40, 1, 1, 32, kRgb, {}, {}, 0, pixel});
  headerSize[14] = 39;
  const TCase cases[] = {
      {"empty", {}},
      {"not a bitmap", {'B', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}},
      {"header size between core and info", headerSize},
      {"masks cut off", masksCut},
      {"colour table cut off", tableCut},
      {"rows cut off", rowsCut},
      {"bit fields of 8 bits", MakeBmp({40, 1, 1, 8, kBitfields, {1, 2, 3}, {}, 0, pixel})},
      {"run lengths of 24 bits", MakeBmp({40, 1, 1, 24, kRle8, {}, {}, 0, pixel})},
      {"top-down run lengths", MakeBmp({40, 1, -1, 8, kRle8, {}, Bytes(4), 1, {0, 1}})},
      {"2^31 rows", MakeBmp({40, 1, INT32_MIN, 8, kRgb, {}, Bytes(4), 1, pixel})},
      {"more pixels than the bound", MakeBmp({40, 1 << 15, 1 << 14, 1, kRgb, {}, Bytes(8), 2, pixel})},
      {"runs claiming far more than their data", MakeBmp({40, 4096, 4096, 8, kRle8, {}, Bytes(4), 1, {0, 1}})},
  };
  for (const TCase& c : cases) EXPECT_THROW(DecodeBmp(c.File), EInvalidGraphic) << c.Name;
}

}  // namespace
