#pragma once
// The loupe: a thread polls the cursor every 10 ms and, when it has moved to another
// image pixel, draws the part of the image under it, magnified, into the loupe control
// and centres the control on the cursor. The thread touches the view, the bitmaps and
// the control only inside synchronous calls into the GUI thread; between them it reads
// only what the view keeps in atomics (TLoupeHost's thread-side members).
#include <windows.h>

#include <atomic>
#include <memory>

#include "QdUnits/image/QdBmpView.h"
#include "QdUnits/image/QdLoupeMath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Thread.h"

// What the loupe needs of the view it serves (the image view implements it).
class TLoupeHost {
 public:
  struct TState {
    int Angle = 0;        // of the shown image
    bool Inverted = false;
    double ScalingRate = 1.0;
    double LoupeScalingRate = 4.0;
    int LoupeWidth = 100;
    int LoupeHeight = 100;
  };

  // --- Called on the loupe thread: plain reads of values the GUI thread keeps atomic.
  // The cursor's screen position; false when it cannot be read.
  virtual bool LoupeCursorPos(TPoint& APos) const;
  virtual TState LoupeState() const = 0;
  // The view still has a parent.
  virtual bool LoupeHasParent() const = 0;
  // The loupe is being stopped.
  virtual bool IsLoupeClosing() const = 0;
  // A screen point in the image child's and in the view's client coordinates.
  virtual TPoint LoupeScreenToImage(TPoint AScreen) const = 0;
  virtual TPoint LoupeScreenToView(TPoint AScreen) const = 0;

  // --- Called on the GUI thread (inside synchronous calls).
  virtual void LoupeSetActive(bool AValue) = 0;
  // The view's flattened, unturned, uninverted pixels (24 or 32 bits).
  virtual const TBitmap& LoupeFlatBitmap() = 0;
  virtual bool LoupeInterpolate() const = 0;
  virtual TQdBmpView& LoupeControl() = 0;

 protected:
  ~TLoupeHost() = default;
};

class TLoupeThread : public TThread {
 public:
  // On the GUI thread: takes the view's angle, inversion and loupe size now, and
  // ABackColor for what lies outside the image; starts at once.
  TLoupeThread(TLoupeHost& AHost, TColor ABackColor);
  ~TLoupeThread() override;

  // For tests: the pixels of the largest work bitmap made so far, the drawings made, and
  // the turns and inversions applied to the source after it was built.
  int64_t MaxWorkPixels() const { return FMaxWorkPixels; }
  int DrawCount() const { return FDrawCount; }
  int SourceUpdates() const { return FSourceUpdates; }

 protected:
  void Execute() override;

 private:
  // The bitmaps go and the view hears that the loupe is off.
  void Finish();
  // GUI thread.
  void BuildSource();
  void SyncState(const TLoupeHost::TState& AState);
  void UpdateSource(int ANewAngle, bool ANewInverted);
  void Draw(const TLoupeGeometry& AGeometry, TPoint AViewPos);
  bool Stopping() const;

  TLoupeHost& FHost;
  TColor FBackColor;
  int FAngle;
  bool FInverted;
  int FLoupeWidth;
  int FLoupeHeight;
  TPoint FLastPosition{0, 0};
  // Made, used and freed by Execute; touched on the GUI thread inside its calls only.
  std::unique_ptr<TBitmap> FSource;
  std::unique_ptr<TBitmap> FWork;
  std::unique_ptr<TBitmap> FDestination;
  std::atomic<int64_t> FMaxWorkPixels = 0;
  std::atomic<int> FDrawCount = 0;
  std::atomic<int> FSourceUpdates = 0;
};
