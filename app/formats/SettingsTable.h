#pragma once
// The keys of the settings file that belong to the main window, as one table of sections,
// keys, value forms, defaults and accepted ranges, and the plain values they fill. Loading
// and saving both walk the table; the window side only moves the values in and out.
#include <cstdint>
#include <span>
#include <variant>

#include "platform/base/IniFile.h"
#include "platform/base/String.h"
#include "platform/graphics/Color.h"

// Everything the settings file keeps for the main window and its controls. The defaults
// live in the table, not here.
struct TMainSettings {
  String LangFileName;

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int WindowState = 0;

  bool ListPanelVisible = false;
  int ListPanelWidth = 0;

  bool InfoPanelVisible = false;
  int Panel301Width = 0;
  int Panel302Width = 0;

  int TabWidth = 0;
  int TabHeight = 0;
  TColor BarStartColor = 0;
  TColor BarEndColor = 0;
  TColor ActiveStartColor = 0;
  TColor ActiveEndColor = 0;
  TColor InactiveStartColor = 0;
  TColor InactiveEndColor = 0;
  TColor HotStartColor = 0;
  TColor HotEndColor = 0;
  TColor TabBorderColor = 0;
  bool OpenDroppedFileInNewTab = false;

  bool IsThumbnailMode = false;
  bool ThumbShowFrame = false;
  int ThumbThumbnailSize = 0;
  int ThumbIconSize = 0;
  TColor ThumbBackgroundColor = 0;
  int ThumbFrameWidth = 0;
  TColor ThumbFrameColor = 0;

  TColor GridColor = 0;
  TColor GridFontColor = 0;
  TColor GridSelectedColor = 0;
  TColor GridSelectedFontColor = 0;
  TColor GridInactiveSelectedColor = 0;
  TColor GridInactiveSelectedFontColor = 0;
  int GridSelectedColorAlphaBlendValue = 0;

  int ByteGroup = 0;
  int BinaryLineHeight = 0;

  int TextColumnCount = 0;
  int TextLineHeight = 0;
  bool ShowHalfSpaceChar = false;
  bool ShowFullSpaceChar = false;
  bool ShowTabChar = false;
  bool ShowLineBreakChar = false;
  TColor SpecialCharColor = 0;
  TColor MailAddressFontColor = 0;
  TColor UrlFontColor = 0;
  TColor QuotedLineFontColor = 0;

  String FontName;
  int FontSize = 0;
  TColor FixedBackgroundColor = 0;
  TColor FixedFontColor = 0;
  TColor ViewColor = 0;
  TColor ViewFontColor = 0;
  TColor SelectedBackgroundColor = 0;
  TColor SelectedFontColor = 0;
  TColor UnderLineColor = 0;

  bool ImageShowFrame = false;
  TColor ImageFrameColor = 0;
  bool InterpolateAtEnlarge = false;
  bool AllowEnlargeAtFitting = false;
  int ScalingType = 0;
  double CustomRate = 0;
  int LoupeWidth = 0;
  int LoupeHeight = 0;
  bool LoupeShowFrame = false;
  TColor LoupeFrameColor = 0;
  double LoupeScalingRate = 0;
};

enum class TSettingKind { Integer, Boolean, Float, Color, Text };

struct TSettingKey {
  const char16_t* Section;
  const char16_t* Key;
  TSettingKind Kind;
  // Integer and colour keys point at an int, the others at a field of their own type.
  std::variant<int TMainSettings::*, bool TMainSettings::*, double TMainSettings::*, String TMainSettings::*> Field;
  // In the file's own form; null: the value the target has when it is read.
  const char16_t* Default;
  // Integers and floats outside [Min, Max] take the default.
  double Min;
  double Max;
  // Read only when the file has the section (the tab colours); else the value stays.
  bool OnlyWithSection = false;
  // Written but not read here (the language file name, read by the language set-up).
  bool SaveOnly = false;
};

// In the order the keys are read and written; sections first appear in the order they
// are to be written.
std::span<const TSettingKey> MainSettingsTable();

// Reads every key into values. Keys without a default of their own default to what
// values holds on entry; a value that does not convert or lies outside its range takes
// the default, and the other keys still load.
void ReadMainSettings(const TIniFile& ini, TMainSettings& values, char16_t decimalSeparator);
// Writes every key; colours as their current RGB.
void WriteMainSettings(TIniFile& ini, const TMainSettings& values, char16_t decimalSeparator);

// The external program of one content kind.
struct TQdEditorParams {
  String Path;
  String Option;
  bool OpenByDrop = false;
};

// Binary, text and image, in that order; -1 for a content code of no kind.
constexpr int kEditorKindCount = 3;
int EditorKindIndex(int contentCode);
// What a launch gets from the file: empty, empty and false when absent.
TQdEditorParams ReadEditorParams(const TIniFile& ini, int kindIndex);

// The option dialog's stored values: position, page and the three external programs.
struct TOptionFormSettings {
  int Left = 0;
  int Top = 0;
  int ActivePageIndex = 0;
  TQdEditorParams Editors[kEditorKindCount];
};
// Left and Top default to what values holds; the options default to "$F".
void ReadOptionFormSettings(const TIniFile& ini, TOptionFormSettings& values);
// shown: what a dialog showed after it could not read the file (defaults, not the
// user's values); then only what differs from it is written and the file keeps the rest.
void WriteOptionFormSettings(TIniFile& ini, const TOptionFormSettings& values,
                             const TOptionFormSettings* shown = nullptr);

// A dialog's position.
struct TFormPlace {
  int Left = 0;
  int Top = 0;
  bool operator==(const TFormPlace&) const = default;
};
// A dialog's position in its own section; left and top hold the defaults on entry.
void ReadFormPosition(const TIniFile& ini, const String& section, int& left, int& top);
// shown as above: the place is written only when it was moved from there.
void WriteFormPosition(TIniFile& ini, const String& section, int left, int top, const TFormPlace* shown = nullptr);
