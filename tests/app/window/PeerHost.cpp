/*
 * Starts a peer host process and drives it over an overlapped named pipe. The constructor makes a
 * pipe with a unique name, copies the button sheet into the settings folder, and starts the host
 * with the pipe name, folder and files. It then waits for the host to connect and asks for its
 * window handle. Call writes one line of tab-joined words and reads an answer framed as a decimal
 * byte count, a line feed and that many bytes; Tabs, WindowMenu, Run, Boxes and Alive parse such
 * answers. The free helpers turn reports into comparable keys and window handles.
 */
#include "tests/app/window/PeerHost.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <stdexcept>

#include "app/window/QdProcessList.h"
#include "platform/base/Win32Str.h"
#include "tests/app/window/FastFolder.h"

namespace fs = std::filesystem;

// The self-check keeps a self-move from closing the handle it would then keep; the source is left
// empty so its destructor closes nothing.
TOwnedHandle& TOwnedHandle::operator=(TOwnedHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    FHandle = other.FHandle;
    other.FHandle = nullptr;
  }
  return *this;
}

void TOwnedHandle::Reset() {
  if (FHandle) CloseHandle(FHandle);
  FHandle = nullptr;
}

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

String QuoteArgument(const String& arg) { return u"\"" + arg + u"\""; }

// std::stoi takes a leading number, so "7x" gives 7; only a text with no leading digits fails, and
// it fails as runtime_error naming the text.
int ToInt(const String& text) {
  try {
    return std::stoi(ToUtf8(text));
  } catch (...) {
    Fail("not a number: " + ToUtf8(text));
  }
}

}  // namespace

// n separators always give n+1 parts: "a\t\tb" gives "a", "", "b", and a trailing separator gives
// a trailing empty part.
std::vector<String> SplitText(const String& text, char16_t separator) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == String::npos ? String::npos : at - start));
    if (at == String::npos) return parts;
    start = at + 1;
  }
}

fs::path TPeerHost::Executable() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path() / "kp_peer_host.exe";
}

TPeerHost::TPeerHost(const TPeerHostOptions& options) {
  // The process id keeps names apart across processes and the counter keeps them apart within one;
  // the second host of process 4120 gets "kp-peer-host-4120-2".
  static std::atomic<int> counter{0};
  const String pipeName = u"\\\\.\\pipe\\kp-peer-host-" + IntToStr(GetCurrentProcessId()) + u"-" + IntToStr(++counter);
  // One instance, overlapped, so that both the connect and each read can wait with a time limit.
  FPipe = TOwnedHandle(CreateNamedPipeW(W(pipeName), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr));
  if (!FPipe) Fail("cannot make the pipe");
  // A manual-reset event shared by the connect and every ReadSome; ReadSome resets it before each
  // read.
  FReadEvent = TOwnedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));

  fs::create_directories(options.Dir / "Image");
  fs::copy_file(Executable().parent_path() / "Image" / "Kola24.png", options.Dir / "Image" / "Kola24.png",
                fs::copy_options::overwrite_existing);

  String command = QuoteArgument(ToString(Executable().wstring().c_str())) + u" " + QuoteArgument(pipeName) + u" " +
                   QuoteArgument(ToString(options.Dir.wstring().c_str()));
  // Name and log go together or not at all, because the host takes them only when four arguments
  // precede "--".
  if (!options.Name.empty() && !options.CloseLog.empty())
    command += u" " + QuoteArgument(options.Name) + u" " + QuoteArgument(ToString(options.CloseLog.wstring().c_str()));
  // "--" is always written so the host finds the file list even when it is empty.
  command += u" --";
  for (const String& file : options.Files) command += u" " + QuoteArgument(file);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const std::wstring workDir = options.WorkDir.wstring();
  if (!CreateProcessW(nullptr, W(command), nullptr, nullptr, FALSE, 0, nullptr,
                      workDir.empty() ? nullptr : workDir.c_str(), &startup, &info))
    Fail("cannot start the host");
  CloseHandle(info.hThread);
  FProcess = TOwnedHandle(info.hProcess);
  FProcessId = info.dwProcessId;

  // The host connects once its window is shown and its files are open.
  OVERLAPPED overlapped{};
  overlapped.hEvent = FReadEvent.Get();
  if (!ConnectNamedPipe(FPipe.Get(), &overlapped)) {
    const DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) {
      HANDLE waits[] = {FReadEvent.Get(), FProcess.Get()};
      // Either the connection or the process's end wakes the wait; a host that exits first
      // (WAIT_OBJECT_0 + 1) fails just like the five-minute timeout.
      if (WaitForMultipleObjects(2, waits, FALSE, 300000) != WAIT_OBJECT_0) {
        CancelIo(FPipe.Get());
        Fail("the host did not come up");
      }
    } else if (error != ERROR_PIPE_CONNECTED) {
      Fail("cannot connect the pipe");
    }
  }
  const std::vector<String> reported = SplitText(Call({u"info"}), u'\t');
  if (reported.size() < 2) Fail("the host gave no window");
  // The first field of "info" is the window handle in decimal.
  FWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(ToUtf8(reported[0]))));
}

TPeerHost::~TPeerHost() {
  if (Running()) {
    try {
      // "wake" releases a hang, "pass" releases gated pieces, and "quit" posts WM_CLOSE; errors
      // are swallowed because the host may already be gone.
      Call({u"wake"}, 60000);
      Call({u"pass", u"100000"}, 60000);
      Call({u"quit"}, 60000);
    } catch (...) {
    }
    FPipe.Reset();  // a host that missed the quit goes when its pipe breaks
    // A host still running after two minutes is ended with exit code 9.
    if (!WaitForExit(120000)) TerminateProcess(FProcess.Get(), 9);
  }
  WaitForSingleObject(FProcess.Get(), 60000);
}

bool TPeerHost::Running() const { return WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT; }

bool TPeerHost::WaitForExit(DWORD timeoutMs) const {
  return WaitForSingleObject(FProcess.Get(), timeoutMs) == WAIT_OBJECT_0;
}

// One read of up to 64 KiB, appended to into; it may bring part of an answer or more than one,
// which is why Call loops.
void TPeerHost::ReadSome(std::string& into, DWORD timeoutMs) {
  char buffer[65536];
  OVERLAPPED overlapped{};
  overlapped.hEvent = FReadEvent.Get();
  ResetEvent(FReadEvent.Get());
  DWORD got = 0;
  if (!ReadFile(FPipe.Get(), buffer, sizeof buffer, &got, &overlapped)) {
    if (GetLastError() != ERROR_IO_PENDING) Fail("the host's pipe broke");
    if (WaitForSingleObject(FReadEvent.Get(), timeoutMs) != WAIT_OBJECT_0) {
      CancelIo(FPipe.Get());
      // Waits for the cancelled read to finish, so the stack buffer and OVERLAPPED are not written
      // after the function leaves.
      GetOverlappedResult(FPipe.Get(), &overlapped, &got, TRUE);
      Fail("the host did not answer in time");
    }
    if (!GetOverlappedResult(FPipe.Get(), &overlapped, &got, FALSE)) Fail("the host's pipe broke");
  }
  into.append(buffer, got);
}

String TPeerHost::Call(const std::vector<String>& words, DWORD timeoutMs) {
  if (!FPipe) Fail("no pipe");
  String line;
  for (size_t i = 0; i < words.size(); ++i) line += (i ? u"\t" : u"") + words[i];
  const std::string request = ToUtf8(line) + "\n";
  OVERLAPPED overlapped{};
  TOwnedHandle writeEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  overlapped.hEvent = writeEvent.Get();
  DWORD written = 0;
  if (!WriteFile(FPipe.Get(), request.data(), static_cast<DWORD>(request.size()), &written, &overlapped)) {
    if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(FPipe.Get(), &overlapped, &written, TRUE))
      Fail("cannot write to the host");
  }
  // One time budget covers every read of this answer. The unsigned subtraction cast to signed
  // survives tick wraparound: with deadline 100 and now 150 it gives -50, hence 0, and ReadSome
  // then fails unless data is already there.
  const DWORD deadline = GetTickCount() + timeoutMs;
  auto left = [&] {
    const int32_t ms = static_cast<int32_t>(deadline - GetTickCount());
    return ms > 0 ? static_cast<DWORD>(ms) : 0;
  };
  size_t eol;
  while ((eol = FPending.find('\n')) == std::string::npos) ReadSome(FPending, left());
  const size_t size = std::stoul(FPending.substr(0, eol));
  FPending.erase(0, eol + 1);
  while (FPending.size() < size) ReadSome(FPending, left());
  const String answer = FromUtf8(std::string_view(FPending).substr(0, size));
  FPending.erase(0, size);
  return answer;
}

// The first line holds the tab count, the current tab and the history count; every following line
// holds six fields for one tab. The count is checked against the lines read.
TPeerTabs TPeerHost::Tabs() {
  const std::vector<String> lines = SplitText(Call({u"tabs"}), u'\n');
  const std::vector<String> head = SplitText(lines.at(0), u'\t');
  if (head.size() != 3) Fail("bad tab report");
  TPeerTabs tabs;
  tabs.Current = ToInt(head[1]);
  tabs.History = ToInt(head[2]);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<String> fields = SplitText(lines[i], u'\t');
    if (fields.size() != 6) Fail("bad tab line");
    TPeerTab tab;
    tab.Caption = fields[0];
    tab.Folder = fields[1];
    tab.Count = ToInt(fields[2]);
    tab.Index = ToInt(fields[3]);
    // Skipped when empty, because SplitText of "" gives one empty part that ToInt would reject.
    if (!fields[4].empty())
      for (const String& kind : SplitText(fields[4], u',')) tab.Kinds.push_back(ToInt(kind));
    if (!fields[5].empty()) tab.Names = SplitText(fields[5], u'|');
    tabs.Tabs.push_back(std::move(tab));
  }
  if (static_cast<int>(tabs.Tabs.size()) != ToInt(head[0])) Fail("tab count differs");
  return tabs;
}

std::vector<TPeerMenuItem> TPeerHost::WindowMenu() {
  std::vector<TPeerMenuItem> items;
  for (const String& line : SplitText(Call({u"window"}), u'\n')) {
    const std::vector<String> fields = SplitText(line, u'\t');
    if (fields.size() != 5) Fail("bad menu line: " + ToUtf8(line));
    // Only "1" counts as true. An empty answer, or the host's "no menu", fails because it does not
    // have five fields.
    items.push_back({fields[0], fields[1], fields[2] == u"1", fields[3] == u"1", ToInt(fields[4])});
  }
  return items;
}

String TPeerHost::FileState(int tab, int item) { return Call({u"file", IntToStr(tab), IntToStr(item)}); }

bool TPeerHost::Run(const String& action, DWORD timeoutMs) {
  const String answer = Call({u"run", action}, timeoutMs);
  // Any text other than "0" or "1", such as an "error: " answer, is raised.
  if (answer != u"0" && answer != u"1") Fail("run " + ToUtf8(action) + ": " + ToUtf8(answer));
  return answer == u"1";
}

std::vector<String> TPeerHost::Boxes() {
  const String text = Call({u"boxes"});
  // Checked because SplitText would turn "" into one empty box.
  return text.empty() ? std::vector<String>{} : SplitText(text, u'\n');
}

bool TPeerHost::Alive() {
  if (!Running()) return false;
  try {
    return Call({u"alive"}) == u"1";
  } catch (const std::exception&) {
    // A window closing meanwhile takes its pipe with it.
    if (!WaitForExit(120000)) throw;
    return false;
  }
}

// Both the names within a key and the keys themselves are sorted, so tab order does not matter: a
// tab of b and a plus a folder tab C:\x give "files a b", "folder C:\x".
std::vector<String> TabKeys(const TPeerTabs& tabs) {
  std::vector<String> keys;
  for (const TPeerTab& tab : tabs.Tabs) {
    if (tab.Count == 0) continue;
    if (!tab.Folder.empty()) {
      keys.push_back(u"folder " + tab.Folder);
      continue;
    }
    std::vector<String> names = tab.Names;
    std::sort(names.begin(), names.end());
    String key = u"files";
    for (const String& name : names) key += u" " + name;
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<HWND> HostWindowsInZOrder(const TPeerHost& host) {
  TQdProcessList all, hosts;
  RefreshProcessList(all);
  // Takes the process list filtered by the host executable's file name and keeps each entry's
  // Handle in list order.
  TQdProcessList::FilterByFileName(GetProcessFileName(host.ProcessId()), all, hosts);
  std::vector<HWND> windows;
  for (int i = 0; i < hosts.Count(); ++i) windows.push_back(hosts[i]->Handle);
  return windows;
}


std::vector<HWND> HandlesFromText(const String& text) {
  std::vector<HWND> handles;
  String word;
  // Any non-digit ends a number, and the appended line feed flushes the last one; "12\t34" gives
  // 12 and 34.
  for (char16_t c : text + u"\n") {
    if (c >= u'0' && c <= u'9') {
      word += c;
      continue;
    }
    if (!word.empty()) handles.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(ToUtf8(word)))));
    word.clear();
  }
  return handles;
}
