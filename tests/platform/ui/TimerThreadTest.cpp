/*
 * Tests timers made through a swappable factory, and workers built on TThread that call back into
 * the GUI thread. TBodyThread runs a lambda as its Execute body and exposes SleepUnlessTerminated
 * to it. Synchronize waits for the GUI thread, which serves it while inside WaitFor; Queue returns
 * at once and its call runs when the GUI thread handles messages. Errors raised by timer handlers
 * and by failed workers end up in ReportedErrors, which each test clears once it has checked them.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/ui/Thread.h"
#include "platform/ui/Timer.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

class TimerThreadTest : public GuiTest {};

// A worker that runs the given body.
class TBodyThread : public TThread {
 public:
  // The body receives the thread itself so that it can call members such as SleepUnlessTerminated.
  explicit TBodyThread(std::function<void(TBodyThread&)> body) : FBody(std::move(body)) {}
  using TThread::SleepUnlessTerminated;

 protected:
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TBodyThread&)> FBody;
};

TEST_F(TimerThreadTest, AManualTimerFiresOnlyWhenEnabled) {
  std::vector<TManualTimer*> made;
  // SetTimerFactory returns the factory it replaces; restoring it right after one CreateTimer
  // limits the manual timer to this test.
  TTimerFactory previous = SetTimerFactory([&made]() -> std::unique_ptr<ITimer> {
    auto timer = std::make_unique<TManualTimer>();
    made.push_back(timer.get());
    return timer;
  });
  std::unique_ptr<ITimer> timer = CreateTimer();
  SetTimerFactory(previous);
  ASSERT_EQ(made.size(), 1u);
  int ticks = 0;
  timer->OnTimer = [&ticks] { ++ticks; };
  // A new timer has an interval of 1000 and starts disabled, so Fire does nothing and returns
  // false until it is enabled.
  EXPECT_EQ(timer->Interval(), 1000u);
  EXPECT_FALSE(made[0]->Fire());
  timer->SetEnabled(true);
  EXPECT_TRUE(made[0]->Fire());
  EXPECT_EQ(ticks, 1);
}

// An exception on the second tick is reported, but the timer keeps ticking to the third.
TEST_F(TimerThreadTest, ASystemTimerTicksUntilStoppedAndReportsItsErrors) {
  std::unique_ptr<ITimer> timer = CreateTimer();
  int ticks = 0;
  timer->OnTimer = [&] {
    if (++ticks == 2) throw Exception(u"tick failed");
  };
  timer->SetInterval(10);
  timer->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  timer->SetEnabled(false);
  const int stopped = ticks;
  // A condition that is never true pumps for the full wait, giving any late tick time to arrive.
  PumpUntil([] { return false; }, 60);
  EXPECT_EQ(ticks, stopped);
  EXPECT_EQ(ReportedErrors(), std::vector<String>{u"tick failed"});
  ReportedErrors().clear();

  // A handler may free its own timer.
  timer->OnTimer = [&] { timer.reset(); };
  timer->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return !timer; }));
}

// Each synchronized call and the OnTerminate handler run on the GUI thread.
TEST_F(TimerThreadTest, SynchronousCallsRunOnTheGuiThreadWhileItWaits) {
  const DWORD gui = GetCurrentThreadId();
  std::vector<DWORD> ranOn;
  std::vector<DWORD> terminatedOn;
  TBodyThread worker([&](TBodyThread&) {
    for (int i = 0; i < 3; ++i) TThread::Synchronize([&] { ranOn.push_back(GetCurrentThreadId()); });
  });
  worker.OnTerminate = [&](TThread&) { terminatedOn.push_back(GetCurrentThreadId()); };
  worker.Start();
  worker.WaitFor();  // serves the calls; without that the worker would wait forever
  EXPECT_EQ(ranOn, (std::vector<DWORD>{gui, gui, gui}));
  EXPECT_EQ(terminatedOn, std::vector<DWORD>{gui});
  EXPECT_TRUE(worker.Finished());
  EXPECT_FALSE(worker.FatalException());
}

// An exception thrown by the synchronized call is raised again in the worker, where it is caught.
TEST_F(TimerThreadTest, ErrorsOfSynchronousCallsGoBackToTheWorker) {
  String caught;
  TBodyThread worker([&](TBodyThread&) {
    try {
      TThread::Synchronize([] { throw Exception(u"not on the GUI thread"); });
    } catch (const Exception& e) {
      caught = e.Message();
    }
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(caught, u"not on the GUI thread");
}

// The worker's exception is kept as FatalException, and the application reports it once messages
// are pumped.
TEST_F(TimerThreadTest, AFailedWorkerKeepsItsErrorAndTheApplicationShowsIt) {
  TBodyThread worker([](TBodyThread&) { throw Exception(u"worker failed"); });
  worker.Start();
  worker.WaitFor();
  ASSERT_TRUE(worker.FatalException());
  EXPECT_TRUE(PumpUntil([] { return !ReportedErrors().empty(); }));
  EXPECT_EQ(ReportedErrors(), std::vector<String>{u"worker failed"});
  ReportedErrors().clear();
}

TEST_F(TimerThreadTest, TerminateWakesASleepingWorker) {
  std::atomic<bool> sleeping = false;
  // Starts as true, so the false read after WaitFor comes only from SleepUnlessTerminated.
  std::atomic<bool> sleptFully = true;
  TBodyThread worker([&](TBodyThread& self) {
    sleeping = true;
    sleptFully = self.SleepUnlessTerminated(60000);
  });
  worker.Start();
  // Told just before or while it sleeps, the worker wakes all the same.
  ASSERT_TRUE(PumpUntil([&] { return sleeping.load(); }));
  const auto start = std::chrono::steady_clock::now();
  worker.Terminate();
  worker.WaitFor();
  // Well before its 60 s sleep would have run out, however busy the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
  EXPECT_FALSE(sleptFully);
}

// Queue does not wait, so the call runs only while the GUI thread pumps messages, before WaitFor
// is reached.
TEST_F(TimerThreadTest, QueuedCallsRunWhenTheGuiThreadHandlesMessages) {
  std::atomic<int> ran = 0;
  TBodyThread worker([&](TBodyThread&) { TThread::Queue([&] { ++ran; }); });
  worker.Start();
  EXPECT_TRUE(PumpUntil([&] { return ran == 1; }));
  worker.WaitFor();
}

}  // namespace
