#pragma once
// The picture an animated GIF shows at each frame: frames drawn over one another on a
// transparent screen, each removed by its disposal before the next is drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pictures/GifDecoder.h"

class TGifCompositor {
 public:
  // Shows the first frame.
  explicit TGifCompositor(std::shared_ptr<const TGifData> data);

  int Frame() const { return FFrame; }
  // Back to the first frame.
  void Reset();
  // On to the next frame; after the last one the animation starts again.
  void Advance();

  // Width x Height pixels, rows top-down, each 0xAARRGGBB (blue, green, red, alpha in
  // memory, as in a 32-bit DIB): opaque colours, or 0 where nothing shows.
  const std::vector<uint32_t>& Pixels() const { return FPixels; }
  int Width() const { return FData->Width; }
  int Height() const { return FData->Height; }

 private:
  void DrawFrame(int index);
  void Dispose(int index);

  std::shared_ptr<const TGifData> FData;
  int FFrame = 0;
  std::vector<uint32_t> FPixels;
  std::vector<uint32_t> FBeforeFrame;  // the screen before the current frame (dmPrevious)
};
