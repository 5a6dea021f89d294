/*
 * Drives the PNG button through real mouse messages on a test form, then paints it over a known
 * background and reads pixels back. The tests cover frames and glyphs for each mouse state,
 * disabled dimming, caption placement, check and group toggling, and linked actions. A derived
 * fixture adds a popup menu to check how the drop-down style shows the menu, runs the chosen item
 * and drops stray clicks. Frame colours are compared only when visual styles are off.
 */
#include "QdUnits/controls/QdPngButton.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/ui/Menus.h"
#include "platform/ui/SystemInfo.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

constexpr TColor kBack = 0x203040;  // behind the buttons in paintings

class QdPngButtonTest : public GuiTest {
 protected:
  // The cursor is put at the same point before and after each test, so every test starts from a
  // known pointer position and leaves it for the next one.
  void SetUp() override {
    GuiTest::SetUp();
    SetCursorPos(0, 0);
    FForm = NewForm(300, 200);
  }
  void TearDown() override {
    SetCursorPos(0, 0);
    GuiTest::TearDown();
  }

  // The style is set before SetParent, so the button joins the form already at the size its style
  // gives it.
  TQdPngButton* NewButton(int left, int top, TQdPngButtonStyle style = pbsFlat) {
    auto* button = CreateComponent<TQdPngButton>(FForm);
    button->SetLeft(left);
    button->SetTop(top);
    button->SetButtonStyle(style);
    button->SetParent(FForm);
    return button;
  }
  // Mouse messages reach the button through its parent, in the form's coordinates.
  void Mouse(TQdPngButton* b, UINT msg, int x, int y, WPARAM keys = 0) {
    // Button-relative points are turned into form coordinates by adding the button's Left and Top;
    // for example, (5, 5) on a button at (20, 20) arrives at (25, 25).
    SendMouse(*FForm, msg, b->Left() + x, b->Top() + y, keys);
  }
  void ClickAt(TQdPngButton* b, int x = 5, int y = 5) {
    Mouse(b, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Mouse(b, WM_LBUTTONUP, x, y);
  }
  // Frame pixels are the classic highlight and shadow colours only when visual styles are off, so
  // tests that read them either skip or guard with this.
  static bool Classic() { return !VisualStylesEnabled(); }

  TForm* FForm = nullptr;
};

const TColor kHighlight = ColorToRGB(clBtnHighlight);
const TColor kShadow = ColorToRGB(clBtnShadow);

TEST_F(QdPngButtonTest, FramesFollowTheMouseAndTheGlyphSitsInTheMiddle) {
  if (!Classic()) GTEST_SKIP() << "themed frames";
  TQdPngButton* b = NewButton(20, 20);
  // 22 by 24 is the flat style's default size, and with the 16 by 16 glyph it gives the centred
  // rectangle below: (22 - 16) / 2 = 3 across and (24 - 16) / 2 = 4 down.
  EXPECT_EQ(b->Width(), 22);
  EXPECT_EQ(b->Height(), 24);
  b->SetGlyphUp(*MakeGlyph(16, 16, clRed));

  auto idle = PaintGraphic(*b, kBack);
  EXPECT_EQ(PixelAt(*idle, 0, 0), kBack);  // no frame
  EXPECT_EQ(FindColor(*idle, clRed), Rect(3, 4, 19, 20));

  Mouse(b, WM_MOUSEMOVE, 5, 5);  // hot: raised
  auto hot = PaintGraphic(*b, kBack);
  // A raised frame puts the highlight on the top-left pixel and the shadow on the bottom-right one
  // at (21, 23); a sunken frame swaps them.
  EXPECT_EQ(PixelAt(*hot, 0, 0), kHighlight);
  EXPECT_EQ(PixelAt(*hot, 21, 23), kShadow);

  Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);  // pressed: sunken, content one pixel right
  auto pressed = PaintGraphic(*b, kBack);
  EXPECT_EQ(PixelAt(*pressed, 0, 0), kShadow);
  EXPECT_EQ(PixelAt(*pressed, 21, 23), kHighlight);
  EXPECT_EQ(FindColor(*pressed, clRed), Rect(4, 4, 20, 20));

  int clicks = 0;
  b->OnClick = [&](TComponent*) { ++clicks; };
  // While the button is held, moving out shows the raised frame and the unshifted glyph, and
  // moving back in shows it pressed again.
  Mouse(b, WM_MOUSEMOVE, 40, 5, MK_LBUTTON);  // out while pressed: shown up
  auto out = PaintGraphic(*b, kBack);
  EXPECT_EQ(PixelAt(*out, 0, 0), kHighlight);
  EXPECT_EQ(FindColor(*out, clRed), Rect(3, 4, 19, 20));
  Mouse(b, WM_MOUSEMOVE, 5, 5, MK_LBUTTON);  // back in: down again
  EXPECT_EQ(PixelAt(*PaintGraphic(*b, kBack), 0, 0), kShadow);
  Mouse(b, WM_MOUSEMOVE, 40, 5, MK_LBUTTON);
  Mouse(b, WM_LBUTTONUP, 40, 5);  // released outside: no click
  EXPECT_EQ(clicks, 0);
  // After a release outside, the button paints with no frame at all, just like an idle one.
  EXPECT_EQ(PixelAt(*PaintGraphic(*b, kBack), 0, 0), kBack);

  ClickAt(b);
  EXPECT_EQ(clicks, 1);
}

TEST_F(QdPngButtonTest, DownAndHotGlyphsReplaceTheUpGlyph) {
  TQdPngButton* b = NewButton(20, 20);
  b->SetGlyphUp(*MakeGlyph(16, 16, clRed));
  b->SetGlyphHot(*MakeGlyph(16, 16, clLime));
  b->SetGlyphDown(*MakeGlyph(16, 16, clBlue));
  EXPECT_FALSE(FindColor(*PaintGraphic(*b, kBack), clRed).IsEmpty());
  Mouse(b, WM_MOUSEMOVE, 5, 5);
  EXPECT_FALSE(FindColor(*PaintGraphic(*b, kBack), clLime).IsEmpty());
  Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  EXPECT_FALSE(FindColor(*PaintGraphic(*b, kBack), clBlue).IsEmpty());
  Mouse(b, WM_LBUTTONUP, 5, 5);
}

TEST_F(QdPngButtonTest, ADisabledButtonDimsAGlyphWithAlphaAndKeepsAPaletteGlyph) {
  struct Case {
    TPngColorType type;
    TColor expected;
  } cases[] = {
      // Red at half opacity (127) over the background (0x40, 0x30, 0x20).
      {pctRGBAlpha, RGBColor(159, 24, 16)},
      // Alpha is made opaque first, then halved.
      {pctRGB, RGBColor(159, 24, 16)},
      {pctPalette, clRed},
  };
  TQdPngButton* b = NewButton(20, 20);
  b->SetEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour type " << c.type);
    b->SetGlyphUp(*MakeGlyph(16, 16, clRed, 255, c.type));
    auto painted = PaintGraphic(*b, kBack);
    const TColor p = PixelAt(*painted, 10, 10);
    EXPECT_NEAR(GetRValue(p), GetRValue(c.expected), 2);
    EXPECT_NEAR(GetGValue(p), GetGValue(c.expected), 2);
    EXPECT_NEAR(GetBValue(p), GetBValue(c.expected), 2);
  }
  // After re-enabling, the same glyph must come back at full strength, so no dimmed copy is left
  // behind.
  b->SetEnabled(true);
  b->SetGlyphUp(*MakeGlyph(16, 16, clRed));
  EXPECT_EQ(PixelAt(*PaintGraphic(*b, kBack), 10, 10), clRed);
}

TEST_F(QdPngButtonTest, TheCaptionFollowsTheGlyphAfterTheSpacing) {
  TQdPngButton* b = NewButton(20, 20);
  b->SetWidth(120);
  b->SetGlyphUp(*MakeGlyph(16, 16, clRed));
  b->SetCaption(u"Find");
  b->Font().SetColor(clBlue);
  auto painted = PaintGraphic(*b, kBack);
  const TRect glyph = FindColor(*painted, clRed);
  const TRect text = FindColor(*painted, clBlue);
  ASSERT_FALSE(text.IsEmpty());
  // Glyph, 4 pixels, text: one block centred (the text's ink starts at or after its cell).
  EXPECT_GE(text.Left, glyph.Right + 4);
  // The upper bound leaves 2 pixels for the font's side bearing before its first ink.
  EXPECT_LE(text.Left, glyph.Right + 6);
  const int before = glyph.Left, after = b->Width() - text.Right;
  // Measured on ink rather than cells, the margins left of the glyph and right of the text may
  // differ by up to 4 pixels.
  EXPECT_LE(std::abs(before - after), 4);

  b->SetLayout(blGlyphRight);
  painted = PaintGraphic(*b, kBack);
  // With blGlyphRight the order flips, so the glyph's left edge lies past the text's right edge.
  EXPECT_GT(FindColor(*painted, clRed).Left, FindColor(*painted, clBlue).Right);
}

TEST_F(QdPngButtonTest, ACheckButtonTogglesOnClicksReleasedInsideOnly) {
  TQdPngButton* b = NewButton(20, 20, pbsFlatCheck);
  b->SetGlyphUp(*MakeGlyph(16, 16, clRed));
  b->SetGlyphDown(*MakeGlyph(16, 16, clBlue));
  int clicks = 0;
  b->OnClick = [&](TComponent*) { ++clicks; };
  ClickAt(b);
  EXPECT_TRUE(b->Down());
  ClickAt(b);
  EXPECT_FALSE(b->Down());
  Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  // The release at x = 50 is beyond the button's 22-pixel width, so the press is dropped, Down
  // stays false and clicks stays at the two from the whole clicks.
  Mouse(b, WM_LBUTTONUP, 50, 5);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks, 2);
  // Released outside without a move in between, it does not keep looking pressed.
  EXPECT_EQ(PixelAt(*PaintGraphic(*b, kBack), 10, 10), clRed);
}

TEST_F(QdPngButtonTest, OneButtonOfAGroupIsDown) {
  std::vector<TQdPngButton*> group;
  for (int i = 0; i < 3; ++i) {
    group.push_back(NewButton(20 + 30 * i, 20, pbsFlatCheck));
    group.back()->SetGrouped(true);
  }
  // A check button that is not grouped keeps its Down state whatever the grouped ones do.
  TQdPngButton* other = NewButton(20, 60, pbsFlatCheck);  // not grouped
  other->SetDown(true);

  ClickAt(group[0]);
  ClickAt(group[1]);
  EXPECT_FALSE(group[0]->Down());
  EXPECT_TRUE(group[1]->Down());
  EXPECT_TRUE(other->Down());
  ClickAt(group[1]);  // the down one cannot be raised
  EXPECT_TRUE(group[1]->Down());
  // A grouped button cannot be raised directly: SetDown(false) on the one that is down is ignored.
  // Pressing another member is the only way it goes up.
  group[1]->SetDown(false);
  EXPECT_TRUE(group[1]->Down());
  group[2]->SetDown(true);
  EXPECT_FALSE(group[1]->Down());

  // AllowAllUp spreads to the whole group.
  group[0]->SetAllowAllUp(true);
  // Setting AllowAllUp on one member shows on the others, and then clicking the down member raises
  // it, leaving none down.
  EXPECT_TRUE(group[2]->AllowAllUp());
  ClickAt(group[2]);
  EXPECT_FALSE(group[2]->Down());
}

TEST_F(QdPngButtonTest, TheDropDownStyleAddsTheArrowWidthExceptWhileLoading) {
  TQdPngButton* b = NewButton(20, 20);
  b->SetButtonStyle(pbsDropdown);
  // The drop-down style adds 18 pixels for the arrow, 22 + 18 = 40. Setting the same style again
  // adds nothing more, and going back to pbsFlat takes the 18 off.
  EXPECT_EQ(b->Width(), 40);
  b->SetButtonStyle(pbsDropdown);
  EXPECT_EQ(b->Width(), 40);
  b->SetButtonStyle(pbsFlat);
  EXPECT_EQ(b->Width(), 22);
  b->BeginLoad();
  b->SetButtonStyle(pbsDropdown);
  b->EndLoad();
  // Between BeginLoad and EndLoad the style is stored but the width is left as it is.
  EXPECT_EQ(b->Width(), 22);
  EXPECT_EQ(b->ButtonStyle(), pbsDropdown);

  // The arrow: a small triangle in the font's colour in the right 18 pixels.
  b->SetWidth(40);
  b->Font().SetColor(clBlue);
  const TRect arrow = FindColor(*PaintGraphic(*b, kBack), clBlue);
  // In a 40-pixel button the arrow area starts at 40 - 18 = 22. The triangle's ink covers columns
  // 27 to 33 and rows 10 to 13, since the rectangle's right and bottom are exclusive.
  EXPECT_EQ(arrow, Rect(22 + 5, 10, 22 + 12, 14));
}

TEST_F(QdPngButtonTest, TheButtonFollowsItsAction) {
  TAction action(u"ActFind");
  action.SetCaption(u"Find");
  action.SetHint(u"Find next");
  int executed = 0;
  action.OnExecute = [&](TAction&) { ++executed; };
  TQdPngButton* b = NewButton(20, 20, pbsFlatCheck);
  b->SetAction(&action);
  // Linking the action copies its caption and hint at once. Later, its Enabled and Checked state
  // drive the button's Enabled and Down.
  EXPECT_EQ(b->Caption(), u"Find");
  EXPECT_EQ(b->Hint(), u"Find next");

  action.SetEnabled(false);
  EXPECT_FALSE(b->Enabled());
  action.SetEnabled(true);
  action.SetChecked(true);
  EXPECT_TRUE(b->Down());

  ClickAt(b);  // toggled up, then the action runs
  EXPECT_EQ(executed, 1);
  // On a check button linked to an action, a click first toggles Down and then runs OnExecute
  // once.
  EXPECT_FALSE(b->Down());

  // A caption taken off the button on purpose stays off when the action changes.
  b->SetCaption(u"");
  action.SetEnabled(false);
  action.SetEnabled(true);
  EXPECT_EQ(b->Caption(), u"");
  action.SetCaption(u"Find again");
  EXPECT_EQ(b->Caption(), u"");
  // The hint is not held back the way the caption is: a new action hint still reaches the button.
  EXPECT_EQ(b->Hint(), u"Find next");
  action.SetHint(u"Next match");
  EXPECT_EQ(b->Hint(), u"Next match");

  // OnClick, when set, is the click.
  int clicks = 0;
  b->OnClick = [&](TComponent*) { ++clicks; };
  ClickAt(b);
  EXPECT_EQ(clicks, 1);
  // With OnClick set, the click runs only that handler, and executed stays at 1.
  EXPECT_EQ(executed, 1);
}

TEST_F(QdPngButtonTest, AGroupedButtonGoingUpUnchecksItsAction) {
  TAction first(u"ActFirst"), second(u"ActSecond");
  TQdPngButton* a = NewButton(20, 20, pbsFlatCheck);
  TQdPngButton* b = NewButton(50, 20, pbsFlatCheck);
  a->SetGrouped(true);
  b->SetGrouped(true);
  a->SetAction(&first);
  b->SetAction(&second);
  first.SetChecked(true);
  EXPECT_TRUE(a->Down());
  ClickAt(b);
  EXPECT_FALSE(a->Down());
  // Clicking b puts a up through the group, and a going up also clears first's Checked.
  EXPECT_FALSE(first.Checked());
}

TEST_F(QdPngButtonTest, ADoubleClickCountsOnlyOnADownButton) {
  TQdPngButton* b = NewButton(20, 20, pbsFlatCheck);
  int doubles = 0;
  b->OnDblClick = [&](TComponent*) { ++doubles; };
  Mouse(b, WM_LBUTTONDBLCLK, 5, 5, MK_LBUTTON);
  Mouse(b, WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(doubles, 0);
  // On a button that is up, a double-click message is handled as a plain press. OnDblClick does
  // not fire, and the following release toggles the button down.
  EXPECT_TRUE(b->Down());  // the double click's press and release toggled it
  Mouse(b, WM_LBUTTONDBLCLK, 5, 5, MK_LBUTTON);
  EXPECT_EQ(doubles, 1);
  Mouse(b, WM_LBUTTONUP, 5, 5);
}

TEST_F(QdPngButtonTest, EnterAndLeaveEventsFireOnlyWhileEnabled) {
  TQdPngButton* b = NewButton(20, 20);
  std::vector<String> events;
  b->OnMouseEnter = [&](TComponent*) { events.push_back(u"enter"); };
  b->OnMouseLeave = [&](TComponent*) { events.push_back(u"leave"); };
  Mouse(b, WM_MOUSEMOVE, 5, 5);
  Mouse(b, WM_MOUSEMOVE, 100, 100);
  b->SetEnabled(false);
  events.clear();
  Mouse(b, WM_MOUSEMOVE, 5, 5);
  Mouse(b, WM_MOUSEMOVE, 100, 100);
  // While disabled, entering and leaving the button fires neither handler. Once re-enabled, moving
  // in fires OnMouseEnter again.
  EXPECT_TRUE(events.empty());
  b->SetEnabled(true);
  Mouse(b, WM_MOUSEMOVE, 5, 5);
  EXPECT_EQ(events.back(), u"enter");
}

// ---------------------------------------------------------------------------
// Drop-down menu

class QdPngButtonMenuTest : public QdPngButtonTest {
 protected:
  void SetUp() override {
    QdPngButtonTest::SetUp();
    // FChosen counts choices of the first item and FPopups counts showings of the menu; the second
    // item has no handler.
    FMenu.Items().Add(u"First").OnClick = [this](TMenuItem&) { ++FChosen; };
    FMenu.Items().Add(u"Second");
    FMenu.OnPopup = [this](TPopupMenu&) { ++FPopups; };
  }

  TPopupMenu FMenu;
  int FPopups = 0;
  int FChosen = 0;
};

TEST_F(QdPngButtonMenuTest, ALeftPressDropsTheMenuDownBelowTheButtonWithoutAClick) {
  TQdPngButton* b = NewButton(40, 30, pbsDropdown);
  b->SetDropDownMenu(&FMenu);
  int clicks = 0;
  b->OnClick = [&](TComponent*) { ++clicks; };
  RECT menuRect{};
  // The script acts on the menu while it is showing: it reads the menu window's screen rectangle
  // and closes the menu without a choice.
  TMenuScript script([&] {
    GetWindowRect(TMenuScript::MenuWindow(), &menuRect);
    EndMenu();
  });
  Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  EXPECT_EQ(FPopups, 1);
  const TPoint below = b->ClientToScreen({0, b->Height()});
  // The menu's top-left corner lands on the button's bottom-left corner in screen coordinates.
  EXPECT_EQ(menuRect.left, below.X);
  EXPECT_EQ(menuRect.top, below.Y);
  Mouse(b, WM_LBUTTONUP, 5, 5);
  // A press that dropped the menu is not also a click, and the release afterwards fires no
  // OnClick.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(FChosen, 0);
  if (Classic()) {
    EXPECT_EQ(PixelAt(*PaintGraphic(*b, kBack), 0, 0), kBack);  // up again
  }

  // The right end of the button for a right-aligned menu.
  FMenu.SetAlignment(TPopupAlignment::paRight);
  TMenuScript again([&] {
    GetWindowRect(TMenuScript::MenuWindow(), &menuRect);
    EndMenu();
  });
  Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  // With paRight the menu's right edge lines up with the button's right end instead.
  EXPECT_EQ(menuRect.right, below.X + b->Width());
}

TEST_F(QdPngButtonMenuTest, AChosenItemRunsAndAClickQueuedOverTheButtonIsDropped) {
  TQdPngButton* b = NewButton(40, 30, pbsDropdown);
  b->SetDropDownMenu(&FMenu);
  // The chosen item runs after the menu's loop, before the press returns: a click it
  // queues stands for the one that closed the menu.
  TPoint queued;
  FMenu.Items().Items(0).OnClick = [&](TMenuItem&) {
    ++FChosen;
    PostMessageW(FForm->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(queued));
  };
  // Down then Enter picks the first item, so its handler runs and posts the test click.
  auto chooseFirst = [] {
    HWND menu = TMenuScript::MenuWindow();
    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
  };
  struct Case {
    TPoint point;
    bool kept;
  } cases[] = {{{b->Left() + 3, b->Top() + 3}, false}, {{200, 150}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    queued = c.point;
    TMenuScript script(chooseFirst);
    Mouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // Taken out either way: left in the queue it would drop the menu down again.
    MSG msg;
    EXPECT_EQ(PeekMessageW(&msg, FForm->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != FALSE, c.kept);
    Mouse(b, WM_LBUTTONUP, 5, 5);
  }
  // Both cases chose the first item and both dropped the menu, so each counter is 2.
  EXPECT_EQ(FChosen, 2);
  EXPECT_EQ(FPopups, 2);
}

TEST_F(QdPngButtonMenuTest, AFreedMenuIsForgottenAndThePressIsAnOrdinaryClick) {
  TQdPngButton* b = NewButton(40, 30, pbsDropdown);
  auto doomed = std::make_unique<TPopupMenu>();
  doomed->Items().Add(u"Gone");
  b->SetDropDownMenu(doomed.get());
  ASSERT_EQ(b->DropDownMenu(), doomed.get());
  doomed.reset();
  // Freeing the menu clears the button's reference to it, so the next press has nothing to show.
  EXPECT_EQ(b->DropDownMenu(), nullptr);

  int clicks = 0;
  b->OnClick = [&](TComponent*) { ++clicks; };
  bool shown = false;
  TMenuScript script([&] {
    shown = true;
    EndMenu();
  });
  ClickAt(b);
  EXPECT_FALSE(shown);
  EXPECT_EQ(clicks, 1);

  // A replaced menu that goes leaves the button's new one alone, and a menu that
  // outlives the button does not reach back into it.
  auto replaced = std::make_unique<TPopupMenu>();
  b->SetDropDownMenu(replaced.get());
  b->SetDropDownMenu(&FMenu);
  replaced.reset();
  EXPECT_EQ(b->DropDownMenu(), &FMenu);
  auto outliving = std::make_unique<TPopupMenu>();
  b->SetDropDownMenu(outliving.get());
  b->Free();
  // The button was freed while outliving was still alive. Releasing outliving afterwards must not
  // touch the freed button, and the test passes when this runs without a fault.
  outliving.reset();
}

TEST_F(QdPngButtonMenuTest, AMenuWithoutItemsDropsNothingAndTheClickIsOrdinary) {
  TPopupMenu empty;
  int popups = 0;
  empty.OnPopup = [&](TPopupMenu&) { ++popups; };
  TQdPngButton* b = NewButton(40, 30, pbsDropdown);
  b->SetDropDownMenu(&empty);
  int clicks = 0;
  b->OnClick = [&](TComponent*) { ++clicks; };
  ClickAt(b);
  // A menu with no items is never shown, not even its OnPopup fires, and the press counts as a
  // normal click.
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(clicks, 1);

  // AutoPopup off: no drop-down either.
  b->SetDropDownMenu(&FMenu);
  FMenu.SetAutoPopup(false);
  ClickAt(b);
  EXPECT_EQ(FPopups, 0);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
