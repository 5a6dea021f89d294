#pragma once
// The text of a key combination as the key box shows it ("Ctrl + Shift + A"), and the
// modifiers read back from such a text.
#include <cstdint>

#include "platform/base/String.h"
#include "platform/ui/ShortCut.h"

enum TQdModifier { qmShift, qmCtrl, qmAlt, qmExt };
using TQdModifiers = unsigned;  // a set: bit 1 << TQdModifier
inline constexpr TQdModifiers QdModifier(TQdModifier m) { return 1u << m; }

struct TQdKeyText {
  String Text;
  bool ModifierOnly = false;  // the key is Shift, Ctrl or Alt itself
};

// Held modifiers that are not invalid, then the key's name (KeyName, except for the five
// keys with short names); the Windows and menu keys give an empty text.
TQdKeyText QdKeyCombinationText(uint16_t Key, TShiftState Shift, TQdModifiers InvalidModifiers, StringView KeyName);

// Ctrl, Shift and Alt as a combination text names them.
TShiftState QdShiftStateFromKeyText(StringView Text);
