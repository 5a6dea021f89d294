/*
 * The picture's change callback runs PictureChanged, which reapplies AutoSize and repaints.
 * SetBounds is where AutoSize forces the picture's size, and Paint draws the graphic into
 * DestRect.
 */
#include "platform/ui/ImageControl.h"

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  // 105 x 105 until AutoSize and a picture change it.
  SetBounds(Left(), Top(), 105, 105);
  FPicture->OnChange = [this](TPicture&) { PictureChanged(); };
}

TImage::~TImage() {
  // Detached first, so the picture's destruction cannot call back into an image being destroyed.
  FPicture->OnChange = nullptr;
  FPicture.reset();
}

void TImage::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  // Passing the current bounds lets SetBounds swap in the picture's size.
  if (FAutoSize) SetBounds(Left(), Top(), Width(), Height());
}

void TImage::SetStretch(bool value) {
  if (value == FStretch) return;
  FStretch = value;
  Invalidate();
}

void TImage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (FAutoSize && FPicture && !FPicture->Empty()) {
    AWidth = FPicture->Width();
    AHeight = FPicture->Height();
  }
  const bool moved = ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height();
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // An unchanged rectangle keeps the canvas's context.
  if (!moved) return;
  // A context taken outside painting (an animation draws through it) has the old place.
  TCanvasLock lock(Canvas());
  static_cast<TControlCanvas&>(Canvas()).FreeHandle();
}

void TImage::PictureChanged() {
  if (FAutoSize) SetBounds(Left(), Top(), Width(), Height());
  Invalidate();
}

TRect TImage::DestRect() const {
  if (FStretch) return ClientRect();
  return Rect(0, 0, FPicture->Width(), FPicture->Height());
}

void TImage::Paint() {
  const TGraphic* graphic = FPicture->Graphic();
  if (!graphic || graphic->Empty()) return;
  // Pixels are repeated or dropped, never blended.
  SetStretchBltMode(Canvas().Handle(), COLORONCOLOR);
  // Unstretched, DestRect is the picture's own size, so the graphic is copied one to one.
  Canvas().StretchDraw(DestRect(), *graphic);
}
