#pragma once
// The base of all controls, and the windowless ones, painted by their parent. Controls
// take their messages through WndProc; notifications between controls are CM_ messages
// sent with Perform and turned into the virtual methods below.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/AlignLayout.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Component.h"
#include "platform/base/Geometry.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/base/String.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TWindowHook;
struct THintInfo;

enum TControlStyleFlag : unsigned {
  csCaptureMouse = 1,  // a left press captures the mouse until the release
  csClickEvents = 2,   // a left press and release inside makes a click
  csOpaque = 4,        // paints all of itself: the parent need not erase behind it
  csDoubleClicks = 8,  // double clicks arrive as such, else as a second press
};
using TControlStyle = unsigned;

// Controls use bsNone and bsSingle; forms all of them.
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

using TMouseEvent = std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TComponent* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TComponent* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TComponent* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TComponent* Sender, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TComponent* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TComponent* Sender, char16_t& Key)>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // Place, in the parent's client coordinates (a top-level window: the screen's).
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);

  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all parents up to a shown window.
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);

  // Changing the font or the colour clears ParentFont or ParentColor; with them set the
  // control follows its parent's.
  TFont& Font() { return *FFont; }
  const TFont& Font() const { return *FFont; }
  void SetFont(const TFont& value) { FFont->Assign(value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);

  virtual String Text() const { return FText; }
  virtual void SetText(const String& value);
  String Caption() const { return Text(); }
  void SetCaption(const String& value) { SetText(value); }

  const String& Hint() const { return FHint; }
  void SetHint(const String& value) { FHint = value; }
  // With ParentShowHint (the default) the parent's answer.
  bool ShowHint() const;
  void SetShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value) { FParentShowHint = value; }

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* value) { FPopupMenu = value; }
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle value) { FControlStyle = value; }

  // The control gets every mouse message until it lets go (windowless controls through
  // their parent's window).
  bool MouseCapture() const;
  void SetMouseCapture(bool value);

  virtual void Invalidate();
  void Update();  // paints what is invalid now
  virtual void Repaint();

  // Sends a message straight to WndProc, not through Windows.
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  virtual void WndProc(TMessage& Message);
  // What a message does when WndProc leaves it alone: nothing for a windowless control,
  // the window's default procedure for a windowed one.
  virtual void DefaultHandler(TMessage& Message);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TContextPopupEvent OnContextPopup;

 protected:
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // MousePos in screen coordinates. The default fires OnMouseWheel and then, unless that
  // handled it, one DoMouseWheelUp or DoMouseWheelDown per notch. True: handled.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  // A context menu is asked for at MousePos (client coordinates; (-1, -1) from the
  // keyboard). The default fires OnContextPopup.
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  virtual void Resize();

  // Notifications (CM_ messages).
  virtual void EnabledChanged();
  virtual void VisibleChanged();
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void TextChanged() {}
  virtual void SysColorChange() {}
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void CancelMode(TControl* Sender) {}
  virtual void ButtonPressed(TControl* Sender) {}
  virtual void FocusChanged(TWinControl* Focused) {}
  // A hint is about to show for this control; it may change the text, the place and the
  // cursor rectangle. False: no hint.
  virtual bool HintShow(THintInfo& Info) { return true; }
  // The pause before this control's hint shows (WasActive: a hint was showing).
  virtual void HintShowPause(bool WasActive, int& Pause) {}
  // Tab, arrows, Enter or Escape unwanted by the focused control; true when handled.
  virtual bool DialogKey(WORD Key, TShiftState Shift) { return false; }

  // Tells the focused control of each form up the parent chain to cancel any mode.
  void SendCancelMode(TControl* Sender);
  // Asks the parent to lay out its aligned children again.
  void RequestAlign();
  bool IsLoading() const { return ComponentState() & csLoading; }

 private:
  friend class TWinControl;
  friend class TCustomForm;
  friend TControl* CaptureControl();

  void FontChangedHandler();
  void TakeParentFont();
  void TakeParentColor();
  static void SetCaptureControl(TControl* control);
  void ButtonDown(TMessage& Message, TMouseButton Button, bool Double);
  void ButtonUp(TMessage& Message, TMouseButton Button);
  bool ContextMenu(TPoint ClientPos, TPoint ScreenPos, bool FromKeyboard);

  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FTakingParentFont = false;
  TColor FColor = clWindow;
  bool FParentColor = true;
  String FText;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  bool FClicked = false;
  int FWheelAccumulator = 0;

  // The windowless control (or the windowed one) that captured the mouse last.
  static TControl* FCaptureControl;
};

// The form a control lies on (the control itself for a form); null when none.
TCustomForm* GetParentForm(const TControl* control);
// The control under a screen point, windowless children included.
TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled);
// The control that holds the mouse, if any.
TControl* CaptureControl();

// Windowed controls come with the controls: whoever uses one uses the other.
#include "platform/ui/WinControl.h"
