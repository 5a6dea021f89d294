#pragma once
// The RIFF form of animated cursors (ACON): header, frame durations, sequence and the
// frames' bytes, checked against the data; and the frame timing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr char16_t kSAniReadError[] = u"TQdAni cannot read stream.";

// The "anih" chunk's ANIHEADER fields.
struct TAniHeader {
  uint32_t cbSize = 0;
  uint32_t nFrames = 0;
  uint32_t nSteps = 0;
  uint32_t iWidth = 0;
  uint32_t iHeight = 0;
  uint32_t iBitCount = 0;
  uint32_t nPlanes = 0;
  uint32_t iDispRate = 0;  // jiffies (1/60 s)
  uint32_t bfAttributes = 0;
};

struct TAniFile {
  bool HasHeader = false;
  TAniHeader Header;
  std::vector<uint32_t> Rates;     // jiffies per frame ("rate")
  std::vector<uint32_t> Sequence;  // "seq ", kept but not played
  std::vector<std::span<const uint8_t>> Frames;  // each an icon or cursor file, in stored order
};

// Walks the chunks after the RIFF header. False when the form type is not "ACON" or a
// chunk that is read (header, rates, sequence, frames) does not fit into the data. The
// frames end with their list (or the data), and the walk goes on after it. Chunks
// skipped past the end end the walk. A chunk or frame of odd size is followed by a pad
// byte, unless the file was written without pad bytes.
bool ReadAni(std::span<const uint8_t> AData, TAniFile& AFile);

// A frame's bytes as an icon file: the directory type becomes 1, so cursor frames load
// as icons. Frames shorter than 3 bytes are copied unchanged.
std::vector<uint8_t> AniFrameAsIcon(std::span<const uint8_t> AFrame);

// Duration of a frame in jiffies: its "rate" entry when there is one, else the default.
uint32_t AniFrameJiffies(std::span<const uint32_t> ARates, uint32_t ADisplayRate, int AFrameIndex);

// Milliseconds a frame of AJiffies shows at ASpeed percent (1..1000), truncated; at
// least 1, so a zero duration does not stop the timer.
uint32_t AniFrameInterval(int ASpeed, uint32_t AJiffies);
