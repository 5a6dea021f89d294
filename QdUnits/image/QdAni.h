#pragma once
// The picture class of animated cursors (RIFF form ACON): the file's frames as icons,
// played in stored order by a frame timer.
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "QdUnits/image/QdIconList.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Stream.h"
#include "platform/ui/Timer.h"

class TQdAni : public TGraphic {
 public:
  // The frame timer belongs to the calling thread: it is made there when first needed
  // and never touched from another thread (a picture loaded elsewhere stays still). A
  // picture that has played is freed on that thread too.
  TQdAni();
  ~TQdAni() override;

  // From another TQdAni: a copy, playing when the source's animation is on; on failure
  // this picture is left cleared.
  void Assign(const TGraphic& ASource) override;
  // An icon gets the frame shown, a bitmap the frame as a PNG image.
  bool AssignTo(TGraphic& ADest) const override;
  // The frame shown at its own size at the rectangle's corner; reduced through a PNG
  // image into the rectangle when that is narrower than the frame.
  void Draw(TCanvas& ACanvas, const TRect& ARect) const override;

  bool Empty() const override { return FIcons.Count() == 0; }
  // Of the frame shown; -1 when empty.
  int Width() const override;
  int Height() const override;
  // Raise EInvalidGraphicOperation: an icon keeps its size.
  void SetWidth(int AValue) override;
  void SetHeight(int AValue) override;
  bool Transparent() const override { return true; }
  void SetTransparent(bool) override {}

  // The file from the stream's position to its end (a stream at its end: the whole
  // stream). A form type other than "ACON", or a chunk or frame outside the bytes,
  // raises EReadError "TQdAni cannot read stream."; a frame the icon class cannot read
  // raises that class's error.
  void LoadFromStream(TStream& AStream) override;
  // The bytes as loaded.
  void SaveToStream(TStream& AStream) const override;
  void LoadFromClipboardFormat(UINT AFormat, HANDLE AData, HPALETTE APalette) override;
  void SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette) const override;

  void Clear();
  bool Animate() const { return FAnimate; }
  // Off: the timer stops and frame 0 shows; on: playing goes on from the frame shown.
  void SetAnimate(bool AValue);
  int Speed() const { return FSpeed; }
  // Percent, limited to 1..1000; used from the next frame on.
  void SetSpeed(int AValue);
  int FrameIndex() const { return FFrameIndex; }
  // Shows frame AValue (limited to the last; -1 or below: none) and announces a change.
  void SetFrameIndex(int AValue);
  int FrameCount() const { return FFrameCount; }
  // The frame shown, reduced when ARate is below 1.
  void GetScaledIcon(TIcon& AIcon, double ARate) const;
  // The frame shown as an icon file, at the stream's position; nothing when empty.
  void SaveCurrentFrame(TStream& AStream) const;

 private:
  void ReadAni();
  void TimerTick();
  // Milliseconds the frame shown stays.
  unsigned FrameInterval() const;
  // The frame timer, made when AMake is set; nullptr off the owning thread.
  ITimer* Timer(bool AMake);
  // Runs the timer exactly while animation is on and there are frames.
  void UpdateTimer();

  TMemoryStream FStream;
  int FFrameCount = 0;
  uint32_t FDisplayRate = 0;        // jiffies
  std::vector<uint32_t> FRates;     // jiffies per frame
  std::vector<uint32_t> FSequence;  // as read; playback goes in stored order
  TIcon FIcon;
  TQdIconList FIcons;
  bool FAnimate = true;
  int FSpeed = 100;
  int FFrameIndex = -1;
  std::thread::id FOwnerThread;
  std::unique_ptr<ITimer> FTimer;  // last: it goes first, before what its ticks use
};

// Start-up and shut-down of the unit: TQdAni in the picture registry for "ani".
void RegisterQdAni();
void UnregisterQdAni();
