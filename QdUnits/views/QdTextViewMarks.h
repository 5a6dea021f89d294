#pragma once
// The images the text view copies over line breaks, tabs and half- and full-width spaces:
// an arrow down, an arrow right and a box, each on the normal and on the selection
// background.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"

enum TQdMarkKind { mkLineBreak, mkTab, mkHalfSpace, mkFullSpace };

class TQdTextMarkImages {
 public:
  // Draws the eight images for a cell ACellWidth pixels wide (the full-width space twice
  // that) and ALineHeight high, outlined in APenColor.
  void Draw(int ACellWidth, int ALineHeight, TColor ABackground, TColor ASelectedBackground, TColor APenColor);
  const TBitmap& Image(TQdMarkKind AKind, bool ASelected) const;

 private:
  TBitmap& Image(TQdMarkKind AKind, bool ASelected);

  TBitmap FLineBreakBmp;
  TBitmap FTabBmp;
  TBitmap FHalfSpaceBmp;
  TBitmap FFullSpaceBmp;
  TBitmap FSelectedLineBreakBmp;
  TBitmap FSelectedTabBmp;
  TBitmap FSelectedHalfSpaceBmp;
  TBitmap FSelectedFullSpaceBmp;
};
