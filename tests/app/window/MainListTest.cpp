#include <algorithm>
#include <numeric>
#include <set>

#include "QdUnits/common/QdDrawMath.h"
#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdSplitter.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "app/formats/MainInfoText.h"
#include "platform/ui/Screen.h"
#include "tests/app/window/MainFormFixture.h"
#include "tests/app/window/FastFolder.h"

namespace {

// Closes any popup menu that opens and counts the ones that did.
int gMenusOpened = 0;
void CALLBACK CloseMenus(HWND, UINT, UINT_PTR, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (menu && IsWindowVisible(menu)) {
    ++gMenusOpened;
    EndMenu();
  }
}


// An icon file whose header promises an entry that is not there: its icon cannot be made.
std::vector<uint8_t> CorruptIcon() { return {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0}; }

}  // namespace

class MainListTest : public MainFormTest {
 protected:
  void Run(const char16_t* action) { FForm->Action(action).Execute(); }
  TQdGrid& Grid() { return *FForm->Grid101; }
  void ShowPanel() {
    if (!FForm->ListPanel->Visible()) Run(u"ActViewToggleShowListPanel");
    ASSERT_TRUE(FForm->ListPanel->Visible());
  }
  bool WaitForWorker() {
    return PumpUntil([this] { return !FForm->IsListWorkerRunning(); }, 60000);
  }
  // A new folder of this suite under the suite's folder, with the given files.
  static fs::path MakeFolder(const char* name, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    const fs::path dir = SDir / (std::string("MainListTest-") + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [file, bytes] : files) WriteFile(dir / file, bytes);
    return dir;
  }
  static std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }
  // Where the row's text column is, for the mouse.
  TPoint TextCellPoint(int row) {
    const TRect cell = Grid().CellRect(1, row);
    return {cell.Left + 2, cell.Top + 2};
  }
  // The grid painted now, so each row knows whether its text was cut.
  void PaintGrid() {
    Grid().Invalidate();
    UpdateWindow(Grid().Handle());
    Pump();
  }
};

TEST_F(MainListTest, RowHeightsAndTextPlacesFollowTheModeAndTheScale) {
  struct Case {
    bool thumbnails;
    int thumbnailSize;
    double scale;
    int rowHeight;
  };
  const Case cases[] = {
      {false, 96, 1.0, 24},
      {false, 96, 1.25, 28},
      {false, 96, 1.5, 32},      // 144 dots per inch: 24 + 2 x 4
      {false, 96, 1.03125, 24},  // 16.5 goes to 16
      {false, 96, 1.09375, 26},  // 17.5 goes to 18
      {true, 96, 1.0, 104},
      {true, 50, 1.5, 58},  // the thumbnail's edge, whatever the scale
  };
  Open({});
  ShowPanel();
  // The grid's own font, measured here.
  TBitmap probe(8, 8, pf24bit);
  probe.Canvas().Font().Assign(Grid().Font());
  const int fontHeight = probe.Canvas().TextMetrics().tmHeight;
  const int textHeight = probe.Canvas().TextHeight(u"Hg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rowHeight);
    FForm->SetIsThumbnailMode(c.thumbnails);
    FForm->SetThumbThumbnailSize(c.thumbnailSize);
    FForm->UpdateGridMetrics(c.scale);
    EXPECT_EQ(Grid().DefaultRowHeight(), c.rowHeight);
    EXPECT_EQ(Grid().ColWidths(0), c.rowHeight);
    EXPECT_EQ(Grid().ColWidths(1), Grid().ClientWidth() - c.rowHeight);
    EXPECT_EQ(FForm->GridTextTop(), CenterOffset(c.rowHeight, fontHeight));
    EXPECT_EQ(FForm->GridLineHeight(), 4 + textHeight);
  }
  FForm->SetThumbThumbnailSize(96);
}

TEST_F(MainListTest, SwitchingTheModeRestartsTheWorkerOnEveryRowAndSetsTheRowHeightAtOnce) {
  const fs::path dir = MakeFolder("modes", {{"p1.png", SolidPng(200, 100, 0xFF, 0, 0)},
                                            {"p2.png", SolidPng(30, 60, 0, 0xFF, 0)},
                                            {"p3.png", SolidPng(64, 64, 0, 0, 0xFF)},
                                            {"t4.txt", Text("four")}});
  Open({PathText(dir)});
  ShowPanel();
  ASSERT_TRUE(WaitForWorker());
  TQdFileList& list = *FForm->CurrentFileList();
  ASSERT_EQ(list.Count(), 4);
  const int iconEdge = static_cast<int>(std::nearbyint(Screen().PixelsPerInch() / 96.0 * 16));

  std::vector<int> done;
  FForm->OnListRowDone = [&done](int row) { done.push_back(row); };
  Run(u"ActViewSubShowListByThumbnail");
  EXPECT_EQ(Grid().DefaultRowHeight(), 2 * 4 + FForm->ThumbThumbnailSize());
  // The worker waits for this thread to draw its first row: it cannot have ended yet.
  EXPECT_TRUE(FForm->IsListWorkerRunning());
  ASSERT_TRUE(WaitForWorker());
  EXPECT_EQ(std::set<int>(done.begin(), done.end()), (std::set<int>{0, 1, 2, 3}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.Items(i)->FThumbnailBmp->Width(), FForm->ThumbThumbnailSize()) << i;
  // The red picture is in the middle of its square.
  const int mid = FForm->ThumbThumbnailSize() / 2;
  EXPECT_EQ(list.Items(0)->FThumbnailBmp->Pixel(mid, mid), RGB(0xFF, 0, 0));

  done.clear();
  Run(u"ActViewSubShowListByIcon");
  EXPECT_EQ(Grid().DefaultRowHeight(), iconEdge + 2 * 4);
  EXPECT_TRUE(FForm->IsListWorkerRunning());
  ASSERT_TRUE(WaitForWorker());
  EXPECT_EQ(std::set<int>(done.begin(), done.end()), (std::set<int>{0, 1, 2, 3}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.Items(i)->FThumbnailBmp->Width(), iconEdge) << i;
  EXPECT_EQ(list.FImageList, FForm->Thumbnailer().CurrentSysImageList());
  FForm->OnListRowDone = nullptr;

  // The View menu shows the panel and the mode.
  FForm->View1Click();
  EXPECT_TRUE(FForm->FindMenuItem(u"ToggleShowListPanel1")->Checked());
  const TMenuItem& modes = *FForm->FindMenuItem(u"SelectListMode1");
  ASSERT_EQ(modes.Count(), 2);
  EXPECT_TRUE(modes.Items(0).Checked());
  EXPECT_FALSE(modes.Items(1).Checked());
  EXPECT_TRUE(modes.Items(0).Enabled());
  Run(u"ActButtonCloseListPanel");
  FForm->View1Click();
  EXPECT_FALSE(FForm->FindMenuItem(u"ToggleShowListPanel1")->Checked());
  EXPECT_FALSE(FForm->ListPanel->Visible());
  EXPECT_FALSE(FForm->Splitter001->Visible());
}

TEST_F(MainListTest, AfterScrollingALongFolderTheNewlyVisibleRowsComeNext) {
  constexpr int kFiles = 5000;
  const fs::path dir = MakeFolder("long", {});
  const String creating = FolderForCreating(PathText(dir));
  for (int i = 0; i < kFiles; ++i) {
    HANDLE file = CreateFileW(W(creating + u"\\f" + IntToStr(i) + u".txt"), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << i;
    CloseHandle(file);
  }
  Open({});
  ShowPanel();
  Run(u"ActViewSubShowListByThumbnail");

  std::vector<int> done;
  int64_t top = -1;
  int64_t visible = -1;
  FForm->OnListRowDone = [&](int row) {
    done.push_back(row);
    if (done.size() == 10) {
      // The user drags the thumb to the middle while row 9 is drawn.
      SendMessageW(Grid().Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 64), 0);
      top = Grid().TopRow();
      visible = Grid().VisibleRowCount();
    }
  };
  FForm->OpenFiles({PathText(dir)});
  ASSERT_EQ(FForm->CurrentFileList()->Count(), kFiles);
  ASSERT_TRUE(PumpUntil([&] { return done.size() >= 40; }, 60000));
  FForm->OnListRowDone = nullptr;
  ASSERT_GT(top, 100);  // the thumb moved the rows
  ASSERT_GT(visible, 0);
  EXPECT_EQ(std::vector<int>(done.begin(), done.begin() + 10), [] {
    std::vector<int> first(10);
    std::iota(first.begin(), first.end(), 0);
    return first;
  }());
  // The rows on screen with one above and below, then on from row 10.
  std::vector<int> expected;
  for (int64_t row = top - 1; row <= std::min<int64_t>(top + visible, kFiles - 1); ++row)
    expected.push_back(static_cast<int>(row));
  const size_t shown = expected.size();
  ASSERT_LE(10 + shown + 1, done.size());
  EXPECT_EQ(std::vector<int>(done.begin() + 10, done.begin() + 10 + static_cast<ptrdiff_t>(shown)), expected);
  EXPECT_EQ(done[10 + shown], 10);
  CloseWindow();
  fs::remove_all(dir);
}

TEST_F(MainListTest, OnlyACutTextShowsAHintAndItHoldsTheWholeText) {
  // The panel is made wide, so that a short name and its size and time all fit.
  Open({});
  ShowPanel();
  FForm->ListPanel->SetWidth(600);
  Pump();
  TBitmap probe(8, 8, pf24bit);
  probe.Canvas().Font().Assign(Grid().Font());
  std::string longName = "long";
  while (probe.Canvas().TextWidth(ToString(std::wstring(longName.begin(), longName.end()).c_str())) < 700)
    longName += "W";
  longName += ".txt";
  const fs::path dir = MakeFolder("hints", {{"a.txt", Text("short")}, {longName, Text("long name")}});
  FForm->OpenFiles({PathText(dir)});
  TQdFileList& list = *FForm->CurrentFileList();
  ASSERT_EQ(list.Count(), 2);
  ASSERT_TRUE(WaitForWorker());

  for (const bool thumbnails : {false, true}) {
    SCOPED_TRACE(thumbnails);
    Run(thumbnails ? u"ActViewSubShowListByThumbnail" : u"ActViewSubShowListByIcon");
    ASSERT_TRUE(WaitForWorker());
    PaintGrid();
    TPoint at = TextCellPoint(0);
    SendMouse(Grid(), WM_MOUSEMOVE, at.X, at.Y);
    EXPECT_FALSE(Grid().ShowHint());
    EXPECT_EQ(Grid().Hint(), u"");

    at = TextCellPoint(1);
    SendMouse(Grid(), WM_MOUSEMOVE, at.X, at.Y);
    EXPECT_TRUE(Grid().ShowHint());
    const TQdFileItem& item = *list.Items(1);
    String expected = item.FDisplayName;
    if (thumbnails) {
      wchar_t separator[8] = {};
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, separator, 8);
      expected += u"\r\n" + FormatThousands(item.FFileSize, LocaleThousands()) + u"\r\n" +
                  TimeStampText(item.FTimeStamp, ToString(separator));
    }
    EXPECT_EQ(Grid().Hint(), expected);
    // The icon column never shows one.
    const TRect icon = Grid().CellRect(0, 1);
    SendMouse(Grid(), WM_MOUSEMOVE, icon.Left + 2, icon.Top + 2);
    EXPECT_FALSE(Grid().ShowHint());
  }
}

TEST_F(MainListTest, ARightClickSelectsItsRowThenTheMenuOpensEmptyForAnEmptyTab) {
  const fs::path dir =
      MakeFolder("menu", {{"m1.txt", Text("1")}, {"m2.txt", Text("2")}, {"m3.txt", Text("3")}});
  Open({PathText(dir)});
  ShowPanel();
  ASSERT_TRUE(WaitForWorker());
  ASSERT_EQ(Grid().Row(), 0);
  gMenusOpened = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseMenus);
  const TPoint at = TextCellPoint(2);
  SendMouse(Grid(), WM_RBUTTONDOWN, at.X, at.Y, MK_RBUTTON);
  EXPECT_EQ(Grid().Row(), 2);
  SendMouse(Grid(), WM_RBUTTONUP, at.X, at.Y);
  Pump();
  EXPECT_EQ(gMenusOpened, 1);
  const TMenuItem& popup = FForm->PopupMenu1->Items();
  struct Entry {
    const char16_t* Action;  // null: a line
    const char16_t* Name;
  };
  const Entry entries[] = {
      {u"ActPopOpenFileInCurrentTab", nullptr},
      {u"ActPopOpenFileInNewTab", nullptr},
      {nullptr, nullptr},
      {u"ActFileOpenFileWithAssociatedProgram", u"OpenFileWithAssociatedProgram2"},
      {u"ActPopOpenFileWithExternalProgram", u"OpenFileWithExternalProgram2"},
      {u"ActFileShowFileProperty", u"ShowFileProperty2"},
      {nullptr, nullptr},
      {u"ActFileDeleteFileFromList", u"DeleteFileFromList2"},
  };
  ASSERT_EQ(popup.Count(), static_cast<int>(std::size(entries)));
  for (int i = 0; i < popup.Count(); ++i) {
    const Entry& e = entries[i];
    if (!e.Action) {
      EXPECT_TRUE(popup.Items(i).IsLine()) << i;
      continue;
    }
    ASSERT_NE(popup.Items(i).Action(), nullptr) << i;
    EXPECT_EQ(popup.Items(i).Action()->Name(), e.Action);
    if (e.Name) {
      EXPECT_EQ(popup.Items(i).Name(), e.Name);
    }
  }
  // The current file stays where it was: only the grid's row moved.
  EXPECT_EQ(FForm->CurrentFileList()->FItemIndex, 0);

  Run(u"ActTabOpenNewTab");
  SendMouse(Grid(), WM_RBUTTONDOWN, 5, 5, MK_RBUTTON);
  SendMouse(Grid(), WM_RBUTTONUP, 5, 5);
  Pump();
  KillTimer(nullptr, timer);
  EXPECT_EQ(FForm->PopupMenu1->Items().Count(), 0);
}

TEST_F(MainListTest, EachFileThatCannotBePicturedGivesOneBoxWhileTheWorkerGoesOn) {
  // Bad files of several formats, a file nobody may read while the list runs and a file
  // deleted after it was listed. What the thumbnailer pictures (a red cross, a system
  // icon) is a row done; what it cannot is one box. Never both, never neither.
  const std::vector<uint8_t> png = SolidPng(64, 64, 0, 0xFF, 0);
  const std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + static_cast<ptrdiff_t>(png.size() / 2));
  std::vector<uint8_t> badCrc = png;
  badCrc[png.size() - 20] ^= 0xFF;
  // A BMP header claiming 100000 x 100000 pixels of 32 bits, and nothing after it.
  std::vector<uint8_t> hugeBmp(54, 0);
  auto le32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) hugeBmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  hugeBmp[0] = 'B';
  hugeBmp[1] = 'M';
  le32(2, 54);
  le32(10, 54);
  le32(14, 40);
  le32(18, 100000);
  le32(22, 100000);
  hugeBmp[26] = 1;
  hugeBmp[28] = 32;
  const std::vector<uint8_t> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1,
                                          0,    1,    0,    0,    0xFF, 0xDB, 0, 67, 0};
  const std::vector<uint8_t> gifStart = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0x80, 0, 0};
  const std::vector<uint8_t> aniStart = {'R', 'I', 'F', 'F', 16, 0, 0, 0, 'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h'};
  const fs::path dir = MakeFolder("bad", {{"b01.png", truncatedPng},
                                          {"b02.png", badCrc},
                                          {"b03.bmp", hugeBmp},
                                          {"b04.jpg", jpegStart},
                                          {"b05.gif", gifStart},
                                          {"b06.ico", CorruptIcon()},
                                          {"b07.cur", {0, 0, 2, 0, 9, 0}},
                                          {"b08.ani", aniStart},
                                          {"b09.txt", Text("locked")},
                                          {"b10.txt", Text("deleted")},
                                          {"b11.png", png}});
  for (const bool thumbnails : {false, true}) {
    SCOPED_TRACE(thumbnails);
    Open({});
    // Hidden while the folder is listed: the worker starts only when it is shown.
    if (FForm->ListPanel->Visible()) Run(u"ActButtonCloseListPanel");
    Run(thumbnails ? u"ActViewSubShowListByThumbnail" : u"ActViewSubShowListByIcon");
    FForm->OpenFiles({PathText(dir)});
    ASSERT_FALSE(FForm->IsListWorkerRunning());
    TQdFileList& list = *FForm->CurrentFileList();
    ASSERT_EQ(list.Count(), 11);
    // Listed; now one made unreadable and one gone.
    HANDLE locked = CreateFileW(W(PathText(dir / "b09.txt")), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    const fs::path gone = dir / "b10.txt";
    fs::remove(gone);

    std::vector<int> done;
    FForm->OnListRowDone = [&done](int row) { done.push_back(row); };
    FBoxes.clear();  // the current file's own open error
    ShowPanel();
    ASSERT_TRUE(WaitForWorker());
    Pump();
    FForm->OnListRowDone = nullptr;
    CloseHandle(locked);
    WriteFile(gone, Text("deleted"));

    EXPECT_EQ(done.size() + FBoxes.size(), 11u);
    for (const String& box : FBoxes) EXPECT_EQ(box, MsgErrorCannotGetThumbnail);
    const std::set<int> doneRows(done.begin(), done.end());
    EXPECT_EQ(doneRows.size(), done.size());  // each row once
    EXPECT_TRUE(doneRows.count(10));           // the good picture
    // An unreadable or vanished file: its system icon in thumbnail mode, a box in icon mode.
    EXPECT_EQ(doneRows.count(8) + doneRows.count(9), thumbnails ? 2u : 0u);
    if (!thumbnails) {
      EXPECT_FALSE(doneRows.count(5));  // the icon that is not there
    }
    CloseWindow();
  }
}

TEST_F(MainListTest, ClosingTheWindowWhileAnErrorBoxIsOpenStopsTheWorkerWithoutWaitingForTheBox) {
  // Ten readable files, two whose icons fail, then many more: the worker is still at work
  // when the first box opens, and waits for nothing while it is open.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int i = 0; i < 10; ++i) files.push_back({"c" + std::to_string(100 + i) + ".txt", Text("x")});
  files.push_back({"c110.ico", CorruptIcon()});
  files.push_back({"c111.ico", CorruptIcon()});
  for (int i = 12; i < 300; ++i) files.push_back({"c" + std::to_string(100 + i) + ".txt", Text("x")});
  const fs::path dir = MakeFolder("close", files);
  Open({});
  Run(u"ActViewSubShowListByIcon");
  ShowPanel();

  bool runningAtBox = false;
  bool runningAfterClose = true;
  SetMessageBoxAnswerer([&](const String& text, TMsgDlgType, TMsgDlgButtons, const String&) {
    FBoxes.push_back(text);
    if (FBoxes.size() == 1) {
      runningAtBox = FForm->IsListWorkerRunning();
      // Another window's quit-all: the close arrives while the box is open.
      SendMessageW(FForm->Handle(), WM_CLOSE, 0, 0);
      runningAfterClose = FForm->IsListWorkerRunning();
      // The end of the loop the close asked for is taken back: the test goes on.
      MSG quit;
      while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      }
    }
    return mrOk;
  });
  FForm->OpenFiles({PathText(dir)});
  ASSERT_TRUE(PumpUntil([&] { return !FBoxes.empty(); }, 60000));
  Pump();
  EXPECT_TRUE(runningAtBox);
  EXPECT_FALSE(runningAfterClose);
  // The second file's box was still queued when the window closed: dropped.
  EXPECT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(FBoxes.front(), MsgErrorCannotGetThumbnail);
}

TEST_F(MainListTest, NoListIsFreedWhileTheWorkerMayReadIt) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int i = 0; i < 400; ++i) files.push_back({"r" + std::to_string(i) + ".txt", Text("x")});
  const fs::path dir = MakeFolder("free", files);
  Open({});
  ShowPanel();
  Run(u"ActViewSubShowListByThumbnail");
  auto held = [this](const TQdFileList* list) {
    for (int i = 0; i < FForm->FileListManager().Count(); ++i)
      if (FForm->FileListManager().Items(i) == list) return true;
    return false;
  };
  // Whenever the worker does a row and after every command: its list is alive.
  int checks = 0;
  auto check = [&] {
    ++checks;
    if (FForm->IsListWorkerRunning()) {
      EXPECT_TRUE(held(FForm->ListWorkerList()));
    }
  };
  FForm->OnListRowDone = [&](int) { check(); };

  FForm->OpenFiles({PathText(dir)});
  TQdFileList* folder = FForm->CurrentFileList();
  ASSERT_TRUE(FForm->IsListWorkerRunning());
  EXPECT_EQ(FForm->ListWorkerList(), folder);
  // Entering a tab without a file stops the folder's worker: that tab may now be closed
  // and its record dropped.
  Run(u"ActTabOpenNewTab");
  EXPECT_FALSE(FForm->IsListWorkerRunning());
  FForm->TabSet201->SetTabIndex(0);
  ASSERT_EQ(FForm->CurrentFileList(), folder);
  EXPECT_EQ(FForm->ListWorkerList(), folder);
  Run(u"ActTabCloseCurrentTab");  // into the history, the list kept
  check();
  EXPECT_TRUE(held(folder));
  Run(u"ActTabSubClearClosedTabList");
  check();
  EXPECT_FALSE(held(folder));

  // The folder's record is the first of eleven: it drops out and its list is freed. (The
  // strip keeps its last tab open, so there is one more.)
  FForm->OpenFiles({PathText(dir)});
  folder = FForm->CurrentFileList();
  const int folderTab = FForm->TabSet201->TabIndex();
  for (int i = 0; i < 11; ++i) {
    Run(u"ActTabOpenNewTab");
    FForm->OpenFiles({Path(i % 2 ? "a.txt" : "b.dat")});
  }
  FForm->TabSet201->SetTabIndex(folderTab);
  ASSERT_EQ(FForm->ListWorkerList(), folder);
  for (int i = 0; i < 11 && held(folder); ++i) {
    Run(u"ActTabCloseCurrentTab");
    check();
    Pump();
  }
  EXPECT_FALSE(held(folder));
  FForm->OnListRowDone = nullptr;
  EXPECT_GT(checks, 5);
}

TEST_F(MainListTest, ThumbnailSettingsChangeOnlyWhileNoWorkerRunsAndTheThumbnailsAreRemade) {
  const fs::path dir = MakeFolder("settings", {{"s1.png", SolidPng(120, 80, 0xFF, 0, 0)},
                                               {"s2.png", SolidPng(80, 120, 0, 0, 0xFF)}});
  Open({});
  ShowPanel();
  Run(u"ActViewSubShowListByThumbnail");
  FForm->OpenFiles({PathText(dir)});
  ASSERT_TRUE(FForm->IsListWorkerRunning());
  bool runningMeanwhile = true;
  FForm->ChangeThumbnailSettings([&] {
    runningMeanwhile = FForm->IsListWorkerRunning();
    FForm->Thumbnailer().FrameWidth = 5;
    FForm->SetThumbThumbnailSize(64);
  });
  EXPECT_FALSE(runningMeanwhile);
  EXPECT_EQ(Grid().DefaultRowHeight(), 64 + 2 * 4);
  EXPECT_TRUE(FForm->IsListWorkerRunning());
  ASSERT_TRUE(WaitForWorker());
  const TQdFileList& list = *FForm->CurrentFileList();
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Items(i)->FThumbnailBmp->Width(), 64);
  FForm->Thumbnailer().FrameWidth = 2;
  FForm->SetThumbThumbnailSize(96);
}

TEST_F(MainListTest, AFileGoneFromDiskLeavesTheListAndTheWorkerPicturesTheRest) {
  // Each command lands on the file that has gone: it leaves the list, and the worker it
  // stopped for that is started again on the shorter list.
  struct Case {
    const char16_t* Action;
    int Gone;     // the row whose file is deleted from disk
    int GridRow;  // the list popup's row
  };
  const Case cases[] = {
      {u"ActFileOpenNextFile", 1, 0},
      {u"ActFileOpenPriorFile", 2, 0},
      {u"ActFileReopenFile", 0, 0},
      {u"ActPopOpenFileInCurrentTab", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Action));
    const fs::path dir = MakeFolder("gone", {{"p1.png", SolidPng(20, 20, 0xFF, 0, 0)},
                                             {"p2.png", SolidPng(20, 20, 0, 0xFF, 0)},
                                             {"p3.png", SolidPng(20, 20, 0, 0, 0xFF)}});
    FBoxes.clear();
    Open({});
    ShowPanel();
    Run(u"ActViewSubShowListByThumbnail");
    ASSERT_FALSE(FForm->IsListWorkerRunning());
    // Listed, first file current, nothing pictured yet.
    TQdFileList& list = *FForm->CurrentFileList();
    for (const char* name : {"p1.png", "p2.png", "p3.png"}) list.AddItemFromFileName(PathText(dir / name));
    list.FItemIndex = 0;
    Grid().SetRowCount(list.Count());
    Grid().SetRow(c.GridRow);
    fs::remove(dir / ("p" + std::to_string(c.Gone + 1) + ".png"));

    Run(c.Action);
    EXPECT_EQ(FBoxes.size(), 1u);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FItemIndex, 0);
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(FForm->ListWorkerList(), &list);
    ASSERT_TRUE(WaitForWorker());
    for (int i = 0; i < list.Count(); ++i) {
      const TQdFileItem& item = *list.Items(i);
      EXPECT_EQ(item.FThumbnailBmp->Width(), FForm->ThumbThumbnailSize()) << i;
    }
    CloseWindow();
  }
}
