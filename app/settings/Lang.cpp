/*
 * Loads the language texts: shared captions and messages are global strings, filled by key from
 * the language file through LangText. InitLanguage must run first. It sets where dialog captions
 * come from, makes the Lang folder beside the executable (falling back to the executable's
 * folder), and takes the language file's name from the settings file. ApplyLangToMainForm then
 * opens that file, using the default one when it is missing, and hands each main-form text either
 * to a global or to the caller. It then fills the filter, button and message globals.
 * MakeLanguageMenu lists the .lang files in LangDir, sorted, and checks the one in use.
 */
#include "app/settings/Lang.h"

#include <windows.h>

#include <algorithm>

#include "app/common/KPLib.h"
#include "app/formats/LangTable.h"
#include "app/settings/IniStore.h"
#include "platform/base/Format.h"
#include "platform/base/IniFile.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

// Set by InitLanguageIn, ending with a separator; the default file name and the menu's search
// pattern are built from it, so InitLanguage must come before them.
String LangDir;
// The file in use; the menu checks the entry that matches it.
String LangFileName;
// Kept sorted by CompareText; a menu item's tag is its index here.
std::vector<String> LangFileList;

// These stay empty until ApplyLangToMainForm fills them; IniNotice.cpp falls back to the built-in
// text while MsgErrorShowErrorCode is empty.
String NewTabCaption;
String CategoryCaptionPopup;
String ButtonCaptionOK;
String ButtonCaptionCancel;
String ButtonCaptionClose;
String ButtonCaptionSelect;
String ButtonCaptionRestoreDefaultColors;
String MsgDialogCaption;
String MsgErrorItemNotFound;
String MsgErrorShowErrorCode;
String MsgErrorCannotOpenItem;
String MsgErrorCannotProcessItem;
String MsgErrorCannotMergeWindow;
String MsgErrorCannotGetThumbnail;
String MsgConfirmOKCancel;
String MsgConfirmOverwriteItem;
String MsgConfirmDeleteItem;
String MsgWarnSameItemExists;
String MsgWarnExit;
String AllFilesFilter;
String ExeFilesFilter;

namespace {

// Pairs a language key with the global string it fills.
struct TGlobalText {
  const char16_t* Key;
  String* Target;
};

// The shared texts by key; their sections come from the built-in table.
const TGlobalText kGlobalTexts[] = {
    {u"NewTabCaption", &NewTabCaption},
    {u"CategoryCaptionPopup", &CategoryCaptionPopup},
    {u"ButtonCaptionOK", &ButtonCaptionOK},
    {u"ButtonCaptionCancel", &ButtonCaptionCancel},
    {u"ButtonCaptionClose", &ButtonCaptionClose},
    {u"ButtonCaptionSelect", &ButtonCaptionSelect},
    {u"ButtonCaptionRestoreDefaultColors", &ButtonCaptionRestoreDefaultColors},
    {u"MsgDialogCaption", &MsgDialogCaption},
    {u"MsgErrorItemNotFound", &MsgErrorItemNotFound},
    {u"MsgErrorShowErrorCode", &MsgErrorShowErrorCode},
    {u"MsgErrorCannotOpenItem", &MsgErrorCannotOpenItem},
    {u"MsgErrorCannotProcessItem", &MsgErrorCannotProcessItem},
    {u"MsgErrorCannotMergeWindow", &MsgErrorCannotMergeWindow},
    {u"MsgErrorCannotGetThumbnail", &MsgErrorCannotGetThumbnail},
    {u"MsgConfirmOKCancel", &MsgConfirmOKCancel},
    {u"MsgConfirmOverwriteItem", &MsgConfirmOverwriteItem},
    {u"MsgConfirmDeleteItem", &MsgConfirmDeleteItem},
    {u"MsgWarnSameItemExists", &MsgWarnSameItemExists},
    {u"MsgWarnExit", &MsgWarnExit},
    {u"AllFilesFilter", &AllFilesFilter},
    {u"ExeFilesFilter", &ExeFilesFilter},
};

// A linear scan of the table; null means the key has no global, and ApplyLangToMainForm then hands
// it to the caller's assign.
String* GlobalText(StringView key) {
  for (const TGlobalText& g : kGlobalTexts)
    if (key == g.Key) return g.Target;
  return nullptr;
}


// Makes the folder and its missing parents.
bool ForceDirectories(String dir) {
  while (!dir.empty() && (dir.back() == u'\\' || dir.back() == u'/')) dir.pop_back();
  // Trailing separators are stripped first, so "C:\App\Lang\" is checked as "C:\App\Lang"; a path
  // made only of separators fails.
  if (dir.empty()) return false;
  if (IsDirectory(dir)) return true;
  const size_t slash = dir.find_last_of(u"\\/");
  // Recursion makes the parents first and stops at a drive root. For "C:\App" the character before
  // the slash is ':', so "C:" is never created. slash > 0 keeps a leading separator from recursing
  // on an empty path.
  if (slash != String::npos && slash > 0 && dir[slash - 1] != u':' && !ForceDirectories(dir.substr(0, slash)))
    return false;
  // Made by someone else meanwhile counts; a file of that name does not.
  CreateDirectoryW(W(dir), nullptr);
  return IsDirectory(dir);
}

String ExeDir() {
  const String& path = ExecutablePath();
  // The trailing separator is kept: "C:\App\K.exe" gives "C:\App\". With no separator, npos + 1
  // wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of(u"\\/") + 1);
}

// Case-insensitive like the sorted string list of the menu, by the user's locale.
int CompareText(const String& a, const String& b) {
  // CompareStringW gives 1, 2 or 3 for less, equal or greater; subtracting CSTR_EQUAL maps these
  // to -1, 0 and 1.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, W(a), static_cast<int>(a.size()), W(b),
                        static_cast<int>(b.size())) -
         CSTR_EQUAL;
}

// An ordinal match ignoring case, used for path equality rather than for sort order.
bool SamePath(const String& a, const String& b) {
  return CompareStringOrdinal(W(a), static_cast<int>(a.size()), W(b), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The file's name without folder and extension.
String MenuCaptionOf(const String& path) {
  // "C:\App\Lang\English.lang" gives "English"; only the last dot is cut, so "a.b.lang" gives
  // "a.b".
  String name = path.substr(path.find_last_of(u"\\/") + 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot != String::npos) name.erase(dot);
  return name;
}

}  // namespace

void InitLanguage(TComponent* owner) { InitLanguageIn(ExeDir(), IniFileName(), owner); }

void InitLanguageIn(const String& exeDir, const String& iniFileName, TComponent* owner) {
  // The lambda reads the global on each call, so a caption applied later is shown.
  SetMsgDialogCaptionFunc([] { return MsgDialogCaption; });
  LangDir = exeDir + u"Lang\\";
  // On failure the language files are looked for in the executable's own folder, which also ends
  // with a separator.
  if (!ForceDirectories(LangDir)) {
    ShowMessageBox(Format(u"KolaPeek2 cannot make directory: [%s]", {LangDir}), mtError, mbOK, owner);
    LangDir = exeDir;
  }
  // Must follow the LangDir assignment, because the default name is built from LangDir.
  LangFileName = GetLangFileNameFromIni(iniFileName);
}

String GetLangFileNameFromIni() { return GetLangFileNameFromIni(IniFileName()); }

String GetLangFileNameFromIni(const String& iniFileName) {
  // An empty or missing key gives the default file in LangDir; any other stored name is used as it
  // is, not joined to LangDir.
  const String name = ReadIniFile(iniFileName).ReadString(u"Language", u"LangFileName", String());
  return name.empty() ? LangDir + kDefaultLangFileName : name;
}

// fileName is overwritten with the default path even when that file then fails to be made.
void UseDefaultLangFile(String& fileName) {
  fileName = LangDir + kDefaultLangFileName;
  if (!FileExists(fileName)) MakeDefaultLangFile(fileName);
}

void MakeDefaultLangFile(const String& fileName) {
  if (FileExists(fileName)) return;
  // Written beside it first and moved in place without replacing: a file that appeared
  // meanwhile, or one the user edited, stays as it is.
  const String temp = fileName + u".tmp";
  // CREATE_ALWAYS truncates a temporary file left from an earlier try.
  HANDLE file = CreateFileW(W(temp), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::vector<uint8_t> bytes = DefaultLangFileBytes();
  DWORD written = 0;
  // One WriteFile call; ok only when it wrote every byte.
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists; on any failure the
  // temporary file is deleted.
  if (!ok || !MoveFileExW(W(temp), W(fileName), MOVEFILE_WRITE_THROUGH)) DeleteFileW(W(temp));
}

TIniFile OpenLangFile(String& fileName) {
  // fileName is in and out: a missing file switches it to the default path, so the caller learns
  // which file was used.
  if (!FileExists(fileName)) UseDefaultLangFile(fileName);
  // The program never writes a language file, so a read that fails keeps nothing from
  // the next: each window and dialog reads it afresh.
  return ReadIniFileAgain(fileName);
}

void ApplyLangToMainForm(String& fileName,
                         const std::function<void(const String& key, const String& text)>& assign) {
  const TIniFile ini = OpenLangFile(fileName);
  Application().SetTitle(LangText(ini, kLangApplication, u"Application.Title"));
  // Main-form entries with a global fill it; the others go to assign, and are dropped when assign
  // is empty.
  for (const TLangEntry& e : LangEntries()) {
    if (StringView(e.Section) != kLangMainForm) continue;
    const String text = LangText(ini, e.Section, e.Key);
    if (String* global = GlobalText(e.Key))
      *global = text;
    else if (assign)
      assign(e.Key, text);
  }
  // A separate pass for the filter, button and message sections, each scanning the whole table;
  // keys there without a global are ignored.
  for (const char16_t* section : {kLangFilter, kLangButton, kLangMsg})
    for (const TLangEntry& e : LangEntries())
      if (StringView(e.Section) == section)
        if (String* global = GlobalText(e.Key)) *global = LangText(ini, e.Section, e.Key);
}

void MakeLanguageMenu(TMenuItem& parent, const std::function<void(TMenuItem& sender)>& onClick) {
  // The menu and the list are rebuilt together, so each tag matches an index of the new list.
  parent.Clear();
  LangFileList.clear();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(W(LangDir + u"*.lang"), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // cFileName is wchar_t, which on Windows has the same size as char16_t.
      const String path = LangDir + reinterpret_cast<const char16_t*>(found.cFileName);
      // Binary search keeps the list sorted; a name that compares equal to one already present is
      // not added again.
      const auto at = std::lower_bound(LangFileList.begin(), LangFileList.end(), path,
                                       [](const String& a, const String& b) { return CompareText(a, b) < 0; });
      if (at == LangFileList.end() || CompareText(*at, path) != 0) LangFileList.insert(at, path);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  for (size_t i = 0; i < LangFileList.size(); ++i) {
    TMenuItem& item = parent.Add(MenuCaptionOf(LangFileList[i]));
    item.SetTag(static_cast<int>(i));
    // Only an entry whose path matches LangFileName ordinally, ignoring case, is checked; no entry
    // is checked when none does.
    item.SetChecked(SamePath(LangFileList[i], LangFileName));
    item.OnClick = onClick;
  }
}
