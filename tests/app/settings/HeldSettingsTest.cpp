// The settings and shortcut-key files of a real main window held by another program:
// over the start, and at the close.
#include "tests/app/window/MainFormFixture.h"

#include <array>

#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdTabSet.h"
#include "app/dialogs/Option.h"
#include "app/formats/LangTable.h"
#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdSpinEdit.h"
#include "platform/ui/PageControl.h"
#include "app/settings/IniStore.h"
#include "tests/app/settings/IniTestFiles.h"

namespace {

TIniFile UsersSettings() {
  TIniFile ini;
  ini.WriteString(u"ListPanel", u"Visible", u"1");
  ini.WriteString(u"TabSet", u"TabWidth", u"150");
  ini.WriteString(u"ExternalProgram", u"BinaryEditorPath", u"C:\\Tools\\hex.exe");
  return ini;
}

TIniFile UsersKeys() {
  TIniFile ini;
  ini.WriteString(u"ShortCut", u"ActViewToggleShowInFullScreen", u"122,");
  ini.WriteString(u"ShortCut", u"ActFileQuitAll", u"81,Ctrl+");
  return ini;
}

}  // namespace

class HeldSettingsTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    FSettings = SettingsFileName();
    FKeys = Path("KolaPeek2.key");
    PutFile(FSettings, UsersSettings().ToBytes());
    PutFile(FKeys, UsersKeys().ToBytes());
  }
  void TearDown() override {
    MainFormTest::TearDown();
    ForgetUnreadIniFiles();
    DeleteFileW(W(FSettings));
    DeleteFileW(W(FKeys));
  }

  // Tool > Option while another program holds the settings file: the one box says so.
  void ShowOptionFormUnread(TMainForm& form, const TFileHolder& holder) {
    ASSERT_TRUE(holder.Held());
    ShowOptionForm(form);
    ASSERT_NE(OptionForm, nullptr);
    Pump();
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_NE(FBoxes[0].find(u"ひらけません"), String::npos) << ToUtf8(FBoxes[0]);
    EXPECT_NE(FBoxes[0].find(FSettings), String::npos) << ToUtf8(FBoxes[0]);
  }

  String FSettings;
  String FKeys;
};

// Held over the whole start and let go before the close: the window says so once,
// naming both files, and writes neither, so the next start gets the user's values.
TEST_F(HeldSettingsTest, FilesHeldOverTheStartAreToldOnceAndKeptForTheNextStart) {
  {
    TRetryCounter noRealWaits;
    auto settingsHolder = std::make_unique<TFileHolder>(FSettings);
    auto keysHolder = std::make_unique<TFileHolder>(FKeys);
    ASSERT_TRUE(settingsHolder->Held() && keysHolder->Held());
    TMainForm& form = Open({});
    settingsHolder.reset();
    keysHolder.reset();
    // This session works as without the files.
    EXPECT_FALSE(form.ListPanel->Visible());
    EXPECT_EQ(form.Action(u"ActFileQuitAll").ShortCut(), scCtrl | 'Q');
    EXPECT_EQ(form.Action(u"ActHelpShowHelp").ShortCut(), vkF1);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_NE(FBoxes[0].find(FSettings), String::npos) << ToUtf8(FBoxes[0]);
    EXPECT_NE(FBoxes[0].find(FKeys), String::npos) << ToUtf8(FBoxes[0]);
    CloseWindow();
  }
  // Neither save at the close is silent: each says that its file was not written, and why.
  ASSERT_EQ(FBoxes.size(), 3u);
  EXPECT_NE(FBoxes[1].find(FSettings), String::npos) << ToUtf8(FBoxes[1]);
  EXPECT_NE(FBoxes[2].find(FKeys), String::npos) << ToUtf8(FBoxes[2]);
  for (const String& box : {FBoxes[1], FBoxes[2]}) {
    EXPECT_NE(box.find(u"しょり できません"), String::npos) << ToUtf8(box);
    EXPECT_NE(box.find(SysErrorMessage(ERROR_SHARING_VIOLATION)), String::npos) << ToUtf8(box);
  }
  EXPECT_EQ(FileBytes(FSettings), UsersSettings().ToBytes());
  EXPECT_EQ(FileBytes(FKeys), UsersKeys().ToBytes());

  // The next run.
  ForgetUnreadIniFiles();
  FBoxes.clear();
  TMainForm& form = Open({});
  EXPECT_TRUE(form.ListPanel->Visible());
  EXPECT_EQ(form.TabSet201->TabOptions().TabWidth(), 150);
  EXPECT_EQ(form.Action(u"ActViewToggleShowInFullScreen").ShortCut(), vkF10 + 1);
  EXPECT_EQ(form.Action(u"ActHelpShowHelp").ShortCut(), scNone);
  CloseWindow();
  EXPECT_TRUE(FBoxes.empty());
}

// Closing while both files are held: each failed save is shown with its file's name and
// the reason, and both files stay as they were.
TEST_F(HeldSettingsTest, EachFailedSaveAtTheCloseIsShown) {
  Open({});
  {
    TRetryCounter noRealWaits;
    TFileHolder settingsHolder(FSettings);
    TFileHolder keysHolder(FKeys);
    ASSERT_TRUE(settingsHolder.Held() && keysHolder.Held());
    CloseWindow();
  }
  ASSERT_EQ(FBoxes.size(), 2u);
  EXPECT_NE(FBoxes[0].find(FSettings), String::npos) << ToUtf8(FBoxes[0]);
  EXPECT_NE(FBoxes[1].find(FKeys), String::npos) << ToUtf8(FBoxes[1]);
  for (const String& box : FBoxes)
    EXPECT_NE(box.find(SysErrorMessage(ERROR_SHARING_VIOLATION)), String::npos) << ToUtf8(box);
  EXPECT_EQ(FileBytes(FSettings), UsersSettings().ToBytes());
  EXPECT_EQ(FileBytes(FKeys), UsersKeys().ToBytes());
}

// Held only while the option dialog reads it: that read is told, the dialog's save at
// its close fails aloud while the file is still held, and the close of the window,
// once it is free, keeps the change made in the dialog.
TEST_F(HeldSettingsTest, AFileHeldWhenTheOptionDialogOpensStillTakesTheChangesOnceFree) {
  TMainForm& form = Open({});
  ASSERT_EQ(form.TabSet201->TabOptions().TabWidth(), 150);
  // Over the window's close too: the read's note must not be forgotten before it.
  TRetryCounter noRealWaits;
  {
    TFileHolder holder(FSettings);
    ASSERT_NO_FATAL_FAILURE(ShowOptionFormUnread(form, holder));
    form.TabSet201->TabOptions().SetTabWidth(160);
    OptionForm->Close();
    Pump();
    ASSERT_EQ(OptionForm, nullptr);
    // Two saves at the dialog's close (the window's settings, then the dialog's own).
    ASSERT_EQ(FBoxes.size(), 3u);
    for (size_t i = 1; i < FBoxes.size(); ++i) {
      EXPECT_NE(FBoxes[i].find(u"しょり できません"), String::npos) << ToUtf8(FBoxes[i]);
      EXPECT_NE(FBoxes[i].find(FSettings), String::npos) << ToUtf8(FBoxes[i]);
    }
  }
  EXPECT_EQ(FileBytes(FSettings), UsersSettings().ToBytes());
  CloseWindow();
  EXPECT_EQ(FBoxes.size(), 3u);
  const TIniFile saved = TIniFile::FromBytes(FileBytes(FSettings).data(), FileBytes(FSettings).size());
  EXPECT_EQ(saved.ReadString(u"TabSet", u"TabWidth", u""), u"160");
  EXPECT_EQ(saved.ReadString(u"ExternalProgram", u"BinaryEditorPath", u""), u"C:\\Tools\\hex.exe");
}

// The option dialog opens while the file is held, so it shows defaults for its own
// values; the hold ends while it is open. Its close writes what the user changed and
// leaves every other stored value as it was.
TEST_F(HeldSettingsTest, AHoldEndingWhileTheOptionDialogIsOpenKeepsEveryValueTheUserDidNotChange) {
  TIniFile stored = UsersSettings();
  stored.WriteString(u"ExternalProgram", u"TextEdtiorPath", u"C:\\windows\\notepad.exe");
  stored.WriteString(u"ExternalProgram", u"TextEdtiorOption", u"$F /L$L");
  stored.WriteString(u"ExternalProgram", u"TextEditorOpenByDrop", u"1");
  stored.WriteString(u"OptionForm", u"Left", u"300");
  stored.WriteString(u"OptionForm", u"Top", u"200");
  stored.WriteString(u"OptionForm", u"ActivePageIndex", u"4");

  struct TCase {
    const char* Name;
    void (*Change)(TOptionForm&);
    std::vector<std::array<const char16_t*, 3>> Changed;  // section, key, value
  };
  const TCase cases[] = {
      {"no change", [](TOptionForm&) {}, {}},
      {"tab width", [](TOptionForm& d) { d.Control<TQdSpinEdit>(u"SpinEdit101")->SetValue(160); },
       {{u"TabSet", u"TabWidth", u"160"}}},
      {"image program", [](TOptionForm& d) { d.Control<TQdEdit>(u"Edit505")->SetText(u"C:\\img.exe"); },
       {{u"ExternalProgram", u"ImageEditorPath", u"C:\\img.exe"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PutFile(FSettings, stored.ToBytes());
    FBoxes.clear();
    TMainForm& form = Open({});
    ASSERT_EQ(form.TabSet201->TabOptions().TabWidth(), 150);
    TRetryCounter noRealWaits;
    {
      TFileHolder holder(FSettings);
      ASSERT_NO_FATAL_FAILURE(ShowOptionFormUnread(form, holder));
      // What the dialog could not read it shows as defaults.
      EXPECT_EQ(OptionForm->Control<TQdEdit>(u"Edit501")->Text(), u"");
      EXPECT_EQ(OptionForm->OptionPageControl->ActivePageIndex(), 0);
    }
    c.Change(*OptionForm);
    OptionForm->Close();
    Pump();
    ASSERT_EQ(OptionForm, nullptr);
    EXPECT_EQ(FBoxes.size(), 1u) << ToUtf8(FBoxes.back());
    const std::vector<uint8_t> bytes = FileBytes(FSettings);
    const TIniFile saved = TIniFile::FromBytes(bytes.data(), bytes.size());
    TIniFile expected = stored;
    for (const auto& changed : c.Changed) expected.WriteString(changed[0], changed[1], changed[2]);
    // The window's own settings come from memory and are written too; every stored key
    // the dialog or the window did not change keeps its value.
    for (const String& section : expected.Sections())
      for (const String& key : expected.Keys(section))
        EXPECT_EQ(saved.ReadString(section, key, u"(none)"), expected.ReadString(section, key, u""))
            << ToUtf8(section) << " " << ToUtf8(key);
    EXPECT_FALSE(saved.ValueExists(u"ExternalProgram", u"BinaryEditorOption"));
    CloseWindow();
  }
}

// A language file held while a dialog opens gives that dialog the built-in texts only:
// the next dialog reads it again.
TEST_F(HeldSettingsTest, ALanguageFileHeldWhileADialogOpensIsReadAgainByTheNext) {
  const String lang = Path("Held.lang");
  TIniFile texts;
  texts.WriteString(u"OptionForm", u"OptionForm.Caption", u"Options, my way");
  PutFile(lang, texts.ToBytes());
  TMainForm& form = Open({});
  LangFileName = lang;  // as the language menu makes it current
  TRetryCounter noRealWaits;
  {
    TFileHolder holder(lang);
    ASSERT_TRUE(holder.Held());
    ShowOptionForm(form);
    ASSERT_NE(OptionForm, nullptr);
    EXPECT_EQ(OptionForm->Caption(), LangDefault(u"OptionForm", u"OptionForm.Caption"));
    OptionForm->Close();
    Pump();
    ASSERT_EQ(OptionForm, nullptr);
  }
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_NE(FBoxes[0].find(lang), String::npos) << ToUtf8(FBoxes[0]);
  ShowOptionForm(form);
  ASSERT_NE(OptionForm, nullptr);
  EXPECT_EQ(OptionForm->Caption(), u"Options, my way");
  OptionForm->Close();
  Pump();
  DeleteFileW(W(lang));
}

// Settings and key files marked read-only are kept as they are at the close, and the
// user is told of each.
TEST_F(HeldSettingsTest, ReadOnlyFilesAreKeptAndEachSaveSaysSo) {
  TMainForm& form = Open({});
  form.TabSet201->TabOptions().SetTabWidth(160);
  const std::vector<String> files = {FSettings, FKeys};
  std::vector<DWORD> marks;
  for (const String& file : files) {
    marks.push_back(GetFileAttributesW(W(file)) | FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(W(file), marks.back()));
  }
  CloseWindow();
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(GetFileAttributesW(W(files[i])), marks[i]) << ToUtf8(files[i]);
    SetFileAttributesW(W(files[i]), FILE_ATTRIBUTE_NORMAL);
  }
  EXPECT_EQ(FileBytes(FSettings), UsersSettings().ToBytes());
  EXPECT_EQ(FileBytes(FKeys), UsersKeys().ToBytes());
  ASSERT_EQ(FBoxes.size(), 2u);
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_NE(FBoxes[i].find(files[i]), String::npos) << ToUtf8(FBoxes[i]);
    EXPECT_NE(FBoxes[i].find(u"しょり できません"), String::npos) << ToUtf8(FBoxes[i]);
    EXPECT_NE(FBoxes[i].find(SysErrorMessage(ERROR_ACCESS_DENIED)), String::npos) << ToUtf8(FBoxes[i]);
  }
}
