/*
 * Tests the bitmap operations of QdBitmapOps: box-filter shrinking, GDI+ enlarging, quarter turns
 * and inversion, and the one-pass turn, invert and shrink. Further tests cover translucency
 * checks, flattening pictures onto a background colour, and conversion and scaling between icons
 * and PNG images. Helpers fill bitmaps from a 0xRRGGBB callback (0xAARRGGBB for 32-bit) and read
 * pixels back in the same form, so expected values can be written as plain hex. Test pictures come
 * from byte builders for icons and PNGs and from the GIF encoder fixtures. The BitmapOps fixture
 * holds a TGdiPlus object for each test's lifetime.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdImageViewMath.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/pictures/GifImage.h"
#include "tests/image/IconTestBytes.h"
#include "tests/image/PictureFixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TRgbAt = std::function<uint32_t(int x, int y)>;  // 0xRRGGBB

// Stores blue, green and red in that byte order. Only 32-bit bitmaps take the top byte as alpha,
// so 24-bit fills ignore it.
void Fill(TBitmap& b, const TRgbAt& rgbAt) {
  const int step = b.PixelFormat() == pf32bit ? 4 : 3;
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x, p += step) {
      const uint32_t c = rgbAt(x, y);
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
      if (step == 4) p[3] = c >> 24;
    }
  }
}

// 24-bit, so RgbAt and the reference operations read three bytes a pixel.
std::unique_ptr<TBitmap> Bitmap24(int w, int h, const TRgbAt& rgbAt) {
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  Fill(*b, rgbAt);
  return b;
}

// Reads back the 0xRRGGBB form that Fill takes, leaving out any alpha byte, so 32-bit and 24-bit
// results compare alike.
uint32_t RgbAt(const TBitmap& b, int x, int y) {
  const int step = b.PixelFormat() == pf32bit ? 4 : 3;
  const uint8_t* p = b.ScanLine(y) + x * step;
  return p[0] | p[1] << 8 | p[2] << 16;
}

// Colour (0xRRGGBB) and alpha of a PNG pixel.
uint32_t PngRgb(const TPngImage& png, int x, int y) {
  const TColor c = png.Pixel(x, y);
  return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

std::unique_ptr<TIcon> IconFrom(const Bytes& file) {
  auto icon = std::make_unique<TIcon>();
  icon->LoadFromStream(*StreamOf(file));
  return icon;
}

void LoadPng(TPngImage& png, const Bytes& file) { png.LoadFromStream(*StreamOf(file)); }

class BitmapOps : public ::testing::Test {
 protected:
  TGdiPlus FGdiPlus;
};

// ---------------------------------------------------------------------------
// Box filter

TEST_F(BitmapOps, ShrinkAverageSizes) {
  struct Case {
    int w, h;
    double rate;
    int dw, dh;
  };
  // Each destination side is the source side times the rate, rounded with half-way values going to
  // the even neighbour, and never below 1. So 3 x 0.5 = 1.5 gives 2, 10 x 0.25 = 2.5 gives 2, 7 x
  // 0.5 = 3.5 gives 4, and 100 x 0.001 = 0.1 gives 1. In every case the result is 24-bit with no
  // transparent colour.
  const Case cases[] = {
      {3, 3, 0.5, 2, 2},      {100, 100, 0.001, 1, 1}, {10, 4, 0.25, 2, 1},  // 2.5 rounds to 2
      {7, 7, 0.5, 4, 4},  // 3.5 rounds to 4
      {1, 1, 0.2, 1, 1},
  };
  for (const Case& c : cases) {
    auto src = Bitmap24(c.w, c.h, [](int, int) { return 0x808080u; });
    TBitmap dst;
    ShrinkAverage(*src, dst, c.rate);
    EXPECT_EQ(dst.Width(), c.dw) << c.w << "x" << c.h << " at " << c.rate;
    EXPECT_EQ(dst.Height(), c.dh);
    EXPECT_EQ(dst.PixelFormat(), pf24bit);
    EXPECT_EQ(dst.TransparentColor(), clNone);
  }
}

TEST_F(BitmapOps, ShrinkAverageTakesTruncatedBoxMeans) {
  // Steps of 1.5: boxes are rows and columns 0-1 and 2.
  const uint8_t v[3][3] = {{10, 20, 30}, {40, 51, 60}, {70, 80, 90}};
  // Red and blue carry the value and green is 1, so each expected pixel shows that every channel
  // is averaged on its own: the middle byte stays 01.
  auto src = Bitmap24(3, 3, [&](int x, int y) { return uint32_t{v[y][x]} << 16 | 0x0100u | v[y][x]; });
  TBitmap dst;
  ShrinkAverage(*src, dst, 0.5);
  ASSERT_EQ(dst.Width(), 2);
  EXPECT_EQ(RgbAt(dst, 0, 0), 0x1E011Eu);  // (10 + 20 + 40 + 51) / 4 = 30
  EXPECT_EQ(RgbAt(dst, 1, 0), 0x2D012Du);  // (30 + 60) / 2 = 45
  EXPECT_EQ(RgbAt(dst, 0, 1), 0x4B014Bu);  // (70 + 80) / 2 = 75
  EXPECT_EQ(RgbAt(dst, 1, 1), 0x5A015Au);  // 90

  auto ramp = Bitmap24(100, 100, [](int x, int) { return static_cast<uint32_t>(x); });
  ShrinkAverage(*ramp, dst, 0.001);
  EXPECT_EQ(RgbAt(dst, 0, 0), 49u);  // mean 49.5, truncated
}

TEST_F(BitmapOps, ShrinkAverageSumsDoNotOverflow) {
  // 4200 x 4200 pixels of 255 in one box: the sum passes 2^32.
  auto src = Bitmap24(4200, 4200, [](int, int) { return 0xFFFFFFu; });
  TBitmap dst;
  // 4200 x 4200 = 17,640,000 pixels of 255 sum to 4,498,200,000, more than 4,294,967,295, yet the
  // mean must still come out 255.
  ShrinkAverage(*src, dst, 0.0001);
  ASSERT_EQ(dst.Width(), 1);
  EXPECT_EQ(RgbAt(dst, 0, 0), 0xFFFFFFu);
}

// ShrinkAverage does nothing at rates of 1 and above, and EnlargeGdiPlus does nothing at 1 and
// below. The 2 x 2 32-bit destination therefore keeps its size, format and fill.
TEST_F(BitmapOps, RatesThatNeedNoWorkLeaveTheDestination) {
  auto src = Bitmap24(4, 4, [](int, int) { return 0x123456u; });
  TBitmap dst(2, 2, pf32bit);
  Fill(dst, [](int, int) { return 0xFFABCDEFu; });
  ShrinkAverage(*src, dst, 1.0);
  EnlargeGdiPlus(*src, dst, 1.0);
  ShrinkAverage(*src, dst, 1.5);
  EnlargeGdiPlus(*src, dst, 0.5);
  EXPECT_EQ(dst.Width(), 2);
  EXPECT_EQ(dst.PixelFormat(), pf32bit);
  EXPECT_EQ(RgbAt(dst, 1, 1), 0xABCDEFu);
}

TEST_F(BitmapOps, EnlargeGdiPlusScalesBilinearly) {
  auto src = Bitmap24(2, 3, [](int, int) { return 0x4080C0u; });
  TBitmap dst;
  EnlargeGdiPlus(*src, dst, 2.5);
  EXPECT_EQ(dst.Width(), 5);
  EXPECT_EQ(dst.Height(), 8);  // 7.5 rounds to 8
  EXPECT_EQ(dst.PixelFormat(), pf24bit);
  // A flat colour must survive the enlargement within 2 on each channel.
  const uint32_t c = RgbAt(dst, 2, 4);
  EXPECT_NEAR(int(c >> 16), 0x40, 2);
  EXPECT_NEAR(int((c >> 8) & 0xFF), 0x80, 2);
  EXPECT_NEAR(int(c & 0xFF), 0xC0, 2);

  // Between a black and a white column the middle is grey.
  auto edge = Bitmap24(2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; });
  // Enlarging a black and white pair by 4 must give a middle pixel strictly between them, which a
  // nearest-neighbour copy would not.
  EnlargeGdiPlus(*edge, dst, 4.0);
  const int mid = int(RgbAt(dst, 4, 2) & 0xFF);
  EXPECT_GT(mid, 40);
  EXPECT_LT(mid, 215);
}

// ---------------------------------------------------------------------------
// Turns, angles, inversion

TEST_F(BitmapOps, RotateBitmapTurnsClockwise) {
  // 3 x 2 source; each pixel's blue byte names it: 10 * y + x.
  auto src = Bitmap24(3, 2, [](int x, int y) { return static_cast<uint32_t>(10 * y + x); });
  struct Case {
    int angle, w, h;
    std::vector<uint32_t> rows;  // destination pixels, row by row
  };
  // A turn of 90 makes the destination's first row the source's first column read bottom to top
  // (10, then 0), and 270 makes it the last column read top to bottom. Both swap the sides; 45 is
  // not a quarter turn and copies the source unchanged.
  const Case cases[] = {
      {90, 2, 3, {10, 0, 11, 1, 12, 2}},  // the bottom-left pixel comes to the top-left
      {180, 3, 2, {12, 11, 10, 2, 1, 0}},
      {270, 2, 3, {2, 12, 1, 11, 0, 10}},  // the top-right pixel comes to the top-left
      {45, 3, 2, {0, 1, 2, 10, 11, 12}},   // a plain copy
      {0, 3, 2, {0, 1, 2, 10, 11, 12}},
  };
  for (const Case& c : cases) {
    TBitmap dst;
    RotateBitmap(*src, dst, c.angle);
    ASSERT_EQ(dst.Width(), c.w) << c.angle;
    ASSERT_EQ(dst.Height(), c.h) << c.angle;
    std::vector<uint32_t> got;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) got.push_back(RgbAt(dst, x, y));
    EXPECT_EQ(got, c.rows) << c.angle;
  }
}

// A non-quarter angle copies the transparent colour along with the pixels; a real turn leaves the
// destination without one.
TEST_F(BitmapOps, RotateByOtherAnglesCopiesTransparencySettings) {
  auto src = Bitmap24(2, 2, [](int, int) { return 0u; });
  src->SetTransparentColor(clRed);
  TBitmap dst;
  RotateBitmap(*src, dst, 45);
  EXPECT_EQ(dst.TransparentColor(), clRed);
  RotateBitmap(*src, dst, 90);
  EXPECT_EQ(dst.TransparentColor(), clNone);
}

// The result is the clockwise turn from the first angle to the second, in 0–359; for example 90 to
// 0 is -90, which gives 270. Both cases involving 45 give 0.
TEST(BitmapOpsAngles, RelativeAngle) {
  struct Case {
    int from, to, expected;
  };
  const Case cases[] = {{270, 90, 180}, {90, 0, 270}, {0, 45, 0}, {45, 90, 0}, {0, 270, 270}, {180, 180, 0}};
  for (const Case& c : cases) EXPECT_EQ(RelativeAngle(c.from, c.to), c.expected) << c.from << " to " << c.to;
}

// Inverting gives 255 minus each channel, written here as 0xFFFFFF - s, and drops the transparent
// colour. Without inversion the pixels and the lime transparent colour are copied.
TEST_F(BitmapOps, InvertBitmap) {
  auto src = Bitmap24(3, 2, [](int x, int y) { return 0x102030u * (x + 1) + y; });
  src->SetTransparentColor(clLime);
  for (bool invert : {false, true}) {
    TBitmap dst;
    InvertBitmap(*src, dst, invert);
    ASSERT_EQ(dst.Width(), 3);
    ASSERT_EQ(dst.PixelFormat(), pf24bit);
    EXPECT_EQ(dst.TransparentColor(), invert ? clNone : clLime);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const uint32_t s = RgbAt(*src, x, y);
        EXPECT_EQ(RgbAt(dst, x, y), invert ? (0xFFFFFFu - s) : s) << x << "," << y;
      }
  }
}

TEST_F(BitmapOps, ShrinkTurnedBitmapGivesTurnInvertShrink) {
  // Large enough for the work to be split over threads; odd sides; 32 bits a pixel as
  // decoders leave them.
  const TRgbAt noise = [](int x, int y) { return (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 5; };
  TBitmap source(1931, 1091, pf32bit);
  // A part count above 1 makes sure the threaded path is the one under test. Only the sides and 4
  // bytes a pixel are given to ShrinkParts.
  ASSERT_GT(ShrinkParts(TPixelRows{nullptr, 0, source.Width(), source.Height(), 4}), 1);
  Fill(source, noise);
  // The reference runs the three separate operations on a 24-bit copy of the same pixels, so the
  // one-pass result must match it byte for byte.
  auto plain = Bitmap24(source.Width(), source.Height(), noise);
  for (int angle : {0, 90, 180, 270})
    for (bool invert : {false, true}) {
      TBitmap shrunk;
      ShrinkTurnedBitmap(source, shrunk, angle, invert, 0.29);
      TBitmap turned, inverted, expected;
      RotateBitmap(*plain, turned, angle);
      InvertBitmap(turned, inverted, invert);
      ShrinkAverage(inverted, expected, 0.29);
      ASSERT_EQ(shrunk.Width(), expected.Width()) << angle;
      ASSERT_EQ(shrunk.Height(), expected.Height()) << angle;
      EXPECT_EQ(shrunk.PixelFormat(), pf24bit);
      int differing = 0;
      // Only the first Width x 3 bytes of each row are compared, leaving out any row padding.
      for (int y = 0; y < shrunk.Height(); ++y)
        differing += std::memcmp(shrunk.ScanLine(y), expected.ScanLine(y), size_t(shrunk.Width()) * 3) != 0;
      EXPECT_EQ(differing, 0) << "rows differ at angle " << angle << " inverted " << invert;
    }
}

TEST_F(BitmapOps, HasTranslucentPixel) {
  struct Case {
    TPixelFormat format;
    uint32_t corner;  // 0xAARRGGBB of the last pixel; the others are opaque
    bool expected;
  };
  // Any alpha below 255 in a 32-bit bitmap counts, even 254. The 24-bit bitmap with the same zero
  // top byte in the corner reports false.
  const Case cases[] = {
      {pf32bit, 0xFF000000u, false}, {pf32bit, 0xFE000000u, true}, {pf32bit, 0x00FFFFFFu, true},
      {pf24bit, 0x00000000u, false},
  };
  for (const Case& c : cases) {
    TBitmap b(3, 3, c.format);
    Fill(b, [&](int x, int y) { return x == 2 && y == 2 ? c.corner : 0xFF102030u; });
    EXPECT_EQ(HasTranslucentPixel(b), c.expected) << std::hex << c.corner;
  }
}

// ---------------------------------------------------------------------------
// Flattening

// A picture that records whether the canvas was locked while it drew, and may fail.
class TProbeGraphic : public TGraphic {
 public:
  // Records whether the canvas was locked at the moment of drawing, then either throws or fills
  // the rectangle black.
  void Draw(TCanvas& canvas, const TRect& rect) const override {
    LockedWhileDrawing = canvas.LockCount() > 0;
    if (Fail) throw EInvalidGraphic(u"broken");
    canvas.Brush().SetColor(clBlack);
    canvas.FillRect(rect);
  }
  bool Empty() const override { return false; }
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) const override {}

  mutable bool LockedWhileDrawing = false;
  bool Fail = false;
};

// A GIF picture that draws itself all black, so that only the repair shows the background.
class TBlackGif : public TGIFImage {
 public:
  // Drawing all black hides whatever the GIF class does at transparent pixels, so any background
  // colour in the result comes from FlattenGraphic.
  void Draw(TCanvas& canvas, const TRect& rect) const override {
    canvas.Brush().SetColor(clBlack);
    canvas.FillRect(rect);
  }
};

// A 4 x 4 GIF of black, white, red and green; index 3 is the transparent one.
fixtures::TBytes Gif(const std::vector<fixtures::TGifFrameFixture>& frames) {
  // Four palette entries need no padding.
  return fixtures::EncodeGif(4, 4, {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}}, frames);
}

// Indices are row-major within the frame's own bounds.
fixtures::TGifFrameFixture Frame(TRect bounds, std::vector<uint8_t> indices, int transparentIndex) {
  fixtures::TGifFrameFixture frame;
  frame.Left = bounds.Left;
  frame.Top = bounds.Top;
  frame.Width = bounds.Width();
  frame.Height = bounds.Height();
  frame.Indices = std::move(indices);
  frame.TransparentIndex = transparentIndex;
  return frame;
}

// The first frame at (1, 1), 2 x 3, transparent at its corners (0, 0) and (1, 2).
fixtures::TGifFrameFixture OffsetFrame(int transparentIndex) {
  // Index 3 at frame positions (0, 0) and (1, 2) lands at image pixels (1, 1) and (2, 3) once the
  // offset is added.
  return Frame(Bounds(1, 1, 2, 3), {3, 0, 0, 0, 0, 3}, transparentIndex);
}

// Scans rows top to bottom and each row left to right, so the expected lists are written in that
// order.
std::vector<TPoint> PixelsOf(const TBitmap& b, uint32_t rgb) {
  std::vector<TPoint> found;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (RgbAt(b, x, y) == rgb) found.push_back(Point(x, y));
  return found;
}

TEST_F(BitmapOps, DrawOnBackgroundLocksTheCanvasAndBlends) {
  TProbeGraphic probe;
  // The destination starts 1 x 1 and 32-bit; DrawOnBackground resizes it to the picture's 4 x 4
  // and makes it 24-bit.
  TBitmap dst(1, 1, pf32bit);
  DrawOnBackground(probe, dst, clRed);
  EXPECT_TRUE(probe.LockedWhileDrawing);
  EXPECT_EQ(dst.Canvas().LockCount(), 0);
  EXPECT_EQ(dst.PixelFormat(), pf24bit);
  EXPECT_EQ(dst.Width(), 4);

  probe.Fail = true;
  // When the picture's draw throws, the exception passes through and the canvas lock is still
  // released.
  EXPECT_THROW(DrawOnBackground(probe, dst, clRed), EInvalidGraphic);
  EXPECT_EQ(dst.Canvas().LockCount(), 0);

  // A PNG with a transparent and an opaque pixel over red.
  TPngImage png;
  png.CreateBlank(pctRGBAlpha, 8, 2, 1);
  png.Scanline(0)[4] = 0xFF;  // second pixel green (blue, green, red)
  png.AlphaScanline(0)[1] = 255;
  // Pixel 0 keeps the alpha it was created with and comes out as the red background; pixel 1 is
  // opaque green.
  DrawOnBackground(png, dst, clRed);
  EXPECT_EQ(RgbAt(dst, 0, 0), 0xFF0000u);
  EXPECT_EQ(RgbAt(dst, 1, 0), 0x00FF00u);
  EXPECT_EQ(dst.TransparentColor(), clNone);
}

TEST_F(BitmapOps, FlattenGraphicRepairsTransparentGifPixels) {
  struct Case {
    const char* name;
    fixtures::TBytes gif;
    std::vector<TPoint> background;
  };
  // Only the first frame's transparency is repaired, clipped to the image. The frame at x 2 that
  // is 4 wide reaches x 5, so of its four transparent top-row pixels only x 2 and x 3 lie inside
  // the 4 x 4 image.
  const Case cases[] = {
      {"inside the first frame, at its offset", Gif({OffsetFrame(3)}), {Point(1, 1), Point(2, 3)}},
      {"no frame has transparency", Gif({OffsetFrame(-1)}), {}},
      {"only a later frame has", Gif({OffsetFrame(-1), fixtures::SolidFrame(0, 0, 4, 4, 3, 10, 0, 3)}), {}},
      {"frame beyond the image is cut", Gif({Frame(Bounds(2, 0, 4, 2), {3, 3, 3, 3, 0, 0, 0, 0}, 3)}),
       {Point(2, 0), Point(3, 0)}},
  };
  for (const Case& c : cases) {
    TBlackGif gif;
    fixtures::LoadInto(gif, c.gif);
    TBitmap dst;
    FlattenGraphic(gif, dst, clBlue);
    EXPECT_EQ(PixelsOf(dst, 0x0000FF), c.background) << c.name;
    // Every other pixel is the black that TBlackGif draws.
    EXPECT_EQ(PixelsOf(dst, 0).size(), 16 - c.background.size()) << c.name;
  }

  // System colours are resolved.
  TBlackGif black;
  fixtures::LoadInto(black, Gif({OffsetFrame(3)}));
  TBitmap dst;
  FlattenGraphic(black, dst, clBtnFace);
  // clBtnFace is a system colour, so the expected pixel is its resolved RGB value.
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(RgbAt(dst, 1, 1), uint32_t(GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face)));

  // A GIF as it draws itself: the background at its transparent pixels.
  TGIFImage gif;
  fixtures::LoadInto(gif, Gif({OffsetFrame(3)}));
  // The ordinary GIF class shows the background at the transparent pixels, and index 0 at (2, 1)
  // stays black.
  FlattenGraphic(gif, dst, clBlue);
  EXPECT_EQ(RgbAt(dst, 1, 1), 0x0000FFu);
  EXPECT_EQ(RgbAt(dst, 2, 1), 0u);
  EXPECT_EQ(RgbAt(dst, 2, 3), 0x0000FFu);

  // A GIF moved on to a frame drawn over the first: its pixels, and still the background
  // where the first frame is transparent.
  auto clock = std::make_shared<fixtures::TTestClock>();
  // The test clock moves only when the test advances it, while the frame shown is polled in real
  // time.
  TGIFImage moved(clock);
  fixtures::LoadInto(moved, Gif({OffsetFrame(3), fixtures::SolidFrame(0, 0, 4, 4, 1)}));
  moved.SetAnimate(true);
  TBitmap bound(4, 4, pf24bit);
  bound.Canvas().Draw(0, 0, moved);
  clock->Advance(100);
  // Polls every millisecond, bounded at 120 seconds of real time, so a painter that never moves on
  // fails the assertion instead of hanging.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (moved.CurrentFrame() != 1 && std::chrono::steady_clock::now() < end) Sleep(1);
  // Animation is stopped before flattening so the frame cannot change during the check.
  moved.SetAnimate(false);
  ASSERT_EQ(moved.CurrentFrame(), 1);
  FlattenGraphic(moved, dst, clBlue);
  EXPECT_EQ(PixelsOf(dst, 0x0000FF), (std::vector<TPoint>{Point(1, 1), Point(2, 3)}));
  // The second frame is solid white over the whole 4 x 4 image; 16 pixels less the two repaired
  // ones leaves 14 white.
  EXPECT_EQ(PixelsOf(dst, 0xFFFFFF).size(), 14u);

  // Any other picture is a plain draw.
  TProbeGraphic plain;
  // A picture that is not a GIF gets no repair, so its 4 x 4 black fill is the whole result.
  FlattenGraphic(plain, dst, clBlue);
  EXPECT_EQ(PixelsOf(dst, 0).size(), 16u);
}

// A picture large enough that its rows are shared out among threads: every row is there,
// in its place (a part's rows left out would stay black).
TEST_F(BitmapOps, FlattenGraphicOfALargeGifGivesEveryRow) {
  // Each pixel's index is its row plus its 512-column band, mod 256, and palette entry i has red
  // i. Neighbouring rows and bands therefore differ in colour, so a row drawn out of place or left
  // out does not match.
  const int width = 2048, height = 1100;
  std::vector<fixtures::TRgb> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = fixtures::TRgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7 + 1)};
  auto indexAt = [](int x, int y) { return (y + x / 512) % 256; };
  fixtures::TGifFrameFixture frame = fixtures::SolidFrame(0, 0, width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.Indices[static_cast<size_t>(y) * width + x] = uint8_t(indexAt(x, y));
  TGIFImage gif;
  fixtures::LoadInto(gif, fixtures::EncodeGif(width, height, palette, {frame}));
  TBitmap dst;
  FlattenGraphic(gif, dst, clBlue);
  ASSERT_EQ(dst.Width(), width);
  ASSERT_EQ(dst.Height(), height);
  std::vector<int> wrong;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const fixtures::TRgb c = palette[indexAt(x, y)];
      // The inner loop stops at a row's first wrong pixel, so each wrong row is listed once.
      if (RgbAt(dst, x, y) != (uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B)) {
        wrong.push_back(y);
        break;
      }
    }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " rows wrong, the first " << wrong.front();
}

// ---------------------------------------------------------------------------
// Icons and PNG images

TEST_F(BitmapOps, IconToPngTakesTheMaskAsAlpha) {
  // A classic 24-bit icon: the mask is set in the first column.
  auto icon = IconFrom(IcoFile(1, {TIcoEntry{IconImage(4, 4, 24, [](int x, int) { return 0x00336699u + x; },
                                                        [](int x, int) { return x == 0; }),
                                              4, 4, 1, 24}}));
  // The icon's colours are 0x336699 plus x, and its mask is set in column 0 only.
  TPngImage png;
  // Mask bits that are set become alpha 0 and clear ones 255; the colour passes through unchanged.
  IconToPng(*icon, png);
  ASSERT_EQ(png.Width(), 4);
  ASSERT_TRUE(png.HasAlpha());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(png.AlphaScanline(y)[x], x == 0 ? 0 : 255) << x << "," << y;
  EXPECT_EQ(PngRgb(png, 2, 1), 0x336699u + 2);
}

TEST_F(BitmapOps, IconToPngTakesTheColourAlpha) {
  const uint8_t alphas[4] = {0, 64, 128, 255};
  auto icon = IconFrom(IcoFile(
      1, {TIcoEntry{IconImage(4, 2, 32, [&](int x, int) { return uint32_t{alphas[x]} << 24 | 0x204060u; }), 4, 2}}));
  TPngImage png;
  IconToPng(*icon, png);
  ASSERT_TRUE(png.HasAlpha());
  // Each column's alpha byte in the 32-bit icon becomes its PNG alpha exactly, including 0 and the
  // partial values.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(png.AlphaScanline(1)[x], alphas[x]) << x;
  EXPECT_EQ(PngRgb(png, 3, 0), 0x204060u);
}

Bytes TrnsPng() {
  // 3 x 1 truecolour: red, green, blue; green is the transparent colour.
  const Bytes raw = {0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  // Each row starts with filter byte 0, then red, green and blue. Colour type 2 is truecolour. The
  // tRNS chunk holds three 16-bit big-endian samples, 0, 255 and 0, which makes pure green the
  // transparent colour.
  return PngFile(PngIhdr(3, 1, 8, 2), {PngChunk("tRNS", {0, 0, 0, 255, 0, 0}), PngChunk("IDAT", Deflate(raw)),
                                      PngChunk("IEND", {})});
}

TEST_F(BitmapOps, PngToIconKeepsTransparency) {
  struct Case {
    const char* name;
    std::function<void(TPngImage&)> make;
    std::vector<uint8_t> alphas;
  };
  // Expected alphas after a round trip through the icon: the tRNS colour becomes 0 at the green
  // pixel, and an alpha channel is kept value for value. An opaque PNG gives 255. In the grey case
  // only the byte set to 255 is expected to be opaque. The palette's tRNS makes entry 1, the
  // middle pixel, transparent.
  const Case cases[] = {
      {"single transparent colour", [](TPngImage& png) { LoadPng(png, TrnsPng()); }, {255, 0, 255}},
      {"alpha channel",
       [](TPngImage& png) {
         png.CreateBlank(pctRGBAlpha, 8, 3, 1);
         for (int x = 0; x < 3; ++x) {
           png.Scanline(0)[x * 3] = 200;
           png.AlphaScanline(0)[x] = static_cast<uint8_t>(x * 100 + 50);
         }
       },
       {50, 150, 250}},
      {"opaque", [](TPngImage& png) { png.CreateBlank(pctRGB, 8, 3, 1); }, {255, 255, 255}},
      {"grey with alpha",
       [](TPngImage& png) {
         png.CreateBlank(pctGrayscaleAlpha, 8, 3, 1);
         png.AlphaScanline(0)[1] = 255;
       },
       {0, 255, 0}},
      {"palette with a transparent entry",
       [](TPngImage& png) {
         LoadPng(png, PngFile(PngIhdr(3, 1, 8, 3), {PngChunk("PLTE", {1, 2, 3, 4, 5, 6}), PngChunk("tRNS", {255, 0}),
                                                    PngChunk("IDAT", Deflate({0, 0, 1, 0})), PngChunk("IEND", {})}));
       },
       {255, 0, 255}},
  };
  for (const Case& c : cases) {
    TPngImage png;
    c.make(png);
    TIcon icon;
    PngToIcon(png, icon);
    ASSERT_EQ(icon.Width(), 3) << c.name;
    TPngImage back;
    IconToPng(icon, back);
    std::vector<uint8_t> alphas;
    // A PNG that comes back without alpha counts as fully opaque.
    for (int x = 0; x < 3; ++x) alphas.push_back(back.HasAlpha() ? back.AlphaScanline(0)[x] : 255);
    EXPECT_EQ(alphas, c.alphas) << c.name;
  }
}

TEST_F(BitmapOps, PngToIconDrawsTransparentExactlyAtTheColour) {
  for (bool transparent : {true, false}) {
    TPngImage png;
    if (transparent)
      LoadPng(png, TrnsPng());
    else
      png.CreateBlank(pctRGB, 8, 3, 1);  // opaque black
    TIcon icon;
    PngToIcon(png, icon);
    TBitmap canvas(3, 1, pf24bit);
    // A yellow background makes any transparent pixel visible.
    Fill(canvas, [](int, int) { return 0xFFFF00u; });
    icon.Draw(canvas.Canvas(), Rect(0, 0, 3, 1));
    if (transparent) {
      EXPECT_EQ(RgbAt(canvas, 0, 0), 0xFF0000u);
      EXPECT_EQ(RgbAt(canvas, 1, 0), 0xFFFF00u);  // the background shows
      EXPECT_EQ(RgbAt(canvas, 2, 0), 0x0000FFu);
    } else {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(RgbAt(canvas, x, 0), 0u) << x;
    }
  }
}

TEST_F(BitmapOps, ShrinkPngAveragesColourAndAlphaApart) {
  TPngImage src;
  src.CreateBlank(pctRGBAlpha, 8, 32, 32);
  // Alpha varies per pixel while red rises by 8 a column, so a colour mean weighted by alpha would
  // differ from the plain mean expected.
  auto alphaAt = [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % 256); };
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      src.Scanline(y)[x * 3 + 2] = static_cast<uint8_t>(x * 8);  // red
      src.AlphaScanline(y)[x] = alphaAt(x, y);
    }
  TPngImage dst;
  ShrinkPng(src, dst, 0.5);
  ASSERT_EQ(dst.Width(), 16);
  ASSERT_EQ(dst.Height(), 16);
  ASSERT_EQ(dst.ColorType(), pctRGBAlpha);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Each destination pixel averages a 2 x 2 box, and the alpha mean is truncated.
      const int sum = alphaAt(2 * x, 2 * y) + alphaAt(2 * x + 1, 2 * y) + alphaAt(2 * x, 2 * y + 1) +
                      alphaAt(2 * x + 1, 2 * y + 1);
      ASSERT_EQ(dst.AlphaScanline(y)[x], sum / 4) << x << "," << y;
      ASSERT_EQ(dst.Scanline(y)[x * 3 + 2], (16 * x + 16 * x + 8) / 2);  // not weighted by alpha
    }
}

TEST_F(BitmapOps, ShrinkPngByColourType) {
  struct Case {
    TPngColorType type;
    TPngColorType resultType;
  };
  // Palette images come back as RGB; the other types keep their colour type.
  const Case cases[] = {{pctRGB, pctRGB}, {pctGrayscale, pctGrayscale}, {pctGrayscaleAlpha, pctGrayscaleAlpha},
                        {pctPalette, pctRGB}};
  for (const Case& c : cases) {
    TPngImage src;
    src.CreateBlank(c.type, 8, 4, 2);
    if (c.type == pctPalette) src.SetPalette({{0, 0, 0}, {200, 100, 50}});
    // x * ScanlineBytes / 4 is the first byte of pixel x in a 4-pixel row, so this sets the first
    // channel, or the palette index, to 1 in the second row.
    for (int x = 0; x < 4; ++x) src.Scanline(1)[x * src.ScanlineBytes() / 4] = 1;  // second row: 1 (entry 1)
    if (src.HasAlpha()) src.AlphaScanline(0)[0] = 200;
    TPngImage dst;
    ShrinkPng(src, dst, 0.5);
    ASSERT_EQ(dst.ColorType(), c.resultType) << c.type;
    ASSERT_EQ(dst.Width(), 2);
    ASSERT_EQ(dst.Height(), 1);
    // Palette entry 0 in the top row and entry 1, (200, 100, 50), in the bottom row average to
    // (100, 50, 25), which is 0x643219.
    if (c.type == pctPalette) {
      EXPECT_EQ(PngRgb(dst, 0, 0), 0x643219u);  // (0 + 0 + 200 + 200) / 4, ...
    }
    // Only pixel (0, 0) was given alpha 200. With the other three expected at 0, the box mean is
    // 200 / 4 = 50.
    if (src.HasAlpha()) {
      EXPECT_EQ(dst.AlphaScanline(0)[0], 50);
    }
  }

  // Nothing at rates of 1 and more.
  TPngImage src, dst;
  src.CreateBlank(pctRGB, 8, 4, 4);
  dst.CreateBlank(pctGrayscale, 8, 1, 1);
  // At rate 1 the destination is left as it was, still grayscale.
  ShrinkPng(src, dst, 1.0);
  EXPECT_EQ(dst.ColorType(), pctGrayscale);
}

TEST_F(BitmapOps, ScaleIconReducesBelowOne) {
  auto icon = IconFrom(IcoFile(1, {SolidEntry(32, 0x336699)}));
  TIcon half, same;
  // Scaling by 0.5 halves the 32-pixel icon to 16. At 1.0 the destination shares the source's
  // handle instead of getting a new icon.
  ScaleIcon(*icon, half, 0.5);
  ScaleIcon(*icon, same, 1.0);
  EXPECT_EQ(half.Width(), 16);
  EXPECT_EQ(same.Handle(), icon->Handle());
  TPngImage png;
  IconToPng(half, png);
  // A solid icon keeps its colour at the middle after the reduction.
  EXPECT_EQ(PngRgb(png, 8, 8), 0x336699u);
}

}  // namespace
