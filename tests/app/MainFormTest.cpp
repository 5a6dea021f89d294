// The main window started in this process with a command line of its own: which view
// each kind of file gets, captions and info fields, full screen, the keyboard filter,
// the button sheet's faults and what stays behind after the window is gone.
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QdUnits/controls/QdHistoryEdit.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdTabSet.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdTextView.h"
#include "app/KPLib.h"
#include "app/KPLibText.h"
#include "app/Lang.h"
#include "app/Ini.h"
#include "app/LangTable.h"
#include "platform/base/IniFile.h"
#include "app/Main.h"
#include "app/QdFileList.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"
#include "tests/platform/ui/GuiTest.h"

namespace fs = std::filesystem;

namespace {

// Writes the bytes raw; std::ofstream in binary mode creates the file or empties an existing one
// first.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends one PNG chunk: the 4-byte big-endian length of data, the 4-byte type, the data, and a
// CRC-32 over type and data but not over the length. For IEND with no data that gives length 0,
// the type, and the CRC of the four type bytes.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  auto be32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
  };
  be32(static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  be32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A truecolour PNG of one colour.
std::vector<uint8_t> SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  // The standard 8-byte PNG signature.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  // IHDR starts with width, then height, each as 4 big-endian bytes.
  for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<uint8_t>(v >> shift));
  // Bit depth 8 and colour type 2 (RGB truecolour), then compression, filter and interlace
  // methods, all 0.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  PutChunk(png, "IHDR", ihdr);
  std::vector<uint8_t> raw;
  // Each scanline starts with filter byte 0 (none), then three bytes per pixel: a 40 by 30 image
  // gives 30 rows of 121 bytes.
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) raw.insert(raw.end(), {r, g, b});
  }
  // compressBound gives the most room compress may need; compress sets size to the real length,
  // which then trims the buffer.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

// Converts through the path's wide form, relying on wchar_t and char16_t having the same width on
// Windows.
String PathText(const fs::path& path) { return String(reinterpret_cast<const char16_t*>(path.wstring().c_str())); }

// The user's thousands separator, which the info panel puts into byte counts; the buffer holds up
// to 7 characters and a terminator.
String LocaleThousands() {
  wchar_t buffer[8] = {};
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 8);
  return reinterpret_cast<const char16_t*>(buffer);
}

// The file's index in the system icon list, the value a tab's ImageIndex is compared with; 0 when
// the shell call fails.
int ShellIconIndex(const String& path) {
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(W(path), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_SYSICONINDEX)) return 0;
  return info.iIcon;
}

// EnumThreadWindows callback: counts each window through the int the LPARAM points to, and returns
// TRUE to go on.
BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Counts the calling thread's top-level windows, to check that closed main windows leave none
// behind.
int CountThreadWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// A WM_KEYDOWN for key with a repeat count of 1 in the low word of lParam, as IsShortCut receives
// it.
MSG KeyMessage(WORD key) {
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  msg.lParam = 1;
  return msg;
}

}  // namespace

// Each test starts its own window; files and a stand-in executable folder are made once.
class MainFormTest : public ::testing::Test {
 protected:
  // Runs once for all tests. The files live in a temp folder named after the process id, and
  // remove_all first clears what an earlier run with the same id left there.
  static void SetUpTestSuite() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    SDir = fs::path(temp) / ("kp-mainform-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(SDir);
    // folder holds x10.txt and x9.txt to check natural order, empty has no files, and exe serves
    // as the executable folder with its Image sheet.
    fs::create_directories(SDir / "folder");
    fs::create_directories(SDir / "exe" / "Image");
    fs::create_directories(SDir / "empty");
    // 14 bytes of ASCII text in two CRLF lines, the size the info panel must report.
    std::ofstream(SDir / "a.txt", std::ios::binary) << "hello\r\nworld\r\n";
    // 1234 bytes of the pattern i*7 mod 256: not text, and large enough that its size needs a
    // thousands separator.
    std::vector<uint8_t> binary(1234);
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7);
    WriteFile(SDir / "b.dat", binary);
    // c.png is red and d.png blue, both 40 by 30.
    WriteFile(SDir / "c.png", SolidPng(40, 30, 0xFF, 0x00, 0x00));
    WriteFile(SDir / "d.png", SolidPng(40, 30, 0x00, 0x00, 0xFF));
    std::ofstream(SDir / "folder" / "x10.txt", std::ios::binary) << "ten";
    std::ofstream(SDir / "folder" / "x9.txt", std::ios::binary) << "nine";
    // The real sheet, copied beside the test executable by the build.
    fs::copy_file(fs::path(ExeFolder()) / "Image" / "Kola24.png", SDir / "exe" / "Image" / "Kola24.png",
                  fs::copy_options::overwrite_existing);
    // Each window reads and writes its settings here, not beside the test executable.
    SetSettingsFileName(ToString((SDir / "KolaPeek2.ini").wstring().c_str()));
  }
  // Clears the settings-file override and deletes the folder, ignoring errors so that a file still
  // held does not fail the suite.
  static void TearDownTestSuite() {
    SetSettingsFileName(String());
    std::error_code ignored;
    fs::remove_all(SDir, ignored);
  }

  // Folder of the running test executable, where the build put the real Image sheet.
  static std::wstring ExeFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path().wstring();
  }

  // Each test starts with no reported errors, and message boxes are answered at once: their texts
  // go into FBoxes and each returns mrOk, so no dialog blocks the test.
  void SetUp() override {
    ReportedErrors().clear();
    FBoxes.clear();
    FSavedAnswerer = SetMessageBoxAnswerer([this](const String& text, TMsgDlgType, TMsgDlgButtons, const String&) {
      FBoxes.push_back(text);
      return mrOk;
    });
  }
  // Closes any window the test left open and restores the previous answerer. It fails the test if
  // an error was reported, showing the first one.
  void TearDown() override {
    CloseWindow();
    SetMessageBoxAnswerer(FSavedAnswerer);
    EXPECT_TRUE(ReportedErrors().empty()) << (ReportedErrors().empty() ? "" : ToUtf8(ReportedErrors().front()));
  }

  // A new main window opening these paths, shown and settled.
  TMainForm& Open(std::vector<String> args, fs::path exeDir = {}) {
    // ExeDir always ends with a backslash; without exeDir the shared exe folder is used.
    TMainFormParams params;
    params.CommandLine = std::move(args);
    params.ExeDir = PathText(exeDir.empty() ? SDir / "exe" : exeDir) + u"\\";
    FForm = Application().CreateForm<TMainForm>(params);
    // A fixed place and size, so checks that depend on layout see the same sizes every run.
    FForm->SetBounds(50, 50, 700, 450);
    FForm->Show();
    // Handles the messages that showing the window posted before the test checks it.
    Pump();
    return *FForm;
  }

  // Closes the window as the user would, then frees it as the application does after
  // its loop. The end of the loop this asks for is taken back: the tests go on.
  void CloseWindow() {
    // Returns at once when no window is open, as in TearDown after a test that already closed its
    // own.
    if (!FForm) return;
    FForm->Close();
    MSG quit;
    // Removes every WM_QUIT that is waiting, not just one, so none reaches a later Pump.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Freed here because the application's loop, which would free it, is not running.
    FForm->Free();
    FForm = nullptr;
    Pump();
  }

  void CheckFullScreen();

  static String Path(const char* name) { return PathText(SDir / name); }
  // The tab currently selected in the tab set.
  TQdTab& CurrentTab() { return *FForm->TabSet201->Tabs().Items(FForm->TabSet201->TabIndex()); }

  static fs::path SDir;
  TMainForm* FForm = nullptr;
  std::vector<String> FBoxes;
  TMessageBoxAnswerer FSavedAnswerer;
};

fs::path MainFormTest::SDir;

TEST_F(MainFormTest, TextFileShowsTheTextViewWithItsCaptionsAndFields) {
  TMainForm& form = Open({Path("a.txt")});
  EXPECT_TRUE(form.TextView201->Visible());
  EXPECT_FALSE(form.BinaryView201->Visible());
  EXPECT_FALSE(form.ImageView201->Visible());
  EXPECT_EQ(form.GetVisibleView(), form.TextView201);
  EXPECT_EQ(form.Caption(), Application().Title() + u" - " + Path("a.txt"));
  EXPECT_EQ(CurrentTab().Caption(), u"a.txt");
  // The tab shows the shell's icon for the file.
  EXPECT_EQ(CurrentTab().ImageIndex(), ShellIconIndex(Path("a.txt")));
  // 14 Byte is the size written in SetUpTestSuite; the position fields start at 1.
  EXPECT_EQ(form.Panel301->Caption(), u"Text: ASCII [14 Byte]");
  EXPECT_EQ(form.Panel302->Caption(), u"[1, 1]");
  EXPECT_EQ(form.Panel303->Caption(), u"[1 / 1]");
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainFormTest, BinaryFileShowsTheHexViewWithTheLocalesSeparator) {
  TMainForm& form = Open({Path("b.dat")});
  EXPECT_EQ(form.GetVisibleView(), form.BinaryView201);
  EXPECT_FALSE(form.TextView201->Visible());
  // 1234 shown with the user's separator, so the check holds in any locale.
  EXPECT_EQ(form.Panel301->Caption(), u"Binary: .dat [1" + LocaleThousands() + u"234 Byte]");
  EXPECT_EQ(form.Panel302->Caption(), u"[$00000000]");
  EXPECT_EQ(form.Panel303->Caption(), u"[1 / 1]");
}

TEST_F(MainFormTest, PngShowsTheImageViewWithItsPixels) {
  TMainForm& form = Open({Path("c.png")});
  ASSERT_EQ(form.GetVisibleView(), form.ImageView201);
  EXPECT_TRUE(form.ImageView201->Showing());
  // The file's size depends on what zlib produced, so it is read from disk and formatted the same
  // way.
  EXPECT_EQ(form.Panel301->Caption(), u"Image: .png [" + String(u"") +
                                          FormatThousands(static_cast<int64_t>(fs::file_size(SDir / "c.png")),
                                                          LocaleThousands()) +
                                          u" Byte; 24 bpp]");
  // Only the first 20 characters are compared, the picture's size and its shown size; the text
  // after them is not checked.
  EXPECT_EQ(form.Panel302->Caption().substr(0, 20), u"[40, 30] -> [40, 30;");
  // The picture is red wherever the view put it: some pixel of the view shows it.
  TWinControl& view = *form.ImageView201;
  // Paints the view into an off-screen bitmap, then samples every second pixel in each direction.
  TBitmap bitmap(view.Width(), view.Height());
  view.PaintTo(bitmap.Canvas().Handle(), 0, 0);
  int red = 0;
  for (int y = 0; y < view.Height(); y += 2)
    for (int x = 0; x < view.Width(); x += 2)
      if (bitmap.Canvas().Pixel(x, y) == static_cast<TColor>(0x0000FF)) ++red;
  // Drawn at its own size, the 40 by 30 picture covers about 300 sample points, one pixel in four;
  // at least half of that is required.
  EXPECT_GE(red, 15 * 10);
}

TEST_F(MainFormTest, FolderShowsItsFirstFileInNaturalOrder) {
  // The folder's files are shown in natural order: x9 comes before x10, though plain string order
  // would put x10 first.
  TMainForm& form = Open({PathText(SDir / "folder")});
  EXPECT_EQ(form.GetVisibleView(), form.TextView201);
  EXPECT_EQ(CurrentTab().Caption(), u"folder");
  EXPECT_EQ(form.Caption(), Application().Title() + u" - " + PathText(SDir / "folder" / "x9.txt"));
  EXPECT_EQ(form.Panel303->Caption(), u"[1 / 2]");
}

TEST_F(MainFormTest, NothingToOpenLeavesOneEmptyTab) {
  // No arguments, a missing file and an empty folder: each case must end with one empty tab, no
  // view and no message box.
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
    // Each case closes its window before the next one opens.
    CloseWindow();
  }
}

TEST_F(MainFormTest, MenusCarryTheLanguageFilesCaptions) {
  TMainForm& form = Open({});
  // The caption comes from the language table, so it differs from the component name.
  TMenuItem* file = form.FindMenuItem(u"File1");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->Caption().empty());
  EXPECT_NE(file->Caption(), u"File1");
  EXPECT_EQ(form.FindMenuItem(u"OpenFile1")->Caption(), form.Action(u"ActFileOpenFile").Caption());
  EXPECT_FALSE(form.Action(u"ActFileOpenFile").Caption().empty());
  EXPECT_EQ(form.Action(u"ActFileQuitAll").Tag(), 0);
  EXPECT_EQ(form.Action(u"ActButtonJumpTo").Tag(), -1);
  // The menu item is bound to the form's own action object.
  EXPECT_EQ(form.FindMenuItem(u"Zoom1")->Action(), &form.Action(u"ActImageZoom"));
}

TEST_F(MainFormTest, SwitchingTheLanguageRecaptionsMenusAndEmptyTabsOnly) {
  // An executable folder of its own whose Lang folder holds one extra language, named Second after
  // its file.
  const fs::path exe = SDir / "exe-lang";
  fs::create_directories(exe / "Lang");
  TIniFile second;
  second.WriteString(u"MainForm", u"NewTabCaption", u"New tab");
  second.WriteString(u"MainForm", u"File1.Caption", u"&File");
  second.WriteString(u"MainForm", u"ActFileOpenFile.Caption", u"&Open");
  WriteFile(exe / "Lang" / "Second.lang", second.ToBytes());

  // One tab named after the file, plus a new tab that still has the built-in caption.
  TMainForm& form = Open({Path("a.txt")}, exe);
  form.ActTabOpenNewTabExecute();
  Pump();
  const String builtinNewTab = LangDefault(u"MainForm", u"NewTabCaption");
  ASSERT_EQ(form.TabSet201->Tabs().Count(), 2);
  EXPECT_EQ(form.TabSet201->Tabs().Items(1)->Caption(), builtinNewTab);

  // Opens the Tool menu as a click would, before its language submenu is searched.
  form.Tool1Click();
  TMenuItem* languages = form.FindMenuItem(u"ShowLanguage1");
  ASSERT_NE(languages, nullptr);
  TMenuItem* item = nullptr;
  for (int i = 0; i < languages->Count(); ++i)
    if (languages->Items(i).Caption() == u"Second") item = &languages->Items(i);
  ASSERT_NE(item, nullptr);
  form.LanguageMenuClick(*item);
  Pump();

  EXPECT_EQ(form.FindMenuItem(u"File1")->Caption(), u"&File");
  EXPECT_EQ(form.Action(u"ActFileOpenFile").Caption(), u"&Open");
  EXPECT_EQ(form.FindMenuItem(u"OpenFile1")->Caption(), u"&Open");
  // A key the file lacks keeps its built-in text.
  EXPECT_EQ(form.FindMenuItem(u"Edit1")->Caption(), LangDefault(u"MainForm", u"Edit1.Caption"));
  // The file's tab keeps its name; only the empty tab and the global NewTabCaption take the new
  // text.
  EXPECT_EQ(form.TabSet201->Tabs().Items(0)->Caption(), u"a.txt");
  EXPECT_EQ(form.TabSet201->Tabs().Items(1)->Caption(), u"New tab");
  EXPECT_EQ(NewTabCaption, u"New tab");
}

// Runs in a process of its own, started by the test below.
void MainFormTest::CheckFullScreen() {
  TMainForm& form = Open({Path("a.txt")});
  // Leaving full screen must give back exactly these normal bounds.
  const TRect normal = form.BoundsRect();
  form.ActViewToggleShowInFullScreenExecute();
  Pump();
  // Full screen hides the menu and the info panel and maximises the window.
  EXPECT_TRUE(form.FullScreen());
  EXPECT_EQ(form.Menu(), nullptr);
  EXPECT_FALSE(form.InfoPanel->Visible());
  EXPECT_EQ(form.WindowState(), wsMaximized);
  form.ActViewToggleShowInFullScreenExecute();
  Pump();
  EXPECT_FALSE(form.FullScreen());
  EXPECT_EQ(form.WindowState(), wsNormal);
  EXPECT_EQ(form.BoundsRect(), normal);
  EXPECT_NE(form.Menu(), nullptr);
  EXPECT_TRUE(form.InfoPanel->Visible());
  // The list panel is hidden after the round trip.
  EXPECT_FALSE(form.ListPanel->Visible());

  // A second round trip that starts maximised must come back maximised with a sizeable border.
  form.SetWindowState(wsMaximized);
  Pump();
  form.ActViewToggleShowInFullScreenExecute();
  Pump();
  form.ActViewToggleShowInFullScreenExecute();
  Pump();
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
  // The threadsafe style runs the test executable again for the death test, so the check runs in a
  // fresh process in which no window has been destroyed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 1 when an expectation failed, which fails EXPECT_EXIT in the parent; the
  // empty pattern accepts any stderr output.
  EXPECT_EXIT(
      {
        CheckFullScreen();
        CloseWindow();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}


TEST_F(MainFormTest, FindAndJumpBoxesKeepPlainKeys) {
  TMainForm& form = Open({Path("a.txt"), Path("b.dat")});
  TAction& next = form.Action(u"ActFileOpenNextFile");
  // Makes the plain letter A a shortcut, which the find box must keep to itself.
  next.SetShortCut(ShortCut('A', 0));
  // Shows the find and jump panel and puts focus in its edit box.
  form.Panel202->Show();
  form.HistoryEdit201->SetFocus();
  Pump();
  ASSERT_EQ(form.ActiveControl(), form.HistoryEdit201);
  TQdFileList& list = *form.CurrentFileList();
  const int index = list.FItemIndex;
  // With the edit box focused, A is not taken as a shortcut, and the current file stays the same.
  EXPECT_FALSE(form.IsShortCut(KeyMessage('A')));
  EXPECT_EQ(list.FItemIndex, index);
  // F1 still fires: help, whose file the stand-in folder lacks.
  form.Action(u"ActHelpShowHelp").SetShortCut(ShortCut(VK_F1, 0));
  EXPECT_TRUE(form.IsShortCut(KeyMessage(VK_F1)));
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_NE(FBoxes[0].find(u"Help\\index.html"), String::npos);
}

TEST_F(MainFormTest, UpAndDownMoveThroughFilesWhileTheImageFits) {
  TMainForm& form = Open({Path("c.png"), Path("d.png")});
  // With two images open, the image view has the focus.
  ASSERT_EQ(form.ActiveControl(), form.ImageView201);
  TQdFileList& list = *form.CurrentFileList();
  EXPECT_EQ(list.FItemIndex, 0);
  // While the image fits, Down acts as the next-file shortcut.
  EXPECT_TRUE(form.IsShortCut(KeyMessage(VK_DOWN)));
  EXPECT_EQ(list.FItemIndex, 1);
  // A thousand other key presses must not add secondary shortcuts; each action keeps exactly one.
  for (int i = 0; i < 1000; ++i) form.IsShortCut(KeyMessage(VK_SHIFT));
  EXPECT_EQ(form.Action(u"ActFileOpenNextFile").SecondaryShortCuts().size(), 1u);
  EXPECT_EQ(form.Action(u"ActFileOpenPriorFile").SecondaryShortCuts().size(), 1u);
  EXPECT_TRUE(form.IsShortCut(KeyMessage(VK_UP)));
  EXPECT_EQ(list.FItemIndex, 0);

  // Zoomed in until it scrolls, Up and Down are the view's.
  form.ImageView201->Render(0, false, 40.0);
  Pump();
  ASSERT_TRUE(form.ImageView201->IsScrollBarVisible(true));
  // Now Down belongs to the view: no shortcut fires, the file stays the same, and the next-file
  // action has lost its secondary shortcut.
  EXPECT_FALSE(form.IsShortCut(KeyMessage(VK_DOWN)));
  EXPECT_EQ(list.FItemIndex, 0);
  EXPECT_TRUE(form.Action(u"ActFileOpenNextFile").SecondaryShortCuts().empty());
}

TEST_F(MainFormTest, UnreadableOrNarrowButtonSheetIsReportedAndStartUpGoesOn) {
  struct Case {
    const char* folder;
    std::vector<uint8_t> bytes;
  };
  // One sheet that is not a PNG, and one real PNG only 3 pixels wide and 24 high.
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
    // Each bad sheet gives exactly one message box, naming the sheet's path with a reason in
    // parentheses, and the file still opens in the text view.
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
  // The files exist when they are listed and are removed before ShowSteps, which must then find
  // them gone.
  list.AddItemFromFileName(PathText(gone1));
  list.AddItemFromFileName(PathText(gone2));
  list.AddItemFromFileName(Path("a.txt"));
  fs::remove(gone1);
  fs::remove(gone2);
  list.FItemIndex = 0;
  // ShowSteps drops each missing file with one message box and moves on, leaving a.txt as the only
  // item, at index 0.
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
  // Splitter301 accepts sizes from 150 to 300. Splitter302 accepts sizes from 100 to 400, so of
  // all these sizes only 99 and 401 fail for it.
  for (const Case& c : {Case{149, false, true}, Case{150, true, true}, Case{300, true, true}, Case{301, false, true},
                        Case{99, false, false}, Case{400, false, true}, Case{401, false, false}}) {
    int size = c.size;
    // Reset to true before each call, so a refusal from one handler cannot carry over into the
    // next check.
    bool accept = true;
    form.Splitter301CanResize(size, accept);
    EXPECT_EQ(accept, c.first) << c.size;
    accept = true;
    form.Splitter302CanResize(size, accept);
    EXPECT_EQ(accept, c.second) << c.size;
  }
}

TEST_F(MainFormTest, NoWindowsOrGdiObjectsStayBehind) {
  // Each round opens a text file and an image, moves to the next file and closes, so both views
  // are used.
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
  // Counts taken after the second round are the baseline for the third.
  const int windows = CountThreadWindows();
  const int objects = CountGdiObjects();
  round();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), objects);
}

TEST_F(MainFormTest, DroppedFilesOpenLikeTheCommandLine) {
  TMainForm& form = Open({});
  // A DROPFILES block listing b.dat, copied into movable global memory, the form WM_DROPFILES
  // hands over.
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
  // When the owned form is destroyed, records whether the main form's tab images still exist.
  owned->OnDestroy = [&](TComponent*) {
    objectsAlive = form.TabImages() != nullptr;
  };
  CloseWindow();
  // The owned form went while the main form's tab images were still there.
  EXPECT_TRUE(objectsAlive);
}
