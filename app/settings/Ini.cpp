/*
 * Reads and saves the main window's and the dialogs' settings in one settings file, whose path and
 * decimal separator tests can override through function-local statics. The main load uses
 * ReadIniFile, so an unreadable file is noted for the whole run; dialog loads and editor lookups
 * use ReadNow, which reads afresh, tells a failure at once and falls back to an empty file. Every
 * save passes through Update, so the store reads the current file, applies the change and writes
 * it back, and a failed save shows a box.
 */
#include "app/settings/Ini.h"

#include <windows.h>

#include "app/settings/IniNotice.h"
#include "app/settings/IniStore.h"

namespace {

// An empty path means no override; SetSettingsFileName fills it.
String& SettingsFileOverride() {
  static String path;
  return path;
}

// Zero means no override.
char16_t& DecimalSeparatorOverride() {
  static char16_t separator = 0;
  return separator;
}

// Empty until the option dialog sets a provider; empty means the file decides.
TEditorParamsProvider& EditorParamsProvider() {
  static TEditorParamsProvider provider;
  return provider;
}

constexpr const char16_t* kCustomRateForm = u"ConfigCustomRateForm";
constexpr const char16_t* kShortcutForm = u"ConfigShortcutForm";

// Only the keys the change touches differ from the file as it is now, since the store reads it
// again before applying change.
void Update(const std::function<void(TIniFile&)>& change) { SaveIniFile(SettingsFileName(), change); }

// The file as a dialog or a launch reads it while the program runs; a file that cannot
// be read is told at once (null then), and later saves still try it.
std::optional<TIniFile> ReadNow() {
  std::optional<TIniFile> ini = TryReadIniFileAgain(SettingsFileName());
  TellUnreadIniFiles();
  return ini;
}

// The static empty file lives for the whole run, so the reference stays valid whichever branch is
// taken; readers then keep the values given.
const TIniFile& OrEmpty(const std::optional<TIniFile>& ini) {
  static const TIniFile empty;
  return ini ? *ini : empty;
}

// Reads a dialog's place; false when the file could not be read.
bool LoadPlace(const char16_t* section, int& left, int& top) {
  // Held in a local so the reference OrEmpty returns stays valid while ReadFormPosition runs.
  const std::optional<TIniFile> ini = ReadNow();
  ReadFormPosition(OrEmpty(ini), section, left, top);
  return ini.has_value();
}

void SavePlace(const char16_t* section, int left, int top, const TFormPlace* shown) {
  Update([&](TIniFile& ini) { WriteFormPosition(ini, section, left, top, shown); });
}

}  // namespace

// Both branches return a reference to a static, so it outlives the call.
const String& SettingsFileName() {
  const String& path = SettingsFileOverride();
  return path.empty() ? IniFileName() : path;
}

void SetSettingsFileName(const String& path) { SettingsFileOverride() = path; }

char16_t SettingsDecimalSeparator() {
  if (char16_t separator = DecimalSeparatorOverride()) return separator;
  wchar_t buffer[8] = {};
  // The count includes the terminating zero, so more than 1 means at least one character: ","
  // gives 2 and buffer[0] is ','. A failure gives 0 and falls through to '.'.
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 1) return buffer[0];
  return u'.';
}

void SetSettingsDecimalSeparator(char16_t separator) { DecimalSeparatorOverride() = separator; }

bool LoadMainSettings(TMainSettings& values) {
  // ReadIniFile gives an empty file when the file is unreadable, and notes it so that saves this
  // run leave it alone.
  const TIniFile ini = ReadIniFile(SettingsFileName());
  ReadMainSettings(ini, values, SettingsDecimalSeparator());
  return ini.SectionExists(u"TabSet");
}

void SaveMainSettings(const TMainSettings& values) {
  // The same separator the load reads with, so decimal values written here read back alike.
  const char16_t separator = SettingsDecimalSeparator();
  Update([&](TIniFile& ini) { WriteMainSettings(ini, values, separator); });
}

bool LoadOptionFormSettings(TOptionFormSettings& values) {
  const std::optional<TIniFile> ini = ReadNow();
  ReadOptionFormSettings(OrEmpty(ini), values);
  return ini.has_value();
}

void SaveOptionFormSettings(const TOptionFormSettings& values, const TOptionFormSettings* shown) {
  Update([&](TIniFile& ini) { WriteOptionFormSettings(ini, values, shown); });
}

// Both dialogs share LoadPlace and SavePlace; only the section name differs.
bool LoadConfigCustomRateFormSettings(int& left, int& top) { return LoadPlace(kCustomRateForm, left, top); }

void SaveConfigCustomRateFormSettings(int left, int top, const TFormPlace* shown) {
  SavePlace(kCustomRateForm, left, top, shown);
}

bool LoadConfigShortcutFormSettings(int& left, int& top) { return LoadPlace(kShortcutForm, left, top); }

void SaveConfigShortcutFormSettings(int left, int top, const TFormPlace* shown) {
  SavePlace(kShortcutForm, left, top, shown);
}

void SetEditorParamsProvider(TEditorParamsProvider provider) { EditorParamsProvider() = std::move(provider); }

void GetEditorParams(int contentCode, TQdEditorParams& params) {
  // A negative kind means the code belongs to no kind, and params stays untouched.
  const int kind = EditorKindIndex(contentCode);
  if (kind < 0) return;
  // A set provider wins, so a launch sees what the option dialog shows, saved or not. Otherwise
  // the file is read now; the temporary optional lives until the statement ends, so OrEmpty's
  // reference holds while ReadEditorParams runs.
  if (const TEditorParamsProvider& provider = EditorParamsProvider())
    params = provider(kind);
  else
    params = ReadEditorParams(OrEmpty(ReadNow()), kind);
}
