/*
 * Paints the grid's cells and keeps the window's own scroll bars and the keyboard and wheel
 * navigation in step with the grid's position. TViewOptions holds the colours and bar switches;
 * its setters write only on a change and then either repaint the owner or make it set its bars
 * again, which is why the grid befriends it. DrawCell lays down the background (a gradient for
 * fixed cells, an alpha-blended selection bitmap for selected ones) before calling the owner's
 * OnDrawCell. Changes of size, position, widths, heights, showing and scrolling lead into
 * UpdateScrollBars, which guards itself against re-entry. Key and wheel actions are chosen by the
 * QdGridMath functions and carried out by Navigate inside a TUpdateScope.
 */
#include "QdUnits/controls/QdGrid.h"

#include "platform/graphics/ColorMath.h"
#include "platform/ui/GridMath.h"
#include "platform/ui/SystemInfo.h"

namespace QdGrid {

// Writing an equal value returns at once, so setting an option to what it already holds causes no
// repaint.
template <class T>
void TViewOptions::ChangeLook(T& AField, T AValue) {
  if (AField == AValue) return;
  AField = AValue;
  FOwner.Invalidate();
}

// A bar switch triggers the owner's private UpdateScrollBars instead of a repaint; the friend
// declaration in TQdGrid makes that call possible.
void TViewOptions::ChangeBar(bool& AField, bool AValue) {
  if (AField == AValue) return;
  AField = AValue;
  FOwner.UpdateScrollBars();
}

// FOwner is not copied, so each options object stays bound to the grid that created it.
void TViewOptions::Assign(const TViewOptions& ASource) {
  FFixedFontColor = ASource.FFixedFontColor;
  FFixedNormalStartColor = ASource.FFixedNormalStartColor;
  FFixedNormalEndColor = ASource.FFixedNormalEndColor;
  FFixedHotStartColor = ASource.FFixedHotStartColor;
  FFixedHotEndColor = ASource.FFixedHotEndColor;
  FSelectedFontColor = ASource.FSelectedFontColor;
  FInactiveSelectedFontColor = ASource.FInactiveSelectedFontColor;
  FSelectedColor = ASource.FSelectedColor;
  FInactiveSelectedColor = ASource.FInactiveSelectedColor;
  FSelectedColorAlphaBlendValue = ASource.FSelectedColorAlphaBlendValue;
  FShowHorzScrollBar = ASource.FShowHorzScrollBar;
  FShowVertScrollBar = ASource.FShowVertScrollBar;
}

// Reads the running system; the two-argument form depends only on its arguments.
void TViewOptions::AdjustDefaultColors() { AdjustDefaultColors(VisualStylesEnabled(), WindowsVersion().Major); }

// Three looks: no visual styles, visual styles with a major version below 6, and 6 or later; the
// middle one derives its gradient stops from clBtnFace with the offsets 15, -10, 25 and 0.
void TViewOptions::AdjustDefaultColors(bool AVisualStyles, int AWindowsMajor) {
  if (!AVisualStyles) {
    FFixedNormalStartColor = 0xECECEC;
    FFixedNormalEndColor = 0xCECECE;
    FFixedHotStartColor = 0xF6F6F6;
    FFixedHotEndColor = 0xD8D8D8;
  } else if (AWindowsMajor < 6) {
    FFixedNormalStartColor = GetHighLightColor(clBtnFace, 15);
    FFixedNormalEndColor = GetHighLightColor(clBtnFace, -10);
    FFixedHotStartColor = GetHighLightColor(clBtnFace, 25);
    FFixedHotEndColor = GetHighLightColor(clBtnFace, 0);
  } else {
    FFixedNormalStartColor = 0xF5F5F5;
    FFixedNormalEndColor = 0xE6E6E6;
    FFixedHotStartColor = 0xFFFFFF;
    FFixedHotEndColor = 0xF0F0F0;
  }
  FSelectedColor = BlendColor(clHighlight, clWhite, 25);
  // Must follow the branch above: it blends the freshly chosen normal end colour, so the inactive
  // selection follows the fixed-cell look.
  FInactiveSelectedColor = BlendColor(FFixedNormalEndColor, clWhite, 25);
}

void TViewOptions::SetFixedFontColor(TColor AValue) { ChangeLook(FFixedFontColor, AValue); }
void TViewOptions::SetFixedNormalStartColor(TColor AValue) { ChangeLook(FFixedNormalStartColor, AValue); }
void TViewOptions::SetFixedNormalEndColor(TColor AValue) { ChangeLook(FFixedNormalEndColor, AValue); }
void TViewOptions::SetFixedHotStartColor(TColor AValue) { ChangeLook(FFixedHotStartColor, AValue); }
void TViewOptions::SetFixedHotEndColor(TColor AValue) { ChangeLook(FFixedHotEndColor, AValue); }
void TViewOptions::SetSelectedFontColor(TColor AValue) { ChangeLook(FSelectedFontColor, AValue); }
void TViewOptions::SetInactiveSelectedFontColor(TColor AValue) { ChangeLook(FInactiveSelectedFontColor, AValue); }
void TViewOptions::SetSelectedColor(TColor AValue) { ChangeLook(FSelectedColor, AValue); }
void TViewOptions::SetInactiveSelectedColor(TColor AValue) { ChangeLook(FInactiveSelectedColor, AValue); }
void TViewOptions::SetSelectedColorAlphaBlendValue(uint8_t AValue) {
  ChangeLook(FSelectedColorAlphaBlendValue, AValue);
}
// The bar switches go through ChangeBar, every other setter through ChangeLook.
void TViewOptions::SetShowHorzScrollBar(bool AValue) { ChangeBar(FShowHorzScrollBar, AValue); }
void TViewOptions::SetShowVertScrollBar(bool AValue) { ChangeBar(FShowVertScrollBar, AValue); }

}  // namespace QdGrid

TQdGrid::TQdGrid(TComponent* AOwner)
    : TCustomGrid(AOwner),
      FViewOptions(std::make_unique<QdGrid::TViewOptions>(*this)),
      FSelectedColorBmp(std::make_unique<TBitmap>()) {
  // Adds goThumbTracking to the inherited options, so the grid scrolls while the thumb is being
  // dragged.
  SetOptions(Options() | goThumbTracking);
}

TQdGrid::~TQdGrid() = default;

void TQdGrid::BeginUpdate() { FRedrawLock.Begin(*this); }

void TQdGrid::EndUpdate() { FRedrawLock.End(*this); }

void TQdGrid::CreateParams(TCreateParams& Params) {
  TCustomGrid::CreateParams(Params);
  // Both bar styles are set from the start; UpdateScrollBar later hides whichever one is not
  // wanted.
  Params.Style |= WS_HSCROLL | WS_VSCROLL;
}

void TQdGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  // UpdateScrollBars returns early while there is no handle, so the bars are first set here, once
  // the window exists.
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------
// Painting

void TQdGrid::DrawCell(int ACol, int64_t ARow, const TRect& ARect, TGridDrawState AState) {
  // Brush and font are reset for every cell, so a colour or the clear brush left by the previous
  // cell's owner drawing does not carry over.
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(Color());
  canvas.Font().Assign(Font());
  const QdGrid::TViewOptions& o = *FViewOptions;
  if (AState & gdFixed) {
    // Pressed looks sunken: the normal gradient upside down.
    if (AState & gdPressed)
      canvas.GradientFill(ARect, o.FixedNormalEndColor(), o.FixedNormalStartColor(), gdVertical);
    else if (AState & gdHotTrack)
      canvas.GradientFill(ARect, o.FixedHotStartColor(), o.FixedHotEndColor(), gdVertical);
    else
      canvas.GradientFill(ARect, o.FixedNormalStartColor(), o.FixedNormalEndColor(), gdVertical);
  } else {
    canvas.FillRect(ARect);
    // An empty cell is skipped, so the bitmap is never sized to nothing.
    if ((AState & gdSelected) && !ARect.IsEmpty()) {
      const bool focused = Focused();
      // The selection is filled into one reused bitmap the size of the cell, at origin 0,0, and
      // then blended onto the cell with SelectedColorAlphaBlendValue: 255 covers the background, 0
      // leaves it as it is.
      const TRect cell{0, 0, ARect.Width(), ARect.Height()};
      FSelectedColorBmp->SetSize(cell.Right, cell.Bottom);
      TCanvas& selection = FSelectedColorBmp->Canvas();
      selection.Brush().SetColor(focused ? o.SelectedColor() : o.InactiveSelectedColor());
      selection.FillRect(cell);
      // The text colour is chosen here for the owner's drawing, following the focus just like the
      // fill.
      canvas.Font().SetColor(focused ? o.SelectedFontColor() : o.InactiveSelectedFontColor());
      canvas.AlphaBlend(ARect, selection, cell, o.SelectedColorAlphaBlendValue());
    }
  }
  // The owner's text leaves the painted background as it is.
  canvas.Brush().SetStyle(bsClear);
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// ---------------------------------------------------------------------------
// Scroll bars

void TQdGrid::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  // Showing or hiding a bar resizes the client area, which comes back here.
  if (FUpdatingBars) {
    // A nested call only records that something changed; the outer loop below runs once more.
    FBarsPending = true;
    return;
  }
  FUpdatingBars = true;
  // At most three passes: showing one bar shrinks the client area, which can make the other bar
  // needed, which can change the first again; the loop stops at the first pass with no nested
  // call.
  for (int pass = 0; pass < 3; ++pass) {
    FBarsPending = false;
    UpdateScrollBar(SB_HORZ);
    UpdateScrollBar(SB_VERT);
    if (!FBarsPending) break;
  }
  FUpdatingBars = false;
}

void TQdGrid::UpdateScrollBar(int ABar) {
  if (!HandleAllocated()) return;
  // The switch, visible count, total count, fixed count and first scrolled index of the bar's own
  // direction go in; Shown, Max, Page and Pos come out.
  const TGridScrollBarInfo info =
      ABar == SB_HORZ
          ? GridScrollBarInfo(FViewOptions->ShowHorzScrollBar(), VisibleColCount(), ColCount(), FixedCols(), LeftCol())
          : GridScrollBarInfo(FViewOptions->ShowVertScrollBar(), VisibleRowCount(), RowCount(), FixedRows(), TopRow());
  const HWND window = Handle();
  SCROLLINFO old{};
  old.cbSize = sizeof(old);
  old.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // When the old values cannot be read, known is false and the new values are always written.
  const bool known = GetScrollInfo(window, ABar, &old) != FALSE;
  // Setting a scrollable range shows a hidden bar for a moment: only set what changed.
  if (!known || old.nMin != 0 || old.nMax != info.Max || old.nPage != UINT(info.Page) || old.nPos != info.Pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = info.Max;
    si.nPage = UINT(info.Page);
    si.nPos = info.Pos;
    SetScrollInfo(window, ABar, &si, TRUE);
  }
  // Visibility is read back from the window style rather than tracked, and ShowScrollBar is called
  // only on a mismatch, since showing or hiding resizes the client area.
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const bool shown = (style & (ABar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
  if (shown != info.Shown) ShowScrollBar(window, ABar, info.Shown);
}

void TQdGrid::SizeChanged(int AOldColCount, int64_t AOldRowCount) { UpdateScrollBars(); }

void TQdGrid::TopLeftChanged() {
  UpdateScrollBars();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TQdGrid::ColWidthsChanged() {
  UpdateScrollBars();
  if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TQdGrid::RowHeightsChanged() {
  UpdateScrollBars();
  if (OnRowHeightsChanged) OnRowHeightsChanged(this);
}

void TQdGrid::LinesChanged() { UpdateScrollBars(); }

// The bars are set before OnResize fires, and the whole client area is then repainted.
void TQdGrid::Resize() {
  UpdateScrollBars();
  TCustomGrid::Resize();  // OnResize
  Invalidate();
}

void TQdGrid::ShowingChanged() {
  TCustomGrid::ShowingChanged();
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------
// Keyboard and wheel

TQdGridMove TQdGrid::Navigate(TQdGridAction AAction, bool AWrap) {
  // Only the two column actions work on columns; page moves always act on rows.
  const bool rows = AAction != qgaColBack && AAction != qgaColForward;
  const TQdGridAxis axis = rows ? TQdGridAxis{Row(), TopRow(), RowCount(), FixedRows(), VisibleRowCount()}
                                : TQdGridAxis{Col(), LeftCol(), ColCount(), FixedCols(), VisibleColCount()};
  TQdGridMove move;
  switch (AAction) {
    case qgaRowBack:
    case qgaColBack: move = QdGridStepBack(axis, AWrap); break;
    case qgaRowForward:
    case qgaColForward: move = QdGridStepForward(axis, AWrap); break;
    case qgaPageBack: move = QdGridPageBack(axis); break;
    case qgaPageForward: move = QdGridPageForward(axis); break;
    // No action: returns a move with Moved false and leaves the bar untouched.
    case qgaNone: return move;
  }
  // The row is set before the top row, so SetTopRow has the last word on the scroll position.
  if (move.Moved && rows) {
    SetRow(move.Current);
    if (move.SetsFirst) SetTopRow(move.First);
  } else if (move.Moved) {
    // Columns are int in the grid, so the int64 results are narrowed back.
    SetCol(static_cast<int>(move.Current));
    if (move.SetsFirst) SetLeftCol(static_cast<int>(move.First));
  }
  // The bar of the direction acted on is updated even when nothing moved.
  UpdateScrollBar(rows ? SB_VERT : SB_HORZ);
  return move;
}

void TQdGrid::KeyDown(WORD& Key, TShiftState Shift) {
  // With goRowSelect, left and right produce no action.
  const TQdGridAction action = QdGridKeyAction(Key, Shift, (Options() & goRowSelect) != 0);
  if (action != qgaNone) {
    // Page keys have no flag and are passed AWrap false; the page functions do not go round.
    bool* released = nullptr;
    switch (action) {
      case qgaRowBack: released = &FFlagVkUp; break;
      case qgaRowForward: released = &FFlagVkDown; break;
      case qgaColBack: released = &FFlagVkLeft; break;
      case qgaColForward: released = &FFlagVkRight; break;
      default: break;
    }
    const TUpdateScope<TQdGrid> update(*this);
    // An arrow key may go round only if it was released since its last move. Example: Down moves
    // row by row to the last row and clears its flag, held repeats then stop there; after KeyUp
    // sets the flag again, the next Down goes round to the first scrollable row.
    const TQdGridMove move = Navigate(action, released ? *released : false);
    if (released && move.Moved) *released = false;
    // Only a key that went round reaches the base handler and OnKeyDown as 0.
    if (move.Wrapped) Key = 0;
  }
  TCustomGrid::KeyDown(Key, Shift);  // OnKeyDown
}

void TQdGrid::KeyUp(WORD& Key, TShiftState Shift) {
  // A release with Shift, Alt or Ctrl held leaves the flags as they are, matching QdGridKeyAction,
  // which ignores arrows with those modifiers.
  if (!(Shift & (ssShift | ssAlt | ssCtrl))) {
    switch (Key) {
      case vkLeft: FFlagVkLeft = true; break;
      case vkUp: FFlagVkUp = true; break;
      case vkRight: FFlagVkRight = true; break;
      case vkDown: FFlagVkDown = true; break;
    }
  }
  TCustomGrid::KeyUp(Key, Shift);  // OnKeyUp
}

bool TQdGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TCustomGrid::DoMouseWheel(Shift, WheelDelta, MousePos);
  return true;  // never passed on to the parent
}

void TQdGrid::WheelMove(bool AUp, TShiftState AShift) {
  const TQdGridAction action = QdGridWheelAction(AUp, AShift, (Options() & goRowSelect) != 0);
  if (action != qgaNone) {
    const TUpdateScope<TQdGrid> update(*this);
    // The wheel passes AWrap true, so a notch at an end goes round at once.
    Navigate(action, true);  // the wheel goes round at once
  }
  // The bars are set again even when the notch produced no action.
  UpdateScrollBars();
}

bool TQdGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  WheelMove(false, Shift);
  // The owner's OnMouseWheelDown fires after the grid's own move, and the base result is returned.
  return TCustomGrid::DoMouseWheelDown(Shift, MousePos);  // OnMouseWheelDown
}

bool TQdGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  WheelMove(true, Shift);
  return TCustomGrid::DoMouseWheelUp(Shift, MousePos);  // OnMouseWheelUp
}

// ---------------------------------------------------------------------------
// Mouse and messages

void TQdGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomGrid::MouseDown(Button, Shift, X, Y);
  UpdateScrollBars();
}

void TQdGrid::WndProc(TMessage& Message) {
  // LParam 0 marks a message from the window's standard scroll bar rather than from a scroll bar
  // control; after the base handles it, that bar is set again from the grid's state.
  if ((Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) && Message.LParam == 0) {
    TCustomGrid::WndProc(Message);
    UpdateScrollBar(Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT);
    return;
  }
  TCustomGrid::WndProc(Message);
}
