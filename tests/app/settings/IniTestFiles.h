#pragma once
// A fresh folder under the temporary folder for one test's files, removed with them; a
// real handle that holds a file; the waits of a load or save counted; message boxes
// answered and kept.
#include <windows.h>

#include <functional>
#include <thread>
#include <vector>

#include "app/common/KPLib.h"
#include "app/settings/IniStore.h"
#include "platform/base/String.h"
#include "platform/base/Win32Str.h"

class TTestFolder {
public:
  TTestFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    FPath = ToString(base) + u"kp-ini-" + IntToStr(GetCurrentProcessId()) + u"-" + IntToStr(++counter);
    CreateDirectoryW(W(FPath), nullptr);
  }
  ~TTestFolder() {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(W(FPath + u"\\*"), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        String name = FPath + u"\\" + ToString(fd.cFileName);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          if (fd.cFileName[0] != L'.') RemoveDirectoryW(W(name));
        } else {
          SetFileAttributesW(W(name), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(W(name));
        }
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(W(FPath));
  }
  String File(const String& name) const { return FPath + u"\\" + name; }
  // Names of the files in the folder.
  std::vector<String> Names() const {
    std::vector<String> r;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(W(FPath + u"\\*"), &fd);
    if (h == INVALID_HANDLE_VALUE) return r;
    do {
      if (fd.cFileName[0] != L'.') r.push_back(ToString(fd.cFileName));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return r;
  }

private:
  String FPath;
};

inline std::vector<uint8_t> FileBytes(const String& path) {
  std::vector<uint8_t> bytes;
  HANDLE h = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  uint8_t buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) bytes.insert(bytes.end(), buf, buf + got);
  CloseHandle(h);
  return bytes;
}

inline void PutFile(const String& path, const std::vector<uint8_t>& bytes) {
  HANDLE h = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

// Holds a file open, as a backup tool or an editor may, from a thread of its own until
// told to let go: by default without sharing it, or sharing what share allows (reading,
// say, but not its deletion, so it cannot be replaced).
class TFileHolder {
public:
  explicit TFileHolder(const String& path, DWORD share = 0)
      : FOpened(CreateEventW(nullptr, TRUE, FALSE, nullptr)), FRelease(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    FThread = std::thread([this, path, share] {
      HANDLE file = CreateFileW(W(path), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
      FHeld = file != INVALID_HANDLE_VALUE;
      SetEvent(FOpened);
      WaitForSingleObject(FRelease, INFINITE);
      if (FHeld) CloseHandle(file);
    });
    WaitForSingleObject(FOpened, INFINITE);
  }
  ~TFileHolder() {
    Release();
    CloseHandle(FOpened);
    CloseHandle(FRelease);
  }
  TFileHolder(const TFileHolder&) = delete;
  TFileHolder& operator=(const TFileHolder&) = delete;

  bool Held() const { return FHeld; }
  // Returns once the file is closed.
  void Release() {
    SetEvent(FRelease);
    if (FThread.joinable()) FThread.join();
  }

private:
  HANDLE FOpened;
  HANDLE FRelease;
  bool FHeld = false;
  std::thread FThread;
};

// Counts the waits of a load or save for a held file, for the length of a test; they
// take no real time meanwhile. Notes of unread files go with it.
class TRetryCounter {
public:
  explicit TRetryCounter(std::function<void(int)> onRetry = nullptr) {
    IniRetryHook() = [this, onRetry](int wait) {
      ++FCount;
      if (onRetry) onRetry(wait);
    };
  }
  ~TRetryCounter() {
    IniRetryHook() = nullptr;
    ForgetUnreadIniFiles();
  }
  TRetryCounter(const TRetryCounter&) = delete;
  TRetryCounter& operator=(const TRetryCounter&) = delete;
  int Count() const { return FCount; }

private:
  int FCount = 0;
};

// Answers every message box with OK and keeps its text and kind, for the length of a test.
class TBoxRecorder {
public:
  struct TBox {
    String Text;
    TMsgDlgType Type;
  };
  TBoxRecorder()
      : FSaved(SetMessageBoxAnswerer([this](const String& text, TMsgDlgType type, TMsgDlgButtons, const String&) {
          Boxes.push_back({text, type});
          return mrOk;
        })) {}
  ~TBoxRecorder() { SetMessageBoxAnswerer(FSaved); }
  TBoxRecorder(const TBoxRecorder&) = delete;
  TBoxRecorder& operator=(const TBoxRecorder&) = delete;

  std::vector<TBox> Boxes;

private:
  TMessageBoxAnswerer FSaved;
};
