#pragma once
// Counted switching off of a window's redrawing for controls that change much at once.
class TWinControl;

class TRedrawLock {
 public:
  // The first call stops the redrawing of a visible window; a hidden one is left alone,
  // since switching redrawing on again would show it.
  void Begin(TWinControl& AControl);
  // Counts down unless already at 0; when the count is 0 afterwards, redrawing is on again
  // and the window repaints whole, frame included (scroll bars that came or went while
  // redrawing was off were never drawn).
  void End(TWinControl& AControl);
  int Count() const { return FCount; }

 private:
  int FCount = 0;
  bool FStopped = false;
};

// Keeps a control's BeginUpdate/EndUpdate bracket closed for a scope, however it ends.
template <class T>
class TUpdateScope {
 public:
  explicit TUpdateScope(T& AControl) : FControl(AControl) { FControl.BeginUpdate(); }
  ~TUpdateScope() { FControl.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  T& FControl;
};
