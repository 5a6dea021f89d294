/*
 * Turns a BMP file held in memory into a TPixelBuffer of four-byte pixels in blue, green, red,
 * alpha order, stored top row first. ReadBmpLayout checks the file and info headers, and checks
 * that the pixel data is large enough, before anything is allocated. DecodeBmp then reads the
 * colour table or the bit-field masks and sizes the buffer. Uncompressed rows go through
 * DecodeRow, and run-length data goes through DecodeRle. TChannel widens one bit-field channel of
 * a 16- or 32-bit pixel to 8 bits.
 */
#include "platform/graphics/BmpDecoder.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/base/ByteOrder.h"

namespace {

using Bytes::Le16;
using Bytes::Le32;

// The file header holds "BM" at 0 and the pixel-data offset at 10, and the DIB header's own size
// is its first field, at 14.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// Upper bound on the header size accepted from the file.
constexpr uint32_t kMaxHeaderSize = 1024;
// From the V2 header on the colour masks are part of the header, at the place where
// they follow a 40-byte header; from V3 on an alpha mask comes after them.
constexpr uint32_t kMasksInHeaderSize = 52;
constexpr uint32_t kAlphaMaskInHeaderSize = 56;
constexpr uint32_t kV4HeaderSize = 108;
constexpr size_t kAlphaMaskOffset = 52;  // in the header

// Compression codes as read from offset 16 of an info header; core headers leave Compression at 0.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

// Returns the exception object; each caller throws it.
EInvalidGraphic BadBitmap() { return EInvalidGraphic(kSInvalidImage); }

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits.
class TChannel {
 public:
  // The shift is the count of trailing zero bits, and the width spans the lowest to the highest
  // set bit. For 0x7C00 that gives shift 10 and 0x7C00 >> 10 = 0x1F, so 5 bits. A zero mask leaves
  // FBits at 0, so Of yields 0.
  explicit TChannel(uint32_t mask) : FMask(mask) {
    if (mask == 0) return;
    FShift = std::countr_zero(mask);
    FBits = std::bit_width(mask >> FShift);
  }
  // Wide fields keep their top 8 bits; narrower ones are copied into the high bits and then
  // repeated below. For the 5-bit value 0x10: at have 0, shift 3 gives 0x80; at have 5, shift -2
  // adds 0x10 >> 2 = 0x04; the result is 0x84. All ones, 0x1F, become 0xFF.
  uint8_t Of(uint32_t pixel) const {
    if (FBits == 0) return 0;
    uint32_t v = (pixel & FMask) >> FShift;
    if (FBits >= 8) return static_cast<uint8_t>(v >> (FBits - 8));
    uint32_t out = 0;
    for (int have = 0; have < 8; have += FBits) {
      const int shift = 8 - have - FBits;
      out |= shift >= 0 ? v << shift : v >> -shift;
    }
    return static_cast<uint8_t>(out);
  }

 private:
  uint32_t FMask;
  int FShift = 0;
  int FBits = 0;
};

struct TMasks {
  TChannel Red, Green, Blue, Alpha;
};

using TPalette = std::array<std::array<uint8_t, 4>, 256>;  // B, G, R, 0; unset entries black

void Put(uint8_t* p, const std::array<uint8_t, 4>& bgra) { std::memcpy(p, bgra.data(), 4); }

// At 1 bit a pixel the leftmost pixel is the byte's top bit, so x = 10 reads byte 1, bit 5. At 4
// bits an even x takes the high nibble.
uint8_t IndexAt(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    default:
      return row[x];
  }
}

// Writes width pixels of four bytes each. Palette depths look up the colour. The 16-bit and masked
// 32-bit cases pass through TChannel. 24-bit pixels copy B, G, R with alpha 0. Plain 32-bit pixels
// copy all four bytes, fourth byte included.
void DecodeRow(const uint8_t* src, uint8_t* dst, int width, int bpp, uint32_t compression, const TPalette& palette,
               const TMasks& masks) {
  for (int x = 0; x < width; ++x, dst += 4) {
    switch (bpp) {
      case 1:
      case 4:
      case 8:
        Put(dst, palette[IndexAt(src, x, bpp)]);
        break;
      case 16: {
        const uint32_t v = Le16(src + 2 * x);
        Put(dst, {masks.Blue.Of(v), masks.Green.Of(v), masks.Red.Of(v), 0});
        break;
      }
      case 24:
        Put(dst, {src[3 * x], src[3 * x + 1], src[3 * x + 2], 0});
        break;
      default:
        if (compression == kBiRgb) {
          std::memcpy(dst, src + 4 * x, 4);
        } else {
          const uint32_t v = Le32(src + 4 * x);
          Put(dst, {masks.Blue.Of(v), masks.Green.Of(v), masks.Red.Of(v), masks.Alpha.Of(v)});
        }
        break;
    }
  }
}

// Run-length data of a bottom-up bitmap. Pixels the runs do not reach stay black; runs
// past a row's end are cut off; data that ends early ends the picture there.
void DecodeRle(std::span<const uint8_t> data, int bpp, const TPalette& palette, TPixelBuffer& out) {
  // x and y are kept in 64 bits so runs and delta moves can count past the picture; put draws only
  // inside it.
  const int64_t width = out.Width, height = out.Height;
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](uint8_t index) {
    // y counts from the bottom and ScanLine counts from the top, so stored row y is buffer row
    // height - 1 - y.
    if (x < width && y < height) Put(out.ScanLine(static_cast<int>(height - 1 - y)) + 4 * x, palette[index]);
    ++x;
  };
  // Even k takes the high nibble, so count 3 with value 0x12 yields the indices 1, 2, 1.
  auto nibble = [](uint8_t byte, int k) -> uint8_t { return (k & 1) ? byte & 15 : byte >> 4; };
  size_t i = 0;
  // Each command is a pair of bytes; the loop ends when fewer than two bytes remain or the top row
  // is passed.
  while (data.size() - i >= 2 && y < height) {
    const uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(bpp == 8 ? value : nibble(value, k));
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // move right and up
        // A delta needs two more bytes, right then up; without them the picture ends here.
        if (data.size() - i < 2) return;
        x += data[i];
        y += data[i + 1];
        i += 2;
        break;
      default: {  // literal pixels, padded to a 16-bit boundary
        // At 4 bits, 5 literal pixels take (5 + 1) / 2 = 3 bytes, and i then moves by 3 + 1 to
        // stay on an even offset.
        const size_t bytes = bpp == 8 ? value : (value + 1u) / 2;
        if (data.size() - i < bytes) return;
        for (int k = 0; k < value; ++k) put(bpp == 8 ? data[i + k] : nibble(data[i + k / 2], k));
        i += bytes + (bytes & 1);
        // The padding byte may lie past the end of the data.
        if (i > data.size()) return;
        break;
      }
    }
  }
}

}  // namespace

TBmpLayout ReadBmpLayout(std::span<const uint8_t> file) {
  // 18 bytes are needed to read the header size at offset 14.
  if (file.size() < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M') throw BadBitmap();
  TBmpLayout layout;
  layout.BitsOffset = Le32(file.data() + 10);
  layout.HeaderSize = Le32(file.data() + 14);
  const uint32_t headerSize = layout.HeaderSize;
  // Only a 12-byte core header or an info-style header of 40 to 1024 bytes is accepted.
  if (headerSize != kCoreHeaderSize && (headerSize < kInfoHeaderSize || headerSize > kMaxHeaderSize))
    throw BadBitmap();
  // Pixel data must start after both headers and within the file, which makes the later
  // subtraction for bits non-negative.
  if (layout.BitsOffset < kFileHeaderSize + headerSize || layout.BitsOffset > file.size()) throw BadBitmap();
  const uint8_t* h = file.data() + kFileHeaderSize;

  int64_t width, height;
  uint32_t planes;
  // Core headers store unsigned 16-bit sizes and no compression. Info headers store signed 32-bit
  // sizes, where a negative height marks rows stored top-down.
  if (layout.Core()) {
    width = Le16(h + 4);
    height = Le16(h + 6);
    planes = Le16(h + 8);
    layout.BitCount = Le16(h + 10);
  } else {
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    planes = Le16(h + 12);
    layout.BitCount = Le16(h + 14);
    layout.Compression = Le32(h + 16);
    layout.ColorsUsed = Le32(h + 32);
  }
  const uint32_t bpp = layout.BitCount, compression = layout.Compression;
  const bool rle = layout.Rle();
  if (planes != 1 || width <= 0 || height == 0) throw BadBitmap();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) throw BadBitmap();
  if (compression != kBiRgb && compression != kBiBitfields && !rle) throw BadBitmap();
  if ((compression == kBiRle8 && bpp != 8) || (compression == kBiRle4 && bpp != 4)) throw BadBitmap();
  if (compression == kBiBitfields && bpp != 16 && bpp != 32) throw BadBitmap();
  // Alpha counts only for 32-bit pixels: under bit fields when a header of 56 bytes or more holds
  // a non-zero alpha mask, and under plain RGB with a V4-sized header or larger.
  if (bpp == 32 && compression == kBiBitfields && headerSize >= kAlphaMaskInHeaderSize)
    layout.HasAlpha = Le32(h + kAlphaMaskOffset) != 0;
  else if (bpp == 32 && compression == kBiRgb && headerSize >= kV4HeaderSize)
    layout.HasAlpha = true;
  layout.TopDown = height < 0;
  // Run-length data must be bottom-up.
  if (layout.TopDown && rle) throw BadBitmap();
  if (layout.TopDown) height = -height;
  // Width is at most 2^31 - 1 and height at most 2^31 after negation, so the product fits in
  // int64.
  if (width * height > kMaxBitmapPixels) throw BadBitmap();
  layout.Width = static_cast<int>(width);
  layout.Height = static_cast<int>(height);

  const size_t bits = file.size() - layout.BitsOffset;
  // Rows are padded to 4 bytes. A width of 3 at 24 bits gives 72 bits, (72 + 31) / 32 = 3 words,
  // so 12 bytes.
  layout.Stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
  if (rle) {
    // Runs hold at most 255 pixels in two bytes: a file claiming far more pixels than
    // its data could hold is refused before anything that size is made.
    if (bits == 0 || static_cast<uint64_t>(width * height) > bits * uint64_t{256}) throw BadBitmap();
  } else if (bits < layout.Stride * static_cast<uint64_t>(height)) {
    throw BadBitmap();
  }
  return layout;
}

bool TBmpLayout::IsPlainRgb() const { return !Core() && Compression == kBiRgb && (BitCount == 24 || BitCount == 32); }

bool TBmpLayout::Rle() const { return Compression == kBiRle8 || Compression == kBiRle4; }

// For a bottom-up file of height 4, row 0 is stored row 3.
const uint8_t* TBmpLayout::Row(std::span<const uint8_t> file, int y) const {
  const uint64_t stored = TopDown ? static_cast<uint64_t>(y) : static_cast<uint64_t>(Height - 1 - y);
  return file.data() + BitsOffset + Stride * stored;
}

TBmpImage DecodeBmp(std::span<const uint8_t> file) {
  const TBmpLayout layout = ReadBmpLayout(file);
  const uint32_t headerSize = layout.HeaderSize, bpp = layout.BitCount, compression = layout.Compression;
  const bool core = layout.Core();

  // Colour table or masks.
  TPalette palette{};
  // These are 5-5-5 defaults for 16-bit pixels without bit fields; 32-bit plain pixels ignore the
  // masks.
  TMasks masks{TChannel(0x7C00), TChannel(0x03E0), TChannel(0x001F), TChannel(0)};
  const size_t tableOffset = kFileHeaderSize + headerSize;
  if (compression == kBiBitfields) {
    // With a 40-byte header the two offsets are equal, 54. Longer headers hold the masks at header
    // offset 40 rather than after the header.
    const size_t maskOffset = headerSize >= kMasksInHeaderSize ? kFileHeaderSize + kInfoHeaderSize : tableOffset;
    if (maskOffset + 12 > file.size()) throw BadBitmap();
    const uint8_t* m = file.data() + maskOffset;
    const uint32_t alphaMask = headerSize >= kAlphaMaskInHeaderSize ? Le32(m + 12) : 0;
    masks = TMasks{TChannel(Le32(m)), TChannel(Le32(m + 4)), TChannel(Le32(m + 8)), TChannel(alphaMask)};
  } else if (bpp <= 8) {
    // A ColorsUsed of 0 means the full 2^bpp entries; a larger count is refused. Unlisted entries
    // stay black.
    const uint32_t count = layout.ColorsUsed ? layout.ColorsUsed : 1u << bpp;
    if (count > (1u << bpp)) throw BadBitmap();
    // Core tables have three-byte entries, and info tables have four with a reserved byte that is
    // ignored.
    const size_t entry = core ? 3 : 4;
    if (tableOffset + count * entry > file.size()) throw BadBitmap();
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = file.data() + tableOffset + i * entry;
      palette[i] = {e[0], e[1], e[2], 0};
    }
  }

  TBmpImage image;
  image.BitCount = static_cast<int>(bpp);
  image.Pixels.SetSize(layout.Width, layout.Height);
  if (layout.Rle()) {
    // The span starts at BitsOffset, which ReadBmpLayout kept at or below the file size.
    DecodeRle(file.subspan(layout.BitsOffset), static_cast<int>(bpp), palette, image.Pixels);
  } else {
    for (int y = 0; y < layout.Height; ++y)
      DecodeRow(layout.Row(file, y), image.Pixels.ScanLine(y), layout.Width, static_cast<int>(bpp), compression, palette,
                masks);
  }
  return image;
}
