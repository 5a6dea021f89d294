/*
 * Walks EMF and WMF record streams and checks, record by record, that every count, offset and
 * object index GDI will follow stays inside that record. The two public functions validate the
 * file header, step through records by their size fields and pass each record to TEmfRecord or
 * TWmfRecord, whose Check switches on the record type. Both reject at the first failing record and
 * accept only when they reach an end record. Embedded bitmaps go through DibLayout, which computes
 * the bytes their header implies so they can be compared with the bytes present.
 */
#include "platform/pictures/MetafileCheck.h"

#include <cstdlib>
#include <optional>

namespace {

// Embedded bitmaps stay within the bound of the program's own bitmaps.
constexpr uint64_t kMaxBitmapPixels = uint64_t(1) << 28;

// Little-endian reads inside one record. Callers make sure the bytes exist.
class TBytes {
 public:
  explicit TBytes(std::span<const uint8_t> bytes) : FBytes(bytes) {}
  uint64_t Size() const { return FBytes.size(); }
  // Compares against the space left instead of adding offset and length, so an offset of
  // 0xFFFFFFFF with a length of 8 cannot wrap around and pass.
  bool Has(uint64_t offset, uint64_t length) const { return offset <= Size() && length <= Size() - offset; }
  uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(FBytes[at] | (FBytes[at + 1] << 8)); }
  uint32_t U32(uint64_t at) const { return U16(at) | (uint32_t(U16(at + 2)) << 16); }
  int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
  std::span<const uint8_t> Sub(uint64_t offset, uint64_t length) const { return FBytes.subspan(offset, length); }

 private:
  std::span<const uint8_t> FBytes;
};

// ---------------------------------------------------------------------------
// Device-independent bitmaps inside records

struct TDibLayout {
  uint64_t InfoBytes;  // header, masks and colour table
  uint64_t BitsBytes;  // what the pixels take
};

// paletteIndices: the colour table holds 16-bit palette indices (DIB_PAL_COLORS).
std::optional<TDibLayout> DibLayout(TBytes info, bool paletteIndices) {
  // Twelve bytes cover the size field and the whole core header. A longer header must lie entirely
  // in the block before its fields, up to offset 36, are read.
  if (!info.Has(0, 12)) return std::nullopt;
  const uint32_t headerSize = info.U32(0);
  int64_t width, height;
  uint32_t bpp, compression = 0, sizeImage = 0, used = 0, entryBytes;
  // A 12-byte core header has unsigned 16-bit sides and three-byte colour entries. Longer headers
  // have signed 32-bit sides, where a negative height only flips the row order, so the absolute
  // value is the size.
  if (headerSize == 12) {
    width = info.U16(4);
    height = info.U16(6);
    bpp = info.U16(10);
    entryBytes = paletteIndices ? 2 : 3;
  } else {
    if (headerSize < 40 || !info.Has(0, headerSize)) return std::nullopt;
    // The int32 is widened before llabs, so INT32_MIN becomes 2147483648 instead of overflowing.
    width = std::llabs(info.I32(4));
    height = std::llabs(info.I32(8));
    bpp = info.U16(14);
    compression = info.U32(16);
    sizeImage = info.U32(20);
    used = info.U32(32);
    entryBytes = paletteIndices ? 2 : 4;
  }
  // Each side is below 2^32, so the product fits in 64 bits and cannot wrap before the comparison.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxBitmapPixels) return std::nullopt;
  // Without a used count, 8 bpp gives 256 entries, which is 1024 bytes with 4-byte entries, so
  // InfoBytes is 40 + 1024 = 1064.
  const uint64_t colours = used ? used : bpp <= 8 ? uint64_t(1) << bpp : 0;
  if (colours > 65536) return std::nullopt;
  const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;  // BI_BITFIELDS
  TDibLayout layout{headerSize + masks + colours * entryBytes, 0};
  switch (compression) {
    case 0:  // BI_RGB
    case 3:  // BI_BITFIELDS
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
      // Rows are padded to 32 bits. Width 3 at 24 bpp gives (72 + 31) / 32 * 4 = 12 bytes per row,
      // so two rows need 24 bytes.
      layout.BitsBytes = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4 * static_cast<uint64_t>(height);
      return layout;
    case 1:  // BI_RLE8
    case 2:  // BI_RLE4
    case 4:  // BI_JPEG
    case 5:  // BI_PNG
      // Compressed pixels have no size that follows from the dimensions, so the header's own byte
      // count is what must be present.
      layout.BitsBytes = sizeImage;
      return layout;
    default:
      return std::nullopt;
  }
}

// The header and colour table must fit the info block, and the pixels must fit the separate bits
// block, as EMF records hold them in two places.
bool SeparateDibFits(TBytes info, uint64_t bitsAvailable, bool paletteIndices) {
  const auto layout = DibLayout(info, paletteIndices);
  return layout && layout->InfoBytes <= info.Size() && layout->BitsBytes <= bitsAvailable;
}

// Header and pixels share one block, as in WMF records. The subtraction runs only after InfoBytes
// is found to fit, so it cannot wrap.
bool PackedDibFits(TBytes dib, bool paletteIndices) {
  const auto layout = DibLayout(dib, paletteIndices);
  return layout && layout->InfoBytes <= dib.Size() && layout->BitsBytes <= dib.Size() - layout->InfoBytes;
}

// ---------------------------------------------------------------------------
// EMF

enum : uint32_t { kEmfHeader = 1, kEmfEnd = 14 };
constexpr uint32_t kDibPalColors = 1;
constexpr uint32_t kStockObject = 0x80000000u;

// The fixed part of each record type GDI reads; 0: a type the checks leave alone.
constexpr uint16_t kEmfMinSize[123] = {
    0,   88,  28,  28,  28,  28,  28,  32,  32,  16,   // 0-9
    16,  16,  16,  16,  20,  20,  12,  12,  12,  12,   // 10-19
    12,  12,  12,  32,  12,  12,  16,  16,  8,   24,   // 20-29
    24,  24,  24,  8,   12,  32,  36,  12,  28,  24,   // 30-39
    12,  28,  24,  24,  32,  40,  40,  40,  12,  16,   // 40-49
    20,  16,  8,   24,  16,  40,  28,  12,  12,  8,    // 50-59
    8,   8,   24,  24,  24,  8,   8,   12,  8,   0,    // 60-69
    12,  32,  40,  28,  28,  16,  100, 108, 128, 140,  // 70-79
    76,  80,  104, 76,  76,  28,  28,  28,  28,  28,   // 80-89
    32,  32,  28,  32,  32,  52,  40,  40,  12,  340,  // 90-99
    12,  12,  12,  28,  48,  16,  16,  0,   36,  16,   // 100-109
    20,  24,  20,  20,  108, 12,  108, 0,   36,  20,   // 110-119
    20,  24,  608,                                     // 120-122
};

// Checks one EMF record against the header's handle count. The kEmfMinSize check runs first, so
// every fixed-offset field read in the switch lies inside the record. Types at or beyond the
// table's length skip that check and reach the default.
class TEmfRecord {
 public:
  TEmfRecord(TBytes record, uint32_t handles) : R(record), FHandles(handles) {}

  bool Check(uint32_t type) const {
    if (type < std::size(kEmfMinSize) && R.Size() < kEmfMinSize[type]) return false;
    switch (type) {
      // Point arrays have a count at 24 and points from 28. With 8-byte points, a count of 3 needs
      // 28 + 24 = 52 bytes.
      case 2: case 3: case 4: case 5: case 6: return Items(28, R.U32(24), 8);
      case 85: case 86: case 87: case 88: case 89: return Items(28, R.U32(24), 4);
      case 7: case 8: return PolyPoly(8);
      case 90: case 91: return PolyPoly(4);
      case 56: return Items(28, R.U32(24), 9);
      case 92: return Items(28, R.U32(24), 5);
      // The end record may carry palette entries, with a count at 8 and an offset at 12, 4 bytes
      // each. A count of 0 needs no offset.
      case kEmfEnd: return R.U32(8) == 0 || R.Has(R.U32(12), uint64_t(R.U32(8)) * 4);
      // These records accept stock objects (high bit set), and the next ones do not. Any other
      // index must be below the header's handle count.
      case 37: case 48: case 100: return Used(R.U32(8), true);
      case 40: case 51: case 101: return Used(R.U32(8), false);
      case 50: return Used(R.U32(8), false) && Items(20, R.U32(16), 4);
      // Records that create an object need an index from 1 up to, but not including, the handle
      // count.
      case 38: case 39: case 82: case 99: return Created(R.U32(8));
      case 49: return Created(R.U32(8)) && Items(16, R.U16(14), 4);
      case 122: return Created(R.U32(8)) && Items(608, R.U32(604), 1);
      case 93: case 94: return Created(R.U32(8)) && Bitmap(16, R.U32(12));
      case 95: return Created(R.U32(8)) && Bitmap(12, 0) && Items(52, R.U32(48), 4);
      case 70: case 102: return Items(12, R.U32(8), 1);
      case 103: return Items(28, R.U32(24), 1);
      case 105: case 106: return Items(16, R.U32(12), 1);
      // The two sizes are summed in 64 bits, so two large 32-bit values cannot wrap into a small
      // total.
      case 110: case 112: case 113: return Items(20, uint64_t(R.U32(12)) + R.U32(16), 1);
      case 121: return Items(24, uint64_t(R.U32(16)) + R.U32(20), 1);
      case 71: return Used(R.U32(28), true) && Region(32, R.U32(24), false);
      case 72: return Used(R.U32(28), true) && Region(40, R.U32(24), false);
      case 73: case 74: return Region(28, R.U32(24), false);
      case 75: return Region(16, R.U32(8), true);
      case 76: case 77: case 114: case 116: return Bitmap(84, R.U32(80));
      case 78: return Bitmap(84, R.U32(80)) && Bitmap(112, R.U32(108));
      case 79: return Bitmap(96, R.U32(92)) && Bitmap(124, R.U32(120));
      case 80: case 81: return Bitmap(48, R.U32(64));
      case 83: return Text(36, 1);
      case 84: return Text(36, 2);
      case 96: case 97: return PolyText(type == 96 ? 1 : 2);
      case 108: return SmallText();
      case 118: return Gradient();
      default: return true;
    }
  }

 private:
  // count items of itemBytes from offset on lie inside the record.
  bool Items(uint64_t offset, uint64_t count, uint64_t itemBytes) const { return R.Has(offset, count * itemBytes); }

  bool Used(uint32_t index, bool stockAllowed) const {
    return (index & kStockObject) ? stockAllowed : index < FHandles;
  }
  bool Created(uint32_t index) const { return index >= 1 && index < FHandles; }

  // nPolys at 24, point count at 28, the counts from 32, then the points.
  bool PolyPoly(uint64_t pointBytes) const {
    const uint64_t polys = R.U32(24), points = R.U32(28);
    if (!Items(32, polys * 4 + points * pointBytes, 1)) return false;
    uint64_t sum = 0;
    for (uint64_t i = 0; i < polys; ++i) sum += R.U32(32 + 4 * i);
    return sum <= points;
  }

  // offBmi, cbBmi, offBits, cbBits at at, at + 4, at + 8, at + 12.
  bool Bitmap(uint64_t at, uint32_t usage) const {
    const uint32_t offInfo = R.U32(at), infoBytes = R.U32(at + 4), offBits = R.U32(at + 8), bitsBytes = R.U32(at + 12);
    // When both sizes are zero the record carries no bitmap. Otherwise both blocks must lie in the
    // record before the header inside is read.
    if (infoBytes == 0 && bitsBytes == 0) return true;
    if (!R.Has(offInfo, infoBytes) || !R.Has(offBits, bitsBytes)) return false;
    return SeparateDibFits(TBytes(R.Sub(offInfo, infoBytes)), bitsBytes, usage == kDibPalColors);
  }

  // Region data: a 32-byte header whose rectangle count fits the size.
  bool Region(uint64_t at, uint32_t bytes, bool emptyAllowed) const {
    if (bytes == 0) return emptyAllowed;
    if (bytes < 32 || !R.Has(at, bytes)) return false;
    // The 32-byte header holds the rectangle count at offset 8, followed by 16-byte rectangles, so
    // 64 bytes hold up to two.
    return 32 + uint64_t(R.U32(at + 8)) * 16 <= bytes;
  }

  // An EMRTEXT at at: nChars at +8, offString at +12, fOptions at +16, offDx at +36.
  bool Text(uint64_t at, uint64_t charBytes) const {
    const uint64_t chars = R.U32(at + 8), offString = R.U32(at + 12), options = R.U32(at + 16), offDx = R.U32(at + 36);
    if (chars > 0 && !R.Has(offString, chars * charBytes)) return false;
    // Without ETO_PDY each character has one 4-byte advance. An offDx of 0 passes with no advance
    // array.
    const uint64_t dxBytes = chars * 4 * ((options & 0x2000) ? 2 : 1);  // ETO_PDY: x and y advances
    return offDx == 0 || R.Has(offDx, dxBytes);
  }

  bool PolyText(uint64_t charBytes) const {
    const uint64_t strings = R.U32(36);
    // Every 40-byte EMRTEXT must fit before any is read. Their string and advance offsets are
    // checked against the whole record.
    if (!Items(40, strings, 40)) return false;
    for (uint64_t i = 0; i < strings; ++i)
      if (!Text(40 + 40 * i, charBytes)) return false;
    return true;
  }

  bool SmallText() const {
    const uint64_t chars = R.U32(16), options = R.U32(20);
    // For example, 5 one-byte characters with a clip rectangle need 36 + 16 + 5 = 57 bytes.
    const uint64_t clip = (options & 0x100) ? 0 : 16;  // ETO_NO_RECT
    const uint64_t charBytes = (options & 0x200) ? 1 : 2;  // ETO_SMALL_CHARS
    return Items(36 + clip, chars, charBytes);
  }

  // Vertices of 16 bytes, then triangles of three or rectangles of two vertex indices.
  bool Gradient() const {
    const uint64_t vertices = R.U32(24), shapes = R.U32(28);
    const uint64_t corners = R.U32(32) == 2 ? 3 : 2;  // GRADIENT_FILL_TRIANGLE
    // With 4 vertices and 2 rectangles the indices start at 36 + 64 = 100 and need 2 * 2 * 4 = 16
    // more bytes. Each index must then name an existing vertex.
    const uint64_t indices = 36 + vertices * 16;
    if (!Items(indices, shapes * corners, 4)) return false;
    for (uint64_t i = 0; i < shapes * corners; ++i)
      if (R.U32(indices + 4 * i) >= vertices) return false;
    return true;
  }

  TBytes R;
  uint32_t FHandles;
};

// ---------------------------------------------------------------------------
// WMF

constexpr uint64_t kWmfHeaderBytes = 18;

// The 6-byte size and function prefix is already stripped from the parameters, and object indices
// are bounded by the WMF header's object count.
class TWmfRecord {
 public:
  // params: the record's parameter words.
  TWmfRecord(TBytes params, uint32_t objects) : P(params), FObjects(objects) {}

  bool Check(uint16_t function) const {
    switch (function) {
      case 0x0000: return true;                                     // EOF
      case 0x012A: case 0x012B: case 0x012C: case 0x012D: case 0x01F0: case 0x0234:
        return Words(1) && Object(0);                               // region, select, delete, palette
      case 0x0228: return Words(2) && Object(0) && Object(1);       // FILLREGION
      case 0x0429: return Words(4) && Object(0) && Object(1);       // FRAMEREGION
      case 0x0037: case 0x00F7: case 0x0436:                        // palettes: start/version, count, entries
        // A start or version word, then a count, then 2 words per 4-byte entry.
        return Words(2) && Words(2 + 2 * uint64_t(Word(1)));
      case 0x0324: case 0x0325: return Words(1) && Words(1 + 2 * uint64_t(Word(0)));
      case 0x0538: return PolyPolygon();
      // The string is padded to whole words and followed by two more words, so a length of 5 needs
      // 1 + 3 + 2 = 6 words.
      case 0x0521: return Words(1) && Words(1 + (uint64_t(Word(0)) + 1) / 2 + 2);  // TEXTOUT
      case 0x0A32: return ExtTextOut();
      case 0x0626: return Words(2) && Words(2 + (uint64_t(Word(1)) + 1) / 2);       // ESCAPE
      case 0x02FA: return Words(5);                                                 // CREATEPENINDIRECT
      case 0x02FB: return Words(9);                                                 // CREATEFONTINDIRECT
      case 0x02FC: return Words(4);                                                 // CREATEBRUSHINDIRECT
      case 0x06FF: return Region();
      case 0x0142: return Words(2) && PackedDib(2, Word(1) == kDibPalColors);       // DIBCREATEPATTERNBRUSH
      // More than 9 words means a packed DIB follows from word 8. Shorter records need only their
      // 8 fixed words.
      case 0x0940: return Words() > 9 ? PackedDib(8, false) : Words(8);            // DIBBITBLT
      case 0x0B41: return Words() > 11 ? PackedDib(10, false) : Words(10);         // DIBSTRETCHBLT
      case 0x0D33: return Words(9) && PackedDib(9, Word(0) == kDibPalColors);      // SETDIBTODEV
      case 0x0F43: return Words(11) && PackedDib(11, Word(2) == kDibPalColors);    // STRETCHDIB
      case 0x01F9: case 0x0922: case 0x0B23: return false;  // bitmaps of Windows 2, not checked
      // For example, function 0x0418 needs at least 4 parameter words.
      default:
        // Other fixed records: the high byte of the function is their parameter count.
        return Words(function >> 8);
    }
  }

 private:
  uint64_t Words() const { return P.Size() / 2; }
  bool Words(uint64_t count) const { return count <= Words(); }
  uint16_t Word(uint64_t index) const { return P.U16(2 * index); }
  bool Object(uint64_t index) const { return Word(index) < FObjects; }

  bool PolyPolygon() const {
    if (!Words(1)) return false;
    // Two polygons of 3 and 4 points need 1 + 2 + 2 * 7 = 17 words. The per-polygon counts are
    // read only after they are known to be present.
    const uint64_t polys = Word(0);
    if (!Words(1 + polys)) return false;
    uint64_t points = 0;
    for (uint64_t i = 0; i < polys; ++i) points += Word(1 + i);
    return Words(1 + polys + 2 * points);
  }

  // y, x, count, options, a rectangle when clipped or opaque, the string.
  bool ExtTextOut() const {
    if (!Words(4)) return false;
    // Opaque or clipped text puts a 4-word rectangle before the string, so 5 characters need 4 + 4
    // + 3 = 11 words.
    const uint64_t rect = (Word(3) & 0x0006) ? 4 : 0;  // ETO_OPAQUE, ETO_CLIPPED
    return Words(4 + rect + (uint64_t(Word(2)) + 1) / 2);
  }

  // Ten header words, then scans of count + 4 words each.
  bool Region() const {
    if (!Words(11)) return false;
    uint64_t at = 11;
    // Each scan's count word is checked to exist before it is read, and the scan's end is checked
    // before the next one. A scan count far beyond the data therefore fails at the first scan that
    // does not fit.
    for (uint64_t scan = 0, scans = Word(5); scan < scans; ++scan) {
      if (!Words(at + 1)) return false;
      at += uint64_t(Word(at)) + 4;
      if (!Words(at)) return false;
    }
    return true;
  }

  bool PackedDib(uint64_t word, bool paletteIndices) const {
    return Words(word) && PackedDibFits(TBytes(P.Sub(2 * word, P.Size() - 2 * word)), paletteIndices);
  }

  TBytes P;
  uint32_t FObjects;
};

}  // namespace

// Needs an 88-byte header. nBytes at offset 48 bounds the walk, so bytes past it are never read as
// records, and the handle count comes from the 16-bit value at 56.
bool IsPlayableEmf(std::span<const uint8_t> emf) {
  const TBytes file(emf);
  if (!file.Has(0, 88) || file.U32(0) != kEmfHeader || file.U32(40) != 0x464D4520) return false;  // " EMF"
  const uint64_t total = file.U32(48);
  if (total > file.Size()) return false;
  const uint32_t handles = file.U16(56);
  for (uint64_t at = 0; at + 8 <= total;) {
    const uint32_t type = file.U32(at);
    const uint64_t size = file.U32(at + 4);
    // Since at + 8 <= total, total - at cannot wrap. A size below 8, not a multiple of 4, or
    // running past nBytes stops the walk.
    if (size < 8 || size % 4 != 0 || size > total - at) return false;
    // The first record must be the header, and no later record may be one.
    if ((at == 0) != (type == kEmfHeader)) return false;
    if (!TEmfRecord(TBytes(emf.subspan(at, size)), handles).Check(type)) return false;
    // Records after the first end record are not checked, and reaching nBytes without an end
    // record fails.
    if (type == kEmfEnd) return true;
    at += size;
  }
  return false;
}

// Accepts type 1 or 2 with a 9-word header. The object count at offset 10 bounds every object
// index in the records.
bool IsPlayableWmf(std::span<const uint8_t> wmf) {
  const TBytes file(wmf);
  if (!file.Has(0, kWmfHeaderBytes)) return false;
  const uint16_t type = file.U16(0), headerWords = file.U16(2);
  if ((type != 1 && type != 2) || headerWords != kWmfHeaderBytes / 2) return false;
  const uint32_t objects = file.U16(10);
  for (uint64_t at = kWmfHeaderBytes; at + 6 <= file.Size();) {
    // Sizes are in 16-bit words and include the 6-byte prefix, so 3 words is the smallest record
    // accepted.
    const uint64_t size = uint64_t(file.U32(at)) * 2;
    if (size < 6 || size > file.Size() - at) return false;
    const uint16_t function = file.U16(at + 4);
    if (!TWmfRecord(TBytes(wmf.subspan(at + 6, size - 6)), objects).Check(function)) return false;
    if (function == 0) return true;
    at += size;
  }
  return false;
}
