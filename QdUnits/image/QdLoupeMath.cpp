#include "QdUnits/image/QdLoupeMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any bitmap, yet small enough that sums of two stay exact in doubles and
// 64-bit integers.
constexpr double kFar = 1e15;

int64_t TruncClamped(double AValue) { return static_cast<int64_t>(std::clamp(std::trunc(AValue), -kFar, kFar)); }

int RoundSide(double AValue) {
  // Halves to even, as everywhere in the program; at least one pixel.
  const double rounded = std::nearbyint(std::min(AValue, 1e9));
  return std::max(1, static_cast<int>(rounded));
}

// Where [AFrom, ATo) of the source lands in a picture side when ASpan source pixels
// fill ADestSide pixels.
int MapEdge(int64_t AOffset, int64_t ASpan, int ADestSide) {
  return static_cast<int>(std::nearbyint(static_cast<double>(AOffset) * ADestSide / static_cast<double>(ASpan)));
}

}  // namespace

TLoupeMode LoupeMode(double ARate, bool AInterpolate) {
  if (ARate < 1.0) return lmShrink;
  if (ARate > 1.0 && AInterpolate) return lmInterpolate;
  return lmStretch;
}

bool ComputeLoupeGeometry(TPoint AImagePos, double AScalingRate, double ALoupeRate, int ALoupeWidth,
                          int ALoupeHeight, int ASourceWidth, int ASourceHeight, bool AInterpolate,
                          TLoupeGeometry& AResult) {
  const double e = AScalingRate * ALoupeRate;
  if (!std::isfinite(e) || !(AScalingRate > 0) || !(e > 0)) return false;
  TLoupeGeometry g;
  g.Rate = e;
  const int64_t w = std::max<int64_t>(1, TruncClamped(ALoupeWidth / e));
  const int64_t h = std::max<int64_t>(1, TruncClamped(ALoupeHeight / e));
  g.Source.Left = TruncClamped(AImagePos.X / AScalingRate) - w / 2;
  g.Source.Top = TruncClamped(AImagePos.Y / AScalingRate) - h / 2;
  g.Source.Right = g.Source.Left + w;
  g.Source.Bottom = g.Source.Top + h;

  const TLoupeMode mode = LoupeMode(e, AInterpolate);
  if (mode == lmStretch) {
    g.DestWidth = ALoupeWidth;
    g.DestHeight = ALoupeHeight;
  } else {
    g.DestWidth = RoundSide(static_cast<double>(w) * e);
    g.DestHeight = RoundSide(static_cast<double>(h) * e);
  }

  const int64_t left = std::max<int64_t>(g.Source.Left, 0);
  const int64_t top = std::max<int64_t>(g.Source.Top, 0);
  const int64_t right = std::min<int64_t>(g.Source.Right, ASourceWidth);
  const int64_t bottom = std::min<int64_t>(g.Source.Bottom, ASourceHeight);
  if (left < right && top < bottom) {
    g.Clipped = Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
    g.Dest = Rect(MapEdge(left - g.Source.Left, w, g.DestWidth), MapEdge(top - g.Source.Top, h, g.DestHeight),
                  MapEdge(right - g.Source.Left, w, g.DestWidth), MapEdge(bottom - g.Source.Top, h, g.DestHeight));
    // A part too small to reach a whole pixel still gets one.
    g.Dest.Left = std::min(g.Dest.Left, g.DestWidth - 1);
    g.Dest.Top = std::min(g.Dest.Top, g.DestHeight - 1);
    g.Dest.Right = std::clamp(g.Dest.Right, g.Dest.Left + 1, g.DestWidth);
    g.Dest.Bottom = std::clamp(g.Dest.Bottom, g.Dest.Top + 1, g.DestHeight);
  }
  AResult = g;
  return true;
}

int ClampLoupeSide(int ASide, int AScreenSide) { return std::clamp(ASide, 1, std::max(AScreenSide, 1)); }
