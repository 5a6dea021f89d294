#include "QdUnits/image/QdImageViewMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

TFitInput Input(int imageW, int imageH, int angle, int viewW, int viewH, int margin, double custom = 1.0) {
  TFitInput in;
  in.ImageWidth = imageW;
  in.ImageHeight = imageH;
  in.Angle = angle;
  in.ViewWidth = viewW;
  in.ViewHeight = viewH;
  in.Margin = margin;
  in.VScrollWidth = 17;
  in.HScrollHeight = 15;
  in.CustomRate = custom;
  return in;
}

TEST(QdImageViewMath, FitRates) {
  struct Case {
    TQdScalingType type;
    TFitInput in;
    double rate;
  } cases[] = {
      {qstToWindow, Input(400, 100, 0, 402, 202, 1), 1.0},
      {qstToWindow, Input(400, 100, 90, 402, 202, 1), 0.5},  // turned: 100 x 400 into 400 x 200
      {qstToWindow, Input(100, 100, 0, 300, 200, 0), 2.0},   // the smaller ratio
      {qstToWindow, Input(100, 50, 0, 200, 100, 0), 2.0},    // a tie takes the height's
      {qstToNone, Input(4000, 3000, 0, 100, 100, 0), 1.0},
      {qstToWidth, Input(100, 50, 0, 200, 200, 0), 2.0},
      // Tall: the fitted height overflows, so the vertical bar's width comes off.
      {qstToWidth, Input(100, 1000, 0, 200, 200, 0), (200.0 - 17) / 100},
      {qstToHeight, Input(50, 100, 0, 200, 200, 0), 2.0},
      {qstToHeight, Input(1000, 100, 0, 200, 200, 0), (200.0 - 15) / 100},
      {qstToCustom, Input(10, 10, 0, 50, 50, 0, 3.5), 3.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ComputeFitRate(c.type, c.in), c.rate) << int(c.type);
}

TEST(QdImageViewMath, UnusableRatesAreRecognised) {
  // A view no larger than its margins and a custom rate of 0 or below from a settings file.
  EXPECT_FALSE(IsUsableRate(ComputeFitRate(qstToWindow, Input(100, 100, 0, 2, 2, 1))));
  EXPECT_FALSE(IsUsableRate(ComputeFitRate(qstToWidth, Input(100, 1000, 0, 10, 10, 0))));
  EXPECT_FALSE(IsUsableRate(ComputeFitRate(qstToCustom, Input(10, 10, 0, 50, 50, 0, 0.0))));
  EXPECT_FALSE(IsUsableRate(ComputeFitRate(qstToCustom, Input(10, 10, 0, 50, 50, 0, -2.0))));
  EXPECT_FALSE(IsUsableRate(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(IsUsableRate(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(IsUsableRate(0.001));
}

TEST(QdImageViewMath, CentredPositions) {
  struct Case {
    int client, child, margin, scroll, current, expected;
  } cases[] = {
      {300, 100, 0, 0, 7, 100}, {301, 100, 0, 0, 7, 100},  // odd leftover rounds toward zero
      {101, 100, 1, 0, 7, 1},                               // never nearer than the margin
      {100, 300, 1, 0, 7, 1},  {100, 300, 0, 0, 7, 0},     // larger: at the margin while unscrolled
      {100, 300, 1, 40, -39, -39},                          // scrolled: stays
  };
  for (const Case& c : cases)
    EXPECT_EQ(CenteredPosition(c.client, c.child, c.margin, c.scroll, c.current), c.expected)
        << c.client << " " << c.child;
}

TEST(QdImageViewMath, AutoScrollSteps) {
  EXPECT_EQ(AutoScrollStep(3, 400), 0);  // 0.75 percent
  EXPECT_EQ(AutoScrollStep(400, 400), 100);
  EXPECT_EQ(AutoScrollStep(50, 500), 10);
  EXPECT_EQ(AutoScrollStep(-50, 500), -10);
  EXPECT_EQ(AutoScrollStep(-3, 400), 0);
  // A minimised or collapsed axis does not scroll (and does not divide by zero).
  EXPECT_EQ(AutoScrollStep(50, 0), 0);
  EXPECT_EQ(AutoScrollStep(50, -4), 0);
}

TEST(QdImageViewMath, BoxEdgesTileTheSource) {
  EXPECT_EQ(BoxEdges(3, 2), (std::vector<int>{0, 2, 3}));  // steps of 1.5: rows 0-1, row 2
  EXPECT_EQ(BoxEdges(100, 1), (std::vector<int>{0, 100}));
  EXPECT_EQ(ShrunkSide(3, 0.5), 2);
  EXPECT_EQ(ShrunkSide(100, 0.001), 1);
  EXPECT_EQ(ShrunkSide(5, 0.5), 2);  // 2.5 rounds to even
}

// Reference: turn by the table of the bitmap operations, invert, then box-filter.
struct TImage3 {
  int W = 0, H = 0;
  std::vector<uint8_t> Px;  // 3 bytes a pixel
  const uint8_t* At(int x, int y) const { return &Px[(size_t(y) * W + x) * 3]; }
};

TImage3 ReferenceTurn(const TImage3& s, int angle, bool invert) {
  TImage3 d;
  TurnedSize(s.W, s.H, angle, d.W, d.H);
  d.Px.resize(size_t(d.W) * d.H * 3);
  for (int y = 0; y < d.H; ++y)
    for (int x = 0; x < d.W; ++x) {
      const uint8_t* p = angle == 90    ? s.At(y, s.H - 1 - x)
                         : angle == 180 ? s.At(s.W - 1 - x, s.H - 1 - y)
                         : angle == 270 ? s.At(s.W - 1 - y, x)
                                        : s.At(x, y);
      for (int k = 0; k < 3; ++k) d.Px[(size_t(y) * d.W + x) * 3 + k] = invert ? 255 - p[k] : p[k];
    }
  return d;
}

TImage3 ReferenceShrink(const TImage3& s, int dw, int dh) {
  TImage3 d{dw, dh, std::vector<uint8_t>(size_t(dw) * dh * 3)};
  const std::vector<int> xs = BoxEdges(s.W, dw), ys = BoxEdges(s.H, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      for (int k = 0; k < 3; ++k) {
        uint64_t sum = 0, n = 0;
        for (int sy = ys[y]; sy < ys[y + 1]; ++sy)
          for (int sx = xs[x]; sx < xs[x + 1]; ++sx, ++n) sum += s.At(sx, sy)[k];
        d.Px[(size_t(y) * dw + x) * 3 + k] = uint8_t(sum / n);
      }
  return d;
}

// The source laid out with bpp bytes a pixel and padded rows, as a DIB has them.
struct TLaidOut {
  std::vector<uint8_t> Bytes;
  TPixelRows Rows;
};
TLaidOut LayOut(const TImage3& s, int bpp) {
  TLaidOut out;
  const ptrdiff_t rowBytes = (s.W * bpp + 3) / 4 * 4 + 4;
  out.Bytes.assign(size_t(rowBytes) * s.H, 0xCD);
  for (int y = 0; y < s.H; ++y)
    for (int x = 0; x < s.W; ++x) std::memcpy(&out.Bytes[y * rowBytes + x * bpp], s.At(x, y), 3);
  out.Rows = TPixelRows{out.Bytes.data(), rowBytes, s.W, s.H, bpp};
  return out;
}

TImage3 RandomImage(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  TImage3 s{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
  for (uint8_t& b : s.Px) b = uint8_t(rng());
  return s;
}

// AParts: the parts of a reduction, 0 for those ShrinkTurned chooses.
TImage3 RunOp(const TPixelRows& rows, int dw, int dh, bool shrink, int angle, bool invert, int AParts = 0) {
  TImage3 d{dw, dh, {}};
  const ptrdiff_t rowBytes = (dw * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bytes(size_t(rowBytes) * dh, 0xEE);
  TPixelTarget target{bytes.data(), rowBytes, dw, dh};
  if (shrink && AParts > 0)
    ShrinkTurned(rows, angle, invert, target, AParts);
  else if (shrink)
    ShrinkTurned(rows, angle, invert, target);
  else
    TurnAndInvert(rows, angle, invert, target);
  for (int y = 0; y < dh; ++y) d.Px.insert(d.Px.end(), &bytes[y * rowBytes], &bytes[y * rowBytes] + dw * 3);
  return d;
}

TEST(QdImageViewMath, TurnAndInvertMatchTheReference) {
  const TImage3 source = RandomImage(5, 3, 1);
  for (int bpp : {3, 4})
    for (int angle : {0, 90, 180, 270})
      for (bool invert : {false, true}) {
        const TLaidOut laid = LayOut(source, bpp);
        const TImage3 expected = ReferenceTurn(source, angle, invert);
        EXPECT_EQ(RunOp(laid.Rows, expected.W, expected.H, false, angle, invert).Px, expected.Px)
            << bpp << " " << angle << " " << invert;
      }
}

TEST(QdImageViewMath, TurnedCornersLandRight) {
  // 3 x 2: the bottom-left pixel goes to the top-left at 90, the top-right at 270.
  TImage3 s{3, 2, std::vector<uint8_t>(18)};
  for (int i = 0; i < 6; ++i) s.Px[i * 3] = uint8_t(i + 1);  // blue = 1..6 in reading order
  const TLaidOut laid = LayOut(s, 3);
  EXPECT_EQ(RunOp(laid.Rows, 2, 3, false, 90, false).Px[0], 4);
  EXPECT_EQ(RunOp(laid.Rows, 2, 3, false, 270, false).Px[0], 3);
  EXPECT_EQ(RunOp(laid.Rows, 3, 2, false, 180, false).Px[0], 6);
  EXPECT_EQ(RunOp(laid.Rows, 3, 2, false, 0, true).Px[0], 254);
}

TEST(QdImageViewMath, ShrinkThroughTheTurnMatchesTurnInvertShrink) {
  struct Case {
    int w, h;
    double rate;
  } cases[] = {{3, 3, 0.5}, {17, 9, 0.3}, {40, 23, 0.77}, {64, 31, 0.125}, {100, 100, 0.001}, {7, 50, 0.999}};
  unsigned seed = 10;
  for (const Case& c : cases) {
    const TImage3 source = RandomImage(c.w, c.h, ++seed);
    for (int bpp : {3, 4})
      for (int angle : {0, 90, 180, 270})
        for (bool invert : {false, true}) {
          const TImage3 turned = ReferenceTurn(source, angle, invert);
          const TImage3 expected = ReferenceShrink(turned, ShrunkSide(turned.W, c.rate), ShrunkSide(turned.H, c.rate));
          const TLaidOut laid = LayOut(source, bpp);
          EXPECT_EQ(RunOp(laid.Rows, expected.W, expected.H, true, angle, invert).Px, expected.Px)
              << c.w << "x" << c.h << " rate " << c.rate << " bpp " << bpp << " angle " << angle << " inv " << invert;
        }
  }
}

TEST(QdImageViewMath, LargePicturesShrinkWithTheSamePixels) {
  // Over a million pixels, boxes of about 7.7 x 7.7.
  const TImage3 source = RandomImage(1250, 900, 99);
  for (int angle : {0, 90, 180, 270}) {
    const TImage3 turned = ReferenceTurn(source, angle, angle == 90);
    const TImage3 expected = ReferenceShrink(turned, ShrunkSide(turned.W, 0.13), ShrunkSide(turned.H, 0.13));
    const TLaidOut laid = LayOut(source, 3);
    EXPECT_EQ(RunOp(laid.Rows, expected.W, expected.H, true, angle, angle == 90).Px, expected.Px) << angle;
  }
}

TEST(QdImageViewMath, TallBoxesAndWideRowsGiveTheSamePixels) {
  // Boxes of 300 and 500 rows (more than 16-bit column sums of one pass hold) across
  // rows wider than one strip of the filter's work memory, and photo-like boxes.
  struct Case {
    int w, h;
    double rate;
    int bpp;
  } cases[] = {{9000, 300, 0.002, 3}, {300, 9000, 0.002, 4}, {1100, 700, 0.31, 4}};
  unsigned seed = 40;
  for (const Case& c : cases) {
    const TImage3 source = RandomImage(c.w, c.h, ++seed);
    const TLaidOut laid = LayOut(source, c.bpp);
    for (int angle : {0, 90, 180, 270}) {
      const bool invert = angle == 180;
      const TImage3 turned = ReferenceTurn(source, angle, invert);
      const TImage3 expected = ReferenceShrink(turned, ShrunkSide(turned.W, c.rate), ShrunkSide(turned.H, c.rate));
      EXPECT_EQ(RunOp(laid.Rows, expected.W, expected.H, true, angle, invert).Px, expected.Px)
          << c.w << "x" << c.h << " rate " << c.rate << " angle " << angle;
    }
  }
}

TEST(QdImageViewMath, PartsOnThreadsGiveTheOneThreadPixels) {
  // Odd sides, so parts get unequal numbers of bands of unequal boxes; more parts than
  // bands; rows wider than a strip of the filter's work memory.
  struct Case {
    int w, h;
    double rate;
    int bpp;
  } cases[] = {{257, 131, 0.37, 3}, {131, 257, 0.21, 4}, {61, 9, 0.5, 3}, {8195, 41, 0.1, 4}};
  unsigned seed = 70;
  for (const Case& c : cases) {
    const TImage3 source = RandomImage(c.w, c.h, ++seed);
    const TLaidOut laid = LayOut(source, c.bpp);
    for (int angle : {0, 90, 180, 270})
      for (bool invert : {false, true}) {
        int tw = 0, th = 0;
        TurnedSize(c.w, c.h, angle, tw, th);
        const int dw = ShrunkSide(tw, c.rate), dh = ShrunkSide(th, c.rate);
        const TImage3 single = RunOp(laid.Rows, dw, dh, true, angle, invert, 1);
        for (int parts : {2, 3, 7, 10000})
          EXPECT_EQ(RunOp(laid.Rows, dw, dh, true, angle, invert, parts).Px, single.Px)
              << c.w << "x" << c.h << " angle " << angle << " inv " << invert << " parts " << parts;
      }
  }
}

TEST(QdImageViewMath, OnlyLargePicturesAreSplit) {
  EXPECT_EQ(ShrinkParts(TPixelRows{nullptr, 0, 640, 480, 3}), 1);
  EXPECT_EQ(ShrinkParts(TPixelRows{nullptr, 0, 256, 256, 4}), 1);
  EXPECT_GT(ShrinkParts(TPixelRows{nullptr, 0, 4000, 3000, 3}), 1);
}

TEST(QdImageViewMath, InvertingBeforeAveragingIsNotAveragingBeforeInverting) {
  // Two pixels 0 and 1 into one: mean 0.5 truncates to 0, so 255 - 0 = 255; the mean of
  // the inverted pixels (255, 254) truncates to 254, which is what turning first gives.
  TImage3 s{2, 1, {0, 0, 0, 1, 1, 1}};
  const TLaidOut laid = LayOut(s, 3);
  EXPECT_EQ(RunOp(laid.Rows, 1, 1, true, 0, true).Px, (std::vector<uint8_t>{254, 254, 254}));
}

}  // namespace

TEST(QdImageViewMath, RowsHandedOverOneAtATimeShrinkToTheSamePixels) {
  // Photo-like boxes, odd sizes, one box for all, bands taller than 16-bit column sums of
  // one pass hold, and rows wider than one strip of the filter's work memory.
  struct Case {
    int w, h;
    double rate;
  } cases[] = {{1250, 900, 0.13}, {37, 23, 0.5}, {5, 7, 0.01}, {300, 9000, 0.002}, {9000, 300, 0.002}};
  unsigned seed = 70;
  for (const Case& c : cases) {
    const TImage3 source = RandomImage(c.w, c.h, ++seed);
    const TImage3 expected = ReferenceShrink(source, ShrunkSide(c.w, c.rate), ShrunkSide(c.h, c.rate));
    const ptrdiff_t rowBytes = (expected.W * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bytes(size_t(rowBytes) * expected.H, 0xEE);
    TBandShrinker shrinker(c.w, c.h, TPixelTarget{bytes.data(), rowBytes, expected.W, expected.H});
    for (int y = 0; y < c.h; ++y) {
      std::memcpy(shrinker.NextRow(), source.At(0, y), size_t(c.w) * 3);
      shrinker.RowDone();
    }
    EXPECT_EQ(shrinker.RowsDone(), c.h);
    TImage3 got{expected.W, expected.H, {}};
    for (int y = 0; y < expected.H; ++y)
      got.Px.insert(got.Px.end(), &bytes[y * rowBytes], &bytes[y * rowBytes] + expected.W * 3);
    EXPECT_EQ(got.Px, expected.Px) << c.w << "x" << c.h << " rate " << c.rate;
    EXPECT_THROW(shrinker.NextRow(), std::out_of_range);  // no row past the picture
  }
}
