/*
 * Applies a language file's captions to the About, custom-rate and shortcut dialogs. Each function
 * reads the file and sets each text from that dialog's section, with keys named after the control
 * and its property. Button captions shared across dialogs come from the global strings instead, or
 * from the built-in defaults while those globals are still empty.
 */
#include "app/LangDialogs.h"

#include "app/About.h"
#include "app/ConfigCustomRate.h"
#include "app/ConfigShortcut.h"
#include "app/IniStore.h"
#include "app/Lang.h"
#include "app/LangTable.h"
#include "platform/ui/StdCtrls.h"

namespace {

// A shared button text; before the main window has read the language file (the globals
// are still empty) the built-in one.
String ButtonText(const String& global, const char16_t* key) {
  // An empty global means the language file has not been read yet, so the built-in default for the
  // key is used.
  return global.empty() ? LangDefault(kLangButton, key) : global;
}

}  // namespace

void ApplyLangToAboutForm(TAboutForm& Form, const String& FileName) {
  // The file is read again on each call; nothing is cached between dialogs.
  const TIniFile ini = ReadIniFile(FileName);
  const String section = u"AboutForm";
  Form.SetCaption(LangText(ini, section, u"AboutForm.Caption"));
  Form.TitleLabel->SetCaption(LangText(ini, section, u"TitleLabel.Caption"));
  Form.AuthorLabel->SetCaption(LangText(ini, section, u"AuthorLabel.Caption"));
  Form.WebSiteLabel->SetCaption(LangText(ini, section, u"WebSiteLabel.Caption"));
  Form.CreditMemo->SetText(LangText(ini, section, u"CreditMemo.Text"));
  Form.OKButton->SetCaption(ButtonText(ButtonCaptionOK, u"ButtonCaptionOK"));
}

void ApplyLangToConfigCustomRateForm(TConfigCustomRateForm& Form, const String& FileName) {
  const TIniFile ini = ReadIniFile(FileName);
  Form.SetCaption(LangText(ini, u"ConfigCustomRateForm", u"ConfigCustomRateForm.Caption"));
  Form.Button001->SetCaption(ButtonText(ButtonCaptionOK, u"ButtonCaptionOK"));
  Form.Button002->SetCaption(ButtonText(ButtonCaptionCancel, u"ButtonCaptionCancel"));
}

void ApplyLangToConfigShortcutForm(TConfigShortcutForm& Form, const String& FileName) {
  // The close button's caption comes from the globals, not from this dialog's section, so it is
  // set apart from the section's texts.
  Form.Button003->SetCaption(ButtonText(ButtonCaptionClose, u"ButtonCaptionClose"));
  const TIniFile ini = ReadIniFile(FileName);
  const String section = u"ConfigShortcutForm";
  Form.SetCaption(LangText(ini, section, u"ConfigShortcutForm.Caption"));
  Form.Label001->SetCaption(LangText(ini, section, u"Label001.Caption"));
  Form.Label002->SetCaption(LangText(ini, section, u"Label002.Caption"));
  Form.Label003->SetCaption(LangText(ini, section, u"Label003.Caption"));
  Form.Button001->SetCaption(LangText(ini, section, u"Button001.Caption"));
  Form.Button002->SetCaption(LangText(ini, section, u"Button002.Caption"));
}
