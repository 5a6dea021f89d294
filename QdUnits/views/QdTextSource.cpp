#include "QdUnits/views/QdTextSource.h"

#include <algorithm>
#include <cstring>

#include "platform/base/WorkerPool.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool IsShiftJisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsEucJpLead(uint8_t b) { return b == 0x8E || (b >= 0xA1 && b <= 0xFE); }

// A lead byte of a double-byte code page takes the next byte along whatever it is, so the
// last byte before `count` that is no lead byte ends a character, and the lead-range bytes
// after it pair up from there.
size_t DoubleByteDecodableLength(const uint8_t* bytes, size_t count, bool (*isLead)(uint8_t)) {
  size_t start = count;
  while (start > 0 && isLead(bytes[start - 1])) --start;
  return start + ((count - start) & ~size_t{1});
}

// The UTF-8 decoder treats a sequence cut off by the end of its input differently from
// one broken inside it, so a block must not end before the last sequence's full length:
// such a sequence moves on to the next block, with everything after its lead byte.
size_t Utf8DecodableLength(const uint8_t* bytes, size_t count) {
  auto isContinuation = [](uint8_t b) { return (b & 0xC0) == 0x80; };
  size_t end = count;
  while (end > 0) {
    // The last byte before `end` that is no continuation byte, as far back as a sequence reaches.
    size_t p = end;
    while (p > 0 && end - p < 4 && isContinuation(bytes[p - 1])) --p;
    if (p == 0 || isContinuation(bytes[p - 1])) return end;
    const uint8_t lead = bytes[p - 1];
    const size_t more = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 && lead <= 0xEF ? 2
                        : lead >= 0xC2 && lead <= 0xDF ? 1 : 0;
    if (end - p >= more) return end;
    end = p - 1;
  }
  return 0;
}

// How many of the first `count` bytes decode now exactly as they would within the
// whole input (none when the following bytes could still change them).
size_t DecodableLength(TQdCharacterSet charset, const uint8_t* bytes, size_t count) {
  switch (charset) {
    case qcsUTF16LE:
    case qcsUTF16BE: return count & ~size_t{1};
    case qcsUTF8: return Utf8DecodableLength(bytes, count);
    case qcsSJIS: return DoubleByteDecodableLength(bytes, count, IsShiftJisLead);
    case qcsEUCJP: return DoubleByteDecodableLength(bytes, count, IsEucJpLead);
    case qcsISO2022JP: return 0;  // shift states run through the whole text: decoded at once
    case qcsASCII:
    default: return count;
  }
}

// Where the first CR, LF or NUL at or after `from` lies, or `count` if none does. Lines run
// to dozens of units, so the search looks at eight units at a time.
size_t FindLineControl(const char16_t* text, size_t from, size_t count) {
  size_t i = from;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  const __m128i nul = _mm_setzero_si128();
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)), _mm_cmpeq_epi16(v, nul));
    if (const int mask = _mm_movemask_epi8(hit)) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
  }
#endif
  while (i < count && text[i] != u'\r' && text[i] != u'\n' && text[i] != u'\0') ++i;
  return i;
}

}  // namespace

struct TQdTextSource::TDecodeState {
  TQdCharacterSet Charset;
  const TEncoding* Encoding;
  int64_t TotalBytes;  // all bytes to decode, the mark left out
  int64_t MaxUnits;    // the most units they can make
  int64_t DecodedBytes = 0;
  size_t StepBytes = 0;        // the bytes the pieces hold
  std::vector<String> Pieces;  // each part's units, their room kept from step to step
};

void TQdTextSource::Clear() {
  FText = TUnits();
  FLineStarts.assign(1, 0);
}

void TQdTextSource::LoadFromStream(TStream& AStream, TQdCharacterSet ACharacterSet) {
  Clear();
  const int64_t size = AStream.Size();
  const int parts = LoadParts(size, ACharacterSet);
  // A step holds a sixteenth of the text at most: its buffers are fresh memory, whose
  // first touch can cost more than decoding into it. Yet the fewer the steps, the less
  // the calling thread waits at their ends for a worker that a busy machine holds up.
  const int32_t chunk = parts == 1 ? kDefaultChunkSize
                                   : static_cast<int32_t>(std::clamp<int64_t>(size / (16 * parts), int64_t{1} << 16,
                                                                              int64_t{1} << 20));
  LoadFromStream(AStream, ACharacterSet, chunk, parts);
}

void TQdTextSource::LoadFromStream(TStream& AStream, TQdCharacterSet ACharacterSet, int32_t AChunkSize, int AParts) {
  Clear();
  try {
    DecodeStream(AStream, ACharacterSet, std::max(AChunkSize, 1), std::max(AParts, 1));
    // The last line ends at the text's end, unless a break ended it there already.
    if (static_cast<size_t>(FLineStarts.back()) != FText.size()) FLineStarts.push_back(static_cast<int32_t>(FText.size()));
    TrimCapacity(FText);
    TrimCapacity(FLineStarts);
  } catch (...) {
    Clear();
    throw;
  }
}

int TQdTextSource::LoadParts(int64_t ASize, TQdCharacterSet ACharacterSet) {
  if (ASize < kParallelLoadSize || ACharacterSet == qcsISO2022JP) return 1;
  return TWorkerPool::SharedParts();
}

void TQdTextSource::DecodeStream(TStream& AStream, TQdCharacterSet ACharacterSet, int32_t AChunkSize, int AParts) {
  const TEncodingRef encoding = CharacterSetToEncoding(ACharacterSet);
  const TBytes preamble = encoding->GetPreamble();
  const int64_t size = std::max<int64_t>(AStream.Size(), 0);
  // No unit takes less than one byte (two in UTF-16).
  const bool twoBytesPerUnit = ACharacterSet == qcsUTF16LE || ACharacterSet == qcsUTF16BE;
  TDecodeState state{ACharacterSet, encoding.get(), size - static_cast<int64_t>(preamble.size()),
                     std::min<int64_t>(twoBytesPerUnit ? size / 2 : size, kQdMaxTextLength)};
  state.Pieces.resize(ACharacterSet == qcsISO2022JP ? 1 : static_cast<size_t>(AParts));

  const size_t chunk = static_cast<size_t>(AChunkSize);
  const size_t step = chunk * state.Pieces.size();
  std::vector<uint8_t> buffer;
  if (ACharacterSet == qcsISO2022JP) buffer.reserve(static_cast<size_t>(std::min<int64_t>(size, kQdMaxTextLength)) + chunk);
  size_t filled = 0;
  bool markChecked = false;
  bool atEnd = false;
  AStream.SetPosition(0);
  while (!atEnd) {
    if (buffer.size() < filled + step) buffer.resize(filled + step);
    for (size_t k = 0; k < state.Pieces.size() && !atEnd; ++k) {
      const int32_t got = AStream.Read(buffer.data() + filled, AChunkSize);
      if (got <= 0) atEnd = true;
      else filled += static_cast<size_t>(got);
    }

    size_t begin = 0;
    if (!markChecked) {
      if (filled < preamble.size() && !atEnd) continue;
      markChecked = true;
      if (filled >= preamble.size() && std::equal(preamble.begin(), preamble.end(), buffer.begin()))
        begin = preamble.size();
    }
    const size_t usable =
        atEnd ? filled : begin + DecodableLength(ACharacterSet, buffer.data() + begin, filled - begin);
    if (usable > begin) {
      DecodePieces(state, buffer.data() + begin, usable - begin);
      if (atEnd) std::vector<uint8_t>().swap(buffer);  // all bytes are decoded: room for the text
      if (!TakePieces(state)) return;                   // the text ends at its first NUL
    }
    if (atEnd) return;
    std::memmove(buffer.data(), buffer.data() + usable, filled - usable);
    filled -= usable;
    // Only ISO-2022-JP gathers its bytes; no more of them can fit the longest text.
    if (filled > static_cast<size_t>(kQdMaxTextLength) * 2) throw EOutOfResources(u"The text is too long to show");
  }
}

void TQdTextSource::DecodePieces(TDecodeState& AState, const uint8_t* ABytes, size_t ACount) {
  const size_t parts = AState.Pieces.size();
  // Each piece ends where a step of a load in one piece could end, so its units are those
  // the whole would give there.
  std::vector<size_t> cuts(parts + 1, 0);
  for (size_t k = 1; k < parts; ++k) {
    const size_t target = ACount / parts * k;
    cuts[k] = cuts[k - 1];
    if (target > cuts[k]) cuts[k] += DecodableLength(AState.Charset, ABytes + cuts[k], target - cuts[k]);
  }
  cuts[parts] = ACount;
  TWorkerPool::RunShared(static_cast<int>(parts), [&](int APart) {
    const size_t k = static_cast<size_t>(APart);
    String& piece = AState.Pieces[k];
    piece.clear();
    AState.Encoding->AppendString(ABytes + cuts[k], cuts[k + 1] - cuts[k], piece);
  });
  AState.StepBytes = ACount;
}

bool TQdTextSource::TakePieces(TDecodeState& AState) {
  const size_t parts = AState.Pieces.size();
  std::vector<size_t> offsets(parts, 0);
  size_t units = 0;
  for (size_t k = 0; k < parts; ++k) {
    offsets[k] = units;
    units += AState.Pieces[k].size();
  }
  const size_t from = FText.size();
  if (from + units > static_cast<size_t>(kQdMaxTextLength)) throw EOutOfResources(u"The text is too long to show");
  const int64_t bytes = AState.DecodedBytes + static_cast<int64_t>(AState.StepBytes);
  const bool moved = MakeRoom(units, static_cast<double>(from + units) / static_cast<double>(bytes), AState);
  AState.DecodedBytes = bytes;
  // Every unit the text grows by is written by the copies; on several threads, since the
  // first touch of fresh pages can cost more than the copying itself.
  FText.resize(from + units);
  TWorkerPool::RunShared(static_cast<int>(parts), [&](int APart) {
    const String& piece = AState.Pieces[static_cast<size_t>(APart)];
    std::copy(piece.begin(), piece.end(), FText.begin() + static_cast<std::ptrdiff_t>(from + offsets[static_cast<size_t>(APart)]));
  });
  if (!ScanLines(from)) return false;
  if (moved && !FText.empty()) {
    // The line starts likewise, at the lines per unit so far: doubling them would touch
    // about twice their memory.
    const double linesPerUnit = static_cast<double>(FLineStarts.size()) / static_cast<double>(FText.size());
    const double room = static_cast<double>(FText.capacity());
    FLineStarts.reserve(static_cast<size_t>(std::min(linesPerUnit * room + 64, room + 2)));
  }
  return true;
}

bool TQdTextSource::MakeRoom(size_t AUnits, double AUnitsPerByte, const TDecodeState& AState) {
  if (FText.capacity() - FText.size() >= AUnits) return false;
  // Room for the whole text at the units per byte so far, and an eighth more, so that the
  // text is seldom moved while it grows.
  const double estimate = AUnitsPerByte * static_cast<double>(AState.TotalBytes) * 1.125 + 64;
  const size_t capacity =
      std::max(FText.size() + AUnits, static_cast<size_t>(std::min(estimate, static_cast<double>(AState.MaxUnits))));
  // A new buffer takes the capacity asked for; growing this one would double it.
  TUnits grown;
  grown.reserve(capacity);
  grown.insert(grown.end(), FText.begin(), FText.end());
  FText.swap(grown);
  return true;
}

bool TQdTextSource::ScanLines(size_t AFrom) {
  const char16_t* text = FText.data();
  const size_t n = FText.size();
  for (size_t i = FindLineControl(text, AFrom, n); i < n; i = FindLineControl(text, i + 1, n)) {
    if (text[i] == u'\0') {
      FText.resize(i);
      return false;
    }
    const auto next = static_cast<int32_t>(i + 1);
    // The LF of a CR LF moves the line start the CR recorded.
    if (text[i] == u'\n' && i > 0 && text[i - 1] == u'\r') FLineStarts.back() = next;
    else FLineStarts.push_back(next);
  }
  return true;
}

StringView TQdTextSource::Line(int AIndex) const {
  if (AIndex < 0 || AIndex >= LineCount()) throw ListIndexError(AIndex);
  const size_t start = static_cast<size_t>(FLineStarts[static_cast<size_t>(AIndex)]);
  size_t end = static_cast<size_t>(FLineStarts[static_cast<size_t>(AIndex) + 1]);
  // A CR inside the span can only be the first half of the closing CR LF.
  if (end > start && FText[end - 1] == u'\n') --end;
  if (end > start && FText[end - 1] == u'\r') --end;
  return StringView(FText.data() + start, end - start);
}
