/*
 * Tests how the loupe maps a cursor point to a source square and a loupe rectangle.
 * ComputeLoupeGeometry multiplies the view rate by the loupe rate. It centres a square of
 * loupe-size-over-that-rate source pixels on the cursor's image point and clips it to the bitmap.
 * It then places the clipped part inside the loupe. LoupeMode picks stretch, interpolate or shrink
 * from the product, and ClampLoupeSide bounds each loupe side.
 */
#include "QdUnits/image/QdLoupeMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Fails the calling test if the geometry is rejected; the loupe is 100 x 100 unless a test passes
// other sides.
TLoupeGeometry Geometry(TPoint pos, double rate, double loupeRate, int sourceW, int sourceH, bool interpolate = false,
                        int loupeW = 100, int loupeH = 100) {
  TLoupeGeometry g;
  EXPECT_TRUE(ComputeLoupeGeometry(pos, rate, loupeRate, loupeW, loupeH, sourceW, sourceH, interpolate, g));
  return g;
}

}  // namespace

TEST(QdLoupeMathTest, HalfRateAtFourTimesShowsA50PixelSquareStretchedOverTheLoupe) {
  // Rate 0.5 x 4 = 2; the cursor (100, 60) at 0.5 is image point (200, 120), and 100 / 2 = 50
  // source pixels are centred on it.
  const TLoupeGeometry g = Geometry({100, 60}, 0.5, 4.0, 1000, 1000);
  EXPECT_EQ(g.Rate, 2.0);
  EXPECT_EQ(LoupeMode(g.Rate, false), lmStretch);
  EXPECT_EQ(g.Source.Left, 200 - 25);
  EXPECT_EQ(g.Source.Top, 120 - 25);
  EXPECT_EQ(g.Source.Width(), 50);
  EXPECT_EQ(g.Source.Height(), 50);
  EXPECT_EQ(g.Clipped, Rect(175, 95, 225, 145));
  EXPECT_EQ(g.DestWidth, 100);
  EXPECT_EQ(g.DestHeight, 100);
  EXPECT_EQ(g.Dest, Rect(0, 0, 100, 100));
}

TEST(QdLoupeMathTest, InterpolatedEnlargementMakesTheRoundedScaledSize) {
  const TLoupeGeometry g = Geometry({100, 60}, 0.5, 3.0, 1000, 1000, true);
  EXPECT_EQ(LoupeMode(g.Rate, true), lmInterpolate);
  EXPECT_EQ(g.Source.Width(), 66);  // Trunc(100 / 1.5)
  EXPECT_EQ(g.DestWidth, 99);       // Round(66 x 1.5)
}

TEST(QdLoupeMathTest, QuarterRateShowsA400PixelSquareShrunk) {
  // Rate 0.25: the image centre is (400, 400) and the side is 100 / 0.25 = 400, so the square
  // starts at 200.
  const TLoupeGeometry g = Geometry({100, 100}, 0.25, 1.0, 2000, 2000);
  EXPECT_EQ(LoupeMode(g.Rate, false), lmShrink);
  EXPECT_EQ(g.Source.Left, 400 - 200);
  EXPECT_EQ(g.Source.Width(), 400);
  EXPECT_EQ(g.Clipped, Rect(200, 200, 600, 600));
  EXPECT_EQ(g.DestWidth, 100);
  EXPECT_EQ(g.Dest, Rect(0, 0, 100, 100));
}

TEST(QdLoupeMathTest, ATinyRateReadsNoMoreThanTheSourceAndPlacesItInTheLoupe) {
  // 100 / 0.001 = 100000 source pixels across, of which the bitmap has 20000.
  const TLoupeGeometry g = Geometry({10, 0}, 0.001, 1.0, 20000, 200);
  EXPECT_EQ(g.Source.Width(), 100000);
  EXPECT_EQ(g.Source.Left, 10000 - 50000);
  EXPECT_EQ(g.Clipped, Rect(0, 0, 20000, 200));
  EXPECT_EQ(g.DestWidth, 100);
  EXPECT_EQ(g.Dest.Left, 40);   // 40000 of 100000 pixels lie left of the bitmap
  EXPECT_EQ(g.Dest.Right, 60);
  EXPECT_EQ(g.Dest.Top, 50);
  EXPECT_EQ(g.Dest.Bottom, 51);  // 200 rows are a fifth of a pixel: still one
}

TEST(QdLoupeMathTest, AnAbsurdRateStaysFiniteAndBounded) {
  // The rate asks for about 1e14 source pixels, so the test checks only that the result stays
  // inside the loupe and keeps at least one pixel.
  const TLoupeGeometry g = Geometry({0, 0}, 1e-12, 1.0, 20000, 20000);
  EXPECT_EQ(g.Clipped, Rect(0, 0, 20000, 20000));
  EXPECT_EQ(g.DestWidth, 100);
  EXPECT_GE(g.Dest.Width(), 1);
  EXPECT_LE(g.Dest.Right, 100);
}

TEST(QdLoupeMathTest, AnAreaOutsideTheSourceClipsToNothing) {
  const TLoupeGeometry g = Geometry({-500, 10}, 1.0, 2.0, 100, 100);
  EXPECT_TRUE(g.Clipped.IsEmpty());
}

TEST(QdLoupeMathTest, PartlyOutsideKeepsTheOutsideForTheBackColour) {
  const TLoupeGeometry g = Geometry({10, 10}, 1.0, 2.0, 100, 100);  // 50 x 50 from (-15, -15)
  EXPECT_EQ(g.Clipped, Rect(0, 0, 35, 35));
  // Each of the 15 outside source pixels takes 2 loupe pixels, so the picture starts at 30.
  EXPECT_EQ(g.Dest, Rect(30, 30, 100, 100));
}

TEST(QdLoupeMathTest, AHugeMagnificationStillTakesOnePixel) {
  // Rate 500 gives 100 / 500 = 0.2 source pixels, which still becomes a one-pixel square.
  const TLoupeGeometry g = Geometry({10, 10}, 10.0, 50.0, 100, 100);
  EXPECT_EQ(g.Source.Width(), 1);
  EXPECT_EQ(g.Dest, Rect(0, 0, 100, 100));
}

TEST(QdLoupeMathTest, RatesOfZeroOrBelowOrNotFiniteDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double rate, loupeRate;
  } cases[] = {{0, 4}, {-1, 4}, {1, 0}, {1, -2}, {nan, 4}, {1, nan}, {inf, 4}, {1e308, 1e308}};
  for (const auto& c : cases) {
    TLoupeGeometry g;
    EXPECT_FALSE(ComputeLoupeGeometry({1, 1}, c.rate, c.loupeRate, 100, 100, 50, 50, false, g))
        << c.rate << " x " << c.loupeRate;
  }
}

TEST(QdLoupeMathTest, LoupeSidesStayBetweenOneAndTheScreen) {
  const struct {
    int side, screen, expected;
  } cases[] = {{100, 1280, 100}, {0, 1280, 1}, {-5, 1280, 1}, {100000, 1280, 1280}, {1280, 1280, 1280}};
  for (const auto& c : cases) EXPECT_EQ(ClampLoupeSide(c.side, c.screen), c.expected) << c.side;
}
