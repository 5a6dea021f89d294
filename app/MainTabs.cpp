/*
 * Each tab of the strip carries one TQdFileList as its Data pointer, while FFileListManager owns
 * the list. GetFileList turns a tab index into its list, and the finders reuse a tab whose FSrcDir
 * is empty before opening a new one. Selecting a tab saves the view of the tab being left and
 * shows the current file of the tab entered. Moving or deleting within a list ends either in
 * ShowSteps or in an emptied display and grid.
 */
#include "app/Main.h"

#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdTabSet.h"
#include "app/KPLib.h"
#include "app/Lang.h"
#include "app/MainSupport.h"
#include "app/QdFileList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Thread.h"

// The main window's tabs: finding or making the tab for new files, the selection
// protocol, moving within a list, the Tab menu and the strip's mouse handling.

TQdFileList* TMainForm::GetFileList(int tabIndex) const {
  // An index outside the strip, such as -1 when no tab is selected, gives null rather than a bad
  // tab.
  if (tabIndex < 0 || tabIndex >= TabSet201->Tabs().Count()) return nullptr;
  return static_cast<TQdFileList*>(TabSet201->Tabs().Items(tabIndex)->Data());
}

// Null when no tab is selected or the selected tab carries no list.
TQdFileList* TMainForm::CurrentFileList() const { return GetFileList(TabSet201->TabIndex()); }

TQdFileList& TMainForm::GetTabForFiles(int tabIndex) {
  // The tab asked for is reused as it is when it has no source folder, and the selection is left
  // unchanged.
  if (TQdFileList* list = GetFileList(tabIndex); list && list->FSrcDir.empty()) return *list;
  for (int i = 0; i < TabSet201->Tabs().Count(); ++i) {
    if (TQdFileList* list = GetFileList(i); list && list->FSrcDir.empty()) {
      // Another tab without a source folder becomes the selected one, so the caller's files land
      // in the visible tab.
      TabSet201->SetTabIndex(i);
      return *list;
    }
  }
  // No tab is free, so the result is the list of whichever tab is current once the new one is
  // made.
  ActTabOpenNewTabExecute();
  return *CurrentFileList();
}

TQdFileList& TMainForm::GetEmptyTab() {
  for (int i = 0; i < TabSet201->Tabs().Count(); ++i) {
    // Stricter than GetTabForFiles: the tab must also hold no files at all.
    if (TQdFileList* list = GetFileList(i); list && list->Count() == 0 && list->FSrcDir.empty()) {
      TabSet201->SetTabIndex(i);
      return *list;
    }
  }
  ActTabOpenNewTabExecute();
  return *CurrentFileList();
}

void TMainForm::ActTabOpenNewTabExecute() {
  TQdTab* tab = TabSet201->AddTab(NewTabCaption);
  tab->SetImageIndex(GetSysIconIndex(NewTabCaption, *FSysIconCache));
  auto list = std::make_unique<TQdFileList>();
  // The strip's ids only grow, so a list id is never given twice in the window's life.
  list->FListId = tab->ID();
  // The tab keeps only a raw pointer, and ownership passes to FFileListManager on the next line.
  tab->SetData(list.get());
  FFileListManager->Add(std::move(list));
  // A new list has no current file, so the display and any visible grid start blank.
  ClearDisplay();
  if (ListPanel->Visible()) Grid101->SetRowCount(0);
}

void TMainForm::TabSet201TabSelected(TQdTab* tab, bool selected) {
  auto* list = static_cast<TQdFileList*>(tab->Data());
  // Tabs carrying no list are ignored on both selection and deselection.
  if (!list) return;
  if (!selected) {
    // The tab being left keeps its view, so returning to it can restore the view.
    SaveViewInfo(list);
  } else if (!HasCurrentFile(list)) {
    ClearDisplay();
    // The grid is sized to the list, even though no file is shown.
    if (ListPanel->Visible()) Grid101->SetRowCount(list->Count());
  } else {
    ShowSteps(*list);
  }
}

void TMainForm::MoveInList(int delta) {
  TQdFileList* list = CurrentFileList();
  // With fewer than two items, or no current file, there is nothing to move to.
  if (!list || list->Count() < 2 || !HasCurrentFile(list)) return;
  // The view is saved under the old index before it changes.
  SaveViewInfo(list);
  const int count = list->Count();
  // The index wraps around in both directions: with FItemIndex 0, delta -1 and count 5, ((0 - 1) %
  // 5 + 5) % 5 gives 4, the last item.
  list->FItemIndex = ((list->FItemIndex + delta) % count + count) % count;
  ShowSteps(*list);
}

void TMainForm::ActFileOpenPriorFileExecute() { MoveInList(-1); }
void TMainForm::ActFileOpenNextFileExecute() { MoveInList(1); }

void TMainForm::ActFileDeleteFileFromListExecute() {
  TQdFileList* list = CurrentFileList();
  if (!list || list->Count() == 0) return;
  // With no selection, the first row is the one removed.
  const int row = list->FItemIndex >= 0 ? list->FItemIndex : 0;
  const String name = list->Items(list->FItemIndex >= 0 ? list->FItemIndex : 0)->FFileName;
  // The thumbnail worker is stopped and freed before the row goes, so no worker is still running
  // over the old items.
  FreeThread(std::move(FThumbThread));
  list->Delete(row);
  if (list->Count() > 0) {
    // The name is looked up again after the deletion, so another entry with the same file name is
    // selected if one remains, otherwise the first row.
    const int same = list->IndexOfFileName(name);
    list->FItemIndex = same >= 0 ? same : 0;
    ShowSteps(*list);
  } else {
    // The emptied list is cleared and the display and grid blanked, as for a new tab.
    list->Clear();
    ClearDisplay();
    if (ListPanel->Visible()) Grid101->SetRowCount(0);
  }
}

// Filled in by the tab commands.
void TMainForm::CloseTab(int) {}
void TMainForm::ReopenClosedTab(int) {}
void TMainForm::ActTabCloseCurrentTabExecute() {}
void TMainForm::ActTabCloseInactiveTabsExecute() {}
void TMainForm::ActTabClearCurrentTabExecute() {}
void TMainForm::ActTabMergeTabsExecute() {}
void TMainForm::ActTabGoPriorTabExecute() {}
void TMainForm::ActTabGoNextTabExecute() {}
void TMainForm::ActTabReopenLastClosedTabExecute() {}
void TMainForm::ActTabReopenClosedTabsExecute() {}
void TMainForm::ActTabSubClearClosedTabListExecute() {}
void TMainForm::ClosedTabMenuClick(TMenuItem&) {}
void TMainForm::BuildClosedTabMenu(TMenuItem&) {}
void TMainForm::ActFileReloadListExecute() {}
void TMainForm::ActPopOpenFileInCurrentTabExecute() {}
void TMainForm::ActPopOpenFileInNewTabExecute() {}
void TMainForm::Tab1Click() {}
void TMainForm::BuildTabPopup() {}
void TMainForm::TabMiddleClick(int, int) {}
void TMainForm::TabSet201ContextPopup(TPoint, bool&) {}
void TMainForm::TabSet201DblClick() {}
void TMainForm::TabSet201MouseDown(TMouseButton, TShiftState, int, int) {}
void TMainForm::TabSet201MouseMove(TShiftState, int, int) {}
