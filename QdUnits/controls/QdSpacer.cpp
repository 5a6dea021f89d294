/*
 * Paints a spacer: nothing, one line, or two adjacent lines in different colours across its
 * middle, or leaves the painting to OnCustomDrawSpacer. Each setter goes through Change, which
 * repaints only when the value actually differs.
 */
#include "QdUnits/controls/QdSpacer.h"

TQdSpacer::TQdSpacer(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(Left(), Top(), 50, 50); }

template <class T>
void TQdSpacer::Change(T& field, T value) {
  if (field == value) return;
  field = value;
  Invalidate();
}

void TQdSpacer::SetLineShape(TLineShape value) { Change(FLineShape, value); }
void TQdSpacer::SetLineDirection(TLineDirection value) { Change(FLineDirection, value); }
void TQdSpacer::SetTopLeftLineColor(TColor value) { Change(FTopLeftLineColor, value); }
void TQdSpacer::SetBottomRightLineColor(TColor value) { Change(FBottomRightLineColor, value); }
void TQdSpacer::SetCustomDrawing(bool value) { Change(FCustomDrawing, value); }

void TQdSpacer::Paint() {
  TCanvas& canvas = Canvas();
  if (FCustomDrawing) {
    // With custom drawing on and no handler set, nothing at all is painted.
    if (OnCustomDrawSpacer) OnCustomDrawSpacer(this, canvas);
    return;
  }
  if (FLineShape == lsNone) return;
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetWidth(1);
  const int w = Width(), h = Height();
  // Move-to and line-to: the end pixel stays unset.
  auto line = [&](int offset, TColor color) {
    canvas.Pen().SetColor(color);
    if (FLineDirection == ldHorizontal) {
      // The line keeps 2 pixels clear at each end. Example: height 10 puts the first line at y 4
      // and a double's second line at y 5.
      const int y = h / 2 - 1 + offset;
      canvas.MoveTo(2, y);
      canvas.LineTo(w - 2, y);
    } else {
      const int x = w / 2 - 1 + offset;
      canvas.MoveTo(x, 2);
      canvas.LineTo(x, h - 2);
    }
  };
  line(0, FTopLeftLineColor);
  if (FLineShape == lsDouble) line(1, FBottomRightLineColor);
}
