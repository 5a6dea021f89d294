// The list panel's worker making the thumbnails of a folder of pictures (mixed JPEG, PNG
// and GIF, 640 x 480 to 4000 x 3000) in thumbnail mode, decoding each itself (no shell
// thumbnail factory), next to libvips's `vipsthumbnail -s 92x92` on one thread
// (VIPS_CONCURRENCY=1, the worker's one thread), run as one process over the same
// pictures; without vipsthumbnail, ImageMagick's `convert -thumbnail 92x92` once per
// picture. Then per kind (JPEG, PNG, GIF) and size: the thumbnailer alone on each group
// of pictures next to one vipsthumbnail process over the same group, its start (timed on
// a small picture) taken off, each the least of three turns. Meanwhile the worker runs,
// another thread posts a message to the window's thread again and again and times its
// round trip. The pictures (27 kinds made by convert, the rest copies of them) are made
// once into a folder beside this program and reused by later runs.
//
//   kp_thumbnail_bench [pictures] [tool]   (defaults: 1000, vipsthumbnail, else convert)
//
// Set-up: `apt-get install libvips-tools` (vipsthumbnail) and `imagemagick` (convert,
// which also makes the pictures). Pin the run to have both sides on the same cores:
// `taskset -c 2-5 scripts/wine-run.sh build/mingw/bench/kp_thumbnail_bench.exe`.
//
// Under Wine, the tools are Unix programs: they are started by their Unix paths through
// Wine's own spawn routine, which waits for them (CreateProcessW starts a Unix program
// too, but hands back no process to wait for).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "app/common/KPLib.h"
#include "app/settings/Ini.h"
#include "app/settings/IniStore.h"
#include "app/window/Main.h"
#include "app/window/QdFileList.h"
#include "bench/BenchTiming.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace fs = std::filesystem;

namespace {

// A worker that has not finished by then is taken as stuck.
constexpr double kGiveUpMs = 1800000;
constexpr UINT kProbeMessage = WM_APP + 0x316;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

String TextOf(const fs::path& path) { return ToString(path.wstring().c_str()); }

// Under Wine: the Unix spelling of a Windows path. Elsewhere (or unknown): empty.
std::string UnixName(const fs::path& path) {
  using TUnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<TUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = unixName ? unixName(path.wstring().c_str()) : nullptr;
  if (!name) return {};
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Wine's spawn of a Unix program, waiting for it; null outside Wine.
using TUnixSpawn = long(CDECL*)(char* const* argv, int wait);
TUnixSpawn UnixSpawn() {
  static const auto spawn = reinterpret_cast<TUnixSpawn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
  return spawn;
}

// Runs the tool to its end; true when it succeeded. Under Wine the arguments are Unix
// text (paths in their Unix spelling), elsewhere a Windows command line is made of them.
bool RunTool(const std::vector<std::string>& args) {
  if (TUnixSpawn spawn = UnixSpawn()) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    return spawn(argv.data(), 1) == 0;
  }
  std::wstring line;
  for (const std::string& a : args) {
    if (!line.empty()) line += L' ';
    line += L'"' + std::wstring(a.begin(), a.end()) + L'"';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code == 0;
}

// A path as the tool takes it.
std::string ToolPath(const fs::path& path) {
  if (UnixSpawn()) {
    std::string name = UnixName(path);
    if (name.empty()) Fail("no Unix name for " + path.string());
    return name;
  }
  return path.string();
}

// libvips's thumbnailer where it is installed; empty otherwise.
std::string DefaultVips() {
  if (UnixSpawn()) {
    for (const char* candidate : {"/usr/bin/vipsthumbnail", "/usr/local/bin/vipsthumbnail"}) {
      const std::wstring dos = L"Z:" + std::wstring(candidate, candidate + std::strlen(candidate));
      if (GetFileAttributesW(dos.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
    }
    return {};
  }
  return SearchPathW(nullptr, L"vipsthumbnail.exe", nullptr, 0, nullptr, nullptr) ? "vipsthumbnail.exe" : "";
}

bool IsVips(const std::string& tool) { return tool.find("vipsthumbnail") != std::string::npos; }

// ImageMagick's convert: the real program before the stand-in that execs it.
std::string DefaultConvert() {
  if (UnixSpawn()) {
    for (const char* candidate : {"/usr/bin/convert", "/usr/local/bin/convert"}) {
      const std::wstring dos = L"Z:" + std::wstring(candidate, candidate + std::strlen(candidate));
      if (GetFileAttributesW(dos.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
    }
    return "convert";
  }
  return "convert.exe";
}

// Picture i: the format turns with every picture, the size with every third, so each
// format meets every size.
struct TPictureKind {
  const char* Extension;
  int Width;
  int Height;
};
TPictureKind KindOf(int i) {
  static const char* const kExtensions[] = {"jpg", "png", "gif"};
  static const int kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 960}, {1600, 1200},
                                  {2048, 1536}, {2560, 1920}, {3200, 2400}, {4000, 3000}};
  const auto& size = kSizes[(i / 3) % std::size(kSizes)];
  return {kExtensions[i % 3], size[0], size[1]};
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", value & 0xFFFFFF);
  return text;
}

// Every kind of picture is made once; later pictures of the same kind are copies of it.
constexpr int kKinds = 27;

std::string PictureName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "p%04d.%s", i, KindOf(i).Extension);
  return name;
}

template <class Absent>
fs::path CopyKinds(const fs::path& folder, int count, Absent absent) {
  for (int i = kKinds; i < count; ++i) {
    if (!absent(i)) continue;
    const fs::path part = folder / (PictureName(i) + ".part");
    fs::copy_file(folder / PictureName(i % kKinds), part, fs::copy_options::overwrite_existing);
    fs::rename(part, folder / PictureName(i));
  }
  return folder;
}

// The folder of pictures beside this program, made by convert where pictures are missing
// (several at a time: making them is not what is measured).
fs::path PictureFolder(int count, const std::string& convert) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  const fs::path folder = fs::path(exe).parent_path() / ("thumbnail-bench-pictures-" + std::to_string(count));
  fs::create_directories(folder);
  // What a run stopped halfway left.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".part") != std::string::npos) fs::remove(entry.path());
  auto absent = [&folder](int i) {
    std::error_code error;
    return fs::file_size(folder / PictureName(i), error) == 0 || error;
  };
  std::vector<int> missing;
  for (int i = 0; i < std::min(count, kKinds); ++i)
    if (absent(i)) missing.push_back(i);
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  auto make = [&] {
    for (size_t at; (at = next++) < missing.size();) {
      const int i = missing[at];
      const TPictureKind kind = KindOf(i);
      const std::string name = PictureName(i);
      const fs::path target = folder / name;
      const fs::path part = folder / (name + ".part." + kind.Extension);
      const unsigned seed = static_cast<unsigned>(i) * 2654435761u;
      const int w = kind.Width, h = kind.Height;
      const std::string ellipse = "ellipse " + std::to_string(w / 2) + "," + std::to_string(h / 2) + " " +
                                  std::to_string(w / 3) + "," + std::to_string(h / 4) + " 0,360";
      const std::string box = "rectangle " + std::to_string(w / 8) + "," + std::to_string(h / 8) + " " +
                              std::to_string(w / 3) + "," + std::to_string(h / 2);
      std::vector<std::string> args = {convert,
                                       "-size",
                                       std::to_string(w) + "x" + std::to_string(h),
                                       "gradient:" + Hex(seed) + "-" + Hex(seed >> 8),
                                       "-fill",
                                       Hex(seed >> 4),
                                       "-draw",
                                       ellipse,
                                       "-fill",
                                       Hex(~seed),
                                       "-draw",
                                       box,
                                       "-quality",
                                       "85",
                                       ToolPath(part)};
      std::error_code ignored;
      if (RunTool(args))
        fs::rename(part, target, ignored);
      else
        ++failed;
      fs::remove(part, ignored);
    }
  };
  if (missing.empty()) return CopyKinds(folder, count, absent);
  std::printf("making %zu pictures in %s ...\n", missing.size(), folder.string().c_str());
  std::fflush(stdout);
  std::vector<std::thread> makers;
  const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < threads; ++t) makers.emplace_back(make);
  for (std::thread& t : makers) t.join();
  if (failed) Fail(std::to_string(failed.load()) + " pictures could not be made with " + convert);
  return CopyKinds(folder, count, absent);
}

// The folder's files read once, so that neither side pays for the disk alone.
void ReadAll(const fs::path& folder) {
  std::vector<char> buffer(1 << 20);
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
  }
}

std::vector<fs::path> Pictures(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A shell without a thumbnail factory: every picture is decoded by our own classes.
class TNoFactoryShell : public IQdThumbnailShell {
 public:
  bool HasThumbnailFactory() const override { return false; }
  HRESULT GetImage(const String&, SIZE, HBITMAP& ABitmap) override {
    ABitmap = nullptr;
    return E_NOTIMPL;
  }
};

// Answers a probe on the window's thread.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbeMessage) {
    SetEvent(reinterpret_cast<HANDLE>(lParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Posts a message to the window's thread every few milliseconds and times how long it
// takes to be handled, until stopped.
class TLatencyProbe {
 public:
  explicit TLatencyProbe(HWND target) : FTarget(target), FAnswered(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    FThread = std::thread([this] {
      struct TDone {
        std::atomic<bool>& Flag;
        ~TDone() { Flag = true; }
      } done{FDone};
      while (!FStop) {
        const auto start = TBenchClock::now();
        if (!PostMessageW(FTarget, kProbeMessage, 0, reinterpret_cast<LPARAM>(FAnswered))) break;
        if (WaitForSingleObject(FAnswered, 60000) != WAIT_OBJECT_0) break;
        const double ms = MsSince(start);
        {
          std::lock_guard<std::mutex> lock(FLock);
          FTimes.push_back(ms);
        }
        Sleep(5);
      }
    });
  }
  ~TLatencyProbe() {
    Stop();
    CloseHandle(FAnswered);
  }
  TLatencyProbe(const TLatencyProbe&) = delete;
  TLatencyProbe& operator=(const TLatencyProbe&) = delete;

  // The window's thread must keep handling messages until this returns.
  void Stop() {
    FStop = true;
    if (!FThread.joinable()) return;
    while (!FDone) {
      MSG msg;
      while (PeekMessageW(&msg, FTarget, kProbeMessage, kProbeMessage, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_POSTMESSAGE);
    }
    FThread.join();
  }
  std::vector<double> Times() {
    std::lock_guard<std::mutex> lock(FLock);
    return FTimes;
  }

 private:
  HWND FTarget;
  HANDLE FAnswered;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FDone{false};
  std::mutex FLock;
  std::vector<double> FTimes;
  std::thread FThread;
};

// A stand-in executable folder with the button sheet and the run's settings file;
// removed with what the run left.
class TScratch {
 public:
  explicit TScratch(const fs::path& base) : FBase(base) {
    std::error_code ignored;
    fs::remove_all(FBase, ignored);
    fs::create_directories(FBase / "exe" / "Image");
    fs::create_directories(FBase / "convert");
    fs::copy_file(fs::path(KP_SOURCE_DIR) / "resources" / "Image" / "Kola24.png", FBase / "exe" / "Image" / "Kola24.png",
                  fs::copy_options::overwrite_existing);
    SetSettingsFileName(TextOf(FBase / "exe" / "settings.ini"));
  }
  ~TScratch() {
    if (!FKeyFileWasThere) DeleteFileW(W(KeyFileName()));
    std::error_code ignored;
    fs::remove_all(FBase, ignored);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  String ExeDir() const { return TextOf(FBase / "exe") + u"\\"; }
  fs::path ConvertOutput() const { return FBase / "convert"; }

 private:
  fs::path FBase;
  bool FKeyFileWasThere = GetFileAttributesW(W(KeyFileName())) != INVALID_FILE_ATTRIBUTES;
};

// The machine's load averages, where Wine shows them.
std::string LoadAverage() {
  std::ifstream in("Z:\\proc\\loadavg");
  std::string line;
  std::getline(in, line);
  return line.empty() ? "unknown" : line;
}

struct TOurRun {
  double Ms = 0;
  std::vector<double> Latencies;
};

// The folder opened with the panel hidden, then the panel shown in thumbnail mode: from
// there until the worker has done every row.
TOurRun ThumbnailsThroughTheWorker(const fs::path& folder, int count, const String& exeDir) {
  TMainFormParams params;
  params.CommandLine = std::vector<String>{};
  params.ExeDir = exeDir;
  params.ThumbnailShell = [] { return std::make_unique<TNoFactoryShell>(); };
  TMainForm* window = Application().CreateForm<TMainForm>(params);
  window->SetBounds(50, 50, 900, 700);
  window->Show();
  Application().ProcessMessages();
  if (window->ListPanel->Visible()) window->Action(u"ActButtonCloseListPanel").Execute();
  window->Action(u"ActViewSubShowListByThumbnail").Execute();
  window->OpenFiles({TextOf(folder)});
  Application().ProcessMessages();
  const TQdFileList* list = window->CurrentFileList();
  if (!list || list->Count() != count) Fail("the window does not list the folder's pictures");
  if (window->IsListWorkerRunning()) Fail("the worker runs while the panel is hidden");

  int rowsDone = 0;
  window->OnListRowDone = [&rowsDone](int) { ++rowsDone; };
  WNDCLASSW probeClass{};
  probeClass.lpfnWndProc = ProbeProc;
  probeClass.hInstance = GetModuleHandleW(nullptr);
  probeClass.lpszClassName = L"KpThumbnailBenchProbe";
  RegisterClassW(&probeClass);
  HWND probeWindow = CreateWindowW(probeClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   probeClass.hInstance, nullptr);

  TOurRun run;
  const auto start = TBenchClock::now();
  window->Action(u"ActViewToggleShowListPanel").Execute();
  {
    TLatencyProbe probe(probeWindow);
    MSG msg;
    while (window->IsListWorkerRunning()) {
      if (Application().ProcessMessage(msg)) continue;
      if (MsSince(start) > kGiveUpMs) Fail("the worker never finished");
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    run.Ms = MsSince(start);
    probe.Stop();
    run.Latencies = probe.Times();
  }
  DestroyWindow(probeWindow);
  Application().ProcessMessages();
  window->OnListRowDone = nullptr;
  if (rowsDone != count) Fail("the worker did " + std::to_string(rowsDone) + " of " + std::to_string(count) + " rows");
  // Every row holds a picture: the middle of its square is not the background.
  const TQdThumbnailer& thumbnailer = window->Thumbnailer();
  for (int i = 0; i < list->Count(); ++i) {
    TQdFileItem& item = *list->Items(i);
    const int mid = thumbnailer.Size() / 2;
    if (item.FThumbnailBmp->Width() != thumbnailer.Size() ||
        item.FThumbnailBmp->Pixel(mid, mid) == static_cast<COLORREF>(thumbnailer.BackgroundColor))
      Fail("row " + std::to_string(i) + " shows no picture");
  }

  window->Close();
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  window->Free();
  Application().ProcessMessages();
  return run;
}

// The tool's thumbnails of the pictures: one vipsthumbnail on one thread over all of
// them, or one convert each.
double ThumbnailsByTool(const std::vector<fs::path>& pictures, const fs::path& output, const std::string& tool) {
  std::error_code ignored;
  fs::remove_all(output, ignored);
  fs::create_directories(output);
  const auto start = TBenchClock::now();
  if (IsVips(tool)) {
    std::vector<std::string> args;
    if (UnixSpawn()) {
      args = {"/usr/bin/env", "VIPS_CONCURRENCY=1"};
    } else {
      SetEnvironmentVariableW(L"VIPS_CONCURRENCY", L"1");
    }
    args.insert(args.end(), {tool, "-s", "92x92", "-o", ToolPath(output) + "/%s.png"});
    for (const fs::path& picture : pictures) args.push_back(ToolPath(picture));
    if (!RunTool(args)) Fail(tool + " failed");
  } else {
    for (size_t i = 0; i < pictures.size(); ++i) {
      const fs::path target = output / ("t" + std::to_string(i) + ".png");
      if (!RunTool({tool, ToolPath(pictures[i]), "-thumbnail", "92x92", ToolPath(target)}))
        Fail(tool + " failed on " + pictures[i].string());
    }
  }
  const double ms = MsSince(start);
  size_t made = 0;
  for (const auto& entry : fs::directory_iterator(output)) made += entry.file_size() > 0;
  if (made != pictures.size()) Fail(tool + " wrote " + std::to_string(made) + " of " + std::to_string(pictures.size()));
  return ms;
}

// The thumbnailer alone, as the worker uses it (a 96-pixel cell with its frame, no shell
// factory), loading and drawing each picture.
double ThumbnailsByThumbnailer(const std::vector<fs::path>& pictures) {
  TQdThumbnailer thumbnailer(std::make_unique<TNoFactoryShell>());
  TBitmap cell(thumbnailer.Size(), thumbnailer.Size(), pf24bit);
  const auto start = TBenchClock::now();
  for (const fs::path& picture : pictures) {
    thumbnailer.LoadThumbnail(TextOf(picture));
    if (thumbnailer.IsFailed) Fail("no thumbnail of " + picture.string());
    thumbnailer.DrawThumbnail(cell.Canvas());
  }
  return MsSince(start);
}

struct TKindRatios {
  double Worst[3] = {0, 0, 0};  // JPEG, PNG, GIF: the highest ratio over the sizes
};

// Per kind and size: the thumbnailer next to one tool process over the same pictures,
// the tool's start taken off. Sides take turns, so that a busy machine weighs on both.
constexpr int kRounds = 3;
TKindRatios ByKindAndSize(const std::vector<fs::path>& pictures, const fs::path& output, const std::string& tool) {
  // The tool's start (process and library, no picture): the least of a few runs.
  double startMs = 0;
  if (IsVips(tool)) {
    startMs = 1e9;
    for (int i = 0; i < 5; ++i) {
      const auto start = TBenchClock::now();
      if (!RunTool({tool, "--vips-version"})) Fail(tool + " does not start");
      startMs = std::min(startMs, MsSince(start));
    }
  }
  std::printf("%s start %.1f ms (taken off each of its runs)\n", tool.c_str(), startMs);
  std::printf("kind  size        pictures   ours ms each  %s ms each  ratio\n", IsVips(tool) ? "vips" : "tool");
  TKindRatios ratios;
  static const char* const kNames[] = {"JPEG", "PNG", "GIF"};
  for (int kind = 0; kind < 3; ++kind) {
    for (int size = 0; size < 9; ++size) {
      std::vector<fs::path> group;
      for (size_t i = 0; i < pictures.size(); ++i)
        if (static_cast<int>(i % 3) == kind && static_cast<int>((i / 3) % 9) == size) group.push_back(pictures[i]);
      if (group.empty()) continue;
      const TPictureKind k = KindOf(3 * size + kind);
      // The least of a few turns of each side: a small group takes the tool little longer
      // than its start, whose ups and downs would decide the ratio otherwise.
      double ours = 1e300, theirs = 1e300;
      for (int round = 0; round < kRounds; ++round) {
        ours = std::min(ours, ThumbnailsByThumbnailer(group));
        theirs = std::min(theirs, ThumbnailsByTool(group, output, tool));
      }
      if (IsVips(tool)) theirs = std::max(theirs - startMs, 1e-3);
      const double ratio = ours / theirs;
      ratios.Worst[kind] = std::max(ratios.Worst[kind], ratio);
      std::printf("%-4s  %4d x %-4d  %8zu   %12.2f  %12.2f  %5.2f\n", kNames[kind], k.Width, k.Height, group.size(),
                  ours / group.size(), theirs / group.size(), ratio);
      std::fflush(stdout);
    }
  }
  return ratios;
}

int Run(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (count < 1) Fail("a folder needs at least one picture");
  const std::string convert = DefaultConvert();
  const std::string vips = DefaultVips();
  const std::string tool = argc > 2 ? argv[2] : !vips.empty() ? vips : convert;

  std::printf("load average at start: %s\n", LoadAverage().c_str());
  const fs::path folder = PictureFolder(count, convert);
  const std::vector<fs::path> pictures = Pictures(folder);
  if (static_cast<int>(pictures.size()) != count) Fail("the picture folder holds other files");
  ReadAll(folder);

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const TScratch scratch(fs::path(temp) / ("kp-thumbnail-bench-" + std::to_string(GetCurrentProcessId())));
  // A picture the worker cannot make would open a box; none may wait.
  int boxes = 0;
  SetMessageBoxAnswerer([&boxes](const String&, TMsgDlgType, TMsgDlgButtons, const String&) {
    ++boxes;
    return mrOk;
  });

  // Side by side, so that a busy machine weighs on both alike.
  const TOurRun ours = ThumbnailsThroughTheWorker(folder, count, scratch.ExeDir());
  if (boxes) Fail(std::to_string(boxes) + " pictures could not be made by the worker");
  const double theirs = ThumbnailsByTool(pictures, scratch.ConvertOutput(), tool);

  std::printf("%d pictures: the list panel's worker (thumbnail mode, own decoders) %10.1f ms (%.2f ms each)\n", count,
              ours.Ms, ours.Ms / count);
  std::printf("%d pictures: %s %s %10.1f ms (%.2f ms each)\n", count, tool.c_str(),
              IsVips(tool) ? "-s 92x92, one process, one thread" : "-thumbnail 92x92, once per picture", theirs,
              theirs / count);
  if (ours.Latencies.empty()) Fail("no probe came back");
  std::vector<double> latencies = ours.Latencies;
  std::sort(latencies.begin(), latencies.end());
  std::printf("message round trip while the worker runs: median %.2f ms, worst %.2f ms over %zu posts\n",
              latencies[latencies.size() / 2], latencies.back(), latencies.size());
  std::printf("worker / %s: %.2f\n", IsVips(tool) ? "vipsthumbnail" : "convert", ours.Ms / theirs);

  const TKindRatios ratios = ByKindAndSize(pictures, scratch.ConvertOutput(), tool);
  std::printf("load average at end: %s\n", LoadAverage().c_str());
  std::printf("thumbnailer / %s, worst size of each kind: JPEG %.2f, PNG %.2f, GIF %.2f (goal <= 1)\n",
              IsVips(tool) ? "vipsthumbnail" : "convert", ratios.Worst[0], ratios.Worst[1], ratios.Worst[2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunBenchMain("kp_thumbnail_bench", [&] { return Run(argc, argv); });
}
