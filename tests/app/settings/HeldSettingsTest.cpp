// The settings and shortcut-key files of a real main window held by another program:
// over the start, and at the close.
#include "tests/app/window/MainFormFixture.h"

#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdTabSet.h"
#include "app/dialogs/Option.h"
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
  {
    TRetryCounter noRealWaits;
    TFileHolder holder(FSettings);
    ASSERT_TRUE(holder.Held());
    ShowOptionForm(form);
    ASSERT_NE(OptionForm, nullptr);
    Pump();
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_NE(FBoxes[0].find(u"ひらけません"), String::npos) << ToUtf8(FBoxes[0]);
    EXPECT_NE(FBoxes[0].find(FSettings), String::npos) << ToUtf8(FBoxes[0]);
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
