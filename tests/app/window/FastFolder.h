#pragma once
// Making many files in one folder quickly under Wine, for tests and benchmarks.
#include "platform/base/String.h"

// The folder as new files are best created in it. Wine looks a new name up against every
// name of the folder, ignoring case, unless the path is given in its Unix spelling: that
// makes a folder of 100,000 files take half an hour. Elsewhere the path itself.
String FolderForCreating(const String& folder);
