/*
 * Works out where a PNG button draws its glyph, caption and drop-down arrow, and where its
 * drop-down menu opens. CalcButtonLayout first centres each part, then stacks glyph and caption
 * along one axis as Layout says, then applies the pressed offset. CalcDropDownPoint works on its
 * own from an anchor point and a monitor rectangle.
 */
#include "QdUnits/controls/QdPngButtonLayout.h"

TQdButtonLayout CalcButtonLayout(const TQdButtonLayoutParams& P) {
  const int a = P.Style == pbsDropdown ? kDropDownArrowWidth : 0;
  const int cw = P.Client.cx, ch = P.Client.cy;
  const int gw = P.Glyph.cx, gh = P.Glyph.cy;
  const int tw = P.Caption.cx, th = P.Caption.cy;
  const bool hasGlyph = gw > 0 && gh > 0;
  const bool hasCaption = tw > 0 || th > 0;
  // Spacing only separates two parts that are both present; a lone glyph or caption is simply
  // centred.
  const int s = hasGlyph && hasCaption ? P.Spacing : 0;

  // Each part is first centred on its own, with the arrow width taken off the horizontal room.
  // Example for blGlyphLeft: client 100 wide, dropdown (a = 18), glyph 16, caption 40, spacing 4
  // gives gx = (100-18-16-40-4)/2 = 11 and tx = 11+16+4 = 31.
  int gx = (cw - a - gw) / 2, gy = (ch - gh) / 2;
  int tx = (cw - a - tw) / 2, ty = (ch - th) / 2;
  switch (P.Layout) {
    case blGlyphLeft:
      gx = (cw - a - gw - tw - s) / 2;
      tx = gx + gw + s;
      break;
    case blGlyphRight:
      tx = (cw - a - gw - tw - s) / 2;
      gx = tx + tw + s;
      break;
    case blGlyphTop:
      gy = (ch - gh - th - s) / 2;
      ty = gy + gh + s;
      break;
    case blGlyphBottom:
      ty = (ch - gh - th - s) / 2;
      gy = ty + th + s;
      break;
  }
  int ax = cw - kDropDownArrowWidth, ay = 0;

  // dosRight shifts only to the right and dosBottomRight shifts down as well; dosNone leaves the
  // content in place even when Shifted.
  const int d = P.Shifted ? 1 : 0;
  if (P.DownOffsetStyle != dosNone) {
    gx += d;
    tx += d;
    ax += d;
  }
  if (P.DownOffsetStyle == dosBottomRight) {
    gy += d;
    ty += d;
    ay += d;
  }

  TQdButtonLayout result;
  result.Glyph = Rect(gx, gy, gx + gw, gy + gh);
  // The caption reaches down to the client bottom, or to the glyph's top when the glyph sits below
  // it.
  result.Caption = Rect(tx, ty, tx + tw, P.Layout == blGlyphBottom ? gy : ch);
  result.Arrow = Rect(ax, ay, ax + kDropDownArrowWidth, ch + ay);
  return result;
}

TPoint CalcDropDownPoint(TPoint Anchor, int ButtonHeight, const TRect& Monitor, int MenuHeight) {
  TPoint p = Anchor;
  if (p.X < Monitor.Left) p.X = Monitor.Left;
  if (p.X > Monitor.Right) p.X = Monitor.Right;
  // Only the vertical position flips: the point moves up by the button height when the menu is
  // taller than the room from the anchor to the monitor's bottom.
  if (MenuHeight > Monitor.Bottom - p.Y) p.Y -= ButtonHeight;
  return p;
}
