/*
 * Shows a text model's laid-out lines in a custom control, with a caret, a selection, scroll bars
 * and keyboard, mouse and wheel navigation. TViewOptions holds colours and display flags and
 * passes layout settings on to the model; each setter calls the view's matching reaction (repaint,
 * relayout, remeasure) only when the value really changed. The caret lives in FCharCoord as a
 * 1-based character position X on display line Y, where X = -1 means past the end of a shorter
 * line; FColumnLineCoord holds its column, and FIndexArray holds the column a run of vertical
 * moves began at. All scrolling goes through ScrollColumnsBy and ScrollLinesBy, which paint what
 * is pending, shift pixels when the shift fits on screen and then re-place the caret at its screen
 * position. Geometry() builds a fresh snapshot from the current fields, so it is taken again
 * whenever a scroll has changed them.
 */
#include "QdUnits/views/QdTextView.h"

#include <imm.h>

#include <algorithm>
#include <cmath>

#include "QdUnits/common/QdDrawMath.h"
#include "QdUnits/views/QdFontCellSize.h"
#include "QdUnits/views/QdTextViewPainter.h"
#include "platform/graphics/Clipboard.h"

namespace {

// The scroll bars have positions 0..127 whatever the size of the text.
constexpr int kScrollScale = 127;

// Nearest integer, halves to the even neighbour.
int Round(double AValue) { return static_cast<int>(std::nearbyint(std::clamp(AValue, -2e9, 2e9))); }

// Orders positions by line first, then by character: (5, 2) comes before (1, 3).
bool IsBefore(const TQdCoord& A, const TQdCoord& B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; }

// A distance added to a position, kept within Min..Max without overflowing.
int AddClamped(int AValue, int ADistance, int AMin, int AMax) {
  // The sum is taken in 64 bits, so AddClamped(5, INT_MAX, 0, 100) gives 100 instead of wrapping;
  // when AMax is below AMin (nothing to scroll) the range collapses to AMin.
  return static_cast<int>(std::clamp<int64_t>(int64_t{AValue} + ADistance, AMin, std::max(AMin, AMax)));
}

// One display line as a list, for the column routines of TQdTextDataList.
TQdTextDataList LineData(const TQdTextLayout& ALayout, int ALine) {
  // Item 0 of the list is the wanted line, so callers pass line index 0 to the list's column
  // methods.
  TQdTextDataList list;
  auto item = std::make_unique<TQdTextDataItem>();
  ALayout.GetTextDataItem(ALine, *item);
  list.Add(std::move(item));
  return list;
}

// The character at a column of a line, within the line's positions.
int CharAtColumn(const TQdTextDataList& ALine, int AColumn) {
  // isLeadPos is filled by the call but not used here.
  bool isLeadPos = false;
  const int x = ALine.GetCharIndexOfColumn(AColumn, 0, isLeadPos);
  const int count = static_cast<int>(ALine.Items(0)->CharWidthArray.size());
  // A column where no character starts (x below 1) maps to the line's last position, and larger
  // indexes are capped there: with 10 widths, x = 0 or x = 12 both give 10.
  return x < 1 ? count : std::min(x, count);
}

// Only these eight keys get the caret and selection handling in KeyDown; every other key goes
// straight to the base class.
bool IsNavigationKey(WORD AKey) {
  switch (AKey) {
    case vkPrior:
    case vkNext:
    case vkEnd:
    case vkHome:
    case vkLeft:
    case vkUp:
    case vkRight:
    case vkDown: return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Options

namespace QdTextView {

TViewOptions::TViewOptions(TQdTextView& AQdTextView) : FQdTextView(AQdTextView) {}

// Fields are copied directly rather than through the setters, so none of the setters' repaint or
// relayout reactions run; only the model call carries over the layout options and quote
// characters.
void TViewOptions::Assign(const TViewOptions& Source) {
  if (&Source == this) return;
  FFixedFontColor = Source.FFixedFontColor;
  FFixedBackgroundColor = Source.FFixedBackgroundColor;
  FSelectedFontColor = Source.FSelectedFontColor;
  FSelectedBackgroundColor = Source.FSelectedBackgroundColor;
  FUnderLineColor = Source.FUnderLineColor;
  FSpecialCharColor = Source.FSpecialCharColor;
  FMailAddressFontColor = Source.FMailAddressFontColor;
  FUrlFontColor = Source.FUrlFontColor;
  FQuotedLineFontColor = Source.FQuotedLineFontColor;
  FLineHeight = Source.FLineHeight;
  FScrollStep = Source.FScrollStep;
  FShowUnderLine = Source.FShowUnderLine;
  FShowLineBreakChar = Source.FShowLineBreakChar;
  FShowTabChar = Source.FShowTabChar;
  FShowHalfSpaceChar = Source.FShowHalfSpaceChar;
  FShowFullSpaceChar = Source.FShowFullSpaceChar;
  FShowHorzScrollBar = Source.FShowHorzScrollBar;
  FShowVertScrollBar = Source.FShowVertScrollBar;
  FShowLineNumber = Source.FShowLineNumber;
  const TQdTextViewModel& source = Source.FQdTextView.FModel;
  FQdTextView.FModel.AssignOptions(source.LayoutOptions(), source.QuoteChars());
}

// Returns whether the field changed, so each setter can skip its repaint or relayout when the same
// value is set again.
template <class T>
bool TViewOptions::Change(T& AField, T AValue) {
  if (AField == AValue) return false;
  AField = AValue;
  return true;
}

void TViewOptions::ChangeColor(TColor& AField, TColor AValue) {
  if (Change(AField, AValue)) FQdTextView.Invalidate();
}

void TViewOptions::ChangeShowFlag(bool& AField, bool AValue) {
  if (Change(AField, AValue)) FQdTextView.Invalidate();
}

void TViewOptions::SetFixedFontColor(TColor Value) { ChangeColor(FFixedFontColor, Value); }
void TViewOptions::SetFixedBackgroundColor(TColor Value) { ChangeColor(FFixedBackgroundColor, Value); }
void TViewOptions::SetSelectedFontColor(TColor Value) { ChangeColor(FSelectedFontColor, Value); }
void TViewOptions::SetUnderLineColor(TColor Value) { ChangeColor(FUnderLineColor, Value); }
void TViewOptions::SetMailAddressFontColor(TColor Value) { ChangeColor(FMailAddressFontColor, Value); }
void TViewOptions::SetUrlFontColor(TColor Value) { ChangeColor(FUrlFontColor, Value); }
void TViewOptions::SetQuotedLineFontColor(TColor Value) { ChangeColor(FQuotedLineFontColor, Value); }

// This colour is drawn into the mark images, so they are redrawn before the repaint.
void TViewOptions::SetSelectedBackgroundColor(TColor Value) {
  if (Change(FSelectedBackgroundColor, Value)) FQdTextView.MarkColorChanged();
}

void TViewOptions::SetSpecialCharColor(TColor Value) {
  if (Change(FSpecialCharColor, Value)) FQdTextView.MarkColorChanged();
}

int TViewOptions::ColumnCount() const { return FQdTextView.FModel.ColumnCount(); }
const String& TViewOptions::HangingChars() const { return FQdTextView.FModel.HangingChars(); }
const String& TViewOptions::RunDownChars() const { return FQdTextView.FModel.RunDownChars(); }
const String& TViewOptions::QuoteChars() const { return FQdTextView.FModel.QuoteChars(); }

// The model's setter reports a change; a new column count rewraps the lines, so selection, scroll
// position and caret are reset through LayoutChanged.
void TViewOptions::SetColumnCount(int Value) {
  if (FQdTextView.FModel.SetColumnCount(Value)) FQdTextView.LayoutChanged();
}

void TViewOptions::SetHangingChars(const String& Value) {
  if (FQdTextView.FModel.SetHangingChars(Value)) FQdTextView.LayoutChanged();
}

void TViewOptions::SetRunDownChars(const String& Value) {
  if (FQdTextView.FModel.SetRunDownChars(Value)) FQdTextView.LayoutChanged();
}

// Quote characters only change colouring, not line breaks, so a repaint is enough.
void TViewOptions::SetQuoteChars(const String& Value) {
  if (FQdTextView.FModel.SetQuoteChars(Value)) FQdTextView.Invalidate();
}

// The value is clamped before the comparison: setting 0 stores 1, and a later 0 changes nothing.
void TViewOptions::SetLineHeight(int Value) {
  if (Change(FLineHeight, ClampInt(Value, 1, kMaxLineHeight))) FQdTextView.LineHeightChanged();
}

// No repaint: the step only matters on the next held arrow key that scrolls (see MoveCaretUp).
// Values are kept in 1..6.
void TViewOptions::SetScrollStep(int Value) { FScrollStep = static_cast<uint8_t>(ClampInt(Value, 1, 6)); }

void TViewOptions::SetShowUnderLine(bool Value) { ChangeShowFlag(FShowUnderLine, Value); }
void TViewOptions::SetShowLineBreakChar(bool Value) { ChangeShowFlag(FShowLineBreakChar, Value); }
void TViewOptions::SetShowTabChar(bool Value) { ChangeShowFlag(FShowTabChar, Value); }
void TViewOptions::SetShowHalfSpaceChar(bool Value) { ChangeShowFlag(FShowHalfSpaceChar, Value); }
void TViewOptions::SetShowFullSpaceChar(bool Value) { ChangeShowFlag(FShowFullSpaceChar, Value); }

void TViewOptions::SetShowHorzScrollBar(bool Value) {
  if (Change(FShowHorzScrollBar, Value)) FQdTextView.UpdateScrollBars();
}

void TViewOptions::SetShowVertScrollBar(bool Value) {
  if (Change(FShowVertScrollBar, Value)) FQdTextView.UpdateScrollBars();
}

// Line numbers take room from the text, so the bars and scroll range are recomputed.
void TViewOptions::SetShowLineNumber(bool Value) {
  if (Change(FShowLineNumber, Value)) FQdTextView.LineNumberShowingChanged();
}

}  // namespace QdTextView

// ---------------------------------------------------------------------------
// Creation, loading and update brackets

TQdTextView::TQdTextView(TComponent* AOwner)
    : TCustomControl(AOwner), FViewOptions(std::make_unique<QdTextView::TViewOptions>(*this)) {
  // Opaque: Paint covers the whole client area, so no background erase is needed.
  SetControlStyle(csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks);
  SetParentColor(false);
  SetTabStop(true);
  UINT lines = 3;
  // WHEEL_PAGESCROLL comes out negative: a page per notch.
  if (SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) FScrollLines = static_cast<int>(lines);
  // The font cell is measured first: the caret and mark images are sized from it.
  MeasureFont();
  SizeCaretImages();
  DrawMarkImages();
  SetBounds(Left(), Top(), 400, 200);
}

TQdTextView::~TQdTextView() {
  // The window goes while the caret and the fields its messages touch are still there.
  DestroyHandle();
}

void TQdTextView::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The extended style is read only when the window is created, which is why SetBorderStyle
  // recreates the window.
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TQdTextView::CreateWnd() {
  TCustomControl::CreateWnd();
  // The view takes no typed text: the input method stays off while it has the focus.
  ImmAssociateContext(Handle(), nullptr);
  // UpdateScrollBar does nothing without a handle, so the bars are brought up to date here once
  // the window exists.
  UpdateScrollBars();
}

void TQdTextView::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TQdTextView::SetCharacterSet(TQdCharacterSet Value) {
  if (Value == FModel.CharacterSet()) return;
  FModel.SetCharacterSet(Value);
  Invalidate();
}

// The update bracket holds repaints until both the clear and the load are done.
void TQdTextView::LoadFromStream(TStream& AStream) {
  Clear();
  TUpdateScope update(*this);
  try {
    FModel.LoadFromStream(AStream);
  } catch (...) {
    // Even a failed load relays out, so the view matches the model's state before the exception
    // passes on.
    LayoutChanged();
    throw;
  }
  LayoutChanged();
}

void TQdTextView::Clear() {
  TUpdateScope update(*this);
  FModel.Clear();
  LayoutChanged();
}

// The brackets nest by count; while any is open CanScrollPixels is false, so scrolls only
// invalidate.
void TQdTextView::BeginUpdate() { FRedrawLock.Begin(*this); }

void TQdTextView::EndUpdate() { FRedrawLock.End(*this); }

// ---------------------------------------------------------------------------
// Layout, measures and scroll bars

TQdTextViewGeometry TQdTextView::Geometry() const {
  // A value snapshot: after FLeftColumn or FTopLine change, a geometry taken before is stale.
  const TRect client = ClientRect();
  TQdTextViewMetrics metrics;
  metrics.ClientWidth = client.Width();
  metrics.ClientHeight = client.Height();
  metrics.CellWidth = FFontSize.cx;
  metrics.LineHeight = LineHeight();
  metrics.ShowLineNumber = FViewOptions->ShowLineNumber();
  metrics.LineNumberDigits = Layout().LineNumberDigits();
  metrics.ColumnCount = FModel.ColumnCount();
  metrics.LineCount = Layout().LineCount();
  metrics.LeftColumn = FLeftColumn;
  metrics.TopLine = FTopLine;
  return TQdTextViewGeometry(metrics);
}

int TQdTextView::ColumnOf(const TQdCoord& ACharCoord) const {
  // Layout positions are 0-based, the view's X is 1-based.
  return Layout().GetColumnIndexOfChar(ACharCoord.X - 1, ACharCoord.Y);
}

TQdCoord TQdTextView::CharCoord() const {
  // The past-the-end marker X = -1 is reported as the line's last position.
  if (FCharCoord.X != -1) return FCharCoord;
  return MakeCoord(Layout().PositionCount(FCharCoord.Y), FCharCoord.Y);
}

int TQdTextView::CaretColumn() const {
  // FColumnLineCoord is kept only while the view has the focus.
  return FCharCoord.X >= 1 ? ColumnOf(FCharCoord) : FColumnLineCoord.X;
}

// Runs after every change of the text or wrapping: all coordinates held by the view refer to the
// old lines.
void TQdTextView::LayoutChanged() {
  // Positions kept from before name nothing in the new lines.
  ClearSelection();
  FPredCoord = MakeCoord(-1, -1);
  for (TQdCoordList* list : {&FLineBreakCoordList, &FTabCoordList, &FHalfSpaceCoordList, &FFullSpaceCoordList,
                             &FMailAddressCoordList, &FUrlCoordList, &FQuotedLineCoordList})
    list->Clear();
  // The scroll position is reset before the bars are updated so the bars reflect the new line
  // count at the top.
  FIndexArray.clear();
  FLeftColumn = 0;
  FTopLine = 0;
  FCharCoord = FirstCoord();
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
}

void TQdTextView::MarkColorChanged() {
  DrawMarkImages();
  Invalidate();
}

// The line height sets both the vertical centring of the font cell and the mark images' height.
void TQdTextView::LineHeightChanged() {
  MeasureFont();
  DrawMarkImages();
  UpdateScrollBars();
  FitScrollToClient();
  Invalidate();
}

void TQdTextView::LineNumberShowingChanged() {
  UpdateScrollBars();
  FitScrollToClient();
  Invalidate();
}

void TQdTextView::MeasureFont() {
  FFontSize = MeasureFontCell(Font());
  FLineTopMargin = CenterOffset(LineHeight(), FFontSize.cy);
}

void TQdTextView::DrawMarkImages() {
  FMarkImages.Draw(FFontSize.cx, LineHeight(), Color(), FViewOptions->SelectedBackgroundColor(),
                   FViewOptions->SpecialCharColor());
}

// Both carets are 4 pixels high; the wide one is twice the cell width but no wider than the cell
// height, e.g. cell 8 by 14 gives 14.
void TQdTextView::SizeCaretImages() {
  // White: the caret inverts what lies under it.
  auto make = [](TBitmap& bitmap, int width) {
    bitmap.SetSize(width, 4);
    bitmap.Canvas().Brush().SetStyle(bsSolid);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(0, 0, width, 4));
  };
  make(FHalfCaretBmp, FFontSize.cx);
  make(FFullCaretBmp, std::min(2 * FFontSize.cx, FFontSize.cy));
}

void TQdTextView::FontChanged() {
  TCustomControl::FontChanged();
  MeasureFont();
  SizeCaretImages();
  DrawMarkImages();
  UpdateScrollBars();
  FitScrollToClient();
  Invalidate();
}

// Every bar uses positions 0..127. With 1000 lines and 50 visible, page = round(50 * 127 / 950) =
// 7 and nMax = 133, so the thumb still ranges over 0..127; a top line of 475 of at most 950 gives
// 63.5, which rounds to 64.
void TQdTextView::UpdateScrollBar(int ABar) {
  if (!HandleAllocated()) return;
  const HWND window = Handle();
  const TQdTextViewGeometry geometry = Geometry();
  const bool horizontal = ABar == SB_HORZ;
  const int total = horizontal ? FModel.ColumnCount() : Layout().LineCount();
  const int visible =
      horizontal ? geometry.LayoutInfo().VisibleColumnCount : geometry.LayoutInfo().VisibleLineCount;
  const bool allowed = horizontal ? FViewOptions->ShowHorzScrollBar() : FViewOptions->ShowVertScrollBar();
  // A bar is hidden when switched off, when everything fits, or when no file is loaded.
  if (!allowed || total <= visible || FModel.FileSize() <= 0) {
    ShowScrollBar(window, ABar, FALSE);
    return;
  }
  const int maximum = horizontal ? geometry.GetMaxLeftColumn() : geometry.GetMaxTopLine();
  const int value = horizontal ? FLeftColumn : FTopLine;
  const int page = std::max(1, Round(double(visible) * kScrollScale / double(total - visible)));
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // SIF_DISABLENOSCROLL leaves a bar that cannot scroll shown but disabled instead of hiding it.
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = page + kScrollScale - 1;
  info.nPage = static_cast<UINT>(page);
  info.nPos = ClampInt(Round(double(value) / std::max(maximum, 1) * kScrollScale), 0, kScrollScale);
  ShowScrollBar(window, ABar, TRUE);
  SetScrollInfo(window, ABar, &info, TRUE);
}

// ShowScrollBar resizes the client area, which calls Resize and so this method again:
// FUpdatingScrollBars stops that recursion.
void TQdTextView::UpdateScrollBars() {
  if (!HandleAllocated() || FUpdatingScrollBars) return;
  const TRect before = ClientRect();
  FUpdatingScrollBars = true;
  // Showing or hiding one bar changes the room, and so the need, of the other.
  for (int pass = 0; pass < 3; ++pass) {
    const TRect start = ClientRect();
    UpdateScrollBar(SB_HORZ);
    UpdateScrollBar(SB_VERT);
    if (ClientRect() == start) break;
  }
  FUpdatingScrollBars = false;
  if (ClientRect() != before) FitScrollToClient();
}

void TQdTextView::Resize() {
  TCustomControl::Resize();
  // While the bars are being shown or hidden, their update fits the view afterwards.
  if (FUpdatingScrollBars) return;
  UpdateScrollBars();
  FitScrollToClient();
}

// The caret is saved and restored because both scroll calls move it to keep its screen position;
// UpdateCaret then clamps it to the new room.
void TQdTextView::FitScrollToClient() {
  const TQdCoord caret = FCharCoord;
  TQdTextViewGeometry geometry = Geometry();
  if (!geometry.IsHorzScrollable())
    ScrollColumnsBy(-FLeftColumn);
  else if (geometry.GetMaxLeftColumn() < FLeftColumn)
    ScrollColumnsBy(geometry.GetMaxLeftColumn() - FLeftColumn);
  // Taken again because the horizontal scroll changed FLeftColumn.
  geometry = Geometry();
  if (!geometry.IsVertScrollable())
    ScrollLinesBy(-FTopLine);
  else if (geometry.GetMaxTopLine() < FTopLine)
    ScrollLinesBy(geometry.GetMaxTopLine() - FTopLine);
  FCharCoord = caret;
  UpdateCaret();
}

// ---------------------------------------------------------------------------
// Painting

void TQdTextView::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Font().Assign(Font());
  const TQdTextViewGeometry geometry = Geometry();
  // The caret line is underlined only while nothing is being selected; -1 means no underline.
  const int underLine = FViewOptions->ShowUnderLine() && !FSelMode ? FCharCoord.Y : -1;
  const TQdTextPaintInput input{FModel,         geometry,           *FViewOptions,       FMarkImages, Color(),
                                FLineTopMargin, FSelectedCoordList, underLine};
  const TQdTextFoundLists lists{FLineBreakCoordList, FTabCoordList, FHalfSpaceCoordList, FFullSpaceCoordList,
                                FMailAddressCoordList, FUrlCoordList, FQuotedLineCoordList};
  PaintQdTextView(canvas, input, lists);
}

// The arguments may come in either order; they are clipped to the lines now on screen, and the
// rectangle spans the full width, line numbers included.
void TQdTextView::InvalidateLines(int AFirst, int ALast) {
  if (!HandleAllocated()) return;
  const TQdTextViewGeometry geometry = Geometry();
  const int first = std::max(std::min(AFirst, ALast), FTopLine);
  const int last = std::min(std::max(AFirst, ALast), geometry.PaintEndLine() - 1);
  if (first > last) return;
  const RECT rect{0, geometry.LineTop(first), geometry.Metrics().ClientWidth, geometry.LineTop(last) + LineHeight()};
  // No erase: the control paints opaquely.
  InvalidateRect(Handle(), &rect, FALSE);
}

bool TQdTextView::CanScrollPixels() {
  // Inside an update bracket the end repaints everything; a hidden window paints whole.
  return FRedrawLock.Count() == 0 && HandleAllocated() && IsWindowVisible(Handle());
}

void TQdTextView::PaintPending() {
  // Run before the scroll position changes: what waits to be painted is painted for the
  // position its pixels show, and then moves with them.
  if (CanScrollPixels()) UpdateWindow(Handle());
}

void TQdTextView::ScrollPixels(int ADx, int ADy, const TRect& AArea) {
  if ((ADx == 0 && ADy == 0) || !CanScrollPixels()) return;
  const HWND window = Handle();
  // The caret is hidden while pixels move so its inverted image does not travel with them.
  HideCaret(window);
  const RECT area = ToRECT(AArea);
  // SW_INVALIDATE marks the strip the scroll uncovers for repainting.
  ScrollWindowEx(window, ADx, ADy, &area, &area, nullptr, nullptr, SW_INVALIDATE);
  ShowCaret(window);
}

// ---------------------------------------------------------------------------
// Caret

void TQdTextView::UpdateCaret() {
  // Without the focus there is no caret: nothing moves and nothing is reported.
  if (!Focused()) return;
  const TQdTextLayout& layout = Layout();
  // Clamping here keeps the caret valid after the line count shrinks.
  FCharCoord.Y = ClampInt(FCharCoord.Y, 0, layout.LineCount() - 1);
  int column;
  if (FCharCoord.X == -1) {
    // The line is shorter than the remembered column: the caret stays drawn there.
    FCharCoord.X = layout.PositionCount(FCharCoord.Y);
    FCurrentCharWidth = 1;
    column = FIndexArray.empty() ? ColumnOf(FCharCoord) : FIndexArray.front();
  } else {
    FCharCoord.X = ClampInt(FCharCoord.X, 1, layout.PositionCount(FCharCoord.Y));
    FCurrentCharWidth = static_cast<uint8_t>(layout.CharWidth(FCharCoord));
    column = ColumnOf(FCharCoord);
  }
  FColumnLineCoord = MakeCoord(column, FCharCoord.Y);
  // Reports a caret move even when the position did not change.
  CreateSystemCaret();
  DoCaretMoved();
}

// The caret is recreated on every update because its shape follows the width of the character
// under it; a tab always takes the narrow caret.
void TQdTextView::CreateSystemCaret() {
  const HWND window = Handle();
  const StringView text = Layout().LineStr(FCharCoord.Y);
  const size_t index = static_cast<size_t>(FCharCoord.X) - 1;
  const bool onTab = index < text.size() && text[index] == u'\t';
  const TBitmap& shape = FCurrentCharWidth == 2 && !onTab ? FFullCaretBmp : FHalfCaretBmp;
  DestroyCaret();
  CreateCaret(window, shape.Handle(), 0, 0);
  const TQdTextViewGeometry geometry = Geometry();
  const int x = geometry.ColumnLeft(FColumnLineCoord.X);
  const int y = geometry.LineTop(FCharCoord.Y) + LineHeight() - 5;  // the four rows above the underline
  const TRect& contents = geometry.ContentsRect();
  // Outside the text area the caret exists but is never shown, so it does not draw over line
  // numbers or past the client edge.
  if (x >= contents.Left && x < std::min(geometry.Metrics().ClientWidth, contents.Right) && y >= contents.Top &&
      y < contents.Bottom) {
    SetCaretPos(x, y);
    ShowCaret(window);
  }
}

void TQdTextView::DoCaretMoved() {
  if (OnCaretMoved) OnCaretMoved(this);
}

// If the remembered column lies past the end of the caret line, the caret goes back to the
// past-the-end state so UpdateCaret draws it at that column.
void TQdTextView::FocusReceived() {
  if (!FIndexArray.empty() && Layout().ColumnLineToCharCoord(FIndexArray.front(), FCharCoord.Y).X == -1)
    FCharCoord.X = -1;
  UpdateCaret();
}

// ---------------------------------------------------------------------------
// Scrolling and caret moves

void TQdTextView::ScrollColumnsBy(int ADistance) {
  if (ADistance == 0) return;
  PaintPending();
  const TQdTextViewGeometry geometry = Geometry();
  const int newLeft = AddClamped(FLeftColumn, ADistance, 0, geometry.GetMaxLeftColumn());
  const int shift = FLeftColumn - newLeft;
  FLeftColumn = newLeft;
  const TQdTextViewMetrics& metrics = geometry.Metrics();
  if (std::abs(shift) <= geometry.LayoutInfo().VisibleColumnCount + 1)
    ScrollPixels(shift * metrics.CellWidth, 0,
                 Rect(geometry.FixedRect().Right, 0, metrics.ClientWidth, metrics.ClientHeight));
  else
    Invalidate();
  UpdateScrollBar(SB_HORZ);
  // The caret keeps its screen column: scrolling 3 columns right (shift -3) moves it from column
  // 10 to column 13.
  MoveCaretToColumn(FCharCoord.Y, FColumnLineCoord.X - shift);
}

// Same scheme as ScrollColumnsBy, over the whole client height.
void TQdTextView::ScrollLinesBy(int ADistance) {
  if (ADistance == 0) return;
  PaintPending();
  const TQdTextViewGeometry geometry = Geometry();
  const int caretLine = FCharCoord.Y;
  const int newTop = AddClamped(FTopLine, ADistance, 0, geometry.GetMaxTopLine());
  const int shift = FTopLine - newTop;
  FTopLine = newTop;
  const TQdTextViewMetrics& metrics = geometry.Metrics();
  if (std::abs(shift) <= geometry.LayoutInfo().VisibleLineCount + 1)
    ScrollPixels(0, shift * LineHeight(), Rect(0, 0, metrics.ClientWidth, metrics.ClientHeight));
  else
    Invalidate();
  UpdateScrollBar(SB_VERT);
  InvalidateLines(caretLine, caretLine);  // its underline moved with the pixels
  // The caret keeps its screen row, clamped to the text's first and last lines.
  MoveCaretToLine(ClampInt(caretLine - shift, FirstCoord().Y, LastCoord().Y));
}

// Places the caret at a column of a line, but only where its cell is on screen; otherwise it goes
// to a visible character nearby or stays where it is.
void TQdTextView::MoveCaretToColumn(int ALine, int AColumn) {
  const TQdTextDataList line = LineData(Layout(), ALine);
  const int lastColumn = line.GetTotalCharWidth(0) - 1;
  int column = ClampInt(AColumn, 0, lastColumn);
  // While the horizontal thumb is dragged, the caret keeps the screen offset saved at the start of
  // the drag.
  if (FHScrollBarTracked && !FOffsetArray.empty()) column = ClampInt(FOffsetArray.front() + FLeftColumn, 0, lastColumn);
  TQdCoord target = MakeCoord(CharAtColumn(line, column), ALine);

  const TQdTextViewGeometry geometry = Geometry();
  const TRect& contents = geometry.ContentsRect();
  const int x = geometry.ColumnLeft(line.GetColumnIndexOfChar(target.X - 1, 0));
  // Checked against the caret's own top, four pixels above the line's bottom edge.
  const int y = geometry.LineTop(ALine) + LineHeight() - 4;
  if (x < contents.Left || x >= std::min(geometry.Metrics().ClientWidth, contents.Right) || y < contents.Top ||
      y >= contents.Bottom) {
    // Out of sight: a visible character near it instead, if one starts in the visible columns.
    const TQdLayoutInfo& info = geometry.LayoutInfo();
    // The line nearest to ALine among those on screen.
    target.Y = ClampInt(ALine, FTopLine, FTopLine + info.VisibleLineCount - 1);
    const TQdTextDataList visibleLine = LineData(Layout(), target.Y);
    target.X = CharAtColumn(visibleLine, column);
    const int first = FLeftColumn;
    const int last = FLeftColumn + info.VisibleColumnCount - 1;
    const int at = visibleLine.GetColumnIndexOfChar(target.X - 1, 0);
    auto startsAt = [&](int c) {
      bool isLeadPos = false;
      const int x2 = visibleLine.GetCharIndexOfColumn(c, 0, isLeadPos);
      // Only a column where a character begins counts; 0 means none.
      return x2 > 0 && isLeadPos ? x2 : 0;
    };
    int found = target.X;
    if (at < first || at > last) {
      found = 0;
      // From the visible edge nearest the target inward: rightward from the left edge when the
      // target lies left of the view, leftward from the right edge otherwise, stopping at the
      // first start found.
      for (int c = at < first ? first : last; c >= first && c <= last && !found; c += at < first ? 1 : -1)
        found = startsAt(c);
    }
    if (!found) {
      // No character starts in the visible columns: the caret keeps its position, re-clamped.
      UpdateCaret();
      return;
    }
    target.X = found;
  }
  FCharCoord = target;
  UpdateCaret();
}

// The first of a run of vertical moves records the caret's column, and every later move aims at
// that column: from column 40, a 10-column line leaves the caret past its end, and the next long
// line puts it back at column 40.
void TQdTextView::MoveCaretToLine(int ALine) {
  InvalidateLines(FCharCoord.Y, FCharCoord.Y);
  if (FIndexArray.empty()) FIndexArray.push_back(CaretColumn());
  const int line = ClampInt(ALine, 0, Layout().LineCount() - 1);
  FCharCoord = MakeCoord(Layout().ColumnLineToCharCoord(FIndexArray.front(), line).X, line);
  UpdateCaret();
  InvalidateLines(line, line);
}

// A page keeps one line of overlap and is never less than one line.
int TQdTextView::PageLines() const { return std::max(Geometry().LayoutInfo().VisibleLineCount - 1, 1); }

// A negative setting (page scrolling from the system) means a page per notch.
int TQdTextView::WheelLines() const { return FScrollLines < 0 ? PageLines() : FScrollLines; }

// The flag is false while the key repeats without release, so a held key scrolls 1 + ScrollStep
// lines at the top row while a fresh press scrolls one.
void TQdTextView::MoveCaretUp() {
  const int extra = FFlagVkUp ? 0 : FViewOptions->ScrollStep();
  if (FCharCoord.Y != FTopLine)
    MoveCaretToLine(FCharCoord.Y - 1);
  else
    ScrollLinesBy(-(1 + extra));
}

// The same at the bottom row of the view.
void TQdTextView::MoveCaretDown() {
  const int extra = FFlagVkDown ? 0 : FViewOptions->ScrollStep();
  if (FCharCoord.Y != FTopLine + Geometry().LayoutInfo().VisibleLineCount - 1)
    MoveCaretToLine(FCharCoord.Y + 1);
  else
    ScrollLinesBy(1 + extra);
}

// The width is that of the character left of the caret (or the caret's own at the line start).
// Three cases: it would start left of the view, so scroll; the caret is at the start of a line, so
// it wraps to the end of the previous one; otherwise it moves within the line.
void TQdTextView::MoveCaretLeft() {
  FIndexArray.clear();
  const TQdCoord p = FCharCoord;
  const int column = FColumnLineCoord.X;
  const int width = Layout().CharWidth(p.X >= 2 ? MakeCoord(p.X - 1, p.Y) : p);
  if (p.X >= 2 && FLeftColumn > 0 && column - width < FLeftColumn) {
    ScrollColumnsBy(-width);
  } else if (p.X == 1 && column == 0) {
    MoveCaretUp();
    HorzScroll(SB_RIGHT, 0);
  } else {
    MoveCaretToColumn(p.Y, column - width);
  }
}

// Scrolls when the next character would pass the last visible column and the text is wider than
// the view; at the line's last position it wraps to the start of the next line.
void TQdTextView::MoveCaretRight() {
  FIndexArray.clear();
  const TQdCoord p = FCharCoord;
  const int column = FColumnLineCoord.X;
  const int width = FCurrentCharWidth;
  if (p.X < Layout().PositionCount(p.Y)) {
    const int visible = Geometry().LayoutInfo().VisibleColumnCount;
    if (visible < FModel.ColumnCount() && column + width > FLeftColumn + visible - 1)
      ScrollColumnsBy(width);
    else
      MoveCaretToColumn(p.Y, column + width);
  } else {
    MoveCaretDown();
    HorzScroll(SB_LEFT, 0);
  }
}

// At the top of the text the caret goes to the first line instead.
void TQdTextView::MoveCaretPageUp() {
  if (FTopLine > 0)
    ScrollLinesBy(-PageLines());
  else if (FCharCoord.Y > FirstCoord().Y)
    MoveCaretToLine(FirstCoord().Y);
}

void TQdTextView::MoveCaretPageDown() {
  if (FTopLine < Geometry().GetMaxTopLine())
    ScrollLinesBy(PageLines());
  else if (FCharCoord.Y < LastCoord().Y)
    MoveCaretToLine(LastCoord().Y);
}

// Every horizontal scroll forgets the column a run of vertical moves began at.
void TQdTextView::HorzScroll(int ACode, int APosition) {
  FIndexArray.clear();
  const TQdTextViewGeometry geometry = Geometry();
  const int visible = geometry.LayoutInfo().VisibleColumnCount;
  switch (ACode) {
    case SB_LINELEFT:
      if (FLeftColumn > 0)
        ScrollColumnsBy(-Layout().CharWidth(FCharCoord.X >= 2 ? MakeCoord(FCharCoord.X - 1, FCharCoord.Y) : FCharCoord));
      break;
    case SB_LINERIGHT:
      if (geometry.GetMaxLeftColumn() > FLeftColumn) ScrollColumnsBy(FCurrentCharWidth);
      break;
    case SB_PAGELEFT: ScrollColumnsBy(-std::max(visible - 1, 1)); break;
    case SB_PAGERIGHT: ScrollColumnsBy(std::max(visible - 1, 1)); break;
    case SB_THUMBTRACK:
      if (!FHScrollBarTracked) {
        // The caret keeps the screen column it had when the drag began.
        FHScrollBarTracked = true;
        FOffsetArray.assign(1, ClampInt(FColumnLineCoord.X - FLeftColumn, 0, visible - 1));
      }
      // The thumb position 0..127 maps onto 0..GetMaxLeftColumn: with 200 columns to scroll,
      // position 64 gives round(100.78) = 101.
      ScrollColumnsBy(Round(double(APosition) / kScrollScale * geometry.GetMaxLeftColumn()) - FLeftColumn);
      break;
    case SB_THUMBPOSITION:
      // The drag has ended: caret placement goes back to following the caret's own column.
      FHScrollBarTracked = false;
      FOffsetArray.clear();
      break;
    // Home and End: scroll as needed, then put the caret at the line's first or last position; the
    // bracket makes it one repaint.
    case SB_LEFT: {
      TUpdateScope update(*this);
      if (FLeftColumn > 0) ScrollColumnsBy(-FLeftColumn);
      FCharCoord.X = 1;
      UpdateCaret();
      break;
    }
    case SB_RIGHT: {
      TUpdateScope update(*this);
      const int lastColumn = Layout().GetTotalCharWidth(FCharCoord.Y) - 1;
      // When the line's last column is out of view, the view scrolls so it sits at the right edge:
      // left column = lastColumn - visible + 1.
      if (lastColumn > FLeftColumn + visible - 1) ScrollColumnsBy(lastColumn - visible + 1 - FLeftColumn);
      FCharCoord.X = Layout().PositionCount(FCharCoord.Y);
      UpdateCaret();
      break;
    }
  }
}

void TQdTextView::VertScroll(int ACode, int APosition) {
  const TQdTextViewGeometry geometry = Geometry();
  switch (ACode) {
    case SB_LINEUP:
      if (FTopLine >= 1) ScrollLinesBy(-1);
      break;
    case SB_LINEDOWN:
      if (geometry.GetMaxTopLine() > FTopLine) ScrollLinesBy(1);
      break;
    case SB_PAGEUP: ScrollLinesBy(-PageLines()); break;
    case SB_PAGEDOWN: ScrollLinesBy(PageLines()); break;
    case SB_THUMBTRACK:
      ScrollLinesBy(Round(double(APosition) / kScrollScale * geometry.GetMaxTopLine()) - FTopLine);
      break;
    // The scroll leaves the caret at its screen row, so it is then moved to the first line
    // explicitly.
    case SB_TOP: {
      TUpdateScope update(*this);
      const int caretLine = FCharCoord.Y;
      ScrollLinesBy(-FTopLine);
      if (caretLine > FirstCoord().Y) MoveCaretToLine(FirstCoord().Y);
      break;
    }
    case SB_BOTTOM: {
      TUpdateScope update(*this);
      const int caretLine = FCharCoord.Y;
      ScrollLinesBy(geometry.GetMaxTopLine() - FTopLine);
      if (caretLine < LastCoord().Y) MoveCaretToLine(LastCoord().Y);
      break;
    }
  }
}

// Unlike a plain scroll, the caret stays on its character, not on its screen column.
void TQdTextView::SetLeftColumn(int Value) {
  const TQdTextViewGeometry geometry = Geometry();
  if (!geometry.IsHorzScrollable()) return;
  const TQdCoord caret = FCharCoord;
  ScrollColumnsBy(geometry.ClampLeftColumn(Value) - FLeftColumn);
  FCharCoord = caret;
  UpdateCaret();
  Invalidate();
}

void TQdTextView::SetTopLine(int Value) {
  const TQdTextViewGeometry geometry = Geometry();
  if (!geometry.IsVertScrollable()) return;
  const TQdCoord caret = FCharCoord;
  ScrollLinesBy(geometry.ClampTopLine(Value) - FTopLine);
  FCharCoord = caret;
  UpdateCaret();
  Invalidate();
}

// ---------------------------------------------------------------------------
// Selection

void TQdTextView::BeginSelection(const TQdCoord& ACharCoord) {
  // The anchor is set only by the first call of a selection; later calls keep it.
  if (FSelMode) return;
  // No line under the caret while selecting.
  InvalidateLines(FCharCoord.Y, FCharCoord.Y);
  FSelStartCoord = ACharCoord;
  FSelMode = true;
}

void TQdTextView::ClearSelection() {
  if (!FSelMode) return;
  FSelMode = false;
  FSelStartCoord = MakeCoord(-1, -1);
  FPredCoord = MakeCoord(-1, -1);
  FSelectedCoordList.Clear();
  Invalidate();
}

// Only lines between the old and new first items and between the old and new last items are
// repainted; the middle of the selection keeps its look. ARange is moved from.
void TQdTextView::SetSelection(TQdCoordList& ARange) {
  // The characters that change lie between the old and new first characters and between
  // the old and new last ones.
  const TQdCoordList& old = FSelectedCoordList;
  auto lines = [this](const TQdCoordList& a, int ia, const TQdCoordList& b, int ib) {
    InvalidateLines(a.Items(ia)->Coord.Y, b.Items(ib)->Coord.Y);
  };
  if (old.Count() > 0 && ARange.Count() > 0) {
    lines(old, 0, ARange, 0);
    lines(old, old.Count() - 1, ARange, ARange.Count() - 1);
  } else if (old.Count() > 0) {
    lines(old, 0, old, old.Count() - 1);
  } else if (ARange.Count() > 0) {
    lines(ARange, 0, ARange, ARange.Count() - 1);
  }
  FSelectedCoordList = std::move(ARange);
}

void TQdTextView::UpdateSelection(const TQdCoord& ANewCoord) {
  TQdCoordList range;
  FModel.MakeSelectionRange(range, FSelStartCoord, ANewCoord);
  SetSelection(range);
}

// The anchor is the caret position before the first shifted move; the range is rebuilt after each
// move.
template <class TMove>
void TQdTextView::SelectionStep(TMove AMove) {
  BeginSelection(FCharCoord);
  AMove();
  UpdateSelection(FCharCoord);
}

// Nothing is selected when the model cannot build the range.
void TQdTextView::SelectCharRange(const TQdCoord& AFrom, const TQdCoord& ATo) {
  ClearSelection();
  TQdCoordList range;
  if (!FModel.MakeCharRangeSelection(range, AFrom, ATo)) return;
  BeginSelection(AFrom);
  SetSelection(range);
}

// ---------------------------------------------------------------------------
// Keys

void TQdTextView::KeyDown(WORD& Key, TShiftState Shift) {
  // Alt combinations pass straight to the base class. Ctrl counts only without Shift, so
  // Ctrl+Shift acts as Shift; unmodified keys drop any selection first.
  if (!(Shift & ssAlt)) {
    const bool shift = Shift & ssShift;
    const bool ctrl = !shift && (Shift & ssCtrl);
    if (!shift && !ctrl) ClearSelection();
    if (IsNavigationKey(Key)) {
      TUpdateScope update(*this);
      const TQdCoord p = FCharCoord;
      const TQdCoord first = FirstCoord();
      const TQdCoord last = LastCoord();
      if (shift) {
        switch (Key) {
          case vkLeft:
            if (IsBefore(first, p)) SelectionStep([this] { MoveCaretLeft(); });
            break;
          case vkUp:
            if (p.Y > first.Y) SelectionStep([this] { MoveCaretUp(); });
            break;
          case vkRight:
            if (p.Y <= last.Y) SelectionStep([this] { MoveCaretRight(); });
            break;
          case vkDown:
            if (p.Y <= last.Y) SelectionStep([this] { MoveCaretDown(); });
            break;
          case vkPrior: SelectionStep([this] { MoveCaretPageUp(); }); break;
          case vkNext: SelectionStep([this] { MoveCaretPageDown(); }); break;
          case vkHome: SelectionStep([this] { HorzScroll(SB_LEFT, 0); }); break;
          case vkEnd: SelectionStep([this] { HorzScroll(SB_RIGHT, 0); }); break;
        }
      } else if (ctrl) {
        // Ctrl+Home and Ctrl+End go to the text's very start and end; other Ctrl navigation keys
        // do nothing.
        if (Key == vkHome || Key == vkEnd) {
          ClearSelection();
          VertScroll(Key == vkHome ? SB_TOP : SB_BOTTOM, 0);
          HorzScroll(Key == vkHome ? SB_LEFT : SB_RIGHT, 0);
        }
      } else {
        switch (Key) {
          case vkPrior: MoveCaretPageUp(); break;
          case vkNext: MoveCaretPageDown(); break;
          case vkHome: HorzScroll(SB_LEFT, 0); break;
          case vkEnd: HorzScroll(SB_RIGHT, 0); break;
          default: ArrowKeyDown(Key); break;
        }
      }
    }
  }
  // Runs for every key; Key is 0 here when an arrow wrapped around.
  TCustomControl::KeyDown(Key, Shift);
}

// An arrow without modifiers. At either end of the text a fresh press wraps around to
// the other end; a held key that repeats stops there until it is released.
void TQdTextView::ArrowKeyDown(WORD& Key) {
  const TQdCoord p = FCharCoord;
  const TQdCoord first = FirstCoord();
  const TQdCoord last = LastCoord();
  switch (Key) {
    case vkLeft:
      if (IsBefore(first, p)) {
        MoveCaretLeft();
      } else if (FFlagVkLeft) {
        // The key is consumed so the base class does not act on the wrap.
        Key = 0;
        VertScroll(SB_BOTTOM, 0);
        HorzScroll(SB_RIGHT, 0);
      }
      FFlagVkLeft = false;
      break;
    case vkUp:
      if (p.Y > first.Y) {
        MoveCaretUp();
      } else if (FFlagVkUp) {
        Key = 0;
        VertScroll(SB_BOTTOM, 0);
      }
      FFlagVkUp = false;
      break;
    case vkRight:
      if (IsBefore(p, last)) {
        MoveCaretRight();
      } else if (FFlagVkRight) {
        Key = 0;
        VertScroll(SB_TOP, 0);
        HorzScroll(SB_LEFT, 0);
      }
      FFlagVkRight = false;
      break;
    case vkDown:
      if (p.Y < last.Y) {
        MoveCaretDown();
      } else if (FFlagVkDown) {
        Key = 0;
        VertScroll(SB_TOP, 0);
      }
      FFlagVkDown = false;
      break;
  }
}

// Only a release without modifiers arms a flag, so the next press of that arrow can wrap or scroll
// by one.
void TQdTextView::KeyUp(WORD& Key, TShiftState Shift) {
  if (!(Shift & (ssShift | ssCtrl | ssAlt))) {
    switch (Key) {
      case vkLeft: FFlagVkLeft = true; break;
      case vkUp: FFlagVkUp = true; break;
      case vkRight: FFlagVkRight = true; break;
      case vkDown: FFlagVkDown = true; break;
    }
  }
  TCustomControl::KeyUp(Key, Shift);
}

// ---------------------------------------------------------------------------
// Mouse and wheel

TQdCoord TQdTextView::CharCoordUnderMouse(int X, int Y) {
  TQdCoord p = GetCharCoordFromMouse(X, Y);
  TQdCoord pair;
  FMouseOnMailAddress = FModel.IsCharCoordOnColorCodedStr(p, FMailAddressCoordList, pair);
  FMouseOnUrl = FModel.IsCharCoordOnColorCodedStr(p, FUrlCoordList, pair);
  // Right of a text line's end: its last position.
  if (p.X == -1 && p.Y >= 0 && !Layout().IsEofLine(p.Y)) p.X = Layout().PositionCount(p.Y);
  return p;
}

void TQdTextView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Enabled()) {
    if (!Focused() && CanFocus()) SetFocus();
    // Double clicks leave the caret and selection as they are.
    if (Button == mbLeft && !(Shift & ssDouble)) {
      ClearSelection();
      const TQdCoord p = CharCoordUnderMouse(X, Y);
      FPredCoord = MakeCoord(-1, -1);
      if (IsValidCharCoord(p)) {
        // The click position becomes the anchor a drag selects from.
        FPredCoord = p;
        if (!SameCoord(p, FCharCoord)) {
          FIndexArray.clear();
          InvalidateLines(FCharCoord.Y, FCharCoord.Y);
          FCharCoord = p;
          UpdateCaret();
          InvalidateLines(p.Y, p.Y);
        } else {
          // A click on the caret's own position moves nothing but still reports it.
          DoCaretMoved();
        }
      }
      FLeftClicked = true;
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TQdTextView::MouseMove(TShiftState Shift, int X, int Y) {
  if (Enabled()) {
    const TQdCoord p = CharCoordUnderMouse(X, Y);
    if (FLeftClicked) {
      if (IsValidCharCoord(FPredCoord) && IsValidCharCoord(p)) {
        // The anchor is where the button went down; the caret stays there.
        BeginSelection(FPredCoord);
        UpdateSelection(p);
        FPredCoord = p;
      }
      // One step per mouse message while the pointer is beyond an edge.
      const TQdTextViewGeometry geometry = Geometry();
      if (geometry.IsHorzScrollable()) {
        if (X < geometry.FixedRect().Right)
          HorzScroll(SB_LINELEFT, 0);
        else if (X >= geometry.Metrics().ClientWidth)
          HorzScroll(SB_LINERIGHT, 0);
      }
      if (geometry.IsVertScrollable()) {
        if (Y < 0)
          VertScroll(SB_LINEUP, 0);
        else if (Y >= geometry.Metrics().ClientHeight)
          VertScroll(SB_LINEDOWN, 0);
      }
    } else if (FSelectedCoordList.Count() == 0) {
      // Leaves a selection mode that selected no characters.
      ClearSelection();
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TQdTextView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Enabled()) FLeftClicked = false;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TQdTextView::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
  // Reported as handled: the wheel never scrolls a parent as well.
  return true;  // the wheel never reaches the parent
}

// Scrolls while it can, then moves the caret up line by line, and at the first line wraps to the
// bottom.
bool TQdTextView::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (FTopLine > 0)
    ScrollLinesBy(-WheelLines());
  else if (FCharCoord.Y > FirstCoord().Y)
    MoveCaretToLine(FCharCoord.Y - 1);
  else
    VertScroll(SB_BOTTOM, 0);
  return TCustomControl::DoMouseWheelUp(Shift, MousePos);
}

// Mirrors DoMouseWheelUp; at the last line it wraps to the top.
bool TQdTextView::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (FTopLine < Geometry().GetMaxTopLine())
    ScrollLinesBy(WheelLines());
  else if (FCharCoord.Y < LastCoord().Y)
    MoveCaretToLine(FCharCoord.Y + 1);
  else if (FCharCoord.Y == LastCoord().Y)
    VertScroll(SB_TOP, 0);
  return TCustomControl::DoMouseWheelDown(Shift, MousePos);
}

// ---------------------------------------------------------------------------
// Messages

void TQdTextView::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      TCustomControl::WndProc(Message);
      Message.Result |= DLGC_WANTARROWS;  // arrows move the caret, never the focus
      return;
    case WM_SETFOCUS:
      TCustomControl::WndProc(Message);
      FocusReceived();
      return;
    case WM_KILLFOCUS:
      TCustomControl::WndProc(Message);
      DestroyCaret();
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // LParam is 0 for the window's standard bars; scroll bar controls send their handle and pass
      // to the base class. Positions fit HIWORD since they stay within 0..127.
      if (Message.LParam == 0) {  // the window's own bars
        const int code = LOWORD(Message.WParam);
        const int position = HIWORD(Message.WParam);
        if (Message.Msg == WM_HSCROLL)
          HorzScroll(code, position);
        else
          VertScroll(code, position);
        Message.Result = 0;
        return;
      }
      break;
  }
  TCustomControl::WndProc(Message);
}

// ---------------------------------------------------------------------------
// Conversions and commands

TQdCoord TQdTextView::ColumnLineToCharCoord(int AColumn, int ALine) const {
  return Layout().ColumnLineToCharCoord(AColumn, ALine);
}

TQdCoord TQdTextView::CharCoordToSrcCoord(const TQdCoord& ACharCoord) const {
  return Layout().CharCoordToSrcCoord(ACharCoord);
}

TQdCoord TQdTextView::CharCoordToSrcColumnLineCoord(const TQdCoord& ACharCoord) const {
  return Layout().CharCoordToSrcColumnLineCoord(ACharCoord);
}

TQdCoord TQdTextView::GetCharCoordFromMouse(int X, int Y) { return FModel.GetCharCoordFromMouse(Geometry(), X, Y); }

TQdCoord TQdTextView::GetNeighborCharCoord(const TQdCoord& ACharCoord, int ADistance) const {
  return Layout().GetNeighborCharCoord(ACharCoord, ADistance);
}

void TQdTextView::SelectAll() {
  TUpdateScope update(*this);
  SelectCharRange(FirstCoord(), LastCoord());
}

void TQdTextView::CopySelectedStrToClipboard() {
  if (FSelectedCoordList.Count() == 0) return;
  // Measured first: a text the clipboard cannot take is refused before it is built.
  CheckClipboardBlock(ClipboardTextBytes(FModel.GetSelectedStrLength(FSelectedCoordList)));
  Clipboard().SetAsText(FModel.GetSelectedStr(FSelectedCoordList));
}

TQdCoord TQdTextView::SearchFor(StringView AStr, bool IsCaseSensitive, const TQdCoord& ACharCoord,
                                bool SearchForward) {
  const TQdCoord found = FModel.SearchFor(AStr, IsCaseSensitive, ACharCoord, SearchForward);
  if (!IsValidCharCoord(found)) {
    ClearSelection();
    return MakeCoord(-1, -1);
  }
  TUpdateScope update(*this);
  // The match's last character, the length of AStr less one after its first.
  const TQdCoord last = Layout().GetNeighborCharCoord(found, static_cast<int>(AStr.size()) - 1);
  // The jump brings the end of the match into view, then the start is made visible too, and the
  // caret ends on the last character.
  JumpToCharCoord(last);
  MakeColumnLineVisible(ColumnOf(found), Layout().CharWidth(found), found.Y);
  SelectCharRange(found, last);
  FCharCoord = last;
  UpdateCaret();
  return found;
}

void TQdTextView::JumpToColumnLine(int AColumn, int ALine) { JumpToCharCoord(FModel.GetJumpTarget(AColumn, ALine)); }

void TQdTextView::JumpToCharCoord(const TQdCoord& ACharCoord) {
  // An invalid target is ignored without scrolling.
  if (!IsValidCharCoord(ACharCoord)) return;
  TUpdateScope update(*this);
  const int caretX = FCharCoord.X;
  // The target comes to the caret's row as far as the range allows (out of sight when the
  // caret was scrolled out).
  ScrollLinesBy(Geometry().JumpLineDistance(FCharCoord.Y, ACharCoord.Y));
  // A jump to another column forgets the column a run of vertical moves began at.
  if (ACharCoord.X != caretX) FIndexArray.clear();
  const int distance = Geometry().JumpColumnDistance(ColumnOf(ACharCoord));
  // Only a scroll to the right is made here.
  if (distance > 0) ScrollColumnsBy(distance);
  FCharCoord = ACharCoord;
  UpdateCaret();
}

void TQdTextView::MakeColumnVisible(int AColumn, int ACharWidth) {
  TUpdateScope update(*this);
  // The left column that brings AColumn and its ACharWidth cells into view; SetLeftColumn only
  // runs when it differs.
  const int left = Geometry().ColumnVisibleLeftColumn(AColumn, ACharWidth);
  if (left != FLeftColumn) SetLeftColumn(left);
  UpdateScrollBar(SB_HORZ);
}

void TQdTextView::MakeLineVisible(int ALine) {
  TUpdateScope update(*this);
  const int top = Geometry().LineVisibleTopLine(ALine);
  if (top != FTopLine) SetTopLine(top);
  UpdateScrollBar(SB_VERT);
}

void TQdTextView::MakeColumnLineVisible(int AColumn, int ACharWidth, int ALine) {
  TUpdateScope update(*this);
  MakeColumnVisible(AColumn, ACharWidth);
  MakeLineVisible(ALine);
}

bool TQdTextView::IsCharCoordOnColorCodedStr(const TQdCoord& ACharCoord, const TQdCoordList& ACoordList,
                                             TQdCoord& APairIndexes) const {
  return FModel.IsCharCoordOnColorCodedStr(ACharCoord, ACoordList, APairIndexes);
}

String TQdTextView::GetColorCodedStr(const TQdCoordList& ACoordList, const TQdCoord& ACharCoord) const {
  return FModel.GetColorCodedStr(ACoordList, ACharCoord);
}

String TQdTextView::GetMailAddressAt(const TQdCoord& ACharCoord) const {
  return GetColorCodedStr(FMailAddressCoordList, ACharCoord);
}

String TQdTextView::GetUrlAt(const TQdCoord& ACharCoord) const { return GetColorCodedStr(FUrlCoordList, ACharCoord); }
