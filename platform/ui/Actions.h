#pragma once
// Actions: named commands with a caption, shortcut keys and a state (enabled, checked,
// visible) that menu items and buttons follow; the list that owns them and fires the one
// whose shortcut was typed.
#include <windows.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/ShortCut.h"
#include "platform/base/String.h"

class TAction;

// A subscription to an action's changes. Destroying or resetting it unsubscribes. The
// action may go first: Action() then gives null and no further calls come.
class TActionLink {
 public:
  TActionLink() = default;
  TActionLink(TActionLink&& other) noexcept;
  TActionLink& operator=(TActionLink&& other) noexcept;
  TActionLink(const TActionLink&) = delete;
  TActionLink& operator=(const TActionLink&) = delete;
  ~TActionLink();

  TAction* Action() const;
  void Reset();

 private:
  friend class TAction;
  struct Listeners;
  TActionLink(const std::shared_ptr<Listeners>& listeners, int id) : FListeners(listeners), FId(id) {}

  std::weak_ptr<Listeners> FListeners;
  int FId = 0;
};

class TAction {
 public:
  explicit TAction(String name = {});
  TAction(const TAction&) = delete;
  TAction& operator=(const TAction&) = delete;
  virtual ~TAction();

  const String& Name() const { return FName; }
  void SetName(String value) { FName = std::move(value); }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value);
  // Further keys that fire the action; menus show only the primary one.
  TShortCutList& SecondaryShortCuts() { return FSecondaryShortCuts; }
  const TShortCutList& SecondaryShortCuts() const { return FSecondaryShortCuts; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);

  // True when the value is the primary or one of the secondary shortcuts (never for 0).
  bool HasShortCut(TShortCut value) const;

  std::function<void(TAction& sender)> OnExecute;

  // Runs OnExecute when the action is enabled and has a handler; returns whether it ran.
  // component names the menu item or control that fires the action, readable from the
  // handler through ActionComponentName. An error escaping the handler goes to the
  // command error handler, never to the caller.
  bool Execute(StringView component = {});
  const String& ActionComponentName() const { return FActionComponentName; }

  // onChange runs after any of caption, hint, shortcut, enabled, checked, visible or
  // image index has changed.
  [[nodiscard]] TActionLink Subscribe(std::function<void(TAction&)> onChange);

 protected:
  virtual void DoExecute();
  void Changed();

 private:
  String FName;
  String FCaption;
  String FHint;
  TShortCut FShortCut = scNone;
  TShortCutList FSecondaryShortCuts;
  int FTag = 0;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
  int FImageIndex = -1;
  String FActionComponentName;
  std::shared_ptr<TActionLink::Listeners> FListeners;
};

// Owns its actions, in the order they were added.
class TActionList {
 public:
  TActionList() = default;
  TActionList(const TActionList&) = delete;
  TActionList& operator=(const TActionList&) = delete;

  TAction& Add(String name);
  TAction& Add(std::unique_ptr<TAction> action);
  int Count() const { return static_cast<int>(FActions.size()); }
  TAction& Items(int index) const;  // raises EListError outside 0..Count-1

  // By name without regard to ASCII case; -1 / null when none.
  int IndexOfName(StringView name) const;
  TAction* Find(StringView name) const;

  // Executes the first enabled action, in list order, that has the shortcut as primary or
  // secondary key; returns whether one ran.
  bool IsShortCut(TShortCut shortCut);

 private:
  std::vector<std::unique_ptr<TAction>> FActions;
};

// Shift and Ctrl from the current key states, Alt from the key data's context bit (or the
// Alt key's state).
TShiftState KeyDataToShiftState(LPARAM keyData);

// For a WM_KEYDOWN or WM_SYSKEYDOWN: builds the shortcut from the key and the modifier
// state and lets the list fire the matching action. True when one ran (the message is
// then consumed).
bool DispatchShortCut(TActionList& actions, const MSG& msg);

// Where errors that escape a command (action or menu click) go. The default shows the
// error's text in a message box; the application installs its own.
using TCommandErrorHandler = std::function<void(std::exception_ptr)>;
void SetCommandErrorHandler(TCommandErrorHandler handler);
// Call inside a catch block; never throws.
void HandleCommandError() noexcept;
