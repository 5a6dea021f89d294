#pragma once
// The tab strip window: the model of QdTabSetModel painted with GDI+ gradients along any
// edge of its parent, a scroll button for rows (columns) when TabSteps limits them, the
// hot tab under the mouse, selection by a left press, a glyph per tab with its own click,
// reordering tabs by dragging with drop-position markers, the wheel, and hints that show
// a tab's whole caption.
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiPlus.h"
#include "platform/graphics/PngImage.h"
#include "platform/ui/CustomControl.h"
#include "QdUnits/controls/QdTabSetModel.h"

class TCustomImageList;
class TQdAlphaUpDownButton;
class TWindowHook;
struct TDragRec;

using TGlyphClickEvent = std::function<void(TComponent* Sender, int AIndex)>;
using TAdditionalDrawBarEvent = std::function<void(TComponent* Sender, TCanvas& ABarCanvas, TRect ABarRect)>;
using TAdditionalDrawTabEvent =
    std::function<void(TComponent* Sender, TCanvas& ATabCanvas, int AIndex, TRect ATabRect, bool Active, bool Hot)>;

class TQdTabSet : public TCustomControl, public TQdTabSetModel {
 public:
  // The owner must be a windowed control: the strip keeps a bottom or right strip on its
  // edge after the owner was resized.
  explicit TQdTabSet(TComponent* AOwner);
  ~TQdTabSet() override;

  // Tab images; not owned (it must outlive the strip or be cleared first).
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value);

  // The glyph drawn at each tab's right end in the tab's glyph state; copies without the
  // gamma chunk. With all four empty no tab has a glyph.
  const TPngImage& GlyphActive() const { return *FGlyphActive; }
  void SetGlyphActive(const TPngImage& value) { SetGlyph(*FGlyphActive, value); }
  const TPngImage& GlyphHot() const { return *FGlyphHot; }
  void SetGlyphHot(const TPngImage& value) { SetGlyph(*FGlyphHot, value); }
  const TPngImage& GlyphInactive() const { return *FGlyphInactive; }
  void SetGlyphInactive(const TPngImage& value) { SetGlyph(*FGlyphInactive, value); }
  const TPngImage& GlyphDown() const { return *FGlyphDown; }
  void SetGlyphDown(const TPngImage& value) { SetGlyph(*FGlyphDown, value); }

  // A focus rectangle on the current tab while the strip has the focus.
  bool ShowFocus() const { return FShowFocus; }
  void SetShowFocus(bool value);
  // Tabs may be dragged to a new place.
  bool AllowDragTab() const { return FAllowDragTab; }
  void SetAllowDragTab(bool value) { FAllowDragTab = value; }

  // The tab under the mouse; -1 = none.
  int HotIndex() const { return FHotIndex; }
  // The tab a drag is over; -1 = none.
  int DragIndex() const { return FDragIndex; }
  // A left press on a tab is being watched for the start of a drag.
  bool DragTracking() const { return FDragging; }
  // The rectangle of tab AIndex's glyph; empty without glyphs.
  TRect GetGlyphRect(int AIndex) const;
  // The largest width and height of the four glyphs.
  TSize GetGlyphSize() const;
  bool AllGlyphsEmpty() const;
  TQdAlphaUpDownButton& ScrollButton() { return *FScrollButton; }

  void InvalidateTab(int AIndex) override;

  TGlyphClickEvent OnGlyphClick;
  TAdditionalDrawBarEvent OnAdditionalDrawBar;
  TAdditionalDrawTabEvent OnAdditionalDrawBefore;
  TAdditionalDrawTabEvent OnAdditionalDrawAfter;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateWnd() override;
  void Paint() override;
  void Resize() override;
  void FocusChanged(TWinControl* Focused) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeave() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  bool HintShow(THintInfo& Info) override;
  void HintShowPause(bool WasActive, int& Pause) override;

  virtual void DoGlyphClick(int AIndex);
  virtual void DoAdditionalDrawBar(TCanvas& ABarCanvas, const TRect& ABarRect);
  virtual void DoAdditionalDrawBefore(TCanvas& ATabCanvas, int AIndex, const TRect& ATabRect, bool Active, bool Hot);
  virtual void DoAdditionalDrawAfter(TCanvas& ATabCanvas, int AIndex, const TRect& ATabRect, bool Active, bool Hot);

  // The model's hooks.
  TSize StripSize() const override;
  void SetStripSize(int AWidth, int AHeight) override;
  void InvalidateStrip() override;
  void SetStripRedraw(bool AOn) override;
  void TabPositionChanged() override;
  void ShowScrollButton(bool AVisible) override;

 private:
  void SetGlyph(TPngImage& AGlyph, const TPngImage& AValue);
  void PlaceScrollButton();
  void OwnerMessage(TMessage& Message);
  void DragMessage(TDragRec& ARec);
  // The hot tab becomes the one under the point; the tabs that change are repainted.
  void UpdateHotTab(int X, int Y);
  // The glyph state of a tab at rest: gsActive for the current tab, else gsInactive.
  TGlyphState RestingGlyphState(int AIndex) const;
  void InvalidateGlyph(int AIndex);
  void EndGlyphPress(int X, int Y);

  // The three tab shapes (current, hot, other) drawn once with GDI+ and blended at each
  // tab: all tabs of a kind look the same, and GDI+ is slow per call.
  struct TShapeKey {
    int Width = 0, Height = 0, Radius = 0;
    TTabPosition Position = tpTop;
    bool CloseFigure = false;
    TTabDrawingStyle Style = tdsGradient;
    TGradientDirection Direction = gdVertical;
    TColor Colors[7] = {};
    friend bool operator==(const TShapeKey&, const TShapeKey&) = default;
  };
  enum TShapeKind { skActive, skHot, skInactive };
  void PrepareShapes();
  std::unique_ptr<TBitmap> RenderShape(TShapeKind AKind) const;

  void DrawBar(TCanvas& ACanvas);
  void DrawTab(TCanvas& ACanvas, int AIndex);
  void DrawTabShape(TCanvas& ACanvas, const TRect& ARect, bool Active, bool Hot);
  void MergeActiveTabEdge(TCanvas& ACanvas, const TRect& ARect);
  void DrawTabImage(TCanvas& ACanvas, int AIndex, const TRect& ARect);
  void DrawTabCaption(TCanvas& ACanvas, int AIndex, const TRect& ARect);
  void DrawGlyph(TCanvas& ACanvas, const TRect& ARect, TGlyphState AState);
  void DrawTabFocus(TCanvas& ACanvas, const TRect& ARect, bool Active);
  void DrawDropMarker(TCanvas& ACanvas);

  TGdiPlus FGdiPlus;  // for the tab shapes
  TCustomImageList* FImages = nullptr;
  TQdAlphaUpDownButton* FScrollButton = nullptr;
  bool FMouseInGlyph = false;
  bool FGlyphClicked = false;
  int FGlyphClickedIndex = -1;
  std::unique_ptr<TPngImage> FGlyphActive;
  std::unique_ptr<TPngImage> FGlyphHot;
  std::unique_ptr<TPngImage> FGlyphInactive;
  std::unique_ptr<TPngImage> FGlyphDown;
  int FHotIndex = -1;
  bool FFocused = false;
  bool FShowFocus = true;
  bool FAllowDragTab = true;
  bool FDragging = false;
  int FDragIndex = -1;
  TRect FDragRect;
  std::unique_ptr<TPngImage> FTopMarker;
  std::unique_ptr<TPngImage> FBottomMarker;
  std::unique_ptr<TPngImage> FLeftMarker;
  std::unique_ptr<TPngImage> FRightMarker;
  TRect FCursorRect;
  TShapeKey FShapeKey;
  std::unique_ptr<TBitmap> FShapes[3];
  bool FResizing = false;
  std::unique_ptr<TWindowHook> FOwnerHook;
};
