/*
 * Tests colour arithmetic: blending two colours by a percentage, converting between RGB and
 * hue/luminance/saturation on a 0..240 scale, and the lighten and darken steps built on luminance.
 * System colours such as clBtnFace are turned into RGB before any arithmetic, so results are
 * compared with ColorToRGB of them.
 */
#include "platform/graphics/ColorMath.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct BlendCase {
  TColor c1, c2;
  double percent;
  TColor expected;
};

TEST(ColorMathTest, BlendColorRoundsHalvesToEvenAndClampsPercent) {
  const BlendCase cases[] = {
      {clBlack, clWhite, 50, RGBColor(128, 128, 128)},   // 127.5 -> 128
      {clWhite, clBlack, 50, RGBColor(127, 127, 127)},   // 255 - 127.5 -> 255 - 128
      {RGBColor(0, 0, 0), RGBColor(1, 3, 5), 50, RGBColor(0, 2, 2)},  // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
      {clRed, clBlue, 0, clRed},
      {clRed, clBlue, 100, clBlue},
      {clBlack, clWhite, 150, clWhite},
      {clBlack, clWhite, -20, clBlack},
      {RGBColor(10, 20, 30), RGBColor(110, 220, 30), 25, RGBColor(35, 70, 30)},
  };
  // The percentage is clamped to 0..100. Take the 25% case: red 10 + 0.25 * 100 = 35, green 20 +
  // 0.25 * 200 = 70, and blue stays 30.
  for (const BlendCase& c : cases) {
    EXPECT_EQ(BlendColor(c.c1, c.c2, c.percent), c.expected) << std::hex << c.c1 << " " << c.c2 << " " << c.percent;
  }
}

TEST(ColorMathTest, BlendColorResolvesSystemColours) {
  TColor face = ColorToRGB(clBtnFace);
  EXPECT_GE(face, 0);
  // Blending a colour with itself at any percentage gives its RGB. Zero percent gives the first
  // colour, resolved.
  EXPECT_EQ(BlendColor(clBtnFace, clBtnFace, 37), face);
  EXPECT_EQ(BlendColor(clHighlight, clWhite, 0), ColorToRGB(clHighlight));
}

// Red, lime and blue sit a third of 240 apart in hue. White and black have no saturation, and the
// conversion gives them hue 160.
TEST(ColorMathTest, HlsOfKnownColours) {
  struct Case {
    TColor color;
    int h, l, s;
  } cases[] = {
      {clRed, 0, 120, 240}, {clLime, 80, 120, 240}, {clBlue, 160, 120, 240},
      {clWhite, 160, 240, 0}, {clBlack, 160, 0, 0},
  };
  for (const Case& c : cases) {
    THls hls = ColorRGBToHLS(c.color);
    EXPECT_EQ(hls.Hue, c.h) << std::hex << c.color;
    EXPECT_EQ(hls.Luminance, c.l) << std::hex << c.color;
    EXPECT_EQ(hls.Saturation, c.s) << std::hex << c.color;
  }
}

TEST(ColorMathTest, HlsRoundTripStaysClose) {
  const TColor colours[] = {clRed, clTeal, clCream, RGBColor(12, 200, 99), RGBColor(240, 240, 240),
                            RGBColor(1, 2, 3), RGBColor(200, 100, 250)};
  for (TColor c : colours) {
    TColor back = ColorHLSToRGB(ColorRGBToHLS(c));
    // 241 steps per component cannot hold every colour exactly.
    EXPECT_LE(std::abs(GetRValue(back) - GetRValue(c)), 3) << std::hex << c;
    EXPECT_LE(std::abs(GetGValue(back) - GetGValue(c)), 3) << std::hex << c;
    EXPECT_LE(std::abs(GetBValue(back) - GetBValue(c)), 3) << std::hex << c;
  }
  // Each grey must round-trip within 1 and stay neutral, with red equal to blue.
  for (int g = 0; g < 256; ++g) {
    TColor grey = RGBColor(g, g, g);
    TColor back = ColorHLSToRGB(ColorRGBToHLS(grey));
    EXPECT_LE(std::abs(GetRValue(back) - g), 1) << g;
    EXPECT_EQ(GetRValue(back), GetBValue(back)) << g;
  }
}

TEST(ColorMathTest, LuminanceStepsLightenDarkenAndSaturate) {
  TColor grey = RGBColor(128, 128, 128);
  TColor lighter = GetHighLightColor(grey, 20);
  TColor darker = GetShadowColor(grey, -20);
  EXPECT_GT(GetRValue(lighter), 128);
  EXPECT_LT(GetRValue(darker), 128);
  // A step of 20 raises luminance by exactly 20. Steps past either end leave white and black as
  // they are.
  EXPECT_EQ(ColorRGBToHLS(lighter).Luminance, ColorRGBToHLS(grey).Luminance + 20);
  EXPECT_EQ(GetHighLightColor(clWhite, 50), clWhite);
  EXPECT_EQ(GetShadowColor(clBlack, -50), clBlack);
  EXPECT_EQ(GetHighLightColor(RGBColor(40, 90, 160), 0), RGBColor(40, 90, 160));
  EXPECT_EQ(GetHighLightColor(clBtnFace, 0), ColorToRGB(clBtnFace));
  // Hue survives a step.
  THls h1 = ColorRGBToHLS(RGBColor(40, 90, 160));
  THls h2 = ColorRGBToHLS(GetHighLightColor(RGBColor(40, 90, 160), 30));
  EXPECT_NEAR(h1.Hue, h2.Hue, 2);
}

}  // namespace
