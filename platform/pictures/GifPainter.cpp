#include "platform/pictures/GifPainter.h"

#include <chrono>

#include "platform/base/BackgroundError.h"

namespace {

// How long the painter waits before it tries again for a canvas that another thread
// holds.
constexpr std::chrono::milliseconds kCanvasRetry(5);

// Unlocks a canvas locked with TryLock.
struct TCanvasUnlock {
  TCanvas& Canvas;
  ~TCanvasUnlock() { Canvas.Unlock(); }
};

}  // namespace

TGifPainter::TGifPainter(TSource source, std::shared_ptr<TAnimationClock> clock)
    : FSource(std::move(source)),
      FClock(clock ? std::move(clock) : SystemAnimationClock()),
      FTimeline(FSource.Delays, FSource.Frame, FSource.Speed, FClock->NowMs()),
      FThread([this] { Run(); }) {}

TGifPainter::~TGifPainter() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  FThread.join();
}

void TGifPainter::SetSpeed(int speed) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FTimeline.SetSpeed(speed, FClock->NowMs());
    FChanged = true;
  }
  FWake.notify_all();
}

void TGifPainter::Bind(TCanvas& canvas, const TRect& rect) {
  TCanvasLock canvasLock(canvas);
  std::lock_guard<std::mutex> guard(FPaintLock);
  if (FTarget != &canvas || FRect != rect) {
    FTarget = &canvas;
    FRect = rect;
    // What lies under the picture, for the pixels a frame leaves transparent.
    FBackground.SetPixelFormat(pf24bit);
    FBackground.SetSize(std::max(rect.Width(), 0), std::max(rect.Height(), 0));
    if (!FBackground.Empty())
      BitBlt(FBackground.Canvas().Handle(), 0, 0, rect.Width(), rect.Height(), canvas.Handle(), rect.Left, rect.Top,
             SRCCOPY);
  }
  PaintLocked();
}

void TGifPainter::Detach(const TCanvas& canvas) {
  std::lock_guard<std::mutex> guard(FPaintLock);
  if (FTarget == &canvas) FTarget = nullptr;
}

// With the target's canvas lock and FPaintLock held.
void TGifPainter::PaintLocked() {
  if (FBackground.Empty()) return;
  const int width = FBackground.Width(), height = FBackground.Height();
  FOutput.SetPixelFormat(pf24bit);
  FOutput.SetSize(width, height);
  HDC output = FOutput.Canvas().Handle();
  BitBlt(output, 0, 0, width, height, FBackground.Canvas().Handle(), 0, 0, SRCCOPY);
  FSource.Paint(FOutput.Canvas(), Rect(0, 0, width, height));
  BitBlt(FTarget->Handle(), FRect.Left, FRect.Top, width, height, output, 0, 0, SRCCOPY);
}

void TGifPainter::Run() {
  try {
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStopping) {
      if (FTimeline.Step(FClock->NowMs())) {
        lock.unlock();
        FSource.Step();
        PaintFromThread();
        lock.lock();
        continue;
      }
      FClock->WaitUntil(lock, FWake, FTimeline.DueTime(), [this] { return FChanged || FStopping; });
      FChanged = false;
    }
  } catch (...) {
    // The animation stops on the frame it shows; the error goes to the application.
    ReportBackgroundError(std::current_exception());
  }
}

// Never blocks on the canvas, so the owner can stop the thread while it holds it.
void TGifPainter::PaintFromThread() {
  while (!FStopping) {
    {
      std::lock_guard<std::mutex> guard(FPaintLock);
      if (!FTarget) return;
      if (FTarget->TryLock()) {
        TCanvasUnlock unlock{*FTarget};
        PaintLocked();
        return;
      }
    }
    std::this_thread::sleep_for(kCanvasRetry);
  }
}
