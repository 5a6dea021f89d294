#include "app/formats/FileListPaths.h"

String IncludeTrailingBackslash(StringView ADir) {
  String dir(ADir);
  if (dir.empty() || dir.back() != u'\\') dir += u'\\';
  return dir;
}

String ExcludeTrailingBackslash(StringView ADir) {
  String dir(ADir);
  if (!dir.empty() && dir.back() == u'\\') dir.pop_back();
  return dir;
}

String LowerExtension(StringView AName) {
  // The extension starts at the last dot after the last path or drive separator.
  const size_t dot = AName.find_last_of(u".\\:");
  if (dot == StringView::npos || AName[dot] != u'.') return String();
  return LowerCase(AName.substr(dot));
}

TDateTime FileTicksToDateTime(uint64_t ATicks) {
  // Days from 1601-01-01 to 1899-12-30.
  constexpr double kEpochDays = 109205.0;
  constexpr double kTicksPerDay = 864000000000.0;
  return static_cast<double>(ATicks) / kTicksPerDay - kEpochDays;
}
