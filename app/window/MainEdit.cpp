// The main window's Edit menu, its jump and find bars, and the hex and text views'
// events: the position field, the context menus and the text view's links.
#include "app/window/Main.h"

#include <shellapi.h>

#include <cmath>
#include <variant>

#include "QdUnits/controls/QdHistoryEdit.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdSpinEdit.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdTextView.h"
#include "app/formats/LangTable.h"
#include "app/formats/MainInfoText.h"
#include "app/settings/Lang.h"
#include "app/window/MainSupport.h"
#include "app/window/QdFileList.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/Clipboard.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

namespace {

int64_t SpinInt(const TQdSpinNumber& number) {
  if (const auto* value = std::get_if<int64_t>(&number)) return *value;
  return RoundToInt64(std::get<double>(number));
}

bool HasModifier(TShiftState shift) { return (shift & (ssShift | ssCtrl | ssAlt)) != 0; }

void FocusIfPossible(TWinControl* control) {
  if (control && control->CanFocus()) control->SetFocus();
}

// Gives the window its active control back when it goes, also after a failed search.
class TActiveControlKeeper {
 public:
  explicit TActiveControlKeeper(TForm& form) : FForm(form), FControl(form.ActiveControl()) {}
  ~TActiveControlKeeper() {
    try {
      if (!FControl || FControl->CanFocus()) FForm.SetActiveControl(FControl);
    } catch (...) {
    }
  }
  TActiveControlKeeper(const TActiveControlKeeper&) = delete;
  TActiveControlKeeper& operator=(const TActiveControlKeeper&) = delete;

 private:
  TForm& FForm;
  TWinControl* FControl;
};

// The hex and text views go to their top (SB_TOP) or end (SB_BOTTOM) by their own scroll
// messages, so the caret goes along; an image by its scroll bars.
template <class TView>
void ScrollViewTo(TView& view, WPARAM code) {
  TUpdateBracket<TView> bracket(view);
  view.Perform(WM_VSCROLL, code, 0);
  view.Perform(WM_HSCROLL, code, 0);
}

// The reopen commands in the character sets, a line, then the one further reopen command.
void BuildViewPopup(TMainForm& form, TPopupMenu& popup, StringView lastAction) {
  TMenuItem& root = popup.Items();
  form.BuildSubMenuFromActions(root, u"ActFileSubReopenFile");
  root.Add(u"-");
  root.Add().SetAction(&form.Action(lastAction));
}

}  // namespace

void TMainForm::Edit1Click() {
  const int kind = CurrentKind();
  const bool hasFile = kind >= 0;
  const bool notImage = hasFile && GetVisibleView() != ImageView201;
  for (const char16_t* name : {u"CopyContent1", u"CopyFileInfo1", u"JumpToTop1", u"JumpToEnd1"})
    FindMenuItem(name)->SetEnabled(hasFile);
  FindMenuItem(u"DeleteClipboard1")->SetEnabled(Clipboard().FormatCount() != 0);
  for (const char16_t* name : {u"ToggleShowJumpPanel1", u"ToggleShowFindPanel1", u"SelectAll1"})
    FindMenuItem(name)->SetEnabled(notImage);
  FindMenuItem(u"ToggleShowJumpPanel1")->SetChecked(Panel201->Visible());
  FindMenuItem(u"ToggleShowFindPanel1")->SetChecked(Panel202->Visible());
}

void TMainForm::CopyOrReport(const std::function<void()>& ACopy) {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  // A read that fails, memory that runs out, a clipboard held by another program or a
  // block too large for it.
  try {
    ACopy();
  } catch (...) {
    ReportError(*list, CurrentErrorText());
  }
}

void TMainForm::ActEditCopyContentExecute() {
  const int kind = CurrentKind();
  CopyOrReport([this, kind] {
    if (kind == 0)
      BinaryView201->CopySelectedHexStrToClipboard();
    else if (IsTextKind(kind))
      TextView201->CopySelectedStrToClipboard();
    else if (IsImageKind(kind))
      ImageView201->CopyToClipboard();
  });
}

void TMainForm::ActEditCopyFileInfoExecute() {
  const int kind = CurrentKind();
  if (kind != 0 && !IsTextKind(kind) && !IsImageKind(kind)) return;
  const TQdFileList& list = *ListWithFile();
  const TQdFileItem& item = *list.Items(list.FItemIndex);
  String text = Format(u"%s\r\n%d\r\n%s\r\n", {item.FFileName, item.FFileSize, TimeStampText(item.FTimeStamp, u":")});
  if (IsImageKind(kind)) {
    const TImageInfo& info = ImageView201->ImageInfo();
    text += Format(u"%d, %d\r\n%d\r\n%d\r\n", {info.Width, info.Height, int{info.BitCount}, info.Resolution});
  }
  CopyOrReport([&text] { Clipboard().SetAsText(text); });
}

// Like every command here, only while the tab shows a file.
void TMainForm::ActEditDeleteClipboardExecute() {
  if (CurrentKind() >= 0) Clipboard().Clear();
}

void TMainForm::ActEditSelectAllExecute() {
  const int kind = CurrentKind();
  if (kind == 0)
    BinaryView201->SelectAll();
  else if (IsTextKind(kind))
    TextView201->SelectAll();
}

void TMainForm::ActEditJumpToTopExecute() {
  const int kind = CurrentKind();
  if (kind == 0) {
    ScrollViewTo(*BinaryView201, SB_TOP);
  } else if (IsTextKind(kind)) {
    ScrollViewTo(*TextView201, SB_TOP);
  } else if (IsImageKind(kind)) {
    TUpdateBracket<TQdImageView> bracket(*ImageView201);
    ImageView201->VertScrollBar().SetPosition(0);
    ImageView201->HorzScrollBar().SetPosition(0);
  }
}

void TMainForm::ActEditJumpToEndExecute() {
  const int kind = CurrentKind();
  if (kind == 0) {
    ScrollViewTo(*BinaryView201, SB_BOTTOM);
  } else if (IsTextKind(kind)) {
    ScrollViewTo(*TextView201, SB_BOTTOM);
  } else if (IsImageKind(kind)) {
    TUpdateBracket<TQdImageView> bracket(*ImageView201);
    ImageView201->VertScrollBar().SetPosition(ImageView201->VertScrollBar().Range());
    ImageView201->HorzScrollBar().SetPosition(ImageView201->HorzScrollBar().Range());
  }
}

// ---------------------------------------------------------------------------
// The jump bar

void TMainForm::ActEditToggleShowJumpPanelExecute() {
  const int kind = CurrentKind();
  if (kind == 0) {
    SpinEdit201->SetValueKind(vkHex);
  } else if (IsTextKind(kind)) {
    SpinEdit201->SetValueKind(vkInt);
  } else {
    if (IsImageKind(kind)) Panel201->Hide();
    return;
  }
  Panel201->SetVisible(!Panel201->Visible());
  FocusIfPossible(Panel201->Visible() ? SpinEdit201 : GetVisibleView());
}

void TMainForm::SpinEdit201Change() {
  const double value = SpinNumberToFloat(SpinEdit201->Value());
  if (value < SpinEdit201->MinValue())
    SpinEdit201->SetValue(SpinEdit201->MinValue());
  else if (value > SpinEdit201->MaxValue())
    SpinEdit201->SetValue(SpinEdit201->MaxValue());
}

void TMainForm::SpinEdit201KeyDown(WORD& key, TShiftState shift) {
  if (key == VK_RETURN && !HasModifier(shift)) ActButtonJumpToExecute();
}

void TMainForm::ActButtonJumpToExecute() {
  const int kind = CurrentKind();
  if (kind == 0) {
    BinaryView201->JumpToAddress(SpinInt(SpinEdit201->Value()));
    FocusIfPossible(BinaryView201);
  } else if (IsTextKind(kind)) {
    const int64_t line = SpinInt(SpinEdit201->Value()) - 1;
    // The box keeps its value within the lines; a line beyond them is no jump.
    if (line < TextView201->FirstCoord().Y || line > TextView201->LastCoord().Y) return;
    TextView201->JumpToColumnLine(TextView201->ColumnLineCoord().X, static_cast<int>(line));
    FocusIfPossible(TextView201);
  }
}

void TMainForm::ActButtonCloseJumpPanelExecute() { Panel201->Hide(); }

// ---------------------------------------------------------------------------
// The find bar

void TMainForm::ActEditToggleShowFindPanelExecute() {
  const int kind = CurrentKind();
  if (kind < 0) return;
  if (IsImageKind(kind)) {
    Panel202->Hide();
    return;
  }
  Panel202->SetVisible(!Panel202->Visible());
  FocusIfPossible(Panel202->Visible() ? HistoryEdit201 : GetVisibleView());
}

void TMainForm::HistoryEdit201KeyDown(WORD& key, TShiftState shift) {
  if (key == VK_RETURN && !HasModifier(shift)) ActButtonFindNextExecute();
}

void TMainForm::ActButtonFindNextExecute() {
  const int kind = CurrentKind();
  if (kind < 0) return;
  String text = HistoryEdit201->Text();
  if (text.empty()) {
    FLastFindText.clear();
    FFindWrapState = 0;
    return;
  }
  TActiveControlKeeper keeper(*this);
  // A search that finds nothing arms the wrap: the next one with the same text starts at
  // the beginning; when that fails too, the one after starts at the caret again.
  auto countResult = [this](bool found) { FFindWrapState = found ? 0 : (FFindWrapState + 1) % 2; };
  if (kind == 0) {
    const bool hex = text[0] == u'$';
    if (hex) text = UpperCase(text);
    if (text != FLastFindText) {
      HistoryEdit201->OrgStrList().Add(text);
      FLastFindText = text;
      FFindWrapState = 0;
    }
    const String pattern = hex ? text.substr(1) : text;
    // The caret's cell from its 64-bit address: rows pass 2^31 in files beyond 32 GiB.
    TQdCellCoord start = BinaryView201->AddressToCoord(BinaryView201->CurrentAddress());
    if (BinaryView201->IsSelMode()) start = BinaryView201->GetNextCoord(start);
    if (FFindWrapState == 1) start = {1, 1};
    countResult(BinaryView201->SearchFor(pattern, hex, start, true) != -1);
    FocusIfPossible(BinaryView201);
  } else if (IsTextKind(kind)) {
    if (!SameText(text, FLastFindText)) {
      HistoryEdit201->OrgStrList().Add(text);
      FLastFindText = text;
      FFindWrapState = 0;
    }
    TQdCoord start = TextView201->CharCoord();
    if (TextView201->IsSelMode()) start = TextView201->GetNeighborCharCoord(start, 1);
    if (FFindWrapState == 1) start = TextView201->FirstCoord();
    const TQdCoord found = TextView201->SearchFor(text, false, start, true);
    countResult(!(found.X == -1 && found.Y == -1));
    FocusIfPossible(TextView201);
  }
}

void TMainForm::ActButtonCloseFindPanelExecute() { Panel202->Hide(); }

// ---------------------------------------------------------------------------
// The views' events

// Only the view of the current file speaks for the position field; a hidden view's caret
// (moved by clearing it, say) is no position of anything shown.
void TMainForm::BinaryView201CaretMoved() {
  if (CurrentKind() == 0) Panel302->SetCaption(BinaryPositionText(BinaryView201->CurrentAddress()));
}

void TMainForm::TextView201CaretMoved() {
  if (!IsTextKind(CurrentKind())) return;
  const TQdCoord caret = TextView201->ColumnLineCoord();
  Panel302->SetCaption(TextPositionText(caret.Y + 1, caret.X + 1));
}

void TMainForm::BinaryView201ContextPopup(TPoint, bool&) {
  BuildViewPopup(*this, *PopupMenu1, u"ActFileReopenFileAsText");
}

void TMainForm::TextView201ContextPopup(TPoint, bool& handled) {
  if (TextView201->MouseOnUrl() || TextView201->MouseOnMailAddress()) {
    handled = true;
    return;
  }
  BuildViewPopup(*this, *PopupMenu1, u"ActFileReopenFileAsBinary");
}

// ---------------------------------------------------------------------------
// The text view's links

void TMainForm::TextView201MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (HasModifier(shift)) return;
  const bool onUrl = TextView201->MouseOnUrl();
  const bool onMail = TextView201->MouseOnMailAddress();
  if (!onUrl && !onMail) return;
  const TQdCoord at = TextView201->GetCharCoordFromMouse(x, y);
  if (button == mbRight) {
    CopyOrReport([&] { Clipboard().SetAsText(onUrl ? TextView201->GetUrlAt(at) : TextView201->GetMailAddressAt(at)); });
  } else if (button == mbLeft && (shift & ssDouble)) {
    const String target = onUrl ? TextView201->GetUrlAt(at) : u"mailto:" + TextView201->GetMailAddressAt(at);
    try {
      const intptr_t result =
          OpenLink ? OpenLink(Handle(), target)
                   : reinterpret_cast<intptr_t>(
                         ShellExecuteW(Handle(), nullptr, W(target), nullptr, nullptr, SW_SHOWNORMAL));
      if (result <= 32)
        throw Exception(LangFormat(MsgErrorShowErrorCode, LangDefault(kLangMsg, u"MsgErrorShowErrorCode"),
                                   {static_cast<int>(result)}));
    } catch (...) {
      const String reason = CurrentErrorText();
      ShowMessageBox(ItemMessage(MsgErrorCannotOpenItem, u"MsgErrorCannotOpenItem", target, &reason), mtError,
                     mbOK, this);
    }
  }
}

void TMainForm::TextView201MouseMove(TShiftState, int, int) {
  TextView201->SetCursor(TextView201->MouseOnUrl() || TextView201->MouseOnMailAddress() ? crHandPoint : crDefault);
}

void TMainForm::TextView201MouseLeave() { TextView201->SetCursor(crDefault); }
