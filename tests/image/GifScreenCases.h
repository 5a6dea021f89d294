#pragma once
// Logical screens of GIF files and the size each shows: the header reader and the
// decoder are held to the same table.
#include <cstdint>
#include <vector>

struct TGifFrameBox {
  uint16_t Left, Top, Width, Height;
};

struct TGifScreenCase {
  const char* Name;
  uint16_t Width, Height;
  std::vector<TGifFrameBox> Frames;  // at least one
  int32_t ShownWidth, ShownHeight;
};

// 23170 x 23170 is the largest square within the bitmap bound of 2^29 pixels.
inline const std::vector<TGifScreenCase>& GifScreenCases() {
  static const std::vector<TGifScreenCase> cases = {
      {"zero width takes the frames' reach", 0, 8, {{0, 0, 8, 8}}, 8, 8},
      {"zero height takes the frames' reach", 8, 0, {{0, 0, 8, 8}}, 8, 8},
      {"both zero, a frame at an offset", 0, 0, {{2, 3, 8, 8}}, 10, 11},
      {"both zero, frames apart: all of them show", 0, 0, {{0, 0, 8, 8}, {4, 6, 8, 8}}, 12, 14},
      {"a 16 x 16 sprite at the corner of a sound screen", 1200, 1200, {{0, 0, 16, 16}}, 1200, 1200},
      {"a frame at an offset on a sound screen", 1200, 1200, {{500, 700, 16, 16}}, 1200, 1200},
      {"a wide screen of narrow frames", 16136, 8, {{0, 0, 8, 8}}, 16136, 8},
      {"a tall screen of low frames", 8, 16136, {{0, 0, 8, 8}}, 8, 16136},
      {"small deltas on a full first frame", 2000, 100, {{0, 0, 2000, 100}, {5, 5, 10, 10}}, 2000, 100},
      {"the largest square screen within the bound", 23170, 23170, {{0, 0, 8, 8}}, 23170, 23170},
      {"one row beyond the bound", 23170, 23171, {{0, 0, 8, 8}}, 8, 8},
      {"the damaged 65535 x 65535 screen", 65535, 65535, {{0, 0, 8, 8}}, 8, 8},
      {"a damaged screen, a frame at an offset", 65535, 65535, {{100, 200, 16, 16}}, 116, 216},
      {"a damaged screen, frames apart", 65535, 65535, {{0, 0, 8, 8}, {4, 6, 8, 8}}, 12, 14},
      {"a damaged screen is never widened by a frame past it", 65535, 65535, {{65000, 0, 1000, 8}}, 65535, 8},
  };
  return cases;
}
