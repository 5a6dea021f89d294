/*
 * Tests how the language file is chosen, written and applied. InitLanguageIn takes the language
 * folder and file from the settings file. Each apply loads texts into the shared globals, the main
 * window's menus and actions, the application title and the message box caption. MakeLanguageMenu
 * lists the folder's language files. Each test gets a fresh temporary folder, blank shared texts
 * and a message box answerer that records text and caption; TearDown puts back the answerer and
 * the title and removes the folder. Test files are UTF-16LE with a byte-order mark, and the dialog
 * tests build on the main window fixture.
 */
#include "app/settings/Lang.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/common/KPLib.h"
#include "app/dialogs/About.h"
#include "app/dialogs/ConfigCustomRate.h"
#include "app/dialogs/ConfigShortcut.h"
#include "app/dialogs/LangDialogs.h"
#include "app/dialogs/Option.h"
#include "app/formats/LangTable.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "tests/app/settings/IniTestFiles.h"
#include "tests/app/window/MainFormFixture.h"

namespace {

// Starts with the little-endian byte-order mark and ends every line with CR LF, so the line u"A"
// gives FF FE 41 00 0D 00 0A 00.
std::vector<uint8_t> Utf16File(const std::vector<String>& lines) {
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  for (const String& line : lines)
    for (char16_t c : line + u"\r\n") {
      // Low byte first, to match the FF FE mark.
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
  return bytes;
}

// Fails the running test when the file cannot be created or is not fully written; ASSERT needs a
// void function, and it returns only from this helper.
void WriteFileBytes(const String& path, const std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

// A missing or locked file gives an empty vector; shrinking to the count read covers a short read.
std::vector<uint8_t> ReadFileBytes(const String& path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

bool Exists(const String& path) { return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES; }

// Goes depth first, because RemoveDirectoryW removes only empty folders.
void RemoveTree(const String& dir) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(W(dir + u"\\*"), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const String name = reinterpret_cast<const char16_t*>(found.cFileName);
      // Without this the search would recurse into the folder itself and its parent.
      if (name == u"." || name == u"..") continue;
      const String path = dir + u"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(W(path));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(W(dir));
}

// The name the built-in language file has inside the language folder.
String BuiltinName() { return kDefaultLangFileName; }

// Every shared text with its key, to compare all of them at once.
std::map<String, String> Globals() {
  return {{u"NewTabCaption", NewTabCaption},
          {u"CategoryCaptionPopup", CategoryCaptionPopup},
          {u"ButtonCaptionOK", ButtonCaptionOK},
          {u"ButtonCaptionCancel", ButtonCaptionCancel},
          {u"ButtonCaptionClose", ButtonCaptionClose},
          {u"ButtonCaptionSelect", ButtonCaptionSelect},
          {u"ButtonCaptionRestoreDefaultColors", ButtonCaptionRestoreDefaultColors},
          {u"MsgDialogCaption", MsgDialogCaption},
          {u"MsgErrorItemNotFound", MsgErrorItemNotFound},
          {u"MsgErrorShowErrorCode", MsgErrorShowErrorCode},
          {u"MsgErrorCannotOpenItem", MsgErrorCannotOpenItem},
          {u"MsgErrorCannotProcessItem", MsgErrorCannotProcessItem},
          {u"MsgErrorCannotMergeWindow", MsgErrorCannotMergeWindow},
          {u"MsgErrorCannotGetThumbnail", MsgErrorCannotGetThumbnail},
          {u"MsgConfirmOKCancel", MsgConfirmOKCancel},
          {u"MsgConfirmOverwriteItem", MsgConfirmOverwriteItem},
          {u"MsgConfirmDeleteItem", MsgConfirmDeleteItem},
          {u"MsgWarnSameItemExists", MsgWarnSameItemExists},
          {u"MsgWarnExit", MsgWarnExit},
          {u"AllFilesFilter", AllFilesFilter},
          {u"ExeFilesFilter", ExeFilesFilter}};
}

// The shared texts and the main window's texts a file without keys gives.
std::map<String, String> BuiltinGlobals() {
  // A key with no entry in LangEntries is left out, so comparing with Globals() then fails on that
  // key.
  std::map<String, String> texts;
  for (const auto& [key, value] : Globals())
    for (const TLangEntry& e : LangEntries())
      if (key == e.Key) texts[key] = e.Default();
  return texts;
}

class Lang : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t buf[MAX_PATH + 1];
    // n is the path's length without the null, and the path ends with a backslash.
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    static int serial = 0;
    // The process id and a per-process counter keep folders apart across runs and tests; FDir
    // keeps its trailing backslash, so names are appended directly.
    FDir = String(reinterpret_cast<const char16_t*>(buf), n) + u"kp_lang_" + IntToStr(GetCurrentProcessId()) + u"_" +
           IntToStr(++serial) + u"\\";
    ASSERT_TRUE(CreateDirectoryW(W(FDir), nullptr));
    FIni = FDir + u"KolaPeek2.ini";
    FOldTitle = Application().Title();
    // Blanking every shared text means a text that an apply never sets shows up as empty against
    // BuiltinGlobals.
    for (const auto& [key, value] : Globals()) SetGlobal(key, u"");
    // Answers every box with OK and keeps its text and caption, so tests can check both.
    FOldAnswerer = SetMessageBoxAnswerer([this](const String& text, TMsgDlgType, TMsgDlgButtons, const String& caption) {
      FBoxes.push_back(text);
      FBoxCaptions.push_back(caption);
      return mrOk;
    });
  }
  void TearDown() override {
    SetMessageBoxAnswerer(FOldAnswerer);
    Application().SetTitle(FOldTitle);
    // The trailing backslash is dropped because RemoveTree adds its own separator.
    RemoveTree(FDir.substr(0, FDir.size() - 1));
  }

  static void SetGlobal(const String& key, const String& value) {
    String* targets[] = {&NewTabCaption, &CategoryCaptionPopup, &ButtonCaptionOK, &ButtonCaptionCancel,
                         &ButtonCaptionClose, &ButtonCaptionSelect, &ButtonCaptionRestoreDefaultColors,
                         &MsgDialogCaption, &MsgErrorItemNotFound, &MsgErrorShowErrorCode, &MsgErrorCannotOpenItem,
                         &MsgErrorCannotProcessItem, &MsgErrorCannotMergeWindow, &MsgErrorCannotGetThumbnail,
                         &MsgConfirmOKCancel, &MsgConfirmOverwriteItem, &MsgConfirmDeleteItem,
                         &MsgWarnSameItemExists, &MsgWarnExit, &AllFilesFilter, &ExeFilesFilter};
    for (String* target : targets) *target = value;
  }

  // Applies LangFileName to the main window and gathers each key and text the callback receives; a
  // key given twice fails the test.
  std::map<String, String> Apply() {
    std::map<String, String> assigned;
    ApplyLangToMainForm(LangFileName, [&](const String& key, const String& text) {
      EXPECT_EQ(assigned.count(key), 0u) << ToUtf8(key);
      assigned[key] = text;
    });
    return assigned;
  }

  String FDir;
  String FIni;
  String FOldTitle;
  TMessageBoxAnswerer FOldAnswerer;
  std::vector<String> FBoxes;
  std::vector<String> FBoxCaptions;
};

// No settings file exists, so the built-in file in a new Lang folder is chosen.
TEST_F(Lang, FirstStartMakesTheFolderAndTheBuiltinFileAndListsItChecked) {
  InitLanguageIn(FDir, FIni, nullptr);
  EXPECT_EQ(LangDir, FDir + u"Lang\\");
  EXPECT_TRUE(Exists(FDir + u"Lang"));
  EXPECT_EQ(LangFileName, FDir + u"Lang\\" + BuiltinName());
  EXPECT_FALSE(Exists(LangFileName));  // not before the first apply
  EXPECT_TRUE(FBoxes.empty());

  const std::map<String, String> assigned = Apply();
  // The first apply writes the built-in file with exactly the built-in bytes and leaves no .tmp
  // file behind.
  EXPECT_EQ(ReadFileBytes(LangFileName), DefaultLangFileBytes());
  EXPECT_FALSE(Exists(LangFileName + u".tmp"));
  EXPECT_EQ(Application().Title(), u"KolaPeek2");
  EXPECT_EQ(Globals(), BuiltinGlobals());
  // 8 menus and 79 actions; the file holds them as written, the one differing
  // fall-back text is not among them.
  EXPECT_EQ(assigned.size(), 87u);
  EXPECT_EQ(assigned.at(u"File1.Caption"), u"ファイル(&F)");
  EXPECT_EQ(assigned.at(u"ActFileOpenFile.Caption"), u"ファイルを ひらく(&O)");
  // Compared with LangDefault instead of a literal, so this check follows the built-in table.
  EXPECT_EQ(assigned.at(u"ActPopOpenFileWithExternalProgram.Caption"),
            LangDefault(u"MainForm", u"ActPopOpenFileWithExternalProgram.Caption"));
  EXPECT_EQ(MessageBoxCaption(), u"KolaPeek2 [おしらせ]");

  TMenuItem menu;
  int clicked = -1;
  // Each item's Tag is its index in LangFileList, and the handler receives the clicked item.
  MakeLanguageMenu(menu, [&](TMenuItem& sender) { clicked = sender.Tag(); });
  ASSERT_EQ(menu.Count(), 1);
  EXPECT_EQ(menu.Items(0).Caption(), u"KP日本語_かな");
  EXPECT_TRUE(menu.Items(0).Checked());
  EXPECT_EQ(menu.Items(0).Tag(), 0);
  menu.Items(0).Click();
  EXPECT_EQ(clicked, 0);
  ASSERT_EQ(LangFileList.size(), 1u);
  EXPECT_EQ(LangFileList[0], LangFileName);
}

TEST_F(Lang, TheBuiltinFileIsWrittenOnlyWhenMissing) {
  InitLanguageIn(FDir, FIni, nullptr);
  const String builtin = LangDir + BuiltinName();
  // The file is missing, so this call writes it.
  MakeDefaultLangFile(builtin);
  EXPECT_EQ(ReadFileBytes(builtin), DefaultLangFileBytes());

  // Edited by the user: used as edited, never written over.
  const std::vector<uint8_t> edited = Utf16File({u"[MainForm]", u"NewTabCaption=Edited"});
  WriteFileBytes(builtin, edited);
  // The file now exists, so this call must leave the user's bytes alone.
  MakeDefaultLangFile(builtin);
  String name = LangFileName;
  // Sets name to the built-in file's path, as the next check shows.
  UseDefaultLangFile(name);
  EXPECT_EQ(name, builtin);
  EXPECT_EQ(ReadFileBytes(builtin), edited);
  Apply();
  EXPECT_EQ(NewTabCaption, u"Edited");

  // Deleted: written again by the next apply that needs it.
  ASSERT_TRUE(DeleteFileW(W(builtin)));
  // The built-in file is missing again, so this apply writes it before reading it.
  Apply();
  EXPECT_EQ(ReadFileBytes(builtin), DefaultLangFileBytes());
  EXPECT_EQ(NewTabCaption, u"あたらしー タブ");
}

TEST_F(Lang, AMissingFileFallsBackToTheBuiltinOne) {
  InitLanguageIn(FDir, FIni, nullptr);
  // A file that was never written.
  LangFileName = LangDir + u"Gone.lang";
  Apply();
  // The apply switches LangFileName to the built-in file and writes that file.
  EXPECT_EQ(LangFileName, LangDir + BuiltinName());
  EXPECT_EQ(ReadFileBytes(LangFileName), DefaultLangFileBytes());
  EXPECT_EQ(Globals(), BuiltinGlobals());
}

TEST_F(Lang, AFileWithOnlyTheBoxTitleChangesOnlyThat) {
  InitLanguageIn(FDir, FIni, nullptr);
  // Kept as the reference for the main window's texts.
  const std::map<String, String> builtinAssigned = Apply();
  LangFileName = LangDir + u"Title.lang";
  // Only the box caption key, in the "Lang: Msg" section.
  WriteFileBytes(LangFileName, Utf16File({u"[Lang: Msg]", u"MsgDialogCaption=Viewer notice"}));
  const std::map<String, String> assigned = Apply();
  EXPECT_EQ(LangFileName, LangDir + u"Title.lang");
  std::map<String, String> expected = BuiltinGlobals();
  expected[u"MsgDialogCaption"] = u"Viewer notice";
  EXPECT_EQ(Globals(), expected);
  // Keys absent from the file fall back to the built-in texts, so the main window gets the same
  // texts as before.
  EXPECT_EQ(assigned, builtinAssigned);
  EXPECT_EQ(Application().Title(), u"KolaPeek2");
  EXPECT_EQ(MessageBoxCaption(), u"Viewer notice");
  // A real box shows that the answerer receives the caption the apply set.
  ShowMessageBox(u"x", mtInformation, mbOK);
  ASSERT_EQ(FBoxCaptions.size(), 1u);
  EXPECT_EQ(FBoxCaptions[0], u"Viewer notice");
}

// At the start the settings file and the language file may be held by another program
// for a moment: each is read once it is free, not taken for a missing one.
TEST_F(Lang, FilesHeldForAMomentAtTheStartAreReadOnceFree) {
  const String named = FDir + u"Held.lang";
  WriteFileBytes(named, Utf16File({u"[Application]", u"Application.Title=Peek", u"[Lang: Msg]",
                                   u"MsgErrorItemNotFound=Gone: [%s]"}));
  // The settings file names the language file by its full path.
  WriteFileBytes(FIni, Utf16File({u"[Language]", u"LangFileName=" + named}));
  // Held without sharing, so the first read attempts fail.
  std::unique_ptr<TFileHolder> holder = std::make_unique<TFileHolder>(FIni);
  ASSERT_TRUE(holder->Held());
  {
    // The hook receives each wait's number; at the fifth, resetting the holder joins its thread
    // and closes the file, so the next try succeeds and five waits are counted.
    TRetryCounter counter([&](int wait) {
      if (wait == 5) holder.reset();
    });
    InitLanguageIn(FDir, FIni, nullptr);
    EXPECT_EQ(counter.Count(), 5);
  }
  EXPECT_EQ(LangFileName, named);

  // The same hold and release, this time on the language file during the apply.
  holder = std::make_unique<TFileHolder>(named);
  ASSERT_TRUE(holder->Held());
  {
    TRetryCounter counter([&](int wait) {
      if (wait == 5) holder.reset();
    });
    Apply();
    EXPECT_EQ(counter.Count(), 5);
    // The file was read in the end, so no unread note is kept for it.
    EXPECT_FALSE(IniFileUnread(named));
  }
  EXPECT_EQ(LangFileName, named);
  EXPECT_EQ(Application().Title(), u"Peek");
  EXPECT_EQ(MsgErrorItemNotFound, u"Gone: [%s]");
  // Neither wait raised a box.
  EXPECT_TRUE(FBoxes.empty());
}

// A language file held past the bound gives the built-in texts and stays the current
// one: it is there, and the settings file keeps naming it.
TEST_F(Lang, ALanguageFileHeldPastTheBoundGivesTheBuiltinTextsAndStaysCurrent) {
  const String named = FDir + u"Held.lang";
  const std::vector<uint8_t> bytes = Utf16File({u"[Application]", u"Application.Title=Peek"});
  WriteFileBytes(named, bytes);
  WriteFileBytes(FIni, Utf16File({u"[Language]", u"LangFileName=" + named}));
  InitLanguageIn(FDir, FIni, nullptr);
  // With no callback the holder is never released during the waits, so the read gives up at its
  // bound.
  TRetryCounter counter;
  {
    // Held only for this apply; the file closes at the end of the block.
    TFileHolder holder(named);
    ASSERT_TRUE(holder.Held());
    Apply();
  }
  EXPECT_EQ(LangFileName, named);
  EXPECT_EQ(Application().Title(), u"KolaPeek2");
  EXPECT_EQ(Globals(), BuiltinGlobals());
  // The held file itself is left as it was.
  EXPECT_EQ(ReadFileBytes(named), bytes);
  // The unread file is noted once, with its path; notes not taken here are forgotten when the
  // counter is destroyed.
  const std::vector<TUnreadIniFile> untold = TakeUntoldUnreadIniFiles();
  ASSERT_EQ(untold.size(), 1u);
  EXPECT_EQ(untold[0].Path, named);
}

TEST_F(Lang, PresentEmptyTabCaptionGivesEmptyAndDeletingTheLineBringsItBack) {
  InitLanguageIn(FDir, FIni, nullptr);
  LangFileName = LangDir + u"Empty.lang";
  // NewTabCaption is present with an empty value.
  WriteFileBytes(LangFileName, Utf16File({u"[MainForm]", u"NewTabCaption=", u"File1.Caption=&File"}));
  const std::map<String, String> assigned = Apply();
  // A present empty value is kept, not replaced by the built-in text.
  EXPECT_EQ(NewTabCaption, u"");
  EXPECT_EQ(assigned.at(u"File1.Caption"), u"&File");
  // The same file without the NewTabCaption line.
  WriteFileBytes(LangFileName, Utf16File({u"[MainForm]", u"File1.Caption=&File"}));
  Apply();
  EXPECT_EQ(NewTabCaption, u"あたらしー タブ");
}

TEST_F(Lang, SettingsFileNamesTheLanguageFile) {
  const String outside = FDir + u"Elsewhere.lang";
  WriteFileBytes(outside, Utf16File({u"[Application]", u"Application.Title=Peek"}));
  // The settings file names a file outside the language folder.
  WriteFileBytes(FIni, Utf16File({u"[Language]", u"LangFileName=" + outside}));
  InitLanguageIn(FDir, FIni, nullptr);
  // The named path is taken as it is, not moved into LangDir.
  EXPECT_EQ(LangFileName, outside);
  Apply();
  EXPECT_EQ(LangFileName, outside);
  EXPECT_EQ(Application().Title(), u"Peek");

  // The menu lists the language folder only, and nothing there is current.
  MakeDefaultLangFile(LangDir + BuiltinName());
  TMenuItem menu;
  MakeLanguageMenu(menu, nullptr);
  ASSERT_EQ(menu.Count(), 1);
  // Not checked, since the current file lies outside the folder.
  EXPECT_FALSE(menu.Items(0).Checked());

  // An empty value counts as none.
  WriteFileBytes(FIni, Utf16File({u"[Language]", u"LangFileName="}));
  // An empty value gives the built-in file in the language folder.
  EXPECT_EQ(GetLangFileNameFromIni(FIni), LangDir + BuiltinName());
}

TEST_F(Lang, MenuListsLanguageFilesSortedWithTheCurrentOneChecked) {
  InitLanguageIn(FDir, FIni, nullptr);
  // Only names ending in .lang, in any case, are listed; notes.txt and d.lang.bak are not.
  for (const char16_t* name : {u"b.lang", u"A.lang", u"C.LANG", u"notes.txt", u"d.lang.bak"})
    WriteFileBytes(LangDir + name, Utf16File({u"[MainForm]"}));
  // The current file differs only in case from C.LANG, yet the checks expect that item checked.
  LangFileName = LangDir + u"c.lang";  // another case than on disk

  TMenuItem menu;
  // A leftover item that the first build must remove.
  menu.Add(u"left over");
  std::vector<int> clicks;
  const auto onClick = [&](TMenuItem& sender) { clicks.push_back(sender.Tag()); };
  for (int round = 0; round < 2; ++round) {  // rebuilding replaces, never adds
    MakeLanguageMenu(menu, onClick);
    ASSERT_EQ(menu.Count(), 3);
    // Captions are file names without extension, sorted without regard to case.
    const char16_t* captions[] = {u"A", u"b", u"C"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(menu.Items(i).Caption(), captions[i]);
      EXPECT_EQ(menu.Items(i).Tag(), i);
      EXPECT_EQ(menu.Items(i).Checked(), i == 2);
    }
    ASSERT_EQ(LangFileList.size(), 3u);
    // LangFileList follows the menu's order, so index 1 is b.lang.
    EXPECT_EQ(LangFileList[1], LangDir + u"b.lang");
  }
  // Clicking the second item passes its Tag, 1.
  menu.Items(1).Click();
  EXPECT_EQ(clicks, std::vector<int>{1});
}

TEST_F(Lang, FolderThatCannotBeMadeIsReportedAndTheExecutablesFolderServes) {
  // A file named "Lang" stands in the way.
  WriteFileBytes(FDir + u"Lang", {});
  // A file named Lang blocks the folder from being made.
  InitLanguageIn(FDir, FIni, nullptr);
  ASSERT_EQ(FBoxes.size(), 1u);
  // One box, naming the folder with its trailing backslash.
  EXPECT_EQ(FBoxes[0], u"KolaPeek2 cannot make directory: [" + FDir + u"Lang\\]");
  // The caption expected here, before any language file has been applied.
  EXPECT_EQ(FBoxCaptions[0], u"KolaPeek2 [Information]");
  // LangDir falls back to the folder InitLanguageIn was given, and the built-in file is looked for
  // there.
  EXPECT_EQ(LangDir, FDir);
  EXPECT_EQ(LangFileName, FDir + BuiltinName());
  Apply();
  // The apply writes the built-in file into that folder.
  EXPECT_EQ(ReadFileBytes(FDir + BuiltinName()), DefaultLangFileBytes());
}

}  // namespace

// Each dialog's texts with the current language file gone: as for the main window, the
// built-in file becomes current, written when missing and read as it is when present.
class LangDialogsTest : public MainFormTest {};

TEST_F(LangDialogsTest, EachDialogFallsBackToTheBuiltinFileAndWritesItWhenMissing) {
  Open({});
  const String builtin = LangDir + BuiltinName();
  TMainForm& main = *FForm;
  // For each dialog: a trace name, the section and key of its caption, and a step that applies the
  // language.
  const struct {
    const char* Name;
    const char16_t* Section;
    const char16_t* Key;
    // Applies the language to a new dialog and returns the dialog's caption.
    std::function<String()> Apply;
  } dialogs[] = {
      {"version", u"AboutForm", u"AboutForm.Caption",
       [&] {
         // Each step creates a fresh dialog, applies LangFileName, reads the caption and frees the
         // dialog, so every call starts clean.
         auto* form = CreateComponent<TAboutForm>(&main);
         ApplyLangToAboutForm(*form, LangFileName);
         const String caption = form->Caption();
         form->Free();
         return caption;
       }},
      {"zoom rate", u"ConfigCustomRateForm", u"ConfigCustomRateForm.Caption",
       [&] {
         auto* form = CreateComponent<TConfigCustomRateForm>(&main, main.ImageView201->ViewOptions());
         ApplyLangToConfigCustomRateForm(*form, LangFileName);
         const String caption = form->Caption();
         form->Free();
         return caption;
       }},
      {"shortcut key", u"ConfigShortcutForm", u"ConfigShortcutForm.Caption",
       [&] {
         auto* form = CreateComponent<TConfigShortcutForm>(&main, *main.ActionList1, std::vector<String>{}, String());
         ApplyLangToConfigShortcutForm(*form, LangFileName);
         const String caption = form->Caption();
         form->Free();
         return caption;
       }},
      {"option", u"OptionForm", u"OptionForm.Caption",
       [&] {
         auto* form = CreateComponent<TOptionForm>(&main, main);
         ApplyLangToOptionForm(*form, LangFileName);
         const String caption = form->Caption();
         form->Free();
         return caption;
       }},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.Name);
    // Gone, and the built-in file too: written and made current.
    DeleteFileW(W(builtin));
    LangFileName = LangDir + u"Gone.lang";
    // Expects the built-in caption and, as the next checks show, the built-in file current and
    // rewritten.
    EXPECT_EQ(LangDefault(d.Section, d.Key), d.Apply());
    EXPECT_EQ(builtin, LangFileName);
    EXPECT_EQ(DefaultLangFileBytes(), ReadFileBytes(builtin));
    // Gone, with the built-in file as the user edited it: read as it is, not written over.
    WriteFileBytes(builtin, Utf16File({u"[" + String(d.Section) + u"]", String(d.Key) + u"=Edited"}));
    // Read back to compare bytes after the apply.
    const std::vector<uint8_t> edited = ReadFileBytes(builtin);
    LangFileName = LangDir + u"Gone.lang";
    EXPECT_EQ(u"Edited", d.Apply());
    EXPECT_EQ(builtin, LangFileName);
    EXPECT_EQ(edited, ReadFileBytes(builtin));
  }
  // The loop leaves the built-in file edited, so it is rewritten with the built-in bytes here.
  DeleteFileW(W(builtin));
  MakeDefaultLangFile(builtin);
}
