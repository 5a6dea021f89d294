/*
 * Builds version-resource blocks byte by byte for the reader's tests. A test describes a tree of
 * TNode values, and Emit writes each node with its three 16-bit header words, its UTF-16 key, its
 * value and its children, aligning with zero padding. Emit also records where each key's node
 * starts, so tests can corrupt a single field. MakeBlock assembles the usual tree of fixed
 * information, a string table and a translation list.
 */
#pragma once
// Version blocks laid out as a resource compiler lays them out, for tests of the reader.
#include <cstdint>
#include <map>
#include <vector>

#include "app/formats/VersionBlock.h"

namespace version_test {

// One node of a version block as a resource compiler lays it out.
struct TNode {
  String Key;
  std::vector<uint8_t> Value;
  // Stored as given: for text it counts UTF-16 units including the zero, and for binary it counts
  // bytes.
  uint16_t ValueLength = 0;
  // Written as the type word: 1 for text, 0 for binary.
  bool Text = false;
  std::vector<TNode> Children;
};

// A parent has no value, so its value length is 0.
inline TNode Parent(String key, std::vector<TNode> children, bool text = true) {
  return {std::move(key), {}, 0, text, std::move(children)};
}

// Each character goes in as two bytes, low first, followed by a zero unit. For example, "x" gives
// ValueLength 2 and four value bytes.
inline TNode TextValue(String key, const String& text) {
  TNode node{std::move(key), {}, static_cast<uint16_t>(text.size() + 1), true, {}};
  for (char16_t c : text + u'\0') {
    node.Value.push_back(static_cast<uint8_t>(c));
    node.Value.push_back(static_cast<uint8_t>(c >> 8));
  }
  return node;
}

inline TNode BinaryValue(String key, std::vector<uint8_t> bytes) {
  const auto length = static_cast<uint16_t>(bytes.size());
  return {std::move(key), std::move(bytes), length, false, {}};
}

inline void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Pads to a multiple of 4 of the whole buffer, so alignment holds only because the block starts at
// offset 0.
inline void Pad4(std::vector<uint8_t>& out) {
  while (out.size() % 4) out.push_back(0);
}

// Appends the node; each node's start is noted under its key.
inline void Emit(const TNode& node, std::vector<uint8_t>& out, std::map<String, size_t>& at) {
  const size_t start = out.size();
  // A key that occurs twice keeps the later node's offset.
  at[node.Key] = start;
  // Reserves the header: length at +0, value length at +2 and type at +4. The length is filled in
  // last.
  out.resize(start + 6);
  Put16(out, start + 2, node.ValueLength);
  Put16(out, start + 4, node.Text ? 1 : 0);
  for (char16_t c : node.Key + u'\0') {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (!node.Value.empty()) {
    Pad4(out);
    out.insert(out.end(), node.Value.begin(), node.Value.end());
  }
  for (const TNode& child : node.Children) {
    Pad4(out);
    Emit(child, out, at);
  }
  // The length is known only once the key, value and children are written. It covers those bytes
  // and excludes any padding added after the node.
  Put16(out, start, static_cast<uint16_t>(out.size() - start));
}

inline std::vector<uint8_t> FixedInfo(uint32_t productMS, uint32_t productLS) {
  // The test reads these back with the signature in the first word, the product version in the
  // fifth and sixth, and dwFileOS = 4 in the ninth.
  const uint32_t fields[13] = {0xFEEF04BD, 0x00010000, 0x00010002, 0x00030004, productMS, productLS, 0x3F, 0, 4, 1, 0,
                               0,          0};
  std::vector<uint8_t> bytes;
  for (uint32_t f : fields)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(f >> (8 * i)));
  return bytes;
}

// Language first, then code page, each low byte first. The reader returns the pair as one 32-bit
// value with the code page in the high half.
inline std::vector<uint8_t> Translation(uint16_t language, uint16_t codePage) {
  return {static_cast<uint8_t>(language), static_cast<uint8_t>(language >> 8), static_cast<uint8_t>(codePage),
          static_cast<uint8_t>(codePage >> 8)};
}

// A block with fixed information (product version 5.6.70.800), optionally strings of the
// translation 0411/04B0 and the translation list.
struct TFixture {
  std::vector<uint8_t> Bytes;
  std::map<String, size_t> At;
};

inline TFixture MakeBlock(bool withStrings, bool withProductVersion, bool withTranslation) {
  // 5 << 16 | 6 and 70 << 16 | 800 encode the product version 5.6.70.800. The root's value length
  // is the expected fixed-info size.
  TNode root{u"VS_VERSION_INFO", FixedInfo(5 << 16 | 6, 70 << 16 | 800), kFixedFileInfoSize, false, {}};
  if (withStrings) {
    // FileDescription comes first and Comments last, so the optional ProductVersion sits between
    // two strings.
    std::vector<TNode> strings{TextValue(u"FileDescription", u"ビューア")};
    if (withProductVersion) strings.push_back(TextValue(u"ProductVersion", u"1.2.3"));
    strings.push_back(TextValue(u"Comments", u"x"));
    root.Children.push_back(Parent(u"StringFileInfo", {Parent(u"041104B0", std::move(strings))}));
  }
  if (withTranslation)
    root.Children.push_back(Parent(u"VarFileInfo", {BinaryValue(u"Translation", Translation(0x0411, 0x04B0))}));
  TFixture fixture;
  Emit(root, fixture.Bytes, fixture.At);
  return fixture;
}

}  // namespace version_test
