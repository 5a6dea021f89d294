#pragma once
// Pages on top of each other, one shown at a time and switched by index; the pages show
// no tabs of their own (another control picks the page).
#include <windows.h>

#include <vector>

#include "platform/ui/Controls.h"

class TPageControl;

// One page: a container that fills its page control.
class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return FPageControl; }
  // Appends the page to a page control (null: takes it out).
  void SetPageControl(TPageControl* value);
  // Position among the pages; -1 outside a page control.
  int PageIndex() const;

 private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
};

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  // Raises EListError outside 0..PageCount-1.
  TTabSheet* Pages(int Index) const;
  // -1 without pages. An index outside the pages shows none.
  int ActivePageIndex() const;
  void SetActivePageIndex(int value);
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* value);

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};
