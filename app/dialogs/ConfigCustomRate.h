#pragma once
// The zoom-rate dialog of the custom fit: a rate box that previews each valid value on
// the image view at once, OK and Cancel. It changes only the view's rate and fit mode;
// ExecuteConfigCustomRate keeps or puts back what the user chose.
#include <optional>

#include "app/formats/SettingsTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "QdUnits/image/QdImageView.h"

class TButton;
class TQdSpinEdit;

class TConfigCustomRateForm : public TForm {
 public:
  // AOptions: the image view's options, changed live. AAppHook (may be empty) is
  // installed on the application window for as long as the dialog exists, so that keys
  // typed in it reach no shortcut of the main window.
  TConfigCustomRateForm(TComponent* AOwner, QdImageView::TViewOptions& AOptions,
                        TApplication::TMainWindowHook AAppHook = {});
  ~TConfigCustomRateForm() override;

  TQdSpinEdit* SpinEdit001 = nullptr;
  TButton* Button001 = nullptr;  // OK
  TButton* Button002 = nullptr;  // Cancel

 private:
  void FormShow();
  void FormClose();
  void SpinEdit001Change();
  void SpinEdit001KeyDown(WORD& Key, TShiftState Shift);
  void Button001Click();
  void Button002Click();

  QdImageView::TViewOptions& FOptions;
  int FHookId = -1;
  TModalResult FDialogResult = mrCancel;
  // Where the dialog showed when it could not read the settings file: its place is
  // written only when moved from there.
  std::optional<TFormPlace> FShownUnread;
};

// The custom fit command: remembers the view's rate and fit mode, shows the dialog
// modally (owner: AOwner) and frees it; OK keeps the custom fit, anything else puts the
// remembered values back. Returns the dialog's result.
TModalResult ExecuteConfigCustomRate(TComponent* AOwner, QdImageView::TViewOptions& AOptions,
                                     TApplication::TMainWindowHook AAppHook = {});
