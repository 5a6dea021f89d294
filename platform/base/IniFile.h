#pragma once
// INI text kept in memory: UTF-16LE, written whole with FF FE and CR LF.
// Sections and keys compare without regard to ASCII case and keep the order
// in which they were first seen; a repeated key keeps its first value.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/base/String.h"

class TIniFile {
public:
  TIniFile();

  // Reads bytes as UTF-16LE (a leading FF FE is skipped, an odd last byte dropped).
  static TIniFile FromBytes(const uint8_t* data, size_t size);
  std::vector<uint8_t> ToBytes() const;

  bool SectionExists(const String& s) const;
  bool ValueExists(const String& s, const String& k) const;
  String ReadString(const String& s, const String& k, const String& def) const;
  void WriteString(const String& s, const String& k, const String& v);
  void EraseSection(const String& s);
  void DeleteKey(const String& s, const String& k);
  std::vector<String> Sections() const;
  std::vector<String> Keys(const String& s) const;

private:
  struct TEntry {
    String Key;
    String Value;
  };
  struct TSection {
    String Name;
    std::vector<TEntry> Entries;
    std::unordered_map<String, size_t> Index;  // folded key -> entry
  };

  TSection* Find(const String& s);
  const TSection* Find(const String& s) const;
  TSection& Add(const String& s);
  static const TEntry* FindEntry(const TSection& sec, const String& k);

  std::vector<TSection> FSections;
  std::unordered_map<String, size_t> FIndex;  // folded section name -> section
};
