/*
 * Computes the next value for each image command from the current one. Zoom rates are stepped or
 * scaled and clamped to the header's limits, animation speeds are doubled or halved within their
 * bounds, and quarter turns stay in 0..270. A scroll position is rescaled when its bar's range
 * changes. Every function is pure, so callers can apply them in any order.
 */
#include "app/formats/ImageSteps.h"

#include <algorithm>

#include "QdUnits/common/QdDrawMath.h"
#include "QdUnits/image/QdImageViewMath.h"
#include "platform/base/Format.h"

double ZoomedIn(double rate) { return std::min(rate + kZoomRateStep, kMaxZoomRate); }
double ZoomedOut(double rate) { return std::max(rate - kZoomRateStep, kMinZoomRate); }
double Enlarged(double rate) { return std::min(rate * 2, kMaxZoomRate); }
double Shrunk(double rate) { return std::max(rate * 0.5, kMinZoomRate); }

String ZoomItemCaption(StringView caption, double targetRate, StringView decimal) {
  String percent = Format(u"%.1f", {targetRate * 100});
  // Only the first '.' is swapped, so 1.1 gives "110.0", and with "," as separator "110,0".
  if (const size_t dot = percent.find(u'.'); dot != String::npos) percent.replace(dot, 1, decimal);
  return Format(u"%s (-> %s%%)", {caption, percent});
}

int FasterSpeed(int speed) {
  // Compared before doubling, so a huge speed cannot overflow.
  return speed >= kMaxAnimationSpeed / 2 ? kMaxAnimationSpeed : speed * 2;
}

// Halving 25 gives 12.5, which rounds to 12 or 13 and ends at 13 either way through the floor.
int SlowerSpeed(int speed) { return std::max(RoundToInt(speed * 0.5), kMinAnimationSpeed); }

int TurnedRight(int angle) { return WrapRange(angle + 90, 0, 270); }
int TurnedLeft(int angle) { return WrapRange(angle - 90, 0, 270); }

int ProportionalPosition(int position, int oldRange, int newRange) {
  if (oldRange <= 0) return 0;
  // Multiplied in double so position * newRange cannot overflow int; position 50 on a range of 200
  // moved to a range of 400 gives 100.
  return RoundToInt(static_cast<double>(position) * newRange / oldRange);
}
