// The edit boxes' arithmetic: the flat edit's text line, key-combination texts, the
// history list's order and matching, and the drop-down's moves and place.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "QdUnits/controls/QdEditLayout.h"
#include "QdUnits/controls/QdHistoryList.h"
#include "QdUnits/controls/QdHotkeyText.h"
#include "platform/base/ObjectList.h"

namespace {

// ---------------------------------------------------------------------------
// Flat edit layout

struct LineCase {
  int BoxHeight;
  int TextHeight;
  TVerticalAlignment Alignment;
  int Inset;
  int Offset;
};

TEST(QdEditLayoutTest, TheTextLineSitsAtTheTopBottomOrMiddle) {
  const LineCase cases[] = {
      {40, 15, taVerticalCenter, 1, 12},  // 25 / 2 = 12.5 goes to the even 12
      {40, 15, taAlignTop, 1, 1},
      {40, 15, taAlignBottom, 1, 24},
      {40, 13, taVerticalCenter, 1, 14},  // 27 / 2 = 13.5 goes to the even 14
      {40, 14, taVerticalCenter, 0, 13},
      {40, 15, taAlignTop, 0, 0},
      {20, 23, taVerticalCenter, 0, -2},  // a taller font: -1.5 goes to -2
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.BoxHeight << " " << c.TextHeight << " " << c.Alignment);
    TQdEditFrame frame;
    frame.Side = 2;
    frame.Inset = c.Inset;
    const TQdEditLayout layout = QdEditLayout({0, 0, 100, c.BoxHeight}, c.TextHeight, frame, c.Alignment);
    // Together the five rectangles tile the box: Top and Bottom span the full width above and
    // below the line, Left and Right fill the 2-pixel sides beside it, and Client lies between
    // them.
    EXPECT_EQ(layout.Client, (TRect{2, c.Offset, 98, c.Offset + c.TextHeight}));
    EXPECT_EQ(layout.Top, (TRect{0, 0, 100, c.Offset}));
    EXPECT_EQ(layout.Bottom, (TRect{0, c.Offset + c.TextHeight, 100, c.BoxHeight}));
    EXPECT_EQ(layout.Left, (TRect{0, c.Offset, 2, c.Offset + c.TextHeight}));
    EXPECT_EQ(layout.Right, (TRect{98, c.Offset, 100, c.Offset + c.TextHeight}));
  }
}

TEST(QdEditLayoutTest, AStandardBorderMovesTheStripsIntoTheWindow) {
  TQdEditFrame frame;
  // With a standard border of 2 and no Side, the strips come back in window coordinates while
  // Client stays in the coordinates of the proposed rectangle.
  frame.Border = 2;
  // The rectangle proposed after the border came off: 96 x 36 in a 100 x 40 window.
  const TQdEditLayout layout = QdEditLayout({10, 20, 106, 56}, 16, frame, taVerticalCenter);
  // Centring 16 in 36 leaves a 10-pixel gap, so the client runs from 20 + 10 = 30 to 46.
  EXPECT_EQ(layout.Client, (TRect{10, 30, 106, 46}));
  // The same strips shifted by the border: the top strip covers y 2 to 12, and the bottom strip
  // covers 28 (46 - 20 + 2) to 38, both inside the 100-wide window at x 2 to 98.
  EXPECT_EQ(layout.Top, (TRect{2, 2, 98, 12}));
  EXPECT_EQ(layout.Bottom, (TRect{2, 28, 98, 38}));
}

// ---------------------------------------------------------------------------
// Key-combination text

struct KeyCase {
  uint16_t Key;
  TShiftState Shift;
  TQdModifiers Invalid;
  const char16_t* Text;
  bool ModifierOnly;
};

TEST(QdHotkeyTextTest, ModifiersThenTheKeysName) {
  // Modifiers always come out in the order Ctrl, Shift, Alt, whatever the order of the flags, each
  // followed by " + ", and a bit in Invalid drops that modifier. Some keys get short names such as
  // BkSp or PgUp, and three keys give no text at all. A modifier key on its own leaves the
  // trailing separator and sets ModifierOnly; when its only modifier is invalid, the text is
  // empty.
  const KeyCase cases[] = {
      {'A', ssCtrl | ssShift, 0, u"Ctrl + Shift + A", false},
      {'A', ssCtrl | ssShift, QdModifier(qmShift), u"Ctrl + A", false},
      {'A', ssAlt | ssShift | ssCtrl, 0, u"Ctrl + Shift + Alt + A", false},
      {'A', ssAlt, QdModifier(qmExt), u"Alt + A", false},
      {'A', 0, 0, u"A", false},
      {0x11, ssCtrl, 0, u"Ctrl + ", true},
      {0x10, ssCtrl | ssShift, 0, u"Ctrl + Shift + ", true},
      {0x12, ssAlt, QdModifier(qmAlt), u"", true},
      {0x08, 0, 0, u"BkSp", false},
      {0x21, ssCtrl, 0, u"Ctrl + PgUp", false},
      {0x22, 0, 0, u"PgDn", false},
      {0x2D, ssShift, 0, u"Shift + Ins", false},
      {0x2E, 0, 0, u"Del", false},
      {0x5B, ssCtrl, 0, u"", false},
      {0x5C, 0, 0, u"", false},
      {0x5D, ssShift, 0, u"", false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const TQdKeyText text = QdKeyCombinationText(c.Key, c.Shift, c.Invalid, u"A");
    EXPECT_EQ(text.Text, String(c.Text));
    EXPECT_EQ(text.ModifierOnly, c.ModifierOnly);
  }
}

// A modifier name counts only when the separator follows it, so a bare key name yields no
// modifiers.
TEST(QdHotkeyTextTest, TheModifiersReadBackFromTheText) {
  EXPECT_EQ(QdShiftStateFromKeyText(u"Ctrl + Shift + A"), ssCtrl | ssShift);
  EXPECT_EQ(QdShiftStateFromKeyText(u"Alt + F4"), ssAlt);
  EXPECT_EQ(QdShiftStateFromKeyText(u"Tab"), 0);
  // "Shift" without the separator names a key, not the modifier.
  EXPECT_EQ(QdShiftStateFromKeyText(u"Shift"), 0);
}

// ---------------------------------------------------------------------------
// History list

// Letters before case, as a user locale orders them: "abc" < "Abd" < "abe".
int TestCompare(StringView a, StringView b, bool caseSensitive) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  // The comparison runs in three passes: letters ignoring case over the common length, then
  // length, then, only when case matters, the first case difference, with lower case first. For
  // "abc" against "ABC" the first two passes tie, then 'a' > 'A' returns -1, so "abc" sorts first.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (lower(a[i]) != lower(b[i])) return lower(a[i]) < lower(b[i]) ? -1 : 1;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Without case sensitivity, texts that differ only in case compare equal; this is what folds
  // "ABC" into "abc" in the history list.
  if (!caseSensitive) return 0;
  for (size_t i = 0; i < n; ++i)  // then lower before upper
    if (a[i] != b[i]) return a[i] > b[i] ? -1 : 1;
  return 0;
}

// Raises ASCII letters in place; it is passed to QdRefineHistory as the case-folding step for
// matching.
void Upper(String& s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
}

// Add keeps the list sorted by the comparer and skips a text equal to one already present,
// returning the existing index. The second "abc" is dropped, but "ABC" stays because case matters
// here. Adding "Abd" again returns its index 2 without growing the list.
TEST(QdHistoryListTest, KeepsEachTextOnceInSortOrder) {
  TQdHistoryList list(TestCompare);
  list.SetCaseSensitive(true);
  for (const char16_t* s : {u"xbz", u"Abd", u"abc", u"abc", u"ABC"}) list.Add(s);
  EXPECT_EQ(list.Items(), (std::vector<String>{u"abc", u"ABC", u"Abd", u"xbz"}));
  EXPECT_EQ(list.Add(u"Abd"), 2);
  EXPECT_EQ(list.Count(), 4);

  // A list left without SetCaseSensitive ignores case: "ABC" folds into "abc", and "aBc" is found
  // at 0.
  TQdHistoryList caseless(TestCompare);
  caseless.Add(u"abc");
  caseless.Add(u"ABC");
  EXPECT_EQ(caseless.Items(), std::vector<String>{u"abc"});
  EXPECT_EQ(caseless.IndexOf(u"aBc"), 0);
  EXPECT_EQ(caseless.IndexOf(u"abd"), -1);
  caseless.Delete(0);
  EXPECT_EQ(caseless.Count(), 0);
  // Deleting past the end throws EListError rather than being ignored.
  EXPECT_THROW(caseless.Delete(0), EListError);
}

// A one-character filter keeps entries that start with it, ignoring case; a longer filter keeps
// entries that contain it anywhere, so "ab" also finds "XAB". An empty filter, or one that no
// entry contains, leaves the result empty. The result is refilled on each call, not appended to.
TEST(QdHistoryListTest, OneCharacterMatchesTheStartLongerTextsAnywhere) {
  const std::vector<String> entries{u"abc", u"Abd", u"bar", u"xbz", u"XAB", u""};
  std::vector<String> result;
  QdRefineHistory(entries, u"a", Upper, result);
  EXPECT_EQ(result, (std::vector<String>{u"abc", u"Abd"}));
  QdRefineHistory(entries, u"ab", Upper, result);
  EXPECT_EQ(result, (std::vector<String>{u"abc", u"Abd", u"XAB"}));
  QdRefineHistory(entries, u"xb", Upper, result);
  EXPECT_EQ(result, std::vector<String>{u"xbz"});
  QdRefineHistory(entries, u"abcd", Upper, result);
  EXPECT_TRUE(result.empty());
  QdRefineHistory(entries, u"", Upper, result);
  EXPECT_TRUE(result.empty());
}

// ---------------------------------------------------------------------------
// Drop-down moves

struct MoveCase {
  TQdListKey Key;
  int Selected;
  bool Released;
  int Row;
  bool ReleasedAfter;
};

// Up and Down step one row. Past either end they wrap only when released marks a fresh press, and
// stay put when the key is held. With nothing selected (-1), Down goes to 0, and Up goes to the
// last row only on a fresh press. The page keys move by 9 (page minus one) and stop at 0 or 24. Up
// and Down clear released, while the page, Home and End cases leave it as it was.
TEST(QdHistoryMoveTest, KeysMoveTheSelectionAndWrapOnlyOnAFreshPress) {
  // 25 rows, 10 to a page.
  const MoveCase cases[] = {
      {TQdListKey::Down, -1, true, 0, false},
      {TQdListKey::Down, 5, false, 6, false},
      {TQdListKey::Down, 24, false, 24, false},  // held at the last row: stays
      {TQdListKey::Down, 24, true, 0, false},    // a new press wraps
      {TQdListKey::Up, 5, true, 4, false},
      {TQdListKey::Up, 0, false, 0, false},
      {TQdListKey::Up, 0, true, 24, false},
      {TQdListKey::Up, -1, true, 24, false},
      {TQdListKey::Up, -1, false, -1, false},
      {TQdListKey::PageUp, 15, true, 6, true},
      {TQdListKey::PageUp, 3, true, 0, true},
      {TQdListKey::PageUp, -1, true, 24, true},
      {TQdListKey::PageDown, 15, false, 24, false},
      {TQdListKey::PageDown, 5, false, 14, false},
      {TQdListKey::PageDown, -1, false, 0, false},
      {TQdListKey::Home, 12, true, 0, true},
      {TQdListKey::End, -1, true, 24, true},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Key) << " from " << c.Selected);
    bool released = c.Released;
    EXPECT_EQ(QdListKeyMove(c.Key, c.Selected, 25, 10, released), c.Row);
    EXPECT_EQ(released, c.ReleasedAfter);
  }
}

// The first argument true raises the top row by one and false lowers it. With 25 rows and 10 to a
// page the last top row is 15, so raising from 15 wraps to 0 and lowering from 0 wraps to 15.
TEST(QdHistoryMoveTest, TheWheelScrollsRoundThePages) {
  EXPECT_EQ(QdListWheelTopRow(true, 0, 25, 10), 1);
  EXPECT_EQ(QdListWheelTopRow(true, 14, 25, 10), 15);
  EXPECT_EQ(QdListWheelTopRow(true, 15, 25, 10), 0);
  EXPECT_EQ(QdListWheelTopRow(false, 15, 25, 10), 14);
  EXPECT_EQ(QdListWheelTopRow(false, 0, 25, 10), 15);
  // Fewer rows than a page: nothing to scroll.
  EXPECT_EQ(QdListWheelTopRow(true, 0, 4, 10), 0);
  EXPECT_EQ(QdListWheelTopRow(false, 0, 4, 10), 0);
}

TEST(QdHistoryMoveTest, TheListIsAtMostItemCountRowsAndGoesAboveNearTheBottom) {
  // Rows are capped at the page of 10, and 2 pixels are added: 10 x 18 + 2 = 182 and 3 x 18 + 2 =
  // 56. With no rows the height is 0 and nothing is added.
  EXPECT_EQ(QdHistoryListHeight(18, 25, 10), 182);
  EXPECT_EQ(QdHistoryListHeight(18, 3, 10), 56);
  EXPECT_EQ(QdHistoryListHeight(18, 0, 10), 0);
  // Below the edit while the list ends above the work area's bottom.
  EXPECT_EQ(QdHistoryListTop(500, 23, 182, 683), 500);
  EXPECT_EQ(QdHistoryListTop(500, 23, 182, 682), 500 - 23 - 182);
}

}  // namespace
