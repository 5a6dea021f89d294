#include "QdUnits/controls/QdEditLayout.h"

namespace {

// v / 2 to the nearest integer, halves to even.
int HalfEven(int v) {
  const int half = v >= 0 ? v / 2 : -((-v) / 2);  // towards zero
  if (v % 2 == 0) return half;
  // v is odd: the two neighbours are half and half +- 1; take the even one.
  const int other = v > 0 ? half + 1 : half - 1;
  return half % 2 == 0 ? half : other;
}

}  // namespace

TQdEditLayout QdEditLayout(const TRect& Rect, int TextHeight, const TQdEditFrame& Frame,
                           TVerticalAlignment Alignment) {
  const int W = Rect.Width();
  const int H = Rect.Height();
  const int T = TextHeight;
  const int S = Frame.Side;
  const int B = Frame.Border;
  int O = 0;
  switch (Alignment) {
    case taAlignTop:
      O = Frame.Inset;
      break;
    case taAlignBottom:
      O = H - T - Frame.Inset;
      break;
    case taVerticalCenter:
      O = HalfEven(H - T);
      break;
  }
  TQdEditLayout layout;
  layout.Top = TRect{B, B, W + B, O + B};
  layout.Bottom = TRect{B, O + B + T, W + B, H + B};
  layout.Left = TRect{B, O + B, S + B, O + B + T};
  layout.Right = TRect{W - S, O + B, W, O + B + T};
  layout.Client = TRect{Rect.Left + S, Rect.Top + O, Rect.Right - S, Rect.Top + O + T};
  return layout;
}
