/*
 * Parses icon and cursor files held in a byte span, reading every multi-byte field as
 * little-endian. ReadIconDir checks the header and each entry's range, and afterwards
 * IconImageBytes can slice an entry's image without further checks. IsPngData and
 * IsCompleteIconImage classify an image and check that a DIB image's declared header, colour
 * table, colour bits and mask fit in its bytes. MakeSingleIconFile rewraps one entry's image as a
 * file of one entry, so that an icon class can load it alone. DefaultIconIndex, IconIndexBySize
 * and ClampImageIndex pick an entry from a list of widths.
 */
#include "QdUnits/image/QdCurIcoParser.h"

#include <algorithm>
#include <cstring>

namespace {

// Little-endian: the first byte is the lowest.
uint16_t Le16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
uint32_t Le32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}
void PutLe16(uint8_t* P, uint16_t V) {
  P[0] = static_cast<uint8_t>(V);
  P[1] = static_cast<uint8_t>(V >> 8);
}
void PutLe32(uint8_t* P, uint32_t V) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(V >> (8 * i));
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Bytes of one DIB row of AWidth pixels, padded to 4 bytes.
uint64_t DibStride(uint64_t AWidth, uint64_t ABitCount) { return (AWidth * ABitCount + 31) / 32 * 4; }

}  // namespace

bool ReadIconDir(std::span<const uint8_t> AData, TIconDir& ADir) {
  // Reset first; on a false return the directory may still hold the type and the entries read
  // before the failing one.
  ADir = TIconDir{};
  if (AData.size() < kIconDirHeaderSize) return false;
  const uint16_t type = Le16(AData.data() + 2);
  const uint16_t count = Le16(AData.data() + 4);
  // Only types 0, 1 and 2 pass.
  if (type >= 3) return false;
  // The whole entry table must fit after the header; the subtraction cannot wrap, since the size
  // was checked above.
  if (AData.size() - kIconDirHeaderSize < size_t{count} * kIconDirEntrySize) return false;

  ADir.Type = type;
  ADir.Entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = AData.data() + kIconDirHeaderSize + i * kIconDirEntrySize;
    TIconDirEntry e;
    e.bWidth = p[0];
    e.bHeight = p[1];
    e.bColorCount = p[2];
    e.bReserved = p[3];
    e.wPlanes = Le16(p + 4);
    e.wBitCount = Le16(p + 6);
    e.dwBytesInRes = Le32(p + 8);
    e.dwImageOffset = Le32(p + 12);
    // Summed in 64 bits, so an offset near the 32-bit limit plus a size cannot wrap round and pass
    // the check.
    if (uint64_t{e.dwImageOffset} + e.dwBytesInRes > AData.size()) return false;
    ADir.Entries.push_back(e);
  }
  return true;
}

std::span<const uint8_t> IconImageBytes(std::span<const uint8_t> AData, const TIconDirEntry& AEntry) {
  // Relies on the range check of ReadIconDir; a range outside AData is not checked here.
  return AData.subspan(AEntry.dwImageOffset, AEntry.dwBytesInRes);
}

bool IsPngData(std::span<const uint8_t> AData) {
  return AData.size() >= sizeof(kPngSignature) && std::memcmp(AData.data(), kPngSignature, sizeof(kPngSignature)) == 0;
}

bool IsCompleteIconImage(std::span<const uint8_t> AImage) {
  // PNG images pass without further checks.
  if (IsPngData(AImage)) return true;
  constexpr uint32_t kInfoHeaderSize = 40;
  constexpr uint32_t kBiRgb = 0, kBiBitFields = 3;
  if (AImage.size() < kInfoHeaderSize) return false;
  const uint8_t* h = AImage.data();
  const uint32_t headerSize = Le32(h);
  const int32_t width = static_cast<int32_t>(Le32(h + 4));
  const int32_t doubleHeight = static_cast<int32_t>(Le32(h + 8));
  const uint16_t bitCount = Le16(h + 14);
  const uint32_t compression = Le32(h + 16);
  const uint32_t colorsUsed = Le32(h + 32);
  if (headerSize < kInfoHeaderSize || headerSize > AImage.size()) return false;
  // The height counts the colour bits and the AND mask together.
  if (width <= 0 || doubleHeight < 2) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;

  uint64_t table = 0;
  if (compression == kBiBitFields) {
    if (bitCount != 16 && bitCount != 32) return false;
    if (headerSize == kInfoHeaderSize) table = 12;  // the three masks follow the header
  } else if (compression != kBiRgb) {
    return false;
  }
  // A palette of colorsUsed entries, or 2^bitCount when 0, at 4 bytes each: 4 bits with 0 used
  // gives 16 x 4 = 64 bytes.
  if (bitCount <= 8) {
    const uint32_t maxColors = 1u << bitCount;
    if (colorsUsed > maxColors) return false;
    table = 4 * uint64_t{colorsUsed ? colorsUsed : maxColors};
  }
  // An odd doubled height rounds down.
  const uint64_t height = static_cast<uint64_t>(doubleHeight / 2);
  const uint64_t colorBits = DibStride(static_cast<uint64_t>(width), bitCount) * height;
  const uint64_t maskBits = DibStride(static_cast<uint64_t>(width), 1) * height;
  // A 32 x 32 image of 32 bits needs 40 + 0 + 128 x 32 + 4 x 32 = 4264 bytes.
  return uint64_t{headerSize} + table + colorBits + maskBits <= AImage.size();
}

std::vector<uint8_t> MakeSingleIconFile(uint16_t AType, const TIconDirEntry& AEntry,
                                        std::span<const uint8_t> AImage) {
  // The image follows the header and its single entry directly.
  constexpr uint32_t kImageOffset = kIconDirHeaderSize + kIconDirEntrySize;
  std::vector<uint8_t> file(kImageOffset + AImage.size());
  uint8_t* p = file.data();
  PutLe16(p, 0);
  PutLe16(p + 2, AType);
  PutLe16(p + 4, 1);
  p += kIconDirHeaderSize;
  p[0] = AEntry.bWidth;
  p[1] = AEntry.bHeight;
  p[2] = AEntry.bColorCount;
  p[3] = AEntry.bReserved;
  PutLe16(p + 4, AEntry.wPlanes);
  PutLe16(p + 6, AEntry.wBitCount);
  PutLe32(p + 8, AEntry.dwBytesInRes);
  // Only the image offset changes; the other entry fields are copied, a cursor's hot spot in
  // planes and bit count included.
  PutLe32(p + 12, kImageOffset);
  std::copy(AImage.begin(), AImage.end(), file.begin() + kImageOffset);
  return file;
}

int DefaultIconIndex(std::span<const int> AWidths, int AWantedWidth) {
  // -1 for no entries; else the first equal width, or 0 when none is equal.
  if (AWidths.empty()) return -1;
  auto it = std::find(AWidths.begin(), AWidths.end(), AWantedWidth);
  return it == AWidths.end() ? 0 : static_cast<int>(it - AWidths.begin());
}

int IconIndexBySize(std::span<const int> AWidths, int ASize) {
  if (AWidths.empty()) return -1;
  auto exact = std::find(AWidths.begin(), AWidths.end(), ASize);
  if (exact != AWidths.end()) return static_cast<int>(exact - AWidths.begin());
  // Largest width not above ASize, else the largest of all; the first entry of it wins.
  int best = -1;
  for (int w : AWidths)
    if (w <= ASize && w > best) best = w;
  if (best < 0) best = *std::max_element(AWidths.begin(), AWidths.end());
  return static_cast<int>(std::find(AWidths.begin(), AWidths.end(), best) - AWidths.begin());
}

int ClampImageIndex(int AIndex, int ACount) {
  // With 3 entries: 5 gives 2, -1 and -2 give -1; with no entries, always -1.
  if (ACount <= 0 || AIndex < -1) return -1;
  return std::min(AIndex, ACount - 1);
}
