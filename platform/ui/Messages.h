#pragma once
// Window messages as the controls see them, and the layer's own notifications between
// controls (CM_) and reflected control messages (CN_).
#include <windows.h>

#include "platform/base/Geometry.h"
#include "platform/ui/ShortCut.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// Notifications between controls; sent with TControl::Perform, never through Windows
// (except CM_RELEASE and the application's own, which are posted or sent to a window).
inline constexpr UINT CM_BASE = 0xB000;
enum : UINT {
  CM_ENABLEDCHANGED = CM_BASE + 1,
  CM_VISIBLECHANGED,
  CM_FONTCHANGED,
  CM_COLORCHANGED,
  CM_TEXTCHANGED,
  CM_SYSCOLORCHANGE,
  CM_SHOWINGCHANGED,
  CM_PARENTFONTCHANGED,
  CM_PARENTCOLORCHANGED,
  CM_MOUSEENTER,
  CM_MOUSELEAVE,
  CM_CANCELMODE,      // LParam: the control that cancels (may be null)
  CM_BUTTONPRESSED,   // LParam: the button that went down
  CM_FOCUSCHANGED,    // LParam: the control that has the focus now
  CM_WANTSPECIALKEY,  // WParam: virtual key; Result non-zero: the control takes it
  CM_DIALOGKEY,       // WParam: virtual key, LParam: key data; Result non-zero: handled
  CM_HINTSHOW,        // LParam: THintInfo*; Result non-zero: no hint
  CM_HINTSHOWPAUSE,   // WParam: a hint was showing, LParam: int* pause in ms
  CM_APPKEYDOWN,      // to the application window: WParam key, LParam key data
  CM_APPSYSCOMMAND,   // to the application window: WParam and LParam of a WM_SYSCOMMAND
  CM_RELEASE,         // posted to a form that frees itself
};

// A child control's WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR..., scroll and key messages come
// back to it under CN_BASE + the message number (keys from the message loop, the
// others from its parent).
inline constexpr UINT CN_BASE = 0xBC00;
enum : UINT {
  CN_KEYDOWN = CN_BASE + WM_KEYDOWN,
  CN_KEYUP = CN_BASE + WM_KEYUP,
  CN_CHAR = CN_BASE + WM_CHAR,
  CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN,
  CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP,
  CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
  CN_COMMAND = CN_BASE + WM_COMMAND,
  CN_NOTIFY = CN_BASE + WM_NOTIFY,
  CN_HSCROLL = CN_BASE + WM_HSCROLL,
  CN_VSCROLL = CN_BASE + WM_VSCROLL,
  CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
  CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM,
  CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT,
  CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX,
  CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN,
  CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC,
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Buttons and modifiers of a mouse message (its MK_ flags), Alt from the key state.
TShiftState MouseShiftState(WPARAM keys);
// The point packed into a mouse message's LParam (signed, client or screen).
TPoint PointFromLParam(LPARAM lParam);
LPARAM PointToLParam(TPoint point);
