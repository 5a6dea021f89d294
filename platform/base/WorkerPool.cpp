#include "platform/base/WorkerPool.h"

#include <algorithm>
#include <exception>
#include <system_error>

struct TWorkerPool::TJob {
  const std::function<void(int)>* Fn = nullptr;
  int Count = 0;
  // The fields below are guarded by FLock.
  int Next = 0;     // parts below it are claimed (all of them once one has thrown)
  int Running = 0;  // claimed parts not yet returned
  std::exception_ptr Error;
  std::condition_variable Done;  // the caller waits on it for Running to reach 0
};

TWorkerPool& TWorkerPool::Shared() {
  static TWorkerPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 4));
  return pool;
}

void TWorkerPool::RunShared(int ACount, const std::function<void(int)>& AFn) {
  if (ACount == 1) AFn(0);
  else Shared().Run(ACount, AFn);
}

TWorkerPool::TWorkerPool(int AWorkers) {
  for (int i = 0; i < AWorkers; ++i) {
    try {
      FThreads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // the calling thread does the rest
    }
  }
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
}

void TWorkerPool::Run(int ACount, const std::function<void(int)>& AFn) {
  if (ACount <= 0) return;
  if (ACount == 1 || FThreads.empty()) {
    for (int i = 0; i < ACount; ++i) AFn(i);
    return;
  }
  TJob job;
  job.Fn = &AFn;
  job.Count = ACount;
  std::unique_lock<std::mutex> lock(FLock);
  FJobs.push_back(&job);
  lock.unlock();
  FWake.notify_all();
  lock.lock();
  while (job.Next < job.Count) Execute(job, Claim(job), lock);
  job.Done.wait(lock, [&job] { return job.Running == 0; });
  // The job is off the queue and no worker holds it any more.
  if (job.Error) std::rethrow_exception(job.Error);
}

int TWorkerPool::Claim(TJob& AJob) {
  const int index = AJob.Next++;
  if (AJob.Next == AJob.Count) FJobs.erase(std::find(FJobs.begin(), FJobs.end(), &AJob));
  ++AJob.Running;
  return index;
}

void TWorkerPool::Execute(TJob& AJob, int AIndex, std::unique_lock<std::mutex>& ALock) {
  ALock.unlock();
  std::exception_ptr error;
  try {
    (*AJob.Fn)(AIndex);
  } catch (...) {
    error = std::current_exception();
  }
  ALock.lock();
  if (error) {
    if (!AJob.Error) AJob.Error = error;
    if (AJob.Next < AJob.Count) {
      AJob.Next = AJob.Count;
      FJobs.erase(std::find(FJobs.begin(), FJobs.end(), &AJob));
    }
  }
  // Notified under the lock: once the caller sees 0 it may return and drop the job.
  if (--AJob.Running == 0 && AJob.Next == AJob.Count) AJob.Done.notify_one();
}

void TWorkerPool::Work() {
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
    if (FJobs.empty()) return;  // stopping, nothing left to do
    TJob& job = *FJobs.front();
    Execute(job, Claim(job), lock);
  }
}
