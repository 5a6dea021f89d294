/*
 * Tests a control that shows a bitmap on a backdrop form. Each test builds a backdrop and a view
 * through NewView, then assigns either a solid bitmap or a 4 x 1 PNG with alpha. It then checks
 * the view's bounds and the pixels, read through the fixture's PixelAt or straight from the form's
 * screen DC. Assign sizes the view to the image, ShowAt and MoveTo place it, and HideAndReset
 * hides it and returns it to the origin.
 */
#include "QdUnits/image/QdBmpView.h"

#include "platform/graphics/PngImage.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

class QdBmpViewTest : public BackdropTest {
 protected:
  // Each call builds a fresh 200 x 150 backdrop before creating the view with FForm and parenting
  // it to FBack, so every test starts on a clean background.
  TQdBmpView* NewView() {
    NewBackdrop(200, 150);
    auto* view = new TQdBmpView(FForm);
    view->SetParent(FBack);
    return view;
  }
  // Pumps messages before reading the form's window DC, so the value is what has really been
  // painted; tests use it to prove a setter repaints without an explicit redraw.
  TColor ScreenPixelAt(int x, int y) {
    Pump();
    HDC dc = GetDC(FForm->Handle());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(FForm->Handle(), dc);
    return static_cast<TColor>(c);
  }
};

std::unique_ptr<TBitmap> Solid(int width, int height, TColor color) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  bitmap->Canvas().Brush().SetColor(color);
  bitmap->Canvas().FillRect(Rect(0, 0, width, height));
  return bitmap;
}

// 4 x 1: opaque red, transparent, half-transparent black, opaque blue.
std::unique_ptr<TPngImage> AlphaPng() {
  auto result = std::make_unique<TPngImage>();
  TPngImage& png = *result;
  png.CreateBlank(pctRGBAlpha, 8, 4, 1);
  // Bytes run blue, green, red, so {0, 0, 255} is red and {255, 0, 0} is blue; the second pixel is
  // green, but its alpha of 0 hides it.
  const uint8_t bgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {0, 0, 0}, {255, 0, 0}};
  const uint8_t alpha[4] = {255, 0, 128, 255};
  for (int x = 0; x < 4; ++x) {
    std::copy(bgr[x], bgr[x] + 3, png.Scanline(0) + 3 * x);
    png.AlphaScanline(0)[x] = alpha[x];
  }
  return result;
}

}  // namespace

TEST_F(QdBmpViewTest, StartsHidden100By100WithAGreenFrame) {
  TQdBmpView* view = NewView();
  EXPECT_FALSE(view->Visible());
  EXPECT_EQ(view->Width(), 100);
  EXPECT_EQ(view->Height(), 100);
  EXPECT_TRUE(view->ShowFrame());
  EXPECT_EQ(view->FrameColor(), TColor(0x00FF00));
  EXPECT_EQ(view->Bitmap().Width(), 100);  // the bitmap follows the control's size
}

TEST_F(QdBmpViewTest, APngKeepsItsTransparencyOverTheParent) {
  TQdBmpView* view = NewView();
  view->SetShowFrame(false);
  auto png = AlphaPng();
  view->Assign(*png);
  EXPECT_EQ(view->Width(), 4);
  EXPECT_EQ(view->Height(), 1);
  EXPECT_EQ(view->Bitmap().PixelFormat(), pf32bit);
  view->ShowAt(10, 20);
  EXPECT_EQ(PixelAt(10, 20), clRed);
  // The fully transparent pixel shows the white backdrop.
  EXPECT_EQ(PixelAt(11, 20), clWhite);
  const TColor half = PixelAt(12, 20);  // black at half over white
  // Alpha 128 of black over white gives about 255 * 127 / 255 = 127 per channel, and the tolerance
  // of 2 covers rounding.
  EXPECT_NEAR(GetRValue(half), 127, 2);
  EXPECT_NEAR(GetGValue(half), 127, 2);
  EXPECT_EQ(PixelAt(13, 20), clBlue);
}

TEST_F(QdBmpViewTest, ABitmapIsShownAsItIsInsideTheFrame) {
  TQdBmpView* view = NewView();
  auto red = Solid(30, 20, clRed);
  view->Assign(*red);
  view->ShowAt(5, 5);
  EXPECT_EQ(view->BoundsRect(), Bounds(5, 5, 30, 20));
  EXPECT_EQ(PixelAt(5, 5), TColor(0x00FF00));  // frame
  // With the frame on, the 30 x 20 bitmap at (5, 5) spans x 5..34 and y 5..24; both corners are
  // frame, and (6, 6) just inside is the bitmap's red.
  EXPECT_EQ(PixelAt(34, 24), TColor(0x00FF00));
  EXPECT_EQ(PixelAt(6, 6), clRed);

  view->SetFrameColor(clBlue);
  EXPECT_EQ(ScreenPixelAt(5, 5), clBlue);  // repainted at once
  view->SetShowFrame(false);
  EXPECT_EQ(ScreenPixelAt(5, 5), clRed);
}

TEST_F(QdBmpViewTest, ShowMoveAndHide) {
  TQdBmpView* view = NewView();
  auto red = Solid(10, 10, clRed);
  view->Assign(*red);
  view->ShowAt(20, 30);
  EXPECT_TRUE(view->Visible());
  EXPECT_EQ(PixelAt(25, 35), clRed);
  view->MoveTo(50, 60);
  EXPECT_EQ(view->BoundsRect(), Bounds(50, 60, 10, 10));
  EXPECT_EQ(PixelAt(25, 35), clWhite);
  EXPECT_EQ(PixelAt(55, 65), clRed);
  view->HideAndReset();
  EXPECT_FALSE(view->Visible());
  // Resetting moves the view back to (0, 0) but keeps its 10 x 10 size.
  EXPECT_EQ(view->BoundsRect(), Bounds(0, 0, 10, 10));
  EXPECT_EQ(PixelAt(5, 5), clWhite);
  EXPECT_EQ(ScreenPixelAt(55, 65), clWhite);
}

TEST_F(QdBmpViewTest, ResizingResizesTheBitmap) {
  TQdBmpView* view = NewView();
  view->SetBounds(0, 0, 40, 25);
  EXPECT_EQ(view->Bitmap().Width(), 40);
  EXPECT_EQ(view->Bitmap().Height(), 25);
}
