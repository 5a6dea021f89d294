// The hex view on large files:
// 1. time from LoadFromFile to the first painted screen, for a 1 MiB file and for a
//    64 GiB sparse file (the view reads only the rows on screen, so the two should match);
// 2. a forward search for an absent pattern over a 1 GiB file next to a plain sequential
//    read of the same file in the same run.
// The files are made under the temp folder; the 1 GiB one (pseudo-random bytes, not sparse)
// is kept for the next run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "QdUnits/views/QdBinaryView.h"
#include "bench/BenchTiming.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/base/Win32Str.h"

namespace {

constexpr int64_t kMiB = int64_t(1) << 20;
constexpr int64_t kGiB = int64_t(1) << 30;
constexpr int kLoadRounds = 101;

struct THandleCloser {
  void operator()(void* h) const { CloseHandle(h); }
};
using THandle = std::unique_ptr<void, THandleCloser>;

THandle Open(const String& path, DWORD access, DWORD disposition) {
  HANDLE h = CreateFileW(W(path), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return THandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

String TempFile(const char16_t* name) {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return ToString(buf, n) + name;
}

int64_t FileSize(const String& path) {
  THandle h = Open(path, GENERIC_READ, OPEN_EXISTING);
  LARGE_INTEGER size{};
  return h && GetFileSizeEx(h.get(), &size) ? size.QuadPart : -1;
}

// Pseudo-random bytes, written in 1 MiB blocks; ASize a multiple of 1 MiB.
bool WriteRandomFile(const String& path, int64_t size) {
  THandle h = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!h) return false;
  std::vector<uint64_t> block(kMiB / sizeof(uint64_t));
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int64_t done = 0; done < size; done += kMiB) {
    for (uint64_t& v : block) {  // xorshift64
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      v = x;
    }
    DWORD written = 0;
    if (!WriteFile(h.get(), block.data(), DWORD(kMiB), &written, nullptr) || written != kMiB) return false;
  }
  return true;
}

bool WriteSparseFile(const String& path, int64_t size) {
  THandle h = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
  LARGE_INTEGER to;
  to.QuadPart = size;
  return h && SetFilePointerEx(h.get(), to, nullptr, FILE_BEGIN) && SetEndOfFile(h.get());
}

// Milliseconds from LoadFromFile to the end of the first paint.
double LoadToFirstPaint(TQdBinaryView& view, const String& path) {
  view.Clear();
  Application().ProcessMessages();
  const double start = Now();
  view.LoadFromFile(path);
  view.Repaint();
  return (Now() - start) * 1000;
}

// Seconds for one plain sequential read of the whole file in blocks.
double RawRead(const String& path, DWORD blockSize, uint64_t& checksum) {
  THandle h = Open(path, GENERIC_READ, OPEN_EXISTING);
  std::vector<uint8_t> block(blockSize);
  double start = Now();
  DWORD got = 0;
  while (h && ReadFile(h.get(), block.data(), blockSize, &got, nullptr) && got > 0) checksum += block[got - 1];
  return Now() - start;
}

}  // namespace

int main() {
  Application().OnException = [](std::exception_ptr error) {
    std::printf("error: %s\n", ToUtf8(TApplication::ExceptionMessage(error)).c_str());
  };
  TForm* form = Application().CreateForm<TForm>();
  form->SetBounds(50, 50, 800, 600);
  form->Show();
  auto* view = CreateComponent<TQdBinaryView>(form);
  view->SetParent(form);
  view->SetAlign(alClient);
  Application().ProcessMessages();

  // 1. First screen
  const String small = TempFile(u"kp_hexview_bench_1MiB.bin");
  const String sparse = TempFile(u"kp_hexview_bench_64GiB.bin");
  if (!WriteRandomFile(small, kMiB) || !WriteSparseFile(sparse, 64 * kGiB)) {
    std::printf("cannot write the files\n");
    return 1;
  }
  // Taken in turns, so that both files see the same disturbances.
  std::vector<double> smallMs, sparseMs;
  for (int round = 0; round < kLoadRounds; ++round) {
    smallMs.push_back(LoadToFirstPaint(*view, small));
    sparseMs.push_back(LoadToFirstPaint(*view, sparse));
  }
  std::printf("load to first paint, median of %d: 1 MiB %.3f ms, 64 GiB %.3f ms, ratio %.2f\n", kLoadRounds,
              Median(smallMs), Median(sparseMs), Median(sparseMs) / Median(smallMs));
  view->Clear();
  DeleteFileW(W(small));
  DeleteFileW(W(sparse));

  // 2. Search
  const String big = TempFile(u"kp_hexview_bench_1GiB.bin");
  if (FileSize(big) != kGiB) {
    std::printf("writing %s ...\n", ToUtf8(big).c_str());
    if (!WriteRandomFile(big, kGiB)) {
      std::printf("cannot write the file\n");
      return 1;
    }
  }
  uint64_t checksum = 0;
  RawRead(big, 1 << 20, checksum);  // warms the system's file cache
  view->LoadFromFile(big);
  const String pattern = u"4B 50 00 48 45 58 FF 01";  // absent from the file
  // Each round reads, then searches: the two meet the same load, and each round's ratio
  // compares them (the better of the two block sizes is the read).
  std::vector<double> ratios;
  for (int round = 0; round < 7; ++round) {
    const double raw16 = RawRead(big, 16384, checksum);
    const double raw1M = RawRead(big, 1 << 20, checksum);
    const double start = Now();
    const int64_t found = view->SearchFor(pattern, true, {1, 1}, true);
    const double search = Now() - start;
    if (found != -1) {
      std::printf("the pattern was found at %lld\n", static_cast<long long>(found));
      return 1;
    }
    const double raw = std::min(raw16, raw1M);
    ratios.push_back(raw / search);
    std::printf("round %d: read 16 KiB blocks %7.1f MB/s, 1 MiB blocks %7.1f MB/s, search %7.1f MB/s: search/read %.2f\n",
                round + 1, kGiB / 1e6 / raw16, kGiB / 1e6 / raw1M, kGiB / 1e6 / search, raw / search);
  }
  std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum % 1000));
  std::printf("search/read, median of the rounds %.2f (goal >= 0.5)\n", Median(ratios));
  view->Clear();
  form->Free();
  return 0;
}
