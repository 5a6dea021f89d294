#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

}  // namespace
