/*
 * Runs functions on the thread that made the queue. Post may come from any thread: it appends a
 * call under the lock and posts a single run message to a hidden message-only window. That
 * window's procedure then drains the calls in order. The state is shared and reached through the
 * window's user data, so a drain in progress keeps it alive if the queue is destroyed. Destruction
 * closes the state, drops pending calls and destroys the window, and any later Post is ignored.
 */
#include "platform/ui/WindowCallQueue.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/base/Exception.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Application.h"

namespace {

constexpr UINT kRunCalls = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"KolaPeek2.WindowCallQueue";

// The class is registered once per process, with the procedure given on the first call.
void RegisterQueueClass(WNDPROC proc) {
  static std::once_flag once;
  std::call_once(once, [proc] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
  });
}

}  // namespace

struct TWindowCallQueue::TState : std::enable_shared_from_this<TState> {
  mutable std::mutex Lock;
  std::deque<std::function<void()>> Calls;
  HWND Window = nullptr;
  bool MessagePosted = false;  // a run message is on its way
  bool Closed = false;
  bool Running = false;  // GUI thread only
};

TWindowCallQueue::TWindowCallQueue() : FState(std::make_shared<TState>()) {
  RegisterQueueClass(&TWindowCallQueue::WindowProc);
  FState->Window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
  if (!FState->Window) throw EOutOfResources(SysErrorMessage(GetLastError()));
  SetWindowLongPtrW(FState->Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(FState.get()));
}

TWindowCallQueue::~TWindowCallQueue() {
  // Pending calls are swapped out under the lock, and they are destroyed after the lock is
  // released, at the end of the destructor.
  std::deque<std::function<void()>> dropped;
  HWND window;
  {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Closed = true;
    dropped.swap(FState->Calls);
    window = std::exchange(FState->Window, nullptr);
  }
  if (window) {
    // Clearing the user data first means a run message still queued finds no state and does
    // nothing.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
}

void TWindowCallQueue::Post(std::function<void()> call) {
  std::lock_guard<std::mutex> guard(FState->Lock);
  if (FState->Closed) return;
  FState->Calls.push_back(std::move(call));
  // Only one run message is outstanding at a time. If PostMessageW fails, MessagePosted stays
  // false and the next Post tries again.
  if (!FState->MessagePosted && FState->Window) FState->MessagePosted = PostMessageW(FState->Window, kRunCalls, 0, 0);
}

void TWindowCallQueue::Clear() {
  // Declared before the guard, so the dropped calls are destroyed after the lock is released.
  std::deque<std::function<void()>> dropped;
  std::lock_guard<std::mutex> guard(FState->Lock);
  dropped.swap(FState->Calls);
}

size_t TWindowCallQueue::Pending() const {
  std::lock_guard<std::mutex> guard(FState->Lock);
  return FState->Calls.size();
}

LRESULT CALLBACK TWindowCallQueue::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kRunCalls) return DefWindowProcW(window, msg, wParam, lParam);
  auto* state = reinterpret_cast<TState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state) RunCalls(*state);
  return 0;
}

void TWindowCallQueue::RunCalls(TState& state) {
  // The queue may go while a call runs: its state stays until this loop is done.
  const std::shared_ptr<TState> keep = state.shared_from_this();
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    // This is cleared before draining, so a Post made while calls run posts a fresh message.
    state.MessagePosted = false;
  }
  // A call running further down this thread's stack takes the new ones when it returns.
  if (state.Running) return;
  state.Running = true;
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> guard(state.Lock);
      // Closed stops the loop even with calls left, as when a call destroys the queue.
      if (state.Closed || state.Calls.empty()) break;
      call = std::move(state.Calls.front());
      state.Calls.pop_front();
    }
    try {
      call();
    } catch (...) {
      // An exception from one call goes to the application's handler, and the loop goes on with
      // the next call.
      Application().HandleException(std::current_exception());
    }
  }
  state.Running = false;
}
