/*
 * Drives a live TQdGrid on a shared form with sent key, wheel, mouse and scroll messages, then
 * checks the selected and top rows, the scroll bars, the painted colours and the view options.
 * TTestGrid records every key its owner's OnKeyDown receives and counts Paint calls, so a test can
 * tell a key the grid consumed (it arrives as 0) from one passed on, and count the paintings a
 * move causes. NewList builds each grid the same way, so rows, page sizes and pixel positions in
 * the tests follow from its 20-pixel rows and 60-pixel columns. The fixture's helpers send raw
 * messages and read the window's scroll state and style directly.
 */
#include "QdUnits/controls/QdGrid.h"

#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/graphics/ColorMath.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

TPoint Center(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Counts its paintings and writes down the keys its owner is told of.
class TTestGrid : public TQdGrid {
 public:
  explicit TTestGrid(TComponent* AOwner) : TQdGrid(AOwner) {
    // A key the grid consumes reaches this handler as 0, and the tests read Keys.back() that way.
    OnKeyDown = [this](TComponent*, WORD& Key, TShiftState) { Keys.push_back(Key); };
  }
  int Paints = 0;
  std::vector<WORD> Keys;

 protected:
  // Each call is counted before the base paint runs, so a move that paints twice shows as 2.
  void Paint() override {
    ++Paints;
    TQdGrid::Paint();
  }
};

constexpr int kRowHeight = 20;
constexpr int kColWidth = 60;

class QdGridTest : public SharedFormTest {
 protected:
  QdGridTest() : SharedFormTest(Rect(50, 50, 650, 550)) {}

  // A list as the program's windows make them: no fixed cells, no lines, rows of 20
  // pixels of which `visible` fit, columns of 60 that all fit.
  TTestGrid* NewList(int64_t rows, int visible, int cols = 1, TGridOptions options = goRowSelect | goThumbTracking) {
    auto* grid = NewOnSharedForm<TTestGrid>();
    // The height is exactly visible rows of 20 with no lines, so that many rows fit; the width of
    // 240 holds four 60-pixel columns.
    grid->SetBounds(0, 0, 240, visible * kRowHeight);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetDefaultRowHeight(kRowHeight);
    grid->SetDefaultColWidth(kColWidth);
    grid->SetOptions(options);
    // The focus decides which selection colour the painting tests see.
    grid->SetFocus();
    Pump();
    return grid;
  }

  static void ReleaseKey(TWinControl& control, WORD key) {
    // A key-up ends the held key, so the next Down counts as a fresh press that may wrap.
    SendMessageW(control.Handle(), WM_KEYUP, key, LPARAM(0xC0000001));
  }

  static void Wheel(TWinControl& control, int delta, WPARAM keys = 0) {
    const TPoint p = control.ClientToScreen({5, 5});
    // The point is client (5, 5) in screen coordinates. A negative delta moves a row forward, and
    // keys carries MK_SHIFT or MK_CONTROL into the grid's action.
    SendMessageW(control.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(p.X, p.Y));
  }

  static SCROLLINFO ScrollInfo(TWinControl& control, int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(control.Handle(), bar, &si);
    return si;
  }

  static bool BarShown(TWinControl& control, int bar) {
    // A bar counts as shown when its style bit is set on the window, whatever its range says.
    return (GetWindowLongPtrW(control.Handle(), GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
  }
};

// From row 0, twelve held Downs reach row 9 and stop there, and the top row follows to 5 so the
// last five rows show.
TEST_F(QdGridTest, AHeldArrowStopsAtTheEndAndAFreshPressGoesRound) {
  TTestGrid* grid = NewList(10, 5);
  for (int i = 0; i < 12; ++i) SendKey(*grid, vkDown, 0, false);  // held: repeats
  EXPECT_EQ(grid->Row(), 9);
  EXPECT_EQ(grid->TopRow(), 5);
  EXPECT_EQ(grid->Keys.back(), vkDown);  // stopping consumes nothing
  ReleaseKey(*grid, vkDown);
  SendKey(*grid, vkDown, 0, false);
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(grid->TopRow(), 0);
  EXPECT_EQ(grid->Keys.back(), 0);  // the owner sees the wrapping press consumed
  SendKey(*grid, vkDown, 0, false);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->Keys.back(), vkDown);
}

// A new grid has had no earlier press, so its first Up counts as fresh and wraps from 0 to 9; the
// second Up is held but still has room to move.
TEST_F(QdGridTest, TheFirstUpOfAFreshGridGoesRound) {
  TTestGrid* grid = NewList(10, 5);
  ASSERT_EQ(grid->Row(), 0);
  SendKey(*grid, vkUp, 0, false);
  EXPECT_EQ(grid->Row(), 9);
  EXPECT_EQ(grid->TopRow(), 5);
  EXPECT_EQ(grid->Keys.back(), 0);
  SendKey(*grid, vkUp, 0, false);  // still held
  EXPECT_EQ(grid->Row(), 8);
}

// Each notch is a fresh move, so at row 9 a notch wraps to 0 at once. OnMouseWheelDown already
// reads the moved row.
TEST_F(QdGridTest, TheWheelGoesRoundAtOnce) {
  TTestGrid* grid = NewList(10, 5);
  int64_t rowAtEvent = -1;
  grid->OnMouseWheelDown = [&](TComponent*, TShiftState, TPoint, bool&) { rowAtEvent = grid->Row(); };
  grid->SetRow(8);
  Wheel(*grid, -WHEEL_DELTA);
  EXPECT_EQ(grid->Row(), 9);
  Wheel(*grid, -WHEEL_DELTA);  // no release to wait for
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(grid->TopRow(), 0);
  EXPECT_EQ(rowAtEvent, 0);  // the owner hears of it after the move
  Wheel(*grid, WHEEL_DELTA);
  EXPECT_EQ(grid->Row(), 9);
  EXPECT_EQ(grid->TopRow(), 5);
  // Ctrl without Shift maps to no action, so the row stays.
  Wheel(*grid, -WHEEL_DELTA, MK_CONTROL);  // Ctrl: nothing
  EXPECT_EQ(grid->Row(), 9);
}

TEST_F(QdGridTest, SidewaysMovesOnlyWhenCellsAreSelected) {
  for (bool rowSelect : {true, false}) {
    SCOPED_TRACE(rowSelect ? "row select" : "cell select");
    TTestGrid* grid = NewList(10, 5, 3, rowSelect ? goRowSelect | goThumbTracking : goThumbTracking);
    grid->SetCol(2);
    grid->SetRow(4);
    // Shift turns the wheel sideways and wraps from the last column to the first. With row select
    // every sideways move is ignored, and the column stays 2.
    Wheel(*grid, -WHEEL_DELTA, MK_SHIFT);  // from the last column: round to the first
    EXPECT_EQ(grid->Col(), rowSelect ? 2 : 0);
    SendKey(*grid, vkLeft);  // cells: from the first column round to the last (a fresh key)
    EXPECT_EQ(grid->Col(), 2);
    SendKey(*grid, vkLeft);
    EXPECT_EQ(grid->Col(), rowSelect ? 2 : 1);
    SendKey(*grid, vkRight);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 4);  // sideways only
  }
}

TEST_F(QdGridTest, CtrlDownHomeAndEndMoveNothing) {
  TTestGrid* grid = NewList(20, 5);
  grid->SetRow(7);
  const int64_t top = grid->TopRow();
  // These keys map to no action, so the row and the top row stay, and each key reaches the owner
  // unchanged.
  SendKey(*grid, vkDown, ssCtrl);
  SendKey(*grid, vkHome);
  SendKey(*grid, vkEnd);
  SendKey(*grid, vkDown, ssShift);
  EXPECT_EQ(grid->Row(), 7);
  EXPECT_EQ(grid->TopRow(), top);
  EXPECT_EQ(grid->Keys, (std::vector<WORD>{vkDown, vkHome, vkEnd, vkDown}));  // passed on as they came
}

TEST_F(QdGridTest, PageKeysStopAtTheEnds) {
  TTestGrid* grid = NewList(20, 5);
  grid->SetRow(3);  // top row 0
  // A page moves 4 rows on a 5-row screen, and the top row moves with it, from 0 to 4.
  SendKey(*grid, vkNext);
  EXPECT_EQ(grid->Row(), 7);
  EXPECT_EQ(grid->TopRow(), 4);  // the row keeps its place on screen
  grid->SetRow(17);
  // Near the end the page lands on the last row, and the top row stops at 15, the last full page
  // of 20 rows.
  SendKey(*grid, vkNext);
  EXPECT_EQ(grid->Row(), 19);
  EXPECT_EQ(grid->TopRow(), 15);
  // At the last row there is nothing to page to, so the key is not consumed and reaches the owner.
  SendKey(*grid, vkNext);
  EXPECT_EQ(grid->Row(), 19);
  EXPECT_EQ(grid->Keys.back(), vkNext);
  grid->SetTopRow(2);
  grid->SetRow(3);
  // From row 3 with top row 2, a page back would pass the top, so both go to 0.
  SendKey(*grid, vkPrior);
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(grid->TopRow(), 0);  // scrolled to the top
}

TEST_F(QdGridTest, TheVerticalBarRunsOnItsOwnScale) {
  TTestGrid* grid = NewList(20, 5);
  grid->SetTopRow(5);
  SCROLLINFO si = ScrollInfo(*grid, SB_VERT);
  EXPECT_TRUE(BarShown(*grid, SB_VERT));
  // The bar's positions run from 0 to 127 while the top row runs from 0 to 15, and the page is 42,
  // so nMax is 127 + 42 - 1 = 168.
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nPage, 42u);  // Round(5 x 127 / 15)
  EXPECT_EQ(si.nMax, 168);
  EXPECT_EQ(si.nPos, 42);  // Round(5 / 15 x 127)
  EXPECT_FALSE(BarShown(*grid, SB_HORZ));  // the one column fits
  // The bar follows keys and the bar's own requests.
  grid->SetRow(19);
  // Row 19 scrolls the top row to 15, the end of the range, which maps to 127.
  EXPECT_EQ(ScrollInfo(*grid, SB_VERT).nPos, 127);
  SendMessageW(grid->Handle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(grid->TopRow(), 0);
  EXPECT_EQ(ScrollInfo(*grid, SB_VERT).nPos, 0);
  // Thumb position 42 maps back to top row 5, since 42 / 127 x 15 is about 4.96.
  SendMessageW(grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 42), 0);
  EXPECT_EQ(grid->TopRow(), 5);
  EXPECT_EQ(ScrollInfo(*grid, SB_VERT).nPos, 42);
  // Hidden when not allowed, though rows are hidden; shown again when allowed.
  grid->ViewOptions().SetShowVertScrollBar(false);
  EXPECT_FALSE(BarShown(*grid, SB_VERT));
  EXPECT_EQ(grid->VisibleRowCount(), 5);  // the client area kept its height
  grid->ViewOptions().SetShowVertScrollBar(true);
  EXPECT_TRUE(BarShown(*grid, SB_VERT));
  // Hidden when every row is on screen.
  grid->SetTopRow(0);
  // With 5 rows and 5 on screen no row is hidden, so the bar goes.
  grid->SetRowCount(5);
  EXPECT_FALSE(BarShown(*grid, SB_VERT));
  // Lines between rows leave room for four only.
  grid->SetOptions(grid->Options() | goHorzLine);
  EXPECT_TRUE(BarShown(*grid, SB_VERT));
}

TEST_F(QdGridTest, TheHorizontalBarShowsForHiddenColumns) {
  TTestGrid* grid = NewList(3, 5, 3, goThumbTracking);
  bool shownAtEvent = false;
  grid->OnColWidthsChanged = [&](TComponent*) { shownAtEvent = BarShown(*grid, SB_HORZ); };
  EXPECT_FALSE(BarShown(*grid, SB_HORZ));
  // Three 60-pixel columns fit in 240, but widening column 1 to 200 pushes column 2 out, and the
  // bar is set before OnColWidthsChanged runs.
  grid->SetColWidths(1, 200);  // column 2 no longer fits
  EXPECT_TRUE(shownAtEvent);  // the owner hears after the bar was set
  grid->ViewOptions().SetShowHorzScrollBar(false);
  EXPECT_FALSE(BarShown(*grid, SB_HORZ));
}

TEST_F(QdGridTest, OnResizeComesAfterTheBars) {
  TTestGrid* grid = NewList(10, 10);
  bool shownAtEvent = false;
  grid->OnResize = [&](TComponent*) { shownAtEvent = BarShown(*grid, SB_VERT); };
  EXPECT_FALSE(BarShown(*grid, SB_VERT));
  // All ten rows fit at first; shrinking the grid to five rows' height hides rows, and OnResize
  // already sees the bar.
  grid->SetHeight(5 * kRowHeight);
  EXPECT_TRUE(shownAtEvent);
}

// The selection colour is laid over the cell colour by the alpha value: 255 gives pure black, 0
// leaves white, and 128 gives channels near 127, with one step of rounding latitude either way.
// Unselected rows stay white.
TEST_F(QdGridTest, TheSelectionIsBlendedOverTheCell) {
  TTestGrid* grid = NewList(10, 5);
  grid->SetColor(clWhite);
  grid->ViewOptions().SetSelectedColor(clBlack);
  grid->ViewOptions().SetInactiveSelectedColor(clBlue);
  grid->SetRow(2);
  const TPoint selected = Center(grid->CellRect(0, 2));
  const TPoint other = Center(grid->CellRect(0, 1));
  struct Case {
    uint8_t alpha;
    int low, high;  // each channel of the selected cell
  } cases[] = {{255, 0, 0}, {128, 126, 128}, {0, 255, 255}};
  for (const Case& k : cases) {
    grid->ViewOptions().SetSelectedColorAlphaBlendValue(k.alpha);
    auto painting = PaintWindowed(*grid);
    const TColor c = PixelAt(*painting, selected.X, selected.Y);
    for (int channel : {GetRValue(c), GetGValue(c), GetBValue(c)}) {
      EXPECT_GE(channel, k.low) << "alpha " << int(k.alpha);
      EXPECT_LE(channel, k.high) << "alpha " << int(k.alpha);
    }
    EXPECT_EQ(PixelAt(*painting, other.X, other.Y), clWhite);
  }
  // Without the focus: the inactive colour.
  grid->ViewOptions().SetSelectedColorAlphaBlendValue(255);
  // A second grid takes the focus, and the unfocused grid paints its selection in the inactive
  // colour at full alpha.
  NewList(3, 3)->SetFocus();
  ASSERT_FALSE(grid->Focused());
  auto painting = PaintWindowed(*grid);
  EXPECT_EQ(PixelAt(*painting, selected.X, selected.Y), clBlue);
}

TEST_F(QdGridTest, TheOwnerDrawsOnTheCellsBackgroundInTheSelectionsFontColour) {
  TTestGrid* grid = NewList(10, 5);
  grid->SetColor(clWhite);
  grid->Font().SetColor(clGreen);
  grid->ViewOptions().SetSelectedColor(clNavy);
  grid->ViewOptions().SetSelectedFontColor(clYellow);
  grid->SetRow(1);
  std::vector<TColor> fontColors(3, clNone);
  TSize blank{};
  // Other rows reach the owner with the grid's font colour, and the selected row with the selected
  // font colour.
  grid->OnDrawCell = [&](TComponent*, int, int64_t ARow, const TRect& Rect, TGridDrawState) {
    if (ARow < 3) fontColors[ARow] = grid->Canvas().Font().Color();
    // Blanks: drawn opaque they would cover the cell with the brush.
    blank = grid->Canvas().TextExtent(u"    ");
    grid->Canvas().TextOut(Rect.Left, Rect.Top, u"    ");
  };
  auto painting = PaintWindowed(*grid);
  EXPECT_EQ(fontColors[0], clGreen);
  EXPECT_EQ(fontColors[1], clYellow);
  ASSERT_GT(blank.cx, 2);
  const TRect cell = grid->CellRect(0, 1);
  // The middle of the blanks, one pixel below the cell's top, must still show the selection colour
  // after the owner's TextOut.
  EXPECT_EQ(PixelAt(*painting, cell.Left + blank.cx / 2, cell.Top + 1), clNavy);
}

TEST_F(QdGridTest, FixedCellsAreGradientsThatLookSunkenWhenPressed) {
  TTestGrid* grid = NewList(10, 6, 3, goFixedColClick | goFixedHotTrack);
  grid->SetFixedRows(1);
  QdGrid::TViewOptions& o = grid->ViewOptions();
  o.SetFixedNormalStartColor(clRed);
  o.SetFixedNormalEndColor(clBlue);
  o.SetFixedHotStartColor(clLime);
  o.SetFixedHotEndColor(clYellow);
  const TRect header = grid->CellRect(1, 0);
  // Near the top the start colour rules, near the bottom the end colour.
  auto topAndBottom = [&] {
    auto painting = PaintWindowed(*grid);
    const int x = Center(header).X;
    return std::pair{PixelAt(*painting, x, header.Top), PixelAt(*painting, x, header.Bottom - 1)};
  };
  // Gradient end rows are not exactly the end colours, so each channel may differ by up to 23.
  auto similar = [](TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 24 && std::abs(GetGValue(a) - GetGValue(b)) < 24 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 24;
  };
  auto [top, bottom] = topAndBottom();
  EXPECT_TRUE(similar(top, clRed) && similar(bottom, clBlue)) << std::hex << top << " " << bottom;
  const TPoint p = Center(header);
  // Hovering with hot tracking switches the header to the hot pair of colours; pressing with
  // fixed-column clicks reverses the normal pair, so the end colour sits at the top.
  SendMouse(*grid, WM_MOUSEMOVE, p.X, p.Y);
  std::tie(top, bottom) = topAndBottom();
  EXPECT_TRUE(similar(top, clLime) && similar(bottom, clYellow)) << std::hex << top << " " << bottom;
  SendMouse(*grid, WM_LBUTTONDOWN, p.X, p.Y, MK_LBUTTON);
  std::tie(top, bottom) = topAndBottom();
  EXPECT_TRUE(similar(top, clBlue) && similar(bottom, clRed)) << std::hex << top << " " << bottom;
  SendMouse(*grid, WM_LBUTTONUP, p.X, p.Y);
}

TEST_F(QdGridTest, AKeyMovePaintsOnce) {
  TTestGrid* grid = NewList(100, 5);
  // Moving down from row 4 both selects and scrolls, yet only one painting must follow; two
  // notches in one wheel message later move two rows, from 5 to 3, also with one painting.
  grid->SetRow(4);  // the last row on screen: the next Down scrolls too
  Pump();
  grid->Paints = 0;
  SendKey(*grid, vkDown);
  EXPECT_EQ(grid->Row(), 5);
  EXPECT_EQ(grid->TopRow(), 1);
  Pump();
  EXPECT_EQ(grid->Paints, 1);
  grid->Paints = 0;
  Wheel(*grid, WHEEL_DELTA * 2);  // two notches, each a move
  Pump();
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(grid->Paints, 1);
}

TEST_F(QdGridTest, DefaultColorsFollowTheSystemsLook) {
  TTestGrid* grid = NewList(3, 3);
  QdGrid::TViewOptions& o = grid->ViewOptions();
  struct Case {
    bool styles;
    int major;
    TColor normalStart, normalEnd, hotStart, hotEnd;
  } cases[] = {
      {false, 6, 0xECECEC, 0xCECECE, 0xF6F6F6, 0xD8D8D8},
      {true, 5, GetHighLightColor(clBtnFace, 15), GetHighLightColor(clBtnFace, -10), GetHighLightColor(clBtnFace, 25),
       ColorToRGB(clBtnFace)},
      {true, 6, 0xF5F5F5, 0xE6E6E6, 0xFFFFFF, 0xF0F0F0},
  };
  for (const Case& k : cases) {
    // Setting clRed first shows that AdjustDefaultColors replaces the inactive colour with one
    // derived from the normal end colour in every case, while the selected colour always blends
    // the highlight with white by 25.
    o.SetInactiveSelectedColor(clRed);
    o.AdjustDefaultColors(k.styles, k.major);
    EXPECT_EQ(o.FixedNormalStartColor(), k.normalStart);
    EXPECT_EQ(o.FixedNormalEndColor(), k.normalEnd);
    EXPECT_EQ(o.FixedHotStartColor(), k.hotStart);
    EXPECT_EQ(o.FixedHotEndColor(), k.hotEnd);
    EXPECT_EQ(o.SelectedColor(), BlendColor(clHighlight, clWhite, 25));
    EXPECT_EQ(o.InactiveSelectedColor(), BlendColor(k.normalEnd, clWhite, 25));
  }
  EXPECT_EQ(o.InactiveSelectedColor(), TColor(0xECECEC));  // $E6 + Round(25 x 25%) = $EC
}

TEST_F(QdGridTest, AssignCopiesEveryField) {
  TTestGrid* a = NewList(3, 3);
  TTestGrid* b = NewList(3, 3);
  QdGrid::TViewOptions& o = a->ViewOptions();
  o.SetFixedFontColor(0x010101);
  o.SetFixedNormalStartColor(0x020202);
  o.SetFixedNormalEndColor(0x030303);
  o.SetFixedHotStartColor(0x040404);
  o.SetFixedHotEndColor(0x050505);
  o.SetSelectedFontColor(0x060606);
  o.SetInactiveSelectedFontColor(0x070707);
  o.SetSelectedColor(0x080808);
  o.SetInactiveSelectedColor(0x090909);
  o.SetSelectedColorAlphaBlendValue(10);
  o.SetShowHorzScrollBar(false);
  o.SetShowVertScrollBar(false);
  // Every field set on a, including both scroll-bar flags, must reach b through SetViewOptions.
  b->SetViewOptions(o);
  const QdGrid::TViewOptions& c = b->ViewOptions();
  EXPECT_EQ(c.FixedFontColor(), 0x010101);
  EXPECT_EQ(c.FixedNormalStartColor(), 0x020202);
  EXPECT_EQ(c.FixedNormalEndColor(), 0x030303);
  EXPECT_EQ(c.FixedHotStartColor(), 0x040404);
  EXPECT_EQ(c.FixedHotEndColor(), 0x050505);
  EXPECT_EQ(c.SelectedFontColor(), 0x060606);
  EXPECT_EQ(c.InactiveSelectedFontColor(), 0x070707);
  EXPECT_EQ(c.SelectedColor(), 0x080808);
  EXPECT_EQ(c.InactiveSelectedColor(), 0x090909);
  EXPECT_EQ(c.SelectedColorAlphaBlendValue(), 10);
  EXPECT_FALSE(c.ShowHorzScrollBar());
  EXPECT_FALSE(c.ShowVertScrollBar());
}

}  // namespace
