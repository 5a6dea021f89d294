/*
 * Keeps two scroll bar objects in step with the window's own scroll bars and slides the children
 * when a position changes. Setters on TControlScrollBar call back into the owning control: range
 * and visibility changes go to UpdateScrollBars, and position changes go to PositionChanged, which
 * moves every child by the negative of the change and copies the position to the window.
 * UpdateScrollBars works out from the client size which bars show and their pages, clamps
 * positions again and sends each bar's SCROLLINFO. FUpdatingScrollBars blocks re-entry while it
 * runs. WndProc feeds WM_HSCROLL, WM_VSCROLL and WM_SIZE into this path.
 */
#include "platform/ui/ScrollingWinControl.h"

#include <algorithm>
#include <vector>

void TControlScrollBar::SetRange(int value) {
  // Negative ranges become 0, e.g. SetRange(-5) stores 0.
  value = std::max(value, 0);
  if (value == FRange) return;
  FRange = value;
  FControl.UpdateScrollBars();
}

// A hidden bar cannot scroll. For example, range 500 and page 200 give 300 while the bar is shown,
// and 0 while it is hidden.
int TControlScrollBar::MaxPosition() const { return FShown ? std::max(FRange - FPage, 0) : 0; }

void TControlScrollBar::SetPosition(int value) {
  // Without a window the pages are unknown: the range bounds the position until then.
  const int limit = FControl.HandleAllocated() ? MaxPosition() : (FVisible ? FRange : 0);
  value = std::clamp(value, 0, limit);
  if (value == FPosition) return;
  const int old = FPosition;
  FPosition = value;
  // PositionChanged reads the new FPosition from the bar, so it is stored before the call.
  FControl.PositionChanged(*this, old);
}

void TControlScrollBar::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  FControl.UpdateScrollBars();
}

int TControlScrollBar::PageSize() const {
  // Measured now from the client rectangle, unlike FPage, which holds the value from the last
  // UpdateScrollBars.
  const TRect client = FControl.ClientRect();
  return FKind == sbHorizontal ? client.Width() : client.Height();
}

bool TControlScrollBar::IsScrollBarVisible() const {
  if (!FControl.HandleAllocated()) return false;
  // Handle() is not const, hence the cast; the handle exists here, as checked above.
  const HWND window = const_cast<TScrollingWinControl&>(FControl).Handle();
  return (GetWindowLongPtrW(window, GWL_STYLE) & (FKind == sbHorizontal ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

void TControlScrollBar::ScrollMessage(WORD code) {
  const int bar = FKind == sbHorizontal ? SB_HORZ : SB_VERT;
  switch (code) {
    case SB_LINEUP:
      SetPosition(FPosition - FIncrement);
      break;
    case SB_LINEDOWN:
      SetPosition(FPosition + FIncrement);
      break;
    case SB_PAGEUP:
      // A page is at least 1, so paging still moves a bar whose page is 0.
      SetPosition(FPosition - std::max(FPage, 1));
      break;
    case SB_PAGEDOWN:
      SetPosition(FPosition + std::max(FPage, 1));
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // Without tracking, drag messages are ignored and only the SB_THUMBPOSITION sent on release
      // scrolls.
      if (code == SB_THUMBTRACK && !FTracking) break;
      // The message carries only 16 bits of the position; the bar has all of them.
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(FControl.Handle(), bar, &info)) SetPosition(info.nTrackPos);
      break;
    }
    case SB_TOP:
      SetPosition(0);
      break;
    case SB_BOTTOM:
      // Asks for the range and lets SetPosition clamp it to the last page, e.g. range 500 with
      // page 200 ends at 300.
      SetPosition(FRange);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner), FHorzScrollBar(*this, sbHorizontal), FVertScrollBar(*this, sbVertical) {}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  // The window is new: its bars are hidden until they are told otherwise.
  FHorzScrollBar.FShown = false;
  FVertScrollBar.FShown = false;
  UpdateScrollBars();
}

void TScrollingWinControl::ScrollBy(int DeltaX, int DeltaY) {
  if (DeltaX == 0 && DeltaY == 0) return;
  // Alignment is held off while the children move one by one, and it is enabled again even if a
  // SetBounds throws.
  DisableAlign();
  try {
    // The loop walks a list of the children taken before any of them is moved.
    std::vector<TControl*> children;
    for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
    for (TControl* child : children)
      child->SetBounds(child->Left() + DeltaX, child->Top() + DeltaY, child->Width(), child->Height());
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
  Invalidate();
}

void TScrollingWinControl::PositionChanged(TControlScrollBar& bar, int oldPosition) {
  // Content moves opposite to the bar. For example, a position going from 0 to 40 gives delta -40,
  // shifting each child 40 pixels up or left.
  const int delta = oldPosition - bar.FPosition;
  if (bar.FKind == sbHorizontal)
    ScrollBy(delta, 0);
  else
    ScrollBy(0, delta);
  // During UpdateScrollBars the full SCROLLINFO is sent there, so the position alone is sent only
  // outside it.
  if (!HandleAllocated() || FUpdatingScrollBars) return;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = bar.FPosition;
  SetScrollInfo(Handle(), bar.FKind == sbHorizontal ? SB_HORZ : SB_VERT, &info, TRUE);
}

void TScrollingWinControl::UpdateScrollBars() {
  if (!HandleAllocated() || FUpdatingScrollBars) return;
  // A minimised window has no client area; its bars are worked out again on restoring.
  if (IsIconic(GetAncestor(Handle(), GA_ROOT))) return;
  FUpdatingScrollBars = true;
  try {
    const HWND window = Handle();
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    // The client size without either bar.
    RECT client;
    GetClientRect(window, &client);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // Adds back the width of any bar the window shows now, so width and height are the client size
    // with no bars. For example, a client 300 wide with a 17-pixel vertical bar gives 317.
    const int width = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
    const int height = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
    // A bar that shows takes room from the other direction, which may need its bar then.
    bool horz = false, vert = false;
    // Two passes settle the interplay. Take 317x217 with ranges 310 and 220. Pass one: horz is
    // false (310 <= 317) and vert is true (220 > 217). Pass two: horz becomes true (310 > 300) and
    // vert stays true (220 > 200).
    for (int pass = 0; pass < 2; ++pass) {
      horz = FHorzScrollBar.FVisible && FHorzScrollBar.FRange > width - (vert ? barWidth : 0);
      vert = FVertScrollBar.FVisible && FVertScrollBar.FRange > height - (horz ? barHeight : 0);
    }
    FHorzScrollBar.FShown = horz;
    FVertScrollBar.FShown = vert;
    FHorzScrollBar.FPage = std::max(width - (vert ? barWidth : 0), 0);
    FVertScrollBar.FPage = std::max(height - (horz ? barHeight : 0), 0);
    for (TControlScrollBar* bar : {&FHorzScrollBar, &FVertScrollBar}) {
      const int old = bar->FPosition;
      // Clamping against the new pages lets a grown window pull a position back, which moves the
      // children.
      bar->FPosition = std::clamp(bar->FPosition, 0, bar->MaxPosition());
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_ALL;
      if (bar->FShown) {
        // The scroll range's ends are inclusive, so range 500 is sent as 0..499 with the page
        // beside it.
        info.nMax = bar->FRange - 1;
        info.nPage = static_cast<UINT>(bar->FPage);
        info.nPos = bar->FPosition;
      }
      // An empty range hides the bar.
      SetScrollInfo(window, bar->FKind == sbHorizontal ? SB_HORZ : SB_VERT, &info, TRUE);
      // PositionChanged moves the children here but, with FUpdatingScrollBars set, sends no
      // separate position to the window.
      if (bar->FPosition != old) PositionChanged(*bar, old);
    }
  } catch (...) {
    // The flag is reset before rethrowing, or every later UpdateScrollBars would return at once.
    FUpdatingScrollBars = false;
    throw;
  }
  FUpdatingScrollBars = false;
}

void TScrollingWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The window's own bars; a scroll bar control's message goes to that control.
      if (Message.LParam == 0) {
        (Message.Msg == WM_HSCROLL ? FHorzScrollBar : FVertScrollBar).ScrollMessage(LOWORD(Message.WParam));
        Message.Result = 0;
        return;
      }
      break;
    case WM_SIZE:
      // Base handling comes first, so the new client size is in place when the bars are worked out
      // again.
      TWinControl::WndProc(Message);
      UpdateScrollBars();
      return;
  }
  TWinControl::WndProc(Message);
}
