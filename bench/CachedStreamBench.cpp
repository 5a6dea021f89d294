// Reads a 1 GiB file forward in 16-byte chunks, once through TQdCachedFileStream with a
// 16384-byte cache and once with plain ReadFile of 16 KiB blocks and a memcpy per chunk,
// and prints the speed of both. The file (real pseudo-random bytes, not sparse) is written
// under the temp folder on the first run and reused afterwards.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "QdUnits/views/QdCachedFileStream.h"
#include "platform/base/Win32Str.h"
#include "bench/BenchTiming.h"

namespace {

// 2^30 bytes, a multiple of the 1 MiB steps WriteBenchFile writes in; that makes 67,108,864 chunks
// of 16 bytes.
constexpr int64_t kFileSize = int64_t(1) << 30;
constexpr int32_t kChunk = 16;
// Serves as both the raw ReadFile size and the stream's cache size, so both passes fetch from disk
// in equal blocks: 16384 / 16 = 1024 chunks per block.
constexpr int32_t kBlock = 16384;

struct HandleCloser {
  void operator()(void* h) const { CloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle Open(const String& path, DWORD access, DWORD disposition) {
  HANDLE h = CreateFileW(W(path), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed open gives an empty Handle, which callers test as a bool; unique_ptr calls no deleter
  // on null.
  return Handle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

String BenchFile() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return ToString(buf, n) + u"kp_cachedstream_bench_1GiB.bin";
}

// Any other size, such as from an interrupted earlier write, makes main write the file again.
bool HasFullSize(const String& path) {
  Handle h = Open(path, GENERIC_READ, OPEN_EXISTING);
  LARGE_INTEGER size;
  return h && GetFileSizeEx(h.get(), &size) && size.QuadPart == kFileSize;
}

bool WriteBenchFile(const String& path) {
  Handle h = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!h) return false;
  // 131072 words of 8 bytes, one 1 MiB block per loop turn.
  std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
  // Must not be zero: xorshift keeps a zero state at zero forever.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int64_t done = 0; done < kFileSize; done += 1 << 20) {
    for (uint64_t& v : block) {  // xorshift64
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      v = x;
    }
    DWORD written = 0;
    // A short write counts as failure; the partial file left behind fails HasFullSize next run.
    if (!WriteFile(h.get(), block.data(), 1 << 20, &written, nullptr) || written != 1 << 20) return false;
  }
  return true;
}

// Folds each chunk into a sum, so no read can be optimised away.
inline uint64_t Fold(uint64_t sum, const uint8_t* chunk) {
  uint64_t a, b;
  std::memcpy(&a, chunk, 8);
  std::memcpy(&b, chunk + 8, 8);
  // The fold depends on order, so equal sums show that both passes saw the same bytes in the same
  // sequence.
  return (sum ^ a) * 31 + b;
}

struct Pass {
  double seconds;
  int64_t bytes;
  uint64_t sum;
};

Pass RawPass(const String& path) {
  Handle h = Open(path, GENERIC_READ, OPEN_EXISTING);
  std::vector<uint8_t> block(kBlock);
  uint8_t chunk[kChunk];
  Pass p{0, 0, 0};
  double start = Now();
  DWORD got = 0;
  // ReadFile succeeds with got == 0 at end of file, which ends the loop; an empty handle reads
  // nothing, and main catches the zero byte count.
  while (h && ReadFile(h.get(), block.data(), kBlock, &got, nullptr) && got > 0) {
    // A tail shorter than 16 bytes would be skipped; 16384-byte blocks of a 1 GiB file leave none.
    for (DWORD at = 0; at + kChunk <= got; at += kChunk) {
      std::memcpy(chunk, block.data() + at, kChunk);
      p.sum = Fold(p.sum, chunk);
    }
    p.bytes += got;
  }
  p.seconds = Now() - start;
  return p;
}

Pass StreamPass(const String& path) {
  TQdCachedFileStream s(path, fmOpenRead | fmShareDenyNone, kBlock);
  uint8_t chunk[kChunk];
  Pass p{0, 0, 0};
  double start = Now();
  // Stops at the first short read, so bytes counts only whole chunks.
  while (s.Read(chunk, kChunk) == kChunk) {
    p.sum = Fold(p.sum, chunk);
    p.bytes += kChunk;
  }
  p.seconds = Now() - start;
  return p;
}

// MB here is 10^6 bytes.
double MBps(const Pass& p) { return double(p.bytes) / 1e6 / p.seconds; }

}  // namespace

int main() {
  String path = BenchFile();
  if (!HasFullSize(path)) {
    std::printf("writing %s ...\n", ToUtf8(path).c_str());
    if (!WriteBenchFile(path)) {
      std::printf("cannot write the file\n");
      return 1;
    }
  }
  std::printf("file %s (1 GiB), 16-byte reads, 16384-byte blocks\n", ToUtf8(path).c_str());
  RawPass(path);  // warms the system's file cache

  // The 1e9-second start makes the first round always become the best.
  Pass bestRaw{1e9, 0, 0}, bestStream{1e9, 0, 0};
  for (int round = 0; round < 3; ++round) {
    Pass raw = RawPass(path);
    Pass ours = StreamPass(path);
    if (raw.bytes != kFileSize || ours.bytes != kFileSize || raw.sum != ours.sum) {
      std::printf("mismatch: raw %lld bytes, stream %lld bytes\n", (long long)raw.bytes, (long long)ours.bytes);
      return 1;
    }
    std::printf("round %d: raw %8.1f MB/s   stream %8.1f MB/s\n", round + 1, MBps(raw), MBps(ours));
    if (raw.seconds < bestRaw.seconds) bestRaw = raw;
    if (ours.seconds < bestStream.seconds) bestStream = ours;
  }
  std::printf("best:    raw %8.1f MB/s   stream %8.1f MB/s   stream/raw %.2f\n", MBps(bestRaw), MBps(bestStream),
              MBps(bestStream) / MBps(bestRaw));
  return 0;
}
