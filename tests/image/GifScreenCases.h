#pragma once
// Logical screens of GIF files and the size each shows: the header reader and the
// decoder are held to the same table.
#include <cstdint>
#include <vector>

struct TGifFrameBox {
  uint16_t Left, Top, Width, Height;
  uint8_t Disposal = 0;  // of its control extension
};

struct TGifScreenCase {
  const char* Name;
  uint16_t Width, Height;
  std::vector<TGifFrameBox> Frames;  // at least one
  int32_t ShownWidth, ShownHeight;   // 0 x 0: refused as damaged
};

// The same frame Count times: an animation in place.
inline std::vector<TGifFrameBox> RepeatedFrame(TGifFrameBox AFrame, int ACount) {
  return std::vector<TGifFrameBox>(static_cast<size_t>(ACount), AFrame);
}

// Frames of Width x Height side by side over a Columns x Rows area: a picture of more
// colours than one table holds, or a sprite sheet.
inline std::vector<TGifFrameBox> Tiles(uint16_t AWidth, uint16_t AHeight, int AColumns, int ARows) {
  std::vector<TGifFrameBox> tiles;
  for (int row = 0; row < ARows; ++row)
    for (int column = 0; column < AColumns; ++column)
      tiles.push_back({static_cast<uint16_t>(column * AWidth), static_cast<uint16_t>(row * AHeight), AWidth, AHeight});
  return tiles;
}

inline std::vector<TGifFrameBox> Joined(std::vector<TGifFrameBox> AFirst, const std::vector<TGifFrameBox>& ASecond) {
  AFirst.insert(AFirst.end(), ASecond.begin(), ASecond.end());
  return AFirst;
}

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
      {"the largest square screen within the bound, one small frame", 23170, 23170, {{0, 0, 8, 8}}, 8, 8},
      {"a square screen far beyond its one frame", 16136, 16136, {{0, 0, 8, 8}}, 8, 8},
      {"a screen of 2^24 pixels is kept whatever its frames", 4096, 4096, {{0, 0, 8, 8}}, 4096, 4096},
      {"one row more and the screen is cut to its frame", 4096, 4097, {{0, 0, 8, 8}}, 8, 8},
      {"a screen of 64 times its frame is kept", 8192, 8192, {{0, 0, 1024, 1024}}, 8192, 8192},
      {"one row more than 64 times its frame is cut to it", 8192, 8193, {{0, 0, 1024, 1024}}, 1024, 1024},
      {"a sprite animated in place covers it once: cut to its reach", 5000, 5000,
       RepeatedFrame({2000, 2000, 100, 100}, 40), 2100, 2100},
      {"tiles cover their screen together", 6000, 4000, Tiles(600, 400, 10, 10), 6000, 4000},
      {"two sprites far apart, each animated in place: refused", 20000, 20000,
       Joined(RepeatedFrame({0, 0, 100, 100}, 500), RepeatedFrame({19900, 19900, 100, 100}, 500)), 0, 0},
      {"only what a frame covers on the screen counts", 6000, 6000, {{5500, 0, 1000, 1000}}, 6000, 1000},
      {"a screen of 0 sides reaching far from the corner is refused", 0, 0, {{65535, 8191, 1, 1}}, 0, 0},
      {"a frame off a damaged screen: refused", 65535, 65535, {{65535, 8191, 1, 1}}, 0, 0},
      {"two pixels far apart, disposal previous: refused", 0, 0, {{0, 0, 1, 1, 3}, {65535, 8191, 1, 1, 3}}, 0, 0},
      {"one row beyond the bound", 23170, 23171, {{0, 0, 8, 8}}, 8, 8},
      {"the damaged 65535 x 65535 screen", 65535, 65535, {{0, 0, 8, 8}}, 8, 8},
      {"a damaged screen, a frame at an offset", 65535, 65535, {{100, 200, 16, 16}}, 116, 216},
      {"a damaged screen, frames apart", 65535, 65535, {{0, 0, 8, 8}, {4, 6, 8, 8}}, 12, 14},
      {"a damaged screen is never widened by a frame past it", 65535, 65535, {{65000, 0, 1000, 8}}, 65535, 8},
  };
  return cases;
}
