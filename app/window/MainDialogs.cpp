/*
 * Connects the main window to its dialogs. OptionTargets gathers the window, its views, tab set,
 * grid, thumbnailer, action list and open dialog into one TOptionTargets. RemakeThumbnails and
 * SaveSettingsFile apply the results. The shortcut dialog gets the action list, the category
 * captions and the key file.
 */
#include "app/window/MainDialogs.h"

#include "QdUnits/controls/QdPanel.h"
#include "app/dialogs/ConfigShortcut.h"
#include "app/formats/KPLibText.h"
#include "app/formats/LangTable.h"
#include "app/settings/Lang.h"
#include "app/window/Main.h"
#include "app/window/MainSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"

TOptionTargets TMainForm::OptionTargets() {
  return {*this,        *TabSet201,   *Grid101,      *BinaryView201, *TextView201,
          *ImageView201, *FThumbnailer, *ActionList1, *OpenDialog1};
}

void TMainForm::RemakeThumbnails() {
  // Nothing is redone unless the list panel is visible and in thumbnail mode.
  if (!ListPanel->Visible() || !IsThumbnailMode()) return;
  // The list's thumbnail command restarts its worker with the new settings.
  TAction& action = Action(u"ActViewSubShowListByThumbnail");
  // An action with no handler set restarts nothing.
  if (action.OnExecute) action.OnExecute(action);
}

void TMainForm::SaveSettingsFile() { SaveSettings(*this); }

std::vector<String> MainFormActionCategories(const TMainForm& AMainForm) {
  std::vector<String> categories;
  // The category index follows this order, so the list always has nine entries. A missing menu
  // still adds an empty caption, which keeps the later indices in place.
  for (const char16_t* name : {u"File1", u"Edit1", u"View1", u"Tab1", u"Image1", u"Tool1", u"Window1", u"Help1"}) {
    const TMenuItem* menu = AMainForm.FindMenuItem(name);
    String caption = menu ? menu->Caption() : String();
    DeleteAccelSuffix(caption);
    categories.push_back(caption);
  }
  // An empty popup caption falls back to the language table's default.
  categories.push_back(CategoryCaptionPopup.empty() ? LangDefault(kLangMainForm, u"CategoryCaptionPopup")
                                                    : CategoryCaptionPopup);
  return categories;
}

void ExecuteConfigShortcut(TMainForm& AMainForm, const String& AKeyFileName) {
  auto* form = CreateComponent<TConfigShortcutForm>(&AMainForm, *AMainForm.ActionList1,
                                                    MainFormActionCategories(AMainForm), AKeyFileName);
  // Frees the form when leaving scope, also when ShowModal throws.
  struct TFree {
    TConfigShortcutForm* form;
    ~TFree() { form->Free(); }
  } freeLater{form};
  form->ShowModal();
}
