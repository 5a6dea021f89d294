#include "QdUnits/views/QdBinaryViewSearch.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#define KP_SEARCH_AVX2 1
#endif

#include "platform/base/Format.h"
#include "platform/base/String.h"

namespace {

constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The search compares whole patterns only where the pattern's first and last bytes both
// match; with SSE2 it finds those places for 64 starts at once (one test for all 64, since
// most data holds none), the rest go one by one.
#if defined(__SSE2__)
constexpr ptrdiff_t kBlockStarts = 64;

// The starts p..p+15 whose first and last bytes match, as bytes of all ones.
__m128i CandidateBytes(const uint8_t* p, size_t ALength, __m128i AFirst, __m128i ALast) {
  const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + ALength - 1));
  return _mm_and_si128(_mm_cmpeq_epi8(heads, AFirst), _mm_cmpeq_epi8(tails, ALast));
}

uint64_t MaskBits(__m128i AMatches) { return static_cast<uint32_t>(_mm_movemask_epi8(AMatches)); }

// The starts p..p+63 whose first and last bytes match, as bits.
uint64_t CandidateStarts(const uint8_t* p, TByteSpan APattern, __m128i AFirst, __m128i ALast) {
  const size_t n = APattern.size();
  const __m128i c0 = CandidateBytes(p, n, AFirst, ALast);
  const __m128i c1 = CandidateBytes(p + 16, n, AFirst, ALast);
  const __m128i c2 = CandidateBytes(p + 32, n, AFirst, ALast);
  const __m128i c3 = CandidateBytes(p + 48, n, AFirst, ALast);
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3))) == 0) return 0;
  return MaskBits(c0) | MaskBits(c1) << 16 | MaskBits(c2) << 32 | MaskBits(c3) << 48;
}
#endif

bool MatchesAt(const uint8_t* p, TByteSpan APattern) {
  return p[0] == APattern.front() && std::memcmp(p, APattern.data(), APattern.size()) == 0;
}

#if defined(KP_SEARCH_AVX2)
// The forward filter with AVX2 where the processor has it, 128 starts at a time: it more
// than doubles the speed, which decides whether a search keeps up with reading the file.

// The starts p..p+31 whose first and last bytes match, as bytes of all ones.
__attribute__((target("avx2"), always_inline)) inline __m256i CandidateBytes32(const uint8_t* p, size_t ATail,
                                                                                __m256i AFirst, __m256i ALast) {
  const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + ATail));
  return _mm256_and_si256(_mm256_cmpeq_epi8(heads, AFirst), _mm256_cmpeq_epi8(tails, ALast));
}

__attribute__((target("avx2"), always_inline)) inline uint64_t MaskBits64(__m256i ALow, __m256i AHigh) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(ALow)) |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(AHigh))} << 32;
}

constexpr ptrdiff_t kAvx2Starts = 128;

// The first match, with AFound; otherwise the first start left untested (fewer than 128
// starts remain from there).
__attribute__((target("avx2"))) const uint8_t* FindFirstAvx2(const uint8_t* p, const uint8_t* ALastStart,
                                                             TByteSpan APattern, bool& AFound) {
  const size_t tail = APattern.size() - 1;
  const __m256i first = _mm256_set1_epi8(static_cast<char>(APattern.front()));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(APattern.back()));
  AFound = false;
  for (; ALastStart - p >= kAvx2Starts - 1; p += kAvx2Starts) {
    const __m256i c0 = CandidateBytes32(p, tail, first, last);
    const __m256i c1 = CandidateBytes32(p + 32, tail, first, last);
    const __m256i c2 = CandidateBytes32(p + 64, tail, first, last);
    const __m256i c3 = CandidateBytes32(p + 96, tail, first, last);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(c0, c1), _mm256_or_si256(c2, c3));
    if (_mm256_testz_si256(any, any)) continue;
    const uint64_t halves[2] = {MaskBits64(c0, c1), MaskBits64(c2, c3)};
    for (int half = 0; half < 2; ++half) {
      const uint8_t* base = p + half * 64;
      for (uint64_t bits = halves[half]; bits != 0; bits &= bits - 1) {
        if (MatchesAt(base + std::countr_zero(bits), APattern)) {
          AFound = true;
          return base + std::countr_zero(bits);
        }
      }
    }
  }
  return p;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// The first start in ABegin..AEnd where the whole pattern lies inside; AEnd when none.
const uint8_t* FindFirst(const uint8_t* ABegin, const uint8_t* AEnd, TByteSpan APattern) {
  if (AEnd - ABegin < static_cast<ptrdiff_t>(APattern.size())) return AEnd;
  const uint8_t* lastStart = AEnd - APattern.size();
  const uint8_t* p = ABegin;
#if defined(KP_SEARCH_AVX2)
  if (HasAvx2()) {
    bool found = false;
    p = FindFirstAvx2(p, lastStart, APattern, found);
    if (found) return p;
  }
#endif
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(static_cast<char>(APattern.front()));
  const __m128i last = _mm_set1_epi8(static_cast<char>(APattern.back()));
  for (; lastStart - p >= kBlockStarts - 1; p += kBlockStarts)
    for (uint64_t bits = CandidateStarts(p, APattern, first, last); bits != 0; bits &= bits - 1)
      if (MatchesAt(p + std::countr_zero(bits), APattern)) return p + std::countr_zero(bits);
#endif
  for (; p <= lastStart; ++p)
    if (MatchesAt(p, APattern)) return p;
  return AEnd;
}

// The last such start; AEnd when none.
const uint8_t* FindLast(const uint8_t* ABegin, const uint8_t* AEnd, TByteSpan APattern) {
  ptrdiff_t next = (AEnd - ABegin) - static_cast<ptrdiff_t>(APattern.size());  // the next start to test
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(static_cast<char>(APattern.front()));
  const __m128i last = _mm_set1_epi8(static_cast<char>(APattern.back()));
  for (; next >= kBlockStarts - 1; next -= kBlockStarts) {
    const uint8_t* block = ABegin + next - (kBlockStarts - 1);
    for (uint64_t bits = CandidateStarts(block, APattern, first, last); bits != 0;) {
      const int k = std::bit_width(bits) - 1;
      if (MatchesAt(block + k, APattern)) return block + k;
      bits &= ~(uint64_t{1} << k);
    }
  }
#endif
  for (; next >= 0; --next)
    if (MatchesAt(ABegin + next, APattern)) return ABegin + next;
  return AEnd;
}

// Reads up to ACount bytes at AOffset.
int32_t ReadAt(TStream& AStream, int64_t AOffset, uint8_t* ABuffer, int32_t ACount) {
  AStream.Seek(AOffset, TSeekOrigin::soBeginning);
  return AStream.Read(ABuffer, ACount);
}

// Where the data ends, knowing that no byte lies at ABefore or beyond: found with one-byte
// reads, so a stream that lost its tail is not walked through chunk by empty chunk.
int64_t DataEndBefore(TStream& AStream, int64_t ABefore) {
  int64_t low = 0;  // bytes lie below low
  int64_t high = ABefore;
  while (low < high) {
    int64_t mid = low + (high - low) / 2;
    uint8_t byte;
    if (ReadAt(AStream, mid, &byte, 1) == 1)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

// The pattern's length with a block must fit one read.
bool CanSearch(int64_t ASize, TByteSpan APattern, int32_t ABlockSize) {
  return !APattern.empty() && static_cast<int64_t>(APattern.size()) <= ASize && ABlockSize > 0 &&
         APattern.size() <= static_cast<size_t>(INT32_MAX - ABlockSize);
}

}  // namespace

TBytes ParseHexPattern(StringView AText) {
  String digits = Trim(AText);
  std::erase_if(digits, [](char16_t c) { return c == u' ' || c == kIdeographicSpace; });
  if (digits.size() % 2 != 0) return {};
  TBytes bytes;
  bytes.reserve(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    int high = HexDigitValue(digits[i]);
    int low = HexDigitValue(digits[i + 1]);
    if (high < 0 || low < 0) return {};  // not a byte: nothing to search for
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

TBytes EncodeTextPattern(StringView AText, TQdCharacterSet ACharacterSet) {
  if (AText.empty()) return {};
  const TEncodingRef encoding = CharacterSetToEncoding(ACharacterSet);
  TBytes bytes;
  if (!encoding->TryGetBytesExact(AText, bytes)) return {};
  return bytes;
}

int64_t SearchForward(TStream& AStream, int64_t ASize, int64_t AStart, TByteSpan APattern, int32_t ABlockSize) {
  if (!CanSearch(ASize, APattern, ABlockSize)) return -1;
  // Each block is read after the last pattern length less one bytes of the data before it,
  // to a cache-line boundary: an unaligned target slows the system's copy.
  constexpr size_t kAlign = 64;
  const size_t overlap = APattern.size() - 1;
  const size_t head = (overlap + kAlign - 1) / kAlign * kAlign;
  int64_t p = std::max<int64_t>(AStart, 0);
  const auto block = static_cast<int32_t>(std::clamp<int64_t>(ASize - p, 0, ABlockSize));
  const auto memory = std::make_unique_for_overwrite<uint8_t[]>(kAlign + head + static_cast<size_t>(block));
  uint8_t* const target = memory.get() + (kAlign - reinterpret_cast<uintptr_t>(memory.get()) % kAlign) % kAlign + head;
  size_t kept = 0;
  AStream.Seek(p, TSeekOrigin::soBeginning);
  while (p < ASize) {
    const auto want = static_cast<int32_t>(std::min<int64_t>(block, ASize - p));
    const int32_t got = std::max(AStream.Read(target, want), 0);
    const uint8_t* begin = target - kept;
    const uint8_t* end = target + got;
    const uint8_t* hit = FindFirst(begin, end, APattern);
    if (hit != end) return p - static_cast<int64_t>(kept) + (hit - begin);
    if (got < want) break;  // the data ends in this block
    p += got;
    const size_t keep = std::min(overlap, kept + static_cast<size_t>(got));
    std::memmove(target - keep, end - keep, keep);
    kept = keep;
  }
  return -1;
}

int64_t SearchBackward(TStream& AStream, int64_t ASize, int64_t AStart, TByteSpan APattern, int32_t ABlockSize) {
  if (!CanSearch(ASize, APattern, ABlockSize)) return -1;
  const int64_t overlap = static_cast<int64_t>(APattern.size()) - 1;
  int64_t p = std::min(AStart, ASize);
  const int64_t block = std::clamp<int64_t>(p, 0, ABlockSize);
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(block + overlap));
  while (p > 0) {
    // The block before p, and as much after it as a match starting below p can reach.
    const int64_t blockStart = std::max<int64_t>(p - block, 0);
    const auto want = static_cast<int32_t>(std::min(p + overlap, ASize) - blockStart);
    const int32_t got = std::max(ReadAt(AStream, blockStart, buffer.get(), want), 0);
    const uint8_t* begin = buffer.get();
    const uint8_t* end = begin + got;
    const uint8_t* hit = FindLast(begin, end, APattern);
    if (hit != end) return blockStart + (hit - begin);
    p = got == 0 && blockStart > 0 ? DataEndBefore(AStream, blockStart) : blockStart;
  }
  return -1;
}

int64_t HexCopyByteCount(int64_t AFirst, int64_t ALast) {
  if (AFirst < 0 || ALast < AFirst) return 0;
  return std::min(ALast - AFirst, kQdMaxCopyBytes - 1) + 1;
}

int64_t HexCopyTextLength(int64_t AFirst, int64_t ALast) {
  const int64_t count = HexCopyByteCount(AFirst, ALast);
  if (count == 0) return 0;
  // As "%.2x" writes them.
  auto digits = [](int64_t AValue) { return static_cast<int64_t>(IntToHex(static_cast<uint64_t>(AValue), 2).size()); };
  // "$", the addresses, "..", CR LF; the pairs with a blank between each two; CR LF.
  return 1 + digits(AFirst) + 2 + digits(AFirst + (count - 1)) + 2 + (count * 3 - 1) + 2;
}

String HexCopyText(TStream& AStream, int64_t AFirst, int64_t ALast) {
  const int64_t count = HexCopyByteCount(AFirst, ALast);
  if (count == 0) return {};
  String text;
  // Room for the first line too, so that putting it in front moves the bytes' text in place.
  text.reserve(static_cast<size_t>(HexCopyTextLength(AFirst, ALast)));
  std::vector<uint8_t> block(65536);
  int64_t copied = 0;
  AStream.Seek(AFirst, TSeekOrigin::soBeginning);
  while (copied < count) {
    int32_t want = static_cast<int32_t>(std::min<int64_t>(count - copied, static_cast<int64_t>(block.size())));
    int32_t got = AStream.Read(block.data(), want);
    for (int32_t i = 0; i < got; ++i) {
      if (!text.empty()) text.push_back(u' ');
      text.push_back(kHexDigits[block[i] >> 4]);
      text.push_back(kHexDigits[block[i] & 0x0F]);
    }
    copied += std::max(got, 0);
    if (got < want) break;  // the data ends earlier than it did
  }
  if (copied == 0) return {};
  text.insert(0, Format(u"$%.2x..%.2x\r\n", {AFirst, AFirst + (copied - 1)}));
  text.append(u"\r\n");
  return text;
}
