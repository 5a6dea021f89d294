#pragma once
// The texts of the version, zoom-rate, shortcut-key and option dialogs from a language file (the
// built-in texts for keys it lacks). Like the main window's, each routine makes the built-in
// file current when the given one is gone (written when missing): pass LangFileName itself.
#include "platform/base/String.h"

class TAboutForm;
class TConfigCustomRateForm;
class TConfigShortcutForm;
class TOptionForm;

// The dialog's caption, TitleLabel, AuthorLabel, WebSiteLabel and the whole text of
// CreditMemo; then OKButton gets ButtonCaptionOK.
void ApplyLangToAboutForm(TAboutForm& Form, String& FileName);
// The dialog's caption; Button001 gets ButtonCaptionOK, Button002 ButtonCaptionCancel.
void ApplyLangToConfigCustomRateForm(TConfigCustomRateForm& Form, String& FileName);
// Button003 gets ButtonCaptionClose; then the dialog's caption, Label001, Label002,
// Label003, Button001 and Button002.
void ApplyLangToConfigShortcutForm(TConfigShortcutForm& Form, String& FileName);
// The shared button texts; then the dialog's caption, the captions of OptionTabSet's
// tabs and of every control a key names; then the captions that other controls (and the
// main window's fit actions) lend to controls without keys of their own; the dialog then
// fills its font label and lays itself out for the new captions.
void ApplyLangToOptionForm(TOptionForm& Form, String& FileName);
