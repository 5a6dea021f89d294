/*
 * Tests actions and action lists. Subscribers hear of an action's changes through links that
 * either side may outlive, and Execute runs OnExecute only on an enabled action, passing handler
 * errors to the command error handler. A list finds actions by name and fires them by shortcut.
 * The last tests post real key messages to a window and pump them through DispatchShortCut before
 * the usual translate and dispatch, with modifiers written into the thread's keyboard state first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/ui/Actions.h"
#include "platform/base/Exception.h"

namespace {

// Collects what the command error handler receives, and puts the default back afterwards.
class ErrorCatcher {
 public:
  // The handler gets only an exception_ptr, so it rethrows it to reach the message; only
  // exceptions derived from std::exception are recorded here.
  ErrorCatcher() {
    SetCommandErrorHandler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        messages.push_back(ex.what());
      }
    });
  }
  // Passing nullptr puts the default handler back, so later tests do not report into a destroyed
  // catcher.
  ~ErrorCatcher() { SetCommandErrorHandler(nullptr); }
  std::vector<std::string> messages;
};

TEST(Action, ChangesReachSubscribersOnlyWhenAValueChanges) {
  TAction action(u"ActFileOpenFile");
  int calls = 0;
  // The subscription lasts while the returned link holds it; the callback receives the action that
  // changed.
  TActionLink link = action.Subscribe([&](TAction& a) {
    EXPECT_EQ(&a, &action);
    ++calls;
  });
  EXPECT_EQ(link.Action(), &action);

  action.SetCaption(u"Open");
  action.SetShortCut(scCtrl | 'O');
  action.SetEnabled(false);
  action.SetChecked(true);
  action.SetVisible(false);
  action.SetHint(u"hint");
  action.SetImageIndex(3);
  // Each of the seven setters above changed a value, so each notified exactly once.
  EXPECT_EQ(calls, 7);

  // Same values, and fields that no control shows, notify nobody.
  action.SetCaption(u"Open");
  action.SetShortCut(scCtrl | 'O');
  action.SetEnabled(false);
  action.SetChecked(true);
  // The tag and the secondary shortcut list change without any notification; the list is altered
  // in place, with no setter involved.
  action.SetTag(5);
  action.SecondaryShortCuts().push_back(vkDown);
  EXPECT_EQ(calls, 7);

  // Reset ends the subscription and clears the link's action, so later changes reach nobody.
  link.Reset();
  EXPECT_EQ(link.Action(), nullptr);
  action.SetCaption(u"Other");
  EXPECT_EQ(calls, 7);
}

TEST(Action, EitherSideMayDieFirst) {
  int calls = 0;
  TActionLink survivor;
  {
    TAction action;
    survivor = action.Subscribe([&](TAction&) { ++calls; });
    {
      // The inner link's destructor unsubscribes at the end of this block, so its +100 never
      // counts and calls stays 1.
      TActionLink shortLived = action.Subscribe([&](TAction&) { calls += 100; });
    }
    action.SetCaption(u"x");
    EXPECT_EQ(calls, 1);
  }
  // Destroying the action clears every link that still points at it.
  EXPECT_EQ(survivor.Action(), nullptr);
  // Reset on a link whose action is already gone must do nothing.
  survivor.Reset();  // nothing left to unsubscribe from

  // Moving a link carries the subscription.
  TAction action;
  TActionLink first = action.Subscribe([&](TAction&) { ++calls; });
  // The move leaves first empty, and only second notifies, so calls goes from 1 to 2.
  TActionLink second = std::move(first);
  EXPECT_EQ(first.Action(), nullptr);
  action.SetCaption(u"y");
  EXPECT_EQ(calls, 2);
}

TEST(Action, ListenersMayUnsubscribeOthersOrFreeTheActionWhileNotified) {
  auto action = std::make_unique<TAction>();
  TActionLink second;
  int secondCalls = 0;
  // Listeners run in subscription order here, so this one resets second's link before second's
  // turn; secondCalls staying 0 shows that a listener removed mid-notification is skipped.
  TActionLink first = action->Subscribe([&](TAction&) { second.Reset(); });
  second = action->Subscribe([&](TAction&) { ++secondCalls; });
  action->SetCaption(u"a");
  EXPECT_EQ(secondCalls, 0);

  int thirdCalls = 0;
  // Assigning over first drops its old subscription; the new listener destroys the action in the
  // middle of its own notification, which must stop at once without calling third and leave
  // third's link cleared.
  first = action->Subscribe([&](TAction&) { action.reset(); });
  TActionLink third = action->Subscribe([&](TAction&) { ++thirdCalls; });
  action->SetCaption(u"b");
  EXPECT_EQ(action, nullptr);
  EXPECT_EQ(thirdCalls, 0);
  EXPECT_EQ(third.Action(), nullptr);
}

TEST(Action, ExecuteRunsOnlyEnabledActionsWithAHandler) {
  TAction action(u"ActEditCopyContent");
  // Execute returns whether the handler ran; with no OnExecute it returns false.
  EXPECT_FALSE(action.Execute());  // no handler

  int runs = 0;
  String seenComponent;
  action.OnExecute = [&](TAction& sender) {
    ++runs;
    seenComponent = sender.ActionComponentName();
  };
  // The name passed to Execute is visible through ActionComponentName only while the handler runs
  // and is empty again afterwards.
  EXPECT_TRUE(action.Execute(u"DeleteFileFromList2"));
  EXPECT_EQ(seenComponent, u"DeleteFileFromList2");
  EXPECT_EQ(action.ActionComponentName(), u"");
  EXPECT_TRUE(action.Execute());
  EXPECT_EQ(seenComponent, u"");

  action.SetEnabled(false);
  // A disabled action returns false without running, so runs stays at the two calls above.
  EXPECT_FALSE(action.Execute());
  EXPECT_EQ(runs, 2);
}

TEST(Action, ErrorsOfAHandlerGoToTheCommandErrorHandler) {
  ErrorCatcher errors;
  TAction action;
  action.OnExecute = [](TAction&) { throw EReadError(u"TQdAni cannot read stream."); };
  // Execute still returns true although the handler threw: the exception goes to the error handler
  // and does not reach the caller, and the component name is cleared on this path as well.
  EXPECT_TRUE(action.Execute(u"Item"));
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0], "TQdAni cannot read stream.");
  EXPECT_EQ(action.ActionComponentName(), u"");
}

TEST(ActionList, FindsByNameWithoutRegardToCase) {
  TActionList list;
  TAction& open = list.Add(u"ActFileOpenFile");
  list.Add(u"ActFileQuitAll");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.IndexOfName(u"actfilequitall"), 1);
  EXPECT_EQ(list.Find(u"ACTFILEOPENFILE"), &open);
  // Matching is on the whole name, so a prefix finds nothing.
  EXPECT_EQ(list.Find(u"ActFileOpen"), nullptr);
  EXPECT_EQ(list.IndexOfName(u""), -1);
  // Index checks run both ways: Count itself and negative indexes throw EListError.
  EXPECT_THROW(list.Items(2), EListError);
  EXPECT_THROW(list.Items(-1), EListError);
}

TEST(ActionList, ShortCutFiresTheFirstEnabledActionHoldingIt) {
  TActionList list;
  std::vector<String> fired;
  // Each action gets a primary shortcut and a handler recording its name; the test relies on the
  // returned references staying valid across later Add calls.
  auto add = [&](const char16_t* name, TShortCut key) -> TAction& {
    TAction& a = list.Add(name);
    a.SetShortCut(key);
    a.OnExecute = [&fired](TAction& sender) { fired.push_back(sender.Name()); };
    return a;
  };
  add(u"ActFileQuitAll", scCtrl | 'Q');
  TAction& prior = add(u"ActFileOpenPriorFile", scNone);
  TAction& next = add(u"ActFileOpenNextFile", scNone);
  TAction& disabled = add(u"ActDisabled", vkF1 + 1);
  add(u"ActSameKeyLater", vkF1 + 1);
  add(u"ActNoKey", scNone);
  prior.SecondaryShortCuts().push_back(vkUp);
  next.SecondaryShortCuts().push_back(vkDown);
  disabled.SetEnabled(false);

  // IsShortCut both tests and executes: each true result fired exactly one action, as fired shows
  // at the end.
  EXPECT_TRUE(list.IsShortCut(scCtrl | 'Q'));
  EXPECT_TRUE(list.IsShortCut(vkDown));
  // The first holder of this key is disabled, so the later enabled holder fires instead.
  EXPECT_TRUE(list.IsShortCut(vkF1 + 1));
  // A key without the Ctrl modifier does not match the scCtrl shortcut.
  EXPECT_FALSE(list.IsShortCut('Q'));
  // scNone never matches, even though several actions hold it as their shortcut.
  EXPECT_FALSE(list.IsShortCut(scNone));
  EXPECT_EQ(fired, (std::vector<String>{u"ActFileQuitAll", u"ActFileOpenNextFile", u"ActSameKeyLater"}));

  // Secondary shortcuts are read at lookup time, so clearing the vector takes effect at once.
  next.SecondaryShortCuts().clear();
  EXPECT_FALSE(list.IsShortCut(vkDown));
}

// ---------------------------------------------------------------------------
// Shortcuts from key messages posted to a real window.

class KeyWindow {
 public:
  // Registration runs on every construction; once the class exists RegisterClassW fails, its
  // result is ignored, and CreateWindowExW uses the class already registered.
  KeyWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KPActionsTestWindow";
    RegisterClassW(&wc);
    FWindow = CreateWindowExW(0, wc.lpszClassName, L"keys", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
    // The instance pointer is stored after creation, so messages sent during creation see a null
    // pointer in Proc and are not counted.
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~KeyWindow() { DestroyWindow(FWindow); }
  HWND Handle() const { return FWindow; }
  int keysSeenByWindow = 0;

 private:
  // Counts the key-down messages that reach the window; the tests use it to see whether a key was
  // consumed before dispatch.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<KeyWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)) ++self->keysSeenByWindow;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  HWND FWindow;
};

// Holds Shift, Ctrl and Alt as given in the thread's key state; releases them at the end.
class HeldModifiers {
 public:
  // Sets the high bit, which marks a key as down, on both the generic and the left-hand code of
  // each modifier, then replaces the thread's whole keyboard state with this table.
  explicit HeldModifiers(TShiftState shift) {
    BYTE state[256] = {};
    auto hold = [&state](int vk) { state[vk] = 0x80; };
    if (shift & ssShift) hold(VK_SHIFT), hold(VK_LSHIFT);
    if (shift & ssCtrl) hold(VK_CONTROL), hold(VK_LCONTROL);
    if (shift & ssAlt) hold(VK_MENU), hold(VK_LMENU);
    SetKeyboardState(state);
  }
  // Clears every key, not only the modifiers set above.
  ~HeldModifiers() {
    BYTE state[256] = {};
    SetKeyboardState(state);
  }
};

// Pumps the window's queue like the application's loop: dispatch first, else deliver.
int PumpWithShortCuts(TActionList& list) {
  // Drains every message of the thread's queue. A consumed message skips TranslateMessage as well,
  // so no WM_CHAR is made from it. Returns how many were consumed.
  int consumed = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (DispatchShortCut(list, msg)) {
      ++consumed;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return consumed;
}

TEST(DispatchShortCut, KeyMessagesWithTheCurrentModifiersFireActions) {
  TActionList list;
  std::vector<String> fired;
  auto add = [&](const char16_t* name, const char16_t* key) -> TAction& {
    TAction& a = list.Add(name);
    a.SetShortCut(TextToShortCut(key));
    a.OnExecute = [&fired](TAction& sender) { fired.push_back(sender.Name()); };
    return a;
  };
  add(u"ActFileQuitAll", u"Ctrl+Q");
  add(u"ActHelpShowHelp", u"F1");
  add(u"ActTabReopenLastClosedTab", u"Ctrl+Shift+T");
  add(u"ActWindowMergeWindows", u"Alt+M");
  add(u"ActViewToggleShowInFullScreen", u"F11");
  // An empty text gives no primary shortcut, so Down works only as a secondary one.
  add(u"ActFileOpenNextFile", u"").SecondaryShortCuts().push_back(vkDown);

  // Bit 29 of a key message's lParam is the context code, set when Alt is down; the two Alt+M
  // cases show that either this bit or Alt in the key state is enough.
  constexpr LPARAM kAltBit = LPARAM(1) << 29;
  const struct {
    UINT message;
    WPARAM key;
    LPARAM keyData;
    TShiftState held;
    const char16_t* expected;  // null: nothing fires
  } cases[] = {
      {WM_KEYDOWN, 'Q', 1, ssCtrl, u"ActFileQuitAll"},
      {WM_KEYDOWN, 'Q', 1, 0, nullptr},
      {WM_KEYDOWN, 'Q', 1, ssCtrl | ssShift, nullptr},
      {WM_KEYDOWN, VK_F1, 1, 0, u"ActHelpShowHelp"},
      {WM_KEYDOWN, VK_F1, 1, ssShift, nullptr},
      {WM_KEYDOWN, 'T', 1, ssCtrl | ssShift, u"ActTabReopenLastClosedTab"},
      {WM_SYSKEYDOWN, 'M', 1 | kAltBit, 0, u"ActWindowMergeWindows"},
      {WM_SYSKEYDOWN, 'M', 1, ssAlt, u"ActWindowMergeWindows"},
      {WM_KEYDOWN, 'M', 1, 0, nullptr},
      {WM_KEYDOWN, VK_F11, 1, 0, u"ActViewToggleShowInFullScreen"},
      {WM_KEYDOWN, VK_DOWN, 1, 0, u"ActFileOpenNextFile"},
      {WM_KEYUP, 'Q', 1 | (LPARAM(3) << 30), ssCtrl, nullptr},
      {WM_CHAR, 'Q' - '@', 1, ssCtrl, nullptr},
      {WM_KEYDOWN, VK_CONTROL, 1, ssCtrl, nullptr},
  };

  KeyWindow window;
  for (const auto& c : cases) {
    // Labels any failure with the case that produced it.
    SCOPED_TRACE(testing::Message() << "message " << c.message << " key " << c.key << " held " << c.held);
    fired.clear();
    window.keysSeenByWindow = 0;
    // Declared inside the loop, so each case starts from its own modifiers and the state is
    // cleared before the next one; it must be in place before the pump, which is when the message
    // is handled.
    HeldModifiers held(c.held);
    ASSERT_TRUE(PostMessageW(window.Handle(), c.message, c.key, c.keyData));
    int consumed = PumpWithShortCuts(list);
    if (c.expected) {
      EXPECT_EQ(fired, std::vector<String>{c.expected});
      EXPECT_EQ(consumed, 1);
      // Only checked for fired cases; in the other cases some messages, such as WM_KEYUP and
      // WM_CHAR, never count in keysSeenByWindow.
      EXPECT_EQ(window.keysSeenByWindow, 0);  // a consumed key never reaches the window
    } else {
      EXPECT_TRUE(fired.empty());
      EXPECT_EQ(consumed, 0);
    }
  }
}

// A disabled action does not consume its key: DispatchShortCut declines it and the window receives
// the key-down.
TEST(DispatchShortCut, DisabledActionLetsTheKeyThrough) {
  TActionList list;
  TAction& action = list.Add(u"ActEditSelectAll");
  action.SetShortCut(scCtrl | 'A');
  int runs = 0;
  action.OnExecute = [&](TAction&) { ++runs; };
  action.SetEnabled(false);

  KeyWindow window;
  HeldModifiers held(ssCtrl);
  PostMessageW(window.Handle(), WM_KEYDOWN, 'A', 1);
  EXPECT_EQ(PumpWithShortCuts(list), 0);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(window.keysSeenByWindow, 1);
}

}  // namespace
