#pragma once
// The character cell both document views lay their text out on.
#include "platform/base/Geometry.h"

class TCanvas;

// From the canvas's current font: cx the average character width, cy the character height.
void GetFontCellSize(TCanvas& ACanvas, TSize& ASize);

class TFont;
// The cell size of a font, measured on a scratch canvas; each side at least 1 pixel, so
// that views can divide by it.
TSize MeasureFontCell(const TFont& AFont);
