/*
 * Tests the conversion between shortcut values and their text, in both directions, and the
 * building and splitting of shortcut values. A shortcut keeps modifier bits above a key held in
 * the low 13 bits. On output the modifiers are written in the order Ctrl, Shift, Alt; keys with a
 * name use it, numpad keys get "Num ", and any other key is written as "$" followed by two hex
 * digits.
 */
#include <gtest/gtest.h>

#include "platform/ui/ShortCut.h"

namespace {

struct TextCase {
  TShortCut shortCut;
  const char16_t* text;
};

// Rows with plain key codes use the standard virtual-key numbers: 0x72 is F3 and 0x74 is F5. Keys
// with no name in the table, such as 0xBA, VK_CONTROL and VK_APPS, fall back to "$" and hex.
const TextCase kTextCases[] = {
    {scCtrl | 'Q', u"Ctrl+Q"},
    {vkF1, u"F1"},
    {scShift | 0x72, u"Shift+F3"},
    {scCtrl | scShift | 0x74, u"Ctrl+Shift+F5"},
    {scCtrl | scShift | scAlt | 'A', u"Ctrl+Shift+Alt+A"},
    {scAlt | vkF24, u"Alt+F24"},
    {'0', u"0"},
    {scCtrl | '9', u"Ctrl+9"},
    {vkBack, u"BkSp"},
    {vkTab, u"Tab"},
    {vkReturn, u"Enter"},
    {vkEscape, u"Esc"},
    {vkSpace, u"Space"},
    {vkPrior, u"PgUp"},
    {vkNext, u"PgDn"},
    {vkEnd, u"End"},
    {vkHome, u"Home"},
    {vkLeft, u"Left"},
    {vkUp, u"Up"},
    {vkRight, u"Right"},
    {vkDown, u"Down"},
    {scCtrl | vkInsert, u"Ctrl+Ins"},
    {scShift | vkDelete, u"Shift+Del"},
    {vkNumpad0 + 7, u"Num 7"},
    {scCtrl | vkAdd, u"Ctrl+Num +"},
    {vkSubtract, u"Num -"},
    {vkMultiply, u"Num *"},
    {vkDivide, u"Num /"},
    {vkDecimal, u"Num ."},
    {0xBA, u"$BA"},
    {scCtrl | vkControl, u"Ctrl+$11"},
    {vkApps, u"$5D"},
};

TEST(ShortCutText, TableBothWays) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(ShortCutToText(c.shortCut), String(c.text));
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
  }
}

// Reading ignores case, accepts the modifiers in any order, accepts a modifier given twice, and
// accepts a single hex digit after "$".
TEST(ShortCutText, ReadingIgnoresCaseAndModifierOrder) {
  const struct {
    const char16_t* text;
    TShortCut shortCut;
  } cases[] = {
      {u"ctrl+q", scCtrl | 'Q'},
      {u"Shift+Ctrl+A", scCtrl | scShift | 'A'},
      {u"Alt+Shift+Ctrl+f12", scCtrl | scShift | scAlt | 0x7B},
      {u"Ctrl+Ctrl+Q", scCtrl | 'Q'},
      {u"$ba", 0xBA},
      {u"$7", 0x07},
      {u"num 3", vkNumpad0 + 3},
      {u"pgdn", vkNext},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
  }
}

// Spaces around or inside the text, F numbers outside 1..24 or written with a leading zero, "$"
// values outside 1..FF, unknown modifiers and long key names such as "Escape" all give scNone.
TEST(ShortCutText, UnknownTextsGiveZero) {
  const char16_t* texts[] = {
      u"",        u"Ctrl+",    u"Ctrl+Shift+", u"Q+Ctrl",  u"Ctrl Q",   u"Ctrl + Q", u"Ctrl+QQ",
      u"F0",      u"F25",      u"F01",         u"F1x",     u"$",        u"$0",       u"$100",
      u"$G1",     u"Num 10",   u"Num",         u"Hyper+A", u"+",        u"Ctrl++",   u"é",
      u" Q",      u"Q ",       u"Escape",
  };
  for (const char16_t* t : texts) {
    SCOPED_TRACE(ToUtf8(t));
    EXPECT_EQ(TextToShortCut(t), scNone);
  }
}

// Every 16-bit value is tried; the key is the low 13 bits, and only keys 1..255 have text, which
// must read back to the very same value, modifier bits included.
TEST(ShortCutText, EveryValueRoundTripsOrHasNoText) {
  for (int v = 0; v <= 0xFFFF; ++v) {
    TShortCut sc = static_cast<TShortCut>(v);
    String text = ShortCutToText(sc);
    int key = v & 0x1FFF;
    if (key == 0 || key > 0xFF) {
      EXPECT_TRUE(text.empty()) << v;
    } else {
      ASSERT_FALSE(text.empty()) << v;
      EXPECT_EQ(TextToShortCut(text), sc) << ToUtf8(text);
    }
  }
}

TEST(ShortCutValue, BuildingAndSplitting) {
  EXPECT_EQ(ShortCut('Q', ssCtrl), scCtrl | 'Q');
  EXPECT_EQ(ShortCut(vkF1, 0), vkF1);
  EXPECT_EQ(ShortCut(0x74, ssCtrl | ssShift | ssAlt), scCtrl | scShift | scAlt | 0x74);
  // Mouse buttons, double clicks, touch and pen do not count.
  EXPECT_EQ(ShortCut('A', ssLeft | ssRight | ssMiddle | ssDouble | ssTouch | ssPen), 'A');
  // Keys outside 1..255 give no shortcut, whatever the modifiers.
  EXPECT_EQ(ShortCut(300, ssCtrl), scNone);
  EXPECT_EQ(ShortCut(256, 0), scNone);
  EXPECT_EQ(ShortCut(-1, ssShift), scNone);
  EXPECT_EQ(ShortCut(0, ssCtrl), scNone);

  // Key and shift start at values that differ from the results, which shows that ShortCutToKey
  // sets both.
  uint16_t key = 1;
  TShiftState shift = ssPen;
  ShortCutToKey(scCtrl | scShift | 'Q', key, shift);
  EXPECT_EQ(key, 'Q');
  EXPECT_EQ(shift, ssCtrl | ssShift);
  ShortCutToKey(scAlt | 0x1F00 | 0x70, key, shift);  // the key is the low 13 bits
  EXPECT_EQ(key, 0x1F70);
  EXPECT_EQ(shift, ssAlt);
}

}  // namespace
