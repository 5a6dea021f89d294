#pragma once
// Fitting a text or a file path into a pixel width with "...". The measuring is
// injected, so the fitting itself is plain string work.
#include <functional>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/String.h"

KP_DECLARE_EXCEPTION(ERangeError, Exception)

struct TTextExtent {
  int Width = 0;  // of the whole text
  int Fit = 0;    // leading UTF-16 units that fit into the maximum width
};
// Measures a text against a maximum width; false when measuring fails.
using TTextMeasureFunc = std::function<bool(StringView text, int maxWidth, TTextExtent& extent)>;

// AFitText is AText when it fits into AMaxWidth, else the longest prefix that fits with
// "..." added (at least the first character and "...", empty when AMaxWidth <= 0 or
// no character fits).
void FitTextWithEllipsis(const TTextMeasureFunc& AMeasure, int AMaxWidth, StringView AText, String& AFitText,
                         bool& ATruncated);

// Shortens a path of a drive letter or a network share by replacing its folders with
// "\...\", then dropping the drive, then the folders, and at last fitting the name.
// Other paths are left as they are.
void FitPathWithEllipsis(const TTextMeasureFunc& AMeasure, int AMaxWidth, StringView APath, String& AFitText,
                         bool& ATruncated);

using TStringArray = std::vector<String>;

// "C:" of "C:\a", "\\server\share" of "\\server\share\a", else "".
String ExtractFileDrive(StringView APath);
// Raises ERangeError "Invalid Length: %d" on an empty array, "Invalid Index: %d" for an
// index outside it.
void DeleteStringArrayItem(TStringArray& AArray, int AIndex);
String JoinStringArray(const TStringArray& AArray, StringView ASeparator);
TStringArray SplitString(StringView AText, char16_t ASeparator);
// One folder step: the first folder (element 1) becomes "...", or, once there is a "...",
// the folder after it (element 2) goes while more than three elements remain. Returns
// whether the parts changed.
bool ReplaceNextFolderWithEllipsis(TStringArray& AParts);
