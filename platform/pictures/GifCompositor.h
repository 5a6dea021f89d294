#pragma once
// The picture an animated GIF shows at each frame: frames drawn over one another on a
// transparent screen, each removed by its disposal before the next is drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pictures/GifDecoder.h"

// Pixels left .. left + count - 1 of row y of what the GIF shows first: its first frame
// on an empty screen, straight from the frame's colour indices. Each pixel is
// 0xAARRGGBB (blue, green, red, alpha in memory, as in a 32-bit DIB): an opaque colour,
// or 0 where nothing shows.
void FirstGifFrameRow(const TGifData& AData, int AY, int ALeft, int ACount, uint32_t* AOut);

class TGifCompositor {
 public:
  // Shows the first frame. Its rows come from the frame's colour indices: a screen of
  // its own is made at the first step of an animation, so a still picture holds none.
  explicit TGifCompositor(std::shared_ptr<const TGifData> data);

  int Frame() const { return FFrame; }
  // Back to the first frame.
  void Reset();
  // On to the next frame; after the last one the animation starts again.
  void Advance();

  // Pixels left .. left + count - 1 of row y of the current frame, as FirstGifFrameRow
  // gives them.
  void Row(int y, int left, int count, uint32_t* out) const;
  int Width() const { return FData->Width; }
  int Height() const { return FData->Height; }
  // Whether the screen of Width x Height pixels is held.
  bool HoldsScreen() const { return !FPixels.empty(); }

 private:
  void DrawFrame(int index);
  void Dispose(int index);

  std::shared_ptr<const TGifData> FData;
  int FFrame = 0;
  std::vector<uint32_t> FPixels;       // the screen, once the animation has moved
  std::vector<uint32_t> FBeforeFrame;  // the screen before the current frame (dmPrevious)
};
