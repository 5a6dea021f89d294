/*
 * Holds an animated cursor as its loaded bytes plus its frames turned into icons, and plays them
 * with a timer owned by the constructing thread. LoadFromStream copies the bytes and ReadAni
 * parses them, converting each frame to an icon; frame 0 is then shown and the timer runs if
 * animation is on. Each tick stops the timer, moves to the next frame in stored order, wrapping at
 * the end, and restarts it with that frame's interval scaled by Speed. Clear resets the state and
 * stops the timer but keeps it; Assign copies the whole state of another TQdAni.
 */
#include "QdUnits/image/QdAni.h"

#include <algorithm>

#include "QdUnits/image/QdAniParser.h"
#include "QdUnits/image/QdBitmapOps.h"
#include "QdUnits/image/QdCurIcoParser.h"
#include "platform/pictures/PictureRegistry.h"

namespace {

constexpr unsigned kFirstInterval = 100;  // ms the first frame of a new picture shows

}  // namespace

TQdAni::TQdAni() : FOwnerThread(std::this_thread::get_id()) {}

TQdAni::~TQdAni() = default;

// Off the owning thread it returns nullptr, so the timer is neither made nor touched there. The
// first interval only lasts until the first tick sets the frame's own.
ITimer* TQdAni::Timer(bool AMake) {
  if (std::this_thread::get_id() != FOwnerThread) return nullptr;
  if (!FTimer && AMake) {
    FTimer = CreateTimer();
    FTimer->SetInterval(kFirstInterval);
    // The callback captures this, which the picture's ownership of the timer keeps valid.
    FTimer->OnTimer = [this] { TimerTick(); };
  }
  return FTimer.get();
}

void TQdAni::UpdateTimer() {
  const bool run = FAnimate && !Empty();
  // Asks for a new timer only when it must run, so a still or empty picture never creates one.
  if (ITimer* timer = Timer(run)) timer->SetEnabled(run);
}

void TQdAni::Clear() {
  FStream.Clear();
  // Stopping never needs a new timer, hence false.
  if (ITimer* timer = Timer(false)) timer->SetEnabled(false);
  FFrameCount = 0;
  FDisplayRate = 0;
  FRates.clear();
  FSequence.clear();
  FIcon.Clear();
  FIcons.Clear();
  // Speed returns to 100 percent, but FAnimate is left as it was.
  FSpeed = 100;
  // -1 means no frame shown, so the SetFrameIndex(0) after a load differs and announces the
  // change.
  FFrameIndex = -1;
}

void TQdAni::LoadFromStream(TStream& AStream) {
  Clear();
  // Only the bytes from the current position on; a negative remainder counts as 0.
  FStream.CopyFrom(AStream, std::max<int64_t>(AStream.Size() - AStream.Position(), 0));
  // No bytes: the picture stays cleared and ReadAni is not reached.
  if (FStream.Size() == 0) {
    Clear();
    return;
  }
  ReadAni();
  if (!Empty()) SetFrameIndex(0);
  UpdateTimer();
}

void TQdAni::ReadAni() {
  TAniFile file;
  // The span views FStream's memory, so the frame spans in file point into it and are only used
  // inside this call.
  if (!::ReadAni(std::span<const uint8_t>(FStream.Memory(), static_cast<size_t>(FStream.Size())), file))
    throw EReadError(kSAniReadError);
  FRates = std::move(file.Rates);
  FSequence = std::move(file.Sequence);
  for (std::span<const uint8_t> frame : file.Frames) {
    // A copy with the directory type set to 1, so cursor frames load as icons.
    std::vector<uint8_t> icon = AniFrameAsIcon(frame);
    TMemoryStream source;
    source.LoadFromBytes(icon.data(), icon.size());
    auto item = std::make_unique<TQdIconItem>();
    item->Icon.LoadFromStream(source);
    FIcons.Add(std::move(item));
  }
  FFrameCount = FIcons.Count();
  // Without a header the default duration is 0 jiffies, which AniFrameInterval lifts to 1 ms for
  // frames without a rate entry.
  FDisplayRate = file.HasHeader ? file.Header.iDispRate : 0;
}

void TQdAni::SetFrameIndex(int AValue) {
  const int index = ClampImageIndex(AValue, FIcons.Count());
  // An unchanged index announces nothing.
  if (index == FFrameIndex) return;
  FFrameIndex = index;
  if (index < 0)
    FIcon.Clear();
  else
    FIcon.Assign(FIcons.Items(index)->Icon);
  Changed();
}

unsigned TQdAni::FrameInterval() const {
  // At speed 100, 6 jiffies give 100 / 100 × 6 / 60 × 1000 = 100 ms; speed 200 halves that to 50.
  return AniFrameInterval(FSpeed, AniFrameJiffies(FRates, FDisplayRate, FFrameIndex));
}

void TQdAni::TimerTick() {
  ITimer* timer = Timer(false);
  if (!timer) return;
  // Stopped while the frame changes and the interval is set, then started again only when there
  // are frames.
  timer->SetEnabled(false);
  if (Empty()) return;
  // Wraps around: with 4 frames, index 3 goes to 0. FSequence plays no part.
  SetFrameIndex((FFrameIndex + 1) % FIcons.Count());
  timer->SetInterval(FrameInterval());
  timer->SetEnabled(true);
}

void TQdAni::SetAnimate(bool AValue) {
  // Only a change from on to off resets to frame 0; turning animation on again continues from the
  // frame shown.
  const bool switchedOff = FAnimate && !AValue;
  FAnimate = AValue;
  UpdateTimer();
  if (switchedOff && !Empty()) SetFrameIndex(0);
}

void TQdAni::SetSpeed(int AValue) { FSpeed = std::clamp(AValue, 1, 1000); }

void TQdAni::SaveToStream(TStream& AStream) const {
  if (Empty()) return;
  // Writes FStream's bytes as loaded, not a new encoding of the frames.
  AStream.WriteBuffer(FStream.Bytes().data(), static_cast<int32_t>(FStream.Bytes().size()));
}

void TQdAni::GetScaledIcon(TIcon& AIcon, double ARate) const { ScaleIcon(FIcon, AIcon, ARate); }

void TQdAni::SaveCurrentFrame(TStream& AStream) const {
  if (!Empty()) FIcon.SaveToStream(AStream);
}

int TQdAni::Width() const { return Empty() ? -1 : FIcon.Width(); }
int TQdAni::Height() const { return Empty() ? -1 : FIcon.Height(); }

void TQdAni::SetWidth(int) { throw EInvalidGraphicOperation(kSChangeIconSize); }
void TQdAni::SetHeight(int) { throw EInvalidGraphicOperation(kSChangeIconSize); }

void TQdAni::Draw(TCanvas& ACanvas, const TRect& ARect) const {
  if (Empty() || FIcon.Empty()) return;
  // The scale comes from the widths alone; the rectangle's height does not count.
  const double rate = static_cast<double>(ARect.Width()) / FIcon.Width();
  if (rate >= 1.0)
    FIcon.Draw(ACanvas, Bounds(ARect.Left, ARect.Top, FIcon.Width(), FIcon.Height()));
  else
    DrawIconThroughPng(ACanvas, ARect, FIcon, rate);
}

void TQdAni::LoadFromClipboardFormat(UINT, HANDLE, HPALETTE) { throw EInvalidGraphicOperation(kSIconToClipboard); }

void TQdAni::SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette) const {
  IconToClipboardFormat(FIcon, AFormat, AData, APalette);
}

bool TQdAni::AssignTo(TGraphic& ADest) const { return AssignIconTo(FIcon, ADest); }

void TQdAni::Assign(const TGraphic& ASource) {
  // Any other graphic class goes to the base class's Assign.
  const auto* source = dynamic_cast<const TQdAni*>(&ASource);
  if (!source) {
    TGraphic::Assign(ASource);
    return;
  }
  // Self-assignment would otherwise clear the source before copying it.
  if (source == this) return;
  try {
    Clear();
    FStream.LoadFromBytes(source->FStream.Bytes().data(), source->FStream.Bytes().size());
    FFrameCount = source->FFrameCount;
    FDisplayRate = source->FDisplayRate;
    FRates = source->FRates;
    FSequence = source->FSequence;
    FIcon.Assign(source->FIcon);
    FIcons.Assign(source->FIcons);
    FAnimate = source->FAnimate;
    FSpeed = source->FSpeed;
    // Set directly rather than through SetFrameIndex, so no change is announced.
    FFrameIndex = source->FFrameIndex;
    UpdateTimer();
  } catch (...) {
    // On any exception the picture is cleared before rethrowing, so no half copy stays.
    Clear();
    throw;
  }
}

void RegisterQdAni() { PictureRegistry().RegisterFileFormat<TQdAni>(u"ani", u"Animation Pointer", {ifAni}); }

void UnregisterQdAni() { PictureRegistry().UnregisterGraphicClass<TQdAni>(); }
