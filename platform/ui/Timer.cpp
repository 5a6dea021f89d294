/*
 * Gives GUI code timers behind ITimer. CreateTimer returns what an installed factory makes, or
 * else a system thread timer. System timers record their system id in one static map, because the
 * timer callback receives only the id. Every change to Interval or Enabled kills the system timer
 * and, when it should run, sets a new one. TManualTimer runs OnTimer only when Fire is called.
 */
#include "platform/ui/Timer.h"

#include <windows.h>

#include <map>

#include "platform/ui/Application.h"

namespace {

// A thread timer (SetTimer without a window): its WM_TIMER is dispatched by any message
// loop of the thread, modal ones included.
class TSystemTimer : public ITimer {
 public:
  // Killing the timer and erasing its entry ensures a later callback never finds a freed object.
  ~TSystemTimer() override { Stop(); }

  unsigned Interval() const override { return FInterval; }
  void SetInterval(unsigned ms) override {
    if (ms == FInterval) return;
    FInterval = ms;
    Update();
  }
  bool Enabled() const override { return FEnabled; }
  void SetEnabled(bool value) override {
    if (value == FEnabled) return;
    FEnabled = value;
    Update();
  }

 private:
  static std::map<UINT_PTR, TSystemTimer*>& Running() {
    static std::map<UINT_PTR, TSystemTimer*> running;
    return running;
  }

  // Setting a new timer restarts the count from now. An interval of 0 leaves no timer even when
  // enabled.
  void Update() {
    Stop();
    if (FEnabled && FInterval > 0) {
      FId = SetTimer(nullptr, 0, FInterval, &TSystemTimer::TimerProc);
      // If SetTimer fails, FId stays 0, so the timer never fires although Enabled() reports true.
      if (FId) Running()[FId] = this;
    }
  }

  void Stop() {
    if (!FId) return;
    KillTimer(nullptr, FId);
    Running().erase(FId);
    FId = 0;
  }

  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Running().find(id);
    // An id with no entry belongs to a timer already stopped and is ignored.
    if (it == Running().end()) return;
    try {
      // The handler may free the timer; nothing of it is used afterwards.
      std::function<void()> handler = it->second->OnTimer;
      if (handler) handler();
    } catch (...) {
      Application().HandleException(std::current_exception());
    }
  }

  unsigned FInterval = 1000;
  bool FEnabled = false;
  UINT_PTR FId = 0;
};

TTimerFactory& Factory() {
  static TTimerFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<ITimer> CreateTimer() {
  // An empty factory converts to false, so system timers are made.
  if (Factory()) return Factory()();
  return std::make_unique<TSystemTimer>();
}

TTimerFactory SetTimerFactory(TTimerFactory factory) {
  // The previous factory is moved out and returned, so a test can reinstall it afterwards.
  TTimerFactory old = std::move(Factory());
  Factory() = std::move(factory);
  return old;
}

bool TManualTimer::Fire() {
  if (!FEnabled || !OnTimer) return false;
  // The handler is copied before the call, so it survives if it replaces OnTimer.
  std::function<void()> handler = OnTimer;
  handler();
  return true;
}
