#pragma once
// The arithmetic of the loupe, apart from windows so that it is tested natively: which
// part of the source bitmap the loupe shows, clipped to the bitmap before anything is
// allocated, and where that part lands in the loupe's picture.
#include <cstdint>

#include "platform/base/Geometry.h"

// A rectangle that may lie far outside any bitmap (a tiny rate asks for a huge area).
struct TLoupeArea {
  int64_t Left = 0;
  int64_t Top = 0;
  int64_t Right = 0;
  int64_t Bottom = 0;
  int64_t Width() const { return Right - Left; }
  int64_t Height() const { return Bottom - Top; }
};

struct TLoupeGeometry {
  double Rate = 0;    // the effective rate e: view rate x loupe rate
  TLoupeArea Source;  // w x h around the cursor, in source bitmap pixels
  TRect Clipped;      // Source inside the source bitmap; empty when they do not meet
  int DestWidth = 0;  // the loupe's picture
  int DestHeight = 0;
  TRect Dest;         // where Clipped lands in the picture (the rest is back colour)
};

enum TLoupeMode {
  lmStretch,      // e >= 1: the clipped part stretched by pixel repetition onto Dest
  lmInterpolate,  // e > 1 with interpolation: a work bitmap of Source's size, enlarged
  lmShrink,       // e < 1: the clipped part box-filtered straight into Dest
};

// Where the loupe takes its picture from for the cursor at AImagePos (image child
// coordinates) over a source of ASourceWidth x ASourceHeight. False when nothing may be
// drawn: a rate of 0 or below, or not finite.
//
// w = Trunc(loupe width / e) (at least 1), left = Trunc(X / view rate) - w div 2, and so
// for the height. The picture is the loupe's size when stretching, else Round(w x e) x
// Round(h x e) (at least 1 x 1).
bool ComputeLoupeGeometry(TPoint AImagePos, double AScalingRate, double ALoupeRate, int ALoupeWidth,
                          int ALoupeHeight, int ASourceWidth, int ASourceHeight, bool AInterpolate,
                          TLoupeGeometry& AResult);
TLoupeMode LoupeMode(double ARate, bool AInterpolate);

// A loupe side from the settings: 1 .. the screen's side.
int ClampLoupeSide(int ASide, int AScreenSide);
