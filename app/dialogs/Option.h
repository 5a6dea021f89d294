#pragma once
// The option dialog of Tool > Option: five pages (tab strip, list, hex and text views,
// image view, external programs) whose controls edit the main window's live options, so
// each change shows at once. It is not modal and there is at most one; closing frees it
// and writes the settings file.
#include <optional>
#include <vector>

#include "app/dialogs/OptionFormHost.h"
#include "app/formats/SettingsTable.h"
#include "platform/ui/Forms.h"

class TButton;
class TCheckBox;
class TColorDialog;
class TComboBox;
class TFontDialog;
class TGroupBox;
class TLabel;
class TPageControl;
class TQdEdit;
class TQdPanel;
class TQdSpinEdit;
class TQdTab;
class TQdTabSet;
class TRadioButton;
class TTabSheet;

class TOptionForm : public TForm {
 public:
  // Owned by the main window, whose controls it edits through AHost. While it exists the
  // main window's filter sits on the application window and launches take the external
  // programs from its boxes.
  TOptionForm(TComponent* AOwner, IOptionFormHost& AHost);
  ~TOptionForm() override;

  TQdTabSet* OptionTabSet = nullptr;
  TPageControl* OptionPageControl = nullptr;
  TQdPanel* ButtonPanel = nullptr;
  TButton* CloseButton = nullptr;
  TFontDialog* FontDialog1 = nullptr;
  TColorDialog* ColorDialog1 = nullptr;

  // A control of the dialog by name (any page); null when none.
  template <class T>
  T* Control(StringView name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }

  // The last three characters of the name as a number; -1 when they are not digits.
  static int GetTagFromName(const TComponent& control);

  // What the external-program boxes of a kind (0 binary, 1 text, 2 image) show now.
  TQdEditorParams EditorParams(int kindIndex) const;

  // After a language file's texts: the font label filled in from its new pattern and,
  // once shown, the pages laid out again for the new captions.
  void LanguageApplied();

  const TOptionTargets& Targets() const { return FTargets; }
  bool IsInitializing() const { return FIsInitializing; }

 private:
  struct TGroupDef {
    TGroupBox* Box;
    // Each row: a label (or null for an empty label cell) and the controls after it (null:
    // a colour column left empty), or controls alone.
    std::vector<std::vector<TControl*>> Rows;
  };
  struct TPageDef {
    TTabSheet* Sheet;
    std::vector<std::vector<TGroupDef>> Columns;
  };

  template <class T>
  T* Make(TWinControl* parent, const String& name, int number = -1) {
    T* control = CreateComponent<T>(this);
    control->SetName(number < 0 ? name : name + IntToStr(number));
    control->SetParent(parent);
    return control;
  }
  void CreateControls();
  void LayoutPages();
  int CellWidth(const TGroupDef& group, const TControl* control) const;
  int GroupWidth(const TGroupDef& group) const;
  int PlaceGroup(const TGroupDef& group, int left, int top, int width) const;

  void FormShow();
  void FormDestroy();
  // The dialog's own stored values as its controls and place show them now.
  TOptionFormSettings StoredSettings() const;
  void OptionTabSetTabSelected(TQdTab* tab, bool selected);

  void SetupSpinEdits(TGroupBox& box);
  void InitSpinEdit(TQdSpinEdit& spin);
  void SpinEditChange(TQdSpinEdit& spin);
  void SetupColorPanels(TGroupBox& box);
  void InitColorPanel(TQdPanel& panel);
  void RefreshColorPanels(TGroupBox& box);
  void PrepareColorDialog(TColor color);
  void ColorPanelClick(TQdPanel& panel);
  TColor ColorOption(int tag) const;
  void SetColorOption(int tag, TColor color);
  void SetupComboBoxes(TGroupBox& box);
  void InitComboBox(TComboBox& combo);
  void ComboBoxChange(TComboBox& combo);
  void SetupRadioButtons(TGroupBox& box);
  void RadioButtonClick(TRadioButton& button);
  void SelectProgramButtonClick(TButton& button);
  void CheckBoxClick(TCheckBox& box);
  void CheckBox404Click();
  void Button101Click();
  void Button201Click();
  void Button301Click();
  void Button302Click();
  void Button401Click();
  void UpdateFontLabel();

  void RepaintTabStrip();
  void RepaintGrid();
  void RepaintViews();
  void RepaintImageView();

  IOptionFormHost& FHost;
  TOptionTargets FTargets;
  std::vector<TPageDef> FPages;
  String FFontLabelFormat = u"%s / %d pt.";
  bool FIsInitializing = true;
  // What the dialog showed when it could not read the settings file: its close writes
  // only what the user changed from that.
  std::optional<TOptionFormSettings> FShownUnread;
  int FHookId = -1;
};

// The dialog while it exists; null otherwise.
extern TOptionForm* OptionForm;

// Tool > Option: creates and shows the dialog for the host (its window the owner) unless
// one exists already.
void ShowOptionForm(IOptionFormHost& AHost);
