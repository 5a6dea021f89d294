/*
 * Reads and writes the main window's shortcut keys through section "ShortCut" of a settings file,
 * one entry per action, keyed by the action's name. LoadShortCutKeys chooses between the two
 * built-in keys and the file's entries. SaveShortCutKeys hands the writing to SaveIniFile, which
 * decides whether the file on disk is replaced.
 */
#include "app/settings/ShortCutKeys.h"

#include "app/common/KPLib.h"
#include "app/formats/ShortCutFile.h"
#include "app/settings/IniNotice.h"
#include "app/settings/IniStore.h"

namespace {

const String kSection = u"ShortCut";

// A name the list does not have is skipped quietly, so the defaults still apply to a list that
// lacks one of the two actions.
void SetShortCutOf(TActionList& actions, StringView name, StringView text) {
  if (TAction* action = actions.Find(name)) action->SetShortCut(TextToShortCut(text));
}

}  // namespace

void SetDefaultShortCutKeys(TActionList& actions) {
  SetShortCutOf(actions, u"ActFileQuitAll", u"Ctrl+Q");
  SetShortCutOf(actions, u"ActHelpShowHelp", u"F1");
}

void ReadShortCutKeys(const TIniFile& ini, TActionList& actions) {
  for (int i = 0; i < actions.Count(); ++i) {
    TAction& action = actions.Items(i);
    // Actions with a negative Tag have no configurable key; they are neither read here nor written
    // below.
    if (action.Tag() < 0) continue;
    // An entry that gives no shortcut, such as an absent or unusable one, leaves the action's
    // current key as it was.
    if (auto shortCut = ShortCutFromEntry(ini.ReadString(kSection, action.Name(), String())))
      action.SetShortCut(*shortCut);
  }
}

void WriteShortCutKeys(TIniFile& ini, const TActionList& actions) {
  for (int i = 0; i < actions.Count(); ++i) {
    const TAction& action = actions.Items(i);
    if (action.Tag() >= 0) ini.WriteString(kSection, action.Name(), ShortCutToEntry(action.ShortCut()));
  }
}

void LoadShortCutKeys(TActionList& actions, const String& fileName) {
  if (!FileExists(fileName)) {
    SetDefaultShortCutKeys(actions);
    return;
  }
  const TIniFile ini = ReadIniFile(fileName);
  // A file that cannot be read is never written this run: the session works as without one.
  if (IniFileUnread(fileName))
    SetDefaultShortCutKeys(actions);
  else
    ReadShortCutKeys(ini, actions);
}

bool SaveShortCutKeys(const TActionList& actions, const String& fileName) {
  return SaveIniFile(fileName, [&](TIniFile& ini) { WriteShortCutKeys(ini, actions); });
}
