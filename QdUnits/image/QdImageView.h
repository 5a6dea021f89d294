#pragma once
// The image view: one picture of any of the image formats, flattened onto the view's
// colour and shown turned by quarter turns, inverted and scaled by a given rate or one a
// fit mode computes; moved by the scroll bars, keys, the wheel, grabbing and auto-scroll.
// A watcher thread tells the owner when a change of the view's size starts and ends.
//
// Memory: the only full-size pixels are the flattened ones and, for a rendering that
// is turned or inverted at a rate of 1 or more, the rendering itself. An opaque picture
// that holds a 24- or 32-bit bitmap is its own flattened bitmap, and reductions read it
// through the turn and inversion.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "QdUnits/image/QdBmpView.h"
#include "QdUnits/image/QdImageViewMath.h"
#include "QdUnits/image/QdLoupeThread.h"
#include "platform/base/AnimationClock.h"
#include "platform/base/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/pictures/ImageHeaders.h"
#include "platform/pictures/Picture.h"
#include "platform/ui/ImageControl.h"
#include "platform/ui/RedrawLock.h"
#include "platform/ui/ScrollingWinControl.h"
#include "platform/ui/Thread.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHook.h"

class TQdImageView;

// The screen cursor number of the grab cursor.
inline constexpr TCursor crQdGrab = 17993;
// Pixels a scroll-bar step, an arrow key or a wheel notch moves.
inline constexpr int kQdImageScrollStep = 64;

namespace QdImageView {

// The image view's settings. Each setter acts on a changed value (ScalingType and
// CustomRate on every assignment); Assign copies every value and does nothing else.
class TViewOptions {
 public:
  explicit TViewOptions(TQdImageView& AOwner);
  TViewOptions(const TViewOptions&) = delete;
  TViewOptions& operator=(const TViewOptions&) = delete;

  void Assign(const TViewOptions& ASource);

  TColor FrameTopColor() const { return FFrameTopColor; }
  void SetFrameTopColor(TColor AValue);
  TColor FrameBottomColor() const { return FFrameBottomColor; }
  void SetFrameBottomColor(TColor AValue);
  bool ShowFrame() const { return FShowFrame; }
  void SetShowFrame(bool AValue);
  bool InterpolateAtEnlarge() const { return FInterpolateAtEnlarge; }
  void SetInterpolateAtEnlarge(bool AValue);
  bool AllowEnlargeAtFitting() const { return FAllowEnlargeAtFitting; }
  void SetAllowEnlargeAtFitting(bool AValue);
  TQdScalingType ScalingType() const { return FScalingType; }
  void SetScalingType(TQdScalingType AValue);
  double CustomRate() const { return FCustomRate; }
  void SetCustomRate(double AValue);
  // Read by the loupe thread as well, hence atomic.
  int LoupeWidth() const { return FLoupeWidth; }
  void SetLoupeWidth(int AValue);
  int LoupeHeight() const { return FLoupeHeight; }
  void SetLoupeHeight(int AValue);
  bool LoupeShowFrame() const { return FLoupeShowFrame; }
  void SetLoupeShowFrame(bool AValue);
  TColor LoupeFrameColor() const { return FLoupeFrameColor; }
  void SetLoupeFrameColor(TColor AValue);
  // Below 1.0 becomes 1.0.
  double LoupeScalingRate() const { return FLoupeScalingRate; }
  void SetLoupeScalingRate(double AValue);

 private:
  TQdImageView& FOwner;
  TColor FFrameTopColor = clBtnFace;
  TColor FFrameBottomColor = clBtnFace;
  bool FShowFrame = false;
  bool FInterpolateAtEnlarge = false;
  bool FAllowEnlargeAtFitting = false;
  TQdScalingType FScalingType = qstToNone;
  double FCustomRate = 1.0;
  std::atomic<int> FLoupeWidth = 100;
  std::atomic<int> FLoupeHeight = 100;
  bool FLoupeShowFrame = true;
  TColor FLoupeFrameColor = TColor(0x00FF00);
  std::atomic<double> FLoupeScalingRate = 4.0;
};

}  // namespace QdImageView

class TQdImageView : public TScrollingWinControl, private TLoupeHost {
 public:
  // AOwner must be a windowed control: the view hooks its window procedure.
  explicit TQdImageView(TComponent* AOwner);
  ~TQdImageView() override;
  // Ends the threads, the timer and the owner hook before the children go.
  void BeforeDestruction() override;

  QdImageView::TViewOptions& ViewOptions() { return *FViewOptions; }
  void SetViewOptions(const QdImageView::TViewOptions& AValue) { FViewOptions->Assign(AValue); }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue);

  // 0 when no image is loaded.
  int64_t FileSize() const { return FFileSize; }
  // -1 when none.
  int ImageFormat() const { return FImageFormat; }
  const TImageInfo& ImageInfo() const { return FImageInfo; }
  bool IsLoaded() const { return FFileSize > 0; }

  bool AniAnimate() const { return FAniAnimate; }
  void SetAniAnimate(bool AValue);
  bool GifAnimate() const { return FGifAnimate; }
  void SetGifAnimate(bool AValue);
  // Stored unchanged; the animated cursor shown clamps it to its own limits.
  int AniSpeed() const { return FAniSpeed; }
  void SetAniSpeed(int AValue);
  // Clamped to 1..1000.
  int GifSpeed() const { return FGifSpeed; }
  void SetGifSpeed(int AValue);
  // What GIFs shown from the next rendering on time their frames by (null: the system's
  // clock); tests put their own in.
  void SetAnimationClock(std::shared_ptr<TAnimationClock> AClock) { FAnimationClock = std::move(AClock); }

  // Written on the GUI thread only; the loupe thread reads them.
  int Angle() const { return FAngle; }
  bool IsInverted() const { return FIsInverted; }
  double ScalingRate() const { return FScalingRate; }
  bool LoupeActive() const { return FLoupeActive; }
  bool LoupeClosing() const { return FLoupeClosing; }
  // The view's size as the GUI thread last set it, for the watcher and the loupe.
  int SizeWidth() const { return FSizeWidth; }
  int SizeHeight() const { return FSizeHeight; }

  // Empties the view. Fires nothing.
  void Clear();
  // Decodes the whole (seekable) stream and shows it unturned at 100 percent. An empty
  // stream or one of no known format leaves the view empty; a broken or undecodable
  // picture empties it and raises. Fires nothing.
  void LoadFromStream(TStream& AStream);
  // Renders at the fit mode's rate (not above 1 unless AllowEnlargeAtFitting); a rate
  // that is not above 0 keeps the current rendering. Nothing without an image.
  void Fit(TQdScalingType AScalingType, int AAngle, bool AInverted);
  // Shows the image turned by AAngle, inverted and at ARate (above 0), then fires
  // OnViewChanged. On failure the rendering shown and its values stay and it raises.
  void Render(int AAngle, bool AInverted, double ARate);
  double ComputeRate(TQdScalingType AScalingType, int AAngle) const;

  int GetDisplayedWidth() const { return FImage->Width(); }
  int GetDisplayedHeight() const { return FImage->Height(); }
  void CopyToClipboard();

  void BeginUpdate();
  void EndUpdate();

  // The window shows that scroll bar now.
  bool IsScrollBarVisible(bool AVertical) const;

  // The loupe: a thread that magnifies the image under the cursor into FLoupe. Starting
  // does nothing without an image; both stop a running one first.
  void StartLoupe();
  void StopLoupe();
  TLoupeThread* LoupeThread() const { return FLoupeThread.get(); }

  // The child that shows the rendering, the flattened pixels, the loupe and the sign.
  TImage& ImageChild() const { return *FImage; }
  const TBitmap* FlatBitmap() const;
  TQdBmpView& Loupe() const { return *FLoupe; }
  TQdBmpView& ScrollSign() const { return *FScrollSign; }
  bool IsAutoScrolling() const { return FIsAutoScrolling; }
  bool IsGrabbing() const { return FIsGrabbing; }
  bool IsResizing() const { return FIsResizing; }
  // Auto-scroll tick and the end of auto-scroll, as the timer and the end triggers run them.
  void AutoScrollTimerTick();
  void EndAutoScroll();

  TNotifyEvent OnViewChanged;
  TNotifyEvent OnEnterResize;
  TNotifyEvent OnExitResize;
  TNotifyEvent OnImageClick;
  TNotifyEvent OnImageDblClick;
  TNotifyEvent OnImageMouseEnter;
  TNotifyEvent OnImageMouseLeave;
  TMouseEvent OnImageMouseDown;
  TMouseEvent OnImageMouseUp;
  TMouseMoveEvent OnImageMouseMove;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void WndProc(TMessage& Message) override;

 protected:
  virtual void Paint(TCanvas& ACanvas);
  virtual void DoEnterResize();
  virtual void DoExitResize();
  virtual void DoViewChanged();
  virtual void ImageClick(TComponent* Sender);
  virtual void ImageDblClick(TComponent* Sender);
  virtual void ImageMouseEnter(TComponent* Sender);
  virtual void ImageMouseLeave(TComponent* Sender);
  virtual void ImageMouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void ImageMouseMove(TComponent* Sender, TShiftState Shift, int X, int Y);
  virtual void ImageMouseUp(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The box-filter reduction of a rendering (ShrinkTurnedBitmap).
  virtual void ShrinkRendering(const TBitmap& ASource, TBitmap& ADest, int AAngle, bool AInvert, double ARate);

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC dc) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  bool WantSpecialKey(WORD Key) override;
  void Resize() override;
  void ColorChanged() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

 private:
  friend class QdImageView::TViewOptions;
  class TWatchingThread;

  // The loupe's side (TLoupeHost): the thread-side calls read atomics only.
  TState LoupeState() const override;
  bool LoupeHasParent() const override { return FHasParent; }
  bool IsLoupeClosing() const override { return FLoupeClosing; }
  TPoint LoupeScreenToImage(TPoint AScreen) const override;
  TPoint LoupeScreenToView(TPoint AScreen) const override;
  void LoupeSetActive(bool AValue) override { FLoupeActive = AValue; }
  const TBitmap& LoupeFlatBitmap() override;
  bool LoupeInterpolate() const override { return FViewOptions->InterpolateAtEnlarge(); }
  TQdBmpView& LoupeControl() override { return *FLoupe; }
  // The image child's place, mirrored for the loupe thread after anything moved it.
  void NoteImagePlace();
  // Animations of the shown picture off while the loupe runs, else as the switches say.
  void UpdateAnimation();

  // Threads, timer and hook ended; safe to run twice.
  void BeforeDestructionOnce();
  void LoadResources();
  void WireChild(TControl& AChild);
  void OwnerMessage(TMessage& Message);
  // Decodes with the format's picture class and keeps the flattened pixels.
  void LoadPicture(TStream& AStream);
  // Flattens the picture onto Color unless it is opaque and holds its own bitmap.
  void Flatten();
  // The pixels every rendering is made from.
  const TBitmap& FlatSource() const;
  // The same pixels as the image child shows them: a picture's own bitmap is shared with
  // the picture, not copied, so that it is drawn as a bitmap is, not as its class draws.
  std::shared_ptr<TBitmap> SharedFlatSource() const;
  void ShowOriginal();
  // The image child shows the state; the state's values are left to the caller.
  void ShowState(int AAngle, bool AInverted, double ARate);
  // After a failed rendering: the state of Angle, IsInverted and ScalingRate again.
  void ShowPreviousState() noexcept;
  void ShowRendering(std::shared_ptr<TGraphic> AGraphic, bool AStretch, int AWidth, int AHeight);
  // The reduction shown until now becomes the spare, when it is no larger than the screen.
  void RetireRendering();
  void StartAutoScroll();
  // The sign centred on the auto-scroll origin.
  void PlaceSign();
  void UpdateScrollRanges();
  void CenterImage();
  // A scroll position moved by ADelta (clamped by the bar).
  void ScrollByStep(TControlScrollBar& ABar, int ADelta);
  void SetResizing(bool AValue, bool AFire);
  // The GIF or animated cursor the image child shows, if any.
  TGraphic* ShownAnimation() const;
  bool FocusOnPress();

  std::unique_ptr<TGdiPlus> FGdiPlus;  // first: GDI+ runs as long as the view
  std::unique_ptr<QdImageView::TViewOptions> FViewOptions;
  TBorderStyle FBorderStyle = bsNone;
  int64_t FFileSize = 0;
  int FImageFormat = -1;
  TImageInfo FImageInfo;
  bool FAniAnimate = true;
  bool FGifAnimate = true;
  int FAniSpeed = 100;
  int FGifSpeed = 100;
  std::shared_ptr<TAnimationClock> FAnimationClock;
  std::atomic<int> FAngle = 0;
  std::atomic<bool> FIsInverted = false;
  std::atomic<double> FScalingRate = 1.0;
  std::atomic<bool> FLoupeActive = false;
  std::atomic<bool> FLoupeClosing = false;
  std::atomic<int> FSizeWidth = 0;
  std::atomic<int> FSizeHeight = 0;
  std::atomic<bool> FHasParent = false;
  std::atomic<HWND> FWindow = nullptr;
  std::atomic<int> FImageLeft = 0;
  std::atomic<int> FImageTop = 0;

  // The decoded picture, and the flattened pixels when the picture is not its own.
  std::shared_ptr<TGraphic> FPicture;
  std::shared_ptr<TBitmap> FFlatBitmap;
  // What the loupe magnifies when the view was cleared after it started.
  std::unique_ptr<TBitmap> FNoPicture;
  // The reduction the image child shows, and one no longer shown that the next reduction
  // of the same size is drawn into: pages touched for the first time cost more than
  // the box filter itself.
  std::shared_ptr<TBitmap> FRendering;
  std::shared_ptr<TBitmap> FSpareRendering;
  TImage* FImage = nullptr;
  TQdBmpView* FLoupe = nullptr;
  TQdBmpView* FScrollSign = nullptr;
  std::shared_ptr<TGraphic> FHScrollPng, FHVScrollPng, FVScrollPng;

  std::unique_ptr<ITimer> FAutoScrollTimer;
  bool FIsAutoScrolling = false;
  TPoint FAutoScrollOrigin;
  bool FIsGrabbing = false;
  TPoint FGrabStartPos;
  std::atomic<bool> FIsResizing = false;
  TRedrawLock FRedrawLock;
  std::unique_ptr<TWindowHook> FOwnerHook;
  // Last: they go first, before anything their synchronous calls use.
  std::unique_ptr<TLoupeThread> FLoupeThread;
  std::unique_ptr<TWatchingThread> FWatchingThread;
};
