#include "tests/app/window/MainFormFixture.h"

#include <tlhelp32.h>

#include <optional>
#include <set>
#include <regex>

#include "QdUnits/controls/QdGrid.h"
#include "app/formats/EditorParams.h"
#include "app/formats/SettingsTable.h"
#include "app/window/QdProcessList.h"

namespace {

// The stand-in external program, built beside this executable.
fs::path RecorderExe() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path() / "kp_recorder.exe";
}

// The file's text, or nothing while the file cannot be opened yet: the program that
// wrote it may still hold it for a moment right after renaming it.
std::optional<String> ReadUtf16File(const fs::path& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  String text;
  char16_t buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read / 2);
  CloseHandle(file);
  return text;
}

std::vector<fs::path> FilesEndingWith(const fs::path& folder, const std::string& suffix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(entry.path());
  }
  return found;
}

// The processes running the given executable now.
int CountProcessesOf(const fs::path& exe) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (SameFileName(GetProcessFileName(entry.th32ProcessID), PathText(exe))) ++count;
  CloseHandle(snapshot);
  return count;
}

// True when nobody holds the file open: opening it without sharing succeeds.
bool FileIsFree(const String& path) {
  HANDLE file = CreateFileW(W(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The error box of a command: the file, then the shell's error code within the default
// texts. Gives the code, or -1 when the text is not such a box.
int ErrorCodeInBox(const String& box, const String& path) {
  const std::string text = ToUtf8(box);
  const std::string prefix = ToUtf8(u"ひらけません: [" + path + u"] (エラー コード: [");
  if (text.compare(0, prefix.size(), prefix) != 0) return -1;
  std::smatch match;
  const std::string rest = text.substr(prefix.size());
  if (!std::regex_match(rest, match, std::regex(R"((-?\d+)\]\))"))) return -1;
  return std::stoi(match[1].str());
}

// The WM_DROPFILES block of one file: header, the name in UTF-16LE, two zero units.
std::vector<uint8_t> ExpectedDropBlock(const String& name) {
  std::vector<uint8_t> bytes = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (char16_t c : name) bytes.insert(bytes.end(), {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
  bytes.insert(bytes.end(), {0, 0, 0, 0});
  return bytes;
}

// A visible, titled, topmost window of this process that keeps what WM_DROPFILES brings:
// the block's bytes and the names DragQueryFileW reads from it.
class TDropTarget {
 public:
  TDropTarget() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KpExternalDropTarget";
    RegisterClassW(&wc);
    FWnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Drop target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400,
                           100, 200, 120, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TDropTarget() { DestroyWindow(FWnd); }
  TDropTarget(const TDropTarget&) = delete;
  TDropTarget& operator=(const TDropTarget&) = delete;

  HWND Handle() const { return FWnd; }
  int Drops = 0;
  std::vector<uint8_t> Block;
  std::vector<String> Names;

 private:
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TDropTarget*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (msg != WM_DROPFILES || !self) return DefWindowProcW(wnd, msg, wParam, lParam);
    const auto drop = reinterpret_cast<HDROP>(wParam);
    ++self->Drops;
    const auto global = reinterpret_cast<HGLOBAL>(wParam);
    if (const void* data = GlobalLock(global)) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      self->Block.assign(bytes, bytes + GlobalSize(global));
      GlobalUnlock(global);
    }
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::wstring name(DragQueryFileW(drop, i, nullptr, 0), L'\0');
      DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
      self->Names.push_back(reinterpret_cast<const char16_t*>(name.c_str()));
    }
    DragFinish(drop);
    return 0;
  }

  HWND FWnd = nullptr;
};

// Sets an environment variable of this process (and so of the processes it starts)
// while it lives.
class TEnvVar {
 public:
  TEnvVar(const wchar_t* name, const String& value) : FName(name) { SetEnvironmentVariableW(name, W(value)); }
  ~TEnvVar() { SetEnvironmentVariableW(FName, nullptr); }
  TEnvVar(const TEnvVar&) = delete;
  TEnvVar& operator=(const TEnvVar&) = delete;

 private:
  const wchar_t* FName;
};

// A file type whose open command is the recorder, removed again at the end. It goes into
// the user's classes; where the merged view does not show those (Wine keeps only the
// machine's there), into the machine's.
class TRecorderFileType {
 public:
  static constexpr const wchar_t* kExtension = L".kpext17rec";
  static constexpr const wchar_t* kProgId = L"KolaPeek2Test.ExternalRecorder";

  TRecorderFileType() {
    Register(HKEY_CURRENT_USER);
    HKEY seen = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kProgId, 0, KEY_READ, &seen) == ERROR_SUCCESS) {
      RegCloseKey(seen);
      return;
    }
    FMachineToo = true;
    Register(HKEY_LOCAL_MACHINE);
  }
  ~TRecorderFileType() {
    Unregister(HKEY_CURRENT_USER);
    if (FMachineToo) Unregister(HKEY_LOCAL_MACHINE);
  }
  TRecorderFileType(const TRecorderFileType&) = delete;
  TRecorderFileType& operator=(const TRecorderFileType&) = delete;

 private:
  static void Register(HKEY root) {
    SetValue(root, std::wstring(L"Software\\Classes\\") + kExtension, kProgId);
    const std::wstring command = L"\"" + RecorderExe().wstring() + L"\" \"%1\"";
    SetValue(root, std::wstring(L"Software\\Classes\\") + kProgId + L"\\shell\\open\\command", command);
  }
  static void Unregister(HKEY root) {
    RegDeleteTreeW(root, (std::wstring(L"Software\\Classes\\") + kExtension).c_str());
    RegDeleteTreeW(root, (std::wstring(L"Software\\Classes\\") + kProgId).c_str());
  }
  static void SetValue(HKEY root, const std::wstring& key, const std::wstring& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }

  bool FMachineToo = false;
};

// One call of the window's shell launcher.
struct TLaunch {
  String Verb, File, Params;
  bool Hide;
  DWORD WaitMs;
};

}  // namespace

class MainExternalTest : public MainFormTest {
 protected:
  static void SetUpTestSuite() {
    MainFormTest::SetUpTestSuite();
    SFiles = SDir / "MainExternalTest";
    fs::create_directories(SFiles);
    // One log folder for the whole suite, named once: a program started by the shell was
    // seen to get the process's environment of an earlier moment now and then.
    SLog = SFiles / "log";
    SLogVar = std::make_unique<TEnvVar>(L"KP_RECORDER_LOG", PathText(SLog));
  }
  static void TearDownTestSuite() {
    SLogVar.reset();
    MainFormTest::TearDownTestSuite();
  }

  void SetUp() override {
    MainFormTest::SetUp();
    FLog = SLog;
    fs::remove_all(FLog);
    fs::create_directories(FLog);
    ASSERT_TRUE(fs::exists(RecorderExe())) << RecorderExe().string();
  }
  void TearDown() override {
    MainFormTest::TearDown();
    SetEditor(0, {});
    SetEditor(1, {});
    SetEditor(2, {});
  }

  // kindIndex 0 binary, 1 text, 2 image, as the settings file keeps them.
  static void SetEditor(int kindIndex, const TQdEditorParams& editor) {
    TOptionFormSettings values;
    LoadOptionFormSettings(values);
    values.Editors[kindIndex] = editor;
    SaveOptionFormSettings(values);
  }
  static TQdEditorParams Recorder(const String& option, bool openByDrop = false) {
    return {PathText(RecorderExe()), option, openByDrop};
  }

  // A file of this suite with the given bytes.
  static String MakeFile(const fs::path& name, const std::string& bytes) {
    std::ofstream(SFiles / name, std::ios::binary) << bytes;
    return PathText(SFiles / name);
  }

  // Shows the file as the current one of the window's current tab.
  void Show(const String& path) {
    FForm->OpenFiles({path});
    Pump();
    TQdFileList* list = FForm->CurrentFileList();
    ASSERT_TRUE(list && list->FItemIndex >= 0);
    ASSERT_EQ(list->Items(list->FItemIndex)->FFileName, path);
  }
  // The grid's row of the file in the current tab, as the list popup finds it.
  void PointRowAt(const String& path) {
    TQdFileList& list = *FForm->CurrentFileList();
    const int index = list.IndexOfFileName(path);
    ASSERT_GE(index, 0);
    FForm->Grid101->SetRowCount(list.Count());
    FForm->Grid101->SetRow(index);
    ASSERT_EQ(FForm->Grid101->Row(), index);
  }

  // The command line of the next recorder that ends, read from its record.
  String NextRecord() {
    std::vector<fs::path> records;
    std::optional<String> text;
    // A record once read is passed over, not removed: Wine may hold a file it has just
    // renamed for a while.
    const bool arrived = PumpUntil(
        [&] {
          records.clear();
          for (const fs::path& record : FilesEndingWith(FLog, ".rec"))
            if (!FSeenRecords.contains(record.filename().string())) records.push_back(record);
          if (records.empty()) return false;
          text = ReadUtf16File(records.front());
          return text.has_value();
        },
        30000);
    EXPECT_TRUE(arrived) << "the program did not run";
    if (!arrived) return u"<none>";
    EXPECT_EQ(records.size(), 1u);
    FSeenRecords.insert(records.front().filename().string());
    return *text;
  }

  // Runs the File menu's command for the current file and gives the program's command line.
  String RunFromFileMenu() {
    FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
    return NextRecord();
  }

  // Puts a launcher in front of the shell that keeps each call and answers with code.
  void RecordLaunches(INT_PTR code = 42) {
    FForm->ShellLaunch = [this, code](const String& verb, const String& file, const String& params, bool hide,
                                      DWORD waitMs, DWORD& processId, HINSTANCE& instApp) {
      FLaunches.push_back({verb, file, params, hide, waitMs});
      processId = 0;
      instApp = reinterpret_cast<HINSTANCE>(code);
      return code > 32;
    };
  }

  static String Quoted(const String& path) { return u"\"" + path + u"\""; }
  // The current file's content kind.
  int Kind() const {
    const TQdFileList& list = *FForm->CurrentFileList();
    return list.Items(list.FItemIndex)->FFileType;
  }

  inline static fs::path SFiles;
  inline static fs::path SLog;
  inline static std::unique_ptr<TEnvVar> SLogVar;
  fs::path FLog;
  std::set<std::string> FSeenRecords;
  std::vector<TLaunch> FLaunches;
};

// ---------------------------------------------------------------------------
// What the configured program receives

TEST_F(MainExternalTest, TextPlaceholdersInAnyCaseAndTemplatesWithQuotesOfTheirOwn) {
  Open({});
  const String path = MakeFile("with space.txt", "first line\r\nsecond line\r\n");
  Show(path);
  // The caret where a fresh file puts it: line 1, character 1, column 0.
  const struct {
    const char16_t* Option;
    String Expected;
  } cases[] = {
      {u"$F $L $Ch $Co", Quoted(path) + u" 1 1 0"},
      {u"$f $l $ch $co", Quoted(path) + u" 1 1 0"},
      {u"$F $l $CH $cO $cH $Co", Quoted(path) + u" 1 1 0 1 0"},
      {u"-n \"x y\" --line=$L --file=$F '$Ch' $", u"-n \"x y\" --line=1 --file=" + Quoted(path) + u" '1' $"},
      {u"$Lx$F$Cox", u"1x" + Quoted(path) + u"0x"},
      {u"no placeholders", u"no placeholders"},
  };
  for (const auto& c : cases) {
    SetEditor(1, Recorder(c.Option));
    EXPECT_EQ(ToUtf8(RunFromFileMenu()), ToUtf8(c.Expected)) << ToUtf8(c.Option);
  }
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainExternalTest, FileNamesReachTheProgramWholeAndUnscanned) {
  Open({});
  SetEditor(1, Recorder(u"$F $L"));
  for (const fs::path& name : {fs::path(L"two  spaces.txt"), fs::path(L"it's here.txt"), fs::path(L"a$Lb$F$ch.txt"),
                              fs::path(L"日本語 ファイル.txt")}) {
    const String path = MakeFile(name, "text\r\n");
    Show(path);
    EXPECT_EQ(ToUtf8(RunFromFileMenu()), ToUtf8(Quoted(path) + u" 1")) << name.string();
  }
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainExternalTest, CaretOnTheTwelfthSourceLineOfAWrappedFileGivesTwelve) {
  Open({});
  // A first line several display lines long, then short lines; the twelfth is full-width
  // characters first, so its characters and columns differ.
  const int columns = FForm->TextView201->ViewOptions().ColumnCount();
  std::string text(static_cast<size_t>(columns) * 3, 'x');
  text += "\r\n";
  for (int line = 2; line <= 11; ++line) text += "line " + std::to_string(line) + "\r\n";
  text += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" "abc\r\nlast\r\n";  // 日本語abc
  const String path = MakeFile("wrapped.txt", text);
  Show(path);
  TQdTextView& view = *FForm->TextView201;
  ASSERT_EQ(FForm->GetVisibleView(), &view);
  ASSERT_EQ(view.LastCoord().Y + 1 > 14, true) << "the first line did not wrap";
  // The first display line of source line 12 (index 11).
  int line12 = -1;
  for (int y = 0; y <= view.LastCoord().Y && line12 < 0; ++y)
    if (view.CharCoordToSrcCoord({1, y}).Y == 11) line12 = y;
  ASSERT_GE(line12, 2);
  view.SetFocus();
  // Column 4 is the start of the third full-width character.
  view.JumpToColumnLine(4, line12);
  Pump();
  SetEditor(1, Recorder(u"$F -n$L $ch $CO"));
  EXPECT_EQ(ToUtf8(RunFromFileMenu()), ToUtf8(Quoted(path) + u" -n12 3 4"));

  // On the wrapped first line's second display line the position counts from the line's
  // start: the characters of its first display line come before.
  const int firstWidth = view.CharCoordToSrcCoord({1, 1}).X - 1;
  ASSERT_GT(firstWidth, 0);
  view.JumpToColumnLine(2, 1);
  Pump();
  EXPECT_EQ(ToUtf8(RunFromFileMenu()),
            ToUtf8(Quoted(path) + u" -n1 " + IntToStr(firstWidth + 3) + u" " + IntToStr(firstWidth + 2)));
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainExternalTest, BinaryAndImageKindsFillOnlyThePath) {
  Open({});
  const String binary = Path("b.dat"), image = Path("c.png");
  SetEditor(0, Recorder(u"$F $L $Ch $Co $f"));
  SetEditor(2, Recorder(u"$f $l $CH $co"));
  Show(binary);
  ASSERT_EQ(Kind(), 0);
  EXPECT_EQ(ToUtf8(RunFromFileMenu()), ToUtf8(Quoted(binary) + u" $L $Ch $Co " + Quoted(binary)));
  Show(image);
  ASSERT_TRUE(IsImageKind(Kind()));
  EXPECT_EQ(ToUtf8(RunFromFileMenu()), ToUtf8(Quoted(image) + u" $l $CH $co"));
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainExternalTest, EachKindGetsItsOwnProgram) {
  Open({});
  SetEditor(0, Recorder(u"binary $F"));
  SetEditor(1, Recorder(u"text $F"));
  SetEditor(2, Recorder(u"image $F"));
  const struct {
    const char* Name;
    const char16_t* Word;
  } cases[] = {{"b.dat", u"binary "}, {"a.txt", u"text "}, {"d.png", u"image "}};
  for (const auto& c : cases) {
    Show(Path(c.Name));
    EXPECT_EQ(ToUtf8(RunFromFileMenu()), ToUtf8(c.Word + Quoted(Path(c.Name)))) << c.Name;
  }
}

// ---------------------------------------------------------------------------
// The hex view and the program

TEST_F(MainExternalTest, HexViewLetsGoOfTheFileForTheProgramAndReloadsItWhereItWas) {
  std::vector<uint8_t> bytes(64 * 1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
  WriteFile(SFiles / "big.bin", bytes);
  const String path = PathText(SFiles / "big.bin");
  Open({path});
  TQdBinaryView& hex = *FForm->BinaryView201;
  ASSERT_EQ(Kind(), 0);
  // The character column the user chose stays (as after reopening a text file as binary).
  hex.SetCharacterSet(qcsEUCJP);
  hex.JumpToAddress(0x4321);
  Pump();
  const int64_t address = hex.CurrentAddress(), topRow = hex.TopRow();
  ASSERT_EQ(address, 0x4321);
  ASSERT_FALSE(FileIsFree(path)) << "the hex view keeps its file open";

  SetEditor(0, Recorder(u"$F"));
  bool freeAtLaunch = false;
  FForm->ShellLaunch = [&](const String& verb, const String& file, const String& params, bool hide, DWORD waitMs,
                           DWORD& processId, HINSTANCE& instApp) {
    freeAtLaunch = FileIsFree(path);
    return ShellExecuteWait(verb, file, params, hide, waitMs, processId, instApp);
  };
  EXPECT_EQ(ToUtf8(RunFromFileMenu()), ToUtf8(Quoted(path)));
  EXPECT_TRUE(freeAtLaunch);
  EXPECT_FALSE(FileIsFree(path)) << "the hex view has the file again";
  EXPECT_EQ(FForm->GetVisibleView(), &hex);
  EXPECT_EQ(hex.CurrentAddress(), address);
  EXPECT_EQ(hex.TopRow(), topRow);
  EXPECT_EQ(hex.CharacterSet(), qcsEUCJP);
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainExternalTest, AFailedStartOfABinaryFilesProgramIsShownAfterTheReload) {
  Open({Path("b.dat")});
  TQdBinaryView& hex = *FForm->BinaryView201;
  hex.JumpToAddress(0x123);
  Pump();
  const String missing = PathText(SFiles / "no such folder" / "nothing.exe");
  SetEditor(0, {missing, u"$F", false});
  bool reloadedAtBox = false;
  int64_t addressAtBox = -1;
  SetMessageBoxAnswerer([&](const String& text, TMsgDlgType, TMsgDlgButtons, const String&) {
    FBoxes.push_back(text);
    reloadedAtBox = !FileIsFree(Path("b.dat"));
    addressAtBox = hex.CurrentAddress();
    return mrOk;
  });
  FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
  ASSERT_EQ(FBoxes.size(), 1u);
  const int code = ErrorCodeInBox(FBoxes[0], Path("b.dat"));
  EXPECT_GE(code, 0) << ToUtf8(FBoxes[0]);
  EXPECT_LE(code, 32);
  EXPECT_TRUE(reloadedAtBox);
  EXPECT_EQ(addressAtBox, 0x123);
}

// ---------------------------------------------------------------------------
// Programs that are missing or not set

TEST_F(MainExternalTest, AnEmptyProgramPathDoesNothingFromTheFileMenu) {
  Open({Path("a.txt")});
  RecordLaunches();
  SetEditor(1, {String(), u"$F", false});
  FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
  SetEditor(1, {String(), u"$F", true});
  FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
  EXPECT_TRUE(FLaunches.empty());
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainExternalTest, AnEmptyProgramPathFromTheListPopupShowsTheShellsErrorCode) {
  Open({Path("a.txt")});
  SetEditor(1, {String(), u"$F", false});
  PointRowAt(Path("a.txt"));
  FForm->Action(u"ActPopOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram2");
  ASSERT_EQ(FBoxes.size(), 1u);
  const int code = ErrorCodeInBox(FBoxes[0], Path("a.txt"));
  EXPECT_GE(code, 0) << ToUtf8(FBoxes[0]);
  EXPECT_LE(code, 32);
}

TEST_F(MainExternalTest, AMissingProgramShowsTheErrorCodeInTheBox) {
  Open({Path("a.txt")});
  const String missing = PathText(SFiles / "no such folder" / "nothing.exe");
  SetEditor(1, {missing, u"$F", false});
  FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
  PointRowAt(Path("a.txt"));
  FForm->Action(u"ActPopOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram2");
  ASSERT_EQ(FBoxes.size(), 2u);
  for (const String& box : FBoxes) {
    const int code = ErrorCodeInBox(box, Path("a.txt"));
    EXPECT_GE(code, 0) << ToUtf8(box);
    EXPECT_LE(code, 32);
  }
}

TEST_F(MainExternalTest, ErrorTextsFollowTheLanguage) {
  Open({Path("a.txt")});
  RecordLaunches(5);
  SetEditor(1, Recorder(u"$F"));
  const String savedItem = MsgErrorCannotOpenItem, savedCode = MsgErrorShowErrorCode;
  MsgErrorCannotOpenItem = u"cannot [%s]";
  MsgErrorShowErrorCode = u"code <%d>";
  FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
  MsgErrorCannotOpenItem = savedItem;
  MsgErrorShowErrorCode = savedCode;
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(ToUtf8(FBoxes[0]), ToUtf8(u"cannot [" + Path("a.txt") + u"] (code <5>)"));
}

// ---------------------------------------------------------------------------
// The list popup: the grid's row, with a fresh kind and a new process each time

TEST_F(MainExternalTest, ThePopupCommandDetectsTheRowsKindAfreshAndTakesNoCaretOfAnotherFile) {
  const String shown = MakeFile("shown.txt", "one\r\ntwo\r\nthree\r\n");
  const String other = MakeFile("other.txt", "x\r\n");
  Open({shown, other});
  Show(shown);
  TQdTextView& view = *FForm->TextView201;
  view.SetFocus();
  view.JumpToColumnLine(2, 2);
  Pump();
  SetEditor(1, Recorder(u"$L $Ch $Co"));
  SetEditor(0, Recorder(u"binary $L"));

  // Another row: the caret is not its caret.
  PointRowAt(other);
  FForm->Action(u"ActPopOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram2");
  EXPECT_EQ(ToUtf8(NextRecord()), "1 1 0");
  // The row of the file on screen: its caret.
  PointRowAt(shown);
  FForm->Action(u"ActPopOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram2");
  EXPECT_EQ(ToUtf8(NextRecord()), "3 3 2");

  // The kind comes from the bytes now, not from the item: the file became binary.
  TQdFileList& list = *FForm->CurrentFileList();
  const int index = list.IndexOfFileName(other);
  std::vector<uint8_t> binary(300);
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i);
  WriteFile(SFiles / "other.txt", binary);
  const int kindBefore = list.Items(index)->FFileType;
  PointRowAt(other);
  FForm->Action(u"ActPopOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram2");
  EXPECT_EQ(ToUtf8(NextRecord()), "binary $L");
  EXPECT_EQ(list.Items(index)->FFileType, kindBefore) << "the fresh kind is not stored";
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainExternalTest, ThePopupCommandAlwaysStartsANewInstance) {
  TDropTarget target;
  Open({Path("a.txt")});
  RecordLaunches();
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // This process runs the program and shows a window: the File menu would drop the file.
  SetEditor(1, {reinterpret_cast<const char16_t*>(exe), u"$F", true});
  PointRowAt(Path("a.txt"));
  FForm->Action(u"ActPopOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram2");
  Pump();
  ASSERT_EQ(FLaunches.size(), 1u);
  EXPECT_EQ(FLaunches[0].File, reinterpret_cast<const char16_t*>(exe));
  EXPECT_EQ(ToUtf8(FLaunches[0].Params), ToUtf8(Quoted(Path("a.txt"))));
  EXPECT_TRUE(FLaunches[0].Verb.empty());
  EXPECT_FALSE(FLaunches[0].Hide);
  EXPECT_EQ(FLaunches[0].WaitMs, 0u);
  EXPECT_EQ(target.Drops, 0);
}

// ---------------------------------------------------------------------------
// Handing the file to a running program

TEST_F(MainExternalTest, ARunningProgramOfThisProcessGetsTheDropBlockByteForByte) {
  Open({});
  const String path = MakeFile(L"drop me 日本.txt", "text\r\n");
  Show(path);
  TDropTarget target;
  Pump();
  RecordLaunches();
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  SetEditor(1, {reinterpret_cast<const char16_t*>(exe), u"$F $L", true});
  FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
  ASSERT_TRUE(PumpUntil([&] { return target.Drops > 0; }));
  EXPECT_EQ(target.Drops, 1);
  const std::vector<uint8_t> expected = ExpectedDropBlock(path);
  ASSERT_GE(target.Block.size(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(target.Block.begin(), target.Block.begin() + expected.size()), expected);
  ASSERT_EQ(target.Names.size(), 1u);
  EXPECT_EQ(ToUtf8(target.Names[0]), ToUtf8(path)) << "the name comes without quotes";
  EXPECT_EQ(GetForegroundWindow(), target.Handle());
  EXPECT_TRUE(FLaunches.empty()) << "no new instance";
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainExternalTest, WithoutTheDropFlagARunningProgramGetsANewInstance) {
  Open({Path("a.txt")});
  TDropTarget target;
  Pump();
  RecordLaunches();
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  SetEditor(1, {reinterpret_cast<const char16_t*>(exe), u"$F", false});
  FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
  Pump();
  EXPECT_EQ(FLaunches.size(), 1u);
  EXPECT_EQ(target.Drops, 0);
}

TEST_F(MainExternalTest, ARunningProgramInAnotherProcessIsDroppedOnAndComesToTheFront) {
  const String title = u"Recorder window " + IntToStr(GetCurrentProcessId());
  PROCESS_INFORMATION info{};
  {
    TEnvVar titleVar(L"KP_RECORDER_TITLE", title);
    std::wstring cmd = L"\"" + RecorderExe().wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessW(RecorderExe().c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                               &info));
  }
  const std::string id = std::to_string(info.dwProcessId);
  const bool ready = PumpUntil([&] { return fs::exists(FLog / (id + ".ready")); });
  HWND recorder = FindWindowW(L"KpRecorderWindow", W(title));
  if (ready && recorder) {
    Open({Path("a.txt")});
    SetEditor(1, Recorder(u"$F", true));
    ASSERT_EQ(CountProcessesOf(RecorderExe()), 1);
    FForm->Action(u"ActFileOpenFileWithExternalProgram").Execute(u"OpenFileWithExternalProgram1");
    EXPECT_EQ(CountProcessesOf(RecorderExe()), 1) << "no new instance";
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(FLog / (id + "-1.drop")); }));
    EXPECT_EQ(GetForegroundWindow(), recorder);
    EXPECT_TRUE(FBoxes.empty());
    EXPECT_TRUE(FilesEndingWith(FLog, ".rec").empty());
  }
  if (recorder) PostMessageW(recorder, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_TRUE(ready);
  EXPECT_NE(recorder, nullptr);
}

// ---------------------------------------------------------------------------
// The associated program and the properties dialog

TEST_F(MainExternalTest, TheAssociatedProgramOpensTheCurrentFileOrThePopupsRow) {
  TRecorderFileType fileType;
  const String first = MakeFile(std::wstring(L"first file") + TRecorderFileType::kExtension, "1");
  const String second = MakeFile(std::wstring(L"二番目 it's") + TRecorderFileType::kExtension, "2");
  Open({first, second});
  Show(first);
  FForm->Action(u"ActFileOpenFileWithAssociatedProgram").Execute(u"OpenFileWithAssociatedProgram1");
  EXPECT_EQ(ToUtf8(NextRecord()), ToUtf8(Quoted(first)));
  // From the list popup (its item's name in another letter case): the row.
  PointRowAt(second);
  FForm->Action(u"ActFileOpenFileWithAssociatedProgram").Execute(u"openFileWithAssociatedProgram2");
  EXPECT_EQ(ToUtf8(NextRecord()), ToUtf8(Quoted(second)));
  // Any other sender: the current file, wherever the grid's row is.
  FForm->Action(u"ActFileOpenFileWithAssociatedProgram").Execute();
  EXPECT_EQ(ToUtf8(NextRecord()), ToUtf8(Quoted(first)));
  EXPECT_TRUE(FBoxes.empty()) << ToUtf8(FBoxes.front());
}

TEST_F(MainExternalTest, AFileWithoutAnAssociatedProgramShowsTheErrorCode) {
  const String path = MakeFile("nothing opens.kpext17none", "x");
  Open({path});
  FForm->Action(u"ActFileOpenFileWithAssociatedProgram").Execute(u"OpenFileWithAssociatedProgram1");
  ASSERT_EQ(FBoxes.size(), 1u);
  const int code = ErrorCodeInBox(FBoxes[0], path);
  EXPECT_GE(code, 0) << ToUtf8(FBoxes[0]);
  EXPECT_LE(code, 32);
}

TEST_F(MainExternalTest, PropertiesAskTheShellForTheFilesPropertiesVerb) {
  Open({Path("a.txt"), Path("b.dat")});
  Show(Path("a.txt"));
  RecordLaunches();
  FForm->Action(u"ActFileShowFileProperty").Execute(u"ShowFileProperty1");
  PointRowAt(Path("b.dat"));
  FForm->Action(u"ActFileShowFileProperty").Execute(u"SHOWFILEPROPERTY2");
  ASSERT_EQ(FLaunches.size(), 2u);
  for (const TLaunch& launch : FLaunches) {
    EXPECT_EQ(ToUtf8(launch.Verb), "properties");
    EXPECT_TRUE(launch.Params.empty());
    EXPECT_FALSE(launch.Hide);
    EXPECT_EQ(launch.WaitMs, 0u);
  }
  EXPECT_EQ(FLaunches[0].File, Path("a.txt"));
  EXPECT_EQ(FLaunches[1].File, Path("b.dat"));
  EXPECT_TRUE(FBoxes.empty());

  // A refusal of the shell is shown with its code.
  FLaunches.clear();
  RecordLaunches(2);
  FForm->Action(u"ActFileShowFileProperty").Execute(u"ShowFileProperty1");
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(ErrorCodeInBox(FBoxes[0], Path("a.txt")), 2);
}

TEST_F(MainExternalTest, CommandsDoNothingWithoutACurrentFile) {
  Open({});
  RecordLaunches();
  SetEditor(1, Recorder(u"$F"));
  for (const char16_t* name : {u"ActFileOpenFileWithAssociatedProgram", u"ActFileOpenFileWithExternalProgram",
                               u"ActPopOpenFileWithExternalProgram", u"ActFileShowFileProperty"}) {
    EXPECT_TRUE(FForm->Action(name).Enabled()) << ToUtf8(name);
    FForm->Action(name).Execute();
  }
  EXPECT_TRUE(FLaunches.empty());
  EXPECT_TRUE(FBoxes.empty());
  // The File menu offers them once there is a file.
  FForm->File1Click();
  EXPECT_FALSE(FForm->FindMenuItem(u"OpenFileWithExternalProgram1")->Enabled());
  Show(Path("a.txt"));
  FForm->File1Click();
  for (const char16_t* item : {u"OpenFileWithAssociatedProgram1", u"OpenFileWithExternalProgram1", u"ShowFileProperty1"})
    EXPECT_TRUE(FForm->FindMenuItem(item)->Enabled()) << ToUtf8(item);
}
