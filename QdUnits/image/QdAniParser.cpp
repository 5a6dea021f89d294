#include "QdUnits/image/QdAniParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/pictures/ImageHeaders.h"

namespace {

uint32_t Le32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}

bool IdIs(const uint8_t* P, const char (&AId)[5]) { return std::memcmp(P, AId, 4) == 0; }

constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kAniHeaderChunkSize = 44;  // chunk header and the nine ANIHEADER fields

// ACount 32-bit values from APos, when the data holds them.
bool ReadValues(std::span<const uint8_t> AData, size_t APos, uint32_t ACount, std::vector<uint32_t>& AValues) {
  if (uint64_t{ACount} * 4 > AData.size() - APos) return false;
  AValues.resize(ACount);
  for (uint32_t i = 0; i < ACount; ++i) AValues[i] = Le32(AData.data() + APos + 4 * size_t{i});
  return true;
}

// Where the chunk after one of ASize bytes ending at AUnpadded starts: the header
// reader's pad rule, so that the view's size and the frames shown agree.
size_t NextChunk(std::span<const uint8_t> AData, size_t AUnpadded, uint64_t ASize, size_t AEnd) {
  const auto after = AData.subspan(std::min(AUnpadded, AData.size()));
  return static_cast<size_t>(AniNextChunk(after, AUnpadded, ASize, AEnd));
}

// The frames of a "fram" list from APos up to AEnd, the end of the list.
bool ReadFrames(std::span<const uint8_t> AData, size_t APos, size_t AEnd, TAniFile& AFile) {
  while (APos < AEnd) {
    if (AEnd - APos < kChunkHeaderSize) return false;
    const uint32_t size = Le32(AData.data() + APos + 4);
    APos += kChunkHeaderSize;
    if (size > AEnd - APos) return false;
    AFile.Frames.push_back(AData.subspan(APos, size));
    APos = NextChunk(AData, APos + size, size, AEnd);
  }
  return true;
}

}  // namespace

bool ReadAni(std::span<const uint8_t> AData, TAniFile& AFile) {
  AFile = TAniFile{};
  if (AData.size() < kRiffHeaderSize || !IdIs(AData.data() + 8, "ACON")) return false;

  size_t pos = kRiffHeaderSize;
  while (pos < AData.size()) {
    const size_t left = AData.size() - pos;
    if (left < kChunkHeaderSize) return false;
    const uint8_t* chunk = AData.data() + pos;
    const uint32_t size = Le32(chunk + 4);
    if (IdIs(chunk, "anih")) {
      // Always 44 bytes on, whatever the chunk's size says.
      if (left < kAniHeaderChunkSize) return false;
      const uint8_t* f = chunk + kChunkHeaderSize;
      TAniHeader& h = AFile.Header;
      h.cbSize = Le32(f);
      h.nFrames = Le32(f + 4);
      h.nSteps = Le32(f + 8);
      h.iWidth = Le32(f + 12);
      h.iHeight = Le32(f + 16);
      h.iBitCount = Le32(f + 20);
      h.nPlanes = Le32(f + 24);
      h.iDispRate = Le32(f + 28);
      h.bfAttributes = Le32(f + 32);
      AFile.HasHeader = true;
      pos += kAniHeaderChunkSize;
    } else if (IdIs(chunk, "rate") || IdIs(chunk, "seq ")) {
      // The walk goes on right after the whole values read.
      std::vector<uint32_t>& values = IdIs(chunk, "rate") ? AFile.Rates : AFile.Sequence;
      if (!ReadValues(AData, pos + kChunkHeaderSize, size / 4, values)) return false;
      pos += kChunkHeaderSize + size_t{size / 4} * 4;
    } else if (IdIs(chunk, "LIST") && left < kChunkHeaderSize + 4) {
      return false;  // no room for the list type
    } else if (IdIs(chunk, "LIST") && IdIs(chunk + kChunkHeaderSize, "fram")) {
      // Chunks after the frame list ("rate", "seq ") are still read; a list longer
      // than the data ends with it, one too short to hold its type ends after that.
      const size_t first = pos + kChunkHeaderSize + 4;
      const size_t end = pos + static_cast<size_t>(std::clamp<uint64_t>(uint64_t{size} + kChunkHeaderSize,
                                                                        kChunkHeaderSize + 4, left));
      if (!ReadFrames(AData, first, end, AFile)) return false;
      pos = NextChunk(AData, end, size, AData.size());
    } else {
      if (uint64_t{size} + kChunkHeaderSize >= left) break;
      pos = NextChunk(AData, pos + kChunkHeaderSize + size, size, AData.size());
    }
  }
  return true;
}

std::vector<uint8_t> AniFrameAsIcon(std::span<const uint8_t> AFrame) {
  std::vector<uint8_t> icon(AFrame.begin(), AFrame.end());
  if (icon.size() >= 3) icon[2] = 1;
  return icon;
}

uint32_t AniFrameJiffies(std::span<const uint32_t> ARates, uint32_t ADisplayRate, int AFrameIndex) {
  if (AFrameIndex >= 0 && static_cast<size_t>(AFrameIndex) < ARates.size()) return ARates[AFrameIndex];
  return ADisplayRate;
}

uint32_t AniFrameInterval(int ASpeed, uint32_t AJiffies) {
  constexpr double kMaxInterval = 0x7FFFFFFF;  // the largest interval a system timer takes
  const double ms = std::trunc(100.0 / std::max(ASpeed, 1) * (AJiffies / 60.0 * 1000.0));
  return static_cast<uint32_t>(std::clamp(ms, 1.0, kMaxInterval));
}
