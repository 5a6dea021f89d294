#pragma once
// Windowed controls: a window of their own, children (windowed or not) laid out by Align,
// the keyboard focus, painting with optional double buffering, and controls over the
// system's window classes (their procedure handles what the control leaves alone).
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/ui/Controls.h"

class TWindowHook;

// How a windowed control's window is made; filled by CreateParams.
struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  UINT WindowClassStyle = CS_DBLCLKS;
  HBRUSH ClassBackground = nullptr;
  // A system window class (EDIT, LISTBOX ...) whose procedure handles what the control
  // leaves alone; empty for the layer's own class.
  String SysClassName;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  // The window, made on demand (the parents' windows first).
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded() { Handle(); }
  void DestroyHandle();
  // Makes the window anew (after a style change); its children follow.
  void RecreateWnd();

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const;
  // The topmost visible windowless child at a client point (disabled ones only when
  // allowed), or null.
  TControl* ControlAtPos(TPoint Pos, bool AllowDisabled) const;
  // Performs the message on each child until one sets a non-zero result.
  void Broadcast(TMessage& Message);
  bool ContainsControl(const TControl* control) const;

  void DisableAlign() { ++FAlignDisabled; }
  void EnableAlign();
  void Realign();

  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value);
  // Position among the parent's windowed children, which is the order Tab follows.
  int TabOrder() const;
  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();

  // Paints the control and its children into dc with the control's top-left at (X, Y).
  void PaintTo(HDC dc, int X, int Y);

  bool Showing() const override { return FShowing; }
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  String Text() const override;
  void SetText(const String& value) override;
  void Invalidate() override;
  void Repaint() override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
  virtual void CreateParams(TCreateParams& Params);
  // Makes the window from CreateParams; an override calls this first.
  virtual void CreateWnd();
  // The area aligned children share (a frame may take some of the client area).
  virtual void AdjustClientRect(TRect& Rect) {}
  // Paints the control itself into dc (the default: the window's default procedure).
  virtual void PaintWindow(HDC dc);
  void PaintControls(HDC dc);
  // Key set to 0 by KeyDown or KeyPress goes no further.
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char16_t& Key);
  virtual void DoEnter();
  virtual void DoExit();
  // The control takes Tab, an arrow, Enter or Escape itself instead of the form.
  virtual bool WantSpecialKey(WORD Key) { return false; }
  // Shows or hides the window when Showing changed (CM_SHOWINGCHANGED).
  virtual void ShowingChanged();

  void EnabledChanged() override;
  void VisibleChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  void FocusChanged(TWinControl* Focused) override;
  bool DialogKey(WORD Key, TShiftState Shift) override;

  // Shows or hides the window as Visible and the parents say.
  void UpdateShowing();

 private:
  friend class TControl;
  friend class TCustomForm;
  friend class TWindowHook;
  friend LRESULT CALLBACK ControlWndProc(HWND, UINT, WPARAM, LPARAM);

  void CreateHandle();
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void UpdateBounds();
  void NotifyControls(UINT Msg);
  void HandleDestroyed();
  bool MouseMessage(TMessage& Message);
  void MouseWheelMessage(TMessage& Message);
  void SetCursorMessage(TMessage& Message);
  void ContextMenuMessage(TMessage& Message);
  void KeyMessage(TMessage& Message);
  void ReflectedKey(TMessage& Message);
  bool IsMenuKey(const MSG& Key);
  void PaintMessage(TMessage& Message);
  void EraseBackground(TMessage& Message);
  void FocusMessage(TMessage& Message);
  bool ReflectToChild(TMessage& Message);
  void ControlColor(TMessage& Message);
  void UpdateWindowFont(bool redraw);

  HWND FHandle = nullptr;
  WNDPROC FDefWndProc = nullptr;
  std::vector<TControl*> FControls;
  std::vector<TWindowHook*> FHooks;
  bool FShowing = false;
  bool FDoubleBuffered = false;
  bool FTabStop = false;
  bool FTrackingMouseLeave = false;
  int FAlignDisabled = 0;
  bool FAligning = false;
  std::unique_ptr<TBrush> FBrush;
  TGdiObject<HFONT> FWindowFont;
};

// The control of one of this program's windows; null for any other window.
TWinControl* FindControl(HWND window);

// A control made for a form's layout: owned by parent, named, and placed in it.
template <class T>
T* CreateChild(TWinControl* parent, const String& name) {
  T* control = CreateComponent<T>(parent);
  control->SetName(name);
  control->SetParent(parent);
  return control;
}
