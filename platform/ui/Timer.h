#pragma once
// Timers of the GUI thread behind a small interface, so that tests can fire them by hand.
#include <functional>
#include <memory>

class ITimer {
 public:
  virtual ~ITimer() = default;

  // Milliseconds between two OnTimer calls; changing it restarts a running timer.
  virtual unsigned Interval() const = 0;
  virtual void SetInterval(unsigned ms) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool value) = 0;

  std::function<void()> OnTimer;
};

using TTimerFactory = std::function<std::unique_ptr<ITimer>()>;

// A timer, disabled, interval 1000 ms: a system timer of the calling (GUI) thread, or
// what the installed factory makes.
std::unique_ptr<ITimer> CreateTimer();
// Installs the factory CreateTimer uses (empty: system timers again); returns the old one.
TTimerFactory SetTimerFactory(TTimerFactory factory);

// A timer that fires only when told to.
class TManualTimer : public ITimer {
 public:
  unsigned Interval() const override { return FInterval; }
  void SetInterval(unsigned ms) override { FInterval = ms; }
  bool Enabled() const override { return FEnabled; }
  void SetEnabled(bool value) override { FEnabled = value; }

  // Runs OnTimer when the timer is enabled; returns whether it ran.
  bool Fire();

 private:
  unsigned FInterval = 1000;
  bool FEnabled = false;
};
