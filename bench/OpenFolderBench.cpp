// A folder dropped on the main window, from the WM_DROPFILES posted to it up to its first
// file painted in the view, next to a plain FindFirstFileW/FindNextFileW listing of the
// same folder in the same run. Folders of 10,000 and 100,000 small text files are made
// in the temporary folder and removed afterwards. Each size prints both medians; the
// last line is the worst ratio of drop to listing.
//
//   kp_openfolder_bench [files...]   (other folder sizes, for a quick look)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QdUnits/views/QdTextView.h"
#include "app/common/KPLib.h"
#include "app/settings/Ini.h"
#include "app/settings/IniStore.h"
#include "app/window/Main.h"
#include "app/window/QdFileList.h"
#include "bench/BenchTiming.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "tests/app/window/FastFolder.h"

namespace fs = std::filesystem;

namespace {

// A drop that is not painted by then is taken as lost.
constexpr double kGiveUpMs = 300000;

// Ends the run; the folders made so far go on the way out.
[[noreturn]] void Fail(const char* what) { throw std::runtime_error(what); }

// Every plain file of the folder removed, then the folder.
void RemoveFolder(const String& dir) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(W(dir + u"\\*"), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileW(W(dir + u"\\" + ToString(data.cFileName)));
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(W(dir));
}


// A folder of count small text files named without leading zeros ("file9.txt" before
// "file10.txt" in natural order); removed when it goes.
class TFolderOfFiles {
 public:
  TFolderOfFiles(const String& path, int count) : FPath(path) {
    RemoveFolder(FPath);
    if (!CreateDirectoryW(W(FPath), nullptr)) Fail("cannot create the folder");
    const String creating = FolderForCreating(FPath);
    for (int i = 1; i <= count; ++i) {
      const std::string text = "line " + std::to_string(i) + " of a small file\r\n";
      HANDLE file = CreateFileW(W(creating + u"\\file" + IntToStr(i) + u".txt"), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) Fail("cannot create a file");
      DWORD written = 0;
      const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      CloseHandle(file);
      if (!ok) Fail("cannot write a file");
    }
  }
  ~TFolderOfFiles() { RemoveFolder(FPath); }
  TFolderOfFiles(const TFolderOfFiles&) = delete;
  TFolderOfFiles& operator=(const TFolderOfFiles&) = delete;

  const String& Path() const { return FPath; }

 private:
  String FPath;
};

// The raw work: the folder's plain files listed.
int ListFolder(const String& dir) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(W(dir + u"\\*.*"), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int files = 0;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return files;
}

// The view has painted what it shows: visible, and nothing of it left to paint.
bool ViewPainted(TWinControl& view) {
  return view.HandleAllocated() && IsWindowVisible(view.Handle()) && !GetUpdateRect(view.Handle(), nullptr, FALSE);
}

// One drop of the folder on a fresh window: milliseconds from the post to the text view
// painted with the folder's first file.
double DropOnce(const String& folder, int count, const String& exeDir) {
  TMainFormParams params;
  params.CommandLine = std::vector<String>{};
  params.ExeDir = exeDir;
  TMainForm* window = Application().CreateForm<TMainForm>(params);
  window->SetBounds(50, 50, 700, 450);
  window->Show();
  Application().ProcessMessages();
  if (window->TextView201->Visible()) Fail("the text view shows before the drop");

  const auto start = TBenchClock::now();
  PostDropFiles(folder, window->Handle());
  MSG msg;
  for (;;) {
    if (Application().ProcessMessage(msg)) {
      if (ViewPainted(*window->TextView201)) break;
      continue;
    }
    if (ViewPainted(*window->TextView201)) break;
    if (MsSince(start) > kGiveUpMs) Fail("the dropped folder was never painted");
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  const double ms = MsSince(start);

  const TQdFileList* list = window->CurrentFileList();
  if (!list || list->Count() != count || list->FItemIndex != 0 ||
      list->Items(0)->FDisplayName != u"file1.txt")
    Fail("the window does not show the folder's first file");
  // Closing is not part of a drop; what it asks of the message loop is undone.
  window->Close();
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  window->Free();
  Application().ProcessMessages();
  return ms;
}

TTimes MedianAndMax(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

// The run's temporary folder with a stand-in for the executable's folder holding the
// button sheet, so start-up takes its normal road; the settings the windows save land
// there too, so every run starts from the same ones. Removed with what the run left,
// also when it fails.
class TScratch {
 public:
  explicit TScratch(const String& base) : FBase(base), FExeDir(base + u"\\exe\\") {
    // A run that crashed left its folder; process ids come round again.
    std::error_code ignored;
    fs::remove_all(Path(FBase), ignored);
    if (!CreateDirectoryW(W(FBase), nullptr)) Fail("cannot create the temporary folder");
    const fs::path exe = Path(FExeDir);
    fs::create_directories(exe / "Image");
    fs::copy_file(fs::path(KP_SOURCE_DIR) / "resources" / "Image" / "Kola24.png", exe / "Image" / "Kola24.png",
                  fs::copy_options::overwrite_existing);
    SetSettingsFileName(FExeDir + u"settings.ini");
  }
  ~TScratch() {
    // The shortcut keys are saved beside the executable; a file the run made goes again.
    if (!FKeyFileWasThere) DeleteFileW(W(KeyFileName()));
    std::error_code ignored;
    fs::remove_all(Path(FBase), ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  const String& Base() const { return FBase; }
  const String& ExeDir() const { return FExeDir; }

 private:
  static fs::path Path(const String& path) { return fs::path(std::wstring(reinterpret_cast<const wchar_t*>(path.c_str()))); }

  String FBase;
  String FExeDir;
  bool FKeyFileWasThere = GetFileAttributesW(W(KeyFileName())) != INVALID_FILE_ATTRIBUTES;
};

int Run(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000};

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const TScratch scratch(ToString(temp) + u"kp-openfolder-bench-" + IntToStr(static_cast<int>(GetCurrentProcessId())));
  // The window answers every box itself; none is expected, but none may wait either.
  SetMessageBoxAnswerer([](const String&, TMsgDlgType, TMsgDlgButtons, const String&) { return mrOk; });

  double worst = 0;
  for (const int count : sizes) {
    if (count < 1) Fail("a folder needs at least one file");
    const int runs = count >= 50000 ? 5 : 9;
    TFolderOfFiles folder(scratch.Base() + u"\\files" + IntToStr(count), count);

    // Each run lists the folder, makes the window's list of it alone (where a slow drop
    // spends its time; freeing it is not part of a drop) and drops it on a window, side
    // by side so that a busy machine weighs on all three alike. The first run warms up.
    std::vector<double> rawTimes, listTimes, dropTimes;
    for (int run = 0; run <= runs; ++run) {
      auto start = TBenchClock::now();
      const int listed = ListFolder(folder.Path());
      const double raw = MsSince(start);
      if (listed != count) Fail("the listing misses files");

      auto files = std::make_unique<TQdFileList>();
      start = TBenchClock::now();
      files->AddItemsFromDirectory(folder.Path());
      const double list = MsSince(start);
      if (files->Count() != count) Fail("the file list misses files");
      files.reset();

      const double drop = DropOnce(folder.Path(), count, scratch.ExeDir());
      if (run == 0) continue;
      rawTimes.push_back(raw);
      listTimes.push_back(list);
      dropTimes.push_back(drop);
    }
    const TTimes raw = MedianAndMax(rawTimes);
    const TTimes list = MedianAndMax(listTimes);
    const TTimes drop = MedianAndMax(dropTimes);

    const double ratio = drop.Median / raw.Median;
    worst = std::max(worst, ratio);
    std::printf("%6d files: FindFirstFileW/FindNextFileW listing    median %9.2f ms, slowest %9.2f ms\n", count,
                raw.Median, raw.Max);
    std::printf("%6d files: the window's list (AddItemsFromDirectory) median %9.2f ms, slowest %9.2f ms\n", count,
                list.Median, list.Max);
    std::printf("%6d files: drop to first file painted             median %9.2f ms, slowest %9.2f ms  (%.2f x)\n",
                count, drop.Median, drop.Max, ratio);
    std::fflush(stdout);
  }
  std::printf("worst drop to painted / listing: %.2f\n", worst);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunBenchMain("kp_openfolder_bench", [&] { return Run(argc, argv); });
}
