#pragma once
// The settings and shortcut-key files beside the executable, and the one way they are
// read and saved. A file another program holds is waited for within one bound per load
// or save. A file that could not be read is left alone for the rest of the run: its
// keys never reached the program, so saving would replace them with defaults. A save
// reads, changes and writes back under a lock shared by every window of the program,
// through a temporary file that replaces the old one, so a failed save keeps the old
// file; a read-only file is never replaced. GUI thread only.
#include <cstdint>
#include <functional>
#include <optional>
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

// A file's content; a missing file reads as empty. A file held by another program is
// tried again until the bound is spent; one that still cannot be read (or is too large,
// or a folder) reads as empty and is noted as unread for the rest of the run: later
// reads give empty at once, and saves leave it alone. For the loads at the start, whose
// content the whole run goes on.
TIniFile ReadIniFile(const String& path);
// The same for a read while the program runs (a dialog, a launch) of a file the start
// did read: one that cannot be read now reads as empty and is noted to be told, but
// saves go on, each reading the file again.
TIniFile ReadIniFileAgain(const String& path);
// The same, null when the file is there but could not be read: what the caller shows
// then stands for defaults, not for the file's values.
std::optional<TIniFile> TryReadIniFileAgain(const String& path);

// A file that could not be read, with the system's error code of the last try.
struct TUnreadIniFile {
  String Path;
  uint32_t Error = 0;
  bool Told = false;
  // Unread at a load of ReadIniFile: left alone for the rest of the run.
  bool ForTheRun = true;
};
// Noted by ReadIniFile: kept from every save of this run.
bool IniFileUnread(const String& path);
// The files that could not be read whose note nobody has taken yet; taking marks them told.
std::vector<TUnreadIniFile> TakeUntoldUnreadIniFiles();
// For tests: forgets every note.
void ForgetUnreadIniFiles();

// The tries of one load or save: every wait for a held file, in the read and in the
// replace alike, counts against one bound.
class TIniTries {
public:
  static constexpr int kWaits = 100;
  static constexpr uint32_t kWaitMs = 20;
  // Waits a moment and gives true while the bound is not spent.
  bool WaitAgain();

private:
  int FWaits = 0;
};

// For tests: when set, runs in place of each wait of TIniTries (1 for the first), so a
// test can let go of a file at the moment it chooses and needs no real time to pass.
std::function<void(int wait)>& IniRetryHook();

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

// What became of a save. Converts to true only when the file was written.
struct TIniSaveResult {
  enum TKind { Saved, LeftUnread, Failed };
  TKind Kind = Failed;
  // The system's error code of a failure.
  uint32_t Error = 0;
  explicit operator bool() const { return Kind == Saved; }
};

// Reads the file, lets change alter it and writes it back, all under the lock, within
// one bound of tries. LeftUnread: the file was noted as unread for the run, nothing was
// done (Error: why it could not be read). Failed: the file is there but could not be
// read within the bound, is too large, a folder or read-only, or the new content could
// not be written; the old file is untouched.
TIniSaveResult UpdateIniFile(const String& path, const std::function<void(TIniFile&)>& change);

// Creates the file only when it does not exist; never replaces one. False when it
// exists or could not be written.
bool WriteIniFileIfMissing(const String& path, const TIniFile& ini);
