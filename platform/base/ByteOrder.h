/*
 * Decodes 16- and 32-bit integers from raw bytes in either byte order and reads fixed-size blocks
 * from a stream. Callers must pass pointers to enough bytes.
 */
#pragma once
// Little- and big-endian fields of file bytes, and fixed-size reads in which
// whatever a short stream lacks stays 0.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/base/Stream.h"

namespace Bytes {

template <size_t N>
std::array<uint8_t, N> ReadBlock(TStream& AStream) {
  // The block is zero-filled first and the count Read returns is ignored, so a short stream leaves
  // the tail 0.
  std::array<uint8_t, N> block{};
  AStream.Read(block.data(), static_cast<int32_t>(N));
  return block;
}

template <size_t N>
std::array<uint8_t, N> ReadBlockAt(TStream& AStream, int64_t APosition) {
  AStream.SetPosition(APosition);
  return ReadBlock<N>(AStream);
}

inline uint16_t Le16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
inline uint16_t Be16(const uint8_t* P) { return static_cast<uint16_t>(P[0] << 8 | P[1]); }
// Byte 0 is the least significant: 78 56 34 12 gives 0x12345678, while Be32 of the same bytes
// gives 0x78563412.
inline uint32_t Le32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}
inline uint32_t Be32(const uint8_t* P) {
  return uint32_t{P[0]} << 24 | uint32_t{P[1]} << 16 | uint32_t{P[2]} << 8 | uint32_t{P[3]};
}
inline uint16_t Get16(const uint8_t* P, bool ABigEndian) { return ABigEndian ? Be16(P) : Le16(P); }
inline uint32_t Get32(const uint8_t* P, bool ABigEndian) { return ABigEndian ? Be32(P) : Le32(P); }

// Compares exactly ABytes.size() bytes, so P must have at least that many.
inline bool BytesAre(const uint8_t* P, std::string_view ABytes) {
  return std::memcmp(P, ABytes.data(), ABytes.size()) == 0;
}

}  // namespace Bytes
