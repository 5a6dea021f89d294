/*
 * Lets worker threads run calls on the GUI thread and gives a base class for worker threads.
 * Synchronize and Queue add a shared call record to one process-wide queue, signal its event and
 * invoke the wake hook. The GUI thread drains the queue in CheckSynchronize, from its message loop
 * or from WaitFor. Synchronize then blocks on a condition variable until its record is marked
 * done, while Queue returns at once. A TThread runs Run on a new system thread: Execute, then
 * OnTerminate through Synchronize, then Finished.
 */
#include "platform/ui/Thread.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/ui/Application.h"
#include "platform/base/Exception.h"
#include "platform/base/Win32Str.h"

namespace {

// Held through shared_ptr, so a waiting worker still owns its record after CheckSynchronize has
// taken it off the queue.
struct TSyncCall {
  std::function<void()> Method;
  bool Waited = false;  // a worker waits for it (Synchronize), else it was queued
  bool Done = false;
  std::exception_ptr Error;
};

struct TSyncQueue {
  std::mutex Lock;
  std::condition_variable DoneSignal;
  std::deque<std::shared_ptr<TSyncCall>> Calls;
  // Manual-reset event: it stays signalled until CheckSynchronize resets it under the lock, so a
  // wait on it cannot miss a call posted in between.
  HANDLE Event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::function<void()> Wake;
  std::atomic<DWORD> MainThreadId = 0;
  ~TSyncQueue() { CloseHandle(Event); }
};

TSyncQueue& SyncQueue() {
  // A function-local static is built on first use with thread-safe initialisation, so workers and
  // the GUI thread share one queue.
  static TSyncQueue queue;
  return queue;
}

void Post(std::shared_ptr<TSyncCall> call) {
  TSyncQueue& q = SyncQueue();
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    q.Calls.push_back(std::move(call));
    SetEvent(q.Event);
    // The wake hook is copied under the lock and called after it is released, so the hook never
    // runs while holding the queue lock.
    wake = q.Wake;
  }
  if (wake) wake();
}

}  // namespace

void SetMainThread() { SyncQueue().MainThreadId = GetCurrentThreadId(); }

bool IsMainThread() { return SyncQueue().MainThreadId == GetCurrentThreadId(); }

HANDLE SyncEvent() { return SyncQueue().Event; }

void SetWakeMainThread(std::function<void()> wake) {
  TSyncQueue& q = SyncQueue();
  std::lock_guard<std::mutex> guard(q.Lock);
  q.Wake = std::move(wake);
}

bool CheckSynchronize() {
  TSyncQueue& q = SyncQueue();
  std::deque<std::shared_ptr<TSyncCall>> calls;
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    ResetEvent(q.Event);
    // Taking the whole batch under the lock and running it outside means a call may post further
    // calls. Those land in the next batch and signal the event again.
    calls.swap(q.Calls);
  }
  for (auto& call : calls) {
    try {
      call->Method();
    } catch (...) {
      // A waited call's exception travels back to its worker. A queued call has no one waiting, so
      // the application's handler gets it.
      if (call->Waited)
        call->Error = std::current_exception();
      else
        Application().HandleException(std::current_exception());
    }
    if (call->Waited) {
      // Done is written under the same lock the worker's wait uses, so its predicate check cannot
      // miss the change.
      std::lock_guard<std::mutex> guard(q.Lock);
      call->Done = true;
    }
  }
  // One notify follows the whole batch, so a worker whose call ran first resumes only after every
  // call in the batch has run.
  if (!calls.empty()) q.DoneSignal.notify_all();
  return !calls.empty();
}

void TThread::Synchronize(const std::function<void()>& method) {
  // On the GUI thread the method runs directly. Posting it and waiting would block the only thread
  // that could run it.
  if (IsMainThread()) {
    method();
    return;
  }
  auto call = std::make_shared<TSyncCall>();
  call->Method = method;
  call->Waited = true;
  Post(call);
  TSyncQueue& q = SyncQueue();
  std::unique_lock<std::mutex> guard(q.Lock);
  // The predicate guards against spurious wakeups and against notifications meant for other
  // callers.
  q.DoneSignal.wait(guard, [&call] { return call->Done; });
  if (call->Error) std::rethrow_exception(call->Error);
}

void TThread::Queue(std::function<void()> method) {
  auto call = std::make_shared<TSyncCall>();
  call->Method = std::move(method);
  Post(std::move(call));
}

// ---------------------------------------------------------------------------

TThread::TThread() {
  // Manual reset: after Terminate, every later SleepUnlessTerminated returns at once.
  FTerminateEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!FTerminateEvent) throw EOutOfResources(SysErrorMessage(GetLastError()));
}

TThread::~TThread() {
  if (FHandle) {
    // Terminate and WaitFor run only for a started thread that has not finished. The handle is
    // closed either way.
    if (!FFinished) {
      Terminate();
      WaitFor();
    }
    CloseHandle(FHandle);
  }
  CloseHandle(FTerminateEvent);
}

void TThread::Start() {
  // A second Start does nothing while the handle exists.
  if (FHandle) return;
  FHandle = CreateThread(nullptr, 0, &TThread::ThreadProc, this, 0, &FThreadID);
  if (!FHandle) throw EOutOfResources(SysErrorMessage(GetLastError()));
}

void TThread::Terminate() {
  FTerminated = true;
  SetEvent(FTerminateEvent);
}

// True only on timeout. A signalled event (termination) or a failed wait gives false.
bool TThread::SleepUnlessTerminated(DWORD ms) { return WaitForSingleObject(FTerminateEvent, ms) == WAIT_TIMEOUT; }

void TThread::WaitFor() {
  // Without a thread, or when called on the worker itself, which would wait on its own end
  // forever, it returns at once.
  if (!FHandle || GetCurrentThreadId() == FThreadID) return;
  if (!IsMainThread()) {
    // A worker thread does not serve the GUI queue, so it simply blocks.
    WaitForSingleObject(FHandle, INFINITE);
    return;
  }
  HANDLE handles[2] = {FHandle, SyncEvent()};
  for (;;) {
    // Result 0 is the thread ending, 1 the sync event, and 2 a message sent to this thread
    // (QS_SENDMESSAGE).
    DWORD result = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return;
    if (result == WAIT_OBJECT_0 + 1) {
      CheckSynchronize();
    } else if (result == WAIT_OBJECT_0 + 2) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // delivers the sent messages
    } else {
      // Any other result, such as a failed wait, falls back to a plain wait that serves nothing
      // more.
      WaitForSingleObject(FHandle, INFINITE);
      return;
    }
  }
}

DWORD WINAPI TThread::ThreadProc(void* self) {
  static_cast<TThread*>(self)->Run();
  return 0;
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
    std::exception_ptr error = FFatalException;
    // Queued rather than synchronized, so the failing worker reports without waiting on the GUI
    // thread.
    Queue([error] { Application().HandleException(error); });
  }
  try {
    Synchronize([this] {
      if (OnTerminate) OnTerminate(*this);
    });
  } catch (...) {
    // An exception from OnTerminate is recorded only when Execute raised none, so the first
    // failure is the one kept.
    if (!FFatalException) FFatalException = std::current_exception();
  }
  // Set last, so Finished() being true means OnTerminate has already run.
  FFinished = true;
}
