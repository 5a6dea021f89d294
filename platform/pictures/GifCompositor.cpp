#include "platform/pictures/GifCompositor.h"

#include <algorithm>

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

}  // namespace

TGifCompositor::TGifCompositor(std::shared_ptr<const TGifData> data) : FData(std::move(data)) { Reset(); }

void TGifCompositor::Reset() {
  FPixels.assign(static_cast<size_t>(FData->Width) * FData->Height, 0);
  FBeforeFrame.clear();
  FFrame = 0;
  DrawFrame(0);
}

void TGifCompositor::Advance() {
  const int next = FFrame + 1;
  if (next >= static_cast<int>(FData->Frames.size())) {
    Reset();
    return;
  }
  Dispose(FFrame);
  FFrame = next;
  DrawFrame(next);
}

void TGifCompositor::DrawFrame(int index) {
  const TGifFrame& frame = FData->Frames[index];
  if (frame.Disposal == dmPrevious)
    FBeforeFrame = FPixels;
  else
    FBeforeFrame.clear();
  const TGifPalette& palette = *frame.Palette;
  const TClip clip = ClipToScreen(frame, FData->Width, FData->Height);
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const uint8_t* source = frame.Indices.data() + static_cast<size_t>(y - frame.Top) * frame.Width;
    uint32_t* target = FPixels.data() + static_cast<size_t>(y) * FData->Width;
    for (int x = clip.Left; x < clip.Right; ++x) {
      const int index = source[x - frame.Left];
      if (index != frame.TransparentIndex) target[x] = Opaque(palette[index]);
    }
  }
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
