/*
 * Tests the settings table that moves the main window's options, the option dialog and dialog
 * positions between structs and a TIniFile. ReadMainSettings fills a TMainSettings in place: a
 * missing or rejected key takes its default, but the window geometry keeps what the caller passed
 * in. WriteMainSettings writes every key in a fixed section order. Floats use a decimal separator
 * chosen by the caller. The option dialog and dialog places can be written against the values that
 * were shown after a failed read, so that only what the user changed reaches the file.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/formats/IniValues.h"
#include "app/formats/SettingsTable.h"

namespace {

// The eleven sections, in the order a first save must create them.
const char16_t* const kSections[] = {u"Language", u"MainForm",   u"ListPanel",  u"InfoPanel",
                                     u"TabSet",   u"Thumbnailer", u"Grid",      u"BinaryView",
                                     u"TextView", u"BinaryView/TextView",       u"ImageView"};

// Builds an in-memory INI from section, key and value triples, written in the order given.
TIniFile FileWith(std::initializer_list<std::array<const char16_t*, 3>> entries) {
  TIniFile ini;
  for (const auto& e : entries) ini.WriteString(e[0], e[1], e[2]);
  return ini;
}

// Starts from a default-constructed TMainSettings, so every key absent from ini shows its default.
TMainSettings Read(const TIniFile& ini, char16_t sep = u'.') {
  TMainSettings values;
  ReadMainSettings(ini, values, sep);
  return values;
}

}  // namespace

// Fields are preset to non-default numbers so the test can tell which ones an empty file keeps and
// which it replaces.
TEST(SettingsTable, NoFileGivesTheDefaultsAndTheCurrentValues) {
  TMainSettings values;
  values.Left = 11;
  values.Top = 22;
  values.Width = 333;
  values.Height = 444;
  values.WindowState = 2;
  values.ListPanelWidth = 180;
  values.TabHeight = 24;  // the option object's own
  values.BarStartColor = 0x123456;
  ReadMainSettings(TIniFile(), values, u'.');
  EXPECT_EQ(values.Left, 11);
  EXPECT_EQ(values.Top, 22);
  EXPECT_EQ(values.Width, 333);
  EXPECT_EQ(values.Height, 444);
  EXPECT_EQ(values.WindowState, 2);
  EXPECT_EQ(values.ListPanelWidth, 180);
  // TabHeight was 24 and comes back as 26: unlike the window geometry, it takes the table's
  // default.
  EXPECT_EQ(values.TabHeight, 26);
  EXPECT_EQ(values.BarStartColor, 0x123456) << "tab colours are left to the tab strip without a section";
  EXPECT_FALSE(values.ListPanelVisible);
  EXPECT_TRUE(values.InfoPanelVisible);
  EXPECT_EQ(values.ThumbBackgroundColor, clCream);
  EXPECT_EQ(values.ThumbFrameColor, 0x0B86B8);
  EXPECT_EQ(values.GridColor, clWindow);
  EXPECT_EQ(values.GridFontColor, clWindowText);
  EXPECT_EQ(values.FontName, u"ＭＳ ゴシック");
  EXPECT_EQ(values.FontSize, 11);
  EXPECT_EQ(values.SpecialCharColor, clBtnShadow);
  EXPECT_EQ(values.LoupeFrameColor, clLime);
  EXPECT_EQ(values.CustomRate, 1.0);
  EXPECT_EQ(values.LoupeScalingRate, 4.0);
  EXPECT_TRUE(values.ShowTabChar);
  EXPECT_TRUE(values.LoupeShowFrame);
}

TEST(SettingsTable, FirstSaveWritesTheElevenSectionsInOrder) {
  TIniFile ini;
  // Reading an empty file gives all defaults, so this save writes every key the table has.
  WriteMainSettings(ini, Read(TIniFile()), u'.');
  EXPECT_EQ(ini.Sections(), std::vector<String>(std::begin(kSections), std::end(kSections)));
  EXPECT_EQ(ini.ReadString(u"TabSet", u"TabHeight", u""), u"26");
  EXPECT_EQ(ini.ReadString(u"ImageView", u"LoupeScalingRate", u""), u"4");
  EXPECT_EQ(ini.ReadString(u"ImageView", u"CustomRate", u""), u"1");
  // A system colour goes out as what it is now, not as its name.
  EXPECT_EQ(ini.ReadString(u"Grid", u"Color", u""), IniColorToText(ColorToRGB(clWindow)));
  // Colours are written as text starting with "$", as in the numeric form of the colour test
  // below.
  EXPECT_EQ(ini.ReadString(u"Grid", u"Color", u"").substr(0, 1), u"$");
  // The TabSet section receives exactly twelve keys.
  EXPECT_EQ(ini.Keys(u"TabSet").size(), 12u);
}

// All nine tab colours are preset to 0x010203. Once a TabSet section exists, even holding only
// TabWidth, each colour is replaced by the fixed value at the same position in expected. This
// contrasts with the empty-file test, which leaves them alone.
TEST(SettingsTable, TabSetSectionWithOnlyWidthTakesTheFixedColours) {
  TMainSettings values;
  for (TColor* c : {&values.BarStartColor, &values.BarEndColor, &values.ActiveStartColor, &values.ActiveEndColor,
                    &values.InactiveStartColor, &values.InactiveEndColor, &values.HotStartColor,
                    &values.HotEndColor, &values.TabBorderColor})
    *c = 0x010203;
  ReadMainSettings(FileWith({{u"TabSet", u"TabWidth", u"120"}}), values, u'.');
  EXPECT_EQ(values.TabWidth, 120);
  EXPECT_EQ(values.TabHeight, 26);
  const TColor expected[] = {0xB0B0B0, 0xC0C0C0, 0xECECEC, 0xCECECE, 0xCECECE,
                             0xB0B0B0, 0xE2E2E2, 0xC4C4C4, 0x969696};
  const TColor read[] = {values.BarStartColor,      values.BarEndColor,      values.ActiveStartColor,
                         values.ActiveEndColor,     values.InactiveStartColor, values.InactiveEndColor,
                         values.HotStartColor,      values.HotEndColor,      values.TabBorderColor};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(read[i], expected[i]) << i;
}

TEST(SettingsTable, ColourNameAndNumberAreTheSameAndWrittenAsNumber) {
  // A colour name matches regardless of case, and "$" and "0x" hex both parse. All four texts give
  // 0xF0FBFF, and each is written back in the single "$" form with eight hex digits.
  for (const char16_t* text : {u"clCream", u"CLCREAM", u"$00F0FBFF", u"0x00f0fbff"}) {
    const TMainSettings values = Read(FileWith({{u"Thumbnailer", u"ThumbBackgroundColor", text}}));
    EXPECT_EQ(values.ThumbBackgroundColor, 0xF0FBFF) << ToUtf8(text);
    TIniFile out;
    WriteMainSettings(out, values, u'.');
    EXPECT_EQ(out.ReadString(u"Thumbnailer", u"ThumbBackgroundColor", u""), u"$00F0FBFF");
  }
}

// Each bad value takes its key's default while a good key beside it still loads.
TEST(SettingsTable, ValuesOutOfRangeTakeTheDefault) {
  // Each case puts one bad text under one key. Among them are the empty text, a colour above the
  // accepted range, sizes of zero or past 4096, and rates of zero, negative or too large.
  struct Case {
    const char16_t* Section;
    const char16_t* Key;
    const char16_t* Text;
  } cases[] = {
      {u"Thumbnailer", u"ThumbBackgroundColor", u"cream"},
      {u"Thumbnailer", u"ThumbBackgroundColor", u"$7F000000"},
      {u"Thumbnailer", u"ThumbBackgroundColor", u""},
      {u"MainForm", u"WindowState", u"3"},
      {u"MainForm", u"WindowState", u"-1"},
      {u"MainForm", u"Width", u"0"},
      {u"MainForm", u"Height", u"-5"},
      {u"ListPanel", u"Width", u"0"},
      {u"InfoPanel", u"Panel301.Width", u"0"},
      {u"TabSet", u"TabHeight", u"-26"},
      {u"TabSet", u"TabHeight", u"32767"},
      {u"TabSet", u"TabWidth", u"4097"},
      {u"Thumbnailer", u"ThumbThumbnailSize", u"0"},
      {u"Thumbnailer", u"FrameWidth", u"0"},
      {u"Grid", u"SelectedColorAlphaBlendValue", u"256"},
      {u"Grid", u"SelectedColorAlphaBlendValue", u"-1"},
      {u"BinaryView", u"ByteGroup", u"5"},
      {u"BinaryView", u"LineHeight", u"0"},
      {u"TextView", u"ColumnCount", u"0"},
      {u"BinaryView/TextView", u"FontSize", u"0"},
      {u"ImageView", u"ScalingType", u"-1"},
      {u"ImageView", u"ScalingType", u"5"},
      {u"ImageView", u"LoupeWidth", u"401"},
      {u"ImageView", u"LoupeHeight", u"100000"},
      {u"ImageView", u"CustomRate", u"8.5"},
      {u"ImageView", u"CustomRate", u"0"},
      {u"ImageView", u"CustomRate", u"-1"},
      {u"ImageView", u"LoupeScalingRate", u"21"},
      {u"ImageView", u"LoupeScalingRate", u"1E300"},
  };
  // The current window geometry differs from the defaults, so the test would notice if a bad value
  // replaced it with a default instead of the kept value.
  TMainSettings current;
  current.Width = 640;
  current.Height = 480;
  current.WindowState = 2;
  current.ListPanelWidth = 200;
  // expected is what an empty file gives from the same starting values, which is each key's
  // fallback.
  TMainSettings expected = current;
  ReadMainSettings(TIniFile(), expected, u'.');
  for (const Case& c : cases) {
    // A good Grid colour sits beside the bad key, showing that one rejected value does not abandon
    // the rest of the read.
    TIniFile ini = FileWith({{c.Section, c.Key, c.Text}, {u"Grid", u"SelectedColor", u"$00112233"}});
    TMainSettings values = current;
    ReadMainSettings(ini, values, u'.');
    TIniFile got, want;
    // Both results are compared as written text, so each key's type does not matter. The fallbacks
    // "?" and "!" differ, so a key missing from either side also fails.
    WriteMainSettings(got, values, u'.');
    WriteMainSettings(want, expected, u'.');
    EXPECT_EQ(got.ReadString(c.Section, c.Key, u"?"), want.ReadString(c.Section, c.Key, u"!"))
        << ToUtf8(c.Key) << "=" << ToUtf8(c.Text);
    EXPECT_EQ(values.GridSelectedColor, 0x112233) << ToUtf8(c.Key) << "=" << ToUtf8(c.Text);
  }
}

TEST(SettingsTable, ValuesAtTheLimitsAreKept) {
  // Each value sits exactly on an accepted limit: for example, 4096 for both tab sizes, which is
  // one below the rejected 4097.
  const TMainSettings values = Read(FileWith({{u"MainForm", u"WindowState", u"1"},
                                              {u"Grid", u"SelectedColorAlphaBlendValue", u"0"},
                                              {u"BinaryView", u"ByteGroup", u"4"},
                                              {u"ImageView", u"ScalingType", u"4"},
                                              {u"ImageView", u"LoupeWidth", u"400"},
                                              {u"ImageView", u"CustomRate", u"8"},
                                              {u"ImageView", u"LoupeScalingRate", u"0.5"},
                                              {u"Thumbnailer", u"ThumbThumbnailSize", u"1000"},
                                              {u"Thumbnailer", u"ThumbIconSize", u"17"},
                                              {u"TabSet", u"TabWidth", u"4096"},
                                              {u"TabSet", u"TabHeight", u"4096"}}));
  EXPECT_EQ(values.TabWidth, 4096);
  EXPECT_EQ(values.TabHeight, 4096);
  EXPECT_EQ(values.WindowState, 1);
  EXPECT_EQ(values.GridSelectedColorAlphaBlendValue, 0);
  EXPECT_EQ(values.ByteGroup, 4);
  EXPECT_EQ(values.ScalingType, 4);
  EXPECT_EQ(values.LoupeWidth, 400);
  EXPECT_EQ(values.CustomRate, 8.0);
  EXPECT_EQ(values.LoupeScalingRate, 0.5) << "the option object raises it, not the file";
  // The thumbnailer limits these itself; the file keeps what the user wrote.
  EXPECT_EQ(values.ThumbThumbnailSize, 1000);
  EXPECT_EQ(values.ThumbIconSize, 17);
  TIniFile out;
  WriteMainSettings(out, values, u'.');
  // The oversized thumbnail size also goes back to the file as written.
  EXPECT_EQ(out.ReadString(u"Thumbnailer", u"ThumbThumbnailSize", u""), u"1000");
}

TEST(SettingsTable, BooleansReadAsIntegers) {
  // Visible is parsed as an integer. "0x1" is accepted as true, while "yes" is not an integer and
  // falls back to the key's default: false for the list panel and true for the info panel.
  EXPECT_TRUE(Read(FileWith({{u"ListPanel", u"Visible", u"0x1"}})).ListPanelVisible);
  EXPECT_FALSE(Read(FileWith({{u"ListPanel", u"Visible", u"yes"}})).ListPanelVisible);
  EXPECT_TRUE(Read(FileWith({{u"InfoPanel", u"Visible", u"yes"}})).InfoPanelVisible);
  EXPECT_FALSE(Read(FileWith({{u"InfoPanel", u"Visible", u"0"}})).InfoPanelVisible);
}

TEST(SettingsTable, FloatsUseTheGivenSeparator) {
  EXPECT_EQ(Read(FileWith({{u"ImageView", u"CustomRate", u"1.5"}}), u'.').CustomRate, 1.5);
  // With ',' as the separator, "1.5" does not parse and CustomRate stays at its default of 1.0.
  EXPECT_EQ(Read(FileWith({{u"ImageView", u"CustomRate", u"1.5"}}), u',').CustomRate, 1.0);
  EXPECT_EQ(Read(FileWith({{u"ImageView", u"CustomRate", u"1,5"}}), u',').CustomRate, 1.5);
  TMainSettings values;
  values.CustomRate = 1.5;
  TIniFile out;
  WriteMainSettings(out, values, u',');
  // Writing uses the same separator, so 1.5 goes out as "1,5".
  EXPECT_EQ(out.ReadString(u"ImageView", u"CustomRate", u""), u"1,5");
}

TEST(SettingsTable, SaveOfWhatWasWrittenIsByteIdentical) {
  // A hand-written file with names, other sections and keys of other routines.
  TIniFile hand = FileWith({{u"ExternalProgram", u"TextEdtiorPath", u"C:\\ed.exe"},
                            {u"Thumbnailer", u"ThumbBackgroundColor", u"clCream"},
                            {u"ImageView", u"CustomRate", u"0.1"},
                            {u"Grid", u"Color", u"clWindow"},
                            {u"Own", u"Key", u"kept"}});
  TMainSettings values = Read(hand);
  // LangFileName is set by hand because a read does not take it, so both saves carry the same
  // value.
  values.LangFileName = u"C:\\Lang\\Japanese.ini";
  WriteMainSettings(hand, values, u'.');
  const std::vector<uint8_t> first = hand.ToBytes();

  const TIniFile reread = TIniFile::FromBytes(first.data(), first.size());
  // The second save starts from the reread file and a fresh TMainSettings. Matching bytes mean the
  // first save already wrote every value in its final form and left the foreign keys intact.
  TIniFile again = reread;
  TMainSettings other;
  other.LangFileName = values.LangFileName;
  ReadMainSettings(reread, other, u'.');
  WriteMainSettings(again, other, u'.');
  EXPECT_EQ(again.ToBytes(), first);
  EXPECT_EQ(again.ReadString(u"Own", u"Key", u""), u"kept");
}

TEST(SettingsTable, EveryKeyOnceAndLanguageNotRead) {
  std::vector<std::pair<String, String>> seen;
  // Compares each section and key pair with all earlier ones, so any repeat fails and is named.
  for (const TSettingKey& key : MainSettingsTable()) {
    const std::pair<String, String> id{key.Section, key.Key};
    for (const auto& other : seen) EXPECT_FALSE(other == id) << ToUtf8(id.first) << "/" << ToUtf8(id.second);
    seen.push_back(id);
  }
  TMainSettings values;
  values.LangFileName = u"mine";
  // The file holds a different language file, but the read keeps the caller's value.
  ReadMainSettings(FileWith({{u"Language", u"LangFileName", u"theirs"}}), values, u'.');
  EXPECT_EQ(values.LangFileName, u"mine");
}

TEST(SettingsTable, EditorKinds) {
  // Each range is probed at its edges: 0 gives 0, 10 to 16 give 1, 100 to 110 give 2, and every
  // other code gives -1.
  const std::pair<int, int> cases[] = {{-1, -1}, {0, 0},   {1, -1},   {9, -1},  {10, 1}, {13, 1},
                                       {16, 1},  {17, -1}, {99, -1}, {100, 2}, {105, 2}, {110, 2}, {111, -1}};
  for (auto [code, kind] : cases) EXPECT_EQ(EditorKindIndex(code), kind) << code;
}

TEST(SettingsTable, ExternalProgramsAtLaunchAndInTheDialog) {
  const TIniFile none;
  // With no file, the editor parameters are empty and not opened by drop.
  const TQdEditorParams launch = ReadEditorParams(none, 1);
  EXPECT_EQ(launch.Path, u"");
  EXPECT_EQ(launch.Option, u"");
  EXPECT_FALSE(launch.OpenByDrop);

  TOptionFormSettings dialog;
  dialog.Left = 70;
  dialog.Top = 80;
  // The dialog read keeps the caller's Left and Top, sets page 0, and gives each editor the option
  // "$F".
  ReadOptionFormSettings(none, dialog);
  EXPECT_EQ(dialog.Left, 70);
  EXPECT_EQ(dialog.Top, 80);
  EXPECT_EQ(dialog.ActivePageIndex, 0);
  for (const TQdEditorParams& e : dialog.Editors) EXPECT_EQ(e.Option, u"$F");

  dialog.ActivePageIndex = 4;
  dialog.Editors[1] = {u"C:\\ed.exe", u"$F /l$L", true};
  dialog.Editors[2] = {u"C:\\paint.exe", u"", false};
  TIniFile file;
  WriteOptionFormSettings(file, dialog);
  EXPECT_EQ(file.ReadString(u"ExternalProgram", u"TextEdtiorPath", u""), u"C:\\ed.exe");
  // The TextEdtiorPath key is used exactly as spelled, and true is written as "1".
  EXPECT_EQ(file.ReadString(u"ExternalProgram", u"TextEditorOpenByDrop", u""), u"1");
  const TQdEditorParams text = ReadEditorParams(file, 1);
  EXPECT_EQ(text.Path, u"C:\\ed.exe");
  EXPECT_EQ(text.Option, u"$F /l$L");
  EXPECT_TRUE(text.OpenByDrop);
  EXPECT_EQ(ReadEditorParams(file, 2).Option, u"") << "an empty option stays empty";

  TOptionFormSettings back;
  ReadOptionFormSettings(file, back);
  EXPECT_EQ(back.ActivePageIndex, 4);
  EXPECT_EQ(back.Left, 70);
  // Page 5 is refused on read and becomes page 0.
  file.WriteString(u"OptionForm", u"ActivePageIndex", u"5");
  ReadOptionFormSettings(file, back);
  EXPECT_EQ(back.ActivePageIndex, 0);
}

TEST(SettingsTable, DialogPositions) {
  TIniFile file;
  // Positions are stored under a section named after the form; a negative Left survives the round
  // trip.
  WriteFormPosition(file, u"ConfigShortcutForm", -20, 300);
  int left = 1, top = 2;
  ReadFormPosition(file, u"ConfigShortcutForm", left, top);
  EXPECT_EQ(left, -20);
  EXPECT_EQ(top, 300);
  left = 5;
  top = 6;
  // A form with no section in the file leaves both ints as they were.
  ReadFormPosition(file, u"ConfigCustomRateForm", left, top);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(top, 6);
}

// After a read that failed the dialog showed defaults: its save writes only what the
// user changed from them, and every value the file holds otherwise stays.
TEST(SettingsTable, ASaveAfterAFailedReadWritesOnlyWhatTheUserChanged) {
  const TIniFile stored = FileWith({{u"ExternalProgram", u"BinaryEditorPath", u"C:\\Tools\\hex.exe"},
                                    {u"ExternalProgram", u"TextEdtiorPath", u"C:\\windows\\notepad.exe"},
                                    {u"ExternalProgram", u"TextEdtiorOption", u"$F /L$L"},
                                    {u"ExternalProgram", u"TextEditorOpenByDrop", u"1"},
                                    {u"OptionForm", u"Left", u"300"},
                                    {u"OptionForm", u"Top", u"200"},
                                    {u"OptionForm", u"ActivePageIndex", u"4"}});
  // shown is what the dialog displayed after the failed read: the defaults plus the place 48, 10.
  TOptionFormSettings shown;
  shown.Left = 48;
  shown.Top = 10;
  ReadOptionFormSettings(TIniFile(), shown);

  struct TCase {
    const char* Name;
    void (*Change)(TOptionFormSettings&);
    std::vector<std::array<const char16_t*, 3>> Written;  // section, key, value
  };
  // Each case lists the only keys its save may add. In "moved", Left is written too although only
  // Top changed, so a place goes out as a pair.
  const TCase cases[] = {
      {"no change", [](TOptionFormSettings&) {}, {}},
      {"image program", [](TOptionFormSettings& s) { s.Editors[2].Path = u"C:\\paint.exe"; },
       {{u"ExternalProgram", u"ImageEditorPath", u"C:\\paint.exe"}}},
      {"text option and drop", [](TOptionFormSettings& s) {
         s.Editors[1].Option = u"$F";  // what was shown: not a change
         // The binary editor is Editors[0], as the written BinaryEditorOpenByDrop key shows.
         s.Editors[0].OpenByDrop = true;
       },
       {{u"ExternalProgram", u"BinaryEditorOpenByDrop", u"1"}}},
      {"page", [](TOptionFormSettings& s) { s.ActivePageIndex = 2; }, {{u"OptionForm", u"ActivePageIndex", u"2"}}},
      {"moved", [](TOptionFormSettings& s) { s.Top = 20; },
       {{u"OptionForm", u"Left", u"48"}, {u"OptionForm", u"Top", u"20"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOptionFormSettings now = shown;
    c.Change(now);
    TIniFile file = stored;
    // With &shown passed, only fields that differ from shown are written, and every other stored
    // key stays byte-identical.
    WriteOptionFormSettings(file, now, &shown);
    TIniFile expected = stored;
    for (const auto& w : c.Written) expected.WriteString(w[0], w[1], w[2]);
    EXPECT_EQ(file.ToBytes(), expected.ToBytes());
  }

  // Without what was shown every value is the user's.
  TIniFile file = stored;
  // Without shown, every field is taken as the user's: the stored path is overwritten with the
  // empty default, and the page with 0.
  WriteOptionFormSettings(file, shown);
  EXPECT_EQ(file.ReadString(u"ExternalProgram", u"TextEdtiorPath", u"x"), u"");
  EXPECT_EQ(file.ReadString(u"OptionForm", u"ActivePageIndex", u"x"), u"0");
}

TEST(SettingsTable, ADialogPlaceShownAfterAFailedReadIsWrittenOnlyWhenMoved) {
  const TIniFile stored = FileWith({{u"ConfigShortcutForm", u"Left", u"130"}, {u"ConfigShortcutForm", u"Top", u"140"}});
  const TFormPlace shown{103, 20};
  TIniFile file = stored;
  // The place equals the one shown, so the stored 130, 140 stays untouched.
  WriteFormPosition(file, u"ConfigShortcutForm", 103, 20, &shown);
  EXPECT_EQ(file.ToBytes(), stored.ToBytes());
  // A move of one pixel counts as a change, and both coordinates are written.
  WriteFormPosition(file, u"ConfigShortcutForm", 103, 21, &shown);
  int left = 0, top = 0;
  ReadFormPosition(file, u"ConfigShortcutForm", left, top);
  EXPECT_EQ(left, 103);
  EXPECT_EQ(top, 21);
}
