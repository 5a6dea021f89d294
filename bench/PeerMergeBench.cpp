// Merging windows: a folder of 20,000 files, each with a 96 x 96 thumbnail, pulled from one
// program window into another, each window a program process of its own (the peer host
// the window tests use): request, the payload in pieces between the processes, the lists
// read, the tab made and its first file shown. Next to it the plain work on the same list
// in one process: the payload written, then read back into a list. Each side starts in
// fresh processes, the two in turns, so that load on the machine weighs on both alike.
// Prints time and peak memory of both; the last line is the median of the rounds' ratios
// of the merge's time to the plain work's.
//
//   kp_peermerge_bench [files]   (another count, for a quick look)
//   kp_peermerge_bench --loads   the time of reading a list of 2,500, 5,000, 10,000 and
//                                20,000 items with thumbnails, each in a fresh process;
//                                the last line: time per item at the most over the least
//   kp_peermerge_bench --raw FOLDER | --load N   (one side; what the forms above start)
#include <windows.h>

#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/formats/FileListStream.h"
#include "app/formats/PeerPayload.h"
#include "app/window/QdFileList.h"
#include "bench/BenchTiming.h"
#include "platform/base/Win32Str.h"
#include "tests/app/window/ChildOutput.h"
#include "tests/app/window/FastFolder.h"
#include "tests/app/window/PeerHost.h"

namespace fs = std::filesystem;

namespace {

constexpr int kThumbnailSize = 96;  // the list panel's default
// A hang guard only: two busy cores took over ten minutes for a slow merge.
constexpr DWORD kMergeTimeout = 3600000;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

String PathText(const fs::path& path) { return ToString(path.wstring().c_str()); }

double PeakMiB(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(process, &counters, sizeof counters);
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// The thumbnail the peer host gives the file at the index ("thumbnails"): 24 bits, pixels
// that tell the file's place from every other's.
void GiveThumbnail(TPixelBitmap& bitmap, int index) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(kThumbnailSize, kThumbnailSize);
  for (int y = 0; y < kThumbnailSize; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < 3 * kThumbnailSize; ++x) row[x] = static_cast<uint8_t>(index * 7 + (index >> 8) * 13 + x + 5 * y);
  }
}

// A folder of count one-byte files named file1.txt, file2.txt, ...
void MakeFiles(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const String creating = FolderForCreating(PathText(folder));
  for (int i = 1; i <= count; ++i) {
    HANDLE file = CreateFileW(W(creating + u"\\file" + IntToStr(i) + u".txt"), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("cannot make the files");
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
  }
}

// The plain work: the folder's list with its thumbnails written as the payload, then the
// payload read back into a new list. Prints its time and this process's peak.
int RunRaw(const String& folder) {
  TQdFileList list;
  list.AddItemsFromDirectory(folder);
  if (list.Count() == 0) Fail("the folder is empty");
  for (int i = 0; i < list.Count(); ++i) GiveThumbnail(*list.Items(i)->FThumbnailBmp, i);

  const auto start = TBenchClock::now();
  const TFileListBytes payload = BuildFileListManagerStream(std::vector<TFileListBytes>{list.SaveToBytes()});
  std::vector<std::unique_ptr<TQdFileList>> read;
  for (std::span<const uint8_t> bytes : SplitPeerPayload(payload)) {
    read.push_back(std::make_unique<TQdFileList>());
    read.back()->LoadFromBytes(bytes);
  }
  const double ms = MsSince(start);
  if (read.size() != 1 || read[0]->Count() != list.Count()) Fail("the payload lost files");
  const TPixelBitmap& last = *read[0]->Items(list.Count() - 1)->FThumbnailBmp;
  if (last.Width() != kThumbnailSize || last.ScanLine(1)[0] != list.Items(list.Count() - 1)->FThumbnailBmp->ScanLine(1)[0])
    Fail("a thumbnail did not arrive whole");
  std::printf("%.3f %.1f\n", ms, PeakMiB(GetCurrentProcess()));
  return 0;
}

// One list of count items with thumbnails read from its bytes in this process, fresh:
// the bytes are made without a list beside them, so the heap holds nothing else.
int RunLoad(int count) {
  TQdFileItemData item;
  item.Ext = u".jpg";
  item.Attribute = FILE_ATTRIBUTE_ARCHIVE;
  item.FileType = 102;
  TPixelBitmap thumbnail;
  GiveThumbnail(thumbnail, 0);
  item.ThumbnailBmp.resize(thumbnail.BmpFileSize());
  TFileListBytes bytes;
  bytes.reserve(kFileListHeaderSize + static_cast<size_t>(count) * (item.ThumbnailBmp.size() + 512));
  TQdFileListHeader header;
  header.ItemIndex = 0;
  WriteFileListHeader(bytes, header);
  for (int i = 0; i < count; ++i) {
    GiveThumbnail(thumbnail, i);
    thumbnail.WriteBmpFile(item.ThumbnailBmp.data());
    item.DisplayName = u"photo" + IntToStr(i) + u".jpg";
    item.FileName = u"C:\\Pictures\\" + item.DisplayName;
    item.FileSize = 100000 + i;
    WriteFileItem(bytes, item);
  }
  item = TQdFileItemData();

  TQdFileList list;
  const auto start = TBenchClock::now();
  list.LoadFromBytes(bytes);
  const double ms = MsSince(start);
  if (list.Count() != count || list.Items(count - 1)->FThumbnailBmp->Width() != kThumbnailSize)
    Fail("the list lost items");
  std::printf("%.3f %.1f\n", ms, PeakMiB(GetCurrentProcess()));
  return 0;
}

// Runs this program with the arguments and reads the time and peak it prints.
void RunChild(const std::wstring& arguments, double& ms, double& peak) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
  std::string output;
  const DWORD exitCode = RunForOutput(command, output, GetStdHandle(STD_ERROR_HANDLE));
  if (exitCode != 0 || std::sscanf(output.c_str(), "%lf %lf", &ms, &peak) != 2) Fail("a measuring process failed");
}

int RunLoads() {
  const int counts[] = {2500, 5000, 10000, 20000};
  std::vector<double> perItem;
  for (int count : counts) {
    double ms = 0, peak = 0;
    RunChild(L"--load " + std::to_wstring(count), ms, peak);
    perItem.push_back(ms / count);
    std::printf("%6d items with %dx%d thumbnails read in a fresh process: %9.1f ms (%.2f us per item), peak %7.1f MiB\n",
                count, kThumbnailSize, kThumbnailSize, ms, 1000.0 * ms / count, peak);
  }
  std::printf("time per item at %d items / at %d items (linear: about 1): %.2f\n", counts[3], counts[0],
              perItem.back() / perItem.front());
  return 0;
}

// One merge: a window holding the folder, each file with a thumbnail, merged into a fresh
// window; both program processes of their own. Gives the time of the merge command and
// the merging process's peak.
double MergeOnce(const fs::path& scratch, const fs::path& folder, int count, int round, double& peak) {
  TPeerHostOptions options;
  options.Dir = scratch / ("a" + std::to_string(round));
  options.Files = {PathText(scratch / "own.txt")};
  TPeerHost a(options);
  options.Dir = scratch / ("b" + std::to_string(round));
  options.Files = {PathText(folder)};
  TPeerHost b(options);
  // Both wait for each other as long as the other lives, however slow.
  a.Call({u"waitms", u"300000"});
  b.Call({u"waitms", u"300000"});
  if (b.Call({u"thumbnails", u"0", IntToStr(kThumbnailSize)}, kMergeTimeout) != IntToStr(count))
    Fail("the other window does not hold the folder");
  const String print = b.Call({u"thumbprint", u"0"}, kMergeTimeout);

  const auto start = TBenchClock::now();
  if (!a.Run(u"ActWindowMergeWindows", kMergeTimeout)) Fail("merging is not enabled");
  const double ms = MsSince(start);
  peak = PeakMiB(a.Process());
  if (!b.WaitForExit(kMergeTimeout)) Fail("the other window did not close");
  const TPeerTabs tabs = a.Tabs();
  int index = -1;
  for (size_t i = 0; i < tabs.Tabs.size(); ++i)
    if (tabs.Tabs[i].Folder == PathText(folder)) index = static_cast<int>(i);
  if (index < 0 || tabs.Tabs[static_cast<size_t>(index)].Count != count) Fail("the folder did not arrive");
  if (a.Call({u"thumbprint", IntToStr(index)}, kMergeTimeout) != print) Fail("a thumbnail did not arrive whole");
  return ms;
}

int RunMerge(int count) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const fs::path scratch = fs::path(temp) / ("kp-peermerge-bench-" + std::to_string(GetCurrentProcessId()));
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  fs::create_directories(scratch);
  std::ofstream(scratch / "own.txt", std::ios::binary) << "the window merging\r\n";
  const fs::path folder = scratch / "many";
  MakeFiles(folder, count);

  constexpr int kRounds = 3;
  std::vector<double> raws, merges, ratios;
  double rawPeak = 0, mergePeak = 0;
  for (int round = 0; round < kRounds; ++round) {
    double rawMs = 0, mergeMs = 0, peak = 0;
    RunChild(L"--raw \"" + folder.wstring() + L"\"", rawMs, peak);
    rawPeak = std::max(rawPeak, peak);
    mergeMs = MergeOnce(scratch, folder, count, round, peak);
    mergePeak = std::max(mergePeak, peak);
    raws.push_back(rawMs);
    merges.push_back(mergeMs);
    ratios.push_back(mergeMs / rawMs);
    std::printf("round %d: payload written and read %9.1f ms, merged between two program processes %9.1f ms: %.2f\n",
                round + 1, rawMs, mergeMs, mergeMs / rawMs);
    std::fflush(stdout);
  }
  fs::remove_all(scratch, ignored);
  std::printf("%d files with %dx%d thumbnails: payload written and read in one process  median %9.1f ms, peak %7.1f MiB\n",
              count, kThumbnailSize, kThumbnailSize, Median(raws), rawPeak);
  std::printf("%d files with %dx%d thumbnails: merged between two program processes median %9.1f ms, peak %7.1f MiB "
              "(the merging one)\n",
              count, kThumbnailSize, kThumbnailSize, Median(merges), mergePeak);
  std::printf("merge / plain work, median of the rounds: %.2f (peak memory %.2f)\n", Median(ratios),
              mergePeak / rawPeak);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--raw") == 0) {
    int wargc = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    const String folder = wargc == 3 ? ToString(wargv[2]) : String();
    LocalFree(wargv);
    return RunRaw(folder);
  }
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return RunLoad(std::atoi(argv[2]));
  if (argc == 2 && std::strcmp(argv[1], "--loads") == 0) return RunLoads();
  const int count = argc == 2 ? std::atoi(argv[1]) : 20000;
  if (count < 1) Fail("a list needs at least one file");
  return RunMerge(count);
}

}  // namespace

int main(int argc, char** argv) {
  return RunBenchMain("kp_peermerge_bench", [&] { return Run(argc, argv); });
}
