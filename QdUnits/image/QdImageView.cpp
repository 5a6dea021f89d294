/*
 * A scrolling control that shows one decoded picture at a scaling rate, a turn of 0, 90, 180 or
 * 270 degrees and an optional inversion. LoadFromStream detects the format, reads and checks the
 * size, decodes into FPicture and flattens it over the view's colour when needed, then shows it in
 * the FImage child. Fit derives a rate from the scaling type and passes it to Render, which builds
 * the rendering and records the state only once it is shown. A watching thread polls
 * FSizeWidth/FSizeHeight to fire resize events, a loupe thread reads state through the TLoupeHost
 * calls, and a timer drives middle-button auto-scroll. Both threads and the owner hook are stopped
 * in BeforeDestructionOnce, before the children go.
 */
#include "QdUnits/image/QdImageView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "QdUnits/image/QdAni.h"
#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdImageViewUtils.h"
#include "platform/base/BackgroundError.h"
#include "platform/graphics/Clipboard.h"
#include "platform/graphics/PngResource.h"
#include "platform/pictures/GifImage.h"
#include "platform/pictures/PictureRegistry.h"
#include "platform/pictures/RasterImage.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/Screen.h"

namespace {

// Both sides above 0 and the picture within the bitmap bound, before anything is made
// for it.
void CheckImageSize(int64_t AWidth, int64_t AHeight) {
  if (AWidth <= 0 || AHeight <= 0) throw EInvalidGraphic(kSInvalidImage);
  // The product is formed in 64 bits, so sides of 100000 x 100000 reach the bound check without
  // overflowing.
  if (AWidth * AHeight > TBitmap::kMaxPixels) throw EOutOfResources(kSImageTooLarge);
}

void ReadImageInfo(TStream& AStream, int AFormat, TImageInfo& AInfo) {
  // Fills AInfo for the detected format; a format with no reader here is an invalid image.
  switch (AFormat) {
    case ifBmp: ReadBmpInfo(AStream, AInfo); break;
    case ifGif:
      // Sized as the decoder will show it.
      ReadGifInfo(AStream, AInfo);
      CutDamagedGifScreen(AStream, AInfo);
      break;
    case ifJpeg: ReadJpegInfo(AStream, AInfo); break;
    case ifJp2: ReadJp2Info(AStream, AInfo); break;
    case ifPng: ReadPngInfo(AStream, AInfo); break;
    case ifTiff: ReadTiffInfo(AStream, AInfo); break;
    case ifAni: ReadAniInfo(AStream, AInfo); break;
    case ifCur: ReadCurInfo(AStream, AInfo); break;
    case ifIco: ReadIcoInfo(AStream, AInfo); break;
    case ifEmf: ReadEmfInfo(AStream, AInfo); break;
    // Metafile pictures are sized at the screen's pixels per inch.
    case ifWmf: ReadWmfInfo(AStream, AInfo, Screen().PixelsPerInch()); break;
    default: throw EInvalidGraphic(kSInvalidImage);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The resize watcher: polls the view's size every 50 ms; the events fire on the GUI
// thread, inside synchronous calls.

class TQdImageView::TWatchingThread : public TThread {
 public:
  // Starts from the size at creation, so the first look sees only later changes. Start comes last,
  // after the fields are set.
  explicit TWatchingThread(TQdImageView& AView)
      : FView(AView), FWidth(AView.FSizeWidth), FHeight(AView.FSizeHeight) {
    Start();
  }
  // Joins the thread. The view it refers to must still exist, so the view resets this object first
  // in BeforeDestructionOnce.
  ~TWatchingThread() override {
    Terminate();
    WaitFor();
  }

 protected:
  void Execute() override {
    // Each look compares with the size seen last (at first the size at creation), never
    // with one read again after a wait: a change made while this thread starts or waits
    // for the GUI thread (also inside the events) is seen at the next look.
    while (!Terminated()) {
      // When the wait returns false, the look is skipped and the loop condition is checked again.
      if (!SleepUnlessTerminated(50)) continue;
      const int width = FView.FSizeWidth, height = FView.FSizeHeight;
      const bool changed = width != FWidth || height != FHeight;
      FWidth = width;
      FHeight = height;
      // An event fires only when the state differs. With sizes seen as 400, 420 and 420, the
      // second look enters resizing and the third leaves it, about 50 ms after the last change.
      if (changed == FView.FIsResizing) continue;
      try {
        // Synchronize runs the event on the GUI thread and waits for it. An exception from a
        // handler is reported and does not end the thread.
        Synchronize([this, changed] { FView.SetResizing(changed, true); });
      } catch (...) {
        ReportBackgroundError(std::current_exception());
      }
    }
  }

 private:
  TQdImageView& FView;
  // Written only by this thread after construction.
  int FWidth;  // the size seen last
  int FHeight;
};

// ---------------------------------------------------------------------------
// Options

namespace QdImageView {

TViewOptions::TViewOptions(TQdImageView& AOwner) : FOwner(AOwner) {}

// Copies every setting without refitting or invalidating the owner. The loupe fields are atomics,
// so they are read with load.
void TViewOptions::Assign(const TViewOptions& ASource) {
  if (&ASource == this) return;
  FFrameTopColor = ASource.FFrameTopColor;
  FFrameBottomColor = ASource.FFrameBottomColor;
  FShowFrame = ASource.FShowFrame;
  FInterpolateAtEnlarge = ASource.FInterpolateAtEnlarge;
  FAllowEnlargeAtFitting = ASource.FAllowEnlargeAtFitting;
  FScalingType = ASource.FScalingType;
  FCustomRate = ASource.FCustomRate;
  FLoupeWidth = ASource.FLoupeWidth.load();
  FLoupeHeight = ASource.FLoupeHeight.load();
  FLoupeShowFrame = ASource.FLoupeShowFrame;
  FLoupeFrameColor = ASource.FLoupeFrameColor;
  FLoupeScalingRate = ASource.FLoupeScalingRate.load();
}

void TViewOptions::SetFrameTopColor(TColor AValue) {
  if (AValue == FFrameTopColor) return;
  FFrameTopColor = AValue;
  FOwner.Invalidate();
}

void TViewOptions::SetFrameBottomColor(TColor AValue) {
  if (AValue == FFrameBottomColor) return;
  FFrameBottomColor = AValue;
  FOwner.Invalidate();
}

void TViewOptions::SetShowFrame(bool AValue) {
  if (AValue == FShowFrame) return;
  FShowFrame = AValue;
  // The frame changes the margin, so the fit is computed again at the current angle and inversion.
  FOwner.Fit(FScalingType, FOwner.Angle(), FOwner.IsInverted());
  FOwner.Invalidate();
}

void TViewOptions::SetInterpolateAtEnlarge(bool AValue) {
  if (AValue == FInterpolateAtEnlarge) return;
  FInterpolateAtEnlarge = AValue;
  // Interpolation only applies above rate 1.0, so a loaded view renders again only when it is
  // enlarged.
  if (FOwner.IsLoaded() && FOwner.ScalingRate() > 1.0)
    FOwner.Render(FOwner.Angle(), FOwner.IsInverted(), FOwner.ScalingRate());
  FOwner.Invalidate();
}

void TViewOptions::SetAllowEnlargeAtFitting(bool AValue) {
  if (AValue == FAllowEnlargeAtFitting) return;
  FAllowEnlargeAtFitting = AValue;
  FOwner.Fit(FScalingType, FOwner.Angle(), FOwner.IsInverted());
  FOwner.Invalidate();
}

void TViewOptions::SetScalingType(TQdScalingType AValue) {
  // No equality check: setting the same type still refits.
  FScalingType = AValue;
  FOwner.Fit(AValue, FOwner.Angle(), FOwner.IsInverted());
  FOwner.Invalidate();
}

void TViewOptions::SetCustomRate(double AValue) {
  FCustomRate = AValue;
  // A new custom rate refits only while the custom type is in use.
  if (FScalingType == qstToCustom) FOwner.Fit(qstToCustom, FOwner.Angle(), FOwner.IsInverted());
  FOwner.Invalidate();
}

// The loupe thread limits the size it uses to 1 .. the screen's.
void TViewOptions::SetLoupeWidth(int AValue) {
  if (AValue == FLoupeWidth) return;
  FLoupeWidth = AValue;
  // Also passed to the loupe control.
  FOwner.Loupe().SetWidth(AValue);
}

void TViewOptions::SetLoupeHeight(int AValue) {
  if (AValue == FLoupeHeight) return;
  FLoupeHeight = AValue;
  FOwner.Loupe().SetHeight(AValue);
}

void TViewOptions::SetLoupeShowFrame(bool AValue) {
  if (AValue == FLoupeShowFrame) return;
  FLoupeShowFrame = AValue;
  FOwner.Loupe().SetShowFrame(AValue);
}

void TViewOptions::SetLoupeFrameColor(TColor AValue) {
  if (AValue == FLoupeFrameColor) return;
  FLoupeFrameColor = AValue;
  FOwner.Loupe().SetFrameColor(AValue);
}

void TViewOptions::SetLoupeScalingRate(double AValue) {
  // NaN fails the comparison, so NaN and anything below 1 become 1.
  if (!(AValue >= 1.0)) AValue = 1.0;  // NaN too
  FLoupeScalingRate = AValue;
}

}  // namespace QdImageView

// ---------------------------------------------------------------------------
// The view

TQdImageView::TQdImageView(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // The owner must be a windowed control because its messages are hooked below.
  auto* owner = dynamic_cast<TWinControl*>(AOwner);
  if (!owner) throw EInvalidCast(u"The image view's owner must be a windowed control");
  FGdiPlus = std::make_unique<TGdiPlus>();
  SetColor(clAppWorkSpace);
  SetParentColor(false);
  SetTabStop(true);
  // This SetBounds runs before FViewOptions exists, which is why Resize checks it for null.
  SetBounds(Left(), Top(), 400, 200);
  FViewOptions = std::make_unique<QdImageView::TViewOptions>(*this);
  InitImageInfo(FImageInfo);

  // An auto-sized child at empty bounds; it takes its size from each picture shown.
  FImage = CreateComponent<TImage>(this);
  FImage->SetName(u"FImage");
  FImage->SetParent(this);
  FImage->SetBounds(0, 0, 0, 0);
  FImage->SetAutoSize(true);
  WireChild(*FImage);
  FLoupe = CreateComponent<TQdBmpView>(this);
  FLoupe->SetName(u"FLoupe");
  FLoupe->SetParent(this);
  WireChild(*FLoupe);

  FAutoScrollTimer = CreateTimer();
  FAutoScrollTimer->SetInterval(10);
  // Errors in a tick are reported, so none leaves the timer callback.
  FAutoScrollTimer->OnTimer = [this] {
    try {
      AutoScrollTimerTick();
    } catch (...) {
      ReportBackgroundError(std::current_exception());
    }
  };
  // Throws when the grab cursor resource is missing.
  LoadResources();
  FScrollSign = CreateComponent<TQdBmpView>(this);
  FScrollSign->SetName(u"FScrollSign");
  FScrollSign->SetParent(this);
  FScrollSign->SetShowFrame(false);
  WireChild(*FScrollSign);

  for (TControlScrollBar* bar : {&HorzScrollBar(), &VertScrollBar()}) {
    bar->SetIncrement(kQdImageScrollStep);
    bar->SetTracking(true);
  }
  FOwnerHook = std::make_unique<TWindowHook>(*owner, [this](TMessage& Message) { OwnerMessage(Message); });
  // Set before the watching thread starts, so it compares against the current size.
  FSizeWidth = Width();
  FSizeHeight = Height();
  // Made last, once everything its calls read exists.
  FWatchingThread = std::make_unique<TWatchingThread>(*this);
}

// Runs the once-part again. Each step finds its object already reset or null, so a second call
// does nothing harmful.
TQdImageView::~TQdImageView() { BeforeDestructionOnce(); }

void TQdImageView::BeforeDestruction() {
  BeforeDestructionOnce();
  // The children go now, while the window still gets messages: nothing may reach them.
  FImage = nullptr;
  FLoupe = nullptr;
  FScrollSign = nullptr;
  TScrollingWinControl::BeforeDestruction();
}

void TQdImageView::BeforeDestructionOnce() {
  FWatchingThread.reset();  // before anything their calls use
  FLoupeClosing = true;
  if (FLoupeThread) {
    FLoupeThread->Terminate();
    FLoupeThread->WaitFor();  // serves its pending synchronous calls
    FLoupeThread.reset();
  }
  FIsAutoScrolling = false;
  // The timer may already be gone when this runs from the destructor.
  if (FAutoScrollTimer) FAutoScrollTimer->SetEnabled(false);
  FOwnerHook.reset();
}

void TQdImageView::LoadResources() {
  HCURSOR grab = LoadCursorResource(L"GRAB");
  if (!grab) throw EResNotFound(u"Grab cursor is not found.");
  // Registered under crQdGrab for ImageMouseMove to show while grabbing.
  Screen().SetCursors(crQdGrab, grab);
  // The three sign images for auto-scroll: horizontal, both directions, and vertical.
  FHScrollPng = std::shared_ptr<TGraphic>(LoadPngResource(L"HSCROLL"));
  FHVScrollPng = std::shared_ptr<TGraphic>(LoadPngResource(L"HVSCROLL"));
  FVScrollPng = std::shared_ptr<TGraphic>(LoadPngResource(L"VSCROLL"));
}

// The image, the loupe and the scroll sign all route their mouse events to the same handlers, so a
// press on any of them acts alike.
void TQdImageView::WireChild(TControl& AChild) {
  AChild.OnClick = [this](TComponent* Sender) { ImageClick(Sender); };
  AChild.OnDblClick = [this](TComponent* Sender) { ImageDblClick(Sender); };
  AChild.OnMouseEnter = [this](TComponent* Sender) { ImageMouseEnter(Sender); };
  AChild.OnMouseLeave = [this](TComponent* Sender) { ImageMouseLeave(Sender); };
  AChild.OnMouseDown = [this](TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ImageMouseDown(Sender, Button, Shift, X, Y);
  };
  AChild.OnMouseMove = [this](TComponent* Sender, TShiftState Shift, int X, int Y) {
    ImageMouseMove(Sender, Shift, X, Y);
  };
  AChild.OnMouseUp = [this](TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ImageMouseUp(Sender, Button, Shift, X, Y);
  };
}

void TQdImageView::SetBorderStyle(TBorderStyle AValue) {
  if (AValue == FBorderStyle) return;
  FBorderStyle = AValue;
  // The border style is applied in CreateParams, so an existing window is recreated.
  if (HandleAllocated()) RecreateWnd();
}

void TQdImageView::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TQdImageView::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  // Kept for LoupeScreenToView, which converts with this handle instead of calling Handle().
  FWindow = Handle();
  DisableInputMethod(Handle());
}

void TQdImageView::SetParent(TWinControl* AParent) {
  TScrollingWinControl::SetParent(AParent);
  FHasParent = AParent != nullptr;
}

// ---------------------------------------------------------------------------
// The loupe

void TQdImageView::StartLoupe() {
  // Without a loaded image no loupe starts.
  if (!IsLoaded()) return;
  FLoupeClosing = true;
  FLoupeThread.reset();  // a previous one: told to end and waited for
  // FLoupeActive is set before UpdateAnimation so the shown animation stops. FLoupeClosing is
  // cleared only after the old thread is gone.
  FLoupeActive = true;  // the thread confirms it; animations stop now
  UpdateAnimation();
  FLoupeClosing = false;
  // The image place is recorded before the new thread can read it.
  NoteImagePlace();
  FLoupeThread = std::make_unique<TLoupeThread>(static_cast<TLoupeHost&>(*this), Color());
  if (CanFocus()) SetFocus();
}

void TQdImageView::StopLoupe() {
  // The loupe control is hidden before the thread is joined.
  FLoupe->HideAndReset();
  FLoupeClosing = true;
  if (FLoupeThread) {
    FLoupeThread->Terminate();
    FLoupeThread->WaitFor();
    FLoupeThread.reset();
  }
  // Animations resume only once the thread has ended.
  FLoupeActive = false;
  UpdateAnimation();
}

void TQdImageView::UpdateAnimation() {
  // Each animation runs only while its own switch is on and no loupe is active.
  if (auto* gif = dynamic_cast<TGIFImage*>(ShownAnimation())) gif->SetAnimate(FGifAnimate && !FLoupeActive);
  if (auto* ani = dynamic_cast<TQdAni*>(ShownAnimation())) ani->SetAnimate(FAniAnimate && !FLoupeActive);
}

TLoupeHost::TState TQdImageView::LoupeState() const {
  // A snapshot of the view state for the loupe thread.
  TState state;
  state.Angle = FAngle;
  state.Inverted = FIsInverted;
  state.ScalingRate = FScalingRate;
  state.LoupeScalingRate = FViewOptions->LoupeScalingRate();
  state.LoupeWidth = FViewOptions->LoupeWidth();
  state.LoupeHeight = FViewOptions->LoupeHeight();
  return state;
}

TPoint TQdImageView::LoupeScreenToView(TPoint AScreen) const {
  POINT p{AScreen.X, AScreen.Y};
  if (HWND window = FWindow) ::ScreenToClient(window, &p);
  return TPoint{p.x, p.y};
}

TPoint TQdImageView::LoupeScreenToImage(TPoint AScreen) const {
  const TPoint view = LoupeScreenToView(AScreen);
  // With the view point (150, 80) and the image at (100, 50), the image point is (50, 30).
  return TPoint{view.X - FImageLeft, view.Y - FImageTop};
}

const TBitmap& TQdImageView::LoupeFlatBitmap() {
  // Read only: the loupe turns and inverts a copy of it. Cleared before the loupe's
  // first call, the view has nothing to magnify.
  if (!IsLoaded() || !FPicture) {
    // Made once and kept; later calls return the same empty bitmap.
    if (!FNoPicture) FNoPicture = std::make_unique<TBitmap>(0, 0, pf24bit);
    return *FNoPicture;
  }
  return FlatSource();
}

void TQdImageView::NoteImagePlace() {
  // Refreshed after every move of the child (centring, scrolling, WndProc) because
  // LoupeScreenToImage reads these two fields.
  if (!FImage) return;
  FImageLeft = FImage->Left();
  FImageTop = FImage->Top();
}

// ---------------------------------------------------------------------------
// Animation switches

TGraphic* TQdImageView::ShownAnimation() const {
  // The child's graphic is checked rather than FPicture, because the child holds its own copy. It
  // is an animation only when the original is shown; renderings are bitmaps.
  TGraphic* shown = FImage->Picture().Graphic();
  if (dynamic_cast<TGIFImage*>(shown) || dynamic_cast<TQdAni*>(shown)) return shown;
  return nullptr;
}

void TQdImageView::SetAniAnimate(bool AValue) {
  // No equality check, so the shown animation is updated on every call.
  FAniAnimate = AValue;
  UpdateAnimation();
}

void TQdImageView::SetGifAnimate(bool AValue) {
  FGifAnimate = AValue;
  UpdateAnimation();
}

void TQdImageView::SetAniSpeed(int AValue) {
  if (AValue == FAniSpeed) return;
  FAniSpeed = AValue;
  // Only the shown copy changes now; later copies take FAniSpeed in ShowOriginal.
  if (auto* ani = dynamic_cast<TQdAni*>(ShownAnimation())) ani->SetSpeed(AValue);
}

void TQdImageView::SetGifSpeed(int AValue) {
  // For example, 0 becomes 1 and 5000 becomes 1000.
  AValue = std::clamp(AValue, 1, 1000);
  if (AValue == FGifSpeed) return;
  FGifSpeed = AValue;
  if (auto* gif = dynamic_cast<TGIFImage*>(ShownAnimation())) gif->SetAnimationSpeed(AValue);
}

// ---------------------------------------------------------------------------
// Loading

void TQdImageView::BeginUpdate() { FRedrawLock.Begin(*this); }

void TQdImageView::EndUpdate() { FRedrawLock.End(*this); }

void TQdImageView::Clear() {
  TUpdateScope<TQdImageView> update(*this);
  EndAutoScroll();
  FFileSize = 0;
  FImageFormat = -1;
  InitImageInfo(FImageInfo);
  // Switches, speeds and the view state return to their defaults on each clear, so every load
  // starts the same way.
  FAniAnimate = true;
  FAniSpeed = 100;
  FGifAnimate = true;
  FGifSpeed = 100;
  FScalingRate = 1.0;
  FAngle = 0;
  FIsInverted = false;
  // The child's copy of an animation goes first: its painter stops with it.
  FImage->Picture().Share(nullptr);
  // A reduction may be kept as the spare instead of being dropped.
  RetireRendering();
  FPicture.reset();
  FFlatBitmap.reset();
  // Back to an auto-sized, unstretched child at the origin, as in the constructor.
  FImage->SetStretch(false);
  FImage->SetBounds(0, 0, 0, 0);
  FImage->SetAutoSize(true);
  UpdateScrollRanges();
}

void TQdImageView::LoadFromStream(TStream& AStream) {
  Clear();
  // The loupe never reads a half-loaded image: stopped now, started again at the end.
  const bool loupe = FLoupeActive;
  if (loupe) StopLoupe();
  // Its destructor runs on every exit from the load, returning or throwing. A restart error is
  // reported rather than thrown, so it cannot replace the load's own error.
  struct TRestart {
    TQdImageView& View;
    bool Loupe;
    ~TRestart() {
      if (!Loupe) return;
      try {
        View.StartLoupe();
      } catch (...) {
        ReportBackgroundError(std::current_exception());
      }
    }
  } restart{*this, loupe};
  // Declared after the restart guard, so the redraw lock ends before the loupe starts again.
  TUpdateScope<TQdImageView> update(*this);
  FFileSize = AStream.Size();
  // An empty stream or an unknown format leaves a cleared view without an error; a broken file
  // raises one.
  if (FFileSize <= 0) {
    Clear();
    return;
  }
  AStream.SetPosition(0);
  FImageFormat = DetectImageFormat(AStream);
  if (FImageFormat == ifUnknown) {
    Clear();
    return;
  }
  if (IsBrokenImage(AStream, static_cast<ImageFormatCode>(FImageFormat))) {
    Clear();
    throw EInvalidGraphic(kSInvalidImage);
  }
  try {
    AStream.SetPosition(0);
    ReadImageInfo(AStream, FImageFormat, FImageInfo);
    // Checked before decoding, so no memory is spent on an image that is too large or empty.
    CheckImageSize(FImageInfo.Width, FImageInfo.Height);
    LoadPicture(AStream);
    // A GIF's damaged screen size is cut to its frames by the decoder: fitted as shown.
    if (FImageFormat == ifGif) {
      FImageInfo.Width = FPicture->Width();
      FImageInfo.Height = FPicture->Height();
    }
    ShowOriginal();
    // The shown child is checked too, as its size can differ from the header's.
    CheckImageSize(FImage->Width(), FImage->Height());
  } catch (...) {
    // Any failure leaves the view cleared, never half loaded.
    Clear();
    throw;
  }
  UpdateScrollRanges();
  CenterImage();
}

void TQdImageView::LoadPicture(TStream& AStream) {
  // The registry makes an empty graphic of the detected format.
  std::unique_ptr<TGraphic> picture = PictureRegistry().CreateByFormat(static_cast<ImageFormatCode>(FImageFormat));
  AStream.SetPosition(0);
  // The view shows and copies pixels, never saves the file: no kept copy of its bytes.
  if (auto* raster = dynamic_cast<TRasterImage*>(picture.get()))
    raster->LoadForShowing(AStream);
  else
    picture->LoadFromStream(AStream);
  FPicture = std::move(picture);
  Flatten();
}

void TQdImageView::Flatten() {
  FFlatBitmap.reset();
  // An opaque picture that holds plain pixels is its own flattened bitmap.
  if (OpaquePixelsOf(*FPicture)) return;
  auto flat = std::make_shared<TBitmap>();
  // Flattened over the view's colour, which is why ColorChanged flattens again.
  FlattenGraphic(*FPicture, *flat, Color());
  FFlatBitmap = std::move(flat);
}

// The flattened bitmap, else a raster picture's bitmap, else the picture as a TBitmap. If it is
// none of these, the reference cast throws std::bad_cast.
const TBitmap& TQdImageView::FlatSource() const {
  if (FFlatBitmap) return *FFlatBitmap;
  if (auto* raster = dynamic_cast<const TRasterImage*>(FPicture.get())) return raster->Bitmap();
  return dynamic_cast<const TBitmap&>(*FPicture);
}

std::shared_ptr<TBitmap> TQdImageView::SharedFlatSource() const {
  if (FFlatBitmap) return FFlatBitmap;
  // Keeps the picture alive as long as the child shows its bitmap; nothing changes the
  // bitmap once decoded.
  return std::shared_ptr<TBitmap>(FPicture, const_cast<TBitmap*>(&FlatSource()));
}

const TBitmap* TQdImageView::FlatBitmap() const { return IsLoaded() && FPicture ? &FlatSource() : nullptr; }

// ---------------------------------------------------------------------------
// Fitting and rendering

double TQdImageView::ComputeRate(TQdScalingType AScalingType, int AAngle) const {
  // Collects the image size, the view size, the frame margin, the system scroll bar sizes and the
  // custom rate for ComputeFitRate.
  TFitInput input;
  input.ImageWidth = FImageInfo.Width;
  input.ImageHeight = FImageInfo.Height;
  input.Angle = AAngle;
  input.ViewWidth = Width();
  input.ViewHeight = Height();
  input.Margin = FrameMargin(FViewOptions->ShowFrame());
  input.VScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  input.HScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  input.CustomRate = FViewOptions->CustomRate();
  return ComputeFitRate(AScalingType, input);
}

void TQdImageView::Fit(TQdScalingType AScalingType, int AAngle, bool AInverted) {
  if (!IsLoaded()) return;
  double rate = ComputeRate(AScalingType, AAngle);
  // When enlarging at fitting is off, the rate is capped at 1.0.
  if (!FViewOptions->AllowEnlargeAtFitting() && rate > 1.0) rate = 1.0;
  // A view smaller than its margins, or a custom rate of 0 or less: nothing to show at.
  if (!IsUsableRate(rate)) return;
  Render(AAngle, AInverted, rate);
}

void TQdImageView::Render(int AAngle, bool AInverted, double ARate) {
  if (!IsLoaded()) return;
  if (!IsUsableRate(ARate)) throw EInvalidOperation(u"The scaling rate must be above 0");
  // Any other angle is shown unturned: 45 becomes 0.
  if (AAngle != 90 && AAngle != 180 && AAngle != 270) AAngle = 0;
  TUpdateScope<TQdImageView> update(*this);
  try {
    // The state fields are updated only after this succeeds, so on failure they still hold the
    // state ShowPreviousState draws again.
    ShowState(AAngle, AInverted, ARate);
  } catch (...) {
    // A reduction takes the one shown off before it is made, to need no more memory
    // than one of them: the previous state is shown again.
    if (!FImage->Picture().Graphic()) ShowPreviousState();
    throw;
  }
  FScalingRate = ARate;
  FAngle = AAngle;
  FIsInverted = AInverted;
  UpdateScrollRanges();
  CenterImage();
  DoViewChanged();
}

void TQdImageView::ShowPreviousState() noexcept {
  try {
    ShowState(FAngle, FIsInverted, FScalingRate);
  } catch (...) {
    // It was made before, with no more memory than is free now; should it fail all the
    // same, the view stays empty and the first error is the one reported.
  }
}

void TQdImageView::ShrinkRendering(const TBitmap& ASource, TBitmap& ADest, int AAngle, bool AInvert, double ARate) {
  ShrinkTurnedBitmap(ASource, ADest, AAngle, AInvert, ARate);
}

void TQdImageView::ShowState(int AAngle, bool AInverted, double ARate) {
  // Rate 1, no turn and no inversion show the picture itself, animations included.
  if (ARate == 1.0 && AAngle == 0 && !AInverted) {
    ShowOriginal();
  } else {
    const TBitmap& source = FlatSource();
    int turnedWidth = 0, turnedHeight = 0;
    // The source's size after the turn, which the shrink size and the enlarged size are computed
    // from.
    TurnedSize(source.Width(), source.Height(), AAngle, turnedWidth, turnedHeight);
    const bool plain = AAngle == 0 && !AInverted;
    std::shared_ptr<TGraphic> shown;
    std::shared_ptr<TBitmap> reduction;
    bool stretch = false;
    int width = 0, height = 0;
    if (ARate < 1.0) {
      // At most one reduction's pixels are alive beside the source's: the one on screen
      // leaves it and drops its pixels before the new one is made (it is the next
      // spare), and a spare of another size, which a resize would copy, drops its own.
      if (FRendering) {
        FImage->Picture().Share(nullptr);
        FRendering->SetSize(0, 0);
      }
      if (FSpareRendering && (FSpareRendering->Width() != ShrunkSide(turnedWidth, ARate) ||
                              FSpareRendering->Height() != ShrunkSide(turnedHeight, ARate)))
        FSpareRendering->SetSize(0, 0);
      // The spare is reused when it is still there at the right size, else a new bitmap is made.
      reduction = FSpareRendering ? std::move(FSpareRendering) : std::make_shared<TBitmap>();
      ShrinkRendering(source, *reduction, AAngle, AInverted, ARate);
      shown = reduction;
    } else {
      // Rounded to whole pixels: 300 px at 1.5 gives 450.
      const double enlargedWidth = std::nearbyint(turnedWidth * ARate);
      const double enlargedHeight = std::nearbyint(turnedHeight * ARate);
      const bool interpolate = ARate > 1.0 && FViewOptions->InterpolateAtEnlarge();
      // Every enlargement is capped at INT_MAX/2 a side. An interpolated one is also held to the
      // bitmap pixel bound, as it makes real pixels.
      if (enlargedWidth > INT_MAX / 2 || enlargedHeight > INT_MAX / 2 ||
          (interpolate && enlargedWidth * enlargedHeight > double(TBitmap::kMaxPixels)))
        throw EOutOfResources(kSImageTooLarge);
      std::shared_ptr<TBitmap> turned;
      if (plain && !interpolate) {
        // Shown stretched by the screen: the flattened pixels themselves.
        shown = SharedFlatSource();
      } else {
        // Made whenever the picture is turned, inverted or interpolated. Interpolation therefore
        // always has a turned bitmap to enlarge.
        turned = std::make_shared<TBitmap>();
        TurnInvertBitmap(source, *turned, AAngle, AInverted);
        shown = turned;
      }
      if (interpolate) {
        auto enlarged = std::make_shared<TBitmap>();
        EnlargeGdiPlus(*turned, *enlarged, ARate);
        shown = std::move(enlarged);
      } else if (ARate > 1.0) {
        stretch = true;
        width = static_cast<int>(enlargedWidth);
        height = static_cast<int>(enlargedHeight);
      }
    }
    ShowRendering(std::move(shown), stretch, width, height);
    // Only reductions are kept as FRendering, so RetireRendering never keeps a turn or an
    // enlargement as the spare.
    FRendering = std::move(reduction);
  }
}

void TQdImageView::ShowOriginal() {
  FImage->SetStretch(false);
  FImage->SetAutoSize(true);
  RetireRendering();
  if (auto* gif = dynamic_cast<TGIFImage*>(FPicture.get())) {
    // Each show gets a fresh copy with the current speed and switch. GIF copies share the view's
    // animation clock.
    auto copy = std::make_shared<TGIFImage>(FAnimationClock);
    copy->Assign(*gif);
    copy->SetAnimationSpeed(FGifSpeed);
    copy->SetAnimate(FGifAnimate && !FLoupeActive);
    FImage->Picture().Share(std::move(copy));
  } else if (auto* ani = dynamic_cast<TQdAni*>(FPicture.get())) {
    auto copy = std::make_shared<TQdAni>();
    copy->Assign(*ani);
    copy->SetSpeed(FAniSpeed);
    copy->SetAnimate(FAniAnimate && !FLoupeActive);
    FImage->Picture().Share(std::move(copy));
  } else {
    // A still picture shares its flattened pixels without copying them.
    FImage->Picture().Share(SharedFlatSource());
  }
}

void TQdImageView::ShowRendering(std::shared_ptr<TGraphic> AGraphic, bool AStretch, int AWidth, int AHeight) {
  // The old reduction is retired before the child takes the new graphic.
  RetireRendering();
  if (!AStretch) {
    FImage->SetStretch(false);
    FImage->SetAutoSize(true);
    FImage->Picture().Share(std::move(AGraphic));
    return;
  }
  FImage->SetAutoSize(false);
  FImage->SetStretch(true);
  FImage->Picture().Share(std::move(AGraphic));
  // The stretched child keeps its place and takes the enlarged size; CenterImage positions it
  // afterwards.
  FImage->SetBounds(FImage->Left(), FImage->Top(), AWidth, AHeight);
}

void TQdImageView::RetireRendering() {
  if (!FRendering) return;
  // A spare is kept only up to the screen's pixel count: on a 1920x1080 screen, up to 2,073,600
  // pixels.
  if (int64_t(FRendering->Width()) * FRendering->Height() <= int64_t(Screen().Width()) * Screen().Height())
    FSpareRendering = std::move(FRendering);
  // After the move this does nothing; otherwise it drops a reduction too large to keep.
  FRendering.reset();
}

void TQdImageView::UpdateScrollRanges() {
  // Without a window there are no bars to set. The ranges follow the child's size, and both bars
  // start at 0.
  if (!HandleAllocated()) return;
  HorzScrollBar().SetPosition(0);
  VertScrollBar().SetPosition(0);
  HorzScrollBar().SetRange(FImage->Width());
  VertScrollBar().SetRange(FImage->Height());
  HorzScrollBar().SetPosition(0);
  VertScrollBar().SetPosition(0);
}

void TQdImageView::CenterImage() {
  const int margin = FrameMargin(FViewOptions->ShowFrame());
  const TRect client = ClientRect();
  const int left =
      CenteredPosition(client.Width(), FImage->Width(), margin, HorzScrollBar().Position(), FImage->Left());
  const int top =
      CenteredPosition(client.Height(), FImage->Height(), margin, VertScrollBar().Position(), FImage->Top());
  FImage->SetBounds(left, top, FImage->Width(), FImage->Height());
  // Centring moves the child, so the place the loupe reads is recorded again.
  NoteImagePlace();
}

void TQdImageView::CopyToClipboard() {
  if (!IsLoaded() || !FPicture) return;
  // These formats go to the clipboard as the flattened bitmap; every other format goes as the
  // picture itself.
  switch (FImageFormat) {
    case ifPng:
    case ifTiff:
    case ifEmf:
    case ifWmf:
      Clipboard().Assign(FlatSource());
      break;
    default:
      Clipboard().Assign(*FPicture);
  }
}

void TQdImageView::DoViewChanged() {
  if (OnViewChanged) OnViewChanged(this);
}

// ---------------------------------------------------------------------------
// Painting, size and colour

void TQdImageView::PaintWindow(HDC dc) {
  TCanvas canvas(dc);
  TCanvasLock lock(canvas);
  Paint(canvas);
}

void TQdImageView::Paint(TCanvas& ACanvas) {
  if (!FImage || !IsLoaded() || !FViewOptions->ShowFrame()) return;
  // The frame lies one pixel outside the image on each side.
  TRect frame{FImage->Left() - 1, FImage->Top() - 1, FImage->Left() + FImage->Width() + 1,
              FImage->Top() + FImage->Height() + 1};
  Frame3D(ACanvas, frame, FViewOptions->FrameTopColor(), FViewOptions->FrameBottomColor(), 1);
}

void TQdImageView::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Kept for the watching thread, which reads these fields instead of calling Width and Height.
  FSizeWidth = Width();
  FSizeHeight = Height();
}

void TQdImageView::Resize() {
  FSizeWidth = Width();
  FSizeHeight = Height();
  TScrollingWinControl::Resize();
  // FImage is null once BeforeDestruction has run, and FViewOptions is null during the
  // constructor's SetBounds.
  if (FImage) CenterImage();
  if (FViewOptions && FViewOptions->ShowFrame()) Invalidate();
}

void TQdImageView::ColorChanged() {
  TScrollingWinControl::ColorChanged();
  if (!FImage || !IsLoaded() || !FPicture) return;
  // The flattened bitmap depends on the colour, so it is rebuilt and the current state rendered
  // again.
  Flatten();
  Render(FAngle, FIsInverted, FScalingRate);
}

void TQdImageView::SetResizing(bool AValue, bool AFire) {
  if (FIsResizing == AValue) return;
  FIsResizing = AValue;
  // With AFire false only the state changes, and no event fires.
  if (!AFire) return;
  if (AValue)
    DoEnterResize();
  else
    DoExitResize();
}

void TQdImageView::DoEnterResize() {
  if (OnEnterResize) OnEnterResize(this);
}

void TQdImageView::DoExitResize() {
  if (OnExitResize) OnExitResize(this);
}

bool TQdImageView::IsScrollBarVisible(bool AVertical) const {
  return (AVertical ? VertScrollBar() : HorzScrollBar()).IsScrollBarVisible();
}

// ---------------------------------------------------------------------------
// Keys and wheel

void TQdImageView::WndProc(TMessage& Message) {
  TScrollingWinControl::WndProc(Message);
  // Arrow keys are kept for scrolling instead of moving the dialog focus.
  if (Message.Msg == WM_GETDLGCODE) Message.Result |= DLGC_WANTARROWS;
  NoteImagePlace();  // scrolling by the bars moves the image child
}

bool TQdImageView::WantSpecialKey(WORD Key) {
  return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN ||
         TScrollingWinControl::WantSpecialKey(Key);
}

void TQdImageView::ScrollByStep(TControlScrollBar& ABar, int ADelta) {
  if (ADelta != 0) ABar.SetPosition(ABar.Position() + ADelta);
  NoteImagePlace();
}

void TQdImageView::KeyDown(WORD& Key, TShiftState Shift) {
  // Shift or Alt skips the view's own keys. Plain arrows scroll one step, and Ctrl+Home/End jump
  // to the start or end. The base handler runs in every case.
  if (!(Shift & (ssShift | ssAlt))) {
    TUpdateScope<TQdImageView> update(*this);
    const bool ctrl = Shift & ssCtrl;
    switch (Key) {
      case VK_LEFT:
        if (!ctrl) ScrollByStep(HorzScrollBar(), -kQdImageScrollStep);
        break;
      case VK_RIGHT:
        if (!ctrl) ScrollByStep(HorzScrollBar(), kQdImageScrollStep);
        break;
      case VK_UP:
        if (!ctrl) ScrollByStep(VertScrollBar(), -kQdImageScrollStep);
        break;
      case VK_DOWN:
        if (!ctrl) ScrollByStep(VertScrollBar(), kQdImageScrollStep);
        break;
      case VK_HOME:
        if (ctrl) {
          VertScrollBar().SetPosition(0);
          HorzScrollBar().SetPosition(0);
        }
        break;
      case VK_END:
        if (ctrl) {
          VertScrollBar().SetPosition(VertScrollBar().Range());
          HorzScrollBar().SetPosition(HorzScrollBar().Range());
        }
        break;
      default:
        break;
    }
  }
  TScrollingWinControl::KeyDown(Key, Shift);
}

bool TQdImageView::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  POINT cursor{};
  GetCursorPos(&cursor);
  // The base handler gets the current cursor position, not MousePos.
  TScrollingWinControl::DoMouseWheel(Shift, WheelDelta, TPoint{cursor.x, cursor.y});
  if (FIsAutoScrolling) EndAutoScroll();
  return true;  // the wheel never reaches the parent
}

bool TQdImageView::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!(Shift & ssAlt)) {
    TUpdateScope<TQdImageView> update(*this);
    // Shift scrolls sideways, a plain wheel scrolls vertically, and Ctrl scrolls neither.
    if (Shift & ssShift)
      ScrollByStep(HorzScrollBar(), -kQdImageScrollStep);
    else if (!(Shift & ssCtrl))
      ScrollByStep(VertScrollBar(), -kQdImageScrollStep);
  }
  return TScrollingWinControl::DoMouseWheelUp(Shift, MousePos);
}

bool TQdImageView::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (!(Shift & ssAlt)) {
    TUpdateScope<TQdImageView> update(*this);
    if (Shift & ssShift)
      ScrollByStep(HorzScrollBar(), kQdImageScrollStep);
    else if (!(Shift & ssCtrl))
      ScrollByStep(VertScrollBar(), kQdImageScrollStep);
  }
  return TScrollingWinControl::DoMouseWheelDown(Shift, MousePos);
}

// ---------------------------------------------------------------------------
// Mouse: focus, grab and auto-scroll

bool TQdImageView::FocusOnPress() {
  // A disabled view ignores the press; an enabled one takes focus when it can.
  if (!Enabled()) return false;
  if (!Focused() && CanFocus()) SetFocus();
  return true;
}

void TQdImageView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!FocusOnPress()) return;
  if (FIsAutoScrolling) EndAutoScroll();
  TScrollingWinControl::MouseDown(Button, Shift, X, Y);
}

void TQdImageView::MouseMove(TShiftState Shift, int X, int Y) {
  if (!Enabled()) return;
  TScrollingWinControl::MouseMove(Shift, X, Y);
}

void TQdImageView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!Enabled()) return;
  TScrollingWinControl::MouseUp(Button, Shift, X, Y);
}

void TQdImageView::ImageClick(TComponent* Sender) {
  if (Enabled() && OnImageClick) OnImageClick(Sender);
}

void TQdImageView::ImageDblClick(TComponent* Sender) {
  if (Enabled() && OnImageDblClick) OnImageDblClick(Sender);
}

void TQdImageView::ImageMouseEnter(TComponent* Sender) {
  if (Enabled() && OnImageMouseEnter) OnImageMouseEnter(Sender);
}

void TQdImageView::ImageMouseLeave(TComponent* Sender) {
  if (Enabled() && OnImageMouseLeave) OnImageMouseLeave(Sender);
}

void TQdImageView::ImageMouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!FocusOnPress()) return;
  // Grabbing and auto-scroll start only when a bar is visible.
  const bool scrollable = IsScrollBarVisible(true) || IsScrollBarVisible(false);
  if (Button == mbLeft && !(Shift & ssDouble) && scrollable) {
    FIsGrabbing = true;
    FGrabStartPos = TPoint{X, Y};
  }
  // A press during auto-scroll only ends it, so the middle press that ends it does not start it
  // again.
  if (FIsAutoScrolling)
    EndAutoScroll();
  else if (Button == mbMiddle && !(Shift & ssDouble) && scrollable)
    StartAutoScroll();
  if (OnImageMouseDown) OnImageMouseDown(Sender, Button, Shift, X, Y);
}

void TQdImageView::ImageMouseMove(TComponent* Sender, TShiftState Shift, int X, int Y) {
  if (!Enabled()) return;
  if (FIsGrabbing) {
    Screen().SetCursor(crQdGrab);
    // Scrolls by the distance from the press point: the mouse 10 px to the left of it moves the
    // horizontal bar 10 forward.
    ScrollByStep(HorzScrollBar(), FGrabStartPos.X - X);
    ScrollByStep(VertScrollBar(), FGrabStartPos.Y - Y);
  }
  if (OnImageMouseMove) OnImageMouseMove(Sender, Shift, X, Y);
}

void TQdImageView::ImageMouseUp(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!Enabled()) return;
  if (FIsGrabbing) {
    Screen().SetCursor(crDefault);
    FIsGrabbing = false;
  }
  if (OnImageMouseUp) OnImageMouseUp(Sender, Button, Shift, X, Y);
}

void TQdImageView::StartAutoScroll() {
  const bool vertical = IsScrollBarVisible(true), horizontal = IsScrollBarVisible(false);
  FIsAutoScrolling = true;
  // The sign shows the directions that can scroll, judged by the visible bars.
  FScrollSign->Assign(*(vertical && horizontal ? FHVScrollPng : horizontal ? FHScrollPng : FVScrollPng));
  POINT cursor{};
  GetCursorPos(&cursor);
  FAutoScrollOrigin = TPoint{cursor.x, cursor.y};
  const TPoint origin = ScreenToClient(FAutoScrollOrigin);
  // The sign is centred on the point where the cursor was.
  FScrollSign->ShowAt(origin.X - FScrollSign->Width() / 2, origin.Y - FScrollSign->Height() / 2);
  FAutoScrollTimer->SetEnabled(true);
  SetMouseCapture(true);  // the next press anywhere comes to the view
}

void TQdImageView::PlaceSign() {
  const TPoint origin = ScreenToClient(FAutoScrollOrigin);
  FScrollSign->MoveTo(origin.X - FScrollSign->Width() / 2, origin.Y - FScrollSign->Height() / 2);
}

void TQdImageView::AutoScrollTimerTick() {
  if (!FIsAutoScrolling) return;
  try {
    TUpdateScope<TQdImageView> update(*this);
    POINT cursor{};
    GetCursorPos(&cursor);
    const TRect client = ClientRect();
    // Each 10 ms tick steps by the cursor's distance from the origin, weighed against the client
    // size in AutoScrollStep.
    ScrollByStep(HorzScrollBar(), AutoScrollStep(cursor.x - FAutoScrollOrigin.X, client.Width()));
    ScrollByStep(VertScrollBar(), AutoScrollStep(cursor.y - FAutoScrollOrigin.Y, client.Height()));
    // The origin is a screen point, so the sign is placed again from its client position after
    // each scroll.
    PlaceSign();
  } catch (...) {
    // Auto-scroll ends before the error goes on to the timer callback, which reports it.
    EndAutoScroll();
    throw;
  }
}

void TQdImageView::EndAutoScroll() {
  const bool was = FIsAutoScrolling;
  FIsAutoScrolling = false;
  if (FAutoScrollTimer) FAutoScrollTimer->SetEnabled(false);
  if (FScrollSign) FScrollSign->HideAndReset();
  // Capture is released only when auto-scroll was running, so a capture taken when nothing was
  // auto-scrolling stays.
  if (was && MouseCapture()) SetMouseCapture(false);
}

void TQdImageView::OwnerMessage(TMessage& Message) {
  if (!FIsAutoScrolling) return;
  // Deactivation, minimised or not (the high word carries the minimised state), and
  // minimising end auto-scroll.
  if ((Message.Msg == WM_ACTIVATE && LOWORD(Message.WParam) == WA_INACTIVE) ||
      (Message.Msg == WM_SIZE && Message.WParam == SIZE_MINIMIZED))
    EndAutoScroll();
}
