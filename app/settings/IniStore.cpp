#include "app/settings/IniStore.h"

#include <windows.h>

#include <algorithm>

#include "app/common/KPLib.h"
#include "platform/base/Win32Str.h"

namespace {

// Settings files are small; anything far larger is no settings file and would cost
// that much memory on every read.
constexpr uint64_t kMaxIniFileSize = 256ull << 20;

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
// outlives a failure. error: the system's code of a failure to make or write it (place
// sets its own).
bool WriteThroughTemporary(const String& path, const std::vector<uint8_t>& bytes,
                           const std::function<bool(const String&)>& place, DWORD& error) {
  String temp = path + u"." + IntToHex(GetCurrentProcessId(), 8) + u".tmp";
  bool written;
  {
    THandle h(CreateFileW(W(temp), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valid()) {
      error = GetLastError();
      return false;
    }
    written = WriteAll(h.H, bytes);
    if (!written) error = GetLastError();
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

TReadResult TryReadIniFile(const String& path, TIniFile& ini, DWORD& error) {
  THandle h(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) {
    error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TReadResult::Missing;
    const DWORD attr = GetFileAttributesW(W(path));
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return TReadResult::Unusable;
    return TReadResult::Busy;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.H, &size)) {
    error = GetLastError();
    return TReadResult::Busy;
  }
  if (size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > kMaxIniFileSize) {
    error = ERROR_FILE_TOO_LARGE;
    return TReadResult::Unusable;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD got = 0;
    if (!ReadFile(h.H, bytes.data() + done, chunk, &got, nullptr)) {  // a locked range
      error = GetLastError();
      return TReadResult::Busy;
    }
    if (got == 0) break;  // shorter than it said: take what is there
    done += got;
  }
  ini = TIniFile::FromBytes(bytes.data(), done);
  return TReadResult::Read;
}

// A file that is there but cannot be read is not the same as no file: false then.
bool ReadWithin(const String& path, TIniFile& ini, TIniTries& tries, DWORD& error) {
  for (;;) {
    switch (TryReadIniFile(path, ini, error)) {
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
    if (!tries.WaitAgain()) return false;
  }
}

bool SamePath(const String& a, const String& b) {
  return CompareStringOrdinal(W(a), static_cast<int>(a.size()), W(b), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

std::vector<TUnreadIniFile>& UnreadFiles() {
  static std::vector<TUnreadIniFile> files;
  return files;
}

const TUnreadIniFile* FindUnread(const String& path) {
  for (const TUnreadIniFile& file : UnreadFiles())
    if (file.ForTheRun && SamePath(file.Path, path)) return &file;
  return nullptr;
}

// Reads within one bound of tries; a failure is noted (once until it is told).
std::optional<TIniFile> ReadNoting(const String& path, bool forTheRun) {
  if (FindUnread(path)) return std::nullopt;
  TIniFile ini;
  TIniTries tries;
  DWORD error = 0;
  if (ReadWithin(path, ini, tries, error)) return ini;
  for (TUnreadIniFile& file : UnreadFiles())
    if (!file.Told && SamePath(file.Path, path)) {
      file.Error = error;
      file.ForTheRun = file.ForTheRun || forTheRun;
      return std::nullopt;
    }
  UnreadFiles().push_back({path, error, false, forTheRun});
  return std::nullopt;
}

bool IsReplaceBlocked(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; }

TIniSaveResult Failure(DWORD error) { return {TIniSaveResult::Failed, error}; }

// Writes the new content beside the file, then puts it in the file's place; a holder of
// the old file that does not share its deletion (a virus scanner, an editor) is waited
// for within the save's tries.
TIniSaveResult ReplaceFileContents(const String& path, const std::vector<uint8_t>& bytes, TIniTries& tries) {
  DWORD error = 0;
  const bool placed = WriteThroughTemporary(path, bytes, [&](const String& temp) {
    for (;;) {
      if (MoveFileExW(W(temp), W(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
      error = GetLastError();
      if (!IsReplaceBlocked(error) || !tries.WaitAgain()) return false;
    }
  }, error);
  if (placed) return {TIniSaveResult::Saved, 0};
  return Failure(error);
}

}  // namespace

bool TIniTries::WaitAgain() {
  if (FWaits >= kWaits) return false;
  ++FWaits;
  if (const auto& hook = IniRetryHook())
    hook(FWaits);
  else
    Sleep(kWaitMs);
  return true;
}

std::function<void(int wait)>& IniRetryHook() {
  static std::function<void(int)> hook;
  return hook;
}

TIniFile ReadIniFile(const String& path) { return ReadNoting(path, true).value_or(TIniFile()); }

TIniFile ReadIniFileAgain(const String& path) { return TryReadIniFileAgain(path).value_or(TIniFile()); }

std::optional<TIniFile> TryReadIniFileAgain(const String& path) { return ReadNoting(path, false); }

bool IniFileUnread(const String& path) { return FindUnread(path) != nullptr; }

std::vector<TUnreadIniFile> TakeUntoldUnreadIniFiles() {
  std::vector<TUnreadIniFile> untold;
  std::vector<TUnreadIniFile>& files = UnreadFiles();
  for (TUnreadIniFile& file : files) {
    if (file.Told) continue;
    untold.push_back(file);
    file.Told = true;
  }
  // A told failure of a later read is over: the next read tries afresh.
  files.erase(std::remove_if(files.begin(), files.end(), [](const TUnreadIniFile& file) { return !file.ForTheRun; }),
              files.end());
  return untold;
}

void ForgetUnreadIniFiles() { UnreadFiles().clear(); }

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

TIniSaveResult UpdateIniFile(const String& path, const std::function<void(TIniFile&)>& change) {
  if (const TUnreadIniFile* unread = FindUnread(path)) return {TIniSaveResult::LeftUnread, unread->Error};
  TIniFileLock lock;
  // Marked read-only to keep it as it is: Windows refuses to replace it, and so do we
  // everywhere (Wine's replace would go ahead and drop the mark).
  const DWORD attributes = GetFileAttributesW(W(path));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Failure(ERROR_ACCESS_DENIED);
  TIniTries tries;
  TIniFile ini;
  DWORD error = 0;
  // A save that cannot read the file must not write it: that would erase every key of others.
  if (!ReadWithin(path, ini, tries, error)) return Failure(error);
  change(ini);
  return ReplaceFileContents(path, ini.ToBytes(), tries);
}

bool WriteIniFileIfMissing(const String& path, const TIniFile& ini) {
  TIniFileLock lock;
  if (FileExists(path)) return false;
  DWORD error = 0;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the file appeared meanwhile.
  return WriteThroughTemporary(path, ini.ToBytes(), [&](const String& temp) {
    return MoveFileExW(W(temp), W(path), MOVEFILE_WRITE_THROUGH) != 0;
  }, error);
}
