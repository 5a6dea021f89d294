/*
 * Exercises TBitmap through its public members: row layout and bounds of ScanLine, resizing and
 * format changes, copying, and loading BMP files built by hand. It also covers drawing of
 * straight-alpha pictures. MakeBmp, Put16 and Put32 build the BMP bytes field by field, and Load
 * reads them back through a TMemoryStream. The drawing tests compare TBitmap::Draw byte for byte
 * against BlendWhole, which is one GDI AlphaBlend of the whole premultiplied picture. They use
 * TBitmap's peak scratch counter to check that Draw allocates only in proportion to what it shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/base/Stream.h"

namespace {

// Stores v little-endian, low byte first, as BMP header fields are laid out.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A BMP file with a 40-byte header, the given colour table and pixel bytes.
std::vector<uint8_t> MakeBmp(int width, int height, int bpp, uint32_t compression, const std::vector<uint8_t>& table,
                             const std::vector<uint8_t>& pixels, uint32_t colorsUsed = 0) {
  // The 54 bytes are the 14-byte file header and a 40-byte info header; fields not set here, such
  // as the resolution, stay zero.
  std::vector<uint8_t> b(54);
  b[0] = 'B';
  b[1] = 'M';
  // Pixel data follows the colour table directly, so its offset is 54 plus the table size: 62 with
  // an 8-byte table.
  uint32_t offset = 54 + static_cast<uint32_t>(table.size());
  Put32(b, 2, offset + static_cast<uint32_t>(pixels.size()));
  Put32(b, 10, offset);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint16_t>(bpp));
  Put32(b, 30, compression);
  Put32(b, 34, static_cast<uint32_t>(pixels.size()));
  Put32(b, 46, colorsUsed);
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

std::unique_ptr<TBitmap> Load(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end, so the stream is rewound before LoadFromStream reads
  // the bytes back.
  stream.SetPosition(0);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(stream);
  return bitmap;
}

TEST(BitmapTest, RowsRunTopDownWithAlignedStride) {
  TBitmap b(5, 3, pf24bit);
  EXPECT_EQ(b.RowBytes(), 16);  // 15 rounded up to 4
  b.Canvas().SetPixel(1, 0, RGBColor(10, 20, 30));
  const uint8_t* row0 = b.ScanLine(0);
  EXPECT_EQ(row0[3], 30);  // blue, green, red
  EXPECT_EQ(row0[4], 20);
  EXPECT_EQ(row0[5], 10);
  // Writing the first byte of the bottom row's first pixel sets its blue channel alone.
  b.ScanLine(2)[0] = 255;
  EXPECT_EQ(b.Canvas().Pixel(0, 2), RGBColor(0, 0, 255));
  // Rows outside 0 to Height - 1 raise instead of giving a pointer.
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(BitmapTest, ResizeAndFormatChangeKeepPixels) {
  TBitmap b(4, 4, pf32bit);
  b.Canvas().Brush().SetColor(clRed);
  b.Canvas().FillRect(Rect(0, 0, 4, 4));
  // Widening to 8 while cutting the height to 2 keeps the overlapping 4 x 2 block red.
  b.SetSize(8, 2);
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Canvas().Pixel(3, 1), clRed);
  EXPECT_EQ(b.Canvas().Pixel(5, 1), clBlack);  // new pixels are zero
  b.SetPixelFormat(pf24bit);
  EXPECT_EQ(b.BitsPerPixel(), 24);
  EXPECT_EQ(b.Canvas().Pixel(3, 1), clRed);
  // Byte 2 of a 24-bit pixel is red.
  EXPECT_EQ(b.ScanLine(0)[2], 255);
  // A 1-bit format carries a palette.
  b.SetPixelFormat(pf1bit);
  EXPECT_NE(b.Palette(), nullptr);
  // A 0 x 0 size empties the bitmap and leaves it without a handle.
  b.SetSize(0, 0);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Handle(), nullptr);
}

TEST(BitmapTest, AssignCopiesPixelsAndSettings) {
  TBitmap a(3, 2, pf24bit);
  a.Canvas().SetPixel(2, 1, clBlue);
  a.SetTransparentColor(clBlue);
  a.SetTransparent(true);
  TBitmap b;
  b.Assign(a);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  EXPECT_EQ(b.Canvas().Pixel(2, 1), clBlue);
  EXPECT_TRUE(b.Transparent());
  EXPECT_EQ(b.TransparentColor(), clBlue);
  a.Canvas().SetPixel(2, 1, clRed);
  EXPECT_EQ(b.Canvas().Pixel(2, 1), clBlue);  // a copy, not a share
}

TEST(BitmapTest, SizeIsBounded) {
  // 100000 x 100000 pixels is more than the bitmap will allocate and raises EOutOfResources, while
  // a negative dimension is an invalid operation.
  EXPECT_THROW(TBitmap(100000, 100000), EOutOfResources);
  EXPECT_THROW(TBitmap(-1, 5), EInvalidGraphicOperation);
}

TEST(BitmapTest, BmpRoundTripKeepsPixelsAndAlpha) {
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    TBitmap a(3, 2, format);
    a.Canvas().SetPixel(0, 0, clRed);
    a.Canvas().SetPixel(2, 1, clLime);
    // An alpha of 0x80, neither 0 nor 255, must survive saving and loading.
    if (format == pf32bit) a.ScanLine(1)[3] = 0x80;
    TMemoryStream stream;
    a.SaveToStream(stream);
    // Rewinds so loading starts at the first saved byte.
    stream.SetPosition(0);
    TBitmap b;
    b.LoadFromStream(stream);
    EXPECT_EQ(b.PixelFormat(), format);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Canvas().Pixel(0, 0), clRed);
    EXPECT_EQ(b.Canvas().Pixel(2, 1), clLime);
    if (format == pf32bit) {
      EXPECT_EQ(b.ScanLine(1)[3], 0x80);
    }
  }
}

// A picture of straight alpha with every level of alpha and colour in it.
std::unique_ptr<TBitmap> AlphaPicture(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf32bit);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x, p += 4) {
      p[0] = static_cast<uint8_t>(x * 7 + y * 3);
      p[1] = static_cast<uint8_t>(x * 5 + y * 11);
      p[2] = static_cast<uint8_t>(x * 13 + y);
      // Alpha is 0 where x + 2y is a multiple of 9, else 255 where 3x + 17y is, else the low byte
      // of 29x + 31y; at (1, 0) that gives 29.
      p[3] = static_cast<uint8_t>((x + 2 * y) % 9 == 0 ? 0 : (x * 3 + y * 17) % 9 == 0 ? 255 : x * 29 + y * 31);
    }
  }
  // afDefined declares the fourth byte straight alpha for Draw to use.
  bitmap->SetAlphaFormat(afDefined);
  return bitmap;
}

// An opaque background that differs from pixel to pixel.
std::unique_ptr<TBitmap> Backdrop(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf32bit);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x, p += 4) {
      p[0] = static_cast<uint8_t>(x + y);
      p[1] = static_cast<uint8_t>(200 - x);
      p[2] = static_cast<uint8_t>(y * 2);
      p[3] = 255;
    }
  }
  return bitmap;
}

// What a stretched alpha picture shows: the whole picture premultiplied and blended
// in one call.
void BlendWhole(TBitmap& picture, TCanvas& canvas, const TRect& rect) {
  const int w = picture.Width(), h = picture.Height();
  // A negative height makes a top-down DIB section, so row y starts y * w * 4 bytes in; 32-bit
  // rows need no padding.
  TDibInfo info = MakeDibInfo(w, -h, 32);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = picture.ScanLine(y);
    uint8_t* dst = static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, src += 4, dst += 4) {
      // AC_SRC_ALPHA expects premultiplied colour, so each channel is scaled by alpha with
      // rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * src[3] + 127) / 255);
      dst[3] = src[3];
    }
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  // Constant alpha 255 leaves the per-pixel alpha alone to weigh the blend.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  EXPECT_TRUE(AlphaBlend(canvas.Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), dc, 0, 0, w, h, blend));
  // GDI may batch drawing; flushing makes the pixels final before the section is deselected and
  // deleted.
  GdiFlush();
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(section);
}

TEST(BitmapTest, StretchedAlphaPictureShowsAsOneBlendOfTheWhole) {
  const struct {
    const char* Name;
    int Width, Height;
    TRect Rect;
  } cases[] = {
      {"enlarged, in several bands", 37, 23, Rect(5, 7, 5 + 611, 7 + 419)},
      {"reduced, in several bands", 701, 523, Rect(3, 1, 3 + 613, 1 + 239)},
      {"reduced a little", 50, 40, Rect(0, 0, 47, 33)},
      {"wider, shorter", 13, 9, Rect(2, 3, 2 + 29, 3 + 4)},
      {"narrower, taller", 13, 9, Rect(1, 0, 1 + 6, 0 + 27)},
      {"one pixel tall", 9, 1, Rect(4, 4, 4 + 30, 4 + 3)},
      {"enlarged beyond the canvas on every side", 41, 29, Rect(-7, -300, -7 + 700, -300 + 1100)},
      {"reduced, partly above the canvas", 300, 400, Rect(20, -50, 20 + 150, -50 + 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto picture = AlphaPicture(c.Width, c.Height);
    auto drawn = Backdrop(640, 480), expected = Backdrop(640, 480);
    // Draw and BlendWhole paint the same picture onto identical backdrops; whatever bands or
    // scaling Draw uses, every row must match byte for byte.
    picture->Draw(drawn->Canvas(), c.Rect);
    BlendWhole(*picture, expected->Canvas(), c.Rect);
    // Flushes so both canvases hold their drawn pixels before the scan lines are compared.
    GdiFlush();
    int differing = 0;
    for (int y = 0; y < 480; ++y)
      if (std::memcmp(drawn->ScanLine(y), expected->ScanLine(y), 640 * 4) != 0) ++differing;
    EXPECT_EQ(differing, 0) << "rows differ";
  }
}

TEST(BitmapTest, StretchedAlphaPictureIsDrawnWithoutACopyOfIt) {
  auto large = AlphaPicture(1600, 1200);
  auto cell = Backdrop(100, 100);
  TBitmap::ResetPeakBlendScratchBytes();
  large->Draw(cell->Canvas(), Rect(0, 0, 96, 72));
  large->Draw(cell->Canvas(), Rect(10, 10, 90, 50));
  // Reducing 1600 x 1200 to at most 96 x 72 must need under a sixteenth of the picture's 7,680,000
  // bytes, that is 480,000, so Draw cannot have made a whole copy.
  EXPECT_LT(TBitmap::PeakBlendScratchBytes(), size_t{1600} * 1200 * 4 / 16);

  auto small = AlphaPicture(40, 30);
  auto screen = Backdrop(1200, 900);
  TBitmap::ResetPeakBlendScratchBytes();
  small->Draw(screen->Canvas(), Rect(0, 0, 1200, 900));
  // Enlarging 40 x 30 to 1200 x 900 does need scratch, but under a quarter of the 4,320,000
  // destination bytes, that is 1,080,000.
  EXPECT_GT(TBitmap::PeakBlendScratchBytes(), 0u);
  EXPECT_LT(TBitmap::PeakBlendScratchBytes(), size_t{1200} * 900 * 4 / 4);
}

TEST(BitmapTest, AlphaPictureIntoAnEmptyOrTurnedRectangleDrawsNothing) {
  const struct {
    const char* Name;
    TRect Rect;
  } cases[] = {
      {"negative width", Rect(40, 10, 20, 50)},
      {"negative height", Rect(10, 40, 50, 20)},
      {"zero width", Rect(30, 10, 30, 50)},
      {"zero height", Rect(10, 30, 50, 30)},
  };
  auto picture = AlphaPicture(13, 9);
  const auto untouched = Backdrop(64, 64);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto canvas = Backdrop(64, 64);
    TBitmap::ResetPeakBlendScratchBytes();
    // A rectangle whose Right is at or left of Left, or whose Bottom is at or above Top, must
    // neither raise nor change a pixel.
    EXPECT_NO_THROW(picture->Draw(canvas->Canvas(), c.Rect));
    EXPECT_EQ(TBitmap::PeakBlendScratchBytes(), 0u);  // nothing was made to draw it with
    GdiFlush();
    for (int y = 0; y < 64; ++y) ASSERT_EQ(std::memcmp(canvas->ScanLine(y), untouched->ScanLine(y), 64 * 4), 0) << y;
  }
}

// Unscaled, a picture whose rows are in turn all opaque, all of alpha 0 (with colour
// under it), opaque or alpha 0 in small blocks, and of every alpha: each kind fills whole
// bands (at most 256 KB of rows each) and shows exactly what one blend of the whole
// premultiplied picture does, on 24- and 32-bit bitmaps (the latter with alpha of their
// own), with and without a clip.
TEST(BitmapTest, UnscaledAlphaPictureShowsAsOneBlendOfTheWhole) {
  // Four segments of 220 rows make a 640 x 880 picture; a row is 2,560 bytes, so at most 102 rows
  // fit in 256 KB.
  const int width = 640, segment = 220, height = 4 * segment;
  auto picture = std::make_unique<TBitmap>(width, height, pf32bit);
  const auto translucent = AlphaPicture(width, segment);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = picture->ScanLine(y);
    for (int x = 0; x < width; ++x, p += 4) {
      p[0] = static_cast<uint8_t>(x * 3 + y);
      p[1] = static_cast<uint8_t>(y * 7);
      p[2] = static_cast<uint8_t>(x + 100);
      // The segment index y / 220 picks the row's kind: 0 opaque, 1 alpha 0 over nonzero colour, 2
      // blocks of 0 and 255, and otherwise the rows of AlphaPicture.
      switch (y / segment) {
        case 0: p[3] = 255; break;
        case 1: p[3] = 0; break;
        case 2: p[3] = (x / 7 + y / 5) % 3 == 0 ? 0 : 255; break;
        default: std::memcpy(p, translucent->ScanLine(y % segment) + x * 4, 4);
      }
    }
  }
  picture->SetAlphaFormat(afDefined);
  const int canvasWidth = 700, canvasHeight = 900;
  auto backdrop = [&](TPixelFormat format) {
    auto bitmap = Backdrop(canvasWidth, canvasHeight);
    // Gives the backdrop alpha of its own, the low byte of x ^ y, before the conversion; a 24-bit
    // format has no byte to keep it in.
    for (int y = 0; y < canvasHeight; ++y)
      for (int x = 0; x < canvasWidth; ++x) bitmap->ScanLine(y)[x * 4 + 3] = static_cast<uint8_t>(x ^ y);
    bitmap->SetPixelFormat(format);
    return bitmap;
  };
  const struct {
    const char* Name;
    TPixelFormat Format;
    bool Clipped;
  } cases[] = {
      {"24-bit", pf24bit, false},
      {"32-bit", pf32bit, false},
      {"24-bit, clipped", pf24bit, true},
      {"32-bit, clipped", pf32bit, true},
  };
  // At (37, 11) the unscaled picture reaches x 677 of 700 and y 891 of 900, so it lies wholly on
  // the canvas.
  const TRect rect = Rect(37, 11, 37 + width, 11 + height);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto drawn = backdrop(c.Format), expected = backdrop(c.Format);
    for (TBitmap* bitmap : {drawn.get(), expected.get()})
      if (c.Clipped) ASSERT_NE(IntersectClipRect(bitmap->Canvas().Handle(), 101, 3, 613, 870), ERROR);
    picture->Draw(drawn->Canvas(), rect);
    BlendWhole(*picture, expected->Canvas(), rect);
    GdiFlush();
    std::vector<int> differing;
    for (int y = 0; y < canvasHeight; ++y)
      if (std::memcmp(drawn->ScanLine(y), expected->ScanLine(y), drawn->RowBytes()) != 0) differing.push_back(y);
    EXPECT_TRUE(differing.empty()) << differing.size() << " rows differ, the first " << differing.front();
  }
}

// With a clip, an alpha picture is premultiplied only where the clip lets it show, and
// shows there what it shows drawn whole.
TEST(BitmapTest, ClippedAlphaPictureIsWorkedOnlyWhereItShows) {
  const struct {
    const char* Name;
    int Width, Height;
    TRect Rect, Clip;
  } cases[] = {
      {"enlarged far", 41, 29, Rect(-30, -20, -30 + 1500, -20 + 1100), Rect(100, 60, 160, 90)},
      {"unscaled", 600, 400, Rect(10, 10, 610, 410), Rect(100, 60, 160, 90)},
      {"reduced", 700, 500, Rect(5, 5, 5 + 350, 5 + 250), Rect(40, 100, 101, 131)},
      {"the clip over the picture's top-left corner", 41, 29, Rect(200, 150, 200 + 2000, 150 + 1500),
       Rect(180, 130, 260, 170)},
      {"the clip beside the picture", 41, 29, Rect(200, 150, 600, 450), Rect(20, 20, 150, 400)},
  };
  const int width = 640, height = 480;
  const auto backdrop = Backdrop(width, height);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto picture = AlphaPicture(c.Width, c.Height);
    auto whole = Backdrop(width, height), clipped = Backdrop(width, height);
    picture->Draw(whole->Canvas(), c.Rect);
    HDC dc = clipped->Canvas().Handle();
    ASSERT_NE(IntersectClipRect(dc, c.Clip.Left, c.Clip.Top, c.Clip.Right, c.Clip.Bottom), ERROR);
    TBitmap::ResetPeakBlendScratchBytes();
    // The peak read next belongs to this clipped Draw alone.
    picture->Draw(clipped->Canvas(), c.Rect);
    const size_t peak = TBitmap::PeakBlendScratchBytes();
    SelectClipRgn(dc, nullptr);
    GdiFlush();

    // The shown part is the overlap of clip and rectangle. For the unscaled case, x 100 to 160 and
    // y 60 to 90 give 60 x 30 pixels, a bound of 7,200 bytes. With the clip beside the picture,
    // 150 - 200 clamps to 0, so no scratch may be used.
    const int columns = std::max(0, std::min(c.Clip.Right, c.Rect.Right) - std::max(c.Clip.Left, c.Rect.Left));
    const int rows = std::max(0, std::min(c.Clip.Bottom, c.Rect.Bottom) - std::max(c.Clip.Top, c.Rect.Top));
    EXPECT_LE(peak, size_t{4} * columns * rows);
    int differing = 0;
    for (int y = 0; y < height; ++y) {
      const uint8_t* got = clipped->ScanLine(y);
      const bool clipRow = y >= c.Clip.Top && y < c.Clip.Bottom;
      for (int x = 0; x < width; ++x) {
        const bool inside = clipRow && x >= c.Clip.Left && x < c.Clip.Right;
        // Inside the clip a pixel must equal the unclipped drawing; outside, the untouched
        // backdrop.
        const uint8_t* want = (inside ? whole.get() : backdrop.get())->ScanLine(y) + x * 4;
        if (std::memcmp(got + x * 4, want, 4) != 0) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels differ";
  }
}

// Rows of 24 and 32 bits go straight into the bitmap: both row orders, the alpha byte
// kept, and a file's row padding (filled here) never taken for pixels.
TEST(BitmapTest, PlainRgbRowsLoadInTheirPlaces) {
  for (int bpp : {24, 32}) {
    for (bool topDown : {false, true}) {
      const int width = 3, height = 2, pixelBytes = bpp / 8;
      // Rows pad to 4 bytes: 3 pixels of 24 bits take 9 bytes and a stride of 12, and of 32 bits
      // exactly 12.
      const int stride = (width * pixelBytes + 3) / 4 * 4;
      // Padding keeps 0xEE, so padding taken for pixels would show.
      std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height, 0xEE);
      // The stored row r holds bytes 16 * r + i.
      for (int r = 0; r < height; ++r)
        for (int i = 0; i < width * pixelBytes; ++i)
          pixels[static_cast<size_t>(r * stride + i)] = static_cast<uint8_t>(16 * r + i);
      std::vector<uint8_t> file = MakeBmp(width, height, bpp, BI_RGB, {}, pixels);
      // A negative height marks the rows top-down.
      if (topDown) Put32(file, 22, static_cast<uint32_t>(-height));
      auto b = Load(file);
      SCOPED_TRACE(testing::Message() << bpp << " bits, top-down " << topDown);
      EXPECT_EQ(b->PixelFormat(), bpp == 32 ? pf32bit : pf24bit);
      ASSERT_EQ(b->Width(), width);
      ASSERT_EQ(b->Height(), height);
      for (int y = 0; y < height; ++y) {
        // Bottom-up files store the bottom row first, so bitmap row 0 comes from stored row 1.
        const int stored = topDown ? y : height - 1 - y;
        const uint8_t* row = b->ScanLine(y);
        for (int i = 0; i < width * pixelBytes; ++i) EXPECT_EQ(row[i], 16 * stored + i) << "row " << y << " byte " << i;
        // The bitmap's own padding must be zero, not the file's 0xEE.
        for (int i = width * pixelBytes; i < b->RowBytes(); ++i) EXPECT_EQ(row[i], 0) << "padding of row " << y;
      }
    }
  }
}

TEST(BitmapTest, LoadsPaletteAndRunLengthBmps) {
  // 8-bit palette, bottom-up: the first stored row is the bottom one.
  std::vector<uint8_t> table = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
  std::vector<uint8_t> pixels = {1, 0, 0, 0, 0, 1, 0, 0};      // rows of 2 pixels, stride 4
  // colorsUsed declares two table entries; the 8-bit palette picture loads as 24 bits.
  auto b = Load(MakeBmp(2, 2, 8, BI_RGB, table, pixels, 2));
  EXPECT_EQ(b->PixelFormat(), pf24bit);
  // The first stored row, indices 1 and 0, is the bottom one: blue, then red.
  EXPECT_EQ(b->Canvas().Pixel(0, 1), clBlue);
  EXPECT_EQ(b->Canvas().Pixel(1, 1), clRed);
  EXPECT_EQ(b->Canvas().Pixel(0, 0), clRed);
  EXPECT_EQ(b->Canvas().Pixel(1, 0), clBlue);

  // RLE8: a run of 4 pixels of colour 1 on each of two rows, then end of bitmap.
  std::vector<uint8_t> rle = {4, 1, 0, 0, 4, 1, 0, 1};
  // In the data, 0, 0 ends the first line and 0, 1 ends the bitmap; index 1 is blue in the table.
  auto r = Load(MakeBmp(4, 2, 8, BI_RLE8, table, rle, 2));
  EXPECT_EQ(r->Canvas().Pixel(3, 0), clBlue);
  EXPECT_EQ(r->Canvas().Pixel(0, 1), clBlue);

  // 1-bit, top-down.
  std::vector<uint8_t> mono = {0, 0, 0, 0, 255, 255, 255, 0};
  // The high bit is the first pixel: 0x80 gives pixel 0 entry 1, white, and pixel 1 entry 0,
  // black; the row pads to 4 bytes.
  std::vector<uint8_t> bits = {0x80, 0, 0, 0};
  std::vector<uint8_t> bytes = MakeBmp(2, 1, 1, BI_RGB, mono, bits);
  Put32(bytes, 22, static_cast<uint32_t>(-1));
  auto m = Load(bytes);
  EXPECT_EQ(m->Canvas().Pixel(0, 0), clWhite);
  EXPECT_EQ(m->Canvas().Pixel(1, 0), clBlack);
}

TEST(BitmapTest, BitFieldMasksInsideALongHeader) {
  // A 56-byte header holds the masks at offset 40 and an alpha mask after them; the
  // pixel data follows the header directly.
  std::vector<uint8_t> b = MakeBmp(1, 1, 32, BI_BITFIELDS, {}, {0x44, 0x11, 0x22, 0x33});
  Put32(b, 14, 56);
  // Stored little-endian the pixel is 0x33221144, so these red, green, blue and alpha masks pick
  // 0x11, 0x22, 0x33 and 0x44.
  const uint32_t masks[] = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
  std::vector<uint8_t> inHeader(16);
  for (int i = 0; i < 4; ++i) Put32(inHeader, 4 * i, masks[i]);
  // The masks go right after the first 40 bytes of the header, inside the 56 it now claims.
  b.insert(b.begin() + 54, inHeader.begin(), inHeader.end());
  // The pixel offset moves past the inserted masks to 14 + 56 = 70.
  Put32(b, 10, 14 + 56);
  auto bitmap = Load(b);
  EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
  EXPECT_EQ(bitmap->Canvas().Pixel(0, 0), static_cast<TColor>(RGB(0x11, 0x22, 0x33)));
  EXPECT_EQ(bitmap->ScanLine(0)[3], 0x44);
}

TEST(BitmapTest, CraftedBmpsRaiseAClearError) {
  std::vector<uint8_t> pixels(16, 0);
  std::vector<uint8_t> good = MakeBmp(2, 2, 24, BI_RGB, {}, pixels);
  // The unchanged file must load, so each case below fails through its one altered field.
  ASSERT_NO_THROW(Load(good));

  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int size;  // 2 or 4 bytes
  } cases[] = {
      {"signature", 0, 'X', 2},
      {"huge width", 18, 0x7FFFFFFF, 4},
      {"huge height", 22, 0x40000000, 4},
      {"zero width", 18, 0, 4},
      {"negative width", 18, 0xFFFFFFFE, 4},
      {"bits past the end", 10, 5000, 4},
      {"bits inside the header", 10, 20, 4},
      {"bit count 7", 28, 7, 2},
      {"planes", 26, 3, 2},
      {"jpeg inside", 30, BI_JPEG, 4},
      {"header size", 14, 0xFFFF, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    // Each case writes one field of a copy of the good file at that field's width.
    if (c.size == 2)
      Put16(bad, c.at, static_cast<uint16_t>(c.value));
    else
      Put32(bad, c.at, c.value);
    EXPECT_THROW(Load(bad), EInvalidGraphic) << c.what;
  }

  // Dropping the last 5 bytes cuts the final row short.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
  EXPECT_THROW(Load(truncated), EInvalidGraphic);
  // Three bytes hold little more than the signature.
  EXPECT_THROW(Load({'B', 'M', 0}), EInvalidGraphic);

  // A few bytes of runs claiming 16384 x 16384 pixels.
  std::vector<uint8_t> runs = {0, 1};
  // The run data 0, 1 ends the bitmap at once, yet the header claims 16384 x 16384 pixels.
  EXPECT_THROW(Load(MakeBmp(16384, 16384, 8, BI_RLE8, std::vector<uint8_t>(8, 0), runs, 2)), EInvalidGraphic);

  // A palette claiming more colours than the depth allows.
  std::vector<uint8_t> table(8, 0);
  // A 1-bit picture allows 2 colours; 3 are claimed.
  EXPECT_THROW(Load(MakeBmp(2, 2, 1, BI_RGB, table, pixels, 3)), EInvalidGraphic);
}

TEST(BitmapTest, ClipboardFormIsABottomUpDib) {
  TBitmap a(2, 2, pf24bit);
  a.Canvas().SetPixel(0, 0, clRed);
  UINT format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  a.SaveToClipboardFormat(format, data, palette);
  // CF_DIB data is a BITMAPINFOHEADER followed by the rows, with no colour table at 24 bits.
  EXPECT_EQ(format, static_cast<UINT>(CF_DIB));
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(data));
  EXPECT_EQ(header->biWidth, 2);
  EXPECT_EQ(header->biHeight, 2);
  EXPECT_EQ(header->biBitCount, 24);
  const uint8_t* lastRow = reinterpret_cast<const uint8_t*>(header + 1) + 8;  // stored second: the top row
  // Byte 2 of a 24-bit pixel is red.
  EXPECT_EQ(lastRow[2], 255);
  GlobalUnlock(data);
  GlobalFree(data);
}

}  // namespace
