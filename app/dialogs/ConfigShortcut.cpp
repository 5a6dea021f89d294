/*
 * Builds the shortcut dialog in code and fills it on each show. The main window's actions are
 * copied into a TQdActList. Rows tagged -1 are dropped, sub-actions are renamed after their
 * parent, and the grid draws each cell straight from that list. Selecting a row shows its key in a
 * read-only box. The delete and assign buttons ask for confirmation, then change both the list row
 * and the main window's action of the same name. The texts of those boxes come from the language
 * globals or the built-in defaults. Every close saves the dialog's place and writes all action
 * keys to the key file.
 */
#include "app/dialogs/ConfigShortcut.h"

#include <algorithm>
#include <cmath>

#include "app/common/KPLib.h"
#include "app/dialogs/DialogPlace.h"
#include "app/dialogs/LangDialogs.h"
#include "app/formats/LangTable.h"
#include "app/settings/Ini.h"
#include "app/settings/Lang.h"
#include "app/settings/ShortCutKeys.h"
#include "platform/base/Format.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "QdUnits/common/QdDrawUtils.h"
#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdHotkey.h"

namespace {

constexpr int kMargin = 8;
constexpr int kGridWidth = 419;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kGap = 8;

// A message text; before the main window has read the language file the built-in one.
String MsgText(const String& global, const char16_t* key) {
  // An empty global means the main window has not read the language file yet.
  return global.empty() ? LangDefault(kLangMsg, key) : global;
}

// "first\r\n\r\nsecond" with the item put into the first; a pattern that does not fit
// falls back to the built-in texts.
String BoxText(const String& first, const char16_t* firstKey, const String& second, const char16_t* secondKey,
               const String& item) {
  // This built-in pattern is the fallback when LangFormat cannot place the item into the composed
  // one.
  const String builtin = LangDefault(kLangMsg, firstKey) + u"\r\n\r\n" + LangDefault(kLangMsg, secondKey);
  // Only the first text takes the item (for example "Ctrl+Q: Quit"); the second follows after a
  // blank line.
  return LangFormat(MsgText(first, firstKey) + u"\r\n\r\n" + MsgText(second, secondKey), builtin, {item});
}

// "Ctrl+Q: caption", as the boxes name a row.
String ItemText(const TQdActItem& item) { return item.ShortCutText + u": " + item.Caption; }

// The sub-actions listed under their parent's caption.
struct TSubAction {
  const char16_t* Name;
  const char16_t* Parent;
};
// Each pair gives a sub-action and the parent whose caption becomes its prefix. MakeActionCaptions
// skips any pair whose row, action or parent is missing.
constexpr TSubAction kSubActions[] = {
    {u"ActViewSubShowListByIcon", u"ActViewSelectListMode"},
    {u"ActViewSubShowListByThumbnail", u"ActViewSelectListMode"},
    {u"ActImageSubZoomIn", u"ActImageZoom"},
    {u"ActImageSubZoomOut", u"ActImageZoom"},
    {u"ActImageSubZoomEnlarge", u"ActImageZoom"},
    {u"ActImageSubZoomShrink", u"ActImageZoom"},
    {u"ActImageSubFitToNone", u"ActImageFitTo"},
    {u"ActImageSubFitToWindowWidth", u"ActImageFitTo"},
    {u"ActImageSubFitToWindowHeight", u"ActImageFitTo"},
    {u"ActImageSubFitToWindow", u"ActImageFitTo"},
    {u"ActImageSubFitToCustom", u"ActImageFitTo"},
};

}  // namespace

TConfigShortcutForm::TConfigShortcutForm(TComponent* AOwner, TActionList& AActions, std::vector<String> ACategories,
                                         String AKeyFileName)
    : TForm(AOwner),
      FActions(AActions),
      FCategories(std::move(ACategories)),
      FKeyFileName(std::move(AKeyFileName)),
      FActList(std::make_unique<TQdActList>()) {
  SetName(u"ConfigShortcutForm");
  SetBorderStyle(bsDialog);
  Label001 = CreateChild<TLabel>(this, u"Label001");
  Grid001 = CreateChild<TQdGrid>(this, u"Grid001");
  Label002 = CreateChild<TLabel>(this, u"Label002");
  Edit001 = CreateChild<TQdEdit>(this, u"Edit001");
  Button001 = CreateChild<TButton>(this, u"Button001");
  Label003 = CreateChild<TLabel>(this, u"Label003");
  HotKey001 = CreateChild<TQdHotKey>(this, u"HotKey001");
  Button002 = CreateChild<TButton>(this, u"Button002");
  Button003 = CreateChild<TButton>(this, u"Button003");

  // The grid reports a new current row by click, key and wheel alike.
  Grid001->OnClick = [this](TComponent*) { Grid001Click(); };
  // Key presses and wheel turns run the same refresh as a click, so the key box follows the
  // current row however it moves.
  Grid001->OnKeyDown = [this](TComponent*, WORD&, TShiftState) { Grid001Click(); };
  Grid001->OnMouseWheelUp = [this](TComponent*, TShiftState, TPoint, bool&) { Grid001Click(); };
  Grid001->OnMouseWheelDown = [this](TComponent*, TShiftState, TPoint, bool&) { Grid001Click(); };
  // Changing column 0's width makes column 1 take the remaining width.
  Grid001->OnColWidthsChanged = [this](TComponent*) { Grid001ColWidthsChanged(); };
  // The vertical bar coming or going changes the client width as well.
  Grid001->OnResize = [this](TComponent*) { Grid001ColWidthsChanged(); };
  Grid001->OnDrawCell = [this](TComponent*, int ACol, int64_t ARow, const TRect& ARect, TGridDrawState) {
    Grid001DrawCell(ACol, ARow, ARect);
  };
  Button001->OnClick = [this](TComponent*) { DeleteShortCut(); };
  Button002->OnClick = [this](TComponent*) { Button002Click(); };
  HotKey001->OnChange = [this](TComponent*) { HotKey001Change(); };
  OnShow = [this](TComponent*) { FormShow(); };
  OnClose = [this](TComponent*, TCloseAction&) { FormClose(); };
}

TConfigShortcutForm::~TConfigShortcutForm() = default;

void TConfigShortcutForm::FormShow() {
  // 1.
  SetFont(Screen().MenuFont());
  SetDoubleBuffered(true);
  SetBorderStyle(bsDialog);
  ApplyLangToConfigShortcutForm(*this, LangFileName);

  // 2.
  Grid001->SetFixedRows(0);
  Grid001->SetFixedCols(0);
  Grid001->SetColCount(2);
  Grid001->SetOptions(goVertLine | goHorzLine | goRowSelect | goThumbTracking);
  Grid001->ViewOptions().SetShowHorzScrollBar(false);
  Grid001->ViewOptions().SetShowVertScrollBar(true);
  Grid001->ViewOptions().AdjustDefaultColors();
  Grid001->Canvas().Font().Assign(Font());
  // The row height is 24 pixels at 96 dpi, scaled and rounded: 30 at 120 dpi and 36 at 144 dpi.
  const int rowHeight = static_cast<int>(std::nearbyint(24.0 * Screen().PixelsPerInch() / 96.0));
  Grid001->SetDefaultRowHeight(rowHeight);
  // The grid is ten rows tall plus 10 pixels, for example 250 with 24-pixel rows.
  Grid001->SetHeight(10 * rowHeight + 10);
  // The layout must follow the grid height because the rows below are placed from it. PlaceDialog
  // comes after the layout so that centring uses the final client size.
  LayoutControls();

  FShownUnread = PlaceDialog(*this, LoadConfigShortcutFormSettings);

  // 3.
  FCellMargin = 4;
  // This offset centres the text within a row. It is computed after the grid canvas got the form's
  // font at step 2.
  FTextOffsetY = GetCenterOffset(Grid001->Canvas(), rowHeight);

  // 4.
  Edit001->SetText(String());
  Edit001->SetReadOnly(true);
  Edit001->SetTabStop(false);
  Edit001->SetBorderStyle(bsNone);
  Edit001->SetFlatStyle(qfsFlatNormal);
  HotKey001->SetBorderStyle(bsNone);
  HotKey001->SetFlatStyle(qfsFlatNormal);

  // 5.
  Button001->SetEnabled(!Edit001->Text().empty());
  Button002->SetEnabled(!HotKey001->IsEmpty());
  // The close button ends the modal loop with OK.
  Button003->SetModalResult(mrOk);

  // 6.
  FActList->LoadFromActionList(FActions, FCategories);
  MakeActionCaptions();

  // 7.
  Grid001->SetColWidths(0, FActList->GetMaxCategoryWidth(Grid001->Canvas()) + 2 * FCellMargin);
  Grid001->SetRowCount(FActList->Count());
  // Column 1 is sized only after the row count is set, and Grid001Click then shows the current
  // row's key.
  Grid001ColWidthsChanged();
  Grid001Click();
}

// Rows below the grid: a label, its box and a button at the right edge; buttons grow to
// their captions, the boxes take what is left.
void TConfigShortcutForm::LayoutControls() {
  // The client width is 419 + 2*8 = 435.
  const int clientWidth = kGridWidth + 2 * kMargin;
  Label001->SetLeft(kMargin);
  Label001->SetTop(kMargin);
  Grid001->SetBounds(kMargin, Label001->Top() + Label001->Height() + 4, kGridWidth, Grid001->Height());

  const int labelWidth = std::max(Label002->Width(), Label003->Width());
  const int boxLeft = kMargin + labelWidth + kGap;
  // Both side buttons share one width so their edges line up. For example, captions of 60 and 90
  // give 90, placed at left 435-8-90 = 337.
  const int sideWidth = std::max({kButtonWidth, Button001->CaptionWidth(), Button002->CaptionWidth()});
  const int sideLeft = clientWidth - kMargin - sideWidth;
  int top = Grid001->Top() + Grid001->Height() + 10;
  const struct {
    TLabel* Label;
    TQdCustomEdit* Box;
    TButton* Button;
  } rows[] = {{Label002, Edit001, Button001}, {Label003, HotKey001, Button002}};
  for (const auto& row : rows) {
    row.Button->SetBounds(sideLeft, top, sideWidth, kButtonHeight);
    // Each box runs from past the widest label to one gap before its button. It is 2 pixels
    // shorter and 1 lower than the button, so it sits centred on the button's row.
    row.Box->SetBounds(boxLeft, top + 1, sideLeft - kGap - boxLeft, kButtonHeight - 2);
    row.Label->SetLeft(kMargin);
    row.Label->SetTop(top + (kButtonHeight - row.Label->Height()) / 2);
    top += kButtonHeight + kGap;
  }
  const int closeWidth = std::max(kButtonWidth, Button003->CaptionWidth());
  // The close button is right-aligned, 4 pixels below the last row's spacing, and the client
  // height ends one margin under it.
  Button003->SetBounds(clientWidth - kMargin - closeWidth, top + 4, closeWidth, kButtonHeight);
  SetClientSize(clientWidth, Button003->Top() + kButtonHeight + kMargin);
}

void TConfigShortcutForm::FormClose() {
  SaveConfigShortcutFormSettings(Left(), Top(), FShownUnread ? &*FShownUnread : nullptr);
  // The keys are written on every close, whether or not anything changed.
  SaveShortCutKeys(FActions, FKeyFileName);
}

void TConfigShortcutForm::MakeActionCaptions() {
  // The loop runs backwards so that each deletion shifts only rows already visited.
  for (int i = FActList->Count() - 1; i >= 0; --i)
    if (FActList->GetItem(i).Tag == -1) FActList->Delete(i);
  for (const TSubAction& sub : kSubActions) {
    const int row = FActList->IndexOfName(sub.Name);
    const TAction* action = FActions.Find(sub.Name);
    const TAction* parent = FActions.Find(sub.Parent);
    if (row < 0 || !action || !parent) continue;
    // The caption becomes "parent caption: sub caption", for example "Zoom: Zoom in".
    FActList->GetItem(row).Caption = Format(u"%s: %s", {parent->Caption(), action->Caption()});
  }
}

int TConfigShortcutForm::SelectedRow() const {
  const int64_t row = Grid001->Row();
  // A grid row outside the list, such as any row of an empty list, gives -1, which every caller
  // treats as no selection.
  return row >= 0 && row < FActList->Count() ? static_cast<int>(row) : -1;
}

void TConfigShortcutForm::Grid001Click() {
  Edit001->SetText(String());
  const int row = SelectedRow();
  if (row >= 0 && !FActList->GetItem(row).ShortCutText.empty()) {
    String text;
    // Each '+' gets spaces around it, so "Ctrl+Q" shows as "Ctrl + Q".
    for (char16_t c : FActList->GetItem(row).ShortCutText) {
      if (c == u'+')
        text += u" + ";
      else
        text += c;
    }
    Edit001->SetText(text);
  }
  Button001->SetEnabled(!Edit001->Text().empty());
  Button002->SetEnabled(!HotKey001->IsEmpty());
}

void TConfigShortcutForm::Grid001ColWidthsChanged() {
  // The line after column 0 takes room too: with it column 1 ends on the client's edge,
  // and a click on it never scrolls the list sideways.
  const int line = (Grid001->Options() & goVertLine) ? Grid001->GridLineWidth() : 0;
  Grid001->SetColWidths(1, Grid001->ClientWidth() - Grid001->ColWidths(0) - line);
}

void TConfigShortcutForm::Grid001DrawCell(int ACol, int64_t ARow, const TRect& ARect) {
  // Rows past the list's end draw nothing.
  if (ARow < 0 || ARow >= FActList->Count()) return;
  const TQdActItem& item = FActList->GetItem(static_cast<int>(ARow));
  const String& text = ACol == 0 ? item.Category : item.Caption;
  Grid001->Canvas().TextOut(ARect.Left + FCellMargin, ARect.Top + FTextOffsetY, text);
}

void TConfigShortcutForm::HotKey001Change() { Button002->SetEnabled(!HotKey001->IsEmpty()); }

void TConfigShortcutForm::SetActionShortCut(const String& AName, TShortCut AValue) {
  const int index = IndexOfActionByName(FActions, AName);
  // If the main window has no action of that name, only the dialog row changes.
  if (index >= 0) FActions.Items(index).SetShortCut(AValue);
}

void TConfigShortcutForm::DeleteShortCut() {
  const int row = SelectedRow();
  if (row < 0) return;
  TQdActItem& item = FActList->GetItem(row);
  const String text =
      BoxText(MsgConfirmDeleteItem, u"MsgConfirmDeleteItem", MsgConfirmOKCancel, u"MsgConfirmOKCancel", ItemText(item));
  // Only Cancel aborts; any other answer removes the key.
  if (ShowMessageBox(text, mtConfirmation, mbOK | mbCancel, this) == mrCancel) return;
  // The list row is updated and the key box refreshed before the main window's action gets the
  // same key.
  item.SetShortCut(scNone);
  Grid001Click();
  // Only the primary key: keys the window lends an action stay its own business.
  SetActionShortCut(item.Name, scNone);
}

void TConfigShortcutForm::Button002Click() {
  if (HotKey001->IsEmpty()) return;
  const TShortCut key = HotKey001->GetHotKey();
  // A key already held by any row, including the selected one, is refused with a warning and the
  // box is emptied; nothing is assigned.
  const int owner = FActList->IndexOfShortCut(key);
  if (owner >= 0) {
    const String text = BoxText(MsgWarnSameItemExists, u"MsgWarnSameItemExists", MsgWarnExit, u"MsgWarnExit",
                                ItemText(FActList->GetItem(owner)));
    ShowMessageBox(text, mtWarning, mbOK, this);
    HotKey001->SetText(String());
    return;
  }
  AssignShortCut();
}

void TConfigShortcutForm::AssignShortCut() {
  const int row = SelectedRow();
  if (row < 0) return;
  TQdActItem& item = FActList->GetItem(row);
  // Confirmation is asked only when the row already has a key; a cancel also empties the box.
  if (item.ShortCut != scNone) {
    const String text = BoxText(MsgConfirmOverwriteItem, u"MsgConfirmOverwriteItem", MsgConfirmOKCancel,
                                u"MsgConfirmOKCancel", ItemText(item));
    if (ShowMessageBox(text, mtConfirmation, mbOK | mbCancel, this) == mrCancel) {
      HotKey001->SetText(String());
      return;
    }
  }
  const TShortCut key = HotKey001->GetHotKey();
  item.SetShortCut(key);
  Grid001Click();
  SetActionShortCut(item.Name, key);
  // The box is emptied for the next key once the row and the action have it.
  HotKey001->SetText(String());
}
