#pragma once
// The text view's areas and visible extent, computed from plain numbers (client size,
// cell size, scroll position), and the pixel and scroll arithmetic built on them.
#include <cstdint>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "platform/base/Geometry.h"

struct TQdLayoutInfo {
  int32_t VisibleColumnCount = 0;        // whole columns in the visible width, at most ColumnCount
  int32_t ColumnPartial = 0;             // 1 when a partly visible column follows them
  int32_t ActualVisibleColumnCount = 0;  // VisibleColumnCount, at most ColumnCount - LeftColumn
  int32_t VisibleLineCount = 0;          // whole display lines in the height
  int32_t LinePartial = 0;               // 1 when a partly visible line follows them
};

// What the geometry depends on.
struct TQdTextViewMetrics {
  int ClientWidth = 0;
  int ClientHeight = 0;
  int CellWidth = 8;  // pixels per column: the font's average character width
  int LineHeight = 16;
  bool ShowLineNumber = true;
  int LineNumberDigits = 6;
  int ColumnCount = 80;
  int LineCount = 1;
  int LeftColumn = 0;
  int TopLine = 0;
};

class TQdTextViewGeometry {
 public:
  TQdTextViewGeometry() : TQdTextViewGeometry(TQdTextViewMetrics()) {}
  // A cell width or line height below 1 counts as 1, a negative size as 0, and the column
  // count is brought within the layout's bounds.
  explicit TQdTextViewGeometry(const TQdTextViewMetrics& AMetrics);

  const TQdTextViewMetrics& Metrics() const { return FMetrics; }
  const TRect& FixedRect() const { return FFixedRect; }        // the line-number area
  const TRect& ContentsRect() const { return FContentsRect; }  // the text area, 7 columns wider than ColumnCount
  const TQdLayoutInfo& LayoutInfo() const { return FLayoutInfo; }

  int GetMaxLeftColumn() const;
  int GetMaxTopLine() const;
  bool IsHorzScrollable() const { return FMetrics.ColumnCount > FLayoutInfo.VisibleColumnCount; }
  bool IsVertScrollable() const { return FMetrics.LineCount > FLayoutInfo.VisibleLineCount; }
  // A first column or line kept within 0..the maximum.
  int ClampLeftColumn(int ALeftColumn) const;
  int ClampTopLine(int ATopLine) const;

  // The painted rows are TopLine up to this line, exclusive.
  int PaintEndLine() const;
  // Pixel top of a display line's row, and left of a column.
  int LineTop(int ALine) const;
  int ColumnLeft(int AColumn) const;
  // (column, display line) under a client point in the text area; (-1, -1) elsewhere.
  // The line may lie beyond the text.
  TQdCoord ColumnLineFromPoint(int X, int Y) const;

  // Jumping to a position: the line distance that brings the target line to the caret's
  // row as far as the range allows, and the column distance that makes a column right of
  // the visible ones the last visible one (0 otherwise).
  int JumpLineDistance(int ACaretLine, int ATargetLine) const;
  int JumpColumnDistance(int ATargetColumn) const;
  // The first column or line that makes a column (of a character ACharWidth wide) or a
  // line visible; the current one when it already is.
  int ColumnVisibleLeftColumn(int AColumn, int ACharWidth) const;
  int LineVisibleTopLine(int ALine) const;

 private:
  TQdTextViewMetrics FMetrics;
  TRect FFixedRect;
  TRect FContentsRect;
  TQdLayoutInfo FLayoutInfo;
};
