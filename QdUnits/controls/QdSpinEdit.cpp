/*
 * Builds the numeric edit box on a multi-line system edit, so the text rectangle can be centred
 * and kept clear of the up/down child button. Text and number meet in TQdSpinValue: SetValue
 * writes formatted text, Value parses the current text, and each format setter reads the value and
 * writes it again in the new form. Size, font and style changes place the button again, reset the
 * edit rectangle and redraw the frame. The flat style shrinks the non-client area and draws its
 * own one-pixel frame there.
 */
#include "QdUnits/controls/QdSpinEdit.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/graphics/Clipboard.h"

char16_t UserDecimalSeparator() {
  wchar_t separator[8] = {};
  // GetLocaleInfoW counts the terminating null, so a result above 1 means at least one character
  // came back; otherwise '.' is used.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 1) return separator[0];
  return u'.';
}

// The separator is read once, when the box is made.
TQdSpinEdit::TQdSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner), FValue(UserDecimalSeparator()) {
  SetHeight(23);
  SetAlignment(taRightJustify);
  SetImeDisabled(true);
  SetParentFont(true);
  SetBorderStyle(bsSingle);
  // The initial text is set before the button exists; PlaceButton runs last because it needs the
  // button's width.
  SetValue(0);
  FCanvas = std::make_unique<TControlCanvas>(*this);
  FCanvas->Font().Assign(Font());
  FUpDownButton = CreateComponent<TQdUpDownButton>(this);
  // The button is a child window inside the edit, which is why SetEditRect keeps the text
  // rectangle clear of it.
  FUpDownButton->SetParent(this);
  FUpDownButton->SetFocusControl(this);
  FUpDownButton->OnUpClick = [this](TComponent*) { UpClick(); };
  FUpDownButton->OnDownClick = [this](TComponent*) { DownClick(); };
  PlaceButton();
}

TQdSpinEdit::~TQdSpinEdit() {
  // The window goes while the canvas on it is still there.
  DestroyHandle();
}

// ---------------------------------------------------------------------------
// Value

TQdSpinNumber TQdSpinEdit::Value() { return FValue.Read(Text()); }

void TQdSpinEdit::SetValue(double value) {
  const String text = FValue.Write(value);
  // Equal text is not set again, so OnChange fires only on a real change.
  if (text != Text()) SetText(text);
}

void TQdSpinEdit::SetValueKind(TQdValueKind value) {
  FValue.SetValueKind(value);
  // Value already parses with the new kind, so text that no longer parses gives the last stored
  // value, which is then written in the new form.
  SetValue(SpinNumberToFloat(Value()));
}

void TQdSpinEdit::SetDecimalPlaces(uint8_t value) {
  if (value == FValue.DecimalPlaces()) return;
  FValue.SetDecimalPlaces(value);
  SetValue(SpinNumberToFloat(Value()));
}

void TQdSpinEdit::SetShowPlusSign(bool value) {
  FValue.SetShowPlusSign(value);
  SetValue(SpinNumberToFloat(Value()));
}

void TQdSpinEdit::UpClick() {
  if (!ReadOnly()) SetValue(SpinNumberToFloat(Value()) + Increment());
}

void TQdSpinEdit::DownClick() {
  if (!ReadOnly()) SetValue(SpinNumberToFloat(Value()) - Increment());
}

// ---------------------------------------------------------------------------
// Style

void TQdSpinEdit::SetSpinStyle(TQdSpinStyle value) {
  if (value == FSpinStyle) return;
  FSpinStyle = value;
  // qssSingle keeps the system border; qssFlat drops it and draws a one-pixel frame instead.
  // RecalcFrame makes the window recompute its non-client area for the new border.
  SetBorderStyle(value == qssSingle ? bsSingle : bsNone);
  RecalcFrame();
  PlaceButton();
}

void TQdSpinEdit::SetButtonVisible(bool value) {
  if (value == FButtonVisible) return;
  FButtonVisible = value;
  FUpDownButton->SetVisible(value);
  // The text rectangle depends on whether the button shows; making the window anew lets CreateWnd
  // set it again.
  RecreateWnd();
}

void TQdSpinEdit::SetEnabled(bool value) {
  TCustomEdit::SetEnabled(value);
  // The button follows the edit's enabled state.
  FUpDownButton->SetEnabled(value);
}

void TQdSpinEdit::RecalcFrame() {
  if (!HandleAllocated()) return;
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TQdSpinEdit::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // Multi-line only so that the formatting rectangle can be set; without vertical
  // scrolling no second line fits in.
  Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN | ES_WANTRETURN;
  Params.Style &= ~static_cast<DWORD>(ES_AUTOVSCROLL);
}

void TQdSpinEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // A new window starts with the default frame, so the flat style has to recompute it to get its
  // inset.
  if (FSpinStyle == qssFlat) RecalcFrame();
  PlaceButton();
  SetEditRect();
}

// ---------------------------------------------------------------------------
// Layout

int TQdSpinEdit::TextHeight() {
  FCanvas->Font().Assign(Font());
  const int height = FCanvas->TextMetrics().tmHeight;
  // The context belongs to this window, which a style change may make anew.
  FCanvas->FreeHandle();
  return height;
}

void TQdSpinEdit::FontChanged() {
  TCustomEdit::FontChanged();
  // The box grows when the font's line height plus a border above and below no longer fits; it
  // never shrinks here.
  const int border = SpinBorderWidth(FSpinStyle, GetSystemMetrics(SM_CYBORDER));
  const int needed = TextHeight() + 2 * border;
  if (needed > Height()) SetHeight(needed);
  SetEditRect();
  RecalcFrame();
}

void TQdSpinEdit::PlaceButton() {
  FUpDownButton->SetBoundsRect(
      CalcSpinButtonBounds(Width(), Height(), FUpDownButton->Width(), FSpinStyle, UpDownStylesEnabled()));
}

void TQdSpinEdit::SetEditRect() {
  if (!HandleAllocated()) return;
  RECT client;
  GetClientRect(Handle(), &client);
  const RECT r = ToRECT(CalcSpinTextRect(ToTRect(client), TextHeight(), FUpDownButton->Width(), FButtonVisible));
  // EM_SETRECTNP sets the rectangle without a repaint, then EM_SETRECT sets it again and repaints.
  SendMessageW(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
  SendMessageW(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

void TQdSpinEdit::PaintFlatFrame() {
  HWND window = Handle();
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  RECT bounds;
  GetWindowRect(window, &bounds);
  // Window-DC coordinates start at the window's top-left corner, so the frame is the window
  // rectangle moved to the origin.
  const RECT frame{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(clBtnShadow)));
  FrameRect(dc, &frame, brush.get());
  ReleaseDC(window, dc);
}

// ---------------------------------------------------------------------------
// Keys, mouse, focus

void TQdSpinEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // The base handler runs first. Any key with Shift or Alt does nothing, Ctrl+A selects all, and
  // Up and Down step the value.
  switch (SpinKeyAction(Key, Shift & ssShift, Shift & ssCtrl, Shift & ssAlt)) {
    case skaUp: UpClick(); break;
    case skaDown: DownClick(); break;
    case skaSelectAll: SelectAll(); break;
    case skaNone: break;
  }
}

void TQdSpinEdit::KeyPress(char16_t& Key) {
  if (!SpinKeyAllowed(Key, FValue.ValueKind(), FValue.DecimalSeparator())) {
    // Setting Key to 0 swallows the character before the edit control sees it.
    Key = 0;
    return;
  }
  TCustomEdit::KeyPress(Key);
}

bool TQdSpinEdit::PasteCannotFit() {
  String pasted;
  try {
    TClipboard clipboard;
    pasted = clipboard.AsText();
  } catch (const EClipboardException&) {
    return false;  // the edit control finds out for itself
  }
  RECT line{};
  SendMessageW(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&line));
  // The characters that stay are the text minus the selection the paste replaces. Example: 10
  // characters with 4 selected keep 6; a 20-character paste into a 25-pixel line gives 26 > 25, so
  // the paste is dropped.
  const size_t kept = Text().size() - static_cast<size_t>(std::max(SelLength(), 0));
  // No character of a number is narrower than a pixel.
  return kept + pasted.size() > static_cast<size_t>(std::max<LONG>(line.right - line.left, 0));
}

void TQdSpinEdit::TextChanged() {
  TCustomEdit::TextChanged();
  // A multi-line edit control reports no change of text set from outside.
  Change();
}

void TQdSpinEdit::DoExit() {
  TCustomEdit::DoExit();
  // Leaving the box writes the value again in canonical form: parsed (or the last good value),
  // clamped and formatted.
  SetValue(SpinNumberToFloat(Value()));
}

void TQdSpinEdit::DoContextPopup(TPoint, bool& Handled) {
  // No OnContextPopup; without a menu of its own the box shows the edit control's menu
  // only when allowed.
  Handled = !PopupMenu() && !FDefaultContextMenuEnabled;
}

void TQdSpinEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEWHEEL:
      // One step per message, whatever its size; the wheel goes no further.
      if (GET_WHEEL_DELTA_WPARAM(Message.WParam) >= 1)
        UpClick();
      else
        DownClick();
      Message.Result = 0;
      return;
    case WM_CUT:
      // Returning without calling the base handler drops the message, so a read-only box keeps its
      // text.
      if (ReadOnly()) return;
      break;
    case WM_PASTE:
      if (ReadOnly() || PasteCannotFit()) return;
      break;
    case WM_SIZE:
      TCustomEdit::WndProc(Message);  // the edit control resets its rectangle here
      // The button and the text rectangle are placed again after the edit control has reset its
      // rectangle.
      PlaceButton();
      SetEditRect();
      return;
    case WM_NCCALCSIZE:
      TCustomEdit::WndProc(Message);
      if (FSpinStyle == qssFlat) {
        RECT& client = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
        // Shrinks the client area by one pixel on each side, leaving room for the frame
        // PaintFlatFrame draws.
        InflateRect(&client, -1, -1);
      }
      return;
    case WM_NCPAINT:
      TCustomEdit::WndProc(Message);
      if (FSpinStyle == qssFlat) PaintFlatFrame();
      return;
    case WM_PAINT:
      // The themed system edit paints over its child windows: the button draws again.
      TCustomEdit::WndProc(Message);
      if (FButtonVisible && FUpDownButton->HandleAllocated())
        RedrawWindow(FUpDownButton->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      return;
  }
  TCustomEdit::WndProc(Message);
}
