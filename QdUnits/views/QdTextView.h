#pragma once
// The text view: a file decoded whole and shown as wrapped display lines on a fixed
// character grid, with line numbers, marks for invisible characters, coloured URLs, mail
// addresses and quoted lines, a caret and a selection moved by keys and mouse, its own
// scroll bars, and search, jump and copy. Scrolling carries the caret along: it keeps its
// place on the screen and lands on whatever text scrolls under it.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QdUnits/views/QdTextViewMarks.h"
#include "QdUnits/views/QdTextViewModel.h"
#include "platform/ui/RedrawLock.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/CustomControl.h"

class TQdTextView;

namespace QdTextView {

// The text view's settings. Each setter acts only on a changed value and repaints or
// lays the text out again; Assign copies every value and does nothing else.
class TViewOptions {
 public:
  explicit TViewOptions(TQdTextView& AQdTextView);
  TViewOptions(const TViewOptions&) = delete;
  TViewOptions& operator=(const TViewOptions&) = delete;

  void Assign(const TViewOptions& Source);

  TColor FixedFontColor() const { return FFixedFontColor; }
  void SetFixedFontColor(TColor Value);
  TColor FixedBackgroundColor() const { return FFixedBackgroundColor; }
  void SetFixedBackgroundColor(TColor Value);
  TColor SelectedFontColor() const { return FSelectedFontColor; }
  void SetSelectedFontColor(TColor Value);
  TColor SelectedBackgroundColor() const { return FSelectedBackgroundColor; }
  void SetSelectedBackgroundColor(TColor Value);
  TColor UnderLineColor() const { return FUnderLineColor; }
  void SetUnderLineColor(TColor Value);
  TColor SpecialCharColor() const { return FSpecialCharColor; }
  void SetSpecialCharColor(TColor Value);
  TColor MailAddressFontColor() const { return FMailAddressFontColor; }
  void SetMailAddressFontColor(TColor Value);
  TColor UrlFontColor() const { return FUrlFontColor; }
  void SetUrlFontColor(TColor Value);
  TColor QuotedLineFontColor() const { return FQuotedLineFontColor; }
  void SetQuotedLineFontColor(TColor Value);

  // The wrapping options live in the view's text model, which lays the text out.
  int ColumnCount() const;
  void SetColumnCount(int Value);
  const String& HangingChars() const;
  void SetHangingChars(const String& Value);
  const String& RunDownChars() const;
  void SetRunDownChars(const String& Value);
  const String& QuoteChars() const;
  void SetQuoteChars(const String& Value);

  // Pixels per display line, kept within 1..kMaxLineHeight.
  static constexpr int kMaxLineHeight = 1000;
  int LineHeight() const { return FLineHeight; }
  void SetLineHeight(int Value);
  // Extra lines per step while an arrow key repeats on the view's edge; kept within 1..6.
  uint8_t ScrollStep() const { return FScrollStep; }
  void SetScrollStep(int Value);

  bool ShowUnderLine() const { return FShowUnderLine; }
  void SetShowUnderLine(bool Value);
  bool ShowLineBreakChar() const { return FShowLineBreakChar; }
  void SetShowLineBreakChar(bool Value);
  bool ShowTabChar() const { return FShowTabChar; }
  void SetShowTabChar(bool Value);
  bool ShowHalfSpaceChar() const { return FShowHalfSpaceChar; }
  void SetShowHalfSpaceChar(bool Value);
  bool ShowFullSpaceChar() const { return FShowFullSpaceChar; }
  void SetShowFullSpaceChar(bool Value);
  bool ShowHorzScrollBar() const { return FShowHorzScrollBar; }
  void SetShowHorzScrollBar(bool Value);
  bool ShowVertScrollBar() const { return FShowVertScrollBar; }
  void SetShowVertScrollBar(bool Value);
  bool ShowLineNumber() const { return FShowLineNumber; }
  void SetShowLineNumber(bool Value);

 private:
  // Stores a changed value; true when it changed.
  template <class T>
  bool Change(T& AField, T AValue);
  void ChangeColor(TColor& AField, TColor AValue);
  void ChangeShowFlag(bool& AField, bool AValue);

  TQdTextView& FQdTextView;
  TColor FFixedFontColor = clWindowText;
  TColor FFixedBackgroundColor = clBtnFace;
  TColor FSelectedFontColor = clWindow;
  TColor FSelectedBackgroundColor = clWindowText;
  TColor FUnderLineColor = clBtnShadow;
  TColor FSpecialCharColor = clBtnFace;
  TColor FMailAddressFontColor = clBlue;
  TColor FUrlFontColor = clBlue;
  TColor FQuotedLineFontColor = clBtnFace;
  int FLineHeight = 16;
  uint8_t FScrollStep = 3;
  bool FShowUnderLine = true;
  bool FShowLineBreakChar = true;
  bool FShowTabChar = true;
  bool FShowHalfSpaceChar = false;
  bool FShowFullSpaceChar = false;
  bool FShowHorzScrollBar = true;
  bool FShowVertScrollBar = true;
  bool FShowLineNumber = true;
};

}  // namespace QdTextView

class TQdTextView : public TCustomControl {
 public:
  explicit TQdTextView(TComponent* AOwner);
  ~TQdTextView() override;

  // bsSingle draws a sunken client edge; a change makes the window anew.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The character set of the next load; the text shown stays as it is.
  TQdCharacterSet CharacterSet() const { return FModel.CharacterSet(); }
  void SetCharacterSet(TQdCharacterSet Value);
  QdTextView::TViewOptions& ViewOptions() { return *FViewOptions; }
  void SetViewOptions(const QdTextView::TViewOptions& Value) { FViewOptions->Assign(Value); }

  // Decodes the whole stream in CharacterSet and shows it from its start; the caller keeps
  // the stream. Errors of reading pass on and leave the view empty.
  void LoadFromStream(TStream& AStream);
  void Clear();
  // The first BeginUpdate stops redrawing, the last EndUpdate repaints everything.
  void BeginUpdate();
  void EndUpdate();

  // The caret as a character position (the line's last position while the caret floats
  // right of a shorter line) and as the column it is drawn at; the column is placed only
  // while the view has the focus.
  TQdCoord CharCoord() const;
  TQdCoord ColumnLineCoord() const { return FColumnLineCoord; }
  TQdCoord FirstCoord() const { return FModel.Layout().FirstCoord(); }
  TQdCoord LastCoord() const { return FModel.Layout().LastCoord(); }
  bool MouseOnMailAddress() const { return FMouseOnMailAddress; }
  bool MouseOnUrl() const { return FMouseOnUrl; }
  bool IsSelMode() const { return FSelMode; }
  // First visible column and display line; setting them scrolls and leaves the caret on
  // its character (hidden when that is scrolled out).
  int LeftColumn() const { return FLeftColumn; }
  void SetLeftColumn(int Value);
  int TopLine() const { return FTopLine; }
  void SetTopLine(int Value);

  // Coordinate conversions of the display lines.
  TQdCoord ColumnLineToCharCoord(int AColumn, int ALine) const;
  TQdCoord CharCoordToSrcCoord(const TQdCoord& ACharCoord) const;
  TQdCoord CharCoordToSrcColumnLineCoord(const TQdCoord& ACharCoord) const;
  TQdCoord GetCharCoordFromMouse(int X, int Y);
  TQdCoord GetNeighborCharCoord(const TQdCoord& ACharCoord, int ADistance) const;

  // Commands.
  void SelectAll();
  // The selected text as Unicode text; nothing without a selection. Clipboard errors pass on.
  void CopySelectedStrToClipboard();
  // Selects the next occurrence from ACharCoord on and puts the caret on its last
  // character; (-1, -1) and no selection when there is none.
  TQdCoord SearchFor(StringView AStr, bool IsCaseSensitive, const TQdCoord& ACharCoord, bool SearchForward);
  void JumpToColumnLine(int AColumn, int ALine);
  void JumpToCharCoord(const TQdCoord& ACharCoord);
  void MakeColumnVisible(int AColumn, int ACharWidth);
  void MakeLineVisible(int ALine);
  void MakeColumnLineVisible(int AColumn, int ACharWidth, int ALine);
  // Links among the strings the last painting coloured.
  bool IsCharCoordOnColorCodedStr(const TQdCoord& ACharCoord, const TQdCoordList& ACoordList,
                                  TQdCoord& APairIndexes) const;
  String GetColorCodedStr(const TQdCoordList& ACoordList, const TQdCoord& ACharCoord) const;
  String GetMailAddressAt(const TQdCoord& ACharCoord) const;
  String GetUrlAt(const TQdCoord& ACharCoord) const;

  // After every caret placement made while the view has the focus, once when it gets the
  // focus, and when a left click hits the caret's own character.
  TNotifyEvent OnCaretMoved;

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void FontChanged() override;
  virtual void DoCaretMoved();

 private:
  friend class QdTextView::TViewOptions;

  const TQdTextLayout& Layout() const { return FModel.Layout(); }
  TQdTextViewGeometry Geometry() const;
  int LineHeight() const { return FViewOptions->LineHeight(); }
  bool IsValidCharCoord(const TQdCoord& ACharCoord) const { return Layout().IsValidCharCoord(ACharCoord); }
  int ColumnOf(const TQdCoord& ACharCoord) const;
  // The column of the caret's character, where a run of vertical moves begins.
  int CaretColumn() const;

  // Reactions to option changes.
  void MarkColorChanged();
  void LineHeightChanged();
  void LineNumberShowingChanged();

  // Layout, measures and scroll bars.
  void LayoutChanged();
  void MeasureFont();
  void DrawMarkImages();
  void SizeCaretImages();
  void UpdateScrollBar(int ABar);
  void UpdateScrollBars();
  void FitScrollToClient();

  // Repainting parts: the rows of display lines AFirst..ALast, and pixels moved by a scroll.
  void InvalidateLines(int AFirst, int ALast);
  bool CanScrollPixels();
  void PaintPending();
  void ScrollPixels(int ADx, int ADy, const TRect& AArea);

  // Caret and scrolling.
  void UpdateCaret();
  void CreateSystemCaret();
  void FocusReceived();
  void ScrollColumnsBy(int ADistance);
  void ScrollLinesBy(int ADistance);
  void MoveCaretToColumn(int ALine, int AColumn);
  void MoveCaretToLine(int ALine);
  void MoveCaretUp();
  void MoveCaretDown();
  void MoveCaretLeft();
  void MoveCaretRight();
  void MoveCaretPageUp();
  void MoveCaretPageDown();
  void HorzScroll(int ACode, int APosition);
  void VertScroll(int ACode, int APosition);
  int PageLines() const;
  int WheelLines() const;

  // Selection.
  void BeginSelection(const TQdCoord& ACharCoord);
  void ClearSelection();
  void SetSelection(TQdCoordList& ARange);
  void UpdateSelection(const TQdCoord& ANewCoord);
  template <class TMove>
  void SelectionStep(TMove AMove);
  void SelectCharRange(const TQdCoord& AFrom, const TQdCoord& ATo);

  // Keys and mouse.
  void ArrowKeyDown(WORD& Key);
  TQdCoord CharCoordUnderMouse(int X, int Y);

  TBorderStyle FBorderStyle = bsNone;
  std::unique_ptr<QdTextView::TViewOptions> FViewOptions;
  TQdTextViewModel FModel;
  TQdCoordList FLineBreakCoordList;
  TQdCoordList FTabCoordList;
  TQdCoordList FHalfSpaceCoordList;
  TQdCoordList FFullSpaceCoordList;
  TQdCoordList FMailAddressCoordList;
  TQdCoordList FUrlCoordList;
  TQdCoordList FQuotedLineCoordList;
  TBitmap FHalfCaretBmp;
  TBitmap FFullCaretBmp;
  TQdTextMarkImages FMarkImages;
  TSize FFontSize{8, 16};
  int FLineTopMargin = 0;
  int FLeftColumn = 0;
  int FTopLine = 0;
  TQdCoord FCharCoord{1, 0};
  TQdCoord FColumnLineCoord{0, 0};
  bool FLeftClicked = false;
  bool FFlagVkDown = true;
  bool FFlagVkUp = true;
  bool FFlagVkRight = true;
  bool FFlagVkLeft = true;
  bool FHScrollBarTracked = false;
  // Only the first entries are used: the screen column held while the horizontal scroll
  // box is dragged, and the column a run of vertical moves began at.
  std::vector<int> FOffsetArray;
  std::vector<int> FIndexArray;
  uint8_t FCurrentCharWidth = 1;
  bool FSelMode = false;
  TQdCoordList FSelectedCoordList;
  TQdCoord FSelStartCoord{-1, -1};
  TQdCoord FPredCoord{-1, -1};
  TRedrawLock FRedrawLock;
  bool FUpdatingScrollBars = false;
  int FScrollLines = 3;
  bool FMouseOnMailAddress = false;
  bool FMouseOnUrl = false;
};
