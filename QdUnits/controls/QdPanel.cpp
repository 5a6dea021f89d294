/*
 * Implements a panel that draws an outer bevel, a border, an inner bevel and then a solid,
 * gradient or parent-themed background, and writes its caption inside margins, shortened with an
 * ellipsis when the options ask for it. TViewOptions holds the caption and background settings and
 * repaints its owning panel whenever a setter changes a value. Bevel and border widths also shrink
 * the rectangle given to aligned children, so their setters realign as well as repaint. Mouse
 * tracking re-checks the cursor on press, move and release so enter and leave stay right after a
 * drag.
 */
#include "QdUnits/controls/QdPanel.h"

#include "platform/ui/SystemInfo.h"
#include "QdUnits/common/QdDrawUtils.h"

namespace QdPanel {

template <class T>
void TViewOptions::Change(T& field, T value) {
  // Equal values return early, so assigning a setting its current value causes no repaint.
  if (field == value) return;
  field = value;
  FOwner.Invalidate();
}

// FOwner is not copied: the options stay bound to their own panel.
void TViewOptions::Assign(const TViewOptions& Source) {
  FCaptionEllipsisStyle = Source.FCaptionEllipsisStyle;
  FCaptionMarginLeft = Source.FCaptionMarginLeft;
  FCaptionMarginRight = Source.FCaptionMarginRight;
  FCaptionMarginTop = Source.FCaptionMarginTop;
  FCaptionMarginBottom = Source.FCaptionMarginBottom;
  FDrawingStyle = Source.FDrawingStyle;
  FGradientDirection = Source.FGradientDirection;
  FGradientEndColor = Source.FGradientEndColor;
  FGradientStartColor = Source.FGradientStartColor;
}

void TViewOptions::SetCaptionEllipsisStyle(TEllipsisStyle value) { Change(FCaptionEllipsisStyle, value); }
void TViewOptions::SetCaptionMarginLeft(int value) { Change(FCaptionMarginLeft, value); }
void TViewOptions::SetCaptionMarginRight(int value) { Change(FCaptionMarginRight, value); }
void TViewOptions::SetCaptionMarginTop(int value) { Change(FCaptionMarginTop, value); }
void TViewOptions::SetCaptionMarginBottom(int value) { Change(FCaptionMarginBottom, value); }
void TViewOptions::SetDrawingStyle(TPanelDrawingStyle value) { Change(FDrawingStyle, value); }
void TViewOptions::SetGradientDirection(TGradientDirection value) { Change(FGradientDirection, value); }
void TViewOptions::SetGradientEndColor(TColor value) { Change(FGradientEndColor, value); }
void TViewOptions::SetGradientStartColor(TColor value) { Change(FGradientStartColor, value); }

}  // namespace QdPanel

namespace {

// The text's extent placed in R by the panel's alignments.
TRect AlignCaptionRect(TSize extent, TRect r, TAlignment alignment, TVerticalAlignment verticalAlignment) {
  // Example: an extent 40 wide in a rectangle from 10 to 110 with taCenter gives Left = 10 + (100
  // - 40) / 2 = 40.
  switch (alignment) {
    case taLeftJustify: break;
    case taRightJustify: r.Left = r.Right - extent.cx; break;
    case taCenter: r.Left += (r.Width() - extent.cx) / 2; break;
  }
  switch (verticalAlignment) {
    case taAlignTop: break;
    case taAlignBottom: r.Top = r.Bottom - extent.cy; break;
    case taVerticalCenter: r.Top += (r.Height() - extent.cy) / 2; break;
  }
  // Right and Bottom follow the possibly moved Left and Top, so the result always has the extent's
  // size, even when that is larger than r.
  r.Right = r.Left + extent.cx;
  r.Bottom = r.Top + extent.cy;
  return r;
}

void DrawBevel(TCanvas& canvas, TRect& r, TBevelCut bevel, int width) {
  if (bevel == bvNone) return;
  // r goes to Frame3D by reference, and Paint draws each following layer into the r that comes
  // back.
  if (bevel == bvLowered)
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight, width);
  else
    Frame3D(canvas, r, clBtnHighlight, clBtnShadow, width);
}

}  // namespace

TQdPanel::TQdPanel(TComponent* AOwner)
    : TCustomControl(AOwner), FViewOptions(std::make_unique<QdPanel::TViewOptions>(*this)) {
  // Default size 185 by 41 at the current position.
  SetBounds(Left(), Top(), 185, 41);
  SetColor(clBtnFace);
}

TQdPanel::~TQdPanel() = default;

void TQdPanel::Changed() {
  // Realign comes first because bevel and border widths change the rectangle AdjustClientRect
  // gives to aligned children.
  Realign();
  Invalidate();
}

void TQdPanel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TQdPanel::SetVerticalAlignment(TVerticalAlignment value) {
  if (value == FVerticalAlignment) return;
  FVerticalAlignment = value;
  Invalidate();
}

void TQdPanel::SetBevelOuter(TBevelCut value) {
  if (value == FBevelOuter) return;
  FBevelOuter = value;
  Changed();
}

void TQdPanel::SetBevelInner(TBevelCut value) {
  if (value == FBevelInner) return;
  FBevelInner = value;
  Changed();
}

void TQdPanel::SetBevelWidth(int value) {
  // Widths below 1 are ignored, so a bevel that is present always takes at least one pixel.
  if (value == FBevelWidth || value < 1) return;
  FBevelWidth = value;
  Changed();
}

void TQdPanel::SetBorderWidth(int value) {
  // Negative border widths are ignored; zero is allowed.
  if (value == FBorderWidth || value < 0) return;
  FBorderWidth = value;
  Changed();
}

void TQdPanel::SetShowCaption(bool value) {
  if (value == FShowCaption) return;
  FShowCaption = value;
  Invalidate();
}

void TQdPanel::SetFullRepaint(bool value) {
  if (value == FFullRepaint) return;
  FFullRepaint = value;
  // The class style is read only when the window is created, so the window is recreated for
  // CreateParams to apply the new value.
  RecreateWnd();
}

void TQdPanel::SetParentBackground(bool value) {
  if (value == FParentBackground) return;
  FParentBackground = value;
  Invalidate();
}

void TQdPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // CS_HREDRAW and CS_VREDRAW make the system invalidate the whole window on any horizontal or
  // vertical resize.
  if (FFullRepaint) Params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TQdPanel::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  int inset = FBorderWidth;
  // Example: border 2 with both bevels present and bevel width 1 gives an inset of 4, so a 185 by
  // 41 client leaves 177 by 33 for children.
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  Rect.Inflate(-inset, -inset);
}

// Without visual styles, Color is painted even when ParentBackground is true.
bool TQdPanel::UsesParentBackground() const { return FParentBackground && VisualStylesEnabled(); }

String TQdPanel::FitCaption(int Width) {
  String text;
  bool truncated = false;
  switch (FViewOptions->CaptionEllipsisStyle()) {
    case esNone: return Caption();
    case esEnd: FitTextWithEllipsis(Canvas(), Width, Caption(), text, truncated); break;
    case esPath: FitPathWithEllipsis(Canvas(), Width, Caption(), text, truncated); break;
  }
  FIsCaptionTruncated = truncated;
  return text;
}

TRect TQdPanel::CaptionRect() {
  if (Caption().empty() || !FShowCaption) return {};
  const QdPanel::TViewOptions& o = *FViewOptions;
  TRect r = ClientRect();
  r.Left += o.CaptionMarginLeft();
  r.Top += o.CaptionMarginTop();
  r.Right -= o.CaptionMarginRight();
  r.Bottom -= o.CaptionMarginBottom();
  // The canvas font must match the control's font before measuring, or the fitting and TextExtent
  // would use whatever font the canvas held last.
  Canvas().Font().Assign(Font());
  const String text = FitCaption(r.Width());
  return AlignCaptionRect(Canvas().TextExtent(text), r, FAlignment, FVerticalAlignment);
}

void TQdPanel::Paint() {
  TCanvas& canvas = Canvas();
  const QdPanel::TViewOptions& o = *FViewOptions;
  TRect r = ClientRect();
  // Order matters: outer bevel, then border, then inner bevel, each drawn into what the previous
  // one left of r, and the background fills only the rest.
  DrawBevel(canvas, r, FBevelOuter, FBevelWidth);
  // With the parent background showing, the border is not painted, only skipped by shrinking r.
  if (UsesParentBackground())
    r.Inflate(-FBorderWidth, -FBorderWidth);
  else
    Frame3D(canvas, r, Color(), Color(), FBorderWidth);
  DrawBevel(canvas, r, FBevelInner, FBevelWidth);

  // A gradient takes precedence over both the parent background and Color.
  if (o.DrawingStyle() == dsGradient) {
    canvas.GradientFill(r, o.GradientStartColor(), o.GradientEndColor(), o.GradientDirection());
  } else if (UsesParentBackground()) {
    TThemeData::DrawParentBackground(Handle(), canvas.Handle(), &r);
  } else {
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);
  }

  canvas.Brush().SetStyle(bsClear);
  canvas.Font().Assign(Font());
  if (!Enabled()) canvas.Font().SetColor(clGrayText);
  if (Caption().empty() || !FShowCaption) return;

  // Alignment flags are added to the canvas's current ones, and the old value is restored after
  // drawing so later text on this canvas is unaffected.
  UINT flags = canvas.TextAlign();
  int x = r.Left;
  switch (FAlignment) {
    case taLeftJustify: x = r.Left + o.CaptionMarginLeft(); break;
    case taRightJustify:
      flags |= TA_RIGHT;
      x = r.Right - o.CaptionMarginRight();
      break;
    case taCenter:
      flags |= TA_CENTER;
      // Example: ClientWidth 185 with r.Left 1 puts the centre point at x = 93.
      x = r.Left + ClientWidth() / 2;
      break;
  }
  int y = r.Top;
  switch (FVerticalAlignment) {
    case taAlignTop: y = r.Top + o.CaptionMarginTop(); break;
    case taAlignBottom:
      flags |= TA_BOTTOM;
      y = r.Bottom - o.CaptionMarginBottom();
      break;
    case taVerticalCenter: y = r.Top + GetCenterOffset(canvas, ClientHeight()); break;
  }
  // Margins narrow r only after x and y are fixed; r then serves both as the width the caption is
  // fitted to and as the clipping rectangle.
  r.Left += o.CaptionMarginLeft();
  r.Top += o.CaptionMarginTop();
  r.Right -= o.CaptionMarginRight();
  r.Bottom -= o.CaptionMarginBottom();
  const String text = FitCaption(r.Width());
  const UINT oldFlags = canvas.TextAlign();
  canvas.SetTextAlign(flags);
  // ETO_CLIPPED keeps the text inside r even when esNone leaves it longer than the space.
  canvas.ExtTextOut(x, y, ETO_CLIPPED, &r, text);
  canvas.SetTextAlign(oldFlags);
}

void TQdPanel::Resize() {
  TCustomControl::Resize();
  // A gradient spreads over the whole panel: every part of it changes.
  if (FViewOptions->DrawingStyle() == dsGradient) Invalidate();
}

// ---------------------------------------------------------------------------
// Mouse tracking: enter and leave follow the cursor also after a drag that ended
// elsewhere.

void TQdPanel::MouseEnter() {
  TCustomControl::MouseEnter();
  FMouseInControl = true;
}

void TQdPanel::MouseLeave() {
  TCustomControl::MouseLeave();
  FMouseInControl = false;
}

void TQdPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The flag is taken from the press position itself, so every press starts with it matching where
  // the cursor is.
  FMouseInControl = ClientRect().Contains({X, Y});
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TQdPanel::MouseMove(TShiftState Shift, int X, int Y) {
  // While the flag is false, each move re-checks the cursor, so CM_MOUSEENTER is performed once
  // the cursor is over the panel again.
  if (!FMouseInControl) UpdateMouseTracking();
  TCustomControl::MouseMove(Shift, X, Y);
}

void TQdPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // After a drag the cursor may have been released over another control, so the state is
  // re-checked and the matching enter or leave message is performed.
  UpdateMouseTracking();
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TQdPanel::UpdateMouseTracking() {
  // Nothing is sent while disabled or when the cursor position cannot be read.
  if (!Enabled()) return;
  POINT p;
  if (!GetCursorPos(&p)) return;
  // Any other control found at the point, a child of the panel included, makes it a leave.
  Perform(FindDragTarget({p.x, p.y}, false) == this ? CM_MOUSEENTER : CM_MOUSELEAVE);
}
