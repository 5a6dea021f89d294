/*
 * Converts between shortcut values and their text. A shortcut holds a key code in its low byte and
 * scShift, scCtrl and scAlt as high bits. ShortCutToText writes the modifier tokens in the fixed
 * order of kModifiers, then the key's name from KeyName. TextToShortCut strips leading modifier
 * tokens in any order before KeyFromName resolves the rest. Fixed names come from kNamedKeys;
 * letters, digits, number-pad digits, function keys and hex codes are built and parsed by rule.
 */
#include "platform/ui/ShortCut.h"

#include <array>

namespace {

// Everything but these three bits is the key part, which & ~kModifierMask keeps.
constexpr TShortCut kModifierMask = scShift | scCtrl | scAlt;

struct NamedKey {
  uint8_t key;
  const char16_t* name;
};

// Keys whose names are fixed; letters, digits, the number pad's digits and the function
// keys are computed.
constexpr std::array<NamedKey, 20> kNamedKeys{{
    {vkBack, u"BkSp"},      {vkTab, u"Tab"},         {vkReturn, u"Enter"},   {vkEscape, u"Esc"},
    {vkSpace, u"Space"},    {vkPrior, u"PgUp"},      {vkNext, u"PgDn"},      {vkEnd, u"End"},
    {vkHome, u"Home"},      {vkLeft, u"Left"},       {vkUp, u"Up"},          {vkRight, u"Right"},
    {vkDown, u"Down"},      {vkInsert, u"Ins"},      {vkDelete, u"Del"},     {vkMultiply, u"Num *"},
    {vkAdd, u"Num +"},      {vkSubtract, u"Num -"},  {vkDecimal, u"Num ."},  {vkDivide, u"Num /"},
}};

struct Modifier {
  TShortCut flag;
  const char16_t* token;
};

constexpr std::array<Modifier, 3> kModifiers{{
    {scCtrl, u"Ctrl+"},
    {scShift, u"Shift+"},
    {scAlt, u"Alt+"},
}};

// Upper-case hex digit of 0..15, e.g. 11 gives 'B'.
char16_t HexDigit(int v) { return static_cast<char16_t>(v < 10 ? u'0' + v : u'A' + v - 10); }

String KeyName(uint8_t key) {
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key) return k.name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(1, static_cast<char16_t>(key));
  // Number-pad digits 0x60..0x69, e.g. vkNumpad0 + 3 gives "Num 3".
  if (key >= vkNumpad0 && key <= vkNumpad0 + 9) return u"Num " + String(1, static_cast<char16_t>(u'0' + key - vkNumpad0));
  // vkF1..vkF24 become F1..F24, e.g. 0x79 gives "F10".
  if (key >= vkF1 && key <= vkF24) return u"F" + IntToStr(key - vkF1 + 1);
  // Any other key is written as "$" and two hex digits, e.g. 0x5B gives "$5B", which KeyFromName
  // reads back.
  return String{u'$', HexDigit(key >> 4), HexDigit(key & 0xF)};
}

bool StartsWithText(StringView s, StringView prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The key a name stands for, 0 when none.
int KeyFromName(StringView name) {
  if (name.empty()) return 0;
  // Fixed names are tried before the rules, and matching ignores case.
  for (const NamedKey& k : kNamedKeys)
    if (SameText(name, k.name)) return k.key;
  if (name.size() == 1) {
    char16_t c = name[0];
    // A single letter is taken in either case and mapped to the upper-case code of its key.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) return c;
    return 0;
  }
  if (name.size() == 5 && StartsWithText(name, u"Num ") && name[4] >= u'0' && name[4] <= u'9')
    return vkNumpad0 + (name[4] - u'0');
  // One or two hex digits follow the "$", e.g. "$5b" gives 0x5B. "$0" gives 0, which means no key.
  if (name[0] == u'$' && name.size() <= 3) {
    int v = 0;
    for (char16_t c : name.substr(1)) {
      int d = HexValue(c);
      if (d < 0) return 0;
      v = v * 16 + d;
    }
    return v;
  }
  // Function keys take one or two decimal digits in 1..24, and a leading zero as in "F05" is
  // refused. For example, "f12" gives vkF1 + 11.
  if ((name[0] == u'F' || name[0] == u'f') && name.size() <= 3) {
    int n = 0;
    for (char16_t c : name.substr(1)) {
      if (c < u'0' || c > u'9') return 0;
      n = n * 10 + (c - u'0');
    }
    if (name[1] != u'0' && n >= 1 && n <= vkF24 - vkF1 + 1) return vkF1 + n - 1;
  }
  return 0;
}

}  // namespace

TShortCut ShortCut(int key, TShiftState shift) {
  // Keys outside 1..255 give scNone, since the key part must fit below the modifier bits.
  if (key <= 0 || key > 0xFF) return scNone;
  TShortCut result = static_cast<TShortCut>(key);
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift) {
  // Bits between the low byte and the modifiers stay in key, so such a value yields a key above
  // 255.
  key = shortCut & static_cast<TShortCut>(~kModifierMask);
  shift = 0;
  if (shortCut & scShift) shift |= ssShift;
  if (shortCut & scCtrl) shift |= ssCtrl;
  if (shortCut & scAlt) shift |= ssAlt;
}

String ShortCutToText(TShortCut shortCut) {
  uint16_t key = shortCut & static_cast<TShortCut>(~kModifierMask);
  // Values whose key part is 0 or above 255 have no text, e.g. scCtrl alone.
  if (key == 0 || key > 0xFF) return {};
  String text;
  for (const Modifier& m : kModifiers)
    if (shortCut & m.flag) text += m.token;
  return text + KeyName(static_cast<uint8_t>(key));
}

TShortCut TextToShortCut(StringView text) {
  TShortCut modifiers = 0;
  // Sweeps repeat until one finds no token. So "Alt+Ctrl+X" is consumed Alt first, then Ctrl, and
  // repeated tokens such as "Ctrl+Ctrl+X" are consumed too.
  for (bool found = true; found;) {
    found = false;
    for (const Modifier& m : kModifiers) {
      StringView token(m.token);
      if (StartsWithText(text, token)) {
        modifiers |= m.flag;
        text.remove_prefix(token.size());
        found = true;
      }
    }
  }
  int key = KeyFromName(text);
  // A rest that names no key gives scNone even when modifiers were read, e.g. "Ctrl+" alone.
  return key == 0 ? scNone : static_cast<TShortCut>(key | modifiers);
}
