/*
 * Tests IsBrokenImage, which reads PNG, BMP and EMF streams and reports damage, together with the
 * PNG data check it runs while decoding. PNG files are assembled from a header, deflated rows and
 * IDAT chunks by the ImageTestBytes helpers, and each case changes one field, chunk or cut point.
 * The cases pin which faults count as damage (a bad depth, a bad CRC before more data, missing or
 * short data, extreme sizes, read errors) and which don't (a cut inside the data, a bad CRC on the
 * last data chunk, unchecked filter bytes, formats it doesn't read).
 */
#include <gtest/gtest.h>

#include <utility>

#include "QdUnits/image/QdImageViewUtils.h"
#include "platform/graphics/GraphicErrors.h"
#include "tests/image/ImageTestBytes.h"

using namespace std::literals;

namespace {

// Wraps the bytes in a stream because IsBrokenImage reads from a TStream.
bool Broken(const std::vector<uint8_t>& bytes, ImageFormatCode format) {
  auto s = StreamOf(bytes);
  return IsBrokenImage(*s, format);
}

uint32_t RowBytes(uint32_t width, uint8_t depth, uint8_t colorType) {
  // Samples per pixel by PNG colour type: 3 for RGB (2), 2 for grey with alpha (4), 4 for RGBA
  // (6), and 1 for grey and palette. Bits are rounded up to whole bytes, so 7 pixels at 1 bit take
  // 1 byte and 20000 RGBA pixels at 8 bits take 80000.
  const uint32_t samples = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
  return (width * depth * samples + 7) / 8;
}

// A whole PNG whose data is split into IDAT chunks of pieceSize bytes.
std::vector<uint8_t> GoodPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType,
                             size_t pieceSize = 1 << 20) {
  // The deflated rows are split into IDAT chunks of pieceSize bytes, and IEND closes the file.
  auto chunks = IdatChunks(Deflate(PngRows(RowBytes(width, depth, colorType), height)), pieceSize);
  chunks.push_back(PngChunk("IEND", {}));
  return PngFile(PngIhdr(width, height, depth, colorType), chunks);
}

TEST(IsBrokenImage, GoodPngsPass) {
  struct TCase {
    uint32_t Width, Height;
    uint8_t Depth, ColorType;
  };
  const std::vector<TCase> cases = {{7, 5, 1, 0},
                                    {9, 4, 16, 0},
                                    {10, 10, 8, 2},
                                    {3, 3, 16, 2},
                                    {5, 6, 4, 3},
                                    {8, 2, 8, 4},
                                    {4, 4, 16, 6},
                                    {1, 1, 8, 6},
                                    // Rows longer than the 65535-byte input buffer.
                                    {20000, 3, 8, 6}};
  for (const auto& c : cases)
    EXPECT_FALSE(Broken(GoodPng(c.Width, c.Height, c.Depth, c.ColorType), ifPng))
        << c.Width << "x" << c.Height << " " << int{c.Depth} << "/" << int{c.ColorType};
}

// Valid pairs follow the PNG table: grey takes 1, 2, 4, 8 or 16 bits; palette takes up to 8; RGB,
// grey with alpha and RGBA take 8 or 16; colour types 1, 5, 7 and 255 don't exist.
TEST(IsBrokenImage, BitDepthMustSuitColourType) {
  struct TCase {
    uint8_t ColorType, Depth;
    bool Broken;
  };
  const std::vector<TCase> cases = {{0, 2, false}, {0, 3, true},  {0, 32, true}, {2, 16, false}, {2, 4, true},
                                    {3, 8, false}, {3, 16, true}, {4, 1, true},  {6, 16, false}, {1, 8, true},
                                    {5, 8, true},  {7, 8, true},  {255, 8, true}};
  for (const auto& c : cases) {
    // The data suits a one-byte-per-row image whatever the header says, so the header decides.
    const auto valid = PngRows(RowBytes(1, c.Depth, c.ColorType), 1);
    const auto png = PngFile(PngIhdr(1, 1, c.Depth, c.ColorType), {PngChunk("IDAT", Deflate(valid))});
    EXPECT_EQ(Broken(png, ifPng), c.Broken) << int{c.ColorType} << "/" << int{c.Depth};
  }
}

TEST(IsBrokenImage, PngDataFaults) {
  // 40 pixels of 8-bit RGB make 120-byte rows; 500-byte pieces give at least three IDAT chunks, so
  // one piece can be replaced with data still following it.
  const auto ihdr = PngIhdr(40, 30, 8, 2);
  const auto rows = PngRows(RowBytes(40, 8, 2), 30);
  const auto z = Deflate(rows);
  const auto pieces = IdatChunks(z, 500);
  ASSERT_GE(pieces.size(), 3u);
  const auto iend = PngChunk("IEND", {});
  auto withPiece = [&](size_t index, const std::vector<uint8_t>& replacement) {
    auto chunks = pieces;
    chunks[index] = replacement;
    chunks.push_back(iend);
    return PngFile(ihdr, chunks);
  };
  auto badCrc = [&](size_t index) {
    // Strips the 8-byte chunk header and 4-byte CRC to recover the data, then rebuilds the chunk
    // with a wrong CRC.
    return PngChunk("IDAT", std::vector<uint8_t>(pieces[index].begin() + 8, pieces[index].end() - 4), false);
  };
  std::vector<uint8_t> everyPiece;
  for (const auto& p : pieces) everyPiece.insert(everyPiece.end(), p.begin(), p.end());

  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Broken;
  };
  // A bad CRC counts only where more data is still needed; on the last data chunk it passes, and
  // invalid filter bytes (9) pass as well.
  const std::vector<TCase> cases = {
      {"split over several chunks", withPiece(0, pieces[0]), false},
      {"chunks before the data", PngFile(ihdr, {PngChunk("gAMA", {0, 0, 0xB1, 0x8F}), everyPiece, iend}),
       false},
      {"no IDAT", PngFile(ihdr, {PngChunk("tEXt", {'a', 0, 'b'}), iend}), true},
      {"no chunk after IHDR", PngFile(ihdr, {}), true},
      {"bad CRC where more data follows", withPiece(1, badCrc(1)), true},
      {"bad CRC on the last data chunk", withPiece(pieces.size() - 1, badCrc(pieces.size() - 1)), false},
      {"another chunk where data is needed", withPiece(1, PngChunk("tEXt", {'a', 0, 'b'})), true},
      {"data decodes to fewer rows", PngFile(PngIhdr(40, 31, 8, 2), {PngChunk("IDAT", z), iend}), true},
      {"not zlib data", PngFile(ihdr, {PngChunk("IDAT", std::vector<uint8_t>(300, 0x5A)), iend}), true},
      {"preset dictionary", PngFile(ihdr, {PngChunk("IDAT", {0x78, 0x20, 0, 0, 0, 1, 0x63, 0}), iend}), true},
      {"filter bytes not checked",
       PngFile(PngIhdr(2, 2, 8, 0), {PngChunk("IDAT", Deflate({9, 1, 2, 9, 3, 4}))}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Broken(c.Bytes, ifPng), c.Broken) << c.Name;
}

TEST(IsBrokenImage, PngCutInsideItsDataPasses) {
  const auto png = GoodPng(64, 64, 8, 6, 1000);
  // Cuts 10 bytes into the first IDAT's data, 13 bytes into the second one's, and at mid-file; 33
  // is the signature and the IHDR chunk.
  for (size_t cut : {size_t{33 + 8 + 10}, size_t{33 + 8 + 1000 + 12 + 8 + 5}, png.size() / 2}) {
    std::vector<uint8_t> bytes(png.begin(), png.begin() + cut);
    EXPECT_FALSE(Broken(bytes, ifPng)) << cut;
  }
  // Cut right after the data of a chunk: its CRC reads as zero.
  std::vector<uint8_t> atCrc(png.begin(), png.begin() + 33 + 8 + 1000);
  EXPECT_TRUE(Broken(atCrc, ifPng));
}

TEST(IsBrokenImage, HugeHeightWithEarlyEndFinishes) {
  // The data stops after a few rows of an image 2^31 - 1 rows high.
  const auto z = Deflate(PngRows(1, 100));
  const auto cutData = std::vector<uint8_t>(z.begin(), z.end() - 6);
  TByteWriter w;
  // The chunk header claims a million bytes but the deflated data stops early; the check must end
  // at the end of the data instead of walking 2^31 - 1 rows.
  w.Raw(PngFile(PngIhdr(1, 0x7FFFFFFF, 8, 0), {})).Be32(1000000).Str("IDAT").Raw(cutData);
  EXPECT_FALSE(Broken(w.Bytes, ifPng));
  // Complete data for 100 rows: too few.
  EXPECT_TRUE(Broken(PngFile(PngIhdr(1, 0x7FFFFFFF, 8, 0), {PngChunk("IDAT", z)}), ifPng));
}

TEST(IsBrokenImage, SizesOf2To31AndMoreAreBroken) {
  const auto idat = PngChunk("IDAT", Deflate(PngRows(1, 1)));
  // Width 2^31 and height 0xFFFFFFFF are both over the limit.
  EXPECT_TRUE(Broken(PngFile(PngIhdr(0x80000000, 1, 8, 0), {idat}), ifPng));
  EXPECT_TRUE(Broken(PngFile(PngIhdr(1, 0xFFFFFFFF, 8, 0), {idat}), ifPng));
  // The widest allowed 64-bit row: its length needs 64 bits, and no row is allocated.
  EXPECT_TRUE(Broken(PngFile(PngIhdr(0x7FFFFFFF, 1, 16, 6), {idat}), ifPng));
  // Height 0: no rows to check.
  EXPECT_FALSE(Broken(PngFile(PngIhdr(5, 0, 8, 0), {idat}), ifPng));
}

// A good 2 x 2 image reports no damage, and the same stream reports damage as soon as the width or
// the height passed in is negative.
TEST(CheckPngData, NegativeSizesAreDamage) {
  const auto png = GoodPng(2, 2, 8, 0);
  auto s = StreamOf(png);
  EXPECT_FALSE(CheckPngData(*s, 0, 8, 2, 2));
  EXPECT_TRUE(CheckPngData(*s, 0, 8, -2, 2));
  EXPECT_TRUE(CheckPngData(*s, 0, 8, 2, -2));
}

// The zlib stream of the rows and of tailBytes zero bytes after them, in two parts: up to
// the end of the tail (flushed to a whole byte) and the end of the stream after it.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> DeflateWithTail(const std::vector<uint8_t>& rows,
                                                                      size_t tailBytes) {
  // The return codes of deflate aren't checked; the helper relies on valid input.
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
  auto run = [&z](const uint8_t* in, size_t size, int flush, std::vector<uint8_t>& out) {
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(size);
    uint8_t buffer[16384];
    // Output is drained 16 KiB at a time until a call leaves the buffer not full, which means
    // deflate has nothing more to give for now.
    do {
      z.next_out = buffer;
      z.avail_out = sizeof(buffer);
      deflate(&z, flush);
      out.insert(out.end(), buffer, buffer + sizeof(buffer) - z.avail_out);
    } while (z.avail_out == 0);
  };
  std::vector<uint8_t> head, end;
  run(rows.data(), rows.size(), Z_NO_FLUSH, head);
  const std::vector<uint8_t> zeros(65536, 0);
  for (size_t done = 0; done < tailBytes; done += zeros.size())
    run(zeros.data(), std::min(zeros.size(), tailBytes - done), Z_NO_FLUSH, head);
  // The sync flush ends the head on a whole byte, so it can be put in a chunk of its own and the
  // stream continued in the next chunk.
  run(nullptr, 0, Z_SYNC_FLUSH, head);
  run(zeros.data(), 100, Z_FINISH, end);
  deflateEnd(&z);
  return {head, end};
}

// Past the rows the check made while decoding reads what the decoder reads: a stream that
// keeps giving bytes is cut short in the chunk it is in, whose CRC then decides, and the
// chunks after it are not read.
TEST(PngDataCheck, AStreamGoingOnPastTheRowsStopsInItsChunk) {
  // 4 RGB pixels make 12-byte rows, and 8 MiB of zeros after them compress to under 65535 bytes,
  // as asserted below.
  const uint32_t width = 4, height = 3;
  // Megabytes after the rows from a few kilobytes in one chunk.
  const auto [head, end] = DeflateWithTail(PngRows(width * 3, height), size_t{8} << 20);
  ASSERT_LT(head.size(), 65535u);
  const struct {
    const char* Name;
    bool HeadCrcRight;
    bool Raises;
  } cases[] = {
      {"its CRC right, the next chunk's wrong", true, false},
      {"its CRC wrong, the next chunk's right", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto first = PngChunk("IDAT", head, c.HeadCrcRight);
    auto s = StreamOf(PngFile(PngIhdr(width, height, 8, 2),
                              {first, PngChunk("IDAT", end, !c.HeadCrcRight), PngChunk("IEND", {})}));
    TPngDataCheck check;
    std::vector<uint8_t> row;
    uint32_t rowsDone = 0;
    // The sink callback sizes one BGR row for the given width and counts each finished row; the
    // check object collects what FinishRows later judges.
    ASSERT_TRUE(DecodePngOnBackgroundBgrRows(
        *s, TPngBackground{},
        [&](int w, int) {
          row.resize(static_cast<size_t>(w) * 3);
          return TPngRowSink{[&] { return row.data(); }, [&] { ++rowsDone; }};
        },
        kMaxPngPixels, &check));
    ASSERT_EQ(rowsDone, height);
    if (c.Raises) {
      EXPECT_THROW(check.FinishRows(), EInvalidGraphic);
    } else {
      EXPECT_NO_THROW(check.FinishRows());
      // 33 bytes of signature and IHDR plus the whole first chunk: reading stopped at that chunk's
      // CRC and the second chunk was never read.
      EXPECT_EQ(s->Position(), static_cast<int64_t>(33 + first.size()));  // up to the chunk's CRC
    }
  }
}

std::vector<uint8_t> BmpWith(uint16_t bitCount, uint32_t clrUsed) {
  TByteWriter w;
  // A 14-byte file header and a 40-byte info header for a 1 x 1 bitmap, with data at offset 54 and
  // the given bit count and colours-used field.
  w.Str("BM").Le32(0).Le32(0).Le32(54).Le32(40).Le32(1).Le32(1).Le16(1).Le16(bitCount);
  w.Le32(0).Le32(0).Le32(0).Le32(0).Le32(clrUsed).Le32(0);
  return w.Bytes;
}

std::vector<uint8_t> EmfWith(uint32_t nBytes) {
  TByteWriter w;
  // A header record of type 1 and size 108 with the " EMF" signature at offset 40; the test only
  // varies the total-bytes field after the version.
  w.Le32(1).Le32(108).PadTo(40).Str(" EMF").Le32(0x10000).Le32(nBytes).PadTo(108);
  return w.Bytes;
}

TEST(IsBrokenImage, BitmapAndMetafileHeaders) {
  // 8 bits with 256 colours passes and 257 is broken; bit counts of 256 pass and 257 is broken.
  EXPECT_FALSE(Broken(BmpWith(32, 0), ifBmp));
  EXPECT_FALSE(Broken(BmpWith(8, 256), ifBmp));
  EXPECT_TRUE(Broken(BmpWith(8, 257), ifBmp));
  EXPECT_FALSE(Broken(BmpWith(256, 0), ifBmp));
  EXPECT_TRUE(Broken(BmpWith(257, 0), ifBmp));
  // A total of 100 bytes passes and 99 is broken.
  EXPECT_FALSE(Broken(EmfWith(100), ifEmf));
  EXPECT_TRUE(Broken(EmfWith(99), ifEmf));
  // A header the file lacks reads as zeros.
  EXPECT_FALSE(Broken({'B', 'M'}, ifBmp));
  EXPECT_TRUE(Broken({}, ifEmf));
}

TEST(IsBrokenImage, OtherFormatsAreNeverTested) {
  // Junk and empty input both pass for every other format, because IsBrokenImage doesn't read
  // them.
  const std::vector<uint8_t> junk(100, 0xFF);
  for (ImageFormatCode f : {ifGif, ifJpeg, ifJp2, ifTiff, ifAni, ifCur, ifIco, ifWmf, ifUnknown}) {
    EXPECT_FALSE(Broken(junk, f)) << f;
    EXPECT_FALSE(Broken({}, f)) << f;
  }
}

// Every read throws EReadError while the size reports 1000, so the stream looks non-empty until
// something reads from it.
class TFailingStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { throw EReadError(kSReadError); }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t GetSize() override { return 1000; }
  void SetSize(int64_t) override {}
};

TEST(IsBrokenImage, StreamErrorMeansBroken) {
  TFailingStream s;
  EXPECT_TRUE(IsBrokenImage(s, ifPng));
  EXPECT_TRUE(IsBrokenImage(s, ifBmp));
  // GIF passes because IsBrokenImage never reads GIF data, so the throwing stream is never read.
  EXPECT_FALSE(IsBrokenImage(s, ifGif));  // nothing is read
}

}  // namespace
