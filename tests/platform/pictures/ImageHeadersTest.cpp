/*
 * Tests the image header readers: detection of a format from its first bytes, and the readers that
 * fill a TImageInfo with format code, width, height, bit count and resolution for BMP, GIF, TIFF,
 * JPEG, JPEG 2000, PNG, icon, cursor, animated cursor, EMF and WMF data. Small builders write each
 * format byte by byte with TByteWriter, and ReadWith runs a reader over an in-memory stream from
 * StreamOf, starting from a record with a planted width so that a reader which does not reset it
 * shows up. Short, oversized, misplaced and random input is checked to read as zeros or to keep
 * only the format code.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/pictures/ImageHeaders.h"
#include "tests/image/GifScreenCases.h"
#include "tests/image/ImageTestBytes.h"

using namespace std::literals;

namespace {

// Builds the expected record in field order Format, Width, Height, BitCount, Resolution, which
// every expectation below follows.
TImageInfo Info(int32_t format, int32_t width, int32_t height, uint8_t bits, int32_t resolution) {
  return TImageInfo{format, width, height, bits, resolution};
}

// Compares field by field so a failure names the field; BitCount is a byte and is widened to int
// so gtest prints a number, not a character.
void ExpectInfo(const TImageInfo& actual, const TImageInfo& expected) {
  EXPECT_EQ(actual.Format, expected.Format);
  EXPECT_EQ(actual.Width, expected.Width);
  EXPECT_EQ(actual.Height, expected.Height);
  EXPECT_EQ(int{actual.BitCount}, int{expected.BitCount});
  EXPECT_EQ(actual.Resolution, expected.Resolution);
}

// Runs any reader of the form reader(stream, info) over an in-memory stream of the bytes and
// returns what it left in the record.
template <typename Reader>
TImageInfo ReadWith(Reader reader, const std::vector<uint8_t>& bytes) {
  auto s = StreamOf(bytes);
  TImageInfo info;
  info.Width = 12345;  // readers must start from a reset record
  reader(*s, info);
  return info;
}

// With the sv literals below, embedded NUL bytes are kept; a plain literal converts through its
// length up to the first NUL.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Keeps the first size bytes, making a file that ends early.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// ---------------------------------------------------------------------------
// Recognition

struct TDetectCase {
  const char* Name;
  std::vector<uint8_t> Bytes;
  ImageFormatCode Expected;
};

// A buffer whose first 32-bit word is 1 and which holds " EMF" at offset 40, padded to size; at
// size 44 the signature ends exactly at the end of the data.
std::vector<uint8_t> WithEmfSignature(size_t size) {
  TByteWriter w;
  w.Le32(1).PadTo(40).Str(" EMF").PadTo(size);
  return w.Bytes;
}

// Each case pairs some leading bytes with the expected format, including prefixes one byte too
// short and near misses, which must give ifUnknown.
TEST(DetectImageFormat, RecognisesFirstBytesInOrder) {
  // A JPEG 2000 codestream without the JP2 signature box is not recognised, a RIFF file counts
  // only with the ACON form type, and an icon is decided by its first four bytes alone.
  const std::vector<TDetectCase> cases = {
      {"empty", {}, ifUnknown},
      {"bmp two bytes", Bytes("BM"), ifBmp},
      {"bmp one byte", Bytes("B"), ifUnknown},
      {"gif", Bytes("GIF89a\x01\0\x01\0\0"sv), ifGif},
      {"gif two bytes", Bytes("GI"), ifUnknown},
      {"jpeg", Bytes("\xFF\xD8\xFF\xE0"sv), ifJpeg},
      {"jp2", Bytes("\0\0\0\x0CjP  \r\n\x87\n\0\0"sv), ifJp2},
      {"jp2 box cut short", Bytes("\0\0\0\x0CjP  \r\n\x87"sv), ifUnknown},
      {"jpeg 2000 codestream", Bytes("\xFF\x4F\xFF\x51"sv), ifUnknown},
      {"png", Bytes("\x89PNG\r\n\x1a\n"sv), ifPng},
      {"png signature damaged", Bytes("\x89PNG\r\n\x1a\r"sv), ifUnknown},
      {"tiff little-endian", Bytes("II*\0"sv), ifTiff},
      {"tiff big-endian", Bytes("MM\0*"sv), ifTiff},
      {"tiff three bytes", Bytes("II*"sv), ifUnknown},
      {"ani",
       Bytes("RIFF\xFF\xFF\xFF\xFF"
             "ACONanih"sv),
       ifAni},
      {"riff wave", Bytes("RIFF\0\0\0\0WAVEfmt "sv), ifUnknown},
      {"riff cut before form type", Bytes("RIFF\0\0\0\0ACO"sv), ifUnknown},
      {"cursor", Bytes("\0\0\x02\0\x01\0"sv), ifCur},
      {"icon", Bytes("\0\0\x01\0\x01\0"sv), ifIco},
      {"icon, any content after", Bytes("\0\0\x01\0garbage"sv), ifIco},
      {"emf", WithEmfSignature(88), ifEmf},
      {"emf signature at the end", WithEmfSignature(44), ifEmf},
      {"emf 43 bytes", Cut(WithEmfSignature(44), 43), ifUnknown},
      {"wmf", Bytes("\xD7\xCD\xC6\x9A\0\0"sv), ifWmf},
      {"text", Bytes("hello, world\r\n"), ifUnknown},
  };
  for (const auto& c : cases) {
    auto s = StreamOf(c.Bytes);
    s->SetPosition(3);  // recognition starts at 0 whatever the position
    EXPECT_EQ(DetectImageFormat(*s), c.Expected) << c.Name;
  }
}

// Bytes that pass both the BMP and the EMF test must come out as BMP, so the BMP test has to run
// first.
TEST(DetectImageFormat, EarlierTestWins) {
  // A bitmap that happens to carry " EMF" at offset 40.
  TByteWriter w;
  // "BM" at 0 and " EMF" at 40, 64 bytes in all.
  w.Str("BM").PadTo(40).Str(" EMF").PadTo(64);
  auto s = StreamOf(w.Bytes);
  EXPECT_EQ(DetectImageFormat(*s), ifBmp);
}

// InitImageInfo sets Format to -1 and the other four fields to 0.
TEST(ImageInfo, InitResets) {
  TImageInfo info{ifPng, 1, 2, 3, 4};
  InitImageInfo(info);
  ExpectInfo(info, Info(-1, 0, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// BMP and GIF

std::vector<uint8_t> BitmapInfoHeader(int32_t width, int32_t height, uint16_t bits, int32_t pelsPerMeter,
                                      uint32_t clrUsed = 0) {
  // A 40-byte info header: size, width, height, one plane, bit count, compression 0, image size 0,
  // both pixels-per-metre fields, colours used and colours important.
  TByteWriter w;
  w.Le32(40).Le32(static_cast<uint32_t>(width)).Le32(static_cast<uint32_t>(height)).Le16(1).Le16(bits);
  w.Le32(0).Le32(0).Le32(static_cast<uint32_t>(pelsPerMeter)).Le32(static_cast<uint32_t>(pelsPerMeter));
  w.Le32(clrUsed).Le32(0);
  return w.Bytes;
}

// The 14-byte file header ("BM", file size 0, reserved 0, pixel offset 54 = 14 + 40) followed by
// the info header; no pixel data follows.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits, int32_t pelsPerMeter) {
  TByteWriter w;
  w.Str("BM").Le32(0).Le32(0).Le32(54).Raw(BitmapInfoHeader(width, height, bits, pelsPerMeter));
  return w.Bytes;
}

TEST(ReadBmpInfo, ReadsInfoHeader) {
  ExpectInfo(ReadWith(ReadBmpInfo, Bmp(640, 480, 24, 2835)), Info(ifBmp, 640, 480, 24, 72));
  // Top-down bitmap.
  ExpectInfo(ReadWith(ReadBmpInfo, Bmp(16, -9, 8, 3780)), Info(ifBmp, 16, 9, 8, 96));
  // The height with no positive twin is no size.
  ExpectInfo(ReadWith(ReadBmpInfo, Bmp(16, INT32_MIN, 32, 0)), Info(ifBmp, 16, 0, 32, 0));
  // Bit count keeps its low byte.
  ExpectInfo(ReadWith(ReadBmpInfo, Bmp(1, 1, 0x0120, 0)), Info(ifBmp, 1, 1, 0x20, 0));
}

// Headers of 52 to 124 bytes begin with the same 40 bytes as the info header, so the reader takes
// the same fields from them whatever follows.
TEST(ReadBmpInfo, LongerHeadersReadLikeTheInfoHeader) {
  // A 56-byte header with bit-field masks inside it: the first 40 bytes are the same.
  for (uint32_t size : {52u, 56u, 108u, 124u}) {
    auto b = Bmp(64, 32, 32, 3780);
    // Offset 14 is the low byte of the header-size field, right after the 14-byte file header.
    b[14] = static_cast<uint8_t>(size);
    b[30] = 3;  // bit fields
    // Grows the file by the extra header bytes, filled with 0xFF.
    b.resize(b.size() + size - 40, 0xFF);
    ExpectInfo(ReadWith(ReadBmpInfo, b), Info(ifBmp, 64, 32, 32, 96));
  }
}

// Fields past the end of the stream read as zero bytes, while the format code is still set.
TEST(ReadBmpInfo, ShortFileReadsZeros) {
  ExpectInfo(ReadWith(ReadBmpInfo, Bytes("BM")), Info(ifBmp, 0, 0, 0, 0));
  auto cut = Bmp(640, 480, 24, 2835);
  cut.resize(14 + 10);  // width and the low half of the height
  // The two missing high bytes of the height read as zeros; 480 fits in the low half, so 480 &
  // 0xFFFF is still 480.
  ExpectInfo(ReadWith(ReadBmpInfo, cut), Info(ifBmp, 640, 480 & 0xFFFF, 0, 0));
}

// The screen size is two little-endian 16-bit words (0x40 0x01 is 320), and the low three bits of
// the packed byte are the colour depth minus one: 0xF7 gives 8, 0x80 gives 1, 0x03 gives 4.
TEST(ReadGifInfo, SizeAndColourTableDepth) {
  ExpectInfo(ReadWith(ReadGifInfo, Bytes("GIF89a\x40\x01\xF0\x00\xF7"sv)), Info(ifGif, 320, 240, 8, 0));
  ExpectInfo(ReadWith(ReadGifInfo, Bytes("GIF87a\x02\x00\x03\x00\x80"sv)), Info(ifGif, 2, 3, 1, 0));
  // Colour table size counts even when its flag is clear.
  ExpectInfo(ReadWith(ReadGifInfo, Bytes("GIF89a\x01\x00\x01\x00\x03"sv)), Info(ifGif, 1, 1, 4, 0));
}

// A GIF of the given screen with a global table of 4 colours; each frame has a control
// extension with its disposal, a local table of 2 colours and one block of (undecoded)
// image data.
std::vector<uint8_t> GifWithFrames(uint16_t width, uint16_t height, const std::vector<TGifFrameBox>& frames) {
  // Screen descriptor with packed byte 0x81: a global table of 2^(1+1) = 4 colours, hence 12 bytes
  // of table, then background 0 and aspect 0.
  TByteWriter w;
  w.Str("GIF89a").Le16(width).Le16(height).U8(0x81).U8(0).U8(0).Fill(12, 0x55);
  for (const TGifFrameBox& f : frames) {
    // Graphic control extension: the disposal shifted into bits 2 to 4 of the packed byte, three
    // zero bytes for delay and transparent index, then the block terminator.
    w.U8(0x21).U8(0xF9).U8(4).U8(static_cast<uint8_t>(f.Disposal << 2)).Fill(3).U8(0);
    // Image descriptor at the frame's place and size with packed byte 0x80, a local table of 2
    // colours taking 6 bytes.
    w.U8(0x2C).Le16(f.Left).Le16(f.Top).Le16(f.Width).Le16(f.Height).U8(0x80).Fill(6, 0x77);
    // LZW minimum code size 2, one 3-byte sub-block and the terminator; the data bytes equal the
    // image, trailer and extension introducers written here, so only a walk that skips sub-blocks
    // by their length stays in step.
    w.U8(2).U8(3).U8(0x2C).U8(0x3B).U8(0x21).U8(0);
  }
  w.U8(0x3B);
  return w.Bytes;
}

// Reads the GIF header, then lets CutDamagedGifScreen fit the screen size to the frames.
void ReadGifInfoCut(TStream& AStream, TImageInfo& AInfo) {
  ReadGifInfo(AStream, AInfo);
  CutDamagedGifScreen(AStream, AInfo);
}

// Each shared case gives a screen, frame boxes and the size the decoder shows; the bit count is
// always 2, from the 0x81 packed byte.
TEST(CutDamagedGifScreen, GivesTheSizeTheDecoderShows) {
  for (const TGifScreenCase& c : GifScreenCases()) {
    SCOPED_TRACE(c.Name);
    ExpectInfo(ReadWith(ReadGifInfoCut, GifWithFrames(c.Width, c.Height, c.Frames)),
               Info(ifGif, c.ShownWidth, c.ShownHeight, 2, 0));
  }
  // No frame: nothing to fit to, and the decoder refuses the file anyway.
  ExpectInfo(ReadWith(ReadGifInfoCut, GifWithFrames(65535, 65535, {})), Info(ifGif, 65535, 65535, 2, 0));
  ExpectInfo(ReadWith(ReadGifInfoCut, GifWithFrames(0, 0, {})), Info(ifGif, 0, 0, 2, 0));
  // Cut inside the second frame's descriptor: the first frame's reach counts.
  auto cut = GifWithFrames(65535, 65535, {{0, 0, 8, 8}, {0, 0, 600, 600}});
  // Each frame takes 30 bytes, so dropping 20 removes the trailer, the image data and all but the
  // first 3 bytes of the second frame's descriptor and table.
  cut.resize(cut.size() - 20);
  ExpectInfo(ReadWith(ReadGifInfoCut, cut), Info(ifGif, 8, 8, 2, 0));
}

// ---------------------------------------------------------------------------
// TIFF directories (TIFF files and Exif blocks)

struct TTag {
  uint16_t Tag;
  // Field type as in TIFF: 3 is SHORT, 4 LONG, 5 RATIONAL in the cases below.
  uint16_t Type;
  uint32_t Count;
  uint32_t Value;  // a SHORT with count 1 goes into the first two bytes
};

// Header, one directory at 8 and then `data`, which starts at TiffDataOffset(tags).
std::vector<uint8_t> Tiff(bool bigEndian, const std::vector<TTag>& tags, const std::vector<uint8_t>& data) {
  // Writes the byte-order mark and directory offset 8, the entry count, 12-byte entries in the
  // chosen byte order, a zero next-directory offset and then the data.
  TByteWriter w;
  auto u16 = [&](uint16_t v) { bigEndian ? w.Be16(v) : w.Le16(v); };
  auto u32 = [&](uint32_t v) { bigEndian ? w.Be32(v) : w.Le32(v); };
  w.Str(bigEndian ? "MM\0*"sv : "II*\0"sv);
  u32(8);
  u16(static_cast<uint16_t>(tags.size()));
  for (const auto& t : tags) {
    u16(t.Tag);
    u16(t.Type);
    u32(t.Count);
    // A single SHORT sits left-justified in the 4-byte value field, so in a big-endian file it
    // takes the first two bytes, not the last two.
    if (t.Type == 3 && t.Count == 1) {
      u16(static_cast<uint16_t>(t.Value));
      u16(0);
    } else {
      u32(t.Value);
    }
  }
  u32(0);
  w.Raw(data);
  return w.Bytes;
}

// Header 8 + count 2 + 12 per entry + next offset 4: with 5 entries the data starts at 8 + 2 + 60
// + 4 = 74.
uint32_t TiffDataOffset(size_t tagCount) { return static_cast<uint32_t>(8 + 2 + 12 * tagCount + 4); }

// Packs values as 32-bit words, or 16-bit ones when shorts is set, in the given byte order; a
// rational is two words, numerator then denominator.
std::vector<uint8_t> Words(bool bigEndian, std::initializer_list<uint32_t> values, bool shorts = false) {
  TByteWriter w;
  for (uint32_t v : values) {
    if (shorts)
      bigEndian ? w.Be16(static_cast<uint16_t>(v)) : w.Le16(static_cast<uint16_t>(v));
    else
      bigEndian ? w.Be32(v) : w.Le32(v);
  }
  return w.Bytes;
}

// Each case is one raw 12-byte directory entry with its byte order; the last two cases expect 0
// although their value fields hold data.
TEST(TiffEntryValue, ShortLongAndOtherTypes) {
  struct TCase {
    std::array<uint8_t, 12> Entry;
    bool BigEndian;
    uint32_t Expected;
  };
  const std::vector<TCase> cases = {
      {{0x00, 0x01, 0x03, 0x00, 1, 0, 0, 0, 0x34, 0x12, 0xFF, 0xFF}, false, 0x1234},
      {{0x01, 0x00, 0x00, 0x03, 0, 0, 0, 1, 0x12, 0x34, 0xFF, 0xFF}, true, 0x1234},
      {{0x00, 0x01, 0x04, 0x00, 1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}, false, 0x12345678},
      {{0x01, 0x00, 0x00, 0x04, 0, 0, 0, 1, 0x12, 0x34, 0x56, 0x78}, true, 0x12345678},
      {{0x00, 0x01, 0x05, 0x00, 1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}, false, 0},
      {{0x00, 0x01, 0x01, 0x00, 1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}, false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TiffEntryValue(c.Entry, c.BigEndian), c.Expected);
}

// Width as a SHORT, height as a LONG, 8 bits per sample, XResolution 600/2 = 300 with unit 2
// (inch), so 300 dpi.
TEST(ReadTiffInfo, LittleEndianWithResolution) {
  const std::vector<TTag> tags = {
      {256, 3, 1, 800}, {257, 4, 1, 600}, {258, 3, 1, 8}, {282, 5, 1, 0}, {296, 3, 1, 2}};
  const uint32_t data = TiffDataOffset(tags.size());
  auto withOffsets = tags;
  // The XResolution entry gets the offset where its rational is written.
  withOffsets[3].Value = data;
  ExpectInfo(ReadWith(ReadTiffInfo, Tiff(false, withOffsets, Words(false, {600, 2}))),
             Info(ifTiff, 800, 600, 8, 300));
}

// BitsPerSample with count 3 is stored after the directory and adds up to 24; 100 per centimetre x
// 2.54 gives 254 dpi; the width of 70000 needs a LONG.
TEST(ReadTiffInfo, BigEndianThreeSamplesAndCentimetres) {
  std::vector<TTag> tags = {{256, 4, 1, 70000}, {257, 3, 1, 5}, {258, 3, 3, 0},
                            {282, 5, 1, 0},     {283, 5, 1, 0}, {296, 3, 1, 3}};
  const uint32_t data = TiffDataOffset(tags.size());
  tags[2].Value = data;       // 8, 8, 8
  tags[3].Value = data + 6;   // X 100/1 per centimetre
  tags[4].Value = data + 14;  // Y 50/1
  TByteWriter extra;
  // Six bytes of shorts and then two rationals, so the offsets are data, data + 6 and data + 14.
  extra.Raw(Words(true, {8, 8, 8}, true)).Raw(Words(true, {100, 1, 50, 1}));
  ExpectInfo(ReadWith(ReadTiffInfo, Tiff(true, tags, extra.Bytes)), Info(ifTiff, 70000, 5, 24, 254));
}

// The resolution comes from XResolution, else from YResolution, and only with a ResolutionUnit of
// 1 (taken as is), 2 (inch) or 3 (centimetre); otherwise it is 0.
TEST(ReadTiffInfo, ResolutionRules) {
  struct TCase {
    const char* Name;
    std::vector<TTag> Tags;  // rational tags point at the data: 300/1, then 150/1
    int32_t Expected;
  };
  const uint32_t kFirst = 1, kSecond = 2;  // placeholders replaced by offsets
  const std::vector<TCase> cases = {
      {"unit none", {{282, 5, 1, kFirst}, {296, 3, 1, 1}}, 300},
      {"only YResolution", {{283, 5, 1, kSecond}, {296, 3, 1, 2}}, 150},
      {"no unit entry", {{282, 5, 1, kFirst}}, 0},
      {"unknown unit", {{282, 5, 1, kFirst}, {296, 3, 1, 4}}, 0},
      // A unit without resolution tags reads no unrelated bytes.
      {"unit but no ratio", {{296, 3, 1, 2}}, 0},
  };
  for (const auto& c : cases) {
    auto tags = c.Tags;
    const uint32_t data = TiffDataOffset(tags.size());
    // Points the first placeholder at the 300/1 ratio at data and the second at 150/1, eight bytes
    // later.
    for (auto& t : tags)
      if (t.Type == 5) t.Value = t.Value == kFirst ? data : data + 8;
    // Bytes after the directory that a careless reader would take as a ratio.
    auto bytes = Tiff(false, tags, Words(false, {300, 1, 150, 1}));
    EXPECT_EQ(ReadWith(ReadTiffInfo, bytes).Resolution, c.Expected) << c.Name;
  }
}

// A ratio of 300/0 gives resolution 0 instead of a division by zero.
TEST(ReadTiffInfo, ZeroDenominatorGivesNoResolution) {
  std::vector<TTag> tags = {{282, 5, 1, 0}, {296, 3, 1, 2}};
  tags[0].Value = TiffDataOffset(tags.size());
  EXPECT_EQ(ReadWith(ReadTiffInfo, Tiff(false, tags, Words(false, {300, 0}))).Resolution, 0);
}

// A directory offset far past the end reads as an empty directory, so every field stays 0.
TEST(ReadTiffInfo, DirectoryBeyondTheEndReadsZeros) {
  TByteWriter w;
  w.Str("II*\0"sv).Le32(0x7FFFFFF0);
  ExpectInfo(ReadWith(ReadTiffInfo, w.Bytes), Info(ifTiff, 0, 0, 0, 0));
  // A count of 65535 entries with only one there.
  TByteWriter cut;
  // One entry setting ImageWidth to the SHORT 77, then the file ends; the other announced entries
  // read as zeros and set nothing.
  cut.Str("II*\0"sv).Le32(8).Le16(0xFFFF).Le16(256).Le16(3).Le32(1).Le16(77).Le16(0);
  ExpectInfo(ReadWith(ReadTiffInfo, cut.Bytes), Info(ifTiff, 77, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// JPEG

std::vector<uint8_t> Segment(uint8_t marker, const std::vector<uint8_t>& payload) {
  // A marker segment: FF, the marker, a big-endian length counting its own two bytes plus the
  // payload, then the payload.
  TByteWriter w;
  w.U8(0xFF).U8(marker).Be16(static_cast<uint16_t>(payload.size() + 2)).Raw(payload);
  return w.Bytes;
}

// A JFIF APP0 segment: the identifier with its NUL, version 1.2, the density unit, equal X and Y
// densities and no thumbnail.
std::vector<uint8_t> Jfif(uint8_t units, uint16_t density) {
  TByteWriter w;
  w.Str("JFIF\0"sv).U8(1).U8(2).U8(units).Be16(density).Be16(density).U8(0).U8(0);
  return Segment(0xE0, w.Bytes);
}

// An APP1 segment holding "Exif", two NUL bytes and a TIFF block.
std::vector<uint8_t> Exif(const std::vector<uint8_t>& tiff) {
  TByteWriter w;
  w.Str("Exif\0\0"sv).Raw(tiff);
  if (w.Size() % 2) w.U8(0);  // keep later markers at even offsets
  return Segment(0xE1, w.Bytes);
}

// A frame header with 8-bit precision, height before width, and for each component an id, sampling
// 0x11 and table 0.
std::vector<uint8_t> Frame(uint8_t marker, uint16_t height, uint16_t width, uint8_t components) {
  TByteWriter w;
  w.U8(8).Be16(height).Be16(width).U8(components);
  for (uint8_t i = 0; i < components; ++i) w.U8(i + 1).U8(0x11).U8(0);
  return Segment(marker, w.Bytes);
}

// SOI, the given segments, a one-component scan header, 32 bytes of scan data and EOI.
std::vector<uint8_t> Jpeg(const std::vector<std::vector<uint8_t>>& segments) {
  TByteWriter w;
  w.U8(0xFF).U8(0xD8);
  for (const auto& s : segments) w.Raw(s);
  w.Raw(Segment(0xDA, {1, 1, 0, 0, 0x3F, 0})).Fill(32, 0x55).U8(0xFF).U8(0xD9);
  return w.Bytes;
}

// An Exif block with the given unit and XResolution num/den (no unit entry when unit is 0).
std::vector<uint8_t> ExifResolution(bool bigEndian, uint16_t unit, uint32_t num, uint32_t den) {
  // XResolution is the only ratio, plus a ResolutionUnit entry unless unit is 0; the ratio's
  // offset depends on how many entries come before the data.
  std::vector<TTag> tags = {{282, 5, 1, 0}};
  if (unit != 0) tags.push_back({296, 3, 1, unit});
  tags[0].Value = TiffDataOffset(tags.size());
  return Exif(Tiff(bigEndian, tags, Words(bigEndian, {num, den})));
}

// Frames C0, C1, C2, C9 and CA give the size; 1 component gives 8 bits, 3 or 4 give 24 and 2 gives
// 0.
TEST(ReadJpegInfo, FrameHeaderGivesSizeAndDepth) {
  struct TCase {
    uint8_t Marker;
    uint8_t Components;
    TImageInfo Expected;
  };
  const std::vector<TCase> cases = {
      {0xC0, 3, Info(ifJpeg, 640, 480, 24, 0)},
      {0xC2, 1, Info(ifJpeg, 640, 480, 8, 0)},
      {0xC0, 4, Info(ifJpeg, 640, 480, 24, 0)},  // CMYK
      {0xC0, 2, Info(ifJpeg, 640, 480, 0, 0)},
      // The other frame types the decoder reads.
      {0xC1, 3, Info(ifJpeg, 640, 480, 24, 0)},
      {0xC9, 3, Info(ifJpeg, 640, 480, 24, 0)},
      {0xCA, 1, Info(ifJpeg, 640, 480, 8, 0)},
      // Lossless and hierarchical frames are not read.
      {0xC3, 3, Info(ifJpeg, 0, 0, 0, 0)},
      {0xC5, 3, Info(ifJpeg, 0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Marker);
    ExpectInfo(ReadWith(ReadJpegInfo, Jpeg({Frame(c.Marker, 480, 640, c.Components)})), c.Expected);
  }
}

TEST(ReadJpegInfo, WalksMarkersToTheFrame) {
  // A quantisation table of odd length and a fill word FF FF before the frame.
  std::vector<uint8_t> dqt = Segment(0xDB, std::vector<uint8_t>(65, 1));
  TByteWriter fill;
  fill.U8(0xFF).U8(0xFF).U8(0x12).U8(0x34);
  // The frame starts at odd offset 2 + 69 + 4 = 75 and is still found.
  ExpectInfo(ReadWith(ReadJpegInfo, Jpeg({dqt, fill.Bytes, Frame(0xC0, 2, 3, 3)})),
             Info(ifJpeg, 3, 2, 24, 0));
}

TEST(ReadJpegInfo, JfifDensity) {
  struct TCase {
    uint8_t Units;
    uint16_t Density;
    int32_t Expected;
  };
  const std::vector<TCase> cases = {{0, 1, 1}, {1, 300, 300}, {2, 100, 254}, {2, 28, 71}, {3, 300, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadWith(ReadJpegInfo, Jpeg({Jfif(c.Units, c.Density), Frame(0xC0, 1, 1, 1)})).Resolution,
              c.Expected)
        << int{c.Units} << " " << c.Density;
}

// An Exif block with a usable unit overrides the JFIF density of 1 (1441/20 = 72.05 gives 72, a
// zero denominator gives 0); with no or an unknown unit the JFIF value stays.
TEST(ReadJpegInfo, ExifReplacesJfif) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> ExifSegment;
    int32_t Expected;
  };
  const std::vector<TCase> cases = {
      {"inch", ExifResolution(false, 2, 72, 1), 72},
      {"none, big-endian", ExifResolution(true, 1, 350, 1), 350},
      {"centimetre", ExifResolution(false, 3, 100, 1), 254},
      {"rounded ratio", ExifResolution(true, 2, 1441, 20), 72},
      {"no unit: JFIF stays", ExifResolution(false, 0, 72, 1), 1},
      {"unknown unit: JFIF stays", ExifResolution(false, 9, 72, 1), 1},
      {"zero denominator", ExifResolution(false, 2, 72, 0), 0},
      // A unit but no resolution tags: the bytes after the directory are no ratio.
      {"unit without ratio", Exif(Tiff(false, {{296, 3, 1, 2}}, Words(false, {72, 1}))), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadWith(ReadJpegInfo, Jpeg({Jfif(0, 1), c.ExifSegment, Frame(0xC0, 1, 1, 1)})).Resolution,
              c.Expected)
        << c.Name;
}

// A non-Exif APP1 is passed over, and of two Exif blocks the first sets the resolution: 96, not
// 200.
TEST(ReadJpegInfo, OnlyTheSegmentNamedExifCounts) {
  TByteWriter xmp;
  xmp.Str("http:/"sv).Fill(10, 'x');
  const auto bytes = Jpeg({Segment(0xE1, xmp.Bytes), ExifResolution(false, 2, 96, 1),
                           ExifResolution(false, 2, 200, 1), Frame(0xC0, 1, 1, 1)});
  EXPECT_EQ(ReadWith(ReadJpegInfo, bytes).Resolution, 96);
  // "Exif" must end at a NUL.
  TByteWriter almost;
  // "ExifX" fails the identifier test, so the block is ignored and the JFIF density of 5 stays.
  almost.Str("ExifX\0"sv).Raw(Tiff(false, {{296, 3, 1, 2}}, {}));
  EXPECT_EQ(ReadWith(ReadJpegInfo, Jpeg({Jfif(1, 5), Segment(0xE1, almost.Bytes)})).Resolution, 5);
}

TEST(ReadJpegInfo, ScanReachesSegmentsFarIntoTheFile) {
  // Comments of 65000 and 10000 bytes put the later segments beyond the first 64 KiB.
  const auto bytes =
      Jpeg({Segment(0xFE, std::vector<uint8_t>(65000, 'c')), Segment(0xFE, std::vector<uint8_t>(10000, 'd')),
            Jfif(1, 300), Segment(0xE1, std::vector<uint8_t>(70, 'x')), ExifResolution(true, 2, 150, 1),
            Frame(0xC2, 7, 9, 3)});
  // Exif's 150 overrides JFIF's 300 and the 70-byte non-Exif APP1 is skipped; the progressive
  // frame gives 9 x 7 at 24 bits.
  ExpectInfo(ReadWith(ReadJpegInfo, bytes), Info(ifJpeg, 9, 7, 24, 150));
}

TEST(ReadJpegInfo, MarkerAtOddOffsetIsNotScanned) {
  // A stray byte puts the APP0 segment at offset 3.
  TByteWriter w;
  // The APP0 segment sits at odd offset 3, where the scan does not look, so the resolution stays
  // 0.
  w.U8(0xFF).U8(0xD8).U8(0x00).Raw(Jfif(1, 300));
  EXPECT_EQ(ReadWith(ReadJpegInfo, w.Bytes).Resolution, 0);
}

TEST(ReadJpegInfo, HeadersEndAtTheFirstScan) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    int32_t Expected;
  };
  auto after = [](std::vector<uint8_t> bytes, const std::vector<uint8_t>& tail) {
    if (bytes.size() % 2) bytes.push_back(0);  // where the word scan would find it
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  // A scan's marker inside another segment (a thumbnail, say) ends nothing.
  TByteWriter thumbnail;
  thumbnail.Str("http:/"sv).U8(0xFF).U8(0xDA).U8(0x00).U8(0x08).Fill(8, 'x');
  // JFIF after the scan is ignored, leaving 0; Exif after the scan leaves JFIF's 5; FF DA inside
  // an APP1 payload does not end the walk, so JFIF's 300 is still found.
  const std::vector<TCase> cases = {
      {"JFIF after the scan", after(Jpeg({Frame(0xC0, 1, 1, 1)}), Jfif(1, 300)), 0},
      {"Exif after the scan", after(Jpeg({Jfif(1, 5), Frame(0xC0, 1, 1, 1)}), ExifResolution(false, 2, 72, 1)), 5},
      {"scan marker inside a segment", Jpeg({Segment(0xE1, thumbnail.Bytes), Jfif(1, 300), Frame(0xC0, 1, 1, 1)}),
       300},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadWith(ReadJpegInfo, c.Bytes).Resolution, c.Expected) << c.Name;
  // A frame header after the scan is no header either.
  TByteWriter late;
  // SOI, a scan header and only then a frame header, which must give no width.
  late.U8(0xFF).U8(0xD8).Raw(Segment(0xDA, {1, 1, 0, 0, 0x3F, 0})).Raw(Frame(0xC0, 480, 640, 3));
  EXPECT_EQ(ReadWith(ReadJpegInfo, late.Bytes).Width, 0);
}

// Every prefix of a complete file must keep the JPEG format code.
TEST(ReadJpegInfo, TruncatedFilesGiveZeros) {
  const auto full = Jpeg({Jfif(1, 300), Frame(0xC0, 480, 640, 3)});
  for (size_t n = 0; n < full.size(); ++n) {
    auto info = ReadWith(ReadJpegInfo, std::vector<uint8_t>(full.begin(), full.begin() + n));
    EXPECT_EQ(info.Format, ifJpeg);
    // SOI and JFIF take 20 bytes, so a prefix under 22 bytes ends before the frame header's fields
    // and the width must be 0; longer prefixes are checked only for the format.
    if (n < 22) {
      EXPECT_EQ(info.Width, 0) << n;
    }
  }
}

// ---------------------------------------------------------------------------
// JPEG 2000

std::vector<uint8_t> Box(std::string_view type, const std::vector<uint8_t>& payload) {
  // A box: a 32-bit big-endian length that includes the 8-byte header, a four-character type, then
  // the payload.
  TByteWriter w;
  w.Be32(static_cast<uint32_t>(payload.size() + 8)).Str(type).Raw(payload);
  return w.Bytes;
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
  TByteWriter w;
  for (const auto& p : parts) w.Raw(p);
  return w.Bytes;
}

// Image header box: height, width, component count, bits byte 7, compression type 7 and two zero
// flags.
std::vector<uint8_t> Ihdr(uint32_t height, uint32_t width, uint16_t components) {
  TByteWriter w;
  w.Be32(height).Be32(width).Be16(components).U8(7).U8(7).U8(0).U8(0);
  return Box("ihdr", w.Bytes);
}

// A resolution box: vertical numerator and denominator, horizontal ones as 1/1, then the vertical
// and horizontal exponents, so the expected values come from the vertical fields.
std::vector<uint8_t> Resolution(std::string_view type, uint16_t num, uint16_t den, int8_t exponent) {
  TByteWriter w;
  w.Be16(num).Be16(den).Be16(1).Be16(1).U8(static_cast<uint8_t>(exponent)).U8(0);
  return Box(type, w.Bytes);
}

// Signature and file-type boxes (32 bytes), the JP2 header with `header`, a codestream.
std::vector<uint8_t> Jp2(const std::vector<std::vector<uint8_t>>& header) {
  // The 12-byte signature box; with the 20-byte file-type box that makes 32 bytes before jp2h.
  TByteWriter sig;
  sig.Be32(12).Str("jP  \r\n\x87\n"sv);
  TByteWriter ftyp;
  ftyp.Str("jp2 ").Be32(0).Str("jp2 ");
  return Concat({sig.Bytes, Box("ftyp", ftyp.Bytes), Box("jp2h", Concat(header)),
                 Box("jp2c", {0xFF, 0x4F, 0xFF, 0x51})});
}

// Bits come only from bpcc, each entry counting its byte value plus one: three 7s give 24, 0x87 +
// 1 = 0x88 plus 8 gives 0x90, and one 7 followed by three zero bytes gives 8 + 1 + 1 + 1 = 11;
// without bpcc the ihdr byte is not used.
TEST(ReadJp2Info, HeaderBoxes) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<uint8_t>> Header;
    TImageInfo Expected;
  };
  // Resolution is grid points per metre times 10^exponent, in dots per inch: 2835 gives 72,
  // 3780/100 x 10^2 = 3780 gives 96, 28346 x 10^-1 = 2834.6 gives 72, and a zero denominator gives
  // 0.
  const std::vector<TCase> cases = {
      {"no bpcc", {Ihdr(480, 640, 3)}, Info(ifJp2, 640, 480, 0, 0)},
      {"bpcc 8,8,8", {Ihdr(480, 640, 3), Box("bpcc", {7, 7, 7})}, Info(ifJp2, 640, 480, 24, 0)},
      {"bpcc sign bit kept", {Ihdr(1, 1, 2), Box("bpcc", {0x87, 7})}, Info(ifJp2, 1, 1, 0x90, 0)},
      {"bpcc short of entries", {Ihdr(1, 1, 4), Box("bpcc", {7})}, Info(ifJp2, 1, 1, 11, 0)},
      {"capture resolution",
       {Ihdr(2, 3, 1), Box("res ", Resolution("resc", 2835, 1, 0))},
       Info(ifJp2, 3, 2, 0, 72)},
      {"display resolution with exponent",
       {Ihdr(2, 3, 1), Box("res ", Resolution("resd", 3780, 100, 2))},
       Info(ifJp2, 3, 2, 0, 96)},
      {"negative exponent",
       {Ihdr(2, 3, 1), Box("res ", Resolution("resc", 28346, 1, -1))},
       Info(ifJp2, 3, 2, 0, 72)},
      {"zero denominator",
       {Ihdr(2, 3, 1), Box("res ", Resolution("resc", 2835, 0, 0))},
       Info(ifJp2, 3, 2, 0, 0)},
  };
  for (const auto& c : cases) ExpectInfo(ReadWith(ReadJp2Info, Jp2(c.Header)), c.Expected);
}

TEST(ReadJp2Info, UnknownFirstBoxInResolutionMovesOn) {
  // The walk goes on after the resolution box and still finds a later "bpcc".
  const auto res = Box("res ", Concat({Box("xxxx", {1, 2, 3}), Resolution("resc", 2835, 1, 0)}));
  // With 2 components, bpcc 7, 7 gives 16 bits.
  ExpectInfo(ReadWith(ReadJp2Info, Jp2({Ihdr(2, 3, 2), res, Box("bpcc", {7, 7})})), Info(ifJp2, 3, 2, 16, 0));
  // Inner boxes whose length would not move the walk forward.
  TByteWriter zero;
  // An inner box of length 0 inside "res " gives no resolution.
  zero.Be32(0).Str("xxxx");
  ExpectInfo(ReadWith(ReadJp2Info, Jp2({Ihdr(2, 3, 1), Box("res ", zero.Bytes)})), Info(ifJp2, 3, 2, 0, 0));
  TByteWriter zeroResc;
  // A "resc" box whose length field is 0 is still read, giving 72.
  zeroResc.Be32(0).Str("resc").Be16(2835).Be16(1).Be16(1).Be16(1).U8(0).U8(0);
  ExpectInfo(ReadWith(ReadJp2Info, Jp2({Ihdr(2, 3, 1), Box("res ", zeroResc.Bytes)})),
             Info(ifJp2, 3, 2, 0, 72));
}

TEST(ReadJp2Info, WalksEndOnZeroLengthOrMissingHeader) {
  // No JP2 header box at all.
  TByteWriter sig;
  sig.Be32(12).Str("jP  \r\n\x87\n"sv);
  ExpectInfo(
      ReadWith(ReadJp2Info, Concat({sig.Bytes, Box("ftyp", std::vector<uint8_t>(12)), Box("jp2c", {1, 2})})),
      Info(ifJp2, 0, 0, 0, 0));
  // A zero-length box before the header ends the first walk.
  TByteWriter open;
  // Be32(20) + "ftyp" + 12 zero bytes is a 20-byte box; the "uuid" box that follows has length 0,
  // and jp2h comes after it.
  open.Raw(sig.Bytes).Be32(20).Str("ftyp").Fill(12).Be32(0).Str("uuid").Fill(8).Raw(
      Box("jp2h", Ihdr(1, 1, 1)));
  ExpectInfo(ReadWith(ReadJp2Info, open.Bytes), Info(ifJp2, 0, 0, 0, 0));
}

// A box with a 64-bit length (length field 1).
std::vector<uint8_t> XlBox(std::string_view type, const std::vector<uint8_t>& payload, uint64_t length = 0) {
  // The default length counts the 16-byte header (length 1, type, 64-bit length) plus the payload.
  if (length == 0) length = payload.size() + 16;
  TByteWriter w;
  // The 64-bit length is written high word first.
  w.Be32(1).Str(type).Be32(static_cast<uint32_t>(length >> 32)).Be32(static_cast<uint32_t>(length)).Raw(payload);
  return w.Bytes;
}

// A box header with any length field.
std::vector<uint8_t> BoxHeader(uint32_t length, std::string_view type) {
  TByteWriter w;
  w.Be32(length).Str(type);
  return w.Bytes;
}

// File-type boxes of several sizes and other boxes before the header are stepped over by their
// lengths; lengths below the header size, beyond any position or cut off end the walk with zeros.
TEST(ReadJp2Info, WalksTheTopBoxesByTheirLengths) {
  TByteWriter sig;
  sig.Be32(12).Str("jP  \r\n\x87\n"sv);
  // A file-type box with brand, minor version and `compatible` entries: 1, 2 and 5 entries make
  // boxes of 20, 24 and 36 bytes.
  auto ftyp = [](int compatible) {
    TByteWriter w;
    w.Str("jp2 ").Be32(0);
    for (int i = 0; i < compatible; ++i) w.Str(i % 2 ? "jpx " : "jp2 ");
    return Box("ftyp", w.Bytes);
  };
  const auto header = Concat({Ihdr(480, 640, 3), Box("bpcc", {7, 7, 7})});
  // Bytes 8 to 21 of the header are the ihdr box's 14-byte payload, reused inside an ihdr box with
  // a 64-bit length.
  const std::vector<uint8_t> ihdrFields(header.begin() + 8, header.begin() + 22);
  const auto jp2h = Box("jp2h", header);
  const auto jp2c = Box("jp2c", {0xFF, 0x4F, 0xFF, 0x51});
  const TImageInfo found = Info(ifJp2, 640, 480, 24, 0);
  const TImageInfo none = Info(ifJp2, 0, 0, 0, 0);
  struct TCase {
    const char* Name;
    std::vector<uint8_t> File;
    TImageInfo Expected;
  };
  // A jp2h whose length is 0 or exceeds the file is still read from its start, but an "xml " box
  // with such a length covers the jp2h after it, which is then not found.
  const std::vector<TCase> cases = {
      {"20-byte file type", Concat({sig.Bytes, ftyp(1), jp2h, jp2c}), found},
      {"24-byte file type", Concat({sig.Bytes, ftyp(2), jp2h, jp2c}), found},
      {"36-byte file type", Concat({sig.Bytes, ftyp(5), jp2h, jp2c}), found},
      {"boxes before the header", Concat({sig.Bytes, ftyp(3), Box("xml ", {'<', 'a', '/', '>'}), jp2h, jp2c}),
       found},
      {"file type with a 64-bit length", Concat({sig.Bytes, XlBox("ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0}), jp2h}),
       found},
      {"header with a 64-bit length", Concat({sig.Bytes, ftyp(2), XlBox("jp2h", header), jp2c}), found},
      {"header box running to the end", Concat({sig.Bytes, ftyp(2), BoxHeader(0, "jp2h"), header}), found},
      {"header box longer than the file", Concat({sig.Bytes, ftyp(2), BoxHeader(4000, "jp2h"), header}), found},
      {"box running to the end before the header", Concat({sig.Bytes, BoxHeader(0, "xml "), jp2h}), none},
      {"box longer than the file", Concat({sig.Bytes, BoxHeader(4000, "xml "), jp2h}), none},
      {"length below the header", Concat({sig.Bytes, BoxHeader(7, "ftyp"), jp2h}), none},
      {"length 1 with a 64-bit length below the header", Concat({sig.Bytes, XlBox("ftyp", {}, 15), jp2h}), none},
      {"64-bit length beyond any position", Concat({sig.Bytes, XlBox("ftyp", {}, ~uint64_t{0}), jp2h}), none},
      {"64-bit length cut off", Concat({sig.Bytes, Cut(XlBox("ftyp", {}), 12)}), none},
      {"inner box with a 64-bit length",
       Concat({sig.Bytes, ftyp(2), Box("jp2h", Concat({XlBox("ihdr", ihdrFields), Box("bpcc", {7, 7, 7})}))}), found},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectInfo(ReadWith(ReadJp2Info, c.File), c.Expected);
  }
}

// ---------------------------------------------------------------------------
// PNG

std::vector<uint8_t> PngHeaderOnly(uint8_t depth, uint8_t colorType,
                                   const std::vector<std::vector<uint8_t>>& chunks) {
  // A 300 x 200 PNG header with the given depth and colour type, followed by the chunks.
  return PngFile(PngIhdr(300, 200, depth, colorType), chunks);
}

// A pHYs chunk with equal X and Y pixels per unit and the unit byte, 0 for none and 1 for metre.
std::vector<uint8_t> Phys(uint32_t perUnit, uint8_t unit) {
  TByteWriter w;
  w.Be32(perUnit).Be32(perUnit).U8(unit);
  return PngChunk("pHYs", w.Bytes);
}

// Bits are depth times samples per pixel (grey 1, palette 1, RGB 3, grey with alpha 2, RGBA 4), so
// 8-bit RGB gives 24 and 16-bit RGBA 64; colour type 5 gives 0.
TEST(ReadPngInfo, BitCountByColourType) {
  struct TCase {
    uint8_t ColorType, Depth, Expected;
  };
  const std::vector<TCase> cases = {{0, 1, 1},  {0, 16, 16}, {3, 4, 4},   {2, 8, 24}, {2, 16, 48},
                                    {4, 8, 16}, {6, 8, 32},  {6, 16, 64}, {5, 8, 0}};
  for (const auto& c : cases) {
    const auto info = ReadWith(ReadPngInfo, PngHeaderOnly(c.Depth, c.ColorType, {}));
    EXPECT_EQ(int{info.BitCount}, int{c.Expected}) << int{c.ColorType} << "/" << int{c.Depth};
    EXPECT_EQ(info.Width, 300);
    EXPECT_EQ(info.Height, 200);
  }
}

// pHYs after a gAMA chunk is still found; per metre 2835 gives 72, 3780 gives 96, 11811 x 0.0254 =
// 299.99 gives 300, and unit 0 keeps the value 5.
TEST(ReadPngInfo, PhysChunkAfterOthers) {
  struct TCase {
    uint32_t PerUnit;
    uint8_t Unit;
    int32_t Expected;
  };
  const std::vector<TCase> cases = {{2835, 1, 72}, {3780, 1, 96}, {5, 0, 5}, {11811, 1, 300}};
  const auto gama = PngChunk("gAMA", {0, 0, 0xB1, 0x8F});
  for (const auto& c : cases)
    EXPECT_EQ(ReadWith(ReadPngInfo, PngHeaderOnly(8, 2, {gama, Phys(c.PerUnit, c.Unit)})).Resolution,
              c.Expected)
        << c.PerUnit;
}

// A chunk length of 0xFFFFFFF0 ends the walk, so the pHYs after it is not read, while the IHDR
// bits, 32 for 8-bit RGBA, are already set.
TEST(ReadPngInfo, HugeChunkLengthEndsTheWalk) {
  TByteWriter huge;
  huge.Be32(0xFFFFFFF0).Str("tEXt");
  const auto info = ReadWith(ReadPngInfo, PngHeaderOnly(8, 6, {huge.Bytes, Phys(2835, 1)}));
  EXPECT_EQ(info.Resolution, 0);
  EXPECT_EQ(int{info.BitCount}, 32);
}

// ---------------------------------------------------------------------------
// Icons, cursors, animated cursors

struct TIconImage {
  // Width and height byte of the directory entry; IconBitmap and IconPng write 0 for 256 pixels.
  uint8_t WidthByte;
  std::vector<uint8_t> Data;
};

// Directory of the given type, entries pointing at the images laid out after it.
std::vector<uint8_t> IconFile(uint16_t type, const std::vector<TIconImage>& images) {
  // Icon directory: reserved 0, type, count, then 16-byte entries, with the images packed one
  // after another from 6 + 16 x count.
  TByteWriter w;
  w.Le16(0).Le16(type).Le16(static_cast<uint16_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const auto& img : images) {
    // Width and height bytes, no palette, reserved 0, one plane and 32 bits, then the image size
    // and offset.
    w.U8(img.WidthByte).U8(img.WidthByte).U8(0).U8(0).Le16(1).Le16(32);
    w.Le32(static_cast<uint32_t>(img.Data.size())).Le32(offset);
    offset += static_cast<uint32_t>(img.Data.size());
  }
  for (const auto& img : images) w.Raw(img.Data);
  return w.Bytes;
}

// A bitmap info header of double height, as icon bitmaps hold image and mask, plus 8 filler bytes:
// 48 bytes in all.
TIconImage IconBitmap(int32_t size, uint16_t bits) {
  auto header = BitmapInfoHeader(size, size * 2, bits, 0);
  header.resize(header.size() + 8, 0xAB);
  return {static_cast<uint8_t>(size >= 256 ? 0 : size), header};
}

// An icon image stored as a PNG with just IHDR and IEND.
TIconImage IconPng(uint32_t size, uint8_t depth, uint8_t colorType) {
  return {static_cast<uint8_t>(size >= 256 ? 0 : size),
          PngFile(PngIhdr(size, size, depth, colorType), {PngChunk("IEND", {})})};
}

// The 32-pixel entry is chosen wherever it sits, and the bitmap's double height is halved, 64 to
// 32; without one the last entry is used, here 256 pixels with a width byte of 0.
TEST(ReadIcoInfo, ChoosesThe32PixelEntryElseTheLast) {
  ExpectInfo(ReadWith(ReadIcoInfo, IconFile(1, {IconBitmap(16, 4), IconBitmap(32, 8), IconBitmap(48, 32)})),
             Info(ifIco, 32, 32, 8, 0));
  ExpectInfo(ReadWith(ReadIcoInfo, IconFile(1, {IconBitmap(16, 4), IconBitmap(48, 8), IconBitmap(256, 32)})),
             Info(ifIco, 256, 256, 32, 0));
}

// With one entry the image is read at 6 + 16 = 22, right after the directory.
TEST(ReadIcoInfo, SingleEntryIsReadAtOffset22) {
  auto bytes = IconFile(1, {IconBitmap(24, 24)});
  TByteWriter w;
  w.Bytes = bytes;
  w.PutLe32At(6 + 12, 5000);  // the entry's own offset is not used
  ExpectInfo(ReadWith(ReadIcoInfo, w.Bytes), Info(ifIco, 24, 24, 24, 0));
}

// A PNG image's own IHDR gives size and bits: 8-bit RGBA is 32, 8-bit palette is 8.
TEST(ReadIcoInfo, PngEntryIsReadFromItsPngHeader) {
  ExpectInfo(ReadWith(ReadIcoInfo, IconFile(1, {IconBitmap(16, 32), IconPng(256, 8, 6)})),
             Info(ifIco, 256, 256, 32, 0));
  ExpectInfo(ReadWith(ReadIcoInfo, IconFile(1, {IconPng(64, 8, 3)})), Info(ifIco, 64, 64, 8, 0));
}

TEST(ReadIcoInfo, EmptyAndCutDirectories) {
  // No entries: every field stays 0.
  ExpectInfo(ReadWith(ReadIcoInfo, IconFile(1, {})), Info(ifIco, 0, 0, 0, 0));
  // Three entries announced, the file ends after the first: the missing last entry
  // reads as zeros, so its image offset is 0.
  auto cut = StreamOf(Cut(IconFile(1, {IconBitmap(16, 8), IconBitmap(48, 8), IconBitmap(64, 8)}), 6 + 16));
  EXPECT_EQ(LocateIconImage(*cut), 0);
}

// The image offset counts from where the stream stood: 10 + 6 + 2 x 16 reaches the first image,
// and its 48 bytes put the 32-pixel image after it.
TEST(LocateIconImage, CountsFromTheStreamPosition) {
  TByteWriter w;
  w.Fill(10, 0xEE).Raw(IconFile(1, {IconBitmap(16, 8), IconBitmap(32, 8)}));
  auto s = StreamOf(w.Bytes);
  s->SetPosition(10);
  EXPECT_EQ(LocateIconImage(*s), 10 + 6 + 2 * 16 + 48);
  s->SetPosition(10);
  // Byte 10 + 4 is the low byte of the entry count; set to 1, the single entry is taken at 10 +
  // 22.
  w.Bytes[10 + 4] = 1;
  s = StreamOf(w.Bytes);
  s->SetPosition(10);
  EXPECT_EQ(LocateIconImage(*s), 10 + 22);
}

// Type 2 reads the same as an icon but reports ifCur.
TEST(ReadCurInfo, SameAsIconWithItsOwnCode) {
  ExpectInfo(ReadWith(ReadCurInfo, IconFile(2, {IconBitmap(32, 1)})), Info(ifCur, 32, 32, 1, 0));
}

std::vector<uint8_t> Ani(const std::vector<std::vector<uint8_t>>& chunksBeforeList,
                         const std::vector<uint8_t>& icon) {
  // An animated cursor: RIFF, the ACON form, the given chunks, then a LIST "fram" holding one
  // "icon" chunk with the icon file.
  TByteWriter list;
  list.Str("fram").Str("icon").Le32(static_cast<uint32_t>(icon.size())).Raw(icon);
  TByteWriter body;
  body.Str("ACON");
  for (const auto& c : chunksBeforeList) body.Raw(c);
  // Sizes are the exact payload sizes; nothing pads an odd-sized chunk.
  body.Str("LIST").Le32(static_cast<uint32_t>(list.Size())).Raw(list.Bytes);
  TByteWriter w;
  w.Str("RIFF").Le32(static_cast<uint32_t>(body.Size())).Raw(body.Bytes);
  return w.Bytes;
}

// A RIFF chunk: id, 32-bit little-endian size and data, with no pad byte after odd sizes.
std::vector<uint8_t> RiffChunk(std::string_view id, const std::vector<uint8_t>& data) {
  TByteWriter w;
  w.Str(id).Le32(static_cast<uint32_t>(data.size())).Raw(data);
  return w.Bytes;
}

// The first frame's icon is read like an icon file, so its 32-pixel entry gives 32 x 32 at 24
// bits.
TEST(ReadAniInfo, FirstFrameIcon) {
  const auto anih = RiffChunk("anih", std::vector<uint8_t>(36, 0));
  const auto icon = IconFile(2, {IconBitmap(16, 4), IconBitmap(32, 24)});
  ExpectInfo(ReadWith(ReadAniInfo, Ani({anih}, icon)), Info(ifAni, 32, 32, 24, 0));
  // An odd-sized chunk is followed directly by the next, without a pad byte.
  ExpectInfo(ReadWith(ReadAniInfo, Ani({anih, RiffChunk("INAM", {'a', 'b', 'c'})}, icon)),
             Info(ifAni, 32, 32, 24, 0));
}

// An odd-sized chunk may or may not be followed by a pad byte; the frame list must be found either
// way, also after a LIST of another type.
TEST(ReadAniInfo, OddSizedChunksBeforeTheFramesWithOrWithoutPadBytes) {
  const auto anih = RiffChunk("anih", std::vector<uint8_t>(36, 0));
  const auto icon = IconFile(2, {IconBitmap(16, 4), IconBitmap(32, 24)});
  const auto name = RiffChunk("INAM", {'a', 'b', 'c'});
  const auto infoList = RiffChunk("LIST", {'I', 'N', 'F', 'O', 'x'});
  // Adds a zero pad byte after the chunk's odd-sized data.
  auto padded = [](std::vector<uint8_t> chunk) {
    chunk.push_back(0);
    return chunk;
  };
  const struct {
    const char* Name;
    std::vector<std::vector<uint8_t>> Chunks;
  } cases[] = {
      {"padded, just before the frames", {anih, padded(name)}},
      {"padded, first", {padded(name), anih}},
      {"padded list of another type", {padded(infoList), anih}},
      {"no pad byte, just before the frames", {anih, name}},
      {"no pad byte, first", {name, anih}},
      {"no pad byte after a list of another type", {infoList, anih}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectInfo(ReadWith(ReadAniInfo, Ani(c.Chunks, icon)), Info(ifAni, 32, 32, 24, 0));
  }
}

// The size 48 covers "ACON" and the 44-byte anih chunk; with no frame list every field stays 0.
TEST(ReadAniInfo, NoFrameListReadsZeros) {
  TByteWriter w;
  w.Str("RIFF").Le32(48).Str("ACON").Raw(RiffChunk("anih", std::vector<uint8_t>(36, 0)));
  ExpectInfo(ReadWith(ReadAniInfo, w.Bytes), Info(ifAni, 0, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// Metafiles

std::vector<uint8_t> Emf(int32_t frameRight, int32_t frameBottom, int32_t devCx, int32_t devCy, int32_t mmCx,
                         int32_t mmCy, uint32_t nBytes = 1000) {
  // An EMF header: record type 1 and size 108, bounds, then the frame in 0.01 mm with only right
  // and bottom set, " EMF" at 40, version, file size, and from 72 the device size in pixels and in
  // millimetres.
  TByteWriter w;
  w.Le32(1).Le32(108).Fill(16).Le32(0).Le32(0);
  w.Le32(static_cast<uint32_t>(frameRight)).Le32(static_cast<uint32_t>(frameBottom));
  w.Str(" EMF").Le32(0x10000).Le32(nBytes).PadTo(72);
  w.Le32(static_cast<uint32_t>(devCx)).Le32(static_cast<uint32_t>(devCy));
  w.Le32(static_cast<uint32_t>(mmCx)).Le32(static_cast<uint32_t>(mmCy)).PadTo(108);
  return w.Bytes;
}

TEST(ReadEmfInfo, FrameInDevicePixels) {
  // 25.4 mm x 12.7 mm on a device of 1024 x 768 pixels over 320 x 240 mm.
  ExpectInfo(ReadWith(ReadEmfInfo, Emf(2540, 1270, 1024, 768, 320, 240)), Info(ifEmf, 81, 41, 24, 81));
  // MulDiv rounds halves away from zero: 2 * 1 / 4 = 0.5 -> 1.
  ExpectInfo(ReadWith(ReadEmfInfo, Emf(200, 0, 1, 1, 4, 4)), Info(ifEmf, 1, 0, 24, 6));
  // A zero divisor gives MulDiv's -1 and no resolution.
  ExpectInfo(ReadWith(ReadEmfInfo, Emf(2540, 1270, 1024, 768, 0, 0)), Info(ifEmf, -1, -1, 24, 0));
  // An overflowing result gives -1 too.
  ExpectInfo(ReadWith(ReadEmfInfo, Emf(INT32_MAX, 100, INT32_MAX, 1, 1, 1)), Info(ifEmf, -1, 1, 24, 0));
}

// A placeable metafile header: key, handle 0, the box as signed 16-bit values, units per inch,
// reserved 0 and checksum 0.
std::vector<uint8_t> Wmf(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch) {
  TByteWriter w;
  w.Str("\xD7\xCD\xC6\x9A"sv).Le16(0);
  w.Le16(static_cast<uint16_t>(left)).Le16(static_cast<uint16_t>(top));
  w.Le16(static_cast<uint16_t>(right)).Le16(static_cast<uint16_t>(bottom));
  w.Le16(inch).Le32(0).Le16(0);
  return w.Bytes;
}

// Size is the box extent x dpi / units per inch: 1440 units at 1440 per inch is 96 pixels at 96
// dpi; 200 units at 100 per inch is 192; a reversed box gives -192; 0 units per inch gives 0; the
// resolution reports the units per inch.
TEST(ReadWmfInfo, PlaceableHeaderInScreenPixels) {
  struct TCase {
    std::vector<uint8_t> Bytes;
    int32_t Dpi;
    TImageInfo Expected;
  };
  const std::vector<TCase> cases = {
      {Wmf(0, 0, 1440, 720, 1440), 96, Info(ifWmf, 96, 48, 24, 1440)},
      {Wmf(0, 0, 1440, 720, 1440), 120, Info(ifWmf, 120, 60, 24, 1440)},
      {Wmf(-100, -50, 100, 50, 100), 96, Info(ifWmf, 192, 96, 24, 100)},
      {Wmf(100, 0, -100, 0, 100), 96, Info(ifWmf, -192, 0, 24, 100)},
      {Wmf(0, 0, 1440, 720, 0), 96, Info(ifWmf, 0, 0, 24, 0)},
  };
  for (const auto& c : cases) {
    auto s = StreamOf(c.Bytes);
    TImageInfo info;
    ReadWmfInfo(*s, info, c.Dpi);
    ExpectInfo(info, c.Expected);
  }
}

// ---------------------------------------------------------------------------
// Every reader on empty and arbitrary input

TEST(HeaderReaders, EmptyAndGarbageInput) {
  using TReader = std::function<void(TStream&, TImageInfo&)>;
  // Each reader with what it gives on an empty stream: the GIF depth is 0 + 1, EMF's zero divisors
  // give -1, and EMF and WMF always report 24 bits.
  struct TCase {
    TReader Reader;
    TImageInfo FromEmpty;  // every field read as zero bytes
  };
  const std::vector<TCase> cases = {
      {ReadBmpInfo, Info(ifBmp, 0, 0, 0, 0)},
      {ReadGifInfo, Info(ifGif, 0, 0, 1, 0)},
      {ReadJpegInfo, Info(ifJpeg, 0, 0, 0, 0)},
      {ReadJp2Info, Info(ifJp2, 0, 0, 0, 0)},
      {ReadPngInfo, Info(ifPng, 0, 0, 0, 0)},
      {ReadTiffInfo, Info(ifTiff, 0, 0, 0, 0)},
      {ReadAniInfo, Info(ifAni, 0, 0, 0, 0)},
      {ReadCurInfo, Info(ifCur, 0, 0, 0, 0)},
      {ReadIcoInfo, Info(ifIco, 0, 0, 0, 0)},
      {ReadEmfInfo, Info(ifEmf, -1, -1, 24, 0)},
      {[](TStream& s, TImageInfo& i) { ReadWmfInfo(s, i, 96); }, Info(ifWmf, 0, 0, 24, 0)},
  };
  // 3000 pseudo-random bytes from a linear congruential generator, each the top byte of the state,
  // the same run on every test run.
  std::vector<uint8_t> garbage(3000);
  uint32_t x = 12345;
  for (auto& b : garbage) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 24);
  }
  // 200 bytes of 0xFF, the largest value for every field.
  const std::vector<uint8_t> ones(200, 0xFF);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.FromEmpty.Format);
    // Empty input must give the exact record; random and all-ones input need only keep the format
    // code.
    ExpectInfo(ReadWith(c.Reader, {}), c.FromEmpty);
    EXPECT_EQ(ReadWith(c.Reader, garbage).Format, c.FromEmpty.Format);
    EXPECT_EQ(ReadWith(c.Reader, ones).Format, c.FromEmpty.Format);
  }
}

}  // namespace
