/*
 * Paints the text view through a one-shot TPainter that PaintQdTextView builds and runs. Paint
 * records the canvas's text alignment and clip box, builds one TRow per visible display line, and
 * fills the shared mark and colour lists from the model. It then draws in layers: line numbers,
 * background and text, marks, colour-coded strings, the underline and the selection. Later layers
 * draw over earlier ones, so the selection's colours win over colour-coded strings. RowOf and the
 * per-line loops index FRows by line minus FTopLine, so rows must be built before anything reads
 * them, and the font colour and alignment are put back at the end.
 */
#include "QdUnits/views/QdTextViewPainter.h"

#include <algorithm>
#include <vector>

#include "QdUnits/views/QdTextView.h"
#include "platform/base/Format.h"

namespace {

// Compares after ColorToRGB, so two colours written differently but with the same RGB value count
// as equal.
bool SameRgb(TColor A, TColor B) { return ColorToRGB(A) == ColorToRGB(B); }

// One visible display line and the columns of the part of it that can show. A line may
// be far wider than the view, so only the positions near the visible columns are kept.
struct TRow {
  // The display line index in the layout.
  int Line = 0;
  // Pixel top of the row, from the geometry.
  int Top = 0;
  StringView Text;
  // The number of layout positions, which can be one more than the characters in Text when the
  // line ends with a line-break mark.
  int PositionCount = 0;
  bool LineBreak = false;
  // BuildRows sets this to PositionCount when no position was kept, so every X then falls left of
  // the kept ones.
  int First = 0;                // 0-based position of Widths[0]
  std::vector<uint8_t> Widths;  // of the kept positions
  std::vector<int> Columns;     // where each kept position starts, then where the last one ends

  // Where position X (1-based) starts. Positions left of the kept ones come out left of
  // the visible columns, those right of them right of the visible columns: drawing needs
  // no more of them.
  int ColumnOf(int X) const {
    // Positions outside the kept ones are counted as one column each from the nearest kept edge.
    // With First 10, five kept widths and X 5, i is -6 and the result is Columns.front() - 6. With
    // X 20, i is 9 and the result is Columns.back() + 4.
    const int i = X - 1 - First;
    if (i < 0) return Columns.front() + i;
    if (i >= static_cast<int>(Widths.size())) return Columns.back() + i - static_cast<int>(Widths.size());
    return Columns[static_cast<size_t>(i)];
  }
  int EndColumnOf(int X) const {
    const int i = X - 1 - First;
    // Outside the kept positions a position is taken as one column wide.
    if (i < 0 || i >= static_cast<int>(Widths.size())) return ColumnOf(X) + 1;
    return Columns[static_cast<size_t>(i) + 1];
  }
};

class TPainter {
 public:
  TPainter(TCanvas& ACanvas, const TQdTextPaintInput& AInput, const TQdTextFoundLists& ALists);
  void Paint();

 private:
  void BuildRows();
  void FindLists();
  void PaintLineNumbers();
  void PaintText();
  void PaintMarks();
  void PaintColorCoded(const TQdCoordList& APairs, TColor AColor);
  void PaintUnderLine();
  void DrawCharRange(const TQdCoord& AFrom, const TQdCoord& ATo);

  const TRow* RowOf(int ALine) const;
  bool NeedsPaint(const TRow& ARow) const;
  TRect RowRect(const TRow& ARow) const;
  TRect RangeRect(const TRow& ARow, int AFrom, int ATo) const;
  void Fill(const TRect& ARect, TColor AColor);
  void DrawRowText(const TRow& ARow, const TRect& AClip, TColor AColor);
  void DrawMark(const TRow& ARow, int AX, TQdMarkKind AKind, bool ASelected);
  // The marks shown by the options, each with its list.
  template <class F>
  void ForEachShownMarkList(F AFunc);

  TCanvas& FCanvas;
  const TQdTextPaintInput& FInput;
  const TQdTextFoundLists& FLists;
  const TQdTextLayout& FLayout;
  const TQdTextViewGeometry& FGeometry;
  const QdTextView::TViewOptions& FOptions;
  const int FCellWidth;
  const int FLineHeight;
  const int FLeftColumn;
  const int FTopLine;
  const int FEndLine;
  const int FX0;  // pixel left of column 0
  TColor FFontColor;
  UINT FTextAlign = 0;
  TRect FClip;
  std::vector<TRow> FRows;
};

TPainter::TPainter(TCanvas& ACanvas, const TQdTextPaintInput& AInput, const TQdTextFoundLists& ALists)
    : FCanvas(ACanvas),
      FInput(AInput),
      FLists(ALists),
      FLayout(AInput.Model.Layout()),
      FGeometry(AInput.Geometry),
      FOptions(AInput.Options),
      FCellWidth(AInput.Geometry.Metrics().CellWidth),
      FLineHeight(AInput.Geometry.Metrics().LineHeight),
      FLeftColumn(AInput.Geometry.Metrics().LeftColumn),
      FTopLine(AInput.Geometry.Metrics().TopLine),
      FEndLine(std::min(AInput.Geometry.PaintEndLine(), AInput.Model.Layout().LineCount())),
      FX0(AInput.Geometry.ColumnLeft(0)),
      FFontColor(ACanvas.Font().Color()) {}

void TPainter::Paint() {
  FTextAlign = FCanvas.TextAlign();
  FClip = FCanvas.ClipRect();
  BuildRows();
  FindLists();
  PaintLineNumbers();
  PaintText();
  PaintMarks();
  PaintColorCoded(FLists.MailAddresses, FOptions.MailAddressFontColor());
  PaintColorCoded(FLists.Urls, FOptions.UrlFontColor());
  PaintColorCoded(FLists.QuotedLines, FOptions.QuotedLineFontColor());
  PaintUnderLine();
  const TQdCoordList& selection = FInput.Selection;
  if (selection.Count() > 0) DrawCharRange(selection.Items(0)->Coord, selection.Items(selection.Count() - 1)->Coord);
  FCanvas.Font().SetColor(FFontColor);
  FCanvas.SetTextAlign(FTextAlign);
}

void TPainter::BuildRows() {
  const TRect& contents = FGeometry.ContentsRect();
  // The visible width is cut at the client width and never goes below 0.
  const int visibleWidth = std::max(std::min(contents.Right, FGeometry.Metrics().ClientWidth) - contents.Left, 0);
  // Kept: positions that reach into these columns; the margins take in wide characters
  // and tabs cut by the edges and the marks drawn a few columns beyond.
  const int low = FLeftColumn - 4;
  // The scan below stops once a position starts at or after this column, so a very long line costs
  // only the columns up to here.
  const int high = FLeftColumn + visibleWidth / FCellWidth + 8;
  for (int line = FTopLine; line < FEndLine; ++line) {
    TRow row;
    row.Line = line;
    row.Top = FGeometry.LineTop(line);
    row.Text = FLayout.LineStr(line);
    row.LineBreak = FLayout.NeedLineBreakChar(line);
    const TBytes widths = FLayout.CharWidths(line);
    row.PositionCount = static_cast<int>(widths.size());
    row.First = row.PositionCount;
    int column = 0;
    for (int i = 0; i < row.PositionCount && column < high; ++i) {
      const int width = widths[static_cast<size_t>(i)];
      // A position is kept when its end reaches past low. With FLeftColumn 10, low is 6, so a tab
      // starting at column 4 with width 4 ends at 8 and is kept.
      if (column + width > low) {
        if (row.Widths.empty()) row.First = i;
        row.Widths.push_back(static_cast<uint8_t>(width));
        row.Columns.push_back(column);
      }
      column += width;
    }
    // The closing column: the end of the last kept position, or where the scan stopped. When
    // nothing was kept, this is the only element, so front() and back() coincide.
    row.Columns.push_back(column);
    FRows.push_back(std::move(row));
  }
}

void TPainter::FindLists() {
  const TQdTextViewModel& model = FInput.Model;
  // The line-break marks come from the rows themselves, at each row's last position (X equal to
  // PositionCount).
  FLists.LineBreaks.Clear();
  for (const TRow& row : FRows)
    if (row.LineBreak) FLists.LineBreaks.Add(std::make_unique<TQdCoordItem>(MakeCoord(row.PositionCount, row.Line)));
  // Tabs are found whether marked or not: the caret's shape depends on them.
  model.FindMarks(kQdTabPattern, FTopLine, FEndLine, FLists.Tabs);
  FLists.HalfSpaces.Clear();
  if (FOptions.ShowHalfSpaceChar()) model.FindMarks(kQdHalfSpacePattern, FTopLine, FEndLine, FLists.HalfSpaces);
  FLists.FullSpaces.Clear();
  if (FOptions.ShowFullSpaceChar()) model.FindMarks(kQdFullSpacePattern, FTopLine, FEndLine, FLists.FullSpaces);

  // A kind drawn in the font's colour is no link either.
  auto find = [&](TQdColorCodedKind kind, TColor color, TQdCoordList& list) {
    // Cleared before the test, so no pairs from an earlier painting remain when a kind is skipped.
    list.Clear();
    // FEndLine - 1 is the last visible line, inclusive; the empty-rows test keeps it from falling
    // below FTopLine.
    if (model.HasText() && !SameRgb(color, FFontColor) && !FRows.empty())
      model.FindColorCodedStrs(kind, FTopLine, FEndLine - 1, list);
  };
  find(TQdColorCodedKind::cckMailAddress, FOptions.MailAddressFontColor(), FLists.MailAddresses);
  find(TQdColorCodedKind::cckUrl, FOptions.UrlFontColor(), FLists.Urls);
  find(TQdColorCodedKind::cckQuotedLine, FOptions.QuotedLineFontColor(), FLists.QuotedLines);
}

void TPainter::PaintLineNumbers() {
  if (!FOptions.ShowLineNumber()) return;
  const TRect& fixed = FGeometry.FixedRect();
  Fill(fixed, FOptions.FixedBackgroundColor());
  // With TA_RIGHT the x given below is where the text ends, so the numbers line up on the right
  // edge of the fixed area.
  FCanvas.SetTextAlign(FTextAlign | TA_RIGHT);
  FCanvas.Brush().SetStyle(bsClear);
  FCanvas.Font().SetColor(FOptions.FixedFontColor());
  for (const TRow& row : FRows) {
    if (!NeedsPaint(row)) continue;
    // The clip is cut at the fixed area's bottom, so a partly visible last row does not draw below
    // it.
    const TRect clip = Rect(fixed.Left, row.Top, fixed.Right, std::min(row.Top + FLineHeight, fixed.Bottom));
    // Numbers are shown 1-based, as "N: ".
    FCanvas.ExtTextOut(fixed.Right, row.Top + FInput.LineTopMargin, ETO_CLIPPED, &clip,
                       Format(u"%d: ", {row.Line + 1}));
  }
  FCanvas.SetTextAlign(FTextAlign);
}

void TPainter::PaintText() {
  const TRect& contents = FGeometry.ContentsRect();
  Fill(contents, FInput.Color);
  const TQdTextViewMetrics& metrics = FGeometry.Metrics();
  // Right of the text area only the background shows.
  Fill(Rect(contents.Right, 0, metrics.ClientWidth, metrics.ClientHeight), FInput.Color);
  for (const TRow& row : FRows) {
    if (!NeedsPaint(row)) continue;
    // The end-of-file line is drawn in the special-character colour, not the font colour.
    const bool eof = FLayout.IsEofLine(row.Line);
    DrawRowText(row, RowRect(row), eof ? FOptions.SpecialCharColor() : FFontColor);
  }
}

template <class F>
void TPainter::ForEachShownMarkList(F AFunc) {
  // Tabs are always found in FindLists but drawn only when their option is on.
  if (FOptions.ShowLineBreakChar()) AFunc(FLists.LineBreaks, mkLineBreak);
  if (FOptions.ShowTabChar()) AFunc(FLists.Tabs, mkTab);
  if (FOptions.ShowHalfSpaceChar()) AFunc(FLists.HalfSpaces, mkHalfSpace);
  if (FOptions.ShowFullSpaceChar()) AFunc(FLists.FullSpaces, mkFullSpace);
}

void TPainter::PaintMarks() {
  ForEachShownMarkList([this](const TQdCoordList& list, TQdMarkKind kind) {
    for (int i = 0; i < list.Count(); ++i) {
      const TQdCoord c = list.Items(i)->Coord;
      // RowOf gives null for lines outside the visible rows, so marks found elsewhere are skipped.
      if (const TRow* row = RowOf(c.Y); row && NeedsPaint(*row)) DrawMark(*row, c.X, kind, false);
    }
  });
}

void TPainter::PaintColorCoded(const TQdCoordList& APairs, TColor AColor) {
  // The list holds pairs; a trailing odd item is ignored.
  for (int i = 0; i + 1 < APairs.Count(); i += 2) {
    const TQdCoord first = APairs.Items(i)->Coord;
    const TQdCoord last = APairs.Items(i + 1)->Coord;
    // A pair with a column below 1, such as -1, is not drawn.
    if (first.X < 1 || last.X < 1) continue;
    // A pair may span several lines; only its visible lines are drawn, with middle lines coloured
    // to their last position.
    for (int line = std::max(first.Y, FTopLine); line <= std::min(last.Y, FEndLine - 1); ++line) {
      const TRow& row = FRows[static_cast<size_t>(line - FTopLine)];
      if (!NeedsPaint(row)) continue;
      const int from = line == first.Y ? first.X : 1;
      const int to = line == last.Y ? last.X : row.PositionCount;
      // The coloured text is redrawn over the plain text on the same cell grid, clipped to the
      // pair's columns.
      if (to >= from) DrawRowText(row, RangeRect(row, from, to), AColor);
    }
  }
}

void TPainter::PaintUnderLine() {
  // An UnderLine of -1, or a line off screen, gives no row.
  const TRow* row = RowOf(FInput.UnderLine);
  if (!row || !NeedsPaint(*row)) return;
  // The bottom pixel row of the line, drawn from the fixed area's left edge to the contents' right
  // edge.
  const int y = row->Top + FLineHeight - 1;
  FCanvas.Pen().SetStyle(psSolid);
  FCanvas.Pen().SetWidth(1);
  FCanvas.Pen().SetColor(FOptions.UnderLineColor());
  FCanvas.MoveTo(FGeometry.FixedRect().Left, y);
  FCanvas.LineTo(FGeometry.ContentsRect().Right, y);
}

void TPainter::DrawCharRange(const TQdCoord& AFrom, const TQdCoord& ATo) {
  for (int line = std::max(AFrom.Y, FTopLine); line <= std::min(ATo.Y, FEndLine - 1); ++line) {
    const TRow& row = FRows[static_cast<size_t>(line - FTopLine)];
    if (!NeedsPaint(row)) continue;
    const int from = line == AFrom.Y ? std::max(AFrom.X, 1) : 1;
    const int to = line == ATo.Y ? std::min(ATo.X, row.PositionCount) : row.PositionCount;
    if (to < from) continue;
    const TRect rect = RangeRect(row, from, to);
    // The fill covers the text drawn earlier, so the text and then the marks are drawn again in
    // their selected form.
    Fill(rect, FOptions.SelectedBackgroundColor());
    DrawRowText(row, rect, FOptions.SelectedFontColor());
    ForEachShownMarkList([&](const TQdCoordList& list, TQdMarkKind kind) {
      for (int i = 0; i < list.Count(); ++i) {
        const TQdCoord c = list.Items(i)->Coord;
        if (c.Y == line && c.X >= from && c.X <= to) DrawMark(row, c.X, kind, true);
      }
    });
  }
}

const TRow* TPainter::RowOf(int ALine) const {
  if (ALine < FTopLine || ALine >= FEndLine) return nullptr;
  return &FRows[static_cast<size_t>(ALine - FTopLine)];
}

bool TPainter::NeedsPaint(const TRow& ARow) const {
  // A row is painted when its pixel band overlaps the clip box vertically.
  return ARow.Top < FClip.Bottom && ARow.Top + FLineHeight > FClip.Top;
}

TRect TPainter::RowRect(const TRow& ARow) const {
  const TRect& contents = FGeometry.ContentsRect();
  return Rect(contents.Left, ARow.Top, contents.Right, ARow.Top + FLineHeight);
}

TRect TPainter::RangeRect(const TRow& ARow, int AFrom, int ATo) const {
  const int left = FGeometry.ContentsRect().Left;
  // Both edges are kept at or right of the contents' left edge, so a range scrolled off to the
  // left never reaches into the line-number area.
  return Rect(std::max(FX0 + FCellWidth * ARow.ColumnOf(AFrom), left),
              ARow.Top,
              std::max(FX0 + FCellWidth * ARow.EndColumnOf(ATo), left),
              ARow.Top + FLineHeight);
}

void TPainter::Fill(const TRect& ARect, TColor AColor) {
  if (ARect.IsEmpty()) return;
  FCanvas.Brush().SetStyle(bsSolid);
  FCanvas.Brush().SetColor(AColor);
  FCanvas.FillRect(ARect);
}

void TPainter::DrawRowText(const TRow& ARow, const TRect& AClip, TColor AColor) {
  // The kept positions that are characters (the line-break mark is none).
  const size_t first = static_cast<size_t>(ARow.First);
  // Nothing is drawn when the kept positions start at or past the text, which happens when only
  // the line-break mark or nothing at all was kept.
  if (first >= ARow.Text.size() || AClip.IsEmpty()) return;
  // The count is limited by the text because the line-break position has a width but no character.
  const size_t count = std::min(ARow.Widths.size(), ARow.Text.size() - first);
  // Some fonts have a glyph for a tab: it goes out as a blank that keeps its advance.
  String text(ARow.Text.substr(first, count));
  std::replace(text.begin(), text.end(), u'\t', u' ');
  std::vector<int> advances(count);
  // Each glyph advances by its position's cell count, so characters land on the grid whatever
  // widths the font has.
  for (size_t i = 0; i < count; ++i) advances[i] = ARow.Widths[i] * FCellWidth;
  FCanvas.Brush().SetStyle(bsClear);
  FCanvas.Font().SetColor(AColor);
  // Drawing starts at the first kept position; AClip limits what shows.
  FCanvas.ExtTextOut(FX0 + FCellWidth * ARow.Columns.front(), ARow.Top + FInput.LineTopMargin, ETO_CLIPPED, &AClip,
                     text, advances.data());
}

void TPainter::DrawMark(const TRow& ARow, int AX, TQdMarkKind AKind, bool ASelected) {
  const int column = ARow.ColumnOf(AX);
  // Marks up to 6 columns beyond the visible count are drawn, and those left of the first visible
  // column are not.
  const int lastShown = FLeftColumn + FGeometry.LayoutInfo().ActualVisibleColumnCount + 6;
  if (column < FLeftColumn || column > lastShown) return;
  FCanvas.Draw(FX0 + FCellWidth * column, ARow.Top, FInput.MarkImages.Image(AKind, ASelected));
}

}  // namespace

void PaintQdTextView(TCanvas& ACanvas, const TQdTextPaintInput& AInput, const TQdTextFoundLists& ALists) {
  TPainter(ACanvas, AInput, ALists).Paint();
}
