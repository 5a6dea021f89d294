#include "platform/ui/CustomControl.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Canvases that hold a window's context outside painting. A GIF's painter thread takes
// contexts too, so the list has a lock; canvases themselves die on the GUI thread only,
// where the list is also walked.
std::vector<TControlCanvas*>& CanvasesWithContext() {
  static std::vector<TControlCanvas*> canvases;
  return canvases;
}

std::mutex& CanvasListLock() {
  static std::mutex lock;
  return lock;
}

// Draws into the context while the control paints, however Paint ends.
class TPaintScope {
 public:
  TPaintScope(TControlCanvas& canvas, HDC dc) : FCanvas(canvas) { FCanvas.BeginPaint(dc); }
  ~TPaintScope() { FCanvas.EndPaint(); }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;

 private:
  TControlCanvas& FCanvas;
};

}  // namespace

TControlCanvas::TControlCanvas(TControl& control) : FControl(control) {}

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::CreateHandle() {
  HDC dc = nullptr;
  if (auto* windowed = dynamic_cast<TWinControl*>(&FControl)) {
    FWindow = windowed->Handle();
    dc = GetDC(FWindow);
  } else if (TWinControl* parent = FControl.Parent()) {
    FWindow = parent->Handle();
    dc = GetDC(FWindow);
    if (dc) {
      SetViewportOrgEx(dc, FControl.Left(), FControl.Top(), nullptr);
      IntersectClipRect(dc, 0, 0, FControl.Width(), FControl.Height());
    }
  }
  if (!dc) return;  // the canvas then refuses to draw
  FWindowDC = dc;
  {
    std::lock_guard<std::mutex> guard(CanvasListLock());
    CanvasesWithContext().push_back(this);
  }
  SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
  if (!FWindowDC) return;
  SetHandle(nullptr);
  ReleaseDC(FWindow, FWindowDC);
  FWindowDC = nullptr;
  FWindow = nullptr;
  std::lock_guard<std::mutex> guard(CanvasListLock());
  std::erase(CanvasesWithContext(), this);
}

void TControlCanvas::BeginPaint(HDC dc) {
  Lock();
  FreeHandle();
  SetHandle(dc);
}

void TControlCanvas::EndPaint() {
  SetHandle(nullptr);
  Unlock();
}

void FreeDeviceContexts() {
  std::vector<TControlCanvas*> canvases;
  {
    std::lock_guard<std::mutex> guard(CanvasListLock());
    canvases = CanvasesWithContext();
  }
  for (TControlCanvas* canvas : canvases) {
    if (!canvas->TryLock()) continue;
    canvas->FreeHandle();
    canvas->Unlock();
  }
}

// ---------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_PAINT && Message.WParam) {
    TPaintScope scope(*FCanvas, reinterpret_cast<HDC>(Message.WParam));
    Paint();
    return;
  }
  TControl::WndProc(Message);
}

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {}

TCustomControl::~TCustomControl() {
  // The window goes first, while the canvas may still be asked to paint.
  DestroyHandle();
}

void TCustomControl::PaintWindow(HDC dc) {
  TPaintScope scope(*FCanvas, dc);
  Paint();
}
