#include "app/window/Main.h"

#include <unordered_set>
#include <vector>

#include "QdUnits/common/QdDrawMath.h"
#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdTabSet.h"
#include "app/common/KPLib.h"
#include "app/settings/Lang.h"
#include "app/window/MainSupport.h"
#include "app/window/QdFileList.h"
#include "platform/base/Format.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Thread.h"

// The main window's tabs: finding or making the tab for new files, the selection
// protocol, moving within a list, the Tab menu and the strip's mouse handling.
//
// The list worker reads one list without a lock, so a list it may read is never freed or
// changed while it runs: every path below that frees, empties, shortens, rebuilds or
// extends a list stops the worker first.

namespace {

bool IsFolderList(const TQdFileList& list) { return !list.FSrcDir.empty(); }

// Frees every list of the manager that no open tab and no closed-tab record holds; the
// worker is stopped first when there is one to free. Lists are matched by address, so a
// list is never freed for another that happens to carry its id.
void FreeUnheldLists(TMainForm& form) {
  std::unordered_set<const void*> held;
  const TQdTabSet& strip = *form.TabSet201;
  for (int i = 0; i < strip.Tabs().Count(); ++i) held.insert(strip.Tabs().Items(i)->Data());
  for (int i = 0; i < strip.ClosedTabList().Count(); ++i) held.insert(strip.ClosedTabList().Items(i)->Data);
  TQdFileListManager& manager = form.FileListManager();
  std::vector<TQdFileList*> unheld;
  for (int i = manager.Count() - 1; i >= 0; --i)
    if (!held.count(manager.Items(i))) unheld.push_back(manager.Items(i));
  if (unheld.empty()) return;
  form.StopListWorker();
  for (TQdFileList* list : unheld) manager.Remove(list);
}

// Takes a tab whose list is empty off the strip (no record) and frees its list.
void RemoveEmptyTab(TMainForm& form, int index) {
  TQdTab* tab = form.TabSet201->Tabs().Items(index);
  auto* list = static_cast<TQdFileList*>(tab->Data());
  form.StopListWorker();
  form.TabSet201->RemoveTab(tab);
  form.FileListManager().Remove(list);
}

}  // namespace

TQdFileList* TMainForm::GetFileList(int tabIndex) const {
  // Once the lists are freed (the window is going) the tabs' pointers lead nowhere; the
  // views still report their clearing.
  if (!FFileListManager) return nullptr;
  if (tabIndex < 0 || tabIndex >= TabSet201->Tabs().Count()) return nullptr;
  return static_cast<TQdFileList*>(TabSet201->Tabs().Items(tabIndex)->Data());
}

TQdFileList* TMainForm::CurrentFileList() const { return GetFileList(TabSet201->TabIndex()); }

TQdFileList& TMainForm::GetTabForFiles(int tabIndex) {
  if (TQdFileList* list = GetFileList(tabIndex); list && !IsFolderList(*list)) return *list;
  for (int i = 0; i < TabSet201->Tabs().Count(); ++i) {
    if (TQdFileList* list = GetFileList(i); list && !IsFolderList(*list)) {
      TabSet201->SetTabIndex(i);
      return *list;
    }
  }
  ActTabOpenNewTabExecute();
  return *CurrentFileList();
}

TQdFileList& TMainForm::GetEmptyTab() {
  for (int i = 0; i < TabSet201->Tabs().Count(); ++i) {
    if (TQdFileList* list = GetFileList(i); list && list->Count() == 0 && !IsFolderList(*list)) {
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
  tab->SetData(list.get());
  FFileListManager->Add(std::move(list));
  // Nothing on screen is the worker's any more.
  StopListWorker();
  ClearDisplay();
  if (ListPanel->Visible()) Grid101->SetRowCount(0);
}

void TMainForm::TabSet201TabSelected(TQdTab* tab, bool selected) {
  auto* list = static_cast<TQdFileList*>(tab->Data());
  if (!list) return;
  if (!selected) {
    SaveViewInfo(list);
  } else if (!HasCurrentFile(list)) {
    // The worker's list is no longer on screen, and its tab may be closed and freed.
    StopListWorker();
    ClearDisplay();
    if (ListPanel->Visible()) Grid101->SetRowCount(list->Count());
  } else {
    ShowSteps(*list);
  }
}

void TMainForm::MoveInList(int delta) {
  TQdFileList* list = CurrentFileList();
  if (!list || list->Count() < 2 || !HasCurrentFile(list)) return;
  SaveViewInfo(list);
  list->FItemIndex = WrapRange(list->FItemIndex + delta, 0, list->Count() - 1);
  ShowSteps(*list, false);
}

void TMainForm::ActFileOpenPriorFileExecute() { MoveInList(-1); }
void TMainForm::ActFileOpenNextFileExecute() { MoveInList(1); }

void TMainForm::ActFileDeleteFileFromListExecute() {
  ActFileDeleteFileFromListExecute(Action(u"ActFileDeleteFileFromList").ActionComponentName() ==
                                   u"DeleteFileFromList2");
}

void TMainForm::ActFileDeleteFileFromListExecute(bool fromListPopup) {
  TQdFileList* list = CurrentFileList();
  if (!list || list->Count() == 0) return;
  const int current = HasCurrentFile(list) ? list->FItemIndex : 0;
  const int64_t row = fromListPopup ? Grid101->Row() : current;
  if (row < 0 || row >= list->Count()) return;
  const String name = list->Items(current)->FFileName;
  StopListWorker();
  list->Delete(static_cast<int>(row));
  if (list->Count() > 0) {
    TUpdateBracket<TQdGrid> bracket(*Grid101);
    const int same = list->IndexOfFileName(name);
    list->FItemIndex = same >= 0 ? same : 0;
    ShowSteps(*list);
  } else {
    list->Clear();
    ClearDisplay();
    if (ListPanel->Visible()) Grid101->SetRowCount(0);
  }
}

void TMainForm::CloseTab(int index) {
  TQdFileList* list = GetFileList(index);
  if (!list) return;
  if (list->Count() == 0) {
    if (TabSet201->Tabs().Count() > 1) RemoveEmptyTab(*this, index);
    return;
  }
  // An inactive tab's state was saved when it was left.
  if (index == TabSet201->TabIndex()) SaveViewInfo(list);
  // The record that falls out of a full history keeps its list alive until the lists
  // no tab and no record holds are freed below.
  TabSet201->CloseTab(index);
  FreeUnheldLists(*this);
  if (TabSet201->Tabs().Count() == 0) ActTabOpenNewTabExecute();
}

void TMainForm::ReopenClosedTab(int historyIndex) {
  if (historyIndex < 0 || historyIndex >= TabSet201->ClosedTabList().Count()) return;
  // The reopened tab takes the place of a lone empty one.
  if (TabSet201->Tabs().Count() == 1 && GetFileList(0) && GetFileList(0)->Count() == 0) RemoveEmptyTab(*this, 0);
  if (TQdTab* tab = TabSet201->ReOpenTab(historyIndex)) {
    // An open tab's list carries its tab's id; the new tab's id was never given before.
    if (auto* list = static_cast<TQdFileList*>(tab->Data())) list->FListId = tab->ID();
  }
}

void TMainForm::ActTabCloseCurrentTabExecute() { CloseTab(TabSet201->TabIndex()); }

void TMainForm::ActTabCloseInactiveTabsExecute() {
  const int current = TabSet201->TabIndex();
  if (current < 0) return;
  // Each pass must take a tab away; one that stays would loop for ever.
  for (int count = TabSet201->Tabs().Count(); count > current + 1; count = TabSet201->Tabs().Count()) {
    CloseTab(current + 1);
    if (TabSet201->Tabs().Count() >= count) return;
  }
  for (int count = TabSet201->Tabs().Count(); count >= 2; count = TabSet201->Tabs().Count()) {
    CloseTab(0);
    if (TabSet201->Tabs().Count() >= count) return;
  }
}

void TMainForm::ActTabClearCurrentTabExecute() {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  StopListWorker();
  list->Clear();
  ClearDisplay();
  if (ListPanel->Visible()) Grid101->SetRowCount(0);
}

bool TMainForm::CanMergeTabs() const {
  int withFiles = 0;
  for (int i = 0; i < TabSet201->Tabs().Count(); ++i)
    if (const TQdFileList* list = GetFileList(i); list && !IsFolderList(*list) && list->Count() > 0) ++withFiles;
  return withFiles > 1;
}

void TMainForm::ActTabMergeTabsExecute() {
  TQdFileList* current = CurrentFileList();
  if (!current || IsFolderList(*current) || !CanMergeTabs()) return;
  StopListWorker();
  std::vector<int> merged;
  String firstName;
  for (int i = 0; i < TabSet201->Tabs().Count(); ++i) {
    const TQdFileList* list = GetFileList(i);
    if (!list || list == current || IsFolderList(*list) || list->Count() == 0) continue;
    if (merged.empty()) firstName = list->Items(0)->FFileName;
    for (int j = 0; j < list->Count(); ++j) {
      auto item = std::make_unique<TQdFileItem>();
      item->AssignItem(*list->Items(j));
      current->Add(std::move(item));
    }
    merged.push_back(i);
  }
  if (merged.empty()) return;
  for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
    TQdTab* tab = TabSet201->Tabs().Items(*it);
    auto* list = static_cast<TQdFileList*>(tab->Data());
    TabSet201->RemoveTab(tab);
    FFileListManager->Remove(list);
  }
  SaveViewInfo(current);
  current->FItemIndex = current->IndexOfFileName(firstName);
  ShowSteps(*current);
}

void TMainForm::ActTabGoPriorTabExecute() { TabSet201->SelectNextTab(false); }
void TMainForm::ActTabGoNextTabExecute() { TabSet201->SelectNextTab(true); }

void TMainForm::ActTabReopenLastClosedTabExecute() { ReopenClosedTab(0); }

void TMainForm::ActTabReopenClosedTabsExecute() {
  // Each pass must take a record away; one that stays would loop for ever.
  for (int count = TabSet201->ClosedTabList().Count(); count > 0; count = TabSet201->ClosedTabList().Count()) {
    ReopenClosedTab(0);
    if (TabSet201->ClosedTabList().Count() >= count) return;
  }
}

void TMainForm::ActTabSubClearClosedTabListExecute() {
  TabSet201->ClosedTabList().Clear();
  FreeUnheldLists(*this);
}

void TMainForm::ClosedTabMenuClick(TMenuItem& item) { ReopenClosedTab(item.Tag()); }

void TMainForm::BuildClosedTabMenu(TMenuItem& parent) {
  parent.Clear();
  if (!parent.Enabled()) return;
  const TQdTabInfoList& history = TabSet201->ClosedTabList();
  for (int i = 0; i < history.Count(); ++i) {
    TMenuItem& item = parent.Add(Format(u"%d: %s", {i + 1, history.Items(i)->Caption}));
    item.SetTag(i);
    item.OnClick = [this](TMenuItem& sender) { ClosedTabMenuClick(sender); };
  }
  parent.Add(u"-");
  parent.Add().SetAction(&Action(u"ActTabSubClearClosedTabList"));
}

void TMainForm::ActFileReloadListExecute() {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  if (IsFolderList(*list))
    ReloadFolderList(*list, TabSet201->TabIndex());
  else
    ReloadLooseFileList(*list, TabSet201->TabIndex());
}

void TMainForm::ReloadFolderList(TQdFileList& list, int tabIndex) {
  StopListWorker();
  const String folder = list.FSrcDir;
  const String name = list.Items(list.FItemIndex)->FFileName;
  bool found = false;
  if (IsDirectory(folder)) {
    list.AddItemsFromDirectory(folder);
    found = list.Count() > 0;
  }
  if (!found) {
    ReportEmptyList(list, tabIndex, folder);
    return;
  }
  TQdTab* tab = TabSet201->Tabs().Items(tabIndex);
  tab->SetImageIndex(GetSysIconIndex(list.FSrcDir, *FSysIconCache));
  tab->SetCaption(MakeTabCaption(list.FSrcDir));
  const int same = list.LastIndexOfFileName(name);
  list.FItemIndex = same >= 0 ? same : 0;
  ShowSteps(list);
}

void TMainForm::ReloadLooseFileList(TQdFileList& list, int tabIndex) {
  StopListWorker();
  const String name = list.Items(list.FItemIndex)->FFileName;
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Items(i)->FFileName);
  list.Clear();
  for (const String& file : names) list.AddItemFromFileName(file);
  if (list.Count() == 0) {
    ReportEmptyList(list, tabIndex, {});
    return;
  }
  const int same = list.LastIndexOfFileName(name);
  list.FItemIndex = same >= 0 ? same : 0;
  ShowSteps(list);
}

void TMainForm::ReportEmptyList(TQdFileList& list, int tabIndex, const String& folder) {
  ShowMessageBox(ItemMessage(MsgErrorItemNotFound, u"MsgErrorItemNotFound", folder), mtError, mbOK, this);
  StopListWorker();
  list.Clear();
  ClearDisplay();
  if (ListPanel->Visible()) Grid101->SetRowCount(0);
  CloseTab(tabIndex);
}

void TMainForm::ActPopOpenFileInCurrentTabExecute() {
  TQdFileList* list = ListWithFile();
  if (!list) return;
  const int64_t row = Grid101->Row();
  if (row < 0 || row >= list->Count()) return;
  SaveViewInfo(list);
  list->FItemIndex = static_cast<int>(row);
  ShowSteps(*list, false);
}

void TMainForm::ActPopOpenFileInNewTabExecute() {
  const TQdFileList* list = ListWithFile();
  if (!list) return;
  const int64_t row = Grid101->Row();
  if (row < 0 || row >= list->Count()) return;
  const String name = list->Items(static_cast<int>(row))->FFileName;
  ActTabOpenNewTabExecute();
  TQdFileList& fresh = *CurrentFileList();
  fresh.AddItemFromFileName(name);
  fresh.FItemIndex = fresh.LastIndexOfFileName(name);
  ShowSteps(fresh);
}

void TMainForm::Tab1Click() {
  const int tabs = TabSet201->Tabs().Count();
  const TQdFileList* current = CurrentFileList();
  const bool hasHistory = TabSet201->ClosedTabList().Count() > 0;
  auto enable = [this](const char16_t* name, bool value) { FindMenuItem(name)->SetEnabled(value); };
  for (const char16_t* name : {u"ReopenLastClosedTab1", u"ReopenClosedTabs1", u"ReopenClosedTabFromList1"})
    enable(name, hasHistory);
  enable(u"CloseCurrentTab1", tabs >= 2 || (tabs == 1 && current && current->Count() > 0));
  for (const char16_t* name : {u"CloseInactiveTabs1", u"GoPriorTab1", u"GoNextTab1"}) enable(name, tabs >= 2);
  enable(u"ClearCurrentTab1", HasCurrentFile(current));
  enable(u"MergeTabs1", current && !IsFolderList(*current) && CanMergeTabs());
  enable(u"OpenNewTab1", true);
  BuildClosedTabMenu(*FindMenuItem(u"ReopenClosedTabFromList1"));
}

void TMainForm::BuildTabPopup() {
  TMenuItem& popup = PopupMenu1->Items();
  popup.Clear();
  Tab1Click();
  const TMenuItem& menu = *FindMenuItem(u"Tab1");
  for (int i = 0; i < menu.Count(); ++i) {
    const TMenuItem& source = menu.Items(i);
    TMenuItem& copy = popup.Add();
    if (TAction* action = source.Action())
      copy.SetAction(action);
    else
      copy.SetCaption(source.Caption());
    copy.SetEnabled(source.Enabled());
    if (source.Action() && source.Action()->Name() == u"ActTabReopenClosedTabFromList") BuildClosedTabMenu(copy);
  }
}

void TMainForm::TabSet201ContextPopup(TPoint, bool&) { BuildTabPopup(); }

void TMainForm::TabMiddleClick(int x, int y) {
  const int index = TabSet201->IndexOfTabAt(x, y);
  if (index >= 0)
    CloseTab(index);
  else
    ReopenClosedTab(0);
}

void TMainForm::TabSet201DblClick() {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return;
  const TPoint at = TabSet201->ScreenToClient({cursor.x, cursor.y});
  if (TabSet201->IndexOfTabAt(at.X, at.Y) < 0) ActTabOpenNewTabExecute();
}

void TMainForm::TabSet201MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbMiddle && !(shift & (ssShift | ssCtrl | ssAlt))) TabMiddleClick(x, y);
}

void TMainForm::TabSet201MouseMove(TShiftState, int, int y) {
  if (!FFullScreen) return;
  SetMenu(y < FMenuRevealHeight ? MainMenu1.get() : nullptr);
}
