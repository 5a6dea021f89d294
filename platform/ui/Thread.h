#pragma once
// Worker threads, and calls from a worker into the GUI thread that the GUI thread runs
// whenever it handles messages or waits for a worker.
#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>

class TThread {
 public:
  TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  // Tells a thread that still runs to terminate and waits for it. Execute may use members
  // of the derived class, so their owner stops the thread first (Terminate, WaitFor).
  virtual ~TThread();

  // Starts Execute in a new thread; a derived constructor calls it last.
  void Start();

  // Asks Execute to end: Terminated() becomes true and SleepUnlessTerminated wakes.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Execute has returned (or raised) and OnTerminate has run.
  bool Finished() const { return FFinished; }
  // Waits until the thread has finished. On the GUI thread it keeps running synchronous
  // calls and delivering sent messages meanwhile, so a worker waiting for the GUI thread
  // cannot dead-lock it.
  void WaitFor();

  HANDLE Handle() const { return FHandle; }
  DWORD ThreadID() const { return FThreadID; }
  // What escaped Execute, if anything. It is also handed to the application's error
  // handler on the GUI thread.
  std::exception_ptr FatalException() const { return FFatalException; }

  // Runs on the GUI thread after Execute, inside a synchronous call. Set and cleared on
  // the GUI thread only.
  std::function<void(TThread& sender)> OnTerminate;

  // Runs method on the GUI thread and returns when it has run; what it raises is raised
  // here. Called on the GUI thread, it runs at once.
  static void Synchronize(const std::function<void()>& method);
  // Runs method on the GUI thread later, without waiting.
  static void Queue(std::function<void()> method);

 protected:
  virtual void Execute() = 0;
  // Sleeps for ms milliseconds unless the thread is told to terminate first; returns
  // true when the whole time passed.
  bool SleepUnlessTerminated(DWORD ms);

 private:
  static DWORD WINAPI ThreadProc(void* self);
  void Run();

  HANDLE FHandle = nullptr;
  HANDLE FTerminateEvent = nullptr;
  DWORD FThreadID = 0;
  std::atomic<bool> FTerminated = false;
  std::atomic<bool> FFinished = false;
  std::exception_ptr FFatalException;
};

// The GUI thread: the thread that made the application object.
void SetMainThread();
bool IsMainThread();
// Runs the pending synchronous and queued calls; GUI thread only. Returns whether any ran.
bool CheckSynchronize();
// Signalled while calls are pending; a GUI-thread wait may include it and then run
// CheckSynchronize.
HANDLE SyncEvent();
// How a worker wakes the GUI thread's message loop (the application posts itself a
// message); set by the application.
void SetWakeMainThread(std::function<void()> wake);
