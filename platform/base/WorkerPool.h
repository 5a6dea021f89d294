#pragma once
// A few threads started once and kept for the process's life, so that work split into
// parts pays no thread start per call (starting a thread costs tens of milliseconds under
// Wine). Portable: the parts run on plain threads and must not touch windows or GDI
// objects; they only read shared input and write disjoint output.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool {
 public:
  // The process's pool of min(4, hardware threads - 1) workers, at least 1, started on
  // first use; its threads are joined when the process ends.
  static TWorkerPool& Shared();
  // Parts to split work among on the shared pool: more parts than threads even out a
  // core that is busy elsewhere.
  static int SharedParts() { return 2 * Shared().Threads(); }
  // Run on the shared pool, except that a single part runs on the calling thread alone
  // without starting the pool (small work never wakes it).
  static void RunShared(int ACount, const std::function<void(int)>& AFn);

  // AWorkers threads (fewer when the system refuses more; none for 0 or below).
  explicit TWorkerPool(int AWorkers);
  // Waits for the work in hand and joins the threads.
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  // Threads a Run shares its parts among: the workers and the calling thread.
  int Threads() const { return static_cast<int>(FThreads.size()) + 1; }

  // Runs AFn(0) .. AFn(ACount - 1), each once, on the workers and the calling thread, and
  // returns when all have returned. Several threads may run at once, each its own parts.
  // When a part throws, parts not yet started are skipped and the first exception is
  // rethrown here once the running ones have finished.
  void Run(int ACount, const std::function<void(int)>& AFn);

 private:
  struct TJob;
  void Work();
  // With FLock held: the next part of AJob, taken off the queue with its last part.
  int Claim(TJob& AJob);
  // Runs a claimed part; FLock is held on entry and exit but not meanwhile.
  void Execute(TJob& AJob, int AIndex, std::unique_lock<std::mutex>& ALock);

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TJob*> FJobs;  // jobs with parts not yet claimed, oldest first
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};
