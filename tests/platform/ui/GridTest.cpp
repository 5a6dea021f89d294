#include "platform/ui/Grid.h"

#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "tests/platform/ui/GuiTest.h"

static void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
static void PrintTo(const TGridCoord& c, std::ostream* os) { *os << "(" << c.X << ", " << c.Y << ")"; }

namespace {

TPoint Center(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Writes down the cells it is asked to draw, with their state.
class TLogGrid : public TCustomGrid {
 public:
  using TCustomGrid::TCustomGrid;
  struct TDrawn {
    int Col;
    int64_t Row;
    TRect Rect;
    TGridDrawState State;
  };
  std::vector<TDrawn> Drawn;
  int TopLeftChanges = 0;

 protected:
  void DrawCell(int ACol, int64_t ARow, const TRect& ARect, TGridDrawState AState) override {
    Drawn.push_back({ACol, ARow, ARect, AState});
    Canvas().Brush().SetColor(AState & gdSelected ? clRed : AState & gdFixed ? clGray : clWhite);
    Canvas().FillRect(ARect);
  }
  void TopLeftChanged() override { ++TopLeftChanges; }
};

class GridTest : public SharedFormTest {
 protected:
  GridTest() : SharedFormTest(Rect(50, 50, 750, 550)) {}

  // Columns 30, 40, 50, ... wide, rows 20 high, lines 1 wide, one fixed row and column.
  TLogGrid* NewGrid(int width, int height) {
    auto* grid = NewOnSharedForm<TLogGrid>();
    grid->SetBounds(0, 0, width, height);
    grid->SetColCount(6);
    grid->SetRowCount(50);
    grid->SetDefaultRowHeight(20);
    for (int c = 0; c < 6; ++c) grid->SetColWidths(c, 30 + 10 * c);
    Pump();
    return grid;
  }
};

TEST_F(GridTest, CellsLieSideBySideWithTheirLines) {
  TLogGrid* grid = NewGrid(200, 100);
  // Fixed column 0 (30 + 1), then the scrolled ones from LeftCol.
  EXPECT_EQ(grid->CellRect(0, 0), Rect(0, 0, 30, 20));
  EXPECT_EQ(grid->CellRect(1, 0), Rect(31, 0, 71, 20));
  EXPECT_EQ(grid->CellRect(2, 1), Rect(72, 21, 122, 41));
  EXPECT_EQ(grid->VisibleColCount(), 3);  // columns 1..3 end at 183; column 4 would end at 254
  EXPECT_EQ(grid->VisibleRowCount(), 3);  // rows at 21, 42, 63 end at 83; the fourth would end at 104
  grid->SetLeftCol(3);
  grid->SetTopRow(10);
  EXPECT_EQ(grid->CellRect(3, 10), Rect(31, 21, 91, 41));
  EXPECT_EQ(grid->CellRect(2, 10), TRect{});  // scrolled out
  EXPECT_EQ(grid->CellRect(0, 10), Rect(0, 21, 30, 41));
  EXPECT_EQ(grid->CellRect(3, 0), Rect(31, 0, 91, 20));
  grid->SetOptions(0);  // no lines: no room for them either
  EXPECT_EQ(grid->CellRect(4, 11), Rect(90, 40, 160, 60));
}

TEST_F(GridTest, MouseCoordFindsTheCellOfAPoint) {
  TLogGrid* grid = NewGrid(200, 100);
  grid->SetTopRow(7);
  for (TGridCoord cell : {TGridCoord{0, 0}, TGridCoord{2, 0}, TGridCoord{0, 8}, TGridCoord{3, 9}}) {
    TRect r = grid->CellRect(cell.X, cell.Y);
    EXPECT_EQ(grid->MouseCoord(r.Left, r.Top), cell);
    EXPECT_EQ(grid->MouseCoord(r.Right, r.Bottom), cell);  // its lines count to it
  }
  EXPECT_EQ(grid->MouseCoord(-1, 5), TGridCoord{});
  EXPECT_EQ(grid->MouseCoord(5, grid->ClientHeight()), TGridCoord{});
  grid->SetColCount(2);  // everything ends at 72: right of it lies no cell
  EXPECT_EQ(grid->MouseCoord(150, 5), TGridCoord{});
}

TEST_F(GridTest, RowsAreCountedIn64Bits) {
  TLogGrid* grid = NewGrid(200, 100);
  const int64_t rows = int64_t(1) << 40;
  grid->SetRowCount(rows);
  grid->SetRow(rows / 2);  // brought into view as the last whole row
  EXPECT_EQ(grid->Row(), rows / 2);
  EXPECT_EQ(grid->TopRow(), rows / 2 - 2);
  TRect r = grid->CellRect(1, rows / 2);
  EXPECT_EQ(r.Top, 63);
  EXPECT_EQ(grid->MouseCoord(r.Left, r.Top), (TGridCoord{1, rows / 2}));
  grid->SetTopRow(rows + 5);
  EXPECT_EQ(grid->TopRow(), rows - 1);
  grid->SetRowCount(20);
  EXPECT_EQ(grid->TopRow(), 19);
  EXPECT_EQ(grid->Row(), 19);
}

TEST_F(GridTest, SettingTheCurrentCellScrollsTheLeast) {
  TLogGrid* grid = NewGrid(200, 100);
  grid->TopLeftChanges = 0;
  grid->SetCol(2);  // visible already
  EXPECT_EQ(grid->LeftCol(), 1);
  EXPECT_EQ(grid->TopLeftChanges, 0);
  grid->SetCol(5);  // the last whole column: column 4 still fits before it
  EXPECT_EQ(grid->LeftCol(), 4);
  EXPECT_LE(grid->CellRect(5, 1).Right, grid->ClientWidth());
  grid->SetCol(2);
  EXPECT_EQ(grid->LeftCol(), 2);
  grid->SetRow(20);
  EXPECT_EQ(grid->TopRow(), 18);
  grid->SetRow(5);
  EXPECT_EQ(grid->TopRow(), 5);
  EXPECT_GT(grid->TopLeftChanges, 0);
}

TEST_F(GridTest, PaintDrawsTheCellsOnScreenWithTheirState) {
  TLogGrid* grid = NewGrid(200, 100);
  grid->SetCol(2);
  grid->SetRow(3);
  grid->SetFocus();
  Pump();
  grid->Drawn.clear();
  TBitmap bitmap(200, 100);
  grid->PaintTo(bitmap.Canvas().Handle(), 0, 0);
  // Columns 0..4 (4 partly) and rows 0..4 (4 partly).
  EXPECT_EQ(grid->Drawn.size(), 25u);
  for (const auto& d : grid->Drawn) {
    const bool fixed = d.Col == 0 || d.Row == 0;
    EXPECT_EQ((d.State & gdFixed) != 0, fixed) << d.Col << "," << d.Row;
    EXPECT_EQ((d.State & gdFocused) != 0, d.Col == 2 && d.Row == 3) << d.Col << "," << d.Row;
    EXPECT_EQ((d.State & gdSelected) != 0, d.Col == 2 && d.Row == 3) << d.Col << "," << d.Row;
    EXPECT_EQ(d.Rect, grid->CellRect(d.Col, d.Row));
  }
  EXPECT_EQ(bitmap.Canvas().Pixel(190, 50), clWhite);                         // column 4, partly on screen
  EXPECT_EQ(bitmap.Canvas().Pixel(30, 5), ColorToRGB(clBtnShadow));           // a fixed line
  EXPECT_EQ(bitmap.Canvas().Pixel(71, 50), clSilver);                         // a line between cells
  EXPECT_EQ(bitmap.Canvas().Pixel(Center(grid->CellRect(2, 3)).X, 70), clRed);
}

TEST_F(GridTest, WithoutFixedCellsTheScrolledOnesStartAtTheEdge) {
  TLogGrid* grid = NewGrid(200, 100);
  grid->SetRow(30);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  // Fewer fixed cells: the grid starts over at the new first scrolled cell.
  EXPECT_EQ(grid->LeftCol(), 0);
  EXPECT_EQ(grid->TopRow(), 0);
  EXPECT_EQ(grid->Col(), 0);
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(grid->Selection(), (TGridRect{0, 0, 0, 0}));
  grid->SetLeftCol(2);
  grid->SetTopRow(4);
  EXPECT_EQ(grid->CellRect(2, 4), Rect(0, 0, 50, 20));
  EXPECT_EQ(grid->MouseCoord(1, 1), (TGridCoord{2, 4}));
  grid->SetLeftCol(0);
  EXPECT_EQ(grid->LeftCol(), 0);
}

TEST_F(GridTest, DraggingSelectsARangeOrWholeRows) {
  TLogGrid* grid = NewGrid(300, 150);
  grid->SetOptions(goRangeSelect);
  auto at = [&](int col, int64_t row) { return Center(grid->CellRect(col, row)); };
  SendMouse(*grid, WM_LBUTTONDOWN, at(1, 1).X, at(1, 1).Y, MK_LBUTTON);
  SendMouse(*grid, WM_MOUSEMOVE, at(3, 4).X, at(3, 4).Y, MK_LBUTTON);
  SendMouse(*grid, WM_LBUTTONUP, at(3, 4).X, at(3, 4).Y, 0);
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 3, 4}));
  EXPECT_EQ(grid->Col(), 3);
  EXPECT_EQ(grid->Row(), 4);
  SendMouse(*grid, WM_LBUTTONDOWN, at(2, 2).X, at(2, 2).Y, MK_LBUTTON);  // a plain press starts afresh
  SendMouse(*grid, WM_LBUTTONUP, at(2, 2).X, at(2, 2).Y, 0);
  EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 2, 2}));
  grid->SetOptions(goRowSelect);
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 5, 2}));
  SendMouse(*grid, WM_LBUTTONDOWN, at(0, 3).X, at(0, 3).Y, MK_LBUTTON);  // a fixed cell: no move
  SendMouse(*grid, WM_LBUTTONUP, at(0, 3).X, at(0, 3).Y, 0);
  EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, ArrowsAreTheGridsOwn) {
  TLogGrid* grid = NewGrid(200, 100);
  EXPECT_EQ(SendMessageW(grid->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(GridTest, WindowBarsScrollByLinesPagesAndThumb) {
  TLogGrid* grid = NewGrid(200, 100);  // three rows on screen below the fixed one
  auto vert = [&](int code, int pos = 0) { SendMessageW(grid->Handle(), WM_VSCROLL, MAKEWPARAM(code, pos), 0); };
  auto horz = [&](int code, int pos = 0) { SendMessageW(grid->Handle(), WM_HSCROLL, MAKEWPARAM(code, pos), 0); };
  vert(SB_LINEDOWN);
  EXPECT_EQ(grid->TopRow(), 2);
  vert(SB_PAGEDOWN);
  EXPECT_EQ(grid->TopRow(), 5);
  vert(SB_PAGEUP);
  EXPECT_EQ(grid->TopRow(), 2);
  vert(SB_LINEUP);
  vert(SB_LINEUP);
  EXPECT_EQ(grid->TopRow(), 1);  // not into the fixed row
  vert(SB_BOTTOM);
  EXPECT_EQ(grid->TopRow(), 47);  // the last page: rows 47..49
  vert(SB_LINEDOWN);
  EXPECT_EQ(grid->TopRow(), 47);
  vert(SB_TOP);
  EXPECT_EQ(grid->TopRow(), 1);
  // The thumb on 0..127 over the first rows 1..47; a dragged one only with goThumbTracking.
  vert(SB_THUMBTRACK, 127);
  EXPECT_EQ(grid->TopRow(), 1);
  vert(SB_THUMBPOSITION, 64);
  EXPECT_EQ(grid->TopRow(), 24);  // 1 + Round(64 x 46 / 127)
  grid->SetOptions(grid->Options() | goThumbTracking);
  vert(SB_THUMBTRACK, 127);
  EXPECT_EQ(grid->TopRow(), 47);
  // A scroll-bar control's message is not the window's.
  SendMessageW(grid->Handle(), WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(grid->Parent()->Handle()));
  EXPECT_EQ(grid->TopRow(), 47);
  // Columns 30 | 40, 50, 60, 70, 80 with their lines in 200 pixels: from column 4 on the
  // last one shows whole.
  horz(SB_LINERIGHT);
  EXPECT_EQ(grid->LeftCol(), 2);
  horz(SB_PAGERIGHT);  // columns 2 and 3 were whole on screen
  EXPECT_EQ(grid->LeftCol(), 4);
  horz(SB_PAGELEFT);  // as many as fit before column 4: 1..3
  EXPECT_EQ(grid->LeftCol(), 1);
  horz(SB_RIGHT);
  EXPECT_EQ(grid->LeftCol(), 4);
  horz(SB_THUMBPOSITION, 0);
  EXPECT_EQ(grid->LeftCol(), 1);
  // Scrolled past the last page by code: a line back goes one line back.
  grid->SetTopRow(49);
  vert(SB_LINEUP);
  EXPECT_EQ(grid->TopRow(), 48);
}

TEST_F(GridTest, CellsOfSelectedRowsSaySo) {
  TLogGrid* grid = NewGrid(200, 100);
  grid->SetRow(2);
  for (TGridOptions options : {TGridOptions(goRowSelect), TGridOptions(0)}) {
    grid->SetOptions(options);
    grid->Drawn.clear();
    TBitmap bitmap(200, 100);
    grid->PaintTo(bitmap.Canvas().Handle(), 0, 0);
    for (const auto& d : grid->Drawn) {
      const bool rowSelected = options == goRowSelect && d.Row == 2 && d.Col > 0;
      EXPECT_EQ((d.State & gdRowSelected) != 0, rowSelected) << d.Col << "," << d.Row;
      if (rowSelected) {
        EXPECT_TRUE(d.State & gdSelected) << d.Col;
      }
    }
  }
}

TEST_F(GridTest, ClickableFixedCellsLookHotAndPressedAndClick) {
  TLogGrid* grid = NewGrid(300, 150);
  grid->SetOptions(goFixedColClick | goFixedHotTrack);
  std::vector<TGridCoord> clicks;
  grid->OnFixedCellClick = [&](TComponent*, int ACol, int64_t ARow) { clicks.push_back({ACol, ARow}); };
  auto at = [&](int col, int64_t row) { return Center(grid->CellRect(col, row)); };
  auto statesOf = [&](TGridDrawState flag) {
    grid->Drawn.clear();
    TBitmap bitmap(300, 150);
    grid->PaintTo(bitmap.Canvas().Handle(), 0, 0);
    std::vector<TGridCoord> cells;
    for (const auto& d : grid->Drawn)
      if (d.State & flag) cells.push_back({d.Col, d.Row});
    return cells;
  };
  SendMouse(*grid, WM_MOUSEMOVE, at(2, 0).X, at(2, 0).Y);
  EXPECT_EQ(statesOf(gdHotTrack), (std::vector<TGridCoord>{{2, 0}}));
  SendMouse(*grid, WM_MOUSEMOVE, at(0, 2).X, at(0, 2).Y);  // a row's fixed cell: rows do not click
  EXPECT_TRUE(statesOf(gdHotTrack).empty());
  // Pressed while held; released over itself, a click; the current cell stays.
  SendMouse(*grid, WM_LBUTTONDOWN, at(2, 0).X, at(2, 0).Y, MK_LBUTTON);
  EXPECT_EQ(statesOf(gdPressed), (std::vector<TGridCoord>{{2, 0}}));
  SendMouse(*grid, WM_LBUTTONUP, at(2, 0).X, at(2, 0).Y);
  EXPECT_TRUE(statesOf(gdPressed).empty());
  EXPECT_EQ(clicks, (std::vector<TGridCoord>{{2, 0}}));
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 1);
  // Released elsewhere: no click.
  SendMouse(*grid, WM_LBUTTONDOWN, at(2, 0).X, at(2, 0).Y, MK_LBUTTON);
  SendMouse(*grid, WM_LBUTTONUP, at(3, 0).X, at(3, 0).Y);
  EXPECT_EQ(clicks.size(), 1u);
  grid->SetOptions(goFixedRowClick);
  SendMouse(*grid, WM_LBUTTONDOWN, at(0, 3).X, at(0, 3).Y, MK_LBUTTON);
  SendMouse(*grid, WM_LBUTTONUP, at(0, 3).X, at(0, 3).Y);
  EXPECT_EQ(clicks.back(), (TGridCoord{0, 3}));
  EXPECT_EQ(grid->Row(), 1);
}

}  // namespace
