#pragma once
// The main window's side of its dialogs: what the shortcut-key dialog is handed. (The
// option dialog's host is the window itself; its members are defined with these.)
#include <vector>

#include "platform/base/String.h"

class TMainForm;

// The category texts of the main window's actions by Tag: the captions of its menus
// File1 to Help1 without their accelerator groups, then the popup-menu text.
std::vector<String> MainFormActionCategories(const TMainForm& AMainForm);

// Tool > Shortcut key: shows the dialog modally for the main window (its owner) and frees
// it. The keys are written to AKeyFileName on closing.
void ExecuteConfigShortcut(TMainForm& AMainForm, const String& AKeyFileName);
