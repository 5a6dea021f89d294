#pragma once
// A light windowless control that shows one bitmap (blended by its alpha when it has
// one) with an optional one-pixel frame: the loupe and the auto-scroll sign of the image
// view.
#include <windows.h>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/CustomControl.h"

class TQdBmpView : public TGraphicControl {
 public:
  // 100 x 100, hidden.
  explicit TQdBmpView(TComponent* AOwner);
  ~TQdBmpView() override;

  // Under the bitmap canvas's lock: a PNG image becomes a 32-bit bitmap of its size with
  // premultiplied alpha; any other graphic is assigned to the bitmap as it is. The
  // control then takes the bitmap's size.
  void Assign(const TGraphic& ASource);
  const TBitmap& Bitmap() const { return FBitmap; }

  bool ShowFrame() const { return FShowFrame; }
  void SetShowFrame(bool AValue);
  TColor FrameColor() const { return FFrameColor; }
  // Also the canvas brush colour.
  void SetFrameColor(TColor AValue);

  // Left and top, then shown.
  void ShowAt(int X, int Y);
  // Hidden at (0, 0).
  void HideAndReset();
  void MoveTo(int X, int Y);

 protected:
  void Paint() override;
  // The bitmap follows the control's size.
  void Resize() override;

 private:
  TBitmap FBitmap;
  bool FShowFrame = true;
  TColor FFrameColor = 0x00FF00;
};
