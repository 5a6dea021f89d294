/*
 * Keeps 24- or 32-bit pixels in one vector, top row first, each row RowBytes() long. SetSize and
 * SetBitCount build a new vector and copy what fits. WriteBmpFile writes a 54-byte header and then
 * the rows bottom-up. LoadFromBmpFile copies plain 24- and 32-bit rows directly and sends every
 * other file through DecodeBmp. It builds into a local object and moves it in only at the end, so
 * a thrown error leaves the pixels as they were.
 */
#include "platform/graphics/DibPixels.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/BmpDecoder.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/graphics/PixelBuffer.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void CheckBitCount(int bitCount) {
  if (bitCount != 24 && bitCount != 32) throw EInvalidGraphicOperation(u"Pixels have 24 or 32 bits");
}

// The pixel (x) of a row of the given depth copied into a row of the other.
void ConvertRow(const uint8_t* src, int srcBits, uint8_t* dst, int dstBits, int width) {
  const int srcStep = srcBits / 8, dstStep = dstBits / 8;
  for (int x = 0; x < width; ++x, src += srcStep, dst += dstStep) std::memcpy(dst, src, 3);
}

}  // namespace

void TDibPixels::SetSize(int width, int height) {
  if (width < 0 || height < 0) throw EInvalidGraphicOperation(u"Invalid bitmap size");
  // The product is taken in 64 bits, so it cannot overflow before the check.
  if (int64_t{width} * height > kMaxBitmapPixels) throw EOutOfResources(kSImageTooLarge);
  // A zero side clears both sides, so an empty picture always has size 0 by 0.
  if (width == 0 || height == 0) width = height = 0;
  if (width == FWidth && height == FHeight) return;
  const size_t newRow = static_cast<size_t>(RowBytesOf(width, FBitCount));
  std::vector<uint8_t> bits(newRow * static_cast<size_t>(height));
  // The overlapping block of rows and columns is kept; new area starts zeroed.
  const size_t keep = static_cast<size_t>(std::min(width, FWidth)) * (FBitCount / 8);
  for (int y = 0; y < std::min(height, FHeight); ++y)
    std::memcpy(bits.data() + y * newRow, ScanLine(y), keep);
  FBits = std::move(bits);
  FWidth = width;
  FHeight = height;
}

void TDibPixels::SetBitCount(int bitCount) {
  CheckBitCount(bitCount);
  if (bitCount == FBitCount) return;
  const size_t newRow = static_cast<size_t>(RowBytesOf(FWidth, bitCount));
  // The new vector is zero-filled, so the fourth byte of pixels widened to 32 bits is 0.
  std::vector<uint8_t> bits(newRow * static_cast<size_t>(FHeight));
  for (int y = 0; y < FHeight; ++y) ConvertRow(ScanLine(y), FBitCount, bits.data() + y * newRow, bitCount, FWidth);
  FBits = std::move(bits);
  FBitCount = bitCount;
}

uint8_t* TDibPixels::ScanLine(int y) {
  // Both forms share the range check of the const one.
  return const_cast<uint8_t*>(static_cast<const TDibPixels*>(this)->ScanLine(y));
}

const uint8_t* TDibPixels::ScanLine(int y) const {
  if (y < 0 || y >= FHeight) throw EInvalidGraphicOperation(u"Scan line index out of range");
  return FBits.data() + static_cast<size_t>(y) * static_cast<size_t>(RowBytes());
}

size_t TDibPixels::BmpFileSize() const {
  return Empty() ? 0 : kFileHeaderSize + kInfoHeaderSize + FBits.size();
}

void TDibPixels::WriteBmpFile(uint8_t* out) const {
  if (Empty()) return;
  // The zeroed header leaves compression BI_RGB and no colour table.
  std::memset(out, 0, kFileHeaderSize + kInfoHeaderSize);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out + 2, static_cast<uint32_t>(BmpFileSize()));
  Put32(out + 10, static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize));
  uint8_t* info = out + kFileHeaderSize;
  Put32(info, kInfoHeaderSize);
  Put32(info + 4, static_cast<uint32_t>(FWidth));
  Put32(info + 8, static_cast<uint32_t>(FHeight));  // positive: rows bottom-up
  Put16(info + 12, 1);
  Put16(info + 14, static_cast<uint32_t>(FBitCount));
  // Image size at info offset 20 is the byte count of all padded rows.
  Put32(info + 20, static_cast<uint32_t>(FBits.size()));
  out += kFileHeaderSize + kInfoHeaderSize;
  const size_t rowBytes = static_cast<size_t>(RowBytes());
  // Buffer rows run top-down and a positive height means bottom-up, so the last row is written
  // first.
  for (int y = FHeight - 1; y >= 0; --y, out += rowBytes) std::memcpy(out, ScanLine(y), rowBytes);
}

void TDibPixels::LoadFromBmpFile(std::span<const uint8_t> file) {
  const TBmpLayout layout = ReadBmpLayout(file);
  TDibPixels loaded;
  if (!layout.IsPlainRgb()) {
    const TBmpImage image = DecodeBmp(file);
    // Only 32-bit files keep four bytes, to hold their alpha; all other depths become 24-bit.
    loaded.FBitCount = image.BitCount == 32 ? 32 : 24;
    loaded.SetSize(image.Pixels.Width, image.Pixels.Height);
    for (int y = 0; y < loaded.FHeight; ++y)
      if (loaded.FBitCount == 32)
        std::memcpy(loaded.ScanLine(y), image.Pixels.ScanLine(y), static_cast<size_t>(loaded.FWidth) * 4);
      else
        ConvertRow(image.Pixels.ScanLine(y), 32, loaded.ScanLine(y), 24, loaded.FWidth);
  } else {
    // Rows of 24 or 32 bits are already ours: copied as they are.
    loaded.FBitCount = static_cast<int>(layout.BitCount);
    loaded.SetSize(layout.Width, layout.Height);
    // Only the pixel bytes are copied; padding in the file and in the buffer is never read.
    const size_t rowBytes = static_cast<size_t>(loaded.FWidth) * (layout.BitCount / 8);
    for (int y = 0; y < loaded.FHeight; ++y) std::memcpy(loaded.ScanLine(y), layout.Row(file, y), rowBytes);
  }
  *this = std::move(loaded);
}
