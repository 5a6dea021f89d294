/*
 * Tests TImage on a backdrop fixture: sizing, drawing with and without stretch, repainting after a
 * picture change, and an animated GIF. Columns builds small bitmaps with one pixel column per
 * colour. NewImage makes a backdrop and places an image on it at given bounds. Most checks read
 * painted colours back through the fixture's PixelAt in backdrop coordinates; the later tests read
 * the window's device context, so they see what actually reached the screen.
 */
#include "platform/ui/ImageControl.h"

#include "platform/graphics/Bitmap.h"
#include "platform/pictures/GifImage.h"
#include "tests/image/PictureFixtures.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

// A bitmap of colour columns, left to right.
std::unique_ptr<TBitmap> Columns(std::initializer_list<TColor> colors, int height) {
  // Width equals the colour count: {clRed, clBlue, clLime} with height 20 gives 3 by 20.
  auto bitmap = std::make_unique<TBitmap>(static_cast<int>(colors.size()), height, pf24bit);
  int x = 0;
  for (TColor color : colors) {
    bitmap->Canvas().Brush().SetColor(color);
    bitmap->Canvas().FillRect(Rect(x, 0, x + 1, height));
    ++x;
  }
  return bitmap;
}

class ImageControlTest : public BackdropTest {
 protected:
  TImage* NewImage(const TRect& bounds) {
    NewBackdrop(200, 100);
    // The form owns the image, but the backdrop is its parent and draws it.
    auto* image = new TImage(FForm);
    image->SetBoundsRect(bounds);
    image->SetParent(FBack);
    return image;
  }
};

}  // namespace

TEST_F(ImageControlTest, AutoSizeKeepsThePicturesSize) {
  TImage* image = NewImage(Bounds(10, 10, 50, 50));
  image->SetAutoSize(true);
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 10, 50, 50));  // no picture: any size
  auto picture = Columns({clRed, clBlue, clLime}, 20);
  image->Picture().SetGraphic(picture.get());
  // AutoSize takes the graphic's 3 by 20 size and keeps the position.
  EXPECT_EQ(image->BoundsRect(), Bounds(10, 10, 3, 20));
  image->SetBounds(5, 6, 80, 90);
  // A later SetBounds keeps the new position, but the size is forced back to the picture's.
  EXPECT_EQ(image->BoundsRect(), Bounds(5, 6, 3, 20));

  image->SetAutoSize(false);
  image->SetBounds(5, 6, 80, 90);
  EXPECT_EQ(image->BoundsRect(), Bounds(5, 6, 80, 90));
  image->SetAutoSize(true);
  // Turning AutoSize back on resizes at once, without a new picture.
  EXPECT_EQ(image->BoundsRect(), Bounds(5, 6, 3, 20));

  image->Picture().SetGraphic(nullptr);
  image->SetBounds(0, 0, 0, 0);
  // With no graphic, AutoSize leaves any size, zero included.
  EXPECT_EQ(image->BoundsRect(), Bounds(0, 0, 0, 0));
}

TEST_F(ImageControlTest, WithoutStretchThePictureKeepsItsSizeAtTheTopLeft) {
  TImage* image = NewImage(Bounds(10, 10, 60, 40));
  auto picture = Columns({clRed, clBlue}, 5);
  image->Picture().SetGraphic(picture.get());
  EXPECT_EQ(PixelAt(10, 10), clRed);
  // (11,14) is the blue column's bottom pixel: the picture is 2 by 5 starting at (10,10).
  EXPECT_EQ(PixelAt(11, 14), clBlue);
  EXPECT_EQ(PixelAt(12, 10), clWhite);  // the parent's colour beside it
  EXPECT_EQ(PixelAt(10, 15), clWhite);
}

TEST_F(ImageControlTest, StretchRepeatsPixelsOverTheWholeControl) {
  TImage* image = NewImage(Bounds(10, 10, 40, 10));
  auto picture = Columns({clRed, clBlue}, 1);
  image->Picture().SetGraphic(picture.get());
  image->SetStretch(true);
  // Two columns stretched over 40 pixels give each source pixel 20, so x 0 to 19 is red and 20 to
  // 39 is blue.
  for (int x = 0; x < 40; ++x) EXPECT_EQ(PixelAt(10 + x, 15), x < 20 ? clRed : clBlue) << x;  // no blending
  EXPECT_EQ(PixelAt(9, 15), clWhite);
  EXPECT_EQ(PixelAt(50, 15), clWhite);

  // Shrinking drops pixels instead of mixing them.
  image->SetBounds(10, 10, 1, 1);
  // Four columns squeezed into one pixel: a blended result would be neither red nor blue.
  auto stripes = Columns({clRed, clBlue, clRed, clBlue}, 4);
  image->Picture().SetGraphic(stripes.get());
  const TColor shown = PixelAt(10, 10);
  EXPECT_TRUE(shown == clRed || shown == clBlue) << std::hex << shown;
}

TEST_F(ImageControlTest, ANewPictureReachesTheScreen) {
  TImage* image = NewImage(Bounds(0, 0, 30, 30));
  image->SetStretch(true);
  auto red = Columns({clRed}, 1);
  image->Picture().SetGraphic(red.get());
  // The first picture must be painted before the change, so the check below sees a repaint and not
  // a first paint.
  Pump();
  auto blue = Columns({clBlue}, 1);
  image->Picture().SetGraphic(blue.get());
  Pump();
  HDC dc = GetDC(FForm->Handle());
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(0, 0, 255));
  ReleaseDC(FForm->Handle(), dc);
}

TEST_F(ImageControlTest, AnAnimatedGifPlaysOnTheScreenWhereverTheControlMoves) {
  using namespace fixtures;
  // Palette indexes 0, 1 and 2 are the red, green and blue of the three frames.
  const std::vector<TRgb> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // Red, green, blue frames of 4 x 2, each shown a tenth of a second, looping.
  const TBytes bytes = EncodeGif(4, 2, palette, {SolidFrame(0, 0, 4, 2, 0, 10), SolidFrame(0, 0, 4, 2, 1, 10),
                                                 SolidFrame(0, 0, 4, 2, 2, 10)});
  TImage* image = NewImage(Bounds(0, 0, 10, 10));
  FBack->SetDoubleBuffered(true);  // as the image view is
  image->SetAutoSize(true);
  TGIFImage gif;
  LoadInto(gif, bytes);
  gif.SetAnimate(true);
  image->Picture().SetGraphic(&gif);
  gif.SetAnimate(false);
  // AutoSize takes the GIF's 4 by 2 size.
  EXPECT_EQ(image->BoundsRect(), Bounds(0, 0, 4, 2));

  auto screenPixel = [&](int x, int y) {
    // Reading the backdrop window directly shows what reached the screen, not a back buffer, which
    // matters with double buffering on.
    HDC dc = GetDC(FBack->Handle());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(FBack->Handle(), dc);
    return static_cast<TColor>(c);
  };
  // Every frame reaches the window, painted by the picture's own thread.
  for (TColor color : {clRed, clLime, clBlue})
    EXPECT_TRUE(PumpUntil([&] { return screenPixel(1, 1) == color; })) << std::hex << color;

  image->SetLeft(50);
  for (TColor color : {clRed, clLime, clBlue})
    EXPECT_TRUE(PumpUntil([&] { return screenPixel(51, 1) == color; })) << std::hex << color;
  Pump();
  // The old place shows the backdrop's white once the control has moved.
  EXPECT_EQ(screenPixel(1, 1), clWhite);
  // Going while it plays stops the painting first.
  delete image;
  Pump();
  // After deleting the playing image, its spot shows only the backdrop.
  EXPECT_EQ(screenPixel(51, 1), clWhite);
}
