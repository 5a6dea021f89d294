/*
 * Keeps a tree of menu items and builds Win32 menus from it: a window's menu bar (TMainMenu) and
 * popup menus (TPopupMenu). Every item setter and list change calls Changed, which climbs to the
 * root item and tells the owning TMenu through ItemChanged. The menu bar rebuilds only when a bar
 * entry or the bar's list changes, and waits until the menu loop ends if a sub-menu is opening.
 * Fill turns a parent's visible sub-items into Win32 entries, giving each leaf a command id it
 * keeps. WM_INITMENUPOPUP and WM_COMMAND, or the id TrackPopupMenu returns, are then traced back
 * to items by handle or by id.
 */
#include "platform/ui/Menus.h"

#include <algorithm>
#include <utility>

#include "platform/base/Exception.h"
#include "platform/base/ObjectList.h"
#include "platform/base/Win32Str.h"

// ---------------------------------------------------------------------------
// TMenuItem

void TMenuItem::SetCaption(const String& value) {
  // Each setter returns early when the value is unchanged, so assigning the same value never
  // triggers a menu rebuild.
  if (FCaption == value) return;
  FCaption = value;
  Changed(true);
}

void TMenuItem::SetShortCut(TShortCut value) {
  if (FShortCut == value) return;
  FShortCut = value;
  Changed(true);
}

void TMenuItem::SetChecked(bool value) {
  if (FChecked == value) return;
  FChecked = value;
  Changed(true);
}

void TMenuItem::SetEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Changed(true);
}

void TMenuItem::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  Changed(true);
}

void TMenuItem::SetAction(TAction* action) {
  // Binding the same action again is skipped, so no second subscription is made.
  if (action == Action()) return;
  if (!action) {
    FActionLink.Reset();
    return;
  }
  // ActionChanged runs once now to copy the action's values, then again through the subscription
  // on each later change.
  FActionLink = action->Subscribe([this](TAction& changed) { ActionChanged(changed); });
  ActionChanged(*action);
}

void TMenuItem::ActionChanged(TAction& action) {
  // The fields are written directly rather than through the setters, so the five updates cause a
  // single Changed call.
  FCaption = action.Caption();
  FShortCut = action.ShortCut();
  FEnabled = action.Enabled();
  FChecked = action.Checked();
  FVisible = action.Visible();
  Changed(true);
}

void TMenuItem::Click() {
  try {
    if (OnClick) {
      // Calling through a local copy keeps the std::function alive for the whole call, even if the
      // handler destroys this item and its OnClick member.
      auto handler = OnClick;  // the handler may free this item
      handler(*this);
    } else if (TAction* action = Action()) {
      // The action is executed with this item's name.
      action->Execute(FName);
    }
  } catch (...) {
    // Every exception from the handler or the action ends here and goes to HandleCommandError
    // instead of leaving Click.
    HandleCommandError();
  }
}

TMenuItem& TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  return *FItems[static_cast<size_t>(index)];
}

TMenuItem& TMenuItem::Add(std::unique_ptr<TMenuItem> item) {
  // The parent is set before Changed so that Changed can climb from this item to the root.
  item->FParent = this;
  FItems.push_back(std::move(item));
  Changed(false);
  return *FItems.back();
}

TMenuItem& TMenuItem::Add(String caption) { return Add(std::make_unique<TMenuItem>(std::move(caption))); }

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  FItems.erase(FItems.begin() + index);
  Changed(false);
}

void TMenuItem::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed(false);
}

// Only the root item has FMenu set, so an item in a tree that no menu holds notifies no one. The
// changed item itself is passed on, not the root, so that the menu can tell whether it is a bar
// entry.
void TMenuItem::Changed(bool own) {
  TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  if (root->FMenu) root->FMenu->ItemChanged(*this, own);
}

// ---------------------------------------------------------------------------
// TMenu

TMenu::TMenu() : FItems(std::make_unique<TMenuItem>()) { FItems->FMenu = this; }

TMenu::~TMenu() { FItems->FMenu = nullptr; }

void TMenu::Fill(HMENU menu, TMenuItem& parent) {
  // Deleting an entry destroys its sub-menu too.
  for (int n = GetMenuItemCount(menu); n > 0; --n) DeleteMenu(menu, 0, MF_BYPOSITION);
  // The sub-menus were destroyed along with the deleted entries, so the handles recorded in the
  // subtree are cleared before any new ones are stored.
  ForgetHandles(parent);
  for (const auto& child : parent.FItems) {
    TMenuItem& item = *child;
    if (!item.FVisible) continue;
    if (item.IsLine()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    String text = item.FCaption;
    String key = ShortCutToText(item.FShortCut);
    // For example, caption "&Open" with a Ctrl+O shortcut becomes "&Open\tCtrl+O", which Windows
    // shows right-aligned.
    if (!key.empty()) text += u'\t' + key;
    UINT flags = MF_STRING | (item.FEnabled ? MF_ENABLED : MF_GRAYED) | (item.FChecked ? MF_CHECKED : MF_UNCHECKED);
    if (item.Count() > 0) {
      // The TMenuHandle owns the new sub-menu until AppendMenuW succeeds. On failure its
      // destructor destroys the sub-menu, and ForgetHandles clears the handles that the recursive
      // Fill recorded inside it.
      TMenuHandle sub(CreatePopupMenu());
      if (!sub.Get()) continue;
      Fill(sub.Get(), item);
      if (AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Get()), W(text)))
        item.FHandle = sub.Release();
      else
        ForgetHandles(item);
    } else {
      // An id is assigned only once and kept across rebuilds, so a WM_COMMAND for an entry made
      // earlier still finds its item.
      if (item.FCommand == 0) item.FCommand = NextCommand();
      AppendMenuW(menu, flags, item.FCommand, W(text));
    }
  }
}

TMenuHandle TMenu::MakePopup() {
  TMenuHandle menu(CreatePopupMenu());
  if (menu.Get()) {
    // The root records the popup's handle, so when the popup itself opens FindByHandle matches the
    // root, which is refilled but not clicked.
    FItems->FHandle = menu.Get();
    Fill(menu.Get(), *FItems);
  }
  return menu;
}

bool TMenu::OpenSubMenu(HMENU menu) {
  TMenuItem* item = FindByHandle(menu);
  if (!item) return false;
  if (item != FItems.get()) {
    item->Click();
    // The item is looked up again because its pointer may no longer be valid after Click. If it
    // has gone, the sub-menu is left as it is.
    item = FindByHandle(menu);  // the handler may have removed it
  }
  // Filling after the click lets changes made by OnClick appear in the sub-menu that is opening.
  if (item) Fill(menu, *item);
  return true;
}

bool TMenu::ClickCommand(UINT command) {
  TMenuItem* item = FindByCommand(command);
  if (!item) return false;
  item->Click();
  return true;
}

void TMenu::ForgetHandles(TMenuItem& parent) {
  for (const auto& child : parent.FItems) {
    child->FHandle = nullptr;
    ForgetHandles(*child);
  }
}

namespace {

// Depth-first search in pre-order that returns the first matching item, the given item included.
template <class Match>
TMenuItem* FindItem(TMenuItem& item, const Match& match) {
  if (match(item)) return &item;
  for (int i = 0; i < item.Count(); ++i)
    if (TMenuItem* found = FindItem(item.Items(i), match)) return found;
  return nullptr;
}

}  // namespace

TMenuItem* TMenu::FindByHandle(HMENU menu) {
  if (!menu) return nullptr;
  return FindItem(*FItems, [menu](const TMenuItem& item) { return item.FHandle == menu; });
}

TMenuItem* TMenu::FindByCommand(UINT command) {
  // 0 means no id assigned, so an item with no id never matches.
  if (command == 0) return nullptr;
  return FindItem(*FItems, [command](const TMenuItem& item) { return item.FCommand == command; });
}

UINT TMenu::NextCommand() {
  // Ids are 16 bits in WM_COMMAND; skip those still held after a wrap.
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    // The id wraps from 0xFFFF back to 1, skipping 0. For example, a FLastCommand of 0xFFFF yields
    // 1 next, unless some item still holds 1.
    FLastCommand = FLastCommand >= 0xFFFF ? 1 : FLastCommand + 1;
    if (!FindByCommand(FLastCommand)) return FLastCommand;
  }
  // Once every id is taken, 0 is returned. The item then keeps no id, and the next Fill tries
  // again.
  return 0;
}

// ---------------------------------------------------------------------------
// TMainMenu

TMainMenu::~TMainMenu() { Detach(); }

HMENU TMainMenu::Handle() {
  // The bar is created and filled on the first call only. Later changes reach it through
  // RebuildBar.
  if (!FBar.Get()) {
    FBar.Reset(CreateMenu());
    if (FBar.Get()) Fill(FBar.Get(), Items());
  }
  return FBar.Get();
}

void TMainMenu::Attach(HWND window) {
  // The bar is taken off the previous window first, so that two windows never show it.
  if (FWindow && FWindow != window) Detach();
  FWindow = window;
  if (window) SetMenu(window, Handle());
}

void TMainMenu::Detach() {
  // The menu is removed only if the window still shows this bar, so a different menu set on the
  // window is left alone.
  if (FWindow && IsWindow(FWindow) && FBar.Get() && GetMenu(FWindow) == FBar.Get()) SetMenu(FWindow, nullptr);
  FWindow = nullptr;
}

bool TMainMenu::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_INITMENUPOPUP: {
      // A non-zero high word of lParam marks the window (system) menu.
      if (HIWORD(lParam)) return false;  // the window menu
      // FOpening makes ItemChanged defer any rebuild while OnClick runs. Restoring the previous
      // value instead of false keeps a nested opening correct.
      bool wasOpening = std::exchange(FOpening, true);
      bool ours = OpenSubMenu(reinterpret_cast<HMENU>(wParam));
      FOpening = wasOpening;
      if (!ours) return false;
      result = 0;
      return true;
    }
    case WM_COMMAND:
      // Menus send code 0 and no control handle; accelerators and controls are not ours.
      if (HIWORD(wParam) != 0 || lParam != 0) return false;
      if (!ClickCommand(LOWORD(wParam))) return false;
      result = 0;
      return true;
    case WM_EXITMENULOOP:
      // This performs the rebuild that ItemChanged postponed while a sub-menu was opening.
      if (FBarOutdated) RebuildBar();
      return false;
    case WM_DESTROY:
      // Windows destroys the menu of a destroyed window; the bar is ours to destroy.
      Detach();
      return false;
    default:
      return false;
  }
}

void TMainMenu::ItemChanged(TMenuItem& item, bool own) {
  if (!FBar.Get()) return;
  // When own is true, the item's look matters only for a direct child of the root. When own is
  // false, only a change to the root's own list alters the bar's entries.
  bool onBar = own ? item.Parent() == &Items() : &item == &Items();
  if (!onBar) return;  // sub-menus are made anew when they open
  if (FOpening) {
    // Rebuilding now would destroy the sub-menu being opened.
    FBarOutdated = true;
    return;
  }
  RebuildBar();
}

void TMainMenu::RebuildBar() {
  FBarOutdated = false;
  Fill(FBar.Get(), Items());
  // DrawMenuBar is needed for the window to repaint a bar that changed while shown. It is skipped
  // when the bar is not the window's menu.
  if (FWindow && GetMenu(FWindow) == FBar.Get()) DrawMenuBar(FWindow);
}

// ---------------------------------------------------------------------------
// TPopupMenu

namespace {

// The popup menu being shown on this thread, for its sub-menus' opening.
thread_local TPopupMenu* gTrackedPopup = nullptr;

// Registers a window class with the given procedure and creates a zero-size hidden popup window.
// If creation fails, Get returns null and Popup shows nothing.
class OwnerWindowHolder {
 public:
  explicit OwnerWindowHolder(WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    FWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              wc.hInstance, nullptr);
  }
  ~OwnerWindowHolder() {
    if (FWindow && IsWindow(FWindow)) DestroyWindow(FWindow);
  }
  HWND Get() const { return FWindow; }

 private:
  static constexpr const wchar_t* kClassName = L"KolaPeek2.PopupMenuOwner";
  HWND FWindow = nullptr;
};

UINT AlignmentFlags(TPopupAlignment alignment) {
  switch (alignment) {
    case TPopupAlignment::paRight:
      return TPM_RIGHTALIGN;
    case TPopupAlignment::paCenter:
      return TPM_CENTERALIGN;
    default:
      return TPM_LEFTALIGN;
  }
}

}  // namespace

HWND TPopupMenu::OwnerWindow() {
  // The function-local static creates the window on the first call and destroys it when the
  // program exits.
  static OwnerWindowHolder holder(OwnerWindowProc);
  return holder.Get();
}

LRESULT CALLBACK TPopupMenu::OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // gTrackedPopup is set only while TrackPopupMenu runs, so sub-menu openings at other times fall
  // through to DefWindowProcW.
  if (message == WM_INITMENUPOPUP && gTrackedPopup) {
    gTrackedPopup->OpenSubMenu(reinterpret_cast<HMENU>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void TPopupMenu::DoPopup() {
  if (OnPopup) OnPopup(*this);
}

void TPopupMenu::Popup(int x, int y) {
  try {
    DoPopup();
  } catch (...) {
    HandleCommandError();
    return;
  }
  bool anyVisible = false;
  // Only the top-level entries are checked. If none is visible, no menu is made.
  for (int i = 0; i < Items().Count(); ++i) anyVisible = anyVisible || Items().Items(i).Visible();
  HWND owner = OwnerWindow();
  if (!anyVisible || !owner) return;

  FHandle = MakePopup();
  if (!FHandle.Get()) return;
  // The outer value is saved and restored so that a popup shown from inside another popup's
  // handler routes openings correctly and then hands them back.
  TPopupMenu* outer = std::exchange(gTrackedPopup, this);
  // TPM_RETURNCMD makes TrackPopupMenu return the chosen id instead of posting WM_COMMAND. The
  // item is therefore clicked only after the menu is destroyed and its handles are cleared.
  UINT flags = AlignmentFlags(FAlignment) | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD;
  UINT command = static_cast<UINT>(TrackPopupMenu(FHandle.Get(), flags, x, y, 0, owner, nullptr));
  gTrackedPopup = outer;
  FHandle.Reset();
  ForgetHandles();
  if (command) ClickCommand(command);
}
