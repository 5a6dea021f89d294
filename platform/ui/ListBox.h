#pragma once
// A list box over the system's LISTBOX class with owner-drawn rows of one height. The rows
// (a text and an object value each) live here; the window only knows how many there are,
// so that filling it with many rows costs no more than copying them.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/CustomControl.h"

enum TOwnerDrawStateFlag : unsigned {
  odSelected = 1,
  odDisabled = 2,
  odFocused = 4,
};
using TOwnerDrawState = unsigned;

using TDrawItemEvent =
    std::function<void(TComponent* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;

  int Count() const { return static_cast<int>(FTexts.size()); }
  // Raise EListError outside 0..Count-1.
  const String& Items(int Index) const;
  intptr_t Objects(int Index) const;
  void SetObjects(int Index, intptr_t Value);
  // Returns the new row's index.
  int AddItem(const String& Text, intptr_t Object = 0);
  // Replace all rows (objects 0); nothing selected, the first row at the top.
  void SetItems(const std::vector<String>& Texts);
  // Takes the texts and hands back the rows it had (whose strings can be filled again).
  void ExchangeItems(std::vector<String>& Texts);
  void Delete(int Index);
  void Clear();

  // -1: no row selected.
  int ItemIndex();
  void SetItemIndex(int value);
  int TopIndex();
  void SetTopIndex(int value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);
  TRect ItemRect(int Index);
  // The row at a client point; -1 when Existing and no row is there, else the nearest.
  int ItemAtPos(TPoint Pos, bool Existing);

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);

  // Draws while a row is painted (DrawItem) or takes a window context on demand.
  TCanvas& Canvas() { return *FCanvas; }

  void WndProc(TMessage& Message) override;

  TDrawItemEvent OnDrawItem;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The default fires OnDrawItem, or, without one, fills the row and writes its text.
  virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);

 private:
  void CheckIndex(int Index) const;
  void RowsReplaced();
  void DrawItemMessage(const DRAWITEMSTRUCT& Item);

  std::vector<String> FTexts;
  std::vector<intptr_t> FObjects;
  int FItemHeight = 16;
  int FItemIndex = -1;  // kept while there is no window
  int FTopIndex = 0;
  TBorderStyle FBorderStyle = bsSingle;
  std::unique_ptr<TControlCanvas> FCanvas;
};
