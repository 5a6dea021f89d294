/*
 * Keeps one bitmap that Assign fills and that then sets the control's size; Resize afterwards
 * makes the bitmap follow the control. PNG images first go through PngToAlphaBitmap, so a 32-bit
 * bitmap arriving from a PNG holds colours already premultiplied by alpha, the form Paint hands to
 * AlphaBlend. Paint draws a 32-bit bitmap through AlphaBlend and any other bitmap plainly, then
 * frames the client area with the canvas brush, whose colour SetFrameColor and the constructor
 * keep equal to FFrameColor. ShowAt, HideAndReset and MoveTo only move the control and change its
 * visibility.
 */
#include "QdUnits/image/QdBmpView.h"

#include "platform/graphics/PngImage.h"

namespace {

// ADest = the PNG at its size, 32 bits, colours premultiplied by the alpha (as blending
// wants them); an opaque PNG gets alpha 255 everywhere.
void PngToAlphaBitmap(const TPngImage& APng, TBitmap& ADest) {
  TBitmap plain;
  APng.AssignTo(plain);
  // Read before the conversion below, since after it the format is always 32 bits.
  const bool hasAlpha = plain.PixelFormat() == pf32bit;
  plain.SetPixelFormat(pf32bit);
  for (int y = 0; y < plain.Height(); ++y) {
    uint8_t* p = plain.ScanLine(y);
    for (int x = 0; x < plain.Width(); ++x, p += 4) {
      // A PNG without alpha only gets alpha 255; its colours stay as they are, which is what
      // premultiplying by 255 would give.
      if (!hasAlpha) {
        p[3] = 255;
        continue;
      }
      // Rounded premultiplication: a colour byte of 200 at alpha 128 gives (25600 + 127) / 255 =
      // 100.
      for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((p[i] * p[3] + 127) / 255);
    }
  }
  ADest.Assign(plain);
}

}  // namespace

TQdBmpView::TQdBmpView(TComponent* AOwner) : TGraphicControl(AOwner) {
  FBitmap.SetPixelFormat(pf32bit);
  // FrameRect in Paint draws with the brush, so the brush carries the frame colour from the start.
  Canvas().Brush().SetColor(FFrameColor);
  SetBounds(Left(), Top(), 100, 100);
  SetVisible(false);
}

TQdBmpView::~TQdBmpView() = default;

void TQdBmpView::Assign(const TGraphic& ASource) {
  {
    TCanvasLock lock(FBitmap.Canvas());
    if (auto* png = dynamic_cast<const TPngImage*>(&ASource))
      PngToAlphaBitmap(*png, FBitmap);
    else
      FBitmap.Assign(ASource);
  }
  SetBounds(Left(), Top(), FBitmap.Width(), FBitmap.Height());
  Invalidate();
}

void TQdBmpView::SetShowFrame(bool AValue) {
  if (AValue == FShowFrame) return;
  FShowFrame = AValue;
  Invalidate();
}

void TQdBmpView::SetFrameColor(TColor AValue) {
  if (AValue == FFrameColor) return;
  FFrameColor = AValue;
  Canvas().Brush().SetColor(AValue);
  Invalidate();
}

void TQdBmpView::ShowAt(int X, int Y) {
  SetBounds(X, Y, Width(), Height());
  SetVisible(true);
}

void TQdBmpView::HideAndReset() {
  SetVisible(false);
  SetBounds(0, 0, Width(), Height());
}

void TQdBmpView::MoveTo(int X, int Y) { SetBounds(X, Y, Width(), Height()); }

void TQdBmpView::Resize() {
  TGraphicControl::Resize();
  TCanvasLock lock(FBitmap.Canvas());
  FBitmap.SetSize(Width(), Height());
}

void TQdBmpView::Paint() {
  if (!Visible()) return;
  TCanvasLock lock(Canvas());
  {
    TCanvasLock bitmapLock(FBitmap.Canvas());
    if (!FBitmap.Empty()) {
      const TRect all = Rect(0, 0, FBitmap.Width(), FBitmap.Height());
      // Only 32-bit bitmaps are alpha-blended; the other formats are drawn opaque at the origin.
      if (FBitmap.PixelFormat() == pf32bit)
        Canvas().AlphaBlend(all, FBitmap.Canvas(), all, 255, true);
      else
        Canvas().Draw(0, 0, FBitmap);
    }
  }
  // Drawn after the picture, so the frame lies over its edge pixels.
  if (FShowFrame) Canvas().FrameRect(ClientRect());
}
