/*
 * Implements the find box's drop-down. TQdHistoryEdit keeps the sorted entries in FOrgStrList. On
 * Up, Down, the wheel or, with AutoComplete on, typed text, it fills TQdHistoryListBox with every
 * entry or with the refined matches, then sizes the list, places it under or above the edit and
 * shows it without activation. The edit keeps the focus and forwards navigation keys to the list's
 * KeyDown and KeyUp. The list writes the chosen row back with SetText and calls HideList on a
 * click. FIsKeyPressed gates Change, so only typed text refines and opens the list; Escape, focus
 * loss, a left click in the edit or a cancel-mode from another control closes it.
 */
#include "QdUnits/controls/QdHistoryEdit.h"

#include "QdUnits/common/QdDrawUtils.h"

namespace {

// Order of the user's locale, with or without case.
int LocaleCompare(StringView A, StringView B, bool CaseSensitive) {
  // CompareStringW takes explicit lengths, so the views need no terminator; flag 0 compares with
  // case, NORM_IGNORECASE without.
  const int order = CompareStringW(LOCALE_USER_DEFAULT, CaseSensitive ? 0 : NORM_IGNORECASE,
                                   reinterpret_cast<const wchar_t*>(A.data()), static_cast<int>(A.size()),
                                   reinterpret_cast<const wchar_t*>(B.data()), static_cast<int>(B.size()));
  // Subtracting CSTR_EQUAL maps the three results to -1, 0 and 1 as TQdStringCompare expects; for
  // example CSTR_LESS_THAN, 1, becomes -1.
  return order - CSTR_EQUAL;  // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN are 1, 2, 3
}

// This is the TQdUpperCase that QdRefineHistory gets, used for the typed text and each entry
// alike; an empty string is left untouched.
void LocaleUpperCase(String& S) {
  if (!S.empty()) CharUpperBuffW(reinterpret_cast<wchar_t*>(S.data()), static_cast<DWORD>(S.size()));
}

// On any failure *List stays null and the failing HRESULT is returned, and an object whose HrInit
// failed is released first, so the caller holds a reference only on S_OK.
HRESULT CreateShellTaskbarList(ITaskbarList** List) {
  *List = nullptr;
  ITaskbarList* list = nullptr;
  HRESULT result = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                                    reinterpret_cast<void**>(&list));
  if (FAILED(result)) return result;
  result = list->HrInit();
  if (FAILED(result)) {
    list->Release();
    return result;
  }
  *List = list;
  return S_OK;
}

// Read by each TQdHistoryEdit constructor, so swapping it through SetTaskbarListFactory affects
// only edits made afterwards.
TQdHistoryEdit::TTaskbarListFactory GTaskbarListFactory = CreateShellTaskbarList;

}  // namespace

// ---------------------------------------------------------------------------

TQdHistoryListBox::TQdHistoryListBox(TComponent* AOwner)
    : TListBox(AOwner), FEdit(dynamic_cast<TQdHistoryEdit*>(AOwner)) {
  // Hidden until ShowList, never a tab stop; the hint carries a row's full text when DrawItem had
  // to cut it.
  SetBorderStyle(bsNone);
  SetTabStop(false);
  SetVisible(false);
  SetShowHint(true);
}

void TQdHistoryListBox::CreateParams(TCreateParams& Params) {
  TListBox::CreateParams(Params);
  // A window of its own beside the edit's form: not clipped by the form, and the form
  // stays active while it shows.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_TABSTOP)) | WS_POPUP;
  // WS_EX_TOOLWINDOW keeps the popup off the taskbar and replaces any extended style the inherited
  // parameters set.
  Params.ExStyle = WS_EX_TOOLWINDOW;
  // For a popup, WndParent is the owner window, so the list stays in front of the edit's window.
  if (FEdit) Params.WndParent = FEdit->Handle();
}

void TQdHistoryListBox::CreateWnd() {
  TListBox::CreateWnd();
  // The list believes it has the focus: it draws its selected row as focused and does
  // not take the focus when clicked.
  TMessage focus{WM_SETFOCUS, 0, 0, 0};
  // Sent to the default handler only, so the list takes on the focused look without the focus
  // actually moving.
  DefaultHandler(focus);
}

// Rows that fit inside the 1-pixel frame on each side: with Height 202 and ItemHeight 20,
// (202-2)/20 = 10; 0 while ItemHeight is not positive, which avoids dividing by zero.
int TQdHistoryListBox::PageRows() { return ItemHeight() > 0 ? (Height() - 2) / ItemHeight() : 0; }

// Uses ItemIndex as the list box set it, so the edit's text changes only when a row is really
// selected.
void TQdHistoryListBox::SelectRow(int Row) {
  SetItemIndex(Row);
  const int selected = ItemIndex();
  if (selected >= 0 && FEdit) FEdit->SetText(Items(selected));
}

void TQdHistoryListBox::KeyDown(WORD& Key, TShiftState Shift) {
  TListBox::KeyDown(Key, Shift);
  if (Shift & ssAlt) return;
  // Shift+Delete removes the selected row's entry from the edit's history, then the row itself; a
  // row whose text IndexOf no longer finds is left alone.
  if (Key == VK_DELETE && (Shift & ssShift)) {
    const int selected = ItemIndex();
    if (selected < 0 || !FEdit) return;
    const int entry = FEdit->FOrgStrList.IndexOf(Items(selected));
    if (entry < 0) return;
    FEdit->FOrgStrList.Delete(entry);
    Delete(selected);
    return;
  }
  // Other Shift or Ctrl combinations get only the inherited handling.
  if (Shift & (ssShift | ssCtrl)) return;
  TQdListKey move;
  switch (Key) {
    case VK_RETURN:
      // Return acts as a click: the edit takes the row's text and the list closes.
      Click();
      return;
    case VK_PRIOR:
      move = TQdListKey::PageUp;
      break;
    case VK_NEXT:
      move = TQdListKey::PageDown;
      break;
    case VK_END:
      move = TQdListKey::End;
      break;
    case VK_HOME:
      move = TQdListKey::Home;
      break;
    case VK_UP:
      move = TQdListKey::Up;
      break;
    case VK_DOWN:
      move = TQdListKey::Down;
      break;
    default:
      return;
  }
  // QdListKeyMove needs at least one row.
  if (Count() == 0) return;
  bool ignored = true;  // the page keys, Home and End do not look at it
  // Each of Up and Down passes its own flag. Holding Up from row 2 goes to 1, then 0, then stays
  // at 0, since the first move cleared FFlagVkUp; after the key goes up, the next Up wraps to
  // Count-1.
  bool& released = move == TQdListKey::Up ? FFlagVkUp : move == TQdListKey::Down ? FFlagVkDown : ignored;
  SelectRow(QdListKeyMove(move, ItemIndex(), Count(), PageRows(), released));
}

void TQdHistoryListBox::KeyUp(WORD& Key, TShiftState Shift) {
  TListBox::KeyUp(Key, Shift);
  // Only an unmodified release re-arms wrapping, the same keys KeyDown moves with.
  if (Shift & (ssShift | ssCtrl | ssAlt)) return;
  if (Key == VK_UP) FFlagVkUp = true;
  if (Key == VK_DOWN) FFlagVkDown = true;
}

void TQdHistoryListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TListBox::MouseMove(Shift, X, Y);
  // With true, ItemAtPos gives -1 below the last row, so hovering empty space keeps the selection.
  const int row = ItemAtPos({X, Y}, true);
  // FPrevIndex skips the work while the mouse stays on one row.
  if (row < 0 || row == FPrevIndex) return;
  SetItemIndex(row);
  // Objects holds the truncated flag DrawItem stored, so only a row drawn with an ellipsis gets
  // its full text as hint; other rows get an empty hint.
  SetHint(Objects(row) ? Items(row) : String());
  FPrevIndex = row;
}

void TQdHistoryListBox::Click() {
  TListBox::Click();
  if (!FEdit) return;
  const int selected = ItemIndex();
  // The row is written to the edit before HideList, because HideList also clears the rows.
  if (selected >= 0) FEdit->SetText(Items(selected));
  FEdit->HideList();
}

bool TQdHistoryListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TListBox::DoMouseWheel(Shift, WheelDelta, MousePos);
  // Returns true whatever the inherited handling returned, so the wheel message counts as handled
  // here.
  return true;
}

bool TQdHistoryListBox::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // Scrolls one row per notch, wrapping from the last page back to the top: with 25 rows and 10 a
  // page the top row goes from 14 to 15, then from 15 to 0.
  SetTopIndex(QdListWheelTopRow(true, TopIndex(), Count(), PageRows()));
  return TListBox::DoMouseWheelDown(Shift, MousePos);
}

bool TQdHistoryListBox::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  SetTopIndex(QdListWheelTopRow(false, TopIndex(), Count(), PageRows()));
  return TListBox::DoMouseWheelUp(Shift, MousePos);
}

void TQdHistoryListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(Color());
  canvas.Font().SetColor(Font().Color());
  // Only a selected row in a focused list counts as current; the focus message sent in CreateWnd
  // lets the selected row qualify while the edit keeps the real focus.
  const bool current = (State & odSelected) && (State & odFocused);
  if (current) {
    // The current row's text takes the list's background colour on the highlight, an inverted
    // look.
    canvas.Font().SetColor(Color());
    canvas.Brush().SetColor(clHighlight);
  }
  canvas.FillRect(Rect);
  String text;
  bool truncated = false;
  // Fits the text into the client width less 2 pixels of margin on each side, matching TextOut at
  // Left + 2.
  FitTextWithEllipsis(canvas, ClientWidth() - 4, Items(Index), text, truncated);
  // The truncated flag is stored per row for MouseMove's hint.
  SetObjects(Index, truncated);
  // A clear brush lets TextOut leave the filled background as it is.
  canvas.Brush().SetStyle(bsClear);
  canvas.TextOut(Rect.Left + 2, Rect.Top + 1, text);
  if (current) canvas.DrawFocusRect(Rect);
}

void TQdHistoryListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
      // A click never activates the popup, so the edit's form stays active and the edit keeps the
      // focus.
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_NCCALCSIZE: {
      auto* proposed = reinterpret_cast<RECT*>(Message.LParam);
      // Records the whole window as a rectangle at 0,0 in window coordinates: the frame that
      // WM_NCPAINT draws.
      FNCRect = {0, 0, proposed->right - proposed->left, proposed->bottom - proposed->top};
      DefaultHandler(Message);
      // Shrinks the client area by 1 pixel on every side after the default calculation, making
      // room for the frame; this is the 2 pixels that PageRows and QdHistoryListHeight allow for.
      InflateRect(proposed, -1, -1);
      Message.Result = 0;
      return;
    }
    case WM_NCPAINT: {
      // The default painting runs first, then the 1-pixel frame is drawn over it in the edit's
      // flat border colour, or in clBtnShadow without an edit.
      DefaultHandler(Message);
      HDC dc = GetWindowDC(Handle());
      if (dc) {
        TCanvas canvas(dc);
        canvas.Brush().SetColor(FEdit ? FEdit->FlatBorderColor() : clBtnShadow);
        canvas.FrameRect(FNCRect);
        // Detaches the DC before ReleaseDC, so the canvas does not keep a handle already given
        // back.
        canvas.SetHandle(nullptr);
        ReleaseDC(Handle(), dc);
      }
      Message.Result = 0;
      return;
    }
  }
  TListBox::WndProc(Message);
}

// ---------------------------------------------------------------------------

TQdHistoryEdit::TTaskbarListFactory TQdHistoryEdit::SetTaskbarListFactory(TTaskbarListFactory Factory) {
  // Returns the old factory so that a caller can put it back.
  TTaskbarListFactory previous = GTaskbarListFactory;
  GTaskbarListFactory = Factory;
  return previous;
}

TQdHistoryEdit::TQdHistoryEdit(TComponent* AOwner) : TQdCustomEdit(AOwner), FOrgStrList(LocaleCompare) {
  // Without a taskbar list (no COM on this thread, say) the box works all the same.
  if (FAILED(GTaskbarListFactory(&FTaskbarList))) FTaskbarList = nullptr;
  // Owned by the edit, which is how the list's constructor finds FEdit.
  FHistoryListBox = CreateComponent<TQdHistoryListBox>(this);
  FHistoryListBox->SetColor(Color());
  FHistoryListBox->SetFont(Font());
  // Sizes rows from the font; this must follow the list's creation, since UpdateItemHeight uses
  // FHistoryListBox unchecked.
  UpdateItemHeight();
}

TQdHistoryEdit::~TQdHistoryEdit() {
  if (FTaskbarList) FTaskbarList->Release();
}

void TQdHistoryEdit::BeforeDestruction() {
  // The list goes first, while the edit it reports to is whole.
  if (FHistoryListBox) FHistoryListBox->Free();
  FHistoryListBox = nullptr;
  TQdCustomEdit::BeforeDestruction();
}

void TQdHistoryEdit::SetCaseSensitive(bool value) {
  if (value == FCaseSensitive) return;
  FCaseSensitive = value;
  FOrgStrList.SetCaseSensitive(value);
}

void TQdHistoryEdit::SetItemCount(int value) {
  if (value == FItemCount) return;
  FItemCount = value;
  // Resizes at once, so an open list shows the new row limit.
  UpdateListHeight();
}

bool TQdHistoryEdit::ListOpen() const { return FHistoryListBox && FHistoryListBox->Visible(); }

void TQdHistoryEdit::ShowList() {
  // Nothing opens without rows; PrepareListItems or Change fills the list first.
  if (!FHistoryListBox || FHistoryListBox->Count() < 1) return;
  // Clearing FIsKeyPressed keeps the SetText calls made from row selection from refining the
  // history again in Change.
  FIsKeyPressed = false;
  UpdateListHeight();
  UpdateListPosition();
  // Starts with no row selected and the first row on top, so the first Down selects row 0 and the
  // first Up selects the last row while its flag allows wrapping.
  FHistoryListBox->SetItemIndex(-1);
  FHistoryListBox->SetTopIndex(0);
  // An open list is in front already: typing refills it without the window's trips.
  if (FHistoryListBox->Visible()) return;
  FHistoryListBox->Show();
  HWND list = FHistoryListBox->Handle();
  // Raises the popup to the top of the z-order without moving, sizing or activating it.
  SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Removes any taskbar button the shell made for the popup.
  if (FTaskbarList) FTaskbarList->DeleteTab(list);
}

void TQdHistoryEdit::HideList() {
  FIsKeyPressed = false;
  if (!FHistoryListBox) return;
  FHistoryListBox->Hide();
  // Clearing the rows means each opening starts from what PrepareListItems or Change fills in.
  FHistoryListBox->Clear();
}

void TQdHistoryEdit::PrepareListItems() {
  const String text = Text();
  // With AutoComplete on and text present the list shows only the matches; otherwise it shows
  // every history entry in sorted order.
  if (!text.empty() && FAutoComplete) {
    RefineHistoryItems(text);
    FHistoryListBox->ExchangeItems(FRefinedStrList);
  } else {
    FHistoryListBox->SetItems(FOrgStrList.Items());
  }
}

void TQdHistoryEdit::RefineHistoryItems(StringView Typed) {
  // Matching upper-cases both sides with the user's locale, so it ignores case whatever
  // CaseSensitive says.
  QdRefineHistory(FOrgStrList.Items(), Typed, LocaleUpperCase, FRefinedStrList);
}

void TQdHistoryEdit::UpdateItemHeight() {
  FHistoryListBox->SetFont(Font());
  // DrawItem measures and draws with the canvas font, so that font must match the one the rows are
  // sized by.
  FHistoryListBox->Canvas().Font().Assign(Font());
  // Two pixels taller than a text line, leaving room for DrawItem to print at Top + 1.
  FHistoryListBox->SetItemHeight(TextLineHeight() + 2);
  UpdateListHeight();
}

void TQdHistoryEdit::UpdateListHeight() {
  // Width follows the edit. Height is the rows up to FItemCount plus the frame: 20-pixel rows, 4
  // entries and FItemCount 10 give 20*4+2 = 82, and 0 rows give 0.
  FHistoryListBox->SetBounds(FHistoryListBox->Left(), FHistoryListBox->Top(), Width(),
                             QdHistoryListHeight(FHistoryListBox->ItemHeight(), FHistoryListBox->Count(), FItemCount));
}

void TQdHistoryEdit::UpdateListPosition() {
  RECT box;
  // Screen coordinates of the edit, the space the popup is placed in.
  GetWindowRect(Handle(), &box);
  const TPoint below{box.left, box.bottom};
  // The work area of the monitor the edit is on.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // The primary screen's size serves when the monitor's info cannot be had.
  if (GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor)) work = monitor.rcWork;
  const int height = FHistoryListBox->Height();
  // Example: the edit's bottom at 700, its height 21, list height 202 and work-area bottom 880.
  // Since 700+202 reaches 880, the top becomes 700-21-202 = 477, which ends the list exactly at
  // the edit's top.
  FHistoryListBox->SetBounds(below.X, QdHistoryListTop(below.Y, Height(), height, work.bottom),
                             FHistoryListBox->Width(), height);
}

void TQdHistoryEdit::Change() {
  TQdCustomEdit::Change();
  // Only typed changes refine: KeyPress and a plain Delete set FIsKeyPressed, and ShowList and
  // HideList clear it.
  if (!FAutoComplete || !FIsKeyPressed) return;
  const String text = Text();
  if (text.empty()) {
    // Empty text drops the matches and closes the list.
    FRefinedStrList.clear();
    HideList();
    return;
  }
  RefineHistoryItems(text);
  if (FRefinedStrList.empty()) {
    HideList();
    return;
  }
  // The matches go to the list as they are; the strings it had come back for the next
  // refining to fill.
  FHistoryListBox->ExchangeItems(FRefinedStrList);
  ShowList();
}

void TQdHistoryEdit::KeyPress(char16_t& Key) {
  TQdCustomEdit::KeyPress(Key);
  if (Key >= 2) FIsKeyPressed = true;
}

void TQdHistoryEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TQdCustomEdit::KeyDown(Key, Shift);
  if (Shift & ssAlt) return;
  // Ctrl combinations other than Ctrl+Shift get only the edit's own handling.
  if ((Shift & ssCtrl) && !(Shift & ssShift)) return;
  const bool open = ListOpen();
  switch (Key) {
    case VK_DELETE:
      // With the list open, Shift+Delete removes the selected entry there and is withheld from the
      // edit; with the list closed it is left to the edit.
      if (Shift & ssShift) {
        if (open) {
          FHistoryListBox->KeyDown(Key, Shift);
          Key = 0;
        }
      } else if (!Shift) {
        // A plain Delete changes the text without a KeyPress, so it marks the change as typed
        // here.
        FIsKeyPressed = true;
      }
      return;
    case VK_UP:
    case VK_DOWN:
      if (open) {
        FHistoryListBox->KeyDown(Key, Shift);
      } else {
        // Up or Down on a closed list fills and opens it; the key is cleared either way, so the
        // edit does not act on it.
        PrepareListItems();
        ShowList();
      }
      Key = 0;
      return;
    case VK_RETURN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
      // These keys go to the list only while it is open; with the list closed, the edit handles
      // them as usual.
      if (open) {
        FHistoryListBox->KeyDown(Key, Shift);
        Key = 0;
      }
      return;
    case VK_ESCAPE:
      if (open) {
        HideList();
        Key = 0;
      }
      return;
  }
}

void TQdHistoryEdit::KeyUp(WORD& Key, TShiftState Shift) {
  TQdCustomEdit::KeyUp(Key, Shift);
  // Passes unmodified Up and Down releases to the list, so its wrap flags re-arm.
  if ((Key == VK_UP || Key == VK_DOWN) && !(Shift & (ssShift | ssCtrl | ssAlt)) && ListOpen()) {
    FHistoryListBox->KeyUp(Key, Shift);
    Key = 0;
  }
}

void TQdHistoryEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQdCustomEdit::MouseDown(Button, Shift, X, Y);
  // A single left click in the edit closes the list; a double click leaves it open.
  if (Button == mbLeft && !(Shift & ssDouble) && ListOpen()) HideList();
}

bool TQdHistoryEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TQdCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
  return true;
}

bool TQdHistoryEdit::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // With the list open the wheel scrolls it; with the list closed, a notch fills the list and
  // opens it.
  if (ListOpen()) return FHistoryListBox->DoMouseWheelDown(Shift, MousePos);
  PrepareListItems();
  ShowList();
  return TQdCustomEdit::DoMouseWheelDown(Shift, MousePos);
}

bool TQdHistoryEdit::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (ListOpen()) return FHistoryListBox->DoMouseWheelUp(Shift, MousePos);
  PrepareListItems();
  ShowList();
  return TQdCustomEdit::DoMouseWheelUp(Shift, MousePos);
}

void TQdHistoryEdit::CancelMode(TControl* Sender) {
  TQdCustomEdit::CancelMode(Sender);
  // Cancel mode from any control other than the edit and its list closes the list.
  if (Sender != this && Sender != FHistoryListBox && ListOpen()) HideList();
}

void TQdHistoryEdit::FontChanged() {
  TQdCustomEdit::FontChanged();
  // FontChanged can run when the list is missing, such as after BeforeDestruction freed it.
  if (FHistoryListBox) UpdateItemHeight();
}

void TQdHistoryEdit::WndProc(TMessage& Message) {
  TQdCustomEdit::WndProc(Message);
  // Losing the focus closes the list; clicks on the list take no focus, because the list never
  // activates.
  if (Message.Msg == WM_KILLFOCUS && ListOpen()) HideList();
}
