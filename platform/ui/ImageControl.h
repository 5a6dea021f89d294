#pragma once
// A windowless control that shows a picture: at its own size from the top-left corner,
// or stretched over the whole control. With AutoSize the control takes the picture's
// size whenever the picture changes and refuses any other size.
#include <windows.h>

#include "platform/pictures/Picture.h"
#include "platform/ui/CustomControl.h"

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;

  // Replacing the held graphic, or a change the graphic reports (a new frame, its
  // animation switched), repaints the control and applies AutoSize.
  TPicture& Picture() { return *FPicture; }
  const TPicture& Picture() const { return *FPicture; }

  // Off by default. Switching it on sizes the control to the picture at once.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  // Off by default: the picture is drawn over the whole control instead of its own size.
  // Stretching repeats or drops pixels (no smoothing).
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);

  // With AutoSize and a picture, the width and height stay the picture's.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void Paint() override;

 private:
  void PictureChanged();
  // Where the picture is drawn, in client coordinates.
  TRect DestRect() const;

  bool FAutoSize = false;
  bool FStretch = false;
  // Freed before the base's canvas: an animation painting into it stops first.
  std::unique_ptr<TPicture> FPicture;
};
