/*
 * Checks the canvas by drawing on a 120 x 60 32-bit bitmap cleared to white and reading pixels
 * back. It covers fills, frames, lines, XOR pens, text, gradients, blending, copying and bitmap
 * drawing. Other tests check that repeated font, brush and pen changes leave no pile of GDI
 * objects, and that a canvas over an outside device context puts back the objects it found. It
 * also covers recursive per-thread locking, and fonts that convert size to height and copy their
 * attributes. Each fixture test gets a new bitmap, so no test sees another's pixels.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

// True when red, green and blue each differ by at most tolerance. This is for colours that come
// from interpolation, where rounding can move a component by a step or more.
bool Near(TColor a, TColor b, int tolerance = 2) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Counts pixels that differ from the background inside a rectangle.
int CountInk(TCanvas& canvas, const TRect& r, TColor background) {
  // The loops are half-open, so Right and Bottom are left out, as they are in the canvas's own
  // rectangles; an empty rectangle gives 0.
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (canvas.Pixel(x, y) != background) ++n;
  return n;
}

class CanvasTest : public ::testing::Test {
 protected:
  // The white fill gives Pixel and CountInk a known background. The negative height asks for a
  // character height of 16 pixels rather than a cell height.
  CanvasTest() : FBitmap(120, 60, pf32bit), C(FBitmap.Canvas()) {
    C.Brush().SetColor(clWhite);
    C.FillRect(Rect(0, 0, 120, 60));
    C.Font().SetName(u"Tahoma");
    C.Font().SetHeight(-16);
  }
  // This must stay declared before C. Members are built in declaration order, and C's initialiser
  // calls FBitmap.Canvas().
  TBitmap FBitmap;
  TCanvas& C;
};

TEST_F(CanvasTest, ShapesUseBrushAndPen) {
  C.Brush().SetColor(clRed);
  C.FillRect(Rect(10, 10, 20, 20));
  EXPECT_EQ(C.Pixel(10, 10), clRed);
  EXPECT_EQ(C.Pixel(19, 19), clRed);
  EXPECT_EQ(C.Pixel(20, 20), clWhite);  // right and bottom edges excluded

  C.Brush().SetColor(clBlue);
  // FrameRect paints its one-pixel border with the brush, not the pen, and leaves the inside as it
  // was.
  C.FrameRect(Rect(30, 10, 40, 20));
  EXPECT_EQ(C.Pixel(30, 15), clBlue);
  EXPECT_EQ(C.Pixel(35, 15), clWhite);

  C.Pen().SetColor(clLime);
  C.Brush().SetColor(clYellow);
  // Rectangle outlines with the pen and fills the inside with the brush.
  C.Rectangle(Rect(50, 10, 60, 20));
  EXPECT_EQ(C.Pixel(50, 10), clLime);
  EXPECT_EQ(C.Pixel(55, 15), clYellow);

  C.MoveTo(0, 30);
  C.LineTo(10, 30);
  EXPECT_EQ(C.Pixel(0, 30), clLime);
  EXPECT_EQ(C.Pixel(9, 30), clLime);
  EXPECT_EQ(C.Pixel(10, 30), clWhite);  // the end pixel stays
  // LineTo leaves the pen at the end point it did not paint, so a following LineTo carries on from
  // there without a gap or a double pixel.
  EXPECT_EQ(C.PenPos(), Point(10, 30));

  // With a clear brush the pen still draws the border, but the inside is not painted.
  C.Brush().SetStyle(bsClear);
  C.Rectangle(Rect(70, 10, 80, 20));
  EXPECT_EQ(C.Pixel(75, 15), clWhite);  // hollow
  EXPECT_EQ(C.Pixel(70, 15), clLime);

  // At y = 13 the left edge is at x = 90 + 3 = 93 and the right edge at x = 110 - 3 = 107, so
  // (100, 13) lies inside the filled area.
  const TPoint triangle[] = {{90, 10}, {110, 10}, {100, 20}};
  C.Brush().SetColor(clFuchsia);
  C.Polygon(triangle);
  EXPECT_EQ(C.Pixel(100, 13), clFuchsia);
}

// XOR of white over white gives 0 (black); the second pass XORs black with white and gives white
// again. Both passes must cover the same pixels, so both use the same start and end.
TEST_F(CanvasTest, XorPenTwiceRestores) {
  C.Pen().SetMode(pmXor);
  C.Pen().SetColor(clWhite);
  C.MoveTo(0, 5);
  C.LineTo(50, 5);
  EXPECT_EQ(C.Pixel(20, 5), clBlack);
  C.MoveTo(0, 5);
  C.LineTo(50, 5);
  EXPECT_EQ(C.Pixel(20, 5), clWhite);
}

TEST_F(CanvasTest, TextBackgroundFollowsBrushStyle) {
  C.Font().SetColor(clBlack);
  C.Brush().SetColor(clYellow);
  C.TextOut(2, 2, u"W");
  EXPECT_EQ(C.Pixel(2, 2), clYellow);  // opaque: the cell is filled with the brush
  // The cell is yellow here, so ink is counted against yellow, not the white page.
  EXPECT_GT(CountInk(C, Rect(2, 2, 20, 22), clYellow), 0);

  C.Brush().SetStyle(bsClear);
  C.TextOut(40, 2, u"W");
  EXPECT_EQ(C.Pixel(40, 2), clWhite);  // transparent
  EXPECT_GT(CountInk(C, Rect(40, 2, 60, 22), clWhite), 0);
}

TEST_F(CanvasTest, FontColourReachesText) {
  C.Brush().SetStyle(bsClear);
  C.Font().SetColor(clRed);
  C.Font().SetHeight(-40);
  C.TextOut(0, 0, u"\u2588");  // a full block: solid ink
  bool red = false;
  // Edge pixels of the glyph may be smoothed towards white, so only one exactly red pixel anywhere
  // in the 30 x 40 area is needed.
  for (int x = 0; x < 30 && !red; ++x)
    for (int y = 0; y < 40 && !red; ++y) red = C.Pixel(x, y) == clRed;
  EXPECT_TRUE(red);
}

TEST_F(CanvasTest, FontChangesTakeEffectAndFreeOldHandles) {
  int small = C.TextHeight(u"Ag");
  C.Font().SetHeight(-32);
  int large = C.TextHeight(u"Ag");
  EXPECT_GT(large, small);
  EXPECT_GT(C.TextWidth(u"AAAA"), C.TextWidth(u"AA"));
  // TextMetrics reports the font currently selected, which gives the same height as TextHeight.
  EXPECT_EQ(C.TextMetrics().tmHeight, large);

  // 200 rounds of new handles; a leak of any kind would leave hundreds behind. A few
  // may come into being the first time they are used.
  const int before = CountGdiObjects();
  for (int i = 0; i < 200; ++i) {
    // i % 20 runs the font height from -10 to -29 and i % 3 the pen width from 1 to 3. The brush
    // red rises each round, with i up to 199 keeping it within a byte. Drawing in each round makes
    // the new objects get selected.
    C.Font().SetHeight(-10 - i % 20);
    C.Brush().SetColor(RGBColor(i, 0, 0));
    C.Pen().SetWidth(1 + i % 3);
    C.TextOut(0, 0, u"x");
    C.Rectangle(Rect(0, 0, 5, 5));
  }
  EXPECT_LE(CountGdiObjects(), before + 3);
}

TEST_F(CanvasTest, TextFitCountsLeadingUnits) {
  int fit = -1;
  TSize size;
  // The limit is the width of "MMM", so exactly three units fit. size.cx still measures the whole
  // string, not only the part that fits.
  ASSERT_TRUE(C.TextFit(u"MMMMMMMM", C.TextWidth(u"MMM"), fit, size));
  EXPECT_EQ(fit, 3);
  EXPECT_EQ(size.cx, C.TextWidth(u"MMMMMMMM"));
}

TEST_F(CanvasTest, ExtTextOutPlacesEachUnitAtItsAdvance) {
  C.Brush().SetStyle(bsClear);
  C.Font().SetColor(clBlack);
  const int dx[] = {40, 40};
  // Each unit advances 40 pixels, so the first bar lies in 0..15 and the second starts at x = 40.
  // The band from 15 to 38 must stay blank, which shows the advances were used rather than the
  // font's own spacing.
  C.ExtTextOut(0, 0, 0, nullptr, u"||", dx);
  EXPECT_GT(CountInk(C, Rect(0, 0, 15, 30), clWhite), 0);
  EXPECT_EQ(CountInk(C, Rect(15, 0, 38, 30), clWhite), 0);
  EXPECT_GT(CountInk(C, Rect(40, 0, 55, 30), clWhite), 0);
}

TEST_F(CanvasTest, TextRectClips) {
  C.Brush().SetStyle(bsClear);
  C.Font().SetColor(clBlack);
  // Six "W"s at 16 pixels would run far past x = 12, so the empty area to the right shows the
  // rectangle clips.
  C.TextRect(Rect(0, 0, 12, 30), 0, 0, u"WWWWWW");
  EXPECT_GT(CountInk(C, Rect(0, 0, 12, 30), clWhite), 0);
  EXPECT_EQ(CountInk(C, Rect(12, 0, 120, 30), clWhite), 0);
}

TEST_F(CanvasTest, DrawTextWrapsWordsAndKeepsAmpersands) {
  TRect one = Rect(0, 0, 1000, 0);
  // With DT_CALCRECT nothing is drawn and the rectangle's right and bottom are set to the measured
  // size. This call gives the height of one line for comparison.
  C.DrawText(u"word", one, DT_CALCRECT | DT_NOPREFIX);
  TRect wrapped = Rect(0, 0, 60, 0);
  int height = C.DrawText(u"several words that wrap", wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  EXPECT_GE(height, 2 * one.Height());
  EXPECT_EQ(wrapped.Height(), height);

  TRect plain = Rect(0, 0, 1000, 0), prefixed = Rect(0, 0, 1000, 0);
  C.DrawText(u"a&b", plain, DT_CALCRECT | DT_NOPREFIX);
  C.DrawText(u"ab", prefixed, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_GT(plain.Width(), prefixed.Width());  // the ampersand shows as itself
}

// With 101 columns, x = 0 and x = 100 are the first and last, and x = 50 lies half way, at about
// 128.
TEST_F(CanvasTest, GradientFillRunsFromStartToEnd) {
  C.GradientFill(Rect(0, 0, 101, 10), clBlack, clWhite, gdHorizontal);
  EXPECT_TRUE(Near(C.Pixel(0, 5), clBlack, 4));
  EXPECT_TRUE(Near(C.Pixel(100, 5), clWhite, 4));
  EXPECT_TRUE(Near(C.Pixel(50, 5), RGBColor(128, 128, 128), 6));
  // A horizontal gradient varies only along x, so the top and bottom of a column match.
  EXPECT_EQ(C.Pixel(50, 0), C.Pixel(50, 9));

  C.GradientFill(Rect(0, 10, 10, 60), clRed, clBlue, gdVertical);
  EXPECT_TRUE(Near(C.Pixel(5, 10), clRed, 8));
  EXPECT_TRUE(Near(C.Pixel(5, 59), clBlue, 8));
  // A vertical gradient varies only along y, so both ends of a row match.
  EXPECT_EQ(C.Pixel(0, 30), C.Pixel(9, 30));
}

TEST_F(CanvasTest, AlphaBlendWithConstantAlpha) {
  TBitmap source(10, 10, pf32bit);
  source.Canvas().Brush().SetColor(clBlack);
  source.Canvas().FillRect(Rect(0, 0, 10, 10));
  C.AlphaBlend(Rect(0, 0, 10, 10), source.Canvas(), Rect(0, 0, 10, 10), 128);
  // Half of black over white gives 255 * (255 - 128) / 255 = 127 for each component. Pixels
  // outside the target rectangle, such as x = 15, keep their white.
  EXPECT_TRUE(Near(C.Pixel(5, 5), RGBColor(127, 127, 127), 2));
  EXPECT_EQ(C.Pixel(15, 5), clWhite);
}

TEST_F(CanvasTest, CopyRectUsesCopyModeAndStretches) {
  TBitmap source(2, 2, pf24bit);
  source.Canvas().Brush().SetColor(clRed);
  source.Canvas().FillRect(Rect(0, 0, 2, 2));
  // The 2 x 2 source is stretched to 20 x 20. (19, 19) is its last pixel and (20, 20) lies just
  // outside.
  C.CopyRect(Rect(0, 0, 20, 20), source.Canvas(), Rect(0, 0, 2, 2));
  EXPECT_EQ(C.Pixel(19, 19), clRed);
  EXPECT_EQ(C.Pixel(20, 20), clWhite);

  // DSTINVERT ignores the source and inverts the red left by the first copy: (255, 0, 0) becomes
  // (0, 255, 255).
  C.SetCopyMode(DSTINVERT);
  C.CopyRect(Rect(0, 0, 20, 20), source.Canvas(), Rect(0, 0, 2, 2));
  EXPECT_EQ(C.Pixel(5, 5), clAqua);  // red inverted
}

TEST_F(CanvasTest, DrawAndStretchDrawBitmaps) {
  TBitmap mark(4, 4, pf24bit);
  mark.Canvas().Brush().SetColor(clGreen);
  mark.Canvas().FillRect(Rect(0, 0, 4, 4));
  mark.Canvas().SetPixel(0, 0, clFuchsia);
  // Draw places the 4 x 4 mark at 10..13 without scaling, so (14, 14) is untouched.
  C.Draw(10, 10, mark);
  EXPECT_EQ(C.Pixel(10, 10), clFuchsia);
  EXPECT_EQ(C.Pixel(13, 13), clGreen);
  EXPECT_EQ(C.Pixel(14, 14), clWhite);

  C.StretchDraw(Rect(20, 20, 40, 40), mark);
  // The fuchsia corner pixel scales into the top-left block of the target, so the bottom-right
  // pixel is green.
  EXPECT_EQ(C.Pixel(39, 39), clGreen);

  // With fuchsia set as the transparent colour, that pixel of the mark is skipped and the white
  // below shows through.
  mark.SetTransparentColor(clFuchsia);
  mark.SetTransparent(true);
  C.Draw(50, 10, mark);
  EXPECT_EQ(C.Pixel(50, 10), clWhite);  // left out
  EXPECT_EQ(C.Pixel(51, 11), clGreen);
}

TEST_F(CanvasTest, FocusRectTwiceRestores) {
  C.Font().SetColor(clBlack);
  C.Brush().SetColor(clWhite);
  // The focus rectangle touches only its border, so the centre stays white. Drawing it a second
  // time takes the border away again.
  C.DrawFocusRect(Rect(10, 10, 30, 30));
  EXPECT_GT(CountInk(C, Rect(10, 10, 30, 30), clWhite), 0);
  EXPECT_EQ(C.Pixel(20, 20), clWhite);
  C.DrawFocusRect(Rect(10, 10, 30, 30));
  EXPECT_EQ(CountInk(C, Rect(10, 10, 30, 30), clWhite), 0);
}

TEST_F(CanvasTest, ClipRectIsTheBitmap) { EXPECT_EQ(C.ClipRect(), Rect(0, 0, 120, 60)); }

// With width 2, Frame3D draws two rings, top and left in the first colour and bottom and right in
// the second. It shrinks r by 2 on each side, from 10..20 to 12..18. The top-right (19, 10) and
// bottom-left (10, 19) corners both take the bottom colour.
TEST_F(CanvasTest, Frame3DGivesBothOuterCornersTheBottomColour) {
  TRect r = Rect(10, 10, 20, 20);
  Frame3D(C, r, clRed, clBlue, 2);
  EXPECT_EQ(r, Rect(12, 12, 18, 18));
  EXPECT_EQ(C.Pixel(10, 10), clRed);
  EXPECT_EQ(C.Pixel(15, 10), clRed);
  EXPECT_EQ(C.Pixel(10, 15), clRed);
  EXPECT_EQ(C.Pixel(19, 10), clBlue);
  EXPECT_EQ(C.Pixel(10, 19), clBlue);
  EXPECT_EQ(C.Pixel(19, 19), clBlue);
  EXPECT_EQ(C.Pixel(11, 11), clRed);  // second ring
  EXPECT_EQ(C.Pixel(18, 18), clBlue);
  EXPECT_EQ(C.Pixel(12, 12), clWhite);
}

TEST_F(CanvasTest, LockIsRecursiveAndExcludesOtherThreads) {
  C.Lock();
  C.Lock();
  EXPECT_EQ(C.LockCount(), 2);
  bool otherGot = true;
  // While this thread holds the lock twice, TryLock on another thread fails. join() comes before
  // the check, so the write to otherGot is seen.
  std::thread([&] {
    otherGot = C.TryLock();
    if (otherGot) C.Unlock();
  }).join();
  EXPECT_FALSE(otherGot);
  C.Unlock();
  C.Unlock();
  EXPECT_EQ(C.LockCount(), 0);
  std::thread([&] {
    // Once both locks are released, another thread can take it. TCanvasLock holds it for its
    // scope, so the count there is 1.
    TCanvasLock lock(C);
    otherGot = C.LockCount() == 1;
  }).join();
  EXPECT_TRUE(otherGot);
}

TEST(CanvasHandleTest, ExternalContextGetsItsObjectsBack) {
  // A memory context's default font and brush are recorded before the canvas selects its own.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
  {
    TCanvas canvas(dc);
    canvas.Brush().SetColor(clRed);
    canvas.Rectangle(Rect(0, 0, 1, 1));
    canvas.TextWidth(u"x");
    EXPECT_NE(GetCurrentObject(dc, OBJ_FONT), font);
  }
  // The canvas is destroyed at the closing brace, while dc is still alive. This is why DeleteDC
  // comes after it.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  DeleteDC(dc);
}

TEST(CanvasHandleTest, CanvasWithoutContextRefusesToDraw) {
  TCanvas canvas;
  // A canvas built with no context throws on drawing rather than drawing nowhere.
  EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidGraphicOperation);
}

TEST(FontTest, SizeAndHeightFollowEachOther) {
  TFont font;
  font.SetPixelsPerInch(96);
  font.SetSize(9);
  // At 96 pixels per inch, 9 points is 9 * 96 / 72 = 12 pixels, given as -12 for a character
  // height. The other way round, -16 gives 16 * 72 / 96 = 12 points.
  EXPECT_EQ(font.Height(), -12);
  font.SetHeight(-16);
  EXPECT_EQ(font.Size(), 12);
}

TEST(FontTest, AssignCopiesEveryAttributeAndNotifiesOnce) {
  TFont a, b;
  b.SetName(u"Arial");
  b.SetHeight(-20);
  b.SetStyle(fsBold | fsItalic);
  b.SetColor(clRed);
  b.SetCharset(SHIFTJIS_CHARSET);
  int changes = 0;
  a.OnChange = [&](TFont&) { ++changes; };
  a.Assign(b);
  // Five attributes change, yet OnChange fires once for the whole Assign. A second Assign of equal
  // values fires none.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(a.Name(), u"Arial");
  EXPECT_EQ(a.Height(), -20);
  EXPECT_EQ(a.Style(), fsBold | fsItalic);
  EXPECT_EQ(a.Color(), clRed);
  EXPECT_EQ(a.Charset(), SHIFTJIS_CHARSET);
  a.Assign(b);
  EXPECT_EQ(changes, 1);  // nothing differs

  LOGFONTW lf = a.LogFont();
  // LogFont turns fsBold into FW_BOLD and fsItalic into lfItalic. Assign from a LOGFONTW turns
  // them back and creates a handle.
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_TRUE(lf.lfItalic);
  TFont c;
  c.Assign(lf);
  EXPECT_EQ(c.Name(), u"Arial");
  EXPECT_EQ(c.Style(), fsBold | fsItalic);
  EXPECT_NE(c.Handle(), nullptr);
}

}  // namespace
