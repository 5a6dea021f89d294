// Loading a 100 MiB text into the text view's model (decoding, splitting into source
// lines, wrapping into display lines), in Shift_JIS and in UTF-8, next to the plain
// decoding of the same bytes by the platform decoder. Prints MB/s and the peak memory of
// the load as a multiple of the file size. Each case runs again pinned to one core (no
// goal: with the worker pool's threads on one core, it shows what the pool costs). The
// last line gives every ratio.
//
//   kp_textload_bench              runs both cases, each in a process of its own
//   kp_textload_bench sjis         one case (also: utf8)
//   kp_textload_bench sjis pinned  one case on one core
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#define popen _popen
#define pclose _pclose
#else
#include <sched.h>
#endif

#include "QdUnits/views/QdTextViewModel.h"

namespace {

constexpr int64_t kFileSize = int64_t{100} << 20;
constexpr int kRounds = 3;

struct TMemoryUse {
  int64_t Current = 0;
  int64_t Peak = 0;
};

TMemoryUse MemoryUse() {
  TMemoryUse use;
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    use.Current = static_cast<int64_t>(counters.WorkingSetSize);
    use.Peak = static_cast<int64_t>(counters.PeakWorkingSetSize);
  }
#else
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) use.Current = std::atoll(line.c_str() + 6) * 1024;
    if (line.rfind("VmHWM:", 0) == 0) use.Peak = std::atoll(line.c_str() + 6) * 1024;
  }
#endif
  return use;
}

// A read-only stream over a file, as the viewer reads files: in blocks, from the start.
class TPlainFileStream : public TStream {
 public:
  explicit TPlainFileStream(const std::filesystem::path& path) : FFile(std::fopen(path.string().c_str(), "rb")) {
    if (!FFile) throw EReadError(u"Cannot open the bench file");
  }
  ~TPlainFileStream() override { std::fclose(FFile); }
  int32_t Read(void* buffer, int32_t count) override {
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), FFile));
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
#ifdef _WIN32
    _fseeki64(FFile, offset, whence);
    return _ftelli64(FFile);
#else
    fseeko(FFile, offset, whence);
    return ftello(FFile);
#endif
  }
  void SetSize(int64_t) override {}

 private:
  std::FILE* FFile;
};

// Japanese prose with some Latin text, brackets, tabs, links and wide Latin letters; lines
// from a few columns to about 200, some empty.
String SampleText(size_t units) {
  static const char16_t* const kFragments[] = {
      u"吾輩は猫である。", u"名前はまだ無い。", u"どこで生れたかとんと見当がつかぬ。",
      u"何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
      u"「それは本当ですか」と彼は尋ねた。", u"（注：この行は括弧を含む）", u"ＡＢＣ全角英数字１２３、",
      u"ｶﾀｶﾅ半角ﾃｷｽﾄ", u"Latin text with some words, numbers 12345 and punctuation. ", u"\t字下げした行",
      u"参照：http://example.com/path?q=1 ", u"連絡先 someone@example.jp まで。", u"『括弧』【見出し】〈山〉",
  };
  std::mt19937 random(12345);
  String text;
  text.reserve(units + 512);
  while (text.size() < units) {
    const int fragments = static_cast<int>(random() % 9);  // 0 gives an empty line
    for (int i = 0; i < fragments; ++i) text += kFragments[random() % std::size(kFragments)];
    text += u"\r\n";
  }
  return text;
}

std::filesystem::path WriteBenchFile(const char* name, TQdCharacterSet charset) {
  const TBytes block = CharacterSetToEncoding(charset)->GetBytes(SampleText(size_t{3} << 20));
  const std::filesystem::path path = std::filesystem::temp_directory_path() / (std::string("kp_textload_") + name + ".txt");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  int64_t written = 0;
  while (written < kFileSize) {
    size_t n = block.size();
    if (written + static_cast<int64_t>(n) > kFileSize) {
      n = static_cast<size_t>(kFileSize - written);
      while (n > 0 && block[n - 1] != '\n') --n;  // end on a whole line
      if (n == 0) break;
    }
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += static_cast<int64_t>(n);
  }
  return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds of one load of the file into a new model.
double LoadSeconds(const std::filesystem::path& path, TQdCharacterSet charset) {
  TPlainFileStream stream(path);
  TQdTextViewModel model;
  model.SetCharacterSet(charset);
  const auto start = std::chrono::steady_clock::now();
  model.LoadFromStream(stream);
  return Seconds(start);
}

// The process onto the first core it may use, before any thread starts: threads made
// later inherit it.
void PinToOneCore() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
    SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1));
#else
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
    return;
  }
#endif
}

int RunCase(const char* name, TQdCharacterSet charset, bool pinned) {
  const std::filesystem::path path = WriteBenchFile(name, charset);
  const double size = static_cast<double>(std::filesystem::file_size(path));
  const double mb = size / (1024.0 * 1024.0);

  // The first load, in a process that has held no text yet, gives the memory figures.
  const TMemoryUse before = MemoryUse();
  double loadSeconds = 0;
  double wrapSeconds = 0;
  int sourceLines = 0;
  int displayLines = 0;
  TMemoryUse loaded;
  {
    TPlainFileStream stream(path);
    TQdTextViewModel model;
    model.SetCharacterSet(charset);
    const auto start = std::chrono::steady_clock::now();
    model.LoadFromStream(stream);
    loadSeconds = Seconds(start);
    loaded = MemoryUse();
    sourceLines = model.Source().LineCount();
    displayLines = model.Layout().LineCount();
    const auto wrapStart = std::chrono::steady_clock::now();
    model.SetColumnCount(79);
    wrapSeconds = Seconds(wrapStart);
  }

  // The platform decoder alone, on the same bytes in memory (into a string reserved once,
  // like the load's), taken in turns with more
  // loads; the best time of each counts, so that a busy machine disturbs both alike.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  double decodeSeconds = 1e9;
  size_t units = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto decodeStart = std::chrono::steady_clock::now();
    // Room for the text made once, as the load makes it: no character set makes more
    // than one unit of a byte.
    String text;
    text.reserve(bytes.size());
    CharacterSetToEncoding(charset)->AppendString(bytes.data(), bytes.size(), text);
    units = text.size();
    decodeSeconds = std::min(decodeSeconds, Seconds(decodeStart));
    if (round + 1 < kRounds) loadSeconds = std::min(loadSeconds, LoadSeconds(path, charset));
  }
  std::filesystem::remove(path);

  std::printf("%s: %.1f MiB, %d source lines, %d display lines (80 columns), %zu UTF-16 units\n", name, mb, sourceLines,
              displayLines, units);
  const double ratio = decodeSeconds / loadSeconds;
  const double peak = static_cast<double>(loaded.Peak - before.Current) / size;
  std::printf("  plain decoding (TEncoding):      %8.1f MB/s (best of %d)\n", mb / decodeSeconds, kRounds);
  std::printf("  load (decode, split, wrap):      %8.1f MB/s (best of %d)\n", mb / loadSeconds, kRounds);
  std::printf("  wrapping again (79 columns):     %8.1f MB/s\n", mb / wrapSeconds);
  std::printf("  memory after load:               %8.2f x file size\n",
              static_cast<double>(loaded.Current - before.Current) / size);
  std::printf("  peak memory of the load:         %8.2f x file size (process peak %.2f x)\n", peak,
              static_cast<double>(loaded.Peak) / size);
  if (pinned) {
    std::printf("%s on one core: load/plain decoding %.2f\n", name, ratio);
    std::fflush(stdout);
    return 0;
  }
  std::printf("%s: load/plain decoding %.2f (goal >= 0.8), peak %.2f x file (goal <= 2)\n", name, ratio, peak);
  std::fflush(stdout);
  return ratio >= 0.8 && peak <= 2 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pinned = argc > 2 && std::strcmp(argv[2], "pinned") == 0;
  if (pinned) PinToOneCore();
  if (argc > 1 && std::strcmp(argv[1], "sjis") == 0) return RunCase("Shift_JIS", qcsSJIS, pinned);
  if (argc > 1 && std::strcmp(argv[1], "utf8") == 0) return RunCase("UTF-8", qcsUTF8, pinned);
  // Each case in a fresh process, so that one's peak does not hide the other's; the last
  // line of each, its ratios, goes into the last line of all.
  int failures = 0;
  std::string summary;
  for (const char* which : {"sjis", "utf8", "sjis pinned", "utf8 pinned"}) {
    const std::string command = std::string("\"") + argv[0] + "\" " + which;
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) {
      ++failures;
      continue;
    }
    std::string last;
    for (char line[512]; std::fgets(line, sizeof line, child);) {
      std::fputs(line, stdout);
      last = line;
    }
    failures += pclose(child) != 0;
    while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
    summary += (summary.empty() ? "" : "; ") + last;
  }
  std::printf("%s\n", summary.c_str());
  return failures;
}
