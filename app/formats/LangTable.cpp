/*
 * Holds the built-in language table and derives everything from it: default-text lookups, the
 * lines and UTF-16LE bytes of the built-in language file, reads from a loaded file that fall back
 * to the table, and formatting that falls back to the built-in pattern when a translated one does
 * not fit. LangDefault's index is built once, on first use. The table's order decides the layout
 * of the generated file.
 */
#include "app/formats/LangTable.h"

#include <unordered_map>

#include "platform/base/IniFile.h"

namespace {

const TLangEntry kEntries[] = {
#include "resources/BuiltinLang.inc"
};

// A ';' comment line of 79 characters in all.
String Rule() { return u";" + String(78, u'-'); }

}  // namespace

const char16_t kDefaultLangFileName[] = u"KP日本語_かな.lang";
const char16_t kLangApplication[] = u"Application";
const char16_t kLangMainForm[] = u"MainForm";
const char16_t kLangButton[] = u"Lang: Button";
const char16_t kLangMsg[] = u"Lang: Msg";
const char16_t kLangFilter[] = u"Lang: Filter";

std::span<const TLangEntry> LangEntries() { return kEntries; }

String LangDefault(StringView section, StringView key) {
  // Looked up for every key of every file read: by folded name, not by a scan.
  static const std::unordered_map<String, const TLangEntry*> index = [] {
    std::unordered_map<String, const TLangEntry*> map;
    // Section and key are lower-cased and joined by a newline. emplace keeps the first entry when
    // two fold to the same key.
    for (const TLangEntry& e : kEntries) map.emplace(LowerCase(e.Section) + u'\n' + LowerCase(e.Key), &e);
    return map;
  }();
  const auto found = index.find(LowerCase(section) + u'\n' + LowerCase(key));
  // Default() gives the entry's Fallback when set, otherwise the text written to the built-in
  // file.
  return found == index.end() ? String() : String(found->second->Default());
}

std::vector<String> DefaultLangFileLines() {
  std::vector<String> lines = {
      Rule(),
      u";[General]",
      u";FileName=" + String(kDefaultLangFileName),
      u";Charset=UTF-16",
      u";Description=日本語_かな",
      Rule(),
      String(),
  };
  // Each section: its header, its keys, an empty line.
  const char16_t* section = nullptr;
  for (const TLangEntry& e : kEntries) {
    // A header is written whenever the section text differs from the previous entry's, so a
    // section split in the table would get two headers.
    if (!section || StringView(section) != e.Section) {
      // Blank lines go between sections only, not before the first header.
      if (section) lines.emplace_back();
      lines.push_back(u"[" + String(e.Section) + u"]");
      section = e.Section;
    }
    lines.push_back(String(e.Key) + u"=" + e.FileText);
  }
  lines.emplace_back();
  return lines;
}

std::vector<uint8_t> DefaultLangFileBytes() {
  // FF FE is the UTF-16LE byte-order mark.
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  auto put = [&bytes](char16_t c) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  };
  for (const String& line : DefaultLangFileLines()) {
    for (char16_t c : line) put(c);
    put(u'\r');
    put(u'\n');
  }
  return bytes;
}

String LangText(const TIniFile& ini, StringView section, StringView key) {
  const String s(section);
  const String k(key);
  // ValueExists separates a missing key, which takes the built-in text, from a key present with an
  // empty value.
  if (!ini.ValueExists(s, k)) return LangDefault(section, key);
  return ini.ReadString(s, k, String());
}

String LangFormat(StringView pattern, StringView builtin, std::initializer_list<FormatArg> args) {
  try {
    return Format(pattern, args);
  } catch (const EConvertError&) {
    // Reached when Format throws EConvertError for the language file's pattern.
    return Format(builtin, args);
  }
}

String ItemMessage(const String& pattern, const char16_t* key, const String& path, const String* reason) {
  const String builtin = LangDefault(kLangMsg, key);
  if (!reason) return LangFormat(pattern, builtin, {path});
  // " (%s)" is appended to both patterns, so the fallback still takes the reason.
  return LangFormat(pattern + u" (%s)", builtin + u" (%s)", {path, *reason});
}
