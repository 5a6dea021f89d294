// libFuzzer target: a file read as text the way the text view reads it. The first bytes
// choose the character set, the wrapping width, the decoding block size and the breaking
// characters; the rest is the file. The text is decoded, split into lines, wrapped at
// three widths, and walked position by position, and the answers of the layout must
// agree with each other.
// The text-or-binary test and the character-set detection see the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "QdUnits/views/QdTextLayout.h"
#include "QdUnits/views/QdTextSource.h"
#include "QdUnits/views/QdTextViewGeometry.h"
#include "QdUnits/views/QdTextViewModel.h"
#include "platform/base/Stream.h"
#include "fuzz/FuzzCheck.h"

namespace {

// At the chosen width lines are checked column by column until this many positions are
// checked (each query of a position costs a copy of its line); the rest, and the other
// widths, only by their sums, to keep a run quick.
constexpr int kDetailedPositions = 160;

struct TInput {
  const uint8_t* Data;
  size_t Size;
  uint8_t Byte(size_t i) const { return i < Size ? Data[i] : 0; }
};

void CheckDetection(const uint8_t* data, size_t size) {
  const TByteSpan sample(data, size);
  const int code = DetectCharacterSetOfSample(sample);
  CHECK(code == -1 || (code >= 10 && code <= 16));
  IsTextSample(sample, static_cast<int64_t>(size));
  // Only the sample counts: a longer file with the same first bytes is judged the same.
  if (size > 0 && data[size - 1] != 0x1A)
    CHECK(IsTextSample(sample, static_cast<int64_t>(size)) == IsTextSample(sample, static_cast<int64_t>(size) + 1));
}

// The stream forms read the same sample (each allocates a whole sample's buffer).
void CheckStreamDetection(TStream& stream, const uint8_t* data, size_t size) {
  const TByteSpan sample(data, size);
  CHECK(IsTextStream(stream) == IsTextSample(sample, static_cast<int64_t>(size)));
  CHECK(DetectCharacterSet(stream) == DetectCharacterSetOfSample(sample));
}

// Every display line against its widths, its source line and the conversions.
void CheckLines(const TQdTextLayout& layout, const TQdTextSource& source, int columnCount, int detailBudget) {
  const int lineCount = layout.LineCount();
  CHECK(lineCount >= 1);
  CHECK(layout.LineNumberDigits() >= 6);
  if (!layout.HasText()) {
    CHECK(source.LineCount() == 0 && lineCount == 1);
    return;
  }
  CHECK(layout.IsEofLine(lineCount - 1));

  int srcLine = 0;
  int detailed = 0;
  String rebuilt;  // the pieces of the current source line put together
  for (int line = 0; line < lineCount - 1; ++line) {
    const StringView text = layout.LineStr(line);
    const TQdCoord src = layout.SrcCoord(line);
    const bool lineBreak = layout.NeedLineBreakChar(line);
    const TBytes widths = layout.CharWidths(line);
    const int positions = layout.PositionCount(line);
    CHECK(src.Y == srcLine);
    CHECK(static_cast<size_t>(positions) == text.size() + (lineBreak ? 1 : 0));
    CHECK(widths.size() == static_cast<size_t>(positions));
    CHECK(!text.empty() || lineBreak);  // no empty piece inside a source line
    CHECK(src.X == (source.LineLength(srcLine) == 0 ? 0 : static_cast<int>(rebuilt.size()) + 1));
    int total = 0;
    for (const uint8_t w : widths) {
      CHECK(w >= 1 && w <= 4);
      total += w;
    }
    CHECK(layout.GetTotalCharWidth(line) == total);
    // A piece passes the width only by its first unit, three hanging units and the
    // second half of a pair that could not move down.
    CHECK(total <= columnCount + 4 + 12 + 1 + (lineBreak ? 1 : 0));
    rebuilt += text;

    if (detailed < detailBudget) {
      detailed += positions;
      int column = 0;
      for (int x = 1; x <= positions; ++x) {
        const TQdCoord coord = MakeCoord(x, line);
        CHECK(layout.IsValidCharCoord(coord));
        CHECK(layout.GetColumnIndexOfChar(x - 1, line) == column);
        CHECK(layout.CharWidth(coord) == widths[static_cast<size_t>(x) - 1]);
        const TQdCoord back = layout.SrcCoordToCharCoord(layout.CharCoordToSrcCoord(coord));
        CHECK(SameCoord(back, coord));
        for (int c = column; c < column + widths[static_cast<size_t>(x) - 1]; ++c) {
          bool lead = false;
          const int index = layout.GetCharIndexOfColumn(c, line, lead);
          // The last position's tail counts as beyond the line.
          if (x == positions && c > column) {
            CHECK(index == -1);
          } else {
            CHECK(index == x);
            CHECK(lead == (c == column));
          }
          CHECK(SameCoord(layout.ColumnLineToCharCoord(c, line), MakeCoord(index, line)));
        }
        column += widths[static_cast<size_t>(x) - 1];
      }
      bool lead = true;
      CHECK(layout.GetCharIndexOfColumn(total, line, lead) == -1);
      // The column within the whole source line: the widths of the earlier pieces added.
      const TQdCoord srcColumn = layout.CharCoordToSrcColumnLineCoord(MakeCoord(1, line));
      CHECK(srcColumn.Y == srcLine && srcColumn.X >= 0);
    }

    if (lineBreak) {
      CHECK(rebuilt == source.Line(srcLine));
      rebuilt.clear();
      ++srcLine;
    }
  }
  CHECK(srcLine == source.LineCount());
  CHECK(!layout.IsValidCharCoord(MakeCoord(0, 0)));
  CHECK(!layout.IsValidCharCoord(MakeCoord(1, lineCount)));
}

// Stepping from the first position reaches the last one and comes back the same way.
void CheckSteps(const TQdTextLayout& layout) {
  if (!layout.HasText()) return;
  int64_t expected = -1;
  for (int line = 0; line < layout.LineCount() - 1; ++line) expected += layout.PositionCount(line);
  if (expected > 200000) return;
  const TQdCoord first = layout.FirstCoord();
  const TQdCoord last = layout.LastCoord();
  TQdCoord coord = first;
  int64_t steps = 0;
  while (!SameCoord(coord, last)) {
    const TQdCoord next = layout.GetNextCharCoord(coord);
    CHECK(layout.IsValidCharCoord(next));
    CHECK(!layout.IsEofLine(next.Y));
    CHECK(SameCoord(layout.GetPriorCharCoord(next), coord));
    coord = next;
    CHECK(++steps <= expected);
  }
  CHECK(steps == expected);
  CHECK(SameCoord(layout.GetNextCharCoord(last), last));
  CHECK(SameCoord(layout.GetPriorCharCoord(first), first));
  CHECK(SameCoord(layout.GetNeighborCharCoord(first, static_cast<int>(expected)), last));
  CHECK(SameCoord(layout.GetNeighborCharCoord(last, -static_cast<int>(expected) - 5), first));
}

// Select all gives every source line with CR LF; a piece of a line is found where it is.
void CheckModel(const TQdTextViewModel& model, const TInput& in) {
  const TQdTextSource& source = model.Source();
  TQdCoordList selection;
  const bool selected = model.MakeSelectAllSelection(selection);
  CHECK(selected == model.HasText());
  if (selected) {
    String expected;
    for (int i = 0; i < source.LineCount(); ++i) {
      expected += source.Line(i);
      expected += u"\r\n";
    }
    CHECK(model.GetSelectedStr(selection) == expected);
  }
  if (!model.HasText()) return;

  const TQdTextLayout& layout = model.Layout();
  const int line = in.Byte(4) % source.LineCount();
  const StringView text = source.Line(line);
  if (!text.empty()) {
    const size_t from = in.Byte(5) % text.size();
    const size_t length = 1 + in.Byte(6) % std::min<size_t>(text.size() - from, 8);
    const StringView needle = text.substr(from, length);
    const TQdCoord found = model.SearchFor(needle, true, layout.FirstCoord(), true);
    CHECK(layout.IsValidCharCoord(found));
    const TQdCoord at = layout.CharCoordToSrcCoord(found);
    CHECK(at.Y >= 0 && at.Y <= line && at.X >= 1);
    CHECK(source.Line(at.Y).substr(static_cast<size_t>(at.X) - 1, needle.size()) == needle);
    const TQdCoord back = model.SearchFor(needle, true, MakeCoord(1, layout.LineCount() - 1), false);
    CHECK(layout.IsValidCharCoord(back));
    model.SearchFor(needle, false, found, true);
  }

  // The painted rows of a view somewhere in the text.
  TQdTextViewMetrics metrics;
  metrics.ClientWidth = 40 + in.Byte(7) * 4;
  metrics.ClientHeight = 20 + in.Byte(8) * 2;
  metrics.ColumnCount = model.ColumnCount();
  metrics.LineCount = layout.LineCount();
  metrics.LineNumberDigits = layout.LineNumberDigits();
  const TQdTextViewGeometry probe(metrics);
  metrics.TopLine = probe.ClampTopLine(in.Byte(9) * in.Byte(10));
  metrics.LeftColumn = probe.ClampLeftColumn(in.Byte(11));
  const TQdTextViewGeometry geometry(metrics);
  const int endLine = geometry.PaintEndLine();
  CHECK(endLine <= layout.LineCount());
  TQdCoordList marks;
  model.FindMarks(kQdTabPattern, metrics.TopLine, endLine, marks);
  for (int i = 0; i < marks.Count(); ++i) CHECK(layout.IsValidCharCoord(marks.Items(i)->Coord));
  for (const TQdColorCodedKind kind :
       {TQdColorCodedKind::cckMailAddress, TQdColorCodedKind::cckUrl, TQdColorCodedKind::cckQuotedLine}) {
    TQdCoordList pairs;
    model.FindColorCodedStrs(kind, metrics.TopLine, endLine - 1, pairs);
    CHECK(pairs.Count() % 2 == 0);
    for (int i = 0; i < pairs.Count(); ++i) CHECK(layout.IsValidCharCoord(pairs.Items(i)->Coord));
    if (pairs.Count() > 0) CHECK(!model.GetColorCodedStr(pairs, pairs.Items(0)->Coord).empty());
  }
  const TRect& area = geometry.ContentsRect();
  for (int k = 0; k < 8; ++k) {
    const int x = area.Left + in.Byte(12 + k) * 3 - 8;
    const int y = area.Top + in.Byte(20 + k) * 2 - 8;
    const TQdCoord hit = model.GetCharCoordFromMouse(geometry, x, y);
    if (hit.Y >= 0) {
      CHECK(hit.Y < layout.LineCount());
      CHECK(hit.X == -1 || layout.IsValidCharCoord(hit));
    }
    const TQdCoord target = model.GetJumpTarget(in.Byte(12 + k), hit.Y >= 0 ? hit.Y : 0);
    CHECK(layout.IsValidCharCoord(target));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Bytes 0..3 choose, 4..27 steer the probes; the file starts at byte 4 as well, so
  // that every byte counts for something.
  const TInput in{Data, Size};
  const size_t skip = Size < 4 ? Size : 4;
  const uint8_t* file = Data + skip;
  const size_t fileSize = Size - skip;
  CheckDetection(file, fileSize);

  const auto charset = static_cast<TQdCharacterSet>(in.Byte(0) % 7);
  const uint8_t options = in.Byte(3);
  TMemoryStream stream;
  stream.LoadFromBytes(file, fileSize);

  // Read at once, and in small blocks: the same lines.
  TQdTextSource source;
  source.LoadFromStream(stream, charset, static_cast<int32_t>(fileSize) + 1);
  TQdTextSource blocks;
  blocks.LoadFromStream(stream, charset, 1 + in.Byte(2) % 64);
  CHECK(blocks.LineCount() == source.LineCount());
  for (int i = 0; i < blocks.LineCount(); ++i) {
    const StringView line = source.Line(i);
    CHECK(blocks.Line(i) == line);
    CHECK(line.find_first_of(StringView(u"\r\n\0", 3)) == StringView::npos);
  }

  TQdTextLayoutOptions layoutOptions;
  // Breaking characters taken from the text itself, surrogates and all.
  if ((options & 3) != 0 && source.LineCount() > 0) {
    const StringView first = source.Line(0);
    const size_t n = std::min<size_t>(first.size(), 1 + (options >> 2) % 6);
    if (options & 1) layoutOptions.HangingChars = String(first.substr(0, n));
    if (options & 2) layoutOptions.RunDownChars = String(first.substr(first.size() - n));
  }
  // Laid out at a narrow width, a wide one and then the chosen one, as a view is
  // resized: at last the same as a layout made afresh.
  const int width = 1 + in.Byte(1) % 160;
  TQdTextLayout layout(source);
  for (const int columns : {1 + in.Byte(1) % 4, 2 * width + 3, width}) {
    layoutOptions.ColumnCount = columns;
    layout.Build(layoutOptions);
    CheckLines(layout, source, columns, columns == width ? kDetailedPositions : 0);
  }
  TQdTextLayout fresh(source);
  fresh.Build(layoutOptions);
  CHECK(fresh.LineCount() == layout.LineCount());
  for (int line = 0; line < layout.LineCount() - 1; ++line) {
    CHECK(fresh.LineStr(line) == layout.LineStr(line));
    CHECK(SameCoord(fresh.SrcCoord(line), layout.SrcCoord(line)));
    CHECK(fresh.NeedLineBreakChar(line) == layout.NeedLineBreakChar(line));
  }
  CheckSteps(layout);

  // The view's model and the stream forms of detection read in large blocks, which
  // costs a sanitized run dearly: only some inputs go through them as well.
  if ((options & 0xC0) == 0xC0) {
    CheckStreamDetection(stream, file, fileSize);
    TQdTextViewModel model;
    model.AssignOptions(layoutOptions, kQdDefaultQuoteChars);
    model.SetCharacterSet(charset);
    model.LoadFromStream(stream);
    CHECK((model.FileSize() == 0) == !model.HasText());
    CHECK(model.Layout().LineCount() == layout.LineCount());
    CheckModel(model, in);
  }
  return 0;
}
