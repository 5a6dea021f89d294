#pragma once
// The owner-drawn grid the program builds its lists on: fixed cells in a vertical
// gradient, the selection as a colour blended over the cell, text drawn by the owner on a
// transparent background, the window's scroll bars on a 0..127 scale (each switchable),
// and arrow keys and wheel that go round at the ends (an arrow key only after it was
// released, so a held key stops at the end).
//
// No grid of the program sizes rows or columns by dragging, so there is no sizing cursor.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "QdUnits/controls/QdGridMath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RedrawLock.h"

class TQdGrid;

namespace QdGrid {

// The grid's colours and bars. Setters act only on a change: colours and the opacity
// repaint, the two bar switches set the bars again.
class TViewOptions {
 public:
  explicit TViewOptions(TQdGrid& AOwner) : FOwner(AOwner) {}
  TViewOptions(const TViewOptions&) = delete;
  TViewOptions& operator=(const TViewOptions&) = delete;

  // Copies every field as it is: no repaint, no bar update.
  void Assign(const TViewOptions& ASource);
  // The fixed-cell gradients for the system's look (visual styles, Windows version) and
  // the selection colours made from them; no repaint.
  void AdjustDefaultColors();
  void AdjustDefaultColors(bool AVisualStyles, int AWindowsMajor);

  // Kept for the owner's drawing of fixed cells; the grid draws them with its Font.
  TColor FixedFontColor() const { return FFixedFontColor; }
  void SetFixedFontColor(TColor AValue);
  TColor FixedNormalStartColor() const { return FFixedNormalStartColor; }
  void SetFixedNormalStartColor(TColor AValue);
  TColor FixedNormalEndColor() const { return FFixedNormalEndColor; }
  void SetFixedNormalEndColor(TColor AValue);
  TColor FixedHotStartColor() const { return FFixedHotStartColor; }
  void SetFixedHotStartColor(TColor AValue);
  TColor FixedHotEndColor() const { return FFixedHotEndColor; }
  void SetFixedHotEndColor(TColor AValue);
  // Selection colours and text colours with and without the focus.
  TColor SelectedFontColor() const { return FSelectedFontColor; }
  void SetSelectedFontColor(TColor AValue);
  TColor InactiveSelectedFontColor() const { return FInactiveSelectedFontColor; }
  void SetInactiveSelectedFontColor(TColor AValue);
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor AValue);
  TColor InactiveSelectedColor() const { return FInactiveSelectedColor; }
  void SetInactiveSelectedColor(TColor AValue);
  // Opacity of the selection colour over the cell: 255 opaque, 0 invisible.
  uint8_t SelectedColorAlphaBlendValue() const { return FSelectedColorAlphaBlendValue; }
  void SetSelectedColorAlphaBlendValue(uint8_t AValue);
  // A bar shows only when allowed here and cells are hidden in its direction.
  bool ShowHorzScrollBar() const { return FShowHorzScrollBar; }
  void SetShowHorzScrollBar(bool AValue);
  bool ShowVertScrollBar() const { return FShowVertScrollBar; }
  void SetShowVertScrollBar(bool AValue);

 private:
  template <class T>
  void ChangeLook(T& AField, T AValue);
  void ChangeBar(bool& AField, bool AValue);

  TQdGrid& FOwner;
  TColor FFixedFontColor = clWindowText;
  TColor FFixedNormalStartColor = 0xECECEC;
  TColor FFixedNormalEndColor = 0xCECECE;
  TColor FFixedHotStartColor = 0xF6F6F6;
  TColor FFixedHotEndColor = 0xD8D8D8;
  TColor FSelectedFontColor = clWindow;
  TColor FInactiveSelectedFontColor = clWindowText;
  TColor FSelectedColor = 0x8F5B47;
  TColor FInactiveSelectedColor = 0xDADADA;
  uint8_t FSelectedColorAlphaBlendValue = 255;
  bool FShowHorzScrollBar = true;
  bool FShowVertScrollBar = true;
};

}  // namespace QdGrid

using TDrawCellEvent =
    std::function<void(TComponent* Sender, int ACol, int64_t ARow, const TRect& Rect, TGridDrawState State)>;

class TQdGrid : public TCustomGrid {
 public:
  explicit TQdGrid(TComponent* AOwner);
  ~TQdGrid() override;

  // Nested; redrawing is off inside and the grid repaints once at the outermost end.
  void BeginUpdate();
  void EndUpdate();

  QdGrid::TViewOptions& ViewOptions() { return *FViewOptions; }
  void SetViewOptions(const QdGrid::TViewOptions& AValue) { FViewOptions->Assign(AValue); }

  // After the grid painted the cell's background (and selection) and set the font colour.
  TDrawCellEvent OnDrawCell;
  // After the scroll bars were updated.
  TNotifyEvent OnColWidthsChanged;
  TNotifyEvent OnRowHeightsChanged;
  // After the first scrolled row or column on screen moved.
  TNotifyEvent OnTopLeftChanged;
  // OnKeyDown and OnKeyUp fire after the grid's own navigation (a key that went round to
  // the other end arrives as 0), OnMouseWheelUp and OnMouseWheelDown after its own move,
  // OnResize after the bars were updated.

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DrawCell(int ACol, int64_t ARow, const TRect& ARect, TGridDrawState AState) override;
  void SizeChanged(int AOldColCount, int64_t AOldRowCount) override;
  void TopLeftChanged() override;
  void ColWidthsChanged() override;
  void RowHeightsChanged() override;
  void LinesChanged() override;
  void Resize() override;
  void ShowingChanged() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

 private:
  friend class QdGrid::TViewOptions;

  void UpdateScrollBars();
  void UpdateScrollBar(int ABar);
  // Carries out a key's or a notch's move (AWrap: it may go round) and updates its bar.
  TQdGridMove Navigate(TQdGridAction AAction, bool AWrap);
  void WheelMove(bool AUp, TShiftState AShift);

  TRedrawLock FRedrawLock;
  std::unique_ptr<QdGrid::TViewOptions> FViewOptions;
  // Per arrow key: released since its last move.
  bool FFlagVkDown = true;
  bool FFlagVkUp = true;
  bool FFlagVkRight = true;
  bool FFlagVkLeft = true;
  std::unique_ptr<TBitmap> FSelectedColorBmp;
  bool FUpdatingBars = false;
  bool FBarsPending = false;
};
