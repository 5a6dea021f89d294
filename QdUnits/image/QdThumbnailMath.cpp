/*
 * Pure integer arithmetic for sizing and placing thumbnails and icons in square cells; it keeps no
 * state.
 */
#include "QdUnits/image/QdThumbnailMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int ClampThumbnailSize(int AValue) { return std::clamp(AValue, QdThumbnailMinSize, QdThumbnailMaxSize); }

int FitIconSize(int AValue, int ACellSize, std::span<const int> AAllowed) {
  // An unknown value becomes 48 before the cell check, so 48 itself is then replaced when the cell
  // is smaller than 48.
  if (std::find(AAllowed.begin(), AAllowed.end(), AValue) == AAllowed.end()) AValue = 48;
  if (AValue > ACellSize) {
    // Searched from the largest size down. A cell of 40 with {16, 32, 48, 256} gives 32; a cell of
    // 16 or less finds nothing below it and keeps the value.
    for (auto it = AAllowed.rbegin(); it != AAllowed.rend(); ++it)
      if (*it < ACellSize) return *it;
  }
  return AValue;
}

int ThumbnailInnerEdge(int ACellSize, bool AShowFrame, int AFrameWidth) {
  return AShowFrame ? ACellSize - 2 * AFrameWidth : ACellSize;
}

TSize ThumbnailTargetSize(int AWidth, int AHeight, int AEdge) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  AEdge = std::max(AEdge, 1);
  if (AWidth <= AEdge && AHeight <= AEdge) return {AWidth, AHeight};
  // 64 bits: a header may claim sides near 2^31.
  if (AWidth > AHeight) {
    // Example: 640 x 480 into an edge of 100 gives 480 x 100 / 640 = 75, so the result is 100 x
    // 75.
    const int other = static_cast<int>(int64_t{AHeight} * AEdge / AWidth);
    return {AEdge, std::max(other, 1)};
  }
  const int other = static_cast<int>(int64_t{AWidth} * AEdge / AHeight);
  return {std::max(other, 1), AEdge};
}

TRect CentredInCell(TSize ASize, int ACellSize) {
  // Integer division puts an odd pixel of space on the right and bottom; a picture larger than the
  // cell gets a negative offset.
  return Bounds((ACellSize - ASize.cx) / 2, (ACellSize - ASize.cy) / 2, ASize.cx, ASize.cy);
}

int ScaledIconSize(int AIconSize, double ADpiFactor) {
  return static_cast<int>(std::nearbyint(AIconSize * ADpiFactor));
}

int SystemIconOffset(int AIconSize, double ADpiFactor, int ACellSize) {
  return (ACellSize - ScaledIconSize(AIconSize, ADpiFactor)) / 2;
}
