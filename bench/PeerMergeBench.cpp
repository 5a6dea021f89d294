// Merging windows: one list of 20,000 files, each with a 96 x 96 thumbnail, pulled from
// one main window into another (request, the payload in pieces, the lists read, the tab
// made and its first file shown), next to the raw work on the same lists without any
// window: the payload written and read back into lists. Each side runs in a process of
// its own so that its peak memory is its own, the two in turns. Prints time and peak
// memory of both; the last line is the median of the rounds' ratios of the merge's time
// to the raw work's.
//
//   kp_peermerge_bench [files]          (another count, for a quick look)
//   kp_peermerge_bench --raw|--merge N  (one side; what the first form starts)
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/KPLib.h"
#include "app/formats/FileListStream.h"
#include "app/formats/PeerPayload.h"
#include "app/settings/Ini.h"
#include "app/settings/IniStore.h"
#include "app/window/Main.h"
#include "app/window/QdFileList.h"
#include "bench/BenchTiming.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace fs = std::filesystem;

namespace {

constexpr int kThumbnailSize = 96;  // the list panel's default

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(what); }

fs::path PathOf(const String& path) { return fs::path(std::wstring(reinterpret_cast<const wchar_t*>(path.c_str()))); }

// The most memory the process has had in use so far (its peak working set: Wine keeps
// the peak of private bytes at a figure that leaves out most of what was allocated).
double PeakMiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// A list of count files as the list worker leaves it: each with a thumbnail. Only the
// first file exists (it is shown once it arrives); the others are names.
std::unique_ptr<TQdFileList> MakeList(const String& folder, int count) {
  auto list = std::make_unique<TQdFileList>();
  list->AddItemFromFileName(folder + u"\\shown.txt");
  if (list->Count() != 1) Fail("the first file is missing");
  for (int i = 1; i < count; ++i) {
    auto item = std::make_unique<TQdFileItem>();
    item->FDisplayName = u"photo" + IntToStr(i) + u".jpg";
    item->FFileName = folder + u"\\" + item->FDisplayName;
    item->FExt = u".jpg";
    item->FFileSize = 100000 + i;
    item->FTimeStamp = 45000.5 + i / 10000.0;
    item->FAttribute = FILE_ATTRIBUTE_ARCHIVE;
    item->FFileType = 102;
    list->Add(std::move(item));
  }
  for (int i = 0; i < count; ++i) {
    TPixelBitmap& thumbnail = *list->Items(i)->FThumbnailBmp;
    thumbnail.SetPixelFormat(pf24bit);
    thumbnail.SetSize(kThumbnailSize, kThumbnailSize);
    for (int y = 0; y < kThumbnailSize; ++y) thumbnail.ScanLine(y)[0] = static_cast<uint8_t>(i + y);
  }
  list->FItemIndex = 0;
  list->FSrcDir = folder;
  return list;
}

void CheckArrived(const TQdFileList& list, int count) {
  if (list.Count() != count) Fail("files are missing after the transfer");
  const TPixelBitmap& last = *list.Items(count - 1)->FThumbnailBmp;
  if (last.Width() != kThumbnailSize || last.ScanLine(1)[0] != static_cast<uint8_t>(count - 1 + 1))
    Fail("a thumbnail did not arrive whole");
}

// The raw work: the payload written from the lists and read back into new lists.
double RawOnce(const TQdFileList& list, int count) {
  const auto start = TBenchClock::now();
  TFileListBytes payload = BuildFileListManagerStream(std::vector<TFileListBytes>{list.SaveToBytes()});
  std::vector<std::unique_ptr<TQdFileList>> read;
  for (std::span<const uint8_t> bytes : SplitPeerPayload(payload)) {
    read.push_back(std::make_unique<TQdFileList>());
    read.back()->LoadFromBytes(bytes);
  }
  const double ms = MsSince(start);
  if (read.size() != 1) Fail("the payload lost its list");
  CheckArrived(*read[0], count);
  return ms;
}

TMainForm& NewWindow(const String& exeDir, int left) {
  TMainFormParams params;
  params.CommandLine = std::vector<String>{};
  params.ExeDir = exeDir;
  params.KeyFileName = exeDir + u"keys.ini";
  TMainForm* window = Application().CreateForm<TMainForm>(params);
  window->SetBounds(left, 50, 500, 350);
  // Forms after the application's first are owned by it; a program window is not.
  SetWindowLongPtrW(window->Handle(), GWLP_HWNDPARENT, 0);
  window->Show();
  Application().ProcessMessages();
  return *window;
}

void CloseWindow(TMainForm& window) {
  window.Close();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  window.Free();
  Application().ProcessMessages();
  Application().ResetTerminated();
}

// One merge: a window holding the list in a tab of its own merged into a fresh one.
double MergeOnce(const String& folder, const String& exeDir, int count) {
  TMainForm& target = NewWindow(exeDir, 30);
  TMainForm& source = NewWindow(exeDir, 560);
  TQdFileList& tab = source.GetEmptyTab();
  std::unique_ptr<TQdFileList> made = MakeList(folder, count);
  for (int i = 0; i < made->Count(); ++i) {
    auto item = std::make_unique<TQdFileItem>();
    item->AssignItem(*made->Items(i));
    tab.Add(std::move(item));
  }
  made.reset();
  tab.FItemIndex = 0;
  tab.FSrcDir = folder;

  const auto start = TBenchClock::now();
  target.ActWindowMergeWindowsExecute();
  const double ms = MsSince(start);
  if (!source.StopFlag().load()) Fail("the other window was not told to quit");
  const TQdFileList* arrived = target.CurrentFileList();
  if (!arrived) Fail("no tab arrived");
  CheckArrived(*arrived, count);
  CloseWindow(source);
  CloseWindow(target);
  return ms;
}

// The run's temporary folder: the shown file and a stand-in for the executable's folder
// with the button sheet; settings land there too. Removed with what the run left.
class TScratch {
 public:
  explicit TScratch(const String& base) : FBase(base), FExeDir(base + u"\\exe\\") {
    std::error_code ignored;
    fs::remove_all(PathOf(FBase), ignored);
    fs::create_directories(PathOf(FExeDir) / "Image");
    fs::copy_file(fs::path(KP_SOURCE_DIR) / "resources" / "Image" / "Kola24.png", PathOf(FExeDir) / "Image" / "Kola24.png",
                  fs::copy_options::overwrite_existing);
    std::ofstream(PathOf(FBase) / "shown.txt", std::ios::binary) << "the file shown after the merge\r\n";
    SetSettingsFileName(FExeDir + u"settings.ini");
  }
  ~TScratch() {
    std::error_code ignored;
    fs::remove_all(PathOf(FBase), ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  const String& Base() const { return FBase; }
  const String& ExeDir() const { return FExeDir; }

 private:
  String FBase;
  String FExeDir;
};

// One side in this process: a run after one that warms up, and the peak.
int RunSide(bool merge, int count) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const TScratch scratch(ToString(temp) + u"kp-peermerge-bench-" + IntToStr(static_cast<int>(GetCurrentProcessId())));
  SetMessageBoxAnswerer([](const String&, TMsgDlgType, TMsgDlgButtons, const String&) { return mrOk; });
  std::vector<double> times;
  if (merge) {
    for (int run = 0; run < 2; ++run) times.push_back(MergeOnce(scratch.Base(), scratch.ExeDir(), count));
  } else {
    const std::unique_ptr<TQdFileList> list = MakeList(scratch.Base(), count);
    for (int run = 0; run < 2; ++run) times.push_back(RawOnce(*list, count));
  }
  std::printf("%.3f %.1f\n", times.back(), PeakMiB());
  return 0;
}

// Runs this program for one side and reads its time and peak.
void RunChild(const char* side, int count, double& ms, double& peak) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + std::wstring(side, side + std::strlen(side)) + L" " +
                         std::to_wstring(count);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) Fail("cannot make a pipe");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    Fail("cannot start the measuring process");
  }
  std::string output;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (exitCode != 0 || std::sscanf(output.c_str(), "%lf %lf", &ms, &peak) != 2) Fail("a side of the run failed");
}

int Run(int argc, char** argv) {
  if (argc == 3) return RunSide(std::strcmp(argv[1], "--merge") == 0, std::atoi(argv[2]));
  const int count = argc == 2 ? std::atoi(argv[1]) : 20000;
  if (count < 1) Fail("a list needs at least one file");
  // The sides in turns, each in a process of its own, so that load on the machine weighs
  // on both alike; each round's ratio compares the two of that round.
  constexpr int kRounds = 3;
  std::vector<double> raws, merges, ratios;
  double rawPeak = 0, mergePeak = 0;
  for (int round = 0; round < kRounds; ++round) {
    double rawMs = 0, mergeMs = 0, peak = 0;
    RunChild("--raw", count, rawMs, peak);
    rawPeak = std::max(rawPeak, peak);
    RunChild("--merge", count, mergeMs, peak);
    mergePeak = std::max(mergePeak, peak);
    raws.push_back(rawMs);
    merges.push_back(mergeMs);
    ratios.push_back(mergeMs / rawMs);
    std::printf("round %d: payload written and read %9.1f ms, merged between two windows %9.1f ms: %.2f\n", round + 1,
                rawMs, mergeMs, mergeMs / rawMs);
  }
  std::printf("%d files with %dx%d thumbnails: payload written and read   median %9.1f ms, peak %7.1f MiB\n", count,
              kThumbnailSize, kThumbnailSize, Median(raws), rawPeak);
  std::printf("%d files with %dx%d thumbnails: merged between two windows median %9.1f ms, peak %7.1f MiB\n", count,
              kThumbnailSize, kThumbnailSize, Median(merges), mergePeak);
  std::printf("merge / raw work, median of the rounds: %.2f (peak memory %.2f)\n", Median(ratios), mergePeak / rawPeak);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunBenchMain("kp_peermerge_bench", [&] { return Run(argc, argv); });
}
