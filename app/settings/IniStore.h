#pragma once
// The settings and shortcut-key files beside the executable, and the one way they are
// saved: read, change and write back under a lock shared by every window of the program,
// through a temporary file that replaces the old one, so a failed save keeps the old file.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/IniFile.h"
#include "platform/base/String.h"

// "dir\KolaPeek2.exe" gives "dir\KolaPeek2.ini" and "dir\KolaPeek2Key.ini".
String IniFileNameFor(const String& exePath);
String KeyFileNameFor(const String& exePath);
// The same for this executable, found once.
const String& ExecutablePath();
const String& IniFileName();
const String& KeyFileName();

// A file's content; a missing, unreadable or oversized file reads as empty.
TIniFile ReadIniFile(const String& path);

// A save reads the file again a few times while another program holds it open without
// sharing it; this runs after each read that failed so (1 first). For tests.
std::function<void(int attempt)>& IniReadRetryHook();

// Holds the settings lock of this executable (a named mutex) for its lifetime. The wait
// is bounded: after the time out the save goes ahead unlocked rather than being lost.
class TIniFileLock {
public:
  explicit TIniFileLock(uint32_t timeoutMs = 10000);
  ~TIniFileLock();
  TIniFileLock(const TIniFileLock&) = delete;
  TIniFileLock& operator=(const TIniFileLock&) = delete;
  bool Held() const { return FHeld; }

private:
  void* FMutex = nullptr;
  bool FHeld = false;
};

// Reads the file, lets change alter it and writes it back, all under the lock. False
// when the file is there but could not be read (held by another program past the
// retries, too large, a folder) or the new content could not be written; the old file
// is then untouched.
bool UpdateIniFile(const String& path, const std::function<void(TIniFile&)>& change);

// Writes the file through a temporary file beside it that then replaces it.
bool ReplaceFileContents(const String& path, const std::vector<uint8_t>& bytes);

// Creates the file only when it does not exist; never replaces one. False when it
// exists or could not be written.
bool WriteIniFileIfMissing(const String& path, const TIniFile& ini);
