#pragma once
// The application object: the message loop of the GUI thread, the handler of errors
// that no command caught, the hidden window through which application-level messages
// pass (and hooks on it), the main form, and the state shared by all windows: which
// control the mouse is over and the hints.
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Messages.h"
#include "platform/base/String.h"

class TControl;
class TCustomForm;
class THintController;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // The hidden window that receives CM_APPKEYDOWN, CM_APPSYSCOMMAND and the wake-ups.
  HWND Handle() const { return FHandle; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& value) { FTitle = value; }

  // Makes a form owned by the application; the first one made becomes the main form.
  template <class T, class... Args>
  T* CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* result = form.get();
    InsertComponent(std::move(form));
    if (!FMainForm) FMainForm = result;
    result->AfterConstruction();
    return result;
  }
  TCustomForm* MainForm() const { return FMainForm; }

  // Shows the main form and handles messages until Terminate.
  void Run();
  // Ends the message loop (posts WM_QUIT).
  void Terminate();
  // A WM_QUIT was taken from the queue.
  bool Terminated() const { return FTerminated; }
  // Lets the loop run again after a quit: for a process that runs it more than once (tests).
  void ResetTerminated() { FTerminated = false; }
  // Frees the forms and other components of the application; the program's exit.
  void Finalize() { DestroyComponents(); }

  // Takes one queued message and handles it: keys go to the control's CN_ handling
  // (shortcuts, dialog keys) first. False when the queue was empty.
  bool ProcessMessage(MSG& msg);
  // Handles one message, or waits for one when none is queued.
  void HandleMessage();
  // Handles messages until the queue is empty.
  void ProcessMessages();

  // Errors that escape a window procedure, a timer, a synchronous call or a thread come
  // here, and those reported as background errors, on the GUI thread. Without
  // OnException the message is shown in a message box.
  std::function<void(std::exception_ptr error)> OnException;
  void HandleException(std::exception_ptr error) noexcept;
  // The text of an error as the user sees it.
  static String ExceptionMessage(std::exception_ptr error);

  // Filters on the hidden window, asked in the order they were added before the window
  // handles a message itself; true: handled (the message goes no further).
  using TMainWindowHook = std::function<bool(TMessage& Message)>;
  int HookMainWindow(TMainWindowHook hook);
  void UnhookMainWindow(int id);

  // Application-level shortcuts: asked for keys that no form took (CM_APPKEYDOWN),
  // before the main form's IsShortCut. Set by the actions layer.
  std::function<bool(const MSG& key)> ShortCutHandler;
  bool IsShortCut(const MSG& key);

  // The control under the mouse; enter and leave notifications follow it.
  TControl* MouseControl() const { return FMouseControl; }
  void SetMouseControl(TControl* control);

  THintController& Hints() { return *FHints; }
  void CancelHint();

  // A control is going away: forget it everywhere.
  void ControlDestroying(TControl* control);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void WndProc(TMessage& Message);
  void Idle();

  HWND FHandle = nullptr;
  String FTitle;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  std::vector<std::pair<int, TMainWindowHook>> FHooks;
  int FNextHookId = 0;
  TControl* FMouseControl = nullptr;
  std::unique_ptr<THintController> FHints;
};

// The one application object, made on first use on the GUI thread.
TApplication& Application();
