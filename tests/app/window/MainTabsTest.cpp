/*
 * Tests the main window's tab strip and its file lists: closing and opening tabs, clearing and
 * merging lists, reopening closed tabs, moving between files and tabs, the Tab menu states,
 * reloading and deleting, and list ids while a background worker reads a list. MainTabsTest builds
 * on MainFormTest. Once per suite it writes twelve small files into a folder of its own, and it
 * offers helpers that read the strip, the closed-tab records and the list manager. TListWalker
 * stands in for a worker thread that keeps reading one list. TProbeList counts each clear or
 * destruction that happens while that walker's Running flag is set. Together they check that the
 * window stops the worker before it changes or frees a list the worker reads.
 */
#include "tests/app/window/MainFormFixture.h"

#include <atomic>
#include <set>

#include "QdUnits/controls/QdGrid.h"
#include "platform/base/Format.h"
#include "platform/ui/Thread.h"

namespace {

// What a stand-in list worker saw; the probe lists read it when they are changed or freed.
struct TWalkState {
  // Set by the walker when its loop starts and cleared after the loop ends, so a probe that sees
  // it true knows a walker is still inside its reads.
  std::atomic<bool> Running{false};
  // Counts finished passes over the list; Walk waits until this is above zero, so the thread has
  // read the list at least once before a command runs.
  std::atomic<int> Rounds{0};
  // Set when a pass finds a count other than the first one or a negative byte total.
  std::atomic<bool> SawChange{false};
  // Set by the walker's destructor only after WaitFor returns, so true means the thread has
  // finished and its object is gone.
  std::atomic<bool> Freed{false};
  // Called before each case, because one TWalkState in the fixture serves every walker of a test.
  void Reset() {
    Running = false;
    Rounds = 0;
    SawChange = false;
    Freed = false;
  }
};

// Walks one list over and over, as the thumbnail worker does, until it is told to stop.
class TListWalker : public TThread {
 public:
  // The thread starts inside the constructor, so form, list and state must outlive this walker;
  // the list is read from the thread with no lock taken here.
  TListWalker(const TMainForm& form, const TQdFileList& list, TWalkState& state)
      : FForm(form), FList(list), FState(state) {
    Start();
  }
  // Terminate then WaitFor makes Execute return, and Running drop to false, before Freed is set.
  ~TListWalker() override {
    Terminate();
    WaitFor();
    FState.Freed = true;
  }

 protected:
  // Each pass re-reads the count and every item's size, so a list emptied or freed under the
  // walker shows up as a changed count or a bad total. Passes stop when the thread is terminated
  // or when the form's StopFlag is set.
  void Execute() override {
    FState.Running = true;
    // The count at the walker's start is the baseline that later passes are compared with.
    const int first = FList.Count();
    while (!Terminated() && !FForm.StopFlag()) {
      const int count = FList.Count();
      if (count != first) FState.SawChange = true;
      int64_t bytes = 0;
      for (int i = 0; i < count; ++i) bytes += FList.Items(i)->FFileSize;
      if (bytes < 0) FState.SawChange = true;
      ++FState.Rounds;
      // A short pause between passes keeps the thread from spinning while the UI thread does its
      // work.
      SleepUnlessTerminated(1);
    }
    // Cleared only here, after the last pass, so any clear or free before the worker stops counts
    // as a violation.
    FState.Running = false;
  }

 private:
  const TMainForm& FForm;
  const TQdFileList& FList;
  TWalkState& FState;
};

// A list that counts being emptied or freed while a walker runs.
class TProbeList : public TQdFileList {
 public:
  // The references point at the fixture's fields, so the test reads the counts after the probe
  // itself has been freed.
  TProbeList(const TWalkState& walk, int& violations, bool& freed)
      : FWalk(walk), FViolations(violations), FFreed(freed) {}
  // Checks before noting the free, so a list destroyed while the walker runs is counted even
  // though FFreed then becomes true.
  ~TProbeList() override {
    Check();
    FFreed = true;
  }
  // The check comes before the base Clear empties the items.
  void Clear() override {
    Check();
    TQdFileList::Clear();
  }

 private:
  // Counts one violation per clear or destruction that happens while a walker is inside its loop.
  void Check() {
    if (FWalk.Running) ++FViolations;
  }
  const TWalkState& FWalk;
  int& FViolations;
  bool& FFreed;
};

}  // namespace

class MainTabsTest : public MainFormTest {
 protected:
  // Runs once per suite, so the twelve files are shared by all tests and never rewritten between
  // them.
  static void SetUpTestSuite() {
    MainFormTest::SetUpTestSuite();
    fs::create_directories(Own());
    // Opening the files in binary mode keeps the CRLF exactly as written; for i = 3 the file
    // f03.txt holds "file 3\r\n".
    for (int i = 1; i <= 12; ++i) std::ofstream(Own() / Name(i), std::ios::binary) << "file " << i << "\r\n";
  }

  // The window is closed, and its settings file removed, before the base teardown runs.
  void TearDown() override {
    CloseWindow();
    MainFormTest::TearDown();
  }
  // Every window of the suite starts from the default settings: the tests change some
  // (files in tabs of their own, the list panel) that the window saves when it closes.
  void CloseWindow() {
    // The window writes its settings while it closes, so the file is removed only after the close;
    // the error_code overload keeps a missing file from throwing.
    MainFormTest::CloseWindow();
    std::error_code ignored;
    fs::remove(SDir / "KolaPeek2.ini", ignored);
  }

  static fs::path Own() { return SDir / "MainTabsTest"; }
  // Zero-pads numbers below 10 so that the names sort in number order: 7 gives f07.txt and 12
  // gives f12.txt.
  static std::string Name(int n) { return (n < 10 ? "f0" : "f") + std::to_string(n) + ".txt"; }
  // fNN.txt of the suite's own folder.
  static String F(int n) { return PathText(Own() / Name(n)); }
  // Both ends are included: Fs(3, 6) gives the four paths f03 to f06.
  static std::vector<String> Fs(int from, int to) {
    std::vector<String> result;
    for (int i = from; i <= to; ++i) result.push_back(F(i));
    return result;
  }

  // The tab strip of the main form.
  TQdTabSet& Strip() { return *FForm->TabSet201; }
  int TabCount() { return Strip().Tabs().Count(); }
  TQdFileList& ListOf(int tab) { return *FForm->GetFileList(tab); }
  TQdFileList& Current() { return *FForm->CurrentFileList(); }
  // Counts the closed-tab records kept by the strip.
  int Records() { return Strip().ClosedTabList().Count(); }
  // Counts every list the manager holds, whether it belongs to an open tab or to a record.
  int Lists() { return FForm->FileListManager().Count(); }
  // The list, known by its address and id while it lived, is still the manager's. The id
  // too: a list made later may take the freed one's address.
  bool Held(const TQdFileList* list, int id) {
    // Both the address and the id must match; checking the address alone would wrongly report a
    // freed list as held.
    TQdFileListManager& manager = FForm->FileListManager();
    for (int i = 0; i < manager.Count(); ++i)
      if (manager.Items(i) == list && manager.Items(i)->FListId == id) return true;
    return false;
  }
  static std::vector<String> Names(const TQdFileList& list) {
    std::vector<String> result;
    for (int i = 0; i < list.Count(); ++i) result.push_back(list.Items(i)->FFileName);
    return result;
  }
  // Reads the item at FItemIndex, so the current list must hold a file and have a valid index.
  String CurrentName() { return Current().Items(Current().FItemIndex)->FFileName; }
  std::vector<String> RecordCaptions() {
    std::vector<String> result;
    for (int i = 0; i < Records(); ++i) result.push_back(Strip().ClosedTabList().Items(i)->Caption);
    return result;
  }
  std::vector<String> TabCaptions() {
    std::vector<String> result;
    for (int i = 0; i < TabCount(); ++i) result.push_back(Strip().Tabs().Items(i)->Caption());
    return result;
  }
  // A new tab holding these files, current.
  void AddTabWith(const std::vector<String>& files) {
    // The new tab is current, so OpenFiles fills it and not the previous tab.
    FForm->ActTabOpenNewTabExecute();
    FForm->OpenFiles(files);
  }
  // Looks up the form's action by name and executes it as the menu would.
  void Run(const char16_t* action) { FForm->Action(action).Execute(); }

  // The manager holds exactly the lists of the open tabs and the records; each open tab's
  // list carries the tab's id; no two lists share an id.
  void ExpectListsHeldAndIdsUnique() {
    // Addresses from open tabs and from records go into one set, so a list reachable both ways is
    // counted once.
    std::set<const void*> held;
    for (int i = 0; i < TabCount(); ++i) {
      TQdTab* tab = Strip().Tabs().Items(i);
      // An ASSERT here returns only from this helper; the EXPECTs in the caller still run.
      ASSERT_NE(tab->Data(), nullptr);
      EXPECT_EQ(static_cast<TQdFileList*>(tab->Data())->FListId, tab->ID());
      held.insert(tab->Data());
    }
    for (int i = 0; i < Records(); ++i) held.insert(Strip().ClosedTabList().Items(i)->Data);
    TQdFileListManager& manager = FForm->FileListManager();
    // Equal sizes, together with each manager item being found in the set below, mean the manager
    // holds exactly these lists.
    EXPECT_EQ(static_cast<size_t>(manager.Count()), held.size());
    std::set<int> ids;
    for (int i = 0; i < manager.Count(); ++i) {
      EXPECT_TRUE(held.count(manager.Items(i)));
      ids.insert(manager.Items(i)->FListId);
    }
    // Fewer distinct ids than lists would mean two lists share an id.
    EXPECT_EQ(ids.size(), static_cast<size_t>(manager.Count()));
  }

  // A new current tab whose list is a probe holding these files (the first shown).
  TProbeList& NewProbeTab(const std::vector<String>& files) {
    // A tab is made first, so the probe replaces that tab's ordinary list.
    FForm->ActTabOpenNewTabExecute();
    TQdTab& tab = CurrentTab();
    auto probe = std::make_unique<TProbeList>(FWalk, FViolations, FProbeFreed);
    TProbeList& result = *probe;
    for (const String& file : files) probe->AddItemFromFileName(file);
    probe->FItemIndex = files.empty() ? -1 : 0;
    // The probe takes the tab's ID, keeping the rule ExpectListsHeldAndIdsUnique checks.
    probe->FListId = tab.ID();
    auto* old = static_cast<TQdFileList*>(tab.Data());
    // The tab points at the probe before the manager takes ownership of it and drops the tab's
    // former list.
    tab.SetData(&result);
    FForm->FileListManager().Add(std::move(probe));
    FForm->FileListManager().Remove(old);
    // ShowSteps is called only when there is a file to show.
    if (!files.empty()) FForm->ShowSteps(result);
    return result;
  }
  // A stand-in worker walking the list, running before this returns.
  void Walk(const TQdFileList& list) {
    // The form takes ownership of the walker; destroying it sets FWalk.Freed, which the worker
    // tests read.
    FForm->SetListWorker(std::make_unique<TListWalker>(*FForm, list, FWalk));
    // Pumps messages until the first pass is done; a failure means the thread never read the list.
    ASSERT_TRUE(PumpUntil([&] { return FWalk.Rounds > 0; }));
  }

  // Middle button down and up at the point of the strip.
  void MiddleClick(TPoint at, WPARAM keys = 0) {
    // The button flag is set on the down message only, matching the keys Windows reports while the
    // button is held.
    SendMouse(Strip(), WM_MBUTTONDOWN, at.X, at.Y, keys | MK_MBUTTON);
    SendMouse(Strip(), WM_MBUTTONUP, at.X, at.Y, keys);
    Pump();
  }
  // The midpoint of the tab's rectangle: a rectangle from 10 to 90 across and 0 to 20 down gives
  // (50, 10).
  TPoint CentreOfTab(int index) {
    const TRect rect = Strip().GetTabRect(index);
    return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
  }
  // A point of the strip that no tab covers, found with the strip's own geometry.
  TPoint NoTabPoint() {
    // Two pixels inside the strip's right edge, at the height of the last tab's row; the EXPECT
    // fails the test if a tab reaches that far.
    const TRect last = Strip().GetTabRect(TabCount() - 1);
    const TPoint at{Strip().ClientWidth() - 2, (last.Top + last.Bottom) / 2};
    EXPECT_LT(Strip().IndexOfTabAt(at.X, at.Y), 0);
    return at;
  }

  // Shared by the walkers and probes of a test; tests with several cases reset these three fields
  // before each case.
  TWalkState FWalk;
  int FViolations = 0;
  bool FProbeFreed = false;
};

// ---------------------------------------------------------------------------
// New and close

TEST_F(MainTabsTest, ClosingTheOnlyTabDoesNothingWhenEmptyAndLeavesANewEmptyTabOtherwise) {
  // One window with a single empty tab.
  Open({});
  TQdFileList* empty = &Current();
  const int emptyId = empty->FListId;
  // Closing the only tab while it is empty leaves the same list and makes no record.
  Run(u"ActTabCloseCurrentTab");
  EXPECT_EQ(TabCount(), 1);
  EXPECT_EQ(&Current(), empty);
  EXPECT_EQ(Records(), 0);
  EXPECT_EQ(Lists(), 1);

  // Files opened into the empty current tab fill that same list.
  FForm->OpenFiles({Path("a.txt")});
  ASSERT_EQ(&Current(), empty);
  const String caption = CurrentTab().Caption();
  // With a file in it, closing the tab records the list, and a fresh empty list takes the tab: two
  // lists in all.
  Run(u"ActTabCloseCurrentTab");
  EXPECT_EQ(TabCount(), 1);
  ASSERT_EQ(Records(), 1);
  EXPECT_EQ(Strip().ClosedTabList().Items(0)->Data, empty);
  EXPECT_EQ(Strip().ClosedTabList().Items(0)->Caption, caption);
  EXPECT_NE(&Current(), empty);
  EXPECT_EQ(Current().Count(), 0);
  EXPECT_EQ(CurrentTab().Caption(), NewTabCaption);
  EXPECT_EQ(FForm->GetVisibleView(), nullptr);
  EXPECT_EQ(Lists(), 2);
  ExpectListsHeldAndIdsUnique();
}

TEST_F(MainTabsTest, NewTabIsCurrentEmptyAndClearsTheDisplay) {
  Open({Path("a.txt")});
  ASSERT_NE(FForm->GetVisibleView(), nullptr);
  // The new tab is appended at index 1 and becomes current.
  Run(u"ActTabOpenNewTab");
  EXPECT_EQ(TabCount(), 2);
  EXPECT_EQ(Strip().TabIndex(), 1);
  EXPECT_EQ(Current().Count(), 0);
  EXPECT_EQ(CurrentTab().Caption(), NewTabCaption);
  EXPECT_EQ(FForm->GetVisibleView(), nullptr);
  ExpectListsHeldAndIdsUnique();
}

TEST_F(MainTabsTest, ClosingAnEmptyTabBesideOthersLeavesNoRecordAndFreesItsList) {
  Open({Path("a.txt")});
  Run(u"ActTabOpenNewTab");
  TQdFileList* empty = &Current();
  const int emptyId = empty->FListId;
  // An empty tab closed beside another is not recorded; its list leaves the manager.
  Run(u"ActTabCloseCurrentTab");
  EXPECT_EQ(TabCount(), 1);
  EXPECT_EQ(Records(), 0);
  EXPECT_FALSE(Held(empty, emptyId));
  EXPECT_EQ(CurrentName(), Path("a.txt"));
  ExpectListsHeldAndIdsUnique();
}

TEST_F(MainTabsTest, MiddleClickClosesTheTabUnderThePointerKeepingStoredViewStates) {
  Open({Path("a.txt")});
  FForm->TextView201->JumpToColumnLine(3, 1);
  TQdFileList* first = &Current();
  AddTabWith({Path("b.dat")});  // leaving the text saves its caret
  TQdFileList* second = &Current();
  ASSERT_EQ(FForm->GetVisibleView(), FForm->BinaryView201);
  FForm->BinaryView201->JumpToAddress(0x40);  // on screen only, not stored yet
  // Copies of the stored states, taken before the close, to compare with afterwards.
  const TQdViewInfo storedFirst = first->Items(0)->ViewInfo;
  const TQdViewInfo storedSecond = second->Items(0)->ViewInfo;
  ASSERT_EQ(storedFirst.ColumnLineCoord.Y, 1);
  // Shows that the on-screen jump to 0x40 has not been stored in the list yet.
  ASSERT_NE(storedSecond.CurrentAddress, 0x40);

  // A held Ctrl keeps the tab.
  MiddleClick(CentreOfTab(0), MK_CONTROL);
  EXPECT_EQ(TabCount(), 2);

  // Without Ctrl the first tab closes, and the second, which was current, stays current.
  MiddleClick(CentreOfTab(0));
  ASSERT_EQ(TabCount(), 1);
  EXPECT_EQ(&Current(), second);
  ASSERT_EQ(Records(), 1);
  EXPECT_EQ(Strip().ClosedTabList().Items(0)->Data, first);
  // Closing the other tab must not store the on-screen state into either list.
  for (auto [list, stored] : {std::pair{first, storedFirst}, std::pair{second, storedSecond}}) {
    const TQdViewInfo& now = list->Items(0)->ViewInfo;
    EXPECT_EQ(now.CurrentAddress, stored.CurrentAddress);
    EXPECT_EQ(now.ColumnLineCoord.X, stored.ColumnLineCoord.X);
    EXPECT_EQ(now.ColumnLineCoord.Y, stored.ColumnLineCoord.Y);
    EXPECT_EQ(now.TopLine, stored.TopLine);
  }
  // The file on screen was not opened again.
  EXPECT_EQ(FForm->BinaryView201->CurrentAddress(), 0x40);

  // Where no tab is, the last closed tab comes back at its place.
  MiddleClick(NoTabPoint());
  EXPECT_EQ(TabCount(), 2);
  EXPECT_EQ(Records(), 0);
  EXPECT_EQ(Strip().TabIndex(), 0);
  EXPECT_EQ(&Current(), first);
  EXPECT_EQ(FForm->TextView201->ColumnLineCoord().Y, 1);
  ExpectListsHeldAndIdsUnique();
}

// Double-click on the strip adds a tab only where no tab is.
TEST_F(MainTabsTest, DoubleClickWhereNoTabIsOpensANewTab) {
  Open({Path("a.txt")});
  POINT saved;
  GetCursorPos(&saved);
  // The real cursor is moved to the point as well as the message carrying it; the cursor's old
  // place is saved here and restored at the end.
  auto doubleClick = [&](TPoint at) {
    const TPoint screen = Strip().ClientToScreen(at);
    SetCursorPos(screen.X, screen.Y);
    SendMouse(Strip(), WM_LBUTTONDBLCLK, at.X, at.Y, MK_LBUTTON);
    SendMouse(Strip(), WM_LBUTTONUP, at.X, at.Y);
    Pump();
  };
  // A double-click on a tab adds nothing.
  doubleClick(CentreOfTab(0));
  EXPECT_EQ(TabCount(), 1);
  doubleClick(NoTabPoint());
  EXPECT_EQ(TabCount(), 2);
  EXPECT_EQ(Strip().TabIndex(), 1);
  EXPECT_EQ(Current().Count(), 0);
  SetCursorPos(saved.x, saved.y);
}

// With Close Others on tab 2 of five, the expected record order is captions 1, 0, 4, 3.
TEST_F(MainTabsTest, CloseOthersRecordsTheRightTabsFirstThenTheLeftOnes) {
  Open({});
  // Each dropped file goes into a tab of its own, so five files make five tabs.
  FForm->SetOpenDroppedFileInNewTab(true);
  FForm->OpenFiles(Fs(1, 5));
  ASSERT_EQ(TabCount(), 5);
  const std::vector<String> captions = TabCaptions();
  Strip().SetTabIndex(2);
  Run(u"ActTabCloseInactiveTabs");
  EXPECT_EQ(TabCaptions(), std::vector<String>{captions[2]});
  EXPECT_EQ(CurrentName(), F(3));
  EXPECT_EQ(RecordCaptions(), (std::vector<String>{captions[1], captions[0], captions[4], captions[3]}));
  ExpectListsHeldAndIdsUnique();
}

// Eleven records cannot all be kept: only ten stay, and the list of the first closed tab is freed.
TEST_F(MainTabsTest, ElevenClosesKeepTenRecordsAndFreeTheOldestList) {
  Open({});
  FForm->SetOpenDroppedFileInNewTab(true);
  FForm->OpenFiles(Fs(1, 11));
  ASSERT_EQ(TabCount(), 11);
  // The current tab is the first to be closed, so its record is the oldest.
  TQdFileList* oldest = &Current();
  const int oldestId = oldest->FListId;
  // The eleventh close hits the last tab with a file; it is recorded and an empty tab takes its
  // place.
  for (int i = 0; i < 11; ++i) Run(u"ActTabCloseCurrentTab");
  EXPECT_EQ(Records(), 10);
  EXPECT_EQ(TabCount(), 1);
  EXPECT_EQ(Current().Count(), 0);
  // 11 = the 10 recorded lists plus the new empty tab's list.
  EXPECT_EQ(Lists(), 11);
  EXPECT_FALSE(Held(oldest, oldestId));
  EXPECT_EQ(FForm->FileListManager().IndexOfListId(oldestId), -1);
  ExpectListsHeldAndIdsUnique();

  // Clearing the history frees all recorded lists, leaving only the open tab's list.
  Run(u"ActTabSubClearClosedTabList");
  EXPECT_EQ(Records(), 0);
  EXPECT_EQ(Lists(), 1);
  ExpectListsHeldAndIdsUnique();
}

// ---------------------------------------------------------------------------
// Clear and merge

TEST_F(MainTabsTest, ClearEmptiesAFolderListIntoALooseOneAndKeepsTheTab) {
  Open({Path("a.txt")});
  // A folder opened in its own tab gives a list with a source directory.
  AddTabWith({PathText(SDir / "folder")});
  ASSERT_FALSE(Current().FSrcDir.empty());
  TQdFileList* cleared = &Current();
  // Clearing keeps the same list object and the tab, but empties the list and drops its directory.
  Run(u"ActTabClearCurrentTab");
  EXPECT_EQ(TabCount(), 2);
  EXPECT_EQ(&Current(), cleared);
  EXPECT_EQ(Current().Count(), 0);
  EXPECT_TRUE(Current().FSrcDir.empty());
  EXPECT_EQ(CurrentTab().Caption(), NewTabCaption);
  EXPECT_EQ(FForm->GetVisibleView(), nullptr);
  // Loose files go into it now.
  FForm->OpenFiles({Path("b.dat")});
  EXPECT_EQ(&Current(), cleared);
  EXPECT_EQ(Names(Current()), std::vector<String>{Path("b.dat")});
}

// Merge appends every loose list to the current one and closes those tabs; the folder tab keeps
// its place and its files.
TEST_F(MainTabsTest, MergeMovesEveryLooseListIntoTheCurrentOneInTabOrder) {
  Open(Fs(1, 2));                                  // 0: two files
  AddTabWith({PathText(SDir / "folder")});         // 1: a folder
  AddTabWith(Fs(3, 6));                            // 2: four files
  AddTabWith(Fs(7, 9));                            // 3: three files
  AddTabWith({F(10)});                             // 4: one file
  ASSERT_EQ(TabCount(), 5);
  TQdFileList* folder = &ListOf(1);
  const std::vector<String> folderNames = Names(*folder);
  // Tab 2, holding f03 to f06, is the merge target.
  Strip().SetTabIndex(2);
  TQdFileList* target = &Current();

  Run(u"ActTabMergeTabs");
  ASSERT_EQ(TabCount(), 2);
  EXPECT_EQ(&ListOf(0), folder);
  EXPECT_EQ(Names(*folder), folderNames);
  EXPECT_EQ(Strip().TabIndex(), 1);
  EXPECT_EQ(&Current(), target);
  // The target's own files come first, then the other loose tabs left to right: f01, f02 from tab
  // 0, then f07 to f10.
  std::vector<String> expected = Fs(3, 6);
  for (const String& name : Fs(1, 2)) expected.push_back(name);
  for (const String& name : Fs(7, 10)) expected.push_back(name);
  EXPECT_EQ(Names(Current()), expected);
  // Index 4 is f01, the first entry taken from tab 0.
  EXPECT_EQ(Current().FItemIndex, 4);
  EXPECT_EQ(CurrentName(), F(1));
  EXPECT_EQ(FForm->GetVisibleView(), FForm->TextView201);
  // Two lists remain: the folder's and the target's.
  EXPECT_EQ(Lists(), 2);
  ExpectListsHeldAndIdsUnique();

  // A folder tab takes no files.
  Strip().SetTabIndex(0);
  Run(u"ActTabMergeTabs");
  EXPECT_EQ(TabCount(), 2);
  EXPECT_EQ(Names(*folder), folderNames);
}

// ---------------------------------------------------------------------------
// Moving between files and tabs

TEST_F(MainTabsTest, PreviousAndNextFileWrapAround) {
  struct Case {
    const char16_t* Action;
    int Expected;
  };
  // Three files, index 0 first; from 0 Prior wraps to 2 and Next from 2 wraps to 0.
  Open(Fs(1, 3));
  ASSERT_EQ(Current().FItemIndex, 0);
  for (const Case& c : {Case{u"ActFileOpenPriorFile", 2}, Case{u"ActFileOpenNextFile", 0},
                        Case{u"ActFileOpenNextFile", 1}, Case{u"ActFileOpenPriorFile", 0}}) {
    Run(c.Action);
    EXPECT_EQ(Current().FItemIndex, c.Expected) << ToUtf8(c.Action);
  }
  EXPECT_EQ(CurrentName(), F(1));

  // In a one-file tab, both moves stay at index 0.
  AddTabWith({F(4)});
  for (const char16_t* action : {u"ActFileOpenPriorFile", u"ActFileOpenNextFile"}) {
    Run(action);
    EXPECT_EQ(Current().FItemIndex, 0);
  }
}

TEST_F(MainTabsTest, PreviousAndNextTabWrapAround) {
  // Three tabs, tab i holding f(i+1), so each expected index also picks the expected file.
  Open({});
  FForm->SetOpenDroppedFileInNewTab(true);
  FForm->OpenFiles(Fs(1, 3));
  Strip().SetTabIndex(0);
  struct Case {
    const char16_t* Action;
    int Expected;
  };
  for (const Case& c : {Case{u"ActTabGoPriorTab", 2}, Case{u"ActTabGoNextTab", 0}, Case{u"ActTabGoNextTab", 1},
                        Case{u"ActTabGoPriorTab", 0}}) {
    Run(c.Action);
    EXPECT_EQ(Strip().TabIndex(), c.Expected) << ToUtf8(c.Action);
    EXPECT_EQ(CurrentName(), F(c.Expected + 1));
  }
}

// ---------------------------------------------------------------------------
// Reopening

TEST_F(MainTabsTest, ReopenLastAndAllBringTabsBackAtTheirPlaces) {
  Open({});
  FForm->SetOpenDroppedFileInNewTab(true);
  FForm->OpenFiles(Fs(1, 3));
  const std::vector<String> captions = TabCaptions();
  Strip().SetTabIndex(0);
  // Tab 0 is closed twice, so the first and second tabs are both recorded, the second last.
  Run(u"ActTabCloseCurrentTab");
  Strip().SetTabIndex(0);
  Run(u"ActTabCloseCurrentTab");
  ASSERT_EQ(TabCaptions(), std::vector<String>{captions[2]});

  // The last closed tab returns at index 0, its former place, and becomes current.
  Run(u"ActTabReopenLastClosedTab");
  EXPECT_EQ(TabCaptions(), (std::vector<String>{captions[1], captions[2]}));
  EXPECT_EQ(Strip().TabIndex(), 0);
  EXPECT_EQ(CurrentName(), F(2));
  EXPECT_EQ(RecordCaptions(), std::vector<String>{captions[0]});
  ExpectListsHeldAndIdsUnique();

  // Closing everything leaves one empty tab; the first reopened tab takes its place.
  Run(u"ActTabCloseInactiveTabs");
  Run(u"ActTabCloseCurrentTab");
  ASSERT_EQ(TabCount(), 1);
  ASSERT_EQ(Current().Count(), 0);
  ASSERT_EQ(Records(), 3);
  // Reopening all replaces the empty tab, so three tabs and three lists remain.
  Run(u"ActTabReopenClosedTabs");
  EXPECT_EQ(Records(), 0);
  EXPECT_EQ(TabCount(), 3);
  EXPECT_EQ(Lists(), 3);
  for (int i = 0; i < TabCount(); ++i) EXPECT_GT(ListOf(i).Count(), 0);
  ExpectListsHeldAndIdsUnique();
}

TEST_F(MainTabsTest, ClosedTabSubMenuListsTheRecordsReopensOneAndClearsThem) {
  Open({});
  FForm->SetOpenDroppedFileInNewTab(true);
  FForm->OpenFiles(Fs(1, 3));
  // The file tab closed last becomes current, so the second close records that tab.
  Run(u"ActTabCloseCurrentTab");  // f03
  Run(u"ActTabCloseCurrentTab");  // then the tab that became current
  const std::vector<String> records = RecordCaptions();
  ASSERT_EQ(records.size(), 2u);

  // Opening the Tab menu rebuilds the submenu from the records.
  FForm->Tab1Click();
  TMenuItem& sub = *FForm->FindMenuItem(u"ReopenClosedTabFromList1");
  ASSERT_TRUE(sub.Enabled());
  // Two numbered records, a separator and the clear-history item.
  ASSERT_EQ(sub.Count(), 4);
  EXPECT_EQ(sub.Items(0).Caption(), u"1: " + records[0]);
  EXPECT_EQ(sub.Items(1).Caption(), u"2: " + records[1]);
  EXPECT_TRUE(sub.Items(2).IsLine());
  EXPECT_EQ(sub.Items(3).Action(), &FForm->Action(u"ActTabSubClearClosedTabList"));

  void* second = Strip().ClosedTabList().Items(1)->Data;
  // Clicking the second record reopens that record's list as the current tab and removes its
  // record.
  sub.Items(1).Click();
  EXPECT_EQ(Records(), 1);
  EXPECT_EQ(&Current(), second);
  EXPECT_EQ(CurrentTab().Caption(), records[1]);
  EXPECT_EQ(RecordCaptions(), std::vector<String>{records[0]});

  FForm->Tab1Click();
  // One record, separator and clear item; index 2 is the clear item.
  ASSERT_EQ(sub.Count(), 3);
  sub.Items(2).Click();
  EXPECT_EQ(Records(), 0);
  EXPECT_EQ(Lists(), TabCount());
  ExpectListsHeldAndIdsUnique();

  FForm->Tab1Click();
  // With no records the submenu is disabled and empty.
  EXPECT_FALSE(sub.Enabled());
  EXPECT_EQ(sub.Count(), 0);
}

// ---------------------------------------------------------------------------
// The Tab menu and the strip's context menu

TEST_F(MainTabsTest, TabMenuStatesAndTheStripsContextMenuMatchThem) {
  // Menu names in Tab menu order; each case's Enabled vector is indexed the same way.
  const char16_t* const items[] = {u"OpenNewTab1",       u"ReopenLastClosedTab1", u"ReopenClosedTabs1",
                                   u"ReopenClosedTabFromList1", u"CloseCurrentTab1", u"CloseInactiveTabs1",
                                   u"ClearCurrentTab1",  u"MergeTabs1",           u"GoPriorTab1",
                                   u"GoNextTab1"};
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    std::vector<bool> Enabled;  // in the order of items
  };
  // Each case is set up in a fresh window with one empty tab.
  const Case cases[] = {
      {"one empty tab", [] {}, {true, false, false, false, false, false, false, false, false, false}},
      {"one tab with files", [&] { FForm->OpenFiles({Path("a.txt")}); },
       {true, false, false, false, true, false, true, false, false, false}},
      {"an empty tab beside a closed one",
       [&] {
         FForm->OpenFiles({Path("a.txt")});
         Run(u"ActTabCloseCurrentTab");
       },
       {true, true, true, true, false, false, false, false, false, false}},
      {"two loose tabs with files",
       [&] {
         FForm->OpenFiles({Path("a.txt")});
         AddTabWith({Path("b.dat")});
       },
       {true, false, false, false, true, true, true, true, true, true}},
      {"a folder tab current beside two loose ones",
       [&] {
         FForm->OpenFiles({Path("a.txt")});
         AddTabWith({Path("b.dat")});
         AddTabWith({PathText(SDir / "folder")});
       },
       {true, false, false, false, true, true, true, false, true, true}},
      {"an empty loose tab current beside two loose ones",
       [&] {
         FForm->OpenFiles({Path("a.txt")});
         AddTabWith({Path("b.dat")});
         Run(u"ActTabOpenNewTab");
       },
       {true, false, false, false, true, true, false, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case opens its own window and closes it at the end, so the settings file does not carry
    // state into the next case.
    Open({});
    c.Arrange();
    FForm->Tab1Click();
    for (size_t i = 0; i < std::size(items); ++i)
      EXPECT_EQ(FForm->FindMenuItem(items[i])->Enabled(), c.Enabled[i]) << ToUtf8(items[i]);

    // The strip's context menu, as the strip asks for it.
    bool handled = false;
    // handled stays false when the strip's own popup menu is to show, and the popup is then
    // compared with the Tab menu item by item, one level deep.
    Strip().OnContextPopup(&Strip(), {5, 5}, handled);
    EXPECT_FALSE(handled);  // the strip's popup menu shows
    const TMenuItem& menu = *FForm->FindMenuItem(u"Tab1");
    const TMenuItem& popup = FForm->PopupMenu1->Items();
    ASSERT_EQ(popup.Count(), menu.Count());
    for (int i = 0; i < menu.Count(); ++i) {
      const TMenuItem& a = menu.Items(i);
      const TMenuItem& b = popup.Items(i);
      EXPECT_EQ(b.Action(), a.Action()) << i;
      EXPECT_EQ(b.IsLine(), a.IsLine()) << i;
      EXPECT_EQ(b.Caption(), a.Caption()) << i;
      EXPECT_EQ(b.Enabled(), a.Enabled()) << i;
      ASSERT_EQ(b.Count(), a.Count()) << i;
      for (int j = 0; j < a.Count(); ++j) {
        EXPECT_EQ(b.Items(j).Caption(), a.Items(j).Caption());
        EXPECT_EQ(b.Items(j).Tag(), a.Items(j).Tag());
        EXPECT_EQ(b.Items(j).Action(), a.Items(j).Action());
        EXPECT_EQ(b.Items(j).Enabled(), a.Items(j).Enabled());
      }
    }
    CloseWindow();
  }
}

// In full screen the menu bar shows only while the pointer's y on the strip is below
// SM_CYMENUSIZE: if that is 20, y 0 to 19 shows it and y 20 hides it.
TEST_F(MainTabsTest, FullScreenShowsTheMenuBarOnlyWhileThePointerIsAtTheStripsTop) {
  Open({Path("a.txt")});
  // Outside full screen, a move to the top does not change the menu.
  SendMouse(Strip(), WM_MOUSEMOVE, 10, 0);
  EXPECT_EQ(FForm->Menu(), FForm->MainMenu1.get());
  Run(u"ActViewToggleShowInFullScreen");
  ASSERT_TRUE(FForm->FullScreen());
  ASSERT_EQ(FForm->Menu(), nullptr);
  const int reveal = GetSystemMetrics(SM_CYMENUSIZE);
  SendMouse(Strip(), WM_MOUSEMOVE, 10, 0);
  EXPECT_EQ(FForm->Menu(), FForm->MainMenu1.get());
  SendMouse(Strip(), WM_MOUSEMOVE, 10, reveal);
  EXPECT_EQ(FForm->Menu(), nullptr);
  SendMouse(Strip(), WM_MOUSEMOVE, 10, reveal - 1);
  EXPECT_EQ(FForm->Menu(), FForm->MainMenu1.get());
  // Leaving full screen brings the menu bar back at once.
  Run(u"ActViewToggleShowInFullScreen");
  EXPECT_EQ(FForm->Menu(), FForm->MainMenu1.get());
}

// ---------------------------------------------------------------------------
// Reload and delete

TEST_F(MainTabsTest, ReloadOfAVanishedListReportsItAndClosesItsTab) {
  // Four cases cross folder or loose files with the vanishing list in the only tab or in a second
  // one.
  struct Case {
    const char* Name;
    bool Folder;
    bool OnlyTab;
  };
  int n = 0;
  for (const Case& c : {Case{"folder, other tab", true, false}, Case{"folder, only tab", true, true},
                        Case{"loose files, other tab", false, false}, Case{"loose files, only tab", false, true}}) {
    SCOPED_TRACE(c.Name);
    // Each case has a directory of its own (reload1 to reload4), so no case sees another's files.
    const fs::path dir = Own() / ("reload" + std::to_string(++n));
    fs::create_directories(dir);
    std::ofstream(dir / "r1.txt", std::ios::binary) << "one";
    std::ofstream(dir / "r2.txt", std::ios::binary) << "two";
    const std::vector<String> paths =
        c.Folder ? std::vector<String>{PathText(dir)} : std::vector<String>{PathText(dir / "r1.txt"), PathText(dir / "r2.txt")};
    Open(c.OnlyTab ? paths : std::vector<String>{Path("a.txt")});
    if (!c.OnlyTab) AddTabWith(paths);
    TQdFileList* vanishing = &Current();
    const int vanishingId = vanishing->FListId;
    ASSERT_EQ(vanishing->Count(), 2);
    if (c.Folder)
      fs::remove_all(dir);
    else
      for (const char* name : {"r1.txt", "r2.txt"}) fs::remove(dir / name);

    // FBoxes collects the message boxes shown; exactly one must report the vanished list.
    FBoxes.clear();
    Run(u"ActFileReloadList");
    ASSERT_EQ(FBoxes.size(), 1u);
    // The message must hold the folder path in brackets for a folder, and "[]" for loose files.
    const String named = u"[" + (c.Folder ? PathText(dir) : String()) + u"]";
    EXPECT_NE(FBoxes[0].find(named), String::npos) << ToUtf8(FBoxes[0]);
    EXPECT_EQ(Records(), 0);
    EXPECT_EQ(TabCount(), 1);
    // As the only tab, the list is kept but emptied and the tab shows as new; otherwise the tab
    // closes and its list is freed.
    if (c.OnlyTab) {
      EXPECT_EQ(&Current(), vanishing);
      EXPECT_EQ(Current().Count(), 0);
      EXPECT_EQ(FForm->GetVisibleView(), nullptr);
      EXPECT_EQ(CurrentTab().Caption(), NewTabCaption);
    } else {
      EXPECT_FALSE(Held(vanishing, vanishingId));
      EXPECT_EQ(CurrentName(), Path("a.txt"));
    }
    ExpectListsHeldAndIdsUnique();
    CloseWindow();
    fs::remove_all(dir);
  }
}

TEST_F(MainTabsTest, ReloadRebuildsTheListAndKeepsTheCurrentFileByName) {
  struct Case {
    const char* Name;
    bool Folder;
  };
  int n = 0;
  // A folder reload rescans the directory and picks up r0.txt; a loose reload keeps only the
  // surviving files.
  for (const Case& c : {Case{"folder", true}, Case{"loose files", false}}) {
    SCOPED_TRACE(c.Name);
    const fs::path dir = Own() / ("rebuild" + std::to_string(++n));
    fs::create_directories(dir);
    for (const char* name : {"r1.txt", "r2.txt", "r3.txt"}) std::ofstream(dir / name, std::ios::binary) << name;
    const std::vector<String> files = {PathText(dir / "r1.txt"), PathText(dir / "r2.txt"), PathText(dir / "r3.txt")};
    Open(c.Folder ? std::vector<String>{PathText(dir)} : files);
    // Moves to r2.txt, the file that must stay current after the reload.
    Run(u"ActFileOpenNextFile");
    ASSERT_EQ(CurrentName(), files[1]);
    // A type of 0 on r3's item must not survive: the check below expects -1 on the rebuilt last
    // item.
    Current().Items(2)->FFileType = 0;  // forgotten by the rebuild
    fs::remove(dir / "r1.txt");
    std::ofstream(dir / "r0.txt", std::ios::binary) << "zero";

    Run(u"ActFileReloadList");
    EXPECT_TRUE(FBoxes.empty());
    const std::vector<String> expected =
        c.Folder ? std::vector<String>{PathText(dir / "r0.txt"), files[1], files[2]}
                 : std::vector<String>{files[1], files[2]};
    EXPECT_EQ(Names(Current()), expected);
    EXPECT_EQ(CurrentName(), files[1]);
    EXPECT_EQ(Current().Items(Current().Count() - 1)->FFileType, -1);
    EXPECT_EQ(FForm->GetVisibleView(), FForm->TextView201);
    CloseWindow();
    fs::remove_all(dir);
  }
}

TEST_F(MainTabsTest, DeleteTakesTheCurrentFileOrTheListPopupsRow) {
  struct Case {
    const char* Name;
    int Current;
    const char16_t* Sender;
    int GridRow;
    std::vector<int> Left;
    int NowCurrent;
  };
  // Current is how many Next steps are taken; the File menu item deletes the current file whatever
  // the grid row, while the popup item deletes the grid's row.
  const Case cases[] = {
      {"the current file from the File menu", 2, u"DeleteFileFromList1", 1, {1, 2, 4, 5}, 1},
      {"a row from the list popup", 3, u"DeleteFileFromList2", 1, {1, 3, 4, 5}, 4},
      {"the current row from the list popup", 3, u"DeleteFileFromList2", 3, {1, 2, 3, 5}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(Fs(1, 5));
    for (int i = 0; i < c.Current; ++i) Run(u"ActFileOpenNextFile");
    // Five rows so that the chosen row is in range.
    FForm->Grid101->SetRowCount(5);
    FForm->Grid101->SetRow(c.GridRow);
    FForm->Action(u"ActFileDeleteFileFromList").Execute(c.Sender);
    std::vector<String> left;
    for (int i : c.Left) left.push_back(F(i));
    EXPECT_EQ(Names(Current()), left);
    EXPECT_EQ(CurrentName(), F(c.NowCurrent));
    CloseWindow();
  }
}

TEST_F(MainTabsTest, ListPopupOpensTheGridsRowHereOrInANewTab) {
  // The same steps run with the list panel shown and hidden.
  for (bool panelShown : {true, false}) {
    SCOPED_TRACE(panelShown ? "list panel shown" : "list panel hidden");
    Open(Fs(1, 5));
    FForm->ListPanel->SetVisible(panelShown);
    FForm->Grid101->SetRowCount(5);
    FForm->Grid101->SetRow(3);
    // Row 3 opens f04 in the same tab and puts it in the window caption.
    Run(u"ActPopOpenFileInCurrentTab");
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(Current().FItemIndex, 3);
    EXPECT_EQ(FForm->Caption(), Application().Title() + u" - " + F(4));

    TQdFileList* old = &Current();
    FForm->Grid101->SetRow(1);
    // Row 1 opens f02 alone in a new current tab; the old list keeps its five files and index 3.
    Run(u"ActPopOpenFileInNewTab");
    EXPECT_EQ(TabCount(), 2);
    EXPECT_EQ(Strip().TabIndex(), 1);
    EXPECT_EQ(Names(Current()), std::vector<String>{F(2)});
    EXPECT_EQ(Current().FItemIndex, 0);
    EXPECT_EQ(old->Count(), 5);
    EXPECT_EQ(old->FItemIndex, 3);
    EXPECT_EQ(FForm->Caption(), Application().Title() + u" - " + F(2));
    ExpectListsHeldAndIdsUnique();
    CloseWindow();
  }
}

// ---------------------------------------------------------------------------
// List ids and the list worker

TEST_F(MainTabsTest, ListIdsStayUniqueThroughReopenAndMerge) {
  // Three rounds of adding, closing, reopening, merging and reopening again; the id rule is
  // checked after each step.
  Open({F(1)});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    AddTabWith({F(2 + round)});
    AddTabWith({F(5 + round)});
    ExpectListsHeldAndIdsUnique();
    Run(u"ActTabCloseCurrentTab");
    Run(u"ActTabCloseCurrentTab");
    ExpectListsHeldAndIdsUnique();
    Run(u"ActTabReopenClosedTabs");
    ExpectListsHeldAndIdsUnique();
    Run(u"ActTabMergeTabs");
    ExpectListsHeldAndIdsUnique();
    Run(u"ActTabCloseCurrentTab");
    Run(u"ActTabReopenLastClosedTab");
    ExpectListsHeldAndIdsUnique();
  }
}

TEST_F(MainTabsTest, EnteringATabWithoutAFileStopsTheWorker) {
  // Covers both switching to an existing empty tab and opening a new one while the worker walks a
  // file list.
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an existing empty tab" : "a new tab");
    FWalk.Reset();
    Open({Path("a.txt")});
    if (existing) {
      Run(u"ActTabOpenNewTab");
      Strip().SetTabIndex(0);
    }
    Walk(Current());
    if (existing)
      Strip().SetTabIndex(1);
    else
      Run(u"ActTabOpenNewTab");
    // The walker's destructor has run, so the form stopped and freed the worker on entering the
    // empty tab.
    EXPECT_TRUE(FWalk.Freed.load());
    CloseWindow();
  }
}

// Each case builds tabs, starts a walker on one list and runs a command; no probe may be cleared
// or freed while the walker runs, and the walker must see no change.
TEST_F(MainTabsTest, NoListIsChangedOrFreedWhileTheWorkerReadsIt) {
  struct Case {
    const char* Name;
    // Makes the tabs; returns the list the worker walks.
    std::function<TQdFileList&()> Arrange;
    std::function<void()> Command;
    // Cases that destroy the probe list expect FProbeFreed set.
    bool ListFreed;      // the walked list is gone afterwards
    bool WorkerStopped;  // the slot is empty afterwards
  };
  // In the last case the list stays in a record, so it is not freed, and the case does not require
  // the worker to have stopped.
  const Case cases[] = {
      {"closing its tab, then clearing the history",
       [&]() -> TQdFileList& {
         FForm->OpenFiles({Path("a.txt")});
         return NewProbeTab(Fs(1, 2));
       },
       [&] {
         Run(u"ActTabCloseCurrentTab");
         Run(u"ActTabSubClearClosedTabList");
       },
       true, true},
      {"its record dropped as the eleventh",
       [&]() -> TQdFileList& {
         TQdFileList& probe = NewProbeTab({F(1)});
         FForm->SetOpenDroppedFileInNewTab(true);
         FForm->OpenFiles(Fs(2, 11));
         return probe;
       },
       [&] {
         // The probe tab is made current before it is closed.
         Strip().SetTabIndex(1);
         FForm->CloseTab(1);
         for (int i = 0; i < 10; ++i) FForm->CloseTab(0);
       },
       true, true},
      {"merged away",
       [&]() -> TQdFileList& {
         FForm->OpenFiles({Path("a.txt")});
         TQdFileList& probe = NewProbeTab(Fs(1, 2));
         Strip().SetTabIndex(0);
         return probe;
       },
       [&] { Run(u"ActTabMergeTabs"); }, true, true},
      {"merged into",
       [&]() -> TQdFileList& {
         FForm->OpenFiles({Path("a.txt")});
         return NewProbeTab(Fs(1, 2));
       },
       [&] { Run(u"ActTabMergeTabs"); }, false, true},
      {"cleared", [&]() -> TQdFileList& { return NewProbeTab(Fs(1, 2)); },
       [&] { Run(u"ActTabClearCurrentTab"); }, false, true},
      {"reloaded", [&]() -> TQdFileList& { return NewProbeTab(Fs(1, 2)); }, [&] { Run(u"ActFileReloadList"); },
       false, true},
      {"a file deleted", [&]() -> TQdFileList& { return NewProbeTab(Fs(1, 2)); },
       [&] { Run(u"ActFileDeleteFileFromList"); }, false, true},
      {"an empty tab removed",
       [&]() -> TQdFileList& {
         // The probe holds no files, and tab 0 is current when the probe's tab is closed.
         FForm->OpenFiles({Path("a.txt")});
         TQdFileList& probe = NewProbeTab({});
         Strip().SetTabIndex(0);
         return probe;
       },
       [&] { FForm->CloseTab(1); }, true, true},
      {"its tab closed", [&]() -> TQdFileList& {
         FForm->OpenFiles({Path("a.txt")});
         return NewProbeTab(Fs(1, 2));
       },
       [&] { Run(u"ActTabCloseCurrentTab"); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The walk state and probe counters belong to the fixture, so they are reset before each case.
    FWalk.Reset();
    FViolations = 0;
    FProbeFreed = false;
    Open({});
    TQdFileList& walked = c.Arrange();
    Walk(walked);
    c.Command();
    EXPECT_EQ(FViolations, 0);
    EXPECT_FALSE(FWalk.SawChange.load());
    EXPECT_EQ(FProbeFreed, c.ListFreed);
    // Checked only where the case says the worker's slot is empty afterwards.
    if (c.WorkerStopped) EXPECT_TRUE(FWalk.Freed.load());
    // The probe replaced an ordinary list, so the manager must still hold exactly the open and
    // recorded lists.
    ExpectListsHeldAndIdsUnique();
    CloseWindow();
  }
}
