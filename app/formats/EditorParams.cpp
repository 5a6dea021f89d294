/*
 * Fills an external program's option template in one left-to-right scan, matching each "$" against
 * a small table of placeholders whose values are all built before the scan. The file kind decides
 * whether the text placeholders may match at all, or whether the call gives an empty result.
 */
#include "app/formats/EditorParams.h"

#include <iterator>

#include "app/formats/KPLibText.h"

namespace {

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// True when the text at APos starts with AName (upper case), ASCII letters folded.
bool StartsWithFolded(StringView AText, size_t APos, StringView AName) {
  // The length test comes first so the compare loop never reads past the end of the template.
  if (AText.size() - APos < AName.size()) return false;
  for (size_t i = 0; i < AName.size(); ++i)
    if (FoldAscii(AText[APos + i]) != AName[i]) return false;
  return true;
}

}  // namespace

String MakeEditorParams(StringView ATemplate, StringView AFileName, int AFileType, const TQdEditorCaret& ACaret) {
  const bool text = IsTextKind(AFileType);
  if (!text && AFileType != 0 && !IsImageKind(AFileType)) return String();

  struct TPlaceholder {
    StringView Name;  // upper case, "$" included
    String Value;
  };
  String quoted;
  quoted.reserve(AFileName.size() + 2);
  quoted.append(u"\"").append(AFileName).append(u"\"");
  TPlaceholder placeholders[] = {
      {u"$F", std::move(quoted)},
      {u"$L", IntToStr(int64_t{ACaret.Src.Y} + 1)},
      {u"$CH", IntToStr(ACaret.Src.X)},
      {u"$CO", IntToStr(ACaret.Column.X)},
  };
  // Only the first table entry ($F) may match for binary and image kinds, so their "$L" stays
  // literal.
  const size_t usable = text ? std::size(placeholders) : 1;

  String result;
  result.reserve(ATemplate.size());
  size_t pos = 0;
  // For example, with "-n$l $F" and Src.Y = 4, "$l" folds to "$L" and gives "5", and "$F" gives
  // the quoted path: -n5 "path".
  while (pos < ATemplate.size()) {
    const TPlaceholder* found = nullptr;
    if (ATemplate[pos] == u'$')
      for (size_t i = 0; i < usable && !found; ++i)
        if (StartsWithFolded(ATemplate, pos, placeholders[i].Name)) found = &placeholders[i];
    if (found) {
      result += found->Value;
      pos += found->Name.size();
    } else {
      // A "$" that starts no placeholder is copied as typed.
      result += ATemplate[pos++];
    }
  }
  return result;
}
