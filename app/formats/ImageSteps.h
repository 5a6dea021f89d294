#pragma once
// The steps of the main window's image commands: zoom rates, animation speeds, quarter
// turns, and the scroll position that keeps the same part of a zoomed image in view.
#include "platform/base/String.h"

// Zoom rates (1.0 = 100 percent) the commands stay within.
inline constexpr double kZoomRateStep = 0.1;
inline constexpr double kMaxZoomRate = 8.0;
inline constexpr double kMinZoomRate = 0.125;

// One step of 10 percentage points up or down, and doubling or halving; each stops at
// the limit it would pass.
double ZoomedIn(double rate);
double ZoomedOut(double rate);
double Enlarged(double rate);
double Shrunk(double rate);
// A zoom item's caption with the rate it leads to: "caption (-> 110.0%)", with the
// given decimal separator.
String ZoomItemCaption(StringView caption, double targetRate, StringView decimal);

// Animation speeds (percent, 100 normal): doubled up to 800 at most, halved (rounded to
// the nearest, halves to even) down to 13 at least.
inline constexpr int kMaxAnimationSpeed = 800;
inline constexpr int kMinAnimationSpeed = 13;
int FasterSpeed(int speed);
int SlowerSpeed(int speed);

// A quarter turn of an angle of 0, 90, 180 or 270.
int TurnedRight(int angle);
int TurnedLeft(int angle);

// The position on a bar of newRange that stands where position stood on a bar of
// oldRange (rounded, halves to even); 0 when the old range is 0 or less.
int ProportionalPosition(int position, int oldRange, int newRange);
