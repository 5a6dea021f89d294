/*
 * Tests PNG decoding and encoding: bit depths, colour types, transparency, extra chunks,
 * conversion to and from bitmaps, drawing, and rejection of bad input. Load and Save move bytes
 * through a memory stream, so most tests build a file with MakePng or CreateBlank, save it, load
 * it again and compare. Pixel data in the file carries one leading PNG filter-type byte of 0 per
 * row. Decoded colour rows store blue first, and alpha is kept in separate rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngImage.h"
#include "platform/base/Stream.h"
#include "tests/platform/graphics/PngTestBytes.h"

namespace {

using namespace PngTest;

// The write leaves the stream at its end, so it is rewound before decoding.
void Load(TPngImage& png, const Bytes& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.SetPosition(0);
  png.LoadFromStream(stream);
}

// The buffer is sized from the stream, and the stream is rewound before it is read back.
Bytes Save(const TPngImage& png) {
  TMemoryStream stream;
  png.SaveToStream(stream);
  Bytes bytes(static_cast<size_t>(stream.Size()));
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

const Bytes kGamma = {0, 0, 0xB1, 0x8F};  // 1/2.2

TEST(PngImageTest, DecodesTruecolourWithAlphaIntoColourAndAlphaRows) {
  // 2 x 1: opaque red, half-transparent blue (R, G, B, A in the file).
  TPngImage png;
  Load(png, MakePng(2, 1, 8, 6, {0, 255, 0, 0, 255, 0, 0, 255, 128}));
  EXPECT_EQ(png.Width(), 2);
  EXPECT_EQ(png.ColorType(), pctRGBAlpha);
  EXPECT_EQ(png.BitDepth(), 8);
  const uint8_t* row = png.Scanline(0);
  EXPECT_EQ(row[0], 0);  // blue first
  EXPECT_EQ(row[2], 255);
  EXPECT_EQ(row[3], 255);
  EXPECT_EQ(png.AlphaScanline(0)[0], 255);
  EXPECT_EQ(png.AlphaScanline(0)[1], 128);
  EXPECT_EQ(png.Pixel(0, 0), clRed);
  EXPECT_EQ(png.Pixel(1, 0), clBlue);
  EXPECT_EQ(png.TransparencyMode(), ptmPartial);
}

// 0xA0 is bits 1 0 1 0 0 0 0 0, and each 1-bit sample is widened so that 1 becomes 255 and 0 stays
// 0.
TEST(PngImageTest, NarrowAndWideSamplesBecomeEightBits) {
  TPngImage grey;
  Load(grey, MakePng(8, 1, 1, 0, {0, 0xA0}));  // 1-bit grey: 1 0 1 0 0 0 0 0
  EXPECT_EQ(grey.ColorType(), pctGrayscale);
  EXPECT_EQ(grey.Scanline(0)[0], 255);
  EXPECT_EQ(grey.Scanline(0)[1], 0);
  EXPECT_EQ(grey.Scanline(0)[2], 255);

  // 0x1B packs 2-bit indices 0, 1, 2, 3; palette rows keep the indices, and index 1 maps to the
  // entry (0, 255, 0), which is lime.
  TPngImage palette;
  Load(palette, MakePng(4, 1, 2, 3, {0, 0x1B}, {{"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}}}));
  EXPECT_EQ(palette.ColorType(), pctPalette);
  EXPECT_EQ(palette.Palette().size(), 4u);
  EXPECT_EQ(palette.Scanline(0)[0], 0);
  EXPECT_EQ(palette.Scanline(0)[3], 3);
  EXPECT_EQ(palette.Pixel(1, 0), clLime);

  // Bytes 0x12 0x34, 0xAB 0xCD and 0xFF 0xFF are three 16-bit samples, and only their high bytes
  // survive in the 8-bit colour.
  TPngImage deep;
  Load(deep, MakePng(1, 1, 16, 2, {0, 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}));
  EXPECT_EQ(deep.Pixel(0, 0), RGBColor(0x12, 0xAB, 0xFF));
}

TEST(PngImageTest, TransparencyOfAColourOrOfPaletteEntries) {
  // Three 16-bit samples give R = 255, G = 0 and B = 0, which is the colour that is treated as
  // fully transparent.
  Bytes trns = {0, 255, 0, 0, 0, 0};  // 16-bit samples of red
  TPngImage rgb;
  Load(rgb, MakePng(1, 1, 8, 2, {0, 255, 0, 0}, {{"tRNS", trns}}));
  EXPECT_EQ(rgb.TransparencyMode(), ptmBit);
  EXPECT_EQ(rgb.TransparentColor(), clRed);

  TPngImage grey;
  Load(grey, MakePng(8, 1, 1, 0, {0, 0}, {{"tRNS", {0, 1}}}));
  EXPECT_EQ(grey.TransparentColor(), clWhite);  // 1 of a 1-bit image

  TPngImage palette;
  // tRNS gives alpha 0 to palette entry 0 only; entry 1 has no tRNS value and stays opaque.
  Load(palette, MakePng(2, 1, 8, 3, {0, 0, 1}, {{"PLTE", {1, 2, 3, 4, 5, 6}}, {"tRNS", {0}}}));
  EXPECT_EQ(palette.TransparencyMode(), ptmPartial);
  EXPECT_EQ(palette.PaletteAlpha(), Bytes{0});
  TBitmap b;
  b.Assign(palette);
  EXPECT_EQ(b.PixelFormat(), pf32bit);
  // In a 32-bit row, byte 3 is the alpha of pixel 0 and byte 7 is the alpha of pixel 1.
  EXPECT_EQ(b.ScanLine(0)[3], 0);
  EXPECT_EQ(b.ScanLine(0)[7], 255);  // past the tRNS entries: opaque
}

// Known, unknown and private chunks are all kept, and a save and reload writes each of them back.
TEST(PngImageTest, KeepsChunksAndWritesThemBack) {
  TPngImage png;
  Load(png, MakePng(1, 1, 8, 2, {0, 1, 2, 3}, {{"gAMA", kGamma}, {"pHYs", Bytes(9, 1)}},
                    {{"tEXt", {'a', 0, 'b'}}, {"prVt", {7}}}));
  ASSERT_NE(png.FindChunk("gAMA"), nullptr);
  EXPECT_EQ(png.FindChunk("gAMA")->Data, kGamma);
  EXPECT_NE(png.FindChunk("pHYs"), nullptr);
  EXPECT_NE(png.FindChunk("tEXt"), nullptr);
  EXPECT_NE(png.FindChunk("prVt"), nullptr);

  TPngImage copy;
  Load(copy, Save(png));
  EXPECT_EQ(copy.Chunks().size(), 4u);
  EXPECT_EQ(copy.FindChunk("gAMA")->Data, kGamma);
  EXPECT_EQ(copy.FindChunk("prVt")->Data, Bytes{7});
  EXPECT_EQ(copy.Pixel(0, 0), RGBColor(1, 2, 3));

  // RemoveChunk reports whether a chunk was removed, so a second call on the same name returns
  // false.
  EXPECT_TRUE(copy.RemoveChunk("gAMA"));
  EXPECT_FALSE(copy.RemoveChunk("gAMA"));
  TPngImage again;
  Load(again, Save(copy));
  EXPECT_EQ(again.FindChunk("gAMA"), nullptr);
  EXPECT_NE(again.FindChunk("pHYs"), nullptr);
}

TEST(PngImageTest, BlankImagesRoundTripEveryColourType) {
  for (TPngColorType type : {pctGrayscale, pctRGB, pctPalette, pctGrayscaleAlpha, pctRGBAlpha}) {
    TPngImage png;
    png.CreateBlank(type, 8, 3, 2);
    // Two palette entries make the value 1 written below a valid index.
    if (type == pctPalette) png.SetPalette({{0, 0, 0}, {10, 20, 30}});
    png.Scanline(1)[png.ScanlineBytes() - 1] = 1;
    if (png.HasAlpha()) png.AlphaScanline(1)[2] = 77;
    TPngImage copy;
    Load(copy, Save(png));
    EXPECT_EQ(copy.ColorType(), type);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_EQ(copy.Scanline(1)[copy.ScanlineBytes() - 1], 1) << type;
    if (copy.HasAlpha()) {
      EXPECT_EQ(copy.AlphaScanline(1)[2], 77) << type;
    }
  }
  TPngImage png;
  // CreateBlank rejects depth 16 and colour type 5, SetWidth fails on an image with no data, and
  // saving an empty image throws.
  EXPECT_THROW(png.CreateBlank(pctRGB, 16, 2, 2), EInvalidGraphicOperation);
  EXPECT_THROW(png.CreateBlank(static_cast<TPngColorType>(5), 8, 2, 2), EInvalidGraphicOperation);
  EXPECT_THROW(png.SetWidth(5), EInvalidGraphicOperation);
  EXPECT_THROW(Save(png), EInvalidGraphicOperation);  // empty
}

// RGB gains an alpha channel, and grey becomes grey with alpha. A palette image keeps its type and
// instead gets one alpha value of 255 per palette entry.
TEST(PngImageTest, CreateAlphaMakesEveryPixelOpaque) {
  TPngImage png;
  png.CreateBlank(pctRGB, 8, 2, 2);
  png.CreateAlpha();
  EXPECT_EQ(png.ColorType(), pctRGBAlpha);
  EXPECT_EQ(png.AlphaScanline(1)[1], 255);
  // An image without alpha has no alpha rows to hand out.
  EXPECT_THROW(TPngImage().AlphaScanline(0), EInvalidGraphicOperation);

  TPngImage grey;
  grey.CreateBlank(pctGrayscale, 8, 1, 1);
  grey.CreateAlpha();
  EXPECT_EQ(grey.ColorType(), pctGrayscaleAlpha);

  TPngImage palette;
  palette.CreateBlank(pctPalette, 8, 1, 1);
  palette.SetPalette({{1, 1, 1}, {2, 2, 2}});
  palette.CreateAlpha();
  EXPECT_EQ(palette.ColorType(), pctPalette);
  EXPECT_EQ(palette.PaletteAlpha(), (Bytes{255, 255}));
}

TEST(PngImageTest, AssignBetweenBitmapsAndPngs) {
  TBitmap bitmap(3, 2, pf32bit);
  bitmap.Canvas().SetPixel(2, 1, RGBColor(10, 20, 30));
  TPngImage png;
  png.Assign(bitmap);
  // The 32-bit bitmap's fourth byte is dropped, so the PNG has no alpha.
  EXPECT_EQ(png.ColorType(), pctRGB);
  EXPECT_EQ(png.Pixel(2, 1), RGBColor(10, 20, 30));

  TBitmap opaque;
  opaque.Assign(png);
  EXPECT_EQ(opaque.PixelFormat(), pf24bit);
  EXPECT_EQ(opaque.Canvas().Pixel(2, 1), RGBColor(10, 20, 30));

  png.CreateAlpha();
  png.AlphaScanline(0)[0] = 9;
  TBitmap withAlpha;
  withAlpha.Assign(png);
  EXPECT_EQ(withAlpha.PixelFormat(), pf32bit);
  EXPECT_EQ(withAlpha.ScanLine(0)[3], 9);
  // Pixel 2 of a BGRA row starts at byte 8, so its red byte is at 10 and keeps its value of 10
  // despite alpha 9.
  EXPECT_EQ(withAlpha.ScanLine(1)[2 * 4 + 2], 10);  // straight, not premultiplied

  // Assign copies the alpha rows, so a later change to the source leaves the copy untouched.
  TPngImage copy;
  copy.Assign(png);
  EXPECT_EQ(copy.AlphaScanline(0)[0], 9);
  png.AlphaScanline(0)[0] = 1;
  EXPECT_EQ(copy.AlphaScanline(0)[0], 9);
}

TEST(PngImageTest, DrawBlendsByAlphaAndStretches) {
  TPngImage png;
  png.CreateBlank(pctRGBAlpha, 8, 2, 1);
  uint8_t* row = png.Scanline(0);
  row[2] = 255;  // pixel 0 red, opaque
  row[5] = 255;  // pixel 1 red, half transparent
  png.AlphaScanline(0)[0] = 255;
  png.AlphaScanline(0)[1] = 128;
  TBitmap target(40, 10, pf32bit);
  target.Canvas().Brush().SetColor(clWhite);
  target.Canvas().FillRect(Rect(0, 0, 40, 10));
  // The 2 x 1 image stretched to 20 columns gives each source pixel 10 columns: x 2 falls in the
  // opaque pixel, x 17 in the half-transparent one, and x 25 outside the image.
  target.Canvas().StretchDraw(Rect(0, 0, 20, 10), png);
  EXPECT_EQ(target.Canvas().Pixel(2, 5), clRed);
  TColor half = target.Canvas().Pixel(17, 5);
  EXPECT_EQ(GetRValue(half), 255);
  // Alpha 128 over white leaves green at about 255 * (1 - 128/255), which is about 127.
  EXPECT_NEAR(GetGValue(half), 127, 3);
  EXPECT_EQ(target.Canvas().Pixel(25, 5), clWhite);

  TPngImage opaque;
  opaque.CreateBlank(pctGrayscale, 8, 1, 1);
  // A blank grey image has zero samples and no alpha, so it draws as opaque black.
  target.Canvas().Draw(30, 0, opaque);
  EXPECT_EQ(target.Canvas().Pixel(30, 0), clBlack);
}

// Each bad file must throw EInvalidGraphic and leave the image empty, even though it held a 1 x 1
// image before the load.
TEST(PngImageTest, CraftedOrTruncatedDataRaisesAClearError) {
  const Bytes good = MakePng(2, 2, 8, 2, Bytes(14, 0));
  {
    TPngImage png;
    ASSERT_NO_THROW(Load(png, good));
  }
  // A 2 x 2 8-bit RGB image takes 2 * (1 + 6) = 14 bytes of rows, so 20 bytes for 50 x 50 are far
  // too few. The end chunk is 12 bytes with no data, and 16384 * 16384 is 268,435,456 pixels.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"signature only", Bytes(good.begin(), good.begin() + 8)},
      {"cut in the header", Bytes(good.begin(), good.begin() + 20)},
      {"cut in the image data", Bytes(good.begin(), good.end() - 20)},
      {"no end chunk", Bytes(good.begin(), good.end() - 12)},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
      {"zero width", MakePng(0, 2, 8, 2, Bytes(14, 0))},
      {"huge", MakePng(100000, 100000, 8, 6, Bytes(10, 0))},
      {"too many pixels", MakePng(16384, 16384, 8, 0, Bytes(10, 0))},
      {"colour type 5", MakePng(2, 2, 8, 5, Bytes(14, 0))},
      {"depth 3", MakePng(2, 2, 3, 0, Bytes(14, 0))},
      {"palette without PLTE", MakePng(2, 2, 8, 3, Bytes(6, 0))},
      {"too little data", MakePng(50, 50, 8, 2, Bytes(20, 0))},
      {"unknown critical chunk", MakePng(2, 2, 8, 2, Bytes(14, 0), {{"CRIT", {1}}})},
  };
  Bytes badCrc = good;
  // 8 signature bytes plus 4 for the length, 4 for the type and 13 for the header data put the
  // header CRC at byte 29.
  badCrc[29] ^= 0xFF;  // the header's CRC
  for (Case& c : cases) {
    TPngImage png;
    png.CreateBlank(pctRGB, 8, 1, 1);
    EXPECT_THROW(Load(png, c.bytes), EInvalidGraphic) << c.what;
    EXPECT_TRUE(png.Empty()) << c.what;
  }
  TPngImage png;
  EXPECT_THROW(Load(png, badCrc), EInvalidGraphic);
}

TEST(PngImageTest, ClipboardFormIsADib) {
  TPngImage png;
  png.CreateBlank(pctRGB, 8, 2, 2);
  UINT format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  png.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, static_cast<UINT>(CF_DIB));
  // The test frees the global memory handle returned in data itself.
  GlobalFree(data);
}

}  // namespace
