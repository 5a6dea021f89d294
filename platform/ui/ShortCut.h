#pragma once
// Keyboard shortcuts: a 16-bit value holding a virtual-key code and modifier flags,
// and its text form as menus show it ("Ctrl+Q", "Shift+F3").
#include <cstdint>
#include <vector>

#include "platform/base/String.h"

using TShortCut = uint16_t;

inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// Modifier keys, mouse buttons and click kinds held during a key or mouse event.
// Only Shift, Ctrl and Alt take part in a shortcut.
using TShiftState = uint16_t;

inline constexpr TShiftState ssShift = 1 << 0;
inline constexpr TShiftState ssAlt = 1 << 1;
inline constexpr TShiftState ssCtrl = 1 << 2;
inline constexpr TShiftState ssLeft = 1 << 3;
inline constexpr TShiftState ssRight = 1 << 4;
inline constexpr TShiftState ssMiddle = 1 << 5;
inline constexpr TShiftState ssDouble = 1 << 6;
inline constexpr TShiftState ssTouch = 1 << 7;
inline constexpr TShiftState ssPen = 1 << 8;

// Virtual-key codes (the same numbers as Windows' VK_ constants; letters and digits are
// their upper-case ASCII codes).
inline constexpr uint8_t vkBack = 0x08;
inline constexpr uint8_t vkTab = 0x09;
inline constexpr uint8_t vkReturn = 0x0D;
inline constexpr uint8_t vkShift = 0x10;
inline constexpr uint8_t vkControl = 0x11;
inline constexpr uint8_t vkMenu = 0x12;  // Alt
inline constexpr uint8_t vkEscape = 0x1B;
inline constexpr uint8_t vkSpace = 0x20;
inline constexpr uint8_t vkPrior = 0x21;  // Page Up
inline constexpr uint8_t vkNext = 0x22;   // Page Down
inline constexpr uint8_t vkEnd = 0x23;
inline constexpr uint8_t vkHome = 0x24;
inline constexpr uint8_t vkLeft = 0x25;
inline constexpr uint8_t vkUp = 0x26;
inline constexpr uint8_t vkRight = 0x27;
inline constexpr uint8_t vkDown = 0x28;
inline constexpr uint8_t vkInsert = 0x2D;
inline constexpr uint8_t vkDelete = 0x2E;
inline constexpr uint8_t vkLWin = 0x5B;
inline constexpr uint8_t vkRWin = 0x5C;
inline constexpr uint8_t vkApps = 0x5D;  // context-menu key
inline constexpr uint8_t vkNumpad0 = 0x60;
inline constexpr uint8_t vkMultiply = 0x6A;
inline constexpr uint8_t vkAdd = 0x6B;
inline constexpr uint8_t vkSubtract = 0x6D;
inline constexpr uint8_t vkDecimal = 0x6E;
inline constexpr uint8_t vkDivide = 0x6F;
inline constexpr uint8_t vkF1 = 0x70;
inline constexpr uint8_t vkF10 = 0x79;
inline constexpr uint8_t vkF24 = 0x87;

// The shortcut of a key with the Shift, Ctrl and Alt members of shift; 0 for a key
// outside 1..255 (a shortcut without a key cannot be typed).
TShortCut ShortCut(int key, TShiftState shift);

// Splits a shortcut into its key code (the low 13 bits) and its modifiers.
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);

// "Ctrl+", "Shift+", "Alt+" (in that order) followed by the key's name; empty for 0
// and for values that are no shortcut. Keys without a fixed name are written "$" and two
// hexadecimal digits, so every shortcut has a text that reads back.
String ShortCutToText(TShortCut shortCut);

// The reverse of ShortCutToText, ignoring ASCII case and accepting the modifiers in any
// order; 0 for any text that names no key.
TShortCut TextToShortCut(StringView text);

// An action's additional shortcuts, kept as values.
using TShortCutList = std::vector<TShortCut>;
