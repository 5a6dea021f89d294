#pragma once
// The parameters handed to the external program of a content kind: its option template
// with the placeholders filled in. Portable: the caller reads the caret from the text view.
#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "platform/base/String.h"

// Where the caret stands, as the text view reports it. The defaults are what a file that
// the text view does not show gets: line 1, character 1, column 0.
struct TQdEditorCaret {
  // CharCoordToSrcCoord: X the character within the source line (1-based, 0 on an empty
  // line), Y the source line (0-based).
  TQdCoord Src{1, 0};
  // CharCoordToSrcColumnLineCoord: X the column within the source line (0-based).
  TQdCoord Column{0, 0};
};

// Fills the template in one pass from left to right; inserted text is never scanned
// again, so a path holding "$L" stays as it is. Placeholders, in any letter case:
//   "$F"  the file's path between double quotes       (binary, text and image kinds)
//   "$L"  the caret's source line, Src.Y + 1           (text kinds only)
//   "$Ch" the caret's character, Src.X                 (text kinds only)
//   "$Co" the caret's column, Column.X                 (text kinds only)
// Binary (0) and image (100..110) kinds leave the text placeholders as typed; any other
// kind gives an empty text.
String MakeEditorParams(StringView ATemplate, StringView AFileName, int AFileType,
                        const TQdEditorCaret& ACaret = {});
