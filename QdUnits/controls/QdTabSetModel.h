#pragma once
// The tab strip without its window: the tabs and the current tab, the selection events,
// adding, closing and reopening tabs with the history of closed tabs, which tab becomes
// current when the current one goes, the options object, the visible range and row
// scrolling. The window control derives from TQdTabSetModel and answers its hooks
// (strip size, repainting, redraw switch, alignment, scroll button).
#include <cstdint>
#include <functional>
#include <memory>

#include "QdUnits/controls/QdTabInfoList.h"
#include "QdUnits/controls/QdTabLayout.h"
#include "platform/base/Collection.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GradientDirection.h"

class TComponent;
class TQdTabList;
class TQdTabSetModel;

// Which tab becomes current after the current tab is removed.
enum TNextFocus { nfForward, nfBackward, nfLastSelected };

// State of a tab's glyph (the small picture at its right end).
enum TGlyphState { gsActive, gsInactive, gsHot, gsDown };

enum TTabDrawingStyle { tdsGradient, tdsGradientTransparent };

// Raised by the TabIndex setter for an index outside -1..Count-1 while tabs exist.
inline constexpr char16_t kSTabIndexOutOfRange[] = u"タブインデックスが範囲を超えています";

class TQdTab : public TCollectionItem {
 public:
  TQdTab() = default;

  const String& Caption() const { return FCaption; }
  // Stores the text and repaints the tab, also when the text is unchanged.
  void SetCaption(const String& value);
  int ImageIndex() const { return FImageIndex; }  // -1 = no image
  void SetImageIndex(int value);                  // repaints the tab when changed
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  bool Modified() const { return FModified; }  // caption drawn in the modified colour
  void SetModified(bool value);                // repaints the tab when changed

  bool Selected() const { return FSelected; }
  // True: the tab becomes current (glyph gsActive), every other selected tab is
  // deselected first (its False event fires), then the True event fires. False on the
  // current tab: glyph gsInactive, the False event fires. Assigning the value the tab
  // already has does nothing.
  void SetSelected(bool value);
  // Local date and time of the last selection; 0 = never. For readers only: which tab
  // was selected last is decided by SelectionOrder.
  TDateTime SelectedTime() const { return FSelectedTime; }
  // Grows with every selection in the strip; 0 = never selected.
  uint64_t SelectionOrder() const { return FSelectionOrder; }
  int IndexAtClosing() const { return FIndexAtClosing; }

  TGlyphState GlyphState() const { return FGlyphState; }
  // When the state becomes gsHot (or gsDown), any other tab in that state goes back to
  // gsActive (the current tab) or gsInactive: at most one tab is hot and one is down.
  // Does not repaint.
  void SetGlyphState(TGlyphState value);

  // The owner's object; the strip never frees it.
  void* Data() const { return FData; }
  void SetData(void* value) { FData = value; }

  TQdTabList* TabList() const;

 private:
  friend class TQdTabSetModel;
  void NotifyChanged();

  String FCaption;
  int FImageIndex = -1;
  int FTag = 0;
  bool FSelected = false;
  bool FModified = false;
  TDateTime FSelectedTime = 0;
  uint64_t FSelectionOrder = 0;
  int FIndexAtClosing = -1;
  TGlyphState FGlyphState = gsInactive;
  void* FData = nullptr;
};

// The strip's tabs. Every change outside an update bracket (and the end of the outermost
// bracket) recomputes the strip's visible range.
class TQdTabList : public TCollection {
 public:
  explicit TQdTabList(TQdTabSetModel* AOwner) : FOwner(AOwner) {}

  TQdTabSetModel* Owner() const { return FOwner; }
  TQdTab* Add();                // appends a tab
  // A tab at 0..Count (EListError otherwise); the strip's TabIndex moves along with the
  // current tab.
  TQdTab* Insert(int AIndex);
  TQdTab* Items(int AIndex) const;  // EListError outside 0..Count-1
  int IndexOf(const TQdTab* ATab) const { return TCollection::IndexOf(ATab); }
  TQdTab* FindItemID(int AID) const;  // nullptr when no tab has the id

  // Passed on to the strip.
  void DoTabSelected(TQdTab* ATab, bool ASelected);
  void InvalidateTab(int AIndex);

 protected:
  void Update(TCollectionItem* item) override;

 private:
  TQdTabSetModel* FOwner;
};

// Sizes, styles and colours of the strip. Setters act only on a change (TabPosition on
// every assignment) and tell the owning strip what to redo; an options object without an
// owner only stores.
class TTabOptions {
 public:
  explicit TTabOptions(TQdTabSetModel* AOwner = nullptr) : FOwner(AOwner) {}
  TTabOptions(const TTabOptions&) = delete;
  TTabOptions& operator=(const TTabOptions&) = delete;

  // Copies every field, TabPosition first, with no side effect.
  void Assign(const TTabOptions& Source);

  // The nine colours other than ModifiedFontColor for the look of the system: visual
  // styles off; on under Windows before 6 (shades of clBtnFace); on under 6 or later.
  // Repaints nothing.
  void AdjustDefaultColors(bool AThemesEnabled, int AWindowsMajorVersion);

  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int value);  // ClampTabSize; re-fit and repaint
  int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int value);  // ClampTabSize; re-fit and repaint
  bool TabCloseFigure() const { return FTabCloseFigure; }
  void SetTabCloseFigure(bool value);
  int TabBorderRadius() const { return FTabBorderRadius; }
  void SetTabBorderRadius(int value);
  int TabLeftMargin() const { return FTabLeftMargin; }
  void SetTabLeftMargin(int value);
  int TabRightMargin() const { return FTabRightMargin; }
  void SetTabRightMargin(int value);
  TTabPosition TabPosition() const { return FTabPosition; }
  // Always applies: the strip re-aligns, places its scroll button and repaints.
  void SetTabPosition(TTabPosition value);
  TTabDrawingStyle TabDrawingStyle() const { return FTabDrawingStyle; }
  void SetTabDrawingStyle(TTabDrawingStyle value);
  TGradientDirection TabGradientDirection() const { return FTabGradientDirection; }
  void SetTabGradientDirection(TGradientDirection value);
  TGradientDirection BarGradientDirection() const { return FBarGradientDirection; }
  void SetBarGradientDirection(TGradientDirection value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor value);
  TColor ActiveStartColor() const { return FActiveStartColor; }
  void SetActiveStartColor(TColor value);
  TColor ActiveEndColor() const { return FActiveEndColor; }
  void SetActiveEndColor(TColor value);
  TColor InactiveStartColor() const { return FInactiveStartColor; }
  void SetInactiveStartColor(TColor value);
  TColor InactiveEndColor() const { return FInactiveEndColor; }
  void SetInactiveEndColor(TColor value);
  TColor HotStartColor() const { return FHotStartColor; }
  void SetHotStartColor(TColor value);
  TColor HotEndColor() const { return FHotEndColor; }
  void SetHotEndColor(TColor value);
  TColor BarStartColor() const { return FBarStartColor; }
  void SetBarStartColor(TColor value);
  TColor BarEndColor() const { return FBarEndColor; }
  void SetBarEndColor(TColor value);
  TColor ModifiedFontColor() const { return FModifiedFontColor; }
  void SetModifiedFontColor(TColor value);  // repaints the modified tabs only

 // What a change asks of the owning strip.
  enum TEffect { efRefit, efRepaint, efModifiedTabs, efPosition };

 private:
  void Changed(TEffect effect);
  template <class T>
  void Store(T& field, T value, TEffect effect);

  TQdTabSetModel* FOwner;
  int FTabWidth = 100;
  int FTabHeight = 24;
  bool FTabCloseFigure = true;
  int FTabBorderRadius = 4;
  int FTabLeftMargin = 4;
  int FTabRightMargin = 4;
  TTabPosition FTabPosition = tpTop;
  TTabDrawingStyle FTabDrawingStyle = tdsGradient;
  TGradientDirection FTabGradientDirection = gdVertical;
  TGradientDirection FBarGradientDirection = gdVertical;
  TColor FBorderColor = 0x969696;
  TColor FActiveStartColor = 0xECECEC;
  TColor FActiveEndColor = 0xCECECE;
  TColor FInactiveStartColor = 0xCECECE;
  TColor FInactiveEndColor = 0xB0B0B0;
  TColor FHotStartColor = 0xE2E2E2;
  TColor FHotEndColor = 0xC4C4C4;
  TColor FBarStartColor = 0xB0B0B0;
  TColor FBarEndColor = 0xC0C0C0;
  TColor FModifiedFontColor = 0x0000FF;
};

using TTabBeforeSelectEvent = std::function<void(TComponent* Sender, bool& AllowChange)>;
using TTabSelectedEvent = std::function<void(TComponent* Sender, TQdTab* ATab, bool ASelected)>;
using TTabOpeningEvent = std::function<void(TComponent* Sender, TQdTab* ATab, bool& AsSelected)>;
using TTabClosingEvent = std::function<void(TComponent* Sender, TQdTab* ATab, TNextFocus& ANextFocus)>;

class TQdTabSetModel {
 public:
  // ASender is what the events pass as Sender (the window control).
  explicit TQdTabSetModel(TComponent* ASender);
  TQdTabSetModel(const TQdTabSetModel&) = delete;
  TQdTabSetModel& operator=(const TQdTabSetModel&) = delete;
  virtual ~TQdTabSetModel();

  TQdTabList& Tabs() { return *FTabs; }
  const TQdTabList& Tabs() const { return *FTabs; }
  TTabOptions& TabOptions() { return *FTabOptions; }
  const TTabOptions& TabOptions() const { return *FTabOptions; }
  void SetTabOptions(const TTabOptions& value) { FTabOptions->Assign(value); }

  // The current tab; -1 = none.
  int TabIndex() const { return FTabIndex; }
  // With no tabs: stays -1 whatever the value. Else a value outside -1..Count-1 raises
  // EListError (kSTabIndexOutOfRange) and changes nothing; -1 deselects the current tab;
  // another index selects that tab (events: the tab left with False, then the tab entered
  // with True; nothing when it is current already).
  void SetTabIndex(int value);
  // Index of the first selected tab, -1 when none.
  int GetSelectedIndex() const;
  // The next (GoForward) or previous tab becomes current, wrapping around; with no tab
  // selected forward gives the first tab and backward the last.
  void SelectNextTab(bool GoForward);

  // Appends a tab with the caption; OnTabAdding may veto making it current. Re-fits the
  // strip and, at the top and left edges with TabSteps set, scrolls the tab into view.
  TQdTab* AddTab(const String& ACaption);
  // Deletes the tab (its Data stays alive; OnTabClosing may change the next focus) and,
  // when it was current, makes the next tab current. Returns the index it had, or -1
  // when it is not in the strip (then nothing happens).
  int RemoveTab(TQdTab* ATab);
  // Records tab AIndex at the front of the history (dropping the oldest records beyond
  // ClosedTabCount; their Data stays alive), then RemoveTab. A bad index changes nothing
  // and returns -1.
  int CloseTab(int AIndex);
  // Brings history record AIndex back as a tab at its old place (the end when that is
  // beyond the last tab), removes the record and, unless OnTabReOpening vetoes, makes the
  // tab current. A bad index changes nothing and returns nullptr.
  TQdTab* ReOpenTab(int AIndex);

  // The index that becomes current after a tab was deleted (FTabIndex still holds the
  // deleted tab's index): -1 with no tab; the current tab when the deleted one was not
  // current (ASelected false); else by ANextFocus.
  int GetNextIndex(bool ASelected, TNextFocus ANextFocus) const;
  // Forward: ATabIndex when below Count, else the last; backward: ATabIndex-1 when 0 or
  // more, else ATabIndex. Kept within 0..Count-1.
  int GetNeighborIndex(int ATabIndex, bool GoForward) const;
  // The most recently selected tab (by SelectionOrder), the lower index among tabs never
  // selected; 0 when none was ever selected, -1 with no tab.
  int GetLastSelectedIndex() const;

  TQdTabInfoList& ClosedTabList() { return FClosedTabList; }
  const TQdTabInfoList& ClosedTabList() const { return FClosedTabList; }
  // Records kept at most (10); below 1 nothing is recorded. Setting it trims nothing.
  int ClosedTabCount() const { return FClosedTabCount; }
  void SetClosedTabCount(int value) { FClosedTabCount = value; }

  // The strip's redraw bracket: redraw goes off at the outermost BeginUpdate and on again,
  // with a repaint, at the outermost EndUpdate (an extra EndUpdate keeps the count at 0 and
  // still switches redraw on and repaints).
  void BeginUpdate();
  void EndUpdate();
  int UpdateLock() const { return FUpdateLock; }

  // Lines shown at most; 0 = all. Stores the absolute value, shows or hides the scroll
  // button, recomputes the range and re-fits.
  int TabSteps() const { return FTabSteps; }
  void SetTabSteps(int value);
  // First and last tab drawn; -1, -1 with no tab. Always within 0..Count-1, also inside
  // a bracket of the tab list, where the range update waits for its end (a selection
  // event fired while a tab is being removed).
  int FirstIndex() const;
  int LastIndex() const;
  // The grid as things stand now (strip size, options, tab count, visible range).
  TQdTabLayout Layout() const;
  TTabCoord GetTabCoord(int AIndex) const { return Layout().TabCoord(AIndex); }
  TTabCoord GetTabCount() const { return Layout().TabCount(); }
  TRect GetTabRect(int AIndex) const { return Layout().TabRect(AIndex); }
  int IndexOfTabAt(int X, int Y) const { return Layout().IndexOfTabAt(X, Y); }
  // Scrolling by lines (the scroll button and the wheel call ScrollUp and ScrollDown);
  // the strip repaints when the range moved.
  virtual void ScrollUp();
  virtual void ScrollDown();
  void ScrollTo(int AIndex);
  // Sets the strip to the size that fits the tabs (SetStripSize when it differs).
  void AdjustSizeToTabs();
  // Recomputes the visible range; the tab list runs it after each change, the control
  // after each resize.
  void UpdateFirstLastIndex();

  // Where the time of a selection or a closing comes from (Now by default).
  void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }

  TTabBeforeSelectEvent OnTabBeforeSelect;  // left press, before the pressed tab is selected
  TTabSelectedEvent OnTabSelected;          // every change of a tab's Selected
  TTabOpeningEvent OnTabAdding;             // AddTab, after the tab has its caption
  TTabOpeningEvent OnTabReOpening;          // ReOpenTab, after the tab got its fields back
  TTabClosingEvent OnTabClosing;            // RemoveTab, before the tab is deleted

  // Fires OnTabBeforeSelect; AllowChange should start True.
  virtual void DoTabBeforeSelect(bool& AllowChange);

 protected:
  friend class TQdTab;
  friend class TQdTabList;
  friend class TTabOptions;

  // On selection: FTabIndex follows and the strip repaints; a deselection with exactly
  // one tab sets TabIndex to -1. Then OnTabSelected.
  virtual void DoTabSelected(TQdTab* ATab, bool ASelected);
  virtual void DoTabAdding(TQdTab* ATab, bool& AsSelected);
  virtual void DoTabReOpening(TQdTab* ATab, bool& AsSelected);
  virtual void DoTabClosing(TQdTab* ATab, TNextFocus& ANextFocus);

  // Hooks the window control answers.
  // The strip's current client size.
  virtual TSize StripSize() const = 0;
  // Gives the strip this size (only called when it differs from StripSize).
  virtual void SetStripSize(int AWidth, int AHeight) = 0;
  // Repaints the whole strip.
  virtual void InvalidateStrip() = 0;
  // Repaints one tab (called with indices of existing tabs).
  virtual void InvalidateTab(int AIndex) = 0;
  // Switches the strip's redrawing off (false) or on (true).
  virtual void SetStripRedraw(bool AOn) = 0;
  // TabOptions.TabPosition was assigned: align to that edge, place the scroll button,
  // repaint.
  virtual void TabPositionChanged() = 0;
  // TabSteps became 0 (hide) or not 0 (show the scroll button).
  virtual void ShowScrollButton(bool AVisible) = 0;

 private:
  void TabOptionsChanged(TTabOptions::TEffect AEffect);
  TDateTime CurrentTime() const { return FClock ? FClock() : Now(); }
  uint64_t NextSelectionOrder() { return ++FSelectionCounter; }
  void StoreRange(const TQdTabLayout& ALayout);

  TComponent* FSender;
  std::unique_ptr<TQdTabList> FTabs;
  std::unique_ptr<TTabOptions> FTabOptions;
  TQdTabInfoList FClosedTabList;
  int FClosedTabCount = 10;
  int FTabIndex = -1;
  int FTabSteps = 0;
  int FFirstIndex = -1;
  int FLastIndex = -1;
  int FUpdateLock = 0;
  uint64_t FSelectionCounter = 0;
  std::function<TDateTime()> FClock;
};
