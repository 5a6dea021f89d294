// Program windows working together, each a real window in a process of its own: the
// Window menu, switching, merging, quitting all, and messages forged by a process that
// runs another executable (this test itself).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/window/QdFileList.h"
#include "app/window/QdProcessList.h"
#include "platform/base/IniFile.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Str.h"
#include "tests/app/window/MainFormFixture.h"
#include "tests/app/window/FastFolder.h"
#include "tests/app/window/PeerHost.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

// What program windows send each other.
constexpr UINT kPeerRequest = 40788;
constexpr LPARAM kPeerSendTabs = 4649;
constexpr LPARAM kPeerQuit = 8181;

// Guards against a hang only, far above what a loaded machine needs: a merge of 20,000
// files with thumbnails moves over half a gigabyte between two processes, which took
// over ten minutes on two busy cores.
constexpr DWORD kMergeTimeout = 3600000;
constexpr DWORD kGuardMs = 300000;

String WindowText(HWND wnd) {
  wchar_t text[512] = {};
  GetWindowTextW(wnd, text, 512);
  return ToString(text);
}

// A top-level popup menu the process shows; null when none.
HWND PopupMenuOf(DWORD processId) {
  struct TFind {
    DWORD ProcessId;
    HWND Found;
  } find{processId, nullptr};
  EnumWindows(
      [](HWND wnd, LPARAM data) -> BOOL {
        auto& f = *reinterpret_cast<TFind*>(data);
        wchar_t name[16] = {};
        GetClassNameW(wnd, name, 16);
        DWORD pid = 0;
        GetWindowThreadProcessId(wnd, &pid);
        if (pid == f.ProcessId && wcscmp(name, L"#32768") == 0 && IsWindowVisible(wnd)) {
          f.Found = wnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}


RECT WindowRect(HWND wnd) {
  RECT rect{};
  GetWindowRect(wnd, &rect);
  return rect;
}

// A window of this test process: a window of another executable than the program's.
class TForeignWindow {
 public:
  TForeignWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KpPeersForeignWindow";
    RegisterClassW(&wc);
    FWnd = CreateWindowExW(0, wc.lpszClassName, L"KolaPeek2", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           nullptr, nullptr, wc.hInstance, nullptr);
    CopyDataCount() = 0;
  }
  ~TForeignWindow() { DestroyWindow(FWnd); }
  TForeignWindow(const TForeignWindow&) = delete;
  TForeignWindow& operator=(const TForeignWindow&) = delete;

  HWND Handle() const { return FWnd; }
  // WM_COPYDATA messages that reached the window.
  static int& CopyDataCount() {
    static int count = 0;
    return count;
  }

 private:
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
      ++CopyDataCount();
      return TRUE;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
  }
  HWND FWnd = nullptr;
};

LRESULT SendWithin(HWND to, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(to, msg, wParam, lParam, SMTO_NORMAL, 20000, &result);
  return static_cast<LRESULT>(result);
}

void SendCopyData(HWND to, HWND from, ULONG_PTR data, const std::vector<uint8_t>& bytes) {
  COPYDATASTRUCT copy{data, static_cast<DWORD>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
  SendWithin(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&copy));
}

// The window ran the count-th action it was given, or it is gone.
bool Settled(TPeerHost& host, int count = 1) {
  try {
    return !host.Running() || host.Call({u"laterdone"}) == IntToStr(count);
  } catch (const std::exception&) {
    return !host.Running();
  }
}

// Foreground, activation and order as the windows report them, each after it handled
// what was queued for it; empty while they disagree on the foreground, or while the
// window that has it has not yet taken it (its activation is still on its way).
String SettledView(const std::vector<TPeerHost*>& hosts) {
  for (TPeerHost* host : hosts)
    if (host->Call({u"idle"}) != u"ok") return {};
  String view;
  HWND foreground = nullptr;
  bool taken = true;  // a foreground outside these windows is theirs to settle
  for (TPeerHost* host : hosts) {
    const String focus = host->Call({u"focus"});
    const std::vector<String> fields = SplitText(focus, u'\t');
    if (fields.size() != 3) return {};
    const std::vector<HWND> reported = HandlesFromText(fields[0]);
    const HWND seen = reported.empty() ? nullptr : reported[0];
    if (host == hosts.front()) foreground = seen;
    if (seen != foreground) return {};
    if (seen == host->Window()) taken = HandlesFromText(fields[1]) == std::vector<HWND>{host->Window()};
    view += focus + u"\n";
  }
  if (!taken) return {};
  for (HWND wnd : HostWindowsInZOrder(*hosts.front())) view += IntToStr(reinterpret_cast<uintptr_t>(wnd)) + u" ";
  return view;
}

// Waits until the windows have settled: the window that has the foreground has taken it,
// and a further round, in which every window handled what was queued for it, changes
// nothing that they report.
bool WaitUntilSettled(const std::vector<TPeerHost*>& hosts) {
  String last;
  return PumpUntil(
      [&] {
        const String view = SettledView(hosts);
        const bool same = !view.empty() && view == last;
        last = view;
        return same;
      },
      kGuardMs);
}

int IndexOfFolder(const TPeerTabs& tabs, const String& folder) {
  for (size_t i = 0; i < tabs.Tabs.size(); ++i)
    if (tabs.Tabs[i].Folder == folder) return static_cast<int>(i);
  return -1;
}

int IndexOfLooseTab(const TPeerTabs& tabs, const String& firstName) {
  for (size_t i = 0; i < tabs.Tabs.size(); ++i)
    if (tabs.Tabs[i].Folder.empty() && !tabs.Tabs[i].Names.empty() && tabs.Tabs[i].Names[0] == firstName)
      return static_cast<int>(i);
  return -1;
}

// A folder of count one-byte files named file1.txt, file2.txt, ...
void MakeFiles(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const String creating = FolderForCreating(PathText(folder));
  for (int i = 1; i <= count; ++i) {
    HANDLE file = CreateFileW(W(creating + u"\\file" + IntToStr(i) + u".txt"), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << i;
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
  }
}

std::vector<String> Joined(std::vector<String> a, const std::vector<String>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

}  // namespace

class PeersProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    SDir = fs::path(temp) / ("kp-peers-process-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(SDir);
    for (const char* folder : {"folder", "folder2", "folder3"}) fs::create_directories(SDir / folder);
    std::ofstream(SDir / "own.txt", std::ios::binary) << "own\r\n";
    std::ofstream(SDir / "own2.txt", std::ios::binary) << "own too\r\n";
    std::ofstream(SDir / "own3.txt", std::ios::binary) << "own as well\r\n";
    {
      std::ofstream text(SDir / "a.txt", std::ios::binary);
      for (int i = 1; i <= 300; ++i) text << "line " << i << " of a text long enough to scroll\r\n";
    }
    std::vector<uint8_t> binary(5000);
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 13);
    WriteFile(SDir / "b.dat", binary);
    WriteFile(SDir / "c.png", SolidPng(40, 30, 0x20, 0x80, 0x20));
    std::ofstream(SDir / "folder" / "x1.txt", std::ios::binary) << "one";
    std::ofstream(SDir / "folder" / "x2.txt", std::ios::binary) << "two";
    std::ofstream(SDir / "folder2" / "y1.txt", std::ios::binary) << "why";
    std::ofstream(SDir / "folder3" / "z1.txt", std::ios::binary) << "zed";
    fs::create_directories(SDir / "start" / "sub");
    fs::create_directories(SDir / "start" / "My Folder");
    std::ofstream(SDir / "start" / "b.txt", std::ios::binary) << "bee\r\n";
    std::ofstream(SDir / "start" / "sub" / "s.txt", std::ios::binary) << "ess\r\n";
    std::ofstream(SDir / "start" / "My Folder" / "m1.txt", std::ios::binary) << "em\r\n";
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(SDir, ignored);
  }

  void SetUp() override { ReportedErrors().clear(); }
  void TearDown() override {
    while (!FHosts.empty()) FHosts.pop_back();  // the last started goes first
    EXPECT_TRUE(ReportedErrors().empty());
  }

  // A window in a process of its own with its own settings folder, unless dir names one.
  TPeerHost& Start(std::vector<String> files, fs::path dir = {}, String name = {}, fs::path closeLog = {}) {
    TPeerHostOptions options;
    options.Dir = dir.empty() ? SDir / ("host-" + std::to_string(++FHostCount)) : dir;
    options.Files = std::move(files);
    options.Name = std::move(name);
    options.CloseLog = std::move(closeLog);
    FHosts.push_back(std::make_unique<TPeerHost>(options));
    return *FHosts.back();
  }

  static String Path(const char* name) { return PathText(SDir / name); }

  void MergeTwentyThousandFiles(const fs::path& many, bool thumbnails);

  inline static fs::path SDir;
  inline static int FHostCount = 0;
  std::vector<std::unique_ptr<TPeerHost>> FHosts;
};

TEST_F(PeersProcessTest, EachWindowIsFoundAsAProgramWindowAndThisProcessIsNot) {
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& b = Start({Path("a.txt")});
  const String hostExe = GetProcessFileName(a.ProcessId());
  ASSERT_FALSE(hostExe.empty());
  EXPECT_TRUE(SameFileName(hostExe, GetProcessFileName(b.ProcessId())));

  const std::vector<HWND> windows = HostWindowsInZOrder(a);
  EXPECT_EQ(windows.size(), 2u);
  for (HWND wnd : {a.Window(), b.Window()}) {
    EXPECT_NE(std::find(windows.begin(), windows.end(), wnd), windows.end());
    EXPECT_TRUE(IsProgramWindow(wnd, hostExe));
    // This test runs another executable: to it they are foreign windows.
    EXPECT_FALSE(IsProgramWindow(wnd));
  }
  TForeignWindow foreign;
  EXPECT_FALSE(IsProgramWindow(foreign.Handle(), hostExe));
}

TEST_F(PeersProcessTest, TheWindowMenuListsEveryWindowAndChecksItsOwn) {
  TPeerHost& a = Start({Path("own.txt")});
  {
    SCOPED_TRACE("one window");
    const std::vector<TPeerMenuItem> items = a.WindowMenu();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Name, u"SwitchWindow1");
    EXPECT_FALSE(items[0].Enabled);
    EXPECT_EQ(items[1].Name, u"MergeWindows1");
    EXPECT_FALSE(items[1].Enabled);
    EXPECT_EQ(items[2].Caption, u"-");
    EXPECT_EQ(items[3].Caption, u"1: " + WindowText(a.Window()));
    EXPECT_TRUE(items[3].Checked);
  }
  Start({Path("a.txt")});
  Start({Path("b.dat")});
  for (auto& host : FHosts) {
    SCOPED_TRACE(ToUtf8(WindowText(host->Window())));
    const std::vector<TPeerMenuItem> items = host->WindowMenu();
    // The windows in the order the window found them as its menu opened.
    const std::vector<HWND> order = HandlesFromText(host->Call({u"peers"}));
    ASSERT_EQ(order.size(), 3u);
    for (auto& each : FHosts) EXPECT_NE(std::find(order.begin(), order.end(), each->Window()), order.end());
    ASSERT_EQ(items.size(), 6u);
    EXPECT_TRUE(items[0].Enabled);
    EXPECT_TRUE(items[1].Enabled);
    EXPECT_EQ(items[2].Caption, u"-");
    for (int i = 0; i < 3; ++i) {
      const TPeerMenuItem& item = items[3 + i];
      EXPECT_EQ(item.Caption, IntToStr(i + 1) + u": " + WindowText(order[i]));
      EXPECT_EQ(item.Checked, order[i] == host->Window());
      EXPECT_EQ(item.Tag, i);
    }
  }

  if (std::getenv("KP_SCREENSHOTS")) {
    a.Call({u"front"});
    ASSERT_EQ(a.Call({u"dropmenu"}), u"ok");
    HWND popup = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (popup = PopupMenuOf(a.ProcessId())) != nullptr; }, kGuardMs));
    RECT area = WindowRect(a.Window());
    if (popup) {
      const RECT menu = WindowRect(popup);
      UnionRect(&area, &area, &menu);
    }
    SaveScreenAreaPng(area, u"peers-window-menu.png");
    a.Call({u"endmenu"});
  }
}

// Activation between processes lands late under Wine: each step starts once the windows
// have settled, so that an activation still on its way from before cannot raise a window
// in the middle of a switch.
TEST_F(PeersProcessTest, SwitchingVisitsEveryWindowAndRestoresAMinimisedOne) {
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& b = Start({Path("a.txt")});
  TPeerHost& c = Start({Path("b.dat")});
  const std::vector<TPeerHost*> hosts = {&a, &b, &c};
  ASSERT_EQ(b.Call({u"minimise"}), u"1");
  // The restore waits no shorter than a loaded machine needs.
  ASSERT_EQ(a.Call({u"waitms", IntToStr(kGuardMs)}), u"ok");

  std::set<HWND> visited;
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(WaitUntilSettled(hosts));
    ASSERT_TRUE(a.Run(u"ActWindowSwitchWindow"));
    // The lowest window of the order the window found as it switched.
    const std::vector<HWND> order = HandlesFromText(a.Call({u"peers"}));
    ASSERT_EQ(order.size(), 3u);
    const HWND lowest = order.back();
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == lowest; }, kGuardMs));
    EXPECT_FALSE(IsIconic(lowest));
    visited.insert(lowest);
  }
  EXPECT_EQ(visited.size(), 3u);
  EXPECT_FALSE(IsIconic(b.Window()));
}

TEST_F(PeersProcessTest, MergeTakesEveryListWithFilesAndTheOtherWindowCloses) {
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& b = Start({PathText(SDir / "folder"), PathText(SDir / "folder2"), Path("a.txt"), Path("b.dat"),
                        Path("c.png")});
  // The second folder's tab closed (kept in the history), an empty tab, and a view state
  // for each loose file.
  TPeerTabs before = b.Tabs();
  ASSERT_EQ(b.Call({u"select", IntToStr(IndexOfFolder(before, PathText(SDir / "folder2")))}),
            IntToStr(IndexOfFolder(before, PathText(SDir / "folder2"))));
  ASSERT_TRUE(b.Run(u"ActTabCloseCurrentTab"));
  ASSERT_TRUE(b.Run(u"ActTabOpenNewTab"));
  before = b.Tabs();
  const int loose = IndexOfLooseTab(before, Path("a.txt"));
  ASSERT_GE(loose, 0);
  b.Call({u"select", IntToStr(loose)});
  ASSERT_TRUE(b.Run(u"ActEditJumpToEnd"));
  ASSERT_TRUE(b.Run(u"ActFileOpenNextFile"));
  ASSERT_TRUE(b.Run(u"ActEditJumpToEnd"));
  ASSERT_TRUE(b.Run(u"ActFileOpenNextFile"));
  ASSERT_TRUE(b.Run(u"ActImageRotateRight"));
  ASSERT_TRUE(b.Run(u"ActFileOpenPriorFile"));
  ASSERT_TRUE(b.Run(u"ActFileOpenPriorFile"));
  b.Call({u"save"});
  before = b.Tabs();
  ASSERT_EQ(before.History, 1);
  ASSERT_EQ(before.Tabs.size(), 3u);
  const TPeerTab looseBefore = before.Tabs[loose];
  ASSERT_EQ(looseBefore.Count, 3);
  std::vector<String> statesBefore;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(looseBefore.Kinds[i], -1);
    statesBefore.push_back(b.FileState(loose, i));
  }
  const std::vector<String> ownKeys = TabKeys(a.Tabs());
  const std::vector<String> sentKeys = {u"files " + Path("a.txt") + u" " + Path("b.dat") + u" " + Path("c.png"),
                                        u"folder " + PathText(SDir / "folder"),
                                        u"folder " + PathText(SDir / "folder2")};

  ASSERT_TRUE(a.Run(u"ActWindowMergeWindows", kMergeTimeout));
  EXPECT_TRUE(b.WaitForExit(kGuardMs));

  const TPeerTabs after = a.Tabs();
  EXPECT_EQ(TabKeys(after), Joined(ownKeys, sentKeys));
  // No empty tab came, and the closed one arrived open.
  EXPECT_EQ(after.Tabs.size(), 4u);
  EXPECT_EQ(after.History, 0);
  const int arrived = IndexOfLooseTab(after, Path("a.txt"));
  ASSERT_GE(arrived, 0);
  EXPECT_EQ(after.Tabs[arrived].Names, looseBefore.Names);
  EXPECT_EQ(after.Tabs[arrived].Kinds, looseBefore.Kinds);
  EXPECT_EQ(after.Tabs[arrived].Index, looseBefore.Index);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.FileState(arrived, i), statesBefore[i]) << i;
  const int folder = IndexOfFolder(after, PathText(SDir / "folder"));
  ASSERT_GE(folder, 0);
  EXPECT_EQ(after.Tabs[folder].Count, 2);
  EXPECT_FALSE(after.Tabs[folder].Caption.empty());
  EXPECT_TRUE(a.Boxes().empty());
  SaveScreenAreaPng(WindowRect(a.Window()), u"peers-after-merge.png");
}

// KolaPeek2.exe b.txt sub\s.txt "...\My Folder\\" started in the folder of b.txt: each
// name is one file or folder for as long as its list lives, also in a window whose
// process stands in another folder.
TEST_F(PeersProcessTest, NamesGivenRelativeToTheStartFolderNameTheSameFilesInAnotherWindow) {
  const fs::path start = SDir / "start";
  const String folder = PathText(start / "My Folder");
  const std::vector<String> loose = {PathText(start / "b.txt"), PathText(start / "sub" / "s.txt")};
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHostOptions options;
  options.Dir = SDir / ("host-" + std::to_string(++FHostCount));
  options.Files = {u"b.txt", u"sub\\s.txt", folder + u"\\\\"};
  options.WorkDir = start;
  FHosts.push_back(std::make_unique<TPeerHost>(options));
  TPeerHost& b = *FHosts.back();

  const TPeerTabs started = b.Tabs();
  const int startedLoose = IndexOfLooseTab(started, loose[0]);
  ASSERT_GE(startedLoose, 0);
  EXPECT_EQ(started.Tabs[startedLoose].Names, loose);
  const int startedFolder = IndexOfFolder(started, folder);
  ASSERT_GE(startedFolder, 0);
  EXPECT_EQ(started.Tabs[startedFolder].Caption, u"My Folder");
  EXPECT_EQ(started.Tabs[startedFolder].Names, std::vector<String>{PathText(start / "My Folder" / "m1.txt")});
  EXPECT_TRUE(b.Boxes().empty());

  ASSERT_TRUE(a.Run(u"ActWindowMergeWindows", kMergeTimeout));
  EXPECT_TRUE(b.WaitForExit(kGuardMs));
  const TPeerTabs merged = a.Tabs();
  const int arrived = IndexOfLooseTab(merged, loose[0]);
  ASSERT_GE(arrived, 0);
  // Shown here, each file opens and stays in its list.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(a.Call({u"select", IntToStr(arrived)}), IntToStr(arrived));
    EXPECT_TRUE(a.Run(u"ActFileOpenNextFile"));
  }
  const TPeerTabs shown = a.Tabs();
  EXPECT_EQ(shown.Tabs[arrived].Names, loose);
  EXPECT_TRUE(a.Boxes().empty()) << (a.Boxes().empty() ? "" : ToUtf8(a.Boxes().front()));
}

TEST_F(PeersProcessTest, MergeWithAWindowOfEmptyTabsAddsNoTabAndClosesIt) {
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& b = Start({});
  ASSERT_TRUE(b.Run(u"ActTabOpenNewTab"));
  const TPeerTabs before = a.Tabs();

  ASSERT_TRUE(a.Run(u"ActWindowMergeWindows", kMergeTimeout));
  EXPECT_TRUE(b.WaitForExit(kGuardMs));
  const TPeerTabs after = a.Tabs();
  EXPECT_EQ(after.Tabs.size(), before.Tabs.size());
  EXPECT_EQ(TabKeys(after), TabKeys(before));
  EXPECT_TRUE(a.Boxes().empty());
}

// A folder of 20,000 files merged from another window; with thumbnails, each file has
// one as the list panel makes them in its thumbnail mode (96 x 96, 24 bits): over half a
// gigabyte in pieces. (That an answer longer on its way than the bound is waited for,
// the test of pieces below shows on a clock of its own.)
void PeersProcessTest::MergeTwentyThousandFiles(const fs::path& many, bool thumbnails) {
  ASSERT_NO_FATAL_FAILURE(MakeFiles(many, 20000));
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& b = Start({PathText(many)});
  const TPeerTabs sent = b.Tabs();
  // Both windows wait for each other as long as the other is alive, however slow.
  ASSERT_EQ(a.Call({u"waitms", IntToStr(kGuardMs)}), u"ok");
  ASSERT_EQ(b.Call({u"waitms", IntToStr(kGuardMs)}), u"ok");
  ASSERT_EQ(sent.Tabs.size(), 1u);
  ASSERT_EQ(sent.Tabs[0].Count, 20000);
  String print;
  if (thumbnails) {
    ASSERT_EQ(b.Call({u"thumbnails", u"0", u"96"}, kMergeTimeout), u"20000");
    print = b.Call({u"thumbprint", u"0"}, kMergeTimeout);
    ASSERT_EQ(SplitText(print, u'\t')[0], u"20000");
  }

  ASSERT_TRUE(a.Run(u"ActWindowMergeWindows", kMergeTimeout));
  EXPECT_TRUE(b.WaitForExit(kMergeTimeout));
  const TPeerTabs after = a.Tabs();
  const int index = IndexOfFolder(after, PathText(many));
  ASSERT_GE(index, 0);
  EXPECT_EQ(after.Tabs[index].Names, sent.Tabs[0].Names);
  EXPECT_EQ(after.Tabs[index].Kinds, sent.Tabs[0].Kinds);
  if (thumbnails) EXPECT_EQ(a.Call({u"thumbprint", IntToStr(index)}, kMergeTimeout), print);
  EXPECT_EQ(after.Tabs.size(), 2u);
  EXPECT_TRUE(a.Boxes().empty());
  std::error_code ignored;
  fs::remove_all(many, ignored);
}

TEST_F(PeersProcessTest, MergeCarriesAFolderOfTwentyThousandFiles) {
  MergeTwentyThousandFiles(SDir / "many", false);
}

TEST_F(PeersProcessTest, MergeCarriesAFolderOfTwentyThousandFilesWithThumbnails) {
  MergeTwentyThousandFiles(SDir / "many-thumbnails", true);
}

// The bound is on silence, not on the whole answer: pieces that keep coming are waited
// for however long they take together; a window gone quiet in the middle is left after
// the bound, its pieces so far dropped, and the merge goes on with the next window. The
// merging window's waits run on a clock that moves only when the test says.
TEST_F(PeersProcessTest, AnAnswerIsWaitedForWhileItsPiecesComeAndLeftWhenTheyStop) {
  constexpr DWORD kBound = 3000;
  constexpr DWORD kStep = 2000;  // the clock's move between two pieces: less than the bound
  const fs::path pieces = SDir / "pieces";
  ASSERT_NO_FATAL_FAILURE(MakeFiles(pieces, 300));
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& slow = Start({PathText(pieces)});
  // 300 thumbnails of 96 x 96 make about 8 MiB: eight pieces or more.
  ASSERT_EQ(slow.Call({u"thumbnails", u"0", u"96"}), u"300");
  const String thumbnails = slow.Call({u"thumbprint", u"0"});
  const std::vector<String> slowKeys = TabKeys(slow.Tabs());
  ASSERT_EQ(a.Call({u"waitms", IntToStr(kBound)}), u"ok");
  ASSERT_EQ(a.Call({u"clock"}), u"ok");
  ASSERT_EQ(slow.Call({u"piecegate"}), u"ok");
  const auto reached = [&] { return std::stoi(ToUtf8(slow.Call({u"reached"}))); };

  {
    SCOPED_TRACE("a window going silent after two pieces");
    TPeerHost& c = Start({PathText(SDir / "folder")});
    const std::vector<String> expected = Joined(TabKeys(a.Tabs()), TabKeys(c.Tabs()));
    ASSERT_EQ(a.Call({u"later", u"ActWindowMergeWindows", u""}), u"ok");
    ASSERT_TRUE(PumpUntil([&] { return reached() == 1; }, kGuardMs));
    ASSERT_EQ(slow.Call({u"pass", u"2"}), u"ok");
    ASSERT_TRUE(PumpUntil([&] { return reached() == 3; }, kGuardMs));
    // Two pieces taken, the third held: just short of the bound the merge still waits.
    ASSERT_EQ(a.Call({u"tick", IntToStr(kBound - 1)}), u"ok");
    EXPECT_EQ(a.Call({u"laterdone"}), u"0");
    ASSERT_EQ(a.Call({u"tick", u"1"}), u"ok");
    EXPECT_TRUE(PumpUntil([&] { return Settled(a); }, kGuardMs));
    EXPECT_TRUE(c.WaitForExit(kGuardMs));
    EXPECT_EQ(TabKeys(a.Tabs()), expected);
    EXPECT_TRUE(a.Boxes().empty());

    // Let go, the window finds nobody taking the rest: it keeps its lists.
    slow.Call({u"pass", u"100000"});
    EXPECT_TRUE(slow.Alive());
    EXPECT_EQ(TabKeys(slow.Tabs()), slowKeys);
    EXPECT_EQ(TabKeys(a.Tabs()), expected);
  }
  {
    SCOPED_TRACE("a window answering slowly, piece by piece");
    const std::vector<String> expected = Joined(TabKeys(a.Tabs()), slowKeys);
    ASSERT_EQ(slow.Call({u"piecegate"}), u"ok");
    ASSERT_EQ(a.Call({u"later", u"ActWindowMergeWindows", u""}), u"ok");
    // Each piece comes kStep after the one before on the merging window's clock.
    int passed = 0;
    ULONGLONG moved = 0;
    for (;;) {
      ASSERT_TRUE(PumpUntil([&] { return reached() > passed || Settled(a, 2); }, kGuardMs));
      if (Settled(a, 2)) break;
      ASSERT_EQ(a.Call({u"tick", IntToStr(kStep)}), u"ok");
      moved += kStep;
      ASSERT_EQ(slow.Call({u"pass", u"1"}), u"ok");
      ++passed;
    }
    // Longer in all than the bound, yet taken whole.
    EXPECT_GE(passed, 8);
    EXPECT_GT(moved, 2 * kBound);
    EXPECT_TRUE(slow.WaitForExit(kGuardMs));
    const TPeerTabs after = a.Tabs();
    EXPECT_EQ(TabKeys(after), expected);
    const int index = IndexOfFolder(after, PathText(pieces));
    ASSERT_GE(index, 0);
    EXPECT_EQ(a.Call({u"thumbprint", IntToStr(index)}), thumbnails);
    EXPECT_TRUE(a.Boxes().empty());
  }
}

// The merging window reads the lists while the answering window waits for the last piece
// to be taken. Where the answering window's bound passes meanwhile (on Windows it covers
// a message being handled; the window here sends with that timing, and the test says
// when the bound has passed), its send gives up; the quit that comes once the lists are
// taken must still end it, so that the lists do not stay in both windows.
TEST_F(PeersProcessTest, AWindowLeftWaitingOnItsLastPieceStillQuitsOnceTheListsAreTaken) {
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& b = Start({PathText(SDir / "folder")});
  const std::vector<String> expected = Joined(TabKeys(a.Tabs()), TabKeys(b.Tabs()));
  // The merging window waits for the answer however long the test holds it.
  ASSERT_EQ(a.Call({u"clock"}), u"ok");
  ASSERT_EQ(a.Call({u"stalltaking"}), u"ok");
  ASSERT_EQ(b.Call({u"boundedsends"}), u"ok");
  ASSERT_EQ(a.Call({u"later", u"ActWindowMergeWindows", u""}), u"ok");
  ASSERT_TRUE(PumpUntil([&] { return a.Call({u"stalls"}) == u"1"; }, kGuardMs));
  // The last piece is in and being read: the answering window gives up waiting for it,
  // and is back in its loop before the merging window goes on.
  ASSERT_EQ(b.Call({u"expire"}), u"ok");
  ASSERT_TRUE(PumpUntil([&] { return b.Call({u"expired"}) == u"1"; }, kGuardMs));
  ASSERT_EQ(a.Call({u"wake"}), u"ok");
  ASSERT_TRUE(PumpUntil([&] { return Settled(a); }, kGuardMs));
  EXPECT_EQ(TabKeys(a.Tabs()), expected);
  // The quit was handled inside the merging window's send: the window is on its way out.
  ASSERT_FALSE(b.Alive());
  EXPECT_TRUE(b.WaitForExit(kGuardMs));
  EXPECT_TRUE(a.Boxes().empty());
}

TEST_F(PeersProcessTest, AHungWindowIsLeftAfterTenSecondsAndTheNextOneMerged) {
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& hung = Start({Path("a.txt")});
  TPeerHost& c = Start({PathText(SDir / "folder")});
  const std::vector<String> hungKeys = TabKeys(hung.Tabs());
  const std::vector<String> expected = Joined(TabKeys(a.Tabs()), TabKeys(c.Tabs()));
  // Hangs until woken (or ten minutes passed); answered once it hangs.
  ASSERT_EQ(hung.Call({u"hang", u"600000"}), u"ok");

  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(a.Run(u"ActWindowMergeWindows", kMergeTimeout));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The merge did not wait for the hung window to wake, nor give up on it early.
  DWORD_PTR ignored = 0;
  EXPECT_EQ(SendMessageTimeoutW(hung.Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &ignored), 0);
  EXPECT_GE(waited, std::chrono::seconds(10));
  EXPECT_TRUE(c.WaitForExit(kGuardMs));
  EXPECT_EQ(TabKeys(a.Tabs()), expected);

  // Woken, the window answers a request nobody waits for any more: its lists are not
  // taken and it keeps them.
  hung.Call({u"wake"});
  EXPECT_TRUE(hung.Alive());
  EXPECT_EQ(TabKeys(hung.Tabs()), hungKeys);
  EXPECT_EQ(TabKeys(a.Tabs()), expected);
}

TEST_F(PeersProcessTest, WindowsMergingEachOtherAtOnceLoseNoTab) {
  const std::vector<std::vector<String>> files = {{Path("own.txt"), Path("a.txt")},
                                                  {PathText(SDir / "folder"), Path("own2.txt")},
                                                  {PathText(SDir / "folder2"), Path("b.dat")}};
  for (size_t count : {2u, 3u}) {
    SCOPED_TRACE(count);
    FHosts.clear();
    std::vector<String> all;
    for (size_t i = 0; i < count; ++i) {
      TPeerHost& host = Start(files[i]);
      const std::vector<String> keys = TabKeys(host.Tabs());
      all.insert(all.end(), keys.begin(), keys.end());
    }
    std::sort(all.begin(), all.end());

    // Every window starts its merge at the same moment.
    const String go = u"kp-peers-go-" + IntToStr(GetCurrentProcessId()) + u"-" + IntToStr(count);
    TOwnedHandle event(CreateEventW(nullptr, TRUE, FALSE, W(go)));
    for (auto& host : FHosts) ASSERT_EQ(host->Call({u"later", u"ActWindowMergeWindows", go}), u"ok");
    SetEvent(event.Get());
    for (auto& host : FHosts) {
      EXPECT_TRUE(PumpUntil([&] { return Settled(*host); }, kGuardMs));
    }
    // Windows that sent their lists go; the others hold every tab there was.
    std::vector<String> kept;
    for (auto& host : FHosts) {
      if (!Settled(*host) || !host->Alive()) {
        EXPECT_TRUE(host->WaitForExit(kGuardMs));
        continue;
      }
      const std::vector<String> keys = TabKeys(host->Tabs());
      kept.insert(kept.end(), keys.begin(), keys.end());
      EXPECT_TRUE(host->Boxes().empty());
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, all);
  }
}

// The window quitting all reports the order in which it found the windows; the others
// close from the lowest of that order up, and it closes last.
TEST_F(PeersProcessTest, QuitAllClosesTheLowestFirstAndThisWindowLast) {
  const fs::path shared = SDir / "shared";
  const fs::path log = SDir / "close.log";
  TPeerHost& a = Start({Path("own.txt")}, shared, u"A", log);
  TPeerHost& b = Start({Path("a.txt")}, shared, u"B", log);
  TPeerHost& c = Start({Path("b.dat")}, shared, u"C", log);
  std::map<HWND, std::string> names = {{a.Window(), "A"}, {b.Window(), "B"}, {c.Window(), "C"}};
  int left = 20;
  for (auto& host : FHosts) {
    host->Call({u"bounds", IntToStr(left), IntToStr(left + 5), u"500", u"400"});
    left += 40;
  }
  // Brings a window that is neither the top nor the bottom to the front, so the order
  // the windows close in is not the order they were started in.
  b.Call({u"front"});
  // Each window gets all the time a loaded machine needs to close before the next.
  ASSERT_EQ(a.Call({u"waitms", IntToStr(kGuardMs)}), u"ok");

  ASSERT_EQ(a.Call({u"later", u"ActFileQuitAll", u""}), u"ok");
  for (auto& host : FHosts) EXPECT_TRUE(host->WaitForExit(kGuardMs));

  std::ifstream orderFile(fs::path(log).concat(".order"), std::ios::binary);
  const std::string orderText((std::istreambuf_iterator<char>(orderFile)), std::istreambuf_iterator<char>());
  const std::vector<HWND> order = HandlesFromText(FromUtf8(orderText));
  ASSERT_EQ(order.size(), 3u);
  std::string expected;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    ASSERT_EQ(names.count(*it), 1u);
    if (*it != a.Window()) expected += names[*it] + "\n";
  }
  expected += "A\n";

  std::ifstream in(log, std::ios::binary);
  const std::string closed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(closed, expected);
  std::ifstream iniFile(shared / "KolaPeek2.ini", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(iniFile)), std::istreambuf_iterator<char>());
  const TIniFile ini = TIniFile::FromBytes(bytes.data(), bytes.size());
  EXPECT_EQ(ini.ReadString(u"MainForm", u"Left", u""), u"20");
  EXPECT_EQ(ini.ReadString(u"MainForm", u"Top", u""), u"25");
}

// A window making its answer to one merge refuses a second asker meanwhile: its lists
// end up in one window only, and it quits once.
TEST_F(PeersProcessTest, AWindowAnsweringOneMergeRefusesASecondOne) {
  TPeerHost& a = Start({Path("own.txt")});
  TPeerHost& b = Start({PathText(SDir / "folder"), Path("a.txt")});
  std::vector<String> all = Joined(TabKeys(a.Tabs()), TabKeys(b.Tabs()));
  // The first asker waits for the answer however long the test holds it.
  ASSERT_EQ(a.Call({u"clock"}), u"ok");
  // The answer to the first merge is held before it is made; meanwhile the window
  // handles what is sent to it, as its sends do.
  ASSERT_EQ(b.Call({u"answerhold"}), u"ok");
  ASSERT_EQ(a.Call({u"later", u"ActWindowMergeWindows", u""}), u"ok");
  ASSERT_TRUE(PumpUntil([&] { return b.Call({u"holds"}) == u"1"; }, kGuardMs));
  // Out of sight, the first asker is not asked by the second.
  ASSERT_EQ(a.Call({u"hide"}), u"1");

  TPeerHost& c = Start({PathText(SDir / "folder2")});
  all = Joined(all, TabKeys(c.Tabs()));
  ASSERT_EQ(c.Call({u"later", u"ActWindowMergeWindows", u""}), u"ok");
  EXPECT_TRUE(PumpUntil([&] { return Settled(c); }, kGuardMs));
  ASSERT_EQ(b.Call({u"wake"}), u"ok");
  EXPECT_TRUE(PumpUntil([&] { return Settled(a); }, kGuardMs));
  EXPECT_TRUE(b.WaitForExit(kGuardMs));
  ASSERT_EQ(a.Call({u"show"}), u"1");

  std::vector<String> kept;
  for (TPeerHost* host : {&a, &c}) {
    ASSERT_TRUE(host->Alive());
    const std::vector<String> keys = TabKeys(host->Tabs());
    kept.insert(kept.end(), keys.begin(), keys.end());
    EXPECT_TRUE(host->Boxes().empty());
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, all);
  EXPECT_EQ(TabKeys(c.Tabs()), std::vector<String>{u"folder " + PathText(SDir / "folder2")});
}

TEST_F(PeersProcessTest, ForgedMessagesFromAnotherExecutableChangeNothing) {
  TPeerHost& a = Start({Path("own.txt"), PathText(SDir / "folder")});
  TPeerHost& b = Start({Path("a.txt")});
  const TPeerTabs aBefore = a.Tabs(), bBefore = b.Tabs();
  TForeignWindow foreign;

  // A payload as a window would send it: one list with a file.
  TQdFileListManager lists;
  auto list = std::make_unique<TQdFileList>();
  list->AddItemFromFileName(PathText(SDir / "folder3" / "z1.txt"));
  list->FItemIndex = 0;
  lists.Add(std::move(list));
  TMemoryStream stream;
  lists.SaveToStream(stream);
  const std::vector<uint8_t> payload(stream.Memory(), stream.Memory() + stream.GetSize());
  std::vector<uint8_t> chunk = {static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8), 0, 0,
                                0, 0, 0, 0};
  chunk.insert(chunk.end(), payload.begin(), payload.end());

  struct TForgedCopy {
    const char* What;
    HWND From;
    ULONG_PTR Data;
    const std::vector<uint8_t>* Bytes;
  };
  const TForgedCopy copies[] = {
      {"unasked, from a foreign window", foreign.Handle(), 0, &payload},
      {"unasked, from a program window", b.Window(), 0, &payload},
      {"unasked chunk, from a program window", b.Window(), 1, &chunk},
      {"another dwData", b.Window(), 7, &payload},
      {"another dwData, from a foreign window", foreign.Handle(), 2, &payload},
  };
  for (const TForgedCopy& copy : copies) {
    SCOPED_TRACE(copy.What);
    SendCopyData(a.Window(), copy.From, copy.Data, *copy.Bytes);
    EXPECT_EQ(TabKeys(a.Tabs()), TabKeys(aBefore));
    EXPECT_EQ(a.Tabs().Tabs.size(), aBefore.Tabs.size());
  }

  // Asked for its lists by a window of another executable, the window sends nothing.
  SendWithin(a.Window(), kPeerRequest, reinterpret_cast<WPARAM>(foreign.Handle()), kPeerSendTabs);
  Pump();
  EXPECT_EQ(TForeignWindow::CopyDataCount(), 0);

  // Told to quit by windows it never sent its lists to, it stays.
  for (HWND from : {foreign.Handle(), b.Window()}) {
    SendWithin(a.Window(), kPeerRequest, reinterpret_cast<WPARAM>(from), kPeerQuit);
    EXPECT_TRUE(a.Alive());
  }
  EXPECT_EQ(TabKeys(a.Tabs()), TabKeys(aBefore));
  EXPECT_TRUE(a.Boxes().empty());
  EXPECT_TRUE(b.Alive());
  EXPECT_EQ(TabKeys(b.Tabs()), TabKeys(bBefore));
}
