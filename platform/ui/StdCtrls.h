#pragma once
// The standard controls of the dialogs: push button, check box, radio button, group box
// and drop-down list over the system's BUTTON and COMBOBOX classes, the read-only memo
// over EDIT, and the windowless label. Clicks and changes come back from the system
// control as notifications to the parent, reflected to the control.
#include <windows.h>

#include <vector>

#include "platform/ui/CustomControl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Forms.h"

// The size a caption takes in a font, "&" marking the next character as the key (as the
// controls draw it).
TSize MeasureCaption(const TFont& Font, StringView Caption);

// A control over the system's BUTTON class; clicks come from the system's notification,
// not from the layer's mouse handling.
class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  // The least width that shows the whole caption.
  virtual int CaptionWidth() const;

 protected:
  void CreateParams(TCreateParams& Params) override;
  // BN_CLICKED from the system control.
  virtual void Clicked() { Click(); }
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* AOwner);

  // Enter clicks the default button unless another button has the focus; Escape clicks
  // the cancel button.
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  // Given to the parent form when clicked (ending a modal run).
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }

  int CaptionWidth() const override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Click() override;
  bool DialogKey(WORD Key, TShiftState Shift) override;
  void FocusChanged(TWinControl* Focused) override;

 private:
  void SetActive(bool value);

  bool FDefault = false;
  bool FCancel = false;
  bool FActive = false;  // takes Enter now: the default button, or the focused one
  TModalResult FModalResult = mrNone;
};

// Check box and radio button: Checked, and a click whenever it changes by the user or
// by SetChecked (a radio button only when it becomes checked).
class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent* AOwner);

  bool Checked() const { return FChecked; }
  virtual void SetChecked(bool value);
  int CaptionWidth() const override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Clicked() override { SetChecked(!FChecked); }
  // Checked as the window shows it, without a click.
  void SetCheckState(bool value);

  bool FChecked = false;
};

// Radio buttons of one parent form a group: checking one unchecks the others.
class TRadioButton : public TCheckBox {
 public:
  explicit TRadioButton(TComponent* AOwner);
  void SetChecked(bool value) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Clicked() override { SetChecked(true); }
};

// A frame with a caption around other controls.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AdjustClientRect(TRect& Rect) override;
};

// A drop-down list (no typing): the items, the chosen one and a change event.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError outside 0..Count-1.
  const String& Items(int Index) const;
  int AddItem(const String& Text);
  void Clear();
  // -1: none. Setting it fires no OnChange.
  int ItemIndex() const;
  void SetItemIndex(int value);
  // Rows shown when the list drops down.
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int value) { FDropDownCount = value; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void WndProc(TMessage& Message) override;

  // The user chose an item.
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Change();

 private:
  int DroppedHeight(int closedHeight) const;

  std::vector<String> FItems;
  int FItemIndex = -1;  // kept while there is no window
  int FDropDownCount = 8;
};

// A multi-line edit. Ctrl+A selects all; Enter and Tab go to the form unless wanted.
class TMemo : public TCustomEdit {
 public:
  explicit TMemo(TComponent* AOwner);

  // The text's lines, split at line breaks.
  std::vector<String> Lines() const;
  void SetLines(const std::vector<String>& Lines);
  void AddLine(const String& Line);

  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool value) { FWantReturns = value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool value) { FWantTabs = value; }
  bool VerticalScrollBar() const { return FVerticalScrollBar; }
  void SetVerticalScrollBar(bool value);

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;

 private:
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FVerticalScrollBar = false;
};

// A windowless caption. With AutoSize it takes the size of its caption.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  // No background: what lies under it shows.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  // The size the caption takes in the label's font.
  TSize CaptionExtent() const { return MeasureCaption(Font(), Caption()); }

 protected:
  void Paint() override;
  void TextChanged() override;
  void FontChanged() override;

 private:
  void AdjustBounds();

  bool FAutoSize = true;
  bool FTransparent = false;
};
