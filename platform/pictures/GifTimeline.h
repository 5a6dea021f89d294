#pragma once
// When each frame of an animated GIF is due, at a speed in percent of the file's own
// delays. Times are milliseconds of an animation clock.
#include <cstdint>
#include <vector>

class TGifTimeline {
 public:
  // Speeds are clamped to this range; 0 holds the current frame.
  static constexpr int kMaxSpeed = 1000;
  // A delay of 0 shows the frame this long (at 100 percent), as browsers do.
  static constexpr int kZeroDelayMs = 100;
  // No frame is shown shorter than this, whatever the speed.
  static constexpr int kMinFrameMs = 10;

  // delays: each frame's stored delay in hundredths of a second. The animation shows
  // frame at now.
  TGifTimeline(std::vector<int> delays, int frame, int speed, int64_t now);

  // How long a frame with this stored delay shows at the speed (above 0).
  static int64_t FrameDuration(int delay, int speed);

  int Frame() const { return FFrame; }
  int Speed() const { return FSpeed; }
  // When the next frame is due; TAnimationClock::kNever at speed 0 or with one frame.
  int64_t DueTime() const;
  // The current frame keeps its start; from speed 0 it starts again at now.
  void SetSpeed(int speed, int64_t now);
  // When the next frame is due at now, moves on to it and returns true. A late step
  // keeps the rhythm unless it is more than a frame late; then timing starts at now.
  bool Step(int64_t now);

 private:
  std::vector<int> FDelays;
  int FFrame;
  int FSpeed;
  int64_t FShownAt;
};
