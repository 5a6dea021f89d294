/*
 * TQdTimerButtonEx keeps six colours, repaints only when one changes, and hands them all to the
 * base painter. TButtonOptions::Assign copies through the setters, so that each value also reaches
 * both buttons. TQdAlphaUpDownButton paints normally, then, when blending applies, renders its
 * parent into a bitmap and blends that over a copy of its own pixels before copying the result
 * back.
 */
#include "QdUnits/controls/QdAlphaUpDownButton.h"

TQdTimerButtonEx::TQdTimerButtonEx(TComponent* AOwner) : TQdTimerButtonBase(AOwner, 20, 22, 6, 3) {}

void TQdTimerButtonEx::SetColorField(TColor& field, TColor value) {
  // Setting the same colour causes no repaint.
  if (value == field) return;
  field = value;
  Invalidate();
}

void TQdTimerButtonEx::Paint() {
  PaintFrameAndArrow(FArrowColor, FDisabledArrowColor, FHotBorderTopColor, FHotBorderBottomColor, FDownBorderTopColor,
                     FDownBorderBottomColor);
}

// ---------------------------------------------------------------------------

namespace QdAlphaUpDownButton {

void TButtonOptions::Assign(const TButtonOptions& ASource) {
  // Going through the setters rather than the fields is what passes each value on to both buttons.
  SetArrowWidth(ASource.FArrowWidth);
  SetArrowHeight(ASource.FArrowHeight);
  SetArrowColor(ASource.FArrowColor);
  SetDisabledArrowColor(ASource.FDisabledArrowColor);
  SetHotBorderTopColor(ASource.FHotBorderTopColor);
  SetHotBorderBottomColor(ASource.FHotBorderBottomColor);
  SetDownBorderTopColor(ASource.FDownBorderTopColor);
  SetDownBorderBottomColor(ASource.FDownBorderBottomColor);
}

}  // namespace QdAlphaUpDownButton

// ---------------------------------------------------------------------------

TQdAlphaUpDownButton::TQdAlphaUpDownButton(TComponent* AOwner)
    : TQdUpDownComposite(AOwner, 16, 16), FParentBmp(std::make_unique<TBitmap>()), FSelfBmp(std::make_unique<TBitmap>()) {
  SetColor(clBtnFace);
  SetDoubleBuffered(true);
}

TQdAlphaUpDownButton::~TQdAlphaUpDownButton() = default;

void TQdAlphaUpDownButton::SetAlphaBlend(bool value) {
  if (value == FAlphaBlend) return;
  FAlphaBlend = value;
  Invalidate();
}

void TQdAlphaUpDownButton::SetAlphaBlendValue(BYTE value) {
  if (value == FAlphaBlendValue) return;
  FAlphaBlendValue = value;
  Invalidate();
}

void TQdAlphaUpDownButton::Paint() {
  // Otherwise the background stays as erased, in Color.
  TWinControl* parent = Parent();
  // Blending needs AlphaBlend on, a value below 255 and a parent; otherwise the painted background
  // stays as it is.
  if (!FAlphaBlend || FAlphaBlendValue == 255 || !parent) return;
  const TRect client = ClientRect();
  TCanvas& canvas = Canvas();
  FSelfBmp->SetSize(client.Width(), client.Height());
  // Keeps a copy of what has been painted so far, as the base layer of the blend.
  FSelfBmp->Canvas().CopyRect(client, canvas, client);

  // The parent paints itself, background first, into a bitmap of its client size.
  FParentBmp->SetSize(parent->ClientWidth(), parent->ClientHeight());
  TCanvas& parentCanvas = FParentBmp->Canvas();
  struct TCanvasLock {
    TCanvas& Locked;
    explicit TCanvasLock(TCanvas& c) : Locked(c) { Locked.Lock(); }
    ~TCanvasLock() { Locked.Unlock(); }
  } lock(parentCanvas);
  const HDC dc = parentCanvas.Handle();
  // Sending erase and paint makes the parent draw its background and its content into the bitmap's
  // DC.
  parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
  parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));

  // BoundsRect is in the parent's coordinates, so it selects the part of the parent behind this
  // control. The parent is drawn at 255 - AlphaBlendValue; for example, a value of 200 puts the
  // parent over the copy at 55.
  FSelfBmp->Canvas().AlphaBlend(client, parentCanvas, BoundsRect(), static_cast<BYTE>(255 - FAlphaBlendValue));
  canvas.CopyRect(client, FSelfBmp->Canvas(), client);
}
