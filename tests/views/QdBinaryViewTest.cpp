/*
 * Tests the hex view by building real files on disk and driving a view with window messages. Small
 * files are written through the Win32 file API, and large ones are made sparse. The fixture puts
 * each view on a shared form, loads a file and pumps messages so layout and scroll bars settle.
 * Tests then send keys, mouse, wheel and scroll messages. They check the caret, selection, cell
 * texts, scroll bar data and pixels of a painted bitmap. Cell texts are only read after Snapshot
 * has painted the rows. Temp files are deleted in TearDown, after the views have closed them.
 */
#include "QdUnits/views/QdBinaryView.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "QdUnits/views/QdBinaryViewMath.h"
#include "QdUnits/views/QdBinaryViewSearch.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "QdUnits/views/QdFontCellSize.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Clipboard.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
#include "tests/platform/ui/GuiTest.h"

// gtest uses these overloads to print cell coordinates and byte ranges readably when an EXPECT_EQ
// on them fails.
static void PrintTo(const TQdCellCoord& c, std::ostream* os) { *os << "(" << c.X << ", " << c.Y << ")"; }
static void PrintTo(const TQdByteRange& r, std::ostream* os) { *os << "[" << r.First << ", " << r.Last << "]"; }

namespace {

// A 64-bit constant, so products such as 64 * kGiB and shifts past 4 GiB do not overflow int.
constexpr int64_t kGiB = int64_t(1) << 30;

// Deleter for THandle. unique_ptr never calls it for null, so a failed open stored as null is
// never closed.
struct THandleCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
using THandle = std::unique_ptr<void, THandleCloser>;

// Shares read and write so this handle can coexist with the view's own open handle; the
// shrinking-file test relies on that. INVALID_HANDLE_VALUE becomes null, so a failed open makes
// the THandle test false.
THandle OpenForWriting(const String& path, DWORD disposition) {
  HANDLE h = CreateFileW(W(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return THandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// The ASSERT_* macros return only from this void helper on failure. The failure is still recorded,
// but the calling test keeps running.
void WriteAt(HANDLE h, int64_t offset, const TBytes& bytes) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  DWORD written = 0;
  ASSERT_TRUE(SetFilePointerEx(h, to, nullptr, FILE_BEGIN));
  ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  // A short write fails here rather than leaving the file with fewer bytes than the test expects.
  ASSERT_EQ(written, bytes.size());
}

// Ends the file at size: beyond what is written it holds no data blocks (sparse), so
// files of many gigabytes cost nothing.
void SetSize(HANDLE h, int64_t size) {
  LARGE_INTEGER to;
  to.QuadPart = size;
  // SetEndOfFile cuts or extends the file at the current pointer, so the pointer must be moved to
  // the size first.
  ASSERT_TRUE(SetFilePointerEx(h, to, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h));
}

// Byte i holds the low eight bits of i. For example, address 0x11 holds 0x11, so copy texts and
// cell texts show their own addresses.
TBytes Counting(size_t size) {
  TBytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

// A key as the view gets it; with release false it stays held.
void Key(TQdBinaryView& view, WORD vk, TShiftState shift = 0, bool release = true) {
  SendKey(view, vk, shift, release);
}

// Integer midpoint: a point inside the cell even when its width or height is odd.
TPoint Center(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The colour of most pixels in a rectangle: a cell's background, whatever its text.
TColor MostCommonColour(TBitmap& bitmap, const TRect& r) {
  // Counts each pixel colour in the rectangle. max_element keeps the first of equal counts, which
  // is the lowest colour value in map order.
  std::map<TColor, int> counts;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) ++counts[bitmap.Canvas().Pixel(x, y)];
  return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// Every test's views are made on one shared form; the form's bounds and size are given to
// SharedFormTest.
class QdBinaryViewTest : public SharedFormTest {
 protected:
  QdBinaryViewTest() : SharedFormTest(Rect(50, 50, 1150, 650), {1000, 500}) {}

  void TearDown() override {
    SharedFormTest::TearDown();  // the views go first, closing their files
    // The result is ignored, so a path whose file was never created does no harm.
    for (const String& path : FFiles) DeleteFileW(W(path));
  }

  // Names are unique per process and per file: the third file of process 1234 is
  // kp_hexview_1234_2.bin. The path is recorded before the file exists, so TearDown removes it
  // even if the test stops early. GetTempPathW returns the length without the terminator, and that
  // length is what ToString takes.
  String TempPath() {
    wchar_t dir[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    String path = ToString(dir, n) + u"kp_hexview_" + IntToStr(GetCurrentProcessId()) + u"_" +
                  IntToStr(static_cast<int64_t>(FFiles.size())) + u".bin";
    FFiles.push_back(path);
    return path;
  }

  // CREATE_ALWAYS truncates any earlier file, so empty bytes give a file of zero length. EXPECT
  // rather than ASSERT is used because the helper returns a value.
  String NewFile(const TBytes& bytes) {
    String path = TempPath();
    THandle h = OpenForWriting(path, CREATE_ALWAYS);
    EXPECT_TRUE(h);
    if (h && !bytes.empty()) WriteAt(h.get(), 0, bytes);
    return path;
  }

  // The size is set before the blocks are written, so each block lands inside the file at its
  // offset. A failed open still returns the path, and the test then fails on loading it.
  String NewSparseFile(int64_t size, const std::vector<std::pair<int64_t, TBytes>>& blocks) {
    String path = TempPath();
    THandle h = OpenForWriting(path, CREATE_ALWAYS);
    EXPECT_TRUE(h);
    if (!h) return path;
    SetSize(h.get(), size);
    for (const auto& [offset, bytes] : blocks) WriteAt(h.get(), offset, bytes);
    return path;
  }

  // Pump lets the window handle the resize before a test reads column widths, visible rows or
  // bars.
  TQdBinaryView* NewView(int width = 720, int height = 200) {
    auto* view = NewOnSharedForm<TQdBinaryView>();
    view->SetBounds(0, 0, width, height);
    Pump();
    return view;
  }

  // The second Pump settles the scroll bars and layout that loading the file changes.
  TQdBinaryView* ViewOf(const String& path, int width = 720, int height = 200) {
    TQdBinaryView* view = NewView(width, height);
    view->LoadFromFile(path);
    Pump();
    return view;
  }

  // Paints the view into a bitmap; the rows on screen are read on the way.
  std::unique_ptr<TBitmap> Snapshot(TQdBinaryView& view) {
    // The bitmap has the client size; PaintTo draws the view into its device context at the
    // origin.
    auto bitmap = std::make_unique<TBitmap>(view.ClientWidth(), view.ClientHeight());
    view.PaintTo(bitmap->Canvas().Handle(), 0, 0);
    return bitmap;
  }

  // Measures the view's font on a 1x1 bitmap. Column widths in these tests are multiples of its
  // cx.
  static TSize CellSize(TQdBinaryView& view) {
    TBitmap probe(1, 1);
    probe.Canvas().Font().Assign(view.Font());
    TSize size;
    GetFontCellSize(probe.Canvas(), size);
    return size;
  }

  // Reads the window style, whose WS_VSCROLL or WS_HSCROLL bit is set while that bar is shown.
  static bool HasBar(TQdBinaryView& view, LONG_PTR style) {
    return (GetWindowLongPtrW(view.Handle(), GWL_STYLE) & style) != 0;
  }

  // SIF_ALL fetches range, page, position and track position in one call.
  static SCROLLINFO BarInfo(TQdBinaryView& view, int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(view.Handle(), bar, &si);
    return si;
  }

  // Press and release at one point with no move in between, so no range is dragged.
  static void Click(TQdBinaryView& view, TPoint p) {
    SendMouse(view, WM_LBUTTONDOWN, p.X, p.Y, MK_LBUTTON);
    SendMouse(view, WM_LBUTTONUP, p.X, p.Y, 0);
  }

  // AddressToCoord gives column address % 16 + 1 and row address / 16 + 1. For example, address 40
  // is cell (9, 3), and this returns that cell's centre.
  static TPoint ByteCell(TQdBinaryView& view, int64_t address) {
    TQdCellCoord c = AddressToCoord(address);
    return Center(view.CellRect(c.X, c.Y));
  }

 private:
  // Every path handed out by TempPath, deleted in TearDown.
  std::vector<String> FFiles;
};

// ---------------------------------------------------------------------------
// Layout and painting

TEST_F(QdBinaryViewTest, RowsAddressesAndCellTexts) {
  TBytes data(32);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x41 + i);
  data[3] = 0x00;
  TQdBinaryView* view = ViewOf(NewFile(data));
  // 32 bytes fill rows 1 and 2 exactly, and the end-of-file position needs a row of its own.
  EXPECT_EQ(view->RowCount(), 4);  // the header, two rows of bytes, the end-of-file row
  // The texts below are only there once the rows have been painted.
  Snapshot(*view);
  // Column 0 holds addresses, 1 to 16 the bytes, 17 a spacer and 18 the characters. Row 0 is the
  // header.
  EXPECT_EQ(view->GetCellText(0, 0), u"");
  EXPECT_EQ(view->GetCellText(1, 0), u"+0");
  EXPECT_EQ(view->GetCellText(16, 0), u"+F");
  EXPECT_EQ(view->GetCellText(17, 0), u"");
  EXPECT_EQ(view->GetCellText(18, 0), u"0123456789ABCDEF");
  EXPECT_EQ(view->GetCellText(0, 1), u"  00000000:");
  EXPECT_EQ(view->GetCellText(0, 2), u"  00000010:");
  EXPECT_EQ(view->GetCellText(1, 1), u"41");
  EXPECT_EQ(view->GetCellText(4, 1), u"00");
  // Byte 31 is 0x41 + 31 = 0x60.
  EXPECT_EQ(view->GetCellText(16, 2), u"60");
  // Byte 3 was set to 0 and shows as a dot in the character column.
  EXPECT_EQ(view->GetCellText(18, 1), u"ABC.EFGHIJKLMNOP");
  // Row 3 holds only the end-of-file position, so it has no byte or character text.
  EXPECT_EQ(view->GetCellText(1, 3), u"");
  EXPECT_EQ(view->GetCellText(18, 3), u"");
}

TEST_F(QdBinaryViewTest, AddressesPast4GiBKeepTheirNinthDigit) {
  TQdBinaryView* view = ViewOf(NewSparseFile(5 * kGiB, {{4 * kGiB, {0xAB, 0xCD}}}));
  const TSize cell = CellSize(*view);
  EXPECT_EQ(view->ColWidths(0), 12 * cell.cx);  // 8 digits still fit the rows of 5 GiB
  view->JumpToAddress(4 * kGiB);
  EXPECT_EQ(view->CurrentAddress(), 4 * kGiB);
  Snapshot(*view);
  // Row 0 is the header, so address 4 GiB sits on row 4 GiB / 16 + 1.
  const int64_t row = 4 * kGiB / 16 + 1;
  EXPECT_EQ(view->Row(), row);
  // The address just past 32 bits keeps its ninth digit; the row before it still has eight.
  EXPECT_EQ(view->GetCellText(0, row), u"  100000000:");
  EXPECT_EQ(view->GetCellText(0, row - 1), u"  FFFFFFF0:");
  EXPECT_EQ(view->GetCellText(1, row), u"AB");
  EXPECT_EQ(view->GetCellText(2, row), u"CD");
  EXPECT_EQ(view->GetCellText(3, row), u"00");
}

TEST_F(QdBinaryViewTest, FilesBeyond32GiBHaveAllTheirRows) {
  const int64_t size = 64 * kGiB;
  TQdBinaryView* view = ViewOf(NewSparseFile(size, {{size - 1, {0x5A}}}));
  // 64 GiB / 16 = 2^32 data rows, plus the header row and the end-of-file row.
  EXPECT_EQ(view->RowCount(), (int64_t(1) << 32) + 2);
  // One cell wider than for 5 GiB, for the ninth address digit.
  EXPECT_EQ(view->ColWidths(0), 13 * CellSize(*view).cx);
  Key(*view, vkEnd, ssCtrl);
  EXPECT_EQ(view->CurrentAddress(), size - 1);
  Snapshot(*view);
  EXPECT_EQ(view->GetCellText(0, view->Row()), u"  FFFFFFFF0:");
  EXPECT_EQ(view->GetCellText(16, view->Row()), u"5A");
  // Shift+Right from the last byte moves to the end-of-file position and selects only the last
  // byte.
  Key(*view, vkRight, ssShift);
  EXPECT_EQ(view->CurrentAddress(), size);  // the end-of-file position
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{size - 1, size - 1}));
}

TEST_F(QdBinaryViewTest, ByteGroupsWidenTheirLastColumn) {
  TQdBinaryView* view = NewView();
  const TSize cell = CellSize(*view);
  const int narrow = 2 * cell.cx + 2;
  const int wide = 3 * cell.cx + 2;
  auto widths = [&] {
    std::vector<int> w;
    for (int c = 1; c <= 16; ++c) w.push_back(view->ColWidths(c));
    return w;
  };
  std::vector<int> expected(16, narrow);
  // With the default grouping, every fourth byte column ends a group and gets one more cell of
  // width.
  expected[3] = expected[7] = expected[11] = wide;  // columns 4, 8 and 12
  EXPECT_EQ(widths(), expected);
  view->ViewOptions().SetByteGroup(qbg1Byte);
  EXPECT_EQ(widths(), std::vector<int>(16, wide));
  view->ViewOptions().SetByteGroup(qbg16Byte);
  EXPECT_EQ(widths(), std::vector<int>(16, narrow));
  EXPECT_EQ(view->ColWidths(0), 12 * cell.cx);
  // The spacer is 4 cells wide and the character column 16, one per byte.
  EXPECT_EQ(view->ColWidths(17), 4 * cell.cx);
  EXPECT_EQ(view->ColWidths(18), 16 * cell.cx);
}

TEST_F(QdBinaryViewTest, ColoursOfFixedSelectedAndUnderlinedCells) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(100)));
  view->ViewOptions().SetFixedBackgroundColor(clLime);
  view->ViewOptions().SetSelectedBackgroundColor(clRed);
  view->ViewOptions().SetUnderLineColor(clBlue);
  auto bitmap = Snapshot(*view);
  // A cell's colour is its most common pixel: a glyph may reach any pixel near its text.
  TRect header = view->CellRect(5, 0);
  EXPECT_EQ(MostCommonColour(*bitmap, header), clLime);
  TRect address = view->CellRect(0, 1);  // the caret's row is underlined, address included
  EXPECT_EQ(bitmap->Canvas().Pixel(address.Left + 1, address.Bottom - 1), clBlue);

  // Cell (3, 1) is address 2 and cell (2, 2) is address 17.
  view->SelectRange({3, 1}, {2, 2});  // bytes 2..17
  bitmap = Snapshot(*view);
  TRect selected = view->CellRect(3, 1);
  TRect unselected = view->CellRect(3, 2);
  EXPECT_EQ(MostCommonColour(*bitmap, selected), clRed);
  EXPECT_NE(MostCommonColour(*bitmap, unselected), clRed);
  EXPECT_NE(bitmap->Canvas().Pixel(address.Left + 1, address.Bottom - 1), clBlue);  // no underline now
  // The character column: the characters of bytes 2..15 of row 1, and 16..17 of row 2.
  const int cx = CellSize(*view).cx;
  TRect chars1 = view->CellRect(18, 1);
  TRect chars2 = view->CellRect(18, 2);
  // Character k of a row starts k * cx from the column's left edge; each sample is taken in the
  // middle of that character.
  EXPECT_NE(bitmap->Canvas().Pixel(chars1.Left + cx / 2, chars1.Top + 1), clRed);
  EXPECT_EQ(bitmap->Canvas().Pixel(chars1.Left + 2 * cx + cx / 2, chars1.Top + 1), clRed);
  EXPECT_EQ(bitmap->Canvas().Pixel(chars2.Left + cx + cx / 2, chars2.Top + 1), clRed);
  EXPECT_NE(bitmap->Canvas().Pixel(chars2.Left + 2 * cx + cx / 2, chars2.Top + 1), clRed);
}

// On a form of another colour the data cells keep the view's own colour: the grid's
// clWindow, and clWindow given again before the view has a parent (as the settings do).
TEST_F(QdBinaryViewTest, DataCellsKeepTheViewsColourOnAColouredForm) {
  // Pixels in the bitmap are RGB values, so the system colour is resolved here rather than
  // compared as the clWindow constant.
  const TColor window = static_cast<TColor>(GetSysColor(COLOR_WINDOW));
  const TColor formColour = RGBColor(0x20, 0x60, 0xA0);
  ASSERT_NE(formColour, window);
  // A form of its own, so its colour does not touch the shared form.
  TForm* form = NewForm(760, 240);
  form->SetColor(formColour);
  const String path = NewFile(Counting(100));
  struct Case {
    const char* name;
    bool colourGivenAgain;
  } cases[] = {{"as made", false}, {"clWindow given again", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The form owns the view. The parent is set only after the colour, as settings applied before
    // parenting would be.
    auto* view = CreateComponent<TQdBinaryView>(form);
    if (c.colourGivenAgain) {
      view->SetParentColor(true);
      view->SetColor(clWindow);
    }
    view->SetParent(form);
    view->SetBounds(0, 0, 720, 200);
    view->LoadFromFile(path);
    Pump();
    // Setting a colour turns off the parent colour, so the form's colour never reaches the data
    // cells.
    EXPECT_FALSE(view->ParentColor());
    EXPECT_EQ(view->Color(), clWindow);
    auto bitmap = Snapshot(*view);
    EXPECT_EQ(MostCommonColour(*bitmap, view->CellRect(3, 2)), window);  // not the caret's row: no underline
    EXPECT_EQ(MostCommonColour(*bitmap, view->CellRect(5, 0)), ColorToRGB(view->ViewOptions().FixedBackgroundColor()));
    // Each case frees its view before the next is made on the same form.
    view->Free();
  }
}

TEST_F(QdBinaryViewTest, CharacterSetChangesOnlyTheCharacterColumn) {
  // E3 81 82 is one character in UTF-8, followed by 'A'.
  TQdBinaryView* view = ViewOf(NewFile({0xE3, 0x81, 0x82, 0x41}));
  Snapshot(*view);
  // In the default character set none of the first three bytes is printable, so each shows as a
  // dot.
  EXPECT_EQ(view->GetCellText(18, 1), u"...A");
  view->SetCharacterSet(qcsUTF8);
  Snapshot(*view);
  EXPECT_EQ(view->GetCellText(18, 1), u"あ.A");
  // Changing the character set leaves the hex cells as they were.
  EXPECT_EQ(view->GetCellText(1, 1), u"E3");
  view->SetCharacterSet(qcsUTF16LE);
  Snapshot(*view);
  EXPECT_EQ(view->GetCellText(18, 1), u"\u81E3..");  // a wide unit needs no dot
}

// ---------------------------------------------------------------------------
// Scroll bars

TEST_F(QdBinaryViewTest, VerticalBarRunsOnItsOwnScale) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(1600)));
  ASSERT_TRUE(HasBar(*view, WS_VSCROLL));
  auto expectBar = [&] {
    TQdScrollBarInfo expected =
        VertScrollBarInfo(true, view->TopRow(), view->VisibleRowCount(), view->RowCount(), view->FileSize());
    SCROLLINFO si = BarInfo(*view, SB_VERT);
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, expected.Max);
    EXPECT_EQ(static_cast<int>(si.nPage), expected.Page);
    EXPECT_EQ(si.nPos, expected.Pos);
  };
  expectBar();
  const int64_t visible = view->VisibleRowCount();
  const int64_t maxTop = TQdBinaryGeometry(1600).GetMaxTopRow(visible);
  // One line down from the first data row moves the top row from 1 to 2.
  SendMessageW(view->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view->TopRow(), 2);
  EXPECT_EQ(view->Row(), 2);  // the caret keeps its place on screen
  expectBar();
  // A thumb position of 127 lands on the last possible top row, and the bar keeps 127 as its
  // position.
  SendMessageW(view->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
  EXPECT_EQ(view->TopRow(), maxTop);
  EXPECT_EQ(BarInfo(*view, SB_VERT).nPos, 127);
  SendMessageW(view->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view->TopRow(), maxTop);
  // Thumb at 0 gives top row 1, because row 0 is the fixed header.
  SendMessageW(view->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(view->TopRow(), 1);
  // A page down from top row 1 lands on row visible, that is visible - 1 rows further.
  SendMessageW(view->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(view->TopRow(), visible);

  // Hiding the bar by option removes it even though rows are still hidden.
  view->ViewOptions().SetShowVertScrollBar(false);
  EXPECT_FALSE(HasBar(*view, WS_VSCROLL));
}

TEST_F(QdBinaryViewTest, BarsOnlyWhenSomethingIsHidden) {
  TQdBinaryView* small = ViewOf(NewFile(Counting(20)), 900, 200);
  EXPECT_FALSE(HasBar(*small, WS_VSCROLL));
  EXPECT_FALSE(HasBar(*small, WS_HSCROLL));

  TQdBinaryView* narrow = ViewOf(NewFile(Counting(20)), 200, 200);
  ASSERT_TRUE(HasBar(*narrow, WS_HSCROLL));
  SendMessageW(narrow->Handle(), WM_HSCROLL, SB_LINERIGHT, 0);
  // Column 0 stays fixed, so the first scrollable column is 1, and one line right makes it 2.
  EXPECT_EQ(narrow->LeftCol(), 2);
  SendMessageW(narrow->Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
  // The thumb at its end gives the largest left column, which must lie among the byte columns.
  const int maxLeft = narrow->LeftCol();
  EXPECT_GT(maxLeft, 2);
  EXPECT_LE(maxLeft, 16);
  EXPECT_EQ(BarInfo(*narrow, SB_HORZ).nPos, 127);
  SendMessageW(narrow->Handle(), WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(narrow->LeftCol(), maxLeft);
  // Wide enough again: the columns scrolled out come back.
  narrow->SetWidth(900);
  Pump();
  EXPECT_EQ(narrow->LeftCol(), 1);
  EXPECT_FALSE(HasBar(*narrow, WS_HSCROLL));
}

// 1600 bytes make 100 data rows, and the short view shows only some of them.
TEST_F(QdBinaryViewTest, GrowingTallerBringsRowsBackFromAbove) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(1600)), 720, 150);
  Key(*view, vkEnd, ssCtrl);
  ASSERT_GT(view->TopRow(), 1);
  // The view grows taller at the end of the file. The top row drops to the new maximum instead of
  // leaving empty space below.
  view->SetHeight(300);
  Pump();
  EXPECT_EQ(view->TopRow(), TQdBinaryGeometry(1600).GetMaxTopRow(view->VisibleRowCount()));
  // The caret stays on the last data row; address 1599 is on row 1599 / 16 + 1 = 100.
  EXPECT_EQ(view->Row(), 100);
}

// ---------------------------------------------------------------------------
// Caret and keys

TEST_F(QdBinaryViewTest, ArrowsWrapOnlyAfterTheKeyWasReleased) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(20)));
  // Held right-arrow presses stop at the last byte, 19, instead of wrapping to 0.
  for (int i = 0; i < 25; ++i) Key(*view, vkRight, 0, false);  // held
  EXPECT_EQ(view->CurrentAddress(), 19);
  // lParam 0xC0000001 marks the message as a release of a key that was down.
  SendMessageW(view->Handle(), WM_KEYUP, vkRight, LPARAM(0xC0000001));
  Key(*view, vkRight);
  EXPECT_EQ(view->CurrentAddress(), 0);
  Key(*view, vkLeft);
  EXPECT_EQ(view->CurrentAddress(), 19);
  Key(*view, vkLeft);
  EXPECT_EQ(view->CurrentAddress(), 18);

  Key(*view, vkHome);
  Key(*view, vkRight);
  Key(*view, vkRight);  // (3, 2)
  Key(*view, vkUp);
  // Addresses 0 to 19 fill row 1 and four cells of row 2. After Home and two rights the caret is
  // at (3, 2), and Up takes it to (3, 1).
  EXPECT_EQ(view->CaretCoord(), (TQdCellCoord{3, 1}));
  Key(*view, vkUp);  // wraps to the last row, same column
  EXPECT_EQ(view->CaretCoord(), (TQdCellCoord{3, 2}));
  Key(*view, vkDown);
  EXPECT_EQ(view->CaretCoord(), (TQdCellCoord{3, 1}));
  Key(*view, vkEnd);
  Key(*view, vkDown);  // into the short last row: the last byte's column
  EXPECT_EQ(view->CaretCoord(), (TQdCellCoord{4, 2}));
}

TEST_F(QdBinaryViewTest, HeldDownOnTheBottomRowMovesScrollStepRows) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(1600)));
  // The scroll step is clamped: 9 becomes 6 and 0 becomes 1.
  view->ViewOptions().SetScrollStep(9);
  EXPECT_EQ(view->ViewOptions().ScrollStep(), 6);
  view->ViewOptions().SetScrollStep(0);
  EXPECT_EQ(view->ViewOptions().ScrollStep(), 1);
  view->ViewOptions().SetScrollStep(3);
  const int64_t bottom = view->TopRow() + view->VisibleRowCount() - 1;
  while (view->Row() < bottom) Key(*view, vkDown);
  Key(*view, vkDown, 0, false);  // pressed once: one row
  EXPECT_EQ(view->Row(), bottom + 1);
  Key(*view, vkDown, 0, false);  // held on the bottom row: three rows
  // The rows scrolled in keep the caret on the bottom row of the screen.
  EXPECT_EQ(view->Row(), bottom + 4);
  EXPECT_EQ(view->TopRow() + view->VisibleRowCount() - 1, view->Row());
  SendMessageW(view->Handle(), WM_KEYUP, vkDown, LPARAM(0xC0000001));
  Key(*view, vkDown);
  // After a release a single press moves one row again.
  EXPECT_EQ(view->Row(), bottom + 5);
}

TEST_F(QdBinaryViewTest, ShiftRightReachesTheEndOfFilePosition) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(20)));
  Key(*view, vkEnd, ssCtrl);
  EXPECT_EQ(view->CurrentAddress(), 19);
  Key(*view, vkRight, ssShift);
  EXPECT_EQ(view->CurrentAddress(), 20);
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{19, 19}));
  Key(*view, vkRight, ssShift);  // no further
  EXPECT_EQ(view->CurrentAddress(), 20);
  Key(*view, vkLeft, ssShift);
  // Moving back over the one selected byte empties the selection, but selection mode stays on.
  EXPECT_TRUE(view->SelectedRange().Empty());
  EXPECT_TRUE(view->IsSelMode());
}

TEST_F(QdBinaryViewTest, EndOnTheEndOfFileRowStaysInTheFile) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(32)));
  Key(*view, vkEnd, ssCtrl);
  // 32 bytes fill rows 1 and 2, so the end-of-file position starts row 3.
  Key(*view, vkRight, ssShift);  // onto (1, 3), the row that holds only the end-of-file position
  ASSERT_EQ(view->CaretCoord(), (TQdCellCoord{1, 3}));
  Key(*view, vkEnd, ssShift);
  EXPECT_EQ(view->CurrentAddress(), 32);
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{31, 31}));
  // End without Shift leaves selection mode but stays on the end-of-file position.
  Key(*view, vkEnd);
  EXPECT_EQ(view->CurrentAddress(), 32);
  EXPECT_FALSE(view->IsSelMode());
  Key(*view, vkUp);
  Key(*view, vkEnd);
  // On a full row End goes to its last byte, 31, and Home to its first, 16.
  EXPECT_EQ(view->CurrentAddress(), 31);
  Key(*view, vkHome);
  EXPECT_EQ(view->CurrentAddress(), 16);
}

TEST_F(QdBinaryViewTest, SelectionByKeys) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(1600)));
  for (int i = 0; i < 3; ++i) Key(*view, vkRight, ssShift);
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{0, 2}));
  EXPECT_EQ(view->CurrentAddress(), 3);
  Key(*view, vkDown, ssShift);
  // Shift+Down from address 3 moves the caret to 19, so bytes 0 to 18 are selected.
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{0, 18}));
  Key(*view, vkNext, ssShift);
  const int64_t caret = view->CurrentAddress();
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{0, caret - 1}));
  Key(*view, vkHome, ssShift);
  // Shift+Home moves the caret to the start of its row (caret & ~15); the selection ends just
  // before it.
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{0, (caret & ~int64_t(15)) - 1}));
  Key(*view, 'C', ssCtrl);  // a key of the window, not of the view: the selection stays
  EXPECT_TRUE(view->IsSelMode());
  // A plain arrow key ends selection mode and drops the range.
  Key(*view, vkRight);
  EXPECT_FALSE(view->IsSelMode());
  EXPECT_TRUE(view->SelectedRange().Empty());
}

TEST_F(QdBinaryViewTest, SelectAll) {
  TQdBinaryView* view = ViewOf(NewFile({0x7F}));
  view->SelectAll();
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{0, 0}));
  // The same view loads a second, empty file; selecting all there gives nothing and no selection
  // mode.
  view->LoadFromFile(NewFile({}));
  view->SelectAll();
  EXPECT_TRUE(view->SelectedRange().Empty());
  EXPECT_FALSE(view->IsSelMode());
}

TEST_F(QdBinaryViewTest, ArrowKeysReachTheViewThroughTheMessageLoop) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(100)));
  view->SetFocus();
  Pump();
  ASSERT_TRUE(view->Focused());
  // TypeKey goes through the real input queue. Right then Down from address 0 gives 1, then 17.
  TypeKey(vkRight);
  TypeKey(vkDown);
  EXPECT_EQ(view->CurrentAddress(), 17);
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(QdBinaryViewTest, DraggingSelectsBothWays) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(100)));
  // Pressing on a byte moves the caret there before any drag.
  SendMouse(*view, WM_LBUTTONDOWN, ByteCell(*view, 5).X, ByteCell(*view, 5).Y, MK_LBUTTON);
  EXPECT_EQ(view->CurrentAddress(), 5);
  SendMouse(*view, WM_MOUSEMOVE, ByteCell(*view, 9).X, ByteCell(*view, 9).Y, MK_LBUTTON);
  SendMouse(*view, WM_LBUTTONUP, ByteCell(*view, 9).X, ByteCell(*view, 9).Y, 0);
  // The range runs from the pressed byte up to, but not including, the byte under the mouse.
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{5, 8}));
  EXPECT_EQ(view->CurrentAddress(), 5);  // the caret stays where the click put it

  SendMouse(*view, WM_LBUTTONDOWN, ByteCell(*view, 9).X, ByteCell(*view, 9).Y, MK_LBUTTON);
  EXPECT_TRUE(view->SelectedRange().Empty());
  SendMouse(*view, WM_MOUSEMOVE, ByteCell(*view, 7).X, ByteCell(*view, 7).Y, MK_LBUTTON);
  SendMouse(*view, WM_MOUSEMOVE, ByteCell(*view, 5).X, ByteCell(*view, 5).Y, MK_LBUTTON);
  SendMouse(*view, WM_LBUTTONUP, ByteCell(*view, 5).X, ByteCell(*view, 5).Y, 0);
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{5, 8}));
  // Dragging backwards selects the same bytes, and the caret stays on the pressed byte 9.
  EXPECT_EQ(view->CurrentAddress(), 9);

  // In the character column a byte is the character under the mouse.
  const int cx = CellSize(*view).cx;
  TRect chars = view->CellRect(18, 2);
  // Character 3 of row 2 is address 19, and character 12 is address 28. The selection again stops
  // before the byte under the mouse.
  SendMouse(*view, WM_LBUTTONDOWN, chars.Left + 3 * cx + 1, chars.Top + 2, MK_LBUTTON);
  SendMouse(*view, WM_MOUSEMOVE, chars.Left + 12 * cx + 1, chars.Top + 2, MK_LBUTTON);
  SendMouse(*view, WM_LBUTTONUP, chars.Left + 12 * cx + 1, chars.Top + 2, 0);
  EXPECT_EQ(view->CurrentAddress(), 19);
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{19, 27}));
}

TEST_F(QdBinaryViewTest, ClicksOnTheEndOfFileCellAndOutsideLeaveTheCaret) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(100)));
  Click(*view, ByteCell(*view, 40));
  ASSERT_EQ(view->CurrentAddress(), 40);
  Click(*view, ByteCell(*view, 100));  // the end-of-file position
  // The end-of-file position takes no click, so the caret stays on 40.
  EXPECT_EQ(view->CurrentAddress(), 40);
  Click(*view, Center(view->CellRect(0, 3)));  // an address
  Click(*view, Center(view->CellRect(5, 0)));  // the header
  EXPECT_EQ(view->CurrentAddress(), 40);
  Click(*view, Center(view->CellRect(17, 2)));  // the spacer counts as byte column 16
  EXPECT_EQ(view->CurrentAddress(), 31);
}

TEST_F(QdBinaryViewTest, DraggingBeyondTheEdgesScrolls) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(1600)), 300, 200);
  TPoint p = ByteCell(*view, 2);
  // The view is 300 by 200, so rows and columns lie beyond both edges.
  SendMouse(*view, WM_LBUTTONDOWN, p.X, p.Y, MK_LBUTTON);
  SendMouse(*view, WM_MOUSEMOVE, p.X, view->ClientHeight() + 10, MK_LBUTTON);
  SendMouse(*view, WM_MOUSEMOVE, p.X, view->ClientHeight() + 12, MK_LBUTTON);
  // Each move below the bottom edge scrolls one row: two moves take the top row from 1 to 3.
  EXPECT_EQ(view->TopRow(), 3);
  SendMouse(*view, WM_MOUSEMOVE, view->ClientWidth() + 5, p.Y, MK_LBUTTON);
  EXPECT_EQ(view->LeftCol(), 2);
  SendMouse(*view, WM_MOUSEMOVE, 2, -5, MK_LBUTTON);  // left of the address column's edge, above
  EXPECT_EQ(view->LeftCol(), 1);
  // One move beyond both the left and the top edge scrolls one column left and one row up.
  EXPECT_EQ(view->TopRow(), 2);
  SendMouse(*view, WM_LBUTTONUP, 2, -5, 0);
  // Once the button is up, moves beyond the edge no longer scroll.
  SendMouse(*view, WM_MOUSEMOVE, p.X, view->ClientHeight() + 10, 0);  // no button: no scrolling
  EXPECT_EQ(view->TopRow(), 2);
}

TEST_F(QdBinaryViewTest, WheelScrollsAndMovesTheCaretAtTheTop) {
  for (UINT lines : {1u, 4u}) {
    SCOPED_TRACE(lines);
    // Sets the system's lines per wheel notch for this scope, before the view is made.
    TWheelLinesSetting setting(lines);  // the view reads it when it is made
    ASSERT_TRUE(setting.Applied());
    TQdBinaryView* view = ViewOf(NewFile(Counting(1600)));
    const TPoint screen = view->ClientToScreen({10, 10});
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), PointToLParam(screen));
    // One notch down scrolls by that many lines.
    EXPECT_EQ(view->TopRow(), 1 + static_cast<int64_t>(lines));
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), PointToLParam(screen));
    EXPECT_EQ(view->TopRow(), 1);
    // Back at the top the caret is on the first data row.
    EXPECT_EQ(view->Row(), 1);
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), PointToLParam(screen));
    // 1600 bytes end on row 100.
    EXPECT_EQ(view->Row(), 100);  // at the top the caret wraps to the last row at once
  }
}

// ---------------------------------------------------------------------------
// Focus, caret marks and the event

TEST_F(QdBinaryViewTest, CaretMarksAndCaretMovedFollowTheFocus) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(100)));
  int moved = 0;
  int64_t seen = -1;
  // The handler records how often the caret moved and where, so the test can see whether focus
  // turns the event on.
  view->OnCaretMoved = [&](TComponent*) {
    ++moved;
    seen = view->CurrentAddress();
  };
  Snapshot(*view);
  EXPECT_EQ(moved, 0);  // not focused: no event
  view->SetFocus();
  Pump();
  ASSERT_TRUE(view->Focused());
  EXPECT_GT(moved, 0);
  Key(*view, vkDown);
  view->Update();
  EXPECT_EQ(seen, 16);
  POINT caret;
  ASSERT_TRUE(GetCaretPos(&caret));
  TRect cell = view->CellRect(1, 2);
  // The caret is a mark at the left of the byte cell on row 2, 5 pixels above the cell's bottom
  // edge.
  EXPECT_EQ(caret.x, cell.Left);
  EXPECT_EQ(caret.y, cell.Bottom - 5);

  // The sub-caret inverts the caret byte's character cell.
  auto focused = Snapshot(*view);
  TRect chars = view->CellRect(18, 2);
  // The caret byte's character cell is drawn with the view colour's bits inverted.
  EXPECT_EQ(focused->Canvas().Pixel(chars.Left + 1, chars.Top + 1),
            ColorToRGB(view->Color()) ^ 0xFFFFFF);

  moved = 0;
  // A click on the cell that already holds the caret still raises the event.
  Click(*view, ByteCell(*view, 16));  // on the caret cell
  EXPECT_GT(moved, 0);
}

// ---------------------------------------------------------------------------
// Search, copy and jump

TEST_F(QdBinaryViewTest, SearchFindsMatchesAcrossTheChunkBoundary) {
  // A buffer of 0x11 bytes with DE AD BE placed so the match crosses offset 16384.
  TBytes data(40000, 0x11);
  data[16383] = 0xDE;
  data[16384] = 0xAD;
  data[16385] = 0xBE;
  TQdBinaryView* view = ViewOf(NewFile(data));
  // SearchFor takes the pattern, whether it is hex, the cell to start from and the direction. It
  // returns the match's address and selects the match.
  EXPECT_EQ(view->SearchFor(u"DE AD BE", true, {1, 1}, true), 16383);
  // The caret ends on the match's last byte.
  EXPECT_EQ(view->CurrentAddress(), 16385);
  EXPECT_EQ(view->SelectedRange(), (TQdByteRange{16383, 16385}));
  EXPECT_TRUE(view->IsSelMode());
  view->CopySelectedHexStrToClipboard();
  // The first line of the copy names the selected addresses 0x3FFF to 0x4001 in hex.
  EXPECT_EQ(Clipboard().AsText(), u"$3FFF..4001\r\nDE AD BE\r\n");
  // From the cell after the caret, as the find command steps on.
  EXPECT_EQ(view->SearchFor(u"deadbe", true, view->GetNextCoord(view->CaretCoord()), true), -1);
  // A failed search clears the selection and its mode.
  EXPECT_FALSE(view->IsSelMode());

  // Backward searches look for a match starting below the start cell's address. From 16384 the
  // match at 16383 counts, and from 16383 it does not. Searching forward from 16383 includes it.
  EXPECT_EQ(view->SearchFor(u"DEADBE", true, AddressToCoord(40000), false), 16383);
  EXPECT_EQ(view->SearchFor(u"DEADBE", true, AddressToCoord(16384), false), 16383);
  EXPECT_EQ(view->SearchFor(u"DEADBE", true, AddressToCoord(16383), false), -1);
  EXPECT_EQ(view->SearchFor(u"DEADBE", true, AddressToCoord(16383), true), 16383);
}

TEST_F(QdBinaryViewTest, BadHexPatternsFindNothing) {
  TBytes data(100, 0x00);
  data[50] = 0x41;
  TQdBinaryView* view = ViewOf(NewFile(data));
  view->SelectAll();
  // The data is nearly all zeros, so a pattern read as the byte 0 would match at address 0; a bad
  // pattern must give -1.
  EXPECT_EQ(view->SearchFor(u"4G", true, {1, 1}, true), -1);  // not the byte 0
  // The failed search also drops the selection made by SelectAll.
  EXPECT_FALSE(view->IsSelMode());
  EXPECT_EQ(view->SearchFor(u"414", true, {1, 1}, true), -1);
  EXPECT_EQ(view->SearchFor(u"41", true, {1, 1}, true), 50);
  EXPECT_EQ(view->SearchFor(u"", false, {1, 1}, true), -1);
}

TEST_F(QdBinaryViewTest, TextSearchInEachCharacterSet) {
  // Filled with spaces so no other bytes match. The UTF-16 cases sit at odd addresses, 201 and
  // 241, so matches need no alignment.
  TBytes data(400, 0x20);
  struct Case {
    TQdCharacterSet set;
    int64_t at;
    TBytes bytes;
  } cases[] = {
      {qcsSJIS, 40, {0x82, 0xA0}},
      {qcsEUCJP, 80, {0xA4, 0xA2}},
      {qcsISO2022JP, 120, {0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28, 0x42}},
      {qcsUTF8, 160, {0xE3, 0x81, 0x82}},
      {qcsUTF16LE, 201, {0x42, 0x30}},
      {qcsUTF16BE, 241, {0x30, 0x42}},
  };
  for (const Case& c : cases) std::copy(c.bytes.begin(), c.bytes.end(), data.begin() + c.at);
  data[300] = '?';
  data[310] = 'A';
  TQdBinaryView* view = ViewOf(NewFile(data));
  for (const Case& c : cases) {
    view->SetCharacterSet(c.set);
    // The same text is encoded in each character set, and only that set's bytes are found.
    EXPECT_EQ(view->SearchFor(u"あ", false, {1, 1}, true), c.at) << c.set;
    EXPECT_EQ(view->SelectedRange(), (TQdByteRange{c.at, c.at + static_cast<int64_t>(c.bytes.size()) - 1})) << c.set;
  }
  view->SetCharacterSet(qcsASCII);
  EXPECT_EQ(view->SearchFor(u"あ", false, {1, 1}, true), -1);  // never the "?" at 300
  EXPECT_EQ(view->SearchFor(u"A", false, {1, 1}, true), 310);
}

TEST_F(QdBinaryViewTest, CopyOfTheSelectedBytes) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(100)));
  // Text put there first, so a copy that does nothing can be told apart.
  Clipboard().SetAsText(u"before");
  view->CopySelectedHexStrToClipboard();  // nothing selected: nothing copied
  EXPECT_EQ(Clipboard().AsText(), u"before");
  view->SelectRange({1, 1}, {16, 1});
  view->CopySelectedHexStrToClipboard();
  EXPECT_EQ(Clipboard().AsText(), u"$00..0F\r\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n");
}

TEST_F(QdBinaryViewTest, ACopyOfMoreBytesThanTheCapReadsNoByteBeyondIt) {
  // Far more bytes than the cap; a read past the cap is noted and gets nothing, so the
  // text of a copy that passed the cap would still look right. (Natively, without the
  // optimiser, the two gigabytes of text take too long: built only here.)
  class TCappedReads : public TStream {
   public:
    int32_t Read(void* buffer, int32_t count) override {
      // Any read that would end past the cap is noted and gets no bytes.
      if (FPosition + count > kQdMaxCopyBytes) {
        AskedPast = true;
        return 0;
      }
      std::fill_n(static_cast<uint8_t*>(buffer), count, 0xAB);
      FPosition += count;
      return count;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    // Seek records the position, so Read judges each read by its absolute offset.
    int64_t Seek(int64_t offset, TSeekOrigin) override { return FPosition = offset; }
    void SetSize(int64_t) override {}
    bool AskedPast = false;

   private:
    int64_t FPosition = 0;
  } stream;
  const int64_t last = kQdMaxCopyBytes + 1000;
  const String text = HexCopyText(stream, 0, last);
  EXPECT_FALSE(stream.AskedPast);
  // The text length still equals the computed length for the whole range, so that function applies
  // the same cap as the copy.
  EXPECT_EQ(static_cast<int64_t>(text.size()), HexCopyTextLength(0, last));
  // The first line must name the cap's last byte, not the requested last address.
  const String first = Format(u"$00..%.2x\r\n", {kQdMaxCopyBytes - 1});
  EXPECT_EQ(text.substr(0, first.size()), first);
  // The capped text must fit one clipboard block.
  EXPECT_LE(ClipboardTextBytes(static_cast<int64_t>(text.size())), kMaxClipboardBlockBytes);
}

TEST_F(QdBinaryViewTest, JumpKeepsTheCaretRowOnScreen) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(1600)));
  Key(*view, vkDown);
  Key(*view, vkDown);
  // Two presses down put the caret on row 3, two rows below the top row.
  const int64_t onScreen = view->Row() - view->TopRow();
  // A jump to an address equal to the file size does nothing; the caret stays on 32.
  view->JumpToAddress(1600);  // the file size itself: nothing
  EXPECT_EQ(view->CurrentAddress(), 32);
  view->JumpToAddress(16 * 60 + 5);
  // 16 * 60 + 5 is column 6 of row 61, and the caret keeps its distance from the top row.
  EXPECT_EQ(view->CaretCoord(), (TQdCellCoord{6, 61}));
  EXPECT_EQ(view->Row() - view->TopRow(), onScreen);
  view->JumpToAddress(16);
  EXPECT_EQ(view->CaretCoord(), (TQdCellCoord{1, 2}));
  // Address 16 is on row 2, where keeping a distance of two rows would need top row 0. The top row
  // stays at 1 instead.
  EXPECT_EQ(view->TopRow(), 1);
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(QdBinaryViewTest, EmptyFileShowsOneEmptyRow) {
  TQdBinaryView* view = ViewOf(NewFile({}));
  // An empty file has the header row and the end-of-file row.
  EXPECT_EQ(view->RowCount(), 2);
  EXPECT_FALSE(HasBar(*view, WS_VSCROLL));
  EXPECT_FALSE(HasBar(*view, WS_HSCROLL));
  Snapshot(*view);
  EXPECT_EQ(view->GetCellText(1, 1), u"");
  EXPECT_EQ(view->GetCellText(18, 1), u"");
  // Every navigation key on an empty file leaves the caret on address 0.
  for (WORD key : {vkRight, vkLeft, vkUp, vkDown, vkNext, vkPrior, vkEnd, vkHome}) Key(*view, key);
  Key(*view, vkRight, ssShift);
  Key(*view, vkEnd, ssCtrl);
  EXPECT_EQ(view->CurrentAddress(), 0);
  EXPECT_TRUE(view->SelectedRange().Empty());
  EXPECT_EQ(view->SearchFor(u"00", true, {1, 1}, true), -1);
  // Even a thumb at its end leaves the top row at 1, as there is nothing to scroll.
  SendMessageW(view->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
  EXPECT_EQ(view->TopRow(), 1);
}

TEST_F(QdBinaryViewTest, AFileThatCannotBeOpenedLeavesTheViewEmpty) {
  TQdBinaryView* view = ViewOf(NewFile(Counting(100)));
  const String missing = u"C:\\no such folder\\missing.bin";
  try {
    // The view first shows a 100-byte file, so the failed load must also clear that.
    view->LoadFromFile(missing);
    FAIL() << "no error";
  } catch (const EQdCachedFileStreamError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file: " + missing);
  }
  // After the failure the view is as empty as for a file of size 0.
  EXPECT_EQ(view->FileSize(), 0);
  EXPECT_EQ(view->RowCount(), 2);
  Snapshot(*view);
  EXPECT_EQ(view->GetCellText(1, 1), u"");
  // Redrawing is on again: a change shows.
  EXPECT_TRUE(IsWindowVisible(view->Handle()));
}

TEST_F(QdBinaryViewTest, AFileThatShrinksWhileShownReadsAsEmpty) {
  const String path = NewFile(Counting(65536));
  TQdBinaryView* view = ViewOf(path);
  {
    // The open is allowed because both handles share read and write.
    THandle h = OpenForWriting(path, OPEN_EXISTING);
    ASSERT_TRUE(h);
    // The file is cut to 100 bytes while the view still keeps its first size of 65536.
    SetSize(h.get(), 100);
  }
  view->JumpToAddress(60000);
  Snapshot(*view);
  // Bytes past the new end are drawn as empty cells.
  EXPECT_EQ(view->GetCellText(1, view->Row()), u"");
  EXPECT_EQ(view->GetCellText(18, view->Row()), u"");
  EXPECT_EQ(view->SearchFor(u"FF", true, {1, 1}, true), -1);  // 0xFF lay at 255 and beyond
  // A backward search from the old end still finds byte 0 at address 0.
  EXPECT_EQ(view->SearchFor(u"00", true, AddressToCoord(65536), false), 0);
  view->SelectAll();
  view->CopySelectedHexStrToClipboard();
  const String text = Clipboard().AsText();
  // Copying everything names only addresses 0 to 0x63, the 100 bytes left.
  EXPECT_EQ(text.substr(0, 9), u"$00..63\r\n");
  Key(*view, vkEnd, ssCtrl);
  Key(*view, vkUp);
  Snapshot(*view);
  // Moving and painting near the lost tail must simply finish.
  Pump();
}

TEST_F(QdBinaryViewTest, ClearClosesTheFile) {
  const String path = NewFile(Counting(100));
  TQdBinaryView* view = ViewOf(path);
  // The view holds the file open without delete sharing, so deleting fails.
  EXPECT_FALSE(DeleteFileW(W(path)));  // open without delete sharing
  view->Clear();
  EXPECT_EQ(view->RowCount(), 2);
  // After Clear the view is empty with its caret on the first byte cell, and the file can be
  // deleted.
  EXPECT_EQ(view->CaretCoord(), (TQdCellCoord{1, 1}));
  EXPECT_TRUE(DeleteFileW(W(path)));
}

}  // namespace
