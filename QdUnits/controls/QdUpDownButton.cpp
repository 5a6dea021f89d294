/*
 * Decides whether the spin buttons draw with the visual style, either from a query set in place of
 * the system's answer or from the system itself. It maps an arrow glyph and a button state to a
 * part and state of the theme class "SPIN". TQdTimerButton paints with that part when styles are
 * on and it has a parent; otherwise it draws its own frame and arrow in system colours. The
 * options box of the composite sets arrow sizes through setters that pass each new value on to
 * both buttons.
 */
#include "QdUnits/controls/QdUpDownButton.h"

#include <vsstyle.h>

#include "platform/ui/SystemInfo.h"

namespace {

// A function-local static, so the query exists on first use whatever order statics start in; it
// stays empty until SetUpDownStylesQuery fills it.
std::function<bool()>& StylesQuery() {
  static std::function<bool()> query;
  return query;
}

}  // namespace

bool UpDownStylesEnabled() { return StylesQuery() ? StylesQuery()() : VisualStylesEnabled(); }

std::function<bool()> SetUpDownStylesQuery(std::function<bool()> AQuery) {
  // The current query is moved out before the new one goes in, so the caller gets back exactly
  // what was set before, empty if nothing was.
  std::function<bool()> old = std::move(StylesQuery());
  StylesQuery() = std::move(AQuery);
  return old;
}

TQdSpinThemePart SpinThemePart(TArrowGlyph AGlyph, bool ADisabled, bool APressed, bool AHot) {
  // The four parts number their states alike: normal, hot, pressed, disabled.
  static_assert(int(UPS_NORMAL) == DNS_NORMAL && int(UPS_NORMAL) == UPHZS_NORMAL && int(UPS_NORMAL) == DNHZS_NORMAL);
  static_assert(int(UPS_HOT) == DNS_HOT && int(UPS_HOT) == UPHZS_HOT && int(UPS_HOT) == DNHZS_HOT);
  static_assert(int(UPS_PRESSED) == DNS_PRESSED && int(UPS_PRESSED) == UPHZS_PRESSED &&
                int(UPS_PRESSED) == DNHZS_PRESSED);
  static_assert(int(UPS_DISABLED) == DNS_DISABLED && int(UPS_DISABLED) == UPHZS_DISABLED &&
                int(UPS_DISABLED) == DNHZS_DISABLED);
  // Starts as the up part, so a glyph outside the four cases still names a part.
  int part = SPNP_UP;
  switch (AGlyph) {
    case agUp: part = SPNP_UP; break;
    case agDown: part = SPNP_DOWN; break;
    case agLeft: part = SPNP_DOWNHORZ; break;
    case agRight: part = SPNP_UPHORZ; break;
  }
  // Since the four parts share state numbers, the up part's states serve all of them. Disabled
  // wins over pressed, and pressed over hot: disabled and pressed together give UPS_DISABLED.
  const int state = ADisabled ? UPS_DISABLED : APressed ? UPS_PRESSED : AHot ? UPS_HOT : UPS_NORMAL;
  return {part, state};
}

TQdTimerButton::TQdTimerButton(TComponent* AOwner) : TQdTimerButtonBase(AOwner, 21, 23, 5, 3) {}

TQdSpinThemePart TQdTimerButton::ThemePart() const {
  // Pressed covers both the pressed look and a button held down.
  return SpinThemePart(ArrowGlyph(), FButtonState == bsDisabled, PressedLook() || Down(), MouseInControl());
}

void TQdTimerButton::Paint() {
  // The theme is opened on the parent's window handle, so a button without a parent falls back to
  // the classic drawing.
  if (UpDownStylesEnabled() && Parent()) {
    const TQdSpinThemePart part = ThemePart();
    TThemeData theme(Parent()->Handle(), L"SPIN");
    theme.DrawBackground(Canvas().Handle(), part.Part, part.State, ClientRect());
    return;
  }
  PaintFrameAndArrow(clWindowText, clGrayText, clBtnHighlight, clBtnShadow, clBtnShadow, clBtnHighlight);
}

// ---------------------------------------------------------------------------

namespace QdUpDownButton {

// Goes through the setters rather than the fields, so both buttons receive the new sizes too.
void TButtonOptions::Assign(const TButtonOptions& ASource) {
  SetArrowWidth(ASource.FArrowWidth);
  SetArrowHeight(ASource.FArrowHeight);
}

}  // namespace QdUpDownButton
