/*
 * Measures a font's character cell by assigning the font to the canvas of a 1-by-1 scratch bitmap
 * and reading that canvas's text metrics: average character width and full character height.
 */
#include "QdUnits/views/QdFontCellSize.h"

#include <algorithm>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

void GetFontCellSize(TCanvas& ACanvas, TSize& ASize) {
  TEXTMETRICW tm = ACanvas.TextMetrics();
  ASize.cx = tm.tmAveCharWidth;
  ASize.cy = tm.tmHeight;
}

TSize MeasureFontCell(const TFont& AFont) {
  TBitmap probe(1, 1);
  probe.Canvas().Font().Assign(AFont);
  TSize size;
  GetFontCellSize(probe.Canvas(), size);
  size.cx = std::max(size.cx, 1);
  size.cy = std::max(size.cy, 1);
  return size;
}
