/*
 * Supplies the system clock to animation threads: it reads milliseconds of the monotonic steady
 * clock and waits on a condition variable up to such a time.
 */
#include "platform/base/AnimationClock.h"

#include <chrono>

namespace {

class TSystemAnimationClock : public TAnimationClock {
 public:
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  }

  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t dueMs,
                 const std::function<bool()>& woken) override {
    // kNever waits without a limit, since turning the largest millisecond count into a
    // steady_clock time point would overflow.
    if (dueMs == kNever) {
      wake.wait(lock, woken);
      return;
    }
    wake.wait_until(lock, Clock::time_point(std::chrono::milliseconds(dueMs)), woken);
  }

 private:
  using Clock = std::chrono::steady_clock;
};

}  // namespace

std::shared_ptr<TAnimationClock> SystemAnimationClock() {
  static const std::shared_ptr<TAnimationClock> clock = std::make_shared<TSystemAnimationClock>();
  return clock;
}
