/*
 * Tests the settings file store: file names derived from the executable's path, saves that merge
 * into the file on disk and then replace it whole, failed saves that leave the old file as it was,
 * and two processes saving at once. UpdateIniFile reads the file, applies the change, writes a
 * temporary file beside it and puts that in place, returning false when this fails. The test
 * executable also serves as the child process of the last test. A static initializer reads
 * environment variables; when they name a file, it does the child's saves and exits before gtest
 * runs any test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "app/IniStore.h"
#include "app/IniValues.h"
#include "tests/app/IniTestFiles.h"

namespace {

// Saves each child makes; the parent expects exactly this many keys in each child's section
// afterwards.
constexpr int kChildSaves = 150;
// Environment variables the parent sets before starting each child; when the file variable is
// empty, this process is not a child.
const wchar_t kChildFileVar[] = L"KP_INI_TEST_CHILD_FILE";
const wchar_t kChildIdVar[] = L"KP_INI_TEST_CHILD_ID";
const wchar_t kChildStartVar[] = L"KP_INI_TEST_CHILD_START";

// An unset variable, or one of 1024 characters or more that the buffer cannot hold, gives an empty
// String, because GetEnvironmentVariableW then returns 0 or the needed size.
String EnvVar(const wchar_t* name) {
  wchar_t buf[1024];
  DWORD n = GetEnvironmentVariableW(name, buf, 1024);
  return n > 0 && n < 1024 ? ToString(buf, n) : String();
}

// Started by SavesOfTwoProcessesLoseNoKey: this executable, run again, saves its own
// keys one save at a time and leaves before the tests run.
const int kChildExit = [] {
  // Runs during static initialization, before main and any test; in the parent the variable is
  // unset and the lambda returns 0 at once.
  String file = EnvVar(kChildFileVar);
  if (file.empty()) return 0;
  String id = EnvVar(kChildIdVar);
  // Waits up to 60 s on the parent's start event so both children save together; if the event
  // cannot be opened the child starts at once.
  HANDLE start = OpenEventW(SYNCHRONIZE, FALSE, W(EnvVar(kChildStartVar)));
  if (start) WaitForSingleObject(start, 60000);
  // ok stays true only if every save returns true; exit code 3 tells the parent that at least one
  // failed.
  bool ok = true;
  // Each iteration is a separate read, change and write of the shared file, adding key K<i> = i in
  // this child's own section P<id>, so a save that wrote over the other child's work would lose
  // keys.
  for (int i = 0; i < kChildSaves; ++i)
    ok &= UpdateIniFile(file, [&](TIniFile& ini) { IniWriteInteger(ini, u"P" + id, u"K" + IntToStr(i), i); });
  // ExitProcess ends the child here, so it never reaches gtest's main and the lambda never returns
  // in a child.
  ExitProcess(ok ? 0 : 3);
}();

}  // namespace

// IniFileNameFor swaps the last extension for .ini, and KeyFileNameFor puts Key before it. The
// cases check that a dot in a folder name is left alone, that a name without an extension just
// gets one added, and that only the last dot of v.1.EXE starts the extension, whatever its case.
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
  // The forms without arguments derive their names from the running executable's path.
  EXPECT_EQ(IniFileName(), IniFileNameFor(ExecutablePath()));
  EXPECT_EQ(KeyFileName(), KeyFileNameFor(ExecutablePath()));
}

TEST(IniStore, SaveKeepsOtherKeysAndWritesTheWholeFile) {
  TTestFolder dir;
  String path = dir.File(u"a.ini");
  // Reading a missing file gives an empty result instead of failing.
  EXPECT_TRUE(ReadIniFile(path).Sections().empty());  // missing: empty
  EXPECT_FALSE(IniFileExists(path));

  // The file on disk already holds a key that the change leaves alone; the save must read it first
  // and keep it.
  PutFile(path, {0xFF, 0xFE, '[', 0, 'H', 0, ']', 0, '\n', 0, 'b', 0, '=', 0, '2', 0});
  ASSERT_TRUE(UpdateIniFile(path, [](TIniFile& ini) {
    ini.WriteString(u"H", u"a", u"1");
    ini.WriteString(u"New", u"k", u"v");
  }));
  // Expected bytes: the kept key first, then the keys the change added, in the order written,
  // serialised the same way as ToBytes.
  TIniFile expected;
  expected.WriteString(u"H", u"b", u"2");
  expected.WriteString(u"H", u"a", u"1");
  expected.WriteString(u"New", u"k", u"v");
  EXPECT_EQ(FileBytes(path), expected.ToBytes());
  // dir.Names lists the folder, so a temporary file left by the save would show up here.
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
    // This handle shares reading only, which keeps others from writing, deleting or renaming the
    // file, so the replace step fails.
    HANDLE holder = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(UpdateIniFile(path, [](TIniFile& ini) { ini.WriteString(u"S", u"Kept", u"3"); }));
    CloseHandle(holder);
  }
  EXPECT_EQ(FileBytes(path), old.ToBytes());
  // The temporary file written for the failed replace was removed as well.
  EXPECT_EQ(dir.Names(), std::vector<String>{u"s.ini"});

  // A change that fails half-way writes nothing.
  EXPECT_THROW(UpdateIniFile(path,
                             [](TIniFile& ini) {
                               ini.WriteString(u"S", u"Kept", u"4");
                               throw std::runtime_error("stopped");
                             }),
               std::runtime_error);
  // The exception passed out through UpdateIniFile, and nothing reached the disk.
  EXPECT_EQ(FileBytes(path), old.ToBytes());
  // The lock was given back: a later save goes through.
  EXPECT_TRUE(UpdateIniFile(path, [](TIniFile& ini) { ini.WriteString(u"S", u"Kept", u"5"); }));
  // Reading the value back shows that the save after the exception went through.
  EXPECT_EQ(ReadIniFile(path).ReadString(u"S", u"Kept", u""), u"5");
}

// WriteIniFileIfMissing returns true when it creates the file, and false when one exists, which it
// leaves byte for byte as it was.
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
  // The bytes end oddly after the last line; the key before that end is still read.
  PutFile(path, {0xFF, 0xFE, '[', 0, 'S', 0, ']', 0, '\r', 0, '\n', 0, 'k', 0, '=', 0, '1', 0, 'x'});
  EXPECT_EQ(ReadIniFile(path).ReadString(u"S", u"k", u""), u"1");
  // A folder of that name is no file.
  String folder = dir.File(u"folder.ini");
  CreateDirectoryW(W(folder), nullptr);
  // A folder is not counted as an existing file and reads as empty.
  EXPECT_FALSE(IniFileExists(folder));
  EXPECT_TRUE(ReadIniFile(folder).Sections().empty());
}

// Two real processes save their own keys in a loop at the same moment; every save
// reads, changes and writes the file under the shared lock, so no key gets lost.
TEST(IniStore, SavesOfTwoProcessesLoseNoKey) {
  TTestFolder dir;
  String path = dir.File(u"shared.ini");
  // A named manual-reset event, unique to this parent process, on which both children wait so that
  // they begin saving together.
  String eventName = u"Local\\kp-ini-test-start-" + IntToStr(GetCurrentProcessId());
  HANDLE start = CreateEventW(nullptr, TRUE, FALSE, W(eventName));
  ASSERT_NE(start, nullptr);

  // Children inherit this process's environment when CreateProcessW runs, so the variables are set
  // before both starts and cleared after them; only the id differs between the two.
  SetEnvironmentVariableW(kChildFileVar, W(path));
  SetEnvironmentVariableW(kChildStartVar, W(eventName));
  PROCESS_INFORMATION pi[2] = {};
  for (int id = 0; id < 2; ++id) {
    SetEnvironmentVariableW(kChildIdVar, id == 0 ? L"0" : L"1");
    // The child is the same executable with no arguments; only its environment makes it a child.
    String cmd = u"\"" + ExecutablePath() + u"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessW(W(ExecutablePath()), W(cmd), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi[id]));
  }
  SetEnvironmentVariableW(kChildFileVar, nullptr);
  SetEnvironmentVariableW(kChildIdVar, nullptr);
  SetEnvironmentVariableW(kChildStartVar, nullptr);
  // Releases both children; as a manual-reset event it stays set, so a child that opens it late
  // does not wait.
  SetEvent(start);

  for (PROCESS_INFORMATION& p : pi) {
    // Allows up to two minutes per child. Exit code 0 means every save returned true and 3 means
    // one failed; 99 stays if the code could not be read.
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
    // Each section must hold all kChildSaves keys with their values. A save that read the file
    // before the other child's write and wrote after it would have dropped some.
    EXPECT_EQ(ini.Keys(section).size(), static_cast<size_t>(kChildSaves)) << ToUtf8(section);
    for (int i = 0; i < kChildSaves; ++i)
      EXPECT_EQ(IniReadInteger(ini, section, u"K" + IntToStr(i), -1), i);
  }
  EXPECT_EQ(dir.Names(), std::vector<String>{u"shared.ini"});
}
