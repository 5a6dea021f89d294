#include "platform/ui/WindowHook.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/ui/GuiTest.h"

namespace {

class WindowHookTest : public GuiTest {};

// Calls of one hook's handler, and those made after the hook was destroyed. The hooks
// below live in storage the test owns, so that a call of a destroyed hook's handler is
// seen instead of reading freed memory.
struct THookProbe {
  bool Gone = false;
  int CallsWhenGone = 0;
  std::vector<UINT> Seen;
  TWindowHook::THandler Handler() {
    return [this](TMessage& m) {
      if (Gone) ++CallsWhenGone;
      Seen.push_back(m.Msg);
    };
  }
};

// A form that lets the test act after its own handling of each message.
class TActingForm : public TForm {
 public:
  using TForm::TForm;
  std::function<void(UINT msg)> OnHandled;
  void WndProc(TMessage& Message) override {
    TForm::WndProc(Message);
    if (OnHandled) OnHandled(Message.Msg);
  }
};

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

// An older hook's handler runs inside a newer hook's default handling: what it frees
// there must not be called afterwards, nor a hook made in its place at its address.
TEST_F(WindowHookTest, AHookFreedWhileItsWindowHandlesAMessageIsNotCalledForIt) {
  constexpr UINT kFree = WM_APP + 11;
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "a new hook at its address" : "freed");
    TForm* form = NewForm();
    THookProbe freed;
    THookProbe next;
    std::optional<TWindowHook> hook;
    TWindowHook older(*form, [&](TMessage& m) {
      if (m.Msg != kFree) return;
      freed.Gone = true;
      hook.reset();
      if (replaced) hook.emplace(*form, next.Handler());
    });
    hook.emplace(*form, freed.Handler());
    SendMessageW(form->Handle(), kFree, 0, 0);
    EXPECT_EQ(freed.CallsWhenGone, 0);
    EXPECT_EQ(std::count(next.Seen.begin(), next.Seen.end(), kFree), 0);
    if (replaced) {
      SendMessageW(form->Handle(), kFree + 1, 0, 0);
      EXPECT_EQ(next.Seen, std::vector<UINT>{kFree + 1});
    }
  }
}

// The way a dialog that frees itself at its close takes the controls that hook it along:
// the release message that frees them passes through their hooks.
TEST_F(WindowHookTest, AFormThatFreesItselfAtItsCloseCallsNoHookItFreed) {
  auto* form = CreateComponent<TForm>(&Application());
  form->Show();
  THookProbe probe;
  std::optional<TWindowHook> hook(std::in_place, *form, probe.Handler());
  bool destroyed = false;
  form->OnClose = [](TComponent*, TCloseAction& action) { action = caFree; };
  form->OnDestroy = [&](TComponent*) {
    probe.Gone = true;
    hook.reset();
    destroyed = true;
  };
  form->Close();
  ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
  EXPECT_EQ(probe.CallsWhenGone, 0);
}

// A hook freed by its window's own handling of WM_NCDESTROY, and a new one made at its
// address on another window: the old hook's end of the destruction leaves the new one
// as it is, so that it still unhooks itself when it goes.
TEST_F(WindowHookTest, AHookFreedAsItsWindowIsDestroyedLeavesANewHookAtItsAddressWhole) {
  TForm* other = NewForm();
  auto* form = CreateComponent<TActingForm>(&Application());
  form->Show();
  THookProbe first;
  THookProbe second;
  std::optional<TWindowHook> hook(std::in_place, *form, first.Handler());
  form->OnHandled = [&](UINT msg) {
    if (msg != WM_NCDESTROY) return;
    first.Gone = true;
    hook.emplace(*other, second.Handler());
  };
  form->Free();
  EXPECT_EQ(first.CallsWhenGone, 0);
  second.Gone = true;
  hook.reset();
  SendMessageW(other->Handle(), WM_APP + 12, 0, 0);
  EXPECT_EQ(second.CallsWhenGone, 0);
}

}  // namespace
