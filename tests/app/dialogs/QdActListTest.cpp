/*
 * Tests that TQdActList builds one row per action of a TActionList, in list order. Each row copies
 * the action's name, tag and keys, strips accelerator marks from the caption, and takes its
 * category from the category list indexed by the tag. The tests also cover name lookup that
 * ignores case, shortcut lookup over primary and secondary keys, and bounds-checked item access. A
 * last test compares the widest category width against a text width measured directly through GDI.
 * AddActions builds every action list, and each test loads its own TQdActList.
 */
#include "app/dialogs/QdActList.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/Bitmap.h"

namespace {

// One action to add: Key is the primary shortcut and More its secondary shortcuts, which may be
// empty.
struct TActionDef {
  const char16_t* Name;
  const char16_t* Caption;
  int Tag;
  TShortCut Key;
  TShortCutList More;
};

// Adds the actions in the order given, so row i of a loaded list matches defs[i]; the secondary
// list is assigned, replacing whatever the new action held.
void AddActions(TActionList& actions, std::initializer_list<TActionDef> defs) {
  for (const TActionDef& def : defs) {
    TAction& action = actions.Add(def.Name);
    action.SetCaption(def.Caption);
    action.SetTag(def.Tag);
    action.SetShortCut(def.Key);
    action.SecondaryShortCuts() = def.More;
  }
}

// Nine categories indexed by tag from 0 to 8, so tag 3 names Tab and tag 8 names Popup; the tests
// use -1 and 9 to fall outside the range.
const std::vector<String> kCategories = {u"File", u"Edit", u"View", u"Tab", u"Image",
                                         u"Tool", u"Window", u"Help", u"Popup"};

TEST(QdActListTest, RowsFollowTheActionsInListOrder) {
  TActionList actions;
  const TShortCut ctrlQ = ShortCut('Q', ssCtrl);
  // Covers an accelerator mark at the end of a caption, one in the middle and none, and tags both
  // inside and outside the category range.
  AddActions(actions, {
                          {u"ActFileQuitAll", u"Quit all(&A)", 0, ctrlQ, {}},
                          {u"ActFileOpenPriorFile", u"Prior(&U)", 0, scNone, {ShortCut(vkUp, 0)}},
                          {u"ActTabOpenNewTab", u"New (&N) tab", 3, ShortCut('T', ssCtrl | ssShift), {}},
                          {u"ActPopOpenFileInNewTab", u"In a new tab", 8, scNone, {}},
                          {u"ActImageZoom", u"Zoom(&Z)", -1, scNone, {}},
                          {u"ActStrange", u"Strange", 9, scNone, {}},
                      });
  TQdActList list;
  list.LoadFromActionList(actions, kCategories);
  ASSERT_EQ(6, list.Count());

  // Captions lose the (&X) mark, and "New (&N) tab" keeps the spaces on both sides of it, giving
  // two. Tags -1 and 9 lie outside kCategories, so their category is empty. A primary key of
  // scNone gives empty text even when the action has secondary keys.
  const struct {
    const char16_t* Name;
    const char16_t* Caption;
    const char16_t* Category;
    int Tag;
    const char16_t* KeyText;
  } expected[] = {
      {u"ActFileQuitAll", u"Quit all", u"File", 0, u"Ctrl+Q"},
      {u"ActFileOpenPriorFile", u"Prior", u"File", 0, u""},
      {u"ActTabOpenNewTab", u"New  tab", u"Tab", 3, u"Ctrl+Shift+T"},
      {u"ActPopOpenFileInNewTab", u"In a new tab", u"Popup", 8, u""},
      {u"ActImageZoom", u"Zoom", u"", -1, u""},
      {u"ActStrange", u"Strange", u"", 9, u""},
  };
  for (int i = 0; i < list.Count(); ++i) {
    const TQdActItem& item = list.GetItem(i);
    SCOPED_TRACE(ToUtf8(item.Name));
    EXPECT_EQ(expected[i].Name, item.Name);
    EXPECT_EQ(expected[i].Caption, item.Caption);
    EXPECT_EQ(expected[i].Category, item.Category);
    EXPECT_EQ(expected[i].Tag, item.Tag);
    // Keys are checked against the source actions, since the table holds only their text.
    EXPECT_EQ(actions.Items(i).ShortCut(), item.ShortCut);
    EXPECT_EQ(expected[i].KeyText, item.ShortCutText);
    EXPECT_EQ(actions.Items(i).SecondaryShortCuts(), item.SecondaryShortCuts);
  }

  // The rows are copies: the actions changing later leave them alone, and loading again
  // starts afresh.
  actions.Items(1).SecondaryShortCuts().clear();
  EXPECT_EQ(TShortCutList{ShortCut(vkUp, 0)}, list.GetItem(1).SecondaryShortCuts);
  TActionList fewer;
  AddActions(fewer, {{u"ActHelpShowHelp", u"Help", 7, ShortCut(vkF1, 0), {}}});
  // Reloading with one action drops the six earlier rows; tag 7 gives Help, and F1 with no
  // modifier gives the text F1.
  list.LoadFromActionList(fewer, kCategories);
  ASSERT_EQ(1, list.Count());
  EXPECT_EQ(u"Help", list.GetItem(0).Category);
  EXPECT_EQ(u"F1", list.GetItem(0).ShortCutText);
}

// A default item has no key, tag 0 and no secondary keys; SetShortCut rewrites ShortCutText on
// each call, and setting scNone empties it.
TEST(QdActListTest, SetShortCutKeepsTheTextInStep) {
  TQdActItem item;
  EXPECT_EQ(scNone, item.ShortCut);
  EXPECT_EQ(0, item.Tag);
  EXPECT_TRUE(item.SecondaryShortCuts.empty());
  item.SetShortCut(ShortCut(vkF1, ssAlt));
  EXPECT_EQ(u"Alt+F1", item.ShortCutText);
  item.SetShortCut(scNone);
  EXPECT_EQ(u"", item.ShortCutText);
}

TEST(QdActListTest, IndexOfShortCutFindsPrimaryAndSecondaryKeysFirstRowFirst) {
  TActionList actions;
  const TShortCut up = ShortCut(vkUp, 0);
  const TShortCut down = ShortCut(vkDown, 0);
  const TShortCut ctrlO = ShortCut('O', ssCtrl);
  // Rows 1 and 4 share the up key as a secondary, rows 3 and 4 share Ctrl+O as the primary, and
  // row 0 has no key at all, so the cases show that the first matching row wins.
  AddActions(actions, {
                          {u"ActNone", u"None", 0, scNone, {}},
                          {u"ActPrior", u"Prior", 0, ShortCut(vkPrior, ssCtrl), {up}},
                          {u"ActNext", u"Next", 0, scNone, {ShortCut('N', ssAlt), down}},
                          {u"ActOpen", u"Open", 0, ctrlO, {}},
                          {u"ActOpenToo", u"Open too", 0, ctrlO, {up}},
                      });
  TQdActList list;
  list.LoadFromActionList(actions, kCategories);
  const struct {
    TShortCut Key;
    int Row;
  } cases[] = {
      {up, 1},                       // secondary, before a later row's secondary
      {ShortCut(vkPrior, ssCtrl), 1},  // primary
      {down, 2},                     // second of two secondaries
      {ctrlO, 3},                    // the first of two rows with the key
      {ShortCut('O', ssCtrl | ssShift), -1},
      {ShortCut(vkUp, ssShift), -1},
      {scNone, -1},  // rows without a key do not own "no key"
  };
  // The key's text is printed on failure to name the failing case.
  for (const auto& c : cases) EXPECT_EQ(c.Row, list.IndexOfShortCut(c.Key)) << ToUtf8(ShortCutToText(c.Key));
}

TEST(QdActListTest, NamesAreFoundWithoutRegardToCase) {
  TActionList actions;
  AddActions(actions, {{u"ActFileOpenFile", u"Open", 0, scNone, {}}, {u"ActFileQuit", u"Quit", 0, scNone, {}}});
  TQdActList list;
  list.LoadFromActionList(actions, kCategories);
  // Matching ignores case but not length: a longer name, a prefix and the empty string all give
  // -1, and IndexOfActionByName keeps the same rule on the action list itself.
  EXPECT_EQ(1, list.IndexOfName(u"actfilequit"));
  EXPECT_EQ(0, list.IndexOfName(u"ACTFILEOPENFILE"));
  EXPECT_EQ(-1, list.IndexOfName(u"ActFileQuitAll"));
  EXPECT_EQ(-1, list.IndexOfName(u""));
  EXPECT_EQ(1, IndexOfActionByName(actions, u"ACTFILEQUIT"));
  EXPECT_EQ(-1, IndexOfActionByName(actions, u"ActFile"));
}

TEST(QdActListTest, GetItemIsBoundsChecked) {
  TQdActList list;
  // An empty list throws for index 0, and a one-row list throws both past its end and for -1.
  EXPECT_THROW(list.GetItem(0), EListError);
  TActionList actions;
  AddActions(actions, {{u"ActA", u"A", 0, scNone, {}}});
  list.LoadFromActionList(actions, kCategories);
  EXPECT_NO_THROW(list.GetItem(0));
  EXPECT_THROW(list.GetItem(1), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);
}

TEST(QdActListTest, MaxCategoryWidthIsTheWidestCategoryInTheCanvasFont) {
  TBitmap bitmap(10, 10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font().SetName(u"Tahoma");
  canvas.Font().SetHeight(-13);
  TQdActList list;
  EXPECT_EQ(0, list.GetMaxCategoryWidth(canvas));

  const std::vector<String> categories = {u"i", u"WWWWWW", u"mm"};
  TActionList actions;
  // Tags 0, 2 and 1 give the categories i, mm and WWWWWW, so each category appears once.
  AddActions(actions, {{u"A", u"", 0, scNone, {}}, {u"B", u"", 2, scNone, {}}, {u"C", u"", 1, scNone, {}}});
  list.LoadFromActionList(actions, categories);
  // Measured apart from the canvas, in the same font.
  HDC dc = CreateCompatibleDC(nullptr);
  // The expected width comes from a separate memory DC and a font built with the same height and
  // face, without going through TCanvas.
  LOGFONTW logFont{};
  logFont.lfHeight = -13;
  wcscpy(logFont.lfFaceName, L"Tahoma");
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ old = SelectObject(dc, font);
  int widest = 0;
  for (const String& text : categories) {
    SIZE size{};
    GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  // The old font is put back before the new one is deleted, because a font cannot be deleted while
  // it is selected into a DC.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // Stops the test from passing when both measurements come out as zero.
  ASSERT_GT(widest, 0);
  EXPECT_EQ(widest, list.GetMaxCategoryWidth(canvas));
}

}  // namespace
