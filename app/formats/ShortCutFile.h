#pragma once
// Text forms of the shortcut-key file's entries: "81,Ctrl+" is Ctrl+Q.
#include <optional>
#include <vector>

#include "platform/base/String.h"
#include "platform/ui/ShortCut.h"

// Splits at every comma, blanks kept; an item beginning with a double quote is quoted
// ("" inside stands for one quote; text after the closing quote up to the comma is
// dropped). An empty text has no items; a comma at the end leaves an empty last item.
std::vector<String> SplitShortCutEntry(StringView text);

// "Ctrl+", "Shift+", "Alt+", "Left+", "Right+", "Middle+", "Double+", "Touch+", "Pen+"
// in this order, for each member held.
String ShiftStateToText(TShiftState shift);
// Each member whose token occurs anywhere in the text (case-sensitive).
TShiftState TextToShiftState(StringView text);

// The shortcut an entry gives, or nothing when the action keeps the one it has (empty
// entry, first item no integer). A key outside 0..255 or 0 gives no shortcut; an entry
// without a comma has no modifiers.
std::optional<TShortCut> ShortCutFromEntry(StringView text);
// "%d,%s": the key code (low 13 bits), a comma, the modifier tokens.
String ShortCutToEntry(TShortCut shortCut);
