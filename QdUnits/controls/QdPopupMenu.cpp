/*
 * Keeps one hidden popup window for the process and passes two menu messages on to whichever menu
 * is being shown. Each TQdPopupMenu adds itself to the list when it is made and removes itself
 * when it is destroyed. PopupExcluding sets the list's FTracking for the length of
 * TrackPopupMenuEx. WindowProc reads FTracking so the menu can fill its submenus as they open and
 * can be told when it closes.
 */
#include "QdUnits/controls/QdPopupMenu.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/Graphics.h"

namespace {

const wchar_t kClassName[] = L"KolaPeek2.QdPopupList";

}  // namespace

TQdPopupList::TQdPopupList() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &TQdPopupList::WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  // A real (hidden) window: a message-only window cannot own a menu.
  FWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                            nullptr);
  // WindowProc finds the list through the window's user data; until this is set, every message
  // goes to DefWindowProcW.
  if (FWindow) SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TQdPopupList::~TQdPopupList() {
  if (FWindow && IsWindow(FWindow)) {
    // Cleared first, so messages sent while the window is being destroyed no longer reach the
    // list.
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
    DestroyWindow(FWindow);
  }
}

void TQdPopupList::Add(TQdPopupMenu* menu) {
  if (menu && !Contains(menu)) FMenus.push_back(menu);
}

void TQdPopupList::Remove(TQdPopupMenu* menu) {
  std::erase(FMenus, menu);
  // Clearing FTracking too keeps the window procedure from calling into a menu that is gone.
  if (FTracking == menu) FTracking = nullptr;
}

bool TQdPopupList::Contains(const TQdPopupMenu* menu) const {
  return std::find(FMenus.begin(), FMenus.end(), menu) != FMenus.end();
}

LRESULT CALLBACK TQdPopupList::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TQdPopupList*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Only messages that arrive while a menu is tracked are routed. Exceptions from the menu are
  // reported and swallowed so they do not leave the window procedure.
  if (self && self->FTracking) {
    try {
      switch (message) {
        case WM_INITMENUPOPUP:
          // A submenu the menu opened itself is answered with 0; otherwise default processing
          // runs.
          if (self->FTracking->OpenSub(reinterpret_cast<HMENU>(wParam))) return 0;
          break;
        case WM_MENUSELECT:
          // 0xFFFF with no menu: the menu closed.
          if (HIWORD(wParam) == 0xFFFF && lParam == 0) {
            self->FTracking->MenuClosed();
            return 0;
          }
          break;
      }
    } catch (...) {
      HandleCommandError();
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TQdPopupList& PopupList() {
  static TQdPopupList list;
  return list;
}

// ---------------------------------------------------------------------------

TQdPopupMenu::TQdPopupMenu() { PopupList().Add(this); }

TQdPopupMenu::~TQdPopupMenu() { PopupList().Remove(this); }

void TQdPopupMenu::MenuClosed() {
  if (OnClose) OnClose(*this);
}

void TQdPopupMenu::PopupExcluding(int X, int Y, const TRect& Exclude) {
  try {
    DoPopup();
  } catch (...) {
    HandleCommandError();
    return;
  }
  TQdPopupList& list = PopupList();
  if (!list.Window()) return;
  bool anyVisible = false;
  // A menu with no visible item is not shown at all.
  for (int i = 0; i < Items().Count(); ++i) anyVisible = anyVisible || Items().Items(i).Visible();
  if (!anyVisible) return;

  TMenuHandle handle = MakePopup();
  if (!handle.Get()) return;
  TPMPARAMS params{sizeof(params), ToRECT(Exclude)};
  // The previously tracked menu is saved and put back, so a popup shown from inside another menu's
  // handler leaves the outer one tracked once it returns.
  TQdPopupMenu* outer = std::exchange(list.FTracking, this);
  const UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL | TPM_RIGHTBUTTON | TPM_RETURNCMD;
  // TPM_RETURNCMD makes the call return the chosen item's id (0 for none) instead of posting a
  // command. TPM_VERTICAL with the exclude rectangle places the menu above or below Exclude.
  const UINT command = static_cast<UINT>(TrackPopupMenuEx(handle.Get(), flags, X, Y, list.Window(), &params));
  list.FTracking = outer;
  handle.Reset();
  ForgetHandles();
  // The chosen item runs only after the menu handle and its handles are released.
  if (command) ClickCommand(command);
}
