#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/base/Stream.h"
#include "platform/pictures/JpegDecoder.h"
#include "tests/platform/pictures/CodecFixtures.h"

using namespace fixtures;

namespace {

constexpr int kW = 32, kH = 24;

TRgb Q(int x, int y) { return Quadrants(x, y, kW, kH); }

bool Near(const TRgb& a, const TRgb& b, int tolerance) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

TEST(JpegDecoder, EveryKindDecodesToItsSizeAndColours) {
  for (TJpegKind kind : {TJpegKind::Colour, TJpegKind::Progressive, TJpegKind::Cmyk, TJpegKind::Grey}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const TPixelBuffer pixels = DecodeJpeg(EncodeJpeg(kW, kH, Q, kind));
    ASSERT_EQ(pixels.Width, kW);
    ASSERT_EQ(pixels.Height, kH);
    // Middles of the quadrants, away from the edges JPEG blurs; a grey file keeps red.
    const struct {
      int X, Y;
    } probes[] = {{8, 6}, {24, 6}, {8, 18}, {24, 18}};
    for (const auto& p : probes) {
      TRgb expected = Q(p.X, p.Y);
      if (kind == TJpegKind::Grey) expected = TRgb{expected.R, expected.R, expected.R};
      EXPECT_TRUE(Near(RgbAt(pixels, p.X, p.Y), expected, 8)) << p.X << "," << p.Y;
      EXPECT_EQ(pixels.ScanLine(p.Y)[4 * p.X + 3], 255);
    }
  }
}

TEST(JpegDecoder, DamagedDataRaisesInvalidGraphic) {
  const TBytes good = EncodeJpeg(kW, kH, Q);
  const std::vector<TBytes> bad = {
      {},
      {0xFF, 0xD8},
      TBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),  // ends early
      TBytes(good.begin(), good.end() - 2),                                                 // no end marker
      {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'},
  };
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(DecodeJpeg(bad[i]), EInvalidGraphic) << i;
}

TEST(JpegDecoder, SizesBeyondTheBoundAreRefusedBeforeDecoding) {
  const TBytes file = EncodeJpeg(kW, kH, Q);
  EXPECT_THROW(DecodeJpeg(file, kW * kH - 1), EOutOfResources);
  EXPECT_NO_THROW(DecodeJpeg(file, kW * kH));

  // A header claiming 65000 x 65000 pixels over a few bytes of data.
  TBytes huge = file;
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xFD;
      huge[i + 6] = huge[i + 8] = 0xE8;
      break;
    }
  EXPECT_THROW(DecodeJpeg(huge), EOutOfResources);
}

// A file read at most Chunk bytes at a time; a read reaching FailAt raises, as one
// from a vanished drive does.
class TChunkStream : public TStream {
 public:
  TChunkStream(TBytes bytes, int32_t chunk, int64_t failAt = -1)
      : FBytes(std::move(bytes)), FChunk(chunk), FFailAt(failAt) {}
  int32_t Read(void* buffer, int32_t count) override {
    if (FFailAt >= 0 && FPos + count > FFailAt) throw EReadError(u"read failed");
    const int64_t n = std::clamp<int64_t>(std::min<int64_t>(count, FChunk), 0, Size() - FPos);
    if (n > 0) std::memcpy(buffer, FBytes.data() + FPos, size_t(n));
    FPos += n;
    ++Reads;
    return int32_t(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPos : Size();
    FPos = std::clamp<int64_t>(base + offset, 0, Size());
    return FPos;
  }
  int64_t GetSize() override { return int64_t(FBytes.size()); }
  void SetSize(int64_t) override {}
  int Reads = 0;

 private:
  TBytes FBytes;
  int32_t FChunk;
  int64_t FFailAt;
  int64_t FPos = 0;
};

// Rows of 3 bytes a pixel, as the picture class asks for them.
template <typename TInput>
std::vector<uint8_t> BgrOf(TInput&& input) {
  std::vector<uint8_t> rows;
  DecodeJpegBgr(input, [&rows](int width, int height) {
    rows.assign(size_t(width) * 3 * height, 0);
    return TJpegRows{rows.data(), ptrdiff_t(width) * 3};
  });
  return rows;
}

// Noise, so the file is long and its rows end at no block boundary in particular.
TBytes NoiseJpeg(int width, int height, TJpegKind kind) {
  return EncodeJpeg(
      width, height,
      [](int x, int y) { return TRgb{uint8_t(x * 31 ^ y * 17), uint8_t(x * y), uint8_t(x ^ y * 7)}; }, kind);
}

TEST(JpegDecoder, StreamGivesTheSamePixelsAsTheBytes) {
  for (TJpegKind kind : {TJpegKind::Colour, TJpegKind::Progressive, TJpegKind::Cmyk, TJpegKind::Grey}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const TBytes file = NoiseJpeg(400, 300, kind);
    ASSERT_GT(file.size(), 2u * 65536);
    const std::vector<uint8_t> expected = BgrOf(std::span<const uint8_t>(file));
    // From where the stream stands, in short reads (the block refilled many times) and
    // in reads as long as asked.
    TBytes prefixed = {'x', 'y', 'z'};
    prefixed.insert(prefixed.end(), file.begin(), file.end());
    for (int32_t chunk : {7, 1000, 1 << 30}) {
      SCOPED_TRACE(chunk);
      TChunkStream stream(prefixed, chunk);
      stream.SetPosition(3);
      EXPECT_EQ(BgrOf(stream), expected);
    }
  }
}

TEST(JpegDecoder, AStreamIsReadInBlocksNotWhole) {
  const TBytes file = NoiseJpeg(1800, 1400, TJpegKind::Colour);
  ASSERT_GT(file.size(), 2u * kJpegStreamBlock);
  TChunkStream stream(file, 1 << 30);
  EXPECT_EQ(BgrOf(stream), BgrOf(std::span<const uint8_t>(file)));
  EXPECT_GE(stream.Reads, 3);
}

TEST(JpegDecoder, ReductionKeepsTheLongerSideAtLeastTheEdge) {
  struct TCase {
    int Width, Height, Edge, Reduction;
  };
  const TCase cases[] = {{4000, 3000, 92, 8},  {3000, 4000, 92, 8}, {500, 300, 92, 4}, {368, 100, 92, 4},
                         {367, 100, 92, 2},    {184, 184, 92, 2},   {183, 50, 92, 1},  {92, 92, 92, 1},
                         {40, 30, 92, 1},      {2000, 10, 256, 4},  {1, 1, 1, 1},      {100000, 10, 1, 8}};
  for (const TCase& c : cases)
    EXPECT_EQ(JpegReductionFor(c.Width, c.Height, c.Edge), c.Reduction) << c.Width << "x" << c.Height << " " << c.Edge;
}

TEST(JpegDecoder, ReducedDecodingGivesTheReducedPictureOfEveryKind) {
  // 64 x 48 quadrants, to be shown at most 16 pixels: 1/4 gives 16 x 12, whose longer side
  // still holds 16 (1/8 would not).
  for (TJpegKind kind : {TJpegKind::Colour, TJpegKind::Progressive, TJpegKind::Cmyk, TJpegKind::Grey}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const TBytes file = EncodeJpeg(64, 48, [](int x, int y) { return Quadrants(x, y, 64, 48); }, kind);
    TMemoryStream stream;
    stream.LoadFromBytes(file.data(), file.size());
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
    DecodeJpegBgrReduced(stream, 16, [&](int w, int h) {
      width = w;
      height = h;
      rows.assign(size_t(w) * 3 * h, 0);
      return TJpegRows{rows.data(), ptrdiff_t(w) * 3};
    });
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 12);
    // The middles of the quadrants keep their colours.
    const std::vector<uint8_t> full = BgrOf(std::span<const uint8_t>(file));
    for (auto [x, y] : {std::pair{4, 3}, std::pair{12, 3}, std::pair{4, 9}, std::pair{12, 9}}) {
      const uint8_t* reduced = &rows[(size_t(y) * 16 + x) * 3];
      const uint8_t* original = &full[(size_t(y * 4) * 64 + x * 4) * 3];
      const TRgb a{reduced[2], reduced[1], reduced[0]}, b{original[2], original[1], original[0]};
      EXPECT_TRUE(Near(a, b, 12)) << x << "," << y;
    }
  }
}

TEST(JpegDecoder, StreamErrorsRaiseInvalidGraphic) {
  const TBytes good = NoiseJpeg(400, 300, TJpegKind::Colour);
  const std::vector<TBytes> bad = {
      {},
      {0xFF, 0xD8},
      TBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),  // ends early
      TBytes(good.begin(), good.end() - 2),                                                 // no end marker
      {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'},
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    TChunkStream stream(bad[i], 1000);
    EXPECT_THROW(BgrOf(stream), EInvalidGraphic) << i;
  }
  // A read that fails in the header, in the first rows, and near the end.
  for (int64_t failAt : {int64_t{10}, int64_t(good.size() / 3), int64_t(good.size() - 100)}) {
    TChunkStream stream(good, 4096, failAt);
    EXPECT_THROW(BgrOf(stream), EInvalidGraphic) << failAt;
  }
}

TEST(JpegDecoder, StreamSizesBeyondTheBoundAreRefusedBeforeDecoding) {
  TChunkStream stream(EncodeJpeg(kW, kH, Q), 1000);
  EXPECT_THROW(DecodeJpegBgr(stream, [](int, int) { return TJpegRows{}; }, kW * kH - 1), EOutOfResources);
}

// Files the decoder must hold whole before it gives a row: progressive ones, and a
// sequential one with a scan per component. Their coefficients take 2 bytes a sample of
// every component, padded to whole blocks, more than the pixels they become.
struct TBufferedCase {
  const char* Name;
  int Width, Height;
  TJpegKind Kind;
  TJpegLayout Layout;
};

TRgb RedToBlue(int y, int height) {
  const auto blue = uint8_t(255 * y / std::max(height - 1, 1));
  return TRgb{uint8_t(255 - blue), 0, blue};
}

const TBufferedCase kBufferedCases[] = {
    {"progressive 4:4:4", 301, 203, TJpegKind::Colour, {true, false, 1, 1}},
    {"progressive 4:2:2", 301, 203, TJpegKind::Colour, {true, false, 2, 1}},
    {"progressive 4:2:0", 301, 203, TJpegKind::Colour, {true, false, 2, 2}},
    {"progressive, luma 1 x 4", 301, 203, TJpegKind::Colour, {true, false, 1, 4}},
    {"progressive grey", 301, 203, TJpegKind::Grey, {true}},
    {"progressive CMYK", 301, 203, TJpegKind::Cmyk, {true}},
    {"a scan per component 4:4:4", 301, 203, TJpegKind::Colour, {false, true, 1, 1}},
    {"wide progressive 4:4:4", 4001, 17, TJpegKind::Colour, {true, false, 1, 1}},
};

TBytes BufferedFile(const TBufferedCase& c) {
  return EncodeJpeg(c.Width, c.Height, [&c](int, int y) { return RedToBlue(y, c.Height); }, c.Kind, c.Layout);
}

// Rows of 3 bytes a pixel from a stream, at full size (fillEdge 0) or reduced.
std::vector<uint8_t> StreamBgr(const TBytes& file, int fillEdge, int64_t maxPixels, int* width, int* height) {
  TMemoryStream stream;
  stream.LoadFromBytes(file.data(), file.size());
  std::vector<uint8_t> rows;
  const auto begin = [&](int w, int h) {
    *width = w;
    *height = h;
    rows.assign(size_t(w) * 3 * h, 0);
    return TJpegRows{rows.data(), ptrdiff_t(w) * 3};
  };
  if (fillEdge > 0) DecodeJpegBgrReduced(stream, fillEdge, begin, maxPixels);
  else DecodeJpegBgr(stream, begin, maxPixels);
  return rows;
}

// Every way the program decodes a file, at the given pixel bound: the bytes to pixels and
// to rows, a stream to rows, and a stream reduced not at all and by eight. All agree.
void ExpectEveryPathDecodes(const TBytes& file, int width, int height, int64_t maxPixels) {
  TPixelBuffer pixels;
  ASSERT_NO_THROW(pixels = DecodeJpeg(file, maxPixels));
  ASSERT_EQ(pixels.Width, width);
  ASSERT_EQ(pixels.Height, height);
  std::vector<uint8_t> fromBytes;
  ASSERT_NO_THROW(DecodeJpegBgr(std::span<const uint8_t>(file),
                                [&](int w, int h) {
                                  fromBytes.assign(size_t(w) * 3 * h, 0);
                                  return TJpegRows{fromBytes.data(), ptrdiff_t(w) * 3};
                                },
                                maxPixels));
  for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
    ASSERT_TRUE(std::equal(&fromBytes[3 * i], &fromBytes[3 * i + 3], &pixels.Bytes[4 * i])) << i;

  int w = 0, h = 0;
  std::vector<uint8_t> fromStream;
  ASSERT_NO_THROW(fromStream = StreamBgr(file, 0, maxPixels, &w, &h));
  EXPECT_EQ(fromStream, fromBytes);
  const int longer = std::max(width, height);
  ASSERT_NO_THROW(fromStream = StreamBgr(file, longer, maxPixels, &w, &h));
  EXPECT_EQ(fromStream, fromBytes);
  ASSERT_NO_THROW(StreamBgr(file, std::max(longer / 16, 1), maxPixels, &w, &h));
  EXPECT_EQ(w, (width + 7) / 8);
  EXPECT_EQ(h, (height + 7) / 8);
}

TEST(JpegDecoder, AFileHeldWholeDecodesOnEveryPathAtExactlyThePixelBound) {
  for (const TBufferedCase& c : kBufferedCases) {
    SCOPED_TRACE(c.Name);
    ExpectEveryPathDecodes(BufferedFile(c), c.Width, c.Height, int64_t{c.Width} * c.Height);
  }
}

TEST(JpegDecoder, AProgressive444PictureOf1500SquareDecodesOnEveryPathAtTheFuzzBound) {
  // The bound the fuzz target decodes with.
  constexpr int64_t kFuzzBound = int64_t(1) << 22;
  const TBufferedCase c{"1500 x 1500", 1500, 1500, TJpegKind::Colour, {true, false, 1, 1}};
  ExpectEveryPathDecodes(BufferedFile(c), c.Width, c.Height, kFuzzBound);
}

TEST(JpegDecoder, AFileHeldWholeOverThePixelBoundGetsTheTooLargeMessageOnEveryPath) {
  for (const TBufferedCase& c : kBufferedCases) {
    SCOPED_TRACE(c.Name);
    const TBytes file = BufferedFile(c);
    const int64_t bound = int64_t{c.Width} * c.Height - 1;
    const auto expectTooLarge = [](const std::function<void()>& decode) {
      try {
        decode();
        ADD_FAILURE() << "decoded";
      } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), String(kSImageTooLarge));
      } catch (const Exception& e) {
        ADD_FAILURE() << e.what();
      }
    };
    int w = 0, h = 0;
    expectTooLarge([&] { DecodeJpeg(file, bound); });
    expectTooLarge([&] { DecodeJpegBgr(std::span<const uint8_t>(file), [](int, int) { return TJpegRows{}; }, bound); });
    expectTooLarge([&] { StreamBgr(file, 0, bound, &w, &h); });
    expectTooLarge([&] { StreamBgr(file, 16, bound, &w, &h); });
  }
}

}  // namespace
