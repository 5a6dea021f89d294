#pragma once
// Arrow buttons in the system's colours, drawn with the visual style's spin parts when
// styles are on, and their two-button composite (the spin edit's button).
#include <windows.h>

#include <functional>
#include <memory>

#include "QdUnits/controls/QdTimerButtonBase.h"

// Whether the spin buttons and the spin edit draw with the visual style: the system's
// answer unless one has been set in its place.
bool UpDownStylesEnabled();
// Sets the answer (empty: the system's again); returns the previous setting.
std::function<bool()> SetUpDownStylesQuery(std::function<bool()> AQuery);

// A part and state of the theme class "SPIN".
struct TQdSpinThemePart {
  int Part = 0;
  int State = 0;
  friend bool operator==(const TQdSpinThemePart&, const TQdSpinThemePart&) = default;
};
// The first that holds of disabled, pressed, hot and normal, for the arrow's part (a left
// arrow is the horizontal down part, a right arrow the horizontal up part).
TQdSpinThemePart SpinThemePart(TArrowGlyph AGlyph, bool ADisabled, bool APressed, bool AHot);

class TQdTimerButton : public TQdTimerButtonBase {
 public:
  explicit TQdTimerButton(TComponent* AOwner);

  // The theme part the button is drawn with when styles are on.
  TQdSpinThemePart ThemePart() const;

 protected:
  void AppearanceChanged() override { Repaint(); }
  void Paint() override;
};

namespace QdUpDownButton {

// The arrow box of a composite; each setter passes a changed value on to both buttons.
class TButtonOptions {
 public:
  TButtonOptions(TQdTimerButton& AUpButton, TQdTimerButton& ADownButton) : FUp(AUpButton), FDown(ADownButton) {}
  TButtonOptions(const TButtonOptions&) = delete;
  TButtonOptions& operator=(const TButtonOptions&) = delete;

  // Copies both values, passing each on to the buttons.
  void Assign(const TButtonOptions& ASource);

  int ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(int value) { PassOnToButtons(FArrowWidth, value, FUp, FDown, &TQdTimerButton::SetArrowWidth); }
  int ArrowHeight() const { return FArrowHeight; }
  void SetArrowHeight(int value) {
    PassOnToButtons(FArrowHeight, value, FUp, FDown, &TQdTimerButton::SetArrowHeight);
  }

 private:
  TQdTimerButton& FUp;
  TQdTimerButton& FDown;
  int FArrowWidth = 5;
  int FArrowHeight = 3;
};

}  // namespace QdUpDownButton

// 16 by 15, vertical; no painting of its own: the two buttons cover it but for an odd
// middle line.
class TQdUpDownButton : public TQdUpDownComposite<TWinControl, TQdTimerButton, QdUpDownButton::TButtonOptions> {
 public:
  using TButtonOptions = QdUpDownButton::TButtonOptions;

  explicit TQdUpDownButton(TComponent* AOwner) : TQdUpDownComposite(AOwner, 16, 15) {}
};
