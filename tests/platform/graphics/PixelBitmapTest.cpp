/*
 * Compares TPixelBitmap with TBitmap. Drawn plainly or stretched, both must give the same pixels,
 * and both must write the same BMP bytes and read them back the same way. TPixelBitmap takes
 * drawing through Paint, which must keep its earlier pixels and leave no GDI object per picture.
 * It refuses one-bit pixels.
 */
#include "platform/graphics/PixelBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/Stream.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A bitmap of every colour byte set from its position (alpha too, which drawing ignores).
template <class TPicture>
void Fill(TPicture& picture, int seed) {
  // Each pixel has 3 or 4 bytes according to the format, and the fourth byte is filled too.
  // Different seeds give different pictures.
  for (int y = 0; y < picture.Height(); ++y)
    for (int i = 0; i < picture.Width() * (picture.PixelFormat() == pf24bit ? 3 : 4); ++i)
      picture.ScanLine(y)[i] = static_cast<uint8_t>(seed + y * 37 + i * 11);
}

template <class TPicture>
Bytes BmpOf(const TPicture& picture) {
  Bytes file(picture.BmpFileSize());
  picture.WriteBmpFile(file.data());
  return file;
}

// The 24-bit pixels of a canvas after draw() has drawn onto a grey background.
Bytes DrawnPixels(const std::function<void(TCanvas&)>& draw) {
  // The grey background makes any area the picture does not cover stand out. 40 pixels of 3 bytes
  // is 120, a multiple of 4, so the rows have no padding to skip.
  TBitmap target(40, 30, pf24bit);
  target.Canvas().Brush().SetColor(RGBColor(128, 128, 128));
  target.Canvas().FillRect(Rect(0, 0, 40, 30));
  draw(target.Canvas());
  // GdiFlush makes batched drawing reach memory before the rows are read.
  GdiFlush();
  Bytes pixels;
  for (int y = 0; y < 30; ++y) pixels.insert(pixels.end(), target.ScanLine(y), target.ScanLine(y) + 40 * 3);
  return pixels;
}

TEST(PixelBitmap, DrawsTheSamePixelsAsABitmapUnscaledAndStretched) {
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    TBitmap bitmap(9, 7, format);
    Fill(bitmap, 3);
    TPixelBitmap pixels;
    pixels.Assign(bitmap);
    ASSERT_EQ(pixels.PixelFormat(), format);
    // The rectangles cover a plain copy, one partly off the left edge, an enlargement, and a
    // shrink from 9 x 7 to 4 x 3.
    for (const TRect& rect : {Rect(2, 3, 11, 10), Rect(-4, 1, 5, 8), Rect(1, 1, 38, 29), Rect(5, 5, 9, 8)}) {
      const Bytes expected = DrawnPixels([&](TCanvas& c) { c.StretchDraw(rect, bitmap); });
      EXPECT_EQ(DrawnPixels([&](TCanvas& c) { c.StretchDraw(rect, pixels); }), expected)
          << format << " " << rect.Left << "," << rect.Top << " " << rect.Width() << "x" << rect.Height();
    }
  }
}

TEST(PixelBitmap, WritesAndReadsTheSameBmpFileAsABitmap) {
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    TBitmap bitmap(5, 3, format);
    Fill(bitmap, 7);
    TPixelBitmap pixels;
    pixels.Assign(bitmap);
    const Bytes file = BmpOf(bitmap);
    EXPECT_EQ(BmpOf(pixels), file) << format;

    TPixelBitmap read;
    TMemoryStream stream;
    stream.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    stream.SetPosition(0);
    // The stream holds a TBitmap's file, so reading it must give back the same depth and the same
    // bytes.
    read.LoadFromStream(stream);
    EXPECT_EQ(read.PixelFormat(), format);
    EXPECT_EQ(BmpOf(read), file) << format;
  }
}

TEST(PixelBitmap, PaintDrawsIntoThePixelsAndKeepsNoGdiObject) {
  const int before = CountGdiObjects();
  std::vector<std::unique_ptr<TPixelBitmap>> pictures;
  for (int i = 0; i < 300; ++i) {
    auto picture = std::make_unique<TPixelBitmap>();
    picture->SetSize(16, 16);
    // Paint draws only the top half, rows 0..7. The byte in row 15 must survive, and row 12 must
    // keep its zero black.
    picture->ScanLine(15)[0] = 0x12;  // kept through the drawing
    picture->Paint([i](TCanvas& canvas) {
      canvas.Brush().SetColor(RGBColor(i % 256, 40, 200));
      canvas.FillRect(Rect(0, 0, 16, 8));
    });
    pictures.push_back(std::move(picture));
  }
  // Three hundred pictures add fewer than 20 objects, so none stays held per picture.
  EXPECT_LT(CountGdiObjects(), before + 20);
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(pictures[i]->Pixel(3, 3), RGB(i % 256, 40, 200)) << i;
    EXPECT_EQ(pictures[i]->Pixel(3, 12), RGB(0, 0, 0)) << i;
    EXPECT_EQ(pictures[i]->ScanLine(15)[0], 0x12) << i;
  }
  // Drawing them makes none either.
  TBitmap target(16, 16, pf24bit);
  // Drawing each picture onto a bitmap must not hold objects either.
  for (const auto& picture : pictures) target.Canvas().Draw(0, 0, *picture);
  EXPECT_LT(CountGdiObjects(), before + 20);
}

TEST(PixelBitmap, AssignCopiesAndRefusesOneBitBitmaps) {
  TPixelBitmap a;
  a.SetPixelFormat(pf24bit);
  a.SetSize(3, 2);
  a.ScanLine(1)[3] = 0x56;
  TPixelBitmap b;
  // Assign copies the pixels: changing a afterwards leaves b's byte at 0x56.
  b.Assign(a);
  EXPECT_EQ(BmpOf(b), BmpOf(a));
  a.ScanLine(1)[3] = 0;
  EXPECT_EQ(b.ScanLine(1)[3], 0x56);
  TBitmap mono(4, 4, pf1bit);
  // A one-bit bitmap is refused both when assigned and as a format to set.
  EXPECT_THROW(b.Assign(mono), Exception);
  EXPECT_THROW(b.SetPixelFormat(pf1bit), EInvalidGraphicOperation);
}

}  // namespace
