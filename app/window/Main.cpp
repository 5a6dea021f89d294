/*
 * The main window. It builds its controls, actions and menu bar in code, wires their events, and
 * at start loads the language, the settings and the shortcut keys. Files come from the command
 * line, from drops and from the open dialog into tabs, and each tab holds one file list. Opening
 * runs through ShowSteps and OpenCurrentItem, which pick the binary, text or image view by the
 * item's detected kind, and on failure fall back to the binary view or drop the file from its
 * list. One list worker pictures the list panel's rows; StopListWorker comes before any change to
 * a list it may read.
 */
#include "app/window/Main.h"

#include <shellapi.h>

#include <algorithm>

#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdHintWindow.h"
#include "QdUnits/controls/QdHistoryEdit.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdPngButton.h"
#include "QdUnits/controls/QdSpacer.h"
#include "QdUnits/controls/QdSpinEdit.h"
#include "QdUnits/controls/QdSplitter.h"
#include "QdUnits/controls/QdTabSet.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "QdUnits/views/QdTextView.h"
#include "app/common/KPLib.h"
#include "app/dialogs/About.h"
#include "app/dialogs/LangDialogs.h"
#include "app/dialogs/Option.h"
#include "app/formats/CommandLine.h"
#include "app/formats/LangTable.h"
#include "app/settings/IniNotice.h"
#include "app/settings/IniStore.h"
#include "app/settings/Lang.h"
#include "app/settings/ShortCutKeys.h"
#include "app/window/MainDialogs.h"
#include "app/window/MainSettings.h"
#include "app/window/MainSupport.h"
#include "app/window/QdFileList.h"
#include "platform/base/FileMode.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/PngImageList.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Thread.h"

// The single main window. The constructor sets it, and the destructor clears it only while it
// still points at that same window.
TMainForm* MainForm = nullptr;

namespace {

// The actions in list order with their menu category (-1: no configurable key).
struct TActionDef {
  const char16_t* Name;
  int Tag;
};
// The order here becomes ActionList1's order, which BuildSubMenuFromActions follows when it fills
// sub-menus. The Tag is what the shortcut-key file reads and writes by: actions tagged -1 stay out
// of that file.
constexpr TActionDef kActions[] = {
    {u"ActFileOpenFile", 0},
    {u"ActFileReopenFile", 0},
    {u"ActFileReopenFileAsBinary", 0},
    {u"ActFileReopenFileAsText", 0},
    {u"ActFileSubReopenFileByASCII", 0},
    {u"ActFileSubReopenFileBySJIS", 0},
    {u"ActFileSubReopenFileByEUCJP", 0},
    {u"ActFileSubReopenFileByISO2022JP", 0},
    {u"ActFileSubReopenFileByUTF8", 0},
    {u"ActFileSubReopenFileByUTF16LE", 0},
    {u"ActFileSubReopenFileByUTF16BE", 0},
    {u"ActFileOpenFileWithAssociatedProgram", 0},
    {u"ActFileOpenFileWithExternalProgram", 0},
    {u"ActFileShowFileProperty", 0},
    {u"ActFileReloadList", 0},
    {u"ActFileDeleteFileFromList", 0},
    {u"ActFileOpenPriorFile", 0},
    {u"ActFileOpenNextFile", 0},
    {u"ActFileQuit", 0},
    {u"ActFileQuitAll", 0},
    {u"ActEditCopyContent", 1},
    {u"ActEditCopyFileInfo", 1},
    {u"ActEditDeleteClipboard", 1},
    {u"ActEditToggleShowJumpPanel", 1},
    {u"ActEditJumpToTop", 1},
    {u"ActEditJumpToEnd", 1},
    {u"ActEditToggleShowFindPanel", 1},
    {u"ActEditSelectAll", 1},
    {u"ActViewToggleShowListPanel", 2},
    {u"ActViewSubShowListByIcon", 2},
    {u"ActViewSubShowListByThumbnail", 2},
    {u"ActViewToggleShowInfoPanel", 2},
    {u"ActViewToggleShowInFullScreen", 2},
    {u"ActTabOpenNewTab", 3},
    {u"ActTabReopenLastClosedTab", 3},
    {u"ActTabReopenClosedTabs", 3},
    {u"ActTabCloseCurrentTab", 3},
    {u"ActTabCloseInactiveTabs", 3},
    {u"ActTabClearCurrentTab", 3},
    {u"ActTabMergeTabs", 3},
    {u"ActTabGoPriorTab", 3},
    {u"ActTabGoNextTab", 3},
    {u"ActTabSubClearClosedTabList", 3},
    {u"ActImageShowImageInOriginalSize", 4},
    {u"ActImageSubZoomIn", 4},
    {u"ActImageSubZoomOut", 4},
    {u"ActImageSubZoomEnlarge", 4},
    {u"ActImageSubZoomShrink", 4},
    {u"ActImageSubFitToNone", 4},
    {u"ActImageSubFitToWindowWidth", 4},
    {u"ActImageSubFitToWindowHeight", 4},
    {u"ActImageSubFitToWindow", 4},
    {u"ActImageSubFitToCustom", 4},
    {u"ActImageRotateRight", 4},
    {u"ActImageRotateLeft", 4},
    {u"ActImageInvertColor", 4},
    {u"ActImageIncreaseAnimationSpeed", 4},
    {u"ActImageDecreaseAnimationSpeed", 4},
    {u"ActImageToggleShowLoupe", 4},
    {u"ActToolShowOption", 5},
    {u"ActToolShowShortcutKey", 5},
    {u"ActWindowSwitchWindow", 6},
    {u"ActWindowMergeWindows", 6},
    {u"ActHelpShowHelp", 7},
    {u"ActHelpShowVersionInfo", 7},
    {u"ActPopOpenFileInCurrentTab", 8},
    {u"ActPopOpenFileInNewTab", 8},
    {u"ActPopOpenFileWithExternalProgram", 8},
    {u"ActFileReopenFileBySpecifiedCharSet", -1},
    {u"ActViewSelectListMode", -1},
    {u"ActTabReopenClosedTabFromList", -1},
    {u"ActImageZoom", -1},
    {u"ActImageFitTo", -1},
    {u"ActToolShowLanguage", -1},
    {u"ActButtonCloseListPanel", -1},
    {u"ActButtonJumpTo", -1},
    {u"ActButtonCloseJumpPanel", -1},
    {u"ActButtonFindNext", -1},
    {u"ActButtonCloseFindPanel", -1},
};
// Adding or removing an action without updating this count stops the build.
static_assert(std::size(kActions) == 79);

// The commands this window carries out so far; the others stay disabled until their
// parts of the window exist.
constexpr const char16_t* kWorkingActions[] = {
    u"ActFileOpenFile",
    u"ActFileDeleteFileFromList",
    u"ActFileOpenFileWithAssociatedProgram",
    u"ActFileOpenFileWithExternalProgram",
    u"ActFileShowFileProperty",
    u"ActPopOpenFileWithExternalProgram",
    u"ActFileOpenPriorFile",
    u"ActFileOpenNextFile",
    u"ActFileQuit",
    u"ActFileQuitAll",
    u"ActViewToggleShowInfoPanel",
    u"ActViewToggleShowListPanel",
    u"ActViewSelectListMode",
    u"ActViewSubShowListByIcon",
    u"ActViewSubShowListByThumbnail",
    u"ActButtonCloseListPanel",
    u"ActViewToggleShowInFullScreen",
    u"ActTabOpenNewTab",
    u"ActFileReopenFile",
    u"ActFileReopenFileAsBinary",
    u"ActFileReopenFileAsText",
    u"ActFileReopenFileBySpecifiedCharSet",
    u"ActFileSubReopenFileByASCII",
    u"ActFileSubReopenFileBySJIS",
    u"ActFileSubReopenFileByEUCJP",
    u"ActFileSubReopenFileByISO2022JP",
    u"ActFileSubReopenFileByUTF8",
    u"ActFileSubReopenFileByUTF16LE",
    u"ActFileSubReopenFileByUTF16BE",
    u"ActFileReloadList",
    u"ActEditCopyContent",
    u"ActEditCopyFileInfo",
    u"ActEditDeleteClipboard",
    u"ActEditToggleShowJumpPanel",
    u"ActEditJumpToTop",
    u"ActEditJumpToEnd",
    u"ActEditToggleShowFindPanel",
    u"ActEditSelectAll",
    u"ActTabReopenLastClosedTab",
    u"ActTabReopenClosedTabs",
    u"ActTabReopenClosedTabFromList",
    u"ActTabCloseCurrentTab",
    u"ActTabCloseInactiveTabs",
    u"ActTabClearCurrentTab",
    u"ActTabMergeTabs",
    u"ActTabGoPriorTab",
    u"ActTabGoNextTab",
    u"ActTabSubClearClosedTabList",
    u"ActImageShowImageInOriginalSize",
    u"ActImageZoom",
    u"ActImageSubZoomIn",
    u"ActImageSubZoomOut",
    u"ActImageSubZoomEnlarge",
    u"ActImageSubZoomShrink",
    u"ActImageFitTo",
    u"ActImageSubFitToNone",
    u"ActImageSubFitToWindowWidth",
    u"ActImageSubFitToWindowHeight",
    u"ActImageSubFitToWindow",
    u"ActImageSubFitToCustom",
    u"ActImageRotateRight",
    u"ActImageRotateLeft",
    u"ActImageInvertColor",
    u"ActImageIncreaseAnimationSpeed",
    u"ActImageDecreaseAnimationSpeed",
    u"ActImageToggleShowLoupe",
    u"ActPopOpenFileInCurrentTab",
    u"ActPopOpenFileInNewTab",
    u"ActButtonJumpTo",
    u"ActButtonCloseJumpPanel",
    u"ActButtonFindNext",
    u"ActButtonCloseFindPanel",
    u"ActToolShowOption",
    u"ActToolShowShortcutKey",
    u"ActToolShowLanguage",
    u"ActWindowSwitchWindow",
    u"ActWindowMergeWindows",
    u"ActHelpShowHelp",
    u"ActHelpShowVersionInfo",
};

// Runs a view's load; a failure goes to the open-error report. False when the file could
// not be shown at all and left its list.
template <class Load>
bool LoadOrReport(TMainForm& form, TQdFileList& list, Load load) {
  // The error text is taken inside the handler, and the report runs after the handler has ended.
  // The report shows the box and tries the binary view itself.
  String error;
  try {
    load();
    return true;
  } catch (...) {
    error = CurrentErrorText();
  }
  return form.ReportOpenError(list, error);
}

// A linear search with exact comparison, so a name that differs only in case is not a working
// action.
bool IsWorkingAction(StringView name) {
  return std::any_of(std::begin(kWorkingActions), std::end(kWorkingActions),
                     [&](const char16_t* working) { return name == working; });
}

// The menu bar: each menu with its items; "-" is a separator line. An item is bound to
// "Act" + the menu's name and the item's name, each without its trailing digit.
struct TMenuDef {
  const char16_t* Name;
  std::initializer_list<const char16_t*> Items;
};
// Example of the binding: menu "Tab1" with item "ReopenClosedTabFromList1" gives the action
// "ActTabReopenClosedTabFromList". Any item whose derived name has no action makes CreateMenus
// throw.
const TMenuDef kMenus[] = {
    {u"File1",
     {u"OpenFile1", u"-", u"ReopenFile1", u"ReopenFileAsBinary1", u"ReopenFileAsText1", u"ReopenFileBySpecifiedCharSet1",
      u"-", u"OpenFileWithAssociatedProgram1", u"OpenFileWithExternalProgram1", u"ShowFileProperty1", u"-",
      u"ReloadList1", u"DeleteFileFromList1", u"-", u"OpenPriorFile1", u"OpenNextFile1", u"-", u"Quit1", u"QuitAll1"}},
    {u"Edit1",
     {u"CopyContent1", u"CopyFileInfo1", u"DeleteClipboard1", u"-", u"ToggleShowJumpPanel1", u"JumpToTop1",
      u"JumpToEnd1", u"-", u"ToggleShowFindPanel1", u"-", u"SelectAll1"}},
    {u"View1", {u"ToggleShowListPanel1", u"SelectListMode1", u"ToggleShowInfoPanel1", u"-", u"ToggleShowInFullScreen1"}},
    {u"Tab1",
     {u"OpenNewTab1", u"-", u"ReopenLastClosedTab1", u"ReopenClosedTabs1", u"ReopenClosedTabFromList1", u"-",
      u"CloseCurrentTab1", u"CloseInactiveTabs1", u"-", u"ClearCurrentTab1", u"-", u"MergeTabs1", u"-", u"GoPriorTab1",
      u"GoNextTab1"}},
    {u"Image1",
     {u"ShowImageInOriginalSize1", u"-", u"Zoom1", u"-", u"FitTo1", u"-", u"RotateRight1", u"RotateLeft1", u"-",
      u"InvertColor1", u"-", u"IncreaseAnimationSpeed1", u"DecreaseAnimationSpeed1", u"-", u"ToggleShowLoupe1"}},
    {u"Tool1", {u"ShowOption1", u"ShowShortcutKey1", u"-", u"ShowLanguage1"}},
    {u"Window1", {u"SwitchWindow1", u"MergeWindows1"}},
    {u"Help1", {u"ShowHelp1", u"ShowVersionInfo1"}},
};

// Strips every trailing digit, not just one: "Panel301" gives "Panel". A name made only of digits
// gives an empty string.
String WithoutTrailingDigits(StringView name) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= u'0' && name[end - 1] <= u'9') --end;
  return String(name.substr(0, end));
}

// Depth-first through every sub-menu. The first item with the name wins, and the result is null
// when there is none.
TMenuItem* FindItem(TMenuItem& parent, StringView name) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem& item = parent.Items(i);
    if (item.Name() == name) return &item;
    if (TMenuItem* found = FindItem(item, name)) return found;
  }
  return nullptr;
}

// The user's thousands and decimal separators.
TNumberSeparators LocaleSeparators() {
  TNumberSeparators result;
  // Eight wide characters, terminator included. A separator that cannot be read, or does not fit,
  // leaves the field at its default value.
  wchar_t buffer[8];
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 8) > 0)
    result.Thousands = reinterpret_cast<const char16_t*>(buffer);
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 0)
    result.Decimal = reinterpret_cast<const char16_t*>(buffer);
  return result;
}

}  // namespace

std::vector<String> ProcessCommandLineArguments() {
  // Not CommandLineToArgvW: there a backslash before a quote escapes it, and a quoted
  // folder such as "C:\My Folder\" would swallow the paths after it.
  return CommandLineArguments(ToString(GetCommandLineW()));
}

String TMainForm::ShortCutKeyFileName() const {
  // An empty key-file name in the params falls back to KeyFileName.
  return FParams.KeyFileName.empty() ? KeyFileName() : FParams.KeyFileName;
}

String TMainForm::ExeDir() const {
  if (!FParams.ExeDir.empty()) return FParams.ExeDir;
  // Starts at MAX_PATH and doubles. GetModuleFileNameW fills the whole buffer when the path is cut
  // short, so only a length below the buffer size is complete.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) {
      String path(reinterpret_cast<const char16_t*>(buffer.data()), length);
      // Keeps the trailing backslash. When no backslash is found, npos + 1 wraps to 0 and the
      // result is empty.
      return path.substr(0, path.find_last_of(u'\\') + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Order matters. The components come first, because actions are given to the buttons; the actions
// come before the menus, because menu items bind to actions by name. The event handlers are set
// last, and FormCreate runs after the constructor.
TMainForm::TMainForm(TComponent* AOwner, TMainFormParams AParams) : TForm(AOwner), FParams(std::move(AParams)) {
  MainForm = this;
  FNumberSeparators = LocaleSeparators();
  CreateComponents();
  CreateActions();
  CreateMenus();
  // Key messages are matched against ActionList1's shortcuts.
  ShortCutHandler = [this](const MSG& key) { return DispatchShortCut(*ActionList1, key); };
  OnCreate = [this](TComponent*) { FormCreate(); };
  OnShow = [this](TComponent*) { FormShow(); };
  OnClose = [this](TComponent*, TCloseAction& action) { FormClose(action); };
  OnDestroy = [this](TComponent*) { FormDestroy(); };
}

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
}

// ---------------------------------------------------------------------------
// Layout

void TMainForm::CreateComponents() {
  SetCaption(u"KolaPeek2");
  Font().SetName(u"Tahoma");
  Font().SetHeight(-11);
  SetClientSize(640, 309);

  // Each control of the layout is made, placed and aligned in its parent.
  auto place = [](auto* control, TWinControl* parent, TAlign align, int x, int y, int w, int h) {
    control->SetBounds(x, y, w, h);
    control->SetAlign(align);
    control->SetParent(parent);
    return control;
  };
  auto panel = [&](TWinControl* parent, TAlign align, int x, int y, int w, int h) {
    return place(CreateComponent<TQdPanel>(this), parent, align, x, y, w, h);
  };
  auto spacer = [&](TWinControl* parent, TAlign align, int x, int y, int w, int h) {
    return place(CreateComponent<TQdSpacer>(this), parent, align, x, y, w, h);
  };
  auto button = [&](TWinControl* parent, TAlign align, int x, int y) {
    return place(CreateComponent<TQdPngButton>(this), parent, align, x, y, 28, 26);
  };
  auto splitter = [&](TWinControl* parent, TAlign align, int x, int y, int w, int h) {
    return place(CreateComponent<TQdSplitter>(this), parent, align, x, y, w, h);
  };

  // Bottom first: the info panel under its line, so that the client area is what is left.
  InfoPanel = panel(this, alBottom, 0, 283, 640, 26);
  InfoPanel->SetBevelOuter(bvNone);
  Spacer001 = spacer(this, alBottom, 0, 281, 640, 2);
  // The alLeft fields line up in creation order. The alClient field Panel303 takes whatever width
  // the left fields and the right-hand buttons leave.
  Panel301 = panel(InfoPanel, alLeft, 0, 0, 150, 26);
  Splitter301 = splitter(InfoPanel, alLeft, 150, 0, 2, 26);
  Panel302 = panel(InfoPanel, alLeft, 152, 0, 300, 26);
  Splitter302 = splitter(InfoPanel, alLeft, 452, 0, 2, 26);
  SpacerV301 = spacer(InfoPanel, alRight, 637, 0, 3, 26);
  PngButton302 = button(InfoPanel, alRight, 609, 0);
  PngButton301 = button(InfoPanel, alRight, 581, 0);
  Panel303 = panel(InfoPanel, alClient, 454, 0, 127, 26);
  for (TQdPanel* field : {Panel301, Panel302, Panel303}) field->SetBevelOuter(bvLowered);

  // The list panel takes the left edge of the area above the info panel. The splitter follows it,
  // and the content panel fills the rest.
  ListPanel = panel(this, alLeft, 0, 0, 181, 281);
  ListPanel->SetBevelOuter(bvNone);
  Panel101 = panel(ListPanel, alTop, 0, 0, 181, 30);
  SpacerH101 = spacer(Panel101, alTop, 0, 0, 181, 2);
  SpacerH102 = spacer(Panel101, alBottom, 0, 28, 181, 2);
  PngButton101 = button(Panel101, alRight, 153, 2);
  Grid101 = CreateComponent<TQdGrid>(this);
  Grid101->SetBounds(0, 30, 181, 251);
  Grid101->SetAlign(alClient);
  Grid101->SetParent(ListPanel);

  Splitter001 = splitter(this, alLeft, 181, 0, 3, 281);
  Splitter001->SetAutoSnap(false);
  Splitter001->SetShowGrab(true);

  ContentPanel = panel(this, alClient, 184, 0, 456, 281);
  ContentPanel->SetBevelOuter(bvNone);
  TabSet201 = CreateComponent<TQdTabSet>(this);
  TabSet201->SetBounds(0, 0, 456, 26);
  TabSet201->SetAlign(alTop);
  TabSet201->SetParent(ContentPanel);
  TabSet201->SetTabStop(false);
  TabSet201->SetShowFocus(false);

  // The jump bar (spin edit and two buttons) sits under the tab strip. The find bar (history edit
  // and two buttons) sits at the bottom; FormCreate hides both.
  Panel201 = panel(ContentPanel, alTop, 0, 26, 456, 30);
  SpacerH201 = spacer(Panel201, alTop, 0, 0, 456, 2);
  SpacerH202 = spacer(Panel201, alBottom, 0, 28, 456, 2);
  SpinEdit201 = CreateComponent<TQdSpinEdit>(this);
  SpinEdit201->SetBounds(0, 2, 150, 26);
  SpinEdit201->SetAlign(alLeft);
  SpinEdit201->SetSpinStyle(qssFlat);
  SpinEdit201->SetParent(Panel201);
  PngButton201 = button(Panel201, alLeft, 150, 2);
  PngButton202 = button(Panel201, alRight, 428, 2);

  Panel202 = panel(ContentPanel, alBottom, 0, 251, 456, 30);
  SpacerH203 = spacer(Panel202, alTop, 0, 0, 456, 2);
  SpacerH204 = spacer(Panel202, alBottom, 0, 28, 456, 2);
  HistoryEdit201 = CreateComponent<TQdHistoryEdit>(this);
  HistoryEdit201->SetBounds(0, 2, 150, 26);
  HistoryEdit201->SetAlign(alLeft);
  HistoryEdit201->SetFlatStyle(qfsFlatNormal);
  HistoryEdit201->SetBorderStyle(bsNone);
  HistoryEdit201->SetParent(Panel202);
  PngButton203 = button(Panel202, alLeft, 150, 2);
  PngButton204 = button(Panel202, alRight, 428, 2);

  BinaryView201 = CreateComponent<TQdBinaryView>(this);
  BinaryView201->SetAlign(alClient);
  BinaryView201->SetParent(ContentPanel);
  TextView201 = CreateComponent<TQdTextView>(this);
  TextView201->SetAlign(alClient);
  TextView201->ViewOptions().SetScrollStep(3);
  TextView201->SetParent(ContentPanel);
  ImageView201 = CreateComponent<TQdImageView>(this);
  ImageView201->SetAlign(alClient);
  for (TControlScrollBar* bar : {&ImageView201->HorzScrollBar(), &ImageView201->VertScrollBar()}) {
    bar->SetIncrement(64);
    bar->SetTracking(true);
  }
  ImageView201->SetParent(ContentPanel);

  PopupMenu1 = CreateComponent<TPopupMenu>(this);
  MainMenu1 = std::make_unique<TMainMenu>();
  ActionList1 = std::make_unique<TActionList>();
  OpenDialog1 = std::make_unique<TOpenDialog>();
  PngImageList24 = std::make_unique<TPngImageList>();

  // Each component in this table gets its name after creation. The views, panels and buttons not
  // listed here are not named by this method.
  const std::pair<TComponent*, const char16_t*> names[] = {
      {ListPanel, u"ListPanel"},       {Panel101, u"Panel101"},         {SpacerH101, u"SpacerH101"},
      {SpacerH102, u"SpacerH102"},     {PngButton101, u"PngButton101"}, {Grid101, u"Grid101"},
      {Splitter001, u"Splitter001"},   {ContentPanel, u"ContentPanel"}, {TabSet201, u"TabSet201"},
      {Panel201, u"Panel201"},         {SpinEdit201, u"SpinEdit201"},   {PngButton201, u"PngButton201"},
      {PngButton202, u"PngButton202"}, {SpacerH201, u"SpacerH201"},     {SpacerH202, u"SpacerH202"},
      {Panel202, u"Panel202"},         {HistoryEdit201, u"HistoryEdit201"}, {PngButton203, u"PngButton203"},
      {PngButton204, u"PngButton204"}, {SpacerH203, u"SpacerH203"},     {SpacerH204, u"SpacerH204"},
      {BinaryView201, u"BinaryView201"}, {TextView201, u"TextView201"}, {ImageView201, u"ImageView201"},
      {Spacer001, u"Spacer001"},       {InfoPanel, u"InfoPanel"},       {Panel301, u"Panel301"},
      {Panel302, u"Panel302"},         {Splitter301, u"Splitter301"},   {Splitter302, u"Splitter302"},
      {Panel303, u"Panel303"},         {SpacerV301, u"SpacerV301"},     {PngButton301, u"PngButton301"},
      {PngButton302, u"PngButton302"}, {PopupMenu1, u"PopupMenu1"},
  };
  for (auto [component, name] : names) component->SetName(name);
}

void TMainForm::CreateActions() {
  // Every action is created, tagged, and enabled only when it is listed in kWorkingActions. The
  // handlers below are bound by name, and Action throws for any name that is not in the list.
  for (const TActionDef& def : kActions) {
    TAction& action = ActionList1->Add(def.Name);
    action.SetTag(def.Tag);
    action.SetEnabled(IsWorkingAction(def.Name));
  }
  BindAction(u"ActFileOpenFile", &TMainForm::ActFileOpenFileExecute);
  BindAction(u"ActFileDeleteFileFromList", &TMainForm::ActFileDeleteFileFromListExecute);
  BindAction(u"ActFileOpenPriorFile", &TMainForm::ActFileOpenPriorFileExecute);
  BindAction(u"ActFileOpenNextFile", &TMainForm::ActFileOpenNextFileExecute);
  BindAction(u"ActFileQuit", &TMainForm::ActFileQuitExecute);
  BindAction(u"ActViewToggleShowInfoPanel", &TMainForm::ActViewToggleShowInfoPanelExecute);
  BindAction(u"ActViewToggleShowInFullScreen", &TMainForm::ActViewToggleShowInFullScreenExecute);
  BindAction(u"ActTabOpenNewTab", &TMainForm::ActTabOpenNewTabExecute);
  BindAction(u"ActFileReopenFile", &TMainForm::ActFileReopenFileExecute);
  BindAction(u"ActFileReopenFileAsBinary", &TMainForm::ActFileReopenFileAsBinaryExecute);
  BindAction(u"ActFileReopenFileAsText", &TMainForm::ActFileReopenFileAsTextExecute);
  // The index is passed on as the character set value, since ReopenWithCharSet casts it straight
  // to TQdCharacterSet. This order must therefore follow that enumeration.
  const char16_t* const charSets[] = {u"ASCII", u"SJIS", u"EUCJP", u"ISO2022JP", u"UTF8", u"UTF16LE", u"UTF16BE"};
  for (int i = 0; i < 7; ++i)
    Action(String(u"ActFileSubReopenFileBy") + charSets[i]).OnExecute = [this, i](TAction&) {
      ActFileSubReopenFileByCharSetExecute(i);
    };
  BindAction(u"ActFileReloadList", &TMainForm::ActFileReloadListExecute);
  BindAction(u"ActEditCopyContent", &TMainForm::ActEditCopyContentExecute);
  BindAction(u"ActEditCopyFileInfo", &TMainForm::ActEditCopyFileInfoExecute);
  BindAction(u"ActEditDeleteClipboard", &TMainForm::ActEditDeleteClipboardExecute);
  BindAction(u"ActEditToggleShowJumpPanel", &TMainForm::ActEditToggleShowJumpPanelExecute);
  BindAction(u"ActEditJumpToTop", &TMainForm::ActEditJumpToTopExecute);
  BindAction(u"ActEditJumpToEnd", &TMainForm::ActEditJumpToEndExecute);
  BindAction(u"ActEditToggleShowFindPanel", &TMainForm::ActEditToggleShowFindPanelExecute);
  BindAction(u"ActEditSelectAll", &TMainForm::ActEditSelectAllExecute);
  BindAction(u"ActButtonJumpTo", &TMainForm::ActButtonJumpToExecute);
  BindAction(u"ActButtonCloseJumpPanel", &TMainForm::ActButtonCloseJumpPanelExecute);
  BindAction(u"ActButtonFindNext", &TMainForm::ActButtonFindNextExecute);
  BindAction(u"ActButtonCloseFindPanel", &TMainForm::ActButtonCloseFindPanelExecute);
  BindAction(u"ActTabReopenLastClosedTab", &TMainForm::ActTabReopenLastClosedTabExecute);
  BindAction(u"ActTabReopenClosedTabs", &TMainForm::ActTabReopenClosedTabsExecute);
  BindAction(u"ActTabCloseCurrentTab", &TMainForm::ActTabCloseCurrentTabExecute);
  BindAction(u"ActTabCloseInactiveTabs", &TMainForm::ActTabCloseInactiveTabsExecute);
  BindAction(u"ActTabClearCurrentTab", &TMainForm::ActTabClearCurrentTabExecute);
  BindAction(u"ActTabMergeTabs", &TMainForm::ActTabMergeTabsExecute);
  BindAction(u"ActTabGoPriorTab", &TMainForm::ActTabGoPriorTabExecute);
  BindAction(u"ActTabGoNextTab", &TMainForm::ActTabGoNextTabExecute);
  BindAction(u"ActTabSubClearClosedTabList", &TMainForm::ActTabSubClearClosedTabListExecute);
  BindAction(u"ActPopOpenFileInCurrentTab", &TMainForm::ActPopOpenFileInCurrentTabExecute);
  BindAction(u"ActPopOpenFileInNewTab", &TMainForm::ActPopOpenFileInNewTabExecute);
  BindAction(u"ActImageShowImageInOriginalSize", &TMainForm::ActImageShowImageInOriginalSizeExecute);
  BindAction(u"ActImageSubZoomIn", &TMainForm::ActImageSubZoomInExecute);
  BindAction(u"ActImageSubZoomOut", &TMainForm::ActImageSubZoomOutExecute);
  BindAction(u"ActImageSubZoomEnlarge", &TMainForm::ActImageSubZoomEnlargeExecute);
  BindAction(u"ActImageSubZoomShrink", &TMainForm::ActImageSubZoomShrinkExecute);
  const char16_t* const fits[] = {u"ActImageSubFitToNone", u"ActImageSubFitToWindowWidth",
                                  u"ActImageSubFitToWindowHeight", u"ActImageSubFitToWindow"};
  // Each of the four fit actions passes its position in fits to the shared handler.
  for (int i = 0; i < 4; ++i) Action(fits[i]).OnExecute = [this, i](TAction&) { ActImageSubFitToExecute(i); };
  BindAction(u"ActImageSubFitToCustom", &TMainForm::ActImageSubFitToCustomExecute);
  BindAction(u"ActImageRotateRight", &TMainForm::ActImageRotateRightExecute);
  BindAction(u"ActImageRotateLeft", &TMainForm::ActImageRotateLeftExecute);
  BindAction(u"ActImageInvertColor", &TMainForm::ActImageInvertColorExecute);
  BindAction(u"ActImageIncreaseAnimationSpeed", &TMainForm::ActImageIncreaseAnimationSpeedExecute);
  BindAction(u"ActImageDecreaseAnimationSpeed", &TMainForm::ActImageDecreaseAnimationSpeedExecute);
  BindAction(u"ActImageToggleShowLoupe", &TMainForm::ActImageToggleShowLoupeExecute);
  BindAction(u"ActHelpShowHelp", &TMainForm::ActHelpShowHelpExecute);
  BindAction(u"ActHelpShowVersionInfo", &TMainForm::ActHelpShowVersionInfoExecute);
  Action(u"ActToolShowOption").OnExecute = [this](TAction&) { ShowOptionForm(*this); };
  // The shortcut dialog gets the same key file that start-up loads and shut-down saves.
  Action(u"ActToolShowShortcutKey").OnExecute = [this](TAction&) { ExecuteConfigShortcut(*this, ShortCutKeyFileName()); };

  // Each button takes its caption, enabled state and click from the action it is given.
  PngButton101->SetAction(&Action(u"ActButtonCloseListPanel"));
  PngButton201->SetAction(&Action(u"ActButtonJumpTo"));
  PngButton202->SetAction(&Action(u"ActButtonCloseJumpPanel"));
  PngButton203->SetAction(&Action(u"ActButtonFindNext"));
  PngButton204->SetAction(&Action(u"ActButtonCloseFindPanel"));
  PngButton301->SetAction(&Action(u"ActFileOpenPriorFile"));
  PngButton302->SetAction(&Action(u"ActFileOpenNextFile"));
  BindListPanel();
  BindPeerCommands();
  BindExternalCommands();
}

void TMainForm::CreateMenus() {
  for (const TMenuDef& menu : kMenus) {
    // Each top-level item is named after its menu. Its items bind to "Act" plus the menu's
    // category plus the item's name, digits stripped from both.
    TMenuItem& top = MainMenu1->Items().Add(String(menu.Name));
    top.SetName(menu.Name);
    const String category = WithoutTrailingDigits(menu.Name);
    for (const char16_t* name : menu.Items) {
      TMenuItem& item = top.Add(String(name));
      // "-" produces a separator, which gets no name and no action.
      if (item.IsLine()) continue;
      item.SetName(name);
      // Action throws when the derived name is missing, so every non-separator entry of kMenus
      // needs a matching action in kActions.
      item.SetAction(&Action(u"Act" + category + WithoutTrailingDigits(name)));
    }
  }
  // Seven of the eight menus get a click handler; Help1 has none.
  FindMenuItem(u"File1")->OnClick = [this](TMenuItem&) { File1Click(); };
  FindMenuItem(u"Edit1")->OnClick = [this](TMenuItem&) { Edit1Click(); };
  FindMenuItem(u"View1")->OnClick = [this](TMenuItem&) { View1Click(); };
  FindMenuItem(u"Tab1")->OnClick = [this](TMenuItem&) { Tab1Click(); };
  FindMenuItem(u"Image1")->OnClick = [this](TMenuItem&) { Image1Click(); };
  FindMenuItem(u"Tool1")->OnClick = [this](TMenuItem&) { Tool1Click(); };
  FindMenuItem(u"Window1")->OnClick = [this](TMenuItem&) { Window1Click(); };
  SetMenu(MainMenu1.get());
}

// Throws an Exception that names the action. The callers in this file rely on that throw and do
// not check for null.
TAction& TMainForm::Action(StringView name) const {
  TAction* action = ActionList1->Find(name);
  if (!action) throw Exception(u"No action " + String(name));
  return *action;
}

void TMainForm::BindAction(StringView name, void (TMainForm::*handler)()) {
  // The member pointer is captured by value, and the lambda calls it on this window.
  Action(name).OnExecute = [this, handler](TAction&) { (this->*handler)(); };
}

TMenuItem* TMainForm::FindMenuItem(StringView name) const { return FindItem(MainMenu1->Items(), name); }

// ---------------------------------------------------------------------------
// Start-up and shut-down

void TMainForm::CreateWnd() {
  // The base class creates the handle first; everything below needs it.
  TForm::CreateWnd();
  // A new window (full screen changes the border) must accept drops again.
  DragAcceptFiles(Handle(), TRUE);
  // The caption and the taskbar show the program's own icon.
  if (HICON bigIcon = LoadProgramIcon(GetSystemMetrics(SM_CXICON)))
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  if (HICON smallIcon = LoadProgramIcon(GetSystemMetrics(SM_CXSMICON)))
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

// The numbered steps depend on each other. The language needs the actions and menus from the
// constructor. FTabImages needs FThumbnailer from step 3. The settings override the defaults, and
// the keys go onto actions that already exist. The first tab comes last, once the views and
// managers exist.
void TMainForm::FormCreate() {
  // 1.
  SetFont(Screen().MenuFont());
  SetDoubleBuffered(true);
  BinaryView201->SetDoubleBuffered(true);
  TextView201->SetDoubleBuffered(true);
  ImageView201->SetDoubleBuffered(true);

  // 2.
  SetMessageBoxAppHook([this](TMessage& message) { return AppHook(message); });
  // An executable folder given in the params also places the settings file in that folder.
  if (FParams.ExeDir.empty())
    InitLanguage(this);
  else
    InitLanguageIn(FParams.ExeDir, FParams.ExeDir + u"KolaPeek2.ini", this);
  ApplyLanguage();

  // 3.
  FFindWrapState = 0;
  FFullScreen = false;
  FSysIconCache = std::make_unique<TSysIconCache>();
  FViews = {BinaryView201, TextView201, ImageView201};
  // Without a shell factory in the params, the thumbnailer is given null.
  FThumbnailer = std::make_unique<TQdThumbnailer>(FParams.ThumbnailShell ? FParams.ThumbnailShell() : nullptr);
  FFileListManager = std::make_unique<TQdFileListManager>();
  FHintSetter = CreateComponent<TQdHintWindowSetter>(this);
  FHintSetter->AdjustDefaultColors();

  // 4.
  ApplyDefaultSettings();
  LoadSettings(*this);
  // A missing or unreadable key file leaves only the two built-in keys.
  LoadShortCutKeys(*ActionList1, ShortCutKeyFileName());
  TellUnreadIniFiles(this);

  // 6.
  LoadButtonImages();

  // 7.
  for (TQdSplitter* s : {Splitter001, Splitter301, Splitter302}) s->SetCursor(crHSplit);
  Splitter301->OnCanResize = [this](TComponent*, int& size, bool& accept) { Splitter301CanResize(size, accept); };
  Splitter302->OnCanResize = [this](TComponent*, int& size, bool& accept) { Splitter302CanResize(size, accept); };
  // Four pixels, used as the left caption margin of the three info fields below.
  FCellMargin = 4;
  ListPanel->SetShowCaption(false);
  Panel101->SetShowCaption(false);
  ButtonCaptionsToHints(Panel101);
  Grid101->SetFixedCols(0);
  Grid101->SetFixedRows(0);
  Grid101->SetColCount(2);
  Grid101->SetRowCount(1);
  Grid101->SetOptions(goRowSelect | goThumbTracking);
  Grid101->ViewOptions().SetShowHorzScrollBar(false);
  Grid101->ViewOptions().SetShowVertScrollBar(true);
  ContentPanel->SetShowCaption(false);
  ContentPanel->SetColor(clAppWorkSpace);
  TabSet201->SetShowHint(true);
  TabSet201->TabOptions().SetTabCloseFigure(false);
  // Wraps the thumbnailer's small system image list, so the tab icons use the same indices as
  // GetSysIconIndex.
  FTabImages = std::make_unique<TCustomImageList>(FThumbnailer->SmallSysImageList, false);
  TabSet201->SetImages(FTabImages.get());
  TabSet201->OnTabSelected = [this](TComponent*, TQdTab* tab, bool selected) { TabSet201TabSelected(tab, selected); };
  // The jump and find bars start hidden; their buttons show their captions as hints.
  for (TQdPanel* bar : {Panel201, Panel202}) {
    bar->SetShowCaption(false);
    bar->Hide();
    ButtonCaptionsToHints(bar);
  }
  HistoryEdit201->SetAutoComplete(true);
  HistoryEdit201->SetCaseSensitive(true);
  HistoryEdit201->SetText({});
  BinaryView201->SetCharacterSet(qcsASCII);
  for (TWinControl* view : FViews) view->SetAlign(alClient);
  Grid101->SetPopupMenu(PopupMenu1);
  TabSet201->SetPopupMenu(PopupMenu1);
  for (TWinControl* view : FViews) view->SetPopupMenu(PopupMenu1);
  InfoPanel->SetShowCaption(false);
  ButtonCaptionsToHints(InfoPanel);
  for (TQdPanel* field : {Panel301, Panel302, Panel303}) {
    field->SetAlignment(taLeftJustify);
    field->ViewOptions().SetCaptionMarginLeft(FCellMargin);
    field->SetCaption({});
  }

  // The components' events.
  TabSet201->OnContextPopup = [this](TComponent*, TPoint pos, bool& handled) { TabSet201ContextPopup(pos, handled); };
  TabSet201->OnDblClick = [this](TComponent*) { TabSet201DblClick(); };
  TabSet201->OnMouseDown = [this](TComponent*, TMouseButton button, TShiftState shift, int x, int y) {
    TabSet201MouseDown(button, shift, x, y);
  };
  TabSet201->OnMouseMove = [this](TComponent*, TShiftState shift, int x, int y) { TabSet201MouseMove(shift, x, y); };
  SpinEdit201->OnChange = [this](TComponent*) { SpinEdit201Change(); };
  SpinEdit201->OnKeyDown = [this](TComponent*, WORD& key, TShiftState shift) { SpinEdit201KeyDown(key, shift); };
  HistoryEdit201->OnKeyDown = [this](TComponent*, WORD& key, TShiftState shift) {
    HistoryEdit201KeyDown(key, shift);
  };
  BinaryView201->OnCaretMoved = [this](TComponent*) { BinaryView201CaretMoved(); };
  BinaryView201->OnContextPopup = [this](TComponent*, TPoint pos, bool& handled) {
    BinaryView201ContextPopup(pos, handled);
  };
  TextView201->OnCaretMoved = [this](TComponent*) { TextView201CaretMoved(); };
  TextView201->OnContextPopup = [this](TComponent*, TPoint pos, bool& handled) {
    TextView201ContextPopup(pos, handled);
  };
  TextView201->OnMouseDown = [this](TComponent*, TMouseButton button, TShiftState shift, int x, int y) {
    TextView201MouseDown(button, shift, x, y);
  };
  TextView201->OnMouseMove = [this](TComponent*, TShiftState shift, int x, int y) { TextView201MouseMove(shift, x, y); };
  TextView201->OnMouseLeave = [this](TComponent*) { TextView201MouseLeave(); };
  ImageView201->OnViewChanged = [this](TComponent*) { ImageView201ViewChanged(); };
  ImageView201->OnContextPopup = [this](TComponent*, TPoint pos, bool& handled) {
    ImageView201ContextPopup(pos, handled);
  };
  ImageView201->OnImageMouseDown = [this](TComponent*, TMouseButton button, TShiftState shift, int x, int y) {
    ImageView201ImageMouseDown(button, shift, x, y);
  };
  ImageView201->OnMouseWheelDown = [this](TComponent*, TShiftState shift, TPoint pos, bool& handled) {
    ImageView201MouseWheelDown(shift, pos, handled);
  };
  ImageView201->OnMouseWheelUp = [this](TComponent*, TShiftState shift, TPoint pos, bool& handled) {
    ImageView201MouseWheelUp(shift, pos, handled);
  };
  ImageView201->OnExitResize = [this](TComponent*) { ImageView201ExitResize(); };

  // 8.
  ActTabOpenNewTabExecute();
}

// The values the settings file gives when it has none of its own.
void TMainForm::ApplyDefaultSettings() {
  // The list panel and its splitter start hidden, and the info panel and its line start shown;
  // each pair is set together.
  Splitter001->SetVisible(false);
  ListPanel->SetVisible(false);
  InfoPanel->SetVisible(true);
  Spacer001->SetVisible(true);
  TabSet201->TabOptions().SetTabWidth(100);
  TabSet201->TabOptions().SetTabHeight(26);
  BinaryView201->Font().SetName(u"ＭＳ ゴシック");
  BinaryView201->Font().SetSize(11);
  TextView201->Font().SetName(BinaryView201->Font().Name());
  TextView201->Font().SetSize(BinaryView201->Font().Size());
  // Dropped files go into the current tab, and the list starts in icon mode, unless the settings
  // file says otherwise.
  FOpenDroppedFileInNewTab = false;
  FIsThumbnailMode = false;
}

void TMainForm::FormShow() {
  // Runs only the first time; later shows, such as after a restore, do nothing.
  if (FShown) return;
  FShown = true;
  OpenCommandLineFiles();
  // With no file open, every view is hidden.
  if (!HasCurrentFile(CurrentFileList())) ShowView(nullptr);
  FMenuRevealHeight = GetSystemMetrics(SM_CYMENUSIZE);
  // Example: at 144 pixels per inch the grid metrics scale by 1.5.
  UpdateGridMetrics(Screen().PixelsPerInch() / 96.0);
}

// Closing the window takes the same path as the Quit command.
void TMainForm::FormClose(TCloseAction&) { ActFileQuitExecute(); }

void TMainForm::StopListWorker() {
  // The flag is up only while the thread is freed, so a later worker can start again.
  FStopFlag = true;
  FreeThread(std::move(FThumbThread));
  FStopFlag = false;
}

// The old worker always stops before the new one is kept, so at most one worker runs.
void TMainForm::SetListWorker(std::unique_ptr<TThread> worker) {
  StopListWorker();
  FThumbThread = std::move(worker);
}

void TMainForm::ActFileQuitExecute() {
  // The flag stays up: no worker starts again while the window goes.
  FStopFlag = true;
  FreeThread(std::move(FThumbThread));
  ClearViews();
  Application().Terminate();
}

void TMainForm::FormDestroy() {
  // Windows this one owns (the option dialog) save from the objects freed below: they
  // go first.
  std::vector<TCustomForm*> owned;
  // Collected first and freed afterwards, because freeing a form while walking the components
  // would change ComponentCount and the indices.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TCustomForm*>(Components(i))) owned.push_back(form);
  for (TCustomForm* form : owned) form->Free();

  // The settings and keys are saved after the owned windows are gone and before the objects below
  // are freed.
  SaveSettings(*this);
  SaveShortCutKeys(*ActionList1, ShortCutKeyFileName());
  SetMessageBoxAppHook(nullptr);

  // No worker may read a list freed below.
  FStopFlag = true;
  FreeThread(std::move(FThumbThread));

  // The strip keeps pointers to the lists and the image list; it must not use them now.
  TabSet201->OnTabSelected = nullptr;
  TabSet201->SetImages(nullptr);
  ClearViews();
  FTabImages.reset();
  if (FHintSetter) FHintSetter->Free();
  FHintSetter = nullptr;
  FThumbnailer.reset();
  FSysIconCache.reset();
  FViews.clear();
  FFileListManager.reset();

  // Wine 8 loses its X connection when a maximised window is unmapped after another
  // window of the process was destroyed (a message box is enough); restored first, the
  // window goes quietly. Its state was saved above.
  if (HandleAllocated() && IsZoomed(Handle())) ShowWindow(Handle(), SW_RESTORE);
}

// True only for CM_APPKEYDOWN and CM_APPSYSCOMMAND; this is the answer FormCreate's message-box
// hook receives.
bool TMainForm::AppHook(TMessage& Message) {
  return Message.Msg == CM_APPKEYDOWN || Message.Msg == CM_APPSYSCOMMAND;
}

// Drops are handled first. Then come peer messages, which end here when PeerWndProc claims them. A
// position change is adjusted before the base class sees it.
void TMainForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_DROPFILES) {
    WMDropFiles(Message);
    return;
  }
  if (PeerWndProc(Message)) return;
  if (Message.Msg == WM_WINDOWPOSCHANGING) KeepFullScreenBounds(*reinterpret_cast<WINDOWPOS*>(Message.LParam));
  TForm::WndProc(Message);
}

void TMainForm::WMDropFiles(TMessage& Message) {
  const HDROP drop = reinterpret_cast<HDROP>(Message.WParam);
  // DragFinish runs on every way out, a throw from OpenFiles included.
  struct TDropFinisher {
    HDROP Drop;
    ~TDropFinisher() { DragFinish(Drop); }
  } finisher{drop};
  Message.Result = 0;
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  SetForegroundWindow(Handle());
  std::vector<String> names;
  // Index 0xFFFFFFFF asks for the number of files. Each name is then asked twice: once for its
  // length without the terminator, and once into a buffer one longer.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::vector<wchar_t> name(length + 1);
    DragQueryFileW(drop, i, name.data(), length + 1);
    names.emplace_back(reinterpret_cast<const char16_t*>(name.data()), length);
  }
  OpenFiles(names);
}

// ---------------------------------------------------------------------------
// Keys and menus

bool TMainForm::IsShortCut(const MSG& key) {
  TWinControl* active = ActiveControl();
  const WORD vk = static_cast<WORD>(key.wParam);
  const TShiftState modifiers = KeyDataToShiftState(key.lParam) & (ssShift | ssCtrl | ssAlt);
  // In the two edit controls, plain keys below F1 (letters, digits, arrows, editing keys) go to
  // the control. With Shift, Ctrl or Alt they can still be shortcuts.
  if ((dynamic_cast<TQdHistoryEdit*>(active) || dynamic_cast<TQdSpinEdit*>(active)) && vk < VK_F1 && !modifiers)
    return false;
  TAction& prior = Action(u"ActFileOpenPriorFile");
  TAction& next = Action(u"ActFileOpenNextFile");
  auto* image = dynamic_cast<TQdImageView*>(active);
  // An image view with no scroll bar showing gives Up and Down to the previous and next file. Once
  // a bar shows, the secondary keys are dropped and the arrows scroll again; ensure adds each key
  // only once.
  if (image && !image->IsScrollBarVisible(false) && !image->IsScrollBarVisible(true)) {
    auto ensure = [](TAction& action, TShortCut key) {
      const TShortCutList& list = action.SecondaryShortCuts();
      if (std::find(list.begin(), list.end(), key) == list.end()) AddSecondaryShortCut(action, key);
    };
    ensure(prior, ShortCut(VK_UP, 0));
    ensure(next, ShortCut(VK_DOWN, 0));
  } else {
    ClearSecondaryShortCuts(prior);
    ClearSecondaryShortCuts(next);
  }
  return TForm::IsShortCut(key);
}

bool TMainForm::HasCurrentFile(const TQdFileList* list) const {
  // The index must lie in [0, Count); a null list, an empty list or index -1 gives false.
  return list && list->FItemIndex >= 0 && list->FItemIndex < list->Count();
}

TQdFileList* TMainForm::ListWithFile() const {
  TQdFileList* list = CurrentFileList();
  return HasCurrentFile(list) ? list : nullptr;
}

int TMainForm::CurrentKind() const {
  const TQdFileList* list = ListWithFile();
  // -1 when there is no current file.
  return list ? list->Items(list->FItemIndex)->FFileType : -1;
}

void TMainForm::File1Click() {
  TQdFileList* list = CurrentFileList();
  const bool hasFile = HasCurrentFile(list);
  // Kind 0 is the binary view's. Text kinds carry their character set as kind - 10, as
  // OpenCurrentItem shows.
  const int kind = hasFile ? list->Items(list->FItemIndex)->FFileType : -1;
  // An item whose command is not carried out yet stays disabled whatever the rule says.
  auto enable = [this](const char16_t* name, bool value) {
    TMenuItem* item = FindMenuItem(name);
    item->SetEnabled(value && item->Action() && IsWorkingAction(item->Action()->Name()));
  };
  for (const char16_t* name : {u"ReopenFile1", u"OpenFileWithAssociatedProgram1", u"OpenFileWithExternalProgram1",
                               u"ShowFileProperty1", u"ReloadList1", u"OpenPriorFile1", u"OpenNextFile1"})
    enable(name, hasFile);
  enable(u"ReopenFileAsBinary1", hasFile && kind > 0);
  enable(u"ReopenFileAsText1", hasFile && kind == 0);
  // Only kinds below 17 may be reopened with a chosen character set.
  enable(u"ReopenFileBySpecifiedCharSet1", hasFile && kind < 17);
  // Deleting needs only a non-empty list, not a current file.
  enable(u"DeleteFileFromList1", list && list->Count() > 0);
  // Rebuilt on each click. When the parent item is disabled, the sub-menu is left empty.
  BuildSubMenuFromActions(*FindMenuItem(u"ReopenFileBySpecifiedCharSet1"), u"ActFileSubReopenFile");
}

void TMainForm::View1Click() {
  FindMenuItem(u"ToggleShowListPanel1")->SetChecked(Splitter001->Visible() && ListPanel->Visible());
  FindMenuItem(u"ToggleShowInfoPanel1")->SetChecked(Spacer001->Visible() && InfoPanel->Visible());
  FindMenuItem(u"ToggleShowInFullScreen1")->SetChecked(FFullScreen);
  TMenuItem& modes = *FindMenuItem(u"SelectListMode1");
  BuildSubMenuFromActions(modes, u"ActViewSubShowList");
  // The two mode items come in action-list order: by icon first, then by thumbnail.
  if (modes.Count() >= 2) {
    modes.Items(0).SetChecked(!FIsThumbnailMode);
    modes.Items(1).SetChecked(FIsThumbnailMode);
  }
}

void TMainForm::Tool1Click() {
  MakeLanguageMenu(*FindMenuItem(u"ShowLanguage1"), [this](TMenuItem& sender) { LanguageMenuClick(sender); });
}

void TMainForm::BuildSubMenuFromActions(TMenuItem& parent, StringView prefix) {
  parent.Clear();
  // Families that offer commands only while their parent is enabled.
  if (!parent.Enabled() && prefix != u"ActViewSubShowList") return;
  for (int i = 0; i < ActionList1->Count(); ++i) {
    TAction& action = ActionList1->Items(i);
    // Matches the prefix anywhere in the name, not only at its start.
    if (action.Name().find(prefix) == String::npos) continue;
    parent.Add().SetAction(&action);
  }
}

// The current language file's texts: the title, the global texts and the captions of
// the menus and actions.
void TMainForm::ApplyLanguage() {
  ApplyLangToMainForm(LangFileName, [this](const String& key, const String& text) {
    const StringView suffix = u".Caption";
    // Keys that do not end in ".Caption", or that are nothing but it, are ignored. Example:
    // "File1.Caption" gives "File1"; no action has that name, so the menu item gets the text.
    if (key.size() <= suffix.size() || StringView(key).substr(key.size() - suffix.size()) != suffix) return;
    const String name = key.substr(0, key.size() - suffix.size());
    if (TAction* action = ActionList1->Find(name))
      action->SetCaption(text);
    else if (TMenuItem* item = FindMenuItem(name))
      item->SetCaption(text);
  });
}

void TMainForm::LanguageMenuClick(TMenuItem& sender) {
  const int index = sender.Tag();
  // The Tag is the index MakeLanguageMenu gave the item in LangFileList; an index outside the list
  // is ignored.
  if (index < 0 || index >= static_cast<int>(LangFileList.size())) return;
  LangFileName = LangFileList[index];
  ApplyLanguage();
  for (int i = 0; i < TabSet201->Tabs().Count(); ++i) {
    TQdTab* tab = TabSet201->Tabs().Items(i);
    // Tabs without a current file take the new "new tab" text; tabs with a file keep their file's
    // caption.
    if (!HasCurrentFile(static_cast<TQdFileList*>(tab->Data()))) tab->SetCaption(NewTabCaption);
  }
  // An open option window is translated as well.
  if (OptionForm) ApplyLangToOptionForm(*OptionForm, LangFileName);
}

void TMainForm::LoadButtonImages() {
  const String path = ExeDir() + u"Image\\Kola24.png";
  PngImageList24->Clear();
  if (!FileExists(path)) {
    // Without the sheet, the buttons keep no glyph and start-up goes on.
    ShowMessageBox(ItemMessage(MsgErrorItemNotFound, u"MsgErrorItemNotFound", path), mtError, mbOK, this);
    return;
  }
  // A sheet that cannot be read is reported like a missing one; the buttons keep their
  // captions as hints and start-up goes on.
  String reason;
  try {
    LoadPngSprites(path, 4, 1, *PngImageList24);
    if (PngImageList24->Count() < 4 || PngImageList24->PngImage(0).Width() < 1)
      reason = u"The sheet is narrower than its four tiles.";
  } catch (...) {
    reason = CurrentErrorText();
  }
  if (!reason.empty()) {
    PngImageList24->Clear();
    ShowMessageBox(ItemMessage(MsgErrorItemNotFound, u"MsgErrorItemNotFound", path, &reason), mtError, mbOK, this);
    return;
  }
  // Tile 0 goes to the three buttons bound to closing actions, and tile 1 to jump and find-next.
  // Tiles 2 and 3 go to the previous-file and next-file buttons.
  for (TQdPngButton* b : {PngButton101, PngButton202, PngButton204}) b->SetGlyphUp(PngImageList24->PngImage(0));
  for (TQdPngButton* b : {PngButton201, PngButton203}) b->SetGlyphUp(PngImageList24->PngImage(1));
  PngButton301->SetGlyphUp(PngImageList24->PngImage(2));
  PngButton302->SetGlyphUp(PngImageList24->PngImage(3));
}

void TMainForm::ActHelpShowVersionInfoExecute() { ExecuteAbout(this); }

void TMainForm::ActHelpShowHelpExecute() {
  const String dir = ExeDir();
  const String path = dir + u"Help\\index.html";
  if (!FileExists(path)) {
    ShowMessageBox(ItemMessage(MsgErrorItemNotFound, u"MsgErrorItemNotFound", path), mtError, mbOK, this);
    return;
  }
  try {
    // The working folder is given without its trailing backslash.
    const String folder = dir.substr(0, dir.size() - 1);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(Handle(), nullptr, W(path), nullptr, W(folder), SW_SHOWNORMAL));
    // ShellExecuteW returns a value above 32 on success. Any other value goes into the message as
    // its error code.
    if (result <= 32)
      throw Exception(LangFormat(MsgErrorShowErrorCode, LangDefault(kLangMsg, u"MsgErrorShowErrorCode"),
                                 {static_cast<int>(result)}));
  } catch (...) {
    const String reason = CurrentErrorText();
    ShowMessageBox(ItemMessage(MsgErrorCannotOpenItem, u"MsgErrorCannotOpenItem", path, &reason), mtError, mbOK, this);
  }
}

void TMainForm::Splitter301CanResize(int& newSize, bool& accept) {
  // Keeps the first info field between 150 and 300 pixels; within that range accept is left as the
  // splitter set it.
  if (newSize < 150 || newSize > 300) accept = false;
}

void TMainForm::Splitter302CanResize(int& newSize, bool& accept) {
  // Keeps the second info field between 100 and 400 pixels.
  if (newSize < 100 || newSize > 400) accept = false;
}

void TMainForm::ActViewToggleShowInfoPanelExecute() {
  // Each of the two is flipped on its own. View1Click checks the menu item only when both are
  // visible.
  InfoPanel->SetVisible(!InfoPanel->Visible());
  Spacer001->SetVisible(!Spacer001->Visible());
}

void TMainForm::ActViewToggleShowInFullScreenExecute() {
  if (!FFullScreen) {
    FFullScreen = true;
    // The bounds and state are kept for leaving full screen. The placement is kept too when a
    // handle exists; without one, only the bounds can be restored.
    FNormalBounds = {Left(), Top(), Width(), Height()};
    FNormalWindowState = WindowState();
    FNormalPlacement.length = sizeof FNormalPlacement;
    FHasNormalPlacement = HandleAllocated() && GetWindowPlacement(Handle(), &FNormalPlacement);
    // The bar goes first: a maximised size must not make room for it.
    SetMenu(nullptr);
    SetBorderStyle(bsNone);
    // Normal first, then maximised, so an already maximised window is maximised again as a
    // frameless one.
    SetWindowState(wsNormal);
    SetWindowState(wsMaximized);
    // Only the two panels' visibility is kept. On return, the splitter and the spacer follow their
    // panels.
    FListPanelWasVisible = ListPanel->Visible();
    FInfoPanelWasVisible = InfoPanel->Visible();
    for (TControl* c : std::initializer_list<TControl*>{Splitter001, ListPanel, Spacer001, InfoPanel}) c->Hide();
  } else {
    FFullScreen = false;
    // Out of the maximised state first: a window maximised again while already maximised
    // keeps its frameless rectangle, and the frame would land inside the screen.
    SetWindowState(wsNormal);
    SetBorderStyle(bsSizeable);
    SetMenu(MainMenu1.get());
    if (FHasNormalPlacement) {
      // The placement brings back a maximised window's own restore rectangle too.
      WINDOWPLACEMENT placement = FNormalPlacement;
      // Flags cleared, and the show command taken from the saved state, not from the placement.
      placement.flags = 0;
      placement.showCmd = FNormalWindowState == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
      SetWindowPlacement(Handle(), &placement);
    } else {
      SetBounds(FNormalBounds.Left, FNormalBounds.Top, FNormalBounds.Width, FNormalBounds.Height);
    }
    SetWindowState(FNormalWindowState);
    Splitter001->SetVisible(FListPanelWasVisible);
    ListPanel->SetVisible(FListPanelWasVisible);
    Spacer001->SetVisible(FInfoPanelWasVisible);
    InfoPanel->SetVisible(FInfoPanelWasVisible);
  }
}

// Whatever size the system gives a maximised frameless window (Wine keeps room for a
// caption), full screen covers exactly the monitor the window is on.
void TMainForm::KeepFullScreenBounds(WINDOWPOS& pos) {
  if (!FFullScreen || !IsZoomed(Handle())) return;
  // Changes that neither move nor size the window, such as a z-order change only, pass untouched.
  if ((pos.flags & SWP_NOMOVE) && (pos.flags & SWP_NOSIZE)) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& r = monitor.rcMonitor;
  pos.x = r.left;
  pos.y = r.top;
  pos.cx = r.right - r.left;
  pos.cy = r.bottom - r.top;
  // Clearing both flags makes the system apply the forced rectangle.
  pos.flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
}

// ---------------------------------------------------------------------------
// Captions and the info panel

void TMainForm::UpdateInfo(TQdFileList& list) {
  if (!HasCurrentFile(&list)) return;
  const TQdFileItem& item = *list.Items(list.FItemIndex);
  SetCaption(Format(u"%s - %s", {Application().Title(), item.FFileName}));
  // A list made from a folder shows the folder on its tab; otherwise the tab shows the current
  // file.
  const String tabPath = list.FSrcDir.empty() ? item.FFileName : list.FSrcDir;
  if (TabSet201->TabIndex() >= 0) {
    TQdTab* tab = TabSet201->Tabs().Items(TabSet201->TabIndex());
    tab->SetImageIndex(GetSysIconIndex(tabPath, *FSysIconCache));
    tab->SetCaption(MakeTabCaption(tabPath));
  }
  const int kind = item.FFileType;
  Panel301->SetCaption(KindFieldText(kind, item.FExt, item.FFileSize, ImageView201->ImageInfo().BitCount,
                                     FNumberSeparators));
  String position;
  if (kind == 0) {
    position = BinaryPositionText(BinaryView201->CurrentAddress());
  } else if (IsTextKind(kind)) {
    const TQdCoord caret = TextView201->ColumnLineCoord();
    // The caret's coordinates count from 0 and are shown from 1: line Y + 1, column X + 1.
    position = TextPositionText(caret.Y + 1, caret.X + 1);
  } else if (IsImageKind(kind)) {
    const TImageInfo& info = ImageView201->ImageInfo();
    position = ImagePositionText(info.Width, info.Height, ImageView201->GetDisplayedWidth(),
                                 ImageView201->GetDisplayedHeight(), ImageView201->ScalingRate(), FNumberSeparators);
  }
  Panel302->SetCaption(position);
  // Gets the 0-based index together with the count.
  Panel303->SetCaption(IndexFieldText(list.FItemIndex, list.Count()));
}

void TMainForm::ResetTabDisplay() {
  SetCaption(Application().Title());
  if (TabSet201->TabIndex() >= 0) {
    TQdTab* tab = TabSet201->Tabs().Items(TabSet201->TabIndex());
    tab->SetImageIndex(GetSysIconIndex(NewTabCaption, *FSysIconCache));
    tab->SetCaption(NewTabCaption);
  }
  for (TQdPanel* field : {Panel301, Panel302, Panel303}) field->SetCaption({});
}

void TMainForm::ClearDisplay() {
  ClearViews();
  ShowView(nullptr);
  Panel201->Hide();
  Panel202->Hide();
  ResetTabDisplay();
}

// ---------------------------------------------------------------------------
// The opening road

void TMainForm::OpenCommandLineFiles() {
  // A command line given in the params is used instead of the process's own.
  const std::vector<String> args = FParams.CommandLine ? *FParams.CommandLine : ProcessCommandLineArguments();
  if (!args.empty()) OpenFiles(args);
}

void TMainForm::OpenFiles(const std::vector<String>& names) {
  std::vector<String> folders;
  std::vector<String> files;
  for (const String& given : names) {
    // A list keeps its names for its whole life and may travel to a window whose process
    // stands in another folder: a name relative to this process's folder becomes full
    // here, while it still names what the user meant.
    const String name = FullPathName(given);
    if (IsDirectory(name))
      folders.push_back(name);
    else if (FileExists(name))
      files.push_back(name);
  }
  // The stable sort keeps, in their given order, names the comparison treats as equal.
  auto natural = [](const String& a, const String& b) { return CompareFileNamesLogical(a, b) < 0; };
  std::stable_sort(folders.begin(), folders.end(), natural);
  std::stable_sort(files.begin(), files.end(), natural);

  // Each folder gets its own empty tab. A folder with no files loses its tab again, unless that
  // tab is the only one.
  for (const String& folder : folders) {
    TQdFileList& list = GetEmptyTab();
    // Choosing the tab may have started the worker on this very list.
    StopListWorker();
    list.AddItemsFromDirectory(folder);
    if (list.Count() > 0) {
      TQdTab* tab = TabSet201->Tabs().Items(TabSet201->TabIndex());
      tab->SetImageIndex(GetSysIconIndex(list.FSrcDir, *FSysIconCache));
      tab->SetCaption(MakeTabCaption(list.FSrcDir));
    } else if (TabSet201->Tabs().Count() > 1) {
      // The worker was stopped above and nothing started it on this list since.
      TabSet201->RemoveTab(TabSet201->Tabs().Items(TabSet201->TabIndex()));
      FFileListManager->Remove(&list);
    }
  }

  // With only folders, the current tab's file is shown, if it has one.
  if (files.empty()) {
    if (TQdFileList* list = ListWithFile()) ShowSteps(*list);
    return;
  }
  TQdFileList* shown = nullptr;
  // Each file gets its own tab. The tab chosen last is current, so its list is the one shown.
  if (FOpenDroppedFileInNewTab) {
    for (const String& file : files) {
      TQdFileList& list = GetEmptyTab();
      StopListWorker();
      list.AddItemFromFileName(file);
      list.FItemIndex = list.Count() > 0 ? 0 : -1;
      TQdTab* tab = TabSet201->Tabs().Items(TabSet201->TabIndex());
      tab->SetImageIndex(GetSysIconIndex(file, *FSysIconCache));
      tab->SetCaption(MakeTabCaption(file));
    }
    shown = CurrentFileList();
  } else {
    // Otherwise all the files go into one tab. The current item's view state is saved before the
    // list changes, and the last entry named like the first file becomes current.
    TQdFileList& list = GetTabForFiles(TabSet201->TabIndex());
    SaveViewInfo(&list);
    StopListWorker();
    for (const String& file : files) list.AddItemFromFileName(file);
    list.FItemIndex = list.LastIndexOfFileName(files.front());
    shown = &list;
  }
  if (shown) ShowSteps(*shown);
}

void TMainForm::ActFileOpenFileExecute() {
  const String dir = ExeDir();
  // The dialog starts in the executable's folder.
  PrepareOpenDialog(*OpenDialog1, dir + u"*.*", dir, false, AllFilesFilter);
  if (!OpenDialog1->Execute(Handle())) return;
  std::vector<String> files;
  // Names that do not exist are dropped; when none are left, nothing changes.
  for (const String& file : OpenDialog1->Files())
    if (FileExists(file)) files.push_back(file);
  if (files.empty()) return;
  TQdFileList& list = GetTabForFiles(TabSet201->TabIndex());
  StopListWorker();
  for (const String& file : files) list.AddItemFromFileName(file);
  // The index has not moved yet, so the state saved is the shown item's.
  SaveViewInfo(&list);
  list.FItemIndex = list.LastIndexOfFileName(files.front());
  ShowSteps(list);
}

void TMainForm::ShowSteps(TQdFileList& list, bool listChanged) {
  // A file that could not be opened left the list, and the worker was stopped for it.
  if (!OpenCurrentItem(list)) listChanged = true;
  if (!HasCurrentFile(&list)) return;
  SetJumpRange(list);
  UpdateInfo(list);
  if (ListPanel->Visible()) {
    // The row count is reset and the worker restarted only when the list changed; otherwise only
    // the selected row moves.
    if (listChanged) {
      Grid101->SetRowCount(list.Count());
      StartThumbnailThread(list, FIsThumbnailMode);
    }
    Grid101->SetRow(list.FItemIndex);
  }
}

bool TMainForm::OpenCurrentItem(TQdFileList& list) {
  // A file that cannot be opened leaves the list and the next current one is tried here,
  // not from inside the report: a folder of vanished files costs no stack.
  bool listKept = true;
  // Each failure removes the item and makes another one current. The loop ends when a file is
  // shown or the list is empty.
  while (HasCurrentFile(&list)) {
    ClearViews();
    THourGlass hourGlass;
    TQdFileItem& item = *list.Items(list.FItemIndex);
    String failure;
    try {
      // A read-only stream that lets others open the file too, with a 16384-byte buffer.
      TQdCachedFileStream stream(item.FFileName, fmOpenRead | fmShareDenyNone, 16384);
      // -1 means the kind has not been detected yet. Detection reads from the stream, hence the
      // seek back to its start.
      if (item.FFileType == -1) item.FFileType = DetectFileType(stream);
      stream.Seek(0, TSeekOrigin::soBeginning);
      const int kind = item.FFileType;
      bool shown = true;
      if (kind == 0) {
        shown = LoadOrReport(*this, list, [&] {
          BinaryView201->SetCharacterSet(qcsASCII);
          LoadBinary(list, qcsASCII);
          ShowView(BinaryView201);
        });
      } else if (IsTextKind(kind)) {
        shown = LoadOrReport(*this, list, [&] {
          // The text kind carries its character set: kind - 10.
          LoadText(stream, list, kind - 10);
          ShowView(TextView201);
        });
      } else if (IsImageKind(kind)) {
        shown = LoadOrReport(*this, list, [&] {
          LoadImage(stream, list);
          ShowView(ImageView201);
        });
      }
      // The file, or its binary fallback, is shown. The result tells whether an earlier item left
      // the list.
      if (shown) return listKept;
      listKept = false;
      // LoadOrReport has already removed the failed item, so the loop tries the new current one.
      continue;
    } catch (...) {
      failure = CurrentErrorText();
    }
    // Reached when the stream cannot be opened or detection throws.
    ReportMissingFile(list, failure);
    listKept = false;
  }
  return listKept;
}

void TMainForm::SaveViewInfo(TQdFileList* list) {
  if (!HasCurrentFile(list)) return;
  TQdViewInfo& info = list->Items(list->FItemIndex)->ViewInfo;
  info.CurrentAddress = BinaryView201->CurrentAddress();
  info.LeftCol = BinaryView201->LeftCol();
  // The stored field has 32 bits; a row beyond them is not kept (the caret address is).
  const int64_t topRow = BinaryView201->TopRow();
  info.TopRow = topRow <= INT32_MAX ? static_cast<int32_t>(topRow) : 0;
  info.ColumnLineCoord = TextView201->ColumnLineCoord();
  info.LeftColumn = TextView201->LeftColumn();
  info.TopLine = TextView201->TopLine();
  info.Angle = ImageView201->Angle();
  info.ScalingRate = ImageView201->ScalingRate();
  info.IsInverted = ImageView201->IsInverted();
  info.HorzScrollPos = ImageView201->HorzScrollBar().Position();
  info.VertScrollPos = ImageView201->VertScrollBar().Position();
  info.HorzScrollRange = ImageView201->HorzScrollBar().Range();
  info.VertScrollRange = ImageView201->VertScrollBar().Range();
}

void TMainForm::LoadBinary(TQdFileList& list, int charSet) {
  TQdFileItem& item = *list.Items(list.FItemIndex);
  TUpdateBracket<TQdBinaryView> bracket(*BinaryView201);
  BinaryView201->SetCharacterSet(static_cast<TQdCharacterSet>(charSet));
  BinaryView201->LoadFromFile(item.FFileName);
  // The jump scrolls to the saved caret first, then the saved column and row override that scroll
  // position.
  BinaryView201->JumpToAddress(item.ViewInfo.CurrentAddress);
  BinaryView201->SetLeftCol(item.ViewInfo.LeftCol);
  // No row kept: the caret's row as the jump placed it.
  if (item.ViewInfo.TopRow >= 1) BinaryView201->SetTopRow(item.ViewInfo.TopRow);
}

void TMainForm::LoadText(TStream& stream, TQdFileList& list, int charSet) {
  TQdViewInfo& info = list.Items(list.FItemIndex)->ViewInfo;
  TUpdateBracket<TQdTextView> bracket(*TextView201);
  TextView201->SetCharacterSet(static_cast<TQdCharacterSet>(charSet));
  TextView201->LoadFromStream(stream);
  const TQdCoord last = TextView201->LastCoord();
  const TQdCoord saved = info.ColumnLineCoord;
  if (saved.Y > last.Y || (saved.Y == last.Y && saved.X > last.X)) info.ColumnLineCoord = last;
  TextView201->JumpToColumnLine(info.ColumnLineCoord.X, info.ColumnLineCoord.Y);
  TextView201->SetLeftColumn(info.LeftColumn);
  TextView201->SetTopLine(info.TopLine);
}

void TMainForm::LoadImage(TStream& stream, TQdFileList& list) {
  TQdViewInfo& info = list.Items(list.FItemIndex)->ViewInfo;
  TUpdateBracket<TQdImageView> bracket(*ImageView201);
  ImageView201->LoadFromStream(stream);
  // The first view of an image fits it by the view's scaling type. Later views bring back the
  // saved angle, inversion and scaling rate.
  if (info.Viewed) {
    ImageView201->Render(info.Angle, info.IsInverted, info.ScalingRate);
  } else {
    ImageView201->Fit(ImageView201->ViewOptions().ScalingType(), info.Angle, info.IsInverted);
    info.Viewed = true;
  }
  // The scroll positions are set after rendering, once the bars have their new ranges.
  ImageView201->HorzScrollBar().SetPosition(info.HorzScrollPos);
  ImageView201->VertScrollBar().SetPosition(info.VertScrollPos);
}

void TMainForm::ClearViews() {
  BinaryView201->Clear();
  TextView201->Clear();
  ImageView201->Clear();
}

void TMainForm::ShowView(TWinControl* view) {
  // A hidden view keeps the document area's size, so only the chosen one is shown.
  for (TWinControl* v : FViews) v->SetVisible(v == view);
  if (!view) return;
  // Brought to the top of the z-order without moving, sizing or activating it.
  if (view->HandleAllocated())
    SetWindowPos(view->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (view->CanFocus()) view->SetFocus();
}

TWinControl* TMainForm::GetVisibleView() const {
  for (TWinControl* view : FViews)
    if (view->Visible()) return view;
  return nullptr;
}

void TMainForm::SetJumpRange(TQdFileList& list) {
  const TQdFileItem& item = *list.Items(list.FItemIndex);
  if (item.FFileType == 0) {
    SpinEdit201->SetValueKind(vkHex);
    SpinEdit201->SetMinValue(0);
    // A binary jump takes a hexadecimal address from 0 to the file size minus 1.
    SpinEdit201->SetMaxValue(static_cast<double>(item.FFileSize - 1));
  } else if (IsTextKind(item.FFileType)) {
    SpinEdit201->SetValueKind(vkInt);
    SpinEdit201->SetMinValue(1);
    // A text jump takes a 1-based line, up to the last line plus 1.
    SpinEdit201->SetMaxValue(TextView201->LastCoord().Y + 1);
  } else {
    // Other kinds have no jump target, so both bars are hidden.
    Panel201->Hide();
    Panel202->Hide();
  }
}

bool TMainForm::ReportOpenError(TQdFileList& list, const String& error) {
  TQdFileItem& item = *list.Items(list.FItemIndex);
  ShowMessageBox(ItemMessage(MsgErrorCannotOpenItem, u"MsgErrorCannotOpenItem", item.FFileName, &error), mtError,
                 mbOK, this);
  // The item becomes binary, so a later reopen starts from the binary kind.
  item.FFileType = 0;
  BinaryView201->SetCharacterSet(qcsASCII);
  String second;
  try {
    LoadBinary(list, qcsASCII);
    ShowView(BinaryView201);
    // True when the binary fallback is shown. If it fails too, the item leaves the list and false
    // is returned.
    return true;
  } catch (...) {
    second = CurrentErrorText();
  }
  ReportMissingFile(list, second);
  return false;
}

void TMainForm::ReportMissingFile(TQdFileList& list, const String& error) {
  // The name is copied, because the Delete below frees the item.
  const String name = list.Items(list.FItemIndex)->FFileName;
  ClearDisplay();
  ShowMessageBox(ItemMessage(MsgErrorCannotOpenItem, u"MsgErrorCannotOpenItem", name, &error), mtError, mbOK, this);
  // Out of the list; the file of the same name, if one is left, else the first, is next.
  StopListWorker();
  list.Delete(list.FItemIndex);
  if (list.Count() == 0) {
    list.Clear();
    ClearDisplay();
    if (ListPanel->Visible()) Grid101->SetRowCount(0);
    return;
  }
  const int same = list.IndexOfFileName(name);
  // Example: list [a, b, a] with item 0 failing becomes [b, a], and the remaining "a" at index 1
  // becomes current.
  list.FItemIndex = same >= 0 ? same : 0;
  if (ListPanel->Visible()) {
    Grid101->SetRowCount(list.Count());
    Grid101->SetRow(list.FItemIndex);
  }
}

void TMainForm::ReportError(TQdFileList& list, const String& error) {
  const TQdFileItem& item = *list.Items(list.FItemIndex);
  ShowMessageBox(ItemMessage(MsgErrorCannotProcessItem, u"MsgErrorCannotProcessItem", item.FFileName, &error),
                 mtError, mbOK, this);
}


// ---------------------------------------------------------------------------
// Reopening the current file

void TMainForm::ActFileReopenFileExecute() {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  SaveViewInfo(list);
  // -1 forces detection again. Passing false keeps the grid and the worker, unless the file fails.
  list->Items(list->FItemIndex)->FFileType = -1;
  ShowSteps(*list, false);
}

void TMainForm::ActFileReopenFileAsBinaryExecute() {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  SaveViewInfo(list);
  TQdFileItem& item = *list->Items(list->FItemIndex);
  // A text keeps its encoding in the character column.
  const int charSet = IsTextKind(item.FFileType) ? item.FFileType - 10 : qcsASCII;
  BinaryView201->SetCharacterSet(static_cast<TQdCharacterSet>(charSet));
  item.FFileType = 0;
  LoadBinary(*list, charSet);
  ShowView(BinaryView201);
  SetJumpRange(*list);
  UpdateInfo(*list);
}

void TMainForm::ActFileReopenFileAsTextExecute() {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  SaveViewInfo(list);
  bool kept;
  {
    // The block closes the stream before a failed file goes on through ShowSteps.
    TQdFileItem& item = *list->Items(list->FItemIndex);
    TQdCachedFileStream stream(item.FFileName, fmOpenRead | fmShareDenyNone, 16384);
    // Reopening as text always starts with SJIS.
    item.FFileType = CharacterSetCode(qcsSJIS);
    kept = LoadOrReport(*this, *list, [&] {
      LoadText(stream, *list, qcsSJIS);
      ShowView(TextView201);
    });
  }
  if (!kept) {
    ShowSteps(*list);
    return;
  }
  SetJumpRange(*list);
  UpdateInfo(*list);
}

void TMainForm::ActFileSubReopenFileByCharSetExecute(int charSet) {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  SaveViewInfo(list);
  ReopenWithCharSet(*list, charSet);
  UpdateInfo(*list);
}

void TMainForm::ReopenWithCharSet(TQdFileList& list, int charSet) {
  ClearViews();
  TQdFileItem& item = *list.Items(list.FItemIndex);
  bool kept = true;
  if (item.FFileType == 0) {
    // The item stays binary: only the character column changes.
    kept = LoadOrReport(*this, list, [&] {
      LoadBinary(list, charSet);
      ShowView(BinaryView201);
    });
  } else if (IsTextKind(item.FFileType)) {
    TQdCachedFileStream stream(item.FFileName, fmOpenRead | fmShareDenyNone, 16384);
    // The kind follows the new character set, so the next open uses it.
    item.FFileType = CharacterSetCode(static_cast<TQdCharacterSet>(charSet));
    kept = LoadOrReport(*this, list, [&] {
      LoadText(stream, list, charSet);
      ShowView(TextView201);
    });
  }
  // A failed item has left the list; ShowSteps opens the item that is now current.
  if (!kept) ShowSteps(list);
}
