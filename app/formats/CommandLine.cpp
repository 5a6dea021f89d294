#include "app/formats/CommandLine.h"

namespace {

bool IsSeparator(char16_t c) { return c <= u' '; }

// The parameter starting at or after pos; pos moves past it. False when none is left.
bool NextParameter(StringView line, size_t& pos, String& parameter) {
  for (;;) {
    while (pos < line.size() && IsSeparator(line[pos])) ++pos;
    if (pos + 1 < line.size() && line[pos] == u'"' && line[pos + 1] == u'"')
      pos += 2;
    else
      break;
  }
  if (pos >= line.size()) return false;
  parameter.clear();
  while (pos < line.size() && !IsSeparator(line[pos])) {
    if (line[pos] == u'"') {
      ++pos;
      while (pos < line.size() && line[pos] != u'"') parameter += line[pos++];
      if (pos < line.size()) ++pos;
    } else {
      parameter += line[pos++];
    }
  }
  // Only a lone quote at the end leaves nothing: the line ends there.
  return !parameter.empty();
}

}  // namespace

std::vector<String> SplitCommandLine(StringView commandLine) {
  std::vector<String> result;
  size_t pos = 0;
  String parameter;
  while (NextParameter(commandLine, pos, parameter)) result.push_back(parameter);
  return result;
}

std::vector<String> CommandLineArguments(StringView commandLine) {
  std::vector<String> result = SplitCommandLine(commandLine);
  if (!result.empty()) result.erase(result.begin());
  return result;
}
