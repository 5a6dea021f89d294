/*
 * Builds image fixture bytes in memory. TByteWriter appends fields, strings and blocks to one
 * growing vector through chained calls, and it can patch a 32-bit field afterwards. StreamOf hands
 * the finished bytes to readers as an owned memory stream. The PNG helpers rely on zlib: PngChunk
 * frames data with a CRC, Deflate compresses, and PngRows makes rows of noise. PngFile and
 * IdatChunks put the signature, IHDR and IDAT pieces together.
 */
#pragma once
// Byte builders for image fixtures made in code.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Stream.h"

class TByteWriter {
 public:
  TByteWriter& U8(uint8_t v) {
    Bytes.push_back(v);
    return *this;
  }
  // Le16 writes the low byte first: 0x1234 becomes 34 12. Be16 writes the high byte first: 12 34.
  TByteWriter& Le16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  TByteWriter& Be16(uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
  // Built from two Le16 calls, so 0x11223344 becomes 44 33 22 11.
  TByteWriter& Le32(uint32_t v) { return Le16(v & 0xFFFF).Le16(v >> 16); }
  TByteWriter& Be32(uint32_t v) { return Be16(v >> 16).Be16(v & 0xFFFF); }
  TByteWriter& Str(std::string_view s) {
    Bytes.insert(Bytes.end(), s.begin(), s.end());
    return *this;
  }
  TByteWriter& Raw(const std::vector<uint8_t>& b) {
    Bytes.insert(Bytes.end(), b.begin(), b.end());
    return *this;
  }
  TByteWriter& Fill(size_t n, uint8_t v = 0) {
    Bytes.insert(Bytes.end(), n, v);
    return *this;
  }
  // Pads with zeros up to an absolute size.
  TByteWriter& PadTo(size_t size) { return Fill(size > Bytes.size() ? size - Bytes.size() : 0); }
  // Overwrites bytes that are already written and never grows Bytes. at() throws std::out_of_range
  // if offset+3 is past the end.
  TByteWriter& PutLe32At(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) Bytes.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  size_t Size() const { return Bytes.size(); }

  std::vector<uint8_t> Bytes;
};

inline std::unique_ptr<TMemoryStream> StreamOf(const std::vector<uint8_t>& bytes) {
  auto s = std::make_unique<TMemoryStream>();
  s->LoadFromBytes(bytes.data(), bytes.size());
  return s;
}

// ---------------------------------------------------------------------------
// PNG

inline std::vector<uint8_t> PngChunk(std::string_view type, const std::vector<uint8_t>& data,
                                     bool goodCrc = true) {
  TByteWriter w;
  w.Be32(static_cast<uint32_t>(data.size())).Str(type).Raw(data);
  // The CRC covers type and data and skips the 4-byte length field. With goodCrc false, the low
  // bit is flipped, so the stored CRC is wrong by exactly one bit.
  uLong crc = crc32(0, w.Bytes.data() + 4, static_cast<uInt>(w.Size() - 4));
  w.Be32(static_cast<uint32_t>(goodCrc ? crc : crc ^ 1));
  return w.Bytes;
}

inline std::vector<uint8_t> PngIhdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType) {
  TByteWriter w;
  // The 13 IHDR bytes are the big-endian width and height, then depth and colour type, then three
  // zero bytes.
  w.Be32(width).Be32(height).U8(depth).U8(colorType).U8(0).U8(0).U8(0);
  return w.Bytes;
}

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  // compressBound gives the worst-case size. compress writes the real size back into size, and
  // resize trims to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

// Raw image data: every row a filter byte 0 and rowBytes bytes of noise, so the
// compressed size stays close to the raw size.
inline std::vector<uint8_t> PngRows(uint32_t rowBytes, uint32_t height) {
  std::vector<uint8_t> raw;
  // A fixed starting state makes every call produce the same bytes. Each step keeps the top byte
  // of the state.
  uint32_t state = 1;
  for (uint32_t y = 0; y < height; ++y) {
    // Each row is rowBytes+1 bytes long, so the raw size is height*(rowBytes+1).
    raw.push_back(0);
    for (uint32_t x = 0; x < rowBytes; ++x) {
      state = state * 1664525 + 1013904223;
      raw.push_back(static_cast<uint8_t>(state >> 24));
    }
  }
  return raw;
}

// Signature and IHDR, then the given chunks.
inline std::vector<uint8_t> PngFile(const std::vector<uint8_t>& ihdr,
                                    const std::vector<std::vector<uint8_t>>& chunks) {
  TByteWriter w;
  w.Str("\x89PNG\r\n\x1a\n").Raw(PngChunk("IHDR", ihdr));
  for (const auto& c : chunks) w.Raw(c);
  return w.Bytes;
}

// The zlib stream split into IDAT chunks of at most pieceSize bytes.
inline std::vector<std::vector<uint8_t>> IdatChunks(const std::vector<uint8_t>& zdata, size_t pieceSize) {
  std::vector<std::vector<uint8_t>> chunks;
  // For example, 10 bytes with pieceSize 4 give pieces of 4, 4 and 2. Empty zdata gives no chunks.
  // pieceSize must be above zero, or at never advances.
  for (size_t at = 0; at < zdata.size(); at += pieceSize) {
    const size_t n = std::min(pieceSize, zdata.size() - at);
    chunks.push_back(PngChunk("IDAT", std::vector<uint8_t>(zdata.begin() + at, zdata.begin() + at + n)));
  }
  return chunks;
}
