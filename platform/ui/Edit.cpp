/*
 * Maps TCustomEdit's properties onto a system EDIT window. Settings that exist only as creation
 * styles (alignment, hide-selection, input method) need RecreateWnd. Read-only, the length limit,
 * the border and the cue banner are changed on a live window by messages, and CreateParams or
 * CreateWnd carries them into a new window. Selection and clipboard calls are plain messages, and
 * EN_CHANGE, arriving as CN_COMMAND, becomes OnChange.
 */
#include "platform/ui/Edit.h"

#include <commctrl.h>
#include <imm.h>

#include "platform/base/Win32Str.h"

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SysClassName = u"EDIT";
  // ES_AUTOHSCROLL lets the text run past the visible width.
  Params.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
  switch (FAlignment) {
    case taLeftJustify:
      Params.Style |= ES_LEFT;
      break;
    case taRightJustify:
      Params.Style |= ES_RIGHT;
      break;
    case taCenter:
      Params.Style |= ES_CENTER;
      break;
  }
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  HWND window = Handle();
  // A limit of 0 makes the EDIT use its system maximum, which is how MaxLength 0 means no limit.
  SendMessageW(window, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
  // Without an input context the input method cannot open in this window.
  if (FImeDisabled) ImmAssociateContext(window, nullptr);
  if (!FTextHint.empty()) DoSetTextHint(FTextHint);
}

int TCustomEdit::SelStart() {
  DWORD start = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return static_cast<int>(start);
}

// Equal start and end give an empty selection, so this moves the caret and drops any selection.
void TCustomEdit::SetSelStart(int value) { SendMessageW(Handle(), EM_SETSEL, value, value); }

int TCustomEdit::SelLength() {
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TCustomEdit::SetSelLength(int value) {
  DWORD start = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  // Keeps the start and moves the end: with start 3 and value 4, the selection becomes 3 to 7.
  SendMessageW(Handle(), EM_SETSEL, start, static_cast<LPARAM>(start) + value);
}

String TCustomEdit::SelText() {
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const String text = Text();
  // Empty when nothing is selected or when the range runs past the current text.
  if (start >= end || end > text.size()) return String();
  return text.substr(start, end - start);
}

void TCustomEdit::SetSelText(const String& value) {
  // TRUE makes the replacement undoable.
  SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(W(value)));
}

// Start 0 with end -1 selects the whole text.
void TCustomEdit::SelectAll() { SendMessageW(Handle(), EM_SETSEL, 0, -1); }

void TCustomEdit::ClearSelection() { SendMessageW(Handle(), WM_CLEAR, 0, 0); }

void TCustomEdit::CutToClipboard() { SendMessageW(Handle(), WM_CUT, 0, 0); }

void TCustomEdit::CopyToClipboard() { SendMessageW(Handle(), WM_COPY, 0, 0); }

void TCustomEdit::PasteFromClipboard() { SendMessageW(Handle(), WM_PASTE, 0, 0); }

void TCustomEdit::Undo() { SendMessageW(Handle(), WM_UNDO, 0, 0); }

bool TCustomEdit::Modified() { return SendMessageW(Handle(), EM_GETMODIFY, 0, 0) != 0; }

void TCustomEdit::SetModified(bool value) { SendMessageW(Handle(), EM_SETMODIFY, value, 0); }

void TCustomEdit::SetReadOnly(bool value) {
  FReadOnly = value;
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETREADONLY, value, 0);
}

void TCustomEdit::SetMaxLength(int value) {
  // Negative values become 0, meaning no limit.
  FMaxLength = value < 0 ? 0 : value;
  if (HandleAllocated()) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TCustomEdit::SetHideSelection(bool value) {
  if (value == FHideSelection) return;
  FHideSelection = value;
  // The window reads these style bits only at creation, so it is rebuilt.
  RecreateWnd();
}

void TCustomEdit::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  if (!HandleAllocated()) return;
  LONG_PTR exStyle = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
  // The client edge is toggled in place, and SWP_FRAMECHANGED makes the system recompute and
  // redraw the frame.
  exStyle = value == bsSingle ? (exStyle | WS_EX_CLIENTEDGE) : (exStyle & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
  SetWindowLongPtrW(Handle(), GWL_EXSTYLE, exStyle);
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomEdit::SetTextHint(const String& value) {
  // Stored first so that CreateWnd can hand it to a recreated window.
  FTextHint = value;
  DoSetTextHint(value);
}

void TCustomEdit::DoSetTextHint(const String& Value) {
  // FALSE: the banner disappears while the box has focus.
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(W(Value)));
}

void TCustomEdit::SetImeDisabled(bool value) {
  if (value == FImeDisabled) return;
  FImeDisabled = value;
  RecreateWnd();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// GetKeyState is negative while the left button is down, so only a keyboard entry selects all.
void TCustomEdit::DoEnter() {
  // A left click places the caret itself; selecting all would fight it.
  if (FAutoSelect && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::WndProc(TMessage& Message) {
  // Every CN_COMMAND notification ends here without reaching the base class; only EN_CHANGE does
  // anything.
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == EN_CHANGE) Change();
    return;
  }
  TWinControl::WndProc(Message);
}
