/*
 * Tests a block of 24- or 32-bit pixel rows, each padded to 4 bytes. The rows are written out as a
 * bottom-up BMP file with a 14-byte file header and a 40-byte info header. BMP files are read
 * back, with other depths coming back as 24 bits. Pixels must survive changes of size and depth.
 * Bad sizes, depths, rows and damaged files are refused, and a failed load keeps the old pixels.
 */
#include "platform/graphics/DibPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/GraphicErrors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a little-endian 32-bit value, as BMP headers store it. The top byte is widened to uint32_t
// before the shift by 24 so that it does not land in an int's sign bit.
uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

Bytes BmpOf(const TDibPixels& pixels) {
  // WriteBmpFile writes into memory the caller provides, so the buffer is sized by BmpFileSize
  // first.
  Bytes file(pixels.BmpFileSize());
  pixels.WriteBmpFile(file.data());
  return file;
}

// Every byte of every row (padding too) set from its position.
void Fill(TDibPixels& pixels) {
  // The values y * 31 + i + 1 wrap modulo 256 and differ between neighbouring rows, so a row
  // stored in the wrong place shows up.
  for (int y = 0; y < pixels.Height(); ++y)
    for (int i = 0; i < pixels.Width() * pixels.BitCount() / 8; ++i)
      pixels.ScanLine(y)[i] = static_cast<uint8_t>(y * 31 + i + 1);
}

TEST(DibPixels, BmpFileHasTheInfoHeaderAndRowsBottomUpWithZeroPadding) {
  TDibPixels pixels;
  pixels.SetBitCount(24);
  pixels.SetSize(5, 3);
  EXPECT_EQ(pixels.RowBytes(), 16);  // 15 rounded up to 4
  Fill(pixels);
  const Bytes file = BmpOf(pixels);
  // Five 24-bit pixels make 15 bytes, padded to 16; three rows make 48. The file is 14 + 40 + 48
  // bytes and the pixels start at offset 54.
  ASSERT_EQ(file.size(), 14u + 40u + 48u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Get32(file, 2), file.size());
  EXPECT_EQ(Get32(file, 6), 0u);
  EXPECT_EQ(Get32(file, 10), 54u);
  const Bytes info(file.begin() + 14, file.begin() + 54);
  // The info header is size 40, width 5, and height 3. The height is positive, meaning bottom-up.
  // Then come 1 plane, 24 bits, no compression, 48 bytes of image, and zeros for resolution and
  // colour counts.
  const Bytes expected{40, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 48, 0, 0, 0,
                       0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0};
  EXPECT_EQ(info, expected);
  for (int y = 0; y < 3; ++y) {
    // Since the file is bottom-up, row y is stored at (2 - y) * 16, and its sixteenth byte is zero
    // padding.
    const uint8_t* stored = file.data() + 54 + (2 - y) * 16;
    for (int i = 0; i < 15; ++i) EXPECT_EQ(stored[i], pixels.ScanLine(y)[i]) << y << "," << i;
    EXPECT_EQ(stored[15], 0) << y;
  }
}

TEST(DibPixels, BmpFileReadsBackToTheSamePixelsAndDepth) {
  for (int bits : {24, 32}) {
    TDibPixels pixels;
    pixels.SetBitCount(bits);
    pixels.SetSize(7, 4);
    Fill(pixels);
    const Bytes file = BmpOf(pixels);
    TDibPixels read;
    read.LoadFromBmpFile(file);
    EXPECT_EQ(read.BitCount(), bits);
    ASSERT_EQ(read.Width(), 7);
    ASSERT_EQ(read.Height(), 4);
    EXPECT_EQ(BmpOf(read), file) << bits;
  }
}

// Pixel data starts at offset 62, which is 54 plus 8 bytes of palette, and the palette holds 2
// colours. Each entry is blue, green, red, reserved. The two-byte row is padded to 4, so the file
// is 66 bytes.
TEST(DibPixels, OtherDepthsDecodeToTwentyFourBits) {
  // 2 x 1, 8 bits with a palette of two colours.
  Bytes file(54 + 8 + 4);
  file[0] = 'B';
  file[1] = 'M';
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 62);
  put32(14, 40);
  put32(18, 2);
  put32(22, 1);
  file[26] = 1;
  file[28] = 8;
  put32(46, 2);
  const uint8_t table[8] = {10, 20, 30, 0, 40, 50, 60, 0};
  std::copy(std::begin(table), std::end(table), file.begin() + 54);
  // Indices 1 then 0 decode to entry 1 (40, 50, 60) followed by entry 0 (10, 20, 30).
  file[62] = 1;
  file[63] = 0;
  TDibPixels pixels;
  pixels.LoadFromBmpFile(file);
  EXPECT_EQ(pixels.BitCount(), 24);
  ASSERT_EQ(pixels.Width(), 2);
  const uint8_t* row = pixels.ScanLine(0);
  EXPECT_EQ((Bytes{row, row + 6}), (Bytes{40, 50, 60, 10, 20, 30}));
}

TEST(DibPixels, DamagedFileRaisesAndKeepsThePixels) {
  TDibPixels pixels;
  pixels.SetSize(2, 2);
  Fill(pixels);
  const Bytes before = BmpOf(pixels);
  Bytes file = before;
  file.resize(file.size() - 5);  // the last row cut short
  EXPECT_THROW(pixels.LoadFromBmpFile(file), EInvalidGraphic);
  EXPECT_THROW(pixels.LoadFromBmpFile(Bytes{'B', 'M', 0}), EInvalidGraphic);
  // After both failed loads, the pixels and their BMP bytes are as they were before.
  EXPECT_EQ(BmpOf(pixels), before);
}

TEST(DibPixels, SizeAndDepthChangesKeepTheColours) {
  TDibPixels pixels;
  pixels.SetBitCount(32);
  pixels.SetSize(3, 2);
  Fill(pixels);
  const Bytes firstRow(pixels.ScanLine(0), pixels.ScanLine(0) + 12);
  // Growing keeps the old rows at the top left and fills the new column and row with zeros.
  pixels.SetSize(4, 3);
  EXPECT_EQ((Bytes{pixels.ScanLine(0), pixels.ScanLine(0) + 12}), firstRow);
  EXPECT_EQ((Bytes{pixels.ScanLine(0) + 12, pixels.ScanLine(0) + 16}), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ((Bytes{pixels.ScanLine(2), pixels.ScanLine(2) + 16}), Bytes(16, 0));
  // Going from 32 to 24 bits drops the fourth byte of each pixel: 3 * 3 = 9 bytes, padded to 12.
  // Going back to 32 gives that byte 0.
  pixels.SetBitCount(24);
  EXPECT_EQ(pixels.RowBytes(), 12);
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pixels.ScanLine(0)[x * 3 + c], firstRow[x * 4 + c]);
  pixels.SetBitCount(32);
  for (int x = 0; x < 3; ++x) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pixels.ScanLine(0)[x * 4 + c], firstRow[x * 4 + c]);
    EXPECT_EQ(pixels.ScanLine(0)[x * 4 + 3], 0);
  }
  // A zero width empties the pixels even with a nonzero height, and an empty picture has no file.
  pixels.SetSize(0, 5);
  EXPECT_TRUE(pixels.Empty());
  EXPECT_EQ(pixels.BmpFileSize(), 0u);
}

TEST(DibPixels, RefusesWhatItCannotHold) {
  TDibPixels pixels;
  EXPECT_THROW(pixels.SetSize(-1, 2), EInvalidGraphicOperation);
  // 2^20 * 2^20 is 2^40 pixels, which is refused as a resource limit rather than as a bad
  // argument.
  EXPECT_THROW(pixels.SetSize(1 << 20, 1 << 20), EOutOfResources);
  EXPECT_THROW(pixels.SetBitCount(8), EInvalidGraphicOperation);
  pixels.SetSize(1, 1);
  // Row 1 is out of range when the height is 1. The failures leave the 1 x 1 size as it was.
  EXPECT_THROW(pixels.ScanLine(1), EInvalidGraphicOperation);
  EXPECT_TRUE(pixels.Width() == 1 && pixels.Height() == 1);
}

}  // namespace
