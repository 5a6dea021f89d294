#pragma once
// A windowless gap between controls that may draw a thin single or double separator
// line across its middle.
#include <windows.h>

#include <functional>

#include "platform/ui/CustomControl.h"

enum TLineShape { lsNone, lsSingle, lsDouble };
enum TLineDirection { ldHorizontal, ldVertical };

// The owner draws the spacer on its canvas.
using TCustomDrawSpacerEvent = std::function<void(TComponent* Sender, TCanvas& ACanvas)>;

class TQdSpacer : public TGraphicControl {
 public:
  explicit TQdSpacer(TComponent* AOwner);

  TLineShape LineShape() const { return FLineShape; }
  void SetLineShape(TLineShape value);
  TLineDirection LineDirection() const { return FLineDirection; }
  void SetLineDirection(TLineDirection value);
  // The line, or the first (upper or left) of two.
  TColor TopLeftLineColor() const { return FTopLeftLineColor; }
  void SetTopLeftLineColor(TColor value);
  // The second (lower or right) line of a double.
  TColor BottomRightLineColor() const { return FBottomRightLineColor; }
  void SetBottomRightLineColor(TColor value);
  // On: OnCustomDrawSpacer draws instead of the spacer.
  bool CustomDrawing() const { return FCustomDrawing; }
  void SetCustomDrawing(bool value);

  TCustomDrawSpacerEvent OnCustomDrawSpacer;

 protected:
  void Paint() override;

 private:
  template <class T>
  void Change(T& field, T value);

  TLineShape FLineShape = lsNone;
  TLineDirection FLineDirection = ldVertical;
  TColor FTopLeftLineColor = clBtnShadow;
  TColor FBottomRightLineColor = clBtnHighlight;
  bool FCustomDrawing = false;
};
