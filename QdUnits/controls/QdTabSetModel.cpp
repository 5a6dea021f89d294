/*
 * Holds the tab data behind the strip: the tabs in a collection, their look and size options, the
 * current tab, the visible first and last index, and a list of closed tabs that can be reopened.
 * Changes travel upward: a tab setter asks its list to repaint that tab, and an option setter
 * passes an effect to TabOptionsChanged, which refits, repaints or reports a new position. The
 * model reaches the window only through its virtual hooks, and all layout arithmetic is done on a
 * fresh TQdTabLayout built from the current state. Selection always goes through
 * TQdTab::SetSelected, which clears the other tabs and reports back through DoTabSelected so that
 * FTabIndex follows.
 */
#include "QdUnits/controls/QdTabSetModel.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "QdUnits/common/QdDrawMath.h"
#include "platform/graphics/ColorMath.h"

namespace {

// Keeps a collection's update bracket balanced when an event handler raises.
class TCollectionUpdate {
 public:
  explicit TCollectionUpdate(TCollection& c) : FCollection(c) { FCollection.BeginUpdate(); }
  ~TCollectionUpdate() { FCollection.EndUpdate(); }
  // Copying is refused so that one BeginUpdate is matched by exactly one EndUpdate.
  TCollectionUpdate(const TCollectionUpdate&) = delete;
  TCollectionUpdate& operator=(const TCollectionUpdate&) = delete;

 private:
  TCollection& FCollection;
};

}  // namespace

// ---------------------------------------------------------------------------
// TQdTab

TQdTabList* TQdTab::TabList() const { return static_cast<TQdTabList*>(Collection()); }

// A tab that is not in a list does nothing here; the list range-checks the index before it reaches
// the owner.
void TQdTab::NotifyChanged() {
  if (TQdTabList* list = TabList()) list->InvalidateTab(Index());
}

// There is no equality check, so assigning the same caption still repaints the tab.
void TQdTab::SetCaption(const String& value) {
  FCaption = value;
  NotifyChanged();
}

void TQdTab::SetImageIndex(int value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  NotifyChanged();
}

void TQdTab::SetModified(bool value) {
  if (FModified == value) return;
  FModified = value;
  NotifyChanged();
}

// Deselecting only resets the glyph state and reports False. Selecting stamps the time and a
// selection order from the owner, clears every other selected tab (each reports its own False
// event), and reports True last.
void TQdTab::SetSelected(bool value) {
  if (FSelected == value) return;
  TQdTabList* list = TabList();
  FSelected = value;
  if (!value) {
    FGlyphState = gsInactive;
    if (list) list->DoTabSelected(this, false);
    return;
  }
  FGlyphState = gsActive;
  if (!list) return;
  // The order stamped here is what GetLastSelectedIndex compares when a selected tab is closed; a
  // tab without a list is never stamped.
  FSelectedTime = list->Owner()->CurrentTime();
  FSelectionOrder = list->Owner()->NextSelectionOrder();
  // A handler of the False events may change the tabs: check the count each time.
  for (int i = 0; i < list->Count(); ++i) {
    TQdTab* other = list->Items(i);
    if (other == this || !other->FSelected) continue;
    other->SetSelected(false);
    other->FGlyphState = gsInactive;
  }
  list->DoTabSelected(this, true);
}

// Only one tab at a time may be hot or down: when this tab takes gsHot or gsDown, any other tab in
// that state goes back to gsActive if selected, else gsInactive. The fields are written directly,
// so no tab is repainted here.
void TQdTab::SetGlyphState(TGlyphState value) {
  if (FGlyphState == value) return;
  if ((value == gsHot || value == gsDown) && TabList()) {
    TQdTabList* list = TabList();
    for (int i = 0; i < list->Count(); ++i) {
      TQdTab* other = list->Items(i);
      if (other != this && other->FGlyphState == value) other->FGlyphState = other->FSelected ? gsActive : gsInactive;
    }
  }
  FGlyphState = value;
}

// ---------------------------------------------------------------------------
// TQdTabList

TQdTab* TQdTabList::Add() { return Insert(Count()); }

// Example: with TabIndex 2, inserting at 1 gives the new tab index 1, so TabIndex becomes 3 and
// still names the same tab; inserting at 3 leaves it at 2.
TQdTab* TQdTabList::Insert(int AIndex) {
  auto* tab = static_cast<TQdTab*>(InsertItem(AIndex, std::make_unique<TQdTab>()));
  // TabIndex keeps naming the current tab when a tab comes in at or before it.
  if (FOwner->FTabIndex >= 0 && tab->Index() <= FOwner->FTabIndex) ++FOwner->FTabIndex;
  return tab;
}

TQdTab* TQdTabList::Items(int AIndex) const { return static_cast<TQdTab*>(Item(AIndex)); }

TQdTab* TQdTabList::FindItemID(int AID) const { return static_cast<TQdTab*>(TCollection::FindItemID(AID)); }

void TQdTabList::DoTabSelected(TQdTab* ATab, bool ASelected) { FOwner->DoTabSelected(ATab, ASelected); }

// Indices outside 0..Count-1 are dropped here, so the owner only sees valid tabs.
void TQdTabList::InvalidateTab(int AIndex) {
  if (AIndex >= 0 && AIndex < Count()) FOwner->InvalidateTab(AIndex);
}

// Any change to the collection can shift the visible range, so the first and last index are
// recomputed after the base update.
void TQdTabList::Update(TCollectionItem* item) {
  TCollection::Update(item);
  FOwner->UpdateFirstLastIndex();
}

// ---------------------------------------------------------------------------
// TTabOptions

template <class T>
void TTabOptions::Store(T& field, T value, TEffect effect) {
  // An equal value returns early, so no effect reaches the owner.
  if (field == value) return;
  field = value;
  Changed(effect);
}

// Options without an owner just keep their values.
void TTabOptions::Changed(TEffect effect) {
  if (FOwner) FOwner->TabOptionsChanged(effect);
}

// Fields are copied directly without Changed, so the owner is not notified; the caller must refit
// or repaint.
void TTabOptions::Assign(const TTabOptions& Source) {
  if (&Source == this) return;
  FTabPosition = Source.FTabPosition;
  FTabWidth = Source.FTabWidth;
  FTabHeight = Source.FTabHeight;
  FTabCloseFigure = Source.FTabCloseFigure;
  FTabBorderRadius = Source.FTabBorderRadius;
  FTabLeftMargin = Source.FTabLeftMargin;
  FTabRightMargin = Source.FTabRightMargin;
  FTabDrawingStyle = Source.FTabDrawingStyle;
  FTabGradientDirection = Source.FTabGradientDirection;
  FBarGradientDirection = Source.FBarGradientDirection;
  FBorderColor = Source.FBorderColor;
  FActiveStartColor = Source.FActiveStartColor;
  FActiveEndColor = Source.FActiveEndColor;
  FInactiveStartColor = Source.FInactiveStartColor;
  FInactiveEndColor = Source.FInactiveEndColor;
  FHotStartColor = Source.FHotStartColor;
  FHotEndColor = Source.FHotEndColor;
  FBarStartColor = Source.FBarStartColor;
  FBarEndColor = Source.FBarEndColor;
  FModifiedFontColor = Source.FModifiedFontColor;
}

// Chooses one of three colour sets: a fixed set without themes, shades derived from clBtnFace for
// themes below major version 6, and another fixed set otherwise. Fields are written directly, so
// nothing is repainted, and the modified-font colour is left as it was.
void TTabOptions::AdjustDefaultColors(bool AThemesEnabled, int AWindowsMajorVersion) {
  struct TDefaults {
    TColor BarStart, BarEnd, Border, ActiveStart, ActiveEnd, InactiveStart, InactiveEnd, HotStart, HotEnd;
  };
  const TDefaults colors =
      !AThemesEnabled
          ? TDefaults{0xB0B0B0, 0xC0C0C0, 0x969696, 0xECECEC, 0xCECECE, 0xCECECE, 0xB0B0B0, 0xE2E2E2, 0xC4C4C4}
      : AWindowsMajorVersion < 6
          ? TDefaults{GetShadowColor(clBtnFace, -25),    GetShadowColor(clBtnFace, -5),
                      GetShadowColor(clBtnFace, -45),    GetHighLightColor(clBtnFace, 15),
                      GetHighLightColor(clBtnFace, -10), GetHighLightColor(clBtnFace, -10),
                      GetShadowColor(clBtnFace, -35),    GetHighLightColor(clBtnFace, 5),
                      GetHighLightColor(clBtnFace, -20)}
          : TDefaults{0xD2D2D2, 0xE6E6E6, 0xA0A0A0, 0xFAFAFA, 0xE6E6E6, 0xE6E6E6, 0xD2D2D2, 0xF0F0F0, 0xDCDCDC};
  FBarStartColor = colors.BarStart;
  FBarEndColor = colors.BarEnd;
  FBorderColor = colors.Border;
  FActiveStartColor = colors.ActiveStart;
  FActiveEndColor = colors.ActiveEnd;
  FInactiveStartColor = colors.InactiveStart;
  FInactiveEndColor = colors.InactiveEnd;
  FHotStartColor = colors.HotStart;
  FHotEndColor = colors.HotEnd;
}

// The value is clamped before the comparison, so a value that clamps to the current size changes
// nothing.
void TTabOptions::SetTabWidth(int value) { Store(FTabWidth, ClampTabSize(value), efRefit); }
void TTabOptions::SetTabHeight(int value) { Store(FTabHeight, ClampTabSize(value), efRefit); }
void TTabOptions::SetTabCloseFigure(bool value) { Store(FTabCloseFigure, value, efRepaint); }
void TTabOptions::SetTabBorderRadius(int value) { Store(FTabBorderRadius, value, efRepaint); }
void TTabOptions::SetTabLeftMargin(int value) { Store(FTabLeftMargin, value, efRepaint); }
void TTabOptions::SetTabRightMargin(int value) { Store(FTabRightMargin, value, efRepaint); }

// There is no equality check here, so setting the same position still raises efPosition.
void TTabOptions::SetTabPosition(TTabPosition value) {
  FTabPosition = value;
  Changed(efPosition);
}

void TTabOptions::SetTabDrawingStyle(TTabDrawingStyle value) { Store(FTabDrawingStyle, value, efRepaint); }
void TTabOptions::SetTabGradientDirection(TGradientDirection value) { Store(FTabGradientDirection, value, efRepaint); }
void TTabOptions::SetBarGradientDirection(TGradientDirection value) { Store(FBarGradientDirection, value, efRepaint); }
void TTabOptions::SetBorderColor(TColor value) { Store(FBorderColor, value, efRepaint); }
void TTabOptions::SetActiveStartColor(TColor value) { Store(FActiveStartColor, value, efRepaint); }
void TTabOptions::SetActiveEndColor(TColor value) { Store(FActiveEndColor, value, efRepaint); }
void TTabOptions::SetInactiveStartColor(TColor value) { Store(FInactiveStartColor, value, efRepaint); }
void TTabOptions::SetInactiveEndColor(TColor value) { Store(FInactiveEndColor, value, efRepaint); }
void TTabOptions::SetHotStartColor(TColor value) { Store(FHotStartColor, value, efRepaint); }
void TTabOptions::SetHotEndColor(TColor value) { Store(FHotEndColor, value, efRepaint); }
void TTabOptions::SetBarStartColor(TColor value) { Store(FBarStartColor, value, efRepaint); }
void TTabOptions::SetBarEndColor(TColor value) { Store(FBarEndColor, value, efRepaint); }
void TTabOptions::SetModifiedFontColor(TColor value) { Store(FModifiedFontColor, value, efModifiedTabs); }

// ---------------------------------------------------------------------------
// TQdTabSetModel

TQdTabSetModel::TQdTabSetModel(TComponent* ASender)
    : FSender(ASender), FTabs(std::make_unique<TQdTabList>(this)), FTabOptions(std::make_unique<TTabOptions>(this)) {}

TQdTabSetModel::~TQdTabSetModel() = default;

// efRefit fits the strip and recomputes the range; efRepaint only repaints. efModifiedTabs
// repaints just the tabs flagged Modified, and efPosition is handed to the window's hook.
void TQdTabSetModel::TabOptionsChanged(TTabOptions::TEffect AEffect) {
  switch (AEffect) {
    case TTabOptions::efRefit:
      AdjustSizeToTabs();
      // The tabs per line change even when the strip keeps its size.
      UpdateFirstLastIndex();
      InvalidateStrip();
      break;
    case TTabOptions::efRepaint:
      InvalidateStrip();
      break;
    case TTabOptions::efModifiedTabs:
      for (int i = 0; i < FTabs->Count(); ++i)
        if (FTabs->Items(i)->Modified()) InvalidateTab(i);
      break;
    case TTabOptions::efPosition:
      TabPositionChanged();
      break;
  }
}

// An empty list always stores -1 and never throws, whatever the value. Otherwise -1 clears every
// tab's selection, and an index selects that tab, whose DoTabSelected sets FTabIndex to the tab's
// index again.
void TQdTabSetModel::SetTabIndex(int value) {
  if (FTabs->Count() == 0) {
    FTabIndex = -1;
    return;
  }
  if (value < -1 || value >= FTabs->Count()) throw EListError(kSTabIndexOutOfRange);
  FTabIndex = value;
  if (value == -1) {
    for (int i = 0; i < FTabs->Count(); ++i) FTabs->Items(i)->SetSelected(false);
  } else {
    FTabs->Items(value)->SetSelected(true);
  }
}

// Scans the tabs' Selected flags rather than trusting FTabIndex; the first selected tab wins.
int TQdTabSetModel::GetSelectedIndex() const {
  for (int i = 0; i < FTabs->Count(); ++i)
    if (FTabs->Items(i)->Selected()) return i;
  return -1;
}

// With no tab selected, forward asks for 0 and backward for -2, both passed to WrapRange with
// bounds 0 and Count-1; on an empty list SetTabIndex ignores the value and stores -1.
void TQdTabSetModel::SelectNextTab(bool GoForward) {
  const int selected = GetSelectedIndex();
  SetTabIndex(WrapRange(GoForward ? selected + 1 : selected - 1, 0, FTabs->Count() - 1));
}

// The new tab is selected unless OnTabAdding clears asSelected or leaves the tab with a negative
// index. When TabSteps is set and tabs run from the top or left, the strip then scrolls to show
// the new tab.
TQdTab* TQdTabSetModel::AddTab(const String& ACaption) {
  TQdTab* tab = FTabs->Add();
  tab->SetCaption(ACaption);
  bool asSelected = true;
  DoTabAdding(tab, asSelected);
  if (asSelected && tab->Index() >= 0) {
    // The selection events run inside the bracket, and the bracket ends even if a handler throws.
    TCollectionUpdate bracket(*FTabs);
    SetTabIndex(tab->Index());
  }
  AdjustSizeToTabs();
  if (FTabSteps > 0 && (FTabOptions->TabPosition() == tpTop || FTabOptions->TabPosition() == tpLeft))
    ScrollTo(tab->Index());
  return tab;
}

// Returns -1 for a tab that is not in this list. Otherwise it returns the index the tab had when
// it was deleted.
int TQdTabSetModel::RemoveTab(TQdTab* ATab) {
  if (FTabs->IndexOf(ATab) < 0) return -1;
  const bool wasSelected = ATab->Selected();
  TNextFocus nextFocus = nfLastSelected;
  DoTabClosing(ATab, nextFocus);
  // The handler may have moved or removed the tab.
  const int index = FTabs->IndexOf(ATab);
  if (index < 0) return -1;
  {
    TCollectionUpdate bracket(*FTabs);
    FTabs->Delete(index);
    // FTabIndex still holds the deleted tab's old index here, which GetNextIndex uses for its
    // forward and backward neighbours.
    SetTabIndex(GetNextIndex(wasSelected, nextFocus));
  }
  AdjustSizeToTabs();
  InvalidateStrip();
  return index;
}

// When FClosedTabCount is positive, a snapshot is pushed to the front of the closed list. The
// oldest entries are trimmed from the end first, so the list never holds more than FClosedTabCount
// entries. The snapshot is stored before RemoveTab runs the closing handler.
int TQdTabSetModel::CloseTab(int AIndex) {
  if (AIndex < 0 || AIndex >= FTabs->Count()) return -1;
  TQdTab* tab = FTabs->Items(AIndex);
  if (FClosedTabCount > 0) {
    while (FClosedTabList.Count() >= FClosedTabCount) FClosedTabList.Delete(FClosedTabList.Count() - 1);
    auto info = std::make_unique<TQdTabInfoItem>();
    info->Caption = tab->Caption();
    info->ImageIndex = tab->ImageIndex();
    info->Tag = tab->Tag();
    info->Modified = tab->Modified();
    info->IndexAtClosing = AIndex;
    info->ClosedTime = CurrentTime();
    info->Data = tab->Data();
    FClosedTabList.Insert(0, std::move(info));
  }
  return RemoveTab(tab);
}

// Example: an entry closed at index 7 while 5 tabs remain is appended at position 5. Insert shifts
// TabIndex as needed, and the fields are written directly, so no per-field repaint occurs.
TQdTab* TQdTabSetModel::ReOpenTab(int AIndex) {
  if (AIndex < 0 || AIndex >= FClosedTabList.Count()) return nullptr;
  // Taken by value because the entry is deleted before the reopening handler runs.
  const TQdTabInfoItem info = *FClosedTabList.Items(AIndex);
  int position = info.IndexAtClosing;
  if (position > FTabs->Count() - 1) position = FTabs->Count();
  if (position < 0) position = 0;
  TQdTab* tab = FTabs->Insert(position);
  tab->FCaption = info.Caption;
  tab->FImageIndex = info.ImageIndex;
  tab->FTag = info.Tag;
  tab->FModified = info.Modified;
  tab->FData = info.Data;
  FClosedTabList.Delete(AIndex);
  bool asSelected = true;
  DoTabReOpening(tab, asSelected);
  if (asSelected && tab->Index() >= 0) {
    TCollectionUpdate bracket(*FTabs);
    SetTabIndex(tab->Index());
  }
  AdjustSizeToTabs();
  InvalidateStrip();
  return tab;
}

// When the closed tab was not selected, the selected tab is found again by scanning, because its
// index may have shifted. Otherwise the handler's choice picks a neighbour or the most recently
// selected tab.
int TQdTabSetModel::GetNextIndex(bool ASelected, TNextFocus ANextFocus) const {
  if (FTabs->Count() == 0) return -1;
  if (!ASelected) return GetSelectedIndex();
  switch (ANextFocus) {
    case nfForward:
      return GetNeighborIndex(FTabIndex, true);
    case nfBackward:
      return GetNeighborIndex(FTabIndex, false);
    case nfLastSelected:
      break;
  }
  return GetLastSelectedIndex();
}

// Example after closing current tab 2 of tabs 0..4: forward gives 2 (the former tab 3) and
// backward gives 1. After closing last tab 4, forward gives 3 because 4 is no longer below the
// count.
int TQdTabSetModel::GetNeighborIndex(int ATabIndex, bool GoForward) const {
  const int count = FTabs->Count();
  if (count == 0) return -1;
  int result;
  if (GoForward)
    result = ATabIndex < count ? ATabIndex : count - 1;
  else
    result = ATabIndex - 1 >= 0 ? ATabIndex - 1 : ATabIndex;
  return std::clamp(result, 0, count - 1);
}

// Returns the tab with the highest SelectionOrder.
int TQdTabSetModel::GetLastSelectedIndex() const {
  if (FTabs->Count() == 0) return -1;
  // Selection orders are unique, so only never-selected tabs (0) tie; the lower index
  // wins them.
  int best = 0;
  for (int i = 1; i < FTabs->Count(); ++i)
    if (FTabs->Items(i)->SelectionOrder() > FTabs->Items(best)->SelectionOrder()) best = i;
  return best;
}

// Calls nest: redraw goes off at the first BeginUpdate and comes back, with a full repaint, when
// the count returns to zero. An extra EndUpdate at zero still repaints.
void TQdTabSetModel::BeginUpdate() {
  if (FUpdateLock == 0) SetStripRedraw(false);
  ++FUpdateLock;
}

void TQdTabSetModel::EndUpdate() {
  if (FUpdateLock > 0) --FUpdateLock;
  if (FUpdateLock == 0) {
    SetStripRedraw(true);
    InvalidateStrip();
  }
}

// Negative values count as their magnitude: -3 becomes 3. INT_MIN maps to INT_MAX because negating
// it would overflow. Zero hides the scroll button.
void TQdTabSetModel::SetTabSteps(int value) {
  FTabSteps = value == INT_MIN ? INT_MAX : (value < 0 ? -value : value);
  ShowScrollButton(FTabSteps != 0);
  AdjustSizeToTabs();
  UpdateFirstLastIndex();
}

// The stored range may be stale after tabs are removed, so both ends are clamped into the current
// count; LastIndex is never below FirstIndex.
int TQdTabSetModel::FirstIndex() const {
  if (FTabs->Count() == 0) return -1;
  return std::clamp(FFirstIndex, 0, FTabs->Count() - 1);
}

int TQdTabSetModel::LastIndex() const {
  if (FTabs->Count() == 0) return -1;
  return std::clamp(FLastIndex, FirstIndex(), FTabs->Count() - 1);
}

// Every scroll or fit works on this snapshot, and only the first and last index are written back
// by StoreRange.
TQdTabLayout TQdTabSetModel::Layout() const {
  TQdTabLayout l;
  const TSize size = StripSize();
  l.Width = size.cx;
  l.Height = size.cy;
  l.TabWidth = FTabOptions->TabWidth();
  l.TabHeight = FTabOptions->TabHeight();
  l.Position = FTabOptions->TabPosition();
  l.TabSteps = FTabSteps;
  l.Count = FTabs->Count();
  l.FirstIndex = FirstIndex();
  l.LastIndex = LastIndex();
  return l;
}

void TQdTabSetModel::StoreRange(const TQdTabLayout& ALayout) {
  FFirstIndex = ALayout.FirstIndex;
  FLastIndex = ALayout.LastIndex;
}

// The layout reports false when the range would not move, and then nothing is stored or repainted.
void TQdTabSetModel::ScrollUp() {
  TQdTabLayout l = Layout();
  if (!l.ScrollUp()) return;
  StoreRange(l);
  InvalidateStrip();
}

void TQdTabSetModel::ScrollDown() {
  TQdTabLayout l = Layout();
  if (!l.ScrollDown()) return;
  StoreRange(l);
  InvalidateStrip();
}

void TQdTabSetModel::ScrollTo(int AIndex) {
  TQdTabLayout l = Layout();
  if (!l.ScrollTo(AIndex)) return;
  StoreRange(l);
  InvalidateStrip();
}

// The strip is resized only when the fitted size differs. It is also repainted whenever the layout
// reports ShowsStepsOnly, even if the size did not change.
void TQdTabSetModel::AdjustSizeToTabs() {
  const TQdTabLayout l = Layout();
  const TSize fitted = l.FittedSize();
  if (fitted != StripSize()) SetStripSize(fitted.cx, fitted.cy);
  if (l.ShowsStepsOnly()) InvalidateStrip();
}

void TQdTabSetModel::UpdateFirstLastIndex() {
  TQdTabLayout l = Layout();
  l.UpdateFirstLastIndex();
  StoreRange(l);
}

// AllowChange passes through unchanged when no handler is set.
void TQdTabSetModel::DoTabBeforeSelect(bool& AllowChange) {
  if (OnTabBeforeSelect) OnTabBeforeSelect(FSender, AllowChange);
}

// Deselecting the only tab clears the index. The nested SetSelected(false) on that tab returns
// early because the tab is already deselected. Every handler receives FSender, the component given
// to the constructor.
void TQdTabSetModel::DoTabSelected(TQdTab* ATab, bool ASelected) {
  if (ASelected) {
    FTabIndex = ATab->Index();
    InvalidateStrip();
  } else if (FTabs->Count() == 1) {
    SetTabIndex(-1);
  }
  if (OnTabSelected) OnTabSelected(FSender, ATab, ASelected);
}

void TQdTabSetModel::DoTabAdding(TQdTab* ATab, bool& AsSelected) {
  if (OnTabAdding) OnTabAdding(FSender, ATab, AsSelected);
}

void TQdTabSetModel::DoTabReOpening(TQdTab* ATab, bool& AsSelected) {
  if (OnTabReOpening) OnTabReOpening(FSender, ATab, AsSelected);
}

void TQdTabSetModel::DoTabClosing(TQdTab* ATab, TNextFocus& ANextFocus) {
  if (OnTabClosing) OnTabClosing(FSender, ATab, ANextFocus);
}
