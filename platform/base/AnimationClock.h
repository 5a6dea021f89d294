#pragma once
// The clock an animation thread reads and waits on; tests put a clock of their own in.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

class TAnimationClock {
 public:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  virtual ~TAnimationClock() = default;
  // Milliseconds from some fixed start; never goes back.
  virtual int64_t NowMs() = 0;
  // Waits on wake (lock held on entry and on return) until the clock reaches dueMs
  // (kNever: no time limit) or woken returns true. May also return early; the caller
  // checks again. Stopping is the caller's: woken answers true once it is asked to.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t dueMs,
                         const std::function<bool()>& woken) = 0;
};

// The steady clock of the system.
std::shared_ptr<TAnimationClock> SystemAnimationClock();
