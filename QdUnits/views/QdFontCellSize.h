#pragma once
// The character cell both document views lay their text out on.
#include "platform/Geometry.h"

class TCanvas;

// From the canvas's current font: cx the average character width, cy the character height.
void GetFontCellSize(TCanvas& ACanvas, TSize& ASize);
