/*
 * Turns one TQdTextViewMetrics snapshot into the line-number strip, the text area and the counts
 * of whole and partly visible columns and lines. The constructor computes all of these once, and
 * nothing changes them afterwards. Every other method derives scroll limits, pixel positions, hit
 * tests or scroll targets from those stored values, so a new size, font or scroll position needs a
 * new object.
 */
#include "QdUnits/views/QdTextViewGeometry.h"

#include <algorithm>
#include <climits>

#include "QdUnits/views/QdTextLayout.h"

namespace {

// Pixel products of large column counts stay within int.
int Pixels(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN / 2, INT_MAX / 2)); }

}  // namespace

TQdTextViewGeometry::TQdTextViewGeometry(const TQdTextViewMetrics& AMetrics) : FMetrics(AMetrics) {
  TQdTextViewMetrics& m = FMetrics;
  // Values below 1 are raised to 1 here, which lets the divisions below never divide by zero.
  m.CellWidth = std::max(m.CellWidth, 1);
  m.LineHeight = std::max(m.LineHeight, 1);
  m.ColumnCount = ClampColumnCount(m.ColumnCount);
  m.ClientWidth = std::max(m.ClientWidth, 0);
  m.ClientHeight = std::max(m.ClientHeight, 0);
  const int64_t cx = m.CellWidth;

  // The line-number strip is LineNumberDigits + 4 cells wide, so 6 digits at 8 px give 80 px.
  const int fixedWidth = m.ShowLineNumber ? Pixels((static_cast<int64_t>(m.LineNumberDigits) + 4) * cx) : 0;
  FFixedRect = Rect(0, 0, fixedWidth, m.ClientHeight);
  // The text area spans ColumnCount + 7 cells, so 80 columns at 8 px run from x = 80 to x = 776.
  FContentsRect = Rect(fixedWidth, 0, Pixels(fixedWidth + (static_cast<int64_t>(m.ColumnCount) + 7) * cx),
                       m.ClientHeight);

  const int64_t visibleWidth = std::max<int64_t>(static_cast<int64_t>(m.ClientWidth) - fixedWidth, 0);
  // Example: a client width of 500 less 80 leaves 420 px, which is under 640, so there are 52
  // whole columns plus a partial one. ActualVisibleColumnCount drops further when fewer than 52
  // columns remain right of LeftColumn.
  if (visibleWidth < m.ColumnCount * cx) {
    FLayoutInfo.VisibleColumnCount = static_cast<int32_t>(visibleWidth / cx);
    FLayoutInfo.ColumnPartial = visibleWidth % cx != 0 ? 1 : 0;
    FLayoutInfo.ActualVisibleColumnCount = std::min(FLayoutInfo.VisibleColumnCount, m.ColumnCount - m.LeftColumn);
  } else {
    FLayoutInfo.VisibleColumnCount = m.ColumnCount;
    FLayoutInfo.ColumnPartial = 0;
    FLayoutInfo.ActualVisibleColumnCount = m.ColumnCount;
  }
  // The text area takes the full client height, so the line counts come from it.
  const int height = FContentsRect.Height();
  FLayoutInfo.VisibleLineCount = height / m.LineHeight;
  FLayoutInfo.LinePartial = height % m.LineHeight != 0 ? 1 : 0;
}

int TQdTextViewGeometry::GetMaxLeftColumn() const {
  // Scrolling also covers the 7 extra columns of the text area: 87 - 52 = 35.
  return std::max(FMetrics.ColumnCount + 7 - FLayoutInfo.VisibleColumnCount, 0);
}

int TQdTextViewGeometry::GetMaxTopLine() const {
  return std::max(FMetrics.LineCount - FLayoutInfo.VisibleLineCount, 0);
}

int TQdTextViewGeometry::ClampLeftColumn(int ALeftColumn) const { return ClampInt(ALeftColumn, 0, GetMaxLeftColumn()); }

int TQdTextViewGeometry::ClampTopLine(int ATopLine) const { return ClampInt(ATopLine, 0, GetMaxTopLine()); }

int TQdTextViewGeometry::PaintEndLine() const {
  // The partly visible line is painted too; the 64-bit sum cannot overflow before it is capped at
  // LineCount.
  const int64_t end = static_cast<int64_t>(FMetrics.TopLine) + FLayoutInfo.VisibleLineCount + FLayoutInfo.LinePartial;
  return static_cast<int>(std::min<int64_t>(end, FMetrics.LineCount));
}

int TQdTextViewGeometry::LineTop(int ALine) const {
  return Pixels(FContentsRect.Top + (static_cast<int64_t>(ALine) - FMetrics.TopLine) * FMetrics.LineHeight);
}

int TQdTextViewGeometry::ColumnLeft(int AColumn) const {
  return Pixels(FContentsRect.Left + (static_cast<int64_t>(AColumn) - FMetrics.LeftColumn) * FMetrics.CellWidth);
}

TQdCoord TQdTextViewGeometry::ColumnLineFromPoint(int X, int Y) const {
  // Division truncates, so any pixel inside a cell maps to that cell.
  if (!FContentsRect.Contains(Point(X, Y))) return MakeCoord(-1, -1);
  return MakeCoord((X - FContentsRect.Left) / FMetrics.CellWidth + FMetrics.LeftColumn,
                   (Y - FContentsRect.Top) / FMetrics.LineHeight + FMetrics.TopLine);
}

int TQdTextViewGeometry::JumpLineDistance(int ACaretLine, int ATargetLine) const {
  // The range keeps TopLine plus the distance within 0..GetMaxTopLine.
  return ClampInt(ATargetLine - ACaretLine, -FMetrics.TopLine, GetMaxTopLine() - FMetrics.TopLine);
}

int TQdTextViewGeometry::JumpColumnDistance(int ATargetColumn) const {
  const int visible = FLayoutInfo.VisibleColumnCount;
  // Targets left of the view also give 0.
  if (ATargetColumn <= FMetrics.LeftColumn + visible - 1) return 0;
  // Example: with LeftColumn 0, 52 visible columns and target 60, the distance is 9, which shows
  // columns 9..60.
  return (ATargetColumn - visible + 1) - FMetrics.LeftColumn;
}

int TQdTextViewGeometry::ColumnVisibleLeftColumn(int AColumn, int ACharWidth) const {
  if (AColumn < FMetrics.LeftColumn) return AColumn;
  // Example: with LeftColumn 0, 52 visible columns and column 60 of width 2, the result is 10,
  // capped at GetMaxLeftColumn.
  if (AColumn > FMetrics.LeftColumn + FLayoutInfo.VisibleColumnCount)
    return std::min(GetMaxLeftColumn(), AColumn - FLayoutInfo.VisibleColumnCount + ACharWidth);
  return FMetrics.LeftColumn;
}

int TQdTextViewGeometry::LineVisibleTopLine(int ALine) const {
  // A line above the view becomes the top line; a line below it moves the view down by
  // VisibleLineCount less than the line, within the maximum.
  if (ALine < FMetrics.TopLine) return ALine;
  if (ALine > FMetrics.TopLine + FLayoutInfo.VisibleLineCount)
    return std::min(GetMaxTopLine(), ALine - FLayoutInfo.VisibleLineCount);
  return FMetrics.TopLine;
}
