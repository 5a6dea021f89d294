/*
 * Tests the KPLib helpers: message boxes and their seams, the Windows version gate, file and shell
 * calls, the system icon cache, posted file drops, PNG sprite slicing, control and dialog set-up,
 * message pumps and the freeing of threads. Each test runs in KPLibTest, which resets the four
 * seams before and after the test and drains the queue afterwards, so an answerer, caption
 * function, version query or posted quit cannot reach the next test. Window callbacks cannot take
 * test state, so they write through the global pointers gBoxSeen and gDropSeen. Each test sets its
 * pointer before the trigger and clears it before its stack object dies. PumpTest adds a hidden
 * counting window and zeroes its counters for each test.
 */
#include "app/common/KPLib.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "QdUnits/controls/QdPngButton.h"
#include "platform/base/Exception.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/PngImageList.h"
#include "platform/ui/Actions.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/Thread.h"

namespace {

namespace fs = std::filesystem;

// Copies the path's UTF-16 wide characters one by one into String, so non-ASCII names reach the
// code under test unchanged.
String ToStr(const fs::path& path) {
  const std::wstring w = path.wstring();
  return String(w.begin(), w.end());
}

// Takes every queued message off the queue without a pump of the code under test.
void Drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A WM_QUIT is removed but not dispatched, so a quit left by one test cannot end the next
    // test's pump.
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
  }
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The process id and the object's address together give a distinct folder to concurrent test
    // processes and to TempFolder objects alive at once.
    FPath = fs::temp_directory_path() / ("kplib-" + std::to_string(GetCurrentProcessId()) + "-" +
                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(FPath);
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing when a file inside is still open.
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  const fs::path& Path() const { return FPath; }
  fs::path File(const char* name) const {
    const fs::path path = FPath / name;
    // CREATE_ALWAYS truncates an existing file, and the handle is closed at once so the folder can
    // be removed later. The path is returned even when creation failed, so any failure shows up in
    // the caller's checks.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return path;
  }

 private:
  fs::path FPath;
};

// Restores the seams whatever a test did.
class KPLibTest : public ::testing::Test {
 protected:
  // A main window's language set-up, in another suite, leaves its caption in place.
  void SetUp() override { ResetSeams(); }
  void TearDown() override {
    // The seams are reset before the drain, so no message dispatched during the drain reaches a
    // seam the test installed.
    ResetSeams();
    Drain();
  }
  static void ResetSeams() {
    // Every seam setter gets nullptr. The caption-rule test shows that a null caption function
    // gives the default caption.
    SetMessageBoxAnswerer(nullptr);
    SetMessageBoxAppHook(nullptr);
    SetMsgDialogCaptionFunc(nullptr);
    SetWindowsVersionQuery(nullptr);
  }
};

// ---------------------------------------------------------------------------
// Message box

struct TBoxCall {
  // Text, Type, Buttons and Caption hold the arguments of the last call. Count holds how many
  // calls were made.
  String Text;
  TMsgDlgType Type = mtCustom;
  TMsgDlgButtons Buttons = 0;
  String Caption;
  int Count = 0;
};

TMessageBoxAnswerer Recorder(TBoxCall& call, TModalResult answer) {
  // The answerer keeps a reference to call, so it must be replaced or reset before call goes out
  // of scope. The loops install a new one in each iteration, and TearDown clears the last one.
  return [&call, answer](const String& text, TMsgDlgType type, TMsgDlgButtons buttons, const String& caption) {
    // Every field is overwritten except Count, which is carried over plus one. After two calls,
    // Count is 2 and the other fields hold the second call's arguments.
    call = {text, type, buttons, caption, call.Count + 1};
    return answer;
  };
}

TEST_F(KPLibTest, MessageBoxAnsweredBySeam) {
  struct Case {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    TModalResult Answer;
  } cases[] = {
      {mtError, mbOK, mrOk},
      {mtConfirmation, mbOK | mbCancel, mrCancel},
      {mtWarning, mbOK, mrOk},
      {mtConfirmation, mbYes | mbNo, mrNo},
      {mtInformation, mbYes | mbNo | mbCancel, mrYes},
  };
  // Each case needs the answer to pass through ShowMessageBox unchanged and the seam to see
  // exactly one call with the same text, type and buttons.
  for (const Case& c : cases) {
    TBoxCall call;
    SetMessageBoxAnswerer(Recorder(call, c.Answer));
    EXPECT_EQ(ShowMessageBox(u"本文", c.Type, c.Buttons), c.Answer);
    EXPECT_EQ(call.Count, 1);
    EXPECT_EQ(call.Text, u"本文");
    EXPECT_EQ(call.Type, c.Type);
    EXPECT_EQ(call.Buttons, c.Buttons);
  }
}

TEST_F(KPLibTest, MessageBoxCaptionRule) {
  struct Case {
    bool SetFunc;
    const char16_t* Text;
    const char16_t* Expected;
  } cases[] = {
      {false, u"", u"KolaPeek2 [Information]"},
      {true, u"", u"KolaPeek2 [Information]"},
      {true, u"確認", u"確認"},
  };
  // With no caption function, or one that returns an empty string, the box gets the default
  // caption shown for mtInformation. A non-empty result replaces that default.
  for (const Case& c : cases) {
    const String text = c.Text;
    // The lambda captures text by value, so the function stays valid after the iteration ends.
    SetMsgDialogCaptionFunc(c.SetFunc ? TMsgDialogCaptionFunc([text] { return text; }) : nullptr);
    TBoxCall call;
    SetMessageBoxAnswerer(Recorder(call, mrOk));
    ShowMessageBox(u"x", mtInformation, mbOK);
    EXPECT_EQ(call.Caption, String(c.Expected));
  }
}

// The application hook is in place while the box is open and gone afterwards, also when
// the box raises.
TEST_F(KPLibTest, MessageBoxInstallsAppHookOnlyWhileOpen) {
  // A private WM_APP message, so nothing else in the application reacts to the probe.
  constexpr UINT kProbe = WM_APP + 0x123;
  int seen = 0;
  SetMessageBoxAppHook([&seen](TMessage& message) {
    if (message.Msg == kProbe) ++seen;
    return false;
  });
  int seenInside = -1;
  SetMessageBoxAnswerer([&](const String&, TMsgDlgType, TMsgDlgButtons, const String&) {
    // SendMessageW on the same thread runs the hook before it returns, so seen is current on the
    // next line.
    SendMessageW(Application().Handle(), kProbe, 0, 0);
    seenInside = seen;
    return mrOk;
  });
  ShowMessageBox(u"x", mtWarning, mbOK);
  EXPECT_EQ(seenInside, 1);
  // After the box returns, the probe is no longer counted, so the hook has been removed.
  SendMessageW(Application().Handle(), kProbe, 0, 0);
  EXPECT_EQ(seen, 1);

  // The answerer throws this time. The probe below must still go uncounted once the exception has
  // left ShowMessageBox.
  SetMessageBoxAnswerer([](const String&, TMsgDlgType, TMsgDlgButtons, const String&) -> TModalResult {
    throw Exception(u"boom");
  });
  EXPECT_THROW(ShowMessageBox(u"x", mtWarning, mbOK), Exception);
  SendMessageW(Application().Handle(), kProbe, 0, 0);
  EXPECT_EQ(seen, 1);
}

// The real box: modal, with the caption, centred on its owner's form; a timer presses
// its button.
struct TBoxSeen {
  wchar_t Caption[128] = {};
  RECT Rect{};
  bool Found = false;
};
// Global because the timer callback gets no user data. It is non-null only while the real box is
// up.
TBoxSeen* gBoxSeen = nullptr;

BOOL CALLBACK FindBox(HWND window, LPARAM) {
  wchar_t cls[32] = {};
  GetClassNameW(window, cls, 32);
  // #32770 is the system dialog class. Invisible dialogs are skipped, and TRUE goes on with the
  // enumeration.
  if (std::wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  gBoxSeen->Found = true;
  GetWindowTextW(window, gBoxSeen->Caption, 128);
  GetWindowRect(window, &gBoxSeen->Rect);
  // Posting instead of sending lets the timer callback return before the box handles IDOK and
  // closes with mrOk. FALSE stops the enumeration at the first box.
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK PressBox(HWND, UINT, UINT_PTR id, DWORD) {
  // Once Found is set, later ticks do nothing, so only one press is posted.
  if (gBoxSeen && !gBoxSeen->Found) EnumThreadWindows(GetCurrentThreadId(), FindBox, 0);
}

TEST_F(KPLibTest, RealMessageBoxIsCentredOnOwnerForm) {
  auto* form = Application().CreateForm<TForm>();
  form->SetBounds(40, 60, 700, 500);
  form->Show();
  TBoxSeen seen;
  gBoxSeen = &seen;
  // A thread timer with no window runs PressBox only when a message loop dispatches its WM_TIMER,
  // which here is the box's own modal loop every 50 ms.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, PressBox);
  const TModalResult result = ShowMessageBox(u"本文", mtInformation, mbOK, form);
  // The timer is killed and the pointer cleared before any assertion can leave the test, so the
  // callback never sees a dead stack object.
  KillTimer(nullptr, timer);
  gBoxSeen = nullptr;
  RECT formRect;
  // The form's rectangle is read before Free destroys its window.
  GetWindowRect(form->Handle(), &formRect);
  form->Free();

  ASSERT_TRUE(seen.Found);
  EXPECT_EQ(result, mrOk);
  EXPECT_STREQ(seen.Caption, L"KolaPeek2 [Information]");
  const int boxCentreX = (seen.Rect.left + seen.Rect.right) / 2;
  const int boxCentreY = (seen.Rect.top + seen.Rect.bottom) / 2;
  // Halving integer coordinates may round differently for the two windows, hence the 1-pixel
  // tolerance. With the bounds as set, the form's centre is (40 + 740) / 2 = 390 and (60 + 560) /
  // 2 = 310.
  EXPECT_LE(std::abs(boxCentreX - (formRect.left + formRect.right) / 2), 1);
  EXPECT_LE(std::abs(boxCentreY - (formRect.top + formRect.bottom) / 2), 1);
}

// ---------------------------------------------------------------------------
// Windows version

TEST_F(KPLibTest, VersionGate) {
  struct Case {
    int Major, Minor;
    bool Passes;
  } cases[] = {
      {5, 0, false}, {4, 10, false}, {5, 1, true}, {5, 2, true}, {6, 0, true}, {10, 0, true},
  };
  for (const Case& c : cases) {
    // c is captured by value, so the query is valid for as long as it stays installed.
    SetWindowsVersionQuery([c] { return TWindowsVersion{c.Major, c.Minor}; });
    TBoxCall call;
    SetMessageBoxAnswerer(Recorder(call, mrOk));
    EXPECT_EQ(CheckWindowsVersion(5, 1), c.Passes) << c.Major << "." << c.Minor;
    MSG quit;
    // A failing version leaves a WM_QUIT in the queue. Removing it here keeps it from ending a
    // later pump.
    const bool terminated = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(terminated, !c.Passes);
    if (c.Passes) {
      EXPECT_EQ(call.Count, 0);
    } else {
      EXPECT_EQ(call.Count, 1);
      EXPECT_EQ(call.Text, u"KolaPeek2 needs Windows XP or later.");
      EXPECT_EQ(call.Type, mtWarning);
      EXPECT_EQ(call.Buttons, static_cast<TMsgDlgButtons>(mbOK));
    }
  }
}

TEST_F(KPLibTest, RealWindowsVersionPassesGate) {
  const TWindowsVersion version = GetWindowsVersion();
  // On the machine running the tests, the real query must return at least major version 5 and pass
  // the 5.1 gate.
  EXPECT_GE(version.Major, 5);
  EXPECT_TRUE(CheckWindowsVersion(5, 1));
}

// ---------------------------------------------------------------------------
// Files and the shell

TEST_F(KPLibTest, IsDirectoryAndFileExists) {
  TempFolder temp;
  const fs::path file = temp.File("a.txt");
  // Each helper answers true only for its own kind of entry. A missing path and an empty path are
  // false for both.
  EXPECT_TRUE(IsDirectory(ToStr(temp.Path())));
  EXPECT_FALSE(IsDirectory(ToStr(file)));
  EXPECT_FALSE(IsDirectory(ToStr(temp.Path() / "missing")));
  EXPECT_FALSE(IsDirectory(u""));
  EXPECT_TRUE(FileExists(ToStr(file)));
  EXPECT_FALSE(FileExists(ToStr(temp.Path())));
  EXPECT_FALSE(FileExists(ToStr(temp.Path() / "missing")));
  EXPECT_FALSE(FileExists(u""));
}

TEST_F(KPLibTest, SysIconCacheSortedCaseInsensitiveWithoutDuplicates) {
  TSysIconCache cache;
  cache.Add(u".txt", 3);
  cache.Add(u".BMP", 5);
  // The key is compared without regard to case, so the first index (3) stays and 9 is dropped.
  cache.Add(u".TXT", 9);  // ignored
  // An empty extension is an entry of its own and brings the count to 3.
  cache.Add(u"", 1);
  EXPECT_EQ(cache.Count(), 3);
  int index = -1;
  EXPECT_TRUE(cache.Find(u".Txt", index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(cache.Find(u".bmp", index));
  EXPECT_EQ(index, 5);
  EXPECT_TRUE(cache.Find(u"", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(cache.Find(u".png", index));
}

TEST_F(KPLibTest, SysIconIndexCachedPerExtensionAndPerFolder) {
  TempFolder temp;
  fs::create_directories(temp.Path() / "one");
  fs::create_directories(temp.Path() / "two");
  TSysIconCache cache;
  const int lower = GetSysIconIndex(ToStr(temp.File("a.txt")), cache);
  const int upper = GetSysIconIndex(ToStr(temp.File("B.TXT")), cache);
  // a.txt and B.TXT share one extension entry, so the second lookup takes the cached index.
  EXPECT_EQ(lower, upper);
  EXPECT_EQ(cache.Count(), 1);
  GetSysIconIndex(ToStr(temp.Path() / "one"), cache);
  GetSysIconIndex(ToStr(temp.Path() / "two"), cache);
  // Each folder gets its own entry under its full path, so two folders add two entries: 1 + 2 = 3.
  EXPECT_EQ(cache.Count(), 3);
  int index = -1;
  EXPECT_TRUE(cache.Find(ToStr(temp.Path() / "one"), index));
  // A path the shell cannot resolve still gets (and caches) an index.
  GetSysIconIndex(u"Z:\\no\\such\\file.zzqq", cache);
  // The lookup is by the upper-case extension, and Find ignores case either way.
  EXPECT_TRUE(cache.Find(u".ZZQQ", index));
  EXPECT_EQ(cache.Count(), 4);
}

TEST_F(KPLibTest, ShellLaunchRecordHasItsOwnSize) {
  // On 32-bit builds the first operand makes the assertion hold. On 64-bit builds the structure
  // must be 112 bytes. The check runs at compile time, so the test body is empty.
  static_assert(sizeof(void*) != 8 || sizeof(SHELLEXECUTEINFOW) == 112);
}

TEST_F(KPLibTest, ShellExecuteWaitStartsProcess) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const String cmd = String(system, system + std::wcslen(system)) + u"\\cmd.exe";
  DWORD processId = 0;
  HINSTANCE instApp = nullptr;
  // An empty verb is passed. The process exit code 3 is never checked, only that a process was
  // started.
  ASSERT_TRUE(ShellExecuteWait(u"", cmd, u"/c exit 3", true, 0, processId, instApp));
  // ShellExecute reports success with an hInstApp above 32.
  EXPECT_GT(reinterpret_cast<intptr_t>(instApp), 32);
  ASSERT_NE(processId, 0u);
  if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId)) {
    // The test waits up to 10 s so the started cmd.exe ends before the test does.
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
}

TEST_F(KPLibTest, ShellExecuteWaitReportsMissingFile) {
  DWORD processId = 123;
  HINSTANCE instApp = nullptr;
  EXPECT_FALSE(ShellExecuteWait(u"open", u"Z:\\no\\such\\program.exe", u"", true, 0, processId, instApp));
  // On failure the output id is reset from 123 to 0, and hInstApp holds an error value of 32 or
  // less.
  EXPECT_EQ(processId, 0u);
  EXPECT_LE(reinterpret_cast<intptr_t>(instApp), 32);
}

// WM_DROPFILES in this process: the receiver reads the name with the shell's own call
// and the block byte for byte.
struct TDropSeen {
  UINT Count = 0;
  std::wstring Name;
  std::vector<uint8_t> Bytes;
  bool Received = false;
};
TDropSeen* gDropSeen = nullptr;

LRESULT CALLBACK DropTargetProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DROPFILES && gDropSeen) {
    const HDROP drop = reinterpret_cast<HDROP>(wParam);
    gDropSeen->Received = true;
    // Index 0xFFFFFFFF makes DragQueryFileW return the number of files instead of a name.
    gDropSeen->Count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    wchar_t name[MAX_PATH] = {};
    DragQueryFileW(drop, 0, name, MAX_PATH);
    gDropSeen->Name = name;
    // The HDROP is the global block itself, so locking it gives the raw bytes. GlobalSize may be
    // larger than the bytes written, which is why the test compares only a prefix.
    const auto* data = static_cast<const uint8_t*>(GlobalLock(reinterpret_cast<HGLOBAL>(wParam)));
    if (data) {
      gDropSeen->Bytes.assign(data, data + GlobalSize(reinterpret_cast<HGLOBAL>(wParam)));
      GlobalUnlock(reinterpret_cast<HGLOBAL>(wParam));
    }
    // DragFinish frees the block, so it must come after the copy.
    DragFinish(drop);
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

HWND NewPlainWindow(WNDPROC proc, const wchar_t* className) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  // RegisterClassW fails when the class name is already registered, but the earlier registration
  // stays and CreateWindowExW still finds it. PumpTest relies on this each time it creates its
  // window.
  RegisterClassW(&wc);
  // A hidden top-level window owned by this thread, so its posted messages arrive through this
  // thread's queue.
  return CreateWindowExW(0, className, L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST_F(KPLibTest, PostDropFilesDeliversNameInProcess) {
  const HWND target = NewPlainWindow(DropTargetProc, L"KPLibDropTarget");
  ASSERT_TRUE(target);
  TDropSeen seen;
  gDropSeen = &seen;
  const String name = u"C:\\フォルダ\\file.txt";
  PostDropFiles(name, target);
  // PostDropFiles only posts, so delivery needs a pump. The loop runs at most 100 rounds of up to
  // 50 ms, about 5 s in all, and MsgWaitForMultipleObjects wakes early when input arrives.
  for (int i = 0; i < 100 && !seen.Received; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!seen.Received) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  gDropSeen = nullptr;
  DestroyWindow(target);

  ASSERT_TRUE(seen.Received);
  EXPECT_EQ(seen.Count, 1u);
  EXPECT_EQ(String(seen.Name.begin(), seen.Name.end()), name);
  // The block built by the library must match the received bytes at the start of the received
  // block.
  const std::vector<uint8_t> expected = BuildDropFilesBlock(name);
  ASSERT_GE(seen.Bytes.size(), expected.size());
  EXPECT_EQ(std::memcmp(seen.Bytes.data(), expected.data(), expected.size()), 0);
}

TEST_F(KPLibTest, PostDropFilesToGoneWindowRaises) {
  const HWND target = NewPlainWindow(DefWindowProcW, L"KPLibGoneTarget");
  ASSERT_TRUE(target);
  DestroyWindow(target);
  // Posting to a destroyed window raises an Exception instead of failing silently.
  EXPECT_THROW(PostDropFiles(u"C:\\a.txt", target), Exception);
}

// ---------------------------------------------------------------------------
// Pictures and controls

TEST_F(KPLibTest, ColorToBGR) {
  struct Case {
    TColor Color;
    uint32_t Rgb;  // 0x00BBGGRR
  } cases[] = {
      {clRed, 0x0000FF},
      {clBlue, 0xFF0000},
      {0x123456, 0x123456},
      {SysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)},
  };
  for (const Case& c : cases) {
    // b, g and r start non-zero, so a channel left unwritten would fail the check. For example,
    // 0x123456 gives r = 0x56, g = 0x34 and b = 0x12.
    uint8_t b = 1, g = 2, r = 3;
    ColorToBGR(c.Color, b, g, r);
    EXPECT_EQ(r, c.Rgb & 0xFF);
    EXPECT_EQ(g, (c.Rgb >> 8) & 0xFF);
    EXPECT_EQ(b, (c.Rgb >> 16) & 0xFF);
  }
}

// A sheet whose every pixel tells its position: blue = x, green = y, red = 7; alpha =
// x + y when it has alpha.
std::unique_ptr<TPngImage> Sheet(int width, int height, bool alpha) {
  auto png = std::make_unique<TPngImage>();
  png->CreateBlank(alpha ? pctRGBAlpha : pctRGB, 8, width, height);
  for (int y = 0; y < height; ++y) {
    // Each pixel is three bytes in B, G, R order. Alpha lives in a separate per-row buffer.
    uint8_t* line = png->Scanline(y);
    for (int x = 0; x < width; ++x) {
      // The casts wrap past 255, which the small sheets here never reach.
      line[3 * x] = static_cast<uint8_t>(x);
      line[3 * x + 1] = static_cast<uint8_t>(y);
      line[3 * x + 2] = 7;
      if (alpha) png->AlphaScanline(y)[x] = static_cast<uint8_t>(x + y);
    }
  }
  return png;
}

TEST_F(KPLibTest, SlicePngSpritesTiles) {
  struct Case {
    int Width, Height, Cols, Rows;
    bool Alpha;
    int TileWidth, TileHeight;
  } cases[] = {
      {100, 24, 4, 1, true, 25, 24},
      {99, 24, 4, 1, true, 24, 24},  // the last 3 columns are not used
      {100, 24, 4, 1, false, 25, 24},
      {30, 20, 3, 2, true, 10, 10},
  };
  for (const Case& c : cases) {
    const auto sheet = Sheet(c.Width, c.Height, c.Alpha);
    TPngImageList list;
    SlicePngSprites(*sheet, c.Cols, c.Rows, list);
    ASSERT_EQ(list.Count(), c.Cols * c.Rows);
    for (int i = 0; i < list.Count(); ++i) {
      const TPngImage& tile = list.PngImage(i);
      // Every tile gets no background colour, and it keeps alpha exactly when the sheet has alpha.
      EXPECT_EQ(list.Background(i), clNone);
      ASSERT_EQ(tile.Width(), c.TileWidth);
      ASSERT_EQ(tile.Height(), c.TileHeight);
      EXPECT_EQ(tile.HasAlpha(), c.Alpha);
      // Tiles run row by row. Tile 4 of the 3x2 case is at column 1, row 1, so it starts at (10,
      // 10) and its sample (3, 5) has blue 13, green 15 and alpha 28.
      const int left = (i % c.Cols) * c.TileWidth;
      const int top = (i / c.Cols) * c.TileHeight;
      // Two opposite corners and an inner point catch both offset errors and size errors.
      for (auto [x, y] : {std::pair{0, 0}, std::pair{c.TileWidth - 1, c.TileHeight - 1}, std::pair{3, 5}}) {
        EXPECT_EQ(tile.Scanline(y)[3 * x], left + x) << "tile " << i;
        EXPECT_EQ(tile.Scanline(y)[3 * x + 1], top + y) << "tile " << i;
        EXPECT_EQ(tile.Scanline(y)[3 * x + 2], 7) << "tile " << i;
        if (c.Alpha) EXPECT_EQ(tile.AlphaScanline(y)[x], left + x + top + y) << "tile " << i;
      }
    }
  }
}

TEST_F(KPLibTest, SlicePngSpritesRefusesTilesOfNoSize) {
  const auto sheet = Sheet(3, 24, false);
  TPngImageList list;
  // Three pixels cut into 4 columns gives tiles of width 0. Zero columns is refused as well.
  EXPECT_THROW(SlicePngSprites(*sheet, 4, 1, list), Exception);
  EXPECT_THROW(SlicePngSprites(*sheet, 0, 1, list), Exception);
  // A refused slice adds no partial tiles to the list.
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(KPLibTest, LoadPngSpritesFromFile) {
  TempFolder temp;
  const fs::path path = temp.Path() / "sheet.png";
  {
    TMemoryStream stream;
    Sheet(40, 10, true)->SaveToStream(stream);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // The sheet is written as PNG through a memory stream, so the load below goes through real
    // file decoding.
    WriteFile(h, stream.Memory(), static_cast<DWORD>(stream.Size()), &written, nullptr);
    CloseHandle(h);
  }
  TPngImageList list;
  LoadPngSprites(ToStr(path), 4, 1, list);
  ASSERT_EQ(list.Count(), 4);
  // Tiles are 40 / 4 = 10 wide, so tile 2 starts at x 20 and its alpha at (0, 1) is 20 + 1.
  EXPECT_EQ(list.PngImage(2).AlphaScanline(1)[0], 20 + 1);
  EXPECT_THROW(LoadPngSprites(ToStr(temp.Path() / "missing.png"), 4, 1, list), Exception);
  // A failed load raises and leaves the four tiles already in the list as they were.
  EXPECT_EQ(list.Count(), 4);
}

TEST_F(KPLibTest, ButtonCaptionsToHints) {
  auto* form = Application().CreateForm<TForm>();
  auto* open = CreateComponent<TQdPngButton>(form);
  open->SetCaption(u"開く(&O)");
  open->SetParent(form);
  auto* plain = CreateComponent<TQdPngButton>(form);
  plain->SetCaption(u"Plain");
  plain->SetParent(form);
  auto* other = CreateComponent<TCustomControl>(form);
  other->SetCaption(u"Other(&X)");
  other->SetParent(form);

  // Only TQdPngButton children change. The caption moves to the hint with an (&O)-style
  // accelerator suffix removed, the caption is cleared and ShowHint is turned on. A caption
  // without an accelerator is copied whole, and other control classes keep their caption with no
  // hint.
  ButtonCaptionsToHints(form);
  EXPECT_EQ(open->Hint(), u"開く");
  EXPECT_EQ(open->Caption(), u"");
  EXPECT_TRUE(open->ShowHint());
  EXPECT_EQ(plain->Hint(), u"Plain");
  EXPECT_EQ(plain->Caption(), u"");
  EXPECT_EQ(other->Caption(), u"Other(&X)");
  EXPECT_EQ(other->Hint(), u"");
  form->Free();
}

TEST_F(KPLibTest, PrepareOpenDialog) {
  TempFolder temp;
  const String folder = ToStr(temp.Path());
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  const String exeFolder = ExtractFileDir(String(exe, exe + std::wcslen(exe)));
  struct Case {
    const char16_t* Before;
    bool Replace;
    const char16_t* After;
  } cases[] = {
      {u"", false, u"new.txt"},
      {u"old.txt", false, u"old.txt"},
      {u"old.txt", true, u"new.txt"},
  };
  // An existing file name is kept unless Replace is set or the name is empty. The options are
  // replaced as a whole, so the ofReadOnly set beforehand is gone afterwards.
  for (const Case& c : cases) {
    TOpenDialog dialog;
    dialog.SetFileName(c.Before);
    dialog.SetOptions(ofReadOnly);
    PrepareOpenDialog(dialog, u"new.txt", folder, c.Replace, u"All|*.*");
    EXPECT_EQ(dialog.FileName(), String(c.After));
    EXPECT_EQ(dialog.InitialDir(), folder);
    EXPECT_EQ(dialog.Filter(), u"All|*.*");
    EXPECT_EQ(dialog.Options(), static_cast<TOpenOptions>(ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing |
                                                          ofDontAddToRecent | ofNoChangeDir));
  }
  TOpenDialog dialog;
  // When the given folder does not exist, the initial folder falls back to the folder of the
  // running executable.
  PrepareOpenDialog(dialog, u"", folder + u"\\missing", false, u"");
  EXPECT_EQ(dialog.InitialDir(), exeFolder);
}

TEST_F(KPLibTest, SecondaryShortCuts) {
  TAction action(u"ActTest");
  // Each call adds one secondary shortcut. Clearing them must also make HasShortCut stop matching.
  AddSecondaryShortCut(action, scCtrl | 'X');
  AddSecondaryShortCut(action, scShift | VK_F3);
  ASSERT_EQ(action.SecondaryShortCuts().size(), 2u);
  EXPECT_TRUE(action.HasShortCut(scCtrl | 'X'));
  EXPECT_TRUE(action.HasShortCut(scShift | VK_F3));
  ClearSecondaryShortCuts(action);
  EXPECT_TRUE(action.SecondaryShortCuts().empty());
  EXPECT_FALSE(action.HasShortCut(scCtrl | 'X'));
}

// ---------------------------------------------------------------------------
// Message pumps

constexpr UINT kTick = WM_APP + 0x200;
// Globals because the window procedure and the captureless predicate lambdas cannot reach test
// state.
std::atomic<int> gTicks = 0;

std::atomic<int> gTimerTicks = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kTick) {
    ++gTicks;
    return 0;
  }
  if (msg == WM_TIMER) {
    ++gTimerTicks;
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

class PumpTest : public KPLibTest {
 protected:
  // Messages left by earlier tests are drained before the counters are zeroed, so they are not
  // counted.
  void SetUp() override {
    Drain();
    gTicks = 0;
    gTimerTicks = 0;
    FWindow = NewPlainWindow(CountingProc, L"KPLibCounting");
    ASSERT_TRUE(FWindow);
  }
  void TearDown() override {
    // The window goes first, then the base TearDown resets the seams and drains the queue.
    DestroyWindow(FWindow);
    KPLibTest::TearDown();
  }
  HWND FWindow = nullptr;
};

TEST_F(PumpTest, WaitWithMessagesQuietReturnsFalse) {
  // Returns false when no message arrives, both for a 30 ms wait and for a zero-length wait.
  EXPECT_FALSE(WaitWithMessages(30));
  EXPECT_FALSE(WaitWithMessages(0));
}

TEST_F(PumpTest, WaitWithMessagesZeroHandlesWhatIsQueued) {
  PostMessageW(FWindow, kTick, 0, 0);
  PostMessageW(FWindow, kTick, 0, 0);
  // A zero-length wait still dispatches both messages that were already queued.
  WaitWithMessages(0);
  EXPECT_EQ(gTicks, 2);
}

TEST_F(PumpTest, WaitWithMessagesTrueWhenMessagesKeepComing) {
  // A timer of the waiting thread itself keeps messages coming however busy the machine
  // is: the wait never sees a quiet interval as long as its own.
  ASSERT_NE(SetTimer(FWindow, 1, USER_TIMER_MINIMUM, nullptr), 0u);
  const bool result = WaitWithMessages(300);
  KillTimer(FWindow, 1);
  EXPECT_TRUE(result);
  EXPECT_GT(gTimerTicks, 0);
}

TEST_F(PumpTest, QuitDuringWaitEndsIt) {
  PostQuitMessage(5);
  // Ended by the quit, far before its own end (the bound only tells the two apart).
  const ULONGLONG start = GetTickCount64();
  // The wait returns true on a quit and leaves the quit in the queue with its exit code 5 for the
  // main loop.
  EXPECT_TRUE(WaitWithMessages(240000));
  EXPECT_LT(GetTickCount64() - start, 120000u);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(PumpTest, ProcessOneMessage) {
  MSG msg;
  // False on an empty queue, and true after dispatching one message.
  EXPECT_FALSE(ProcessOneMessage(msg));
  PostMessageW(FWindow, kTick, 0, 0);
  EXPECT_TRUE(ProcessOneMessage(msg));
  EXPECT_EQ(gTicks, 1);

  // WM_QUIT is taken, posted again and stops the pump.
  PostQuitMessage(7);
  EXPECT_FALSE(ProcessOneMessage(msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(PumpTest, ProcessMessagesUntil) {
  for (int i = 0; i < 5; ++i) PostMessageW(FWindow, kTick, 0, 0);
  // The predicate is checked after each message, so the call stops after 2 of the 5 ticks. Without
  // a predicate, the call runs until the queue is empty.
  ProcessMessagesUntil([] { return gTicks >= 2; });
  EXPECT_EQ(gTicks, 2);
  ProcessMessagesUntil();
  EXPECT_EQ(gTicks, 5);
  // A quit (taken once the posted messages are done) ends it and stays for the main loop.
  PostMessageW(FWindow, kTick, 0, 0);
  PostQuitMessage(0);
  PostMessageW(FWindow, kTick, 0, 0);
  ProcessMessagesUntil();
  // Both ticks run although the quit was posted between them, because WM_QUIT is taken only once
  // the queue is otherwise empty. The total is 5 + 2 = 7.
  EXPECT_EQ(gTicks, 7);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A control that takes key-downs in their control-notification form.
class TKeyControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int Notified = 0;
  int Plain = 0;
  void WndProc(TMessage& message) override {
    if (message.Msg == CN_KEYDOWN) {
      ++Notified;
      // A non-zero Result marks the key as taken. Only F5 is taken, so 'A' is notified but left
      // unhandled.
      message.Result = message.WParam == VK_F5 ? 1 : 0;
      return;
    }
    // Plain counts key-downs that were dispatched normally, which shows whether the pump skipped a
    // handled key.
    if (message.Msg == WM_KEYDOWN) ++Plain;
    TCustomControl::WndProc(message);
  }
};

TEST_F(PumpTest, RouteKeyMessage) {
  auto* form = Application().CreateForm<TForm>();
  auto* control = CreateComponent<TKeyControl>(form);
  control->SetBounds(0, 0, 50, 50);
  control->SetParent(form);
  form->Show();
  // A system window inside the control: its keys go to the nearest library control.
  const HWND inner = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, control->Handle(), nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  struct Case {
    HWND Window;
    UINT Message;
    WPARAM Key;
    bool Handled;
    int Notified;
  } cases[] = {
      {control->Handle(), WM_KEYDOWN, VK_F5, true, 1},
      {control->Handle(), WM_KEYDOWN, 'A', false, 1},
      {inner, WM_KEYDOWN, VK_F5, true, 1},
      {control->Handle(), WM_MOUSEMOVE, 0, false, 0},
      {control->Handle(), WM_KEYUP, VK_F5, false, 0},
  };
  for (const Case& c : cases) {
    control->Notified = 0;
    MSG msg{c.Window, c.Message, c.Key, 0};
    EXPECT_EQ(RouteKeyMessage(msg), c.Handled);
    EXPECT_EQ(control->Notified, c.Notified);
  }
  // Through the pump: a handled key is not dispatched, another one is.
  control->Plain = 0;
  PostMessageW(control->Handle(), WM_KEYDOWN, VK_F5, 0);
  PostMessageW(control->Handle(), WM_KEYDOWN, 'A', 0);
  ProcessMessagesUntil();
  // Only the 'A' key-down reaches WndProc. The F5 one was taken by routing and not dispatched.
  EXPECT_EQ(control->Plain, 1);
  // The window with the capture gets the key.
  SetCapture(form->Handle());
  control->Notified = 0;
  MSG msg{control->Handle(), WM_KEYDOWN, VK_F5, 0};
  // While the form holds the capture, the control is not notified and the key is not reported as
  // handled.
  EXPECT_FALSE(RouteKeyMessage(msg));
  EXPECT_EQ(control->Notified, 0);
  ReleaseCapture();
  DestroyWindow(inner);
  form->Free();
}

// ---------------------------------------------------------------------------
// FreeThread

class TProbeThread : public TThread {
 public:
  TProbeThread(std::function<void(TProbeThread&)> body, bool* destroyed) : FBody(std::move(body)), FDestroyed(destroyed) {
    // Start runs after both members are set, so Execute always sees the body.
    Start();
  }
  ~TProbeThread() override {
    // An unfinished thread is told to stop and waited for, so the body has returned before the
    // members it uses are destroyed.
    if (!Finished()) {
      Terminate();
      WaitFor();
    }
    *FDestroyed = true;
  }
  using TThread::Terminated;

 protected:
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TProbeThread&)> FBody;
  bool* FDestroyed;
};

// Freeing no thread does nothing: no exception and no wait, so what is queued for the
// GUI thread stays queued.
TEST_F(PumpTest, FreeThreadOfNone) {
  PostMessageW(FWindow, kTick, 0, 0);
  EXPECT_NO_THROW(FreeThread(nullptr));
  EXPECT_NO_THROW(FreeThread(std::unique_ptr<TThread>()));
  // No tick was dispatched, so freeing nothing pumps no messages. The next line sees the tick
  // still queued.
  EXPECT_EQ(gTicks, 0);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, FWindow, kTick, kTick, PM_NOREMOVE));
}

TEST_F(KPLibTest, FreeThreadOfFinishedThread) {
  bool destroyed = false;
  auto thread = std::make_unique<TProbeThread>([](TProbeThread&) {}, &destroyed);
  thread->WaitFor();
  ASSERT_TRUE(thread->Finished());
  // FreeThread destroys a thread that has already finished.
  FreeThread(std::move(thread));
  EXPECT_TRUE(destroyed);
}

// A worker blocked in a synchronous call while the GUI thread frees it: the call runs,
// the worker ends, OnTerminate is not called.
TEST_F(KPLibTest, FreeThreadServesPendingSynchronize) {
  bool destroyed = false;
  bool synchronized = false;
  bool terminateHandled = false;
  // A manual-reset event, so the worker is known to be running before FreeThread is called.
  const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto thread = std::make_unique<TProbeThread>(
      [&](TProbeThread& self) {
        SetEvent(started);
        // The worker blocks here until the GUI thread serves the call. FreeThread must serve it
        // while it waits, or each thread waits on the other.
        TThread::Synchronize([&] { synchronized = true; });
        while (!self.Terminated()) Sleep(1);
      },
      &destroyed);
  thread->OnTerminate = [&](TThread&) { terminateHandled = true; };
  ASSERT_EQ(WaitForSingleObject(started, 120000), WAIT_OBJECT_0);  // a guard only
  CloseHandle(started);
  FreeThread(std::move(thread));
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(synchronized);
  EXPECT_FALSE(terminateHandled);
}

}  // namespace
