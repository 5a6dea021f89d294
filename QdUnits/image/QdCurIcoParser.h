#pragma once
// The directory of cursor and icon files, read from bytes and checked against them, and
// the choice of an entry by width.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr char16_t kSCurIcoReadError[] = u"TQdCurIco cannot read stream.";

inline constexpr size_t kIconDirHeaderSize = 6;
inline constexpr size_t kIconDirEntrySize = 16;
inline constexpr uint16_t kResourceIcon = 1;
inline constexpr uint16_t kResourceCursor = 2;

// ICONDIRENTRY, in file order.
struct TIconDirEntry {
  uint8_t bWidth = 0;
  uint8_t bHeight = 0;
  uint8_t bColorCount = 0;
  uint8_t bReserved = 0;
  uint16_t wPlanes = 0;    // hot spot x in a cursor
  uint16_t wBitCount = 0;  // hot spot y in a cursor
  uint32_t dwBytesInRes = 0;
  uint32_t dwImageOffset = 0;
};

struct TIconDir {
  uint16_t Type = 0;  // 0, 1 (icon) or 2 (cursor)
  std::vector<TIconDirEntry> Entries;
};

// Reads the 6-byte header and the entries. False when the data is shorter than the
// directory, the type is 3 or more, or an entry's image lies outside the data.
bool ReadIconDir(std::span<const uint8_t> AData, TIconDir& ADir);

// The image bytes of an entry that ReadIconDir accepted.
std::span<const uint8_t> IconImageBytes(std::span<const uint8_t> AData, const TIconDirEntry& AEntry);

bool IsPngData(std::span<const uint8_t> AData);

// True when the bytes are PNG data or a DIB icon image (BITMAPINFOHEADER, colour table,
// colour bits and AND mask) that the bytes hold whole.
bool IsCompleteIconImage(std::span<const uint8_t> AImage);

// A one-image icon file: header (type, count 1), the entry with its image offset 22,
// then the image bytes.
std::vector<uint8_t> MakeSingleIconFile(uint16_t AType, const TIconDirEntry& AEntry,
                                        std::span<const uint8_t> AImage);

// Index of the entry shown first: the first of AWantedWidth, else 0 (-1 without entries).
int DefaultIconIndex(std::span<const int> AWidths, int AWantedWidth);

// Index of the entry that best fits ASize: the first of exactly that width, else the
// first of the largest width below it, else the first of the largest width (-1 without
// entries).
int IconIndexBySize(std::span<const int> AWidths, int ASize);

// The index an entry or frame list of ACount items shows for a wanted index: -1 when
// there are none or AIndex is below -1, else AIndex limited to ACount - 1.
int ClampImageIndex(int AIndex, int ACount);
