#pragma once
// The desktop's top-level windows with the executable each one's process runs: how the
// program's windows find each other, and how a running external program is found.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/String.h"

// One top-level window.
class TQdProcessItem {
 public:
  // Copies the four fields.
  void Assign(const TQdProcessItem& AItem);

  HWND Handle = nullptr;
  DWORD ProcessID = 0;
  String FileName;  // the process's executable, whole; empty when it cannot be opened
  String Caption;   // the window's title, at most kMaxCaptionLength characters

  static constexpr int kMaxCaptionLength = 260;
};

// An owning list of windows, in the order they were added.
class TQdProcessList {
 public:
  TQdProcessList() = default;
  TQdProcessList(const TQdProcessList&) = delete;
  TQdProcessList& operator=(const TQdProcessList&) = delete;
  virtual ~TQdProcessList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError outside 0..Count-1.
  TQdProcessItem* Items(int AIndex) const;
  TQdProcessItem* operator[](int AIndex) const { return Items(AIndex); }
  // Appends the item; returns its index.
  int Add(std::unique_ptr<TQdProcessItem> AItem);
  virtual void Clear();

  // ADestination := copies of ASource's items whose FileName equals AFileName (letter
  // case ignored), in ASource's order. An empty name matches nothing.
  static void FilterByFileName(const String& AFileName, const TQdProcessList& ASource,
                               TQdProcessList& ADestination);
  // The first item whose FileName equals AFileName (letter case ignored); -1 when none.
  int IndexOfFileName(const String& AFileName) const;

 private:
  std::vector<std::unique_ptr<TQdProcessItem>> FItems;
};

// EnumWindows callback; ALParam is the TQdProcessList*. Adds a window that has no owner,
// is visible and has a title; always goes on.
BOOL CALLBACK EnumTopLevelWindowsProc(HWND AWnd, LPARAM ALParam);
// AList := the desktop's qualifying windows, from the top of the z-order down.
void RefreshProcessList(TQdProcessList& AList);

// Reads a path through AReader (buffer, its size in characters; gives the characters
// written, 0 on failure), which cuts a path that does not fit. The buffer grows until the
// path fits whole, up to 32768 characters, the longest path Windows has.
using TPathReader = std::function<DWORD(wchar_t* ABuffer, DWORD ASize)>;
String ReadWholePath(const TPathReader& AReader);

// The full path of the executable the process runs, however long; empty when the
// process cannot be opened or the path cannot be read.
String GetProcessFileName(DWORD AProcessId);
// This process's executable, read the same way as other processes' (so the two compare).
const String& OwnProcessFileName();
// True when the path names the same file, letter case ignored (as the file system does).
bool SameFileName(const String& A, const String& B);

// True when AWnd is a live top-level window without owner whose process runs
// AExeFileName (letter case ignored): a window of the program when given
// OwnProcessFileName(). Says nothing about what the window may send.
bool IsProgramWindow(HWND AWnd, const String& AExeFileName = OwnProcessFileName());
