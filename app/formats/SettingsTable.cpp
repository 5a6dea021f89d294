/*
 * Maps the main window's settings and the option dialog's stored values to and from an INI file. A
 * constant table of TSettingKey records, built by small helpers that fix each key's kind and
 * bounds, drives both ReadMainSettings and WriteMainSettings. Each record reaches its
 * TMainSettings field, through ReadKey and WriteKey, by the member pointer held in the key's
 * variant. On reading, an integer or float outside its range takes the key's default, or the value
 * the field had on entry when the key has none; writing does no checking. The option dialog's
 * position, page and three external programs go through separate functions that, given what a
 * dialog showed, write only the values changed from it.
 */
#include "app/formats/SettingsTable.h"

#include <array>
#include <limits>
#include <optional>

#include "QdUnits/controls/QdTabLayout.h"
#include "app/formats/IniValues.h"
#include "app/formats/KPLibText.h"

namespace {

using M = TMainSettings;
using K = TSettingKind;

// As a bound, infinity lets every finite value through, so a key built with it has no limit on
// that side.
constexpr double kAny = std::numeric_limits<double>::infinity();
// The smallest positive double as a minimum rejects zero and negatives yet accepts any positive
// rate.
constexpr double kPositive = std::numeric_limits<double>::denorm_min();
// Controls allocate by these, so a stored value may not ask for more.
constexpr double kLoupeSizeMax = 400;
constexpr double kCustomRateMax = 8;
constexpr double kLoupeScalingRateMax = 20;

// Integer keys are range-checked on read, with both bounds open unless given, so only keys such as
// WindowState (0..2) or ByteGroup (0..4) fall back to their default when out of range.
TSettingKey Int(const char16_t* s, const char16_t* k, int M::*f, const char16_t* def, double min = -kAny,
                double max = kAny) {
  return {s, k, K::Integer, f, def, min, max};
}
// A minimum of 1 makes zero or a negative size take the default: a TabWidth of 0 in the file reads
// as 100.
TSettingKey Size(const char16_t* s, const char16_t* k, int M::*f, const char16_t* def, double max = kAny) {
  return Int(s, k, f, def, 1, max);
}
// Booleans and colours get open bounds because ReadKey checks the range only for integers and
// floats.
TSettingKey Bool(const char16_t* s, const char16_t* k, bool M::*f, const char16_t* def) {
  return {s, k, K::Boolean, f, def, -kAny, kAny};
}
TSettingKey Color(const char16_t* s, const char16_t* k, TColor M::*f, const char16_t* def) {
  return {s, k, K::Color, f, def, -kAny, kAny};
}
TSettingKey Float(const char16_t* s, const char16_t* k, double M::*f, const char16_t* def, double min, double max) {
  return {s, k, K::Float, f, def, min, max};
}
// Tab colours are read only when the file has a TabSet section, so without it they keep what the
// caller set before reading; they are still written every time.
TSettingKey TabColor(const char16_t* k, TColor M::*f, const char16_t* def) {
  TSettingKey key = Color(u"TabSet", k, f, def);
  key.OnlyWithSection = true;
  return key;
}

// Section names shared by several keys; kBoth is one section whose name contains the slash.
constexpr const char16_t* kBV = u"BinaryView";
constexpr const char16_t* kTV = u"TextView";
constexpr const char16_t* kBoth = u"BinaryView/TextView";
constexpr const char16_t* kIV = u"ImageView";

// Entries run in read and write order. The first is a text key marked SaveOnly, written with the
// others but skipped by ReadMainSettings. Keys with a null default, such as Left and Top, keep
// whatever the field held on entry when the stored value is out of range.
const std::array kTable = {
    TSettingKey{u"Language", u"LangFileName", K::Text, &M::LangFileName, nullptr, -kAny, kAny, false, true},

    Int(u"MainForm", u"Left", &M::Left, nullptr),
    Int(u"MainForm", u"Top", &M::Top, nullptr),
    Size(u"MainForm", u"Width", &M::Width, nullptr),
    Size(u"MainForm", u"Height", &M::Height, nullptr),
    Int(u"MainForm", u"WindowState", &M::WindowState, nullptr, 0, 2),

    Bool(u"ListPanel", u"Visible", &M::ListPanelVisible, u"0"),
    Size(u"ListPanel", u"Width", &M::ListPanelWidth, nullptr),

    Bool(u"InfoPanel", u"Visible", &M::InfoPanelVisible, u"1"),
    Size(u"InfoPanel", u"Panel301.Width", &M::Panel301Width, u"150"),
    Size(u"InfoPanel", u"Panel302.Width", &M::Panel302Width, u"300"),

    Size(u"TabSet", u"TabWidth", &M::TabWidth, u"100", kMaxTabSize),
    Size(u"TabSet", u"TabHeight", &M::TabHeight, u"26", kMaxTabSize),
    TabColor(u"BarStartColor", &M::BarStartColor, u"$00b0b0b0"),
    TabColor(u"BarEndColor", &M::BarEndColor, u"$00c0c0c0"),
    TabColor(u"ActiveStartColor", &M::ActiveStartColor, u"$00ececec"),
    TabColor(u"ActiveEndColor", &M::ActiveEndColor, u"$00cecece"),
    TabColor(u"InactiveStartColor", &M::InactiveStartColor, u"$00cecece"),
    TabColor(u"InactiveEndColor", &M::InactiveEndColor, u"$00b0b0b0"),
    TabColor(u"HotStartColor", &M::HotStartColor, u"$00e2e2e2"),
    TabColor(u"HotEndColor", &M::HotEndColor, u"$00c4c4c4"),
    TabColor(u"BorderColor", &M::TabBorderColor, u"$00969696"),
    Bool(u"TabSet", u"OpenDroppedFileInNewTab", &M::OpenDroppedFileInNewTab, u"0"),

    Bool(u"Thumbnailer", u"IsThumbnailMode", &M::IsThumbnailMode, u"0"),
    Bool(u"Thumbnailer", u"ThumbShowFrame", &M::ThumbShowFrame, u"0"),
    Size(u"Thumbnailer", u"ThumbThumbnailSize", &M::ThumbThumbnailSize, u"96"),
    Size(u"Thumbnailer", u"ThumbIconSize", &M::ThumbIconSize, u"48"),
    Color(u"Thumbnailer", u"ThumbBackgroundColor", &M::ThumbBackgroundColor, u"clCream"),
    Size(u"Thumbnailer", u"FrameWidth", &M::ThumbFrameWidth, u"2"),
    Color(u"Thumbnailer", u"FrameColor", &M::ThumbFrameColor, u"$000b86b8"),

    Color(u"Grid", u"Color", &M::GridColor, u"clWindow"),
    Color(u"Grid", u"FontColor", &M::GridFontColor, u"clWindowText"),
    Color(u"Grid", u"SelectedColor", &M::GridSelectedColor, u"$008f5b47"),
    Color(u"Grid", u"SelectedFontColor", &M::GridSelectedFontColor, u"clWindow"),
    Color(u"Grid", u"InactiveSelectedColor", &M::GridInactiveSelectedColor, u"$00dadada"),
    Color(u"Grid", u"InactiveSelectedFontColor", &M::GridInactiveSelectedFontColor, u"clWindowText"),
    Int(u"Grid", u"SelectedColorAlphaBlendValue", &M::GridSelectedColorAlphaBlendValue, u"255", 0, 255),

    Int(kBV, u"ByteGroup", &M::ByteGroup, u"2", 0, 4),
    Size(kBV, u"LineHeight", &M::BinaryLineHeight, u"16"),

    Size(kTV, u"ColumnCount", &M::TextColumnCount, u"80"),
    Size(kTV, u"LineHeight", &M::TextLineHeight, u"16"),
    Bool(kTV, u"ShowHalfSpaceChar", &M::ShowHalfSpaceChar, u"0"),
    Bool(kTV, u"ShowFullSpaceChar", &M::ShowFullSpaceChar, u"0"),
    Bool(kTV, u"ShowTabChar", &M::ShowTabChar, u"1"),
    Bool(kTV, u"ShowLineBreakChar", &M::ShowLineBreakChar, u"1"),
    Color(kTV, u"SpecialCharColor", &M::SpecialCharColor, u"clBtnShadow"),
    Color(kTV, u"MailAddressFontColor", &M::MailAddressFontColor, u"clBlue"),
    Color(kTV, u"UrlFontColor", &M::UrlFontColor, u"clBlue"),
    Color(kTV, u"QuotedLineFontColor", &M::QuotedLineFontColor, u"clBtnShadow"),

    TSettingKey{kBoth, u"FontName", K::Text, &M::FontName, u"ＭＳ ゴシック", -kAny, kAny},
    Size(kBoth, u"FontSize", &M::FontSize, u"11"),
    Color(kBoth, u"FixedBackgroundColor", &M::FixedBackgroundColor, u"clBtnFace"),
    Color(kBoth, u"FixedFontColor", &M::FixedFontColor, u"clWindowText"),
    Color(kBoth, u"Color", &M::ViewColor, u"clWindow"),
    Color(kBoth, u"FontColor", &M::ViewFontColor, u"clWindowText"),
    Color(kBoth, u"SelectedBackgroundColor", &M::SelectedBackgroundColor, u"clWindowText"),
    Color(kBoth, u"SelectedFontColor", &M::SelectedFontColor, u"clWindow"),
    Color(kBoth, u"UnderLineColor", &M::UnderLineColor, u"clBtnShadow"),

    Bool(kIV, u"ShowFrame", &M::ImageShowFrame, u"0"),
    Color(kIV, u"FrameColor", &M::ImageFrameColor, u"clBtnFace"),
    Bool(kIV, u"InterpolateAtEnlarge", &M::InterpolateAtEnlarge, u"0"),
    Bool(kIV, u"AllowEnlargeAtFitting", &M::AllowEnlargeAtFitting, u"0"),
    Int(kIV, u"ScalingType", &M::ScalingType, u"0", 0, 4),
    Float(kIV, u"CustomRate", &M::CustomRate, u"1", kPositive, kCustomRateMax),
    Size(kIV, u"LoupeWidth", &M::LoupeWidth, u"100", kLoupeSizeMax),
    Size(kIV, u"LoupeHeight", &M::LoupeHeight, u"100", kLoupeSizeMax),
    Bool(kIV, u"LoupeShowFrame", &M::LoupeShowFrame, u"1"),
    Color(kIV, u"LoupeFrameColor", &M::LoupeFrameColor, u"clLime"),
    Float(kIV, u"LoupeScalingRate", &M::LoupeScalingRate, u"4", -kAny, kLoupeScalingRateMax),
};

// Both bounds are inclusive; a NaN compares false with each, so it fails and takes the default.
bool InRange(double value, const TSettingKey& key) { return value >= key.Min && value <= key.Max; }

// The defaults are written in the file's own forms (with a point for floats).
int IntDefault(const TSettingKey& key, int current) {
  // A null default and a default text that does not convert both give the field's current value,
  // never zero.
  if (!key.Default) return current;
  // Colour defaults go through the colour parser because the table writes some of them as names
  // such as clWindow.
  if (key.Kind == K::Color) return IniTextToColor(key.Default).value_or(current);
  return IniTextToInt(key.Default).value_or(current);
}

// Reaches the field through the member pointer stored in the key's variant; std::get throws
// std::bad_variant_access if that pointer's type does not match the kind, so each table helper
// must pair kind and pointer type.
void ReadKey(const TIniFile& ini, const TSettingKey& key, TMainSettings& values, char16_t sep) {
  const String section = key.Section;
  const String name = key.Key;
  switch (key.Kind) {
    case K::Integer: {
      int& field = values.*std::get<int M::*>(key.Field);
      const int def = IntDefault(key, field);
      const int value = IniReadInteger(ini, section, name, def);
      // An out-of-range value takes the default, not the nearer bound: a ByteGroup of 7 reads as
      // 2, and a WindowState of 5 keeps the value held on entry.
      field = InRange(value, key) ? value : def;
      break;
    }
    case K::Color: {
      int& field = values.*std::get<int M::*>(key.Field);
      field = IniReadColor(ini, section, name, IntDefault(key, field));
      break;
    }
    case K::Boolean: {
      bool& field = values.*std::get<bool M::*>(key.Field);
      // A default text means true when it parses to nonzero; one that does not parse counts as
      // false, while a null default keeps the field's current value.
      const bool def = key.Default ? IniTextToInt(key.Default).value_or(0) != 0 : field;
      field = IniReadBool(ini, section, name, def);
      break;
    }
    case K::Float: {
      double& field = values.*std::get<double M::*>(key.Field);
      // The default text is always parsed with a point while the file's value is read with the
      // caller's separator, so the table's defaults do not depend on it.
      const double def = key.Default ? IniTextToFloat(key.Default, u'.').value_or(field) : field;
      const double value = IniReadFloat(ini, section, name, def, sep);
      // A CustomRate of 0 fails the positive minimum and becomes 1; a LoupeScalingRate above 20
      // becomes 4.
      field = InRange(value, key) ? value : def;
      break;
    }
    case K::Text: {
      String& field = values.*std::get<String M::*>(key.Field);
      field = IniReadText(ini, section, name, key.Default ? String(key.Default) : field);
      break;
    }
  }
}

// Writes every kind with no range check, whatever the field holds; floats use the caller's
// separator.
void WriteKey(TIniFile& ini, const TSettingKey& key, const TMainSettings& values, char16_t sep) {
  const String section = key.Section;
  const String name = key.Key;
  switch (key.Kind) {
    case K::Integer: IniWriteInteger(ini, section, name, values.*std::get<int M::*>(key.Field)); break;
    case K::Color: IniWriteColor(ini, section, name, values.*std::get<int M::*>(key.Field)); break;
    case K::Boolean: IniWriteBool(ini, section, name, values.*std::get<bool M::*>(key.Field)); break;
    case K::Float: IniWriteFloat(ini, section, name, values.*std::get<double M::*>(key.Field), sep); break;
    case K::Text: IniWriteText(ini, section, name, values.*std::get<String M::*>(key.Field)); break;
  }
}

// The three key names under ExternalProgram for one editor kind, indexed as EditorKindIndex
// returns.
struct TEditorKeys {
  const char16_t* Path;
  const char16_t* Option;
  const char16_t* OpenByDrop;
};
// The stored text-program keys are spelt "Edtior"; files carry exactly these names.
constexpr TEditorKeys kEditorKeys[kEditorKindCount] = {
    {u"BinaryEditorPath", u"BinaryEditorOption", u"BinaryEditorOpenByDrop"},
    {u"TextEdtiorPath", u"TextEdtiorOption", u"TextEditorOpenByDrop"},
    {u"ImageEditorPath", u"ImageEditorOption", u"ImageEditorOpenByDrop"},
};
constexpr const char16_t* kExternalProgram = u"ExternalProgram";
constexpr const char16_t* kOptionForm = u"OptionForm";
constexpr int kPageCount = 5;

// Path and OpenByDrop default to empty and false; only the option's default differs between
// callers: empty for a launch, "$F" for the option dialog.
TQdEditorParams ReadEditor(const TIniFile& ini, int kindIndex, const String& defaultOption) {
  const TEditorKeys& keys = kEditorKeys[kindIndex];
  return {IniReadText(ini, kExternalProgram, keys.Path, u""),
          IniReadText(ini, kExternalProgram, keys.Option, defaultOption),
          IniReadBool(ini, kExternalProgram, keys.OpenByDrop, false)};
}

}  // namespace

// A view of the static table, valid for the program's whole run.
std::span<const TSettingKey> MainSettingsTable() { return kTable; }

void ReadMainSettings(const TIniFile& ini, TMainSettings& values, char16_t decimalSeparator) {
  for (const TSettingKey& key : kTable) {
    // Skipped keys leave the field untouched: the SaveOnly language name, and the tab colours when
    // the file lacks their section.
    if (key.SaveOnly || (key.OnlyWithSection && !ini.SectionExists(key.Section))) continue;
    ReadKey(ini, key, values, decimalSeparator);
  }
}

void WriteMainSettings(TIniFile& ini, const TMainSettings& values, char16_t decimalSeparator) {
  // Unlike reading, every key is written, SaveOnly and OnlyWithSection keys included.
  for (const TSettingKey& key : kTable) WriteKey(ini, key, values, decimalSeparator);
}

int EditorKindIndex(int contentCode) {
  // Code 0 is checked first and maps to the binary editor; a code that is neither text nor image
  // gives -1, which must not be used to index kEditorKeys.
  if (contentCode == 0) return 0;
  if (IsTextKind(contentCode)) return 1;
  if (IsImageKind(contentCode)) return 2;
  return -1;
}

TQdEditorParams ReadEditorParams(const TIniFile& ini, int kindIndex) { return ReadEditor(ini, kindIndex, u""); }

void ReadOptionFormSettings(const TIniFile& ini, TOptionFormSettings& values) {
  ReadFormPosition(ini, kOptionForm, values.Left, values.Top);
  const int page = IniReadInteger(ini, kOptionForm, u"ActivePageIndex", 0);
  // A stored page outside 0..kPageCount-1, such as 7 or -1, opens the first page.
  values.ActivePageIndex = page >= 0 && page < kPageCount ? page : 0;
  for (int i = 0; i < kEditorKindCount; ++i) values.Editors[i] = ReadEditor(ini, i, u"$F");
}

void WriteOptionFormSettings(TIniFile& ini, const TOptionFormSettings& values, const TOptionFormSettings* shown) {
  // Without what was shown every value counts as the user's.
  const std::optional<TFormPlace> place =
      shown ? std::optional<TFormPlace>(TFormPlace{shown->Left, shown->Top}) : std::nullopt;
  WriteFormPosition(ini, kOptionForm, values.Left, values.Top, place ? &*place : nullptr);
  // Each value is compared with what was shown on its own, so an unchanged page index or editor
  // field leaves what the file already had.
  if (!shown || values.ActivePageIndex != shown->ActivePageIndex)
    IniWriteInteger(ini, kOptionForm, u"ActivePageIndex", values.ActivePageIndex);
  for (int i = 0; i < kEditorKindCount; ++i) {
    const TEditorKeys& keys = kEditorKeys[i];
    const TQdEditorParams& now = values.Editors[i];
    const TQdEditorParams* before = shown ? &shown->Editors[i] : nullptr;
    if (!before || now.Path != before->Path) IniWriteText(ini, kExternalProgram, keys.Path, now.Path);
    if (!before || now.Option != before->Option) IniWriteText(ini, kExternalProgram, keys.Option, now.Option);
    if (!before || now.OpenByDrop != before->OpenByDrop)
      IniWriteBool(ini, kExternalProgram, keys.OpenByDrop, now.OpenByDrop);
  }
}

void ReadFormPosition(const TIniFile& ini, const String& section, int& left, int& top) {
  left = IniReadInteger(ini, section, u"Left", left);
  top = IniReadInteger(ini, section, u"Top", top);
}

void WriteFormPosition(TIniFile& ini, const String& section, int left, int top, const TFormPlace* shown) {
  // Left and Top are written together or not at all: shown at (100, 40) and now at (100, 50), both
  // keys are written.
  if (shown && *shown == TFormPlace{left, top}) return;
  IniWriteInteger(ini, section, u"Left", left);
  IniWriteInteger(ini, section, u"Top", top);
}
