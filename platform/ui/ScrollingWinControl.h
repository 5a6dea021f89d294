#pragma once
// A windowed control whose window scroll bars are objects: each bar has a range (the
// extent of what the control shows, in pixels), a position and a line increment; its
// page is the client size along it. A bar shows only while its range exceeds the page.
// Moving a position moves every child the other way, so the content slides under the
// client area.
#include <windows.h>

#include "platform/ui/WinControl.h"

enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollingWinControl;

class TControlScrollBar {
 public:
  TControlScrollBar(const TControlScrollBar&) = delete;
  TControlScrollBar& operator=(const TControlScrollBar&) = delete;

  TScrollBarKind Kind() const { return FKind; }
  // At least 0; the position is clamped again when the range shrinks.
  int Range() const { return FRange; }
  void SetRange(int value);
  // Clamped to 0 .. Range - page (0 while the bar is hidden); the children move by the
  // difference at once.
  int Position() const { return FPosition; }
  void SetPosition(int value);
  // The step of the bar's arrow buttons (default 8).
  int Increment() const { return FIncrement; }
  void SetIncrement(int value) { FIncrement = value > 0 ? value : 1; }
  // Dragging the thumb scrolls at once (on) or on its release (off, the default).
  bool Tracking() const { return FTracking; }
  void SetTracking(bool value) { FTracking = value; }
  // May show at all (default on); off hides it and scrolls it back to 0.
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  // The client size along the bar.
  int PageSize() const;
  // The bar is shown now (the window's own answer).
  bool IsScrollBarVisible() const;

 private:
  friend class TScrollingWinControl;
  TControlScrollBar(TScrollingWinControl& control, TScrollBarKind kind) : FControl(control), FKind(kind) {}
  int MaxPosition() const;
  // A WM_HSCROLL or WM_VSCROLL of this bar.
  void ScrollMessage(WORD code);

  TScrollingWinControl& FControl;
  TScrollBarKind FKind;
  int FRange = 0;
  int FPosition = 0;
  int FIncrement = 8;
  bool FTracking = false;
  bool FVisible = true;
  bool FShown = false;  // as last given to the window
  int FPage = 0;        // as last computed from the client size
};

class TScrollingWinControl : public TWinControl {
 public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;

  TControlScrollBar& HorzScrollBar() { return FHorzScrollBar; }
  TControlScrollBar& VertScrollBar() { return FVertScrollBar; }
  const TControlScrollBar& HorzScrollBar() const { return FHorzScrollBar; }
  const TControlScrollBar& VertScrollBar() const { return FVertScrollBar; }

  // Moves every child by (DeltaX, DeltaY) and repaints; the positions stay as they are.
  void ScrollBy(int DeltaX, int DeltaY);

  void WndProc(TMessage& Message) override;

 protected:
  void CreateWnd() override;
  // Works out which bars show and their pages from the client size, clamps the
  // positions (moving the children when one changes) and tells the window.
  void UpdateScrollBars();

 private:
  friend class TControlScrollBar;
  // The bar's position changed from oldPosition: the children follow.
  void PositionChanged(TControlScrollBar& bar, int oldPosition);

  TControlScrollBar FHorzScrollBar;
  TControlScrollBar FVertScrollBar;
  bool FUpdatingScrollBars = false;
};
