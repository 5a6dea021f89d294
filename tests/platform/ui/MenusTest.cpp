/*
 * Tests the main menu and popup menus against real Win32 menus. PlainWindow sends each message to
 * a handler first, and MainMenuTest points that handler at the menu's HandleMessage. Opening and
 * choosing are then faked with WM_INITMENUPOPUP and WM_COMMAND. Commands wraps an action list
 * whose handlers record "action@component", so a test can see which item ran which action. Popups
 * are shown for real: Popup blocks in the menu loop, and a PopupScript thread timer posts keys to
 * the menu window until the menu closes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/ui/Actions.h"
#include "platform/base/Exception.h"
#include "platform/ui/Menus.h"
#include "platform/base/Win32Str.h"

namespace {

// A plain top-level window whose procedure offers every message to a handler first.
class PlainWindow {
 public:
  // Returns true when it handled the message, having set the result; false passes it to
  // DefWindowProcW.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> handler;

  PlainWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KPMenusTestWindow";
    // A later window registers the same class name again; that call fails and the first
    // registration stays in use.
    RegisterClassW(&wc);
    FWindow = CreateWindowExW(0, wc.lpszClassName, L"menus", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                              wc.hInstance, nullptr);
    // The pointer is stored only after creation, so messages sent during CreateWindowExW find no
    // window object and go to DefWindowProcW.
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~PlainWindow() { Destroy(); }
  void Destroy() {
    if (FWindow) DestroyWindow(FWindow);
    // Cleared so the destructor does not destroy the window a second time.
    FWindow = nullptr;
  }
  HWND Handle() const { return FWindow; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<PlainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->handler && self->handler(msg, wp, lp, result)) return result;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  HWND FWindow = nullptr;
};

String EntryText(HMENU menu, int pos) {
  wchar_t buffer[256] = {};
  // Captions longer than the 255-character buffer are cut.
  GetMenuStringW(menu, pos, buffer, 256, MF_BYPOSITION);
  return ToString(buffer);
}

std::vector<String> EntryTexts(HMENU menu) {
  std::vector<String> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    texts.push_back((GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) ? String(u"-") : EntryText(menu, i));
  return texts;
}

bool IsChecked(HMENU menu, int pos) { return GetMenuState(menu, pos, MF_BYPOSITION) & MF_CHECKED; }
bool IsGrayed(HMENU menu, int pos) { return GetMenuState(menu, pos, MF_BYPOSITION) & MF_GRAYED; }

// A small action list in the manner of the main window's.
struct Commands {
  TActionList list;
  std::vector<String> fired;  // action name, then "@" and the firing component's name

  TAction& Add(const char16_t* name, const char16_t* caption, const char16_t* key = u"") {
    TAction& a = list.Add(name);
    a.SetCaption(caption);
    a.SetShortCut(TextToShortCut(key));
    // The component name tells which menu item fired the action.
    a.OnExecute = [this](TAction& sender) { fired.push_back(sender.Name() + u"@" + sender.ActionComponentName()); };
    return a;
  }

  // The items of the actions whose names contain the prefix, made anew.
  void BuildSubMenu(TMenuItem& parent, StringView prefix) {
    // Cleared first so each opening rebuilds the list instead of adding to it.
    parent.Clear();
    for (int i = 0; i < list.Count(); ++i) {
      TAction& a = list.Items(i);
      // The name matches wherever it contains the text, not only at its start.
      if (a.Name().find(prefix) == String::npos) continue;
      TMenuItem& item = parent.Add();
      // Drops "Act" and adds "1": ActFileSubReopenFileByUTF8 becomes FileSubReopenFileByUTF81.
      item.SetName(a.Name().substr(3) + u"1");
      item.SetAction(&a);
    }
  }
};

class MainMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    cmds.Add(u"ActFileOpenFile", u"&Open...", u"Ctrl+O");
    cmds.Add(u"ActFileSubReopenFileBySJIS", u"Shift_JIS");
    cmds.Add(u"ActFileSubReopenFileByUTF8", u"UTF-8");
    cmds.Add(u"ActFileQuitAll", u"Quit &all", u"Ctrl+Q");
    cmds.Add(u"ActViewToggleShowInfoPanel", u"Info panel", u"Shift+F3").SetChecked(true);

    file = &menu.Items().Add(u"&File");
    TMenuItem& open = file->Add();
    open.SetName(u"OpenFile1");
    open.SetAction(cmds.list.Find(u"ActFileOpenFile"));
    file->Add(u"-");
    charSet = &file->Add();
    charSet->SetName(u"ReopenFileBySpecifiedCharSet1");
    charSet->SetCaption(u"Reopen by character set");
    // A leftover entry that the first opening replaces.
    charSet->Add(u"(stale)");
    file->Add(u"-");
    TMenuItem& quit = file->Add();
    quit.SetName(u"QuitAll1");
    quit.SetAction(cmds.list.Find(u"ActFileQuitAll"));
    // Runs when the File menu opens: it sets Open's state from openEnabled and rebuilds the
    // character-set list from the actions.
    file->OnClick = [this](TMenuItem&) {
      ++fileOpenings;
      file->Items(0).SetEnabled(openEnabled);
      cmds.BuildSubMenu(*charSet, u"ActFileSubReopenFile");
    };

    view = &menu.Items().Add(u"&View");
    TMenuItem& info = view->Add();
    info.SetName(u"ToggleShowInfoPanel1");
    info.SetAction(cmds.list.Find(u"ActViewToggleShowInfoPanel"));

    // Every window message goes to the menu first, so commands and popup notices reach it.
    window.handler = [this](UINT m, WPARAM w, LPARAM l, LRESULT& r) { return menu.HandleMessage(m, w, l, r); };
    menu.Attach(window.Handle());
  }

  HMENU Bar() { return GetMenu(window.Handle()); }
  // Sends what the system sends before a sub-menu shows, without putting anything on screen.
  HMENU Open(int pos) {
    HMENU sub = GetSubMenu(Bar(), pos);
    SendMessageW(window.Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(pos, FALSE));
    return sub;
  }
  void Choose(HMENU menu, int pos) {
    UINT id = GetMenuItemID(menu, pos);
    ASSERT_NE(id, UINT(-1));
    // High word 0 and no control handle: the form of a command from a menu.
    SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
  }

  // The window goes first: its WM_DESTROY still reaches the menu.
  Commands cmds;
  TMainMenu menu;
  PlainWindow window;
  TMenuItem* file = nullptr;
  TMenuItem* charSet = nullptr;
  TMenuItem* view = nullptr;
  int fileOpenings = 0;
  bool openEnabled = true;
};

TEST_F(MainMenuTest, BarShowsTheTreeWithActionCaptionsAndShortCuts) {
  ASSERT_NE(Bar(), nullptr);
  // The attached window's menu is the menu's own handle.
  EXPECT_EQ(Bar(), menu.Handle());
  EXPECT_EQ(EntryTexts(Bar()), (std::vector<String>{u"&File", u"&View"}));

  HMENU fileMenu = GetSubMenu(Bar(), 0);
  EXPECT_EQ(EntryTexts(fileMenu),
            (std::vector<String>{u"&Open...\tCtrl+O", u"-", u"Reopen by character set", u"-", u"Quit &all\tCtrl+Q"}));
  HMENU viewMenu = GetSubMenu(Bar(), 1);
  EXPECT_EQ(EntryText(viewMenu, 0), u"Info panel\tShift+F3");
  EXPECT_TRUE(IsChecked(viewMenu, 0));
  EXPECT_FALSE(IsGrayed(viewMenu, 0));
}

TEST_F(MainMenuTest, OpeningRunsTheItemsClickAndRebuildsItsSubMenu) {
  openEnabled = false;
  HMENU fileMenu = Open(0);
  EXPECT_EQ(fileOpenings, 1);
  EXPECT_TRUE(IsGrayed(fileMenu, 0));
  // Position 2 is the character-set item; separators count as positions.
  HMENU charSetMenu = GetSubMenu(fileMenu, 2);
  ASSERT_NE(charSetMenu, nullptr);
  EXPECT_EQ(EntryTexts(charSetMenu), (std::vector<String>{u"Shift_JIS", u"UTF-8"}));

  // A new action, a new caption and a new state show at the next opening.
  cmds.Add(u"ActFileSubReopenFileByUTF16LE", u"UTF-16LE");
  cmds.list.Find(u"ActFileSubReopenFileBySJIS")->SetCaption(u"SJIS");
  cmds.list.Find(u"ActFileSubReopenFileByUTF8")->SetEnabled(false);
  openEnabled = true;
  fileMenu = Open(0);
  EXPECT_EQ(fileOpenings, 2);
  EXPECT_FALSE(IsGrayed(fileMenu, 0));
  charSetMenu = GetSubMenu(fileMenu, 2);
  EXPECT_EQ(EntryTexts(charSetMenu), (std::vector<String>{u"SJIS", u"UTF-8", u"UTF-16LE"}));
  EXPECT_TRUE(IsGrayed(charSetMenu, 1));

  // The nested sub-menu opening is ours too; it has no handler and is made anew.
  LRESULT r = 1;
  // The nested sub-menu's handle is the menu's own, so the message is handled.
  EXPECT_TRUE(menu.HandleMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(charSetMenu), 0, r));
  // The window menu and foreign menus are not.
  HMENU foreign = CreatePopupMenu();
  EXPECT_FALSE(menu.HandleMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(foreign), 0, r));
  DestroyMenu(foreign);
}

TEST_F(MainMenuTest, CommandsExecuteTheBoundActionNamingTheItem) {
  HMENU fileMenu = Open(0);
  // Positions: 0 Open, 1 line, 2 character sets, 3 line, 4 Quit.
  Choose(fileMenu, 4);
  Choose(GetSubMenu(fileMenu, 2), 1);
  EXPECT_EQ(cmds.fired, (std::vector<String>{u"ActFileQuitAll@QuitAll1", u"ActFileSubReopenFileByUTF8@FileSubReopenFileByUTF81"}));

  // Ids stay with their items across a rebuild, so a late command still finds its item.
  UINT quitId = GetMenuItemID(fileMenu, 4);
  fileMenu = Open(0);
  EXPECT_EQ(GetMenuItemID(fileMenu, 4), quitId);

  // Not from a menu: an accelerator (code 1) or a control's notification.
  LRESULT r = 0;
  // High word 1 marks an accelerator, a control handle marks a notification, and 0xFFF0 is an id
  // no item has; none may fire an action.
  EXPECT_FALSE(menu.HandleMessage(WM_COMMAND, MAKEWPARAM(quitId, 1), 0, r));
  EXPECT_FALSE(menu.HandleMessage(WM_COMMAND, MAKEWPARAM(quitId, 0), reinterpret_cast<LPARAM>(window.Handle()), r));
  EXPECT_FALSE(menu.HandleMessage(WM_COMMAND, MAKEWPARAM(0xFFF0, 0), 0, r));
  EXPECT_EQ(cmds.fired.size(), 2u);
}

TEST_F(MainMenuTest, ItemsFollowTheirActions) {
  TAction& info = *cmds.list.Find(u"ActViewToggleShowInfoPanel");
  info.SetChecked(false);
  info.SetShortCut(TextToShortCut(u"Ctrl+I"));
  info.SetCaption(u"Info");
  TMenuItem& item = view->Items(0);
  // The item's state and caption follow the action before the menu is opened.
  EXPECT_FALSE(item.Checked());
  EXPECT_EQ(item.Caption(), u"Info");
  HMENU viewMenu = Open(1);
  EXPECT_EQ(EntryText(viewMenu, 0), u"Info\tCtrl+I");
  EXPECT_FALSE(IsChecked(viewMenu, 0));

  info.SetVisible(false);
  viewMenu = Open(1);
  // A hidden action removes its entry from the shown menu.
  EXPECT_EQ(GetMenuItemCount(viewMenu), 0);
}

TEST_F(MainMenuTest, BarCaptionsChangeAtOnceButNotUnderAnOpeningMenu) {
  file->SetCaption(u"&Datei");
  EXPECT_EQ(EntryText(Bar(), 0), u"&Datei");
  menu.Items().Add(u"&Help");
  // A new top-level item reaches the bar at once.
  EXPECT_EQ(GetMenuItemCount(Bar()), 3);

  // A top-level change while a sub-menu opens waits for the menu loop's end.
  view->OnClick = [this](TMenuItem&) { file->SetCaption(u"&Fichier"); };
  HMENU viewMenu = Open(1);
  EXPECT_TRUE(IsMenu(viewMenu));
  // The bar keeps the same sub-menu while it opens, so it was not rebuilt underneath.
  EXPECT_EQ(GetSubMenu(Bar(), 1), viewMenu);
  EXPECT_EQ(EntryText(Bar(), 0), u"&Datei");
  SendMessageW(window.Handle(), WM_EXITMENULOOP, 0, 0);
  EXPECT_EQ(EntryText(Bar(), 0), u"&Fichier");
}

TEST_F(MainMenuTest, BarOutlivesItsWindowAndDetachesForFullScreen) {
  HMENU bar = menu.Handle();
  // Detaching takes the bar off the window while the menu keeps its handle for reattaching.
  menu.Detach();
  EXPECT_EQ(GetMenu(window.Handle()), nullptr);
  menu.Attach(window.Handle());
  EXPECT_EQ(GetMenu(window.Handle()), bar);

  window.Destroy();
  EXPECT_TRUE(IsMenu(bar));  // taken off at WM_DESTROY, so still ours
  // The menu no longer refers to the destroyed window.
  EXPECT_EQ(menu.Window(), nullptr);
}

TEST_F(MainMenuTest, ErrorsOfAClickGoToTheCommandErrorHandler) {
  int errors = 0;
  SetCommandErrorHandler([&](std::exception_ptr) { ++errors; });
  TMenuItem& bad = view->Add(u"Bad");
  bad.OnClick = [](TMenuItem&) { throw std::runtime_error("boom"); };
  HMENU viewMenu = Open(1);
  LRESULT r = 1;
  UINT id = GetMenuItemID(viewMenu, 1);
  // The exception is caught and sent to the handler; the message still counts as handled, with
  // result 0.
  EXPECT_TRUE(menu.HandleMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0, r));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(errors, 1);
  // Reset so later tests do not call a lambda that holds this test's local.
  SetCommandErrorHandler(nullptr);
}

TEST(MenuItem, ActionMayDieBeforeTheItem) {
  TMenuItem item;
  {
    TAction action(u"ActX");
    action.SetCaption(u"X");
    item.SetAction(&action);
    EXPECT_EQ(item.Action(), &action);
  }
  // The item drops its pointer when the action goes, and keeps the last caption it took.
  EXPECT_EQ(item.Action(), nullptr);
  EXPECT_EQ(item.Caption(), u"X");
  item.Click();  // nothing to run

  TAction other(u"ActY");
  other.SetCaption(u"Y");
  item.SetAction(&other);
  // Unbound here, so the later caption change does not reach the item.
  item.SetAction(nullptr);
  other.SetCaption(u"Z");
  EXPECT_EQ(item.Caption(), u"Y");
  // An item without children throws when asked for one.
  EXPECT_THROW(item.Items(0), EListError);
}

// ---------------------------------------------------------------------------
// Popup menus, shown for real: a timer looks at the menu while it is up and takes each
// step once the screen shows what the step needs, then keys choose an entry or close it.

// Menu windows on screen: the popup and its open sub-menus.
int ShownMenuWindows() {
  int shown = 0;
  // "#32768" is the window class the system uses for menu windows; only visible ones count.
  for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr))
    shown += IsWindowVisible(w) ? 1 : 0;
  return shown;
}

// Runs test steps from a thread timer while a popup's modal loop is running; one script at a time
// is current.
class PopupScript {
 public:
  struct Step {
    std::function<bool()> Ready;  // null: as soon as the popup is up
    std::function<void()> Run;
  };

  // One step that runs as soon as a menu is on screen.
  explicit PopupScript(std::function<void()> step) : PopupScript(std::vector<Step>{{nullptr, std::move(step)}}) {}
  explicit PopupScript(std::vector<Step> steps) : FSteps(std::move(steps)) {
    Current() = this;
    // A thread timer with no window; its callback runs on this thread, including inside the menu
    // loop.
    FTimer = SetTimer(nullptr, 0, 10, Tick);
  }
  ~PopupScript() {
    KillTimer(nullptr, FTimer);
    Current() = nullptr;
  }

  static void Keys(std::initializer_list<WPARAM> keys) {
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    for (WPARAM k : keys) {
      PostMessageW(menuWindow, WM_KEYDOWN, k, 1);
      // lParam 1 is a repeat count of one; bits 30 and 31 mark a key that was down and is being
      // released.
      PostMessageW(menuWindow, WM_KEYUP, k, 1 | (LPARAM(3) << 30));
    }
  }

 private:
  static PopupScript*& Current() {
    static PopupScript* current = nullptr;
    return current;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    PopupScript* self = Current();
    // Nothing is done until a menu window is visible.
    if (!self || !ShownMenuWindows()) return;
    // A script that went wrong must not hang the run.
    const auto now = std::chrono::steady_clock::now();
    if (!self->FUpSince) self->FUpSince = now;
    // Once a menu has been up for 120 seconds, it is closed so Popup returns.
    if (now - *self->FUpSince > std::chrono::seconds(120)) {
      EndMenu();
      return;
    }
    // All steps taken: later ticks do nothing.
    if (self->FNext >= self->FSteps.size()) return;
    Step& step = self->FSteps[self->FNext];
    // A step that is not ready is tried again on the next tick, about 10 ms later.
    if (step.Ready && !step.Ready()) return;
    // FNext moves on before Run, so a tick that comes while Run is still working goes to the next
    // step and does not repeat this one.
    ++self->FNext;
    step.Run();
  }
  std::vector<Step> FSteps;
  size_t FNext = 0;
  UINT_PTR FTimer = 0;
  std::optional<std::chrono::steady_clock::time_point> FUpSince;
};

class PopupMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    cmds.Add(u"ActPopOpenFileInCurrentTab", u"Open here", u"Enter");
    cmds.Add(u"ActPopOpenFileInNewTab", u"Open in new tab", u"Ctrl+Enter").SetEnabled(false);
    cmds.Add(u"ActImageSubZoomIn", u"Zoom in", u"Num +").SetChecked(true);
    cmds.Add(u"ActImageSubZoomOut", u"Zoom out", u"Num -");
    // Runs before each show: the items are rebuilt from the actions every time.
    popup.OnPopup = [this](TPopupMenu& sender) {
      ++popups;
      TMenuItem& root = sender.Items();
      root.Clear();
      for (const char16_t* name : {u"ActPopOpenFileInCurrentTab", u"ActPopOpenFileInNewTab"}) {
        TMenuItem& item = root.Add();
        // Drops "ActPop" and adds "2": ActPopOpenFileInCurrentTab becomes OpenFileInCurrentTab2.
        item.SetName(String(name).substr(6) + u"2");
        item.SetAction(cmds.list.Find(name));
      }
      root.Add(u"-");
      zoom = &root.Add(u"Zoom");
      zoom->OnClick = [this](TMenuItem& sender) {
        ++zoomOpenings;
        cmds.BuildSubMenu(sender, u"ActImageSubZoom");
      };
      // A placeholder child that the Zoom item's OnClick clears and replaces through BuildSubMenu.
      zoom->Add(u"(filled when it opens)");
    };
  }

  Commands cmds;
  TPopupMenu popup;
  TMenuItem* zoom = nullptr;
  int popups = 0;
  int zoomOpenings = 0;
};

TEST_F(PopupMenuTest, ShowsTheRebuiltItemsAndRunsTheChosenOne) {
  std::vector<String> seen;
  bool grayed = true;
  PopupScript script([&] {
    HMENU shown = popup.Handle();
    seen = EntryTexts(shown);
    grayed = IsGrayed(shown, 1);
    PopupScript::Keys({VK_DOWN, VK_RETURN});
  });
  // Blocks in the menu loop until the menu closes; the script's step runs inside it.
  popup.Popup(50, 50);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(seen, (std::vector<String>{u"Open here\tEnter", u"Open in new tab\tCtrl+Enter", u"-", u"Zoom"}));
  EXPECT_TRUE(grayed);
  EXPECT_EQ(cmds.fired, std::vector<String>{u"ActPopOpenFileInCurrentTab@OpenFileInCurrentTab2"});
  // The shown menu's handle is released once Popup returns.
  EXPECT_EQ(popup.Handle(), nullptr);
}

TEST_F(PopupMenuTest, SubMenuIsRebuiltWhenItOpens) {
  std::vector<String> zoomEntries;
  bool zoomInChecked = false;
  PopupScript script({
      // Down steps over the line only: Open here, Open in new tab, Zoom.
      {nullptr, [] { PopupScript::Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT}); }},
      // Once the sub-menu is on screen, its second entry.
      {[] { return ShownMenuWindows() >= 2; }, [] { PopupScript::Keys({VK_DOWN, VK_RETURN}); }},
  });
  // Wraps the fixture's handler: after it rebuilds the items, the new Zoom item's OnClick is
  // wrapped so the entries are read just after they are filled.
  popup.OnPopup = [this, inner = popup.OnPopup, &zoomEntries, &zoomInChecked](TPopupMenu& sender) {
    inner(sender);
    auto fill = zoom->OnClick;
    zoom->OnClick = [fill, &zoomEntries, &zoomInChecked](TMenuItem& item) {
      fill(item);
      zoomInChecked = item.Items(0).Checked();
      zoomEntries.clear();
      for (int i = 0; i < item.Count(); ++i) zoomEntries.push_back(item.Items(i).Caption());
    };
  };
  popup.Popup(50, 50);
  EXPECT_EQ(zoomOpenings, 1);
  EXPECT_EQ(zoomEntries, (std::vector<String>{u"Zoom in", u"Zoom out"}));
  EXPECT_TRUE(zoomInChecked);
  EXPECT_EQ(cmds.fired, std::vector<String>{u"ActImageSubZoomOut@ImageSubZoomOut1"});
}

TEST_F(PopupMenuTest, ClosingWithoutChoiceRunsNothingAndEmptyMenusDoNotShow) {
  // Closes the menu with no entry chosen.
  PopupScript script([] { EndMenu(); });
  popup.Popup(50, 50);
  EXPECT_EQ(popups, 1);
  EXPECT_TRUE(cmds.fired.empty());

  popup.OnPopup = [this](TPopupMenu& sender) {
    ++popups;
    sender.Items().Clear();
  };
  // With no items, the script never sees a menu window, so it takes no step.
  popup.Popup(50, 50);  // returns at once: nothing to show
  EXPECT_EQ(popups, 2);
  EXPECT_EQ(popup.Handle(), nullptr);
}

}  // namespace
