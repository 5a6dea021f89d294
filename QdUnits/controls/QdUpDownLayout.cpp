/*
 * Plain functions with no shared state: each turns sizes and a style into a rectangle or a number,
 * so each can be changed or checked on its own.
 */
#include "QdUnits/controls/QdUpDownLayout.h"

TRect CalcArrowRect(int AClientWidth, int AClientHeight, int ABoxWidth, int ABoxHeight, bool ADownArrow,
                    bool ARightArrow, bool APressed) {
  TRect r;
  r.Left = (AClientWidth - ABoxWidth) / 2;
  r.Right = r.Left + ABoxWidth;
  r.Top = (AClientHeight - ABoxHeight) / 2;
  r.Bottom = r.Top + ABoxHeight;
  // Client height 16 and box 3 give Top 6 and Bottom 9; 7 rows lie below and 6 above, so a down
  // arrow moves to Top 7. At height 15 both sides have 6, and it stays.
  if (ADownArrow && AClientHeight - r.Bottom > r.Top) r.Offset(0, 1);
  if (ARightArrow && AClientWidth - r.Right > r.Left) r.Offset(1, 0);
  // Pressing shifts only to the right, on top of any shift made above.
  if (APressed) r.Offset(1, 0);
  return r;
}

TUpDownPlacement CalcUpDownPlacement(int AWidth, int AHeight, TButtonOrientation AOrientation) {
  TUpDownPlacement p;
  if (AOrientation == boVertical) {
    const int half = AHeight / 2;
    p.Up = Bounds(0, 0, AWidth, half);
    // A composite 16 by 15 gives half 7: up covers rows 0 to 6, down starts at row 8, and row 7
    // stays uncovered.
    p.Down = Bounds(0, half + AHeight % 2, AWidth, half);
  } else {
    const int half = AWidth / 2;
    p.Down = Bounds(0, 0, half, AHeight);
    p.Up = Bounds(half + AWidth % 2, 0, half, AHeight);
  }
  return p;
}

bool ArrowBoxNeedsSwap(TButtonOrientation AOrientation, int ABoxWidth, int ABoxHeight) {
  // Equal sides never need a swap.
  return AOrientation == boHorizontal ? ABoxHeight < ABoxWidth : ABoxWidth < ABoxHeight;
}

int HalfRoundedEven(int v) {
  const int q = v / 2;  // toward zero
  if (v % 2 == 0) return q;
  // Exactly half way between q and its neighbour away from zero: take the even one.
  const int away = v > 0 ? q + 1 : q - 1;
  // v = 5 gives q 2, which is even, so 2. v = 7 gives q 3, which is odd, so 4. v = -5 gives q -2,
  // so -2. v = -7 gives q -3, so -4.
  return q % 2 == 0 ? q : away;
}

TRect CalcSpinButtonBounds(int AEditWidth, int AEditHeight, int AButtonWidth, TQdSpinStyle AStyle, bool AStylesOn) {
  switch (AStyle) {
    case qssSingle:
      // With styles on, the button starts one pixel above the client area and is 2 pixels shorter
      // than the edit instead of 4.
      if (AStylesOn) return Bounds(AEditWidth - 3 - AButtonWidth, -1, AButtonWidth, AEditHeight - 2);
      return Bounds(AEditWidth - 4 - AButtonWidth, 0, AButtonWidth, AEditHeight - 4);
    case qssNone:
      return Bounds(AEditWidth - AButtonWidth, 0, AButtonWidth, AEditHeight);
    case qssFlat:
      break;
  }
  // The flat style, and any value outside the three, ends up here.
  return Bounds(AEditWidth - 2 - AButtonWidth, 0, AButtonWidth, AEditHeight - 2);
}

TRect CalcSpinTextRect(const TRect& AClient, int ATextHeight, int AButtonWidth, bool AButtonVisible) {
  TRect r = AClient;
  r.Top += HalfRoundedEven(AClient.Height() - ATextHeight);
  // 2 pixels stay clear at the right whether or not the button shows.
  r.Right -= AButtonVisible ? AButtonWidth + 2 : 2;
  return r;
}

int SpinBorderWidth(TQdSpinStyle AStyle, int ASingleBorder) {
  switch (AStyle) {
    case qssSingle: return 2 * ASingleBorder;
    case qssNone: return 0;
    case qssFlat: break;
  }
  // The flat style, and any value outside the three, counts one pixel.
  return 1;
}
