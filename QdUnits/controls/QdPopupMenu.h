#pragma once
// The popup list: a hidden window of its own that owns popup menus shown with a screen
// rectangle kept free (the button that dropped them down) and tells the menu it shows
// when that menu has closed. One list exists for the process, from start-up to exit.
#include <windows.h>

#include <functional>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Menus.h"

class TQdPopupMenu;

class TQdPopupList {
 public:
  TQdPopupList();
  ~TQdPopupList();
  TQdPopupList(const TQdPopupList&) = delete;
  TQdPopupList& operator=(const TQdPopupList&) = delete;

  HWND Window() const { return FWindow; }
  void Add(TQdPopupMenu* menu);
  void Remove(TQdPopupMenu* menu);
  bool Contains(const TQdPopupMenu* menu) const;

 private:
  friend class TQdPopupMenu;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND FWindow = nullptr;
  std::vector<TQdPopupMenu*> FMenus;
  TQdPopupMenu* FTracking = nullptr;  // the menu being shown through the list
};

// The process's popup list, made on first use (at start-up) and freed at exit.
TQdPopupList& PopupList();

// A popup menu that registers with the popup list and can be shown with a rectangle
// kept free.
class TQdPopupMenu : public TPopupMenu {
 public:
  TQdPopupMenu();
  ~TQdPopupMenu() override;

  // Shows the menu at the screen point beside Exclude (screen coordinates), never over
  // it; returns after the menu closed and the chosen item, if any, ran.
  void PopupExcluding(int X, int Y, const TRect& Exclude);

  // The popup list saw this menu close.
  std::function<void(TQdPopupMenu& sender)> OnClose;

 private:
  friend class TQdPopupList;
  void MenuClosed();
  bool OpenSub(HMENU menu) { return OpenSubMenu(menu); }
};
