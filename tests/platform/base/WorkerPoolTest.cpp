#include "platform/base/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts how often each index ran.
struct TTally {
  explicit TTally(int ACount) : Runs(new std::atomic<int>[ACount]), Count(ACount) {
    for (int i = 0; i < ACount; ++i) Runs[i] = 0;
  }
  void operator()(int AIndex) {
    if (AIndex < 0 || AIndex >= Count) {
      ++Strays;
      return;
    }
    ++Runs[AIndex];
  }
  // Every index once, nothing else.
  bool Exact() const {
    for (int i = 0; i < Count; ++i)
      if (Runs[i] != 1) return false;
    return Strays == 0;
  }
  std::unique_ptr<std::atomic<int>[]> Runs;
  int Count;
  std::atomic<int> Strays{0};
};

// Some work that the optimiser keeps, to let parts overlap.
unsigned Spin(int AIndex) {
  volatile unsigned x = static_cast<unsigned>(AIndex);
  for (unsigned i = 0; i < 20000; ++i) x = x * 31 + i;
  return x;
}

TEST(WorkerPool, EveryIndexRunsOnce) {
  TWorkerPool own(3);
  for (TWorkerPool* pool : {&own, &TWorkerPool::Shared()})
    for (int count : {0, 1, 2, 3, 4, 5, 7, 64, 1000}) {
      TTally tally(count);
      pool->Run(count, [&](int i) {
        Spin(i);
        tally(i);
      });
      EXPECT_TRUE(tally.Exact()) << count << " parts on " << pool->Threads() << " threads";
    }
}

TEST(WorkerPool, RunSharedRunsEveryIndexOnceAndOnePartOnTheCaller) {
  for (int count : {0, 1, 2, 7, TWorkerPool::SharedParts()}) {
    TTally tally(count);
    TWorkerPool::RunShared(count, [&](int i) { tally(i); });
    EXPECT_TRUE(tally.Exact()) << count << " parts";
  }
  std::thread::id ranOn;
  TWorkerPool::RunShared(1, [&](int) { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(WorkerPool, SharedPoolSize) {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  const int threads = TWorkerPool::Shared().Threads();
  EXPECT_GE(threads, 2);  // at least one worker beside the caller
  EXPECT_LE(threads, 5);
  if (hardware >= 2) {
    EXPECT_LE(threads, hardware);
  }
}

TEST(WorkerPool, PartsRunAtTheSameTime) {
  // Each part waits until all have started: that only ends when the workers and the
  // caller each hold one. The wait is bounded so that a fault fails instead of hanging.
  TWorkerPool pool(3);
  const int parts = pool.Threads();
  std::mutex lock;
  std::condition_variable arrived;
  int started = 0;
  std::atomic<int> met{0};
  pool.Run(parts, [&](int) {
    std::unique_lock<std::mutex> hold(lock);
    ++started;
    arrived.notify_all();
    if (arrived.wait_for(hold, std::chrono::seconds(60), [&] { return started == parts; })) ++met;
  });
  EXPECT_EQ(met, parts);
}

struct TPartError {
  int Index;
};

TEST(WorkerPool, AnExceptionReachesTheCallerAfterThePartsFinished) {
  TWorkerPool pool(3);
  for (int thrower : {0, 5, 39}) {
    std::atomic<int> started{0}, returned{0};
    try {
      pool.Run(40, [&](int i) {
        ++started;
        Spin(i);
        if (i == thrower) throw TPartError{i};
        ++returned;
      });
      ADD_FAILURE() << "no exception from part " << thrower;
    } catch (const TPartError& e) {
      EXPECT_EQ(e.Index, thrower);
      // Nothing is still running once Run has thrown.
      EXPECT_EQ(returned + 1, started);
    }
    // Still usable.
    TTally tally(9);
    pool.Run(9, [&](int i) { tally(i); });
    EXPECT_TRUE(tally.Exact());
  }
}

TEST(WorkerPool, OfSeveralExceptionsOneArrives) {
  TWorkerPool pool(2);
  try {
    pool.Run(12, [](int i) { throw std::runtime_error("part " + std::to_string(i)); });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("part ", 0), 0u);
  }
}

TEST(WorkerPool, RunsFromTwoThreadsAtOnceKeepTheirParts) {
  TWorkerPool pool(3);
  for (int round = 0; round < 20; ++round) {
    // Different counts: an index of the other run would be out of range or a repeat.
    TTally first(300), second(700);
    std::atomic<int> ready{0};
    auto run = [&](TTally& ATally) {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      pool.Run(ATally.Count, [&](int i) {
        Spin(i);
        ATally(i);
      });
    };
    std::thread other([&] { run(second); });
    run(first);
    other.join();
    EXPECT_TRUE(first.Exact()) << round;
    EXPECT_TRUE(second.Exact()) << round;
  }
}

TEST(WorkerPool, TheProcessEndsWithThePoolIdle) {
  // At exit the shared pool's threads are joined whether or not they ever worked.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TWorkerPool::Shared();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        TTally tally(16);
        TWorkerPool::Shared().Run(16, [&](int i) { tally(i); });
        std::exit(tally.Exact() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
