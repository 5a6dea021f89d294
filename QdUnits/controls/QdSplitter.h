#pragma once
// A splitter that resizes the control it sits beside: a plain area in its colour,
// optionally with a grab handle of five dots, that tells its owner when the mouse enters
// or leaves it and when a sizing drag starts and ends.
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/CustomControl.h"

// rsUpdate: the neighbour is resized live while dragging; rsNone: when the drag ends.
enum TResizeStyle { rsNone, rsUpdate };

// NewSize is the size the neighbour would get; the handler may change it or refuse it.
using TCanResizeEvent = std::function<void(TComponent* Sender, int& NewSize, bool& Accept)>;

class TQdSplitter : public TGraphicControl {
 public:
  explicit TQdSplitter(TComponent* AOwner);
  ~TQdSplitter() override;

  bool ShowGrab() const { return FShowGrab; }
  void SetShowGrab(bool value);
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle value) { FResizeStyle = value; }
  // The neighbour never gets smaller than MinSize; with AutoSnap a drag below it
  // shrinks the neighbour to nothing.
  int MinSize() const { return FMinSize; }
  void SetMinSize(int value) { FMinSize = value < 1 ? 1 : value; }
  bool AutoSnap() const { return FAutoSnap; }
  void SetAutoSnap(bool value) { FAutoSnap = value; }

  TCanResizeEvent OnCanResize;
  // After any mouse press on the splitter, and after any release.
  TNotifyEvent OnEnterSizing;
  TNotifyEvent OnExitSizing;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void DoEnterSizing();
  virtual void DoExitSizing();

 private:
  bool Horizontal() const;  // sizes widths (aligned left or right)
  TControl* FindNeighbour() const;
  int NeighbourSize() const;
  int MaxNeighbourSize() const;
  void StartSizing(TPoint P);
  void DragTo(TPoint P);
  void SetNeighbourSize(int size);

  std::unique_ptr<TBitmap> FGrabBmp;
  bool FShowGrab = false;
  TResizeStyle FResizeStyle = rsUpdate;
  int FMinSize = 30;
  bool FAutoSnap = true;
  TControl* FControl = nullptr;  // the neighbour while sizing
  TPoint FDownPos;
  int FStartSize = 0;
  int FNewSize = 0;
};
