#include "QdUnits/views/QdTextLayout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "platform/base/WorkerPool.h"

namespace {

// The width of every unit, looked up once (the layout asks for each unit of the text):
// 2 for IsWideChar with ambiguous counted wide, 0 for a tab, whose width depends on its
// column, else 1.
const uint8_t* UnitWidths() {
  static const std::array<uint8_t, 0x10000> table = [] {
    std::array<uint8_t, 0x10000> t{};
    for (uint32_t c = 0; c < 0x10000; ++c) t[c] = IsWideChar(static_cast<char16_t>(c), true) ? 2 : 1;
    t[u'\t'] = 0;
    return t;
  }();
  return table.data();
}

inline int UnitWidth(const uint8_t* widths, char16_t c, uint32_t column) {
  const int width = widths[c];
  return width != 0 ? width : 4 - static_cast<int>(column % 4);
}

// The two lines that hold no source text, as the shared item class makes them.
const TQdTextDataItem& EmptyViewItem() {
  static const TQdTextDataItem item = [] {
    TQdTextDataItem i;
    i.SetEmptyData();
    return i;
  }();
  return item;
}

const TQdTextDataItem& EofItem() {
  static const TQdTextDataItem item = [] {
    TQdTextDataItem i;
    i.SetEOFData();
    return i;
  }();
  return item;
}

// Which units hang and which run down, looked up once per unit instead of searching the
// option strings at every break.
class TBreakClasses {
 public:
  explicit TBreakClasses(const TQdTextLayoutOptions& AOptions) : FFlags(0x10000, 0) {
    for (const char16_t c : AOptions.HangingChars) FFlags[c] |= kHanging;
    for (const char16_t c : AOptions.RunDownChars) FFlags[c] |= kRunDown;
  }
  bool Hanging(char16_t c) const { return (FFlags[c] & kHanging) != 0; }
  bool RunDown(char16_t c) const { return (FFlags[c] & kRunDown) != 0; }

 private:
  static constexpr uint8_t kHanging = 1;
  static constexpr uint8_t kRunDown = 2;
  std::vector<uint8_t> FFlags;
};

// Where the segment after an overflow at unit i starts (the segment being built starts at cur).
size_t NextSegmentStart(StringView text, size_t i, size_t cur, const TBreakClasses& classes) {
  const size_t n = text.size();
  auto hanging = [&](size_t k) { return k < n && classes.Hanging(text[k]); };
  auto runDown = [&](size_t k) { return classes.RunDown(text[k]); };
  size_t s;
  if (hanging(i)) s = !hanging(i + 1) ? i + 1 : !hanging(i + 2) ? i + 2 : i + 3;
  else if (runDown(i - 1)) s = i >= 2 && runDown(i - 2) ? i - 2 : i - 1;
  else if (IsHighSurrogateChar(text[i - 1])) s = i - 1;
  else s = i;
  // On very narrow lines the rules can move the break back to the segment's start, which
  // would never end: break at the overflowing unit instead.
  if (s <= cur) s = i;
  // Never between the halves of a surrogate pair (possible through the above, or with
  // surrogates among the configured characters): the pair stays on this segment if it
  // cannot move down whole.
  if (s < n && IsHighSurrogateChar(text[s - 1]) && IsLowSurrogateChar(text[s])) s = s - 1 > cur ? s - 1 : s + 1;
  return s;
}

}  // namespace

int ClampColumnCount(int AColumnCount) { return std::clamp(AColumnCount, kQdMinColumnCount, kQdMaxColumnCount); }

int QdUnitWidth(char16_t AChar, uint32_t ASourceColumn) { return UnitWidth(UnitWidths(), AChar, ASourceColumn); }

void TQdTextLayout::TDisplayLines::Set(size_t AIndex, const TDisplayLine& ALine) {
  TBlock& block = *FBlocks[AIndex / kBlockSize];
  const size_t k = AIndex % kBlockSize;
  block.SrcLine[k] = ALine.SrcLine;
  block.SrcIndex[k] = ALine.SrcIndex;
  block.Flags[k] = static_cast<uint8_t>(ALine.StartColumnMod4 | (ALine.LineBreak ? 4 : 0));
}

void TQdTextLayout::TDisplayLines::push_back(const TDisplayLine& ALine) {
  if (FCount == FBlocks.size() * kBlockSize) FBlocks.push_back(std::make_unique_for_overwrite<TBlock>());
  Set(FCount++, ALine);
}

void TQdTextLayout::TDisplayLines::Resize(size_t ACount) {
  while (FBlocks.size() * kBlockSize < ACount) FBlocks.push_back(std::make_unique_for_overwrite<TBlock>());
  FCount = ACount;
}

void TQdTextLayout::TDisplayLines::FreeUnused() {
  FBlocks.resize((FCount + kBlockSize - 1) / kBlockSize);
  FBlocks.shrink_to_fit();
}

void TQdTextLayout::TDisplayLines::clear() {
  FCount = 0;
  FreeUnused();
}

void TQdTextLayout::Clear() { FLines.clear(); }

namespace {

// Breaks a source line into display lines, handing each to AEmit in order: its start in
// the line, the source column there mod 4, and whether it is the line's last.
template <class TEmit>
void WrapLine(StringView AText, uint32_t AColumns, const TBreakClasses& AClasses,
              const uint8_t* AUnitWidths, TEmit&& AEmit) {
  const size_t n = AText.size();
  // Source columns wrap around at 2^32, which keeps their differences and their value
  // mod 4 (all that tabs need).
  uint32_t column = 0;     // source column after unit i
  size_t cur = 0;          // start of the segment being built
  uint32_t curColumn = 0;  // its source column
  uint32_t recent = 0;     // widths of the last units, unit i in the lowest byte
  for (size_t i = 0; i < n; ++i) {
    const uint32_t width = static_cast<uint32_t>(UnitWidth(AUnitWidths, AText[i], column));
    column += width;
    recent = recent << 8 | width;
    if (column - curColumn <= AColumns || i == cur) continue;  // the first unit of a segment always stays on it
    const size_t s = NextSegmentStart(AText, i, cur, AClasses);
    if (s >= n) break;  // hanging characters ended the line
    AEmit(static_cast<int32_t>(cur), static_cast<uint8_t>(curColumn % 4), false);
    // A break moves at most four units back (never to or before cur, so they all lie in
    // `recent`) or a few ahead.
    uint32_t startColumn = column;
    if (s <= i) {
      for (size_t k = 0; k <= i - s; ++k) startColumn -= recent >> (8 * k) & 0xFF;
    } else {
      for (size_t k = i + 1; k < s; ++k) startColumn += static_cast<uint32_t>(UnitWidth(AUnitWidths, AText[k], startColumn));
    }
    cur = s;
    curColumn = startColumn;
    recent = static_cast<uint32_t>(UnitWidth(AUnitWidths, AText[s], startColumn));
    column = startColumn + recent;
    i = s;
  }
  AEmit(static_cast<int32_t>(cur), static_cast<uint8_t>(curColumn % 4), true);
}

}  // namespace

int TQdTextLayout::BuildParts(const TQdTextSource& ASource) {
  // Below this, waking the workers costs about what they save.
  constexpr int32_t kParallelUnits = int32_t{1} << 20;
  if (ASource.TextLength() < kParallelUnits || ASource.LineCount() < 2) return 1;
  return std::min(TWorkerPool::SharedParts(), ASource.LineCount());
}

void TQdTextLayout::Build(const TQdTextLayoutOptions& AOptions) { Build(AOptions, BuildParts(FSource)); }

void TQdTextLayout::Build(const TQdTextLayoutOptions& AOptions, int AParts) {
  FLines.Reset();
  const int srcCount = FSource.LineCount();
  const uint32_t columns = static_cast<uint32_t>(ClampColumnCount(AOptions.ColumnCount));
  const TBreakClasses classes(AOptions);
  const uint8_t* unitWidths = UnitWidths();
  const int parts = std::clamp(AParts, 1, std::max(srcCount, 1));
  if (parts == 1) {
    for (int32_t line = 0; line < srcCount; ++line)
      WrapLine(FSource.Line(line), columns, classes, unitWidths, [&](int32_t AStart, uint8_t AMod4, bool ABreak) {
        FLines.push_back({line, AStart, AMod4, ABreak});
      });
    FLines.FreeUnused();
    return;
  }
  // Each part takes a run of source lines: it counts their display lines first, and once
  // every part's place is known it writes them there. Wrapping twice needs no memory
  // beyond the display lines themselves.
  auto firstLine = [&](int APart) { return static_cast<int32_t>(int64_t{srcCount} * APart / parts); };
  std::vector<size_t> starts(static_cast<size_t>(parts) + 1, 0);
  TWorkerPool& pool = TWorkerPool::Shared();
  pool.Run(parts, [&](int APart) {
    size_t count = 0;
    for (int32_t line = firstLine(APart); line < firstLine(APart + 1); ++line)
      WrapLine(FSource.Line(line), columns, classes, unitWidths, [&count](int32_t, uint8_t, bool) { ++count; });
    starts[static_cast<size_t>(APart) + 1] = count;
  });
  for (size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  FLines.Resize(starts.back());
  pool.Run(parts, [&](int APart) {
    size_t at = starts[static_cast<size_t>(APart)];
    for (int32_t line = firstLine(APart); line < firstLine(APart + 1); ++line)
      WrapLine(FSource.Line(line), columns, classes, unitWidths, [&](int32_t AStart, uint8_t AMod4, bool ABreak) {
        FLines.Set(at++, {line, AStart, AMod4, ABreak});
      });
  });
  FLines.FreeUnused();
}

int TQdTextLayout::LineNumberDigits() const {
  int digits = 1;
  for (int count = LineCount(); count >= 10; count /= 10) ++digits;
  return std::max(digits, 6);
}

TQdCoord TQdTextLayout::LastCoord() const {
  if (!HasText()) return MakeCoord(1, 0);
  const int line = static_cast<int>(FLines.size()) - 1;
  return MakeCoord(PositionCount(line), line);
}

void TQdTextLayout::CheckLine(int ALine) const {
  if (ALine < 0 || ALine >= LineCount()) throw ListIndexError(ALine);
}

int TQdTextLayout::SegmentLength(size_t AIndex) const {
  const TDisplayLine d = FLines[AIndex];
  const bool continued = AIndex + 1 < FLines.size() && FLines[AIndex + 1].SrcLine == d.SrcLine;
  const int end = continued ? FLines[AIndex + 1].SrcIndex : FSource.LineLength(d.SrcLine);
  return end - d.SrcIndex;
}

const TQdTextDataItem* TQdTextLayout::NoSourceItem(int ALine) const {
  CheckLine(ALine);
  if (!HasText()) return &EmptyViewItem();
  return IsEofLine(ALine) ? &EofItem() : nullptr;
}

StringView TQdTextLayout::LineStr(int ALine) const {
  if (const TQdTextDataItem* item = NoSourceItem(ALine)) return item->LineStr();
  const size_t index = static_cast<size_t>(ALine);
  return FSource.Line(FLines[index].SrcLine).substr(static_cast<size_t>(FLines[index].SrcIndex),
                                                    static_cast<size_t>(SegmentLength(index)));
}

bool TQdTextLayout::NeedLineBreakChar(int ALine) const {
  if (const TQdTextDataItem* item = NoSourceItem(ALine)) return item->NeedLineBreakChar();
  return FLines[static_cast<size_t>(ALine)].LineBreak;
}

TQdCoord TQdTextLayout::SrcCoord(int ALine) const {
  if (const TQdTextDataItem* item = NoSourceItem(ALine)) return item->SrcCoord;
  const TDisplayLine d = FLines[static_cast<size_t>(ALine)];
  return MakeCoord(FSource.LineLength(d.SrcLine) == 0 ? 0 : d.SrcIndex + 1, d.SrcLine);
}

int TQdTextLayout::PositionCount(int ALine) const {
  if (const TQdTextDataItem* item = NoSourceItem(ALine)) return static_cast<int>(item->CharWidthArray.size());
  const size_t index = static_cast<size_t>(ALine);
  return SegmentLength(index) + (FLines[index].LineBreak ? 1 : 0);
}

TBytes TQdTextLayout::CharWidths(int ALine) const {
  if (const TQdTextDataItem* item = NoSourceItem(ALine)) return item->CharWidthArray;
  const StringView text = LineStr(ALine);
  const TDisplayLine d = FLines[static_cast<size_t>(ALine)];
  TBytes widths;
  widths.reserve(text.size() + 1);
  uint32_t column = d.StartColumnMod4;
  for (const char16_t c : text) {
    widths.push_back(static_cast<uint8_t>(QdUnitWidth(c, column)));
    column += widths.back();
  }
  if (d.LineBreak) widths.push_back(1);
  return widths;
}

int TQdTextLayout::CharWidth(const TQdCoord& ACharCoord) const {
  const TBytes widths = CharWidths(ACharCoord.Y);
  const bool inside = ACharCoord.X >= 1 && static_cast<size_t>(ACharCoord.X) <= widths.size();
  return inside ? widths[static_cast<size_t>(ACharCoord.X) - 1] : 1;
}

void TQdTextLayout::GetTextDataItem(int ALine, TQdTextDataItem& AItem) const {
  if (const TQdTextDataItem* item = NoSourceItem(ALine)) {
    AItem = *item;
    return;
  }
  AItem.SetLineStr(String(LineStr(ALine)));
  AItem.SetNeedLineBreakChar(NeedLineBreakChar(ALine));
  AItem.SrcCoord = SrcCoord(ALine);
  AItem.CharWidthArray = CharWidths(ALine);
  AItem.DxArray.clear();
}

TQdTextDataList TQdTextLayout::SingleLineList(int ALine) const {
  TQdTextDataList list;
  auto item = std::make_unique<TQdTextDataItem>();
  GetTextDataItem(ALine, *item);
  list.Add(std::move(item));
  return list;
}

int TQdTextLayout::GetTotalCharWidth(int ALine) const { return SingleLineList(ALine).GetTotalCharWidth(0); }

int TQdTextLayout::GetColumnIndexOfChar(int x, int ALine) const {
  return SingleLineList(ALine).GetColumnIndexOfChar(x, 0);
}

int TQdTextLayout::GetCharIndexOfColumn(int AColumn, int ALine, bool& IsLeadPos) const {
  return SingleLineList(ALine).GetCharIndexOfColumn(AColumn, 0, IsLeadPos);
}

TQdCoord TQdTextLayout::ColumnLineToCharCoord(int AColumn, int ALine) const {
  bool isLeadPos = false;
  return MakeCoord(GetCharIndexOfColumn(AColumn, ALine, isLeadPos), ALine);
}

TQdCoord TQdTextLayout::CharCoordToSrcCoord(const TQdCoord& ACharCoord) const {
  const TQdCoord src = SrcCoord(ACharCoord.Y);
  return MakeCoord(src.X + ACharCoord.X - 1, src.Y);
}

TQdCoord TQdTextLayout::SrcCoordToCharCoord(const TQdCoord& ASrcCoord) const {
  if (!HasText() || ASrcCoord.Y < 0 || ASrcCoord.Y >= FSource.LineCount()) return MakeCoord(-1, -1);
  // The last display line starting at or before the position.
  const TDisplayLine key{ASrcCoord.Y, std::max(ASrcCoord.X - 1, 0), 0, false};
  auto before = [&](const TDisplayLine& a) {
    return a.SrcLine != key.SrcLine ? a.SrcLine < key.SrcLine : a.SrcIndex <= key.SrcIndex;
  };
  // The first line that starts after the position (upper bound by hand: the lines live
  // in blocks, not in one array).
  size_t low = 0, high = FLines.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (before(FLines[mid]))
      low = mid + 1;
    else
      high = mid;
  }
  if (low == 0) return MakeCoord(-1, -1);
  const int line = static_cast<int>(low) - 1;
  const TQdCoord start = SrcCoord(line);
  if (start.Y != ASrcCoord.Y || ASrcCoord.X < start.X || ASrcCoord.X > start.X + PositionCount(line) - 1)
    return MakeCoord(-1, -1);
  return MakeCoord(ASrcCoord.X - start.X + 1, line);
}

TQdCoord TQdTextLayout::CharCoordToSrcColumnLineCoord(const TQdCoord& ACharCoord) const {
  if (NoSourceItem(ACharCoord.Y)) return MakeCoord(ACharCoord.X - 1, -1);
  const TDisplayLine d = FLines[static_cast<size_t>(ACharCoord.Y)];
  const StringView text = FSource.Line(d.SrcLine);
  const size_t end = static_cast<size_t>(d.SrcIndex) +
                     static_cast<size_t>(ClampInt(ACharCoord.X - 1, 0, PositionCount(ACharCoord.Y) - 1));
  int64_t column = 0;
  for (size_t k = 0; k < end && k < text.size(); ++k)
    column += QdUnitWidth(text[k], static_cast<uint32_t>(column));
  return MakeCoord(static_cast<int32_t>(std::min<int64_t>(column, INT32_MAX)), d.SrcLine);
}

TQdCoord TQdTextLayout::GetPriorCharCoord(const TQdCoord& ACharCoord) const {
  if (ACharCoord.X > 1) return MakeCoord(ACharCoord.X - 1, ACharCoord.Y);
  if (ACharCoord.Y > FirstCoord().Y) return MakeCoord(PositionCount(ACharCoord.Y - 1), ACharCoord.Y - 1);
  return FirstCoord();
}

TQdCoord TQdTextLayout::GetNextCharCoord(const TQdCoord& ACharCoord) const {
  if (ACharCoord.X < PositionCount(ACharCoord.Y)) return MakeCoord(ACharCoord.X + 1, ACharCoord.Y);
  const TQdCoord last = LastCoord();
  if (ACharCoord.Y < last.Y) return MakeCoord(1, ACharCoord.Y + 1);
  return last;
}

TQdCoord TQdTextLayout::GetNeighborCharCoord(const TQdCoord& ACharCoord, int ADistance) const {
  TQdCoord coord = ACharCoord;
  for (int64_t step = 0; step < std::abs(static_cast<int64_t>(ADistance)); ++step) {
    const TQdCoord next = ADistance > 0 ? GetNextCharCoord(coord) : GetPriorCharCoord(coord);
    if (SameCoord(next, coord)) break;  // at the first or last position
    coord = next;
  }
  return coord;
}

bool TQdTextLayout::IsValidCharCoord(const TQdCoord& ACharCoord) const {
  return ACharCoord.Y >= 0 && ACharCoord.Y < LineCount() && ACharCoord.Y <= LastCoord().Y + 1 &&
         ACharCoord.X >= 1 && ACharCoord.X <= PositionCount(ACharCoord.Y);
}
