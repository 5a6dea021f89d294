#pragma once
// Controls that draw themselves on a canvas: windowless (TGraphicControl) and windowed
// (TCustomControl), and the canvas bound to a control.
#include <windows.h>

#include <memory>

#include "platform/ui/WinControl.h"
#include "platform/graphics/Graphics.h"

// A canvas on a control. While the control paints it draws into the paint context;
// at other times it takes a context of the control's window on demand, which is given
// back when the application is idle.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl& control);
  ~TControlCanvas() override;

  // Gives back a context taken from the window.
  void FreeHandle();
  // Draws into dc (locked) until EndPaint.
  void BeginPaint(HDC dc);
  void EndPaint();

 protected:
  void CreateHandle() override;

 private:
  TControl& FControl;
  HWND FWindow = nullptr;
  HDC FWindowDC = nullptr;
};

// Gives back the window contexts of all control canvases that are not locked.
void FreeDeviceContexts();

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;

  TCanvas& Canvas() { return *FCanvas; }
  void WndProc(TMessage& Message) override;

 protected:
  virtual void Paint() {}

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;

  TCanvas& Canvas() { return *FCanvas; }

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};
