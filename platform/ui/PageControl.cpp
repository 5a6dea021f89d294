/*
 * Keeps the page list of a page control and the one page shown. Each sheet holds a pointer to its
 * control, and the control holds a list of sheets; SetPageControl, RemovePage and the destructors
 * keep the two sides consistent. Showing a page hides the previous one. Removing the active page
 * activates a neighbour.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/base/ObjectList.h"

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  // A page stays hidden until it becomes the active one.
  SetVisible(false);
  SetAlign(alClient);
}

TTabSheet::~TTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* value) {
  if (value == FPageControl) return;
  if (FPageControl) {
    FPageControl->RemovePage(this);
    SetVisible(false);
  }
  FPageControl = value;
  if (value) {
    SetParent(value);
    // InsertPage makes the page active when the control has no active page.
    value->InsertPage(this);
  } else {
    SetParent(nullptr);
  }
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// ---------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
  // The pages belong to their owner; they only leave this control.
  for (TTabSheet* page : std::vector<TTabSheet*>(FPages)) page->FPageControl = nullptr;
  FPages.clear();
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) throw ListIndexError(Index);
  return FPages[static_cast<size_t>(Index)];
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int value) {
  SetActivePage(value >= 0 && value < PageCount() ? FPages[static_cast<size_t>(value)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* value) {
  // A page belonging to another control, or to none, is ignored.
  if (value && value->FPageControl != this) return;
  if (value == FActivePage) return;
  // The new page shows before the old one hides, so nothing behind flashes through.
  TTabSheet* old = FActivePage;
  FActivePage = value;
  if (value) {
    value->SetVisible(true);
    value->SetBounds(0, 0, ClientWidth(), ClientHeight());
  }
  if (old) old->SetVisible(false);
}

void TPageControl::InsertPage(TTabSheet* page) {
  FPages.push_back(page);
  if (!FActivePage) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  const int index = page->PageIndex();
  std::erase(FPages, page);
  if (page != FActivePage) return;
  FActivePage = nullptr;
  // The index is taken before the erase, so the following page slides into the same place. For
  // example, removing the active index 2 of 3 pages activates the new last page, index 1.
  if (!FPages.empty()) SetActivePageIndex(std::min(index, PageCount() - 1));
}
