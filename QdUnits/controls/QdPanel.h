#pragma once
// A panel whose caption keeps margins, can be shortened with "..." at its end or inside a
// path (and says whether it had to be), and whose background can be a two-colour
// gradient.
#include <windows.h>

#include <memory>

#include "platform/ui/Alignment.h"
#include "platform/ui/CustomControl.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TEllipsisStyle { esNone, esEnd, esPath };
enum TPanelDrawingStyle { dsNormal, dsGradient };

class TQdPanel;

namespace QdPanel {

// How the panel draws its caption and background.
class TViewOptions {
 public:
  explicit TViewOptions(TQdPanel& AOwner) : FOwner(AOwner) {}
  TViewOptions(const TViewOptions&) = delete;
  TViewOptions& operator=(const TViewOptions&) = delete;

  // Copies every value, without repainting.
  void Assign(const TViewOptions& Source);

  TEllipsisStyle CaptionEllipsisStyle() const { return FCaptionEllipsisStyle; }
  void SetCaptionEllipsisStyle(TEllipsisStyle value);
  int CaptionMarginLeft() const { return FCaptionMarginLeft; }
  void SetCaptionMarginLeft(int value);
  int CaptionMarginRight() const { return FCaptionMarginRight; }
  void SetCaptionMarginRight(int value);
  int CaptionMarginTop() const { return FCaptionMarginTop; }
  void SetCaptionMarginTop(int value);
  int CaptionMarginBottom() const { return FCaptionMarginBottom; }
  void SetCaptionMarginBottom(int value);
  TPanelDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TPanelDrawingStyle value);
  TGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(TGradientDirection value);
  TColor GradientEndColor() const { return FGradientEndColor; }
  void SetGradientEndColor(TColor value);
  TColor GradientStartColor() const { return FGradientStartColor; }
  void SetGradientStartColor(TColor value);

 private:
  template <class T>
  void Change(T& field, T value);

  TQdPanel& FOwner;
  TEllipsisStyle FCaptionEllipsisStyle = esNone;
  int FCaptionMarginLeft = 0;
  int FCaptionMarginRight = 0;
  int FCaptionMarginTop = 0;
  int FCaptionMarginBottom = 0;
  TPanelDrawingStyle FDrawingStyle = dsNormal;
  TGradientDirection FGradientDirection = gdVertical;
  TColor FGradientEndColor = clBtnFace;
  TColor FGradientStartColor = clBtnFace;
};

}  // namespace QdPanel

class TQdPanel : public TCustomControl {
 public:
  explicit TQdPanel(TComponent* AOwner);
  ~TQdPanel() override;

  QdPanel::TViewOptions& ViewOptions() { return *FViewOptions; }
  void SetViewOptions(const QdPanel::TViewOptions& value) { FViewOptions->Assign(value); }

  // The rectangle the caption's text takes (shortened as painting shortens it); empty
  // without a caption shown.
  TRect CaptionRect();
  // The last painting (or CaptionRect) had to shorten the caption; kept as it was while
  // the caption is not shortened at all (esNone).
  bool IsCaptionTruncated() const { return FIsCaptionTruncated; }

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool value);
  // The whole panel is repainted when its size changes.
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool value);
  // With visual styles, the parent's background shows instead of Color.
  bool ParentBackground() const { return FParentBackground; }
  void SetParentBackground(bool value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void Resize() override;
  void TextChanged() override { Invalidate(); }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  // The caption fitted into Width pixels in the canvas's font, as the ellipsis style
  // says; sets FIsCaptionTruncated unless the style is esNone.
  String FitCaption(int Width);
  bool UsesParentBackground() const;
  void UpdateMouseTracking();
  void Changed();

  std::unique_ptr<QdPanel::TViewOptions> FViewOptions;
  bool FIsCaptionTruncated = false;
  bool FMouseInControl = false;
  TAlignment FAlignment = taCenter;
  TVerticalAlignment FVerticalAlignment = taVerticalCenter;
  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  bool FShowCaption = true;
  bool FFullRepaint = true;
  bool FParentBackground = true;
};
