/*
 * Checks the hint window that a TQdHintWindowSetter installs as the application's hint, and how it
 * sizes and paints itself. The fixture creates one setter per test, and the first test shows it
 * becomes Current(). Each test shows a hint with Show, paints it with PaintWindowed and reads
 * pixels on the frame and just inside it. The application hint takes the current setter's colours
 * and font at each painting, without being invalidated. A hint owned by another component paints
 * with its own properties and is invalidated when they change.
 */
#include "QdUnits/controls/QdHintWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/SystemInfo.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

class QdHintWindowTest : public GuiTest {
 protected:
  // Every test starts with exactly one live setter, made after the base setup.
  void SetUp() override {
    GuiTest::SetUp();
    FSetter = MakeComponent<TQdHintWindowSetter>();
  }
  // The order is: cancel any hint a test left shown, drop the setter, then run the base teardown.
  void TearDown() override {
    Application().CancelHint();
    FSetter.reset();
    GuiTest::TearDown();
  }
  // The dynamic_cast yields nullptr when the application's hint window is not a TQdHintWindow, and
  // the first test asserts it is not.
  static TQdHintWindow* AppHint() { return dynamic_cast<TQdHintWindow*>(Application().Hints().HintWindow()); }
  // Shows the text in a hint window at a place on the screen, sized as the window asks.
  static void Show(THintWindow& window, const String& text, int maxWidth = 300) {
    TRect r = window.CalcHintRect(maxWidth, text, nullptr);
    // The rect comes back sized for the text, and the offset moves it 40 pixels right and down
    // without changing that size.
    r.Offset(40, 40);
    window.ActivateHint(r, text);
  }
  // Equal start and end colours give a uniform background, so any inner pixel has that colour
  // whatever the gradient direction.
  void SetFlatColors(TColor background, TColor top, TColor bottom) {
    FSetter->SetBackgroundStartColor(background);
    FSetter->SetBackgroundEndColor(background);
    FSetter->SetBorderTopColor(top);
    FSetter->SetBorderBottomColor(bottom);
  }

  TComponentPtr<TQdHintWindowSetter> FSetter;
};

TEST_F(QdHintWindowTest, TheSetterInstallsTheHintWindowForTheApplication) {
  EXPECT_EQ(TQdHintWindowSetter::Current(), FSetter.get());
  TQdHintWindow* window = AppHint();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsApplicationHint());
  EXPECT_EQ(window->Owner(), &Application());
  // The frame the tests find in pixels is therefore painted by the window itself, not by a system
  // border.
  EXPECT_FALSE(GetWindowLongPtrW(window->Handle(), GWL_STYLE) & WS_BORDER);

  EXPECT_EQ(FSetter->GradientDirection(), gdVertical);
  EXPECT_EQ(FSetter->BorderTopColor(), clBlack);
  EXPECT_EQ(FSetter->BorderBottomColor(), clBlack);
  EXPECT_EQ(FSetter->BackgroundStartColor(), clInfoBk);
  EXPECT_EQ(FSetter->BackgroundEndColor(), clInfoBk);
  EXPECT_EQ(FSetter->Font().Name(), Screen().HintFont().Name());
}

TEST_F(QdHintWindowTest, TheApplicationHintPaintsWithTheSettersColoursAtEachPainting) {
  FSetter->SetBackgroundStartColor(clRed);
  FSetter->SetBackgroundEndColor(clBlue);
  FSetter->SetBorderTopColor(clLime);
  FSetter->SetBorderBottomColor(clYellow);
  TQdHintWindow* window = AppHint();
  Show(*window, u"Hint");
  auto painted = PaintWindowed(*window);
  const int w = painted->Width(), h = painted->Height();
  // Column 0 and row 0 take the top colour, while the right column and the bottom row take the
  // bottom colour, so (0, h-2) is lime and (w-1, 1) is yellow.
  EXPECT_EQ(PixelAt(*painted, 0, 0), clLime);
  EXPECT_EQ(PixelAt(*painted, 0, h - 2), clLime);
  EXPECT_EQ(PixelAt(*painted, w - 1, h - 1), clYellow);
  EXPECT_EQ(PixelAt(*painted, w - 1, 1), clYellow);
  // The default gradient is vertical: red near the top row and blue near the bottom row.
  EXPECT_GT(GetRValue(PixelAt(*painted, w - 2, 1)), 200);
  EXPECT_GT(GetBValue(PixelAt(*painted, w - 2, h - 2)), 200);

  // New values wait for the next painting; nothing is repainted for them.
  Pump();
  // With the update region cleared, the check two lines down shows that a setter change leaves
  // nothing invalid.
  ValidateRect(window->Handle(), nullptr);
  FSetter->SetGradientDirection(gdHorizontal);
  EXPECT_FALSE(GetUpdateRect(window->Handle(), nullptr, FALSE));
  painted = PaintWindowed(*window);
  // Once repainted horizontally, red lies at the left and blue at the right.
  EXPECT_GT(GetRValue(PixelAt(*painted, 1, h - 2)), 200);
  EXPECT_GT(GetBValue(PixelAt(*painted, w - 2, 1)), 200);
  window->ReleaseHandle();
}

TEST_F(QdHintWindowTest, AHintOfAnotherOwnerPaintsWithItsOwnValues) {
  SetFlatColors(clRed, clLime, clLime);
  auto owner = MakeComponent<TComponent>();
  TQdHintWindow* window = CreateComponent<TQdHintWindow>(owner.get());
  // The owner here is a plain component, not the application, so the setter's red and lime are
  // ignored and the window keeps its defaults: a black frame on clInfoBk.
  EXPECT_FALSE(window->IsApplicationHint());
  Show(*window, u"Own");
  auto painted = PaintWindowed(*window);
  EXPECT_EQ(PixelAt(*painted, 0, 0), clBlack);
  EXPECT_EQ(PixelAt(*painted, painted->Width() - 1, painted->Height() - 1), clBlack);
  EXPECT_EQ(PixelAt(*painted, painted->Width() - 2, painted->Height() - 2), ColorToRGB(clInfoBk));

  Pump();
  ValidateRect(window->Handle(), nullptr);
  window->SetBackgroundStartColor(clAqua);
  // Unlike the application hint, this window's own property setter invalidates it at once.
  EXPECT_TRUE(GetUpdateRect(window->Handle(), nullptr, FALSE));
  window->SetBackgroundEndColor(clAqua);
  EXPECT_EQ(PixelAt(*PaintWindowed(*window), 5, painted->Height() - 2), clAqua);
  window->ReleaseHandle();
}

TEST_F(QdHintWindowTest, TheTextWrapsAtWordsAndShowsAmpersands) {
  const TColor back = clWhite;
  SetFlatColors(back, clBlack, clBlack);
  TQdHintWindow* window = AppHint();
  // A wide limit of 1000 gives the one-line size of "word", which sets both the wrap width and the
  // line height.
  const TRect oneLine = window->CalcHintRect(1000, u"word", nullptr);
  const String longText = u"word word word word word word word word";
  // Eight words at three times one word's width cannot fit on one line and must wrap at the
  // spaces, giving at least three lines.
  Show(*window, longText, oneLine.Width() * 3);
  auto painted = PaintWindowed(*window);
  // The 6 comes from the 3-pixel margin above and below the text.
  const int lineHeight = oneLine.Height() - 6;
  EXPECT_GE(painted->Height(), 3 * lineHeight);
  // Ink on the last line, and nothing left of the 3-pixel margin.
  const int w = painted->Width(), h = painted->Height();
  // This band is one line high and ends at the bottom margin, so ink there means the last wrapped
  // line was drawn.
  EXPECT_GT(CountOther(*painted, back, Rect(1, h - 3 - lineHeight, w - 1, h - 3)), 0);
  // Columns 1 and 2 lie between the frame and the margin's end and must hold only background.
  EXPECT_EQ(CountOther(*painted, back, Rect(1, 1, 3, h - 1)), 0);

  // Shown as it stands: without prefix processing a lone "&" is ink, not an accelerator.
  Show(*window, u"&");
  painted = PaintWindowed(*window);
  EXPECT_GT(CountOther(*painted, back, Rect(1, 1, painted->Width() - 1, painted->Height() - 1)), 0);

  // An empty hint still paints its background and frame.
  Show(*window, u"");
  painted = PaintWindowed(*window);
  EXPECT_EQ(PixelAt(*painted, 0, 0), clBlack);
  EXPECT_EQ(CountOther(*painted, back, Rect(1, 1, painted->Width() - 1, painted->Height() - 1)), 0);
  window->ReleaseHandle();
}

TEST_F(QdHintWindowTest, TheSizeFollowsTheSettersFont) {
  TQdHintWindow* window = AppHint();
  const TRect normal = window->CalcHintRect(1000, u"Hint", nullptr);
  // A negative font height sets the character height in pixels, so -40 is far larger than the hint
  // font, and the hint rect grows in both directions.
  FSetter->Font().SetHeight(-40);
  const TRect large = window->CalcHintRect(1000, u"Hint", nullptr);
  EXPECT_GT(large.Height(), normal.Height() + 20);
  EXPECT_GT(large.Width(), normal.Width());
  TFont font;
  font.SetHeight(-20);
  // SetFont takes the given font's height, as the next check shows.
  FSetter->SetFont(font);
  EXPECT_EQ(FSetter->Font().Height(), -20);
}

TEST_F(QdHintWindowTest, AfterTheCurrentSetterIsGoneHintsUseTheirOwnColours) {
  SetFlatColors(clRed, clLime, clLime);
  auto second = MakeComponent<TQdHintWindowSetter>();
  // The setter created last becomes Current().
  EXPECT_EQ(TQdHintWindowSetter::Current(), second.get());
  FSetter.reset();  // not the current one: nothing changes
  EXPECT_EQ(TQdHintWindowSetter::Current(), second.get());
  second->SetBorderTopColor(clBlue);
  TQdHintWindow* window = AppHint();
  Show(*window, u"Hint");
  EXPECT_EQ(PixelAt(*PaintWindowed(*window), 0, 0), clBlue);

  // The setter that was current goes last, so no setter is left and Current() becomes null rather
  // than pointing to an earlier one.
  second.reset();
  EXPECT_EQ(TQdHintWindowSetter::Current(), nullptr);
  auto painted = PaintWindowed(*window);
  // Without a setter the window falls back to a black frame and clInfoBk, and it can still measure
  // text.
  EXPECT_EQ(PixelAt(*painted, 0, 0), clBlack);
  EXPECT_EQ(PixelAt(*painted, painted->Width() - 2, painted->Height() - 2), ColorToRGB(clInfoBk));
  EXPECT_GT(window->CalcHintRect(1000, u"Hint", nullptr).Height(), 0);
  window->ReleaseHandle();
}

TEST_F(QdHintWindowTest, ClassicDesktopColoursAreABlackFrameOnFlatInfoBackground) {
  // AdjustDefaultColors is checked only on the classic desktop, where it undoes every change made
  // just before and restores the fresh setter's defaults.
  if (VisualStylesEnabled()) GTEST_SKIP() << "visual styles are on";
  SetFlatColors(clRed, clLime, clLime);
  FSetter->SetGradientDirection(gdHorizontal);
  FSetter->AdjustDefaultColors();
  EXPECT_EQ(FSetter->GradientDirection(), gdVertical);
  EXPECT_EQ(FSetter->BorderTopColor(), clBlack);
  EXPECT_EQ(FSetter->BorderBottomColor(), clBlack);
  EXPECT_EQ(FSetter->BackgroundStartColor(), clInfoBk);
  EXPECT_EQ(FSetter->BackgroundEndColor(), clInfoBk);
}

}  // namespace
