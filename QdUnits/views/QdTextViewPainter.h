#pragma once
// Painting of the text view: the line numbers, the text of the visible display lines on
// the character grid, the marks of line breaks, tabs and spaces, the coloured mail
// addresses, URLs and quoted lines, the line under the caret and the selection. A
// painting also finds the marks and coloured strings of the visible lines into the lists
// the view reads until the next painting.
#include "QdUnits/views/QdTextViewMarks.h"
#include "QdUnits/views/QdTextViewModel.h"
#include "platform/graphics/Graphics.h"

namespace QdTextView {
class TViewOptions;
}

// The lists a painting fills. The four mark lists hold character positions, the three
// colour lists pairs of first and last character.
struct TQdTextFoundLists {
  TQdCoordList& LineBreaks;
  TQdCoordList& Tabs;
  TQdCoordList& HalfSpaces;
  TQdCoordList& FullSpaces;
  TQdCoordList& MailAddresses;
  TQdCoordList& Urls;
  TQdCoordList& QuotedLines;
};

// What a painting reads.
struct TQdTextPaintInput {
  const TQdTextViewModel& Model;
  const TQdTextViewGeometry& Geometry;
  const QdTextView::TViewOptions& Options;
  const TQdTextMarkImages& MarkImages;
  TColor Color;                   // the view's background
  int LineTopMargin;              // text offset within a row
  const TQdCoordList& Selection;  // first and last selected character; empty for none
  int UnderLine;                  // the display line to underline, or -1
};

// Paints the rows that meet the canvas's clip box; the canvas's font is the view's.
// The lists are found for all visible rows.
void PaintQdTextView(TCanvas& ACanvas, const TQdTextPaintInput& AInput, const TQdTextFoundLists& ALists);
