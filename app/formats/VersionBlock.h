#pragma once
// Reads a Windows version resource (the block GetFileVersionInfoW hands back) from its
// bytes: the fixed file information, the translations and the string values. The bytes
// come from an executable, so every stored length is checked against the block that
// holds it before use; a length that does not fit fails the query.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/String.h"

// VS_FIXEDFILEINFO: 13 unsigned 32-bit values in this order.
struct TVsFixedFileInfo {
  uint32_t dwSignature = 0;
  uint32_t dwStrucVersion = 0;
  uint32_t dwFileVersionMS = 0;
  uint32_t dwFileVersionLS = 0;
  uint32_t dwProductVersionMS = 0;
  uint32_t dwProductVersionLS = 0;
  uint32_t dwFileFlagsMask = 0;
  uint32_t dwFileFlags = 0;
  uint32_t dwFileOS = 0;
  uint32_t dwFileType = 0;
  uint32_t dwFileSubtype = 0;
  uint32_t dwFileDateMS = 0;
  uint32_t dwFileDateLS = 0;
};
inline constexpr uint32_t kFixedFileInfoSize = 52;

// The value of one node of the block, as the system's query gives it.
struct TVersionValue {
  const uint8_t* Data = nullptr;
  // The stored value length: bytes for a binary value, characters for a text value.
  uint32_t Length = 0;
  bool Text = false;
};

// Looks up a path such as "\", "\VarFileInfo\Translation" or
// "\StringFileInfo\041104B0\ProductVersion" (names compared without regard to ASCII
// case). False when the path is not there or the block is malformed on the way to it.
bool VersionQueryValue(std::span<const uint8_t> Block, StringView SubBlock, TVersionValue& Value);

// Raise Exception "Cannot Read FixedFileInfo" when the query fails and
// "FixedFileInfo Record Wrong Size" when the value is not 52 bytes.
TVsFixedFileInfo ReadFixedFileInfo(std::span<const uint8_t> Block);
// Language in the low 16 bits, code page in the high; none when the query fails.
std::vector<uint32_t> ReadTranslations(std::span<const uint8_t> Block);
// The text up to its terminating zero; empty when the query fails.
String ReadStringValue(std::span<const uint8_t> Block, StringView Translation, StringView Name);

// Eight upper-case hex digits, language first ("041104B0").
String TranslationText(uint32_t Translation);

// What the version block of a file says, read from its bytes (empty: the file has none).
class TQdVersionBlock {
 public:
  explicit TQdVersionBlock(std::vector<uint8_t> Buffer);

  bool HasInfo() const { return FHasInfo; }
  const TVsFixedFileInfo& FixedFileInfo() const { return FFixedFileInfo; }
  const std::vector<uint32_t>& Translations() const { return FTranslations; }

  int GetTranslationCount() const { return static_cast<int>(FTranslations.size()); }
  // Need HasInfo and an index from 0 to the count - 1.
  String GetTranslationString(int Index) const;
  String GetStringValue(StringView Translation, StringView Name) const;
  // "ProductVersion" of the translation, the four product version numbers joined by dots
  // when there is no translation, "No Version Information" without a block.
  String GetProductVersionText(int Index) const;

 private:
  std::vector<uint8_t> FBuffer;
  bool FHasInfo = false;
  TVsFixedFileInfo FFixedFileInfo;
  std::vector<uint32_t> FTranslations;
};
