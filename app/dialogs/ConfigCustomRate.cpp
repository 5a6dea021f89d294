/*
 * Builds the custom-rate dialog in code and sets it up again on each show. The constructor creates
 * a spin box and two buttons; FormShow sizes them to the current captions and loads the rate. Each
 * in-range value in the spin box is written straight into the shared view options and switches the
 * fit mode to custom, so the image previews it at once. OK and Cancel only record a result and
 * close. FormClose saves the place and hands that result to ShowModal, and ExecuteConfigCustomRate
 * then keeps or restores the rate and fit mode it remembered before showing.
 */
#include "app/dialogs/ConfigCustomRate.h"

#include <algorithm>

#include "app/dialogs/DialogPlace.h"
#include "app/dialogs/LangDialogs.h"
#include "app/settings/Ini.h"
#include "app/settings/Lang.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShortCut.h"
#include "platform/ui/StdCtrls.h"
#include "QdUnits/controls/QdSpinEdit.h"

namespace {

constexpr int kMargin = 12;
constexpr int kSpinWidth = 200;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kGap = 8;

}  // namespace

TConfigCustomRateForm::TConfigCustomRateForm(TComponent* AOwner, QdImageView::TViewOptions& AOptions,
                                             TApplication::TMainWindowHook AAppHook)
    : TForm(AOwner), FOptions(AOptions) {
  SetName(u"ConfigCustomRateForm");
  SpinEdit001 = CreateComponent<TQdSpinEdit>(this);
  SpinEdit001->SetName(u"SpinEdit001");
  SpinEdit001->SetParent(this);
  Button001 = CreateComponent<TButton>(this);
  Button001->SetName(u"Button001");
  Button001->SetParent(this);
  Button002 = CreateComponent<TButton>(this);
  Button002->SetName(u"Button002");
  Button002->SetParent(this);

  Button001->OnClick = [this](TComponent*) { Button001Click(); };
  Button002->OnClick = [this](TComponent*) { Button002Click(); };
  SpinEdit001->OnKeyDown = [this](TComponent*, WORD& Key, TShiftState Shift) { SpinEdit001KeyDown(Key, Shift); };
  OnShow = [this](TComponent*) { FormShow(); };
  OnClose = [this](TComponent*, TCloseAction&) { FormClose(); };
  // FHookId stays -1 when no hook is given, and the destructor uses that to skip unhooking.
  if (AAppHook) FHookId = Application().HookMainWindow(std::move(AAppHook));
}

TConfigCustomRateForm::~TConfigCustomRateForm() {
  // The hook is removed only here, so it stays installed until ExecuteConfigCustomRate frees the
  // form, not just while the modal loop runs.
  if (FHookId >= 0) Application().UnhookMainWindow(FHookId);
}

void TConfigCustomRateForm::FormShow() {
  SetFont(Screen().MenuFont());
  SetDoubleBuffered(true);
  SetBorderStyle(bsDialog);
  ApplyLangToConfigCustomRateForm(*this, LangFileName);

  // The buttons grow to their captions (a language file may give long ones); the
  // client area follows.
  const int okWidth = std::max(kButtonWidth, Button001->CaptionWidth());
  const int cancelWidth = std::max(kButtonWidth, Button002->CaptionWidth());
  // The spin box is at least 23 pixels high, or the digit height plus 8; for example, a 16-pixel
  // digit gives max(23, 24) = 24.
  const int spinHeight = std::max(kButtonHeight - 2, MeasureCaption(Font(), u"0").cy + 8);
  // Example: OK and Cancel captions of 60 and 90 pixels give widths of 75 and 90. Since 75+8+90 =
  // 173 is less than 200, the content width stays 200. Cancel then sits at left 12+200-90 = 122
  // and OK at 122-8-75 = 39.
  const int contentWidth = std::max(kSpinWidth, okWidth + kGap + cancelWidth);
  SpinEdit001->SetBounds(kMargin, kMargin, kSpinWidth, spinHeight);
  // With a spin height of 24, the buttons start at 12+24+12 = 48 and the client height is 48+25+12
  // = 85.
  const int buttonTop = kMargin + spinHeight + kGap + 4;
  Button002->SetBounds(kMargin + contentWidth - cancelWidth, buttonTop, cancelWidth, kButtonHeight);
  Button001->SetBounds(Button002->Left() - kGap - okWidth, buttonTop, okWidth, kButtonHeight);
  SetClientSize(contentWidth + 2 * kMargin, buttonTop + kButtonHeight + kMargin);

  FShownUnread = PlaceDialog(*this, LoadConfigCustomRateFormSettings);
  // The result is reset on every show, so closing by the title bar reports cancel.
  FDialogResult = mrCancel;

  // The handler is detached while the text and limits are reset, so that none of these steps
  // pushes a value into the view options.
  SpinEdit001->OnChange = nullptr;
  SpinEdit001->SetText(String());
  SpinEdit001->SetValueKind(vkFloat);
  SpinEdit001->SetDecimalPlaces(2);
  SpinEdit001->SetIncrement(0.01);
  SpinEdit001->SetMinValue(0.01);
  // The upper limit depends on whether fitting may enlarge: 8.0 if it may, 1.0 if not.
  SpinEdit001->SetMaxValue(FOptions.AllowEnlargeAtFitting() ? 8.0 : 1.0);
  SpinEdit001->OnChange = [this](TComponent*) { SpinEdit001Change(); };
  // The text was emptied, so this runs the handler as a typed value does: the view
  // switches to the custom fit at once (at the cut rate when it was above the limit).
  SpinEdit001->SetValue(FOptions.CustomRate());

  Button001->SetDefault(true);
  Button002->SetCancel(true);
  SetActiveControl(SpinEdit001);
}

void TConfigCustomRateForm::FormClose() {
  // The unread place is passed only when the settings file could not be read, so the save can skip
  // a place the user did not move.
  SaveConfigCustomRateFormSettings(Left(), Top(), FShownUnread ? &*FShownUnread : nullptr);
  // ShowModal returns the result recorded by the last button press, or cancel.
  SetModalResult(FDialogResult);
}

void TConfigCustomRateForm::SpinEdit001Change() {
  const double value = SpinNumberToFloat(SpinEdit001->Value());
  // Values outside the limits are dropped (for example 0, or 9 with a limit of 8), so the view
  // keeps its last valid rate.
  if (value < SpinEdit001->MinValue() || value > SpinEdit001->MaxValue()) return;
  FOptions.SetCustomRate(value);
  FOptions.SetScalingType(qstToCustom);
}

void TConfigCustomRateForm::SpinEdit001KeyDown(WORD& Key, TShiftState Shift) {
  // If any modifier is held, Enter and Escape are left to the spin box.
  if (Shift & (ssShift | ssCtrl | ssAlt)) return;
  if (Key == VK_RETURN) {
    // The key is zeroed so that the spin box does no further handling of it.
    Key = 0;
    Button001Click();
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    Button002Click();
  }
}

void TConfigCustomRateForm::Button001Click() {
  FDialogResult = mrOk;
  Close();
}

void TConfigCustomRateForm::Button002Click() {
  FDialogResult = mrCancel;
  Close();
}

TModalResult ExecuteConfigCustomRate(TComponent* AOwner, QdImageView::TViewOptions& AOptions,
                                     TApplication::TMainWindowHook AAppHook) {
  // These are read before the dialog starts changing them live.
  const double rate = AOptions.CustomRate();
  const TQdScalingType scaling = AOptions.ScalingType();
  auto* form = CreateComponent<TConfigCustomRateForm>(AOwner, AOptions, std::move(AAppHook));
  // TFree's destructor frees the form on every way out of this function, including an exception
  // from ShowModal.
  struct TFree {
    TConfigCustomRateForm* form;
    ~TFree() { form->Free(); }
  } freeLater{form};
  const TModalResult result = form->ShowModal();
  if (result == mrOk) {
    // OK keeps whatever rate the preview last set and makes the custom fit the mode.
    AOptions.SetScalingType(qstToCustom);
  } else {
    // Every other result, including closing by the title bar, puts both remembered values back.
    AOptions.SetCustomRate(rate);
    AOptions.SetScalingType(scaling);
  }
  return result;
}
