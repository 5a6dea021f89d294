/*
 * Holds a GIF as the file's bytes (kept for saving), the shared decoded frames, and a TPlayback
 * that guards the compositor with a mutex. Loading and assigning each build a fresh playback at
 * frame 0. Draw either paints once on the caller's thread or creates a painter whose thread steps
 * and paints through the playback. The painter is always stopped before the playback it points
 * into goes away.
 */
#include "platform/pictures/GifImage.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/ClipboardBound.h"
#include "platform/graphics/Bitmap.h"
#include "platform/base/Format.h"
#include "platform/pictures/GifCompositor.h"
#include "platform/pictures/GifPainter.h"
#include "platform/pictures/GifTimeline.h"
#include "platform/pictures/PictureData.h"
#include "platform/base/Stream.h"

// The frame being shown. The painter thread steps it; any thread paints it. Painting
// asks the compositor only for the rows and columns the canvas shows, so a still
// picture is drawn straight from its colour indices.
class TGIFImage::TPlayback {
 public:
  explicit TPlayback(std::shared_ptr<const TGifData> data) : FCompositor(std::move(data)) {}

  void Step() {
    // Step and Paint share the lock, so a frame is never read while the painter thread is halfway
    // through compositing the next.
    std::lock_guard<std::mutex> guard(FLock);
    FCompositor.Advance();
  }

  void Paint(TCanvas& canvas, const TRect& rect) {
    std::lock_guard<std::mutex> guard(FLock);
    // At the picture's own size, rows go from the compositor to the canvas without a full-frame
    // bitmap.
    if (rect.Width() == FCompositor.Width() && rect.Height() == FCompositor.Height()) {
      DrawAlphaRows(canvas, rect, [this](int y, int left, int count, uint8_t* out) {
        FCompositor.Row(y, left, count, reinterpret_cast<uint32_t*>(out));
      });
      return;
    }
    // Scaled: the whole frame, stretched as a bitmap with alpha is.
    TBitmap frame;
    CopyLocked(frame);
    // afDefined makes the stretched draw blend by the frame's alpha, which CopyLocked left as
    // afIgnored.
    frame.SetAlphaFormat(afDefined);
    frame.Draw(canvas, rect);
  }

  int Frame() {
    std::lock_guard<std::mutex> guard(FLock);
    return FCompositor.Frame();
  }

  void CopyTo(TBitmap& bitmap) {
    std::lock_guard<std::mutex> guard(FLock);
    CopyLocked(bitmap);
  }

  // The number of the frame the rows are of.
  int RowsOnColour(int first, int last, uint32_t colour, uint8_t* out, size_t rowBytes) {
    const TGifData& data = FCompositor.Data();
    // Made before locking, since it reads only the first frame, which never changes; the requested
    // colour stands for transparent and uncovered pixels.
    const TGifFrameColours colours(data.Frames[0], colour);
    std::unique_lock<std::mutex> guard(FLock);
    if (!FCompositor.HoldsScreen()) {
      // The first frame's rows come from the decoded frames alone, which never change:
      // read without the lock, so that several threads take their rows at once.
      guard.unlock();
      for (int y = first; y < last; ++y, out += rowBytes) FirstGifFrameRowBgr(data, colours, y, 0, data.Width, out);
      return 0;
    }
    std::vector<uint32_t> row(static_cast<size_t>(data.Width));
    for (int y = first; y < last; ++y, out += rowBytes) {
      FCompositor.Row(y, 0, data.Width, row.data());
      for (int x = 0; x < data.Width; ++x) {
        // A pixel whose alpha byte is 0 takes the background colour; any other pixel keeps its
        // own.
        const uint32_t pixel = row[x] >> 24 ? row[x] : colour;
        std::memcpy(out + static_cast<size_t>(x) * 3, &pixel, 3);
      }
    }
    return FCompositor.Frame();
  }

 private:
  // As a new bitmap assigned the frame, without a second copy of its pixels.
  void CopyLocked(TBitmap& bitmap) {
    // Emptied first, so the format settings below have no old pixels to convert; each row is then
    // written straight into its scan line.
    bitmap.SetSize(0, 0);
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetAlphaFormat(afIgnored);
    bitmap.SetTransparentColor(clNone);
    bitmap.SetTransparent(false);
    bitmap.SetSize(FCompositor.Width(), FCompositor.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
      FCompositor.Row(y, 0, bitmap.Width(), reinterpret_cast<uint32_t*>(bitmap.ScanLine(y)));
  }

  std::mutex FLock;
  TGifCompositor FCompositor;
};

TGIFImage::TGIFImage(std::shared_ptr<TAnimationClock> clock)
    : FClock(clock ? std::move(clock) : SystemAnimationClock()) {}

// Joins the painter thread before the playback it calls into is destroyed.
TGIFImage::~TGIFImage() { StopPainter(); }

void TGIFImage::StopPainter() const { FPainter.reset(); }

void TGIFImage::Clear() {
  // The painter goes first, because its thread holds a raw pointer to the playback reset next.
  StopPainter();
  FPlayback.reset();
  FData.reset();
  FBytes.clear();
}

int TGIFImage::Width() const { return FData ? FData->Width : 0; }

int TGIFImage::Height() const { return FData ? FData->Height : 0; }

void TGIFImage::SetWidth(int) { throw EInvalidGraphicOperation(u"Cannot change the size of a GIF picture"); }

void TGIFImage::SetHeight(int) { throw EInvalidGraphicOperation(u"Cannot change the size of a GIF picture"); }

bool TGIFImage::Transparent() const { return FData && FData->HasTransparency(); }

int TGIFImage::FrameCount() const { return FData ? static_cast<int>(FData->Frames.size()) : 0; }

const TGifFrame& TGIFImage::Frames(int index) const {
  if (index < 0 || index >= FrameCount()) throw EListError(Format(kSListIndexError, {index}));
  return FData->Frames[index];
}

int TGIFImage::CurrentFrame() const { return FPlayback ? FPlayback->Frame() : 0; }

void TGIFImage::LoadFromStream(TStream& stream) {
  // Cleared before decoding, so a decoding error leaves the picture empty; the fields are set only
  // once DecodeGif has returned.
  Clear();
  std::vector<uint8_t> bytes = ReadPictureBytes(stream);
  auto data = std::make_shared<const TGifData>(DecodeGif(bytes));
  FPlayback = std::make_unique<TPlayback>(data);
  FData = std::move(data);
  FBytes = std::move(bytes);
  Changed();
}

void TGIFImage::SaveToStream(TStream& stream) const {
  if (!FBytes.empty()) stream.WriteBuffer(FBytes.data(), static_cast<int32_t>(FBytes.size()));
}

void TGIFImage::Assign(const TGraphic& source) {
  // Without this check, Clear would drop the very data about to be copied.
  if (&source == this) return;
  const auto* gif = dynamic_cast<const TGIFImage*>(&source);
  if (!gif) {
    TGraphic::Assign(source);
    return;
  }
  Clear();
  // No painter is copied; the next animated Draw starts one.
  if (gif->FData) FPlayback = std::make_unique<TPlayback>(gif->FData);
  FData = gif->FData;
  FBytes = gif->FBytes;
  FAnimate = gif->FAnimate;
  FSpeed = gif->FSpeed;
  Changed();
}

bool TGIFImage::AssignTo(TGraphic& dest) const {
  auto* bitmap = dynamic_cast<TBitmap*>(&dest);
  if (!bitmap) return false;
  if (FPlayback)
    FPlayback->CopyTo(*bitmap);
  else
    bitmap->SetSize(0, 0);
  return true;
}

int TGIFImage::FrameRowsOnColour(int first, int last, TColor colour, uint8_t* out, size_t rowBytes) const {
  if (!FPlayback) return 0;
  return FPlayback->RowsOnColour(first, last, PixelOfRGB(ColorToRGB(colour)), out, rowBytes);
}

void TGIFImage::SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) const {
  // Refused before the frame is made at its full size.
  CheckClipboardBlock(TBitmap::DibSizeOf(Width(), Height(), pf32bit));
  TBitmap bitmap;
  AssignTo(bitmap);
  bitmap.SaveToClipboardFormat(format, data, palette);
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) const {
  if (!FPlayback) return;
  // A still or paused picture is painted once on the caller's thread.
  if (!FAnimate || FrameCount() < 2) {
    FPlayback->Paint(canvas, rect);
    return;
  }
  // Made on the first animated Draw, starting from the frame now shown at the current speed.
  if (!FPainter) {
    TGifPainter::TSource source;
    for (const TGifFrame& frame : FData->Frames) source.Delays.push_back(frame.Delay);
    source.Frame = FPlayback->Frame();
    source.Speed = FSpeed;
    TPlayback* playback = FPlayback.get();
    // A raw pointer is enough here, since Clear and the destructor stop the painter before
    // FPlayback is reset or destroyed.
    source.Step = [playback] { playback->Step(); };
    source.Paint = [playback](TCanvas& target, const TRect& r) { playback->Paint(target, r); };
    FPainter = std::make_unique<TGifPainter>(std::move(source), FClock);
  }
  FPainter->Bind(canvas, rect);
}

void TGIFImage::DetachCanvas(const TCanvas& canvas) const {
  if (FPainter) FPainter->Detach(canvas);
}

void TGIFImage::SetAnimate(bool value) {
  if (value == FAnimate) return;
  FAnimate = value;
  // Turning Animate on starts nothing here; the painter begins at the next Draw, which Changed
  // prompts.
  if (!value) StopPainter();
  Changed();
}

void TGIFImage::SetAnimationSpeed(int value) {
  // A value of -20 becomes 0, which holds the frame. With no painter running, the speed is only
  // stored for the next one.
  value = std::clamp(value, 0, TGifTimeline::kMaxSpeed);
  if (value == FSpeed) return;
  FSpeed = value;
  if (FPainter) FPainter->SetSpeed(value);
}
