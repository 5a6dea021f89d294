/*
 * Converts between RGB and hue, luminance and saturation on a 0..240 scale using rounded integer
 * arithmetic. BlendColor mixes channels linearly. The highlight and shadow functions move
 * luminance through a full round trip.
 */
#include "platform/graphics/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// The hue given to greys, 160, where hue has no meaning.
constexpr int kHueUndefined = kHlsMax * 2 / 3;

// Hue wraps into 0..240. The value rises from n1 to n2 over the first 40 steps, holds n2 up to
// 120, falls back by 160, and stays at n1 after.
int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

uint8_t ToChannel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, kRgbMax)); }

TColor MoveLuminance(TColor color, int step) {
  if (step == 0) return ColorToRGB(color);  // spare the lossy round trip through 0..240
  THls hls = ColorRGBToHLS(color);
  hls.Luminance = std::clamp(hls.Luminance + step, 0, kHlsMax);
  return ColorHLSToRGB(hls);
}

}  // namespace

// nearbyint rounds to even in the default mode: blending 0 into 255 at 50 percent gives 127.5,
// which becomes 128.
TColor BlendColor(TColor AColor1, TColor AColor2, double APercent) {
  TColor c1 = ColorToRGB(AColor1);
  TColor c2 = ColorToRGB(AColor2);
  double p = std::clamp(APercent, 0.0, 100.0);
  auto channel = [p](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(a + static_cast<int>(std::nearbyint((b - a) * p / 100.0)));
  };
  return RGBColor(channel(GetRValue(c1), GetRValue(c2)), channel(GetGValue(c1), GetGValue(c2)),
                  channel(GetBValue(c1), GetBValue(c2)));
}

THls ColorRGBToHLS(TColor color) {
  TColor c = ColorToRGB(color);
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int cMax = std::max({r, g, b});
  int cMin = std::min({r, g, b});
  THls hls;
  // Pure red (255, 0, 0): (255 * 240 + 255) / 510 = 120.
  hls.Luminance = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  if (cMax == cMin) {
    hls.Hue = kHueUndefined;
    return hls;
  }
  int sum = cMax + cMin;
  int span = cMax - cMin;
  // For red, luminance 120 takes the first branch: (255 * 240 + 127) / 255 = 240.
  if (hls.Luminance <= kHlsMax / 2)
    hls.Saturation = (span * kHlsMax + sum / 2) / sum;
  else
    hls.Saturation = (span * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
  int rDelta = ((cMax - r) * (kHlsMax / 6) + span / 2) / span;
  int gDelta = ((cMax - g) * (kHlsMax / 6) + span / 2) / span;
  int bDelta = ((cMax - b) * (kHlsMax / 6) + span / 2) / span;
  // For red, gDelta and bDelta are both 40, so the hue is 0.
  if (r == cMax)
    hls.Hue = bDelta - gDelta;
  else if (g == cMax)
    hls.Hue = kHlsMax / 3 + rDelta - bDelta;
  else
    hls.Hue = kHlsMax * 2 / 3 + gDelta - rDelta;
  if (hls.Hue < 0) hls.Hue += kHlsMax;
  if (hls.Hue > kHlsMax) hls.Hue -= kHlsMax;
  return hls;
}

TColor ColorHLSToRGB(const THls& hls) {
  int l = std::clamp(hls.Luminance, 0, kHlsMax);
  int s = std::clamp(hls.Saturation, 0, kHlsMax);
  if (s == 0) {
    uint8_t grey = ToChannel((l * kRgbMax + kHlsMax / 2) / kHlsMax);
    return RGBColor(grey, grey, grey);
  }
  // m2 and m1 are the upper and lower channel levels that HueToRgb moves between.
  int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
  int m1 = 2 * l - m2;
  auto channel = [&](int hue) { return ToChannel((HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax); };
  // Red reads the curve a third of the circle ahead of the hue, blue a third behind.
  return RGBColor(channel(hls.Hue + kHlsMax / 3), channel(hls.Hue), channel(hls.Hue - kHlsMax / 3));
}

// Both functions are the same move; only the sign of the step lightens or darkens.
TColor GetHighLightColor(TColor color, int luminance) { return MoveLuminance(color, luminance); }

TColor GetShadowColor(TColor color, int luminance) { return MoveLuminance(color, luminance); }
