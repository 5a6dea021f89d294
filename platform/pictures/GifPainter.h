#pragma once
// Plays an animation into a canvas from a thread of its own: the thread moves the
// picture on when each frame is due and paints the new frame into the canvas, holding
// the canvas's lock. The canvas is the one of the last Bind; it must stay alive until
// it is detached or the painter is gone. An error stops the animation on the frame it
// shows and is reported as a background error.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/AnimationClock.h"
#include "platform/graphics/Bitmap.h"
#include "platform/pictures/GifTimeline.h"

class TGifPainter {
 public:
  struct TSource {
    std::vector<int> Delays;  // per frame, in hundredths of a second
    int Frame = 0;            // the frame the picture shows now
    int Speed = 100;          // percent, 0 to 1000
    // Moves the picture on to its next frame (called on the painter thread).
    std::function<void()> Step;
    // Paints the picture's current frame, with its transparency, stretched into the
    // rectangle (called on any thread).
    std::function<void(TCanvas&, const TRect&)> Paint;
  };

  // Starts the thread; the first frame change is due one frame delay from now.
  TGifPainter(TSource source, std::shared_ptr<TAnimationClock> clock);
  // Stops the thread and waits for it.
  ~TGifPainter();
  TGifPainter(const TGifPainter&) = delete;
  TGifPainter& operator=(const TGifPainter&) = delete;

  // Paints the current frame into canvas at rect, over what the rectangle held when
  // this canvas and rectangle were first bound; from then on the thread paints every
  // new frame there the same way.
  void Bind(TCanvas& canvas, const TRect& rect);
  // The thread no longer paints into canvas (when it is the bound one).
  void Detach(const TCanvas& canvas);
  void SetSpeed(int speed);

 private:
  void Run();
  void PaintFromThread();
  void PaintLocked();

  TSource FSource;
  std::shared_ptr<TAnimationClock> FClock;

  // The stop is a flag of our own, not a stop token: a token's callback in a condition
  // variable's wait can leave the waiting thread blocked for good with this toolchain.
  std::mutex FLock;  // the timeline, FChanged and FStopping
  std::condition_variable FWake;
  TGifTimeline FTimeline;
  bool FChanged = false;
  std::atomic<bool> FStopping = false;  // set under FLock; read without it too

  std::mutex FPaintLock;  // the target and the two bitmaps; taken after a canvas lock
  TCanvas* FTarget = nullptr;
  TRect FRect;
  TBitmap FBackground;
  TBitmap FOutput;

  std::thread FThread;  // last: stopped and joined before the members above go
};
