/*
 * Tests of forms against real windows: modal runs, closing with caFree, the main form ending the
 * application loop, shortcut keys and main-window hooks, focus on activation, border changes, the
 * menu bar and centring on an owner. TLifecycleForm writes each of its events into a Log the test
 * owns, so the order of create, show, close and destroy can be compared at the end. AddFocusable
 * puts tab-stop controls on a form so focus can be moved between them. Forms made by NewForm are
 * freed by the fixture after the test; the others are freed explicitly.
 */
#include "platform/ui/Forms.h"

#include <string>
#include <vector>

#include "platform/ui/CustomControl.h"
#include "platform/ui/Menus.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

using Log = std::vector<std::string>;

// A control that can take the focus, because its tab stop is set when it is made; it gives the
// tests a place to put the focus.
class TFocusable : public TCustomControl {
 public:
  explicit TFocusable(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
};

// A form that wires its events in its constructor, as the program's forms do.
class TLifecycleForm : public TForm {
 public:
  // Each handler pushes its event name into the caller's Log, so the Log must outlive the form,
  // since OnDestroy writes into it. The close handler hands back CloseAction, which lets a test
  // choose hide or free before it closes the form.
  TLifecycleForm(TComponent* AOwner, Log* log) : TForm(AOwner), FLog(log) {
    OnCreate = [this](TComponent*) { FLog->push_back("create"); };
    OnShow = [this](TComponent*) { FLog->push_back("show"); };
    OnClose = [this](TComponent*, TCloseAction& action) {
      FLog->push_back("close");
      action = CloseAction;
    };
    OnDestroy = [this](TComponent*) { FLog->push_back("destroy"); };
  }
  TCloseAction CloseAction = caHide;

 private:
  Log* FLog;
};

// A 40 by 40 focusable control at (x, 10), owned by and parented on the form, so it goes when the
// form goes.
TFocusable* AddFocusable(TCustomForm* form, int x) {
  auto* control = CreateComponent<TFocusable>(form);
  control->SetBounds(x, 10, 40, 40);
  control->SetParent(form);
  return control;
}

class FormsTest : public GuiTest {};

// OnShow posts a WM_CLOSE so that a close arrives while the modal loop runs. The first close is
// refused with caNone and posts another one. The second close sets mrOk, which ends ShowModal with
// that result. Both closes record whether the other form was disabled at that moment.
TEST_F(FormsTest, AModalFormRunsUntilItHasAResultWhileTheOtherWindowsWait) {
  TForm* other = NewForm();
  Log log;
  auto* dialog = CreateComponent<TLifecycleForm>(&Application(), &log);
  bool otherWasDisabled = false;
  int closes = 0;
  // These assignments replace the constructor's logging handlers, so they push their own "show"
  // and "close" to keep the log complete.
  dialog->OnShow = [&](TComponent*) {
    log.push_back("show");
    PostMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
  };
  dialog->OnClose = [&](TComponent*, TCloseAction& action) {
    log.push_back("close");
    otherWasDisabled = !IsWindowEnabled(other->Handle());
    if (++closes == 1) {
      // The first close is refused: the dialog stays and is closed again.
      EXPECT_EQ(dialog->ModalResult(), mrCancel);
      action = caNone;
      PostMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
    } else {
      dialog->SetModalResult(mrOk);
    }
  };

  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(otherWasDisabled);
  EXPECT_TRUE(IsWindowEnabled(other->Handle()));
  EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
  EXPECT_THROW({ other->ShowModal(); }, EInvalidOperation);  // already visible
  dialog->Free();
  // "create" comes from the constructor and "destroy" from Free; both closes are logged, the
  // refused one included.
  EXPECT_EQ(log, (Log{"create", "show", "close", "close", "destroy"}));
}

TEST_F(FormsTest, AFormThatClosesWithFreeGoesOnceTheMessagesAreHandled) {
  Log log;
  auto* form = CreateComponent<TLifecycleForm>(&Application(), &log);
  form->CloseAction = caFree;
  form->SetName(u"Closing");
  form->Show();
  form->Close();
  EXPECT_EQ(Application().FindComponent(u"Closing"), form);  // still there inside the close
  Pump();
  // The pump handled the deferred free, so the form is gone without a call to Free, and the test
  // must not touch the pointer again.
  EXPECT_EQ(Application().FindComponent(u"Closing"), nullptr);
  EXPECT_EQ(log, (Log{"create", "show", "close", "destroy"}));
}

TEST_F(FormsTest, ClosingTheMainFormEndsTheApplicationLoop) {
  // The first form made through CreateForm becomes MainForm; closing it posts WM_QUIT, which the
  // test then takes from the queue.
  auto* main = Application().CreateForm<TForm>();
  EXPECT_EQ(Application().MainForm(), main);
  main->Show();
  main->Close();
  MSG quit;
  // Taken away here, so that the test program's own loop goes on.
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  main->Free();
  EXPECT_EQ(Application().MainForm(), nullptr);
}

TEST_F(FormsTest, KeysOfOtherFormsReachTheMainFormsShortcutsUnlessAHookStopsThem) {
  auto* main = Application().CreateForm<TForm>();
  main->SetBounds(50, 50, 300, 200);
  auto* mainControl = AddFocusable(main, 10);
  main->Show();
  int quits = 0;
  // GetKeyState is negative while Ctrl is held, so only Ctrl+Q counts and is reported as handled.
  main->ShortCutHandler = [&](const MSG& key) {
    if (key.wParam != 'Q' || GetKeyState(VK_CONTROL) >= 0) return false;
    ++quits;
    return true;
  };
  auto* dialog = CreateComponent<TForm>(&Application());
  dialog->SetBounds(400, 100, 300, 200);
  auto* dialogControl = AddFocusable(dialog, 10);
  dialog->Show();
  Pump();
  // The dialog is owned by Application, yet its window's owner is the main form's window.
  EXPECT_EQ(GetWindow(dialog->Handle(), GW_OWNER), main->Handle());

  dialogControl->SetFocus();
  TypeKey('Q', ssCtrl);
  EXPECT_EQ(quits, 1);

  Log seen;
  // Returning true for CM_APPKEYDOWN stops the key before the main form's shortcuts, so quits
  // stays 1; m.Result is set only for the system command.
  const int hook = Application().HookMainWindow([&](TMessage& m) {
    if (m.Msg == CM_APPKEYDOWN) seen.push_back("key");
    if (m.Msg == CM_APPSYSCOMMAND) {
      seen.push_back("menu key");
      m.Result = 1;  // else the dialog's own menu would open, in a loop of its own
    }
    return m.Msg == CM_APPKEYDOWN || m.Msg == CM_APPSYSCOMMAND;
  });
  TypeKey('Q', ssCtrl);
  EXPECT_EQ(quits, 1);
  // SC_KEYMENU sent to the dialog reaches the hook as CM_APPSYSCOMMAND.
  SendMessageW(dialog->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_EQ(seen, (Log{"key", "menu key"}));

  // Keys typed in the main window itself still reach its shortcuts.
  mainControl->SetFocus();
  TypeKey('Q', ssCtrl);
  EXPECT_EQ(quits, 2);

  Application().UnhookMainWindow(hook);
  dialogControl->SetFocus();
  TypeKey('Q', ssCtrl);
  EXPECT_EQ(quits, 3);

  dialog->Free();
  main->Free();
}

TEST_F(FormsTest, AnActivatedFormGivesTheFocusBackToItsActiveControl) {
  TForm* first = NewForm();
  AddFocusable(first, 10);
  auto* second = AddFocusable(first, 60);
  TForm* other = NewForm();
  auto* elsewhere = AddFocusable(other, 10);
  second->SetFocus();
  elsewhere->SetFocus();
  EXPECT_TRUE(elsewhere->Focused());
  SetActiveWindow(first->Handle());
  // Activation messages are only handled once pumped, and only then does the form hand the focus
  // to its ActiveControl.
  Pump();
  EXPECT_TRUE(second->Focused());
  EXPECT_EQ(first->ActiveControl(), second);

  // Hiding the focused control leaves the focus with the form.
  second->Hide();
  EXPECT_EQ(GetFocus(), first->Handle());
  EXPECT_EQ(first->ActiveControl(), nullptr);
}

TEST_F(FormsTest, TheBorderChangesOnTheSameWindow) {
  TForm* form = NewForm();
  HWND window = form->Handle();
  form->SetBorderStyle(bsNone);
  EXPECT_EQ(form->Handle(), window);
  EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION);
  // Without a frame the client area spans the whole width; the sizeable frame then takes room from
  // it.
  EXPECT_EQ(form->ClientWidth(), form->Width());
  form->SetBorderStyle(bsSizeable);
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME);
  EXPECT_LT(form->ClientWidth(), form->Width());
}

TEST_F(FormsTest, TheMenuBarStaysWithTheFormAndItsCommandsReachTheItems) {
  TForm* form = NewForm(300, 200);
  auto* client = AddFocusable(form, 0);
  client->SetAlign(alClient);
  TMainMenu menu;
  TMenuItem& file = menu.Items().Add(u"&File");
  int opened = 0;
  file.Add(u"&Open").OnClick = [&opened](TMenuItem&) { ++opened; };
  form->SetMenu(&menu);
  EXPECT_EQ(GetMenu(form->Handle()), menu.Handle());
  EXPECT_EQ(client->Height(), form->ClientHeight());  // the bar took its room from the client area
  EXPECT_LT(form->ClientHeight(), 200);

  // The menu is attached again to the new window that RecreateWnd makes.
  form->RecreateWnd();
  ASSERT_EQ(GetMenu(form->Handle()), menu.Handle());
  HMENU sub = GetSubMenu(menu.Handle(), 0);
  // The popup's init is sent first and the command for its first item second, the order a real
  // pick from the menu produces; the item's ID leads the command to its OnClick.
  SendMessageW(form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), 0);
  SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(sub, 0), 0), 0);
  EXPECT_EQ(opened, 1);

  // The form is left without the stack-held menu before the menu goes out of scope.
  form->SetMenu(nullptr);
  EXPECT_EQ(GetMenu(form->Handle()), nullptr);
  EXPECT_EQ(client->Height(), form->ClientHeight());
}

TEST_F(FormsTest, ADialogCanBeCentredOnItsOwnerAndSizedByItsClientArea) {
  TForm* owner = NewForm(400, 300);
  auto* dialog = CreateComponent<TForm>(owner);
  dialog->SetBorderStyle(bsDialog);
  dialog->SetClientSize(200, 100);
  EXPECT_EQ(dialog->ClientWidth(), 200);
  EXPECT_EQ(dialog->ClientHeight(), 100);
  dialog->SetPosition(poOwnerFormCenter);
  dialog->Show();
  const TRect o = owner->BoundsRect();
  const TRect d = dialog->BoundsRect();
  // Halving the widths rounds down, so the centres may differ by one pixel.
  EXPECT_NEAR(d.Left + d.Width() / 2, o.Left + o.Width() / 2, 1);
  EXPECT_NEAR(d.Top + d.Height() / 2, o.Top + o.Height() / 2, 1);
}

}  // namespace
