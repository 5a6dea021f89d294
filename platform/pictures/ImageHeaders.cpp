#include "platform/pictures/ImageHeaders.h"
#include "platform/base/ByteOrder.h"
#include "platform/graphics/PixelBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

using namespace std::literals;

namespace {

using namespace Bytes;

// ---------------------------------------------------------------------------
// Arithmetic

// Nearest integer, halves to even; values no 32-bit integer holds give 0.
int32_t RoundToInt(double AValue) {
  if (!std::isfinite(AValue)) return 0;
  const double rounded = std::nearbyint(AValue);
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
    return 0;
  return static_cast<int32_t>(rounded);
}

int32_t PelsPerMeterToDpi(int32_t APelsPerMeter) { return RoundToInt(APelsPerMeter * 2.54 / 100); }

// 32-bit arithmetic that wraps as the header's integer fields do on Windows.
int32_t WrapSub(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
}
int32_t WrapMul(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) * static_cast<uint32_t>(B));
}

// Windows' MulDiv: 64-bit product, rounded half away from zero, -1 for a zero
// divisor or a result out of range.
int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  if (C == 0) return -1;
  int64_t numerator = int64_t{A} * B;
  int64_t divisor = C;
  if (divisor < 0) {
    numerator = -numerator;
    divisor = -divisor;
  }
  const int64_t result =
      numerator >= 0 ? (numerator + divisor / 2) / divisor : (numerator - divisor / 2) / divisor;
  if (result > std::numeric_limits<int32_t>::max() || result < -std::numeric_limits<int32_t>::max())
    return -1;
  return static_cast<int32_t>(result);
}

// ---------------------------------------------------------------------------
// Shared pieces of the readers

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n"sv;

uint8_t PngBitCount(uint8_t AColorType, uint8_t ABitDepth) {
  switch (AColorType) {
    case 0:
    case 3:
      return ABitDepth;
    case 2:
      return static_cast<uint8_t>(3 * ABitDepth);
    case 4:
      return static_cast<uint8_t>(2 * ABitDepth);
    case 6:
      return static_cast<uint8_t>(4 * ABitDepth);
    default:
      return 0;
  }
}

// Finds two-byte words at even distances from a start, reading the stream in blocks
// that later searches reuse; same result as reading the words one by one.
class TWordScanner {
 public:
  // Words wholly before AEnd only.
  TWordScanner(TStream& AStream, int64_t AEnd)
      : FStream(AStream), FSize(std::min(AStream.Size(), AEnd)), FBlock(kBlockSize) {}

  // Position of the first word AHi ALo at AStart + 2k, or -1.
  int64_t Find(int64_t AStart, uint8_t AHi, uint8_t ALo) {
    for (int64_t pos = AStart; pos < FSize;) {
      if (pos < FBlockPos || pos + 2 > FBlockPos + FCount) {
        FStream.SetPosition(pos);
        FBlockPos = pos;
        const int32_t got = std::max(FStream.Read(FBlock.data(), kBlockSize), 0);
        FCount = static_cast<int32_t>(std::min<int64_t>(got, FSize - pos));
        if (FCount < 2) break;
      }
      int64_t i = pos - FBlockPos;
      for (; i + 1 < FCount; i += 2)
        if (FBlock[i] == AHi && FBlock[i + 1] == ALo) return FBlockPos + i;
      pos = FBlockPos + i;
    }
    return -1;
  }

 private:
  static constexpr int32_t kBlockSize = 65536;
  TStream& FStream;
  const int64_t FSize;
  std::vector<uint8_t> FBlock;
  int64_t FBlockPos = 0;
  int32_t FCount = 0;
};

// The facts of a TIFF header and its first directory (also the Exif block of a JPEG).
struct TTiffFacts {
  bool BigEndian = false;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t BitCount = 0;
  std::optional<uint32_t> BitsOffset;  // three BitsPerSample values stored elsewhere
  uint32_t XResolutionOffset = 0;
  uint32_t YResolutionOffset = 0;
  std::optional<uint16_t> ResolutionUnit;
};

TTiffFacts ReadTiffDirectory(TStream& AStream, int64_t ABase) {
  TTiffFacts facts;
  const auto header = ReadBlockAt<8>(AStream, ABase);
  facts.BigEndian = BytesAre(header.data(), "MM\0*"sv);
  const bool be = facts.BigEndian;
  AStream.SetPosition(ABase + Get32(header.data() + 4, be));
  const auto countBytes = ReadBlock<2>(AStream);
  const uint16_t count = Get16(countBytes.data(), be);
  for (uint32_t i = 0; i < count; ++i) {
    std::array<uint8_t, 12> entry{};
    // Past the end every entry would read as zeros, which changes nothing.
    if (AStream.Read(entry.data(), 12) <= 0) break;
    const uint8_t* e = entry.data();
    switch (Get16(e, be)) {
      case 256:
        facts.Width = static_cast<int32_t>(TiffEntryValue(entry, be));
        break;
      case 257:
        facts.Height = static_cast<int32_t>(TiffEntryValue(entry, be));
        break;
      case 258:
        if (Get32(e + 4, be) == 1)
          facts.BitCount = static_cast<uint8_t>(Get16(e + 8, be));
        else if (Get32(e + 4, be) == 3)
          facts.BitsOffset = Get32(e + 8, be);
        break;
      case 282:
        facts.XResolutionOffset = Get32(e + 8, be);
        break;
      case 283:
        facts.YResolutionOffset = Get32(e + 8, be);
        break;
      case 296:
        facts.ResolutionUnit = Get16(e + 8, be);
        break;
      default:
        break;
    }
  }
  return facts;
}

// Dots per inch from the directory's resolution rational; nothing when the unit is
// missing or unknown. With a unit but no usable ratio there is no resolution (0).
std::optional<int32_t> TiffResolution(TStream& AStream, int64_t ABase, const TTiffFacts& AFacts) {
  if (!AFacts.ResolutionUnit || *AFacts.ResolutionUnit < 1 || *AFacts.ResolutionUnit > 3) return std::nullopt;
  const uint32_t offset = AFacts.XResolutionOffset != 0 ? AFacts.XResolutionOffset : AFacts.YResolutionOffset;
  if (offset == 0) return 0;
  const auto rational = ReadBlockAt<8>(AStream, ABase + offset);
  const uint32_t numerator = Get32(rational.data(), AFacts.BigEndian);
  const uint32_t denominator = Get32(rational.data() + 4, AFacts.BigEndian);
  if (denominator == 0) return 0;
  double dpi = static_cast<double>(numerator) / denominator;
  if (*AFacts.ResolutionUnit == 3) dpi *= 2.54;
  return RoundToInt(dpi);
}

// The image an icon directory at the stream's position chooses: a bitmap header
// (colour and mask halves, so half the height) or a PNG.
void ReadIconImageInfo(TStream& AStream, TImageInfo& AInfo) {
  AStream.SetPosition(LocateIconImage(AStream));
  const auto h = ReadBlock<40>(AStream);
  if (BytesAre(h.data(), kPngSignature)) {
    AInfo.Width = static_cast<int32_t>(Be32(h.data() + 16));
    AInfo.Height = static_cast<int32_t>(Be32(h.data() + 20));
    AInfo.BitCount = PngBitCount(h[25], h[24]);
    return;
  }
  AInfo.Width = static_cast<int32_t>(Le32(h.data() + 4));
  AInfo.Height = static_cast<int32_t>(Le32(h.data() + 8)) / 2;
  AInfo.BitCount = h[14];
  AInfo.Resolution = PelsPerMeterToDpi(static_cast<int32_t>(Le32(h.data() + 24)));
}

std::optional<TJp2Box> ReadJp2Box(TStream& AStream, int64_t APosition) {
  const int64_t size = AStream.Size();
  if (APosition < 0 || APosition >= size) return std::nullopt;
  return ParseJp2Box(ReadBlockAt<16>(AStream, APosition), APosition, size);
}

void StartInfo(TImageInfo& AInfo, ImageFormatCode AFormat) {
  InitImageInfo(AInfo);
  AInfo.Format = AFormat;
}

// ---------------------------------------------------------------------------
// Animated cursors

bool IsAniChunkId(std::span<const uint8_t> AId) {
  for (std::string_view id : {"anih"sv, "rate"sv, "seq "sv, "LIST"sv, "icon"sv})
    if (BytesAre(AId.data(), id)) return true;
  return false;
}

// How much the bytes AId at APos look like the start of a chunk before AEnd: 3 at AEnd
// itself, 2 for a known identifier, 1 for another printable one, 0 for anything else.
int ChunkStartLikeness(std::span<const uint8_t> AId, uint64_t APos, uint64_t AEnd) {
  if (APos == AEnd) return 3;
  if (APos > AEnd || AEnd - APos < 8 || AId.size() < 4) return 0;
  if (IsAniChunkId(AId)) return 2;
  return std::all_of(AId.begin(), AId.begin() + 4, [](uint8_t c) { return c >= 0x20 && c < 0x7F; }) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// GIF blocks

// A screen no picture may have, or one that would cost far more than its frames hold,
// can only be a damaged size.
bool IsSoundGifScreen(int64_t AWidth, int64_t AHeight, int64_t ACovered) {
  const int64_t pixels = AWidth * AHeight;
  return pixels <= kMaxBitmapPixels &&
         (pixels <= kGifPlainScreenPixels || pixels <= kGifScreenPerCoveredPixel * ACovered);
}

// The pixels the rectangles cover together, each counted once where they overlap (an
// animation in place covers its sprite once, however many frames it has): a sweep
// across the columns, the covered rows kept in a segment tree.
int64_t UnionArea(std::vector<TGifCoverRect> ARects) {
  std::sort(ARects.begin(), ARects.end());
  ARects.erase(std::unique(ARects.begin(), ARects.end()), ARects.end());
  if (ARects.empty()) return 0;
  std::vector<int64_t> rows;
  for (const TGifCoverRect& r : ARects) rows.insert(rows.end(), {r.Top, r.Bottom});
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  struct TEdge {
    int64_t X;
    size_t Top, Bottom;  // indices into rows
    int Delta;
  };
  std::vector<TEdge> edges;
  edges.reserve(2 * ARects.size());
  auto rowIndex = [&](int64_t y) { return static_cast<size_t>(std::lower_bound(rows.begin(), rows.end(), y) - rows.begin()); };
  for (const TGifCoverRect& r : ARects) {
    edges.push_back({r.Left, rowIndex(r.Top), rowIndex(r.Bottom), 1});
    edges.push_back({r.Right, rowIndex(r.Top), rowIndex(r.Bottom), -1});
  }
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.X < b.X; });
  const size_t slots = rows.size() - 1;
  std::vector<int> count(4 * slots);
  std::vector<int64_t> covered(4 * slots);
  // Each call looks at the slots [l, r); the depth is about log2 of the slots.
  auto update = [&](auto& self, size_t node, size_t l, size_t r, size_t a, size_t b, int delta) -> void {
    if (b <= l || r <= a) return;
    if (a <= l && r <= b) {
      count[node] += delta;
    } else {
      const size_t mid = (l + r) / 2;
      self(self, 2 * node, l, mid, a, b, delta);
      self(self, 2 * node + 1, mid, r, a, b, delta);
    }
    covered[node] = count[node] > 0 ? rows[r] - rows[l] : r - l == 1 ? 0 : covered[2 * node] + covered[2 * node + 1];
  };
  int64_t area = 0;
  int64_t lastX = edges.front().X;
  for (const TEdge& e : edges) {
    area += covered[1] * (e.X - lastX);
    lastX = e.X;
    update(update, 1, 0, slots, e.Top, e.Bottom, e.Delta);
  }
  return area;
}

// The position after the data sub-blocks that start at APos (or the end).
int64_t SkipGifSubBlocks(TStream& AStream, int64_t APos, int64_t ASize) {
  while (APos < ASize) {
    const uint8_t length = ReadBlockAt<1>(AStream, APos)[0];
    APos += 1 + length;
    if (length == 0) break;
  }
  return APos;
}

}  // namespace

// ---------------------------------------------------------------------------
// Recognition

ImageFormatCode DetectImageFormat(TStream& AStream) {
  AStream.SetPosition(0);
  std::array<uint8_t, 64> head{};
  const int32_t count = std::max(AStream.Read(head.data(), 64), 0);
  // Only bytes really read take part.
  auto at = [&](int32_t AOffset, std::string_view ABytes) {
    return AOffset + static_cast<int32_t>(ABytes.size()) <= count && BytesAre(head.data() + AOffset, ABytes);
  };
  if (at(0, "BM"sv)) return ifBmp;
  if (at(0, "GIF"sv)) return ifGif;
  if (at(0, "\xFF\xD8"sv)) return ifJpeg;
  if (at(0, "\0\0\0\x0CjP  \r\n\x87\n"sv)) return ifJp2;
  if (at(0, kPngSignature)) return ifPng;
  if (at(0, "II*\0"sv) || at(0, "MM\0*"sv)) return ifTiff;
  if (at(0, "RIFF"sv) && at(8, "ACON"sv)) return ifAni;
  if (at(0, "\0\0\x02\0"sv)) return ifCur;
  if (at(0, "\0\0\x01\0"sv)) return ifIco;
  if (at(40, " EMF"sv)) return ifEmf;
  if (at(0, "\xD7\xCD\xC6\x9A"sv)) return ifWmf;
  return ifUnknown;
}

void InitImageInfo(TImageInfo& AInfo) { AInfo = TImageInfo{}; }

// ---------------------------------------------------------------------------
// Header readers

void ReadBmpInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifBmp);
  const auto h = ReadBlockAt<40>(AStream, 14);
  AInfo.Width = static_cast<int32_t>(Le32(h.data() + 4));
  // Top-down bitmaps store the height negative; the most negative value has no
  // positive twin and is no size.
  const auto height = static_cast<int32_t>(Le32(h.data() + 8));
  AInfo.Height = height == std::numeric_limits<int32_t>::min() ? 0 : std::abs(height);
  AInfo.BitCount = h[14];
  AInfo.Resolution = PelsPerMeterToDpi(static_cast<int32_t>(Le32(h.data() + 24)));
}

void ReadGifInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifGif);
  const auto h = ReadBlockAt<11>(AStream, 0);
  AInfo.Width = Le16(h.data() + 6);
  AInfo.Height = Le16(h.data() + 8);
  AInfo.BitCount = static_cast<uint8_t>((h[10] & 7) + 1);
}

void ReadJpegInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifJpeg);

  // Frame header, walking the segments by their lengths up to the first scan. Every
  // frame type the decoder reads: baseline, extended sequential, progressive, and the
  // arithmetic-coded sequential and progressive ones.
  const int64_t size = AStream.Size();
  int64_t headersEnd = size;
  bool frameSeen = false;
  for (int64_t pos = 2; pos < size;) {
    const auto marker = ReadBlockAt<4>(AStream, pos);
    if (marker[0] == 0xFF && marker[1] == 0xDA) {
      headersEnd = pos;
      break;
    }
    if (!frameSeen && marker[0] == 0xFF &&
        (marker[1] == 0xC0 || marker[1] == 0xC1 || marker[1] == 0xC2 || marker[1] == 0xC9 || marker[1] == 0xCA)) {
      const auto frame = ReadBlockAt<8>(AStream, pos + 2);
      AInfo.Height = Be16(frame.data() + 3);
      AInfo.Width = Be16(frame.data() + 5);
      const uint8_t components = frame[7];
      AInfo.BitCount = components == 1 ? 8 : (components == 3 || components == 4) ? 24 : 0;
      frameSeen = true;
    }
    if (marker[0] == 0xFF && marker[1] == 0xFF)
      pos += 4;
    else
      pos += 2 + Be16(marker.data() + 2);
  }

  // The markers before the first scan are the headers; the coded data after it is not
  // read for them (a whole file's worth).
  TWordScanner words(AStream, headersEnd);

  // JFIF density.
  if (const int64_t app0 = words.Find(0, 0xFF, 0xE0); app0 >= 0) {
    const auto jfif = ReadBlockAt<16>(AStream, app0 + 2);
    const uint16_t density = Be16(jfif.data() + 10);
    if (jfif[9] == 0 || jfif[9] == 1)
      AInfo.Resolution = density;
    else if (jfif[9] == 2)
      AInfo.Resolution = RoundToInt(density * 2.54);
  }

  // Exif resolution: the first APP1 segment named "Exif".
  for (int64_t from = 0;;) {
    const int64_t app1 = words.Find(from, 0xFF, 0xE1);
    if (app1 < 0) break;
    const auto head = ReadBlockAt<8>(AStream, app1 + 2);
    const int64_t base = app1 + 10;
    if (BytesAre(head.data() + 2, "Exif\0"sv)) {
      const TTiffFacts facts = ReadTiffDirectory(AStream, base);
      if (const auto dpi = TiffResolution(AStream, base, facts)) AInfo.Resolution = *dpi;
      break;
    }
    from = base;
  }
}

void ReadJp2Info(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifJp2);
  const int64_t size = AStream.Size();

  // After the signature box, by the boxes' own lengths.
  std::optional<TJp2Box> box;
  for (int64_t pos = kJp2SignatureSize; pos < size; pos = box->End) {
    box = ReadJp2Box(AStream, pos);
    if (!box) return;
    if (box->Is("jp2h"sv)) break;
  }
  if (!box || !box->Is("jp2h"sv)) return;

  // From the first box inside the JP2 header on, to the end of the file.
  uint16_t components = 0;
  for (int64_t pos = box->Contents; pos < size;) {
    box = ReadJp2Box(AStream, pos);
    if (!box) break;
    int64_t next = box->End;
    if (box->Is("ihdr"sv)) {
      const auto ihdr = ReadBlockAt<14>(AStream, box->Contents);
      AInfo.Height = static_cast<int32_t>(Be32(ihdr.data()));
      AInfo.Width = static_cast<int32_t>(Be32(ihdr.data() + 4));
      components = Be16(ihdr.data() + 8);
    } else if (box->Is("bpcc"sv)) {
      std::vector<uint8_t> depths(components);
      AStream.SetPosition(box->Contents);
      const int32_t got = std::max(AStream.Read(depths.data(), components), 0);
      unsigned sum = components;  // each entry counts one more than it says
      for (int32_t i = 0; i < got; ++i) sum += depths[i];
      AInfo.BitCount = static_cast<uint8_t>(sum);
    } else if (box->Is("res "sv)) {
      // Another first inner box: go on after the whole resolution box.
      const std::optional<TJp2Box> inner = ReadJp2Box(AStream, box->Contents);
      if (inner && (inner->Is("resc"sv) || inner->Is("resd"sv))) {
        const auto r = ReadBlockAt<10>(AStream, inner->Contents);
        const uint16_t numerator = Be16(r.data());
        const uint16_t denominator = Be16(r.data() + 2);
        const auto exponent = static_cast<int8_t>(r[8]);
        AInfo.Resolution = denominator == 0 ? 0
                                            : RoundToInt(static_cast<double>(numerator) / denominator *
                                                         std::pow(10.0, exponent) * 0.0254);
        next = inner->End;
      }
    }
    pos = next;
  }
}

void ReadPngInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifPng);
  const auto ihdr = ReadBlockAt<25>(AStream, 8);
  AInfo.Width = static_cast<int32_t>(Be32(ihdr.data() + 8));
  AInfo.Height = static_cast<int32_t>(Be32(ihdr.data() + 12));
  AInfo.BitCount = PngBitCount(ihdr[17], ihdr[16]);

  const int64_t size = AStream.Size();
  for (int64_t pos = 33; pos < size;) {
    const auto chunk = ReadBlockAt<8>(AStream, pos);
    if (BytesAre(chunk.data() + 4, "pHYs"sv)) {
      const auto phys = ReadBlock<9>(AStream);
      const uint32_t perUnit = Be32(phys.data());
      AInfo.Resolution = phys[8] == 0 ? static_cast<int32_t>(perUnit) : RoundToInt(perUnit * 2.54 / 100);
      break;
    }
    pos += 12 + int64_t{Be32(chunk.data())};
  }
}

void ReadTiffInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifTiff);
  const TTiffFacts facts = ReadTiffDirectory(AStream, 0);
  AInfo.Width = facts.Width;
  AInfo.Height = facts.Height;
  AInfo.BitCount = facts.BitCount;
  if (const auto dpi = TiffResolution(AStream, 0, facts)) AInfo.Resolution = *dpi;
  if (facts.BitsOffset) {
    const auto bits = ReadBlockAt<2>(AStream, *facts.BitsOffset);
    AInfo.BitCount = static_cast<uint8_t>(3 * Get16(bits.data(), facts.BigEndian));
  }
}

int64_t LocateIconImage(TStream& AStream) {
  const int64_t start = AStream.Position();
  const auto dir = ReadBlock<6>(AStream);
  const uint16_t count = Le16(dir.data() + 4);
  if (count == 0) return start;
  // A single image is taken to follow its one entry directly.
  if (count == 1) return start + 22;
  uint32_t offset = 0;
  for (uint32_t i = 0; i < count; ++i) {
    std::array<uint8_t, 16> entry{};
    if (AStream.Read(entry.data(), 16) <= 0) {
      offset = 0;  // the entries past the end read as zeros
      break;
    }
    offset = Le32(entry.data() + 12);
    if (entry[0] == 32) break;
  }
  return start + offset;
}

uint32_t TiffEntryValue(std::span<const uint8_t, 12> AEntry, bool ABigEndian) {
  switch (Get16(AEntry.data() + 2, ABigEndian)) {
    case 3:
      return Get16(AEntry.data() + 8, ABigEndian);
    case 4:
      return Get32(AEntry.data() + 8, ABigEndian);
    default:
      return 0;
  }
}

std::optional<TJp2Box> ParseJp2Box(std::span<const uint8_t, 16> AHeader, int64_t APosition, int64_t ASize) {
  if (APosition < 0 || ASize - APosition < 8) return std::nullopt;
  TJp2Box box;
  std::copy_n(AHeader.data() + 4, 4, box.Type.begin());
  uint64_t length = Be32(AHeader.data());
  box.Contents = APosition + 8;
  if (length == 1) {
    if (ASize - APosition < 16) return std::nullopt;
    length = uint64_t{Be32(AHeader.data() + 8)} << 32 | Be32(AHeader.data() + 12);
    box.Contents = APosition + 16;
  }
  if (length == 0 || length > static_cast<uint64_t>(ASize - APosition)) {
    box.End = ASize;
  } else if (length < static_cast<uint64_t>(box.Contents - APosition)) {
    return std::nullopt;
  } else {
    box.End = APosition + static_cast<int64_t>(length);
  }
  return box;
}

void ReadAniInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifAni);
  const int64_t size = AStream.Size();
  int64_t pos = 12;
  while (pos < size) {
    const auto chunk = ReadBlockAt<12>(AStream, pos);
    if (BytesAre(chunk.data(), "LIST"sv) && BytesAre(chunk.data() + 8, "fram"sv)) {
      pos += 20;  // past the first frame's "icon" chunk header
      break;
    }
    // The pad rule of the animated-cursor class, so that both find the same frames.
    const uint32_t chunkSize = Le32(chunk.data() + 4);
    const int64_t unpadded = pos + 8 + int64_t{chunkSize};
    if (chunkSize % 2 == 0 || unpadded >= size) {
      pos = unpadded;
    } else {
      const auto after = ReadBlockAt<5>(AStream, unpadded);
      pos = static_cast<int64_t>(AniNextChunk(after, static_cast<uint64_t>(unpadded), chunkSize, static_cast<uint64_t>(size)));
    }
  }
  AStream.SetPosition(pos);
  ReadIconImageInfo(AStream, AInfo);
}

void ReadCurInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifCur);
  AStream.SetPosition(0);
  ReadIconImageInfo(AStream, AInfo);
}

void ReadIcoInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifIco);
  AStream.SetPosition(0);
  ReadIconImageInfo(AStream, AInfo);
}

void ReadEmfInfo(TStream& AStream, TImageInfo& AInfo) {
  StartInfo(AInfo, ifEmf);
  const auto h = ReadBlockAt<100>(AStream, 0);
  auto field = [&](size_t AOffset) { return static_cast<int32_t>(Le32(h.data() + AOffset)); };
  const int32_t frameLeft = field(24), frameTop = field(28), frameRight = field(32), frameBottom = field(36);
  const int32_t deviceCx = field(72), deviceCy = field(76);
  const int32_t millimetersCx = field(80), millimetersCy = field(84);
  // rclFrame is in hundredths of a millimetre.
  AInfo.Width = MulDiv(WrapSub(frameRight, frameLeft), deviceCx, WrapMul(millimetersCx, 100));
  AInfo.Height = MulDiv(WrapSub(frameBottom, frameTop), deviceCy, WrapMul(millimetersCy, 100));
  AInfo.BitCount = 24;
  AInfo.Resolution =
      millimetersCx == 0 ? 0 : RoundToInt(static_cast<double>(deviceCx) / millimetersCx * 25.4);
}

void ReadWmfInfo(TStream& AStream, TImageInfo& AInfo, int32_t AScreenPixelsPerInchY) {
  StartInfo(AInfo, ifWmf);
  const auto h = ReadBlockAt<22>(AStream, 0);
  auto coord = [&](size_t AOffset) { return int32_t{static_cast<int16_t>(Le16(h.data() + AOffset))}; };
  const int32_t left = coord(6), top = coord(8), right = coord(10), bottom = coord(12);
  const uint16_t unitsPerInch = Le16(h.data() + 14);
  // 2450 in both steps cancels apart from rounding.
  auto toPixels = [&](int32_t AUnits) {
    return MulDiv(MulDiv(AUnits, 2450, unitsPerInch), AScreenPixelsPerInchY, 2450);
  };
  AInfo.Width = toPixels(right - left);
  AInfo.Height = toPixels(bottom - top);
  AInfo.BitCount = 24;
  AInfo.Resolution = unitsPerInch;
}

uint64_t AniNextChunk(std::span<const uint8_t> AAfter, uint64_t AUnpadded, uint64_t ASize, uint64_t AEnd) {
  if (ASize % 2 == 0 || AUnpadded >= AEnd) return AUnpadded;
  const uint64_t padded = AUnpadded + 1;
  const auto from = [&](size_t AOffset) { return AAfter.size() > AOffset ? AAfter.subspan(AOffset) : std::span<const uint8_t>{}; };
  return ChunkStartLikeness(from(0), AUnpadded, AEnd) > ChunkStartLikeness(from(1), padded, AEnd) ? AUnpadded : padded;
}

TGifScreenFit::TGifScreenFit(int32_t AScreenWidth, int32_t AScreenHeight)
    : FScreenWidth(std::max(AScreenWidth, 0)), FScreenHeight(std::max(AScreenHeight, 0)) {}

void TGifScreenFit::AddFrame(int64_t ALeft, int64_t ATop, int64_t AWidth, int64_t AHeight) {
  FHasFrames = true;
  FRight = std::max(FRight, ALeft + AWidth);
  FBottom = std::max(FBottom, ATop + AHeight);
  // A side of 0 is as wide as the frames make it. What a frame covers off the screen
  // shows nothing and does not count.
  constexpr int64_t kOpen = std::numeric_limits<int32_t>::max();
  const TGifCoverRect on{std::max<int64_t>(ALeft, 0), std::max<int64_t>(ATop, 0),
                         std::min(ALeft + AWidth, FScreenWidth ? int64_t{FScreenWidth} : kOpen),
                         std::min(ATop + AHeight, FScreenHeight ? int64_t{FScreenHeight} : kOpen)};
  if (on.Left < on.Right && on.Top < on.Bottom) FCover.push_back(on);
}

TSize TGifScreenFit::Shown() const {
  const int64_t reachRight = std::min<int64_t>(FRight, std::numeric_limits<int32_t>::max());
  const int64_t reachBottom = std::min<int64_t>(FBottom, std::numeric_limits<int32_t>::max());
  // Writers that leave a side 0 still expect their frames to show.
  int64_t width = FScreenWidth ? FScreenWidth : reachRight;
  int64_t height = FScreenHeight ? FScreenHeight : reachBottom;
  const int64_t covered = UnionArea(FCover);
  if (!IsSoundGifScreen(width, height, covered)) {
    // Cutting away what no frame reaches keeps all they cover.
    width = std::min(width, reachRight);
    height = std::min(height, reachBottom);
    if (!IsSoundGifScreen(width, height, covered)) return TSize{};
  }
  return TSize{static_cast<int>(width), static_cast<int>(height)};
}

bool TGifScreenFit::DependsOnFrames(int32_t AScreenWidth, int32_t AScreenHeight) {
  return AScreenWidth <= 0 || AScreenHeight <= 0 || !IsSoundGifScreen(AScreenWidth, AScreenHeight, 0);
}

void CutDamagedGifScreen(TStream& AStream, TImageInfo& AInfo) {
  if (!TGifScreenFit::DependsOnFrames(AInfo.Width, AInfo.Height)) return;
  const int64_t size = AStream.Size();
  const uint8_t screenFlags = ReadBlockAt<11>(AStream, 0)[10];
  auto colorTableSize = [](uint8_t AFlags) { return (AFlags & 0x80) ? int64_t{3} << ((AFlags & 7) + 1) : 0; };
  int64_t pos = 13 + colorTableSize(screenFlags);
  TGifScreenFit fit(AInfo.Width, AInfo.Height);
  while (pos < size) {
    const uint8_t introducer = ReadBlockAt<1>(AStream, pos)[0];
    if (introducer == 0x21) {  // extension: label, then sub-blocks
      pos = SkipGifSubBlocks(AStream, pos + 2, size);
    } else if (introducer == 0x2C) {  // image descriptor, colour table, code size, data
      if (size - pos < 10) break;
      const auto d = ReadBlockAt<10>(AStream, pos);
      fit.AddFrame(Le16(d.data() + 1), Le16(d.data() + 3), Le16(d.data() + 5), Le16(d.data() + 7));
      pos = SkipGifSubBlocks(AStream, pos + 10 + colorTableSize(d[9]) + 1, size);
    } else {
      break;  // the trailer, or damage
    }
  }
  if (!fit.HasFrames()) return;
  const TSize shown = fit.Shown();
  AInfo.Width = shown.cx;
  AInfo.Height = shown.cy;
}
