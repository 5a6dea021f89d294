#pragma once
// PNG files made in code for the decoder's and the PNG class's tests.
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace PngTest {

using Bytes = std::vector<uint8_t>;

inline void PutBE32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void AddChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
  PutBE32(png, static_cast<uint32_t>(crc));
}

struct Chunk {
  const char* type;
  Bytes data;
};

// A PNG of the given header; raw holds the filtered rows (a 0 filter byte first on
// each row, pass after pass when interlaced). Extra chunks go before IDAT, after ones
// behind it.
inline Bytes MakePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, const Bytes& raw,
                     const std::vector<Chunk>& before = {}, const std::vector<Chunk>& after = {},
                     uint8_t interlace = 0) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBE32(ihdr, width);
  PutBE32(ihdr, height);
  ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, interlace});
  AddChunk(png, "IHDR", ihdr);
  for (const Chunk& c : before) AddChunk(png, c.type, c.data);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes idat(size);
  compress(idat.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  idat.resize(size);
  AddChunk(png, "IDAT", idat);
  for (const Chunk& c : after) AddChunk(png, c.type, c.data);
  AddChunk(png, "IEND", {});
  return png;
}

}  // namespace PngTest
