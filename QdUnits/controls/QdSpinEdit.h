#pragma once
// The numeric edit box: a one-line edit with an up/down button inside its right edge.
// The value lives as text and is read back through Value, as a float with a fixed
// number of decimals, a decimal integer or a hexadecimal integer after "$". Typing is
// limited to what the kind uses; the arrow keys, the wheel and the button step the value
// by Increment; values are kept within MinValue .. MaxValue unless the two are equal.
#include <windows.h>

#include <memory>

#include "platform/ui/CustomControl.h"
#include "platform/ui/Edit.h"
#include "QdUnits/controls/QdSpinValue.h"
#include "QdUnits/controls/QdUpDownButton.h"
#include "QdUnits/controls/QdUpDownLayout.h"

// The user locale's decimal separator (its first character).
char16_t UserDecimalSeparator();

class TQdSpinEdit : public TCustomEdit {
 public:
  explicit TQdSpinEdit(TComponent* AOwner);
  ~TQdSpinEdit() override;

  // A float for vkFloat, a 64-bit integer otherwise. Text that is empty or does not
  // convert gives the last value read or written.
  TQdSpinNumber Value();
  // Clamps, keeps and writes the value; OnChange fires when the text changes.
  void SetValue(double value);

  TQdValueKind ValueKind() const { return FValue.ValueKind(); }
  // Switching to an integer kind rounds Increment (0 becomes 1); the text is rewritten.
  void SetValueKind(TQdValueKind value);
  uint8_t DecimalPlaces() const { return FValue.DecimalPlaces(); }
  void SetDecimalPlaces(uint8_t value);
  double Increment() const { return FValue.Increment(); }
  void SetIncrement(double value) { FValue.SetIncrement(value); }
  double MinValue() const { return FValue.MinValue(); }
  void SetMinValue(double value) { FValue.SetMinValue(value); }
  double MaxValue() const { return FValue.MaxValue(); }
  void SetMaxValue(double value) { FValue.SetMaxValue(value); }
  // "+" before values above 0.
  bool ShowPlusSign() const { return FValue.ShowPlusSign(); }
  void SetShowPlusSign(bool value);
  TQdSpinStyle SpinStyle() const { return FSpinStyle; }
  void SetSpinStyle(TQdSpinStyle value);
  bool ButtonVisible() const { return FButtonVisible; }
  void SetButtonVisible(bool value);
  // Without a popup menu of its own: the edit control's menu (true) or none at all.
  bool DefaultContextMenuEnabled() const { return FDefaultContextMenuEnabled; }
  void SetDefaultContextMenuEnabled(bool value) { FDefaultContextMenuEnabled = value; }

  TQdUpDownButton& UpDownButton() { return *FUpDownButton; }
  // A canvas on the edit with its font, for text metrics.
  TCanvas& Canvas() { return *FCanvas; }

  // Unless read-only: Value + Increment, Value - Increment.
  virtual void UpClick();
  virtual void DownClick();

  void SetEnabled(bool value) override;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoExit() override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  void FontChanged() override;
  void TextChanged() override;

 private:
  int TextHeight();
  void PlaceButton();
  // Centres the text line and keeps it clear of the button.
  void SetEditRect();
  void RecalcFrame();
  void PaintFlatFrame();
  // The edit control takes a paste only when the text then fits on its one line, but
  // it finds that out by wrapping the whole text, which takes long for a long one; a
  // text with more characters than the line has pixels cannot fit.
  bool PasteCannotFit();

  TQdUpDownButton* FUpDownButton = nullptr;
  std::unique_ptr<TControlCanvas> FCanvas;
  TQdSpinStyle FSpinStyle = qssSingle;
  bool FDefaultContextMenuEnabled = false;
  TQdSpinValue FValue;
  bool FButtonVisible = true;
};
