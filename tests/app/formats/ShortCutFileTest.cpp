/*
 * Tests the shortcut entry text "key,modifiers". The entry is split on commas with quote handling,
 * the modifier set is converted to and from "Name+" tokens, and the pair becomes a TShortCut and
 * back.
 */
#include <gtest/gtest.h>

#include "app/formats/ShortCutFile.h"

// Splits on every comma and keeps spaces. Empty text gives no items, but "," gives two empty ones.
// A quoted field may hold commas, a doubled quote gives one quote, text after a closing quote up
// to the comma is dropped, and an unclosed quote runs to the end.
TEST(ShortCutFile, StrictCommaSplit) {
  struct Case {
    const char16_t* Text;
    std::vector<String> Items;
  } cases[] = {
      {u"", {}},
      {u"81,Ctrl+", {u"81", u"Ctrl+"}},
      {u"0,", {u"0", u""}},
      {u"81", {u"81"}},
      {u" 81 , Ctrl+ ", {u" 81 ", u" Ctrl+ "}},
      {u",", {u"", u""}},
      {u"1,,2", {u"1", u"", u"2"}},
      {u"\"8,1\",Shift+", {u"8,1", u"Shift+"}},
      {u"\"a\"\"b\"tail,x", {u"a\"b", u"x"}},
      {u"\"open", {u"open"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitShortCutEntry(c.Text), c.Items) << ToUtf8(c.Text);
}

TEST(ShortCutFile, ShiftStateTokens) {
  EXPECT_EQ(ShiftStateToText(0), u"");
  // Tokens are written in a fixed order, Ctrl before Shift and Alt, whatever the set's order.
  EXPECT_EQ(ShiftStateToText(ssShift | ssCtrl), u"Ctrl+Shift+");
  EXPECT_EQ(ShiftStateToText(ssAlt | ssShift | ssCtrl | ssLeft | ssPen),
            u"Ctrl+Shift+Alt+Left+Pen+");
  EXPECT_EQ(TextToShiftState(u"Shift+Ctrl+"), ssShift | ssCtrl);
  // Reading looks for each token anywhere in the text, so surrounding junk is ignored and a
  // repeated token counts once.
  EXPECT_EQ(TextToShiftState(u"xxAlt+yyAlt+"), ssAlt);
  EXPECT_EQ(TextToShiftState(u"ctrl+"), 0);  // case-sensitive
  EXPECT_EQ(TextToShiftState(u"Double+Touch+Middle+Right+"), ssDouble | ssTouch | ssMiddle | ssRight);
}

TEST(ShortCutFile, EntriesGiveShortCuts) {
  // Q has key code 81, so "81,Ctrl+" and ctrlQ stand for the same shortcut.
  const TShortCut ctrlQ = scCtrl | 81;
  struct Case {
    const char16_t* Text;
    std::optional<TShortCut> Result;
  } cases[] = {
      {u"81,Ctrl+", ctrlQ},
      {u"81,Shift+Ctrl+", static_cast<TShortCut>(scCtrl | scShift | 81)},
      {u"112,", 112},
      {u"116,Ctrl+Shift+", static_cast<TShortCut>(scCtrl | scShift | 116)},
      {u"$51,Alt+Left+", static_cast<TShortCut>(scAlt | 0x51)},
      {u"300,Ctrl+", scNone},
      {u"-1,Ctrl+", scNone},
      {u"0,", scNone},
      {u"0,Ctrl+", scNone},
      {u"81", 81},  // no comma: no modifiers
      {u" 81,Ctrl+", ctrlQ},
      {u"", std::nullopt},
      {u"Q,Ctrl+", std::nullopt},
      {u"81 ,Ctrl+", std::nullopt},
      {u",Ctrl+", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortCutFromEntry(c.Text), c.Result) << ToUtf8(c.Text);
}

TEST(ShortCutFile, EntriesAreWrittenKeyCommaModifiers) {
  EXPECT_EQ(ShortCutToEntry(scCtrl | 81), u"81,Ctrl+");
  EXPECT_EQ(ShortCutToEntry(112), u"112,");
  EXPECT_EQ(ShortCutToEntry(scNone), u"0,");
  EXPECT_EQ(ShortCutToEntry(scShift | scCtrl | scAlt | 116), u"116,Ctrl+Shift+Alt+");
  // Writing and then reading gives back the same shortcut, including 0.
  for (TShortCut s : {TShortCut(scCtrl | 81), TShortCut(scShift | 0x70), TShortCut(0), TShortCut(scAlt | 255)})
    EXPECT_EQ(ShortCutFromEntry(ShortCutToEntry(s)), s);
}
