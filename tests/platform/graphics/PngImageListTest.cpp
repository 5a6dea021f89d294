/*
 * Tests an image list that holds PNG images by index, each with an optional background colour.
 * Solid builds the opaque or transparent inputs, and each test adds them to a fresh list. The
 * tests then read them back by index or draw them onto a blue bitmap.
 */
#include "platform/graphics/PngImageList.h"

#include <gtest/gtest.h>

#include "platform/base/Exception.h"
#include "platform/graphics/Bitmap.h"

namespace {

// Fills a blank alpha image with one colour: three colour bytes per pixel in blue, green, red
// order, with alpha kept in its own scanline.
std::unique_ptr<TPngImage> Solid(int width, int height, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
  auto png = std::make_unique<TPngImage>();
  png->CreateBlank(pctRGBAlpha, 8, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      png->Scanline(y)[3 * x] = blue;
      png->Scanline(y)[3 * x + 1] = green;
      png->Scanline(y)[3 * x + 2] = red;
      png->AlphaScanline(y)[x] = alpha;
    }
  }
  return png;
}

TEST(PngImageList, OwnsItsImagesByIndex) {
  TPngImageList list;
  // Add returns the new image's index, and without a colour the background reads back as clNone.
  EXPECT_EQ(list.Add(Solid(2, 3, 0, 0, 0, 255)), 0);
  EXPECT_EQ(list.Add(Solid(4, 5, 0, 0, 0, 255), clRed), 1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.PngImage(1).Width(), 4);
  EXPECT_EQ(list.Background(0), clNone);
  EXPECT_EQ(list.Background(1), clRed);
  EXPECT_THROW(list.PngImage(2), EListError);
  EXPECT_THROW(list.PngImage(-1), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// Both images are fully transparent, so only the background shows: clNone leaves the blue fill,
// while clRed paints red under the image drawn at x 6.
TEST(PngImageList, DrawsOverItsBackground) {
  TPngImageList list;
  list.Add(Solid(4, 4, 0, 0, 0, 0), clNone);  // fully transparent
  list.Add(Solid(4, 4, 0, 0, 0, 0), clRed);
  TBitmap target(12, 4, pf24bit);
  target.Canvas().Brush().SetColor(clBlue);
  target.Canvas().FillRect(TRect{0, 0, 12, 4});
  list.Draw(target.Canvas(), 0, 0, 0);
  list.Draw(target.Canvas(), 6, 0, 1);
  // In a 24-bit row pixel x starts at byte 3 * x, with blue at +0 and red at +2; pixel 1 lies in
  // the first image and pixel 7 in the second.
  const uint8_t* line = target.ScanLine(1);
  EXPECT_EQ(line[3 * 1], 0xFF);  // blue stays where the image is transparent
  EXPECT_EQ(line[3 * 1 + 2], 0);
  EXPECT_EQ(line[3 * 7], 0);  // the red background under the second one
  EXPECT_EQ(line[3 * 7 + 2], 0xFF);
}

}  // namespace
