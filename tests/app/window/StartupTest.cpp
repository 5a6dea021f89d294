/*
 * Tests RunKolaPeek2 with the Windows version query and the message box replaced by test hooks.
 * When the version is below XP, it shows one warning and never calls the creation callback or adds
 * a form. On XP it sets the application title, initialises COM on the thread and registers the ANI
 * format before calling the callback. It then runs the message loop and frees the main form
 * afterwards. TearDown undoes the hooks and registrations, and it drains leftover WM_QUIT
 * messages.
 */
#include "app/window/Startup.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include "QdUnits/image/QdAni.h"
#include "QdUnits/image/QdCurIco.h"
#include "app/common/KPLib.h"
#include "platform/pictures/PictureRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A null hook removes the test's replacement for the next test.
    SetMessageBoxAnswerer(nullptr);
    SetWindowsVersionQuery(nullptr);
    // Start-up registers the two classes each time; the program does it once.
    UnregisterQdAni();
    UnregisterQdCurIco();
    // A WM_QUIT left in the queue would end the next message loop on this thread at once.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
};

TEST_F(StartupTest, OldWindowsGetsOnlyTheWarning) {
  // Version 5.0 sits below XP's 5.1.
  SetWindowsVersionQuery([] { return TWindowsVersion{5, 0}; });
  std::vector<String> boxes;
  SetMessageBoxAnswerer([&](const String& text, TMsgDlgType, TMsgDlgButtons, const String&) {
    boxes.push_back(text);
    return mrOk;
  });
  bool created = false;
  // An unchanged component count shows that no form was created.
  const int windowsBefore = Application().ComponentCount();
  RunKolaPeek2([&] { created = true; });
  EXPECT_FALSE(created);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"KolaPeek2 needs Windows XP or later.");
  EXPECT_EQ(Application().ComponentCount(), windowsBefore);
}

TEST_F(StartupTest, XpRunsTheMainFormAndFreesIt) {
  SetWindowsVersionQuery([] { return TWindowsVersion{5, 1}; });
  int boxes = 0;
  SetMessageBoxAnswerer([&](const String&, TMsgDlgType, TMsgDlgButtons, const String&) {
    ++boxes;
    return mrOk;
  });
  bool created = false;
  bool shown = false;
  bool destroyed = false;
  bool comReady = false;
  bool aniKnown = false;
  String title;
  RunKolaPeek2([&] {
    created = true;
    title = Application().Title();
    // COM is ready on this thread: a second apartment initialisation only counts up.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE means COM was already initialised on this thread. The matching CoUninitialize undoes
    // only this extra count.
    comReady = hr == S_FALSE;
    if (SUCCEEDED(hr)) CoUninitialize();
    aniKnown = PictureRegistry().FindByExtension(u"ani").has_value();
    auto* form = Application().CreateForm<TForm>();
    form->OnShow = [&](TComponent*) { shown = true; };
    PostQuitMessage(0);  // the loop ends after showing the form
    form->OnDestroy = [&](TComponent*) { destroyed = true; };
  });
  EXPECT_EQ(boxes, 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(title, u"KolaPeek2");
  EXPECT_TRUE(comReady);
  EXPECT_TRUE(aniKnown);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(destroyed);
  // A null main form after the run shows that the form was freed.
  EXPECT_EQ(Application().MainForm(), nullptr);
}

}  // namespace
