#pragma once
// The path and time arithmetic of file lists, apart from the file system calls.
#include <cstdint>

#include "platform/base/DateTime.h"
#include "platform/base/String.h"

// The folder with one trailing backslash.
String IncludeTrailingBackslash(StringView ADir);
// The folder without its trailing backslash (a drive root C:\ becomes C:).
String ExcludeTrailingBackslash(StringView ADir);
// The name's extension with its dot, ASCII letters lowered; "" when it has none.
String LowerExtension(StringView AName);
// A file time (100 ns ticks since 1601-01-01, already local) as a date-time.
TDateTime FileTicksToDateTime(uint64_t ATicks);
