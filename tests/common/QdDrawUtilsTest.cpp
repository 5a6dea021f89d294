/*
 * Tests the drawing helpers on a 100 × 40 white 32-bit bitmap whose canvas uses Tahoma at 13
 * pixels. The tests cover text and path fitting with an ellipsis, centring, colour, rectangle and
 * point conversion to GDI+, brush, pen and gradient builders, the geometry of arrow, tab and
 * rounded-rectangle paths, and bitmap conversion. Separate tests cover PNG gamma removal, turning
 * an image-list entry into a PNG, and dropping a pending click from the message queue. Path shapes
 * are checked through their points and close flag, and filled shapes are checked through single
 * pixels.
 */
#include "QdUnits/common/QdDrawUtils.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngImage.h"
#include "platform/base/Stream.h"

namespace {

class QdDrawUtilsTest : public ::testing::Test {
 protected:
  // FBitmap is declared before C, so the canvas reference binds to a bitmap that already exists. A
  // font height of -13 asks GDI for 13-pixel characters.
  QdDrawUtilsTest() : FBitmap(100, 40, pf32bit), C(FBitmap.Canvas()) {
    C.Font().SetName(u"Tahoma");
    C.Font().SetHeight(-13);
    C.Brush().SetColor(clWhite);
    C.FillRect(Rect(0, 0, 100, 40));
  }
  // FGdiPlus is declared first, so it is built before, and destroyed after, the bitmap and canvas
  // the tests draw through.
  TGdiPlus FGdiPlus;
  TBitmap FBitmap;
  TCanvas& C;
};

std::vector<Gdiplus::PointF> PathPoints(const Gdiplus::GraphicsPath& path) {
  std::vector<Gdiplus::PointF> points(path.GetPointCount());
  path.GetPathPoints(points.data(), static_cast<int>(points.size()));
  return points;
}

bool IsClosed(const Gdiplus::GraphicsPath& path) {
  std::vector<BYTE> types(path.GetPointCount());
  path.GetPathTypes(types.data(), static_cast<int>(types.size()));
  // A closed figure marks its last point with the close-subpath flag. An empty path counts as
  // open.
  return !types.empty() && (types.back() & Gdiplus::PathPointTypeCloseSubpath);
}

void ExpectPoint(const Gdiplus::PointF& p, float x, float y, const char* what) {
  EXPECT_NEAR(p.X, x, 0.01) << what;
  EXPECT_NEAR(p.Y, y, 0.01) << what;
}

TEST_F(QdDrawUtilsTest, FitTextInTheCanvasFont) {
  String fit;
  bool truncated = true;
  // truncated starts as true to show that a fit resets it to false.
  FitTextWithEllipsis(C, 1000, u"short caption", fit, truncated);
  EXPECT_EQ(fit, u"short caption");
  EXPECT_FALSE(truncated);

  const String text = u"a caption far too long for the tab";
  // The limit is the width of a 13-character prefix plus "...". The result must end in the dots
  // and begin with a prefix of text.
  int max = C.TextWidth(u"a caption far...");
  FitTextWithEllipsis(C, max, text, fit, truncated);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(fit.substr(fit.size() - 3), u"...");
  EXPECT_LE(C.TextWidth(fit), max);
  EXPECT_EQ(text.compare(0, fit.size() - 3, fit, 0, fit.size() - 3), 0);

  // With zero width not even the ellipsis fits, so the result is empty and marked truncated.
  FitTextWithEllipsis(C, 0, text, fit, truncated);
  EXPECT_EQ(fit, u"");
  EXPECT_TRUE(truncated);
}

TEST_F(QdDrawUtilsTest, FitPathInTheCanvasFont) {
  String fit;
  bool truncated;
  const String path = u"C:\\Users\\someone\\Documents\\file.txt";
  // One spare pixel over the width of the shortened form; the folders collapse and the file name
  // stays at the end.
  int max = C.TextWidth(u"C:\\...\\file.txt") + 1;
  FitPathWithEllipsis(C, max, path, fit, truncated);
  EXPECT_TRUE(truncated);
  EXPECT_LE(C.TextWidth(fit), max);
  EXPECT_EQ(fit.substr(fit.size() - 8), u"file.txt");

  // When even the shortest form cannot fit, the path comes back whole and truncated stays false.
  FitPathWithEllipsis(C, 5, u"folder\\file.txt", fit, truncated);
  EXPECT_EQ(fit, u"folder\\file.txt");
  EXPECT_FALSE(truncated);
}

TEST_F(QdDrawUtilsTest, GetCenterOffsetUsesTheFontHeight) {
  int h = C.TextMetrics().tmHeight;
  // For example, h + 3 leaves 3 pixels, and half of that rounds down to 1. h - 3 gives -1.5, which
  // rounds to -2.
  EXPECT_EQ(GetCenterOffset(C, h + 3), 1);
  EXPECT_EQ(GetCenterOffset(C, h - 3), -2);
  EXPECT_EQ(GetCenterOffset(C, h), 0);
}

TEST(QdDrawUtilsConversionTest, ColourRectangleAndPoint) {
  // The alpha goes into the top byte and red into the next. Red 1, green 2, blue 3 thus gives
  // 0xFF010203. System colours such as clBtnFace are resolved to RGB first.
  EXPECT_EQ(ColorToArgb(clRed, 0x80), 0x80FF0000u);
  EXPECT_EQ(ColorToArgb(RGBColor(1, 2, 3), 255), 0xFF010203u);
  TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(ColorToArgb(clBtnFace, 255) & 0xFFFFFF,
            static_cast<Gdiplus::ARGB>(GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face)));

  TGPRect r = RectToGpRect(Rect(10, 10, 20, 30));
  EXPECT_EQ(r.X, 10);
  EXPECT_EQ(r.Y, 10);
  // Right 20 and bottom 30 give a width of 9 and a height of 19, one less than right - left and
  // bottom - top.
  EXPECT_EQ(r.Width, 9);
  EXPECT_EQ(r.Height, 19);
  TGPPoint p = PointToGpPoint(Point(3, -4));
  EXPECT_EQ(p.X, 3);
  EXPECT_EQ(p.Y, -4);
}

TEST_F(QdDrawUtilsTest, BrushAndPenBuilders) {
  auto brush = CreateGpSolidBrush(0xFF00FF00);
  Gdiplus::Color color;
  brush->GetColor(&color);
  EXPECT_EQ(color.GetValue(), 0xFF00FF00u);
  auto pen = CreateGpPen(0xFF0000FF, 3);
  EXPECT_FLOAT_EQ(pen->GetWidth(), 3.0f);
}

TEST_F(QdDrawUtilsTest, GradientBrushRunsTheChosenWay) {
  for (TGradientDirection dir : {gdHorizontal, gdVertical}) {
    C.FillRect(Rect(0, 0, 100, 40));
    // The gradient runs from black to white. Its horizontal end is (100, 0) and its vertical end
    // is (0, 40). Along the chosen way, red rises, and across it the colour does not change.
    auto brush = CreateGradientBrush(dir, TGPPoint(0, 0), TGPPoint(100, 0), TGPPoint(0, 40), 0xFF000000, 0xFFFFFFFF);
    {
      Gdiplus::Graphics g(C.Handle());
      g.FillRectangle(brush.get(), 0, 0, 100, 40);
    }
    if (dir == gdHorizontal) {
      EXPECT_LT(GetRValue(C.Pixel(5, 20)), GetRValue(C.Pixel(90, 20)));
      EXPECT_EQ(C.Pixel(50, 5), C.Pixel(50, 35));
    } else {
      EXPECT_LT(GetRValue(C.Pixel(50, 3)), GetRValue(C.Pixel(50, 35)));
      EXPECT_EQ(C.Pixel(5, 20), C.Pixel(90, 20));
    }
  }
}

TEST_F(QdDrawUtilsTest, ArrowPathsAreClosedTriangles) {
  struct Case {
    TArrowGlyph glyph;
    float p[3][2];  // base from, base to, apex
  } cases[] = {
      {agUp, {{2, 13}, {12, 13}, {7, 3}}},
      {agDown, {{2, 3}, {12, 3}, {7, 13}}},
      {agLeft, {{12, 3}, {12, 13}, {2, 8}}},
      {agRight, {{2, 3}, {2, 13}, {12, 8}}},
  };
  for (const Case& c : cases) {
    // The rectangle spans x 2 to 12 and y 3 to 13. For the up arrow, the base lies on the bottom
    // edge and the apex at the top centre (7, 3).
    auto path = CreateArrowPath(TGPRect(2, 3, 10, 10), c.glyph);
    auto points = PathPoints(*path);
    ASSERT_EQ(points.size(), 3u) << c.glyph;
    for (int i = 0; i < 3; ++i) ExpectPoint(points[i], c.p[i][0], c.p[i][1], "arrow");
    EXPECT_TRUE(IsClosed(*path));
  }
  // The apex may fall between pixels.
  auto odd = CreateArrowPath(TGPRect(0, 0, 5, 4), agUp);
  ExpectPoint(PathPoints(*odd)[2], 2.5f, 0, "odd apex");

  // Filled, the up arrow is wide at the bottom and narrow at the top.
  Gdiplus::Graphics g(C.Handle());
  auto up = CreateArrowPath(TGPRect(10, 10, 20, 20), agUp);
  auto brush = CreateGpSolidBrush(0xFF000000);
  g.FillPath(brush.get(), up.get());
  // Near the base, at y 28, both x 12 and x 20 are filled. Near the apex, at y 12, x 12 lies
  // outside the triangle.
  EXPECT_EQ(C.Pixel(20, 28), clBlack);
  EXPECT_EQ(C.Pixel(12, 28), clBlack);
  EXPECT_EQ(C.Pixel(12, 12), clWhite);
}

TEST_F(QdDrawUtilsTest, TabPathsStayOpenTowardsTheContent) {
  // Rect (0, 0, 100, 24), radius 4: the first and last points of the outline.
  struct Case {
    TTabPosition position;
    float first[2], last[2];
  } cases[] = {
      {tpTop, {0, 24}, {100, 24}},
      {tpBottom, {0, 0}, {100, 0}},
      {tpLeft, {100, 0}, {100, 24}},
      {tpRight, {0, 0}, {0, 24}},
  };
  for (const Case& c : cases) {
    // The outline starts and ends on the side facing the content. For example, a top tab starts at
    // (0, 24) and ends at (100, 24), while its bounds still cover the whole rectangle.
    auto path = CreateTabPath(TGPRect(0, 0, 100, 24), 4, c.position, false, false);
    auto points = PathPoints(*path);
    ASSERT_GE(points.size(), 4u);
    ExpectPoint(points.front(), c.first[0], c.first[1], "first");
    ExpectPoint(points.back(), c.last[0], c.last[1], "last");
    Gdiplus::Rect bounds;
    path->GetBounds(&bounds);
    EXPECT_EQ(bounds.Width, 100) << c.position;
    EXPECT_EQ(bounds.Height, 24) << c.position;
  }
  struct Closing {
    bool active, closeFigure, closed;
  } closing[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
  for (const Closing& c : closing) {
    auto path = CreateTabPath(TGPRect(0, 0, 100, 24), 4, tpTop, c.active, c.closeFigure);
    EXPECT_EQ(IsClosed(*path), c.closed) << c.active << c.closeFigure;
  }
  // Rounded top corners: the very corner pixel stays unpainted.
  Gdiplus::Graphics g(C.Handle());
  auto path = CreateTabPath(TGPRect(0, 0, 60, 30), 6, tpTop, false, true);
  auto brush = CreateGpSolidBrush(0xFF000000);
  g.FillPath(brush.get(), path.get());
  EXPECT_EQ(C.Pixel(0, 0), clWhite);
  EXPECT_EQ(C.Pixel(30, 15), clBlack);
}

TEST_F(QdDrawUtilsTest, RoundRectPathEndsWhereItBegan) {
  // With radius 5, the start (0, 15) sits on the left edge, one radius above the bottom. The path
  // returns there without a close flag.
  auto path = CreateRoundRectPath(TGPRect(0, 0, 50, 20), 5);
  auto points = PathPoints(*path);
  ExpectPoint(points.front(), 0, 15, "start");
  ExpectPoint(points.back(), 0, 15, "end");
  EXPECT_FALSE(IsClosed(*path));
  Gdiplus::Rect bounds;
  path->GetBounds(&bounds);
  EXPECT_EQ(bounds.Width, 50);
  EXPECT_EQ(bounds.Height, 20);
}

TEST_F(QdDrawUtilsTest, GpBitmapFromBitmap) {
  TBitmap b(4, 3, pf24bit);
  b.Canvas().SetPixel(1, 2, RGBColor(10, 20, 30));
  auto gp = BitmapToGpBitmap(b);
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(gp->GetWidth(), 4u);
  EXPECT_EQ(gp->GetHeight(), 3u);
  Gdiplus::Color c;
  gp->GetPixel(1, 2, &c);
  EXPECT_EQ(c.GetRed(), 10);
  EXPECT_EQ(c.GetGreen(), 20);
  EXPECT_EQ(c.GetBlue(), 30);

  // In the 1-bit bitmap, the white pixel reads as red 255 and the untouched pixel beside it as 0.
  TBitmap mono(8, 1, pf1bit);
  mono.Canvas().SetPixel(0, 0, clWhite);
  auto gpMono = BitmapToGpBitmap(mono);
  ASSERT_NE(gpMono, nullptr);
  gpMono->GetPixel(0, 0, &c);
  EXPECT_EQ(c.GetRed(), 255);
  gpMono->GetPixel(1, 0, &c);
  EXPECT_EQ(c.GetRed(), 0);
}

TEST(RemovePngGammaTest, OnlyColourImagesLoseTheirGamma) {
  // Give each kind of image a gAMA chunk by a save and load with one added by hand.
  struct Case {
    TPngColorType type;
    bool removed;
  } cases[] = {{pctRGB, true}, {pctPalette, true}, {pctRGBAlpha, true}, {pctGrayscale, false}, {pctGrayscaleAlpha, false}};
  for (const Case& c : cases) {
    TPngImage png;
    png.CreateBlank(c.type, 8, 1, 1);
    if (c.type == pctPalette) png.SetPalette({{1, 2, 3}});
    TMemoryStream stream;
    png.SaveToStream(stream);
    // Splice a gAMA chunk in after IHDR (8 + 25 bytes).
    const uint8_t gama[] = {0, 0, 0, 4, 'g', 'A', 'M', 'A', 0, 0, 0xB1, 0x8F, 0x0B, 0xFC, 0x61, 0x05};
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    bytes.insert(bytes.begin() + 33, std::begin(gama), std::end(gama));
    TMemoryStream withGamma;
    withGamma.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    withGamma.SetPosition(0);
    png.LoadFromStream(withGamma);
    ASSERT_NE(png.FindChunk("gAMA"), nullptr) << c.type;
    RemovePngGamma(png);
    EXPECT_EQ(png.FindChunk("gAMA") == nullptr, c.removed) << c.type;
  }
  // An empty image stays empty.
  TPngImage empty;
  RemovePngGamma(empty);
  EXPECT_TRUE(empty.Empty());
}

TEST(ImageListToPngTest, MaskBecomesAlpha) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  ASSERT_NE(list, nullptr);
  TBitmap image(4, 4, pf24bit), mask(4, 4, pf1bit);
  image.Canvas().Brush().SetColor(clRed);
  image.Canvas().FillRect(Rect(0, 0, 4, 4));
  mask.Canvas().Brush().SetColor(clBlack);
  mask.Canvas().FillRect(Rect(0, 0, 4, 4));
  mask.Canvas().SetPixel(3, 0, clWhite);  // the one see-through pixel
  // The list copies the bitmaps; they must not be selected anywhere meanwhile.
  TBitmap imageCopy, maskCopy;
  imageCopy.Assign(image);
  maskCopy.Assign(mask);
  // ImageList_Add returns index 0 for the first entry.
  ASSERT_EQ(ImageList_Add(list, imageCopy.Handle(), maskCopy.Handle()), 0);

  TPngImage png;
  ImageListToPng(png, list, 0);
  ASSERT_EQ(png.Width(), 4);
  EXPECT_EQ(png.ColorType(), pctRGBAlpha);
  EXPECT_EQ(png.Pixel(0, 0), clRed);
  EXPECT_EQ(png.AlphaScanline(0)[0], 255);
  // A white mask pixel becomes alpha 0, and every other pixel becomes fully opaque.
  EXPECT_EQ(png.AlphaScanline(0)[3], 0);
  EXPECT_EQ(png.AlphaScanline(3)[3], 255);

  TPngImage kept;
  kept.CreateBlank(pctGrayscale, 8, 2, 2);
  // An index past the list's end leaves the target image as it was.
  ImageListToPng(kept, list, 5);  // no such entry
  EXPECT_EQ(kept.Width(), 2);
  EXPECT_EQ(kept.ColorType(), pctGrayscale);
  ImageList_Destroy(list);
}

TEST(RemovePendingClickTest, RemovesOneMessageAndKeepsTheQuit) {
  MSG msg;
  // The queue is drained first so that only the posted messages are counted.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  DWORD thread = GetCurrentThreadId();
  PostThreadMessageW(thread, WM_LBUTTONDOWN, 0, 1);
  PostThreadMessageW(thread, WM_LBUTTONDOWN, 0, 2);
  PostThreadMessageW(thread, WM_APP, 0, 0);
  // Only the first matching message goes. The second click and WM_APP stay queued.
  RemovePendingClick(nullptr, WM_LBUTTONDOWN);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  EXPECT_EQ(msg.lParam, 2);  // the first one went
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));

  PostQuitMessage(7);
  // With filter 0, a queued WM_QUIT must still be there afterwards, with its exit code 7.
  RemovePendingClick(nullptr, 0);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
