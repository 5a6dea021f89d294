/*
 * The windowed tab strip: it feeds TQdTabSetModel, built with this control, through the hooks for
 * strip size, invalidation, redraw and the scroll button, and draws and takes input on top of the
 * model's layout. Paint fills the bar, then draws each tab of the visible range that meets the
 * clip rectangle: a cached shape bitmap, the image, the caption, the glyph, the focus rectangle
 * and the owner's extra drawing, and then the drop marker. The mouse code tracks the hot tab and a
 * glyph press that fires OnGlyphClick on a release inside the glyph. A plain press selects a tab
 * and may start a drag; a drop moves the selected tab. A hook on the owner window watches its
 * WM_SIZE.
 */
#include "QdUnits/controls/QdTabSet.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "platform/graphics/PngResource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DragControl.h"
#include "platform/ui/Hints.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/SystemInfo.h"
#include "platform/ui/WindowHook.h"
#include "QdUnits/common/QdDrawUtils.h"
#include "QdUnits/controls/QdAlphaUpDownButton.h"

namespace {

// The image is taken as 16 pixels wide at 96 dots per inch, whatever the list holds.
int ScaledImageWidth() {
  // Example: at 144 dots per inch the image counts as 24 pixels.
  return static_cast<int>(std::nearbyint(16.0 * Screen().PixelsPerInch() / 96.0));
}

}  // namespace

TQdTabSet::TQdTabSet(TComponent* AOwner)
    : TCustomControl(AOwner),
      TQdTabSetModel(this),
      FGlyphActive(std::make_unique<TPngImage>()),
      FGlyphHot(std::make_unique<TPngImage>()),
      FGlyphInactive(std::make_unique<TPngImage>()),
      FGlyphDown(std::make_unique<TPngImage>()) {
  auto* owner = dynamic_cast<TWinControl*>(AOwner);
  // The owner is hooked at the end of the constructor, so it must be a windowed control.
  if (!owner) throw EComponentError(u"The tab strip's owner must be a windowed control");
  SetControlStyle(csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks);
  SetTabStop(true);
  SetDoubleBuffered(true);
  FTopMarker = LoadPngResource(L"TOPMARKER");
  FBottomMarker = LoadPngResource(L"BOTTOMMARKER");
  FLeftMarker = LoadPngResource(L"LEFTMARKER");
  FRightMarker = LoadPngResource(L"RIGHTMARKER");

  FScrollButton = CreateComponent<TQdAlphaUpDownButton>(this);
  // The button stays hidden until the model asks for it through ShowScrollButton.
  FScrollButton->SetVisible(false);
  FScrollButton->SetBounds(0, 0, kTabScrollButtonSize, kTabScrollButtonSize);
  FScrollButton->SetAlphaBlend(true);
  FScrollButton->SetAlphaBlendValue(0);
  FScrollButton->SetFocusControl(this);
  FScrollButton->ButtonOptions().SetArrowWidth(6);
  FScrollButton->ButtonOptions().SetArrowHeight(4);
  // The up and down arrows map to ScrollUp and ScrollDown, whose direction depends on the edge.
  FScrollButton->OnUpClick = [this](TComponent*) { ScrollUp(); };
  FScrollButton->OnDownClick = [this](TComponent*) { ScrollDown(); };
  FScrollButton->SetParent(this);

  SetBounds(Left(), Top(), 320, 26);
  // Sets the alignment and the button's place from the initial position before the owner's
  // messages start arriving.
  TabPositionChanged();
  FOwnerHook = std::make_unique<TWindowHook>(*owner, [this](TMessage& Message) { OwnerMessage(Message); });
}

TQdTabSet::~TQdTabSet() {
  // The hook's handler calls into this object, so it is removed first in the destructor.
  DragControlDestroying(this);
  FOwnerHook.reset();
}

void TQdTabSet::CreateWnd() {
  TCustomControl::CreateWnd();
  // Runs on every new window handle, so input method and button placement are redone each time.
  DisableInputMethod(Handle());
  PlaceScrollButton();
}

// ---------------------------------------------------------------------------
// Properties

void TQdTabSet::SetImages(TCustomImageList* value) {
  FImages = value;
  Invalidate();
}

void TQdTabSet::SetGlyph(TPngImage& AGlyph, const TPngImage& AValue) {
  AGlyph.Assign(AValue);
  // The strip keeps its own copy, with the gamma removed, so later changes to AValue do not reach
  // it.
  RemovePngGamma(AGlyph);
  Invalidate();
}

void TQdTabSet::SetShowFocus(bool value) {
  if (value == FShowFocus) return;
  FShowFocus = value;
  Invalidate();
}

TSize TQdTabSet::GetGlyphSize() const {
  TSize size;
  // Each dimension is the largest over the four images: 16x14 and 18x12 give 18x14.
  for (const TPngImage* glyph : {FGlyphActive.get(), FGlyphHot.get(), FGlyphInactive.get(), FGlyphDown.get()}) {
    if (glyph->Width() > size.cx) size.cx = glyph->Width();
    if (glyph->Height() > size.cy) size.cy = glyph->Height();
  }
  return size;
}

bool TQdTabSet::AllGlyphsEmpty() const {
  return FGlyphActive->Empty() && FGlyphHot->Empty() && FGlyphInactive->Empty() && FGlyphDown->Empty();
}

TRect TQdTabSet::GetGlyphRect(int AIndex) const {
  return TabGlyphRect(GetTabRect(AIndex), GetGlyphSize(), TabOptions().TabRightMargin(),
                      ClampTabSize(TabOptions().TabHeight()));
}

// ---------------------------------------------------------------------------
// The model's hooks

TSize TQdTabSet::StripSize() const { return {Width(), Height()}; }

void TQdTabSet::SetStripSize(int AWidth, int AHeight) {
  // A bottom or right strip keeps its outer edge where it is: the parent may be aligning
  // its children right now and would not place it again.
  int left = Left(), top = Top();
  if (TabOptions().TabPosition() == tpRight) left += Width() - AWidth;
  // Example: a bottom strip at top 200, height 26, growing to 50 moves to top 176, so its bottom
  // edge stays at 226.
  if (TabOptions().TabPosition() == tpBottom) top += Height() - AHeight;
  SetBounds(left, top, AWidth, AHeight);
}

void TQdTabSet::InvalidateStrip() { Invalidate(); }

void TQdTabSet::InvalidateTab(int AIndex) {
  // Only the tab's rectangle is marked, without erasing the background, since the strip paints
  // opaquely.
  if (AIndex < 0 || AIndex >= Tabs().Count() || !HandleAllocated()) return;
  const RECT r = ToRECT(GetTabRect(AIndex));
  InvalidateRect(Handle(), &r, FALSE);
}

void TQdTabSet::SetStripRedraw(bool AOn) {
  if (HandleAllocated()) SendMessageW(Handle(), WM_SETREDRAW, AOn ? TRUE : FALSE, 0);
}

void TQdTabSet::TabPositionChanged() {
  static constexpr TAlign kAlign[] = {alTop, alBottom, alLeft, alRight};
  // The table is indexed by the position's numeric value, so its order must follow TTabPosition's
  // declaration.
  SetAlign(kAlign[TabOptions().TabPosition()]);
  PlaceScrollButton();
  Invalidate();
}

void TQdTabSet::ShowScrollButton(bool AVisible) { FScrollButton->SetVisible(AVisible); }

void TQdTabSet::PlaceScrollButton() {
  // Returns when no button has been created yet.
  if (!FScrollButton) return;
  const TQdTabLayout layout = Layout();
  FScrollButton->SetOrientation(layout.ScrollButtonVertical() ? boVertical : boHorizontal);
  FScrollButton->SetBoundsRect(layout.ScrollButtonRect());
}

void TQdTabSet::Resize() {
  // Fitting the strip resizes it once more; that nested resize only reports.
  if (!FResizing) {
    FResizing = true;
    try {
      AdjustSizeToTabs();
      PlaceScrollButton();
      UpdateFirstLastIndex();
    } catch (...) {
      // On an exception the flag is still cleared before rethrowing, or every later resize would
      // skip the fitting.
      FResizing = false;
      throw;
    }
    FResizing = false;
  }
  TCustomControl::Resize();
}

void TQdTabSet::OwnerMessage(TMessage& Message) {
  if (Message.Msg != WM_SIZE || !FOwnerHook || !FOwnerHook->Control()) return;
  const TWinControl& owner = *FOwnerHook->Control();
  const TTabPosition position = TabOptions().TabPosition();
  // Example: a bottom strip at top 250, height 26, in an owner 300 high ends at 276, not 300, so
  // the position is set again.
  if ((position == tpBottom && owner.ClientHeight() != Top() + Height()) ||
      (position == tpRight && owner.ClientWidth() != Left() + Width()))
    TabOptions().SetTabPosition(position);
}

void TQdTabSet::FocusChanged(TWinControl* Focused) {
  TCustomControl::FocusChanged(Focused);
  const bool focused = Focused == this;
  // Only a change of this strip's own focus repaints, and then just the selected tab, the one the
  // focus rectangle is drawn on.
  if (focused == FFocused) return;
  FFocused = focused;
  InvalidateTab(TabIndex());
}

// ---------------------------------------------------------------------------
// Painting

void TQdTabSet::Paint() {
  TCanvas& canvas = Canvas();
  // Shapes are prepared before any tab is drawn, since DrawTabShape dereferences them.
  PrepareShapes();
  DrawBar(canvas);
  DoAdditionalDrawBar(canvas, ClientRect());
  if (Tabs().Count() > 0 && FirstIndex() >= 0) {
    const TRect clip = canvas.ClipRect();
    // The loop is also bounded by the tab count, and tabs wholly outside the clip rectangle are
    // skipped.
    for (int i = FirstIndex(); i <= LastIndex() && i < Tabs().Count(); ++i) {
      const TRect r = GetTabRect(i);
      if (r.Right <= clip.Left || r.Left >= clip.Right || r.Bottom <= clip.Top || r.Top >= clip.Bottom) continue;
      TCanvasLock lock(canvas);
      DrawTab(canvas, i);
    }
  }
  DrawDropMarker(canvas);
}

void TQdTabSet::PrepareShapes() {
  const TTabOptions& o = TabOptions();
  TShapeKey key;
  key.Width = ClampTabSize(o.TabWidth());
  key.Height = ClampTabSize(o.TabHeight());
  key.Radius = o.TabBorderRadius();
  key.Position = o.TabPosition();
  key.CloseFigure = o.TabCloseFigure();
  key.Style = o.TabDrawingStyle();
  key.Direction = o.TabGradientDirection();
  const TColor colors[] = {o.ActiveStartColor(), o.ActiveEndColor(), o.HotStartColor(),    o.HotEndColor(),
                           o.InactiveStartColor(), o.InactiveEndColor(), o.BorderColor()};
  // Colours are reduced to RGB, so system colours compare by the value they have now.
  for (int i = 0; i < 7; ++i) key.Colors[i] = ColorToRGB(colors[i]);
  // The bitmaps are re-rendered only when a key field changed, or on the first paint.
  if (key == FShapeKey && FShapes[skActive]) return;
  FShapeKey = key;
  for (TShapeKind kind : {skActive, skHot, skInactive}) FShapes[kind] = RenderShape(kind);
}

std::unique_ptr<TBitmap> TQdTabSet::RenderShape(TShapeKind AKind) const {
  const TShapeKey& k = FShapeKey;
  const int w = k.Width, h = k.Height;
  // Premultiplied, as GDI's blending takes it.
  Gdiplus::Bitmap picture(w, h, PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics graphics(&picture);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Width and height one less than the bitmap keep the 1-pixel outline inside it.
    const TGPRect r(0, 0, w - 1, h - 1);
    auto path = CreateTabPath(r, k.Radius, k.Position, AKind == skActive, k.CloseFigure);
    // With the transparent style the bar shows through the other tabs: outline only.
    if (AKind != skInactive || k.Style != tdsGradientTransparent) {
      // Colors holds start and end pairs in the order active, hot, inactive, with the border last,
      // so kind k uses 2k and 2k+1; this needs skActive, skHot and skInactive to be 0, 1 and 2.
      const TColor start = k.Colors[2 * AKind], end = k.Colors[2 * AKind + 1];
      auto brush = CreateGradientBrush(k.Direction, TGPPoint(r.X, r.Y), TGPPoint(r.X + r.Width, r.Y),
                                       TGPPoint(r.X, r.Y + r.Height), ColorToArgb(start), ColorToArgb(end));
      graphics.FillPath(brush.get(), path.get());
    }
    auto pen = CreateGpPen(ColorToArgb(k.Colors[6]), 1);
    graphics.DrawPath(pen.get(), path.get());
  }
  auto shape = std::make_unique<TBitmap>(w, h, pf32bit);
  Gdiplus::BitmapData data{};
  Gdiplus::Rect all(0, 0, w, h);
  if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
    // Rows are copied one by one, since the GDI+ stride need not equal w*4.
    for (int y = 0; y < h; ++y)
      std::memcpy(shape->ScanLine(y), static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                  static_cast<size_t>(w) * 4);
    picture.UnlockBits(&data);
  }
  return shape;
}

void TQdTabSet::DrawBar(TCanvas& ACanvas) {
  ACanvas.GradientFill(ClientRect(), TabOptions().BarStartColor(), TabOptions().BarEndColor(),
                       TabOptions().BarGradientDirection());
}

void TQdTabSet::DrawTab(TCanvas& ACanvas, int AIndex) {
  const TRect rect = GetTabRect(AIndex);
  const bool active = AIndex == TabIndex();
  const bool hot = AIndex == FHotIndex;
  DrawTabShape(ACanvas, rect, active, hot);
  DoAdditionalDrawBefore(ACanvas, AIndex, rect, active, hot);
  DrawTabImage(ACanvas, AIndex, rect);
  DrawTabCaption(ACanvas, AIndex, rect);
  DrawGlyph(ACanvas, GetGlyphRect(AIndex), Tabs().Items(AIndex)->GlyphState());
  DoAdditionalDrawAfter(ACanvas, AIndex, rect, active, hot);
  if (FShowFocus) DrawTabFocus(ACanvas, rect, active);
}

void TQdTabSet::DrawTabShape(TCanvas& ACanvas, const TRect& ARect, bool Active, bool Hot) {
  const TShapeKind kind = Active ? skActive : (Hot ? skHot : skInactive);
  TBitmap& shape = *FShapes[kind];
  // The shape is blended at its own size, which is the clamped tab size that TabRect also uses.
  ACanvas.AlphaBlend(Bounds(ARect.Left, ARect.Top, shape.Width(), shape.Height()), shape.Canvas(),
                     Rect(0, 0, shape.Width(), shape.Height()), 255, true);
  // For the active tab, the outermost pixel line on the side away from the strip's edge is
  // overwritten with the line just inside it.
  if (Active) MergeActiveTabEdge(ACanvas, ARect);
}

void TQdTabSet::MergeActiveTabEdge(TCanvas& ACanvas, const TRect& ARect) {
  const TRect& t = ARect;
  TRect from, to;
  switch (TabOptions().TabPosition()) {
    case tpTop:
      from = Rect(t.Left, t.Bottom - 2, t.Right, t.Bottom - 1);
      to = Rect(t.Left, t.Bottom - 1, t.Right, t.Bottom);
      break;
    case tpBottom:
      from = Rect(t.Left, t.Top + 1, t.Right, t.Top + 2);
      to = Rect(t.Left, t.Top, t.Right, t.Top + 1);
      break;
    case tpLeft:
      from = Rect(t.Right - 2, t.Top, t.Right - 1, t.Bottom);
      to = Rect(t.Right - 1, t.Top, t.Right, t.Bottom);
      break;
    case tpRight:
      from = Rect(t.Left + 1, t.Top, t.Left + 2, t.Bottom);
      to = Rect(t.Left, t.Top, t.Left + 1, t.Bottom);
      break;
  }
  ACanvas.CopyRect(to, ACanvas, from);
}

void TQdTabSet::DrawTabImage(TCanvas& ACanvas, int AIndex, const TRect& ARect) {
  if (!FImages || AIndex < 0 || AIndex >= Tabs().Count()) return;
  const int image = Tabs().Items(AIndex)->ImageIndex();
  // A negative image index means the tab has no image.
  if (image <= -1) return;
  const int tabHeight = ClampTabSize(TabOptions().TabHeight());
  FImages->Draw(ACanvas, ARect.Left + TabOptions().TabLeftMargin(),
                ARect.Top + HalfRound(tabHeight - FImages->Height()), image);
}

void TQdTabSet::DrawTabCaption(TCanvas& ACanvas, int AIndex, const TRect& ARect) {
  const TQdTab* tab = Tabs().Items(AIndex);
  const TTabOptions& o = TabOptions();
  ACanvas.Font().Assign(Font());
  // Example: at 96 dots per inch with a left margin of 4, a caption after an image starts at
  // 16+4+4 = 24, and without one at 4.
  const int left = tab->ImageIndex() >= 0 ? ScaledImageWidth() + o.TabLeftMargin() + 4 : o.TabLeftMargin();
  // When any glyph is set, the active glyph's width plus 4 is kept free at the right, beside the
  // margin.
  const int right = AllGlyphsEmpty() ? o.TabRightMargin() : FGlyphActive->Width() + 4 + o.TabRightMargin();
  String text;
  bool truncated = false;
  FitTextWithEllipsis(ACanvas, ARect.Width() - left - right, tab->Caption(), text, truncated);
  // A caption with no room left draws nothing.
  if (text.empty()) return;
  if (tab->Modified()) ACanvas.Font().SetColor(o.ModifiedFontColor());
  ACanvas.Brush().SetStyle(bsClear);
  const int textHeight = ACanvas.TextHeight(text);
  // Centred vertically: tab height 24 and text height 15 leave 9, and HalfRound gives 4.
  ACanvas.TextRect(ARect, ARect.Left + left, ARect.Top + HalfRound(ClampTabSize(o.TabHeight()) - textHeight), text);
}

void TQdTabSet::DrawGlyph(TCanvas& ACanvas, const TRect& ARect, TGlyphState AState) {
  const TPngImage* glyph = nullptr;
  switch (AState) {
    case gsActive: glyph = FGlyphActive.get(); break;
    case gsInactive: glyph = FGlyphInactive.get(); break;
    case gsHot: glyph = FGlyphHot.get(); break;
    case gsDown: glyph = FGlyphDown.get(); break;
  }
  if (glyph && !glyph->Empty()) ACanvas.Draw(ARect.Left, ARect.Top, *glyph);
}

void TQdTabSet::DrawTabFocus(TCanvas& ACanvas, const TRect& ARect, bool Active) {
  if (!FFocused || !Active) return;
  // The brush and font settings are restored afterwards, so later drawing on the canvas sees them
  // unchanged.
  const TColor brush = ACanvas.Brush().Color();
  const TBrushStyle style = ACanvas.Brush().Style();
  const TColor font = ACanvas.Font().Color();
  ACanvas.Font().SetColor(Font().Color());
  ACanvas.Brush().SetColor(clBtnFace);
  ACanvas.DrawFocusRect(Rect(ARect.Left + 2, ARect.Top + 3, ARect.Right - 2, ARect.Bottom - 3));
  ACanvas.Brush().SetColor(brush);
  ACanvas.Brush().SetStyle(style);
  ACanvas.Font().SetColor(font);
}

void TQdTabSet::DrawDropMarker(TCanvas& ACanvas) {
  // Drawn while this strip's own drag is over one of its tabs other than the current one.
  if (DragSource() != this || FDragIndex < 0 || FDragIndex >= Tabs().Count() || FDragIndex == TabIndex()) return;
  const TRect t = GetTabRect(FDragIndex);
  const int tabWidth = ClampTabSize(TabOptions().TabWidth());
  const int tabHeight = ClampTabSize(TabOptions().TabHeight());
  // The marker goes on the side of the target facing the current tab: before it the left or top
  // edge, after it the right or bottom edge, 5 pixels back.
  const bool before = FDragIndex < TabIndex();
  const int x = (before ? t.Left : t.Right) - 5;
  const int y = (before ? t.Top : t.Bottom) - 5;
  switch (TabOptions().TabPosition()) {
    case tpTop: ACanvas.Draw(x, t.Top + tabHeight - 11, *FTopMarker); break;
    case tpBottom: ACanvas.Draw(x, t.Top + 1, *FBottomMarker); break;
    case tpLeft: ACanvas.Draw(t.Left + tabWidth - 11, y, *FLeftMarker); break;
    case tpRight: ACanvas.Draw(t.Left + 1, y, *FRightMarker); break;
  }
}

// ---------------------------------------------------------------------------
// Events

void TQdTabSet::DoGlyphClick(int AIndex) {
  if (OnGlyphClick) OnGlyphClick(this, AIndex);
}

void TQdTabSet::DoAdditionalDrawBar(TCanvas& ABarCanvas, const TRect& ABarRect) {
  if (OnAdditionalDrawBar) OnAdditionalDrawBar(this, ABarCanvas, ABarRect);
}

void TQdTabSet::DoAdditionalDrawBefore(TCanvas& ATabCanvas, int AIndex, const TRect& ATabRect, bool Active,
                                       bool Hot) {
  if (OnAdditionalDrawBefore) OnAdditionalDrawBefore(this, ATabCanvas, AIndex, ATabRect, Active, Hot);
}

void TQdTabSet::DoAdditionalDrawAfter(TCanvas& ATabCanvas, int AIndex, const TRect& ATabRect, bool Active,
                                      bool Hot) {
  if (OnAdditionalDrawAfter) OnAdditionalDrawAfter(this, ATabCanvas, AIndex, ATabRect, Active, Hot);
}

// ---------------------------------------------------------------------------
// Mouse

TGlyphState TQdTabSet::RestingGlyphState(int AIndex) const { return AIndex == TabIndex() ? gsActive : gsInactive; }

void TQdTabSet::InvalidateGlyph(int AIndex) {
  if (AIndex < 0 || AIndex >= Tabs().Count() || !HandleAllocated()) return;
  const RECT r = ToRECT(GetGlyphRect(AIndex));
  InvalidateRect(Handle(), &r, FALSE);
}

void TQdTabSet::UpdateHotTab(int X, int Y) {
  const int hot = IndexOfTabAt(X, Y);
  if (hot == FHotIndex) return;
  const int old = FHotIndex;
  FHotIndex = hot;
  if (old >= 0 && old < Tabs().Count()) {
    // A glyph left hot would stay drawn hot after the mouse moved on.
    TQdTab* tab = Tabs().Items(old);
    if (tab->GlyphState() == gsHot) tab->SetGlyphState(RestingGlyphState(old));
    InvalidateTab(old);
  }
  // The selected tab is not repainted on becoming hot: DrawTabShape draws it active either way.
  if (hot >= 0 && hot != TabIndex()) InvalidateTab(hot);
}

void TQdTabSet::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!Enabled()) return;
  // A drag starts once the mouse leaves the rectangle set at the press; FDragging is cleared so it
  // starts once.
  if (FAllowDragTab && FDragging && !FDragRect.Contains({X, Y})) {
    FDragging = false;
    BeginDrag(*this, ClientToScreen({X, Y}));
  }
  UpdateHotTab(X, Y);
  if (FHotIndex < 0) return;
  TQdTab* tab = Tabs().Items(FHotIndex);
  FMouseInGlyph = GetGlyphRect(FHotIndex).Contains({X, Y});
  const TGlyphState before = tab->GlyphState();
  // While a glyph is held down, the pressed tab keeps gsDown wherever the mouse goes; the other
  // tabs only rest.
  if (FGlyphClicked) {
    if (FHotIndex != FGlyphClickedIndex) tab->SetGlyphState(RestingGlyphState(FHotIndex));
  } else {
    tab->SetGlyphState(FMouseInGlyph ? gsHot : RestingGlyphState(FHotIndex));
  }
  if (tab->GlyphState() != before) InvalidateGlyph(FHotIndex);
}

void TQdTabSet::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (!Enabled()) return;
  try {
    // Only a left press with no other button or modifier key counts; ssLeft itself is masked out.
    if (Button != mbLeft || (Shift & ~ssLeft) != 0) return;
    UpdateHotTab(X, Y);
    // A glyph press neither focuses the strip nor changes the selection.
    if (FHotIndex >= 0 && GetGlyphRect(FHotIndex).Contains({X, Y})) {
      FGlyphClicked = true;
      FGlyphClickedIndex = FHotIndex;
      Tabs().Items(FHotIndex)->SetGlyphState(gsDown);
      InvalidateGlyph(FHotIndex);
      return;
    }
    if (CanFocus()) SetFocus();
    bool allowChange = true;
    DoTabBeforeSelect(allowChange);
    // A vetoed press starts no drag: the drag would move the current tab instead.
    if (!allowChange || FHotIndex < 0) return;
    // Example: a system threshold of 5 gives a 9x9 rectangle from the press point.
    const int threshold = DragThreshold() + 4;
    FDragRect = Rect(X, Y, X + threshold, Y + threshold);
    FDragging = true;
    SetTabIndex(FHotIndex);
  } catch (...) {
    // An exception from the selection code leaves no glyph press or drag pending, and is reported
    // through the application.
    FGlyphClicked = false;
    FDragging = false;
    Application().HandleException(std::current_exception());
  }
}

void TQdTabSet::EndGlyphPress(int X, int Y) {
  FGlyphClicked = false;
  const int index = FGlyphClickedIndex;
  FGlyphClickedIndex = -1;
  if (index < 0 || index >= Tabs().Count()) return;
  TQdTab* tab = Tabs().Items(index);
  // The click fires only on a release inside the pressed tab's glyph; the glyph then shows hot, as
  // the mouse is over it.
  if (GetGlyphRect(index).Contains({X, Y})) {
    tab->SetGlyphState(gsHot);
    InvalidateGlyph(index);
    DoGlyphClick(index);
  } else {
    tab->SetGlyphState(RestingGlyphState(index));
    InvalidateGlyph(index);
  }
}

void TQdTabSet::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Any release ends a possible drag start.
  FDragging = false;
  if (FGlyphClicked) EndGlyphPress(X, Y);
}

void TQdTabSet::MouseLeave() {
  TCustomControl::MouseLeave();
  FDragging = false;
  UpdateHotTab(-1, -1);
}

bool TQdTabSet::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
  // The wheel is reported as handled whatever the base returns.
  return true;
}

bool TQdTabSet::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // Scrolls only when TabSteps is positive, then passes the wheel to the base.
  if (TabSteps() > 0) ScrollDown();
  return TCustomControl::DoMouseWheelDown(Shift, MousePos);
}

bool TQdTabSet::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TabSteps() > 0) ScrollUp();
  return TCustomControl::DoMouseWheelUp(Shift, MousePos);
}

// ---------------------------------------------------------------------------
// Dragging

void TQdTabSet::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DRAG) {
    // Drag messages carry a TDragRec in LParam and are handled here alone, not by the base class.
    DragMessage(*reinterpret_cast<TDragRec*>(Message.LParam));
    return;
  }
  TCustomControl::WndProc(Message);
}

void TQdTabSet::DragMessage(TDragRec& ARec) {
  switch (ARec.Msg) {
    case dmDragEnter:
    case dmDragMove: {
      const int target = IndexOfTabAt(ARec.Pos.X, ARec.Pos.Y);
      if (target != FDragIndex) {
        FDragIndex = target;
        Invalidate();
      }
      // Accepted only for this strip's own drag, over a tab, with at least two tabs and one
      // selected.
      ARec.Accept = ARec.Source == this && target >= 0 && Tabs().Count() >= 2 && TabIndex() >= 0;
      break;
    }
    case dmDragLeave:
      if (FDragIndex != -1) {
        FDragIndex = -1;
        Invalidate();
      }
      break;
    case dmDragDrop: {
      const int target = IndexOfTabAt(ARec.Pos.X, ARec.Pos.Y);
      const int current = TabIndex();
      if (current < 0 || target < 0 || target == current) break;
      // The moved tab stays selected: no selection events.
      Tabs().Items(current)->SetIndex(target);
      SetTabIndex(target);
      Invalidate();
      break;
    }
    case dmEndDrag:
      FDragIndex = -1;
      Invalidate();
      break;
  }
}

// ---------------------------------------------------------------------------
// Hints

bool TQdTabSet::HintShow(THintInfo& Info) {
  const TPoint p = Info.CursorPos;
  // While the cursor stays inside the last hint's small rectangle, no new hint is shown: a hint at
  // (50, 10) covers 48..52 by 8..12.
  if (FCursorRect.Contains(p)) return false;
  const int index = IndexOfTabAt(p.X, p.Y);
  if (index < 0) return false;
  Info.HintStr = Tabs().Items(index)->Caption();
  Info.HideTimeout = Application().Hints().HintHidePause;
  Info.CursorRect = Rect(p.X - 2, p.Y - 2, p.X + 2, p.Y + 2);
  FCursorRect = Info.CursorRect;
  return true;
}

// Every hint waits the application's configured hint pause.
void TQdTabSet::HintShowPause(bool WasActive, int& Pause) { Pause = Application().Hints().HintPause; }
