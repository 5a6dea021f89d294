/*
 * Holds an INI file in memory: FromBytes parses UTF-16 little-endian text and ToBytes writes it
 * back. Sections stay in FSections in the order they were first seen or added, with FIndex mapping
 * each folded name to its position; each section keeps Entries and Index the same way. Lookups
 * fold their argument, and removals rebuild the index because later positions shift.
 */
#include "platform/base/IniFile.h"

#include <bit>
#include <cstring>

namespace {

// Names compare without regard to ASCII case, so the index keys fold them.
String Fold(const String& s) { return LowerCase(s); }

// Any control character counts as blank, not only spaces and tabs.
bool IsBlank(char16_t c) { return c <= u' '; }

StringView TrimView(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A line break inside a name or value would split it into lines of its own on the
// next read (and could forge other keys), so it is written as a space.
String OneLine(const String& s) {
  String r = s;
  for (char16_t& c : r)
    if (c == u'\r' || c == u'\n') c = u' ';
  return r;
}

// Writes each unit low byte first, matching the FF FE mark ToBytes puts in front.
void Append(std::vector<uint8_t>& out, StringView s) {
  size_t at = out.size();
  out.resize(at + 2 * s.size());
  for (char16_t c : s) {
    out[at++] = static_cast<uint8_t>(c & 0xFF);
    out[at++] = static_cast<uint8_t>(c >> 8);
  }
}

}  // namespace

TIniFile::TIniFile() = default;

TIniFile TIniFile::FromBytes(const uint8_t* data, size_t size) {
  TIniFile ini;
  // Null data gives an empty file; bytes are read low byte first on any host.
  if (!data) return ini;
  size_t units = size / 2;  // an odd last byte is no character
  String text;
  text.resize(units);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(text.data(), data, units * 2);
  } else {
    for (size_t i = 0; i < units; ++i)
      text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  // A leading byte-order mark is skipped, not taken as part of the first line.
  size_t pos = (!text.empty() && text[0] == 0xFEFF) ? 1 : 0;

  TSection* current = nullptr;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    StringView line = TrimView(StringView(text).substr(pos, end - pos));
    pos = end;
    if (pos < text.size()) {
      // CR LF counts as one break; a lone CR or LF is a break too.
      if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n') ++pos;
      ++pos;
    }

    // Only a ';' at the start of the trimmed line makes a comment; one after a value stays in the
    // value.
    if (line.empty() || line[0] == u';') continue;
    // A header repeated later reopens the existing section, so its keys merge into the first.
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
      String name(TrimView(line.substr(1, line.size() - 2)));
      current = ini.Find(name);
      if (!current) current = &ini.Add(name);
      continue;
    }
    if (!current) continue;  // before the first section
    size_t eq = line.find(u'=');
    // A line with no '=' is skipped; a key may be empty, as in "=x".
    if (eq == StringView::npos) continue;
    String key(TrimView(line.substr(0, eq)));
    String fold = Fold(key);
    if (current->Index.count(fold)) continue;  // the first value stands
    current->Index.emplace(std::move(fold), current->Entries.size());
    current->Entries.push_back({std::move(key), String(TrimView(line.substr(eq + 1)))});
  }
  return ini;
}

std::vector<uint8_t> TIniFile::ToBytes() const {
  // Every line ends in CR LF and each section is followed by a blank line.
  std::vector<uint8_t> out{0xFF, 0xFE};
  for (const TSection& sec : FSections) {
    Append(out, u"[");
    Append(out, sec.Name);
    Append(out, u"]\r\n");
    for (const TEntry& e : sec.Entries) {
      Append(out, e.Key);
      Append(out, u"=");
      Append(out, e.Value);
      Append(out, u"\r\n");
    }
    Append(out, u"\r\n");
  }
  return out;
}

TIniFile::TSection* TIniFile::Find(const String& s) {
  auto it = FIndex.find(Fold(s));
  return it == FIndex.end() ? nullptr : &FSections[it->second];
}

const TIniFile::TSection* TIniFile::Find(const String& s) const {
  auto it = FIndex.find(Fold(s));
  return it == FIndex.end() ? nullptr : &FSections[it->second];
}

// Does not look for an existing section; callers call Find first.
TIniFile::TSection& TIniFile::Add(const String& s) {
  FIndex.emplace(Fold(s), FSections.size());
  FSections.push_back(TSection{s, {}, {}});
  return FSections.back();
}

const TIniFile::TEntry* TIniFile::FindEntry(const TSection& sec, const String& k) {
  auto it = sec.Index.find(Fold(k));
  return it == sec.Index.end() ? nullptr : &sec.Entries[it->second];
}

bool TIniFile::SectionExists(const String& s) const { return Find(s) != nullptr; }

bool TIniFile::ValueExists(const String& s, const String& k) const {
  const TSection* sec = Find(s);
  return sec && FindEntry(*sec, k);
}

String TIniFile::ReadString(const String& s, const String& k, const String& def) const {
  const TSection* sec = Find(s);
  const TEntry* e = sec ? FindEntry(*sec, k) : nullptr;
  return e ? e->Value : def;
}

void TIniFile::WriteString(const String& s, const String& k, const String& v) {
  // Stored as a read would give them back: trimmed, on one line.
  String name(TrimView(OneLine(s)));
  String key(TrimView(OneLine(k)));
  String value(TrimView(OneLine(v)));
  TSection* sec = Find(name);
  if (!sec) sec = &Add(name);
  auto it = sec->Index.find(Fold(key));
  if (it != sec->Index.end()) {
    // An existing key keeps the spelling it was first stored with; only the value changes.
    sec->Entries[it->second].Value = std::move(value);
    return;
  }
  sec->Index.emplace(Fold(key), sec->Entries.size());
  sec->Entries.push_back({std::move(key), std::move(value)});
}

void TIniFile::EraseSection(const String& s) {
  auto it = FIndex.find(Fold(s));
  if (it == FIndex.end()) return;
  // Erasing shifts every later section down one place, so the whole index is rebuilt.
  FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(it->second));
  FIndex.clear();
  for (size_t i = 0; i < FSections.size(); ++i) FIndex.emplace(Fold(FSections[i].Name), i);
}

void TIniFile::DeleteKey(const String& s, const String& k) {
  TSection* sec = Find(s);
  if (!sec) return;
  auto it = sec->Index.find(Fold(k));
  if (it == sec->Index.end()) return;
  sec->Entries.erase(sec->Entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  sec->Index.clear();
  for (size_t i = 0; i < sec->Entries.size(); ++i) sec->Index.emplace(Fold(sec->Entries[i].Key), i);
}

// Names come back in the order the sections were first read or added.
std::vector<String> TIniFile::Sections() const {
  std::vector<String> r;
  r.reserve(FSections.size());
  for (const TSection& sec : FSections) r.push_back(sec.Name);
  return r;
}

std::vector<String> TIniFile::Keys(const String& s) const {
  std::vector<String> r;
  if (const TSection* sec = Find(s))
    for (const TEntry& e : sec->Entries) r.push_back(e.Key);
  return r;
}
