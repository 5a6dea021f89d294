/*
 * Turns decoded GIF frames into 32-bit pixels. The free row functions read the first frame
 * straight from its colour indices, clipped to the screen, and TGifCompositor relies on them until
 * its first Advance allocates a full screen. After that, each frame is drawn into the screen and
 * disposed of before the next. Reset zeroes the screen rather than freeing it, so a looping
 * animation allocates only once.
 */
#include "platform/pictures/GifCompositor.h"

#include <algorithm>
#include <cstring>

namespace {

// The part of a frame that lies on the screen.
struct TClip {
  int Left, Top, Right, Bottom;
};

// A frame at Left -5, Width 20 on a 10-wide screen clips to Left 0, Right 10; a frame wholly off
// screen gets Left equal to Right, so loops over the clip do nothing.
TClip ClipToScreen(const TGifFrame& frame, int width, int height) {
  return TClip{std::clamp(frame.Left, 0, width), std::clamp(frame.Top, 0, height),
               std::clamp(frame.Left + frame.Width, 0, width), std::clamp(frame.Top + frame.Height, 0, height)};
}

// Of pixels left .. left + count - 1 of row y, those the first frame covers: From .. To - 1
// counted from left, the first of them at Indices.
struct TFrameSpan {
  int From = 0, To = 0;
  const uint8_t* Indices = nullptr;
};

TFrameSpan FirstFrameSpan(const TGifData& data, int y, int left, int count) {
  const TGifFrame& frame = data.Frames[0];
  const TClip clip = ClipToScreen(frame, data.Width, data.Height);
  if (y < clip.Top || y >= clip.Bottom) return {};
  // With clip 4..8, left 2 and count 10: from is 2 and to is 6. A window that misses the frame
  // gets to equal to from, an empty span.
  const int from = std::clamp(clip.Left - left, 0, count), to = std::clamp(clip.Right - left, from, count);
  const size_t row = static_cast<size_t>(y - frame.Top) * frame.Width;
  // With frame.Left 4 this skips left + from - 4 = 0 columns, the start of the frame's row.
  return {from, to, frame.Indices.data() + row + (left + from - frame.Left)};
}

}  // namespace

TGifFrameColours::TGifFrameColours(const TGifFrame& AFrame, uint32_t AClear) : Clear(AClear) {
  const TGifPalette& palette = *AFrame.Palette;
  for (size_t i = 0; i < Colours.size(); ++i)
    Colours[i] = 0xFF000000u | (uint32_t(palette[i].R) << 16) | (uint32_t(palette[i].G) << 8) | palette[i].B;
  if (AFrame.HasTransparency() && AFrame.TransparentIndex < 256) Colours[AFrame.TransparentIndex] = AClear;
}

void FirstGifFrameRow(const TGifData& AData, const TGifFrameColours& AColours, int AY, int ALeft, int ACount,
                      uint32_t* AOut) {
  const TFrameSpan span = FirstFrameSpan(AData, AY, ALeft, ACount);
  std::fill_n(AOut, span.From, AColours.Clear);
  for (int x = span.From; x < span.To; ++x) AOut[x] = AColours.Colours[span.Indices[x - span.From]];
  std::fill(AOut + span.To, AOut + ACount, AColours.Clear);
}

void FirstGifFrameRowBgr(const TGifData& AData, const TGifFrameColours& AColours, int AY, int ALeft, int ACount,
                         uint8_t* AOut) {
  const TFrameSpan span = FirstFrameSpan(AData, AY, ALeft, ACount);
  // Copies the first three bytes of the pixel in memory (blue, green, red) and leaves out alpha.
  auto put = [AOut](int x, uint32_t colour) { std::memcpy(AOut + static_cast<size_t>(x) * 3, &colour, 3); };
  for (int x = 0; x < span.From; ++x) put(x, AColours.Clear);
  for (int x = span.From; x < span.To; ++x) put(x, AColours.Colours[span.Indices[x - span.From]]);
  for (int x = span.To; x < ACount; ++x) put(x, AColours.Clear);
}

TGifCompositor::TGifCompositor(std::shared_ptr<const TGifData> data)
    : FData(std::move(data)), FFirstColours(FData->Frames[0], 0) {}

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
  // Wrapping round through Reset also serves a one-frame picture, which therefore never gets a
  // screen.
  if (next >= static_cast<int>(FData->Frames.size())) {
    Reset();
    return;
  }
  // FFrame is 0 whenever no screen is held. Drawing frame 0 through DrawFrame also saves the
  // backdrop that its dmPrevious disposal needs.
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
    FirstGifFrameRow(*FData, FFirstColours, y, left, count, out);
  else
    std::memcpy(out, FPixels.data() + static_cast<size_t>(y) * FData->Width + left, static_cast<size_t>(count) * 4);
}

void TGifCompositor::DrawFrame(int index) {
  const TGifFrame& frame = FData->Frames[index];
  // Other disposals drop any old copy, so Dispose never restores a stale screen.
  if (frame.Disposal == dmPrevious)
    FBeforeFrame = FPixels;
  else
    FBeforeFrame.clear();
  // Its transparent colour leaves what is there.
  const TGifFrameColours colours(frame, 0);
  const TClip clip = ClipToScreen(frame, FData->Width, FData->Height);
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const uint8_t* source = frame.Indices.data() + static_cast<size_t>(y - frame.Top) * frame.Width;
    uint32_t* target = FPixels.data() + static_cast<size_t>(y) * FData->Width;
    for (int x = clip.Left; x < clip.Right; ++x) {
      const int index = source[x - frame.Left];
      // Transparent pixels are skipped, so what earlier frames left shows through; a
      // TransparentIndex of -1 never matches.
      if (index != frame.TransparentIndex) target[x] = colours.Colours[index];
    }
  }
}

void TGifCompositor::Dispose(int index) {
  const TGifFrame& frame = FData->Frames[index];
  // A dmPrevious frame with no saved copy falls through and stays, as with dmKeep.
  if (frame.Disposal == dmPrevious && !FBeforeFrame.empty()) {
    FPixels.swap(FBeforeFrame);
    FBeforeFrame.clear();
  } else if (frame.Disposal == dmBackground) {
    const TClip clip = ClipToScreen(frame, FData->Width, FData->Height);
    for (int y = clip.Top; y < clip.Bottom; ++y)
      std::fill_n(FPixels.data() + static_cast<size_t>(y) * FData->Width + clip.Left, clip.Right - clip.Left, 0u);
  }
}
