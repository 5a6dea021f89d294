/*
 * Shows a file as a hex grid: a fixed address column and header row, sixteen byte columns, a
 * spacer and a character column whose text comes from the selected character set. LoadFromFile
 * opens a cached stream and sizes the grid from a TQdBinaryGeometry, and every Paint reads the
 * rows on screen into FBinaryDataList, which GetCellText and DrawCell then read. Caret moves are
 * computed by a TQdCaretMover built from the geometry, the visible row count and the scroll step,
 * and are applied through MoveCaretTo. The selection is an address range between the anchor
 * FSelStartCoord and the caret, kept up by Shift keys and left-button drags. Scroll-bar and
 * client-size updates guard against re-entry with flags and run up to three passes, because
 * showing or hiding a bar changes the client area they depend on.
 */
#include "QdUnits/views/QdBinaryView.h"

#include <algorithm>
#include <new>

#include "QdUnits/common/QdDrawMath.h"
#include "QdUnits/common/QdDrawUtils.h"
#include "QdUnits/views/QdBinaryViewCaret.h"
#include "QdUnits/views/QdBinaryViewSearch.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "QdUnits/views/QdFontCellSize.h"
#include "platform/graphics/Clipboard.h"
#include "platform/base/FileMode.h"

namespace {

// The cache size handed to the TQdCachedFileStream that LoadFromFile opens.
constexpr int32_t kCacheSize = 16384;
// A row height from the settings file beyond this is not a row any more.
constexpr int kMaxLineHeight = 4096;
// The system caret sits this far above the bottom of the caret cell.
constexpr int kCaretBottomOffset = 5;
// The message of the EOutOfResources raised when building the copied hex text throws
// std::bad_alloc.
constexpr char16_t kSCopyOutOfMemory[] = u"Not enough memory to copy the selection";

// Holds a flag set for a scope, so that re-entering work can tell.
class TFlagScope {
 public:
  // Sets the flag now and clears it in the destructor, so the flag drops on every exit, exceptions
  // included; it clears rather than restores, and its users only create it after checking the flag
  // was false.
  explicit TFlagScope(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  // Not copyable, so exactly one object clears the flag.
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

// Both sides are at least one pixel, so a zero or negative font measure still gives a bitmap;
// white drawn with SRCINVERT inverts whatever is under it, which Paint uses for the sub-caret.
std::unique_ptr<TBitmap> WhiteBitmap(int AWidth, int AHeight) {
  auto bitmap = std::make_unique<TBitmap>(std::max(AWidth, 1), std::max(AHeight, 1));
  bitmap->Canvas().Brush().SetColor(clWhite);
  bitmap->Canvas().FillRect(Bounds(0, 0, bitmap->Width(), bitmap->Height()));
  return bitmap;
}

}  // namespace

// ---------------------------------------------------------------------------
// Options

namespace QdBinaryView {

TViewOptions::TViewOptions(TQdBinaryView* AOwner) : FOwner(AOwner) {}

// Copies the fields directly, not through the setters, so the owner is neither invalidated nor
// relaid out; FOwner is not copied and keeps pointing at this object's own view.
void TViewOptions::Assign(const TViewOptions& ASource) {
  if (&ASource == this) return;
  FFixedFontColor = ASource.FFixedFontColor;
  FFixedBackgroundColor = ASource.FFixedBackgroundColor;
  FSelectedFontColor = ASource.FSelectedFontColor;
  FSelectedBackgroundColor = ASource.FSelectedBackgroundColor;
  FUnderLineColor = ASource.FUnderLineColor;
  FByteGroup = ASource.FByteGroup;
  FLineHeight = ASource.FLineHeight;
  FScrollStep = ASource.FScrollStep;
  FShowUnderLine = ASource.FShowUnderLine;
  FShowHorzScrollBar = ASource.FShowHorzScrollBar;
  FShowVertScrollBar = ASource.FShowVertScrollBar;
}

namespace {

// Stores a changed value and tells the view.
template <class T, class Then>
void Change(T& AField, T AValue, Then AThen) {
  // An unchanged value returns before AThen, so setting the same option again costs no repaint or
  // relayout.
  if (AField == AValue) return;
  AField = AValue;
  AThen();
}

}  // namespace

// Colour options only change how cells are drawn, so a repaint is enough.
void TViewOptions::SetFixedFontColor(TColor AValue) {
  Change(FFixedFontColor, AValue, [this] { FOwner->Invalidate(); });
}

void TViewOptions::SetFixedBackgroundColor(TColor AValue) {
  Change(FFixedBackgroundColor, AValue, [this] { FOwner->Invalidate(); });
}

void TViewOptions::SetSelectedFontColor(TColor AValue) {
  Change(FSelectedFontColor, AValue, [this] { FOwner->Invalidate(); });
}

void TViewOptions::SetSelectedBackgroundColor(TColor AValue) {
  Change(FSelectedBackgroundColor, AValue, [this] { FOwner->Invalidate(); });
}

void TViewOptions::SetUnderLineColor(TColor AValue) {
  Change(FUnderLineColor, AValue, [this] { FOwner->Invalidate(); });
}

// The byte grouping changes the column widths, so widths and scroll bars are recomputed before the
// repaint.
void TViewOptions::SetByteGroup(TQdByteGroup AValue) {
  Change(FByteGroup, AValue, [this] { FOwner->LayoutChanged(); });
}

// A new line height changes the row height, the text's vertical margin and the caret bitmaps, all
// redone in LineHeightChanged.
void TViewOptions::SetLineHeight(int AValue) { Change(FLineHeight, AValue, [this] { FOwner->LineHeightChanged(); }); }

// Clamped to 1..6 and stored without telling the view, e.g. 0 becomes 1 and 9 becomes 6; Mover
// reads the value on its next call.
void TViewOptions::SetScrollStep(uint8_t AValue) { FScrollStep = std::clamp<uint8_t>(AValue, 1, 6); }

void TViewOptions::SetShowUnderLine(bool AValue) { Change(FShowUnderLine, AValue, [this] { FOwner->Invalidate(); }); }

// Bar visibility is applied by UpdateScrollBars, which also re-checks the other bar once the
// client area changes.
void TViewOptions::SetShowHorzScrollBar(bool AValue) {
  Change(FShowHorzScrollBar, AValue, [this] { FOwner->UpdateScrollBars(); });
}

void TViewOptions::SetShowVertScrollBar(bool AValue) {
  Change(FShowVertScrollBar, AValue, [this] { FOwner->UpdateScrollBars(); });
}

}  // namespace QdBinaryView

// ---------------------------------------------------------------------------

TQdBinaryView::TQdBinaryView(TComponent* AOwner)
    : TCustomGrid(AOwner), FViewOptions(std::make_unique<TViewOptions>(this)) {
  // No built-in grid options; selection, editing and scrolling behaviour are handled by this
  // class.
  SetOptions(0);
  // One fixed column for addresses and one fixed row for the header; two rows until a file sets
  // the real count.
  SetColCount(kQdColCount);
  SetFixedCols(1);
  SetRowCount(2);
  SetFixedRows(1);
  SetDefaultRowHeight(LineHeightPx());
  SetBounds(Left(), Top(), 400, 200);
  // Three lines when the system query fails; the value is capped at 100.
  UINT lines = 3;
  if (SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
    FScrollLines = static_cast<int>(std::min(lines, 100u));  // "a page" comes as a huge number
  // The font cell must be measured first, because the column widths and caret bitmaps are derived
  // from FFontSize.
  MeasureFont();
  UpdateColWidths();
  MakeCaretBitmaps();
}

TQdBinaryView::~TQdBinaryView() {
  // The window goes while the caret and the stream are still there.
  DestroyHandle();
}

// Keeps the row height in 1..kMaxLineHeight, e.g. 0 gives 1 and 10000 gives 4096.
int TQdBinaryView::LineHeightPx() const { return std::clamp(FViewOptions->LineHeight(), 1, kMaxLineHeight); }

// ---------------------------------------------------------------------------
// Loading

void TQdBinaryView::LoadFromFile(const String& AFileName) {
  // The old stream, selection and geometry go before the new file opens; if the constructor
  // throws, the view stays cleared.
  Clear();
  TUpdateScope update(*this);
  FStream = std::make_unique<TQdCachedFileStream>(AFileName, fmOpenRead | fmShareDenyNone, kCacheSize);
  FStream->SetPosition(0);
  FFileSize = FStream->Size();
  // A zero-size file is cleared again, so FStream is null and painting shows one empty row instead
  // of reading.
  if (FFileSize <= 0) {
    Clear();
    return;
  }
  // The geometry derived from the size supplies the address width and the row count; the widths
  // are recomputed because the address column may have grown.
  FGeometry = TQdBinaryGeometry(FFileSize);
  FAddressDigits = FGeometry.AddressDigits();
  SetRowCount(FGeometry.RowCount());
  UpdateColWidths();
  // The caret starts on the first byte of the first data row.
  FocusCell(kQdFirstByteCol, 1, true);
}

// Resets to the geometry of size 0 and the minimum address width, and keeps the caret on the first
// byte cell.
void TQdBinaryView::Clear() {
  TUpdateScope update(*this);
  EndSelection();
  FStream.reset();
  FFileSize = 0;
  FGeometry = TQdBinaryGeometry(0);
  FAddressDigits = kQdMinAddressDigits;
  SetRowCount(FGeometry.RowCount());
  UpdateColWidths();
  FocusCell(kQdFirstByteCol, 1, true);
}

// BeginUpdate and EndUpdate go through FRedrawLock and must be called in pairs.
void TQdBinaryView::BeginUpdate() { FRedrawLock.Begin(*this); }

void TQdBinaryView::EndUpdate() { FRedrawLock.End(*this); }

// Only repaints: the character column is rebuilt from the bytes by UpdateBinaryDataList at the
// next Paint.
void TQdBinaryView::SetCharacterSet(TQdCharacterSet AValue) {
  if (AValue == FCharacterSet) return;
  FCharacterSet = AValue;
  Invalidate();
}

// ---------------------------------------------------------------------------
// Layout

void TQdBinaryView::MeasureFont() {
  // FLineTopMargin centres the font cell vertically within the row height.
  FFontSize = MeasureFontCell(Font());
  FLineTopMargin = CenterOffset(LineHeightPx(), FFontSize.cy);
}

// The caret is a 4-pixel bar as wide as a hex pair, capped at the font height, and the sub-caret
// is one character wide and one pixel less than a row, e.g. an 8x16 font gives 16x4 and
// 8x(LineHeight-1).
void TQdBinaryView::MakeCaretBitmaps() {
  FCaretBmp = WhiteBitmap(std::min(2 * FFontSize.cx, FFontSize.cy), 4);
  FSubCaretBmp = WhiteBitmap(std::min(FFontSize.cx, FFontSize.cy), LineHeightPx() - 1);
  // Without a live caret only the bitmaps change; WM_SETFOCUS creates the caret from them later.
  if (!FCaretCreated) return;
  // A caret of the old shape is on screen: it takes the new one.
  DestroyCaret();
  FCaretCreated = CreateCaret(Handle(), FCaretBmp->Handle(), 0, 0) != FALSE;
  if (!FCaretCreated) return;
  PlaceSystemCaret();
  ShowCaret(Handle());
}

void TQdBinaryView::UpdateColWidths() {
  // The default width is set first, then every one of the kQdColCount columns gets its own width
  // from ColumnWidths.
  const TQdColWidths widths = ColumnWidths(FFontSize.cx, FAddressDigits, FViewOptions->ByteGroup());
  SetDefaultColWidth(2 * FFontSize.cx + 2);
  for (int col = 0; col < kQdColCount; ++col) SetColWidths(col, widths[static_cast<size_t>(col)]);
}

void TQdBinaryView::LayoutChanged() {
  UpdateColWidths();
  UpdateScrollBars();
  Invalidate();
}

void TQdBinaryView::LineHeightChanged() {
  SetDefaultRowHeight(LineHeightPx());
  MeasureFont();
  UpdateScrollBars();
  MakeCaretBitmaps();
  Invalidate();
}

void TQdBinaryView::FontChanged() {
  TCustomGrid::FontChanged();
  MeasureFont();
  UpdateColWidths();
  UpdateScrollBars();
  MakeCaretBitmaps();
  Invalidate();
}

// At least 1, so page moves and the mover never work with zero rows.
int64_t TQdBinaryView::VisibleRows() const { return std::max<int64_t>(VisibleRowCount(), 1); }

// Works from the columns' current widths and the client width, so it follows layout and resize
// changes.
int TQdBinaryView::GetMaxLeftCol() const {
  TQdColWidths widths{};
  for (int col = 0; col < kQdColCount; ++col) widths[static_cast<size_t>(col)] = ColWidths(col);
  return ::GetMaxLeftCol(widths, ClientWidth());
}

int64_t TQdBinaryView::GetMaxTopRow() const { return FGeometry.GetMaxTopRow(VisibleRows()); }

TQdCaretMover TQdBinaryView::Mover() const {
  return TQdCaretMover(FGeometry, VisibleRows(), FViewOptions->ScrollStep());
}

// Scrolls left when the column is left of the view, or right just far enough to make it the last
// visible one, capped at the maximum; e.g. LeftCol 2, 5 visible, ACol 9 gives LeftCol 5.
void TQdBinaryView::MakeColVisible(int ACol) {
  TUpdateScope update(*this);
  const int visible = std::max(VisibleColCount(), 1);
  if (ACol < LeftCol())
    SetLeftCol(ACol);
  else if (ACol > LeftCol() + visible - 1)
    SetLeftCol(std::min(ACol - visible + 1, GetMaxLeftCol()));
  UpdateScrollBars();
}

// Same rule for rows: TopRow 10 with 20 visible and ARow 35 gives TopRow 16, capped at
// GetMaxTopRow.
void TQdBinaryView::MakeRowVisible(int64_t ARow) {
  TUpdateScope update(*this);
  const int64_t visible = VisibleRows();
  if (ARow < TopRow())
    SetTopRow(ARow);
  else if (ARow > TopRow() + visible - 1)
    SetTopRow(std::min(ARow - visible + 1, GetMaxTopRow()));
  UpdateScrollBars();
}

void TQdBinaryView::MakeCellVisible(int ACol, int64_t ARow) {
  TUpdateScope update(*this);
  MakeColVisible(ACol);
  MakeRowVisible(ARow);
}

// The base class first updates the grid; the bars then follow the new row or column count.
void TQdBinaryView::SizeChanged(int AOldColCount, int64_t AOldRowCount) {
  TCustomGrid::SizeChanged(AOldColCount, AOldRowCount);
  UpdateScrollBars();
}

// Scrolling by any means changes the thumb positions, so the bars are refreshed after the base
// class.
void TQdBinaryView::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  UpdateScrollBars();
}

void TQdBinaryView::ShowingChanged() {
  TCustomGrid::ShowingChanged();
  UpdateScrollBars();
}

void TQdBinaryView::Resize() {
  TCustomGrid::Resize();
  AdjustToClientSize();
}

// After the client area changed (also when a scroll bar came or went): columns and rows
// that now fit are taken back into view.
void TQdBinaryView::AdjustToClientSize() {
  // Recorded before the re-entry check, so WM_SIZE always compares against the latest size.
  FClientSize = {ClientWidth(), ClientHeight()};
  // A call made while adjusting (a scroll bar appearing resizes the client) only marks another
  // pass as needed.
  if (FAdjustingSize) {
    FSizePending = true;
    return;
  }
  const TFlagScope adjusting(FAdjustingSize);
  // The free width right of the grid needed to scroll back one column: three character widths plus
  // 2 pixels, e.g. 26 px for an 8-px font.
  const int widenedCol = 3 * FFontSize.cx + 2;
  for (int pass = 0; pass < 3; ++pass) {
    FSizePending = false;
    auto charColWhole = [this] {
      const TRect r = CellRect(kQdCharCol, 0);
      return !r.IsEmpty() && r.Right <= ClientWidth();
    };
    // Only while the character column is fully shown and a scrolled-off byte column exists
    // (LeftCol 1 is the first non-fixed column).
    while (LeftCol() >= 2 && charColWhole() && ClientWidth() - GridBoundary().X >= widenedCol)
      SetLeftCol(std::max(LeftCol() - 1, 1));
    FOldVisibleColCount = VisibleColCount();
    const int lineHeight = LineHeightPx();
    // While a whole empty line shows below the last row and the view is scrolled down.
    while (TopRow() > 1 && ClientHeight() - GridBoundary().Y >= lineHeight) {
      // Rows that fill the height when scrolled to the top, or not.
      const bool rowsFillHeight = RowCount() >= (int64_t(ClientHeight()) + lineHeight - 1) / lineHeight;
      SetTopRow(rowsFillHeight ? std::max<int64_t>(TopRow() - 1, 1) : 1);
    }
    UpdateScrollBars();
    MakeCellVisible(Col(), Row());
    // Stops once no nested resize happened during the pass; at most three passes run.
    if (!FSizePending) break;
  }
}

// Without a window handle there are no bars to set; the next resize or focus change comes back
// here.
void TQdBinaryView::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  // Showing or hiding a bar resizes the client area, which comes back here.
  if (FUpdatingBars) {
    FBarsPending = true;
    return;
  }
  const TFlagScope updating(FUpdatingBars);
  // Up to three passes, since showing one bar narrows the client area and can change whether the
  // other bar is needed.
  for (int pass = 0; pass < 3; ++pass) {
    FBarsPending = false;
    UpdateScrollBar(SB_HORZ);
    UpdateScrollBar(SB_VERT);
    if (!FBarsPending) break;
  }
}

void TQdBinaryView::UpdateScrollBar(int ABar) {
  // The horizontal bar also uses FOldVisibleColCount, which AdjustToClientSize records before the
  // rows are adjusted.
  const TQdScrollBarInfo info =
      ABar == SB_HORZ ? HorzScrollBarInfo(FViewOptions->ShowHorzScrollBar(), LeftCol(), VisibleColCount(),
                                          FOldVisibleColCount, GetMaxLeftCol(), FFileSize)
                      : VertScrollBarInfo(FViewOptions->ShowVertScrollBar(), TopRow(), VisibleRowCount(), RowCount(),
                                          FFileSize);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = info.Max;
  si.nPage = static_cast<UINT>(info.Page);
  si.nPos = info.Pos;
  // Range, page and position are set before the bar is shown or hidden.
  SetScrollInfo(Handle(), ABar, &si, TRUE);
  ShowScrollBar(Handle(), ABar, info.Shown);
}

// ---------------------------------------------------------------------------
// Painting

String TQdBinaryView::TranslatedText(const uint8_t* ABytes, int ACount) const {
  // The converter is picked by FCharacterSet, with ASCII for qcsASCII and for any other value; an
  // empty result means one '.' per byte, e.g. 16 dots for a full row.
  if (ACount <= 0) return {};
  const TByteSpan bytes(ABytes, static_cast<size_t>(ACount));
  String text;
  switch (FCharacterSet) {
    case qcsSJIS: text = BytesToSjisDisplayStr(bytes); break;
    case qcsEUCJP: text = BytesToEucJpDisplayStr(bytes); break;
    case qcsISO2022JP: text = BytesToJisDisplayStr(bytes); break;
    case qcsUTF8: text = BytesToUtf8DisplayStr(bytes); break;
    case qcsUTF16LE: text = BytesToUtf16DisplayStr(bytes, true); break;
    case qcsUTF16BE: text = BytesToUtf16DisplayStr(bytes, false); break;
    case qcsASCII:
    default: text = BytesToAsciiDisplayStr(bytes); break;
  }
  return text.empty() ? String(static_cast<size_t>(ACount), u'.') : text;
}

// The rows on screen and one more, read again at every paint.
void TQdBinaryView::UpdateBinaryDataList() {
  // Rebuilt at every paint, so item 0 always belongs to the current TopRow, which FDataListTopRow
  // records for GetCellText.
  FBinaryDataList.Clear();
  FDataListTopRow = TopRow();
  // Without a stream one empty item stands in for the data, so the first row draws blank.
  if (!FStream) {
    auto item = std::make_unique<TQdBinaryDataItem>();
    item->SetEmptyData();
    FBinaryDataList.Add(std::move(item));
    return;
  }
  // Grid row R shows the bytes from (R-1)*16, so the loop runs over 0-based data rows; e.g. TopRow
  // 5 with 10 visible reads data rows 4..15, bounded by the last data row.
  const int64_t first = TopRow() - 1;
  const int64_t last = std::min(TopRow() + VisibleRowCount(), FGeometry.DataRowCount() - 1);
  uint8_t lineBytes[kQdRowBytes];
  for (int64_t row = first; row <= last; ++row) {
    int32_t got = 0;
    try {
      FStream->Seek(row * kQdRowBytes, TSeekOrigin::soBeginning);
      // A negative Read result counts as nothing read; the last row of a 20-byte file reads 4.
      got = std::max(FStream->Read(lineBytes, kQdRowBytes), 0);
    } catch (const Exception&) {
      got = 0;  // a row that cannot be read shows nothing, like one past a shrunk file's end
    }
    auto item = std::make_unique<TQdBinaryDataItem>();
    String hex;
    // Only cells for bytes read get text; the rest keep empty strings, so cells past the end draw
    // blank.
    for (int k = 0; k < got; ++k) {
      String pair = HexPair(lineBytes[k]);
      hex += pair;
      item->SetHexStrArray(k, std::move(pair));
    }
    item->SetHexStr(std::move(hex));
    item->SetTranslatedStr(TranslatedText(lineBytes, got));
    FBinaryDataList.Add(std::move(item));
  }
}

// Row 0 is the header and the address column is computed from the row number; other cells come
// from FBinaryDataList, and rows it does not hold are empty.
String TQdBinaryView::GetCellText(int ACol, int64_t ARow) const {
  if (ARow == 0) return HeaderText(ACol);
  if (ACol == kQdAddressCol) return AddressText(ARow, FAddressDigits);
  const int64_t index = ARow - FDataListTopRow;
  if (index < 0 || index >= FBinaryDataList.Count()) return {};
  const TQdBinaryDataItem* item = FBinaryDataList.Items(static_cast<int>(index));
  if (ACol >= kQdFirstByteCol && ACol <= kQdLastByteCol) return item->HexStrArray(ACol - kQdFirstByteCol);
  if (ACol == kQdCharCol) return item->TranslatedStr();
  return {};
}

// Only byte columns are highlighted as cells; the character column's partial highlight is drawn in
// DrawCell.
bool TQdBinaryView::IsSelectedCell(int ACol, int64_t ARow) const {
  if (ACol < kQdFirstByteCol || ACol > kQdLastByteCol || !IsValidCellCoord({ACol, ARow})) return false;
  return FSelectedRange.Contains(CoordToAddress({ACol, ARow}));
}

// The rows are read before the base paint because DrawCell reads them through GetCellText.
void TQdBinaryView::Paint() {
  UpdateBinaryDataList();
  TCustomGrid::Paint();
  if (!Focused()) return;
  // The sub-caret: the caret byte's character inverted.
  const TRect chars = CellRect(kQdCharCol, Row());
  if (chars.IsEmpty()) return;
  TCanvas& canvas = Canvas();
  // SRCINVERT inverts the character under the bitmap, offset by the caret's byte index, e.g. the
  // fourth byte with an 8-px font sits 24 px in; SRCCOPY is restored for later drawing.
  canvas.SetCopyMode(SRCINVERT);
  canvas.Draw(chars.Left + (Col() - kQdFirstByteCol) * FFontSize.cx, chars.Top, *FSubCaretBmp);
  canvas.SetCopyMode(SRCCOPY);
}

void TQdBinaryView::DrawCell(int ACol, int64_t ARow, const TRect& ARect, TGridDrawState AState) {
  // The system caret follows the focused cell whenever it is drawn, and OnCaretMoved fires on each
  // such draw.
  if (ACol == Col() && ARow == Row() && Focused()) {
    if (FCaretCreated) SetCaretPos(ARect.Left, ARect.Bottom - kCaretBottomOffset);
    DoCaretMoved();
  }
  const TViewOptions& options = *FViewOptions;
  TCanvas& canvas = Canvas();
  TColor background = Color();
  TColor text = Font().Color();
  // Fixed cells take the fixed colours even inside the selection; selection colours apply only to
  // byte cells.
  if (AState & gdFixed) {
    background = options.FixedBackgroundColor();
    text = options.FixedFontColor();
  } else if (IsSelectedCell(ACol, ARow)) {
    background = options.SelectedBackgroundColor();
    text = options.SelectedFontColor();
  }
  canvas.Brush().SetColor(background);
  canvas.FillRect(ARect);
  canvas.Font().SetColor(text);
  // A clear brush keeps the text from repainting the background just filled.
  canvas.Brush().SetStyle(bsClear);
  const String cellText = GetCellText(ACol, ARow);
  const int textTop = ARect.Top + FLineTopMargin;
  canvas.ExtTextOut(ARect.Left, textTop, ETO_CLIPPED, &ARect, cellText);

  // The caret row is underlined only while nothing is selected.
  if (options.ShowUnderLine() && FSelectedRange.Empty() && ARow == Row()) {
    canvas.Pen().SetColor(options.UnderLineColor());
    canvas.MoveTo(ARect.Left, ARect.Bottom - 1);
    canvas.LineTo(ARect.Right, ARect.Bottom - 1);
  }

  int firstCol = 0;
  int lastCol = 0;
  // In the character column the selected bytes' characters are refilled and redrawn clipped to
  // their span, e.g. firstCol 3 to lastCol 5 with 8-px characters covers Left+16..Left+40.
  if (ACol == kQdCharCol && ARow >= 1 && SelectedColsInRow(FSelectedRange, ARow, firstCol, lastCol)) {
    TRect part{ARect.Left + FFontSize.cx * (firstCol - 1), ARect.Top, ARect.Left + FFontSize.cx * lastCol,
               ARect.Bottom};
    part.Right = std::min(part.Right, ARect.Right);
    if (part.Left < part.Right) {
      canvas.Brush().SetColor(options.SelectedBackgroundColor());
      canvas.FillRect(part);
      canvas.Font().SetColor(options.SelectedFontColor());
      canvas.Brush().SetStyle(bsClear);
      canvas.ExtTextOut(ARect.Left, textTop, ETO_CLIPPED, &part, cellText);
    }
  }
}

// ---------------------------------------------------------------------------
// Caret

int64_t TQdBinaryView::CurrentAddress() const { return CoordToAddress(CaretCoord()); }

void TQdBinaryView::DoCaretMoved() {
  if (OnCaretMoved) OnCaretMoved(this);
}

// A caret whose cell is scrolled out of view (empty rect) is placed off-screen by its own size
// plus one.
void TQdBinaryView::PlaceSystemCaret() {
  if (!FCaretCreated) return;
  const TRect cell = CellRect(Col(), Row());
  if (cell.IsEmpty())
    SetCaretPos(-FCaretBmp->Width() - 1, -FCaretBmp->Height() - 1);  // out of sight
  else
    SetCaretPos(cell.Left, cell.Bottom - kCaretBottomOffset);
}

void TQdBinaryView::ShowCaretMark() {
  if (FCaretCreated) ShowCaret(Handle());
}

// Keeps the current top row, so only FocusCell scrolls if the cell is out of view.
void TQdBinaryView::MoveCaretTo(const TQdCellCoord& ACell) { MoveCaretTo(ACell, TopRow()); }

void TQdBinaryView::MoveCaretTo(const TQdCellCoord& ACell, int64_t ATopRow) {
  TUpdateScope update(*this);
  SetTopRow(ATopRow);
  FocusCell(ACell.X, ACell.Y, true);
  UpdateScrollBars();
  // The underline and the sub-caret follow the caret's row.
  Invalidate();
}

// The mover returns the new left column and the caret that goes with it; both are applied within
// one update scope.
void TQdBinaryView::ScrollHorz(int ADelta) {
  const TQdCaretMover::THorzPos pos = Mover().ScrollHorz(CaretCoord(), LeftCol(), GetMaxLeftCol(), ADelta);
  TUpdateScope update(*this);
  SetLeftCol(pos.LeftCol);
  MoveCaretTo(pos.Caret);
}

void TQdBinaryView::ScrollVert(int64_t ADelta) {
  const TQdCaretPos pos = Mover().ScrollVert({CaretCoord(), TopRow()}, ADelta);
  MoveCaretTo(pos.Caret, pos.TopRow);
}

// Line steps happen only while there is room to scroll, pages move by visible columns minus one so
// one column stays, and SB_LEFT and SB_RIGHT move the caret to its row's start or end (Home and
// End use them).
void TQdBinaryView::HorzScroll(int ACode, int APos) {
  switch (ACode) {
    case SB_LINELEFT:
      if (LeftCol() > 1) ScrollHorz(-1);
      break;
    case SB_LINERIGHT:
      if (GetMaxLeftCol() > LeftCol()) ScrollHorz(1);
      break;
    case SB_PAGELEFT: ScrollHorz(1 - VisibleColCount()); break;
    case SB_PAGERIGHT: ScrollHorz(VisibleColCount() - 1); break;
    case SB_THUMBTRACK: ScrollHorz(ThumbToLeftCol(APos, GetMaxLeftCol()) - LeftCol()); break;
    case SB_LEFT:
      MoveCaretTo(Mover().MoveCaretToRowStart(CaretCoord()));
      ShowCaretMark();
      break;
    case SB_RIGHT:
      MoveCaretTo(Mover().MoveCaretToRowEnd(CaretCoord()));
      ShowCaretMark();
      break;
  }
}

// Same scheme for rows; SB_TOP and SB_BOTTOM keep the caret's column on the first or last row.
void TQdBinaryView::VertScroll(int ACode, int APos) {
  switch (ACode) {
    case SB_LINEUP:
      if (TopRow() > FGeometry.FirstCoord().Y) ScrollVert(-1);
      break;
    case SB_LINEDOWN:
      if (GetMaxTopRow() > TopRow()) ScrollVert(1);
      break;
    case SB_PAGEUP: ScrollVert(1 - VisibleRows()); break;
    case SB_PAGEDOWN: ScrollVert(VisibleRows() - 1); break;
    case SB_THUMBTRACK: ScrollVert(ThumbToTopRow(APos, GetMaxTopRow()) - TopRow()); break;
    case SB_TOP:
      MoveCaretTo(Mover().MoveCaretToFirstRow(Col()));
      ShowCaretMark();
      break;
    case SB_BOTTOM:
      MoveCaretTo(Mover().MoveCaretToLastRow(Col()));
      ShowCaretMark();
      break;
  }
}

// ---------------------------------------------------------------------------
// Selection

void TQdBinaryView::BeginSelection(const TQdCellCoord& ACoord) {
  // An active selection keeps its anchor, so repeated Shift moves extend from the same start.
  if (FSelMode) return;
  FSelMode = true;
  FSelStartCoord = ACoord;
}

// Only an active selection is ended; this clears the range and the anchor.
void TQdBinaryView::EndSelection() {
  if (!FSelMode) return;
  FSelMode = false;
  FSelStartCoord = kQdNoCell;
  FSelectedRange = {};
  Invalidate();
}

void TQdBinaryView::SetSelection(const TQdCellCoord& AFrom, const TQdCellCoord& ATo) {
  // The range spans the two addresses as RangeBetween orders them; selection mode is left as it
  // is.
  FSelectedRange = RangeBetween(CoordToAddress(AFrom), CoordToAddress(ATo));
  Invalidate();
}

void TQdBinaryView::SelectRange(const TQdCellCoord& AFrom, const TQdCellCoord& ATo) {
  EndSelection();
  // The selection ends on the position after ATo (the end-of-file position after the last byte).
  const TQdCellCoord end = AddressToCoord(CoordToAddress(ATo) + 1);
  // The end may be the end-of-file position after the last byte, which still counts as a valid
  // cell.
  if (!IsValidCellCoord(AFrom) || !IsValidCellCoord(end)) return;
  BeginSelection(AFrom);
  SetSelection(AFrom, end);
}

// An empty file has nothing to select.
void TQdBinaryView::SelectAll() {
  if (FFileSize <= 0) return;
  TUpdateScope update(*this);
  SelectRange(FGeometry.FirstCoord(), FGeometry.LastCoord());
}

// The anchor is the caret before the move unless a selection is active; e.g. caret at address 10
// and Shift+Right gives the range between 10 and 11.
template <class Move>
void TQdBinaryView::SelectWith(Move AMove) {
  BeginSelection(CaretCoord());
  AMove();
  SetSelection(FSelStartCoord, CaretCoord());
}

// ---------------------------------------------------------------------------
// Commands

void TQdBinaryView::JumpToAddress(int64_t AAddress) {
  TQdCaretPos pos{CaretCoord(), TopRow()};
  // The mover refuses addresses it cannot place, and then nothing moves.
  if (!Mover().JumpToAddress(pos, AAddress)) return;
  MoveCaretTo(pos.Caret, pos.TopRow);
}

int64_t TQdBinaryView::SearchFor(const String& AStr, bool IsHexStr, const TQdCellCoord& ACellCoord,
                                 bool SearchForward) {
  // The pattern is parsed hex or the text encoded in the current character set; an empty pattern
  // or no stream counts as not found.
  const TBytes pattern = IsHexStr ? ParseHexPattern(AStr) : EncodeTextPattern(AStr, FCharacterSet);
  int64_t found = -1;
  if (FStream && !pattern.empty()) {
    const int64_t start = CoordToAddress(ACellCoord);
    found = SearchForward ? ::SearchForward(*FStream, FFileSize, start, pattern)
                          : ::SearchBackward(*FStream, FFileSize, start, pattern);
  }
  // A miss clears the selection and returns -1 with the caret and view unchanged.
  if (found < 0) {
    EndSelection();
    return -1;
  }
  TUpdateScope update(*this);
  const TQdCellCoord first = AddressToCoord(found);
  const TQdCellCoord last = AddressToCoord(found + static_cast<int64_t>(pattern.size()) - 1);
  // The view jumps to the match's last byte and then brings its first byte into view, so a match
  // spanning rows shows its start; the caret ends on the last byte.
  JumpToAddress(CoordToAddress(last));
  MakeCellVisible(first.X, first.Y);
  SelectRange(first, last);
  MoveCaretTo(last);
  return found;
}

void TQdBinaryView::CopySelectedHexStrToClipboard() {
  // Nothing selected or nothing loaded leaves the clipboard alone.
  if (FSelectedRange.Empty() || !FStream) return;
  String text;
  try {
    text = HexCopyText(*FStream, FSelectedRange.First, FSelectedRange.Last);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(kSCopyOutOfMemory);
  }
  if (!text.empty()) Clipboard().SetAsText(text);
}

// ---------------------------------------------------------------------------
// Keyboard, wheel and mouse

void TQdBinaryView::KeyDown(WORD& Key, TShiftState Shift) {
  // Alt combinations go straight to the base handler.
  if (!(Shift & ssAlt)) {
    const TQdCellCoord cell = CaretCoord();
    const TQdCaretPos pos{cell, TopRow()};
    // Address, caret, page position and mover are all taken before any move and reused by every
    // branch.
    const int64_t address = CurrentAddress();
    const TQdCaretMover mover = Mover();
    const int64_t lastRow = FGeometry.LastCoord().Y;
    auto movePage = [this](const TQdCaretPos& APos) { MoveCaretTo(APos.Caret, APos.TopRow); };
    if (Shift & ssShift) {
      switch (Key) {
        case vkPrior: SelectWith([&] { movePage(mover.MoveCaretPageUp(pos)); }); break;
        case vkNext: SelectWith([&] { movePage(mover.MoveCaretPageDown(pos)); }); break;
        case vkHome: SelectWith([&] { Perform(WM_HSCROLL, SB_LEFT); }); break;
        case vkEnd: SelectWith([&] { Perform(WM_HSCROLL, SB_RIGHT); }); break;
        case vkLeft:
          if (address > 0) SelectWith([&] { MoveCaretTo(mover.MoveCaretLeft(cell)); });
          break;
        case vkRight:
          // Up to the end-of-file position, so that the last byte can be selected.
          if (address <= FFileSize - 1) SelectWith([&] { MoveCaretTo(mover.MoveCaretRight(cell)); });
          break;
        case vkUp:
          if (cell.Y > FGeometry.FirstCoord().Y) SelectWith([&] { MoveCaretTo(mover.MoveCaretUp(pos, FFlagVkUp)); });
          break;
        case vkDown:
          if (cell.Y < lastRow) SelectWith([&] { MoveCaretTo(mover.MoveCaretDown(pos, FFlagVkDown)); });
          break;
      }
    } else if (Shift & ssCtrl) {
      if (Key == vkHome || Key == vkEnd) {
        EndSelection();
        MoveCaretTo(Key == vkHome ? FGeometry.FirstCoord() : FGeometry.LastCoord());
      }
    } else {
      // The FFlagVk flags are set on release by KeyUp and cleared after each move, so a wrap needs
      // the key to have been released since the last move; Key = 0 keeps the grid from also acting
      // on it.
      EndSelection();
      // Left and Right wrap between the first and the last byte, Up and Down between the
      // first and the last row, but only on a fresh press: a held key stops at the end.
      switch (Key) {
        case vkPrior: movePage(mover.MoveCaretPageUp(pos)); break;
        case vkNext: movePage(mover.MoveCaretPageDown(pos)); break;
        case vkHome: Perform(WM_HSCROLL, SB_LEFT); break;
        case vkEnd: Perform(WM_HSCROLL, SB_RIGHT); break;
        case vkLeft:
          if (address > 0) {
            MoveCaretTo(mover.MoveCaretLeft(cell));
            FFlagVkLeft = false;
          } else if (FFlagVkLeft) {
            Key = 0;
            MoveCaretTo(FGeometry.LastCoord());
            FFlagVkLeft = false;
          }
          break;
        case vkRight:
          if (address < FFileSize - 1) {
            MoveCaretTo(mover.MoveCaretRight(cell));
            FFlagVkRight = false;
          } else if (FFlagVkRight) {
            Key = 0;
            MoveCaretTo(FGeometry.FirstCoord());
            FFlagVkRight = false;
          }
          break;
        case vkUp:
          if (cell.Y > FGeometry.FirstCoord().Y) {
            MoveCaretTo(mover.MoveCaretUp(pos, FFlagVkUp));
            FFlagVkUp = false;
          } else if (FFlagVkUp) {
            Key = 0;
            MoveCaretTo(mover.MoveCaretToLastRow(cell.X));
            FFlagVkUp = false;
          }
          break;
        case vkDown:
          if (cell.Y < lastRow) {
            MoveCaretTo(mover.MoveCaretDown(pos, FFlagVkDown));
            FFlagVkDown = false;
          } else if (FFlagVkDown) {
            Key = 0;
            MoveCaretTo(mover.MoveCaretToFirstRow(cell.X));
            FFlagVkDown = false;
          }
          break;
      }
    }
    // Whatever key ran, the caret is shown again after the move.
    ShowCaretMark();
  }
  // The base grid still sees the key, possibly zeroed above.
  TCustomGrid::KeyDown(Key, Shift);
}

void TQdBinaryView::KeyUp(WORD& Key, TShiftState Shift) {
  // Only unmodified arrow releases arm the wrap for their direction.
  if (!(Shift & (ssShift | ssCtrl | ssAlt))) {
    switch (Key) {
      case vkLeft: FFlagVkLeft = true; break;
      case vkUp: FFlagVkUp = true; break;
      case vkRight: FFlagVkRight = true; break;
      case vkDown: FFlagVkDown = true; break;
    }
  }
  TCustomGrid::KeyUp(Key, Shift);
}

// Reports the wheel as handled whatever the base class returns.
bool TQdBinaryView::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TCustomGrid::DoMouseWheel(Shift, WheelDelta, MousePos);
  return true;
}

bool TQdBinaryView::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  // The mover moves the caret by FScrollLines rows and gets FFlagVkUp like the Up key, then the
  // base handler runs.
  const TQdCaretPos pos = Mover().WheelUp({CaretCoord(), TopRow()}, FScrollLines, FFlagVkUp);
  MoveCaretTo(pos.Caret, pos.TopRow);
  ShowCaretMark();
  return TCustomGrid::DoMouseWheelUp(Shift, MousePos);
}

bool TQdBinaryView::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const TQdCaretPos pos = Mover().WheelDown({CaretCoord(), TopRow()}, FScrollLines, FFlagVkDown);
  MoveCaretTo(pos.Caret, pos.TopRow);
  ShowCaretMark();
  return TCustomGrid::DoMouseWheelDown(Shift, MousePos);
}

// The spacer maps to the last byte column, and a point in the character column maps to the byte
// under it, e.g. 27 px in with 8-px characters gives the fourth byte; points right of the 16
// characters keep the character column.
TQdCellCoord TQdBinaryView::MouseToCell(int X, int Y) const {
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < 0) return kQdNoCell;
  if (cell.X == kQdSpacerCol) return {kQdLastByteCol, cell.Y};
  if (cell.X == kQdCharCol && cell.Y >= 1) {
    // The byte whose character cell holds the point; right of the 16 characters, none.
    const int k = (X - CellRect(kQdCharCol, cell.Y).Left) / FFontSize.cx;
    if (k >= 0 && k < kQdRowBytes) return {kQdFirstByteCol + k, cell.Y};
  }
  return {cell.X, cell.Y};
}

void TQdBinaryView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Enabled()) {
    // Takes focus first, so the caret exists when the click moves it.
    if (CanFocus() && !Focused()) SetFocus();
    // A double click does nothing of its own (OnDblClick has run).
    if (Button == mbLeft && !(Shift & ssDouble)) {
      EndSelection();
      const TQdCellCoord cell = MouseToCell(X, Y);
      // The pressed cell becomes the drag anchor, even the end-of-file position, which the caret
      // itself does not move to.
      FMouseDownCoord = IsValidCellCoord(cell) ? cell : kQdNoCell;
      if (IsValidCellCoord(cell) && CoordToAddress(cell) != FFileSize) {
        if (cell == CaretCoord())
          DoCaretMoved();
        else
          MoveCaretTo(cell);
      }
      // Enables drag selection in MouseMove until MouseUp.
      FLeftClicked = true;
    }
  }
  // The grid's own cell selection is not used.
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TQdBinaryView::MouseMove(TShiftState Shift, int X, int Y) {
  if (Enabled()) {
    // With the left button down, the selection runs from the pressed cell to the cell under the
    // pointer.
    if (FLeftClicked) {
      const TQdCellCoord cell = MouseToCell(X, Y);
      if (IsValidCellCoord(cell)) {
        // The selection runs from where the button went down, however far the first move
        // report lies from it.
        BeginSelection(FMouseDownCoord == kQdNoCell ? cell : FMouseDownCoord);
        SetSelection(FSelStartCoord, cell);
      }
      // Beyond an edge the view scrolls one line per move.
      if (X < ColWidths(kQdAddressCol))
        Perform(WM_HSCROLL, SB_LINELEFT);
      else if (X >= ClientWidth())
        Perform(WM_HSCROLL, SB_LINERIGHT);
      // Above or below the client area the view scrolls one row per move report.
      if (Y < 0)
        Perform(WM_VSCROLL, SB_LINEUP);
      else if (Y >= ClientHeight())
        Perform(WM_VSCROLL, SB_LINEDOWN);
    } else if (FSelectedRange.Empty()) {
      // With no drag and an empty range, leftover selection mode ends, so the next Shift move
      // anchors at the caret.
      EndSelection();
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TQdBinaryView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Ends the drag; a later move no longer extends the selection.
  FLeftClicked = false;
  FMouseDownCoord = kQdNoCell;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TQdBinaryView::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (Message.LParam != 0) break;  // a scroll-bar control's, not ours
      // Scroll code in the low word, thumb position in the high word; the message is fully handled
      // here and the base class does not see it.
      if (Message.Msg == WM_HSCROLL)
        HorzScroll(LOWORD(Message.WParam), HIWORD(Message.WParam));
      else
        VertScroll(LOWORD(Message.WParam), HIWORD(Message.WParam));
      Message.Result = 0;
      return;
    case WM_SETFOCUS:
      TCustomGrid::WndProc(Message);
      // The base handler runs first, then the caret is created if needed, placed on the focused
      // cell and shown.
      if (!FCaretCreated) FCaretCreated = CreateCaret(Handle(), FCaretBmp->Handle(), 0, 0) != FALSE;
      PlaceSystemCaret();
      ShowCaretMark();
      DoCaretMoved();
      Invalidate();
      return;
    case WM_KILLFOCUS:
      TCustomGrid::WndProc(Message);
      // The caret exists only while focused, so it is hidden and destroyed here and recreated on
      // the next WM_SETFOCUS.
      if (FCaretCreated) {
        HideCaret(Handle());
        DestroyCaret();
        FCaretCreated = false;
      }
      Invalidate();  // the sub-caret goes
      return;
    case WM_SIZE:
      TCustomGrid::WndProc(Message);
      // Only an actual size change re-adjusts, so repeated WM_SIZE at the same size does no work.
      if (TSize{ClientWidth(), ClientHeight()} != FClientSize) AdjustToClientSize();
      return;
  }
  TCustomGrid::WndProc(Message);
}
