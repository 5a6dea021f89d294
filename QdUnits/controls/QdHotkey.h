#pragma once
// The shortcut dialog's box: each key pressed in it (with the modifiers held) becomes
// its text, e.g. "Ctrl + Shift + A", and its value as a shortcut.
#include <windows.h>

#include <memory>

#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdHotkeyText.h"
#include "platform/base/Exception.h"
#include "platform/ui/ShortCut.h"
#include "platform/ui/WindowHook.h"

class TQdHotKey : public TQdCustomEdit {
 public:
  // The owner must be a windowed control (EInvalidCast otherwise): its deactivation
  // ends a combination of modifiers alone.
  explicit TQdHotKey(TComponent* AOwner);
  ~TQdHotKey() override;

  TQdModifiers InvalidModifiers() const { return FInvalidModifiers; }
  void SetInvalidModifiers(TQdModifiers value) { FInvalidModifiers = value; }
  TShortCut GetHotKey() const;
  bool IsEmpty() const { return Text().empty(); }

  void WndProc(TMessage& Message) override;

 protected:
  bool WantSpecialKey(WORD Key) override { return Key == VK_TAB; }
  void DoEnter() override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;

 private:
  String GetKeyText(WORD Key, LPARAM KeyData);
  void ClearModifierOnly();
  void OwnerMessage(TMessage& Message);

  WORD FKey = 0;
  TQdModifiers FInvalidModifiers = 0;
  bool FModifierOnly = false;
  TWinControl* FOwnerControl = nullptr;
  std::unique_ptr<TWindowHook> FOwnerHook;
};
