#pragma once
// The clock an animation thread reads and waits on; tests put a clock of their own in.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stop_token>

class TAnimationClock {
 public:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  virtual ~TAnimationClock() = default;
  // Milliseconds from some fixed start; never goes back.
  virtual int64_t NowMs() = 0;
  // Waits on wake (lock held on entry and on return) until the clock reaches dueMs
  // (kNever: no time limit), woken returns true or a stop is requested. May also
  // return early; the caller checks again.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& wake, std::stop_token stop,
                         int64_t dueMs, const std::function<bool()>& woken) = 0;
};

// The steady clock of the system.
std::shared_ptr<TAnimationClock> SystemAnimationClock();
