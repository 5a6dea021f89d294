// The main window started in this process with a command line of its own: which view
// each kind of file gets, captions and info fields, full screen, the keyboard filter,
// the button sheet's faults and what stays behind after the window is gone.
#include "tests/app/window/MainFormFixture.h"

#include "QdUnits/controls/QdHistoryEdit.h"
#include "QdUnits/controls/QdSpinEdit.h"
#include "app/dialogs/Option.h"
#include "tests/app/dialogs/IconProbe.h"
#include "tests/platform/ui/WindowCapture.h"

#include <cstdio>

TEST_F(MainFormTest, TextFileShowsTheTextViewWithItsCaptionsAndFields) {
  TMainForm& form = Open({Path("a.txt")});
  EXPECT_TRUE(form.TextView201->Visible());
  EXPECT_FALSE(form.BinaryView201->Visible());
  EXPECT_FALSE(form.ImageView201->Visible());
  EXPECT_EQ(form.GetVisibleView(), form.TextView201);
  EXPECT_EQ(form.Caption(), Application().Title() + u" - " + Path("a.txt"));
  EXPECT_EQ(CurrentTab().Caption(), u"a.txt");
  EXPECT_EQ(CurrentTab().ImageIndex(), ShellIconIndex(Path("a.txt")));
  EXPECT_EQ(form.Panel301->Caption(), u"Text: ASCII [14 Byte]");
  EXPECT_EQ(form.Panel302->Caption(), u"[1, 1]");
  EXPECT_EQ(form.Panel303->Caption(), u"[1 / 1]");
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainFormTest, BinaryFileShowsTheHexViewWithTheLocalesSeparator) {
  TMainForm& form = Open({Path("b.dat")});
  EXPECT_EQ(form.GetVisibleView(), form.BinaryView201);
  EXPECT_FALSE(form.TextView201->Visible());
  EXPECT_EQ(form.Panel301->Caption(), u"Binary: .dat [1" + LocaleThousands() + u"234 Byte]");
  EXPECT_EQ(form.Panel302->Caption(), u"[$00000000]");
  EXPECT_EQ(form.Panel303->Caption(), u"[1 / 1]");
}

TEST_F(MainFormTest, PngShowsTheImageViewWithItsPixels) {
  TMainForm& form = Open({Path("c.png")});
  ASSERT_EQ(form.GetVisibleView(), form.ImageView201);
  EXPECT_TRUE(form.ImageView201->Showing());
  EXPECT_EQ(form.Panel301->Caption(), u"Image: .png [" + String(u"") +
                                          FormatThousands(static_cast<int64_t>(fs::file_size(SDir / "c.png")),
                                                          LocaleThousands()) +
                                          u" Byte; 24 bpp]");
  EXPECT_EQ(form.Panel302->Caption().substr(0, 20), u"[40, 30] -> [40, 30;");
  // The picture is red wherever the view put it: some pixel of the view shows it.
  TWinControl& view = *form.ImageView201;
  TBitmap bitmap(view.Width(), view.Height());
  view.PaintTo(bitmap.Canvas().Handle(), 0, 0);
  int red = 0;
  for (int y = 0; y < view.Height(); y += 2)
    for (int x = 0; x < view.Width(); x += 2)
      if (bitmap.Canvas().Pixel(x, y) == static_cast<TColor>(0x0000FF)) ++red;
  EXPECT_GE(red, 15 * 10);
}

TEST_F(MainFormTest, FolderShowsItsFirstFileInNaturalOrder) {
  TMainForm& form = Open({PathText(SDir / "folder")});
  EXPECT_EQ(form.GetVisibleView(), form.TextView201);
  EXPECT_EQ(CurrentTab().Caption(), u"folder");
  EXPECT_EQ(form.Caption(), Application().Title() + u" - " + PathText(SDir / "folder" / "x9.txt"));
  EXPECT_EQ(form.Panel303->Caption(), u"[1 / 2]");
}

TEST_F(MainFormTest, NothingToOpenLeavesOneEmptyTab) {
  for (const std::vector<String>& args :
       {std::vector<String>{}, std::vector<String>{Path("missing.txt")}, std::vector<String>{PathText(SDir / "empty")}}) {
    TMainForm& form = Open(args);
    EXPECT_EQ(form.TabSet201->Tabs().Count(), 1);
    EXPECT_EQ(CurrentTab().Caption(), NewTabCaption);
    EXPECT_FALSE(NewTabCaption.empty());
    EXPECT_EQ(form.GetVisibleView(), nullptr);
    EXPECT_EQ(form.Caption(), Application().Title());
    EXPECT_EQ(form.Panel301->Caption(), u"");
    EXPECT_TRUE(FBoxes.empty());
    CloseWindow();
  }
}

TEST_F(MainFormTest, MenusCarryTheLanguageFilesCaptions) {
  TMainForm& form = Open({});
  TMenuItem* file = form.FindMenuItem(u"File1");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->Caption().empty());
  EXPECT_NE(file->Caption(), u"File1");
  EXPECT_EQ(form.FindMenuItem(u"OpenFile1")->Caption(), form.Action(u"ActFileOpenFile").Caption());
  EXPECT_FALSE(form.Action(u"ActFileOpenFile").Caption().empty());
  EXPECT_EQ(form.Action(u"ActFileQuitAll").Tag(), 0);
  EXPECT_EQ(form.Action(u"ActButtonJumpTo").Tag(), -1);
  EXPECT_EQ(form.FindMenuItem(u"Zoom1")->Action(), &form.Action(u"ActImageZoom"));
}

TEST_F(MainFormTest, SwitchingTheLanguageRecaptionsMenusAndEmptyTabsOnly) {
  const fs::path exe = SDir / "exe-lang";
  fs::create_directories(exe / "Lang");
  TIniFile second;
  second.WriteString(u"MainForm", u"NewTabCaption", u"New tab");
  second.WriteString(u"MainForm", u"File1.Caption", u"&File");
  second.WriteString(u"MainForm", u"ActFileOpenFile.Caption", u"&Open");
  second.WriteString(u"OptionForm", u"OptionForm.Caption", u"Options");
  WriteFile(exe / "Lang" / "Second.lang", second.ToBytes());

  TMainForm& form = Open({Path("a.txt")}, exe);
  form.ActTabOpenNewTabExecute();
  Pump();
  const String builtinNewTab = LangDefault(u"MainForm", u"NewTabCaption");
  ASSERT_EQ(form.TabSet201->Tabs().Count(), 2);
  EXPECT_EQ(form.TabSet201->Tabs().Items(1)->Caption(), builtinNewTab);

  form.Tool1Click();
  TMenuItem* languages = form.FindMenuItem(u"ShowLanguage1");
  ASSERT_NE(languages, nullptr);
  TMenuItem* item = nullptr;
  for (int i = 0; i < languages->Count(); ++i)
    if (languages->Items(i).Caption() == u"Second") item = &languages->Items(i);
  ASSERT_NE(item, nullptr);
  // An open option dialog takes the new texts too.
  form.Action(u"ActToolShowOption").Execute();
  Pump();
  ASSERT_NE(OptionForm, nullptr);
  form.LanguageMenuClick(*item);
  Pump();
  EXPECT_EQ(OptionForm->Caption(), u"Options");
  OptionForm->Free();
  Pump();

  EXPECT_EQ(form.FindMenuItem(u"File1")->Caption(), u"&File");
  EXPECT_EQ(form.Action(u"ActFileOpenFile").Caption(), u"&Open");
  EXPECT_EQ(form.FindMenuItem(u"OpenFile1")->Caption(), u"&Open");
  // A key the file lacks keeps its built-in text.
  EXPECT_EQ(form.FindMenuItem(u"Edit1")->Caption(), LangDefault(u"MainForm", u"Edit1.Caption"));
  EXPECT_EQ(form.TabSet201->Tabs().Items(0)->Caption(), u"a.txt");
  EXPECT_EQ(form.TabSet201->Tabs().Items(1)->Caption(), u"New tab");
  EXPECT_EQ(NewTabCaption, u"New tab");
}

namespace {

// Ends a child of a death test with its verdict, its failures on the error stream that
// the parent shows.
[[noreturn]] void ExitWithTheChildsResult() {
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result.total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result.GetTestPartResult(i);
    if (part.failed()) std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.summary());
  }
  std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

void MainFormTest::CheckFullScreen() {
  TMainForm& form = Open({Path("a.txt")});
  const TRect normal = form.BoundsRect();
  form.ActViewToggleShowInFullScreenExecute();
  // Wine carries a window's new state over its X connection: on a busy machine it lands
  // after more than one round of messages.
  PumpUntil([&] { return form.FullScreen() && form.WindowState() == wsMaximized && !form.InfoPanel->Visible(); });
  EXPECT_TRUE(form.FullScreen());
  EXPECT_EQ(form.Menu(), nullptr);
  EXPECT_FALSE(form.InfoPanel->Visible());
  EXPECT_EQ(form.WindowState(), wsMaximized);
  form.ActViewToggleShowInFullScreenExecute();
  PumpUntil([&] { return !form.FullScreen() && form.WindowState() == wsNormal && form.BoundsRect() == normal; });
  EXPECT_FALSE(form.FullScreen());
  EXPECT_EQ(form.WindowState(), wsNormal);
  EXPECT_EQ(form.BoundsRect(), normal);
  EXPECT_NE(form.Menu(), nullptr);
  EXPECT_TRUE(form.InfoPanel->Visible());
  EXPECT_FALSE(form.ListPanel->Visible());

  form.SetWindowState(wsMaximized);
  PumpUntil([&] { return IsZoomed(form.Handle()) != FALSE; });
  form.ActViewToggleShowInFullScreenExecute();
  PumpUntil([&] { return form.FullScreen() && form.Menu() == nullptr; });
  form.ActViewToggleShowInFullScreenExecute();
  PumpUntil([&] { return !form.FullScreen() && form.WindowState() == wsMaximized; });
  EXPECT_EQ(form.WindowState(), wsMaximized);
  EXPECT_EQ(form.BorderStyle(), bsSizeable);
  // Back to normal before the window goes (see below).
  form.SetWindowState(wsNormal);
  Pump();
}

// Wine 8 on Xvfb drops its X connection when a window is maximised or made borderless
// full screen after other windows of the process were destroyed, as the tests before
// this one do: the check runs in a process of its own.
TEST_F(MainFormTest, FullScreenReturnsToTheSamePlaceAndState) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CheckFullScreen();
        CloseWindow();
        ExitWithTheChildsResult();
      },
      ::testing::ExitedWithCode(0), "");
}


namespace {

RECT MonitorOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcMonitor;
}

RECT ScreenRectOf(TWinControl& control) {
  RECT r;
  GetWindowRect(control.Handle(), &r);
  return r;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Moves the real pointer, as the user's mouse does.
void MovePointer(int x, int y) { SetCursorPos(x, y); }

}  // namespace

void MainFormTest::CheckFullScreenCoversTheMonitor(bool maximised) {
  TMainForm& form = Open({Path("a.txt")});
  if (maximised) {
    form.SetWindowState(wsMaximized);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(form.Handle()) != FALSE; }, 60000));
  }
  WINDOWPLACEMENT before{sizeof before};
  ASSERT_TRUE(GetWindowPlacement(form.Handle(), &before));
  const RECT monitor = MonitorOf(form.Handle());
  // The pointer waits in the middle of the screen, away from the strip.
  MovePointer((monitor.left + monitor.right) / 2, (monitor.top + monitor.bottom) / 2);
  Pump();
  auto clientOnScreen = [&] {
    RECT client;
    GetClientRect(form.Handle(), &client);
    MapWindowPoints(form.Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    return RectText(client);
  };
  // The window as it is, frame and all, whatever size the system gives a frame.
  const std::string windowBefore = RectText(ScreenRectOf(form));
  const std::string clientBefore = clientOnScreen();

  form.ActViewToggleShowInFullScreenExecute();
  // The client area is the monitor, and the strip's top row is the screen's top row.
  PumpUntil([&] { return form.FullScreen() && clientOnScreen() == RectText(monitor); });
  ASSERT_TRUE(form.FullScreen());
  ASSERT_EQ(form.Menu(), nullptr);
  EXPECT_EQ(clientOnScreen(), RectText(monitor));
  const RECT strip = ScreenRectOf(*form.TabSet201);
  EXPECT_EQ(strip.top, monitor.top);
  EXPECT_EQ(strip.left, monitor.left);
  EXPECT_EQ(strip.right, monitor.right);

  // The pointer at the top of the screen brings the menu bar back ...
  const int x = (strip.left + strip.right) / 2;
  MovePointer(x, monitor.top);
  EXPECT_TRUE(PumpUntil([&] { return form.Menu() == form.MainMenu1.get(); }, 60000));
  // ... and the strip's lower part, below the reveal zone, takes it away again.
  const RECT lowered = ScreenRectOf(*form.TabSet201);
  MovePointer(x, lowered.bottom - 2);
  EXPECT_TRUE(PumpUntil([&] { return form.Menu() == nullptr; }, 60000));
  MovePointer(x, monitor.top);
  EXPECT_TRUE(PumpUntil([&] { return form.Menu() == form.MainMenu1.get(); }, 60000));
  MovePointer((monitor.left + monitor.right) / 2, (monitor.top + monitor.bottom) / 2);

  form.ActViewToggleShowInFullScreenExecute();
  PumpUntil([&] {
    return !form.FullScreen() && form.WindowState() == (maximised ? wsMaximized : wsNormal) &&
           RectText(ScreenRectOf(form)) == windowBefore && clientOnScreen() == clientBefore;
  });
  EXPECT_FALSE(form.FullScreen());
  EXPECT_EQ(form.Menu(), form.MainMenu1.get());
  EXPECT_EQ(form.BorderStyle(), bsSizeable);
  EXPECT_EQ(form.WindowState(), maximised ? wsMaximized : wsNormal);
  // The same window as before: a maximised one has its frame beyond the screen again.
  EXPECT_EQ(RectText(ScreenRectOf(form)), windowBefore);
  EXPECT_EQ(clientOnScreen(), clientBefore);
  if (maximised) SaveScreenAreaPng(monitor, u"full-screen-left-maximised.png");
  WINDOWPLACEMENT after{sizeof after};
  ASSERT_TRUE(GetWindowPlacement(form.Handle(), &after));
  EXPECT_EQ(after.showCmd, before.showCmd);
  EXPECT_EQ(RectText(after.rcNormalPosition), RectText(before.rcNormalPosition));
  // A maximised window restores to where it was before it was maximised.
  form.SetWindowState(wsNormal);
  ASSERT_TRUE(PumpUntil([&] { return !IsZoomed(form.Handle()); }, 60000));
  RECT normal;
  GetWindowRect(form.Handle(), &normal);
  EXPECT_EQ(RectText(normal), RectText(before.rcNormalPosition));
}

// In a process of its own for the reason above.
TEST_F(MainFormTest, FullScreenCoversTheMonitorAndThePointerAtTheTopBringsTheMenu) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool maximised : {false, true}) {
    EXPECT_EXIT(
        {
          CheckFullScreenCoversTheMonitor(maximised);
          CloseWindow();
          ExitWithTheChildsResult();
        },
        ::testing::ExitedWithCode(0), "")
        << (maximised ? "maximised" : "normal");
  }
}

// Letters, digits, Enter and the arrows belong to the find box and the jump box, even
// when a window shortcut is one of those plain keys; F1 still fires there.
TEST_F(MainFormTest, FindAndJumpBoxesKeepPlainKeys) {
  TMainForm& form = Open({Path("a.txt"), Path("b.dat")});
  TAction& next = form.Action(u"ActFileOpenNextFile");
  form.Action(u"ActHelpShowHelp").SetShortCut(ShortCut(VK_F1, 0));
  struct Box {
    const char* Name;
    TWinControl* Bar;
    TWinControl* Edit;
  } boxes[] = {{"find", form.Panel202, form.HistoryEdit201}, {"jump", form.Panel201, form.SpinEdit201}};
  const WORD keys[] = {'A', 'Z', '0', '7', VK_RETURN, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
  TQdFileList& list = *form.CurrentFileList();
  const int index = list.FItemIndex;
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.Name);
    box.Bar->Show();
    box.Edit->SetFocus();
    Pump();
    ASSERT_EQ(form.ActiveControl(), box.Edit);
    for (WORD key : keys) {
      SCOPED_TRACE(key);
      next.SetShortCut(ShortCut(key, 0));
      EXPECT_FALSE(form.IsShortCut(KeyMessage(key)));
      EXPECT_EQ(list.FItemIndex, index);
    }
    // F1 still fires: help, whose file the stand-in folder lacks.
    FBoxes.clear();
    EXPECT_TRUE(form.IsShortCut(KeyMessage(VK_F1)));
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_NE(FBoxes[0].find(u"Help\\index.html"), String::npos);
  }
  // Elsewhere the same plain key is the shortcut.
  form.TextView201->SetFocus();
  Pump();
  next.SetShortCut(ShortCut(VK_RETURN, 0));
  EXPECT_TRUE(form.IsShortCut(KeyMessage(VK_RETURN)));
  EXPECT_EQ(list.FItemIndex, index + 1);
}

TEST_F(MainFormTest, UpAndDownMoveThroughFilesWhileTheImageFits) {
  TMainForm& form = Open({Path("c.png"), Path("d.png")});
  ASSERT_EQ(form.ActiveControl(), form.ImageView201);
  TQdFileList& list = *form.CurrentFileList();
  EXPECT_EQ(list.FItemIndex, 0);
  EXPECT_TRUE(form.IsShortCut(KeyMessage(VK_DOWN)));
  EXPECT_EQ(list.FItemIndex, 1);
  for (int i = 0; i < 1000; ++i) form.IsShortCut(KeyMessage(VK_SHIFT));
  EXPECT_EQ(form.Action(u"ActFileOpenNextFile").SecondaryShortCuts().size(), 1u);
  EXPECT_EQ(form.Action(u"ActFileOpenPriorFile").SecondaryShortCuts().size(), 1u);
  EXPECT_TRUE(form.IsShortCut(KeyMessage(VK_UP)));
  EXPECT_EQ(list.FItemIndex, 0);

  // Zoomed in until it scrolls, Up and Down are the view's.
  form.ImageView201->Render(0, false, 40.0);
  Pump();
  ASSERT_TRUE(form.ImageView201->IsScrollBarVisible(true));
  EXPECT_FALSE(form.IsShortCut(KeyMessage(VK_DOWN)));
  EXPECT_EQ(list.FItemIndex, 0);
  EXPECT_TRUE(form.Action(u"ActFileOpenNextFile").SecondaryShortCuts().empty());
}

TEST_F(MainFormTest, UnreadableOrNarrowButtonSheetIsReportedAndStartUpGoesOn) {
  struct Case {
    const char* folder;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"garbage", {'n', 'o', 't', ' ', 'p', 'n', 'g'}},
      {"narrow", SolidPng(3, 24, 1, 2, 3)},
  };
  for (const Case& c : cases) {
    const fs::path exe = SDir / c.folder;
    fs::create_directories(exe / "Image");
    WriteFile(exe / "Image" / "Kola24.png", c.bytes);
    FBoxes.clear();
    TMainForm& form = Open({Path("a.txt")}, exe);
    ASSERT_EQ(FBoxes.size(), 1u) << c.folder;
    EXPECT_NE(FBoxes[0].find(PathText(exe / "Image" / "Kola24.png")), String::npos);
    EXPECT_NE(FBoxes[0].find(u" ("), String::npos);
    EXPECT_EQ(form.TabSet201->Tabs().Count(), 1);
    EXPECT_EQ(form.GetVisibleView(), form.TextView201);
    CloseWindow();
  }
}

TEST_F(MainFormTest, MissingFilesLeaveTheListOneAfterAnother) {
  const fs::path gone1 = SDir / "gone1.txt";
  const fs::path gone2 = SDir / "gone2.txt";
  std::ofstream(gone1) << "1";
  std::ofstream(gone2) << "2";
  TMainForm& form = Open({});
  // Listed, then deleted from disk before they are shown.
  TQdFileList& list = *form.CurrentFileList();
  list.AddItemFromFileName(PathText(gone1));
  list.AddItemFromFileName(PathText(gone2));
  list.AddItemFromFileName(Path("a.txt"));
  fs::remove(gone1);
  fs::remove(gone2);
  list.FItemIndex = 0;
  form.ShowSteps(list);
  EXPECT_EQ(FBoxes.size(), 2u);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.FItemIndex, 0);
  EXPECT_EQ(form.GetVisibleView(), form.TextView201);
  EXPECT_EQ(form.Panel303->Caption(), u"[1 / 1]");
}

TEST_F(MainFormTest, SplitterLimits) {
  TMainForm& form = Open({});
  struct Case {
    int size;
    bool first;
    bool second;
  };
  for (const Case& c : {Case{149, false, true}, Case{150, true, true}, Case{300, true, true}, Case{301, false, true},
                        Case{99, false, false}, Case{400, false, true}, Case{401, false, false}}) {
    int size = c.size;
    bool accept = true;
    form.Splitter301CanResize(size, accept);
    EXPECT_EQ(accept, c.first) << c.size;
    accept = true;
    form.Splitter302CanResize(size, accept);
    EXPECT_EQ(accept, c.second) << c.size;
  }
}

TEST_F(MainFormTest, NoWindowsOrGdiObjectsStayBehind) {
  auto round = [this] {
    Open({Path("a.txt"), Path("c.png")});
    FForm->ActFileOpenNextFileExecute();
    Pump();
    CloseWindow();
  };
  // A first window lets the system make what it keeps for the process (Wine makes a
  // system colour's brush on first use); the two rounds after it must leave nothing.
  round();
  round();
  const int windows = CountThreadWindows();
  const int objects = CountGdiObjects();
  round();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), objects);
}

TEST_F(MainFormTest, DroppedFilesOpenLikeTheCommandLine) {
  TMainForm& form = Open({});
  const std::vector<uint8_t> block = BuildDropFilesBlock(Path("b.dat"));
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, block.size());
  ASSERT_NE(memory, nullptr);
  std::copy(block.begin(), block.end(), static_cast<uint8_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  // The window owns and frees the block.
  EXPECT_EQ(SendMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0), 0);
  EXPECT_EQ(form.GetVisibleView(), form.BinaryView201);
  EXPECT_EQ(CurrentTab().Caption(), u"b.dat");
  EXPECT_EQ(form.TabSet201->Tabs().Count(), 1);
}

TEST_F(MainFormTest, OwnedWindowsGoBeforeTheObjectsTheySaveFrom) {
  TMainForm& form = Open({});
  // A stand-in for the option dialog, which saves from the window's objects as it goes.
  TForm* owned = CreateComponent<TForm>(&form);
  owned->Show();
  Pump();
  bool objectsAlive = false;
  owned->OnDestroy = [&](TComponent*) {
    objectsAlive = form.TabImages() != nullptr;
  };
  CloseWindow();
  EXPECT_TRUE(objectsAlive);
}

TEST_F(MainFormTest, TheWindowShowsTheProgramsOwnIconNotTheGenericOne) {
  using namespace icon_probe;
  const TIconGroup group = FirstIconGroup();
  ASSERT_TRUE(group.Found);
  HMODULE module = GetModuleHandleW(nullptr);
  for (int size : {16, 24, 32, 48, 256}) {
    HICON icon = static_cast<HICON>(LoadImageW(module, group.Resource(), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    DestroyIcon(icon);
  }
  TMainForm& form = Open({});
  HICON generic = LoadIconW(nullptr, IDI_APPLICATION);
  struct Case {
    WPARAM Kind;
    int Metric;
  };
  for (const Case& c : {Case{ICON_BIG, SM_CXICON}, Case{ICON_SMALL, SM_CXSMICON}}) {
    SCOPED_TRACE(c.Kind);
    const int size = GetSystemMetrics(c.Metric);
    auto shown = reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, c.Kind, 0));
    ASSERT_NE(shown, nullptr);
    HICON own = static_cast<HICON>(LoadImageW(module, group.Resource(), IMAGE_ICON, size, size, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(IconPixels(shown, size), IconPixels(own, size));
    EXPECT_NE(IconPixels(shown, size), IconPixels(generic, size));
    DestroyIcon(own);
  }
}
