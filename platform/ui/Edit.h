#pragma once
// A single-line edit box over the system's EDIT class: text, selection, read-only,
// length limit, alignment, cue banner, change notification and the clipboard. Keys pass
// through KeyDown, KeyPress and KeyUp first; a handler that clears the key stops it.
#include <windows.h>

#include "platform/ui/Alignment.h"
#include "platform/ui/Controls.h"

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  // Selection in characters; SelStart is also the caret position.
  int SelStart();
  void SetSelStart(int value);
  int SelLength();
  void SetSelLength(int value);
  String SelText();
  // Replaces the selection (undoable), as typing would.
  void SetSelText(const String& value);
  void SelectAll();
  void ClearSelection();

  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void Undo();
  void Clear() { SetText(String()); }
  bool Modified();
  void SetModified(bool value);

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // 0: no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value);
  // Entering the box other than by a left click selects all of it.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  // bsSingle: the sunken client edge; bsNone: no border.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  // The grey text shown while the box is empty (the cue banner; the system edit of
  // common controls 6, which the program's manifest asks for, draws it).
  const String& TextHint() const { return FTextHint; }
  void SetTextHint(const String& value);
  // The input method stays off in the box (for keys and numbers).
  bool ImeDisabled() const { return FImeDisabled; }
  void SetImeDisabled(bool value);

  void WndProc(TMessage& Message) override;

  // Fires on every change of the text, also one made by SetText.
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  // Hands the window the limit, read-only state, cue banner and input-method state; an
  // override calls this first.
  void CreateWnd() override;
  virtual void Change();
  // Passes the cue banner on to the window (when there is one).
  virtual void DoSetTextHint(const String& Value);
  void DoEnter() override;

 private:
  bool FReadOnly = false;
  int FMaxLength = 0;
  bool FAutoSelect = true;
  bool FHideSelection = true;
  bool FImeDisabled = false;
  TAlignment FAlignment = taLeftJustify;
  TBorderStyle FBorderStyle = bsSingle;
  String FTextHint;
};
