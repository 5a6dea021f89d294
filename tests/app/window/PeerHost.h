#pragma once
// Program windows in processes of their own, for tests of windows working together: each
// a kp_peer_host.exe (built beside the test executable) started with its files and its
// settings folder, asked over a named pipe, and gone with the object that started it.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/String.h"

// A kernel handle closed with its owner.
class TOwnedHandle {
 public:
  TOwnedHandle() = default;
  explicit TOwnedHandle(HANDLE handle) : FHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  TOwnedHandle(TOwnedHandle&& other) noexcept : FHandle(other.FHandle) { other.FHandle = nullptr; }
  TOwnedHandle& operator=(TOwnedHandle&& other) noexcept;
  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;
  ~TOwnedHandle() { Reset(); }

  HANDLE Get() const { return FHandle; }
  explicit operator bool() const { return FHandle != nullptr; }
  void Reset();

 private:
  HANDLE FHandle = nullptr;
};

// One tab as a host reports it.
struct TPeerTab {
  String Caption;
  String Folder;  // empty for loose files
  int Count = 0;
  int Index = -1;  // current file
  std::vector<int> Kinds;
  std::vector<String> Names;  // full paths
};

struct TPeerTabs {
  int Current = -1;
  int History = 0;  // closed tabs kept
  std::vector<TPeerTab> Tabs;
};

// One item of the Window menu after it opened.
struct TPeerMenuItem {
  String Name;
  String Caption;
  bool Enabled = false;
  bool Checked = false;
  int Tag = 0;
};

struct TPeerHostOptions {
  std::filesystem::path Dir;  // settings folder (made when missing, given the button sheet)
  std::vector<String> Files;  // the command line
  std::filesystem::path WorkDir;  // the process's current folder; empty: this process's
  // When both are set, the window writes Name into CloseLog when a WM_CLOSE reaches it.
  String Name;
  std::filesystem::path CloseLog;
};

class TPeerHost {
 public:
  // Guards against a hang only: far above what a loaded machine needs.
  static constexpr DWORD kCallTimeout = 120000;

  // Starts the host and waits until its window is shown with its files open; raises
  // std::runtime_error when it does not come up.
  explicit TPeerHost(const TPeerHostOptions& options);
  // Wakes and closes the window if it still runs and waits for the process; ends the
  // process if it stays.
  ~TPeerHost();
  TPeerHost(const TPeerHost&) = delete;
  TPeerHost& operator=(const TPeerHost&) = delete;

  // Sends a request of tab-separated words and gives the answer; raises
  // std::runtime_error when the answer does not come within the time or the pipe broke.
  String Call(const std::vector<String>& words, DWORD timeoutMs = kCallTimeout);

  HWND Window() const { return FWindow; }
  DWORD ProcessId() const { return FProcessId; }
  HANDLE Process() const { return FProcess.Get(); }
  bool Running() const;
  bool WaitForExit(DWORD timeoutMs) const;

  TPeerTabs Tabs();
  std::vector<TPeerMenuItem> WindowMenu();
  // The view state of a file (content kind first), as one comparable text.
  String FileState(int tab, int item);
  // Runs an action by name on the window's thread; false when it was not enabled.
  bool Run(const String& action, DWORD timeoutMs = kCallTimeout);
  // Texts of the message boxes the window showed (answered OK) and its errors.
  std::vector<String> Boxes();
  // The window runs and is not about to close (no WM_CLOSE or quit pending).
  bool Alive();

  // The host executable, beside this one.
  static std::filesystem::path Executable();

 private:
  void ReadSome(std::string& into, DWORD timeoutMs);

  TOwnedHandle FProcess;
  TOwnedHandle FPipe;
  TOwnedHandle FReadEvent;
  DWORD FProcessId = 0;
  HWND FWindow = nullptr;
  std::string FPending;  // bytes read past the last answer
};

// Splits at a separator; an empty text gives one empty part.
std::vector<String> SplitText(const String& text, char16_t separator);

// The tabs of windows as comparable keys (the folder, or the sorted names of loose
// files), empty tabs left out.
std::vector<String> TabKeys(const TPeerTabs& tabs);

// The program windows of the executable the host runs, from the top of the z-order down,
// as the program finds them.
std::vector<HWND> HostWindowsInZOrder(const TPeerHost& host);

// Window handles as a host writes them, one a line or tab-separated.
std::vector<HWND> HandlesFromText(const String& text);

