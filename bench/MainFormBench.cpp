// Start of the main window up to its first view of a 1 MiB text painted on screen, next
// to the text view alone loading the same file through the cached stream and being
// painted on screen once. Both are timed over several runs (median); the last line is
// the window's time divided by the view's, the cost of everything else the window does
// on the way.
//
//   kp_mainform_bench
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

#include "QdUnits/views/QdCachedFileStream.h"
#include "QdUnits/views/QdTextView.h"
#include "app/window/Main.h"
#include "bench/BenchTiming.h"
#include "platform/base/FileMode.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileSize = size_t{1} << 20;
constexpr int kRuns = 9;

void MakeText(const fs::path& path) {
  const std::string line = "The quick brown fox jumps over the lazy dog, 0123456789 times.\r\n";
  std::string text;
  while (text.size() + line.size() <= kFileSize) text += line;
  text.append(kFileSize - text.size(), 'x');
  std::ofstream(path, std::ios::binary) << text;
}

// Handles messages until the control shows on screen and neither it nor its window has
// anything left to paint, then waits for GDI to finish drawing.
void WaitUntilPainted(TWinControl& control) {
  HWND handle = control.Handle();
  HWND top = GetAncestor(handle, GA_ROOT);
  const auto start = TBenchClock::now();
  for (;;) {
    if (MsSince(start) > 60000) {
      std::fprintf(stderr, "the view never showed\n");
      std::exit(1);
    }
    Application().ProcessMessages();
    if (IsWindowVisible(handle) && !GetUpdateRect(handle, nullptr, FALSE) && !GetUpdateRect(top, nullptr, FALSE) &&
        !(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT))
      break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  GdiFlush();
}

}  // namespace

int main() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const fs::path dir = fs::path(temp) / ("kp-mainform-bench-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(dir);
  const fs::path file = dir / "text.txt";
  MakeText(file);
  const String name(reinterpret_cast<const char16_t*>(file.wstring().c_str()));
  // The window answers every box itself; none is expected, but none may wait either.
  SetMessageBoxAnswerer([](const String&, TMsgDlgType, TMsgDlgButtons, const String&) { return mrOk; });

  // The view alone, on a form of the size the window gives it.
  TForm* form = CreateComponent<TForm>(&Application());
  form->SetBounds(50, 50, 700, 450);
  auto* view = CreateComponent<TQdTextView>(form);
  view->SetAlign(alClient);
  view->SetParent(form);
  form->Show();
  Application().ProcessMessages();
  const TTimes viewTimes = Measure(kRuns, [&] {
    TQdCachedFileStream stream(name, fmOpenRead | fmShareDenyNone, 16384);
    view->LoadFromStream(stream);
    WaitUntilPainted(*view);
  });
  form->Free();
  Application().ProcessMessages();

  // The whole window: made, shown with the file on its command line, its view painted.
  // Its folder is a stand-in with the button sheet, so start-up takes its normal road.
  fs::create_directories(dir / "exe" / "Image");
  fs::copy_file(fs::path(KP_SOURCE_DIR) / "resources" / "Image" / "Kola24.png", dir / "exe" / "Image" / "Kola24.png",
                fs::copy_options::overwrite_existing);
  const String exeDir(reinterpret_cast<const char16_t*>((dir / "exe").wstring().c_str()));
  std::vector<double> times;
  for (int run = 0; run <= kRuns; ++run) {
    TMainFormParams params;
    params.CommandLine = std::vector<String>{name};
    params.ExeDir = exeDir + u"\\";
    const auto start = TBenchClock::now();
    TMainForm* window = Application().CreateForm<TMainForm>(params);
    window->SetBounds(50, 50, 700, 450);
    window->Show();
    WaitUntilPainted(*window->TextView201);
    if (run > 0) times.push_back(MsSince(start));  // the first run warms up
    // Closing is not part of a start; what it asks of the message loop is undone.
    window->Close();
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    window->Free();
    Application().ProcessMessages();
  }
  std::sort(times.begin(), times.end());
  const TTimes windowTimes{times[times.size() / 2], times.back()};

  std::error_code ignored;
  fs::remove_all(dir, ignored);
  std::printf("text view: load, painted on screen median %8.2f ms, slowest %8.2f ms\n", viewTimes.Median,
              viewTimes.Max);
  std::printf("main window: start to view on screen median %8.2f ms, slowest %8.2f ms \n",
              windowTimes.Median, windowTimes.Max);
  std::printf("window start / view load: %.2f\n", windowTimes.Median / viewTimes.Median);
  return 0;
}
