#pragma once
// Menus built from a tree of items: the menu bar of a window and popup menus. The Win32
// menus are made from the tree when shown, and each sub-menu again every time it opens,
// after its item's OnClick has had the chance to change it.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Actions.h"
#include "platform/ui/Component.h"
#include "platform/ui/ShortCut.h"
#include "platform/base/String.h"

class TMenu;

// Owns one Win32 menu (and with it the sub-menus inside it).
class TMenuHandle {
 public:
  TMenuHandle() = default;
  explicit TMenuHandle(HMENU handle) : FHandle(handle) {}
  TMenuHandle(TMenuHandle&& other) noexcept : FHandle(other.Release()) {}
  TMenuHandle& operator=(TMenuHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~TMenuHandle() { Reset(); }

  HMENU Get() const { return FHandle; }
  HMENU Release() {
    HMENU h = FHandle;
    FHandle = nullptr;
    return h;
  }
  void Reset(HMENU handle = nullptr) {
    if (FHandle) DestroyMenu(FHandle);
    FHandle = handle;
  }

 private:
  HMENU FHandle = nullptr;
};

class TMenuItem {
 public:
  TMenuItem() = default;
  explicit TMenuItem(String caption) : FCaption(std::move(caption)) {}
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;
  virtual ~TMenuItem() = default;

  const String& Name() const { return FName; }
  void SetName(String value) { FName = std::move(value); }
  // "-" makes the item a separator line; "&" marks the accelerator letter.
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& value);
  bool IsLine() const { return FCaption == u"-"; }
  // Shown right-aligned after the caption.
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  // Binding to an action: the item takes the action's caption, shortcut, enabled,
  // checked and visible state now and after each change of the action, and a click
  // executes it. Null unbinds (the item keeps its values).
  TAction* Action() const { return FActionLink.Action(); }
  void SetAction(TAction* action);

  // Chosen, or, for an item with sub-items, its sub-menu opening.
  std::function<void(TMenuItem& sender)> OnClick;
  // Fires OnClick, or executes the bound action when there is no OnClick. Errors go to
  // the command error handler.
  void Click();

  // Sub-items, owned.
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem& Items(int index) const;  // raises EListError outside 0..Count-1
  TMenuItem* Parent() const { return FParent; }
  TMenuItem& Add(std::unique_ptr<TMenuItem> item);
  TMenuItem& Add(String caption = {});
  void Delete(int index);
  void Clear();

 private:
  friend class TMenu;

  void ActionChanged(TAction& action);
  // own: the item's own look changed; else its list of sub-items did.
  void Changed(bool own);

  String FName;
  String FCaption;
  TShortCut FShortCut = scNone;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  int FTag = 0;
  TActionLink FActionLink;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item only
  std::vector<std::unique_ptr<TMenuItem>> FItems;
  // The sub-menu made for this item while the Win32 menu exists; the command id, given
  // once and kept, so that a command arriving after a rebuild still finds its item.
  HMENU FHandle = nullptr;
  UINT FCommand = 0;
};

// The common part of the menu bar and popup menus: an invisible root item whose sub-items
// are the menu's entries.
class TMenu {
 public:
  TMenu();
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;
  virtual ~TMenu();

  TMenuItem& Items() { return *FItems; }

 protected:
  friend class TMenuItem;
  virtual void ItemChanged(TMenuItem& item, bool own) {}

  // Makes the entries of menu from the visible sub-items of parent, sub-menus included.
  void Fill(HMENU menu, TMenuItem& parent);
  // A sub-menu is opening (WM_INITMENUPOPUP): its item's OnClick runs, then the
  // sub-menu is made anew. False when the menu is none of ours.
  bool OpenSubMenu(HMENU menu);
  // A command was chosen: its item is clicked. False when the id is none of ours.
  bool ClickCommand(UINT command);
  // A popup menu holding the root's sub-items.
  TMenuHandle MakePopup();
  // After the Win32 menu was destroyed.
  void ForgetHandles() {
    FItems->FHandle = nullptr;
    ForgetHandles(*FItems);
  }

  TMenuItem* FindByHandle(HMENU menu);
  TMenuItem* FindByCommand(UINT command);

 private:
  static void ForgetHandles(TMenuItem& parent);
  UINT NextCommand();

  std::unique_ptr<TMenuItem> FItems;
  UINT FLastCommand = 0;
};

// The menu bar of a window.
class TMainMenu : public TMenu {
 public:
  ~TMainMenu() override;

  // The bar, made on first use.
  HMENU Handle();
  // Shows the bar on the window, or takes it off again (the window keeps no menu).
  void Attach(HWND window);
  void Detach();
  HWND Window() const { return FWindow; }

  // Call from the window procedure of the attached window with every message. Handles
  // WM_INITMENUPOPUP (sub-menus made anew on opening), WM_COMMAND from the menu and
  // WM_EXITMENULOOP; on WM_DESTROY the bar is taken off so that it stays ours. True
  // when the message was handled; result is then the window procedure's answer.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 protected:
  void ItemChanged(TMenuItem& item, bool own) override;

 private:
  void RebuildBar();

  TMenuHandle FBar;
  HWND FWindow = nullptr;
  bool FOpening = false;
  bool FBarOutdated = false;
};

enum class TPopupAlignment { paLeft, paRight, paCenter };

// A component, so that whoever keeps it (a button that drops it down) can ask to be told
// when it goes.
class TPopupMenu : public TMenu, public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool value) { FAutoPopup = value; }
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment value) { FAlignment = value; }

  // Before the menu is made, so that it can be rebuilt for this showing.
  std::function<void(TPopupMenu& sender)> OnPopup;

  // Shows the menu at the screen point (nothing when it has no visible item) and returns
  // after it closed and the chosen item, if any, ran.
  void Popup(int x, int y);
  // The Win32 menu while it is shown, else null.
  HMENU Handle() const { return FHandle.Get(); }

 protected:
  virtual void DoPopup();

 private:
  // The hidden window that owns every popup menu while it is shown.
  static HWND OwnerWindow();
  static LRESULT CALLBACK OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  bool FAutoPopup = true;
  TPopupAlignment FAlignment = TPopupAlignment::paLeft;
  TMenuHandle FHandle;
};
