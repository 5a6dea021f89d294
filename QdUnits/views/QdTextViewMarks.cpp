/*
 * Builds the eight small bitmaps used for whitespace marks. Draw sizes each image and fills it
 * with the normal or the selection background. It then strokes the polylines that MarkShape
 * returns for that kind. Image hands out the stored bitmap for a kind and selection state. Only
 * Draw paints, and it redraws all eight from scratch, so it can run again with a new cell size or
 * new colours.
 */
#include "QdUnits/views/QdTextViewMarks.h"

#include <cmath>
#include <vector>

namespace {

// Nearest integer, halves to the even neighbour.
int Round(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

// The shape of a mark in a w x h image, as polylines (their last points stay unpainted).
std::vector<std::vector<TPoint>> MarkShape(TQdMarkKind AKind, int w, int h) {
  switch (AKind) {
    case mkLineBreak: {
      // For an 8x16 cell, Round(6)/2 = 3, so the shaft runs from (4,3) to (4,13) and the head's
      // points are (2,10), (4,12) and (7,9).
      const int m = Round(h * 0.375) / 2;
      const int xm = w / 2;
      return {{{xm, m}, {xm, h - m}}, {{xm - 2, h - m - 3}, {xm, h - m - 1}, {xm + 3, h - m - 4}}};
    }
    case mkTab: {
      // For an 8x16 cell, a = 1 and ym = 7, so the shaft runs from (1,7) to (7,7) and the head is
      // (4,5), (6,7), (3,10).
      const int a = Round(w * 0.25) / 2;
      const int ym = Round(h * 0.5) - 1;
      return {{{a, ym}, {w - a, ym}}, {{w - a - 3, ym - 2}, {w - a - 1, ym}, {w - a - 4, ym + 3}}};
    }
    case mkHalfSpace:
    case mkFullSpace: {
      // For an 8x16 cell the box spans (1,3) to (6,12); a 16 px full-space image gets a = 2,
      // giving (2,3) to (13,12).
      const int a = Round(w * 0.25) / 2;
      const int b = Round(h * 0.375) / 2;
      return {{{a, b}, {w - a - 1, b}, {w - a - 1, h - b - 1}, {a, h - b - 1}, {a, b}}};
    }
  }
  // Reached only for a value outside the four kinds, which leaves a blank image.
  return {};
}

void DrawMark(TBitmap& ABitmap, TQdMarkKind AKind, int AWidth, int AHeight, TColor ABackground, TColor APenColor) {
  ABitmap.SetSize(AWidth, AHeight);
  TCanvas& canvas = ABitmap.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(ABackground);
  // The fill covers the whole bitmap before any stroke is drawn.
  canvas.FillRect(Rect(0, 0, AWidth, AHeight));
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(APenColor);
  for (const std::vector<TPoint>& line : MarkShape(AKind, AWidth, AHeight)) canvas.Polyline(line);
}

}  // namespace

void TQdTextMarkImages::Draw(int ACellWidth, int ALineHeight, TColor ABackground, TColor ASelectedBackground,
                             TColor APenColor) {
  for (const TQdMarkKind kind : {mkLineBreak, mkTab, mkHalfSpace, mkFullSpace}) {
    // A full-width space spans two cells.
    const int width = kind == mkFullSpace ? 2 * ACellWidth : ACellWidth;
    DrawMark(Image(kind, false), kind, width, ALineHeight, ABackground, APenColor);
    DrawMark(Image(kind, true), kind, width, ALineHeight, ASelectedBackground, APenColor);
  }
}

const TBitmap& TQdTextMarkImages::Image(TQdMarkKind AKind, bool ASelected) const {
  // Reuses the non-const lookup, so both overloads share one mapping.
  return const_cast<TQdTextMarkImages*>(this)->Image(AKind, ASelected);
}

TBitmap& TQdTextMarkImages::Image(TQdMarkKind AKind, bool ASelected) {
  switch (AKind) {
    case mkLineBreak: return ASelected ? FSelectedLineBreakBmp : FLineBreakBmp;
    case mkTab: return ASelected ? FSelectedTabBmp : FTabBmp;
    case mkHalfSpace: return ASelected ? FSelectedHalfSpaceBmp : FHalfSpaceBmp;
    // A full space, and any value outside the enum, falls through to the full-space pair.
    case mkFullSpace: break;
  }
  return ASelected ? FSelectedFullSpaceBmp : FFullSpaceBmp;
}
