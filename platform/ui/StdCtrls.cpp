/*
 * Wraps the system BUTTON and COMBOBOX classes in controls that keep their own state (checked
 * flag, default and cancel roles, item list and selection). They copy that state into the window
 * whenever one exists, including a re-created one. Command notifications arrive as CN_COMMAND and
 * become Clicked or Change. MeasureCaption sizes text with a font made for the call and the screen
 * DC; the buttons add their chrome to it, the group box reserves its caption line and the combo
 * box sizes its dropped list. TMemo extends TCustomEdit to several lines, and TLabel measures and
 * paints its own caption.
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/base/ObjectList.h"
#include "platform/base/Win32Str.h"

namespace {

// The same flags measure in MeasureCaption and draw in TLabel::Paint, so the measured size fits
// the painted text.
constexpr UINT kCaptionFormat = DT_LEFT | DT_TOP | DT_EXPANDTABS;

// A control over a system class leaves the mouse to it: the system captures and clicks.
constexpr TControlStyle kSystemMouse = csCaptureMouse | csClickEvents;

// Room the system button takes around its caption on each side: its raised edge and the
// gap to the focus rectangle.
int PushButtonMargin() { return 2 * GetSystemMetrics(SM_CXEDGE) + 1; }

// The check mark or radio circle and the gap after it.
int CheckGlyphWidth() { return GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE); }

}  // namespace

TSize MeasureCaption(const TFont& Font, StringView Caption) {
  // A font of its own: while the font tells of a change its handle is still the old one.
  const LOGFONTW logFont = Font.LogFont();
  TGdiObject<HFONT> font(CreateFontIndirectW(&logFont));
  HDC dc = GetDC(nullptr);
  // If either the DC or the font cannot be had, the size is 0x0, and a DC that was obtained is
  // still released.
  if (!dc || !font) {
    if (dc) ReleaseDC(nullptr, dc);
    return {0, 0};
  }
  HGDIOBJ old = SelectObject(dc, font.get());
  // An empty caption is as high as a line of the font.
  const String text = Caption.empty() ? String(u" ") : String(Caption);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &r,
            kCaptionFormat | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // An empty caption gives width 0 with the height of one line, e.g. {0, 16} for a font whose line
  // is 16 high.
  return {Caption.empty() ? 0 : static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
}

// ---------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetControlStyle(ControlStyle() & ~kSystemMouse);
}

void TButtonControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SysClassName = u"BUTTON";
  Params.Style |= WS_TABSTOP;
}

// Width of the bare caption only; subclasses add the button frame or the check glyph.
int TButtonControl::CaptionWidth() const { return MeasureCaption(Font(), Caption()).cx; }

void TButtonControl::WndProc(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    // Other button notifications stop here without reaching the base window procedure.
    if (HIWORD(Message.WParam) == BN_CLICKED) Clicked();
    return;
  }
  TWinControl::WndProc(Message);
}

// ---------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  // FActive, not FDefault, picks the style, so a default button is created plain while another
  // button has the focus.
  Params.Style |= FActive ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool value) {
  if (value == FDefault) return;
  FDefault = value;
  // Unless another button has the focus now, this one takes Enter.
  TCustomForm* form = GetParentForm(this);
  TWinControl* focused = form ? form->ActiveControl() : nullptr;
  // With no form, focused is null and the cast fails, so the button takes the Enter role at once.
  if (!dynamic_cast<TButton*>(focused)) SetActive(value);
}

void TButton::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  // BM_SETSTYLE with TRUE redraws the button with its new frame.
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::FocusChanged(TWinControl* Focused) {
  // A focused button is the one Enter presses, and when focus moves to a non-button the default
  // button takes the role back. For example, tabbing from OK to an edit makes the default button
  // active again.
  if (dynamic_cast<TButton*>(Focused))
    SetActive(Focused == this);
  else
    SetActive(FDefault);
  TButtonControl::FocusChanged(Focused);
}

bool TButton::DialogKey(WORD Key, TShiftState Shift) {
  // Enter goes to the active button and Escape to a cancel button, each only without Ctrl or Alt
  // and only when the button could take the focus; Shift alone does not block it.
  if (((Key == VK_RETURN && FActive) || (Key == VK_ESCAPE && FCancel)) && !(Shift & (ssCtrl | ssAlt)) &&
      CanFocus()) {
    Click();
    return true;
  }
  return TButtonControl::DialogKey(Key, Shift);
}

void TButton::Click() {
  // The form's modal result is set before the base Click runs.
  if (FModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

// Caption width plus the margin on both sides. For example, with a 2-pixel edge the margin is
// 2*2+1 = 5, so 10 pixels are added.
int TButton::CaptionWidth() const { return TButtonControl::CaptionWidth() + 2 * PushButtonMargin(); }

// ---------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 97, 17); }

void TCheckBox::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  // The layer keeps the state and toggles it itself: the system does not.
  Params.Style |= BS_CHECKBOX;
}

void TCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // The state lives in FChecked, so every new window is told it again.
  SendMessageW(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::SetChecked(bool value) {
  if (value == FChecked) return;
  // SetChecked fires Click after changing the state; SetCheckState alone changes it without an
  // event.
  SetCheckState(value);
  Click();
}

void TCheckBox::SetCheckState(bool value) {
  FChecked = value;
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

// For example, a 13-pixel check mark and a 2-pixel edge add 15 to the caption width.
int TCheckBox::CaptionWidth() const { return TButtonControl::CaptionWidth() + CheckGlyphWidth(); }

// ---------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TCheckBox(AOwner) {}

void TRadioButton::CreateParams(TCreateParams& Params) {
  TCheckBox::CreateParams(Params);
  // The button-type bits are replaced, not combined, so the BS_CHECKBOX set by TCheckBox does not
  // stay mixed in.
  Params.Style = (Params.Style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_RADIOBUTTON;
}

void TRadioButton::SetChecked(bool value) {
  if (value == FChecked) return;
  SetCheckState(value);
  // Unchecking fires no Click and touches no sibling; only checking clears the other radio buttons
  // of the same parent.
  if (!value) return;
  if (TWinControl* parent = Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
        sibling->SetChecked(false);
  Click();
}

// ---------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 105);
  SetControlStyle(ControlStyle() & ~kSystemMouse);
}

void TGroupBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SysClassName = u"BUTTON";
  Params.Style |= BS_GROUPBOX;
  // WS_EX_CONTROLPARENT lets dialog navigation step into the controls inside the box.
  Params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TGroupBox::AdjustClientRect(TRect& Rect) {
  // Aligned children keep clear of the frame and the caption on it.
  const int caption = MeasureCaption(Font(), u"0").cy;
  Rect.Left += 2;
  Rect.Top += caption;
  Rect.Right -= 2;
  Rect.Bottom -= 2;
}

void TGroupBox::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    // The system group box draws only its frame and caption; the parent clips it out.
    TGdiObject<HBRUSH> brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color()))));
    RECT r = ToRECT(ClientRect());
    FillRect(reinterpret_cast<HDC>(Message.WParam), &r, brush.get());
    // Returning nonzero tells the system the background has been erased.
    Message.Result = 1;
    return;
  }
  TWinControl::WndProc(Message);
}

// ---------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetParentColor(false);
  // The combo box keeps its own colour, the window colour, instead of following the parent.
  SetColor(clWindow);
  SetControlStyle(ControlStyle() & ~kSystemMouse);
}

void TComboBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.SysClassName = u"COMBOBOX";
  Params.Style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
  // Params.Height is the closed height here and is widened to make room for the list.
  Params.Height = DroppedHeight(Params.Height);
}

// The window of a combo box is as high as the box with its list dropped down.
int TComboBox::DroppedHeight(int closedHeight) const {
  // Each list row is a line of the font plus 2, and at least one row is counted. For example, with
  // a 15-pixel line, 8 rows and a closed height of 21: 21 + 8*17 + 2 = 159.
  const int row = MeasureCaption(Font(), u"0").cy + 2;
  return closedHeight + std::max(FDropDownCount, 1) * row + 2;
}

void TComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  HWND window = Handle();
  // The items kept in FItems are added again to every new window, followed by the saved selection;
  // -1 leaves none selected.
  for (const String& item : FItems) SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(item)));
  SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(FItemIndex), 0);
}

void TComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The system chooses the box's own height; the height given is the list's room.
  TWinControl::SetBounds(ALeft, ATop, AWidth, HandleAllocated() ? DroppedHeight(AHeight) : AHeight);
}

const String& TComboBox::Items(int Index) const {
  // Out-of-range indexes throw ListIndexError rather than reading past FItems.
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

int TComboBox::AddItem(const String& Text) {
  FItems.push_back(Text);
  if (HandleAllocated()) SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(Text)));
  // Returns the index of the new item, the last one, e.g. 3 when three items existed before.
  return Count() - 1;
}

void TComboBox::Clear() {
  FItems.clear();
  // -1 stands for no selection.
  FItemIndex = -1;
  if (HandleAllocated()) SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
}

int TComboBox::ItemIndex() const {
  // With a window the answer comes from the system, not from FItemIndex.
  if (!HandleAllocated()) return FItemIndex;
  return static_cast<int>(SendMessageW(const_cast<TComboBox*>(this)->Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int value) {
  // Any value outside -1..Count-1 becomes -1, e.g. 5 with three items clears the selection.
  if (value < -1 || value >= Count()) value = -1;
  FItemIndex = value;
  if (HandleAllocated()) SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TComboBox::WndProc(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == CBN_SELCHANGE) {
      // FItemIndex is refreshed, so the choice survives a re-created window and is seen without a
      // window.
      FItemIndex = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
      Change();
    }
    return;
  }
  TWinControl::WndProc(Message);
}

// ---------------------------------------------------------------------------

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetBounds(0, 0, 185, 89);
  SetAutoSelect(false);
}

void TMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // A multi-line edit without ES_AUTOHSCROLL wraps lines at its right edge.
  Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  if (FVerticalScrollBar) Params.Style |= WS_VSCROLL;
}

void TMemo::SetVerticalScrollBar(bool value) {
  if (value == FVerticalScrollBar) return;
  FVerticalScrollBar = value;
  // Style bits are read only when the window is created, so the window is built again.
  RecreateWnd();
}

std::vector<String> TMemo::Lines() const {
  std::vector<String> lines;
  const String text = Text();
  size_t start = 0;
  while (start < text.size()) {
    // Splits at CR, LF or CRLF, a CRLF counting as one break, e.g. "a\r\nb\nc" gives a, b, c.
    // Empty lines inside are kept, but a trailing break adds no empty last line, and empty text
    // gives no lines.
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return lines;
}

void TMemo::SetLines(const std::vector<String>& Lines) {
  String text;
  for (size_t i = 0; i < Lines.size(); ++i) {
    // Lines are joined with CRLF, with no break after the last one.
    if (i > 0) text += u"\r\n";
    text += Lines[i];
  }
  SetText(text);
}

void TMemo::AddLine(const String& Line) {
  // Rebuilds the whole text. For example, text "a\r\n" reads as {a} and becomes "a\r\nb" after
  // AddLine("b").
  std::vector<String> lines = Lines();
  lines.push_back(Line);
  SetLines(lines);
}

void TMemo::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // Ctrl+A with neither Shift nor Alt selects all and consumes the key.
  if (Key == 'A' && (Shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl) {
    SelectAll();
    Key = 0;
  }
}

void TMemo::KeyPress(char16_t& Key) {
  TCustomEdit::KeyPress(Key);
  // Ctrl+A's character, and Enter or Tab the memo does not take, are no typing.
  if (Key == 1 || (Key == u'\r' && !FWantReturns) || (Key == u'\t' && !FWantTabs)) Key = 0;
}

void TMemo::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    TCustomEdit::WndProc(Message);
    // Without DLGC_WANTALLKEYS the dialog gets Enter, e.g. for a default button.
    if (!FWantReturns) Message.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
    if (!FWantTabs) Message.Result &= ~static_cast<LRESULT>(DLGC_WANTTAB);
    return;
  }
  TCustomEdit::WndProc(Message);
}

// ---------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 65, 17);
  // It fills its rectangle unless transparent.
  SetControlStyle(ControlStyle() | csOpaque);
}

void TLabel::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  AdjustBounds();
}

void TLabel::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  SetControlStyle(value ? ControlStyle() & ~csOpaque : ControlStyle() | csOpaque);
  Invalidate();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize) return;
  // Width and height come from CaptionExtent, while Left and Top stay where they are.
  const TSize size = CaptionExtent();
  SetBounds(Left(), Top(), size.cx, size.cy);
}

void TLabel::TextChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
  Invalidate();
}

void TLabel::Paint() {
  TCanvas& canvas = Canvas();
  TRect rect = ClientRect();
  if (!FTransparent) {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(rect);
  }
  // A clear brush keeps DrawText from painting behind the text, leaving either the fill above or
  // whatever lies beneath.
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().Assign(Font());
  // A disabled label is drawn in the system's grey text colour.
  if (!Enabled()) canvas.Font().SetColor(clGrayText);
  canvas.DrawText(Caption(), rect, kCaptionFormat);
}
