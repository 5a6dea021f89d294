/*
 * Keeps one process-wide sink behind a mutex: installing swaps it out, and reporting calls a copy
 * of it.
 */
#include "platform/base/BackgroundError.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

TBackgroundErrorSink& Sink() {
  static TBackgroundErrorSink sink;
  return sink;
}

}  // namespace

TBackgroundErrorSink SetBackgroundErrorSink(TBackgroundErrorSink sink) {
  std::lock_guard<std::mutex> guard(SinkLock());
  return std::exchange(Sink(), std::move(sink));
}

void ReportBackgroundError(std::exception_ptr error) noexcept {
  try {
    TBackgroundErrorSink sink;
    {
      std::lock_guard<std::mutex> guard(SinkLock());
      sink = Sink();
    }
    // The copy is called outside the lock, so a sink that installs another sink does not deadlock.
    if (sink && error) sink(std::move(error));
  } catch (...) {
    // The reporter itself failed (out of memory): nothing is left to tell.
  }
}
