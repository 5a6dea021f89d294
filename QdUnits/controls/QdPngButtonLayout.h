#pragma once
// The arithmetic of the PNG button: where its glyph, caption and drop-down arrow go, and
// the screen point at which its drop-down menu opens.
#include "platform/base/Geometry.h"

enum TQdPngButtonStyle {
  pbsFlat,       // a frame only while hot or pressed
  pbsFlatCheck,  // as flat, and each click toggles Down
  pbsNoFrame,    // never a frame
  pbsDropdown,   // as flat, with a drop-down arrow area at the right
};
// Where the content moves while the button is pressed.
enum TQdDownOffsetStyle { dosBottomRight, dosRight, dosNone };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Width of the arrow area of a pbsDropdown button.
inline constexpr int kDropDownArrowWidth = 18;

struct TQdButtonLayoutParams {
  TSize Client;
  TSize Glyph;    // (0, 0): no glyph
  TSize Caption;  // the caption's extent; (0, 0): no caption
  int Spacing = 4;
  TButtonLayout Layout = blGlyphLeft;
  TQdPngButtonStyle Style = pbsFlat;
  TQdDownOffsetStyle DownOffsetStyle = dosRight;
  bool Shifted = false;  // pressed or down: the content takes the down offset
};

struct TQdButtonLayout {
  TRect Glyph;
  TRect Caption;
  TRect Arrow;
};

TQdButtonLayout CalcButtonLayout(const TQdButtonLayoutParams& P);

// The drop-down point for a menu anchored at Anchor (below the button), kept on the
// monitor's rectangle; moved up by the button's height when a menu of MenuHeight pixels
// would not fit below it.
TPoint CalcDropDownPoint(TPoint Anchor, int ButtonHeight, const TRect& Monitor, int MenuHeight);
