/*
 * Tests the tab set model through a fake strip subclass that records the model's requests (redraw
 * toggles, invalidations, sizes, position changes, scroll button visibility) instead of drawing a
 * window. The tests cover selection event order, TabIndex bounds, closing with next-focus rules,
 * the closed-tab history and reopening, update brackets, tab IDs, glyph states, strip fitting and
 * option clamping. The fake's SetStripSize stores the size and then recomputes FirstIndex and
 * LastIndex, so every fitted size the model sets updates the visible range at once. No test shares
 * a fake with another.
 */
#include "QdUnits/controls/QdTabSetModel.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/graphics/ColorMath.h"

namespace {

// The strip without a window: records what the model asks of it. A size change runs the
// range update, as the control's resize does.
class TFakeStrip : public TQdTabSetModel {
 public:
  // The owner passed is nullptr. The default handler logs each selection event as the caption plus
  // "+" when selected or "-" when deselected, so tests compare whole sequences such as "A-", "B+".
  TFakeStrip() : TQdTabSetModel(nullptr) {
    OnTabSelected = [this](TComponent*, TQdTab* tab, bool selected) {
      Events.push_back(ToUtf8(tab->Caption()) + (selected ? "+" : "-"));
    };
  }

  // The starting size is 456 by 26, a top strip holding 4 tabs of 100 a line with or without the
  // scroll button's 28-pixel reserve.
  TSize Size{456, 26};
  std::vector<std::string> Events;
  // Holds each SetStripRedraw argument in call order, so the bracket test can see which
  // Begin/EndUpdate calls toggled redraw.
  std::vector<bool> Redraw;
  std::vector<int> InvalidatedTabs;
  int Invalidates = 0;
  int PositionChanges = 0;
  bool ButtonVisible = false;

  // Each caption is the tab count at the moment of adding. On an empty strip, AddTabs(n) therefore
  // names tab i "i", and later tests identify tabs by their original position.
  void AddTabs(int n) {
    for (int i = 0; i < n; ++i) AddTab(FromUtf8(std::to_string(Tabs().Count())));
  }
  // Gives "none" when TabIndex is negative, otherwise the current tab's caption.
  std::string Current() const { return TabIndex() < 0 ? "none" : ToUtf8(Tabs().Items(TabIndex())->Caption()); }
  void InvalidateTab(int AIndex) override { InvalidatedTabs.push_back(AIndex); }

 protected:
  // StripSize reports the stored Size in place of a window's size.
  TSize StripSize() const override { return Size; }
  void SetStripSize(int AWidth, int AHeight) override {
    Size = {AWidth, AHeight};
    UpdateFirstLastIndex();
  }
  void InvalidateStrip() override { ++Invalidates; }
  void SetStripRedraw(bool AOn) override { Redraw.push_back(AOn); }
  void TabPositionChanged() override { ++PositionChanges; }
  void ShowScrollButton(bool AVisible) override { ButtonVisible = AVisible; }
};

using Events = std::vector<std::string>;

// AddTab selects each new tab by default, so adding B first deselects A. Through SetTabIndex, the
// deselect handler already sees the new index and the new tab's Selected flag.
TEST(QdTabSetModel, ATabLeftFiresBeforeTheTabEntered) {
  TFakeStrip s;
  s.AddTab(u"A");
  EXPECT_EQ(s.Events, Events{"A+"});
  s.AddTab(u"B");
  EXPECT_EQ(s.Events, (Events{"A+", "A-", "B+"}));

  // Through the TabIndex setter the new index shows already in the False event.
  s.Events.clear();
  // -2 is a sentinel no TabIndex takes, so it survives only if the false event never runs.
  int indexSeen = -2;
  bool newSelectedSeen = false;
  s.OnTabSelected = [&](TComponent*, TQdTab* tab, bool selected) {
    s.Events.push_back(ToUtf8(tab->Caption()) + (selected ? "+" : "-"));
    if (!selected) {
      indexSeen = s.TabIndex();
      newSelectedSeen = s.Tabs().Items(0)->Selected();
    }
  };
  s.SetTabIndex(0);
  EXPECT_EQ(s.Events, (Events{"B-", "A+"}));
  EXPECT_EQ(indexSeen, 0);
  EXPECT_TRUE(newSelectedSeen);
  // Setting the index that is already current fires no event; the count stays at 2.
  s.SetTabIndex(0);
  EXPECT_EQ(s.Events.size(), 2u);

  // Through Selected the old index shows still.
  s.Events.clear();
  // Through the tab's own SetSelected, the deselect event still sees the old index 0. Afterwards
  // the current tab's glyph is gsActive and the other tab's is gsInactive.
  s.Tabs().Items(1)->SetSelected(true);
  EXPECT_EQ(s.Events, (Events{"A-", "B+"}));
  EXPECT_EQ(indexSeen, 0);
  EXPECT_EQ(s.TabIndex(), 1);
  EXPECT_EQ(s.Tabs().Items(1)->GlyphState(), gsActive);
  EXPECT_EQ(s.Tabs().Items(0)->GlyphState(), gsInactive);

  s.Events.clear();
  // -1 clears the selection: only the deselect event fires, and both index readers report -1.
  s.SetTabIndex(-1);
  EXPECT_EQ(s.Events, Events{"B-"});
  EXPECT_EQ(s.TabIndex(), -1);
  EXPECT_EQ(s.GetSelectedIndex(), -1);
}

// Deselecting the only tab clears TabIndex. With two tabs, deselecting tab 1 directly fires its
// event, but TabIndex keeps 1.
TEST(QdTabSetModel, DeselectingTheOnlyTabClearsTabIndex) {
  TFakeStrip s;
  s.AddTab(u"A");
  s.Tabs().Items(0)->SetSelected(false);
  EXPECT_EQ(s.TabIndex(), -1);
  s.AddTab(u"B");
  s.Events.clear();
  // With two tabs TabIndex keeps the index of a tab deselected directly.
  s.Tabs().Items(1)->SetSelected(false);
  EXPECT_EQ(s.Events, Events{"B-"});
  EXPECT_EQ(s.TabIndex(), 1);
}

TEST(QdTabSetModel, TabIndexOutOfRange) {
  TFakeStrip s;
  // With no tabs, every value here is ignored without an exception. With three tabs, 3, 5 and -2
  // throw EListError carrying kSTabIndexOutOfRange, and neither index nor the event log changes.
  for (int v : {-5, -1, 0, 5}) {
    s.SetTabIndex(v);  // no tabs: stays -1, no exception
    EXPECT_EQ(s.TabIndex(), -1);
  }
  s.AddTabs(3);
  s.SetTabIndex(1);
  s.Events.clear();
  for (int v : {3, 5, -2}) {
    try {
      s.SetTabIndex(v);
      ADD_FAILURE() << v << " was taken";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), kSTabIndexOutOfRange);
    }
    EXPECT_EQ(s.TabIndex(), 1);
    EXPECT_EQ(s.GetSelectedIndex(), 1);
  }
  EXPECT_TRUE(s.Events.empty());
}

// Each case adds tabs "0".."4" left unselected by the OnTabAdding veto and makes the listed tabs
// current in order. It then closes the current tab under the rule OnTabClosing sets, after
// checking that the handler first sees nfLastSelected.
TEST(QdTabSetModel, NextFocusAfterTheCurrentTabCloses) {
  struct Case {
    const char* name;
    std::vector<int> selections;  // tabs made current in this order
    int close;
    TNextFocus focus;
    std::string current;
  } cases[] = {
      {"forward", {2}, 2, nfForward, "3"},
      {"backward", {2}, 2, nfBackward, "1"},
      {"forward from the last", {4}, 4, nfForward, "3"},
      {"backward from the first", {0}, 0, nfBackward, "1"},
      {"last selected", {0, 3, 1}, 1, nfLastSelected, "3"},
      {"last selected, others never", {2}, 2, nfLastSelected, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeStrip s;
    s.OnTabAdding = [](TComponent*, TQdTab*, bool& asSelected) { asSelected = false; };
    s.AddTabs(5);
    for (int i : c.selections) s.SetTabIndex(i);
    s.OnTabClosing = [&c](TComponent*, TQdTab*, TNextFocus& next) {
      EXPECT_EQ(next, nfLastSelected);
      next = c.focus;
    };
    s.Events.clear();
    // CloseTab returns the index of the tab it closed.
    EXPECT_EQ(s.CloseTab(c.close), c.close);
    // No event for the closed tab; one for the tab that became current.
    EXPECT_EQ(s.Events, Events{c.current + "+"});
    EXPECT_EQ(s.Current(), c.current);
    EXPECT_EQ(s.GetSelectedIndex(), s.TabIndex());
  }
}

// Each selection stamps SelectedTime from the injected clock. Even with equal stamps or a clock
// set back, closing tab 2 makes tab 3 current, the tab selected before it, so recency follows
// selection order.
TEST(QdTabSetModel, RecencyIsTheOrderOfSelectionNotTheClock) {
  struct Case {
    const char* name;
    std::vector<double> times;  // clock at the selections of tabs 1, 3, 2
  } cases[] = {
      {"one millisecond", {100, 100, 100}},
      {"clock set back", {100, 50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeStrip s;
    s.OnTabAdding = [](TComponent*, TQdTab*, bool& asSelected) { asSelected = false; };
    s.AddTabs(5);
    size_t next = 0;
    // SetClock replaces the time source; the lambda reads times[next], and next advances after
    // each selection.
    s.SetClock([&] { return c.times[next]; });
    for (int i : {1, 3, 2}) {
      s.SetTabIndex(i);
      EXPECT_EQ(s.Tabs().Items(i)->SelectedTime(), c.times[next]);  // readers keep the time
      ++next;
    }
    // Resetting next keeps any clock read during the close inside the three-entry vector.
    next = 0;
    s.CloseTab(2);
    EXPECT_EQ(s.Current(), "3");
  }
}

// Closing tab 0 before the current tab moves TabIndex from 2 to 1 with no event, since "2" stays
// current. Closing the sole tab fires nothing, leaves no current tab and still adds a history
// record.
TEST(QdTabSetModel, ClosingAnotherTabKeepsTheCurrentOne) {
  TFakeStrip s;
  s.AddTabs(4);
  s.SetTabIndex(2);
  s.Events.clear();
  EXPECT_EQ(s.CloseTab(0), 0);
  EXPECT_TRUE(s.Events.empty());
  EXPECT_EQ(s.TabIndex(), 1);
  EXPECT_EQ(s.Current(), "2");

  TFakeStrip one;
  one.AddTab(u"A");
  one.Events.clear();
  EXPECT_EQ(one.CloseTab(0), 0);
  EXPECT_TRUE(one.Events.empty());
  EXPECT_EQ(one.TabIndex(), -1);
  EXPECT_EQ(one.ClosedTabList().Count(), 1);
}

// The address of this payload is stored as a tab's Data. Tests can then check that the history and
// reopening carry that same pointer, and that dropping a record leaves the object's Value alone.
struct TTracked {
  int Value = 0;
};

// A history record keeps caption, image index, tag, modified flag, index at closing, close time
// and Data. The list runs newest first and is capped at ten here, so an eleventh close drops the
// oldest record, t0.
TEST(QdTabSetModel, TheHistoryKeepsTenNewestFirst) {
  TFakeStrip s;
  double now = 1000;
  s.SetClock([&] { return now; });
  std::vector<TTracked> data(11);
  for (int i = 0; i < 11; ++i) {
    data[i].Value = i;
    TQdTab* tab = s.AddTab(FromUtf8("t" + std::to_string(i)));
    tab->SetData(&data[i]);
  }
  // "stays" keeps one tab alive after all eleven closes of index 0.
  s.AddTab(u"stays");
  // The record is in the history before the tab goes, as the selection event sees it.
  int recordsSeen = -1;
  // Counts the records during the selection change that the close causes. A count of 1 shows the
  // record was added before the tab left.
  s.OnTabSelected = [&](TComponent*, TQdTab*, bool) { recordsSeen = s.ClosedTabList().Count(); };
  TQdTab* first = s.Tabs().Items(0);
  first->SetImageIndex(7);
  first->SetTag(42);
  first->SetModified(true);
  s.SetTabIndex(0);
  now = 2000;
  s.CloseTab(0);
  EXPECT_EQ(recordsSeen, 1);
  const TQdTabInfoItem& r = *s.ClosedTabList().Items(0);
  EXPECT_EQ(r.Caption, u"t0");
  EXPECT_EQ(r.ImageIndex, 7);
  EXPECT_EQ(r.Tag, 42);
  EXPECT_TRUE(r.Modified);
  EXPECT_EQ(r.IndexAtClosing, 0);
  EXPECT_EQ(r.ClosedTime, 2000);
  EXPECT_EQ(r.Data, &data[0]);

  // Nine more closes of index 0 remove t1..t9, pushing t0 to the oldest slot, index 9.
  for (int i = 1; i < 10; ++i) s.CloseTab(0);
  ASSERT_EQ(s.ClosedTabList().Count(), 10);
  EXPECT_EQ(s.ClosedTabList().Items(9)->Caption, u"t0");
  // The eleventh close drops the oldest record; its Data is untouched.
  s.CloseTab(0);
  ASSERT_EQ(s.ClosedTabList().Count(), 10);
  EXPECT_EQ(s.ClosedTabList().Items(0)->Caption, u"t10");
  EXPECT_EQ(s.ClosedTabList().Items(9)->Caption, u"t1");
  EXPECT_EQ(data[0].Value, 0);
  EXPECT_EQ(s.Tabs().Count(), 1);
}

// A limit of 0 or below keeps no records, and a positive limit keeps that many of the newest.
// Every close still succeeds whatever the limit.
TEST(QdTabSetModel, TheHistoryLimit) {
  struct Case {
    int limit;
    int closes;
    int records;
  } cases[] = {{0, 3, 0}, {-1, 3, 0}, {1, 3, 1}, {3, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    TFakeStrip s;
    s.AddTabs(6);
    s.SetClosedTabCount(c.limit);
    for (int i = 0; i < c.closes; ++i) EXPECT_EQ(s.CloseTab(0), 0);
    EXPECT_EQ(s.Tabs().Count(), 6 - c.closes);
    EXPECT_EQ(s.ClosedTabList().Count(), c.records);
  }
  // Lowering the limit trims nothing at once; the next close brings the history down to it.
  TFakeStrip s;
  s.AddTabs(8);
  for (int i = 0; i < 5; ++i) s.CloseTab(0);
  // Five closes recorded "4" newest down to "0". The sixth close adds "5" and trims the list to
  // the new limit of 2, leaving "5", "4".
  s.SetClosedTabCount(2);
  EXPECT_EQ(s.ClosedTabList().Count(), 5);
  s.CloseTab(0);
  ASSERT_EQ(s.ClosedTabList().Count(), 2);
  EXPECT_EQ(s.ClosedTabList().Items(0)->Caption, u"5");
  EXPECT_EQ(s.ClosedTabList().Items(1)->Caption, u"4");
}

// With one line shown at the top and bottom, closing tab 8 changes the selection during the
// removal. The handler checks that FirstIndex and LastIndex form an ordered range inside the tab
// list at that moment, and afterwards the range ends at 7.
TEST(QdTabSetModel, TheRangeStaysOnTabsWhileATabIsRemoved) {
  for (TTabPosition pos : {tpTop, tpBottom}) {
    SCOPED_TRACE(pos);
    TFakeStrip s;
    s.TabOptions().SetTabPosition(pos);
    s.SetTabSteps(1);
    s.AddTabs(9);
    bool checked = false;
    s.OnTabSelected = [&](TComponent*, TQdTab*, bool selected) {
      // The range update waits for the end of the removal's bracket.
      EXPECT_GE(s.FirstIndex(), 0);
      EXPECT_LE(s.LastIndex(), s.Tabs().Count() - 1);
      EXPECT_LE(s.FirstIndex(), s.LastIndex());
      checked = true;
    };
    s.CloseTab(8);
    EXPECT_TRUE(checked);
    EXPECT_EQ(s.LastIndex(), 7);
  }
}

// Twelve tabs and ten closes leave two tabs and a full history. Bad indices make CloseTab return
// -1 and ReOpenTab return nullptr, with tabs and history unchanged. The ReOpenTab index is shifted
// by 8, so 2 becomes 10, just past the last record at 9.
TEST(QdTabSetModel, BadIndicesChangeNothing) {
  TFakeStrip s;
  s.AddTabs(12);
  for (int i = 0; i < 10; ++i) s.CloseTab(0);
  s.SetTabIndex(0);
  s.Events.clear();
  const std::u16string newest = s.ClosedTabList().Items(0)->Caption;
  const std::u16string oldest = s.ClosedTabList().Items(9)->Caption;
  for (int bad : {-1, 2, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(s.CloseTab(bad), -1);
    EXPECT_EQ(s.ReOpenTab(bad < 0 ? bad : bad + 8), nullptr);
    EXPECT_EQ(s.Tabs().Count(), 2);
    EXPECT_EQ(s.ClosedTabList().Count(), 10);
    EXPECT_EQ(s.ClosedTabList().Items(0)->Caption, newest);
    EXPECT_EQ(s.ClosedTabList().Items(9)->Caption, oldest);
  }
  TFakeStrip other;
  TQdTab* stranger = other.AddTab(u"x");
  // RemoveTab returns -1 both for a tab owned by another strip and for nullptr.
  EXPECT_EQ(s.RemoveTab(stranger), -1);
  EXPECT_EQ(s.RemoveTab(nullptr), -1);
  EXPECT_TRUE(s.Events.empty());
  EXPECT_EQ(s.TabIndex(), 0);
}

// Records are built by hand and inserted at the front of the history. An IndexAtClosing past the
// tab count appends the tab; otherwise the tab goes in at that index, pushing the tab there one
// place along.
TEST(QdTabSetModel, ReopeningPutsTheTabBackAtItsPlace) {
  struct Case {
    int indexAtClosing;
    int tabs;
    int position;
  } cases[] = {
      {7, 3, 3},  // beyond the last tab: appended
      {1, 3, 1},
      {2, 3, 2},  // the last index: before the last tab
      {0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indexAtClosing);
    TFakeStrip s;
    s.AddTabs(c.tabs);
    TTracked data;
    auto info = std::make_unique<TQdTabInfoItem>();
    info->Caption = u"back";
    info->ImageIndex = 3;
    info->Tag = 9;
    info->Modified = true;
    info->IndexAtClosing = c.indexAtClosing;
    info->Data = &data;
    s.ClosedTabList().Insert(0, std::move(info));
    auto keep = std::make_unique<TQdTabInfoItem>();
    keep->Caption = u"older";
    s.ClosedTabList().Add(std::move(keep));
    s.Events.clear();
    TQdTab* tab = s.ReOpenTab(0);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Index(), c.position);
    EXPECT_EQ(s.TabIndex(), c.position);
    // The reopened tab becomes current, so the last added tab, number tabs-1, is deselected first.
    EXPECT_EQ(s.Events, (Events{std::to_string(c.tabs - 1) + "-", "back+"}));
    EXPECT_EQ(tab->Caption(), u"back");
    EXPECT_EQ(tab->ImageIndex(), 3);
    EXPECT_EQ(tab->Tag(), 9);
    EXPECT_TRUE(tab->Modified());
    EXPECT_EQ(tab->Data(), &data);
    // The reopened tab's own IndexAtClosing resets to -1, and only its record leaves the history.
    EXPECT_EQ(tab->IndexAtClosing(), -1);
    ASSERT_EQ(s.ClosedTabList().Count(), 1);
    EXPECT_EQ(s.ClosedTabList().Items(0)->Caption, u"older");
  }
}

// With "1" current, closing 1 and then index 2 (by then "3") leaves "0", "2". Reopening newest
// first restores "3" and then "1" at their old indices, giving "0123" with "1" current.
TEST(QdTabSetModel, CloseThenReopenRestoresTheTab) {
  TFakeStrip s;
  s.AddTabs(4);
  s.SetTabIndex(1);
  s.CloseTab(1);
  s.CloseTab(2);  // was "3"
  ASSERT_EQ(s.Tabs().Count(), 2);
  EXPECT_EQ(ToUtf8(s.ReOpenTab(0)->Caption()), "3");
  EXPECT_EQ(ToUtf8(s.ReOpenTab(0)->Caption()), "1");
  std::string order;
  for (int i = 0; i < s.Tabs().Count(); ++i) order += ToUtf8(s.Tabs().Items(i)->Caption());
  EXPECT_EQ(order, "0123");
  EXPECT_EQ(s.Current(), "1");
  // The reopened tab's recency starts afresh: closing it goes back to "3".
  s.CloseTab(1);
  EXPECT_EQ(s.Current(), "3");
}

// OnTabAdding sees asSelected true by default. Vetoing it when adding and when reopening keeps "A"
// current, and the log holds only A's first selection.
TEST(QdTabSetModel, VetoedAddingAndReopeningLeaveTheCurrentTab) {
  TFakeStrip s;
  s.AddTab(u"A");
  s.OnTabAdding = [](TComponent*, TQdTab*, bool& asSelected) {
    EXPECT_TRUE(asSelected);
    asSelected = false;
  };
  // Copying the handler into OnTabReOpening applies the same veto to both paths.
  s.OnTabReOpening = s.OnTabAdding;
  TQdTab* b = s.AddTab(u"B");
  EXPECT_EQ(s.Current(), "A");
  EXPECT_FALSE(b->Selected());
  s.CloseTab(1);
  TQdTab* back = s.ReOpenTab(0);
  EXPECT_EQ(s.Current(), "A");
  EXPECT_FALSE(back->Selected());
  EXPECT_EQ(s.Events, Events{"A+"});
}

// A tab reopened without being selected at or before the current tab moves the current
// tab along: TabIndex keeps naming it.
TEST(QdTabSetModel, AVetoedReopenBeforeTheCurrentTabKeepsTabIndexOnIt) {
  // A, B and C are added with C current. The closed tab is reopened unselected at or before C, so
  // C's index returns from 1 to 2, and TabIndex must follow it.
  struct Case {
    int closed;      // of A, B, C with C current
    int current;     // index of C after the reopen
    const char* order;
  } cases[] = {
      {0, 2, "ABC"},  // reopened before C
      {1, 2, "ABC"},  // reopened at C's index: C moves to 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    TFakeStrip s;
    s.AddTab(u"A");
    s.AddTab(u"B");
    s.AddTab(u"C");
    ASSERT_EQ(s.Current(), "C");
    s.CloseTab(c.closed);
    ASSERT_EQ(s.Current(), "C");
    s.OnTabReOpening = [](TComponent*, TQdTab*, bool& asSelected) { asSelected = false; };
    s.Events.clear();
    s.ReOpenTab(0);
    std::string order;
    for (int i = 0; i < s.Tabs().Count(); ++i) order += ToUtf8(s.Tabs().Items(i)->Caption());
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(s.TabIndex(), c.current);
    EXPECT_EQ(s.GetSelectedIndex(), c.current);
    EXPECT_EQ(s.Current(), "C");
    EXPECT_TRUE(s.Events.empty());
    // The index holds: the next tab is the one after C.
    s.SelectNextTab(true);
    EXPECT_EQ(s.Current(), "A");
  }
}

// A tab reopened after the current tab leaves TabIndex alone.
TEST(QdTabSetModel, AVetoedReopenAfterTheCurrentTabLeavesTabIndex) {
  // Closing C with A current and reopening C unselected appends it after A, so TabIndex stays 0.
  TFakeStrip s;
  s.AddTab(u"A");
  s.AddTab(u"B");
  s.AddTab(u"C");
  s.SetTabIndex(0);
  s.CloseTab(2);
  s.OnTabReOpening = [](TComponent*, TQdTab*, bool& asSelected) { asSelected = false; };
  s.ReOpenTab(0);
  EXPECT_EQ(s.TabIndex(), 0);
  EXPECT_EQ(s.Current(), "A");
}

// Forward from the last tab wraps to 0, and back from 0 wraps to the last. With no selection,
// forward starts at 0 and backward at the last. One tab maps to itself, and an empty strip stays
// at -1.
TEST(QdTabSetModel, SelectNextTabWrapsAround) {
  struct Case {
    int tabs;
    int selected;  // -1: none
    bool forward;
    int result;
  } cases[] = {
      {3, 2, true, 0}, {3, 0, false, 2}, {3, 1, true, 2}, {3, 1, false, 0},
      {3, -1, true, 0}, {3, -1, false, 2}, {1, 0, true, 0}, {1, 0, false, 0},
      {0, -1, true, -1}, {0, -1, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tabs << " tabs, from " << c.selected << (c.forward ? " forward" : " back"));
    TFakeStrip s;
    s.AddTabs(c.tabs);
    // Skipped with no tabs, where -1 already means none.
    if (c.tabs > 0) s.SetTabIndex(c.selected);
    s.SelectNextTab(c.forward);
    EXPECT_EQ(s.TabIndex(), c.result);
    EXPECT_EQ(s.GetSelectedIndex(), c.result);
  }
}

// Only the outermost BeginUpdate turns redraw off, and only its matching EndUpdate turns it back
// on and invalidates once.
TEST(QdTabSetModel, UpdateBracketsNest) {
  TFakeStrip s;
  s.BeginUpdate();
  s.BeginUpdate();
  EXPECT_EQ(s.Redraw, std::vector<bool>{false});
  s.EndUpdate();
  EXPECT_EQ(s.Redraw, std::vector<bool>{false});
  const int before = s.Invalidates;
  s.EndUpdate();
  EXPECT_EQ(s.Redraw, (std::vector<bool>{false, true}));
  EXPECT_EQ(s.Invalidates, before + 1);
  EXPECT_EQ(s.UpdateLock(), 0);
  // An extra EndUpdate keeps the count at 0 and repaints.
  s.EndUpdate();
  EXPECT_EQ(s.UpdateLock(), 0);
  EXPECT_EQ(s.Redraw, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(s.Invalidates, before + 2);
}

// The closed tab's ID is not given to "d", and looking it up returns nullptr. The reopened tab is
// found by its own ID.
TEST(QdTabSetModel, TabsAreFoundByIdsThatAreNeverReused) {
  TFakeStrip s;
  s.AddTabs(3);
  const int id = s.Tabs().Items(2)->ID();
  s.CloseTab(2);
  TQdTab* d = s.AddTab(u"d");
  EXPECT_NE(d->ID(), id);
  EXPECT_EQ(s.Tabs().FindItemID(id), nullptr);
  EXPECT_EQ(s.Tabs().FindItemID(d->ID()), d);
  EXPECT_EQ(s.Tabs().FindItemID(s.ReOpenTab(0)->ID())->Caption(), u"2");
}

// Moving gsHot to tab 1 returns tab 0 to gsInactive. The current tab 2 stays gsActive though set
// to gsDown, and tab 1 ends gsDown.
TEST(QdTabSetModel, GlyphStatesHaveOneHotAndOneDownTab) {
  TFakeStrip s;
  s.AddTabs(3);  // tab 2 current
  s.Tabs().Items(0)->SetGlyphState(gsHot);
  s.Tabs().Items(2)->SetGlyphState(gsDown);
  s.Tabs().Items(1)->SetGlyphState(gsHot);
  s.Tabs().Items(1)->SetGlyphState(gsDown);
  EXPECT_EQ(s.Tabs().Items(0)->GlyphState(), gsInactive);
  EXPECT_EQ(s.Tabs().Items(1)->GlyphState(), gsDown);
  EXPECT_EQ(s.Tabs().Items(2)->GlyphState(), gsActive);
}

// SetCaption invalidates even with an unchanged caption, and SetModified(true) invalidates. An
// unchanged image index and a tag change do not, so tab 1 is invalidated twice.
TEST(QdTabSetModel, CaptionAndLookChangesRepaintTheTab) {
  TFakeStrip s;
  s.AddTabs(3);
  s.InvalidatedTabs.clear();
  TQdTab* t = s.Tabs().Items(1);
  t->SetCaption(t->Caption());  // also when unchanged
  t->SetImageIndex(-1);         // unchanged: nothing
  t->SetModified(true);
  t->SetTag(5);  // stores only
  EXPECT_EQ(s.InvalidatedTabs, (std::vector<int>{1, 1}));
  // The modified colour repaints only modified tabs.
  s.Tabs().Items(2)->SetModified(true);
  s.InvalidatedTabs.clear();
  // Changing the modified colour invalidates each modified tab, 1 and then 2.
  s.TabOptions().SetModifiedFontColor(clBlue);
  EXPECT_EQ(s.InvalidatedTabs, (std::vector<int>{1, 2}));
}

// Nine tabs at 4 a line need three lines, 3 * 24 + 2 = 74 high. Steps of -2 are stored as 2, which
// shows the button, shrinks the strip to 50 and shows tabs 0..7.
TEST(QdTabSetModel, TheStripFitsItsTabsAndScrollsRows) {
  TFakeStrip s;  // 456 wide along the top
  s.AddTabs(9);
  EXPECT_EQ(s.Size, (TSize{456, 74}));
  s.SetTabSteps(-2);
  EXPECT_EQ(s.TabSteps(), 2);
  EXPECT_TRUE(s.ButtonVisible);
  EXPECT_EQ(s.Size, (TSize{456, 50}));
  EXPECT_EQ(s.GetTabCount(), (TTabCoord{4, 3}));
  EXPECT_EQ(s.FirstIndex(), 0);
  EXPECT_EQ(s.LastIndex(), 7);
  s.ScrollDown();
  EXPECT_EQ(s.FirstIndex(), 4);
  EXPECT_EQ(s.LastIndex(), 8);
  const int invalidates = s.Invalidates;
  // Already at the end: nothing moves and no invalidate is requested.
  s.ScrollDown();
  EXPECT_EQ(s.FirstIndex(), 4);
  EXPECT_EQ(s.Invalidates, invalidates);  // nothing moved, nothing repainted
  s.ScrollUp();
  EXPECT_EQ(s.FirstIndex(), 0);
  // A tab added at the top comes into view.
  s.AddTab(u"new");
  EXPECT_EQ(s.FirstIndex(), 4);
  EXPECT_EQ(s.LastIndex(), 9);
  // Point (150, 30) lies in the second shown line, which starts at tab 8, and in column 150 / 100
  // = 1, so it gives tab 9.
  EXPECT_EQ(s.IndexOfTabAt(150, 30), 9);
  s.SetTabSteps(0);
  EXPECT_FALSE(s.ButtonVisible);
  // Steps 0 hide the button and restore the full height, so all ten tabs are in range.
  EXPECT_EQ(s.Size, (TSize{456, 74}));
  EXPECT_EQ(s.FirstIndex(), 0);
  EXPECT_EQ(s.LastIndex(), 9);
}

// Setting the bottom position calls TabPositionChanged once. The last line is drawn first, so the
// top row at (50, 12) holds tab 8. Closing tab 8 empties that line: the range falls back to 0..7,
// the height stays 50, and tabs 4 and 0 take the two rows.
TEST(QdTabSetModel, TheNinthTabClosedAtTheBottomLeavesAValidRange) {
  TFakeStrip s;
  s.TabOptions().SetTabPosition(tpBottom);
  EXPECT_EQ(s.PositionChanges, 1);
  s.SetTabSteps(2);
  s.AddTabs(9);
  EXPECT_EQ(s.Size, (TSize{456, 50}));
  EXPECT_EQ(s.LastIndex(), 8);
  EXPECT_EQ(s.IndexOfTabAt(50, 12), 8);  // the last row is drawn at the top
  s.CloseTab(8);
  EXPECT_EQ(s.FirstIndex(), 0);
  EXPECT_EQ(s.LastIndex(), 7);
  EXPECT_EQ(s.Size, (TSize{456, 50}));
  EXPECT_EQ(s.IndexOfTabAt(50, 12), 4);
  EXPECT_EQ(s.IndexOfTabAt(50, 36), 0);
}

// Tab sizes of 0 or below clamp to 1, so 456 tabs fit a line and one line of 1-pixel tabs needs 1
// + 2 = 3 pixels.
TEST(QdTabSetModel, BadTabSizesAndANarrowStrip) {
  for (int size : {0, -7}) {
    SCOPED_TRACE(size);
    TFakeStrip s;
    s.TabOptions().SetTabWidth(size);
    s.TabOptions().SetTabHeight(size);
    EXPECT_EQ(s.TabOptions().TabWidth(), 1);
    EXPECT_EQ(s.TabOptions().TabHeight(), 1);
    s.AddTabs(3);
    EXPECT_EQ(s.GetTabCount(), (TTabCoord{456, 1}));
    EXPECT_EQ(s.IndexOfTabAt(2, 2), 2);
    EXPECT_EQ(s.Size, (TSize{456, 3}));
  }
  // A 40-wide strip is widened to 100 + 28 = 128, one tab a line. With one line shown, the range
  // sits on the newest tab 2, and ScrollUp steps back to tab 1.
  TFakeStrip narrow;
  narrow.Size = {40, 26};
  narrow.SetTabSteps(1);
  narrow.AddTabs(3);
  EXPECT_EQ(narrow.Size, (TSize{128, 26}));  // one tab plus the scroll button's room
  EXPECT_EQ(narrow.GetTabCount(), (TTabCoord{1, 3}));
  EXPECT_EQ(narrow.FirstIndex(), 2);
  narrow.ScrollUp();
  EXPECT_EQ(narrow.FirstIndex(), 1);
}

// Tabs larger than a screen are of no use and their pictures would not fit a bitmap.
TEST(QdTabSetModel, TabSizesStayWithinWhatAScreenShows) {
  // A 4K screen's width fits; the shape bitmaps stay far below 2^29 pixels.
  EXPECT_GE(kMaxTabSize, 3840);
  EXPECT_LE(kMaxTabSize, 8192);
  // Any size from kMaxTabSize up, INT_MAX included, clamps to kMaxTabSize. At the left edge, tabs
  // taller than the strip stand one a column, so two tabs need 2 * kMaxTabSize + 2 wide.
  for (int size : {kMaxTabSize, kMaxTabSize + 1, 32767, INT_MAX}) {
    SCOPED_TRACE(size);
    TFakeStrip s;
    s.TabOptions().SetTabPosition(tpLeft);
    s.TabOptions().SetTabWidth(size);
    s.TabOptions().SetTabHeight(size);
    EXPECT_EQ(s.TabOptions().TabWidth(), kMaxTabSize);
    EXPECT_EQ(s.TabOptions().TabHeight(), kMaxTabSize);
    s.AddTabs(2);
    EXPECT_EQ(s.Size, (TSize{2 * kMaxTabSize + 2, kMaxTabSize}));
  }
}

// Checks the option defaults. SetTabOptions copies every field, here including a new position,
// without calling TabPositionChanged, invalidating or resizing.
TEST(QdTabSetModel, OptionsDefaultsAssignAndDefaultColors) {
  TTabOptions o;
  EXPECT_EQ(o.TabWidth(), 100);
  EXPECT_EQ(o.TabHeight(), 24);
  EXPECT_EQ(o.TabPosition(), tpTop);
  EXPECT_EQ(o.ModifiedFontColor(), clRed);

  // Assign copies every field and asks nothing of the strip.
  TFakeStrip s;
  o.SetTabPosition(tpRight);
  o.SetTabWidth(130);
  o.SetTabDrawingStyle(tdsGradientTransparent);
  o.SetBarGradientDirection(gdHorizontal);
  o.SetHotEndColor(0x123456);
  o.SetModifiedFontColor(clGreen);
  const TSize size = s.Size;
  s.SetTabOptions(o);
  EXPECT_EQ(s.TabOptions().TabPosition(), tpRight);
  EXPECT_EQ(s.TabOptions().TabWidth(), 130);
  EXPECT_EQ(s.TabOptions().TabDrawingStyle(), tdsGradientTransparent);
  EXPECT_EQ(s.TabOptions().BarGradientDirection(), gdHorizontal);
  EXPECT_EQ(s.TabOptions().HotEndColor(), 0x123456);
  EXPECT_EQ(s.TabOptions().ModifiedFontColor(), clGreen);
  EXPECT_EQ(s.PositionChanges, 0);
  EXPECT_EQ(s.Invalidates, 0);
  EXPECT_EQ(s.Size, size);

  // Each case gives AdjustDefaultColors a theme flag and a major number and checks four resulting
  // colours. The major 5 case derives them from clBtnFace through GetShadowColor and
  // GetHighLightColor, while the modified colour stays red and nothing is invalidated.
  struct Case {
    bool themes;
    int major;
    TColor barStart, border, activeStart, hotEnd;
  } cases[] = {
      {false, 10, 0xB0B0B0, 0x969696, 0xECECEC, 0xC4C4C4},
      {true, 6, 0xD2D2D2, 0xA0A0A0, 0xFAFAFA, 0xDCDCDC},
      {true, 5, GetShadowColor(clBtnFace, -25), GetShadowColor(clBtnFace, -45), GetHighLightColor(clBtnFace, 15),
       GetHighLightColor(clBtnFace, -20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.themes << " " << c.major);
    TFakeStrip t;
    t.TabOptions().AdjustDefaultColors(c.themes, c.major);
    EXPECT_EQ(t.TabOptions().BarStartColor(), c.barStart);
    EXPECT_EQ(t.TabOptions().BorderColor(), c.border);
    EXPECT_EQ(t.TabOptions().ActiveStartColor(), c.activeStart);
    EXPECT_EQ(t.TabOptions().HotEndColor(), c.hotEnd);
    EXPECT_EQ(t.TabOptions().ModifiedFontColor(), clRed);
    EXPECT_EQ(t.Invalidates, 0);
  }
}

}  // namespace
