#pragma once
// Hints: the small window with a control's hint text that shows when the mouse rests on
// the control, and the timing that shows and hides it.
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/ui/CustomControl.h"
#include "platform/ui/Timer.h"

// What the next hint shows; a control's HintShow may change all of it.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;        // screen point of the hint window's top-left corner
  int HintMaxWidth = 0;  // pixels the text may take before it wraps
  TRect CursorRect;      // in the control's client coordinates: the hint stays while the cursor is inside
  TPoint CursorPos;      // the cursor, in the control's client coordinates
  int HideTimeout = 0;   // milliseconds the hint stays; 0: until the cursor leaves
  String HintStr;
  void* HintData = nullptr;
};

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* AOwner);

  // The size the window needs for the text (its top-left at 0, 0).
  virtual TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData);
  // Shows the text in the rectangle (screen coordinates), kept on the monitor.
  virtual void ActivateHint(TRect Rect, const String& AHint);
  // Hides the window.
  void ReleaseHandle();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  // Draws the frame (the non-client area); the default is a one-pixel raised edge.
  virtual void NCPaint(HDC dc);
  void WndProc(TMessage& Message) override;
};

// Makes a hint window owned by the given owner (the application, for its hints).
using THintWindowClass = std::function<THintWindow*(TComponent* owner)>;

class THintController {
 public:
  // Hint windows are owned by owner; timers come from CreateTimer.
  explicit THintController(TComponent& owner);
  ~THintController();

  // Milliseconds: the rest before a hint shows, the shorter rest when another hint was
  // showing a moment ago, and how long a hint stays.
  int HintPause = 500;
  int HintShortPause = 50;
  int HintHidePause = 2500;

  // Off: no hints, and the hint window is freed; on again: made anew from the class.
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  void SetHintWindowClass(THintWindowClass value) { FHintWindowClass = std::move(value); }
  THintWindow* HintWindow() const { return FHintWindow; }
  bool HintShowing() const;
  TControl* HintControl() const { return FHintControl; }

  // The mouse moved to ScreenPos over control (null: over no control of the program).
  void MouseMoved(TControl* control, TPoint ScreenPos);
  // Hides the hint and forgets the control (keys, clicks, deactivation).
  void CancelHint();
  // Shows the hint of the control under the last mouse position now.
  void ActivateHint();
  void ControlDestroying(TControl* control);

 private:
  void HideHint();
  void StartShowTimer(int pause);
  void HideTimerFired();

  TComponent& FOwner;
  bool FShowHint = true;
  THintWindowClass FHintWindowClass;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  TPoint FMousePos;
  TRect FCursorRect;  // screen coordinates
  bool FHintActive = false;
  std::unique_ptr<ITimer> FShowTimer;
  std::unique_ptr<ITimer> FHideTimer;
};
