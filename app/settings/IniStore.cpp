#include "app/settings/IniStore.h"

#include <windows.h>

#include <algorithm>

#include "app/common/KPLib.h"
#include "platform/base/Win32Str.h"

namespace {

// Settings files are small; anything far larger is no settings file and would cost
// that much memory on every read.
constexpr uint64_t kMaxIniFileSize = 256ull << 20;

// A backup tool or an editor holding the file without sharing it lets go within moments.
constexpr int kReadAttempts = 100;
constexpr DWORD kReadRetryMs = 20;

size_t ExtensionStart(const String& path) {
  size_t dot = path.find_last_of(u'.');
  size_t sep = path.find_last_of(u"\\/:");
  if (dot == String::npos || (sep != String::npos && dot < sep)) return path.size();
  return dot;
}

struct THandle {
  HANDLE H;
  explicit THandle(HANDLE h) : H(h) {}
  ~THandle() {
    if (H != INVALID_HANDLE_VALUE && H) CloseHandle(H);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool Valid() const { return H != INVALID_HANDLE_VALUE && H; }
};

// Every window of one executable shares the lock; another copy of the program elsewhere
// has its own files and its own lock. Mutex names take no backslash, hence the hash.
String LockName() {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (char16_t c : UpperCase(ExecutablePath())) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return u"Local\\KolaPeek2.Settings." + IntToHex(hash, 16);
}

bool WriteAll(HANDLE h, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return FlushFileBuffers(h) != 0;
}

// Writes a new file beside path and hands it to place; the temporary file never
// outlives a failure.
bool WriteThroughTemporary(const String& path, const std::vector<uint8_t>& bytes,
                           const std::function<bool(const String&)>& place) {
  String temp = path + u"." + IntToHex(GetCurrentProcessId(), 8) + u".tmp";
  bool written;
  {
    THandle h(CreateFileW(W(temp), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valid()) return false;
    written = WriteAll(h.H, bytes);
  }
  if (written && place(temp)) return true;
  DeleteFileW(W(temp));
  return false;
}

}  // namespace

String IniFileNameFor(const String& exePath) {
  return exePath.substr(0, ExtensionStart(exePath)) + u".ini";
}

String KeyFileNameFor(const String& exePath) {
  return exePath.substr(0, ExtensionStart(exePath)) + u"Key.ini";
}

const String& ExecutablePath() {
  static const String path = [] {
    String buf(MAX_PATH, u'\0');
    for (;;) {
      DWORD n = GetModuleFileNameW(nullptr, W(buf), static_cast<DWORD>(buf.size()));
      if (n < buf.size()) {
        buf.resize(n);
        return buf;
      }
      buf.resize(buf.size() * 2);
    }
  }();
  return path;
}

const String& IniFileName() {
  static const String name = IniFileNameFor(ExecutablePath());
  return name;
}

const String& KeyFileName() {
  static const String name = KeyFileNameFor(ExecutablePath());
  return name;
}

namespace {

enum class TReadResult { Read, Missing, Busy, Unusable };

TReadResult TryReadIniFile(const String& path, TIniFile& ini) {
  THandle h(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TReadResult::Missing;
    const DWORD attr = GetFileAttributesW(W(path));
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return TReadResult::Unusable;
    return TReadResult::Busy;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.H, &size)) return TReadResult::Busy;
  if (size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > kMaxIniFileSize) return TReadResult::Unusable;
  std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD got = 0;
    if (!ReadFile(h.H, bytes.data() + done, chunk, &got, nullptr)) return TReadResult::Busy;  // a locked range
    if (got == 0) break;  // shorter than it said: take what is there
    done += got;
  }
  ini = TIniFile::FromBytes(bytes.data(), done);
  return TReadResult::Read;
}

// The content a save starts from. A file that is there but cannot be read is not the
// same as no file: saving over it would erase every key of others, so the save fails.
bool ReadIniFileForSave(const String& path, TIniFile& ini) {
  for (int attempt = 1;; ++attempt) {
    switch (TryReadIniFile(path, ini)) {
      case TReadResult::Read:
        return true;
      case TReadResult::Missing:
        ini = TIniFile();
        return true;
      case TReadResult::Unusable:
        return false;
      case TReadResult::Busy:
        break;
    }
    if (attempt >= kReadAttempts) return false;
    if (const auto& hook = IniReadRetryHook()) hook(attempt);
    Sleep(kReadRetryMs);
  }
}

}  // namespace

std::function<void(int attempt)>& IniReadRetryHook() {
  static std::function<void(int)> hook;
  return hook;
}

TIniFile ReadIniFile(const String& path) {
  TIniFile ini;
  if (TryReadIniFile(path, ini) != TReadResult::Read) return TIniFile();
  return ini;
}

TIniFileLock::TIniFileLock(uint32_t timeoutMs) {
  FMutex = CreateMutexW(nullptr, FALSE, W(LockName()));
  if (!FMutex) return;
  DWORD r = WaitForSingleObject(FMutex, timeoutMs);
  // A window that died holding the lock left no half-written file behind (saves go
  // through a temporary file), so its lock counts as taken over.
  FHeld = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

TIniFileLock::~TIniFileLock() {
  if (FHeld) ReleaseMutex(FMutex);
  if (FMutex) CloseHandle(FMutex);
}

bool ReplaceFileContents(const String& path, const std::vector<uint8_t>& bytes) {
  return WriteThroughTemporary(path, bytes, [&](const String& temp) {
    // A reader that holds the file without sharing its deletion (a virus scanner, an
    // editor) only blocks the replacement for a moment.
    for (int attempt = 0;; ++attempt) {
      if (MoveFileExW(W(temp), W(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
      DWORD error = GetLastError();
      if (attempt == 9 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) return false;
      Sleep(20);
    }
  });
}

bool UpdateIniFile(const String& path, const std::function<void(TIniFile&)>& change) {
  TIniFileLock lock;
  TIniFile ini;
  if (!ReadIniFileForSave(path, ini)) return false;
  change(ini);
  return ReplaceFileContents(path, ini.ToBytes());
}

bool WriteIniFileIfMissing(const String& path, const TIniFile& ini) {
  TIniFileLock lock;
  if (FileExists(path)) return false;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the file appeared meanwhile.
  return WriteThroughTemporary(path, ini.ToBytes(), [&](const String& temp) {
    return MoveFileExW(W(temp), W(path), MOVEFILE_WRITE_THROUGH) != 0;
  });
}
