#pragma once
// The hex-dump view: a file as rows of 16 bytes, each with its address, the bytes as hex
// pairs and the same bytes as text in a chosen character set. The view keeps the file open
// through its own cached stream and reads only the rows on screen, at every paint, so a
// file of any size opens at once. Caret, selection, search, copy and jump work on 64-bit
// addresses; the scroll bars run on a scale of their own.
#include <memory>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "QdUnits/views/QdBinaryViewMath.h"
#include "platform/ui/RedrawLock.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Grid.h"

class TQdCachedFileStream;
class TQdCaretMover;
class TQdBinaryView;

namespace QdBinaryView {

// The hex view's settings (the settings file keeps them). Each setter acts only on a
// change and makes the view show it.
class TViewOptions {
 public:
  explicit TViewOptions(TQdBinaryView* AOwner);
  TViewOptions(const TViewOptions&) = delete;
  TViewOptions& operator=(const TViewOptions&) = delete;

  // Copies every field as it is: no relayout, no repaint.
  void Assign(const TViewOptions& ASource);

  TColor FixedFontColor() const { return FFixedFontColor; }
  void SetFixedFontColor(TColor AValue);
  TColor FixedBackgroundColor() const { return FFixedBackgroundColor; }
  void SetFixedBackgroundColor(TColor AValue);
  TColor SelectedFontColor() const { return FSelectedFontColor; }
  void SetSelectedFontColor(TColor AValue);
  TColor SelectedBackgroundColor() const { return FSelectedBackgroundColor; }
  void SetSelectedBackgroundColor(TColor AValue);
  TColor UnderLineColor() const { return FUnderLineColor; }
  void SetUnderLineColor(TColor AValue);
  TQdByteGroup ByteGroup() const { return FByteGroup; }
  void SetByteGroup(TQdByteGroup AValue);
  int LineHeight() const { return FLineHeight; }
  void SetLineHeight(int AValue);
  // Rows a held Up or Down key moves on the edge row of the screen: 1..6.
  uint8_t ScrollStep() const { return FScrollStep; }
  void SetScrollStep(uint8_t AValue);
  bool ShowUnderLine() const { return FShowUnderLine; }
  void SetShowUnderLine(bool AValue);
  bool ShowHorzScrollBar() const { return FShowHorzScrollBar; }
  void SetShowHorzScrollBar(bool AValue);
  bool ShowVertScrollBar() const { return FShowVertScrollBar; }
  void SetShowVertScrollBar(bool AValue);

 private:
  TQdBinaryView* FOwner;
  TColor FFixedFontColor = clWindowText;
  TColor FFixedBackgroundColor = clBtnFace;
  TColor FSelectedFontColor = clWindow;
  TColor FSelectedBackgroundColor = clWindowText;
  TColor FUnderLineColor = clBtnShadow;
  TQdByteGroup FByteGroup = qbg4Byte;
  int FLineHeight = 16;
  uint8_t FScrollStep = 3;
  bool FShowUnderLine = true;
  bool FShowHorzScrollBar = true;
  bool FShowVertScrollBar = true;
};

}  // namespace QdBinaryView

class TQdBinaryView : public TCustomGrid {
 public:
  using TViewOptions = QdBinaryView::TViewOptions;

  explicit TQdBinaryView(TComponent* AOwner);
  ~TQdBinaryView() override;

  // Shows the file; what opening it raises reaches the caller, and the view is then empty.
  void LoadFromFile(const String& AFileName);
  // Closes the file: one empty row, the caret on (1, 1).
  void Clear();
  // The first call switches redrawing off, the last EndUpdate on again and repaints.
  void BeginUpdate();
  void EndUpdate();

  // The character set of the character column; the rows are converted again at the next
  // paint.
  TQdCharacterSet CharacterSet() const { return FCharacterSet; }
  void SetCharacterSet(TQdCharacterSet AValue);
  TViewOptions& ViewOptions() { return *FViewOptions; }
  const TViewOptions& ViewOptions() const { return *FViewOptions; }
  void SetViewOptions(const TViewOptions& AValue) { FViewOptions->Assign(AValue); }

  // Scroll the least that shows the column, the row or both.
  void MakeColVisible(int ACol);
  void MakeRowVisible(int64_t ARow);
  void MakeCellVisible(int ACol, int64_t ARow);

  int64_t FileSize() const { return FFileSize; }
  // The caret's address: the file size when it stands on the end-of-file position.
  int64_t CurrentAddress() const;
  TQdCellCoord CaretCoord() const { return {Col(), Row()}; }

  int64_t CoordToAddress(const TQdCellCoord& ACellCoord) const { return ::CoordToAddress(ACellCoord); }
  TQdCellCoord AddressToCoord(int64_t AAddress) const { return ::AddressToCoord(AAddress); }
  bool IsValidCellCoord(const TQdCellCoord& ACellCoord) const { return FGeometry.IsValidCellCoord(ACellCoord); }
  TQdCellCoord GetPriorCoord(const TQdCellCoord& ACellCoord) const { return FGeometry.GetPriorCoord(ACellCoord); }
  TQdCellCoord GetNextCoord(const TQdCellCoord& ACellCoord) const { return FGeometry.GetNextCoord(ACellCoord); }

  // Selections run between two caret positions and cover the bytes from the earlier up to,
  // not including, the later one.
  bool IsSelMode() const { return FSelMode; }
  void BeginSelection(const TQdCellCoord& ACoord);
  void EndSelection();
  void SetSelection(const TQdCellCoord& AFrom, const TQdCellCoord& ATo);
  // The bytes AFrom..ATo, both included.
  void SelectRange(const TQdCellCoord& AFrom, const TQdCellCoord& ATo);
  void SelectAll();
  // The first and last selected byte; empty when none is.
  TQdByteRange SelectedRange() const { return FSelectedRange; }

  // Puts the caret on the byte, keeping its row on screen; other addresses are ignored.
  void JumpToAddress(int64_t AAddress);
  // Searches for the bytes of a hex text (IsHexStr) or for a text in the view's character
  // set, from ACellCoord on or (backward) before it. A hit is selected with the caret on
  // its last byte; the result is its address, or -1. Read errors reach the caller.
  int64_t SearchFor(const String& AStr, bool IsHexStr, const TQdCellCoord& ACellCoord, bool SearchForward);
  // The selected bytes as hex text.
  void CopySelectedHexStrToClipboard();

  // The text a cell shows; the data rows as the last paint read them.
  String GetCellText(int ACol, int64_t ARow) const;

  // After every caret move, whenever the caret cell is painted while the view has the
  // focus, when the view gets the focus and when a click lands on the caret cell.
  TNotifyEvent OnCaretMoved;

 protected:
  virtual void DoCaretMoved();

  void DrawCell(int ACol, int64_t ARow, const TRect& ARect, TGridDrawState AState) override;
  void Paint() override;
  void SizeChanged(int AOldColCount, int64_t AOldRowCount) override;
  void TopLeftChanged() override;
  void Resize() override;
  void FontChanged() override;
  void ShowingChanged() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

 private:
  friend class QdBinaryView::TViewOptions;

  // Option changes.
  void LayoutChanged();
  void LineHeightChanged();
  void UpdateScrollBars();
  void UpdateScrollBar(int ABar);

  void MeasureFont();
  void MakeCaretBitmaps();
  void UpdateColWidths();
  void UpdateBinaryDataList();
  String TranslatedText(const uint8_t* ABytes, int ACount) const;
  void AdjustToClientSize();

  int LineHeightPx() const;
  TQdCaretMover Mover() const;
  int64_t VisibleRows() const;
  int GetMaxLeftCol() const;
  int64_t GetMaxTopRow() const;
  TQdCellCoord MouseToCell(int X, int Y) const;
  bool IsSelectedCell(int ACol, int64_t ARow) const;

  // Caret moves: the new caret cell (and top row, where the move sets it), then the grid
  // brings the caret into view.
  void MoveCaretTo(const TQdCellCoord& ACell);
  void MoveCaretTo(const TQdCellCoord& ACell, int64_t ATopRow);
  void PlaceSystemCaret();
  void ShowCaretMark();
  void ScrollHorz(int ADelta);
  void ScrollVert(int64_t ADelta);
  void HorzScroll(int ACode, int APos);
  void VertScroll(int ACode, int APos);
  // One selecting move: anchor, caret move, selection up to the caret.
  template <class Move>
  void SelectWith(Move AMove);

  TRedrawLock FRedrawLock;
  TSize FFontSize{8, 16};
  int FLineTopMargin = 0;
  std::unique_ptr<TBitmap> FCaretBmp;
  std::unique_ptr<TBitmap> FSubCaretBmp;
  bool FCaretCreated = false;
  bool FFlagVkDown = true;
  bool FFlagVkUp = true;
  bool FFlagVkRight = true;
  bool FFlagVkLeft = true;
  int FScrollLines = 3;
  int FOldVisibleColCount = 0;
  TSize FClientSize{};
  bool FAdjustingSize = false;
  bool FSizePending = false;
  bool FUpdatingBars = false;
  bool FBarsPending = false;
  std::unique_ptr<TQdCachedFileStream> FStream;
  TQdBinaryGeometry FGeometry;
  int FAddressDigits = kQdMinAddressDigits;
  TQdBinaryDataList FBinaryDataList;
  int64_t FDataListTopRow = 1;
  bool FSelMode = false;
  TQdByteRange FSelectedRange;
  TQdCellCoord FSelStartCoord = kQdNoCell;
  bool FLeftClicked = false;
  TQdCellCoord FMouseDownCoord = kQdNoCell;
  int64_t FFileSize = 0;
  TQdCharacterSet FCharacterSet = qcsASCII;
  std::unique_ptr<TViewOptions> FViewOptions;
};
