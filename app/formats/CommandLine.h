#pragma once
// Splitting a command line the way the classic run time's parameter reader does: a
// backslash is an ordinary character, so a quoted folder may end in one.
#include <vector>

#include "platform/base/String.h"

// Every parameter of the line, the program's name first. Characters up to U+0020
// separate parameters outside quotes; a quote toggles quoting and is dropped; a
// parameter that starts with an empty pair of quotes loses it, so "" alone gives none,
// and a lone quote at the end gives none either.
std::vector<String> SplitCommandLine(StringView commandLine);

// The parameters after the program's name.
std::vector<String> CommandLineArguments(StringView commandLine);
