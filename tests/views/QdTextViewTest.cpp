// The text view in a real window: caret and selection by keys and mouse, scrolling and
// its scroll bars, colouring, the caret event and the focus, copying, and bad input.
#include "QdUnits/views/QdTextView.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "QdUnits/views/QdFontCellSize.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Clipboard.h"
#include "platform/base/Encoding.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

static void PrintTo(const TQdCoord& c, std::ostream* os) { *os << "(" << c.X << ", " << c.Y << ")"; }
static bool operator==(const TQdCoord& a, const TQdCoord& b) { return SameCoord(a, b); }

namespace {

constexpr int kLineHeight = 16;  // the view's default

TQdCoord C(int x, int y) { return MakeCoord(x, y); }

// Lines "line 1", "line 2", ... joined with LF.
String NumberedLines(int count) {
  String text;
  for (int i = 1; i <= count; ++i) text += u"line " + IntToStr(i) + u"\n";
  return text;
}

// A key as the view gets it; with release false it stays held, so the next press of the
// same key is a repeat.
void Key(TQdTextView& view, WORD vk, TShiftState shift = 0, bool release = true) {
  SendKey(view, vk, shift, release);
}

void Keys(TQdTextView& view, std::initializer_list<WORD> keys, TShiftState shift = 0) {
  for (WORD vk : keys) Key(view, vk, shift);
}

// Pixels of a colour, allowing for smoothed glyph edges.
int CountNear(TBitmap& bitmap, TColor color, const TRect& area) {
  const TColor rgb = ColorToRGB(color);
  int count = 0;
  for (int y = std::max(area.Top, 0); y < std::min(area.Bottom, bitmap.Height()); ++y)
    for (int x = std::max(area.Left, 0); x < std::min(area.Right, bitmap.Width()); ++x) {
      const TColor p = bitmap.Canvas().Pixel(x, y);
      count += std::abs(GetRValue(p) - GetRValue(rgb)) < 40 && std::abs(GetGValue(p) - GetGValue(rgb)) < 40 &&
               std::abs(GetBValue(p) - GetBValue(rgb)) < 40;
    }
  return count;
}

class QdTextViewTest : public SharedFormTest {
 protected:
  QdTextViewTest() : SharedFormTest(Rect(40, 40, 1140, 840), {1050, 750}) {}

  // A view showing AColumns columns of text (line numbers aside) and ALines lines.
  TQdTextView* NewView(int AColumns = 100, int ALines = 10) {
    auto* view = NewOnSharedForm<TQdTextView>();
    view->Font().SetName(u"Courier New");
    view->Font().SetHeight(-13);
    view->Font().SetColor(clBlack);
    view->SetColor(clWhite);
    const TSize cell = Cell(*view);
    view->SetBounds(0, 0, (10 + AColumns) * cell.cx, ALines * kLineHeight);
    Pump();
    return view;
  }

  static void Load(TQdTextView& view, StringView text) {
    LoadBytes(view, TEncoding::Unicode()->GetBytes(text), qcsUTF16LE);
  }

  static void LoadBytes(TQdTextView& view, const TBytes& bytes, TQdCharacterSet charset) {
    TMemoryStream stream;
    stream.LoadFromBytes(bytes.data(), bytes.size());
    view.SetCharacterSet(charset);
    view.LoadFromStream(stream);
    Pump();
  }

  static void Focus(TQdTextView& view) {
    view.SetFocus();
    Pump();
    ASSERT_TRUE(view.Focused());
  }

  static TSize Cell(TQdTextView& view) {
    TBitmap probe(1, 1);
    probe.Canvas().Font().Assign(view.Font());
    TSize size;
    GetFontCellSize(probe.Canvas(), size);
    return size;
  }

  // The middle of the cell at a 0-based column and a display line, as painted now.
  static TPoint CellPoint(TQdTextView& view, int column, int line) {
    const TSize cell = Cell(view);
    const int fixed = view.ViewOptions().ShowLineNumber() ? 10 * cell.cx : 0;  // 6 digits + 4
    return {fixed + (column - view.LeftColumn()) * cell.cx + cell.cx / 2,
            (line - view.TopLine()) * kLineHeight + kLineHeight / 2};
  }

  static TRect CellsRect(TQdTextView& view, int firstColumn, int lastColumn, int line) {
    const TSize cell = Cell(view);
    const TPoint a = CellPoint(view, firstColumn, line);
    return Rect(a.X - cell.cx / 2, a.Y - kLineHeight / 2, a.X - cell.cx / 2 + (lastColumn - firstColumn + 1) * cell.cx,
                a.Y + kLineHeight / 2);
  }

  static void Click(TQdTextView& view, TPoint p, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
    SendMouse(view, down, p.X, p.Y, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON);
    SendMouse(view, up, p.X, p.Y, 0);
  }

  static std::unique_ptr<TBitmap> Snapshot(TQdTextView& view) {
    auto bitmap = std::make_unique<TBitmap>(view.ClientWidth(), view.ClientHeight());
    view.PaintTo(bitmap->Canvas().Handle(), 0, 0);
    return bitmap;
  }

  static String Copied(TQdTextView& view) {
    Clipboard().SetAsText(u"<nothing>");
    view.CopySelectedStrToClipboard();
    return Clipboard().AsText();
  }

  static bool HasBar(TQdTextView& view, LONG_PTR style) {
    return (GetWindowLongPtrW(view.Handle(), GWL_STYLE) & style) != 0;
  }


  static SCROLLINFO BarInfo(TQdTextView& view, int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(view.Handle(), bar, &si);
    return si;
  }
};

// ---------------------------------------------------------------------------
// Keys

TEST_F(QdTextViewTest, ArrowsHomeEndAndTheirWrapAround) {
  struct Case {
    const char* Name;
    std::vector<std::pair<WORD, TShiftState>> Keys;
    TQdCoord Expected;
  };
  // "abc", "defgh", "ij": the last position is the line break after j.
  const Case cases[] = {
      {"right twice", {{vkRight, 0}, {vkRight, 0}}, C(3, 0)},
      {"end: the line-break position", {{vkEnd, 0}}, C(4, 0)},
      {"right at a line's end", {{vkEnd, 0}, {vkRight, 0}}, C(1, 1)},
      {"left at a line's start", {{vkDown, 0}, {vkLeft, 0}}, C(4, 0)},
      {"home", {{vkEnd, 0}, {vkHome, 0}}, C(1, 0)},
      {"ctrl+end", {{vkEnd, ssCtrl}}, C(3, 2)},
      {"ctrl+home", {{vkEnd, ssCtrl}, {vkHome, ssCtrl}}, C(1, 0)},
      {"fresh left at the start goes to the end", {{vkLeft, 0}}, C(3, 2)},
      {"fresh up at the start goes to the last line", {{vkUp, 0}}, C(1, 2)},
      {"fresh right at the end goes to the start", {{vkEnd, ssCtrl}, {vkRight, 0}}, C(1, 0)},
      {"fresh down on the last line goes to the first", {{vkDown, 0}, {vkDown, 0}, {vkDown, 0}}, C(1, 0)},
      {"page down to the last line", {{vkNext, 0}}, C(1, 2)},
      {"page up to the first line", {{vkNext, 0}, {vkPrior, 0}}, C(1, 0)},
      {"alt does nothing", {{vkRight, ssAlt}}, C(1, 0)},
  };
  TQdTextView* view = NewView();
  Focus(*view);
  for (const Case& c : cases) {
    Load(*view, u"abc\ndefgh\nij");
    for (const auto& [vk, shift] : c.Keys) Key(*view, vk, shift);
    EXPECT_EQ(view->CharCoord(), c.Expected) << c.Name;
  }
}

TEST_F(QdTextViewTest, TheCaretsShapeFollowsTheCharacterUnderIt) {
  TQdTextView* view = NewView();
  Focus(*view);
  Load(*view, u"\u3042\t\tb\nx");  // a full-width letter, a tab of 2 columns, one of 4
  const TSize cell = Cell(*view);
  auto caret = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    return info.rcCaret;
  };
  RECT r = caret();
  EXPECT_EQ(r.right - r.left, std::min(2 * cell.cx, static_cast<int>(cell.cy)));
  EXPECT_EQ(r.bottom - r.top, 4);
  EXPECT_EQ(r.top, kLineHeight - 5);  // just above the line under the caret
  EXPECT_EQ(r.left, 10 * cell.cx);
  Key(*view, vkRight);
  r = caret();
  EXPECT_EQ(r.right - r.left, cell.cx);  // a tab takes the narrow caret
  EXPECT_EQ(r.left, 12 * cell.cx);
  Keys(*view, {vkRight, vkRight, vkDown});
  r = caret();
  EXPECT_EQ(r.right - r.left, cell.cx);
  EXPECT_EQ(r.top, 2 * kLineHeight - 5);
}

TEST_F(QdTextViewTest, AHeldArrowStopsAtTheEndOfTheText) {
  TQdTextView* view = NewView();
  Focus(*view);
  Load(*view, u"abc\ndef");
  Keys(*view, {vkRight, vkRight});
  for (int i = 0; i < 5; ++i) Key(*view, vkLeft, 0, false);  // held: repeats
  EXPECT_EQ(view->CharCoord(), C(1, 0));
  Key(*view, vkLeft);  // still held, then released
  EXPECT_EQ(view->CharCoord(), C(1, 0));
  Key(*view, vkLeft);  // a fresh press wraps around
  EXPECT_EQ(view->CharCoord(), C(4, 1));
}

TEST_F(QdTextViewTest, VerticalMovesRememberTheirColumn) {
  TQdTextView* view = NewView();
  Focus(*view);
  const String text = String(30, u'a') + u"\nshort\n" + String(40, u'b');
  Load(*view, text);
  view->JumpToColumnLine(25, 0);
  Key(*view, vkDown);
  EXPECT_EQ(view->CharCoord(), C(6, 1));  // the line's last position ...
  EXPECT_EQ(view->ColumnLineCoord(), C(25, 1));  // ... while the caret stays at column 25
  Key(*view, vkDown);
  EXPECT_EQ(view->CharCoord(), C(26, 2));
  Keys(*view, {vkUp, vkUp});
  EXPECT_EQ(view->CharCoord(), C(26, 0));
  // A horizontal move in between forgets the column.
  Keys(*view, {vkDown, vkLeft, vkDown});
  EXPECT_EQ(view->ColumnLineCoord(), C(5, 2));
}

TEST_F(QdTextViewTest, AHeldDownScrollsByTheScrollStep) {
  TQdTextView* view = NewView(100, 5);
  Focus(*view);
  Load(*view, NumberedLines(40));
  view->ViewOptions().SetScrollStep(3);
  Keys(*view, {vkDown, vkDown, vkDown, vkDown});
  ASSERT_EQ(view->CharCoord().Y, 4);  // the bottom row
  Key(*view, vkDown, 0, false);
  EXPECT_EQ(view->TopLine(), 1);
  Key(*view, vkDown, 0, false);
  EXPECT_EQ(view->TopLine(), 5);
  Key(*view, vkDown);
  EXPECT_EQ(view->TopLine(), 9);
  EXPECT_EQ(view->CharCoord().Y, 13);  // still on the bottom row
}

TEST_F(QdTextViewTest, ShiftKeysSelectAndCopyAsText) {
  TQdTextView* view = NewView();
  Focus(*view);
  Load(*view, u"abcdef");
  Keys(*view, {vkRight, vkRight, vkRight}, ssShift);
  EXPECT_TRUE(view->IsSelMode());
  EXPECT_EQ(Copied(*view), u"abc");
  Key(*view, vkEnd, ssShift);
  EXPECT_EQ(Copied(*view), u"abcdef");
  // Past the last line break onto the end-of-file line: the break is selected too.
  Key(*view, vkRight, ssShift);
  EXPECT_EQ(view->CharCoord(), C(1, 1));
  EXPECT_EQ(Copied(*view), u"abcdef\r\n");
  // A key without modifiers ends the selection.
  Key(*view, vkLeft);
  EXPECT_FALSE(view->IsSelMode());
  EXPECT_EQ(Copied(*view), u"<nothing>");
}

TEST_F(QdTextViewTest, TheSelectionIsPaintedInItsColours) {
  TQdTextView* view = NewView();
  view->ViewOptions().SetSelectedBackgroundColor(clNavy);
  Focus(*view);
  Load(*view, u"abcdef\nghi");
  Keys(*view, {vkRight, vkRight, vkRight}, ssShift);
  auto painted = Snapshot(*view);
  const int cellArea = Cell(*view).cx * kLineHeight;
  EXPECT_GT(CountNear(*painted, clNavy, CellsRect(*view, 0, 2, 0)), cellArea * 3 / 2);
  EXPECT_EQ(CountNear(*painted, clNavy, CellsRect(*view, 3, 6, 0)), 0);
  EXPECT_EQ(CountNear(*painted, clNavy, CellsRect(*view, 0, 3, 1)), 0);
  // Growing and shrinking leaves exactly the new range selected.
  Keys(*view, {vkDown, vkLeft}, ssShift);
  painted = Snapshot(*view);
  EXPECT_GT(CountNear(*painted, clNavy, CellsRect(*view, 0, 1, 1)), cellArea);
  EXPECT_EQ(CountNear(*painted, clNavy, CellsRect(*view, 2, 3, 1)), 0);
  Key(*view, vkHome);
  EXPECT_EQ(CountNear(*Snapshot(*view), clNavy, Rect(0, 0, view->ClientWidth(), view->ClientHeight())), 0);
}

// ---------------------------------------------------------------------------
// Mouse and wheel

TEST_F(QdTextViewTest, ClicksPlaceTheCaretAndDragsSelect) {
  TQdTextView* view = NewView();
  Load(*view, u"hello world\nsecond line\nend");
  Click(*view, CellPoint(*view, 4, 1));  // also takes the focus
  EXPECT_TRUE(view->Focused());
  EXPECT_EQ(view->CharCoord(), C(5, 1));
  Click(*view, CellPoint(*view, 40, 0));  // right of the line: its last position
  EXPECT_EQ(view->CharCoord(), C(12, 0));
  Click(*view, CellPoint(*view, 2, 2), WM_RBUTTONDOWN, WM_RBUTTONUP);
  EXPECT_EQ(view->CharCoord(), C(12, 0));
  Click(*view, CellPoint(*view, 0, 3));  // the end-of-file line
  EXPECT_EQ(view->CharCoord(), C(1, 3));

  const TPoint from = CellPoint(*view, 6, 0);
  const TPoint to = CellPoint(*view, 6, 1);
  SendMouse(*view, WM_LBUTTONDOWN, from.X, from.Y, MK_LBUTTON);
  SendMouse(*view, WM_MOUSEMOVE, to.X, to.Y, MK_LBUTTON);
  SendMouse(*view, WM_LBUTTONUP, to.X, to.Y, 0);
  EXPECT_EQ(view->CharCoord(), C(7, 0));  // the caret stays where the button went down
  EXPECT_EQ(Copied(*view), u"world\r\nsecond");
  Click(*view, CellPoint(*view, 1, 1));
  EXPECT_FALSE(view->IsSelMode());
}

TEST_F(QdTextViewTest, TheWheelScrollsByTheSystemsLinesAndWrapsAround) {
  struct Case {
    UINT Setting;
    int Lines;
  };
  const Case cases[] = {{3, 3}, {1, 1}, {WHEEL_PAGESCROLL, 9}};  // a page: the visible lines less one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Setting);
    TQdTextView* view = nullptr;
    {
      TWheelLinesSetting setting(c.Setting);  // read when the view is made
      ASSERT_TRUE(setting.Applied());
      view = NewView(100, 10);
    }
    Load(*view, NumberedLines(50));
    Focus(*view);
    Keys(*view, {vkDown, vkDown});
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(view->TopLine(), c.Lines);
    EXPECT_EQ(view->CharCoord().Y, c.Lines + 2);  // the caret keeps its row
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(view->TopLine(), 2 * c.Lines);
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(view->TopLine(), c.Lines);
    // At the top the wheel moves the caret, and from the first line to the last text line.
    Key(*view, vkHome, ssCtrl);
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(view->CharCoord().Y, 49);
  }
}

// ---------------------------------------------------------------------------
// Scrolling

TEST_F(QdTextViewTest, ScrollBarsUseTheirOwnScale) {
  TQdTextView* view = NewView(100, 30);
  Load(*view, NumberedLines(29));  // 30 display lines with the end-of-file line
  EXPECT_FALSE(HasBar(*view, WS_VSCROLL));
  Load(*view, NumberedLines(30));
  ASSERT_TRUE(HasBar(*view, WS_VSCROLL));
  EXPECT_FALSE(HasBar(*view, WS_HSCROLL));
  SCROLLINFO si = BarInfo(*view, SB_VERT);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nPage, 3810u);
  EXPECT_EQ(si.nMax, 3936);
  EXPECT_EQ(si.nPos, 0);

  Load(*view, NumberedLines(100));
  Focus(*view);
  Keys(*view, {vkDown, vkDown});
  SendMessageW(view->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 64), 0);
  EXPECT_EQ(view->TopLine(), 36);  // 64 / 127 x 71, rounded
  EXPECT_EQ(view->CharCoord().Y, 38);  // the caret kept its row
  SendMessageW(view->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
  EXPECT_EQ(view->TopLine(), 71);
  EXPECT_EQ(BarInfo(*view, SB_VERT).nPos, 127);
  EXPECT_EQ(view->CharCoord().Y, 73);
  SendMessageW(view->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(view->CharCoord().Y, 99);  // the last text line, never the end-of-file line

  // Without text both bars are hidden.
  view->Clear();
  EXPECT_FALSE(HasBar(*view, WS_VSCROLL));
  EXPECT_FALSE(HasBar(*view, WS_HSCROLL));
}

// Loading turns redrawing off; the bar that appears meanwhile must be drawn when it ends,
// without any other repaint of the frame.
TEST_F(QdTextViewTest, TheScrollBarIsDrawnAfterALoad) {
  TQdTextView* view = NewView(100, 10);
  Load(*view, NumberedLines(50));
  ASSERT_TRUE(HasBar(*view, WS_VSCROLL));
  ExpectVertBarOnScreen(*view);
}

TEST_F(QdTextViewTest, HorizontalScrollingFollowsTheCaret) {
  TQdTextView* view = NewView(40, 10);
  Load(*view, String(80, u'x') + u"\nshort");
  ASSERT_TRUE(HasBar(*view, WS_HSCROLL));
  const SCROLLINFO si = BarInfo(*view, SB_HORZ);
  EXPECT_EQ(si.nPage, 127u);  // 40 visible of 80 columns
  EXPECT_EQ(si.nMax, 253);
  Focus(*view);
  Key(*view, vkEnd);
  EXPECT_EQ(view->CharCoord(), C(81, 0));
  EXPECT_EQ(view->LeftColumn(), 41);  // the line-break position is the last visible column
  Key(*view, vkHome);
  EXPECT_EQ(view->LeftColumn(), 0);
  // Stepping right past the last visible column scrolls by the character's width.
  for (int i = 0; i < 40; ++i) Key(*view, vkRight);
  EXPECT_EQ(view->CharCoord(), C(41, 0));
  EXPECT_EQ(view->LeftColumn(), 1);
}

TEST_F(QdTextViewTest, ScrollPropertiesAndJumpsKeepTheCaretOnItsCharacter) {
  TQdTextView* view = NewView(100, 10);
  Load(*view, NumberedLines(60));
  view->SetTopLine(20);
  EXPECT_EQ(view->TopLine(), 20);
  EXPECT_EQ(view->CharCoord(), C(1, 0));  // scrolled out, still there
  view->SetTopLine(1000);
  EXPECT_EQ(view->TopLine(), 51);
  view->JumpToColumnLine(3, 30);
  EXPECT_EQ(view->CharCoord(), C(4, 30));
  EXPECT_EQ(view->TopLine(), 51);  // 30 lines below the caret's line 0, and no room below
  view->JumpToColumnLine(50, 31);  // beyond the line: its last position
  EXPECT_EQ(view->CharCoord(), C(8, 31));
}

TEST_F(QdTextViewTest, AJumpScrollsByItsDistanceFromTheCaretsLine) {
  TQdTextView* view = NewView(100, 10);
  Load(*view, NumberedLines(100));  // 101 display lines: the top line goes up to 91
  Focus(*view);
  Keys(*view, {vkDown, vkDown});
  view->JumpToColumnLine(0, 50);
  EXPECT_EQ(view->TopLine(), 48);  // the target takes the caret's row
  EXPECT_EQ(view->CharCoord(), C(1, 50));
  view->JumpToColumnLine(0, 98);
  EXPECT_EQ(view->TopLine(), 91);  // as far as the range allows
  // With the caret scrolled out the distance still counts from its line: the target can
  // end out of sight.
  view->SetTopLine(0);
  view->JumpToColumnLine(0, 40);
  EXPECT_EQ(view->TopLine(), 0);
  EXPECT_EQ(view->CharCoord(), C(1, 40));
  view->SetTopLine(10);
  view->JumpToColumnLine(0, 60);
  EXPECT_EQ(view->TopLine(), 30);
  EXPECT_EQ(view->CharCoord(), C(1, 60));
}

// ---------------------------------------------------------------------------
// Painting and colouring

// The view on screen after scrolls (which move pixels and paint only what they uncover),
// selection steps and drags (which repaint only the lines that change) shows what a
// whole painting shows: per row, the ink ends at the same place.
TEST_F(QdTextViewTest, PartialRepaintsMatchAWholePainting) {
  TQdTextView* view = NewView(30, 13);  // 12 lines above the horizontal bar
  view->ViewOptions().SetSelectedBackgroundColor(clNavy);
  String text;
  for (int i = 0; i < 60; ++i) text += String(static_cast<size_t>(i % 37 + 1), u'X') + u"\n";
  Load(*view, text);
  Focus(*view);
  auto lastInk = [&](TBitmap& bitmap, int row) {
    const int fixed = 10 * Cell(*view).cx;
    for (int x = bitmap.Width() - 1; x >= fixed; --x)
      for (int y = row * kLineHeight; y < (row + 1) * kLineHeight; ++y)
        if (bitmap.Canvas().Pixel(x, y) != clWhite) return x;
    return -1;
  };
  auto compare = [&](const char* step) {
    UpdateWindow(view->Handle());
    const int w = view->ClientWidth();
    const int h = view->ClientHeight();
    TBitmap screen(w, h);
    HideCaret(view->Handle());
    HDC dc = GetDC(view->Handle());
    BitBlt(screen.Canvas().Handle(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
    ReleaseDC(view->Handle(), dc);
    ShowCaret(view->Handle());
    auto whole = Snapshot(*view);
    for (int row = 0; row < h / kLineHeight; ++row)
      EXPECT_NEAR(lastInk(screen, row), lastInk(*whole, row), 2) << step << ", row " << row;
  };
  compare("loaded");
  SendMessageW(view->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  compare("one line down");
  for (int i = 0; i < 3; ++i) SendMessageW(view->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  compare("three lines down");
  Keys(*view, {vkDown, vkDown, vkRight}, ssShift);
  compare("selected");
  SendMessageW(view->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  compare("scrolled with a selection");
  for (int i = 0; i < 3; ++i) SendMessageW(view->Handle(), WM_HSCROLL, SB_LINERIGHT, 0);
  ASSERT_EQ(view->LeftColumn(), 3);
  compare("three columns right");
  const TPoint from = CellPoint(*view, 2, view->TopLine() + 1);
  const TPoint to = CellPoint(*view, 5, view->TopLine() + 4);
  SendMouse(*view, WM_LBUTTONDOWN, from.X, from.Y, MK_LBUTTON);
  SendMouse(*view, WM_MOUSEMOVE, to.X, to.Y, MK_LBUTTON);
  compare("dragged");
  SendMouse(*view, WM_MOUSEMOVE, from.X, from.Y + kLineHeight, MK_LBUTTON);
  SendMouse(*view, WM_LBUTTONUP, from.X, from.Y + kLineHeight, 0);
  compare("dragged back");
  Key(*view, vkDown);
  SendMessageW(view->Handle(), WM_VSCROLL, SB_LINEUP, 0);
  compare("moved and scrolled up");
  SendMessageW(view->Handle(), WM_HSCROLL, SB_PAGELEFT, 0);
  compare("a page left");
}

TEST_F(QdTextViewTest, UrlsMailAddressesAndQuotedLinesAreColoured) {
  TQdTextView* view = NewView(100, 10);
  QdTextView::TViewOptions& options = view->ViewOptions();
  options.SetShowLineNumber(false);
  options.SetShowLineBreakChar(false);
  options.SetShowUnderLine(false);
  options.SetUrlFontColor(clRed);
  options.SetMailAddressFontColor(clLime);
  options.SetQuotedLineFontColor(clFuchsia);
  options.SetSpecialCharColor(clBlue);
  view->Font().SetStyle(fsBold);
  Load(*view, u"see http://example.com/path here\nwrite to someone@example.org now\n> quoted line\nplain");
  auto painted = Snapshot(*view);

  EXPECT_GT(CountNear(*painted, clRed, CellsRect(*view, 4, 26, 0)), 20);
  EXPECT_EQ(CountNear(*painted, clRed, CellsRect(*view, 0, 3, 0)), 0);
  EXPECT_EQ(CountNear(*painted, clRed, CellsRect(*view, 27, 40, 0)), 0);
  EXPECT_GT(CountNear(*painted, clLime, CellsRect(*view, 9, 27, 1)), 20);
  EXPECT_EQ(CountNear(*painted, clLime, CellsRect(*view, 0, 8, 1)), 0);
  EXPECT_GT(CountNear(*painted, clFuchsia, CellsRect(*view, 0, 12, 2)), 20);
  EXPECT_EQ(CountNear(*painted, clFuchsia, CellsRect(*view, 0, 12, 3)), 0);
  EXPECT_GT(CountNear(*painted, clBlue, CellsRect(*view, 0, 4, 4)), 10);  // "[EOF]"

  EXPECT_EQ(view->GetUrlAt(C(8, 0)), u"http://example.com/path");
  EXPECT_EQ(view->GetUrlAt(C(2, 0)), u"");
  EXPECT_EQ(view->GetMailAddressAt(C(12, 1)), u"someone@example.org");
  const TPoint onUrl = CellPoint(*view, 10, 0);
  SendMouse(*view, WM_MOUSEMOVE, onUrl.X, onUrl.Y);
  EXPECT_TRUE(view->MouseOnUrl());
  const TPoint onMail = CellPoint(*view, 12, 1);
  SendMouse(*view, WM_MOUSEMOVE, onMail.X, onMail.Y);
  EXPECT_FALSE(view->MouseOnUrl());
  EXPECT_TRUE(view->MouseOnMailAddress());

  // A kind drawn in the font's colour is neither coloured nor a link.
  options.SetUrlFontColor(clBlack);
  painted = Snapshot(*view);
  EXPECT_EQ(CountNear(*painted, clRed, Rect(0, 0, view->ClientWidth(), view->ClientHeight())), 0);
  EXPECT_EQ(view->GetUrlAt(C(8, 0)), u"");
}

TEST_F(QdTextViewTest, MarksShowInvisibleCharactersAndKeepTheirBackground) {
  TQdTextView* view = NewView();
  QdTextView::TViewOptions& options = view->ViewOptions();
  options.SetSpecialCharColor(clRed);
  options.SetShowHalfSpaceChar(true);
  options.SetShowUnderLine(false);
  Load(*view, u"a\tb c\nx");  // a, a tab over columns 1 to 3, b, a space, c, the line break at 7
  auto painted = Snapshot(*view);
  EXPECT_GT(CountNear(*painted, clRed, CellsRect(*view, 1, 1, 0)), 3);
  EXPECT_GT(CountNear(*painted, clRed, CellsRect(*view, 5, 5, 0)), 3);
  EXPECT_GT(CountNear(*painted, clRed, CellsRect(*view, 7, 7, 0)), 3);
  EXPECT_EQ(CountNear(*painted, clRed, CellsRect(*view, 0, 0, 0)), 0);
  EXPECT_EQ(CountNear(*painted, clRed, CellsRect(*view, 4, 4, 0)), 0);
  options.SetShowTabChar(false);
  EXPECT_EQ(CountNear(*Snapshot(*view), clRed, CellsRect(*view, 1, 3, 0)), 0);

  // The images keep the colour they were drawn on until the font, the line height or a
  // mark colour changes.
  const int half = Cell(*view).cx * kLineHeight / 2;
  view->SetColor(clYellow);
  painted = Snapshot(*view);
  EXPECT_GT(CountNear(*painted, clYellow, CellsRect(*view, 8, 9, 0)), 2 * half);
  EXPECT_GT(CountNear(*painted, clWhite, CellsRect(*view, 7, 7, 0)), half);
  EXPECT_EQ(CountNear(*painted, clYellow, CellsRect(*view, 7, 7, 0)), 0);
  options.SetSpecialCharColor(clBlue);
  painted = Snapshot(*view);
  EXPECT_EQ(CountNear(*painted, clWhite, CellsRect(*view, 7, 7, 0)), 0);
  EXPECT_GT(CountNear(*painted, clYellow, CellsRect(*view, 7, 7, 0)), half);
  EXPECT_GT(CountNear(*painted, clBlue, CellsRect(*view, 7, 7, 0)), 3);
}

// The face whose stand-in has a glyph for the tab: only the mark may show there.
TEST_F(QdTextViewTest, ATabDrawsNothingButItsMark) {
  TQdTextView* view = NewView();
  view->Font().SetName(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
  QdTextView::TViewOptions& options = view->ViewOptions();
  options.SetShowTabChar(false);
  options.SetShowLineBreakChar(false);
  options.SetShowUnderLine(false);
  Load(*view, u"\t\tx");  // tabs over columns 0 to 3 and 4 to 7, x at column 8
  const TRect tabs = CellsRect(*view, 0, 7, 0);
  const auto painted = Snapshot(*view);
  EXPECT_EQ(CountNear(*painted, clWhite, tabs), tabs.Width() * tabs.Height());
  EXPECT_GT(CountNear(*painted, clBlack, CellsRect(*view, 8, 8, 0)), 3);  // the tabs kept their widths
}

TEST_F(QdTextViewTest, AUrlBrokenOverDisplayLinesIsOneLink) {
  TQdTextView* view = NewView(100, 10);
  view->ViewOptions().SetColumnCount(20);
  view->ViewOptions().SetUrlFontColor(clRed);
  Load(*view, u"0123456789http://example.com/long/path");
  auto painted = Snapshot(*view);
  EXPECT_GT(CountNear(*painted, clRed, CellsRect(*view, 10, 19, 0)), 10);
  EXPECT_GT(CountNear(*painted, clRed, CellsRect(*view, 0, 7, 1)), 10);
  EXPECT_EQ(view->GetUrlAt(C(3, 1)), u"http://example.com/long/path");
}

// ---------------------------------------------------------------------------
// Focus and the caret event

TEST_F(QdTextViewTest, CaretMovedFiresOnlyWhileFocused) {
  TQdTextView* other = NewView(20, 3);
  TQdTextView* view = NewView(100, 10);
  view->SetTop(60);
  int moves = 0;
  view->OnCaretMoved = [&moves](TComponent*) { ++moves; };
  Focus(*other);
  Load(*view, NumberedLines(30));
  view->SetTopLine(5);
  view->JumpToColumnLine(2, 3);
  SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(moves, 0);
  Focus(*view);
  EXPECT_EQ(moves, 1);
  Key(*view, vkRight);
  EXPECT_EQ(moves, 2);
  // A click on the caret's own character reports it again.
  const TQdCoord caret = view->CharCoord();
  Click(*view, CellPoint(*view, caret.X - 1, caret.Y));
  EXPECT_EQ(view->CharCoord(), caret);
  EXPECT_EQ(moves, 3);
  Focus(*other);
  view->JumpToColumnLine(0, 1);
  EXPECT_EQ(moves, 3);
}

TEST_F(QdTextViewTest, WithoutTheFocusTheCaretIsNotPlaced) {
  TQdTextView* other = NewView(20, 3);
  TQdTextView* view = NewView(100, 10);
  view->SetTop(60);
  Load(*view, String(30, u'a') + u"\nshort\n" + String(40, u'b') + u"\n" + String(40, u'c') + u"\n" +
                  NumberedLines(20));
  Focus(*view);
  view->JumpToColumnLine(25, 0);
  EXPECT_EQ(view->ColumnLineCoord(), C(25, 0));
  Focus(*other);
  view->JumpToColumnLine(20, 2);
  EXPECT_EQ(view->CharCoord(), C(21, 2));
  EXPECT_EQ(view->ColumnLineCoord(), C(25, 0));  // placed only with the focus
  // A vertical move starts from the caret's character, not from where it was last placed.
  SendMessageW(view->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view->CharCoord(), C(21, 3));
  EXPECT_EQ(view->ColumnLineCoord(), C(25, 0));
  Focus(*view);
  EXPECT_EQ(view->ColumnLineCoord(), C(20, 3));
}

TEST_F(QdTextViewTest, UpdateBracketsLeaveTheWindowAsShownOrHidden) {
  TQdTextView* view = NewView();
  view->BeginUpdate();
  view->BeginUpdate();
  view->EndUpdate();
  view->EndUpdate();
  view->EndUpdate();  // one too many does nothing
  EXPECT_TRUE(IsWindowVisible(view->Handle()));
  view->BeginUpdate();
  view->Hide();
  view->EndUpdate();
  EXPECT_FALSE(IsWindowVisible(view->Handle()));
  Load(*view, u"text");  // loading brackets itself
  EXPECT_FALSE(IsWindowVisible(view->Handle()));
  view->Show();
  EXPECT_TRUE(IsWindowVisible(view->Handle()));
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(QdTextViewTest, SelectAllSearchAndCopy) {
  TQdTextView* view = NewView();
  Load(*view, u"a\n\nb");
  view->SelectAll();
  EXPECT_EQ(Copied(*view), u"a\r\n\r\nb\r\n");

  Load(*view, u"abcd\nxxCDyy");
  EXPECT_EQ(view->SearchFor(u"cd", false, C(1, 0), true), C(3, 0));
  EXPECT_EQ(Copied(*view), u"cd");
  EXPECT_EQ(view->CharCoord(), C(4, 0));  // on the match's last character
  EXPECT_EQ(view->SearchFor(u"cd", true, view->GetNeighborCharCoord(view->CharCoord(), 1), true), C(-1, -1));
  EXPECT_FALSE(view->IsSelMode());
  EXPECT_EQ(view->SearchFor(u"cd", false, C(5, 0), true), C(3, 1));
  EXPECT_EQ(Copied(*view), u"CD");

  view->Clear();
  view->SelectAll();  // nothing to select
  EXPECT_EQ(Copied(*view), u"<nothing>");
}

TEST_F(QdTextViewTest, OptionSettersAndAssign) {
  TQdTextView* view = NewView();
  QdTextView::TViewOptions& options = view->ViewOptions();
  options.SetScrollStep(0);
  EXPECT_EQ(options.ScrollStep(), 1);
  options.SetScrollStep(200);
  EXPECT_EQ(options.ScrollStep(), 6);

  Load(*view, String(30, u'a'));
  Focus(*view);
  Keys(*view, {vkRight, vkRight});
  options.SetColumnCount(10);  // re-wraps and puts the caret on the first character
  EXPECT_EQ(view->LastCoord(), C(11, 2));
  EXPECT_EQ(view->CharCoord(), C(1, 0));

  TQdTextView* other = NewView();
  other->ViewOptions().SetColumnCount(20);
  options.Assign(other->ViewOptions());  // copies without laying out again
  EXPECT_EQ(options.ColumnCount(), 20);
  EXPECT_EQ(view->LastCoord(), C(11, 2));
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(QdTextViewTest, BadInputLoadsPaintsAndMoves) {
  struct Case {
    const char* Name;
    TBytes Bytes;
    TQdCharacterSet Charset;
    TQdCoord Last;  // -1: not checked
  };
  TBytes longLine(1 << 20, 'x');  // 13108 display lines of 80 columns
  const Case cases[] = {
      {"invalid UTF-8", {'a', 0xFF, 0xFE, 0xC3, 0x28, 0x80, '\n', 'b'}, qcsUTF8, C(-1, 1)},
      {"invalid Shift_JIS", {0x81, 0x0A, 0xFF, 0xA0, 0x82}, qcsSJIS, C(-1, -1)},
      {"odd UTF-16", {'a', 0, 0x00, 0xD8, 'b'}, qcsUTF16LE, C(-1, 0)},
      {"a NUL ends the text", {'a', 0, 'b', 0, 0, 0, 'c', 0}, qcsUTF16LE, C(3, 0)},
      {"only a byte-order mark", {0xFF, 0xFE}, qcsUTF16LE, C(1, 0)},
      {"empty", {}, qcsUTF8, C(1, 0)},
      {"a 1 MB line", longLine, qcsASCII, C(17, 13107)},
  };
  TQdTextView* view = NewView(100, 10);
  Focus(*view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadBytes(*view, c.Bytes, c.Charset);
    if (c.Last.X > 0) {
      EXPECT_EQ(view->LastCoord().X, c.Last.X);
    }
    if (c.Last.Y >= 0) {
      EXPECT_EQ(view->LastCoord().Y, c.Last.Y);
    }
    Snapshot(*view);
    Keys(*view, {vkEnd, vkDown, vkRight, vkPrior, vkNext});
    Key(*view, vkEnd, ssCtrl);
    Snapshot(*view);
    Key(*view, vkRight, ssShift);
    view->SelectAll();
    view->CopySelectedStrToClipboard();
    Snapshot(*view);
  }
  // A file of only a byte-order mark is empty: nothing to select or scroll.
  LoadBytes(*view, {0xFF, 0xFE}, qcsUTF16LE);
  EXPECT_FALSE(HasBar(*view, WS_VSCROLL));
  view->SelectAll();
  EXPECT_EQ(Copied(*view), u"<nothing>");
}

}  // namespace
