/*
 * Pure integer helpers for the drawing code: cyclic clamping into a range, an inclusive range
 * test, and the top offset that centres text.
 */
#include "QdUnits/common/QdDrawMath.h"

#include <cmath>

int WrapRange(int AValue, int ALow, int AHigh) {
  if (AHigh <= ALow) return ALow;
  if (AValue < ALow) return AHigh;
  if (AValue > AHigh) return ALow;
  return AValue;
}

bool InRangeInt(int AValue, int ALow, int AHigh) { return ALow <= AValue && AValue <= AHigh; }

int CenterOffset(int AHeight, int AFontHeight) {
  int d = AHeight - AFontHeight;
  if (d >= 0) return d / 2;
  return static_cast<int>(std::nearbyint(d / 2.0));
}
