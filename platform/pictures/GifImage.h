#pragma once
// GIF pictures: every frame decoded through giflib (colour indices, palettes, control
// extensions), composited with the frames' disposals, and animated at a speed in
// percent by a painter thread of the picture's own.
//
// Animation: while Animate is on and the file has several frames, each Draw binds the
// painter to the canvas and rectangle it draws into (the last Draw wins), and the
// painter thread paints each due frame there under the canvas's lock. The bound canvas
// must outlive the binding: whoever frees it first calls DetachCanvas. The painter
// stops (and its thread is joined) when Animate goes off, on loading, on assigning and
// when the picture dies. With Animate off, Draw paints the current frame once.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/AnimationClock.h"
#include "platform/pictures/GifDecoder.h"
#include "platform/graphics/Graphics.h"

class TGifPainter;

class TGIFImage : public TGraphic {
 public:
  // clock: what the painter times the frames by (the system's steady clock by default).
  explicit TGIFImage(std::shared_ptr<TAnimationClock> clock = nullptr);
  ~TGIFImage() override;

  // From another GIF picture: its frames (shared, not decoded again), Animate and
  // AnimationSpeed; the copy starts at the first frame.
  void Assign(const TGraphic& source) override;
  // To a TBitmap: the current frame, pf32bit, alpha 0 where it is transparent.
  bool AssignTo(TGraphic& dest) const override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  bool Empty() const override { return !FData; }
  int Width() const override;   // the logical screen
  int Height() const override;
  // The size comes from the file; these raise EInvalidGraphicOperation.
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  // Some frame has a transparent colour.
  bool Transparent() const override;

  // Decodes the rest of the stream and shows the first frame; on failure the picture
  // is empty and the error (EInvalidGraphic, EOutOfResources) passes on.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  // CF_DIB of the current frame.
  void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const override;

  // Off by default. Switching fires OnChange, so the holder draws again.
  bool Animate() const { return FAnimate; }
  void SetAnimate(bool value);
  // Percent of the file's own frame delays, clamped to 0..1000; 0 holds the frame.
  int AnimationSpeed() const { return FSpeed; }
  void SetAnimationSpeed(int value);

  // The decoded frames, for the transparency repair of flattened pictures and the like.
  int FrameCount() const;
  // Raises EListError outside 0..FrameCount()-1.
  const TGifFrame& Frames(int index) const;
  // The frame shown now.
  int CurrentFrame() const;
  // Rows first .. last - 1 of that frame over the colour, 3 bytes a pixel (blue, green,
  // red), row y at out + (y - first) * rowBytes; nothing for an empty picture. Several
  // threads may take rows at once. Returns the number of the frame they are of.
  int FrameRowsOnColour(int first, int last, TColor colour, uint8_t* out, size_t rowBytes) const;

  // The painter stops painting into canvas (when it is the bound one).
  void DetachCanvas(const TCanvas& canvas) const;

 private:
  class TPlayback;
  void Clear();
  void StopPainter() const;

  std::shared_ptr<TAnimationClock> FClock;
  std::vector<uint8_t> FBytes;
  std::shared_ptr<const TGifData> FData;
  std::unique_ptr<TPlayback> FPlayback;
  bool FAnimate = false;
  int FSpeed = 100;
  mutable std::unique_ptr<TGifPainter> FPainter;  // after FPlayback: it calls into it
};
