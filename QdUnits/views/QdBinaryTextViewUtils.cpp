#include "QdUnits/views/QdBinaryTextViewUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <initializer_list>
#include <numeric>

// ---------------------------------------------------------------------------
// Coordinates

TQdCoord MakeCoord(int32_t X, int32_t Y) { return TQdCoord{X, Y}; }

bool SameCoord(const TQdCoord& A, const TQdCoord& B) { return A.X == B.X && A.Y == B.Y; }

int ClampInt(int Value, int Min, int Max) {
  if (Max <= Min || Value < Min) return Min;
  return Value > Max ? Max : Value;
}

int ReversePosEx(StringView ASubStr, StringView AStr, int AOffset) {
  const int subLength = static_cast<int>(ASubStr.size());
  if (subLength == 0 || AOffset < subLength) return 0;
  // An offset past the end searches the whole text: rfind clamps the start.
  const size_t p = AStr.rfind(ASubStr, static_cast<size_t>(AOffset - subLength));
  return p == StringView::npos ? 0 : static_cast<int>(p) + 1;
}

// ---------------------------------------------------------------------------
// Line and row data

namespace {

int SumWidths(const TBytes& widths, size_t count) {
  return std::accumulate(widths.begin(), widths.begin() + static_cast<ptrdiff_t>(count), 0);
}

}  // namespace

TQdCharInfoItem::TQdCharInfoItem(int ALength) : CharWidthArray(static_cast<size_t>(std::max(ALength, 0)), 0) {}

int TQdCharInfoList::GetTotalCharWidth(int Index) const {
  const TBytes& widths = Items(Index)->CharWidthArray;
  return SumWidths(widths, widths.size());
}

void TQdTextDataItem::SetCharWidthData(const TBytes& ASrcArray, int AStartIndex, int AEndIndex) {
  CharWidthArray.assign(FLineStr.size(), 0);
  if (AStartIndex < 0 || AEndIndex < AStartIndex) return;
  const size_t first = static_cast<size_t>(AStartIndex);
  const size_t available = first < ASrcArray.size() ? ASrcArray.size() - first : 0;
  const size_t count = std::min({static_cast<size_t>(AEndIndex - AStartIndex) + 1, available, CharWidthArray.size()});
  std::copy_n(ASrcArray.begin() + static_cast<ptrdiff_t>(first), count, CharWidthArray.begin());
}

void TQdTextDataItem::SetDxData(int AWidth) {
  DxArray.resize(CharWidthArray.size());
  std::transform(CharWidthArray.begin(), CharWidthArray.end(), DxArray.begin(),
                 [AWidth](uint8_t width) { return width * AWidth; });
}

void TQdTextDataItem::SetEmptyData() {
  FLineStr.clear();
  FNeedLineBreakChar = true;
  SrcCoord = MakeCoord(-1, -1);
  CharWidthArray.assign(1, 1);
}

void TQdTextDataItem::SetEOFData() {
  FLineStr = u"[EOF]";
  FNeedLineBreakChar = false;
  SrcCoord = MakeCoord(-1, -1);
  CharWidthArray.assign(5, 1);
}

void TQdTextDataList::SetEmptyItem() {
  auto item = std::make_unique<TQdTextDataItem>();
  item->SetEmptyData();
  Add(std::move(item));
}

int TQdTextDataList::GetTotalCharWidth(int y) const {
  const TBytes& widths = Items(y)->CharWidthArray;
  return SumWidths(widths, widths.size());
}

int TQdTextDataList::GetColumnIndexOfChar(int x, int y) const {
  const TBytes& widths = Items(y)->CharWidthArray;
  if (widths.empty()) return 0;
  x = ClampInt(x, 0, static_cast<int>(widths.size()) - 1);
  return SumWidths(widths, static_cast<size_t>(x));
}

int TQdTextDataList::GetCharIndexOfColumn(int AColumn, int y, bool& IsLeadPos) const {
  const TBytes& widths = Items(y)->CharWidthArray;
  IsLeadPos = false;
  int start = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int next = start + widths[i];
    if (start == AColumn) {
      IsLeadPos = true;
      return static_cast<int>(i) + 1;
    }
    // Inside a character that has a successor; the last one's tail counts as outside.
    if (i + 1 < widths.size() && start < AColumn && AColumn < next) return static_cast<int>(i) + 1;
    start = next;
  }
  return -1;
}

const String& TQdBinaryDataItem::HexStrArray(int Index) const {
  if (Index < 0 || Index >= kCellCount) throw ListIndexError(Index);
  return FHexStrArray[static_cast<size_t>(Index)];
}

void TQdBinaryDataItem::SetHexStrArray(int Index, String AValue) {
  if (Index < 0 || Index >= kCellCount) throw ListIndexError(Index);
  FHexStrArray[static_cast<size_t>(Index)] = std::move(AValue);
}

void TQdBinaryDataItem::SetEmptyData() {
  FHexStr.clear();
  for (String& cell : FHexStrArray) cell.clear();
  FTranslatedStr.clear();
}

int TQdCoordList::IndexOfCoord(const TQdCoord& ACoord) const {
  for (int i = 0; i < Count(); ++i)
    if (SameCoord(Items(i)->Coord, ACoord)) return i;
  return -1;
}

void TQdCoordList::Sort() {
  SortBy([](const TQdCoordItem& a, const TQdCoordItem& b) {
    return a.Coord.Y != b.Coord.Y ? a.Coord.Y < b.Coord.Y : a.Coord.X < b.Coord.X;
  });
}

// ---------------------------------------------------------------------------
// Character sets

int CharacterSetCode(TQdCharacterSet ACharacterSet) { return 10 + static_cast<int>(ACharacterSet); }

bool IsOwnedEncoding(const TEncoding* AEncoding) {
  return AEncoding != nullptr && !TEncoding::IsStandardEncoding(AEncoding);
}

void TEncodingRelease::operator()(TEncoding* AEncoding) const {
  if (IsOwnedEncoding(AEncoding)) delete AEncoding;
}

TEncodingRef CharacterSetToEncoding(TQdCharacterSet ACharacterSet) {
  switch (ACharacterSet) {
    case qcsSJIS: return TEncodingRef(TEncoding::GetEncoding(932).release());
    case qcsEUCJP: return TEncodingRef(TEncoding::GetEncoding(20932).release());
    case qcsISO2022JP: return TEncodingRef(TEncoding::GetEncoding(50220).release());
    case qcsUTF8: return TEncodingRef(TEncoding::UTF8());
    case qcsUTF16LE: return TEncodingRef(TEncoding::Unicode());
    case qcsUTF16BE: return TEncodingRef(TEncoding::BigEndianUnicode());
    case qcsASCII:
    default: return TEncodingRef(TEncoding::ASCII());
  }
}

// ---------------------------------------------------------------------------
// Character widths

namespace {

TEastAsianWidth WidthOfCodePoint(uint32_t codePoint) {
  const TEastAsianWidthRange* end = kEastAsianWidthRanges + kEastAsianWidthRangeCount;
  const TEastAsianWidthRange* next = std::upper_bound(
      kEastAsianWidthRanges, end, codePoint,
      [](uint32_t value, const TEastAsianWidthRange& range) { return value < range.First; });
  // The first range starts at 0, so there is always one before `next`; the last runs to U+10FFFF.
  return codePoint > 0x10FFFF ? eawN : (next - 1)->Width;
}

bool IsWideWidth(TEastAsianWidth width, bool ambiguousIsWide) {
  return width == eawW || width == eawF || (width == eawA && ambiguousIsWide);
}

}  // namespace

TEastAsianWidth GetEastAsianWidth(char16_t AChar) { return WidthOfCodePoint(AChar); }

bool IsWideChar(char16_t AChar, bool AAmbiguousIsWide) {
  return IsWideWidth(GetEastAsianWidth(AChar), AAmbiguousIsWide);
}

bool IsWideCodePoint(uint32_t ACodePoint, bool AAmbiguousIsWide) {
  return IsWideWidth(WidthOfCodePoint(ACodePoint), AAmbiguousIsWide);
}

bool IsHighSurrogateChar(char16_t AChar) { return AChar >= 0xD800 && AChar <= 0xDBFF; }

bool IsLowSurrogateChar(char16_t AChar) { return AChar >= 0xDC00 && AChar <= 0xDFFF; }

uint32_t SurrogatesToCodePoint(char16_t AHigh, char16_t ALow) {
  return (((static_cast<uint32_t>(AHigh) & 0x3FF) << 10) | (static_cast<uint32_t>(ALow) & 0x3FF)) + 0x10000;
}

char16_t ToDisplayableChar(char16_t AChar) {
  struct Range {
    char16_t First, Last;
  };
  // Controls, combining marks and scripts the hex view's font would draw badly.
  static constexpr Range kHidden[] = {
      {0x0000, 0x001F}, {0x007F, 0x009F}, {0x0300, 0x036F}, {0x0500, 0x1DFF}, {0x1F00, 0x1FFF},
      {0x20D0, 0x20FF}, {0x2400, 0x245F}, {0x2680, 0x26FF}, {0x27C0, 0x2FFF}, {0x3100, 0x31FF},
      {0x3400, 0x4DFF}, {0x9FD0, 0xD7FF}, {0xFB07, 0xFEFF}, {0xFFF0, 0xFFFF},
  };
  for (const Range& range : kHidden)
    if (AChar >= range.First && AChar <= range.Last) return u'.';
  return AChar;
}

// ---------------------------------------------------------------------------
// Character-column converters

namespace {

bool IsControlChar(char16_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool IsHalfwidthKana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

String CodePageDisplayStr(TQdCharacterSet characterSet, TByteSpan bytes) {
  const TEncodingRef encoding = CharacterSetToEncoding(characterSet);
  String text = encoding->GetString(bytes.data(), bytes.size());
  for (char16_t& c : text)
    if (IsControlChar(c)) c = u'.';
  return text;
}

// Pads decoded text so that each character stands over the bytes it came from. A surrogate
// pair fills four places (two dots after it, three when narrow); a lone low surrogate gets one
// dot; every other character goes through `padOther`.
template <class PadOther>
String PadToByteColumns(const String& text, PadOther padOther) {
  String out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogateChar(c) && i + 1 < text.size() && IsLowSurrogateChar(text[i + 1])) {
      const char16_t low = text[++i];
      out += c;
      out += low;
      out.append(IsWideCodePoint(SurrogatesToCodePoint(c, low), true) ? 2 : 3, u'.');
    } else if (IsLowSurrogateChar(c)) {
      out += c;
      out += u'.';
    } else {
      padOther(out, c);
    }
  }
  return out;
}

// The whole row strictly decoded, else the first decodable stretch (earliest start, then
// longest) with one dot for each byte around it; empty when nothing decodes.
String DecodeUtf8Stretch(TByteSpan row) {
  const size_t length = row.size();
  String text = DecodeUtf8Strict(row.data(), length);
  if (!text.empty()) return text;
  for (size_t start = 0; start + 1 < length; ++start) {
    for (size_t count = length - start; count >= 1; --count) {
      String part = DecodeUtf8Strict(row.data() + start, count);
      if (!part.empty()) return String(start, u'.') + part + String(length - start - count, u'.');
    }
  }
  return {};
}

}  // namespace

String BytesToAsciiDisplayStr(TByteSpan ABytes) {
  // Byte by byte: the platforms differ in what they make of 0x80..0xFF, and only
  // 0x20..0x7E may show as themselves.
  String text(ABytes.size(), u'.');
  for (size_t i = 0; i < ABytes.size(); ++i)
    if (ABytes[i] >= 0x20 && ABytes[i] <= 0x7E) text[i] = ABytes[i];
  return text;
}

String BytesToSjisDisplayStr(TByteSpan ABytes) { return CodePageDisplayStr(qcsSJIS, ABytes); }

String BytesToEucJpDisplayStr(TByteSpan ABytes) { return CodePageDisplayStr(qcsEUCJP, ABytes); }

String BytesToJisDisplayStr(TByteSpan ABytes) { return CodePageDisplayStr(qcsISO2022JP, ABytes); }

String BytesToUtf8DisplayStr(TByteSpan ABytes) {
  const String text = DecodeUtf8Stretch(ABytes);
  return PadToByteColumns(text, [](String& out, char16_t c) {
    // A byte-order mark is three bytes wide.
    if (c == 0xFEFF) out += u"..";
    const char16_t shown = ToDisplayableChar(c);
    out += shown;
    if (IsWideChar(shown, true))
      out += u'.';
    else if (IsHalfwidthKana(shown))
      out += u"..";
  });
}

String BytesToUtf16DisplayStr(TByteSpan ABytes, bool AIsLittleEndian) {
  const TEncoding* encoding = AIsLittleEndian ? TEncoding::Unicode() : TEncoding::BigEndianUnicode();
  const String text = encoding->GetString(ABytes.data(), ABytes.size() & ~size_t{1});
  return PadToByteColumns(text, [AIsLittleEndian](String& out, char16_t c) {
    const char16_t shown = ToDisplayableChar(c);
    if (IsWideChar(shown, true)) {
      out += shown;
    } else if (AIsLittleEndian) {
      // The character stands under the byte with its low-order bits.
      out += shown;
      out += u'.';
    } else {
      out += u'.';
      out += shown;
    }
  });
}

// ---------------------------------------------------------------------------
// Detection

namespace {

bool StartsWith(TByteSpan sample, std::initializer_list<uint8_t> mark) {
  return sample.size() >= mark.size() && std::equal(mark.begin(), mark.end(), sample.begin());
}

// NUL, tab, line feed, form feed and carriage return pass like plain characters.
constexpr bool IsPassingControl(uint8_t b) { return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D; }

// The scans run over every byte of most files: tables keep them branch-light.
template <class Predicate>
constexpr std::array<bool, 256> ByteTable(Predicate predicate) {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = predicate(static_cast<uint8_t>(b));
  return table;
}

constexpr auto kPlainBytes = ByteTable([](uint8_t b) { return (b >= 0x20 && b <= 0x7F) || IsPassingControl(b); });
constexpr auto kBinaryBytes =
    ByteTable([](uint8_t b) { return b >= 0x01 && b <= 0x1F && !IsPassingControl(b) && b != 0x1B; });

bool IsPlainByte(uint8_t b) { return kPlainBytes[b]; }
bool IsBinaryByte(uint8_t b) { return kBinaryBytes[b]; }

// The scans below meet every byte of most files. Sixteen bytes at a time, the position
// of the first byte that is not plain (a byte of interest to some test) or binary; the
// sample's size when there is none.
#if defined(__SSE2__)
template <class Flags>
size_t FindFlagged(TByteSpan sample, size_t from, Flags flags) {
  const uint8_t* data = sample.data();
  size_t i = from;
  for (; i + 16 <= sample.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask = _mm_movemask_epi8(flags(v));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  return i;
}

// Bytes below 0x20 or from 0x80 on (signed below 0x20) but for NUL, tab, LF, FF, CR.
__m128i NotPlainFlags(__m128i v) {
  const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
  __m128i passing = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x09)));
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A)));
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0C)));
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D)));
  return _mm_andnot_si128(passing, low);
}

// Bytes 0x01..0x1F but for tab, LF, FF, CR and ESC.
__m128i BinaryFlags(__m128i v) {
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  __m128i passing = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x09)));
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A)));
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0C)));
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D)));
  passing = _mm_or_si128(passing, _mm_cmpeq_epi8(v, _mm_set1_epi8(0x1B)));
  return _mm_andnot_si128(passing, control);
}
#endif

// The first byte at or after `from` that is not plain; the sample's size when none is.
size_t SkipPlain(TByteSpan sample, size_t from) {
  size_t i = from;
#if defined(__SSE2__)
  i = FindFlagged(sample, i, [](__m128i v) { return NotPlainFlags(v); });
#endif
  while (i < sample.size() && IsPlainByte(sample[i])) ++i;
  return i;
}

size_t FindBinary(TByteSpan sample) {
  size_t i = 0;
#if defined(__SSE2__)
  i = FindFlagged(sample, i, [](__m128i v) { return BinaryFlags(v); });
#endif
  while (i < sample.size() && !IsBinaryByte(sample[i])) ++i;
  return i;
}

// What a byte opens in a multi-byte walk: 1 a plain byte, 2 to 4 a sequence of that many
// bytes, 0 a byte that fails.
using TLengthTable = std::array<uint8_t, 256>;
using TByteSet = std::array<bool, 256>;

template <class Length>
constexpr TLengthTable LengthTable(Length length) {
  TLengthTable table{};
  for (int b = 0; b < 256; ++b) table[b] = kPlainBytes[b] ? 1 : static_cast<uint8_t>(length(static_cast<uint8_t>(b)));
  return table;
}

// Walks plain bytes and multi-byte sequences whose length the opening byte gives. A
// sequence cut by the sample's end passes. True when nothing failed and at least one
// sequence was opened. At the start of a sequence, wholeRun(sample, i) may pass over
// whole sequences at once: the bytes it vouches for (0 for none).
template <class WholeRun>
bool WalksAsMultiByte(TByteSpan sample, const TLengthTable& lengths, const TByteSet& following, WholeRun wholeRun) {
  bool opened = false;
  const size_t size = sample.size();
  size_t i = SkipPlain(sample, 0);
  while (i < size) {
    const size_t length = lengths[sample[i]];
    if (length == 1) {
      // Runs of plain bytes between sequences are mostly short: a few steps, then fast.
      if (++i < size && lengths[sample[i]] == 1) i = SkipPlain(sample, i);
      continue;
    }
    if (length == 0) return false;
    opened = true;
    if (const size_t run = wholeRun(sample, i)) {
      i += run;
      continue;
    }
    const size_t end = std::min(size, i + length);
    for (size_t j = i + 1; j < end; ++j)
      if (!following[sample[j]]) return false;
    i = end;
  }
  return opened;
}

constexpr size_t Utf8SequenceLength(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF7) return 4;
  return 0;
}

constexpr bool IsUtf8Following(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

constexpr size_t EucJpSequenceLength(uint8_t b) {
  if (b == 0x8E) return 2;
  if (b == 0x8F) return 3;
  if (b >= 0xA1 && b <= 0xFE) return 2;
  return 0;
}

constexpr bool IsEucJpFollowing(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

// Most Japanese text is runs of characters of one form: sixteen bytes at a time, the
// whole 3-byte UTF-8 sequences at the start.
size_t WholeUtf8Run(TByteSpan sample, size_t i) {
#if defined(__SSE2__)
  if (sample.size() - i < 16) return 0;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample.data() + i));
  const unsigned lead = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xF0))), _mm_set1_epi8(char(0xE0)))));
  const unsigned following = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)))));
  const unsigned whole = lead & (following >> 1) & (following >> 2);  // a sequence starts here
  size_t count = 0;
  while (count < 5 && (whole >> (3 * count) & 1)) ++count;
  return 3 * count;
#else
  return 0;
#endif
}

constexpr TLengthTable kUtf8Lengths = LengthTable(Utf8SequenceLength);
constexpr TByteSet kUtf8Following = ByteTable(IsUtf8Following);
constexpr TLengthTable kEucJpLengths = LengthTable(EucJpSequenceLength);
constexpr TByteSet kEucJpFollowing = ByteTable(IsEucJpFollowing);

// Walks ACount bytes of EUC-JP from the state APending (second or third bytes still owed by
// a sequence begun before): false at a byte that fails.
bool WalkEucJpBytes(const uint8_t* AData, size_t ACount, int& APending, bool& AOpened) {
  for (size_t k = 0; k < ACount; ++k) {
    const uint8_t b = AData[k];
    if (APending > 0) {
      if (!kEucJpFollowing[b]) return false;
      --APending;
      continue;
    }
    const int length = kEucJpLengths[b];
    if (length == 0) return false;
    if (length > 1) {
      AOpened = true;
      APending = length - 1;
    }
  }
  return true;
}

#if defined(__SSE2__)
// The kinds of 64 bytes as bits, bit k for byte k.
struct TEucJpBits {
  uint64_t High = 0;    // A1..FE: a first or second byte
  uint64_t Shift2 = 0;  // 8E, opens a halfwidth kana pair
  uint64_t Shift3 = 0;  // 8F, opens a three-byte sequence
  uint64_t Other = 0;   // none of these and not plain: fails wherever it stands
};

TEucJpBits EucJpBits(const uint8_t* AData) {
  TEucJpBits bits;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + 16 * k));
    const __m128i high = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(0xFF))),
                                          _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(char(0xA1))), v));
    const __m128i shift2 = _mm_cmpeq_epi8(v, _mm_set1_epi8(char(0x8E)));
    const __m128i shift3 = _mm_cmpeq_epi8(v, _mm_set1_epi8(char(0x8F)));
    const __m128i other = _mm_andnot_si128(_mm_or_si128(high, _mm_or_si128(shift2, shift3)), NotPlainFlags(v));
    auto bitsOf = [k](__m128i m) { return uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(m))} << (16 * k); };
    bits.High |= bitsOf(high);
    bits.Shift2 |= bitsOf(shift2);
    bits.Shift3 |= bitsOf(shift3);
    bits.Other |= bitsOf(other);
  }
  return bits;
}

// 64 bytes of pairs and plain bytes at once (blocks with 8F go byte by byte). Within a run
// of high bytes the pairs start at the run's first byte, so the first bytes are the run's
// bytes at even distances from its start: found for all runs at once by adding each run's
// start bit to the run, which clears the runs that start at an even bit.
bool WalkEucJpBlock(const uint8_t* AData, int& APending, bool& AOpened) {
  constexpr uint64_t kEvenBits = 0x5555555555555555u;
  const TEucJpBits b = EucJpBits(AData);
  if (b.Other) return false;
  if (b.Shift3 || APending > 1) return WalkEucJpBytes(AData, 64, APending, AOpened);
  uint64_t high = b.High | b.Shift2;
  if (APending == 1) {  // the second byte of a pair begun in the block before
    if (!(b.High & 1)) return false;
    high &= ~uint64_t{1};
    APending = 0;
  }
  const uint64_t starts = high & ~(high << 1);
  const uint64_t evenRuns = high & ~(high + (starts & kEvenBits));
  const uint64_t firsts = (evenRuns & kEvenBits) | (high & ~evenRuns & ~kEvenBits);
  const uint64_t seconds = high & ~firsts;
  if (seconds & b.Shift2) return false;  // 8E where a second byte belongs
  if ((firsts << 1) & ~high) return false;  // a first byte without its second
  AOpened = AOpened || firsts != 0;
  APending = static_cast<int>(firsts >> 63);
  return true;
}
#endif

// An ISO-2022-JP designation right after an ESC at `at`, wholly inside the sample.
bool HasDesignationAt(TByteSpan sample, size_t at) {
  static constexpr const char* kDesignations[] = {"$@", "$B", "(B", "(I", "(J", "$(D", "$(P", "$(Q"};
  const TByteSpan rest = sample.subspan(at);
  for (const char* designation : kDesignations) {
    const std::string_view d(designation);
    if (rest.size() >= d.size() && std::equal(d.begin(), d.end(), rest.begin())) return true;
  }
  return false;
}

bool IsShiftJisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool IsShiftJisTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

bool IsHalfwidthKanaByte(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

// Each thread keeps its sample buffer: a fresh mebibyte per call costs more than the scans
// where the heap maps and unmaps blocks that large (Wine's does, at every call).
uint8_t* SampleBuffer() {
  thread_local const std::unique_ptr<uint8_t[]> buffer = std::make_unique_for_overwrite<uint8_t[]>(kDetectionSampleSize);
  return buffer.get();
}

// The first mebibyte of the stream, read from its start with one Read.
TByteSpan ReadSample(TStream& stream) {
  uint8_t* data = SampleBuffer();
  stream.SetPosition(0);
  return TByteSpan(data, static_cast<size_t>(std::clamp(stream.Read(data, kDetectionSampleSize), 0, kDetectionSampleSize)));
}

}  // namespace

bool HasUtf16BeBom(TByteSpan ASample) { return StartsWith(ASample, {0xFE, 0xFF}); }

bool HasUtf16LeBom(TByteSpan ASample) { return StartsWith(ASample, {0xFF, 0xFE}); }

bool HasUtf8Bom(TByteSpan ASample) { return StartsWith(ASample, {0xEF, 0xBB, 0xBF}); }

bool LooksLikeUtf8(TByteSpan ASample) {
  return WalksAsMultiByte(ASample, kUtf8Lengths, kUtf8Following,
                          [](TByteSpan s, size_t i) { return WholeUtf8Run(s, i); });
}

bool LooksLikeIso2022Jp(TByteSpan ASample) {
  for (size_t i = SkipPlain(ASample, 0); i < ASample.size(); i = SkipPlain(ASample, i + 1)) {
    const uint8_t b = ASample[i];
    if (b == 0x1B) {
      if (HasDesignationAt(ASample, i + 1)) return true;
    } else if (!IsPlainByte(b)) {
      return false;
    }
  }
  return false;
}

bool LooksLikeEucJp(TByteSpan ASample) {
  int pending = 0;
  bool opened = false;
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= ASample.size(); i += 64)
    if (!WalkEucJpBlock(ASample.data() + i, pending, opened)) return false;
#endif
  // A sequence cut by the sample's end passes.
  return WalkEucJpBytes(ASample.data() + i, ASample.size() - i, pending, opened) && opened;
}

bool LooksLikeShiftJis(TByteSpan ASample) {
  for (size_t i = SkipPlain(ASample, 0); i < ASample.size(); ++i) {
    const uint8_t b = ASample[i];
    if (IsPlainByte(b) || IsHalfwidthKanaByte(b)) continue;
    if (!IsShiftJisLead(b)) return false;
    // A lead byte without a trail byte passes on its own.
    if (i + 1 < ASample.size() && IsShiftJisTrail(ASample[i + 1])) return true;
  }
  return false;
}

bool LooksLikeAscii(TByteSpan ASample) { return SkipPlain(ASample, 0) == ASample.size(); }

bool IsTextSample(TByteSpan ASample, int64_t AStreamSize) {
  if (HasUtf16LeBom(ASample) || HasUtf16BeBom(ASample) || HasUtf8Bom(ASample)) return true;
  const size_t binary = FindBinary(ASample);
  if (binary == ASample.size()) return true;
  // An end-of-file mark as the file's very last byte is still text.
  return ASample[binary] == 0x1A && static_cast<int64_t>(binary) == AStreamSize - 1;
}

int DetectCharacterSetOfSample(TByteSpan ASample) {
  if (HasUtf16BeBom(ASample)) return CharacterSetCode(qcsUTF16BE);
  if (HasUtf16LeBom(ASample)) return CharacterSetCode(qcsUTF16LE);
  if (HasUtf8Bom(ASample)) return CharacterSetCode(qcsUTF8);
  // Plain bytes pass every test alike: each test starts at the first other byte, and a
  // sample of plain bytes alone is decided by that one scan.
  const size_t first = SkipPlain(ASample, 0);
  if (first == ASample.size()) return CharacterSetCode(qcsASCII);
  ASample = ASample.subspan(first);
  if (LooksLikeUtf8(ASample)) return CharacterSetCode(qcsUTF8);
  if (LooksLikeIso2022Jp(ASample)) return CharacterSetCode(qcsISO2022JP);
  if (LooksLikeEucJp(ASample)) return CharacterSetCode(qcsEUCJP);
  if (LooksLikeShiftJis(ASample)) return CharacterSetCode(qcsSJIS);
  return -1;  // not plain ASCII either
}

bool IsTextStream(TStream& AStream) {
  const TByteSpan sample = ReadSample(AStream);
  return IsTextSample(sample, AStream.Size());
}

int DetectCharacterSet(TStream& AStream) { return DetectCharacterSetOfSample(ReadSample(AStream)); }
