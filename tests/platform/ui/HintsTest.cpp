/*
 * Tests a hint controller that takes mouse moves, shows a hint window after a pause and hides it
 * later. THinted lets each test set the text, rectangle and pause through its HintShow and
 * HintShowPause overrides. The fixture builds its own controller while a manual timer factory is
 * in place, so the test fires the show and hide timers itself. MoveTo turns control coordinates
 * into the screen point that MouseMoved takes, which arms the show timer. The last test uses the
 * application's own controller with real cursor and key messages.
 */
#include "platform/ui/Hints.h"

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

// A graphic control whose hint decision and pause come from public fields, so a test can change
// them between moves.
class THinted : public TGraphicControl {
 public:
  explicit THinted(TComponent* AOwner) : TGraphicControl(AOwner) {}
  // When empty, every hint is allowed unchanged; when set, its result decides whether the hint
  // shows, and it may rewrite the text, rectangle and timeout in info.
  std::function<bool(THintInfo&)> OnHint;
  // Negative leaves the controller's pause as it is; zero or more replaces it, as the 700 ms case
  // shows.
  int Pause = -1;

 protected:
  bool HintShow(THintInfo& info) override { return OnHint ? OnHint(info) : true; }
  void HintShowPause(bool, int& pause) override {
    if (Pause >= 0) pause = Pause;
  }
};

class TOtherHintWindow : public THintWindow {
 public:
  using THintWindow::THintWindow;
};

// A hint controller of its own, with timers the test fires.
class HintsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The factory is swapped only while the controller is built, so FTimers collects exactly its
    // timers; forms made later get ordinary timers once the previous factory is back.
    TTimerFactory previous = SetTimerFactory([this]() -> std::unique_ptr<ITimer> {
      auto timer = std::make_unique<TManualTimer>();
      FTimers.push_back(timer.get());
      return timer;
    });
    FOwner = MakeComponent<TComponent>();
    FHints = std::make_unique<THintController>(*FOwner);
    SetTimerFactory(previous);
    // ShowTimer and HideTimer take the timers by creation order, so this count must hold before
    // any test uses them.
    ASSERT_EQ(FTimers.size(), 2u);
    FForm = NewForm(300, 200);
  }
  void TearDown() override {
    // The controller goes before the component it was built on.
    FHints.reset();
    FOwner.reset();
    GuiTest::TearDown();
  }

  THinted* AddHinted(TRect bounds, const String& hint) {
    auto* control = CreateComponent<THinted>(FForm);
    control->SetBoundsRect(bounds);
    control->SetParent(FForm);
    control->SetHint(hint);
    control->SetShowHint(true);
    return control;
  }
  TManualTimer& ShowTimer() { return *FTimers[0]; }
  TManualTimer& HideTimer() { return *FTimers[1]; }
  // MouseMoved takes a screen point, so client coordinates are converted first.
  void MoveTo(TControl* control, int x, int y) { FHints->MouseMoved(control, control->ClientToScreen({x, y})); }

  std::vector<TManualTimer*> FTimers;
  TComponentPtr<TComponent> FOwner;
  std::unique_ptr<THintController> FHints;
  TForm* FForm = nullptr;
};

TEST_F(HintsTest, AHintShowsAfterThePauseAndStaysAwayWhileTheCursorRests) {
  THinted* a = AddHinted(Bounds(10, 10, 100, 30), u"Alpha");
  MoveTo(a, 5, 5);
  EXPECT_TRUE(ShowTimer().Enabled());
  EXPECT_EQ(ShowTimer().Interval(), 500u);
  EXPECT_FALSE(FHints->HintShowing());

  // Firing the timer by hand stands for the 500 ms pause running out.
  ShowTimer().Fire();
  ASSERT_TRUE(FHints->HintShowing());
  THintWindow* window = FHints->HintWindow();
  EXPECT_EQ(window->Caption(), u"Alpha");
  const TPoint cursor = a->ClientToScreen({5, 5});
  EXPECT_EQ(window->Left(), cursor.X);
  // The window starts at the cursor's X and below its Y.
  EXPECT_GT(window->Top(), cursor.Y);
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  EXPECT_FALSE(ShowTimer().Enabled());
  EXPECT_EQ(HideTimer().Interval(), 2500u);

  HideTimer().Fire();
  EXPECT_FALSE(FHints->HintShowing());
  MoveTo(a, 50, 20);  // still inside the control: no new hint
  EXPECT_FALSE(ShowTimer().Enabled());
}

// Once a hint has shown, the next control's hint comes after 50 ms instead of 500.
TEST_F(HintsTest, MovingOnFromAShownHintTakesTheShortPause) {
  THinted* a = AddHinted(Bounds(10, 10, 100, 30), u"Alpha");
  THinted* b = AddHinted(Bounds(10, 50, 100, 30), u"Beta");
  MoveTo(a, 5, 5);
  ShowTimer().Fire();
  MoveTo(b, 5, 5);
  EXPECT_FALSE(FHints->HintShowing());
  EXPECT_EQ(ShowTimer().Interval(), 50u);
  ShowTimer().Fire();
  EXPECT_EQ(FHints->HintWindow()->Caption(), u"Beta");

  // A control may choose its own pause; a control without a hint ends the hint.
  b->Pause = 700;
  MoveTo(a, 5, 5);
  MoveTo(b, 5, 5);
  // Moving to a and back to b restarts the pause, so b's override of 700 ms is read.
  EXPECT_EQ(ShowTimer().Interval(), 700u);
  // A null control clears the hinted control and stops the pending show.
  FHints->MouseMoved(nullptr, {0, 0});
  EXPECT_FALSE(ShowTimer().Enabled());
  EXPECT_EQ(FHints->HintControl(), nullptr);
}

TEST_F(HintsTest, AControlChoosesTheTextAndTheRectangleInWhichItHolds) {
  // A strip of tabs: the hint is the caption of the tab under the cursor, valid only
  // near the point where it showed; over no tab there is none.
  THinted* strip = AddHinted(Bounds(0, 0, 200, 26), u"");
  strip->OnHint = [](THintInfo& info) {
    if (info.CursorPos.X >= 100) return false;
    info.HintStr = info.CursorPos.X < 50 ? u"first tab" : u"second tab";
    // A 4 by 4 box around the cursor: at (10,10) it spans (8,8) to (12,12), so (11,11) keeps the
    // hint and (60,10) ends it.
    info.CursorRect = {info.CursorPos.X - 2, info.CursorPos.Y - 2, info.CursorPos.X + 2, info.CursorPos.Y + 2};
    // A zero timeout leaves the hide timer off, so the hint stays until the cursor leaves the
    // rectangle.
    info.HideTimeout = 0;
    return true;
  };
  // At X 150 the handler returns false, so firing shows nothing.
  MoveTo(strip, 150, 10);
  ShowTimer().Fire();
  EXPECT_FALSE(FHints->HintShowing());
  MoveTo(strip, 151, 10);  // no hint showed: every move tries again
  EXPECT_TRUE(ShowTimer().Enabled());

  MoveTo(strip, 10, 10);
  ShowTimer().Fire();
  ASSERT_TRUE(FHints->HintShowing());
  EXPECT_EQ(FHints->HintWindow()->Caption(), u"first tab");
  EXPECT_FALSE(HideTimer().Enabled());
  MoveTo(strip, 11, 11);  // inside the rectangle
  EXPECT_TRUE(FHints->HintShowing());
  MoveTo(strip, 60, 10);  // out of it, over the next tab
  EXPECT_FALSE(FHints->HintShowing());
  ShowTimer().Fire();
  EXPECT_EQ(FHints->HintWindow()->Caption(), u"second tab");
}

TEST_F(HintsTest, TheHintWindowClassCanBeReplaced) {
  THinted* a = AddHinted(Bounds(10, 10, 100, 30), u"Alpha");
  MoveTo(a, 5, 5);
  ShowTimer().Fire();
  ASSERT_NE(FHints->HintWindow(), nullptr);
  // Turning hints off frees the window, and the owner is left with no components.
  FHints->SetShowHint(false);
  EXPECT_EQ(FHints->HintWindow(), nullptr);
  EXPECT_EQ(FOwner->ComponentCount(), 0);
  FHints->SetHintWindowClass(
      [](TComponent* owner) -> THintWindow* { return CreateComponent<TOtherHintWindow>(owner); });
  FHints->SetShowHint(true);
  EXPECT_NE(dynamic_cast<TOtherHintWindow*>(FHints->HintWindow()), nullptr);
  EXPECT_EQ(FHints->HintWindow()->Owner(), FOwner.get());
}

TEST_F(HintsTest, TheDefaultHintWindowWrapsAndPaintsOnTheHintColour) {
  THintWindow* window = CreateComponent<THintWindow>(FOwner.get());
  // A width of 1000 leaves one word on one line, so this rectangle is one word plus the frame.
  const TRect one = window->CalcHintRect(1000, u"word", nullptr);
  const TRect wrapped = window->CalcHintRect(one.Width() * 3, u"word word word word word word", nullptr);
  // The text keeps within the width asked for; the frame's margin comes on top.
  const int margin = one.Width() - window->Canvas().TextWidth(u"word");
  EXPECT_LE(wrapped.Width() - margin, one.Width() * 3);
  // Six words in three words' width need at least two lines; the 4 pixels allow for a frame
  // counted once, not twice.
  EXPECT_GE(wrapped.Height(), one.Height() * 2 - 4);

  // Kept on the monitor: a rectangle beyond the right edge comes back.
  const TRect work = Screen().MonitorWorkAreaRect({0, 0});
  // A rectangle starting 10 pixels before the right edge of the work area must be moved back onto
  // the monitor.
  window->ActivateHint(Bounds(work.Right - 10, work.Top + 10, one.Width(), one.Height()), u"word");
  EXPECT_LE(window->Left() + window->Width(), work.Right);

  TBitmap bitmap(window->ClientWidth(), window->ClientHeight());
  window->PaintTo(bitmap.Canvas().Handle(), 0, 0);
  // The pixel near the bottom-right corner is background, away from the text.
  EXPECT_EQ(bitmap.Canvas().Pixel(bitmap.Width() - 2, bitmap.Height() - 2), ColorToRGB(clInfoBk));
  window->ReleaseHandle();
  EXPECT_FALSE(IsWindowVisible(window->Handle()));
}

TEST_F(HintsTest, TheApplicationFollowsTheMouseAndAKeyEndsTheHint) {
  THinted* a = AddHinted(Bounds(10, 10, 100, 30), u"Alpha");
  const TPoint screen = FForm->ClientToScreen({20, 20});
  // The real cursor must stand over the form before the mouse message is sent.
  SetCursorPos(screen.X, screen.Y);
  Pump();
  SendMouse(*FForm, WM_MOUSEMOVE, 20, 20);
  EXPECT_EQ(Application().Hints().HintControl(), a);
  EXPECT_EQ(Application().MouseControl(), a);
  // A Shift key press alone is enough to end the hint.
  PostMessageW(FForm->Handle(), WM_KEYDOWN, VK_SHIFT, 0);
  Pump();
  EXPECT_EQ(Application().Hints().HintControl(), nullptr);
  // The cursor is moved off the form so later tests do not start over it.
  SetCursorPos(0, 0);
  Pump();
}

}  // namespace
