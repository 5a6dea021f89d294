#include "app/formats/VersionBlock.h"

#include <cassert>

#include "platform/base/ByteOrder.h"
#include "platform/base/Exception.h"
#include "platform/base/Format.h"

namespace {

// A path deeper than this is no path of a version block.
constexpr size_t kMaxDepth = 8;
constexpr size_t kHeaderSize = 6;  // wLength, wValueLength, wType

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// One node: its bytes [Start, End), its key and value, and where its children begin.
struct TNode {
  size_t End = 0;
  String Key;
  size_t ValueStart = 0;
  uint16_t ValueLength = 0;
  bool Text = false;
  size_t ChildrenStart = 0;
};

// Reads the node at Pos, which must lie wholly before Limit (the end of the node that holds
// it). False for a zero length and for any length, key or value that does not fit.
bool ReadNode(std::span<const uint8_t> Block, size_t Pos, size_t Limit, TNode& Node) {
  if (Pos > Limit || Limit - Pos < kHeaderSize) return false;
  const uint8_t* p = Block.data();
  const uint16_t length = Bytes::Le16(p + Pos);
  if (length < kHeaderSize || length > Limit - Pos) return false;
  Node.End = Pos + length;
  Node.ValueLength = Bytes::Le16(p + Pos + 2);
  Node.Text = Bytes::Le16(p + Pos + 4) == 1;
  Node.Key.clear();
  size_t at = Pos + kHeaderSize;
  for (;;) {
    if (Node.End - at < 2) return false;  // the key has no end inside the node
    const char16_t c = Bytes::Le16(p + at);
    at += 2;
    if (c == 0) break;
    Node.Key.push_back(c);
  }
  Node.ValueStart = Align4(at);
  const size_t valueBytes = Node.Text ? size_t{Node.ValueLength} * 2 : Node.ValueLength;
  if (valueBytes > 0 && (Node.ValueStart > Node.End || valueBytes > Node.End - Node.ValueStart)) return false;
  Node.ChildrenStart = Align4(Node.ValueStart + valueBytes);
  return true;
}

// Finds the child named Key of Parent into Child.
bool FindChild(std::span<const uint8_t> Block, const TNode& Parent, StringView Key, TNode& Child) {
  size_t pos = Parent.ChildrenStart;
  while (pos < Parent.End && Parent.End - pos >= kHeaderSize) {
    if (Bytes::Le16(Block.data() + pos) == 0) return false;  // the children end here
    if (!ReadNode(Block, pos, Parent.End, Child)) return false;
    if (SameText(Child.Key, Key)) return true;
    pos = Align4(Child.End);
  }
  return false;
}

}  // namespace

bool VersionQueryValue(std::span<const uint8_t> Block, StringView SubBlock, TVersionValue& Value) {
  TNode node;
  if (!ReadNode(Block, 0, Block.size(), node)) return false;
  size_t depth = 0;
  size_t start = 0;
  while (start <= SubBlock.size()) {
    size_t stop = SubBlock.find(u'\\', start);
    if (stop == StringView::npos) stop = SubBlock.size();
    if (stop > start) {
      if (++depth > kMaxDepth) return false;
      TNode child;
      if (!FindChild(Block, node, SubBlock.substr(start, stop - start), child)) return false;
      node = std::move(child);
    }
    start = stop + 1;
  }
  Value.Data = Block.data() + node.ValueStart;
  Value.Length = node.ValueLength;
  Value.Text = node.Text;
  return true;
}

TVsFixedFileInfo ReadFixedFileInfo(std::span<const uint8_t> Block) {
  TVersionValue value;
  if (!VersionQueryValue(Block, u"\\", value)) throw Exception(u"Cannot Read FixedFileInfo");
  if (value.Length != kFixedFileInfoSize) throw Exception(u"FixedFileInfo Record Wrong Size");
  uint32_t fields[13];
  for (size_t i = 0; i < 13; ++i) fields[i] = Bytes::Le32(value.Data + 4 * i);
  TVsFixedFileInfo info;
  info.dwSignature = fields[0];
  info.dwStrucVersion = fields[1];
  info.dwFileVersionMS = fields[2];
  info.dwFileVersionLS = fields[3];
  info.dwProductVersionMS = fields[4];
  info.dwProductVersionLS = fields[5];
  info.dwFileFlagsMask = fields[6];
  info.dwFileFlags = fields[7];
  info.dwFileOS = fields[8];
  info.dwFileType = fields[9];
  info.dwFileSubtype = fields[10];
  info.dwFileDateMS = fields[11];
  info.dwFileDateLS = fields[12];
  return info;
}

std::vector<uint32_t> ReadTranslations(std::span<const uint8_t> Block) {
  std::vector<uint32_t> translations;
  TVersionValue value;
  if (!VersionQueryValue(Block, u"\\VarFileInfo\\Translation", value)) return translations;
  // The stored length counts bytes here; a text node's bytes are twice as many, so the
  // entries lie inside the node either way.
  for (uint32_t i = 0; i < value.Length / 4; ++i) {
    const uint8_t* p = value.Data + 4 * i;
    translations.push_back(uint32_t{Bytes::Le16(p)} | uint32_t{Bytes::Le16(p + 2)} << 16);
  }
  return translations;
}

String ReadStringValue(std::span<const uint8_t> Block, StringView Translation, StringView Name) {
  String path = u"\\StringFileInfo\\";
  path += Translation;
  path += u'\\';
  path += Name;
  TVersionValue value;
  String text;
  if (!VersionQueryValue(Block, path, value)) return text;
  // A binary value counts bytes: never read past them.
  const size_t chars = value.Text ? value.Length : value.Length / 2;
  for (size_t i = 0; i < chars; ++i) {
    const char16_t c = Bytes::Le16(value.Data + 2 * i);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

String TranslationText(uint32_t Translation) {
  return Format(u"%4.4x%4.4x", {Translation & 0xFFFF, Translation >> 16});
}

TQdVersionBlock::TQdVersionBlock(std::vector<uint8_t> Buffer) : FBuffer(std::move(Buffer)) {
  FHasInfo = !FBuffer.empty();
  if (!FHasInfo) return;
  FFixedFileInfo = ReadFixedFileInfo(FBuffer);
  FTranslations = ReadTranslations(FBuffer);
}

String TQdVersionBlock::GetTranslationString(int Index) const {
  assert(FHasInfo && Index >= 0 && Index < GetTranslationCount());
  return TranslationText(FTranslations.at(static_cast<size_t>(Index)));
}

String TQdVersionBlock::GetStringValue(StringView Translation, StringView Name) const {
  assert(FHasInfo);
  return ReadStringValue(FBuffer, Translation, Name);
}

String TQdVersionBlock::GetProductVersionText(int Index) const {
  if (!FHasInfo) return u"No Version Information";
  if (GetTranslationCount() > 0) return GetStringValue(GetTranslationString(Index), u"ProductVersion");
  const uint32_t high = FFixedFileInfo.dwProductVersionMS;
  const uint32_t low = FFixedFileInfo.dwProductVersionLS;
  return Format(u"%d.%d.%d.%d", {high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF});
}
