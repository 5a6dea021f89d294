#pragma once
// The find box: a flat edit with a drop-down list of earlier entries. The owner keeps the
// entries in OrgStrList. The list opens on Up, Down, the wheel or (AutoComplete) typing,
// showing the entries that match; the keyboard focus never leaves the edit, which hands
// the list its navigation keys.
#include <windows.h>
#include <shobjidl.h>

#include <vector>

#include "platform/ui/ListBox.h"
#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdHistoryList.h"

class TQdHistoryEdit;

// The drop-down: a tool window beside the edit's form, shown without activation. It
// never takes the keyboard focus, yet draws its selected row as focused.
class TQdHistoryListBox : public TListBox {
 public:
  // AOwner: the history edit.
  explicit TQdHistoryListBox(TComponent* AOwner);

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void Click() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

 private:
  friend class TQdHistoryEdit;

  // Rows a page shows.
  int PageRows();
  void SelectRow(int Row);

  TQdHistoryEdit* FEdit;
  bool FFlagVkDown = true;  // Down went up since it last moved the list
  bool FFlagVkUp = true;
  TRect FNCRect;
  int FPrevIndex = -1;
};

class TQdHistoryEdit : public TQdCustomEdit {
 public:
  explicit TQdHistoryEdit(TComponent* AOwner);
  ~TQdHistoryEdit() override;
  void BeforeDestruction() override;

  // Typing refines the entries and opens the list.
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool value) { FAutoComplete = value; }
  // Sorting and duplicates with or without case; matching always ignores case.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);
  // Rows the list shows at most.
  int ItemCount() const { return FItemCount; }
  void SetItemCount(int value);
  TQdHistoryList& OrgStrList() { return FOrgStrList; }
  TQdHistoryListBox& HistoryListBox() { return *FHistoryListBox; }
  bool ListOpen() const;

  void ShowList();
  void HideList();

  void WndProc(TMessage& Message) override;

  // Makes the shell's taskbar list (a test replaces it); returns the one it replaced.
  // The box works without a taskbar list: its list is a tool window, off the taskbar.
  using TTaskbarListFactory = HRESULT (*)(ITaskbarList** List);
  static TTaskbarListFactory SetTaskbarListFactory(TTaskbarListFactory Factory);

 protected:
  void Change() override;
  void KeyPress(char16_t& Key) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void CancelMode(TControl* Sender) override;
  void FontChanged() override;

 private:
  friend class TQdHistoryListBox;

  void PrepareListItems();
  void RefineHistoryItems(StringView Typed);
  void UpdateItemHeight();
  void UpdateListHeight();
  void UpdateListPosition();

  ITaskbarList* FTaskbarList = nullptr;  // null when the shell gave none
  TQdHistoryListBox* FHistoryListBox = nullptr;
  TQdHistoryList FOrgStrList;
  // The matches of the last refining until they go to the list; then the list's former
  // rows, whose strings the next refining fills again.
  std::vector<String> FRefinedStrList;
  bool FAutoComplete = false;
  bool FCaseSensitive = false;
  int FItemCount = 10;
  bool FIsKeyPressed = false;
};
