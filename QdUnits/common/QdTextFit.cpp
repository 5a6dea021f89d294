/*
 * Width fitting done as plain string work against an injected measure. FitTextWithEllipsis starts
 * from the prefix the measure reports as fitting and trims it one UTF-16 unit at a time, adding
 * "...", until it fits. FitPathWithEllipsis splits a path into drive, folders and name, then
 * shortens in a fixed order and measures after each step: folders collapse to "\...\", then the
 * drive goes, then the folders, and at last the name alone is fitted with FitTextWithEllipsis. The
 * string-array helpers serve the folder step.
 */
#include "QdUnits/common/QdTextFit.h"

#include <algorithm>

namespace {

constexpr char16_t kEllipsis[] = u"...";
constexpr char16_t kEllipsisDir[] = u"\\...\\";

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

bool Measure(const TTextMeasureFunc& measure, StringView text, int maxWidth, TTextExtent& extent) {
  // Reset first, so that a measure filling only some fields leaves no value from an earlier call.
  extent = {};
  return measure(text, maxWidth, extent);
}

}  // namespace

void FitTextWithEllipsis(const TTextMeasureFunc& AMeasure, int AMaxWidth, StringView AText, String& AFitText,
                         bool& ATruncated) {
  AFitText = String(AText);
  ATruncated = false;
  TTextExtent extent;
  // If the measure fails or the text already fits, the result is the original text with ATruncated
  // false.
  if (!Measure(AMeasure, AText, AMaxWidth, extent) || extent.Width <= AMaxWidth) return;
  int width = extent.Width;
  // Starts from the measured fit count, and each pass drops one more unit. For example, "Hello"
  // with Fit 3 tries "Hel...", then "He...", then "H...". The loop stops once a try fits, the
  // count reaches 0, or a measure fails.
  int fit = std::clamp(extent.Fit, 0, static_cast<int>(AText.size()));
  String text;
  while (width > AMaxWidth && fit > 0 && AMaxWidth > 0) {
    // Never cut a surrogate pair in half.
    int n = (fit > 1 && IsHighSurrogate(AText[fit - 1])) ? fit - 1 : fit;
    text = String(AText.substr(0, n)) + kEllipsis;
    if (!Measure(AMeasure, text, AMaxWidth, extent)) break;
    width = extent.Width;
    fit = n - 1;
  }
  // When AMaxWidth <= 0 or nothing fits at the start, text is still empty, so the result is empty
  // but is still marked truncated.
  AFitText = text;
  ATruncated = true;
}

String ExtractFileDrive(StringView APath) {
  // A drive letter is taken from "C:\a" and also from the drive-relative "C:a".
  if (APath.size() >= 2 && APath[1] == u':') return String(APath.substr(0, 2));
  if (APath.size() >= 2 && APath[0] == u'\\' && APath[1] == u'\\') {
    size_t server = APath.find(u'\\', 2);
    // For "\\srv", which has no share separator, or "\\\", which has an empty server, no drive is
    // returned.
    if (server == StringView::npos || server == 2) return String();
    size_t share = APath.find(u'\\', server + 1);
    // Without a backslash after the share, the whole path is returned: "\\srv\share" gives
    // "\\srv\share".
    return String(APath.substr(0, share == StringView::npos ? APath.size() : share));
  }
  return String();
}

void DeleteStringArrayItem(TStringArray& AArray, int AIndex) {
  // The empty array is checked first, so it reports the length error and not the index error.
  if (AArray.empty()) throw ERangeError(u"Invalid Length: " + IntToStr(0));
  if (AIndex < 0 || AIndex >= static_cast<int>(AArray.size())) throw ERangeError(u"Invalid Index: " + IntToStr(AIndex));
  AArray.erase(AArray.begin() + AIndex);
}

String JoinStringArray(const TStringArray& AArray, StringView ASeparator) {
  String result;
  for (size_t i = 0; i < AArray.size(); ++i) {
    if (i > 0) result += ASeparator;
    result += AArray[i];
  }
  return result;
}

TStringArray SplitString(StringView AText, char16_t ASeparator) {
  TStringArray parts;
  size_t start = 0;
  for (;;) {
    size_t end = AText.find(ASeparator, start);
    // Empty pieces are kept: "\a\" splits into "", "a", "".
    parts.emplace_back(AText.substr(start, end == StringView::npos ? StringView::npos : end - start));
    if (end == StringView::npos) return parts;
    start = end + 1;
  }
}

bool ReplaceNextFolderWithEllipsis(TStringArray& AParts) {
  // Element 0 is empty because dir starts with "\". For example, "\a\b\c\" becomes
  // ["","a","b","c",""], then ["","...","b","c",""], then ["","...","c",""], then ["","...",""].
  // There it stops, and joining gives "\...\".
  if (std::find(AParts.begin(), AParts.end(), kEllipsis) == AParts.end()) {
    if (AParts.size() < 2) return false;
    AParts[1] = kEllipsis;
    return true;
  }
  if (AParts.size() <= 3) return false;
  DeleteStringArrayItem(AParts, 2);
  return true;
}

void FitPathWithEllipsis(const TTextMeasureFunc& AMeasure, int AMaxWidth, StringView APath, String& AFitText,
                         bool& ATruncated) {
  AFitText = String(APath);
  ATruncated = false;
  String drive = ExtractFileDrive(APath);
  // The last "\" or ":" splits the path. For example, "C:\a\f.txt" gives dir "C:\a\" and name
  // "f.txt".
  size_t lastDelimiter = APath.find_last_of(u"\\:");
  String dir(lastDelimiter == StringView::npos ? StringView() : APath.substr(0, lastDelimiter + 1));
  String name(lastDelimiter == StringView::npos ? APath : APath.substr(lastDelimiter + 1));

  if (drive.size() >= 2 && drive[0] == u'\\' && drive[1] == u'\\') {
    // "\\srv\share" is cut to "\\srv", so the share moves into dir: "\\srv\share\a\f" gives dir
    // "\share\a\".
    drive.resize(drive.find(u'\\', 2));  // the two backslashes and the server name
    dir.erase(0, drive.size());
  } else if (drive.size() == 2 && drive[1] == u':') {
    // The "C:" that dir starts with is removed, as it is kept in drive.
    dir.erase(0, 2);
  } else {
    return;
  }
  TStringArray parts = SplitString(dir, u'\\');

  TTextExtent extent;
  // A path that fits, or that cannot be measured, keeps its full text with ATruncated false.
  if (!Measure(AMeasure, drive + dir + name, AMaxWidth, extent) || extent.Width <= AMaxWidth) return;
  do {
    if (drive.empty() && dir.empty()) break;
    if (drive.empty()) {
      dir.clear();
    } else if (dir == u"\\") {
      drive.clear();
    } else if (dir != kEllipsisDir && ReplaceNextFolderWithEllipsis(parts)) {
      dir = JoinStringArray(parts, u"\\");
    } else {
      // "\...\", or a folder step that had nothing left to take (a drive-relative
      // path such as C:a\b\f keeps its first folder): the drive goes next.
      drive.clear();
    }
  } while (Measure(AMeasure, drive + dir + name, AMaxWidth, extent) && extent.Width > AMaxWidth);

  if (drive.empty() && dir.empty()) {
    bool nameTruncated;
    // Only the name is left to show; ATruncated is set below whatever nameTruncated says.
    FitTextWithEllipsis(AMeasure, AMaxWidth, name, AFitText, nameTruncated);
  } else {
    AFitText = drive + dir + name;
  }
  ATruncated = true;
}
