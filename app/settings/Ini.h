#pragma once
// The settings file of the main window and the dialogs: load and save of the main
// window's values, the dialogs' positions and external programs, and the external
// program a launch gets.
#include <functional>

#include "app/formats/SettingsTable.h"
#include "platform/base/String.h"

// The settings file the routines use: IniFileName(), unless a test set another (an empty
// path goes back).
const String& SettingsFileName();
void SetSettingsFileName(const String& path);
// The user's decimal separator, unless a test set another (0 goes back).
char16_t SettingsDecimalSeparator();
void SetSettingsDecimalSeparator(char16_t separator);

// A file that cannot be read gives what a missing one gives and is never written this
// run (IniStore.h); a save that fails is shown as an error box (IniNotice.h).

// Reads the file's main-window keys into values; keys the file lacks keep the values
// given or take the table's defaults. True when the file has the tab strip's colours
// (section "TabSet"). The start tells of an unreadable file once its texts are applied.
bool LoadMainSettings(TMainSettings& values);
// Writes the values, keeping the file's other keys.
void SaveMainSettings(const TMainSettings& values);

// The dialogs' own keys. The position (and for the option dialog everything else) holds
// the dialog's current values on entry, used where the file has none. These loads, and
// GetEditorParams, tell of an unreadable file at once; the loads then give false, and
// what the dialog shows stands for defaults, not for the user's values: its save passes
// that as shown, so only what the user changed is written and the file keeps the rest.
bool LoadOptionFormSettings(TOptionFormSettings& values);
void SaveOptionFormSettings(const TOptionFormSettings& values, const TOptionFormSettings* shown = nullptr);
bool LoadConfigCustomRateFormSettings(int& left, int& top);
void SaveConfigCustomRateFormSettings(int left, int top, const TFormPlace* shown = nullptr);
bool LoadConfigShortcutFormSettings(int& left, int& top);
void SaveConfigShortcutFormSettings(int left, int top, const TFormPlace* shown = nullptr);

// The option dialog, while it exists, gives what its controls show for a kind (0 binary,
// 1 text, 2 image), saved or not. An empty provider: the file decides.
using TEditorParamsProvider = std::function<TQdEditorParams(int kindIndex)>;
void SetEditorParamsProvider(TEditorParamsProvider provider);
// The external program for a content code; a code of no kind leaves params untouched.
void GetEditorParams(int contentCode, TQdEditorParams& params);
