/*
 * Tests the process list: matching and looking up items by executable path without regard to case,
 * reading executable paths of this and other processes, listing the windows that qualify, and
 * judging program windows. Windows of another process come from this same test executable started
 * again. A static initialiser reads environment variables that TChildWindow sets and, when they
 * are present, shows one window and exits before any test runs. TChildWindow passes the title and
 * the names of a ready event and a quit event through the environment. It waits on the ready
 * event, and its destructor sets the quit event. ReadWholePath is driven by a fake reader that
 * imitates each way a too-small buffer can be cut.
 */
#include "app/window/QdProcessList.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "platform/base/Exception.h"
#include "platform/base/Win32Str.h"

namespace {

// These three variables carry the child's title and the names of its two events. They are set only
// for the duration of CreateProcessW, so the child inherits them.
const wchar_t kChildTitleVar[] = L"KP_PROCESS_LIST_CHILD_TITLE";
const wchar_t kChildReadyVar[] = L"KP_PROCESS_LIST_CHILD_READY";
const wchar_t kChildQuitVar[] = L"KP_PROCESS_LIST_CHILD_QUIT";
const wchar_t kWindowClass[] = L"KpProcessListTestWindow";

// A missing variable makes GetEnvironmentVariableW return 0. A value longer than the
// 32768-character buffer makes it return the needed size, which is not below the buffer size. Both
// cases give an empty string.
String EnvVar(const wchar_t* name) {
  String value(32768, u'\0');
  const DWORD n = GetEnvironmentVariableW(name, W(value), static_cast<DWORD>(value.size()));
  value.resize(n < value.size() ? n : 0);
  return value;
}

// This runs on every MakeWindow call. The second and later RegisterClassW calls fail, and the
// result is ignored, so the first registration stays in use.
void RegisterTestClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);
}

// Returns null when creation fails, and every caller asserts on it. A parent with a non-child
// style gives an owned top-level window; with WS_CHILD it gives a child window.
HWND MakeWindow(const String& title, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND parent = nullptr) {
  RegisterTestClass();
  return CreateWindowExW(0, kWindowClass, W(title), style, 0, 0, 120, 80, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Started by the tests below: this executable, run again, shows one titled window until
// told to quit, and leaves before any test runs.
const int kChildExit = [] {
  // An empty title means an ordinary test run, so the initialiser yields 0 and gtest starts as
  // usual.
  const String title = EnvVar(kChildTitleVar);
  if (title.empty()) return 0;
  // Each event is opened with only the right it needs: modify state to set the ready event,
  // synchronize to wait on the quit event.
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, W(EnvVar(kChildReadyVar)));
  HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, W(EnvVar(kChildQuitVar)));
  // Exit code 2 ends the child before it sets ready, so the parent's WaitReady sees the process
  // end and returns false.
  if (!ready || !quit || !MakeWindow(title)) ExitProcess(2);
  SetEvent(ready);
  // The 60-second deadline bounds the child's life even if the quit event is never set. Comparing
  // the signed difference keeps the test correct when the tick count wraps.
  const DWORD deadline = GetTickCount() + 60000;
  while (static_cast<int32_t>(deadline - GetTickCount()) > 0) {
    // Waits at most a second for quit or for input, then dispatches queued messages, so the window
    // keeps answering while the parent lists it.
    if (MsgWaitForMultipleObjects(1, &quit, FALSE, 1000, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // ExitProcess here keeps the child from ever reaching the test runner.
  ExitProcess(0);
}();

// A second process of the given executable showing a window titled title.
class TChildWindow {
 public:
  // The process id plus a per-process counter keeps event names apart across parallel test
  // processes and across several children of one process. Both events are manual-reset and start
  // unset.
  TChildWindow(const String& exe, const String& title) {
    const String id = IntToStr(GetCurrentProcessId()) + u"-" + IntToStr(++FCounter);
    const String readyName = u"Local\\kp-process-list-ready-" + id, quitName = u"Local\\kp-process-list-quit-" + id;
    FReady = CreateEventW(nullptr, TRUE, FALSE, W(readyName));
    FQuit = CreateEventW(nullptr, TRUE, FALSE, W(quitName));
    SetEnvironmentVariableW(kChildTitleVar, W(title));
    SetEnvironmentVariableW(kChildReadyVar, W(readyName));
    SetEnvironmentVariableW(kChildQuitVar, W(quitName));
    // The command line holds only the quoted path, so the child gets no arguments.
    String cmd = u"\"" + exe + u"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    FStarted = CreateProcessW(W(exe), W(cmd), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &FInfo);
    // Read at once, before the SetEnvironmentVariableW calls below can change the last error.
    FStartError = GetLastError();
    // Clearing the variables afterwards keeps this process from acting as a child and keeps them
    // from reaching any later child.
    for (const wchar_t* name : {kChildTitleVar, kChildReadyVar, kChildQuitVar}) SetEnvironmentVariableW(name, nullptr);
  }
  // Sets quit even when the child never started. A child that has not ended within 60 seconds is
  // terminated before its handles are closed.
  ~TChildWindow() {
    SetEvent(FQuit);
    if (FStarted) {
      if (WaitForSingleObject(FInfo.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(FInfo.hProcess, 1);
      CloseHandle(FInfo.hThread);
      CloseHandle(FInfo.hProcess);
    }
    CloseHandle(FReady);
    CloseHandle(FQuit);
  }
  TChildWindow(const TChildWindow&) = delete;
  TChildWindow& operator=(const TChildWindow&) = delete;

  // True once the child shows its window; false when it did not start or ended first.
  bool WaitReady() const {
    if (!FStarted) return false;
    // The ready event at index 0 gives WAIT_OBJECT_0 and true. The process ending first, or a
    // timeout, gives false.
    HANDLE handles[2] = {FReady, FInfo.hProcess};
    return WaitForMultipleObjects(2, handles, FALSE, 60000) == WAIT_OBJECT_0;
  }
  DWORD ProcessId() const { return FStarted ? FInfo.dwProcessId : 0; }
  DWORD StartError() const { return FStartError; }

 private:
  // One counter shared by every instance, so each child in a test run gets new event names.
  static inline int FCounter = 0;
  HANDLE FReady = nullptr, FQuit = nullptr;
  PROCESS_INFORMATION FInfo{};
  BOOL FStarted = FALSE;
  DWORD FStartError = 0;
};

// A null module means this executable. The returned length trims the buffer to the path.
String ModulePath() {
  String path(32768, u'\0');
  path.resize(GetModuleFileNameW(nullptr, W(path), static_cast<DWORD>(path.size())));
  return path;
}

// The item of the window titled title, null when the desktop shows none.
std::unique_ptr<TQdProcessItem> FindByCaption(const String& title) {
  TQdProcessList list;
  RefreshProcessList(list);
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Caption == title) {
      // The match is copied out because the list owns its items and is destroyed on return.
      auto item = std::make_unique<TQdProcessItem>();
      item->Assign(*list[i]);
      return item;
    }
  return nullptr;
}

// The process id and the counter keep titles unique across parallel runs and across windows left
// by earlier tests, so FindByCaption and the handle checks hit only this test's window.
String UniqueTitle(const char16_t* what) {
  static int counter = 0;
  return u"KolaPeek2 process list test " + String(what) + u" " + IntToStr(GetCurrentProcessId()) + u"-" +
         IntToStr(++counter);
}

// Builds a fake item whose fields derive from one number, so a test can tell which item was
// copied. For example, Item(..., 1) has process id 10 and caption "w1".
std::unique_ptr<TQdProcessItem> Item(const char16_t* fileName, int handle) {
  auto item = std::make_unique<TQdProcessItem>();
  item->FileName = fileName;
  item->Handle = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
  item->ProcessID = static_cast<DWORD>(handle * 10);
  item->Caption = u"w" + IntToStr(handle);
  return item;
}

// The target list is cleared before filling (the "left over" item goes), and matches keep their
// order. Item 2 differs only by folder, item 4 has no path, and items 5 and 6 differ in non-ASCII
// letters.
TEST(QdProcessList, FilterAndIndexCompareNamesWithoutCase) {
  TQdProcessList all;
  all.Add(Item(u"C:\\Apps\\Viewer.exe", 1));
  all.Add(Item(u"C:\\Other\\Viewer.exe", 2));
  all.Add(Item(u"c:\\apps\\VIEWER.EXE", 3));
  all.Add(Item(u"", 4));
  all.Add(Item(u"C:\\Äpps\\Ｖiewer.exe", 5));
  all.Add(Item(u"c:\\äpps\\ｖiewer.exe", 6));

  TQdProcessList same;
  same.Add(Item(u"left over", 9));
  // Items 1 and 3 match, so two copies are expected, in that order.
  TQdProcessList::FilterByFileName(u"C:\\APPS\\viewer.exe", all, same);
  ASSERT_EQ(same.Count(), 2);
  EXPECT_EQ(same[0]->Handle, all[0]->Handle);
  EXPECT_EQ(same[0]->ProcessID, 10u);
  EXPECT_EQ(same[0]->Caption, u"w1");
  EXPECT_EQ(same[0]->FileName, u"C:\\Apps\\Viewer.exe");
  EXPECT_EQ(same[1]->Handle, all[2]->Handle);
  EXPECT_NE(same[0], all[0]);  // copies

  TQdProcessList::FilterByFileName(u"C:\\ÄPPS\\ＶIEWER.exe", all, same);
  EXPECT_EQ(same.Count(), 2);  // letters beyond ASCII fold as the file system folds them
  TQdProcessList::FilterByFileName(u"", all, same);
  EXPECT_EQ(same.Count(), 0);  // a process that could not be read is no match

  // IndexOfFileName returns the first match, so the second lookup gives 0 even though index 2 also
  // matches. A missing extension or an empty name gives -1.
  EXPECT_EQ(all.IndexOfFileName(u"c:\\other\\viewer.EXE"), 1);
  EXPECT_EQ(all.IndexOfFileName(u"C:\\apps\\viewer.exe"), 0);
  EXPECT_EQ(all.IndexOfFileName(u"C:\\apps\\viewer"), -1);
  EXPECT_EQ(all.IndexOfFileName(u""), -1);
  // With six items the valid indexes are 0 to 5, so index 6 throws.
  EXPECT_THROW(all.Items(6), EListError);
  all.Clear();
  EXPECT_EQ(all.Count(), 0);
}

TEST(QdProcessList, OwnExecutableIsReadWhole) {
  EXPECT_FALSE(OwnProcessFileName().empty());
  EXPECT_TRUE(SameFileName(OwnProcessFileName(), ModulePath())) << ToUtf8(OwnProcessFileName());
  EXPECT_TRUE(SameFileName(GetProcessFileName(GetCurrentProcessId()), ModulePath()));
  // Process id 0 reads as an empty path rather than failing.
  EXPECT_EQ(GetProcessFileName(0), u"");
}

// Only visible, titled windows without owner count; the title is kept to 260 characters.
TEST(QdProcessList, RefreshFindsTheQualifyingWindowsOfThisProcess) {
  // Only main and longWindow qualify. The hidden window lacks WS_VISIBLE, the owned one has main
  // as owner, and the untitled one has an empty caption. longTitle is more than 300 characters
  // long.
  const String title = UniqueTitle(u"main");
  HWND main = MakeWindow(title);
  HWND hidden = MakeWindow(UniqueTitle(u"hidden"), WS_OVERLAPPEDWINDOW);
  HWND owned = MakeWindow(UniqueTitle(u"owned"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, main);
  HWND untitled = MakeWindow(u"");
  const String longTitle = title + String(300, u'x');
  HWND longWindow = MakeWindow(longTitle);
  ASSERT_TRUE(main && hidden && owned && untitled && longWindow);

  TQdProcessList list;
  RefreshProcessList(list);
  int found = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const TQdProcessItem& item = *list[i];
    EXPECT_NE(item.Handle, hidden);
    EXPECT_NE(item.Handle, owned);
    EXPECT_NE(item.Handle, untitled);
    EXPECT_FALSE(item.Caption.empty());
    EXPECT_LE(item.Caption.size(), 260u);
    if (item.Handle == main) {
      ++found;
      EXPECT_EQ(item.Caption, title);
    } else if (item.Handle == longWindow) {
      ++found;
      EXPECT_EQ(item.Caption, longTitle.substr(0, 260));
    } else {
      // Windows of other processes on the desktop skip the process id and path checks.
      continue;
    }
    EXPECT_EQ(item.ProcessID, GetCurrentProcessId());
    EXPECT_EQ(item.FileName, OwnProcessFileName());
  }
  EXPECT_EQ(found, 2);

  TQdProcessList same;
  // Filtering the full list by this executable keeps at least this process's two qualifying
  // windows.
  TQdProcessList::FilterByFileName(OwnProcessFileName(), list, same);
  EXPECT_GE(same.IndexOfFileName(OwnProcessFileName()), 0);
  for (HWND wnd : {longWindow, untitled, owned, hidden, main}) DestroyWindow(wnd);
}

// IsProgramWindow accepts a live top-level window with no owner, even when it is hidden and
// untitled. It rejects owned, child, destroyed, null and desktop handles. The optional path
// argument must name this executable, compared without case; an empty path never matches.
TEST(QdProcessList, ProgramWindowIsALiveUnownedTopLevelWindowOfTheExecutable) {
  HWND main = MakeWindow(UniqueTitle(u"main"));
  HWND hidden = MakeWindow(u"", WS_OVERLAPPEDWINDOW);
  HWND owned = MakeWindow(UniqueTitle(u"owned"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, main);
  HWND child = MakeWindow(UniqueTitle(u"child"), WS_CHILD | WS_VISIBLE, main);
  HWND gone = MakeWindow(UniqueTitle(u"gone"));
  ASSERT_TRUE(main && hidden && owned && child && gone);
  DestroyWindow(gone);

  EXPECT_TRUE(IsProgramWindow(main));
  EXPECT_TRUE(IsProgramWindow(hidden));  // what it may do is the caller's question
  EXPECT_FALSE(IsProgramWindow(owned));
  EXPECT_FALSE(IsProgramWindow(child));
  EXPECT_FALSE(IsProgramWindow(gone));
  EXPECT_FALSE(IsProgramWindow(nullptr));
  EXPECT_FALSE(IsProgramWindow(GetDesktopWindow()));
  EXPECT_TRUE(IsProgramWindow(main, UpperCase(OwnProcessFileName())));
  EXPECT_FALSE(IsProgramWindow(main, OwnProcessFileName() + u"x"));
  EXPECT_FALSE(IsProgramWindow(main, u""));
  for (HWND wnd : {child, owned, hidden, main}) DestroyWindow(wnd);
}

// Another process's window carries that process's id and executable.
TEST(QdProcessList, WindowOfAnotherProcessIsFoundWithItsExecutable) {
  const String title = UniqueTitle(u"child");
  TChildWindow child(ModulePath(), title);
  // The start error is printed so that a failed CreateProcessW can be told apart from a child that
  // exited early.
  ASSERT_TRUE(child.WaitReady()) << "start error " << child.StartError();
  const std::unique_ptr<TQdProcessItem> item = FindByCaption(title);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->ProcessID, child.ProcessId());
  EXPECT_NE(item->ProcessID, GetCurrentProcessId());
  EXPECT_TRUE(SameFileName(item->FileName, OwnProcessFileName())) << ToUtf8(item->FileName);
  // The copied item's handle still refers to the child's live window.
  EXPECT_TRUE(IsProgramWindow(item->Handle));
}

// A process started from a folder deeper than 260 characters has a longer executable
// path; the reader gets it whole however the system cuts a path that does not fit.
TEST(QdProcessList, LongPathsAreReadWhole) {
  // kNoTerminator fills the whole buffer and returns its size. kTerminated keeps size - 1
  // characters plus a terminator and returns size - 1. kFails returns 0. Paths longer than 32767
  // characters are expected back cut to 32767.
  enum Cut { kNoTerminator, kTerminated, kFails };
  struct Case {
    size_t Length;
    Cut Style;
    size_t Expected;
  } cases[] = {
      {12, kTerminated, 12},       {259, kTerminated, 259},     {260, kTerminated, 260},
      {260, kNoTerminator, 260},   {261, kNoTerminator, 261},   {300, kTerminated, 300},
      {300, kNoTerminator, 300},   {1000, kTerminated, 1000},   {32767, kNoTerminator, 32767},
      {32767, kTerminated, 32767}, {40000, kTerminated, 32767}, {40000, kNoTerminator, 32767},
      {300, kFails, 0},
  };
  for (const Case& c : cases) {
    // Appends "\d<length so far>" segments and then cuts to the exact length. For example, "C:"
    // becomes "C:\d2", then "C:\d2\d5".
    String path = u"C:";
    while (path.size() < c.Length) path += u"\\d" + IntToStr(path.size());
    path.resize(c.Length);
    int calls = 0;
    const String read = ReadWholePath([&](wchar_t* buffer, DWORD size) -> DWORD {
      ++calls;
      if (c.Style == kFails) return 0;
      // A path fits only when the terminator also fits. Anything else is cut in the chosen style.
      if (path.size() < size) {
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = 0;
        return static_cast<DWORD>(path.size());
      }
      const size_t kept = c.Style == kNoTerminator ? size : size - 1;
      std::copy(path.begin(), path.begin() + kept, buffer);
      if (c.Style == kTerminated) buffer[kept] = 0;
      return static_cast<DWORD>(kept);
    });
    EXPECT_EQ(read, path.substr(0, c.Expected)) << c.Length << " style " << c.Style;
    // At most eight calls, even for a 40000-character path, so the buffer must grow in large steps
    // and stop at the 32767 cap.
    EXPECT_LE(calls, 8) << c.Length;
  }
}

}  // namespace
