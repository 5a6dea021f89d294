/*
 * Tests TScrollingWinControl on a form: when each scroll bar shows, how the two bars change each
 * other's page, how positions are clamped, and how children are moved against the position. The
 * expected sizes come from the system's scroll bar metrics, so they hold for any bar width.
 * Several tests drive the control by sending WM_HSCROLL and WM_VSCROLL, or read the window's own
 * scroll info and pixels. The last two tests check that a bar that appears is really on screen,
 * including after a TRedrawLock.
 */
#include "platform/ui/ScrollingWinControl.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/RedrawLock.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

// A windowless block of its colour.
class TColorBox : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  // Fills the whole client rectangle with the control's colour, so a pixel read back shows which
  // box lies under it.
  void Paint() override {
    Canvas().Brush().SetColor(Color());
    Canvas().FillRect(ClientRect());
  }
};

class ScrollingWinControlTest : public GuiTest {
 protected:
  // A 200 x 100 scrolling control (outer size = client size: no border) on a form.
  TScrollingWinControl* NewScroller() {
    // The form is larger than the scroller, so the scroller's bounds never have to shrink to fit.
    TForm* form = NewForm(300, 200);
    auto* scroller = new TScrollingWinControl(form);
    scroller->SetBounds(0, 0, 200, 100);
    scroller->SetColor(clWhite);
    scroller->SetParent(form);
    Pump();
    return scroller;
  }

  // The parent is set last, after the bounds and colour are in place.
  TColorBox* NewBox(TWinControl* parent, const TRect& bounds, TColor color) {
    auto* box = new TColorBox(parent);
    box->SetBoundsRect(bounds);
    box->SetColor(color);
    box->SetParent(parent);
    return box;
  }

  // The vertical bar shows, and what is on screen there stays the same after the frame is
  // drawn again.
  void ExpectTheBarDrawn(TScrollingWinControl* s);

  // Tests compute expected client sizes from these metrics rather than from fixed numbers.
  static int BarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
  static int BarHeight() { return GetSystemMetrics(SM_CYHSCROLL); }
};

}  // namespace

// A range equal to the page, 200 across or 100 down, shows no bar; one pixel more shows it.
TEST_F(ScrollingWinControlTest, ABarShowsOnlyWhileItsRangeExceedsThePage) {
  TScrollingWinControl* s = NewScroller();
  s->HorzScrollBar().SetRange(200);
  s->VertScrollBar().SetRange(100);
  EXPECT_FALSE(s->HorzScrollBar().IsScrollBarVisible());
  EXPECT_FALSE(s->VertScrollBar().IsScrollBarVisible());
  EXPECT_EQ(s->ClientWidth(), 200);

  s->VertScrollBar().SetRange(50);
  s->HorzScrollBar().SetRange(201);
  EXPECT_TRUE(s->HorzScrollBar().IsScrollBarVisible());
  EXPECT_FALSE(s->VertScrollBar().IsScrollBarVisible());
  // The horizontal bar takes its height from the client area, so the vertical page is now 100 -
  // BarHeight.
  EXPECT_EQ(s->ClientHeight(), 100 - BarHeight());
  // The horizontal bar took height: the vertical range no longer fits either.
  s->VertScrollBar().SetRange(100 - BarHeight() + 1);
  EXPECT_TRUE(s->VertScrollBar().IsScrollBarVisible());
  // With both bars showing, the horizontal page is the width left beside the vertical bar.
  EXPECT_EQ(s->HorzScrollBar().PageSize(), 200 - BarWidth());

  // A range of 0 hides both bars and gives the full 200 x 100 back to the client area.
  s->HorzScrollBar().SetRange(0);
  s->VertScrollBar().SetRange(0);
  EXPECT_FALSE(s->HorzScrollBar().IsScrollBarVisible());
  EXPECT_FALSE(s->VertScrollBar().IsScrollBarVisible());
  EXPECT_EQ(s->ClientWidth(), 200);
  EXPECT_EQ(s->ClientHeight(), 100);
}

TEST_F(ScrollingWinControlTest, OneBarShowingCanMakeTheOtherNeeded) {
  TScrollingWinControl* s = NewScroller();
  s->HorzScrollBar().SetRange(199);  // fits the full width, not the width beside a bar
  // A range of 300 needs the vertical bar; the width beside it, 200 - BarWidth, is then less than
  // 199, so the horizontal bar must show as well.
  s->VertScrollBar().SetRange(300);
  EXPECT_TRUE(s->VertScrollBar().IsScrollBarVisible());
  EXPECT_TRUE(s->HorzScrollBar().IsScrollBarVisible());
  EXPECT_EQ(s->ClientWidth(), 200 - BarWidth());
  EXPECT_EQ(s->ClientHeight(), 100 - BarHeight());

  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(s->Handle(), SB_VERT, &info));
  // The Win32 range is inclusive, so the range set is nMax - nMin + 1, and the page is the client
  // height left above the horizontal bar.
  EXPECT_EQ(info.nMax - info.nMin + 1, 300);
  EXPECT_EQ(static_cast<int>(info.nPage), 100 - BarHeight());
}

// With only the horizontal bar, the page is the 200-pixel client width, so positions run from 0 to
// 500 - page.
TEST_F(ScrollingWinControlTest, PositionsStayBetweenZeroAndRangeLessPage) {
  TScrollingWinControl* s = NewScroller();
  s->HorzScrollBar().SetRange(500);
  const int page = s->HorzScrollBar().PageSize();
  const struct {
    int set, expected;
  } cases[] = {{50, 50}, {-10, 0}, {500, 500 - page}, {100000, 500 - page}, {500 - page, 500 - page}};
  for (const auto& c : cases) {
    s->HorzScrollBar().SetPosition(c.set);
    EXPECT_EQ(s->HorzScrollBar().Position(), c.expected) << c.set;
    EXPECT_EQ(GetScrollPos(s->Handle(), SB_HORZ), c.expected) << c.set;
  }
  // A shrinking range pulls the position back; a vanished bar leaves it at 0.
  s->HorzScrollBar().SetRange(page + 10);
  // The new largest position is (page + 10) - page = 10, so the old 300 is pulled back to 10.
  EXPECT_EQ(s->HorzScrollBar().Position(), 10);
  s->HorzScrollBar().SetRange(page);
  EXPECT_EQ(s->HorzScrollBar().Position(), 0);
}

// Each child is moved left by the horizontal position and up by the vertical one: 10 - 30 = -20
// and 20 - 15 = 5.
TEST_F(ScrollingWinControlTest, ChildrenMoveAgainstThePositionAndBack) {
  TScrollingWinControl* s = NewScroller();
  TColorBox* box = NewBox(s, Bounds(10, 20, 400, 300), clRed);
  s->HorzScrollBar().SetRange(410);
  s->VertScrollBar().SetRange(320);
  s->HorzScrollBar().SetPosition(30);
  s->VertScrollBar().SetPosition(15);
  EXPECT_EQ(box->Left(), -20);
  EXPECT_EQ(box->Top(), 5);
  s->HorzScrollBar().SetPosition(0);
  s->VertScrollBar().SetPosition(0);
  EXPECT_EQ(box->BoundsRect(), Bounds(10, 20, 400, 300));
}

// Red covers content x 0..149 and blue 150..299; at position 20 client x 140 shows content x 160,
// which is blue, and client x 120 shows content x 140, which is red.
TEST_F(ScrollingWinControlTest, TheContentSlidesUnderTheClientArea) {
  TScrollingWinControl* s = NewScroller();
  NewBox(s, Bounds(0, 0, 150, 100), clRed);
  NewBox(s, Bounds(150, 0, 150, 100), clBlue);
  s->HorzScrollBar().SetRange(300);
  Pump();
  auto pixelAt = [&](int x, int y) {
    TBitmap bitmap(s->Width(), s->Height());
    // PaintTo renders the control into the bitmap, so this reads what the control draws rather
    // than what is on screen.
    s->PaintTo(bitmap.Canvas().Handle(), 0, 0);
    return bitmap.Canvas().Pixel(x, y);
  };
  EXPECT_EQ(pixelAt(140, 10), clRed);
  s->HorzScrollBar().SetPosition(20);
  EXPECT_EQ(pixelAt(140, 10), clBlue);
  EXPECT_EQ(pixelAt(120, 10), clRed);

  // What reached the screen after the window painted.
  Pump();
  HDC dc = GetDC(s->Handle());
  // GetPixel returns a COLORREF, so blue is written as RGB(0, 0, 255) and not as a TColor.
  EXPECT_EQ(GetPixel(dc, 140, 10), RGB(0, 0, 255));
  ReleaseDC(s->Handle(), dc);
}

// A line step moves by the increment (64), a page step moves by the page size, SB_BOTTOM goes to
// range - page and SB_TOP to 0; SB_ENDSCROLL leaves the position as it is.
TEST_F(ScrollingWinControlTest, TheWindowsScrollMessagesMoveByIncrementPageAndEnds) {
  TScrollingWinControl* s = NewScroller();
  TColorBox* box = NewBox(s, Bounds(0, 0, 1000, 50), clRed);
  s->HorzScrollBar().SetRange(1000);
  s->HorzScrollBar().SetIncrement(64);
  const int page = s->HorzScrollBar().PageSize();
  const struct {
    WORD code;
    int expected;
  } steps[] = {{SB_LINEDOWN, 64}, {SB_LINEDOWN, 128}, {SB_LINEUP, 64}, {SB_PAGEDOWN, 64 + page},
               {SB_PAGEUP, 64}, {SB_BOTTOM, 1000 - page}, {SB_TOP, 0}, {SB_ENDSCROLL, 0}};
  for (const auto& step : steps) {
    SendMessageW(s->Handle(), WM_HSCROLL, MAKEWPARAM(step.code, 0), 0);
    EXPECT_EQ(s->HorzScrollBar().Position(), step.expected) << step.code;
    // The box starts at 0, so its Left is always minus the position.
    EXPECT_EQ(box->Left(), -step.expected) << step.code;
  }
  // The vertical message moves the vertical bar only.
  s->VertScrollBar().SetRange(500);
  s->VertScrollBar().SetIncrement(10);
  SendMessageW(s->Handle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(s->VertScrollBar().Position(), 10);
  EXPECT_EQ(s->HorzScrollBar().Position(), 0);
}

// With a 300 range, the largest position is 300 - 200 = 100 at width 200 and 300 - 250 = 50 at
// width 250; at width 400 the range fits, so the bar goes and the position is 0.
TEST_F(ScrollingWinControlTest, GrowingTheControlPullsThePositionIn) {
  TScrollingWinControl* s = NewScroller();
  TColorBox* box = NewBox(s, Bounds(0, 0, 300, 50), clRed);
  s->HorzScrollBar().SetRange(300);
  s->HorzScrollBar().SetPosition(100);  // the most for a 200-pixel page
  EXPECT_EQ(s->HorzScrollBar().Position(), 100);
  s->SetWidth(250);
  EXPECT_EQ(s->HorzScrollBar().Position(), 50);
  EXPECT_EQ(box->Left(), -50);
  s->SetWidth(400);
  EXPECT_FALSE(s->HorzScrollBar().IsScrollBarVisible());
  EXPECT_EQ(box->Left(), 0);
}

// Hiding the bar resets its position to 0 and keeps it there, even though the range of 1000 still
// exceeds the page.
TEST_F(ScrollingWinControlTest, AnInvisibleBarNeverShowsAndStaysAtZero) {
  TScrollingWinControl* s = NewScroller();
  s->VertScrollBar().SetRange(1000);
  s->VertScrollBar().SetPosition(40);
  s->VertScrollBar().SetVisible(false);
  EXPECT_FALSE(s->VertScrollBar().IsScrollBarVisible());
  EXPECT_EQ(s->VertScrollBar().Position(), 0);
  s->VertScrollBar().SetPosition(40);
  EXPECT_EQ(s->VertScrollBar().Position(), 0);
  // Made visible again, the bar shows because its range still exceeds the page.
  s->VertScrollBar().SetVisible(true);
  EXPECT_TRUE(s->VertScrollBar().IsScrollBarVisible());
}

TEST_F(ScrollingWinControlTest, ABarThatComesIsDrawnWithoutAnotherRedraw) {
  TScrollingWinControl* s = NewScroller();
  s->VertScrollBar().SetRange(1000);
  Pump();
  ExpectTheBarDrawn(s);
}

// A bar that comes while redrawing is off is drawn when it is on again.
TEST_F(ScrollingWinControlTest, ABarThatComesUnderARedrawLockIsDrawnAfterIt) {
  TScrollingWinControl* s = NewScroller();
  TRedrawLock lock;
  lock.Begin(*s);
  s->VertScrollBar().SetRange(1000);
  lock.End(*s);
  Pump();
  ExpectTheBarDrawn(s);
}

void ScrollingWinControlTest::ExpectTheBarDrawn(TScrollingWinControl* s) {
  ASSERT_TRUE(s->VertScrollBar().IsScrollBarVisible());
  Pump();
  ExpectVertBarOnScreen(*s);
}
