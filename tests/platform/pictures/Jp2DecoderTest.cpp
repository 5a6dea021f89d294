/*
 * Checks the JPEG 2000 decoder against files made by the fixture encoder. Colour, subsampled and
 * grey files must decode exactly to the quadrant pattern, with every pixel opaque. Damaged bytes
 * must raise EInvalidGraphic, and a sample bound or an impossible tile count must stop decoding
 * early.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/pictures/Jp2Decoder.h"
#include "tests/platform/pictures/CodecFixtures.h"

using namespace fixtures;

namespace {

constexpr int kW = 32, kH = 24;

TRgb Q(int x, int y) { return Quadrants(x, y, kW, kH); }

TEST(Jp2Decoder, ColourGreyAndSubsampledFilesDecodeExactly) {
  struct TCase {
    const char* Name;
    int Components;
    int ChromaStep;
  };
  for (const TCase& c : {TCase{"RGB", 3, 1}, TCase{"subsampled", 3, 2}, TCase{"grey", 1, 1}}) {
    SCOPED_TRACE(c.Name);
    const TPixelBuffer pixels = DecodeJp2(EncodeJp2(kW, kH, Q, c.Components, c.ChromaStep));
    ASSERT_EQ(pixels.Width, kW);
    ASSERT_EQ(pixels.Height, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        TRgb expected = Q(x, y);
        // A one-component file keeps only the red value, repeated into all three channels.
        if (c.Components == 1) expected = TRgb{expected.R, expected.R, expected.R};
        ASSERT_EQ(RgbAt(pixels, x, y), expected) << x << "," << y;
        ASSERT_EQ(pixels.ScanLine(y)[4 * x + 3], 255);
      }
  }
}

TEST(Jp2Decoder, DamagedDataRaisesInvalidGraphic) {
  const TBytes good = EncodeJp2(kW, kH, Q);
  const std::vector<TBytes> bad = {
      {},
      TBytes(good.begin(), good.begin() + 12),  // the signature only
      TBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
      TBytes(good.begin(), good.end() - 2),  // no end of codestream
      {'n', 'o', 't', ' ', 'j', 'p', '2'},
  };
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(DecodeJp2(bad[i]), EInvalidGraphic) << i;
}

TEST(Jp2Decoder, SamplesBeyondTheBoundAreRefusedBeforeDecoding) {
  const TBytes file = EncodeJp2(kW, kH, Q);
  // The bound counts samples, not pixels: 32 × 24 × 3 = 2304, so 2303 is refused and 2304 is
  // accepted.
  EXPECT_THROW(DecodeJp2(file, kW * kH * 3 - 1), EOutOfResources);
  EXPECT_NO_THROW(DecodeJp2(file, kW * kH * 3));
}

TEST(Jp2Decoder, TilesTheCodestreamCannotHoldAreRefusedBeforeOpenJpegSetsThemUp) {
  // The size marker rewritten to 255 x 257 pixels in one-pixel tiles: 65535 tiles,
  // whose set-up alone would take hundreds of megabytes, in a file of a few hundred bytes.
  TBytes file = EncodeJp2(kW, kH, Q);
  size_t siz = 0;
  while (siz + 1 < file.size() && !(file[siz] == 0xFF && file[siz + 1] == 0x51)) ++siz;
  ASSERT_LT(siz + 30, file.size());
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  // In the SIZ segment, image width and height sit 6 and 10 bytes after the marker, and tile width
  // and height sit 22 and 26 bytes after it, so 255 × 257 one-pixel tiles give 65535 tiles.
  put32(siz + 6, 255);
  put32(siz + 10, 257);
  put32(siz + 22, 1);
  put32(siz + 26, 1);
  try {
    DecodeJp2(file);
    ADD_FAILURE() << "decoded";
  } catch (const EInvalidGraphic& e) {
    // Only the invalid-image message passes, so a refusal with any other message fails the test.
    EXPECT_EQ(e.Message(), kSInvalidImage);  // refused before OpenJPEG saw it
  }
}

}  // namespace
