#include "platform/ui/WindowHook.h"

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/ui/GuiTest.h"

namespace {

class WindowHookTest : public GuiTest {};

TEST_F(WindowHookTest, HooksSeeTheOwnersMessagesAfterItsOwnProcedure) {
  TForm* form = NewForm();
  std::vector<std::string> log;
  form->OnResize = [&](TComponent*) { log.push_back("form resized"); };
  auto first = std::make_unique<TWindowHook>(*form, [&](TMessage& m) {
    if (m.Msg == WM_SIZE) log.push_back("first");
  });
  auto second = std::make_unique<TWindowHook>(*form, [&](TMessage& m) {
    if (m.Msg == WM_SIZE) log.push_back("second");
    if (m.Msg == WM_NCHITTEST) m.Result = HTCAPTION;  // a hook may change the answer
  });
  form->SetClientSize(250, 150);
  EXPECT_EQ(log, (std::vector<std::string>{"form resized", "first", "second"}));
  EXPECT_EQ(SendMessageW(form->Handle(), WM_NCHITTEST, 0, 0), HTCAPTION);

  // Unhooked in the order they came, which plain window-procedure chaining cannot do.
  log.clear();
  first.reset();
  form->SetClientSize(260, 160);
  EXPECT_EQ(log, (std::vector<std::string>{"form resized", "second"}));
  second.reset();
  log.clear();
  form->SetClientSize(270, 170);
  EXPECT_EQ(log, std::vector<std::string>{"form resized"});
  EXPECT_NE(SendMessageW(form->Handle(), WM_NCHITTEST, 0, 0), HTCAPTION);
}

TEST_F(WindowHookTest, AHookFollowsTheWindowWhenItIsMadeAnew) {
  TForm* form = NewForm();
  int sizes = 0;
  TWindowHook hook(*form, [&](TMessage& m) {
    if (m.Msg == WM_SIZE) ++sizes;
  });
  form->RecreateWnd();
  sizes = 0;
  form->SetClientSize(222, 111);
  EXPECT_GE(sizes, 1);
}

TEST_F(WindowHookTest, AHookMayOutliveItsControlAndItsErrorsGoToTheApplication) {
  auto* form = CreateComponent<TForm>(&Application());
  form->Show();
  TWindowHook hook(*form, [](TMessage& m) {
    if (m.Msg == WM_APP + 7) throw Exception(u"hook failed");
  });
  SendMessageW(form->Handle(), WM_APP + 7, 0, 0);
  EXPECT_EQ(ReportedErrors(), std::vector<String>{u"hook failed"});
  ReportedErrors().clear();
  form->Free();
  EXPECT_EQ(hook.Control(), nullptr);
}

}  // namespace
