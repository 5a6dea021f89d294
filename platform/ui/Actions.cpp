/*
 * Actions share one Listeners block: the action owns it through a shared_ptr, and each TActionLink
 * watches it through a weak_ptr plus an id key. Whichever side dies first, the other notices
 * through the block, either by its null action or by the expired pointer. Setters notify only on a
 * real change. Execute runs the handler and guards against the action being freed while it runs.
 * TActionList owns actions and fires the first enabled match for a shortcut, and DispatchShortCut
 * builds that shortcut from key-down messages. Errors escaping commands go to a replaceable
 * process-wide handler.
 */
#include "platform/ui/Actions.h"

#include <algorithm>
#include <utility>

#include "platform/base/Exception.h"
#include "platform/base/ObjectList.h"
#include "platform/base/Win32Str.h"

// Shared between an action and its links, so that either may die first.
struct TActionLink::Listeners {
  TAction* action = nullptr;
  // Ids start at 1 and only grow, so a link's id 0 means no subscription, and erasing it matches
  // nothing.
  int nextId = 1;
  std::map<int, std::function<void(TAction&)>> handlers;
};

TActionLink::TActionLink(TActionLink&& other) noexcept
    : FListeners(std::move(other.FListeners)), FId(std::exchange(other.FId, 0)) {}

TActionLink& TActionLink::operator=(TActionLink&& other) noexcept {
  if (this != &other) {
    // This link's own subscription is dropped before it takes over the other's.
    Reset();
    FListeners = std::move(other.FListeners);
    FId = std::exchange(other.FId, 0);
  }
  return *this;
}

TActionLink::~TActionLink() { Reset(); }

TAction* TActionLink::Action() const {
  auto listeners = FListeners.lock();
  return listeners ? listeners->action : nullptr;
}

void TActionLink::Reset() {
  // When the block is gone, there is nothing to erase and only the link's own state is cleared.
  if (auto listeners = FListeners.lock()) listeners->handlers.erase(FId);
  FListeners.reset();
  FId = 0;
}

// ---------------------------------------------------------------------------

TAction::TAction(String name) : FName(std::move(name)), FListeners(std::make_shared<TActionLink::Listeners>()) {
  // Set here and cleared in the destructor, so a null action in the block means the action is
  // dead.
  FListeners->action = this;
}

TAction::~TAction() {
  // A notification under way (holding the shared part) must stop here.
  FListeners->action = nullptr;
  // Changed checks the action pointer before every handler, so a notification in progress stops at
  // the next step.
  FListeners->handlers.clear();
}

void TAction::SetCaption(const String& value) {
  if (FCaption == value) return;
  FCaption = value;
  Changed();
}

void TAction::SetHint(const String& value) {
  if (FHint == value) return;
  FHint = value;
  Changed();
}

void TAction::SetShortCut(TShortCut value) {
  if (FShortCut == value) return;
  FShortCut = value;
  Changed();
}

void TAction::SetEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Changed();
}

void TAction::SetChecked(bool value) {
  if (FChecked == value) return;
  FChecked = value;
  Changed();
}

void TAction::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  Changed();
}

void TAction::SetImageIndex(int value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  Changed();
}

bool TAction::HasShortCut(TShortCut value) const {
  // An action whose shortcut is unset holds scNone, and this test keeps such actions from
  // matching.
  if (value == scNone) return false;
  return FShortCut == value ||
         std::find(FSecondaryShortCuts.begin(), FSecondaryShortCuts.end(), value) != FSecondaryShortCuts.end();
}

bool TAction::Execute(StringView component) {
  if (!FEnabled || !OnExecute) return false;
  // The handler may free the action (closing the window that owns it).
  std::weak_ptr<TActionLink::Listeners> alive = FListeners;
  // The previous name is put back afterwards, so a nested Execute of the same action does not
  // leave the outer call's component name overwritten.
  String previous = std::exchange(FActionComponentName, String(component));
  try {
    DoExecute();
  } catch (...) {
    // Called inside the catch block so that the handler can still reach the active exception.
    HandleCommandError();
  }
  if (!alive.expired()) FActionComponentName = std::move(previous);
  // True even when the handler raised; it ran, and the error has already been reported.
  return true;
}

void TAction::DoExecute() {
  if (OnExecute) OnExecute(*this);
}

TActionLink TAction::Subscribe(std::function<void(TAction&)> onChange) {
  int id = FListeners->nextId++;
  FListeners->handlers.emplace(id, std::move(onChange));
  // The link holds only a weak reference; dropping the returned link unsubscribes at once, hence
  // nodiscard.
  return TActionLink(FListeners, id);
}

void TAction::Changed() {
  // Listeners may unsubscribe others, or free the action, while we notify.
  std::shared_ptr<TActionLink::Listeners> listeners = FListeners;
  std::vector<int> ids;
  // The ids are taken first, so handlers added during the round are not called and erasing entries
  // cannot break the walk.
  for (const auto& entry : listeners->handlers) ids.push_back(entry.first);
  for (int id : ids) {
    if (!listeners->action) return;
    auto it = listeners->handlers.find(id);
    if (it == listeners->handlers.end()) continue;
    // The handler is copied because it may unsubscribe itself, and erasing the entry would destroy
    // the function while it is still running.
    auto handler = it->second;
    handler(*listeners->action);
  }
}

// ---------------------------------------------------------------------------

TAction& TActionList::Add(String name) { return Add(std::make_unique<TAction>(std::move(name))); }

TAction& TActionList::Add(std::unique_ptr<TAction> action) {
  FActions.push_back(std::move(action));
  return *FActions.back();
}

TAction& TActionList::Items(int index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  return *FActions[static_cast<size_t>(index)];
}

int TActionList::IndexOfName(StringView name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FActions[static_cast<size_t>(i)]->Name(), name)) return i;
  return -1;
}

TAction* TActionList::Find(StringView name) const {
  int index = IndexOfName(name);
  return index < 0 ? nullptr : FActions[static_cast<size_t>(index)].get();
}

bool TActionList::IsShortCut(TShortCut shortCut) {
  if (shortCut == scNone) return false;
  // Index-based: a handler may add actions to the list.
  for (size_t i = 0; i < FActions.size(); ++i) {
    TAction& action = *FActions[i];
    // An enabled action without OnExecute makes Execute return false, so the search moves on to
    // the next action with the same key.
    if (action.Enabled() && action.HasShortCut(shortCut) && action.Execute()) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------

TShiftState KeyDataToShiftState(LPARAM keyData) {
  // Bit 29 of a key message's lParam is the context code, which is set while Alt is held;
  // WM_SYSKEYDOWN keys get their Alt from it.
  constexpr LPARAM kAltDown = LPARAM(1) << 29;
  TShiftState shift = 0;
  // A negative GetKeyState means the key's high bit is set, that is, the key is down.
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if ((keyData & kAltDown) || GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

bool DispatchShortCut(TActionList& actions, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // Larger key values are left unconsumed.
  if (msg.wParam > 0xFF) return false;
  TShortCut shortCut = ShortCut(static_cast<int>(msg.wParam), KeyDataToShiftState(msg.lParam));
  return actions.IsShortCut(shortCut);
}

// ---------------------------------------------------------------------------

namespace {

void ShowErrorBox(std::exception_ptr error) {
  String text = u"Unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    text = e.Message();
  } catch (const std::exception& e) {
    text = FromUtf8(e.what());
  } catch (...) {
  }
  // A null caption gives the message box the system's default error title.
  MessageBoxW(GetActiveWindow(), W(text), nullptr, MB_OK | MB_ICONERROR);
}

TCommandErrorHandler& ErrorHandler() {
  // A function-local static is built on first use, so callers running during the static
  // initialization of other files still find it constructed.
  static TCommandErrorHandler handler = ShowErrorBox;
  return handler;
}

}  // namespace

void SetCommandErrorHandler(TCommandErrorHandler handler) {
  // An empty handler puts the message box back in place.
  ErrorHandler() = handler ? std::move(handler) : TCommandErrorHandler(ShowErrorBox);
}

void HandleCommandError() noexcept {
  try {
    ErrorHandler()(std::current_exception());
  } catch (...) {
    // A failing error report has nowhere left to go.
  }
}
