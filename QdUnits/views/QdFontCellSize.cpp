#include "QdUnits/views/QdFontCellSize.h"

#include "platform/Graphics.h"

void GetFontCellSize(TCanvas& ACanvas, TSize& ASize) {
  TEXTMETRICW tm = ACanvas.TextMetrics();
  ASize.cx = tm.tmAveCharWidth;
  ASize.cy = tm.tmHeight;
}
