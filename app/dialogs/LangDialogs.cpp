/*
 * Applies language-file texts to the four dialogs. Each function opens the language file by name
 * and reads captions from the dialog's section with LangText. Shared button captions come from the
 * language globals, or the built-in texts while those are still empty. The option form is handled
 * by key rather than by field. Each ".Caption" key names a control, and tab keys index the tab
 * set. Captions that repeat on other pages are then copied from controls already set, so that
 * copying has to come after the file's keys.
 */
#include "app/dialogs/LangDialogs.h"

#include <algorithm>

#include "app/dialogs/About.h"
#include "app/dialogs/ConfigCustomRate.h"
#include "app/dialogs/ConfigShortcut.h"
#include "app/dialogs/Option.h"
#include "app/formats/LangTable.h"
#include "app/settings/Lang.h"
#include "platform/base/IniFile.h"
#include "platform/ui/Actions.h"
#include "QdUnits/controls/QdTabSet.h"
#include "platform/ui/StdCtrls.h"

namespace {

// A shared button text; before the main window has read the language file (the globals
// are still empty) the built-in one.
String ButtonText(const String& global, const char16_t* key) {
  return global.empty() ? LangDefault(kLangButton, key) : global;
}

}  // namespace

void ApplyLangToAboutForm(TAboutForm& Form, String& FileName) {
  const TIniFile ini = OpenLangFile(FileName);
  const String section = u"AboutForm";
  Form.SetCaption(LangText(ini, section, u"AboutForm.Caption"));
  Form.TitleLabel->SetCaption(LangText(ini, section, u"TitleLabel.Caption"));
  Form.AuthorLabel->SetCaption(LangText(ini, section, u"AuthorLabel.Caption"));
  Form.WebSiteLabel->SetCaption(LangText(ini, section, u"WebSiteLabel.Caption"));
  Form.CreditMemo->SetText(LangText(ini, section, u"CreditMemo.Text"));
  // OK takes the shared button text, not a key of this section.
  Form.OKButton->SetCaption(ButtonText(ButtonCaptionOK, u"ButtonCaptionOK"));
}

void ApplyLangToConfigCustomRateForm(TConfigCustomRateForm& Form, String& FileName) {
  const TIniFile ini = OpenLangFile(FileName);
  Form.SetCaption(LangText(ini, u"ConfigCustomRateForm", u"ConfigCustomRateForm.Caption"));
  Form.Button001->SetCaption(ButtonText(ButtonCaptionOK, u"ButtonCaptionOK"));
  Form.Button002->SetCaption(ButtonText(ButtonCaptionCancel, u"ButtonCaptionCancel"));
}

void ApplyLangToConfigShortcutForm(TConfigShortcutForm& Form, String& FileName) {
  // The close caption comes from the shared text, so it is set before the file is opened.
  Form.Button003->SetCaption(ButtonText(ButtonCaptionClose, u"ButtonCaptionClose"));
  const TIniFile ini = OpenLangFile(FileName);
  const String section = u"ConfigShortcutForm";
  Form.SetCaption(LangText(ini, section, u"ConfigShortcutForm.Caption"));
  Form.Label001->SetCaption(LangText(ini, section, u"Label001.Caption"));
  Form.Label002->SetCaption(LangText(ini, section, u"Label002.Caption"));
  Form.Label003->SetCaption(LangText(ini, section, u"Label003.Caption"));
  Form.Button001->SetCaption(LangText(ini, section, u"Button001.Caption"));
  Form.Button002->SetCaption(LangText(ini, section, u"Button002.Caption"));
}

void ApplyLangToOptionForm(TOptionForm& Form, String& FileName) {
  // Controls are looked up by name, and a name with no control is ignored, so a key for an absent
  // control changes nothing.
  auto setCaption = [&Form](StringView name, const String& caption) {
    if (auto* control = Form.Control<TControl>(name)) control->SetCaption(caption);
  };
  auto captionOf = [&Form](StringView name) {
    const auto* control = Form.Control<TControl>(name);
    return control ? control->Caption() : String();
  };

  // 1.
  setCaption(u"CloseButton", ButtonText(ButtonCaptionClose, u"ButtonCaptionClose"));
  for (const char16_t* name : {u"Button501", u"Button502", u"Button503"})
    setCaption(name, ButtonText(ButtonCaptionSelect, u"ButtonCaptionSelect"));
  for (const char16_t* name : {u"Button101", u"Button201", u"Button301", u"Button401"})
    setCaption(name, ButtonText(ButtonCaptionRestoreDefaultColors, u"ButtonCaptionRestoreDefaultColors"));

  // 2. The built-in keys and any others the file gives.
  const TIniFile ini = OpenLangFile(FileName);
  const String section = u"OptionForm";
  std::vector<String> keys;
  // Built-in keys come first in table order, then keys found only in the file. Built-in keys are
  // therefore applied even when the file lacks them, and a key is never applied twice.
  for (const TLangEntry& entry : LangEntries())
    if (section == entry.Section) keys.push_back(entry.Key);
  for (const String& key : ini.Keys(section))
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  const String tabPrefix = u"OptionTabSet.Tabs[";
  const String suffix = u".Caption";
  for (const String& key : keys) {
    const String text = LangText(ini, section, key);
    if (key == u"OptionForm.Caption") {
      Form.SetCaption(text);
    } else if (key.starts_with(tabPrefix)) {
      const size_t close = key.find(u']', tabPrefix.size());
      // Only the exact form "OptionTabSet.Tabs[n].Caption" is used; any other text after ']' skips
      // the key.
      if (close == String::npos || key.substr(close) != u"]" + suffix) continue;
      int index = 0;
      // Between the brackets there must be one to three characters, all digits. For example,
      // "Tabs[12]" gives index 12, while "Tabs[]", "Tabs[1234]" and "Tabs[1a]" are skipped, so the
      // index stays between 0 and 999.
      bool digits = close > tabPrefix.size() && close - tabPrefix.size() <= 3;
      for (size_t i = tabPrefix.size(); digits && i < close; ++i) {
        digits = key[i] >= u'0' && key[i] <= u'9';
        index = index * 10 + (key[i] - u'0');
      }
      if (digits && index < Form.OptionTabSet->Tabs().Count())
        Form.OptionTabSet->Tabs().Items(index)->SetCaption(text);
    } else if (key.size() > suffix.size() && key.ends_with(suffix)) {
      setCaption(key.substr(0, key.size() - suffix.size()), text);
    }
  }

  // 3.
  const struct {
    const char16_t* Target;
    const char16_t* Source;
  } copies[] = {
      {u"GroupBox202", u"GroupBox102"}, {u"GroupBox304", u"GroupBox102"}, {u"GroupBox303", u"Label207"},
      {u"Label307", u"Label207"},       {u"Label304", u"Label302"},       {u"Label306", u"Label206"},
      {u"Label309", u"Label208"},       {u"CheckBox401", u"CheckBox201"}, {u"CheckBox402", u"CheckBox201"},
  };
  for (const auto& copy : copies) setCaption(copy.Target, captionOf(copy.Source));
  TActionList& actions = Form.Targets().Actions;
  auto actionCaption = [&actions](const char16_t* name) {
    const TAction* action = actions.Find(name);
    return action ? action->Caption() : String();
  };
  // The fit-mode captions come from the main window's actions; a missing action gives an empty
  // caption.
  setCaption(u"GroupBox404", actionCaption(u"ActImageFitTo"));
  for (const char16_t* name : {u"Label401", u"Label402"}) setCaption(name, captionOf(u"Label202"));
  setCaption(u"Label403", captionOf(u"Label101"));
  setCaption(u"Label404", captionOf(u"Label102"));
  const char16_t* fits[] = {u"ActImageSubFitToNone", u"ActImageSubFitToWindowWidth", u"ActImageSubFitToWindowHeight",
                            u"ActImageSubFitToWindow", u"ActImageSubFitToCustom"};
  // RadioButton401 to RadioButton405 take the five fit actions' captions in that order.
  for (int i = 0; i < 5; ++i) setCaption(u"RadioButton" + IntToStr(401 + i), actionCaption(fits[i]));
  setCaption(u"GroupBox501", captionOf(u"GroupBox301"));
  setCaption(u"GroupBox502", captionOf(u"GroupBox302"));
  // GroupBox503 takes the fourth tab's caption, and only when that tab exists.
  if (Form.OptionTabSet->Tabs().Count() > 3) setCaption(u"GroupBox503", Form.OptionTabSet->Tabs().Items(3)->Caption());
  for (const char16_t* name : {u"CheckBox502", u"CheckBox503"}) setCaption(name, captionOf(u"CheckBox501"));
  for (const char16_t* name : {u"Label503", u"Label505"}) setCaption(name, captionOf(u"Label501"));
  setCaption(u"Label506", captionOf(u"Label502"));
  Form.LanguageApplied();
}
