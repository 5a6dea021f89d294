/*
 * The row texts and object values live in two vectors of one length, and the owner-drawn system
 * list without data learns only their count. Each row paint arrives as CN_DRAWITEM, which
 * DrawItemMessage turns into a DrawItem call on a canvas bound to the row's context. While no
 * window exists, selection and top row are kept in FItemIndex and FTopIndex, and CreateWnd hands
 * them and the count over. With a window, the getters ask the window instead.
 */
#include "platform/ui/ListBox.h"

#include <algorithm>

#include "platform/base/ObjectList.h"

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // The system list box captures the mouse itself.
  SetControlStyle(ControlStyle() & ~csCaptureMouse);
}

TListBox::~TListBox() = default;

void TListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SysClassName = u"LISTBOX";
  // Rows without data: the window holds only their count.
  Params.Style |= WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateWnd() {
  TWinControl::CreateWnd();
  HWND window = Handle();
  // Height and count go first, so the top row and selection refer to rows that exist.
  SendMessageW(window, LB_SETITEMHEIGHT, 0, FItemHeight);
  SendMessageW(window, LB_SETCOUNT, FTexts.size(), 0);
  SendMessageW(window, LB_SETTOPINDEX, FTopIndex, 0);
  SendMessageW(window, LB_SETCURSEL, FItemIndex, 0);
}

void TListBox::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
}

const String& TListBox::Items(int Index) const {
  CheckIndex(Index);
  return FTexts[static_cast<size_t>(Index)];
}

intptr_t TListBox::Objects(int Index) const {
  CheckIndex(Index);
  return FObjects[static_cast<size_t>(Index)];
}

void TListBox::SetObjects(int Index, intptr_t Value) {
  CheckIndex(Index);
  FObjects[static_cast<size_t>(Index)] = Value;
}

int TListBox::AddItem(const String& Text, intptr_t Object) {
  FTexts.push_back(Text);
  FObjects.push_back(Object);
  if (HandleAllocated()) {
    // A list without data grows by its count; selection and top row stay.
    HWND window = Handle();
    const LRESULT selected = SendMessageW(window, LB_GETCURSEL, 0, 0);
    const LRESULT top = SendMessageW(window, LB_GETTOPINDEX, 0, 0);
    SendMessageW(window, LB_SETCOUNT, FTexts.size(), 0);
    SendMessageW(window, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  }
  return Count() - 1;
}

void TListBox::SetItems(const std::vector<String>& Texts) {
  // Rows kept from the last filling take the new texts into the room they have.
  FTexts.resize(Texts.size());
  std::copy(Texts.begin(), Texts.end(), FTexts.begin());
  RowsReplaced();
}

void TListBox::ExchangeItems(std::vector<String>& Texts) {
  FTexts.swap(Texts);
  RowsReplaced();
}

void TListBox::RowsReplaced() {
  // Objects go back to 0 and the kept selection and top row reset, whether or not a window exists.
  FObjects.assign(FTexts.size(), 0);
  FItemIndex = -1;
  FTopIndex = 0;
  if (!HandleAllocated()) return;
  HWND window = Handle();
  // The count changes by the difference only: some systems add or drop the rows one by
  // one, and refining the list while typing changes it little.
  if (FTexts.empty())
    SendMessageW(window, LB_RESETCONTENT, 0, 0);
  else if (SendMessageW(window, LB_GETCOUNT, 0, 0) != Count())
    SendMessageW(window, LB_SETCOUNT, FTexts.size(), 0);
  // Selection and scroll are set after the count so they apply to the new rows; the full repaint
  // covers rows whose count stayed but whose texts changed.
  SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SendMessageW(window, LB_SETTOPINDEX, 0, 0);
  InvalidateRect(window, nullptr, TRUE);
}

void TListBox::Delete(int Index) {
  CheckIndex(Index);
  FTexts.erase(FTexts.begin() + Index);
  FObjects.erase(FObjects.begin() + Index);
  if (HandleAllocated()) {
    // With a window the window shifts its own selection and ItemIndex reads it from there.
    SendMessageW(Handle(), LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    return;
  }
  // Without a window the kept selection follows the rows: deleting row 2 with row 5 selected makes
  // it 4, and deleting the selected row clears it.
  if (FItemIndex == Index)
    FItemIndex = -1;
  else if (FItemIndex > Index)
    --FItemIndex;
}

void TListBox::Clear() { SetItems({}); }

int TListBox::ItemIndex() {
  if (!HandleAllocated()) return FItemIndex;
  return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int value) {
  // Anything outside -1..Count-1 means no selection: 7 in a 5-row list gives -1.
  if (value < -1 || value >= Count()) value = -1;
  FItemIndex = value;
  if (HandleAllocated()) SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

int TListBox::TopIndex() {
  if (!HandleAllocated()) return FTopIndex;
  return static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0));
}

void TListBox::SetTopIndex(int value) {
  // Negative values become 0; values past the end are left to the window.
  FTopIndex = std::max(value, 0);
  if (HandleAllocated()) SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(FTopIndex), 0);
}

void TListBox::SetItemHeight(int value) {
  if (value <= 0 || value > 255) return;  // the system's limit for a row
  FItemHeight = value;
  if (HandleAllocated()) {
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, value);
    Invalidate();
  }
}

TRect TListBox::ItemRect(int Index) {
  RECT r{};
  // LB_ERR, as for an index outside the list, gives an empty rectangle.
  if (SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
    return TRect();
  return ToTRect(r);
}

int TListBox::ItemAtPos(TPoint Pos, bool Existing) {
  // The low word holds the row and the high word is nonzero outside the client area; index >=
  // Count catches points below the last row.
  const LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(Pos.X, Pos.Y));
  const int index = LOWORD(hit);
  if (Existing && (HIWORD(hit) != 0 || index >= Count())) return -1;
  return index;
}

void TListBox::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  // The border is a window style, so the window is made anew to take it.
  RecreateWnd();
}

void TListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  // DrawItemMessage has already set the brush and font for the row's state; the text starts 2
  // pixels in.
  FCanvas->FillRect(Rect);
  FCanvas->TextOut(Rect.Left + 2, Rect.Top, Items(Index));
}

void TListBox::DrawItemMessage(const DRAWITEMSTRUCT& Item) {
  TOwnerDrawState state = 0;
  if (Item.itemState & ODS_SELECTED) state |= odSelected;
  if (Item.itemState & ODS_DISABLED) state |= odDisabled;
  if (Item.itemState & ODS_FOCUS) state |= odFocused;
  // The canvas draws on the system's context only for this row; the guard ends painting even if
  // DrawItem throws.
  FCanvas->BeginPaint(Item.hDC);
  struct TEnd {
    TControlCanvas& canvas;
    ~TEnd() { canvas.EndPaint(); }
  } end{*FCanvas};
  FCanvas->Font().Assign(Font());
  FCanvas->Brush().SetColor(Color());
  if (state & odSelected) {
    FCanvas->Brush().SetColor(clHighlight);
    FCanvas->Font().SetColor(clHighlightText);
  }
  const TRect rect = ToTRect(Item.rcItem);
  const int index = static_cast<int>(Item.itemID);
  // An itemID outside the rows, such as -1 for an empty list, only fills the rectangle.
  if (index >= 0 && index < Count())
    DrawItem(index, rect, state);
  else
    FCanvas->FillRect(rect);
}

void TListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM:
      DrawItemMessage(*reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam));
      // TRUE tells the system the row was drawn.
      Message.Result = TRUE;
      return;
    case CN_COMMAND:
      // Commands from the window are swallowed and never reach the base.
      return;
  }
  TWinControl::WndProc(Message);
}
