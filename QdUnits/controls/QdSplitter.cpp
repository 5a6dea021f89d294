/*
 * Lets the user resize the sibling on the splitter's aligned side by dragging, and paints the
 * splitter as a plain fill with an optional line of raised dots. A left press finds that neighbour
 * and records the press point and its size. Each move while a neighbour is held computes a new
 * size, bounded by what the parent can give and by MinSize (or snapped to 0), and offers it to
 * OnCanResize; with rsUpdate the size is applied at once. The release applies the last accepted
 * size under rsNone and drops the neighbour. A non-null FControl is the state that marks a drag in
 * progress.
 */
#include "QdUnits/controls/QdSplitter.h"

#include <algorithm>

namespace {

// Dots in the grab handle; Paint centres the whole row or column of them.
constexpr int kGrabDots = 5;

}  // namespace

TQdSplitter::TQdSplitter(TComponent* AOwner)
    : TGraphicControl(AOwner), FGrabBmp(std::make_unique<TBitmap>(3, 3, pf24bit)) {
  // A new splitter is aligned left, 3 pixels wide and 100 high, at its current position.
  SetAlign(alLeft);
  SetBounds(Left(), Top(), 3, 100);
  SetCursor(crSizeWE);
}

TQdSplitter::~TQdSplitter() = default;

void TQdSplitter::SetShowGrab(bool value) {
  // An unchanged value skips the repaint.
  if (value == FShowGrab) return;
  FShowGrab = value;
  Invalidate();
}

void TQdSplitter::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  if (!FShowGrab) return;

  // One raised dot.
  TCanvas& dot = FGrabBmp->Canvas();
  const int w = FGrabBmp->Width(), h = FGrabBmp->Height();
  dot.Brush().SetColor(Color());
  dot.FillRect(Rect(0, 0, w, h));
  dot.Brush().SetColor(clBtnShadow);
  dot.FillRect(Rect(1, 1, 3, 3));
  dot.Brush().SetColor(clBtnHighlight);
  dot.FillRect(Rect(0, 0, 2, 2));

  int x, y, dx = 0, dy = 0;
  if (Align() == alTop || Align() == alBottom) {
    // The dots and the 1-pixel gaps between them are centred: with w 3 and ClientWidth 100 the
    // handle is 5*3+4 = 19 wide, x = 40, and dots fall at 40, 44, 48, 52 and 56.
    x = (ClientWidth() - (kGrabDots * w + kGrabDots - 1)) / 2;
    y = (ClientHeight() - h) / 2;
    dx = w + 1;
  } else {
    x = (ClientWidth() - w) / 2;
    y = (ClientHeight() - (kGrabDots * h + kGrabDots - 1)) / 2;
    dy = h + 1;
  }
  for (int i = 0; i < kGrabDots; ++i) canvas.Draw(x + i * dx, y + i * dy, *FGrabBmp);
}

void TQdSplitter::DoEnterSizing() {
  if (OnEnterSizing) OnEnterSizing(this);
}

void TQdSplitter::DoExitSizing() {
  if (OnExitSizing) OnExitSizing(this);
}

void TQdSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // Only a left press looks for a neighbour; when none is found FControl stays null and later
  // moves and the release size nothing.
  if (Button == mbLeft) StartSizing({X, Y});
  DoEnterSizing();
}

void TQdSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (FControl) DragTo({X, Y});
}

void TQdSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (FControl && Button == mbLeft) {
    // Under rsUpdate the size was already applied during the moves; here only rsNone applies it.
    if (FResizeStyle == rsNone) SetNeighbourSize(FNewSize);
    FControl = nullptr;
  }
  DoExitSizing();
}

// ---------------------------------------------------------------------------
// Sizing

bool TQdSplitter::Horizontal() const { return Align() != alTop && Align() != alBottom; }

// The visible, enabled sibling that touches the splitter on the side it sizes; a
// neighbour shrunk to nothing still counts.
TControl* TQdSplitter::FindNeighbour() const {
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  TPoint p;
  switch (Align()) {
    // The probe point lies one pixel outside the splitter on the neighbour's side, level with its
    // top-left corner.
    case alLeft: p = {Left() - 1, Top()}; break;
    case alRight: p = {Left() + Width(), Top()}; break;
    case alTop: p = {Left(), Top() - 1}; break;
    case alBottom: p = {Left(), Top() + Height()}; break;
    default: return nullptr;
  }
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || !c->Enabled()) continue;
    TRect r = c->BoundsRect();
    // A zero-width or zero-height rectangle holds no point, so it is widened by one pixel toward
    // the probe side.
    if (r.Width() == 0) (Align() == alLeft || Align() == alTop) ? --r.Left : ++r.Right;
    if (r.Height() == 0) (Align() == alLeft || Align() == alTop) ? --r.Top : ++r.Bottom;
    if (r.Contains(p)) return c;
  }
  return nullptr;
}

int TQdSplitter::NeighbourSize() const { return Horizontal() ? FControl->Width() : FControl->Height(); }

// What the parent can give the neighbour: its client extent less MinSize for the rest
// and less every other control aligned along the same axis.
int TQdSplitter::MaxNeighbourSize() const {
  TWinControl* parent = Parent();
  const bool horizontal = Horizontal();
  // Every visible control aligned on the axis is subtracted, the neighbour and the splitter
  // included; the neighbour's own size is added back at the end. Example: parent 500 wide, MinSize
  // 30, splitter 3, neighbour 100, another left panel 50 gives 500-30-3-100-50+100 = 417.
  int result = (horizontal ? parent->ClientWidth() : parent->ClientHeight()) - FMinSize;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible()) continue;
    const TAlign a = c->Align();
    if (horizontal && (a == alLeft || a == alRight)) result -= c->Width();
    if (!horizontal && (a == alTop || a == alBottom)) result -= c->Height();
  }
  return result + NeighbourSize();
}

void TQdSplitter::StartSizing(TPoint P) {
  FControl = FindNeighbour();
  if (!FControl) return;
  FDownPos = P;
  FStartSize = NeighbourSize();
  FNewSize = FStartSize;
}

void TQdSplitter::DragTo(TPoint P) {
  int split = Horizontal() ? P.X - FDownPos.X : P.Y - FDownPos.Y;
  // For a right or bottom neighbour, dragging away from it shrinks it, so the offset is negated.
  if (Align() == alRight || Align() == alBottom) split = -split;
  // Resized live, the splitter moves with the neighbour: the point is relative to where
  // it is now.
  int size = (FResizeStyle == rsUpdate ? NeighbourSize() : FStartSize) + split;
  size = std::min(size, MaxNeighbourSize());
  // The upper bound comes first: MinSize 30 and a size of 20 give 0 with AutoSnap, else 30.
  if (size < FMinSize) size = FAutoSnap ? 0 : FMinSize;
  bool accept = true;
  // A size changed by the handler is used as it is, without the bounds applied again.
  if (OnCanResize) OnCanResize(this, size, accept);
  if (!accept) return;
  FNewSize = size;
  if (FResizeStyle == rsUpdate) SetNeighbourSize(size);
}

void TQdSplitter::SetNeighbourSize(int size) {
  TControl* c = FControl;
  if (!c || size == NeighbourSize()) return;
  switch (Align()) {
    case alLeft: c->SetWidth(size); break;
    // A right or bottom neighbour keeps its far edge fixed, and its near edge moves with the new
    // size.
    case alRight: c->SetBounds(c->Left() + c->Width() - size, c->Top(), size, c->Height()); break;
    case alTop: c->SetHeight(size); break;
    case alBottom: c->SetBounds(c->Left(), c->Top() + c->Height() - size, c->Width(), size); break;
    default: break;
  }
}
