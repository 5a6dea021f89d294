#pragma once
// Colour arithmetic: blending and lightness steps. System colours are resolved first.
#include <cstdint>

#include "platform/graphics/Color.h"

// AColor1 moved APercent (clamped to 0..100) of the way towards AColor2, per channel,
// rounding halves to the even neighbour.
TColor BlendColor(TColor AColor1, TColor AColor2, double APercent);

// Hue, luminance and saturation on the scale 0..240.
struct THls {
  int Hue = 0;
  int Luminance = 0;
  int Saturation = 0;
};
THls ColorRGBToHLS(TColor color);
TColor ColorHLSToRGB(const THls& hls);

// The colour with its luminance moved by the step (positive lightens), kept in 0..240.
TColor GetHighLightColor(TColor color, int luminance);
TColor GetShadowColor(TColor color, int luminance);
