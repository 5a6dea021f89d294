// The text view's model without a window: wrapping, coordinates, geometry, search,
// selections and copy text, marks, colour-coded strings and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "QdUnits/views/QdTextViewModel.h"
#include "platform/base/RegExpr.h"

namespace {

using XY = std::pair<int, int>;
using Lines = std::vector<String>;

// P flattens a coordinate into an (X, Y) pair so EXPECT_EQ can compare it and print it on failure.
// C builds a coordinate with MakeCoord. In these tests X is one-based within a display line and Y
// is a zero-based display line, unless a method works in source terms.
XY P(const TQdCoord& c) { return {c.X, c.Y}; }
TQdCoord C(int x, int y) { return MakeCoord(x, y); }

// Builds a loaded model: the text is encoded with TEncoding::Unicode, streamed from memory and
// read as qcsUTF16LE, so the bytes and the declared character set match. The column count is set
// before loading.
std::unique_ptr<TQdTextViewModel> ModelOf(StringView text, int columns = 80) {
  auto model = std::make_unique<TQdTextViewModel>();
  model->SetColumnCount(columns);
  const TBytes bytes = TEncoding::Unicode()->GetBytes(text);
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  model->SetCharacterSet(qcsUTF16LE);
  model->LoadFromStream(stream);
  return model;
}

// The display lines before the end-of-file line.
Lines TextLines(const TQdTextViewModel& model) {
  // Loaded text always ends in the [EOF] display line, so stopping one short of LineCount returns
  // only the text's own lines. For a model with nothing loaded, LineCount is 1 and the result is
  // empty.
  Lines lines;
  for (int y = 0; y + 1 < model.Layout().LineCount(); ++y) lines.emplace_back(model.Layout().LineStr(y));
  return lines;
}

std::string Show(const Lines& lines) {
  std::string out;
  // The brackets show empty lines and trailing spaces in failure messages.
  for (const String& line : lines) out += "[" + ToUtf8(line) + "]";
  return out;
}

TQdCoordList ListOf(std::initializer_list<TQdCoord> coords) {
  TQdCoordList list;
  // Each coordinate goes into the list as its own owned TQdCoordItem, in the given order.
  for (const TQdCoord& c : coords) list.Add(std::make_unique<TQdCoordItem>(c));
  return list;
}

std::vector<XY> Coords(const TQdCoordList& list) {
  std::vector<XY> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(P(list.Items(i)->Coord));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Wrapping

TEST(TextLayout, WrapsByJapaneseRules) {
  // One wrapping case: the source text and the display lines expected at 10 columns.
  struct Case {
    const char16_t* Text;
    Lines Expected;
  };
  // With 10 columns; 。」） hang, 「 runs down, あ is 2 columns wide.
  const Case cases[] = {
      {u"abcdefghij", {u"abcdefghij"}},
      {u"abcdefghijk", {u"abcdefghij", u"k"}},
      {u"hello world, long", {u"hello worl", u"d, long"}},
      {u"abcdefghi\u3002", {u"abcdefghi\u3002"}},
      {u"abcdefghij\u3002x", {u"abcdefghij\u3002", u"x"}},
      {u"abcdefghi\u3002\u300D\uFF09x", {u"abcdefghi\u3002\u300D\uFF09", u"x"}},
      {u"abcdefghi\u3002\u300D\uFF09\u300Dx", {u"abcdefghi\u3002\u300D\uFF09", u"\u300Dx"}},
      {u"abcdefgh\u300C\u3042123456x", {u"abcdefgh", u"\u300C\u3042123456", u"x"}},
      {u"abcdef\u300C\u300C\u3042", {u"abcdef", u"\u300C\u300C\u3042"}},
      {u"abcdefghi(x", {u"abcdefghi", u"(x"}},
      {u"abcdefgh\u300C\u3002", {u"abcdefgh\u300C\u3002"}},  // hanging is tested first
      {u"abcdefghi\U0001F600", {u"abcdefghi", u"\U0001F600"}},
      {u"\u3042\u3044\u3046\u3048\u304A\u304B", {u"\u3042\u3044\u3046\u3048\u304A", u"\u304B"}},
      {u"a\n\nb", {u"a", u"", u"b"}},
  };
  // Worked cases: "abcdefghij。x" keeps 。 as an 11th character hanging past the edge. With 。」）」 the
  // first three hang and the fourth 」 goes down with x. 「 at column 9 cannot end a line, so it
  // runs down with あ. Five あ-width kana fill exactly 10 columns.
  for (const Case& c : cases) {
    const auto model = ModelOf(c.Text, 10);
    EXPECT_EQ(TextLines(*model), c.Expected) << ToUtf8(c.Text) << ": " << Show(TextLines(*model));
  }
}

TEST(TextLayout, LineBreakMarksAndSourceCoords) {
  // Display lines: "abcdefghij", "k", "" and "x", plus [EOF], which makes 5.
  const auto model = ModelOf(u"abcdefghijk\n\nx", 10);
  const TQdTextLayout& layout = model->Layout();
  ASSERT_EQ(layout.LineCount(), 5);
  // A wrapped line has no break mark; "k" and the empty line end source lines and do. [EOF] has
  // none.
  EXPECT_FALSE(layout.NeedLineBreakChar(0));
  EXPECT_TRUE(layout.NeedLineBreakChar(1));
  EXPECT_TRUE(layout.NeedLineBreakChar(2));
  EXPECT_FALSE(layout.NeedLineBreakChar(4));
  EXPECT_EQ(P(layout.SrcCoord(0)), XY(1, 0));
  EXPECT_EQ(P(layout.SrcCoord(1)), XY(11, 0));
  EXPECT_EQ(P(layout.SrcCoord(2)), XY(0, 1));  // an empty source line
  EXPECT_EQ(P(layout.SrcCoord(4)), XY(-1, -1));
  // Positions count the break mark: ten letters and none on the wrapped line, k plus its mark, and
  // the mark alone on the empty line, which is one column wide.
  EXPECT_EQ(layout.PositionCount(0), 10);
  EXPECT_EQ(layout.PositionCount(1), 2);
  EXPECT_EQ(layout.PositionCount(2), 1);
  EXPECT_EQ(layout.CharWidths(2), TBytes{1});
  // A line of exactly ColumnCount columns keeps its line-break mark at column 10.
  const auto full = ModelOf(u"abcdefghij", 10);
  EXPECT_EQ(full->Layout().GetColumnIndexOfChar(10, 0), 10);
  EXPECT_EQ(P(full->Layout().LastCoord()), XY(11, 0));
}

TEST(TextLayout, EndOfFileLine) {
  // One character gives one text line plus [EOF].
  const auto model = ModelOf(u"x");
  const TQdTextLayout& layout = model->Layout();
  ASSERT_EQ(layout.LineCount(), 2);
  // [EOF] is five one-column characters. The last position is x's break mark, (2, 0), not a
  // position on [EOF]. Two lines still need 6 digits, the smallest width the LineNumberDigits test
  // also shows.
  EXPECT_EQ(layout.LineStr(1), u"[EOF]");
  EXPECT_TRUE(layout.IsEofLine(1));
  EXPECT_EQ(layout.CharWidths(1), TBytes(5, 1));
  EXPECT_EQ(P(layout.LastCoord()), XY(2, 0));
  EXPECT_EQ(layout.LineNumberDigits(), 6);

  // The data item of [EOF] carries its text but no break mark.
  TQdTextDataItem item;
  layout.GetTextDataItem(1, item);
  EXPECT_EQ(item.LineStr(), u"[EOF]");
  EXPECT_FALSE(item.NeedLineBreakChar());

  // A model with nothing loaded has one line that is not [EOF] but still has a break mark. That
  // mark is the only position, (1, 0), and asking for a second line throws EListError.
  const TQdTextViewModel empty;
  EXPECT_EQ(empty.Layout().LineCount(), 1);
  EXPECT_FALSE(empty.Layout().IsEofLine(0));
  EXPECT_TRUE(empty.Layout().NeedLineBreakChar(0));
  EXPECT_EQ(P(empty.Layout().LastCoord()), XY(1, 0));
  EXPECT_THROW(empty.Layout().LineStr(1), EListError);
}

TEST(TextLayout, TabWidthsFollowSourceColumns) {
  // Tab stops fall every 4 columns here. A tab at column 0 is 4 wide, at column 5 it reaches 8
  // (width 3), at column 8 it reaches 12 (width 4). Each list ends with the break mark's 1.
  EXPECT_EQ(ModelOf(u"\tx")->Layout().CharWidths(0), (TBytes{4, 1, 1}));
  EXPECT_EQ(ModelOf(u"abcde\tx")->Layout().CharWidths(0), (TBytes{1, 1, 1, 1, 1, 3, 1, 1}));
  EXPECT_EQ(ModelOf(u"abcdefgh\tx")->Layout().CharWidths(0), (TBytes{1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1}));
  // After wrapping a tab keeps the width it has in the whole source line.
  const auto model = ModelOf(u"abcdefghijk\t", 10);
  EXPECT_EQ(model->Layout().CharWidths(1), (TBytes{1, 1, 1}));
  const auto moved = ModelOf(u"abcdefghij\tk", 10);
  ASSERT_EQ(TextLines(*moved), (Lines{u"abcdefghij", u"\tk"}));
  EXPECT_EQ(moved->Layout().CharWidths(1), (TBytes{2, 1, 1}));
  // Wide and ambiguous characters are 2, each surrogate half 1.
  EXPECT_EQ(ModelOf(u"\u3042\u00A1\uFF61\U0001F600")->Layout().CharWidths(0), (TBytes{2, 2, 1, 1, 1, 1}));
}

// Narrow column counts (a settings file can hold anything) must still end, with no empty
// display line and no surrogate pair cut in two.
TEST(TextLayout, NarrowColumnCountsEndAndKeepPairs) {
  // Inputs that stress narrow columns: runs of run-down and hanging marks, surrogate pairs between
  // ASCII, tabs and opening brackets.
  const char16_t* texts[] = {
      u"abcdefghijk",
      u"\u300C\u300C\u3042\u300C\u3042\u3044\u300D\u3002\u3002\u3002\u300Dx",
      u"a\U0001F600b\U0001F600\U0001F600",
      u"\t\tab\tc",
      u"((((((x",
      u"\u3002\u3002\u3002\u3002\u3002",
      u"\u300C\U0001F600(\U0001F600",
  };
  // For every width from 1 to 12 and every text, each display line is non-empty and no line starts
  // with a low surrogate. Joining the lines gives the source back, so no unit is dropped or
  // repeated.
  for (int columns = 1; columns <= 12; ++columns) {
    for (const char16_t* text : texts) {
      const auto model = ModelOf(text, columns);
      const TQdTextLayout& layout = model->Layout();
      String joined;
      for (int y = 0; y + 1 < layout.LineCount(); ++y) {
        const StringView segment = layout.LineStr(y);
        ASSERT_FALSE(segment.empty()) << ToUtf8(text) << " at " << columns << " columns";
        EXPECT_FALSE(IsLowSurrogateChar(segment.front())) << ToUtf8(text) << " at " << columns << " columns";
        joined += segment;
      }
      EXPECT_EQ(joined, text) << columns;
    }
  }
  // Exact results for some narrow widths.
  struct Case {
    int Columns;
    const char16_t* Text;
    Lines Expected;
  };
  // At one column, あ stays whole though 2 wide. 「あ must split because 「 cannot run down onto a
  // full line. Of five 。, three hang after the first, as with 。」） at 10 columns, and the fifth
  // goes down. At 3 columns, 「 runs down with c.
  const Case cases[] = {
      {1, u"ab", {u"a", u"b"}},
      {1, u"\u3042", {u"\u3042"}},
      {1, u"\u300C\u3042", {u"\u300C", u"\u3042"}},
      {1, u"a\U0001F600b", {u"a", u"\U0001F600", u"b"}},
      {1, u"\tx", {u"\t", u"x"}},
      {1, u"\u3002\u3002\u3002\u3002\u3002", {u"\u3002\u3002\u3002\u3002", u"\u3002"}},
      {2, u"\u300C\u300C\u3042", {u"\u300C", u"\u300C", u"\u3042"}},
      {3, u"ab\u300Cc", {u"ab", u"\u300Cc"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextLines(*ModelOf(c.Text, c.Columns)), c.Expected)
        << c.Columns << " " << ToUtf8(c.Text) << ": " << Show(TextLines(*ModelOf(c.Text, c.Columns)));
}

TEST(TextLayout, ColumnCountIsKeptInBounds) {
  // Values below 1 become 1 and INT_MAX becomes kQdMaxColumnCount. Values in between are kept as
  // given.
  TQdTextViewModel model;
  for (const auto& [value, stored] : std::vector<XY>{{0, 1}, {-5, 1}, {1, 1}, {120, 120}, {INT_MAX, kQdMaxColumnCount}}) {
    model.SetColumnCount(value);
    EXPECT_EQ(model.ColumnCount(), stored) << value;
  }
  // AssignOptions keeps the same lower bound as SetColumnCount.
  model.AssignOptions(TQdTextLayoutOptions{-3, u"", u""}, u"");
  EXPECT_EQ(model.ColumnCount(), 1);
}

TEST(TextLayout, LineNumberDigits) {
  // 999998 line feeds make 999998 source lines; with [EOF] that is 999999 display lines and 6
  // digits. One more line feed gives 1000000 lines and 7 digits.
  EXPECT_EQ(ModelOf(String(999998, u'\n'))->Layout().LineNumberDigits(), 6);   // 999999 lines with [EOF]
  EXPECT_EQ(ModelOf(String(999999, u'\n'))->Layout().LineNumberDigits(), 7);  // 1000000
}

// ---------------------------------------------------------------------------
// Coordinates

TEST(TextLayout, SourceCoordsRoundTrip) {
  const auto model = ModelOf(u"abcdefghijklmnopqrstuvwxyz\n\n\u3042\u3044\u3046\u3048\u304A\u304B\u304D\n\tx", 10);
  const TQdTextLayout& layout = model->Layout();
  // Every position, break marks included, must map to the source and back to itself.
  for (int y = 0; y + 1 < layout.LineCount(); ++y) {
    for (int x = 1; x <= layout.PositionCount(y); ++x) {
      const TQdCoord src = layout.CharCoordToSrcCoord(C(x, y));
      EXPECT_EQ(P(layout.SrcCoordToCharCoord(src)), XY(x, y)) << "(" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(P(layout.CharCoordToSrcCoord(C(7, 2))), XY(27, 0));  // the line-break mark: length + 1
  EXPECT_EQ(P(layout.CharCoordToSrcCoord(C(1, 3))), XY(0, 1));   // an empty source line
  EXPECT_EQ(P(layout.CharCoordToSrcCoord(C(2, 7))), XY(0, -1));  // [EOF]
  EXPECT_EQ(P(layout.SrcCoordToCharCoord(C(1, 1))), XY(-1, -1));
  EXPECT_EQ(P(layout.SrcCoordToCharCoord(C(28, 0))), XY(-1, -1));
  EXPECT_EQ(P(layout.SrcCoordToCharCoord(C(1, 9))), XY(-1, -1));
  EXPECT_EQ(P(layout.SrcCoordToCharCoord(C(1, -1))), XY(-1, -1));
}

TEST(TextLayout, SourceColumns) {
  // Source columns are zero-based, and a wrapped line starts at the column where its source part
  // starts.
  const auto model = ModelOf(u"abcdefghij\tkl", 10);
  const TQdTextLayout& layout = model->Layout();
  ASSERT_EQ(TextLines(*model), (Lines{u"abcdefghij", u"\tkl"}));
  // The tab starts at source column 10, k follows the tab at 12, and the break mark of "\tkl" is
  // at 14. The [EOF] line gives X - 1 and line -1.
  EXPECT_EQ(P(layout.CharCoordToSrcColumnLineCoord(C(1, 1))), XY(10, 0));
  EXPECT_EQ(P(layout.CharCoordToSrcColumnLineCoord(C(2, 1))), XY(12, 0));
  EXPECT_EQ(P(layout.CharCoordToSrcColumnLineCoord(C(4, 1))), XY(14, 0));
  EXPECT_EQ(P(layout.CharCoordToSrcColumnLineCoord(C(3, 2))), XY(2, -1));
}

TEST(TextLayout, ColumnsAndCharacters) {
  const auto model = ModelOf(u"a\u3042b");
  const TQdTextLayout& layout = model->Layout();
  struct Case {
    int Column, Index;
    bool Lead;
  };
  // lead starts as the opposite of the expected flag, so each check proves the call wrote it.
  // Column 2 is あ's trailing half (index 2, lead false), and column 5 lies past the mark (-1).
  for (const Case& c : {Case{0, 1, true}, Case{1, 2, true}, Case{2, 2, false}, Case{3, 3, true}, Case{4, 4, true},
                        Case{5, -1, false}}) {
    bool lead = !c.Lead;
    EXPECT_EQ(layout.GetCharIndexOfColumn(c.Column, 0, lead), c.Index) << c.Column;
    EXPECT_EQ(lead, c.Lead) << c.Column;
  }
  // Total width 5 includes the mark's column. A column past the line gives X -1 but keeps the
  // line.
  EXPECT_EQ(layout.GetTotalCharWidth(0), 5);
  EXPECT_EQ(layout.GetColumnIndexOfChar(2, 0), 3);
  EXPECT_EQ(P(layout.ColumnLineToCharCoord(9, 0)), XY(-1, 0));
  EXPECT_EQ(layout.CharWidth(C(2, 0)), 2);

  // A display line whose last character is wide at columns 78 and 79.
  const auto wide = ModelOf(String(78, u'a') + u"\u3042b");
  EXPECT_EQ(wide->Layout().LineStr(0).size(), 79u);
  EXPECT_EQ(P(wide->Layout().ColumnLineToCharCoord(78, 0)), XY(79, 0));
  EXPECT_EQ(P(wide->Layout().ColumnLineToCharCoord(79, 0)), XY(-1, 0));
}

TEST(TextLayout, TextDataItems) {
  const auto model = ModelOf(u"abcdefghij\u3042k", 10);
  TQdTextDataItem item;
  model->Layout().GetTextDataItem(1, item);
  EXPECT_EQ(item.LineStr(), u"\u3042k");
  EXPECT_TRUE(item.NeedLineBreakChar());
  EXPECT_EQ(P(item.SrcCoord), XY(11, 0));
  EXPECT_EQ(item.CharWidthArray, (TBytes{2, 1, 1}));
  // SetDxData multiplies each column width by the cell width: 2 × 8, 1 × 8, 1 × 8.
  item.SetDxData(8);
  EXPECT_EQ(item.DxArray, (std::vector<int32_t>{16, 8, 8}));

  // The reused item's earlier DxArray is cleared by GetTextDataItem. An unloaded model gives an
  // empty text with one mark column and no source coordinate.
  const TQdTextViewModel empty;
  empty.Layout().GetTextDataItem(0, item);
  EXPECT_EQ(item.LineStr(), u"");
  EXPECT_EQ(item.CharWidthArray, TBytes{1});
  EXPECT_TRUE(item.DxArray.empty());
  EXPECT_EQ(P(item.SrcCoord), XY(-1, -1));
}

TEST(TextLayout, NeighboursNeverReachTheEndOfFileLine) {
  const auto model = ModelOf(u"abcdefghijk\nxy", 10);
  const TQdTextLayout& layout = model->Layout();
  ASSERT_EQ(P(layout.LastCoord()), XY(3, 2));
  struct Case {
    TQdCoord From;
    int Distance;
    XY Expected;
  };
  // Worked steps from (1, 0): 9 steps reach j, then k at 10 steps, k's mark at 11, x at 12 and y
  // at 13. Steps never pass the last position, and INT_MIN does not wrap around. From [EOF],
  // stepping back moves within it until X 1, then to (3, 2); stepping forward lands on (3, 2).
  const Case cases[] = {
      {C(10, 0), 1, {1, 1}},  {C(2, 1), 1, {1, 2}},    {C(3, 2), 1, {3, 2}},  {C(1, 1), -1, {10, 0}},
      {C(1, 0), -1, {1, 0}},  {C(1, 0), 13, {2, 2}},   {C(2, 2), -13, {1, 0}}, {C(1, 0), 1000, {3, 2}},
      {C(4, 0), 0, {4, 0}},   {C(2, 3), -1, {1, 3}},   {C(1, 3), -1, {3, 2}},  {C(5, 3), 1, {3, 2}},
      {C(1, 0), INT_MIN, {1, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(P(layout.GetNeighborCharCoord(c.From, c.Distance)), c.Expected)
        << "(" << c.From.X << ", " << c.From.Y << ") by " << c.Distance;
}

TEST(TextLayout, ValidPositions) {
  // [EOF] has positions 1 to 5, one per character. X 0 is never valid, a wrapped line ends at its
  // 10th character, and lines outside 0 to 3 are rejected.
  const auto model = ModelOf(u"abcdefghijk\nxy", 10);
  for (const auto& [coord, valid] : std::vector<std::pair<TQdCoord, bool>>{
           {C(1, 3), true}, {C(5, 3), true}, {C(6, 3), false}, {C(0, 0), false}, {C(10, 0), true},
           {C(11, 0), false}, {C(1, 4), false}, {C(1, -1), false}})
    EXPECT_EQ(model->Layout().IsValidCharCoord(coord), valid) << coord.X << ", " << coord.Y;
  // An unloaded model's only valid position is its break mark, (1, 0).
  const TQdTextViewModel empty;
  EXPECT_TRUE(empty.Layout().IsValidCharCoord(C(1, 0)));
  EXPECT_FALSE(empty.Layout().IsValidCharCoord(C(2, 0)));
  EXPECT_FALSE(empty.Layout().IsValidCharCoord(C(1, 1)));
}

// ---------------------------------------------------------------------------
// Geometry

TEST(TextViewGeometry, AreasAndVisibleExtent) {
  // 800 × 480 client area, 8-pixel cells, 16-pixel lines and 100 lines, with line numbers shown by
  // default.
  TQdTextViewMetrics m;
  m.ClientWidth = 800;
  m.ClientHeight = 480;
  m.CellWidth = 8;
  m.LineHeight = 16;
  m.LineCount = 100;
  const TQdTextViewGeometry wide(m);
  // The line-number gutter is the fixed area of 80 pixels; the text starts after it. 480 / 16
  // gives exactly 30 lines with no partial one. The top line can reach 100 - 30 = 70.
  EXPECT_EQ(wide.FixedRect(), Rect(0, 0, 80, 480));
  EXPECT_EQ(wide.ContentsRect(), Rect(80, 0, 776, 480));
  EXPECT_EQ(wide.LayoutInfo().VisibleColumnCount, 80);
  EXPECT_EQ(wide.LayoutInfo().ActualVisibleColumnCount, 80);
  EXPECT_EQ(wide.LayoutInfo().VisibleLineCount, 30);
  EXPECT_EQ(wide.LayoutInfo().LinePartial, 0);
  EXPECT_EQ(wide.GetMaxLeftColumn(), 7);
  EXPECT_EQ(wide.GetMaxTopLine(), 70);
  EXPECT_FALSE(wide.IsHorzScrollable());
  EXPECT_TRUE(wide.IsVertScrollable());

  // 488 pixels is 30 lines plus 8 pixels, so one partial line is counted. Column 60 is clamped to
  // the largest left column, 47.
  m.ClientWidth = 405;
  m.ClientHeight = 488;
  m.LeftColumn = 45;
  const TQdTextViewGeometry narrow(m);
  EXPECT_EQ(narrow.LayoutInfo().VisibleColumnCount, 40);
  EXPECT_EQ(narrow.LayoutInfo().ColumnPartial, 1);
  EXPECT_EQ(narrow.LayoutInfo().ActualVisibleColumnCount, 35);
  EXPECT_EQ(narrow.LayoutInfo().LinePartial, 1);
  EXPECT_EQ(narrow.GetMaxLeftColumn(), 47);
  EXPECT_EQ(narrow.ClampLeftColumn(60), 47);
  EXPECT_EQ(narrow.PaintEndLine(), 31);
  EXPECT_TRUE(narrow.IsHorzScrollable());

  // With line numbers off, the gutter has no width. 30 lines fit 480 / 16 exactly, so vertical
  // scrolling starts at 31 lines.
  m.ShowLineNumber = false;
  m.LineCount = 30;
  m.ClientHeight = 480;
  const TQdTextViewGeometry plain(m);
  EXPECT_EQ(plain.FixedRect().Right, 0);
  EXPECT_EQ(plain.ContentsRect().Left, 0);
  EXPECT_FALSE(plain.IsVertScrollable());
  m.LineCount = 31;
  EXPECT_TRUE(TQdTextViewGeometry(m).IsVertScrollable());
}

TEST(TextViewGeometry, DegenerateMetricsDoNotDivideByZero) {
  // Zero cell and line sizes, a negative width and a huge column count must give zero visible
  // columns and lines, no division by zero and no hit for any point. The contents area keeps a
  // positive width.
  TQdTextViewMetrics m;
  m.CellWidth = 0;
  m.LineHeight = 0;
  m.ClientWidth = -10;
  m.ColumnCount = INT_MAX;
  const TQdTextViewGeometry g(m);
  EXPECT_EQ(g.LayoutInfo().VisibleColumnCount, 0);
  EXPECT_EQ(g.LayoutInfo().VisibleLineCount, 0);
  EXPECT_EQ(P(g.ColumnLineFromPoint(0, 0)), XY(-1, -1));
  EXPECT_GT(g.ContentsRect().Right, g.ContentsRect().Left);
}

TEST(TextViewGeometry, PointsToColumnsAndLines) {
  // Only client size and line count are set; the results below match an 8-pixel cell, a 16-pixel
  // line and an 80-pixel gutter.
  TQdTextViewMetrics m;
  m.ClientWidth = 800;
  m.ClientHeight = 480;
  m.LineCount = 100;
  const TQdTextViewGeometry g(m);
  // x 80 is the first text column and x 79 is still gutter. (775 - 80) / 8 rounds down to 86 and
  // 479 / 16 to 29. x 776 and y 480 are outside the text area.
  EXPECT_EQ(P(g.ColumnLineFromPoint(80, 0)), XY(0, 0));
  EXPECT_EQ(P(g.ColumnLineFromPoint(79, 0)), XY(-1, -1));
  EXPECT_EQ(P(g.ColumnLineFromPoint(775, 479)), XY(86, 29));
  EXPECT_EQ(P(g.ColumnLineFromPoint(776, 0)), XY(-1, -1));
  EXPECT_EQ(P(g.ColumnLineFromPoint(100, 480)), XY(-1, -1));
  // After scrolling, the point (80, 16) is the left column and the top line + 1. Column 0 lies 3
  // cells left of the gutter edge: 80 - 3 × 8 = 56.
  m.LeftColumn = 3;
  m.TopLine = 5;
  const TQdTextViewGeometry scrolled(m);
  EXPECT_EQ(P(scrolled.ColumnLineFromPoint(80, 16)), XY(3, 6));
  EXPECT_EQ(scrolled.LineTop(6), 16);
  EXPECT_EQ(scrolled.ColumnLeft(3), 80);
  EXPECT_EQ(scrolled.ColumnLeft(0), 56);
}

TEST(TextViewGeometry, JumpAndVisibilityArithmetic) {
  TQdTextViewMetrics m;
  m.ClientWidth = 400;  // 40 visible columns
  m.ClientHeight = 480; // 30 visible lines
  m.LineCount = 100;
  m.TopLine = 10;
  const TQdTextViewGeometry g(m);
  EXPECT_EQ(g.JumpLineDistance(15, 50), 35);
  EXPECT_EQ(g.JumpLineDistance(15, 95), 60);
  EXPECT_EQ(g.JumpLineDistance(15, 0), -10);
  // Column 39 is already visible; column 45 needs 45 - 39 = 6.
  EXPECT_EQ(g.JumpColumnDistance(39), 0);
  EXPECT_EQ(g.JumpColumnDistance(45), 6);
  // A 2-wide character at 50 needs left column 50 + 2 - 40 = 12. A column left of the view becomes
  // the left column; one already visible keeps left column 0.
  EXPECT_EQ(g.ColumnVisibleLeftColumn(50, 2), 12);
  EXPECT_EQ(g.ColumnVisibleLeftColumn(5, 1), 0);
  EXPECT_EQ(g.LineVisibleTopLine(5), 5);
  EXPECT_EQ(g.LineVisibleTopLine(45), 15);
  EXPECT_EQ(g.LineVisibleTopLine(40), 10);
  EXPECT_EQ(g.LineVisibleTopLine(99), 69);
  m.LeftColumn = 10;
  EXPECT_EQ(TQdTextViewGeometry(m).ColumnVisibleLeftColumn(5, 1), 5);
}

TEST(TextViewModel, CharCoordFromMouse) {
  // Lines are "abc", "de" and [EOF], seen with the default metrics.
  const auto model = ModelOf(u"abc\nde");
  TQdTextViewMetrics m;
  m.ClientWidth = 800;
  m.ClientHeight = 480;
  m.LineCount = model->Layout().LineCount();
  const TQdTextViewGeometry g(m);
  EXPECT_EQ(P(model->GetCharCoordFromMouse(g, 88, 0)), XY(2, 0));
  EXPECT_EQ(P(model->GetCharCoordFromMouse(g, 80 + 8 * 10, 15)), XY(-1, 0));
  EXPECT_EQ(P(model->GetCharCoordFromMouse(g, 80, 32)), XY(1, 2));  // [EOF]
  EXPECT_EQ(P(model->GetCharCoordFromMouse(g, 80, 48)), XY(-1, -1));
  EXPECT_EQ(P(model->GetCharCoordFromMouse(g, 10, 0)), XY(-1, -1));
}

// ---------------------------------------------------------------------------
// Search

TEST(TextViewModel, Search) {
  // 0: "one ABC two abc"  1: ""  2: "xyz ＡＢＣ abc"  3: "last"  4: [EOF]
  const auto model = ModelOf(u"one ABC two abc\n\nxyz \uFF21\uFF22\uFF23 abc\nlast");
  // One search case: the needle, case sensitivity, the start position, the direction and the
  // expected match start.
  struct Case {
    const char16_t* Needle;
    bool CaseSensitive;
    TQdCoord Start;
    bool Forward;
    XY Expected;
  };
  const Case cases[] = {
      {u"abc", false, C(1, 0), true, {5, 0}},
      {u"abc", true, C(1, 0), true, {13, 0}},
      {u"ONE", false, C(1, 0), true, {1, 0}},
      {u"abc", false, C(5, 0), true, {5, 0}},  // a match under the start is found
      {u"abc", false, C(6, 0), true, {13, 0}},
      {u"abc", false, C(14, 0), true, {9, 2}},  // skips the full-width letters
      {u"\uFF21\uFF22\uFF23", false, C(1, 0), true, {5, 2}},
      {u"abc", false, C(16, 0), true, {9, 2}},  // from the line break
      {u"abc", false, C(1, 1), true, {9, 2}},   // from an empty line
      {u"zzz", false, C(1, 0), true, {-1, -1}},
      {u"", false, C(1, 0), true, {-1, -1}},
      {u"abc", false, C(9, 9), true, {-1, -1}},   // no such position
      {u"abc", false, C(2, 4), true, {-1, -1}},   // nothing follows [EOF]
      {u"abc", false, C(2, 4), false, {9, 2}},    // everything precedes it
      {u"abc", false, C(11, 2), false, {13, 0}},  // the match must end before the start
      {u"abc", false, C(12, 2), false, {9, 2}},
      {u"abc", false, C(13, 0), false, {5, 0}},
      {u"abc", true, C(13, 0), false, {-1, -1}},
      {u"last", false, C(1, 0), false, {-1, -1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(P(model->SearchFor(c.Needle, c.CaseSensitive, c.Start, c.Forward)), c.Expected)
        << ToUtf8(c.Needle) << " from (" << c.Start.X << ", " << c.Start.Y << ")" << (c.Forward ? " forward" : " back");
  // A model with nothing loaded finds nothing.
  EXPECT_EQ(P(TQdTextViewModel().SearchFor(u"a", false, C(1, 0), true)), XY(-1, -1));
}

TEST(TextViewModel, SearchAcrossWrappedLines) {
  const auto model = ModelOf(u"0123456789abcdef", 10);
  const TQdCoord found = model->SearchFor(u"89AB", false, C(1, 0), true);
  EXPECT_EQ(P(found), XY(9, 0));
  EXPECT_EQ(P(model->Layout().GetNeighborCharCoord(found, 3)), XY(2, 1));  // the match's last character
}

// ---------------------------------------------------------------------------
// Selections and copy text

TEST(TextViewModel, SelectionRanges) {
  const auto model = ModelOf(u"ab\ncd");
  TQdCoordList list;
  model->MakeSelectionRange(list, C(3, 0), C(1, 0));
  EXPECT_EQ(Coords(list), (std::vector<XY>{{1, 0}, {2, 0}}));
  model->MakeSelectionRange(list, C(2, 0), C(2, 0));
  EXPECT_EQ(list.Count(), 0);
  model->MakeSelectionRange(list, C(1, 1), C(2, 0));
  EXPECT_EQ(Coords(list), (std::vector<XY>{{2, 0}, {3, 0}}));

  // A character range keeps both given ends as they are. Select-all ends on the last line's break
  // mark. An invalid end returns false and empties the list.
  EXPECT_TRUE(model->MakeCharRangeSelection(list, C(2, 0), C(1, 1)));
  EXPECT_EQ(Coords(list), (std::vector<XY>{{2, 0}, {1, 1}}));
  EXPECT_TRUE(model->MakeSelectAllSelection(list));
  EXPECT_EQ(Coords(list), (std::vector<XY>{{1, 0}, {3, 1}}));
  EXPECT_FALSE(model->MakeCharRangeSelection(list, C(9, 0), C(1, 1)));
  EXPECT_EQ(list.Count(), 0);

  // With no text, select-all fails and leaves the list empty.
  const TQdTextViewModel empty;
  EXPECT_FALSE(empty.MakeSelectAllSelection(list));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TextViewModel, CopyText) {
  // Every break mark copies as CR LF, even the last line's, whose source had no line feed.
  const auto model = ModelOf(u"a\n\nb");
  TQdCoordList list;
  ASSERT_TRUE(model->MakeSelectAllSelection(list));
  EXPECT_EQ(model->GetSelectedStr(list), u"a\r\n\r\nb\r\n");
  // An empty line's mark alone copies as one CR LF. A range running into [EOF] stops at the last
  // real position, and a range wholly on [EOF] copies nothing.
  EXPECT_EQ(model->GetSelectedStr(ListOf({C(1, 1), C(1, 1)})), u"\r\n");  // an empty line's break
  EXPECT_EQ(model->GetSelectedStr(ListOf({C(1, 0), C(3, 3)})), u"a\r\n\r\nb\r\n");  // reaching into [EOF]
  EXPECT_EQ(model->GetSelectedStr(ListOf({C(1, 3), C(2, 3)})), u"");
  EXPECT_EQ(model->GetSelectedStr(TQdCoordList()), u"");

  const auto two = ModelOf(u"ab\ncd");
  EXPECT_EQ(two->GetSelectedStr(ListOf({C(1, 0), C(3, 0)})), u"ab\r\n");  // ends on the line break
  EXPECT_EQ(two->GetSelectedStr(ListOf({C(2, 0), C(2, 0)})), u"b");
  EXPECT_EQ(two->GetSelectedStr(ListOf({C(2, 0), C(1, 1)})), u"b\r\nc");

  const auto wrapped = ModelOf(u"0123456789abcdef", 10);
  ASSERT_TRUE(wrapped->MakeCharRangeSelection(list, C(3, 0), C(2, 1)));
  EXPECT_EQ(wrapped->GetSelectedStr(list), u"23456789ab");  // no break for wrapping
}

TEST(TextViewModel, TheCopyLengthIsMeasuredWithoutBuildingTheText) {
  // Every selection of a few small texts: wrapped lines, empty lines, a last line with
  // and without its break, CR LF and LF breaks; its length is that of its copy text.
  for (const StringView text : {StringView(u"a\n\nb"), StringView(u"0123456789abcdef\r\n\r\nxy\n"),
                                StringView(u"\n\n"), StringView(u"abc")}) {
    SCOPED_TRACE(ToUtf8(String(text)));
    // Every position from first to last, plus one on [EOF], taken in order; each pair with i ≤ j
    // is one selection.
    const auto model = ModelOf(text, 10);
    const TQdTextLayout& layout = model->Layout();
    std::vector<TQdCoord> positions{layout.FirstCoord()};
    while (!SameCoord(positions.back(), layout.LastCoord()))
      positions.push_back(layout.GetNextCharCoord(positions.back()));
    positions.push_back(MakeCoord(1, layout.LastCoord().Y + 1));  // on the end-of-file line
    for (size_t i = 0; i < positions.size(); ++i)
      for (size_t j = i; j < positions.size(); ++j) {
        const TQdCoordList list = ListOf({positions[i], positions[j]});
        EXPECT_EQ(model->GetSelectedStrLength(list), static_cast<int64_t>(model->GetSelectedStr(list).size()))
            << positions[i].X << "," << positions[i].Y << " .. " << positions[j].X << "," << positions[j].Y;
      }
  }
  // An empty list, or a model with nothing loaded, measures 0.
  EXPECT_EQ(ModelOf(u"ab")->GetSelectedStrLength(TQdCoordList()), 0);
  EXPECT_EQ(TQdTextViewModel().GetSelectedStrLength(ListOf({C(1, 0), C(1, 0)})), 0);
}

TEST(TextViewModel, SourceTextBetweenPositions) {
  // Lines "abc", "", "def" and "xyz" at 80 columns, so display and source lines match.
  const auto model = ModelOf(u"abc\n\ndef\nxyz");
  EXPECT_EQ(model->GetSrcStr(C(2, 0), C(3, 0)), u"bc");
  // Reversed ends give the same text as ordered ones. A break mark alone gives CR LF, and X 0 on
  // the empty line stands for its break. A line past the text throws EListError.
  EXPECT_EQ(model->GetSrcStr(C(2, 3), C(2, 0)), u"bc\r\n\r\ndef\r\nxy");
  EXPECT_EQ(model->GetSrcStr(C(4, 0), C(4, 0)), u"\r\n");
  EXPECT_EQ(model->GetSrcStr(C(1, 2), C(4, 2)), u"def\r\n");
  EXPECT_EQ(model->GetSrcStr(C(1, 0), C(0, 1)), u"abc\r\n\r\n");
  EXPECT_THROW(model->GetSrcStr(C(1, 0), C(1, 7)), EListError);
}

// ---------------------------------------------------------------------------
// Jump

TEST(TextViewModel, JumpTargets) {
  const auto model = ModelOf(u"abc\nd");
  EXPECT_EQ(P(model->GetJumpTarget(1, 0)), XY(2, 0));
  EXPECT_EQ(P(model->GetJumpTarget(10, 0)), XY(4, 0));
  EXPECT_EQ(P(model->GetJumpTarget(0, 2)), XY(1, 2));
  // A line past [EOF] throws EListError; a model with nothing loaded gives (-1, -1).
  EXPECT_THROW(model->GetJumpTarget(0, 5), EListError);
  EXPECT_EQ(P(TQdTextViewModel().GetJumpTarget(0, 0)), XY(-1, -1));
}

// ---------------------------------------------------------------------------
// Marks, colour-coded strings and links

TEST(TextViewModel, Marks) {
  const auto model = ModelOf(u"a\tb \u3000\n\tc d");
  const int end = model->Layout().LineCount();
  TQdCoordList list;
  model->FindMarks(kQdTabPattern, 0, end, list);
  EXPECT_EQ(Coords(list), (std::vector<XY>{{2, 0}, {1, 1}}));
  model->FindMarks(kQdHalfSpacePattern, 0, end, list);
  EXPECT_EQ(Coords(list), (std::vector<XY>{{4, 0}, {3, 1}}));
  model->FindMarks(kQdFullSpacePattern, 1, end, list);
  EXPECT_EQ(list.Count(), 0);
  model->FindMarks(kQdFullSpacePattern, 0, 1, list);
  EXPECT_EQ(Coords(list), (std::vector<XY>{{5, 0}}));
}

TEST(TextViewModel, UrlBrokenOverDisplayLinesIsFoundWhole) {
  // At 10 columns the lines are "see http:/", "/example.c" and "om/x end". The URL starts at
  // source X 5 and is 20 units long, so it ends at X 24, which is (4, 2).
  const String text = u"see http://example.com/x end";
  const auto model = ModelOf(text, 10);
  const TQdTextLayout& layout = model->Layout();
  TQdCoordList urls;
  model->FindColorCodedStrs(TQdColorCodedKind::cckUrl, 0, layout.LineCount() - 1, urls);
  const int start = static_cast<int>(text.find(u"http")) + 1;
  const TQdCoord first = layout.SrcCoordToCharCoord(C(start, 0));
  const TQdCoord last = layout.SrcCoordToCharCoord(C(start + 19, 0));
  ASSERT_EQ(Coords(urls), (std::vector<XY>{P(first), P(last)}));
  ASSERT_EQ(first.Y, 0);
  ASSERT_EQ(last.Y, 2);

  TQdCoord pair;
  // Any position inside the URL finds it, and the out-parameter is set to (0, 1) for this only
  // URL. Its text is returned whole from any of its positions, and empty from a position before or
  // after it.
  EXPECT_TRUE(model->IsCharCoordOnColorCodedStr(C(3, 1), urls, pair));
  EXPECT_EQ(P(pair), XY(0, 1));
  EXPECT_EQ(model->GetColorCodedStr(urls, C(3, 1)), u"http://example.com/x");
  EXPECT_EQ(model->GetColorCodedStr(urls, last), u"http://example.com/x");
  EXPECT_EQ(model->GetColorCodedStr(urls, C(1, 0)), u"");
  EXPECT_EQ(model->GetColorCodedStr(urls, layout.GetNextCharCoord(last)), u"");

  // Only the painted lines' source lines are searched.
  const auto two = ModelOf(u"http://a.jp\nplain\nhttp://b.jp");
  two->FindColorCodedStrs(TQdColorCodedKind::cckUrl, 1, 1, urls);
  EXPECT_EQ(urls.Count(), 0);
  two->FindColorCodedStrs(TQdColorCodedKind::cckUrl, 1, 99, urls);
  EXPECT_EQ(Coords(urls), (std::vector<XY>{{1, 2}, {11, 2}}));
}

TEST(TextViewModel, MailAddresses) {
  const auto model = ModelOf(u"mail me@example.com now\nnone here");
  TQdCoordList mails;
  model->FindColorCodedStrs(TQdColorCodedKind::cckMailAddress, 0, 2, mails);
  EXPECT_EQ(Coords(mails), (std::vector<XY>{{6, 0}, {19, 0}}));
  EXPECT_EQ(model->GetColorCodedStr(mails, C(8, 0)), u"me@example.com");
}

TEST(TextViewModel, QuotedLines) {
  // With the default quote characters, a line starting with > or | is marked from its first
  // position to its last character. A lone ">" is one position marked at both ends, and the empty
  // line is not marked.
  const auto model = ModelOf(u">quoted\nnormal\n|pipe\n\n>");
  TQdCoordList quoted;
  model->FindColorCodedStrs(TQdColorCodedKind::cckQuotedLine, 0, 99, quoted);
  EXPECT_EQ(Coords(quoted), (std::vector<XY>{{1, 0}, {7, 0}, {1, 2}, {5, 2}, {1, 4}, {1, 4}}));
  // SetQuoteChars returns true only when the set changes. An empty set marks no line.
  EXPECT_TRUE(model->SetQuoteChars(u""));
  EXPECT_FALSE(model->SetQuoteChars(u""));
  model->FindColorCodedStrs(TQdColorCodedKind::cckQuotedLine, 0, 99, quoted);
  EXPECT_EQ(quoted.Count(), 0);

  struct Case {
    const char16_t* QuoteChars;
    const char16_t* Line;
    bool Quoted;
  };
  // Characters that mean something inside a bracket expression are plain characters here.
  const Case cases[] = {
      {u"]", u"]x", true},  {u"\\", u"\\x", true}, {u"^", u"^x", true},  {u"^", u"x", false},
      {u"-", u"-x", true},  {u"a-c", u"b", false}, {u"", u">x", false},  {u"|>", u"", false},
      {u"|>", u" >", false}, {u"[", u"[", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsQuotedLine(c.Line, c.QuoteChars), c.Quoted) << ToUtf8(c.QuoteChars) << " " << ToUtf8(c.Line);
}

TEST(TextViewModel, ColorCodingLeavesListOfEmptyViewAlone) {
  // On a model with nothing loaded, the call leaves the list as it was, with both items, unlike
  // loaded models, where the list is replaced.
  TQdTextViewModel empty;
  TQdCoordList list = ListOf({C(1, 0), C(1, 0)});
  empty.FindColorCodedStrs(TQdColorCodedKind::cckUrl, 0, 0, list);
  EXPECT_EQ(list.Count(), 2);
}

TEST(TextViewModel, ColorCodingInMegabyteLine) {
  String line(1 << 20, u'x');
  line.replace(500000, 18, u" http://a.jp/path ");
  const auto model = ModelOf(line);
  const TQdTextLayout& layout = model->Layout();
  const TQdCoord first = layout.SrcCoordToCharCoord(C(500002, 0));
  TQdCoordList urls;
  // Only 7 display lines around the URL are searched, out of the one source line's thousands of
  // display lines.
  model->FindColorCodedStrs(TQdColorCodedKind::cckUrl, first.Y - 3, first.Y + 3, urls);
  EXPECT_EQ(Coords(urls), (std::vector<XY>{P(first), P(layout.SrcCoordToCharCoord(C(500017, 0)))}));
  EXPECT_EQ(model->GetColorCodedStr(urls, first), u"http://a.jp/path");
}

// The strings found for the painted lines are those a search of each whole source line
// finds there, wherever the painted lines begin and end.
TEST(TextViewModel, ColorCodedStringsOfPaintedLinesAreThoseOfTheWholeLines) {
  // Long lines of every ASCII unit, schemes and at signs, and one URL longer than a
  // screen: strings begin, end and break everywhere.
  std::vector<String> pieces = {u"http://", u"https://", u"ftp://", u"@", u"@", u"x.y", u"\u3042",
                                u"http://" + String(3000, u'u')};
  // Every printable ASCII unit and a tab, so strings start, stop and break at every kind of
  // boundary.
  for (char16_t c = 0x20; c < 0x7F; ++c) pieces.emplace_back(1, c);
  pieces.emplace_back(u"\t");
  // A fixed seed gives the same pseudo-random text on each run. The piece index comes from bits
  // above the lowest 8.
  uint32_t seed = 7;
  String text;
  for (int line = 0; line < 3; ++line) {
    // Each of the 3 lines grows until the text reaches 40000 × (line + 1) units. The 3000-unit
    // URL, the last piece, is kept only when the seed is a multiple of 16.
    while (text.size() < 40000u * (line + 1u)) {
      seed = seed * 1103515245u + 12345u;
      const size_t piece = (seed >> 8) % pieces.size();
      if (piece + 1 < pieces.size() || seed % 16 == 0) text += pieces[piece];  // the long one seldom
    }
    text += u"\n";
  }
  const auto model = ModelOf(text);
  const TQdTextLayout& layout = model->Layout();
  const int lastLine = layout.LastCoord().Y;

  // Expected strings come from TRegExpr run over each whole source line with the model's own
  // pattern. MatchPos is used as a one-based X, and MatchPos + MatchLen - 1 is the last unit, both
  // turned into display positions.
  for (const auto& [kind, pattern] : {std::pair{TQdColorCodedKind::cckMailAddress, kQdMailAddressPattern},
                                      std::pair{TQdColorCodedKind::cckUrl, kQdUrlPattern}}) {
    // Every string of every whole source line, as display positions.
    std::vector<std::pair<XY, XY>> all;
    TRegExpr regExpr(pattern);
    for (int y = 0; y < model->Source().LineCount(); ++y)
      for (bool found = regExpr.Exec(model->Source().Line(y)); found; found = regExpr.ExecNext())
        all.emplace_back(P(layout.SrcCoordToCharCoord(C(regExpr.MatchPos(), y))),
                         P(layout.SrcCoordToCharCoord(C(regExpr.MatchPos() + regExpr.MatchLen() - 1, y))));
    // The text must hold enough strings for the comparison to mean something.
    ASSERT_GT(all.size(), 50u);
    // Windows of 41 painted lines, starting every 37 lines, so neighbouring windows overlap. A
    // string counts for a window when its start line is at or above the bottom and its end line at
    // or below the top.
    for (int top = 0; top <= lastLine; top += 37) {
      const int bottom = std::min(top + 40, lastLine);
      auto painted = [&](const std::pair<XY, XY>& pair) {
        return pair.first.second <= bottom && pair.second.second >= top;
      };
      std::vector<std::pair<XY, XY>> expected;
      std::copy_if(all.begin(), all.end(), std::back_inserter(expected), painted);
      TQdCoordList list;
      model->FindColorCodedStrs(kind, top, bottom, list);
      // The list holds start and end pairs. Pairs that do not touch the window are ignored, so
      // only the strings on the painted lines must match the whole-line search, in the same order.
      ASSERT_EQ(list.Count() % 2, 0);
      std::vector<std::pair<XY, XY>> found;
      for (int i = 0; i + 1 < list.Count(); i += 2) {
        const std::pair<XY, XY> pair{P(list.Items(i)->Coord), P(list.Items(i + 1)->Coord)};
        if (painted(pair)) found.push_back(pair);
      }
      ASSERT_EQ(found, expected) << "lines " << top << " to " << bottom;
    }
  }
}

TEST(TextViewModel, PositionsInRanges) {
  // Four lines of "abcdef", each with 7 positions (the last is the mark).
  const auto model = ModelOf(u"abcdef\nabcdef\nabcdef\nabcdef");
  struct Case {
    TQdCoord P, A, B;
    bool In;
  };
  // Both ends are inside the range, across lines too. (9, 0) lies between 1 and 9 by number but is
  // not a valid position, so it is never inside.
  const Case cases[] = {
      {C(3, 1), C(3, 1), C(2, 3), true},  {C(2, 1), C(3, 1), C(2, 3), false}, {C(1, 2), C(3, 1), C(2, 3), true},
      {C(2, 3), C(3, 1), C(2, 3), true},  {C(3, 3), C(3, 1), C(2, 3), false}, {C(2, 0), C(2, 0), C(4, 0), true},
      {C(4, 0), C(2, 0), C(4, 0), true},  {C(5, 0), C(2, 0), C(4, 0), false}, {C(3, 1), C(2, 0), C(4, 0), false},
      {C(9, 0), C(1, 0), C(9, 0), false},  // not a valid position
  };
  for (const Case& c : cases)
    EXPECT_EQ(model->IsCharCoordInRange(c.P, c.A, c.B), c.In) << c.P.X << ", " << c.P.Y;
}

// ---------------------------------------------------------------------------
// Options

TEST(TextViewModel, OptionSettersLayOutAgain) {
  // At 80 columns the text is one line plus [EOF].
  const auto model = ModelOf(u"abcdefghi\u3002 abcdefgh\u300C\u3042");
  EXPECT_EQ(model->Layout().LineCount(), 2);
  // SetColumnCount returns true only on a change. At 10 columns, 。 (2 wide, at column 9) hangs,
  // and 「, which would overflow, runs down with あ.
  EXPECT_TRUE(model->SetColumnCount(10));
  EXPECT_FALSE(model->SetColumnCount(10));
  EXPECT_EQ(TextLines(*model), (Lines{u"abcdefghi\u3002", u" abcdefgh", u"\u300C\u3042"}));

  // Assigning copies without laying out; the next setter lays out with everything.
  TQdTextLayoutOptions options = model->LayoutOptions();
  options.ColumnCount = 12;
  model->AssignOptions(options, kQdDefaultQuoteChars);
  EXPECT_EQ(model->ColumnCount(), 12);
  EXPECT_EQ(model->Layout().LineCount(), 4);
  // With no hanging characters and 12 columns, "abcdefghi。 " is 9 + 2 + 1 and "abcdefgh「あ" is 8 +
  // 2 + 2. Back at 10 columns, 。 can no longer hang and goes down.
  EXPECT_TRUE(model->SetHangingChars(u""));
  EXPECT_EQ(TextLines(*model), (Lines{u"abcdefghi\u3002 ", u"abcdefgh\u300C\u3042"}));
  EXPECT_TRUE(model->SetColumnCount(10));
  EXPECT_EQ(TextLines(*model), (Lines{u"abcdefghi", u"\u3002 abcdefg", u"h\u300C\u3042"}));

  // With no run-down characters, 「 stays at columns 8 to 9, filling the line, and あ goes down.
  const auto brackets = ModelOf(u"abcdefgh\u300C\u3042", 10);
  EXPECT_EQ(TextLines(*brackets), (Lines{u"abcdefgh", u"\u300C\u3042"}));
  EXPECT_TRUE(brackets->SetRunDownChars(u""));
  EXPECT_FALSE(brackets->SetRunDownChars(u""));
  EXPECT_EQ(TextLines(*brackets), (Lines{u"abcdefgh\u300C", u"\u3042"}));
}
