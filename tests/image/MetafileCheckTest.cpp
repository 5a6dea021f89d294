/*
 * Tests IsPlayableEmf and IsPlayableWmf on metafiles built byte by byte. Emf and Wmf wrap the
 * given records between a minimal header and an end record. EmfRecord, EmfWith, StretchDib,
 * TextOut, WmfRecord and PackedDib build single records whose counts, offsets and sizes either fit
 * their bytes or claim more than is there. Table tests pair each file with its expected verdict.
 * Frame tests corrupt one header field, size field or end record of a good file at a time. A fuzz
 * loop mutates valid files so that any out-of-bounds read shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/pictures/MetafileCheck.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, low byte first. The casts drop any bits above 16, so Put16 of 0x12345 writes 45
// 23.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Overwrites in place with no bounds check, so at+4 must not exceed b.size().
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An EMF record: type, size (from the words given), then the words.
Bytes EmfRecord(uint32_t type, const std::vector<uint32_t>& words) {
  Bytes r;
  Put32(r, type);
  // The size counts the 8-byte type/size head plus 4 bytes per word. For example, 3 words give 20
  // bytes.
  Put32(r, static_cast<uint32_t>(8 + 4 * words.size()));
  for (uint32_t w : words) Put32(r, w);
  return r;
}

// Header (handles as given), the records, an end record; nBytes filled in.
Bytes Emf(const std::vector<Bytes>& records, uint16_t handles = 2) {
  // A zeroed 88-byte header with only the fields the checker reads set. Byte 56 gets the handle
  // count. With the default of 2, the tables below accept only index 1 as a table slot.
  Bytes e(88, 0);
  Set32(e, 0, 1);
  Set32(e, 4, 88);
  Set32(e, 40, 0x464D4520);
  Set32(e, 44, 0x10000);
  e[56] = static_cast<uint8_t>(handles);
  for (const Bytes& r : records) e.insert(e.end(), r.begin(), r.end());
  // The end record is 8+12 = 20 bytes and is always the last 20 bytes of what Emf returns.
  // EnhancedMetafileFrame relies on this.
  Bytes end = EmfRecord(14, {0, 16, 20});
  e.insert(e.end(), end.begin(), end.end());
  // nBytes is written after everything is appended, so it covers the header, the records and the
  // end record.
  Set32(e, 48, static_cast<uint32_t>(e.size()));
  return e;
}

std::vector<uint32_t> Zeros(size_t n) { return std::vector<uint32_t>(n, 0); }

// A record of the given total size whose word at byte offset `at` is v.
Bytes EmfWith(uint32_t type, size_t size, std::vector<std::pair<size_t, uint32_t>> fields) {
  // size must be 8 plus a multiple of 4. A field at byte offset at lands in word (at-8)/4, so
  // offset 24 is word 4. An at below 8 or at size or beyond indexes outside words.
  std::vector<uint32_t> words = Zeros((size - 8) / 4);
  for (auto [at, v] : fields) words[(at - 8) / 4] = v;
  return EmfRecord(type, words);
}

// A 2 x 2 24-bit BITMAPINFOHEADER.
std::vector<uint32_t> DibHeader(int32_t width = 2, int32_t height = 2, uint32_t bpp = 24) {
  // 1|(bpp<<16) packs planes = 1 into the low half and the bit count into the high half of one
  // little-endian word.
  return {40, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1 | (bpp << 16), 0, 0, 0, 0, 0, 0};
}

// STRETCHDIBITS with the header at 80 and bitsBytes of pixels after it.
Bytes StretchDib(std::vector<uint32_t> header, uint32_t bitsBytes, uint32_t claimedBits) {
  // 18 words end the fixed part at byte 80, which is where the header is appended and what
  // offBmiSrc states. With the 40-byte default header, the bits start at 120. claimedBits can
  // differ from bitsBytes, the count actually appended.
  std::vector<uint32_t> words = Zeros(18);
  words[(48 - 8) / 4] = 80;                                        // offBmiSrc
  words[(52 - 8) / 4] = static_cast<uint32_t>(header.size() * 4);  // cbBmiSrc
  words[(56 - 8) / 4] = static_cast<uint32_t>(80 + header.size() * 4);
  words[(60 - 8) / 4] = claimedBits;
  words.insert(words.end(), header.begin(), header.end());
  for (uint32_t i = 0; i < bitsBytes / 4; ++i) words.push_back(0);
  return EmfRecord(81, words);
}

// EXTTEXTOUTW with nChars and text bytes after the 76-byte fixed part.
Bytes TextOut(uint32_t chars, uint32_t textBytes, uint32_t offDx) {
  // 17 words end the fixed part at byte 76, where the text bytes begin. The word at byte 48 points
  // there.
  std::vector<uint32_t> words = Zeros(17);
  words[(44 - 8) / 4] = chars;
  words[(48 - 8) / 4] = 76;
  words[(72 - 8) / 4] = offDx;
  for (uint32_t i = 0; i < textBytes / 4; ++i) words.push_back(0);
  return EmfRecord(84, words);
}

// WMF: header with the object count, records of function and parameter words, EOF.
Bytes WmfRecord(uint16_t function, const std::vector<uint16_t>& params) {
  Bytes r;
  // The size is counted in 16-bit words: 2 for the size itself, 1 for the function, plus the
  // params. For example, 4 params give 7 words, or 14 bytes.
  Put32(r, static_cast<uint32_t>(3 + params.size()));
  Put16(r, function);
  for (uint16_t p : params) Put16(r, p);
  return r;
}

// The header is 18 bytes, or 9 words, and records start at byte 18. The object count sits at bytes
// 10–11. The end record is 6 bytes.
Bytes Wmf(const std::vector<Bytes>& records, uint16_t objects = 2) {
  Bytes w;
  Put16(w, 1);
  Put16(w, 9);
  Put16(w, 0x300);
  Put32(w, 0);
  Put16(w, objects);
  Put32(w, 0);
  Put16(w, 0);
  for (const Bytes& r : records) w.insert(w.end(), r.begin(), r.end());
  Bytes end = WmfRecord(0, {});
  w.insert(w.end(), end.begin(), end.end());
  return w;
}

// Each 32-bit DibHeader word is split low half first, then bitsBytes/2 zero words of pixels
// follow.
std::vector<uint16_t> PackedDib(int32_t width, int32_t height, size_t bitsBytes) {
  std::vector<uint16_t> words;
  for (uint32_t v : DibHeader(width, height)) {
    words.push_back(static_cast<uint16_t>(v));
    words.push_back(static_cast<uint16_t>(v >> 16));
  }
  words.resize(words.size() + bitsBytes / 2, 0);
  return words;
}

}  // namespace

TEST(MetafileCheckTest, EnhancedMetafileRecords) {
  // The high bit marks a stock object. Per the cases, selecting one is accepted and deleting one
  // is refused.
  const uint32_t stock = 0x80000000u;
  struct TCase {
    const char* Name;
    Bytes File;
    bool Playable;
  };
  // A 2 x 2 24-bit DIB needs rows of 8 bytes (6 rounded up to a multiple of 4), so 16 bytes of
  // bits. In the overflow case, 0x40000000 points at 8 bytes each is 2^33, which wraps to 0 in
  // 32-bit arithmetic. "text advances past the record" puts offDx at 80 in an 84-byte record,
  // which leaves 4 bytes for the advances of 2 characters.
  const TCase cases[] = {
      {"header and end only", Emf({}), true},
      {"unknown record type", Emf({EmfRecord(200, {1, 2})}), true},
      {"select object in the table", Emf({EmfRecord(37, {1})}), true},
      {"select object past the table", Emf({EmfRecord(37, {2})}), false},
      {"select stock object", Emf({EmfRecord(37, {stock | 7})}), true},
      {"delete stock object", Emf({EmfRecord(40, {stock | 7})}), false},
      {"delete object past the table", Emf({EmfRecord(40, {9})}, 4), false},
      {"create pen into slot 0", Emf({EmfRecord(38, Zeros(5))}), false},
      {"create pen", Emf({EmfWith(38, 28, {{8, 1}})}), true},
      {"create pen past the table", Emf({EmfWith(38, 28, {{8, 2}})}), false},
      {"fill region with a bad brush", Emf({EmfWith(71, 64, {{24, 32}, {28, 5}})}), false},
      {"rectangle too short", Emf({EmfRecord(43, {0, 0})}), false},
      {"polyline of two points", Emf({EmfRecord(4, {0, 0, 0, 0, 2, 1, 1, 2, 2})}), true},
      {"polyline claiming three", Emf({EmfRecord(4, {0, 0, 0, 0, 3, 1, 1, 2, 2})}), false},
      {"polyline count overflowing", Emf({EmfRecord(4, {0, 0, 0, 0, 0x40000000, 1, 1})}), false},
      {"polypolygon16 counts beyond points", Emf({EmfRecord(91, {0, 0, 0, 0, 1, 1, 2, 0})}), false},
      {"polypolygon16", Emf({EmfRecord(91, {0, 0, 0, 0, 1, 2, 2, 0, 0})}), true},
      {"stretchdibits 2 x 2", Emf({StretchDib(DibHeader(), 16, 16)}), true},
      {"stretchdibits bits short", Emf({StretchDib(DibHeader(), 8, 8)}), false},
      {"stretchdibits bits past record", Emf({StretchDib(DibHeader(), 16, 32)}), false},
      {"stretchdibits huge bitmap", Emf({StretchDib(DibHeader(60000, 60000), 16, 16)}), false},
      {"stretchdibits 7-bit pixels", Emf({StretchDib(DibHeader(2, 2, 7), 16, 16)}), false},
      {"text of 4 characters", Emf({TextOut(4, 8, 0)}), true},
      {"text past the record", Emf({TextOut(5, 8, 0)}), false},
      {"text advances past the record", Emf({TextOut(2, 8, 80)}), false},
      {"clip region of 1 rectangle", Emf({EmfWith(75, 64, {{8, 48}, {24, 1}})}), true},
      {"clip region claiming 2", Emf({EmfWith(75, 64, {{8, 48}, {24, 2}})}), false},
      {"gradient of 2 vertices, 1 rectangle", Emf({EmfWith(118, 76, {{24, 2}, {28, 1}, {72, 1}})}), true},
      {"gradient index past the vertices", Emf({EmfWith(118, 76, {{24, 2}, {28, 1}, {72, 2}})}), false},
  };
  // Each failure is reported with its case name.
  for (const TCase& c : cases) EXPECT_EQ(IsPlayableEmf(c.File), c.Playable) << c.Name;
}

TEST(MetafileCheckTest, EnhancedMetafileFrame) {
  // 88 header bytes + 24 for the rectangle + 20 for the end record = 132 bytes.
  const Bytes good = Emf({EmfRecord(43, {0, 0, 10, 10})});
  ASSERT_TRUE(IsPlayableEmf(good));
  Bytes noEnd = good;
  // Drops the 20-byte end record and updates nBytes to match, so the missing end record is the
  // only fault.
  noEnd.resize(noEnd.size() - 20);
  Set32(noEnd, 48, static_cast<uint32_t>(noEnd.size()));
  Bytes longer = good;
  Set32(longer, 48, static_cast<uint32_t>(good.size() + 4));
  Bytes oddSize = good;
  // The first record starts at byte 88, so byte 92 is its size field. 22 is not a multiple of 4, 4
  // is below the 8-byte head, and 4000 runs past the file.
  Set32(oddSize, 92, 22);
  Bytes tinySize = good;
  Set32(tinySize, 92, 4);
  Bytes pastEnd = good;
  Set32(pastEnd, 92, 4000);
  Bytes secondHeader = good;
  // Gives the first record type 1, the header's own type.
  Set32(secondHeader, 88, 1);
  Bytes endPalette = good;
  // The end record starts at size-20, so size-12 is its first word after the head.
  Set32(endPalette, endPalette.size() - 12, 9);  // nPalEntries
  Bytes signature = good;
  signature[40] = 'X';
  for (const Bytes& bad : {noEnd, longer, oddSize, tinySize, pastEnd, secondHeader, endPalette, signature})
    EXPECT_FALSE(IsPlayableEmf(bad));
  // 60 bytes is shorter than the 88-byte header.
  EXPECT_FALSE(IsPlayableEmf(Bytes(good.begin(), good.begin() + 60)));
}

TEST(MetafileCheckTest, WindowsMetafileRecords) {
  struct TCase {
    const char* Name;
    Bytes File;
    bool Playable;
  };
  // With the default of 2 objects, index 1 is accepted and index 2 is refused. A polygon of 2
  // points needs 4 coordinate words after the count.
  const TCase cases[] = {
      {"header and end only", Wmf({}), true},
      {"rectangle", Wmf({WmfRecord(0x041B, {0, 0, 10, 10})}), true},
      {"rectangle too short", Wmf({WmfRecord(0x041B, {0, 0})}), false},
      {"select object", Wmf({WmfRecord(0x012D, {1})}), true},
      {"select object past the table", Wmf({WmfRecord(0x012D, {2})}), false},
      {"delete object past the table", Wmf({WmfRecord(0x01F0, {7})}), false},
      {"fill region with a bad brush", Wmf({WmfRecord(0x0228, {0, 3})}), false},
      {"pen with too few words", Wmf({WmfRecord(0x02FA, {0, 1})}), false},
      {"polygon of 2 points", Wmf({WmfRecord(0x0324, {2, 0, 0, 5, 5})}), true},
      {"polygon claiming 3", Wmf({WmfRecord(0x0324, {3, 0, 0, 5, 5})}), false},
      {"polypolygon counts past the record", Wmf({WmfRecord(0x0538, {2, 1, 1, 0, 0})}), false},
      {"text of 3 characters", Wmf({WmfRecord(0x0521, {3, 0x4241, 0x43, 0, 0})}), true},
      {"text past the record", Wmf({WmfRecord(0x0521, {9, 0x4241, 0, 0})}), false},
      {"clipped ext text without its rectangle", Wmf({WmfRecord(0x0A32, {0, 0, 2, 4, 0x4241})}), false},
      {"region of one scan", Wmf({WmfRecord(0x06FF, {0, 6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 4, 2})}), true},
      {"region scan past the record", Wmf({WmfRecord(0x06FF, {0, 6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 40, 0, 1})}), false},
      {"stretch dib 2 x 2", Wmf({WmfRecord(0x0F43, [] {
                                 // 11 parameter words come before the packed DIB, and all 16 bytes
                                 // that a 2 x 2 24-bit DIB needs are present.
                                 std::vector<uint16_t> p(11, 0);
                                 auto dib = PackedDib(2, 2, 16);
                                 p.insert(p.end(), dib.begin(), dib.end());
                                 return p;
                               }())}),
       true},
      {"stretch dib bits short", Wmf({WmfRecord(0x0F43, [] {
                                      // Only 8 of the 16 needed bytes are present.
                                      std::vector<uint16_t> p(11, 0);
                                      auto dib = PackedDib(2, 2, 8);
                                      p.insert(p.end(), dib.begin(), dib.end());
                                      return p;
                                    }())}),
       false},
      {"old bitmap blit", Wmf({WmfRecord(0x0922, std::vector<uint16_t>(20, 0))}), false},
      {"escape past the record", Wmf({WmfRecord(0x0626, {15, 40, 0})}), false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsPlayableWmf(c.File), c.Playable) << c.Name;

  Bytes good = Wmf({WmfRecord(0x041B, {0, 0, 10, 10})});
  // Removes the 6-byte end record.
  Bytes noEnd(good.begin(), good.end() - 6);
  Bytes tiny = good;
  // Byte 18 is the low byte of the first record's word count. 2 is below the 3-word head, and 0x7F
  // = 127 words runs past the file.
  tiny[18] = 2;
  Bytes pastEnd = good;
  pastEnd[18] = 0x7F;
  Bytes header = good;
  // The word at byte 2 is 9, the header's length in 16-bit words. Setting it to 8 contradicts the
  // 18 bytes actually present.
  header[2] = 8;
  for (const Bytes& bad : {noEnd, tiny, pastEnd, header}) EXPECT_FALSE(IsPlayableWmf(bad));
}

TEST(MetafileCheckTest, MutatedFilesAreReadWithinTheirBytes) {
  const Bytes emf = Emf({EmfRecord(4, {0, 0, 0, 0, 2, 1, 1, 2, 2}), StretchDib(DibHeader(), 16, 16), TextOut(4, 8, 0),
                         EmfWith(75, 64, {{8, 48}, {24, 1}})});
  const Bytes wmf = Wmf({WmfRecord(0x0324, {2, 0, 0, 5, 5}), WmfRecord(0x0521, {3, 0x4241, 0x43, 0, 0})});
  // The fixed seed repeats the same mutations on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (const Bytes* original : {&emf, &wmf}) {
    for (int round = 0; round < 3000; ++round) {
      Bytes bytes = *original;
      // bytes is never empty at this point. Three random positions are overwritten, and the same
      // position can be hit twice.
      for (int flips = 0; flips < 3; ++flips) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
      // One round in four truncates to a length from 0 to size-1, so empty input is covered.
      if (random() % 4 == 0) bytes.resize(random() % bytes.size());
      // Run under the sanitizers natively: any read outside the bytes is reported.
      (original == &emf ? IsPlayableEmf(bytes) : IsPlayableWmf(bytes));
    }
  }
}
