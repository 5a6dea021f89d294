#pragma once
// The built-in language texts (one table, in the order of the built-in language file),
// the bytes of that file, reading texts from a language file with the built-in ones as
// fall-back, and formatting language patterns safely.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/base/Format.h"
#include "platform/base/String.h"

class TIniFile;

struct TLangEntry {
  const char16_t* Section;
  const char16_t* Key;
  const char16_t* FileText;           // as the built-in file holds it
  const char16_t* Fallback = nullptr;  // when a missing key gives another text
  const char16_t* Default() const { return Fallback ? Fallback : FileText; }
};

// Every key in file order, sections grouped.
std::span<const TLangEntry> LangEntries();

// The built-in file's name (no folder).
extern const char16_t kDefaultLangFileName[];
// Section names.
extern const char16_t kLangApplication[];
extern const char16_t kLangMainForm[];
extern const char16_t kLangButton[];
extern const char16_t kLangMsg[];
extern const char16_t kLangFilter[];

// The text a missing key gives; empty for a key the table does not know.
String LangDefault(StringView section, StringView key);

// The built-in file: its lines, and its bytes (UTF-16LE, FF FE, CR LF after every line).
std::vector<String> DefaultLangFileLines();
std::vector<uint8_t> DefaultLangFileBytes();

// The key's text from a language file: missing gives the built-in text, present and
// empty gives empty.
String LangText(const TIniFile& ini, StringView section, StringView key);

// Formats a pattern from a language file; when it does not fit the arguments (a
// directive too many, of another kind, malformed or oversized), the built-in pattern is
// used instead.
String LangFormat(StringView pattern, StringView builtin, std::initializer_list<FormatArg> args);

// A pattern of "Lang: Msg" with one path, and " (reason)" when a reason is given; key
// names the pattern's built-in text, used when the pattern does not fit its arguments.
String ItemMessage(const String& pattern, const char16_t* key, const String& path, const String* reason = nullptr);
