#pragma once
// The picture an animated GIF shows at each frame: frames drawn over one another on a
// transparent screen, each removed by its disposal before the next is drawn.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pictures/GifDecoder.h"

// What a frame's colour indices show: each its palette's colour, opaque (0xFFRRGGBB: blue,
// green, red, alpha in memory, as in a 32-bit DIB), and the frame's transparent index
// Clear, which also shows where the frame has no pixels.
struct TGifFrameColours {
  TGifFrameColours(const TGifFrame& AFrame, uint32_t AClear);
  std::array<uint32_t, 256> Colours;
  uint32_t Clear;
};

// Pixels ALeft .. ALeft + ACount - 1 of row AY of what the GIF shows first: its first
// frame on an empty screen, straight from the frame's colour indices, in the colours
// AColours (made for the first frame).
void FirstGifFrameRow(const TGifData& AData, const TGifFrameColours& AColours, int AY, int ALeft, int ACount,
                      uint32_t* AOut);
// The same as 3 bytes a pixel (blue, green, red), for colours on an opaque background.
void FirstGifFrameRowBgr(const TGifData& AData, const TGifFrameColours& AColours, int AY, int ALeft, int ACount,
                         uint8_t* AOut);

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
  // gives them with nothing shown as 0.
  void Row(int y, int left, int count, uint32_t* out) const;
  // The decoded frames (they never change).
  const TGifData& Data() const { return *FData; }
  int Width() const { return FData->Width; }
  int Height() const { return FData->Height; }
  // Whether the screen of Width x Height pixels is held.
  bool HoldsScreen() const { return !FPixels.empty(); }

 private:
  void DrawFrame(int index);
  void Dispose(int index);

  std::shared_ptr<const TGifData> FData;
  TGifFrameColours FFirstColours;  // the first frame's, nothing shown as 0
  int FFrame = 0;
  std::vector<uint32_t> FPixels;       // the screen, once the animation has moved
  std::vector<uint32_t> FBeforeFrame;  // the screen before the current frame (dmPrevious)
};
