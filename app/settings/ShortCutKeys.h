#pragma once
// The shortcut-key file and the main window's actions: section "ShortCut", one key per
// action whose Tag is 0 or more, named after the action.
#include "platform/base/IniFile.h"
#include "platform/ui/Actions.h"

// Ctrl+Q quits all windows, F1 shows help; no other action changes.
void SetDefaultShortCutKeys(TActionList& actions);

void ReadShortCutKeys(const TIniFile& ini, TActionList& actions);
void WriteShortCutKeys(TIniFile& ini, const TActionList& actions);

// A missing file gives the two defaults and nothing else; so does a file that cannot be
// read (it is noted and left alone for the rest of the run).
void LoadShortCutKeys(TActionList& actions, const String& fileName);
// False when the file was not written (the old one is kept); a failure is shown.
bool SaveShortCutKeys(const TActionList& actions, const String& fileName);
