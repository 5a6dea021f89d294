#pragma once
// Calls handed from any thread to the GUI thread on behalf of one window: run in the
// order posted, one at a time, and dropped when the queue goes with its window (calls
// given to TThread::Queue cannot be taken back).
#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>

class TWindowCallQueue {
 public:
  // GUI thread.
  TWindowCallQueue();
  // Drops the calls not run yet. A call that is running (one inside a modal loop) goes
  // on to its end, and no call runs after it.
  ~TWindowCallQueue();
  TWindowCallQueue(const TWindowCallQueue&) = delete;
  TWindowCallQueue& operator=(const TWindowCallQueue&) = delete;

  // Any thread. The call runs when the GUI thread next handles messages, after the calls
  // posted before it. Calls never nest: while one runs, even when it handles messages
  // itself (a message box), the later ones wait until it has returned. What a call
  // raises goes to the application's error handler.
  void Post(std::function<void()> call);
  // GUI thread: drops the calls not run yet.
  void Clear();
  // Posted and neither run nor dropped yet.
  size_t Pending() const;

 private:
  struct TState;
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  static void RunCalls(TState& state);

  std::shared_ptr<TState> FState;
};
