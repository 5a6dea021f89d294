/*
 * Both types are built on shared state. TQdTimerButtonEx holds six colour fields, and each setter
 * repaints only when the colour really changes. TButtonOptions binds by reference to the up and
 * down buttons of one composite, keeps its own copy of every setting, and mirrors each change into
 * both buttons through PassOn. TQdAlphaUpDownButton instantiates the composite template with these
 * two types. It adds the blending state and two scratch bitmaps, which its Paint refills on every
 * pass. The options object must not outlive the buttons it refers to.
 */
#pragma once
// Arrow buttons with colours of their own, and the two-button composite whose background
// lets its parent show through (the tab strip's row-scroll button).
#include <windows.h>

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/CustomControl.h"
#include "QdUnits/controls/QdTimerButtonBase.h"

// The arrow and both frames are drawn by the base class's PaintFrameAndArrow, with these fields
// passed in.
class TQdTimerButtonEx : public TQdTimerButtonBase {
 public:
  explicit TQdTimerButtonEx(TComponent* AOwner);

  TColor ArrowColor() const { return FArrowColor; }
  void SetArrowColor(TColor value) { SetColorField(FArrowColor, value); }
  TColor DisabledArrowColor() const { return FDisabledArrowColor; }
  void SetDisabledArrowColor(TColor value) { SetColorField(FDisabledArrowColor, value); }
  // Frame under the mouse: top and left, bottom and right.
  TColor HotBorderTopColor() const { return FHotBorderTopColor; }
  void SetHotBorderTopColor(TColor value) { SetColorField(FHotBorderTopColor, value); }
  TColor HotBorderBottomColor() const { return FHotBorderBottomColor; }
  void SetHotBorderBottomColor(TColor value) { SetColorField(FHotBorderBottomColor, value); }
  // Frame when pressed.
  TColor DownBorderTopColor() const { return FDownBorderTopColor; }
  void SetDownBorderTopColor(TColor value) { SetColorField(FDownBorderTopColor, value); }
  TColor DownBorderBottomColor() const { return FDownBorderBottomColor; }
  void SetDownBorderBottomColor(TColor value) { SetColorField(FDownBorderBottomColor, value); }

 protected:
  // Any appearance change from the base class only schedules a repaint.
  void AppearanceChanged() override { Invalidate(); }
  void Paint() override;

 private:
  // Stores the value and invalidates, but only when it differs from the stored one.
  void SetColorField(TColor& field, TColor value);

  // The hot frame uses highlight on top and shadow at the bottom; the pressed frame swaps them.
  TColor FArrowColor = clWindowText;
  TColor FDisabledArrowColor = clGrayText;
  TColor FHotBorderTopColor = clBtnHighlight;
  TColor FHotBorderBottomColor = clBtnShadow;
  TColor FDownBorderTopColor = clBtnShadow;
  TColor FDownBorderBottomColor = clBtnHighlight;
};

namespace QdAlphaUpDownButton {

// The arrow settings of a composite; each setter passes a changed value on to both
// buttons.
class TButtonOptions {
 public:
  // Only references are stored, so both buttons must outlive this object. Copying is deleted;
  // Assign copies the values instead.
  TButtonOptions(TQdTimerButtonEx& AUpButton, TQdTimerButtonEx& ADownButton) : FUp(AUpButton), FDown(ADownButton) {}
  TButtonOptions(const TButtonOptions&) = delete;
  TButtonOptions& operator=(const TButtonOptions&) = delete;

  // Copies every value, passing each on to the buttons.
  void Assign(const TButtonOptions& ASource);

  int ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(int value) { PassOn(FArrowWidth, value, &TQdTimerButtonEx::SetArrowWidth); }
  int ArrowHeight() const { return FArrowHeight; }
  void SetArrowHeight(int value) { PassOn(FArrowHeight, value, &TQdTimerButtonEx::SetArrowHeight); }
  TColor ArrowColor() const { return FArrowColor; }
  void SetArrowColor(TColor value) { PassOn(FArrowColor, value, &TQdTimerButtonEx::SetArrowColor); }
  TColor DisabledArrowColor() const { return FDisabledArrowColor; }
  void SetDisabledArrowColor(TColor value) {
    PassOn(FDisabledArrowColor, value, &TQdTimerButtonEx::SetDisabledArrowColor);
  }
  TColor HotBorderTopColor() const { return FHotBorderTopColor; }
  void SetHotBorderTopColor(TColor value) { PassOn(FHotBorderTopColor, value, &TQdTimerButtonEx::SetHotBorderTopColor); }
  TColor HotBorderBottomColor() const { return FHotBorderBottomColor; }
  void SetHotBorderBottomColor(TColor value) {
    PassOn(FHotBorderBottomColor, value, &TQdTimerButtonEx::SetHotBorderBottomColor);
  }
  TColor DownBorderTopColor() const { return FDownBorderTopColor; }
  void SetDownBorderTopColor(TColor value) {
    PassOn(FDownBorderTopColor, value, &TQdTimerButtonEx::SetDownBorderTopColor);
  }
  TColor DownBorderBottomColor() const { return FDownBorderBottomColor; }
  void SetDownBorderBottomColor(TColor value) {
    PassOn(FDownBorderBottomColor, value, &TQdTimerButtonEx::SetDownBorderBottomColor);
  }

 private:
  // Supplies the two fixed buttons, so that each setter names only its field, the value and the
  // button's setter.
  template <class T, class TSetter>
  void PassOn(T& field, T value, TSetter setter) {
    PassOnToButtons(field, value, FUp, FDown, setter);
  }

  TQdTimerButtonEx& FUp;
  TQdTimerButtonEx& FDown;
  // These defaults equal the arrow size passed to TQdTimerButtonEx's base and its colour defaults,
  // so a new options object agrees with new buttons.
  int FArrowWidth = 6;
  int FArrowHeight = 3;
  TColor FArrowColor = clWindowText;
  TColor FDisabledArrowColor = clGrayText;
  TColor FHotBorderTopColor = clBtnHighlight;
  TColor FHotBorderBottomColor = clBtnShadow;
  TColor FDownBorderTopColor = clBtnShadow;
  TColor FDownBorderBottomColor = clBtnHighlight;
};

}  // namespace QdAlphaUpDownButton

// The composite is the custom control itself, with two TQdTimerButtonEx buttons and one
// TButtonOptions that binds to them.
class TQdAlphaUpDownButton
    : public TQdUpDownComposite<TCustomControl, TQdTimerButtonEx, QdAlphaUpDownButton::TButtonOptions> {
 public:
  using TButtonOptions = QdAlphaUpDownButton::TButtonOptions;

  // 16 by 16, vertical, Color clBtnFace, double-buffered.
  explicit TQdAlphaUpDownButton(TComponent* AOwner);
  ~TQdAlphaUpDownButton() override;

  // With AlphaBlend on, AlphaBlendValue is the opacity of the composite's own background
  // over what its parent paints there: 0 shows only the parent, 255 only Color.
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool value);
  BYTE AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(BYTE value);

 protected:
  void Paint() override;

 private:
  // Sized to the parent's client area on each blended paint.
  std::unique_ptr<TBitmap> FParentBmp;
  // Sized to this control's client area on each blended paint.
  std::unique_ptr<TBitmap> FSelfBmp;
  bool FAlphaBlend = false;
  // At 255, Paint does no blending even with AlphaBlend on.
  BYTE FAlphaBlendValue = 255;
};
