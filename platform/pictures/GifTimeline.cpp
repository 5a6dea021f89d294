/*
 * Keeps the frame clock of an animated GIF: the constructor clamps the frame and speed, DueTime
 * adds the current frame's scaled duration to the time it was shown, and Step moves on one frame
 * once that time has passed.
 */
#include "platform/pictures/GifTimeline.h"

#include <algorithm>

#include "platform/base/AnimationClock.h"

TGifTimeline::TGifTimeline(std::vector<int> delays, int frame, int speed, int64_t now)
    : FDelays(std::move(delays)),
      FFrame(std::clamp(frame, 0, std::max(static_cast<int>(FDelays.size()) - 1, 0))),
      FSpeed(std::clamp(speed, 0, kMaxSpeed)),
      FShownAt(now) {}

int64_t TGifTimeline::FrameDuration(int delay, int speed) {
  // For example, delay 5 at speed 200 gives 50 ms * 100 / 200 = 25 ms; speed is raised to at least
  // 1 so the division never divides by zero.
  const int64_t ms = delay > 0 ? int64_t(delay) * 10 : kZeroDelayMs;
  return std::max<int64_t>(ms * 100 / std::max(speed, 1), kMinFrameMs);
}

int64_t TGifTimeline::DueTime() const {
  if (FSpeed == 0 || FDelays.size() < 2) return TAnimationClock::kNever;
  return FShownAt + FrameDuration(FDelays[FFrame], FSpeed);
}

void TGifTimeline::SetSpeed(int speed, int64_t now) {
  speed = std::clamp(speed, 0, kMaxSpeed);
  if (FSpeed == 0 && speed > 0) FShownAt = now;
  FSpeed = speed;
}

bool TGifTimeline::Step(int64_t now) {
  const int64_t due = DueTime();
  if (due == TAnimationClock::kNever || now < due) return false;
  FFrame = (FFrame + 1) % static_cast<int>(FDelays.size());
  // Measuring from due rather than now keeps late steps from drifting the rhythm.
  FShownAt = now - due < FrameDuration(FDelays[FFrame], FSpeed) ? due : now;
  return true;
}
