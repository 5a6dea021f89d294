#pragma once
// A fresh folder under the temporary folder for one test's files, removed with them.
#include <windows.h>

#include <vector>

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
