/*
 * Implements a key box. WndProc takes every key-down, shows the combination's text and keeps the
 * key in FKey, and it discards characters, so typing never edits the text. A combination of
 * modifiers alone is cleared again on the next key-up or when the owner window deactivates, which
 * a hook on the owner reports. GetHotKey rebuilds the shortcut from FKey and the modifiers read
 * back from the text.
 */
#include "QdUnits/controls/QdHotkey.h"

#include "platform/ui/Actions.h"
#include "platform/ui/WindowHook.h"

namespace {
const char16_t kSOwnerNotWindowed[] = u"The key box needs a windowed control as its owner";
}

TQdHotKey::TQdHotKey(TComponent* AOwner) : TQdCustomEdit(AOwner) {
  SetImeDisabled(true);
  FOwnerControl = dynamic_cast<TWinControl*>(AOwner);
  // The owner must be a windowed control for the hook that watches its activation.
  if (!FOwnerControl) throw EInvalidCast(kSOwnerNotWindowed);
  FOwnerHook = std::make_unique<TWindowHook>(*FOwnerControl, [this](TMessage& m) { OwnerMessage(m); });
}

// The hook goes first, whatever other hooks on the owner came or went in between.
TQdHotKey::~TQdHotKey() { FOwnerHook.reset(); }

void TQdHotKey::OwnerMessage(TMessage& Message) {
  // Deactivation drops a modifier-only combination, whose key-up may then go to another window.
  if (Message.Msg == WM_ACTIVATE && LOWORD(Message.WParam) == WA_INACTIVE) ClearModifierOnly();
}

void TQdHotKey::ClearModifierOnly() {
  if (!FModifierOnly) return;
  SetText(String());
  FKey = 0;
  FModifierOnly = false;
}

String TQdHotKey::GetKeyText(WORD Key, LPARAM KeyData) {
  wchar_t name[257] = {};
  // The key's name as the system gives it, at most 256 characters; on failure the length counts as
  // 0 and the name is empty.
  const int length = GetKeyNameTextW(static_cast<LONG>(KeyData), name, 256);
  const TQdKeyText text = QdKeyCombinationText(
      Key, KeyDataToShiftState(KeyData), FInvalidModifiers,
      StringView(reinterpret_cast<const char16_t*>(name), static_cast<size_t>(length > 0 ? length : 0)));
  // Remembered for ClearModifierOnly, which empties the text on the next key-up.
  FModifierOnly = text.ModifierOnly;
  return text.Text;
}

TShortCut TQdHotKey::GetHotKey() const { return ShortCut(FKey, QdShiftStateFromKeyText(Text())); }

void TQdHotKey::DoEnter() {
  TQdCustomEdit::DoEnter();
  SetSelStart(static_cast<int>(Text().size()));
}

// Marked handled unless the box has its own popup menu, so no default context menu appears.
void TQdHotKey::DoContextPopup(TPoint MousePos, bool& Handled) { Handled = !PopupMenu(); }

void TQdHotKey::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      FKey = static_cast<WORD>(Message.WParam);
      SetText(GetKeyText(FKey, Message.LParam));
      SetSelStart(static_cast<int>(Text().size()));
      // Returns without the edit's default handling, so the key never reaches the edit.
      Message.Result = 0;
      return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // A full combination stays on key-up; only modifiers alone are cleared.
      ClearModifierOnly();
      Message.Result = 0;
      return;
    case WM_CHAR:
    case WM_SYSCHAR:
      Message.Result = 0;
      return;
  }
  TQdCustomEdit::WndProc(Message);
}
