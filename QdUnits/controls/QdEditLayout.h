#pragma once
// Where the flat edit's one line of text sits in its box, and the four strips around it
// that the edit paints itself.
#include "platform/base/Geometry.h"
#include "platform/ui/Alignment.h"

struct TQdEditFrame {
  int Side = 0;    // width of the left and right strips
  int Border = 0;  // the standard border outside the strips
  int Inset = 0;   // the flat frame's line, kept clear at the top and bottom
};

struct TQdEditLayout {
  TRect Top, Bottom, Left, Right;  // window coordinates
  TRect Client;                    // the text line, in the coordinates of the rectangle given
};

// Rect is the window rectangle the frame calculation proposes (a standard border already
// taken off); TextHeight the height of a line in the edit's font. The line's offset from
// the rectangle's top is Inset (top), H - T - Inset (bottom), or half the rest rounded to
// the nearest, halves to even (middle).
TQdEditLayout QdEditLayout(const TRect& Rect, int TextHeight, const TQdEditFrame& Frame,
                           TVerticalAlignment Alignment);
