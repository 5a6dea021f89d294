#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/common/KPLib.h"
#include "app/formats/IniValues.h"
#include "app/settings/IniStore.h"
#include "tests/app/settings/IniTestFiles.h"

namespace {

constexpr int kChildSaves = 150;
const wchar_t kChildFileVar[] = L"KP_INI_TEST_CHILD_FILE";
const wchar_t kChildIdVar[] = L"KP_INI_TEST_CHILD_ID";
const wchar_t kChildStartVar[] = L"KP_INI_TEST_CHILD_START";

String EnvVar(const wchar_t* name) {
  wchar_t buf[1024];
  DWORD n = GetEnvironmentVariableW(name, buf, 1024);
  return n > 0 && n < 1024 ? ToString(buf, n) : String();
}

// Started by SavesOfTwoProcessesLoseNoKey: this executable, run again, saves its own
// keys one save at a time and leaves before the tests run.
const int kChildExit = [] {
  String file = EnvVar(kChildFileVar);
  if (file.empty()) return 0;
  String id = EnvVar(kChildIdVar);
  HANDLE start = OpenEventW(SYNCHRONIZE, FALSE, W(EnvVar(kChildStartVar)));
  if (start) WaitForSingleObject(start, 60000);
  bool ok = true;
  for (int i = 0; i < kChildSaves; ++i)
    ok = UpdateIniFile(file, [&](TIniFile& ini) { IniWriteInteger(ini, u"P" + id, u"K" + IntToStr(i), i); }) && ok;
  ExitProcess(ok ? 0 : 3);
}();

// A settings file as several windows and dialogs wrote it.
TIniFile SettingsOfOthers() {
  TIniFile ini;
  ini.WriteString(u"ExternalProgram", u"BinaryEditorPath", u"C:\\Tools\\hex.exe");
  ini.WriteString(u"ExternalProgram", u"TextEdtiorOption", u"$F");
  ini.WriteString(u"OptionForm", u"Left", u"40");
  ini.WriteString(u"OptionForm", u"ActivePageIndex", u"3");
  ini.WriteString(u"MainForm", u"Width", u"800");
  return ini;
}

}  // namespace

TEST(IniStore, FileNamesBesideTheExecutable) {
  struct Case {
    const char16_t* Exe;
    const char16_t* Ini;
    const char16_t* Key;
  } cases[] = {
      {u"C:\\Tools\\KolaPeek2.exe", u"C:\\Tools\\KolaPeek2.ini", u"C:\\Tools\\KolaPeek2Key.ini"},
      {u"C:\\a.b\\viewer", u"C:\\a.b\\viewer.ini", u"C:\\a.b\\viewerKey.ini"},
      {u"D:\\x\\v.1.EXE", u"D:\\x\\v.1.ini", u"D:\\x\\v.1Key.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniFileNameFor(c.Exe), c.Ini);
    EXPECT_EQ(KeyFileNameFor(c.Exe), c.Key);
  }
  EXPECT_EQ(IniFileName(), IniFileNameFor(ExecutablePath()));
  EXPECT_EQ(KeyFileName(), KeyFileNameFor(ExecutablePath()));
}

TEST(IniStore, SaveKeepsOtherKeysAndWritesTheWholeFile) {
  TTestFolder dir;
  String path = dir.File(u"a.ini");
  EXPECT_TRUE(ReadIniFile(path).Sections().empty());  // missing: empty
  EXPECT_FALSE(FileExists(path));

  PutFile(path, {0xFF, 0xFE, '[', 0, 'H', 0, ']', 0, '\n', 0, 'b', 0, '=', 0, '2', 0});
  ASSERT_TRUE(UpdateIniFile(path, [](TIniFile& ini) {
    ini.WriteString(u"H", u"a", u"1");
    ini.WriteString(u"New", u"k", u"v");
  }));
  TIniFile expected;
  expected.WriteString(u"H", u"b", u"2");
  expected.WriteString(u"H", u"a", u"1");
  expected.WriteString(u"New", u"k", u"v");
  EXPECT_EQ(FileBytes(path), expected.ToBytes());
  EXPECT_EQ(dir.Names(), std::vector<String>{u"a.ini"});  // no temporary file left
}

TEST(IniStore, FailedSaveLeavesTheOldFileWhole) {
  TTestFolder dir;
  String path = dir.File(u"s.ini");
  TIniFile old;
  old.WriteString(u"S", u"Kept", u"1");
  PutFile(path, old.ToBytes());

  // The temporary file cannot be made: its name is taken by a folder.
  String blocker = path + u"." + IntToHex(GetCurrentProcessId(), 8) + u".tmp";
  ASSERT_TRUE(CreateDirectoryW(W(blocker), nullptr));
  EXPECT_FALSE(UpdateIniFile(path, [](TIniFile& ini) { ini.WriteString(u"S", u"Kept", u"2"); }));
  EXPECT_EQ(FileBytes(path), old.ToBytes());
  RemoveDirectoryW(W(blocker));

  // The new content is written in full but cannot take the place of the old file,
  // which someone holds open without letting it go.
  {
    TRetryCounter noRealWaits;
    HANDLE holder = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(UpdateIniFile(path, [](TIniFile& ini) { ini.WriteString(u"S", u"Kept", u"3"); }));
    CloseHandle(holder);
  }
  EXPECT_EQ(FileBytes(path), old.ToBytes());
  EXPECT_EQ(dir.Names(), std::vector<String>{u"s.ini"});

  // A change that fails half-way writes nothing.
  EXPECT_THROW(UpdateIniFile(path,
                             [](TIniFile& ini) {
                               ini.WriteString(u"S", u"Kept", u"4");
                               throw std::runtime_error("stopped");
                             }),
               std::runtime_error);
  EXPECT_EQ(FileBytes(path), old.ToBytes());
  // The lock was given back: a later save goes through.
  EXPECT_TRUE(UpdateIniFile(path, [](TIniFile& ini) { ini.WriteString(u"S", u"Kept", u"5"); }));
  EXPECT_EQ(ReadIniFile(path).ReadString(u"S", u"Kept", u""), u"5");
}

// Held for a moment by another program, the file is read again once it is free, and
// the save keeps every key others wrote. The holder lets go only after the save has
// found the file held at least once.
TEST(IniStore, ASaveWaitsForAFileHeldForAMomentAndKeepsEveryKey) {
  TTestFolder dir;
  const String path = dir.File(u"KolaPeek2.ini");
  PutFile(path, SettingsOfOthers().ToBytes());
  TFileHolder holder(path);
  ASSERT_TRUE(holder.Held());

  bool saved = false;
  int retries = 0;
  {
    TRetryCounter counter([&](int) { holder.Release(); });
    saved = static_cast<bool>(
        UpdateIniFile(path, [](TIniFile& ini) { IniWriteInteger(ini, u"ConfigShortcutForm", u"Left", 7); }));
    retries = counter.Count();
  }
  holder.Release();
  EXPECT_TRUE(saved);
  EXPECT_GE(retries, 1);
  TIniFile expected = SettingsOfOthers();
  IniWriteInteger(expected, u"ConfigShortcutForm", u"Left", 7);
  EXPECT_EQ(FileBytes(path), expected.ToBytes());
  EXPECT_EQ(dir.Names(), std::vector<String>{u"KolaPeek2.ini"});
}

// Held for longer than the save goes on trying, the file is left exactly as it was and
// the save reports that it failed. The holder would let go as soon as the save went on
// to change what it read: a save that took the held file for an empty one would then
// write only its own key.
TEST(IniStore, ASaveLeavesAFileHeldTooLongAsItWasAndFails) {
  TTestFolder dir;
  const String path = dir.File(u"KolaPeek2.ini");
  const std::vector<uint8_t> before = SettingsOfOthers().ToBytes();
  PutFile(path, before);
  TFileHolder holder(path);
  ASSERT_TRUE(holder.Held());

  TIniSaveResult saved;
  int retries = 0;
  {
    TRetryCounter counter;
    saved = UpdateIniFile(path, [&](TIniFile& ini) {
      holder.Release();
      IniWriteInteger(ini, u"ConfigShortcutForm", u"Left", 7);
    });
    retries = counter.Count();
  }
  holder.Release();
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(saved.Kind, TIniSaveResult::Failed);
  EXPECT_EQ(saved.Error, static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(retries, TIniTries::kWaits);
  EXPECT_EQ(dir.Names(), std::vector<String>{u"KolaPeek2.ini"});

  // A failed save is no failed read at start: free again, the next save goes through
  // with every key.
  EXPECT_TRUE(UpdateIniFile(path, [](TIniFile& ini) { IniWriteInteger(ini, u"ConfigShortcutForm", u"Left", 7); }));
  TIniFile expected = SettingsOfOthers();
  IniWriteInteger(expected, u"ConfigShortcutForm", u"Left", 7);
  EXPECT_EQ(FileBytes(path), expected.ToBytes());
}

// The read and the replace of one save wait within one bound, whatever kind of hold
// blocks which step: a holder that shares reading (an editor, a scanner) lets the read
// pass and blocks only the replace.
TEST(IniStore, OneBoundForTheWholeSave) {
  struct Case {
    const char* Name;
    DWORD Share;        // of the first holder
    int LetGoAt;        // the wait at which it lets go; 0: never
    bool ReadOnlyNext;  // when it lets go, a holder that shares reading takes over for good
    bool Saved;
    int Waits;
  } cases[] = {
      {"exclusive, let go at 30", 0, 30, false, true, 30},
      {"shares reading, let go at 30", FILE_SHARE_READ, 30, false, true, 30},
      {"shares reading, held throughout", FILE_SHARE_READ, 0, false, false, TIniTries::kWaits},
      {"exclusive until 60, then shares reading", 0, 60, true, false, TIniTries::kWaits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestFolder dir;
    const String path = dir.File(u"KolaPeek2.ini");
    const std::vector<uint8_t> before = SettingsOfOthers().ToBytes();
    PutFile(path, before);
    auto holder = std::make_unique<TFileHolder>(path, c.Share);
    ASSERT_TRUE(holder->Held());

    TIniSaveResult saved;
    int waits = 0;
    {
      TRetryCounter counter([&](int wait) {
        if (wait != c.LetGoAt) return;
        holder->Release();
        if (c.ReadOnlyNext) holder = std::make_unique<TFileHolder>(path, FILE_SHARE_READ);
      });
      saved = UpdateIniFile(path, [](TIniFile& ini) { IniWriteInteger(ini, u"ConfigShortcutForm", u"Left", 7); });
      waits = counter.Count();
    }
    holder->Release();
    EXPECT_EQ(static_cast<bool>(saved), c.Saved);
    EXPECT_EQ(waits, c.Waits);
    TIniFile expected = SettingsOfOthers();
    IniWriteInteger(expected, u"ConfigShortcutForm", u"Left", 7);
    EXPECT_EQ(FileBytes(path), c.Saved ? expected.ToBytes() : before);
    EXPECT_EQ(dir.Names(), std::vector<String>{u"KolaPeek2.ini"});
  }
}

// A file held at a load is waited for like a save's, and read once it is free.
TEST(IniStore, ALoadWaitsForAFileHeldForAMoment) {
  TTestFolder dir;
  const String path = dir.File(u"KolaPeek2.ini");
  PutFile(path, SettingsOfOthers().ToBytes());
  TFileHolder holder(path);
  ASSERT_TRUE(holder.Held());

  TIniFile read;
  int waits = 0;
  {
    TRetryCounter counter([&](int wait) {
      if (wait == 40) holder.Release();
    });
    read = ReadIniFile(path);
    waits = counter.Count();
    EXPECT_FALSE(IniFileUnread(path));
    EXPECT_TRUE(TakeUntoldUnreadIniFiles().empty());
  }
  EXPECT_EQ(read.ToBytes(), SettingsOfOthers().ToBytes());
  EXPECT_EQ(waits, 40);
}

// A file that cannot be read at a load is not taken for an empty one: no save of this run
// writes it, also once it is free again, and the note of it is taken once.
TEST(IniStore, AFileUnreadAtALoadIsNeverWrittenByThisRun) {
  TTestFolder dir;
  const String path = dir.File(u"KolaPeek2.ini");
  const std::vector<uint8_t> before = SettingsOfOthers().ToBytes();
  PutFile(path, before);
  const String other = dir.File(u"Other.ini");
  TRetryCounter counter;
  {
    TFileHolder holder(path);
    ASSERT_TRUE(holder.Held());
    EXPECT_TRUE(ReadIniFile(path).Sections().empty());
  }
  EXPECT_EQ(counter.Count(), TIniTries::kWaits);
  EXPECT_TRUE(IniFileUnread(path));
  // Later loads give empty at once, under any spelling of the name.
  EXPECT_TRUE(ReadIniFile(UpperCase(path)).Sections().empty());
  EXPECT_EQ(counter.Count(), TIniTries::kWaits);

  const TIniSaveResult saved =
      UpdateIniFile(path, [](TIniFile& ini) { IniWriteInteger(ini, u"ConfigShortcutForm", u"Left", 7); });
  EXPECT_EQ(saved.Kind, TIniSaveResult::LeftUnread);
  EXPECT_FALSE(saved);
  EXPECT_EQ(FileBytes(path), before);
  // Other files are saved as ever.
  EXPECT_TRUE(UpdateIniFile(other, [](TIniFile& ini) { IniWriteInteger(ini, u"S", u"k", 1); }));

  const std::vector<TUnreadIniFile> untold = TakeUntoldUnreadIniFiles();
  ASSERT_EQ(untold.size(), 1u);
  EXPECT_EQ(untold[0].Path, path);
  EXPECT_EQ(untold[0].Error, static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(TakeUntoldUnreadIniFiles().empty());
  EXPECT_TRUE(IniFileUnread(path));
}

// A file that cannot be read while the program runs (a dialog, a launch) is told, but
// only that read is lost: the next save reads it again and writes it once it is free.
TEST(IniStore, AFileUnreadLaterIsToldAndSavedOnceFree) {
  TTestFolder dir;
  const String path = dir.File(u"KolaPeek2.ini");
  PutFile(path, SettingsOfOthers().ToBytes());
  TRetryCounter counter;
  {
    TFileHolder holder(path);
    ASSERT_TRUE(holder.Held());
    EXPECT_TRUE(ReadIniFileAgain(path).Sections().empty());
    EXPECT_TRUE(ReadIniFileAgain(path).Sections().empty());
    // Still held: the save fails and says why, the file is as it was.
    const TIniSaveResult held =
        UpdateIniFile(path, [](TIniFile& ini) { IniWriteInteger(ini, u"TabSet", u"TabWidth", 150); });
    EXPECT_EQ(held.Kind, TIniSaveResult::Failed);
    EXPECT_EQ(held.Error, static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(FileBytes(path), SettingsOfOthers().ToBytes());
  EXPECT_FALSE(IniFileUnread(path));
  // Told once, however often it failed before the telling.
  const std::vector<TUnreadIniFile> untold = TakeUntoldUnreadIniFiles();
  ASSERT_EQ(untold.size(), 1u);
  EXPECT_EQ(untold[0].Path, path);
  EXPECT_EQ(untold[0].Error, static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(TakeUntoldUnreadIniFiles().empty());

  const TIniSaveResult saved =
      UpdateIniFile(path, [](TIniFile& ini) { IniWriteInteger(ini, u"TabSet", u"TabWidth", 150); });
  EXPECT_EQ(saved.Kind, TIniSaveResult::Saved);
  const TIniFile read = ReadIniFileAgain(path);
  EXPECT_EQ(IniReadInteger(read, u"TabSet", u"TabWidth", -1), 150);
  EXPECT_EQ(read.ReadString(u"OptionForm", u"Left", u""), u"40");
  EXPECT_TRUE(TakeUntoldUnreadIniFiles().empty());
}

// A settings or key file marked read-only is kept as it is: the save fails as Windows
// fails to replace it, at once, and the file keeps its bytes and its mark.
TEST(IniStore, AReadOnlyFileIsNeverReplaced) {
  TTestFolder dir;
  for (const char16_t* name : {u"KolaPeek2.ini", u"KolaPeek2Key.ini"}) {
    const String path = dir.File(name);
    PutFile(path, SettingsOfOthers().ToBytes());
    const DWORD readOnly = GetFileAttributesW(W(path)) | FILE_ATTRIBUTE_READONLY;
    ASSERT_TRUE(SetFileAttributesW(W(path), readOnly));
    TRetryCounter counter;
    const TIniSaveResult saved =
        UpdateIniFile(path, [](TIniFile& ini) { IniWriteInteger(ini, u"TabSet", u"TabWidth", 150); });
    EXPECT_EQ(saved.Kind, TIniSaveResult::Failed) << ToUtf8(name);
    EXPECT_EQ(saved.Error, static_cast<uint32_t>(ERROR_ACCESS_DENIED)) << ToUtf8(name);
    EXPECT_EQ(counter.Count(), 0) << ToUtf8(name);
    EXPECT_EQ(FileBytes(path), SettingsOfOthers().ToBytes()) << ToUtf8(name);
    EXPECT_EQ(GetFileAttributesW(W(path)), readOnly) << ToUtf8(name);
    // The mark taken off, it is saved as ever.
    ASSERT_TRUE(SetFileAttributesW(W(path), readOnly & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)));
    EXPECT_TRUE(UpdateIniFile(path, [](TIniFile& ini) { IniWriteInteger(ini, u"TabSet", u"TabWidth", 150); }));
    EXPECT_EQ(IniReadInteger(ReadIniFile(path), u"TabSet", u"TabWidth", -1), 150);
  }
  std::vector<String> names = dir.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<String>{u"KolaPeek2.ini", u"KolaPeek2Key.ini"}));
}

// A folder in the file's place is no settings file: a save fails at once and leaves it.
TEST(IniStore, ASaveLeavesAFolderOfTheFilesNameAlone) {
  TTestFolder dir;
  const String folder = dir.File(u"folder.ini");
  ASSERT_TRUE(CreateDirectoryW(W(folder), nullptr));
  EXPECT_FALSE(UpdateIniFile(folder, [](TIniFile& ini) { ini.WriteString(u"S", u"k", u"1"); }));
  EXPECT_EQ(GetFileAttributesW(W(folder)) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(dir.Names(), std::vector<String>{u"folder.ini"});
}

TEST(IniStore, WriteIfMissingNeverReplaces) {
  TTestFolder dir;
  String path = dir.File(u"lang.lang");
  TIniFile first;
  first.WriteString(u"A", u"k", u"first");
  TIniFile second;
  second.WriteString(u"A", u"k", u"second");
  EXPECT_TRUE(WriteIniFileIfMissing(path, first));
  EXPECT_FALSE(WriteIniFileIfMissing(path, second));
  EXPECT_EQ(FileBytes(path), first.ToBytes());
  EXPECT_EQ(dir.Names(), std::vector<String>{u"lang.lang"});
}

TEST(IniStore, OversizedOrOddFilesReadSafely) {
  TTestFolder dir;
  String path = dir.File(u"odd.ini");
  PutFile(path, {0xFF, 0xFE, '[', 0, 'S', 0, ']', 0, '\r', 0, '\n', 0, 'k', 0, '=', 0, '1', 0, 'x'});
  EXPECT_EQ(ReadIniFile(path).ReadString(u"S", u"k", u""), u"1");
  // A folder of that name is no file.
  String folder = dir.File(u"folder.ini");
  CreateDirectoryW(W(folder), nullptr);
  EXPECT_FALSE(FileExists(folder));
  EXPECT_TRUE(ReadIniFile(folder).Sections().empty());
  ForgetUnreadIniFiles();
}

// Two real processes save their own keys in a loop at the same moment; every save
// reads, changes and writes the file under the shared lock, so no key gets lost.
TEST(IniStore, SavesOfTwoProcessesLoseNoKey) {
  TTestFolder dir;
  String path = dir.File(u"shared.ini");
  String eventName = u"Local\\kp-ini-test-start-" + IntToStr(GetCurrentProcessId());
  HANDLE start = CreateEventW(nullptr, TRUE, FALSE, W(eventName));
  ASSERT_NE(start, nullptr);

  SetEnvironmentVariableW(kChildFileVar, W(path));
  SetEnvironmentVariableW(kChildStartVar, W(eventName));
  PROCESS_INFORMATION pi[2] = {};
  for (int id = 0; id < 2; ++id) {
    SetEnvironmentVariableW(kChildIdVar, id == 0 ? L"0" : L"1");
    String cmd = u"\"" + ExecutablePath() + u"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessW(W(ExecutablePath()), W(cmd), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi[id]));
  }
  SetEnvironmentVariableW(kChildFileVar, nullptr);
  SetEnvironmentVariableW(kChildIdVar, nullptr);
  SetEnvironmentVariableW(kChildStartVar, nullptr);
  SetEvent(start);

  for (PROCESS_INFORMATION& p : pi) {
    EXPECT_EQ(WaitForSingleObject(p.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(p.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(p.hThread);
    CloseHandle(p.hProcess);
  }
  CloseHandle(start);

  TIniFile ini = ReadIniFile(path);
  for (const char16_t* section : {u"P0", u"P1"}) {
    EXPECT_EQ(ini.Keys(section).size(), static_cast<size_t>(kChildSaves)) << ToUtf8(section);
    for (int i = 0; i < kChildSaves; ++i)
      EXPECT_EQ(IniReadInteger(ini, section, u"K" + IntToStr(i), -1), i);
  }
  EXPECT_EQ(dir.Names(), std::vector<String>{u"shared.ini"});
}
