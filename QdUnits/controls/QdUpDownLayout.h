#pragma once
// The arithmetic of the up/down buttons and the spin edit: where an arrow sits in its
// button, where the two buttons sit in their composite, and where the spin edit puts
// its button and its text.
#include "platform/base/Geometry.h"

enum TButtonOrientation { boHorizontal, boVertical };
enum TQdSpinStyle { qssSingle, qssNone, qssFlat };

// The arrow box (ABoxWidth by ABoxHeight) centred in a client area, halves truncated
// toward zero. A down arrow (ADownArrow) moves one pixel down when more space lies below
// it than above, a right arrow (ARightArrow) one pixel right when more space lies to its
// right; a pressed button draws it one pixel further right.
TRect CalcArrowRect(int AClientWidth, int AClientHeight, int ABoxWidth, int ABoxHeight, bool ADownArrow,
                    bool ARightArrow, bool APressed);

// The two buttons of a composite of AWidth by AHeight. Vertical: up on top, down below;
// horizontal: down on the left, up on the right. An odd middle line stays uncovered.
struct TUpDownPlacement {
  TRect Up;
  TRect Down;
};
TUpDownPlacement CalcUpDownPlacement(int AWidth, int AHeight, TButtonOrientation AOrientation);

// The arrow box lies across the direction of the arrows: wide for vertical buttons,
// tall for horizontal ones. Swaps ABoxWidth and ABoxHeight when they lie the other way.
bool ArrowBoxNeedsSwap(TButtonOrientation AOrientation, int ABoxWidth, int ABoxHeight);

// v / 2 rounded to the nearest integer, halves to the even neighbour.
int HalfRoundedEven(int v);

// The spin edit's button (of AButtonWidth) inside an edit of AEditWidth by AEditHeight,
// for its border style and whether visual styles draw the frame.
TRect CalcSpinButtonBounds(int AEditWidth, int AEditHeight, int AButtonWidth, TQdSpinStyle AStyle, bool AStylesOn);

// The spin edit's formatting rectangle: the client area with the text's line centred
// vertically and the right edge kept clear of the button (AButtonWidth 0: no button).
TRect CalcSpinTextRect(const TRect& AClient, int ATextHeight, int AButtonWidth, bool AButtonVisible);

// Border thickness the spin edit's height allows for: twice this is added to the text's
// height; ASingleBorder is the system's border height.
int SpinBorderWidth(TQdSpinStyle AStyle, int ASingleBorder);
