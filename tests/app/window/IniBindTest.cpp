// The settings file read into and written from a main window made in this process, with
// the file in a folder of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdSpacer.h"
#include "QdUnits/controls/QdSplitter.h"
#include "QdUnits/controls/QdTabSet.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdTextView.h"
#include "app/common/KPLib.h"
#include "app/formats/IniValues.h"
#include "app/settings/Ini.h"
#include "app/settings/IniStore.h"
#include "app/window/Main.h"
#include "app/window/MainSettings.h"
#include "tests/platform/ui/GuiTest.h"

namespace fs = std::filesystem;


namespace {

// Relies on wchar_t being 16 bits, as on Windows; the String is built in the same full expression,
// while the temporary wide string is still alive.
String PathText(const fs::path& path) { return String(reinterpret_cast<const char16_t*>(path.wstring().c_str())); }

// The whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Each test gets its own settings file in a temporary folder, and every message box is answered
// with OK, so no dialog waits for a person.
class IniBindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps test processes running at the same time apart; leftovers
    // from an earlier run with the same id are removed first.
    FDir = fs::path(temp) / ("kp-inibind-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    FFile = FDir / "KolaPeek2.ini";
    // The file name and the '.' separator are set before any window exists; TearDown sets both
    // back.
    SetSettingsFileName(PathText(FFile));
    SetSettingsDecimalSeparator(u'.');
    FSavedAnswerer = SetMessageBoxAnswerer([](const String&, TMsgDlgType, TMsgDlgButtons, const String&) { return mrOk; });
  }
  void TearDown() override {
    // The window is freed before the settings file name is cleared, because a closing window may
    // save and must still write to the test's file.
    Free();
    SetEditorParamsProvider(nullptr);
    SetSettingsDecimalSeparator(0);
    SetSettingsFileName(String());
    SetMessageBoxAnswerer(FSavedAnswerer);
    // The error_code overload, so a folder that cannot be removed does not throw out of TearDown.
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }

  // A new window, shown, with the settings file loaded into it.
  TMainForm& Open() {
    Free();
    TMainFormParams params;
    params.CommandLine = std::vector<String>{};
    FForm = Application().CreateForm<TMainForm>(params);
    FForm->Show();
    Pump();
    // Settings are loaded only after the window is shown and its messages have been pumped; the
    // second Pump lets what loading set off run before the test reads the controls.
    LoadSettings(*FForm);
    Pump();
    return *FForm;
  }
  void Free() {
    if (!FForm) return;
    FForm->Free();
    FForm = nullptr;
    MSG quit;
    // Quit messages left behind by freeing the form are removed, so they cannot end the message
    // pumping of the next window or test.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    Pump();
  }

  // Each entry is section, key, value, added to the file as it stands; keys written by an earlier
  // call stay.
  void WriteSettings(std::initializer_list<std::array<const char16_t*, 3>> entries) {
    ASSERT_TRUE(UpdateIniFile(PathText(FFile), [&](TIniFile& ini) {
      for (const auto& e : entries) ini.WriteString(e[0], e[1], e[2]);
    }));
  }
  // Reads the file afresh on each call, so it shows what the last save wrote.
  TIniFile Saved() { return ReadIniFile(PathText(FFile)); }
  // A missing key gives "?", which tells it apart from a key saved with an empty value.
  String SavedValue(const char16_t* section, const char16_t* key) { return Saved().ReadString(section, key, u"?"); }

  fs::path FDir;
  fs::path FFile;
  TMainForm* FForm = nullptr;
  TMessageBoxAnswerer FSavedAnswerer;
};

// Defaults with no file at all; loading must not create the file, and the first save writes
// exactly these eleven sections in this order.
TEST_F(IniBindTest, NoFileGivesTheDefaultsAndTheFirstSaveWritesElevenSectionsInOrder) {
  TMainForm& form = Open();
  EXPECT_EQ(form.TabSet201->TabOptions().TabHeight(), 26);
  EXPECT_FALSE(form.ListPanel->Visible());
  EXPECT_TRUE(form.InfoPanel->Visible());
  EXPECT_EQ(form.BinaryView201->Font().Size(), 11);
  EXPECT_EQ(form.TextView201->Font().Name(), form.BinaryView201->Font().Name());
  EXPECT_EQ(form.ImageView201->ViewOptions().LoupeScalingRate(), 4.0);
  EXPECT_EQ(form.Thumbnailer().BackgroundColor, 0xF0FBFF);
  EXPECT_EQ(form.Grid101->Color(), clWindow);
  EXPECT_FALSE(fs::exists(FFile)) << "loading writes nothing";

  SaveSettings(form);
  const TIniFile saved = Saved();
  const std::vector<String> sections = {u"Language", u"MainForm",   u"ListPanel",  u"InfoPanel",
                                        u"TabSet",   u"Thumbnailer", u"Grid",      u"BinaryView",
                                        u"TextView", u"BinaryView/TextView",       u"ImageView"};
  EXPECT_EQ(saved.Sections(), sections);
  EXPECT_EQ(saved.ReadString(u"TabSet", u"TabHeight", u""), u"26");
  // A rate of 4.0 is written as "4", with no fraction.
  EXPECT_EQ(saved.ReadString(u"ImageView", u"LoupeScalingRate", u""), u"4");
  // The window background as it is now, measured here, not the colour's name.
  EXPECT_EQ(saved.ReadString(u"Grid", u"Color", u""), IniColorToText(static_cast<TColor>(GetSysColor(COLOR_WINDOW))));
  const std::vector<uint8_t> bytes = ReadBytes(FFile);
  ASSERT_GE(bytes.size(), 2u);
  // The file starts with the UTF-16 little-endian byte-order mark FF FE.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
}

// A file saved once, then loaded and saved again by a new window, gives the same bytes, and a
// section the program does not know survives both saves.
TEST_F(IniBindTest, AFileTheProgramWroteSavesBackByteIdentical) {
  WriteSettings({{u"Own", u"Key", u"kept"},
                 {u"Thumbnailer", u"ThumbBackgroundColor", u"clCream"},
                 {u"ImageView", u"CustomRate", u"1.5"},
                 {u"InfoPanel", u"Panel301.Width", u"180"}});
  SaveSettings(Open());
  const std::vector<uint8_t> first = ReadBytes(FFile);
  SaveSettings(Open());
  EXPECT_EQ(ReadBytes(FFile), first);
  EXPECT_EQ(SavedValue(u"Own", u"Key"), u"kept");
}

namespace {

// Colours set on the strip beforehand show whether the loader touched them.
void PaintTabsOver(TTabOptions& tabs) {
  // Sets all nine colours through member function pointers to one marker colour, so any colour the
  // loader leaves alone still shows the marker.
  for (void (TTabOptions::*set)(TColor) :
       {&TTabOptions::SetBarStartColor, &TTabOptions::SetBarEndColor, &TTabOptions::SetActiveStartColor,
        &TTabOptions::SetActiveEndColor, &TTabOptions::SetInactiveStartColor, &TTabOptions::SetInactiveEndColor,
        &TTabOptions::SetHotStartColor, &TTabOptions::SetHotEndColor, &TTabOptions::SetBorderColor})
    (tabs.*set)(0x010203);
}

// In the same order as PaintTabsOver's list, so the two vectors can be compared element by
// element.
std::vector<TColor> TabColors(const TTabOptions& tabs) {
  return {tabs.BarStartColor(),      tabs.BarEndColor(),      tabs.ActiveStartColor(),
          tabs.ActiveEndColor(),     tabs.InactiveStartColor(), tabs.InactiveEndColor(),
          tabs.HotStartColor(),      tabs.HotEndColor(),      tabs.BorderColor()};
}

}  // namespace

TEST_F(IniBindTest, TabColoursComeFromTheTabStripWithoutASection) {
  TTabOptions expected;
  // The reference: the tab strip's own default colours for the present visual style and Windows
  // major version.
  expected.AdjustDefaultColors(VisualStylesEnabled(), GetWindowsVersion().Major);
  WriteSettings({{u"Grid", u"Color", u"clRed"}});
  TMainForm& form = Open();
  PaintTabsOver(form.TabSet201->TabOptions());
  // The file has a Grid section but no TabSet section, so the colours come back as the strip's
  // defaults, not the marker.
  LoadSettings(form);
  EXPECT_EQ(TabColors(form.TabSet201->TabOptions()), TabColors(expected));

  // Added to the file from before, which now has a TabSet section holding only TabWidth.
  WriteSettings({{u"TabSet", u"TabWidth", u"120"}});
  PaintTabsOver(form.TabSet201->TabOptions());
  LoadSettings(form);
  const TTabOptions& tabs = form.TabSet201->TabOptions();
  EXPECT_EQ(tabs.TabWidth(), 120);
  EXPECT_EQ(tabs.TabHeight(), 26);
  // With a TabSet section present, the nine colours take these fixed values instead of the strip's
  // defaults, and a height that was not written stays 26.
  const std::vector<TColor> fixed = {0xB0B0B0, 0xC0C0C0, 0xECECEC, 0xCECECE, 0xCECECE,
                                     0xB0B0B0, 0xE2E2E2, 0xC4C4C4, 0x969696};
  EXPECT_EQ(TabColors(tabs), fixed);
}

TEST_F(IniBindTest, ColourByNameOrNumberIsWrittenAsNumber) {
  // Both spellings must load as the same colour and be saved back in the $00 hexadecimal form.
  for (const char16_t* text : {u"clCream", u"$00F0FBFF"}) {
    WriteSettings({{u"Thumbnailer", u"ThumbBackgroundColor", text}});
    TMainForm& form = Open();
    EXPECT_EQ(form.ThumbBackgroundColor(), 0xF0FBFF);
    EXPECT_EQ(form.Thumbnailer().BackgroundColor, 0xF0FBFF);
    SaveSettings(form);
    EXPECT_EQ(SavedValue(u"Thumbnailer", u"ThumbBackgroundColor"), u"$00F0FBFF");
  }
}

// One bad value per key, many sections at once: each bad key ends at the value expected below, and
// the one good key, TabWidth 120, still loads.
TEST_F(IniBindTest, BadValuesTakeTheDefaultAndTheRestStillLoads) {
  WriteSettings({{u"MainForm", u"WindowState", u"7"},
                 {u"Grid", u"Color", u"reddish"},
                 {u"Grid", u"FontColor", u"$7F000000"},
                 {u"Grid", u"SelectedColorAlphaBlendValue", u"300"},
                 {u"BinaryView", u"ByteGroup", u"9"},
                 {u"TextView", u"ColumnCount", u"0"},
                 {u"ImageView", u"ScalingType", u"5"},
                 {u"ImageView", u"LoupeWidth", u"100000"},
                 {u"ImageView", u"CustomRate", u"99"},
                 {u"ImageView", u"LoupeScalingRate", u"1000"},
                 {u"TabSet", u"TabWidth", u"120"},
                 {u"TabSet", u"TabHeight", u"32767"},
                 {u"ListPanel", u"Visible", u"0x1"},
                 {u"InfoPanel", u"Visible", u"yes"}});
  TMainForm& form = Open();
  EXPECT_EQ(form.WindowState(), wsNormal);
  EXPECT_EQ(form.Grid101->Color(), clWindow);
  EXPECT_EQ(form.Grid101->Font().Color(), clWindowText);
  EXPECT_EQ(form.Grid101->ViewOptions().SelectedColorAlphaBlendValue(), 255);
  EXPECT_EQ(form.BinaryView201->ViewOptions().ByteGroup(), qbg4Byte);
  EXPECT_EQ(form.TextView201->ViewOptions().ColumnCount(), 80);
  EXPECT_EQ(form.ImageView201->ViewOptions().ScalingType(), qstToNone);
  EXPECT_EQ(form.ImageView201->ViewOptions().LoupeWidth(), 100);
  EXPECT_EQ(form.ImageView201->ViewOptions().CustomRate(), 1.0);
  EXPECT_EQ(form.ImageView201->ViewOptions().LoupeScalingRate(), 4.0);
  EXPECT_EQ(form.TabSet201->TabOptions().TabWidth(), 120);
  EXPECT_EQ(form.TabSet201->TabOptions().TabHeight(), 26);
  // "0x1" shows the list panel, which is hidden by default, and its splitter is shown with it; the
  // info panel and its spacer stay shown after "yes".
  EXPECT_TRUE(form.ListPanel->Visible());
  EXPECT_TRUE(form.Splitter001->Visible());
  EXPECT_TRUE(form.InfoPanel->Visible());
  EXPECT_TRUE(form.Spacer001->Visible());
}

// Saved widths come back, and the fields lie left to right as panel, splitter, panel, splitter.
TEST_F(IniBindTest, InfoFieldsLieInOrder) {
  WriteSettings({{u"InfoPanel", u"Panel301.Width", u"180"}, {u"InfoPanel", u"Panel302.Width", u"220"}});
  TMainForm& form = Open();
  EXPECT_EQ(form.Panel301->Width(), 180);
  EXPECT_EQ(form.Panel302->Width(), 220);
  EXPECT_LT(form.Panel301->Left(), form.Splitter301->Left());
  EXPECT_LT(form.Splitter301->Left(), form.Panel302->Left());
  EXPECT_LT(form.Panel302->Left(), form.Splitter302->Left());
}

TEST_F(IniBindTest, FloatsFollowTheDecimalSeparator) {
  WriteSettings({{u"ImageView", u"CustomRate", u"1.5"}});
  EXPECT_EQ(Open().ImageView201->ViewOptions().CustomRate(), 1.5);
  // Saving after the switch writes the rate with a comma.
  SetSettingsDecimalSeparator(u',');
  SaveSettings(*FForm);
  EXPECT_EQ(SavedValue(u"ImageView", u"CustomRate"), u"1,5");
  Free();  // before the file is written: a closing window may save
  WriteSettings({{u"ImageView", u"CustomRate", u"1.5"}});
  // With the comma separator in force, "1.5" cannot be read and the rate takes 1.0.
  EXPECT_EQ(Open().ImageView201->ViewOptions().CustomRate(), 1.0);
}

// The saved state is "0", neither the minimised state at saving nor the maximised state before it.
TEST_F(IniBindTest, MinimisedAtClosingStoresNormal) {
  TMainForm& form = Open();
  form.SetWindowState(wsMaximized);
  Pump();
  form.SetWindowState(wsMinimized);
  Pump();
  ASSERT_EQ(form.WindowState(), wsMinimized);
  SaveSettings(form);
  EXPECT_EQ(SavedValue(u"MainForm", u"WindowState"), u"0");
}

// Full screen hides the list panel, yet the saved bounds, state and panel visibility are those
// from just before full screen was entered.
TEST_F(IniBindTest, FullScreenStoresWhatWasBeforeIt) {
  TMainForm& form = Open();
  form.SetBounds(60, 70, 640, 400);
  form.Splitter001->Show();
  form.ListPanel->Show();
  Pump();
  form.ActViewToggleShowInFullScreenExecute();
  Pump();
  ASSERT_TRUE(form.FullScreen());
  ASSERT_FALSE(form.ListPanel->Visible());
  SaveSettings(form);
  const TIniFile saved = Saved();
  EXPECT_EQ(saved.ReadString(u"MainForm", u"Left", u""), u"60");
  EXPECT_EQ(saved.ReadString(u"MainForm", u"Top", u""), u"70");
  EXPECT_EQ(saved.ReadString(u"MainForm", u"Width", u""), u"640");
  EXPECT_EQ(saved.ReadString(u"MainForm", u"Height", u""), u"400");
  EXPECT_EQ(saved.ReadString(u"MainForm", u"WindowState", u""), u"0");
  EXPECT_EQ(saved.ReadString(u"ListPanel", u"Visible", u""), u"1");
  EXPECT_EQ(saved.ReadString(u"InfoPanel", u"Visible", u""), u"1");
  // Full screen is switched off again before TearDown frees the window.
  form.ActViewToggleShowInFullScreenExecute();
  Pump();
}

// The thumbnailer holds a size of at most 320, while the window keeps and saves the 1000 read from
// the file.
TEST_F(IniBindTest, ThumbnailSizeIsLimitedByTheThumbnailerOnly) {
  WriteSettings({{u"Thumbnailer", u"ThumbThumbnailSize", u"1000"}});
  TMainForm& form = Open();
  EXPECT_EQ(form.Thumbnailer().Size(), 320);
  EXPECT_EQ(form.ThumbThumbnailSize(), 1000);
  SaveSettings(form);
  EXPECT_EQ(SavedValue(u"Thumbnailer", u"ThumbThumbnailSize"), u"1000");
}

TEST_F(IniBindTest, EditorParamsByContentKind) {
  // The key name is spelled as the program reads it.
  WriteSettings({{u"ExternalProgram", u"TextEdtiorPath", u"C:\\ed.exe"},
                 {u"ExternalProgram", u"ImageEditorPath", u"C:\\paint.exe"},
                 {u"ExternalProgram", u"ImageEditorOption", u"/p $F"},
                 {u"ExternalProgram", u"ImageEditorOpenByDrop", u"1"}});
  const TQdEditorParams filled{u"keep", u"keep too", true};
  TQdEditorParams params = filled;
  // Kind -1 leaves the path and option as they were passed in, and OpenByDrop stays true.
  GetEditorParams(-1, params);
  EXPECT_EQ(params.Path, filled.Path);
  EXPECT_EQ(params.Option, filled.Option);
  EXPECT_TRUE(params.OpenByDrop);

  GetEditorParams(13, params);
  EXPECT_EQ(params.Path, u"C:\\ed.exe");
  // Kind 13 reads the text editor's path; with no option key in the file the option is empty and
  // OpenByDrop false.
  EXPECT_EQ(params.Option, u"") << "a launch gets no \"$F\" of its own";
  EXPECT_FALSE(params.OpenByDrop);

  GetEditorParams(105, params);
  EXPECT_EQ(params.Path, u"C:\\paint.exe");
  EXPECT_EQ(params.Option, u"/p $F");
  EXPECT_TRUE(params.OpenByDrop);

  // An open option dialog's boxes win over the file.
  SetEditorParamsProvider([](int kind) { return TQdEditorParams{kind == 1 ? u"edited" : u"other", u"$F", false}; });
  GetEditorParams(13, params);
  EXPECT_EQ(params.Path, u"edited");
}

TEST_F(IniBindTest, DialogRoutinesKeepOtherKeys) {
  WriteSettings({{u"MainForm", u"Left", u"5"}});
  TOptionFormSettings option;
  option.Left = 30;
  option.Top = 40;
  // The file has no OptionForm section, so the position given beforehand stays, not MainForm's
  // Left of 5, and the first editor's option defaults to "$F".
  LoadOptionFormSettings(option);
  EXPECT_EQ(option.Left, 30);
  EXPECT_EQ(option.Editors[0].Option, u"$F");
  option.ActivePageIndex = 3;
  SaveOptionFormSettings(option);
  SaveConfigShortcutFormSettings(11, 12);
  int left = 0, top = 0;
  LoadConfigShortcutFormSettings(left, top);
  EXPECT_EQ(left, 11);
  EXPECT_EQ(top, 12);
  SaveConfigCustomRateFormSettings(13, 14);
  LoadConfigCustomRateFormSettings(left, top);
  EXPECT_EQ(left, 13);
  // Each dialog's routine writes only its own keys: the option page index and both dialog
  // positions are saved while MainForm's Left from the file is kept.
  EXPECT_EQ(SavedValue(u"OptionForm", u"ActivePageIndex"), u"3");
  EXPECT_EQ(SavedValue(u"MainForm", u"Left"), u"5");
}
