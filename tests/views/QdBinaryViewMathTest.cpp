/*
 * Tests the arithmetic of a hex view and the caret mover built on it. Byte addresses map to cells
 * 16 per row, with columns 1..16 and data rows from 1, and a file's geometry adds an end-of-file
 * position just after its last byte. Scroll bars are mapped onto a 0..127 thumb scale.
 * TQdCaretMover takes a geometry, a visible row count and a step for held keys, and each move
 * returns a new caret or caret and top row. The PrintTo overloads let gtest print these structs
 * when a comparison fails.
 */
#include "QdUnits/views/QdBinaryViewMath.h"

#include <gtest/gtest.h>

#include "QdUnits/views/QdBinaryViewCaret.h"

static void PrintTo(const TQdCellCoord& c, std::ostream* os) { *os << "(" << c.X << ", " << c.Y << ")"; }
static void PrintTo(const TQdCaretPos& p, std::ostream* os) {
  *os << "caret (" << p.Caret.X << ", " << p.Caret.Y << ") top " << p.TopRow;
}
static void PrintTo(const TQdScrollBarInfo& i, std::ostream* os) {
  *os << (i.Shown ? "shown" : "hidden") << " page " << i.Page << " max " << i.Max << " pos " << i.Pos;
}

namespace {

constexpr int64_t kGiB = int64_t(1) << 30;

// Address a sits in column a mod 16 + 1 of row a / 16 + 1, e.g. 17 gives (2, 2); 64 GiB - 1 lands
// in row 2^32, beyond 32 bits; a negative address gives kQdNoCell.
TEST(QdBinaryViewMath, AddressesAndCellsAreOneToOne) {
  struct Case {
    int64_t address;
    TQdCellCoord cell;
  } cases[] = {{0, {1, 1}}, {15, {16, 1}}, {16, {1, 2}}, {17, {2, 2}}, {4 * kGiB, {1, 4 * kGiB / 16 + 1}},
               {64 * kGiB - 1, {16, 4 * kGiB}}};
  for (const Case& c : cases) {
    EXPECT_EQ(AddressToCoord(c.address), c.cell) << c.address;
    EXPECT_EQ(CoordToAddress(c.cell), c.address) << c.address;
  }
  EXPECT_EQ(AddressToCoord(-1), kQdNoCell);
}

TEST(QdBinaryViewMath, RowsOfAFileEndWithTheEndOfFilePosition) {
  struct Case {
    int64_t size;
    int64_t rowCount;
    TQdCellCoord last;
    TQdCellCoord eof;
  } cases[] = {
      {0, 2, {1, 1}, {1, 1}},     // one empty row
      {17, 3, {1, 2}, {2, 2}},    // the end-of-file position follows the last byte in its row
      {32, 4, {16, 2}, {1, 3}},   // row 3 holds only the end-of-file position
      {20, 3, {4, 2}, {5, 2}},
  };
  for (const Case& c : cases) {
    TQdBinaryGeometry g(c.size);
    EXPECT_EQ(g.RowCount(), c.rowCount) << c.size;
    EXPECT_EQ(g.LastCoord(), c.last) << c.size;
    EXPECT_EQ(g.EofCoord(), c.eof) << c.size;
    EXPECT_TRUE(g.IsValidCellCoord(c.eof)) << c.size;
    EXPECT_FALSE(g.IsValidCellCoord(AddressToCoord(c.size + 1))) << c.size;
  }
}

TEST(QdBinaryViewMath, AddressDigitsGrowWithTheRows) {
  // Digits follow the row count rather than the byte address, with a minimum of 8: 5 GiB has 5 ×
  // 2^26 rows and stays at 8 even though its addresses pass 32 bits.
  EXPECT_EQ(TQdBinaryGeometry(0).AddressDigits(), 8);
  EXPECT_EQ(TQdBinaryGeometry(5 * kGiB).AddressDigits(), 8);
  EXPECT_EQ(TQdBinaryGeometry(64 * kGiB).AddressDigits(), 9);  // 2^32 + 1 rows
}

TEST(QdBinaryViewMath, ValidCellsArePlacesOfTheFile) {
  TQdBinaryGeometry g(20);
  EXPECT_TRUE(g.IsValidCellCoord({4, 2}));
  EXPECT_FALSE(g.IsValidCellCoord({6, 2}));   // beyond the end-of-file position
  EXPECT_FALSE(g.IsValidCellCoord({0, 1}));   // the address column
  EXPECT_FALSE(g.IsValidCellCoord({17, 1}));  // the spacer
  EXPECT_FALSE(g.IsValidCellCoord({1, 0}));   // the header row
  EXPECT_FALSE(g.IsValidCellCoord({1, int64_t(1) << 62}));
}

// Prior stops at FirstCoord. Next stops at the last byte: it stays at (4, 2), the last byte of a
// 20-byte file, and from the end-of-file position (5, 2) it steps back to it.
TEST(QdBinaryViewMath, PriorAndNextStopAtTheEnds) {
  TQdBinaryGeometry g(20);
  EXPECT_EQ(g.GetPriorCoord({1, 2}), (TQdCellCoord{16, 1}));
  EXPECT_EQ(g.GetPriorCoord({1, 1}), g.FirstCoord());
  EXPECT_EQ(g.GetNextCoord({16, 1}), (TQdCellCoord{1, 2}));
  EXPECT_EQ(g.GetNextCoord({4, 2}), g.LastCoord());
  EXPECT_EQ(g.GetNextCoord({5, 2}), g.LastCoord());  // from the end-of-file position
}

TEST(QdBinaryViewMath, LastColumnOfARow) {
  TQdBinaryGeometry partial(20);
  // A row ends at its last byte's column, not the end-of-file position, so row 2 of 20 bytes ends
  // at 4; a row holding only that position, or an empty file's row 1, gives 1.
  EXPECT_EQ(partial.LastColInRow(1), 16);
  EXPECT_EQ(partial.LastColInRow(2), 4);
  TQdBinaryGeometry whole(32);
  EXPECT_EQ(whole.LastColInRow(2), 16);
  EXPECT_EQ(whole.LastColInRow(3), 1);  // only the end-of-file position
  EXPECT_EQ(TQdBinaryGeometry(0).LastColInRow(1), 1);
}

TEST(QdBinaryViewMath, MaxTopRowLetsTheEndOfFileRowReachTheBottom) {
  // Max top row = last row - visible + 1: 319 bytes end in row 20 with the end-of-file position
  // there too, so 20 - 5 + 1 = 16; 320 bytes put it on row 21, giving 17. ClampTopRow keeps the
  // value within 1..max.
  EXPECT_EQ(TQdBinaryGeometry(20 * 16 - 1).GetMaxTopRow(5), 16);  // last byte's row 20 at the bottom
  EXPECT_EQ(TQdBinaryGeometry(20 * 16).GetMaxTopRow(5), 17);      // the end-of-file row 21 at the bottom
  EXPECT_EQ(TQdBinaryGeometry(20).ClampTopRow(7, 5), 1);          // everything fits
  EXPECT_EQ(TQdBinaryGeometry(20 * 16).ClampTopRow(99, 5), 17);
  EXPECT_EQ(TQdBinaryGeometry(20 * 16).ClampTopRow(-3, 5), 1);
}

TEST(QdBinaryViewMath, WidenedColumnsByByteGroup) {
  auto widened = [](TQdByteGroup group) {
    std::vector<int> cols;
    for (int c = 0; c < kQdColCount; ++c)
      if (IsWidenedByteCol(c, group)) cols.push_back(c);
    return cols;
  };
  EXPECT_EQ(widened(qbg1Byte).size(), 16u);
  // Outside 1-byte grouping the widened columns are the multiples of the group size below 16.
  EXPECT_EQ(widened(qbg2Byte), (std::vector<int>{2, 4, 6, 8, 10, 12, 14}));
  EXPECT_EQ(widened(qbg4Byte), (std::vector<int>{4, 8, 12}));
  EXPECT_EQ(widened(qbg8Byte), (std::vector<int>{8}));
  EXPECT_TRUE(widened(qbg16Byte).empty());
}

TEST(QdBinaryViewMath, ColumnWidthsFollowTheCharacterWidth) {
  // With character width 7 and 8 digits the address column takes 12 characters, a byte cell two
  // plus 2 pixels, a widened cell one character more, the spacer 17 four characters and the text
  // column 18 sixteen; 9 digits make the address column 13.
  TQdColWidths w = ColumnWidths(7, 8, qbg4Byte);
  EXPECT_EQ(w[0], 12 * 7);
  EXPECT_EQ(w[1], 2 * 7 + 2);
  EXPECT_EQ(w[4], 3 * 7 + 2);
  EXPECT_EQ(w[16], 2 * 7 + 2);
  EXPECT_EQ(w[17], 4 * 7);
  EXPECT_EQ(w[18], 16 * 7);
  EXPECT_EQ(ColumnWidths(7, 9, qbg4Byte)[0], 13 * 7);
}

TEST(QdBinaryViewMath, MaxLeftColumnKeepsTheRestOfTheRowInView) {
  TQdColWidths w = ColumnWidths(10, 8, qbg16Byte);  // 120 + 16 x 22 + 40 + 160 = 672
  // The address column stays in view, and the result is the lowest left column from which columns
  // left..18 fit in the rest, never above 16: 364 = 120 + 44 + 40 + 160 fits columns 15 to 18,
  // giving 15.
  EXPECT_EQ(GetMaxLeftCol(w, 672), 1);              // everything fits: no scrolling
  EXPECT_EQ(GetMaxLeftCol(w, 671), 2);
  EXPECT_EQ(GetMaxLeftCol(w, 320 + 44), 15);        // columns 15 and 16 fit
  EXPECT_EQ(GetMaxLeftCol(w, 100), 16);
}

TEST(QdBinaryViewMath, FixedCellTexts) {
  // Takes a row and prints (row - 1) × 16 in hex, padded to the digits after two spaces and ending
  // in ':': row 2 gives 00000010, row 2^28 gives FFFFFFF0 and row 2^28 + 1 widens to 9 digits.
  // HeaderText gives +0..+F over byte columns, the hex digits over column 18 and nothing
  // elsewhere.
  EXPECT_EQ(AddressText(2, 8), u"  00000010:");
  EXPECT_EQ(AddressText(4 * kGiB / 16 + 1, 8), u"  100000000:");
  EXPECT_EQ(AddressText(4 * kGiB / 16, 8), u"  FFFFFFF0:");
  EXPECT_EQ(HeaderText(1), u"+0");
  EXPECT_EQ(HeaderText(16), u"+F");
  EXPECT_EQ(HeaderText(18), u"0123456789ABCDEF");
  EXPECT_EQ(HeaderText(0), u"");
  EXPECT_EQ(HeaderText(17), u"");
  EXPECT_EQ(HexPair(0xAB), u"AB");
}

TEST(QdBinaryViewMath, RoundingTakesHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  // -1.5 goes to -2, the even neighbour, not toward zero.
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
  EXPECT_EQ(RoundHalfEven(2.4999), 2);
}

TEST(QdBinaryViewMath, VerticalBarOnItsOwnScale) {
  struct Case {
    bool show;
    int64_t top, visible, rowCount, size;
    TQdScrollBarInfo expected;
  } cases[] = {
      // 20 data rows, 5 visible, top row 6: page round(5 x 127 / 16) = 40, pos round(5 / 15 x 127) = 42
      {true, 6, 5, 21, 320, {true, 40, 166, 42}},
      {true, 16, 5, 21, 320, {true, 40, 166, 127}},
      {true, 1, 5, 21, 320, {true, 40, 166, 0}},
      {false, 6, 5, 21, 320, {false, 1, 127, 127}},  // hidden by the option
      {true, 1, 20, 21, 320, {false, 1, 127, 0}},    // every row fits
      {true, 1, 0, 2, 0, {false, 1, 127, 0}},        // empty file
      // 64 GiB: the page is tiny, the thumb still runs over 0..127
      {true, (int64_t(1) << 31), 30, (int64_t(1) << 32) + 2, int64_t(64) << 30, {true, 1, 127, 64}},
  };
  // Max is 127 + page - 1 (166 = 127 + 40 - 1), so the thumb position always runs 0..127; a hidden
  // bar reports page 1, max 127.
  for (const Case& c : cases)
    EXPECT_EQ(VertScrollBarInfo(c.show, c.top, c.visible, c.rowCount, c.size), c.expected) << c.top;
}

TEST(QdBinaryViewMath, HorizontalBarOnItsOwnScale) {
  // 10 of 18 columns visible, max left column 9, left column 5: page round(10 x 127 / 9) = 141
  EXPECT_EQ(HorzScrollBarInfo(true, 5, 10, 10, 9, 100), (TQdScrollBarInfo{true, 141, 267, 64}));
  // With max left column 1 nothing scrolls and the bar hides; a zero last argument or a false
  // first one hides it too.
  EXPECT_FALSE(HorzScrollBarInfo(true, 1, 18, 18, 1, 100).Shown);
  EXPECT_TRUE(HorzScrollBarInfo(true, 2, 18, 18, 2, 100).Shown);  // scrolled: shown to scroll back
  EXPECT_FALSE(HorzScrollBarInfo(true, 5, 10, 10, 9, 0).Shown);
  EXPECT_FALSE(HorzScrollBarInfo(false, 5, 10, 10, 9, 100).Shown);
}

TEST(QdBinaryViewMath, ThumbPositions) {
  // Thumb positions map linearly back onto 0..max: 127 reaches the maximum even at 2^32, and
  // ThumbToLeftCol(64, 9) is 64 / 127 × 9 = 4.535..., rounded to 5.
  EXPECT_EQ(ThumbToTopRow(0, 1000), 0);
  EXPECT_EQ(ThumbToTopRow(127, int64_t(1) << 32), int64_t(1) << 32);
  EXPECT_EQ(ThumbToTopRow(64, 127), 64);
  EXPECT_EQ(ThumbToLeftCol(127, 9), 9);
  EXPECT_EQ(ThumbToLeftCol(64, 9), 5);  // 4.535...
}

TEST(QdBinaryViewMath, SelectionRunsFromTheEarlierToBeforeTheLater) {
  // RangeBetween orders its ends and leaves out the later one, so 5 and 9 give bytes 5..8 and
  // equal ends give an empty range. Range 14..33 covers columns 15-16 of row 1, all of row 2 and
  // columns 1-2 of row 3; rows it misses and an empty range give false.
  EXPECT_EQ(RangeBetween(5, 9), (TQdByteRange{5, 8}));
  EXPECT_EQ(RangeBetween(9, 5), (TQdByteRange{5, 8}));
  EXPECT_TRUE(RangeBetween(7, 7).Empty());
  int first = 0, last = 0;
  TQdByteRange r{14, 33};
  ASSERT_TRUE(SelectedColsInRow(r, 1, first, last));
  EXPECT_EQ(std::pair(first, last), std::pair(15, 16));
  ASSERT_TRUE(SelectedColsInRow(r, 2, first, last));
  EXPECT_EQ(std::pair(first, last), std::pair(1, 16));
  ASSERT_TRUE(SelectedColsInRow(r, 3, first, last));
  EXPECT_EQ(std::pair(first, last), std::pair(1, 2));
  EXPECT_FALSE(SelectedColsInRow(r, 4, first, last));
  EXPECT_FALSE(SelectedColsInRow(TQdByteRange{}, 1, first, last));
}

// ---------------------------------------------------------------------------
// Caret moves

TEST(QdBinaryViewCaret, LeftAndRightWrapBetweenRows) {
  TQdBinaryGeometry g(100);
  TQdCaretMover m(g, 5, 3);
  // Left from column 1 goes to column 16 of the row above and right from 16 to column 1 of the
  // next; with 100 bytes the last byte is (4, 7), so right from it lands on the end-of-file
  // position (5, 7).
  EXPECT_EQ(m.MoveCaretLeft({1, 3}), (TQdCellCoord{16, 2}));
  EXPECT_EQ(m.MoveCaretLeft({5, 3}), (TQdCellCoord{4, 3}));
  EXPECT_EQ(m.MoveCaretRight({16, 2}), (TQdCellCoord{1, 3}));
  EXPECT_EQ(m.MoveCaretRight({4, 7}), (TQdCellCoord{5, 7}));  // onto the end-of-file position
}

TEST(QdBinaryViewCaret, HeldKeysMoveScrollStepRowsOnTheEdgeRow) {
  TQdBinaryGeometry g(1600);  // rows 1..100, the end-of-file row 101
  TQdCaretMover m(g, 10, 3);
  // Down on the bottom row of the screen (top 11: rows 11..20)
  EXPECT_EQ(m.MoveCaretDown({{4, 20}, 11}, true), (TQdCellCoord{4, 21}));
  EXPECT_EQ(m.MoveCaretDown({{4, 20}, 11}, false), (TQdCellCoord{4, 23}));
  EXPECT_EQ(m.MoveCaretDown({{4, 15}, 11}, false), (TQdCellCoord{4, 16}));  // not on the edge
  EXPECT_EQ(m.MoveCaretDown({{4, 99}, 90}, false), (TQdCellCoord{4, 100}));  // stops at the last row
  EXPECT_EQ(m.MoveCaretUp({{4, 11}, 11}, false), (TQdCellCoord{4, 8}));
  EXPECT_EQ(m.MoveCaretUp({{4, 11}, 11}, true), (TQdCellCoord{4, 10}));
  EXPECT_EQ(m.MoveCaretUp({{4, 2}, 2}, false), (TQdCellCoord{4, 1}));
}

TEST(QdBinaryViewCaret, DownIntoTheLastRowKeepsToItsBytes) {
  TQdBinaryGeometry g(20);
  TQdCaretMover m(g, 5, 3);
  // Moving into the last row clamps the column to that row's last byte, 9 becoming 4 for 20 bytes;
  // the first row keeps the column.
  EXPECT_EQ(m.MoveCaretDown({{9, 1}, 1}, true), (TQdCellCoord{4, 2}));
  EXPECT_EQ(m.MoveCaretToLastRow(9), (TQdCellCoord{4, 2}));
  EXPECT_EQ(m.MoveCaretToFirstRow(9), (TQdCellCoord{9, 1}));
}

TEST(QdBinaryViewCaret, PageMoves) {
  TQdBinaryGeometry g(1600);  // data rows 1..101, max top row with 10 visible: 92
  TQdCaretMover m(g, 10, 3);
  struct Case {
    bool down;
    TQdCaretPos from, to;
  } cases[] = {
      {true, {{3, 15}, 11}, {{3, 24}, 20}},
      {true, {{3, 88}, 85}, {{3, 97}, 92}},    // the new caret row reaches the max top row
      {true, {{3, 95}, 92}, {{3, 100}, 92}},   // beyond the max top row: the last row
      {false, {{3, 24}, 20}, {{3, 15}, 11}},
      {false, {{3, 15}, 11}, {{3, 6}, 1}},     // near the top the top row becomes 1
      {false, {{3, 8}, 1}, {{3, 1}, 1}},
  };
  // Page down moves caret and top by 9 rows, pinning the top at 92 and past it sending the caret
  // to the last row 100. Page up moves 9 rows up; near the top the top row becomes 1 and the caret
  // stops at row 1.
  for (const Case& c : cases)
    EXPECT_EQ(c.down ? m.MoveCaretPageDown(c.from) : m.MoveCaretPageUp(c.from), c.to) << c.from.Caret.Y;
}

TEST(QdBinaryViewCaret, HomeAndEndOfARow) {
  TQdBinaryGeometry g(32);  // row 3 holds only the end-of-file position
  TQdCaretMover m(g, 5, 3);
  // Row end is column 16 on a full row, the last byte's column on a partial row (4 for 20 bytes),
  // and stays at 1 on the row holding only the end-of-file position.
  EXPECT_EQ(m.MoveCaretToRowEnd({5, 1}), (TQdCellCoord{16, 1}));
  EXPECT_EQ(m.MoveCaretToRowEnd({1, 3}), (TQdCellCoord{1, 3}));  // not past the end of the file
  EXPECT_EQ(m.MoveCaretToRowStart({7, 2}), (TQdCellCoord{1, 2}));
  TQdBinaryGeometry partial(20);
  EXPECT_EQ(TQdCaretMover(partial, 5, 3).MoveCaretToRowEnd({1, 2}), (TQdCellCoord{4, 2}));
}

TEST(QdBinaryViewCaret, ScrollingKeepsTheCaretsPlaceOnScreen) {
  TQdBinaryGeometry g(1600 - 12);  // last byte (4, 100)
  TQdCaretMover m(g, 10, 3);
  // Top and caret rows shift together so the caret keeps its screen row: +5 takes top 11 to 16 and
  // row 14 to 19; -50 clamps the top to 1, a shift of -10, taking the caret to 4.
  EXPECT_EQ(m.ScrollVert({{7, 14}, 11}, 5), (TQdCaretPos{{7, 19}, 16}));
  EXPECT_EQ(m.ScrollVert({{7, 14}, 11}, -50), (TQdCaretPos{{7, 4}, 1}));
  // At the bottom the caret row is held to the last row, and to its bytes.
  EXPECT_EQ(m.ScrollVert({{7, 99}, 88}, 1000), (TQdCaretPos{{4, 100}, 91}));
  // Left column 4 plus 3 gives 7 and the caret moves 9 to 12; a shift of -10 clamps the left
  // column to 1, an actual shift of -3, taking the caret to 6.
  auto h = m.ScrollHorz({9, 3}, 4, 9, 3);
  EXPECT_EQ(h.LeftCol, 7);
  EXPECT_EQ(h.Caret, (TQdCellCoord{12, 3}));
  h = m.ScrollHorz({9, 3}, 4, 9, -10);
  EXPECT_EQ(h.LeftCol, 1);
  EXPECT_EQ(h.Caret, (TQdCellCoord{6, 3}));
  h = m.ScrollHorz({2, 100}, 1, 9, 5);  // the last row ends at column 4
  EXPECT_EQ(h.Caret, (TQdCellCoord{4, 100}));
}

TEST(QdBinaryViewCaret, WheelMovesTheCaretOnlyAtTheEnds) {
  TQdBinaryGeometry g(1600);
  TQdCaretMover m(g, 10, 3);
  // The wheel scrolls top and caret by 3 while the top can move; once it cannot, the caret steps
  // one row, and from the first or last data row it wraps to the other end.
  EXPECT_EQ(m.WheelDown({{2, 14}, 11}, 3, true), (TQdCaretPos{{2, 17}, 14}));
  EXPECT_EQ(m.WheelUp({{2, 14}, 11}, 3, true), (TQdCaretPos{{2, 11}, 8}));
  EXPECT_EQ(m.WheelUp({{2, 3}, 1}, 3, true), (TQdCaretPos{{2, 2}, 1}));
  EXPECT_EQ(m.WheelUp({{2, 1}, 1}, 3, true), (TQdCaretPos{{2, 100}, 1}));  // wraps at once
  EXPECT_EQ(m.WheelDown({{2, 95}, 92}, 3, true), (TQdCaretPos{{2, 96}, 92}));
  EXPECT_EQ(m.WheelDown({{2, 100}, 92}, 3, true), (TQdCaretPos{{2, 1}, 92}));
}

TEST(QdBinaryViewCaret, JumpKeepsTheCaretRowOnScreen) {
  TQdBinaryGeometry g(1600);
  TQdCaretMover m(g, 10, 3);
  TQdCaretPos p{{1, 14}, 11};
  // Address 803 is row 51, column 4; the top is chosen so the caret keeps its screen offset 14 -
  // 11 = 3, giving 48. For address 16 that would be -1, so the top clamps to 1.
  ASSERT_TRUE(m.JumpToAddress(p, 16 * 50 + 3));
  EXPECT_EQ(p, (TQdCaretPos{{4, 51}, 48}));
  ASSERT_TRUE(m.JumpToAddress(p, 16));
  EXPECT_EQ(p, (TQdCaretPos{{1, 2}, 1}));
  EXPECT_FALSE(m.JumpToAddress(p, 1600));  // the file size itself
  EXPECT_FALSE(m.JumpToAddress(p, -1));
  // Refused jumps leave the position as the last successful jump set it.
  EXPECT_EQ(p, (TQdCaretPos{{1, 2}, 1}));
}

}  // namespace
