#include "platform/pictures/GifCompositor.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Opaque(const TGifColor& c) { return 0xFF000000u | (uint32_t(c.R) << 16) | (uint32_t(c.G) << 8) | c.B; }

// The part of a frame that lies on the screen.
struct TClip {
  int Left, Top, Right, Bottom;
};

TClip ClipToScreen(const TGifFrame& frame, int width, int height) {
  return TClip{std::clamp(frame.Left, 0, width), std::clamp(frame.Top, 0, height),
               std::clamp(frame.Left + frame.Width, 0, width), std::clamp(frame.Top + frame.Height, 0, height)};
}

// Draws columns from .. to - 1 of the frame's row y (screen coordinates, within the
// frame) over target, which holds the screen from column targetLeft: its transparent
// colour leaves what is there.
void DrawFrameRow(const TGifFrame& frame, int y, int from, int to, uint32_t* target, int targetLeft) {
  const TGifPalette& palette = *frame.Palette;
  const uint8_t* source = frame.Indices.data() + static_cast<size_t>(y - frame.Top) * frame.Width;
  for (int x = from; x < to; ++x) {
    const int index = source[x - frame.Left];
    if (index != frame.TransparentIndex) target[x - targetLeft] = Opaque(palette[index]);
  }
}

}  // namespace

void FirstGifFrameRow(const TGifData& AData, int AY, int ALeft, int ACount, uint32_t* AOut) {
  std::fill_n(AOut, ACount, 0u);
  const TGifFrame& frame = AData.Frames[0];
  const TClip clip = ClipToScreen(frame, AData.Width, AData.Height);
  if (AY < clip.Top || AY >= clip.Bottom) return;
  DrawFrameRow(frame, AY, std::max(clip.Left, ALeft), std::min(clip.Right, ALeft + ACount), AOut, ALeft);
}

TGifCompositor::TGifCompositor(std::shared_ptr<const TGifData> data) : FData(std::move(data)) {}

void TGifCompositor::Reset() {
  FFrame = 0;
  FBeforeFrame.clear();
  if (FPixels.empty()) return;
  // The screen stays once made: an animation comes back to it at every turn.
  std::fill(FPixels.begin(), FPixels.end(), 0u);
  DrawFrame(0);
}

void TGifCompositor::Advance() {
  const int next = FFrame + 1;
  if (next >= static_cast<int>(FData->Frames.size())) {
    Reset();
    return;
  }
  if (FPixels.empty()) {
    FPixels.assign(static_cast<size_t>(FData->Width) * FData->Height, 0u);
    DrawFrame(FFrame);
  }
  Dispose(FFrame);
  FFrame = next;
  DrawFrame(next);
}

void TGifCompositor::Row(int y, int left, int count, uint32_t* out) const {
  if (FPixels.empty())
    FirstGifFrameRow(*FData, y, left, count, out);
  else
    std::memcpy(out, FPixels.data() + static_cast<size_t>(y) * FData->Width + left, static_cast<size_t>(count) * 4);
}

void TGifCompositor::DrawFrame(int index) {
  const TGifFrame& frame = FData->Frames[index];
  if (frame.Disposal == dmPrevious)
    FBeforeFrame = FPixels;
  else
    FBeforeFrame.clear();
  const TClip clip = ClipToScreen(frame, FData->Width, FData->Height);
  for (int y = clip.Top; y < clip.Bottom; ++y)
    DrawFrameRow(frame, y, clip.Left, clip.Right, FPixels.data() + static_cast<size_t>(y) * FData->Width, 0);
}

void TGifCompositor::Dispose(int index) {
  const TGifFrame& frame = FData->Frames[index];
  if (frame.Disposal == dmPrevious && !FBeforeFrame.empty()) {
    FPixels.swap(FBeforeFrame);
    FBeforeFrame.clear();
  } else if (frame.Disposal == dmBackground) {
    const TClip clip = ClipToScreen(frame, FData->Width, FData->Height);
    for (int y = clip.Top; y < clip.Bottom; ++y)
      std::fill_n(FPixels.data() + static_cast<size_t>(y) * FData->Width + clip.Left, clip.Right - clip.Left, 0u);
  }
}
