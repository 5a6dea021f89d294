/*
 * Tests the up/down button composites, the alpha variant and the spin-edit one, by sending mouse
 * messages, firing their repeat timers by hand and reading painted pixels. NewComposite builds a
 * composite and picks out the two timers its construction adds to the fixture's FTimers, the up
 * button's first, so a test can fire a button's repeat step by step. TClickCounter counts the up
 * and down click events and remembers their sender. Distance and CountNear compare colours with a
 * tolerance, since arrows are drawn with anti-aliased edges, and the last test checks which theme
 * part and state each button asks for.
 */
#include "QdUnits/controls/QdUpDownButton.h"

#include <vsstyle.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "QdUnits/controls/QdAlphaUpDownButton.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/controls/UpDownTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

// Paints the left half of its client area red and the right half blue.
class TTwoColourPanel : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  // Width() / 2 splits at x 50 for the 100-wide panel below, so a pixel of the parent showing
  // through tells which side of that line it is on.
  void Paint() override {
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect(Rect(0, 0, Width() / 2, Height()));
    Canvas().Brush().SetColor(clBlue);
    Canvas().FillRect(Rect(Width() / 2, 0, Width(), Height()));
  }
};

// A focusable control for the focus rule.
class TFocusTarget : public TCustomControl {
 public:
  // Needs a tab stop, because a press moves the focus only to a control that has one.
  explicit TFocusTarget(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
};

class UpDownButtonTest : public UpDownTest {
 protected:
  // The composite's timers are made up button first.
  template <class T>
  T* NewComposite(TWinControl* parent, int left, int top, ITimer** upTimer = nullptr, ITimer** downTimer = nullptr) {
    // The timer count before construction; the two timers after it belong to this composite.
    const size_t first = FTimers.size();
    auto* c = CreateComponent<T>(FForm);
    c->SetLeft(left);
    c->SetTop(top);
    c->SetParent(parent);
    // Exactly two timers, one per button; otherwise the indices below would name another control's
    // timers.
    EXPECT_EQ(FTimers.size(), first + 2);
    if (upTimer) *upTimer = FTimers[first];
    if (downTimer) *downTimer = FTimers[first + 1];
    return c;
  }
  // A static_cast: the timer passed in must really be a TManualTimer.
  TManualTimer& Timer(ITimer* t) { return *static_cast<TManualTimer*>(t); }

  // The cursor really over a client point of a control, and the move that reports it.
  void Hover(TWinControl& c, int x, int y) {
    // MouseInControl follows the real cursor, so the cursor is placed there before the move
    // message.
    const TPoint p = c.ClientToScreen({x, y});
    SetCursorPos(p.X, p.Y);
    SendMouse(c, WM_MOUSEMOVE, x, y);
  }
};

struct TClickCounter {
  int Up = 0;
  int Down = 0;
  TComponent* Sender = nullptr;
  template <class T>
  void Attach(T& c) {
    // The comma operator counts the click and records its sender in one statement.
    c.OnUpClick = [this](TComponent* s) { ++Up, Sender = s; };
    c.OnDownClick = [this](TComponent* s) { ++Down, Sender = s; };
  }
};

TEST_F(UpDownButtonTest, AShortClickFiresOnceOnReleaseAndADoubleClickTwice) {
  ITimer* upTimer;
  auto* c = NewComposite<TQdAlphaUpDownButton>(FForm, 20, 20, &upTimer);
  TClickCounter clicks;
  clicks.Attach(*c);
  // (8, 3) lies in the upper half of the 16 by 16 composite, the up button; the press only arms
  // the 500 ms timer, and the click comes on release.
  SendMouse(*c, WM_LBUTTONDOWN, 8, 3, MK_LBUTTON);
  EXPECT_EQ(clicks.Up, 0);
  EXPECT_TRUE(upTimer->Enabled());
  EXPECT_EQ(upTimer->Interval(), 500u);
  SendMouse(*c, WM_LBUTTONUP, 8, 3);
  EXPECT_EQ(clicks.Up, 1);
  EXPECT_EQ(clicks.Sender, c);
  EXPECT_FALSE(upTimer->Enabled());

  SendMouse(*c, WM_LBUTTONDOWN, 8, 12, MK_LBUTTON);
  SendMouse(*c, WM_LBUTTONUP, 8, 12);
  // A double click arrives in place of the second press and still counts as one, so two clicks on
  // the lower button give two down clicks.
  SendMouse(*c, WM_LBUTTONDBLCLK, 8, 12, MK_LBUTTON);
  SendMouse(*c, WM_LBUTTONUP, 8, 12);
  EXPECT_EQ(clicks.Down, 2);
  EXPECT_EQ(clicks.Up, 1);
}

TEST_F(UpDownButtonTest, HoldingRepeatsAfter500msThenEvery50msWhileOnTheButton) {
  ITimer* upTimer;
  auto* c = NewComposite<TQdAlphaUpDownButton>(FForm, 20, 20, &upTimer);
  TClickCounter clicks;
  clicks.Attach(*c);
  SendMouse(*c, WM_LBUTTONDOWN, 8, 3, MK_LBUTTON);
  // 500, 550, 600 ms; then the release inside clicks once more.
  ASSERT_TRUE(Timer(upTimer).Fire());
  EXPECT_EQ(upTimer->Interval(), 50u);
  EXPECT_EQ(clicks.Up, 1);
  Timer(upTimer).Fire();
  Timer(upTimer).Fire();
  EXPECT_EQ(clicks.Up, 3);
  SendMouse(*c, WM_LBUTTONUP, 8, 3);
  // Three repeat clicks plus one on release make four.
  EXPECT_EQ(clicks.Up, 4);

  // Off the button the repeat pauses, back on it resumes; released outside: no click.
  clicks.Up = 0;
  SendMouse(*c, WM_LBUTTONDOWN, 8, 3, MK_LBUTTON);
  // x 40 is outside the 16-wide composite: fires click nothing until the cursor comes back.
  SendMouse(*c, WM_MOUSEMOVE, 40, 3, MK_LBUTTON);
  Timer(upTimer).Fire();
  Timer(upTimer).Fire();
  EXPECT_EQ(clicks.Up, 0);
  SendMouse(*c, WM_MOUSEMOVE, 8, 3, MK_LBUTTON);
  Timer(upTimer).Fire();
  EXPECT_EQ(clicks.Up, 1);
  SendMouse(*c, WM_MOUSEMOVE, 40, 3, MK_LBUTTON);
  SendMouse(*c, WM_LBUTTONUP, 40, 3);
  EXPECT_EQ(clicks.Up, 1);
  EXPECT_FALSE(upTimer->Enabled());
  EXPECT_EQ(clicks.Down, 0);
}

TEST_F(UpDownButtonTest, AButtonHeldDownByTheProgramRepeatsNothingButClicksOnRelease) {
  ITimer* upTimer;
  auto* c = NewComposite<TQdAlphaUpDownButton>(FForm, 20, 20, &upTimer);
  TClickCounter clicks;
  clicks.Attach(*c);
  // A button the program holds down shows as pressed; mouse presses on it then give no repeat
  // clicks and do not change its state.
  c->SetUpButtonDown(true);
  EXPECT_TRUE(c->UpButton().Down());
  SendMouse(*c, WM_LBUTTONDOWN, 8, 3, MK_LBUTTON);
  Timer(upTimer).Fire();
  Timer(upTimer).Fire();
  EXPECT_EQ(clicks.Up, 0);
  SendMouse(*c, WM_MOUSEMOVE, 40, 3, MK_LBUTTON);
  // Stays exclusive whether the mouse is on or off the button.
  EXPECT_EQ(c->UpButton().ButtonState(), bsExclusive);
  SendMouse(*c, WM_MOUSEMOVE, 8, 3, MK_LBUTTON);
  EXPECT_EQ(c->UpButton().ButtonState(), bsExclusive);
  SendMouse(*c, WM_LBUTTONUP, 8, 3);
  EXPECT_EQ(clicks.Up, 1);
}

TEST_F(UpDownButtonTest, AClickThatRaisesDuringTheRepeatStopsTheTimer) {
  ITimer* upTimer;
  auto* c = NewComposite<TQdAlphaUpDownButton>(FForm, 20, 20, &upTimer);
  int clicks = 0;
  c->OnUpClick = [&](TComponent*) {
    // The second click, the first from a timer fire, throws; the exception leaves Fire and the
    // timer must stop.
    if (++clicks == 2) throw std::runtime_error("click failed");
  };
  SendMouse(*c, WM_LBUTTONDOWN, 8, 3, MK_LBUTTON);
  Timer(upTimer).Fire();
  EXPECT_THROW(Timer(upTimer).Fire(), std::runtime_error);
  EXPECT_FALSE(upTimer->Enabled());
  // The press lasts until the release, which still clicks.
  SendMouse(*c, WM_LBUTTONUP, 8, 3);
  // One click from the first fire, one that threw, and one from the release: three.
  EXPECT_EQ(clicks, 3);
}

TEST_F(UpDownButtonTest, AHorizontalCompositeOfWidth21LeavesColumn10Uncovered) {
  auto* c = NewComposite<TQdAlphaUpDownButton>(FForm, 20, 20);
  EXPECT_EQ(c->Width(), 16);
  EXPECT_EQ(c->Height(), 16);
  EXPECT_EQ(c->UpButton().BoundsRect(), Rect(0, 0, 16, 8));
  EXPECT_EQ(c->DownButton().BoundsRect(), Rect(0, 8, 16, 16));
  c->SetOrientation(boHorizontal);
  // An odd width cannot split evenly: each button gets (21 − 1) / 2 = 10 columns and column 10
  // belongs to neither.
  c->SetWidth(21);
  EXPECT_EQ(c->DownButton().BoundsRect(), Rect(0, 0, 10, 16));
  EXPECT_EQ(c->UpButton().BoundsRect(), Rect(11, 0, 21, 16));
  EXPECT_EQ(c->DownButton().ArrowGlyph(), agLeft);
  EXPECT_EQ(c->UpButton().ArrowGlyph(), agRight);

  TClickCounter clicks;
  clicks.Attach(*c);
  // Presses at x 9, 10 and 11 fall in the down button, the gap and the up button.
  struct Case {
    int x;
    int up, down;
  } cases[] = {{0, 0, 1}, {9, 0, 1}, {10, 0, 0}, {11, 1, 0}, {20, 1, 0}};
  for (const Case& k : cases) {
    clicks.Up = clicks.Down = 0;
    SendMouse(*c, WM_LBUTTONDOWN, k.x, 8, MK_LBUTTON);
    SendMouse(*c, WM_LBUTTONUP, k.x, 8);
    EXPECT_EQ(clicks.Up, k.up) << "x " << k.x;
    EXPECT_EQ(clicks.Down, k.down) << "x " << k.x;
  }

  // The spin edit's button: 16 by 15, vertical, the middle row uncovered.
  auto* s = NewComposite<TQdUpDownButton>(FForm, 60, 20);
  EXPECT_EQ(s->Width(), 16);
  EXPECT_EQ(s->Height(), 15);
  // The height of 15 is odd, so each half is 7 rows and row 7 belongs to neither.
  EXPECT_EQ(s->UpButton().BoundsRect(), Rect(0, 0, 16, 7));
  EXPECT_EQ(s->DownButton().BoundsRect(), Rect(0, 8, 16, 15));
}

TEST_F(UpDownButtonTest, SwitchingToHorizontalTurnsTheArrowBoxAcross) {
  auto* c = NewComposite<TQdAlphaUpDownButton>(FForm, 20, 20);
  c->SetBounds(20, 20, 40, 40);
  // Set while vertical, this height makes the arrow box wider than tall.
  c->ButtonOptions().SetArrowHeight(4);
  EXPECT_EQ(c->UpButton().ArrowHeight(), 4);
  c->ButtonOptions().SetArrowColor(clBlack);
  c->SetColor(clWhite);
  auto before = PaintWindowed(*c);
  const TRect wide = InkBounds(*before, clWhite, c->UpButton().BoundsRect());
  EXPECT_GT(wide.Width(), wide.Height());

  // Turning horizontal swaps the arrow's width and height, 6 by 4 becoming 4 by 6, in the options
  // and in both buttons.
  c->SetOrientation(boHorizontal);
  EXPECT_EQ(c->ButtonOptions().ArrowWidth(), 4);
  EXPECT_EQ(c->ButtonOptions().ArrowHeight(), 6);
  for (TQdTimerButtonEx* b : {&c->UpButton(), &c->DownButton()}) {
    EXPECT_EQ(b->ArrowWidth(), 4);
    EXPECT_EQ(b->ArrowHeight(), 6);
  }
  auto after = PaintWindowed(*c);
  const TRect up = c->UpButton().BoundsRect();
  const TRect tall = InkBounds(*after, clWhite, up);
  EXPECT_GT(tall.Height(), tall.Width());
  // The ink lies on the arrow box (anti-aliasing may touch one more pixel around it).
  TRect box = c->UpButton().ArrowRect();
  // ArrowRect is relative to the button, so it is moved by the button's place in the composite
  // before comparing.
  box.Offset(up.Left, up.Top);
  EXPECT_GE(tall.Left, box.Left - 1);
  EXPECT_LE(tall.Right, box.Right + 1);
  EXPECT_GE(tall.Top, box.Top - 1);
  EXPECT_LE(tall.Bottom, box.Bottom + 1);

  // Back to vertical: across again.
  c->SetOrientation(boVertical);
  EXPECT_EQ(c->ButtonOptions().ArrowWidth(), 6);
  EXPECT_EQ(c->ButtonOptions().ArrowHeight(), 4);
}

// How far a colour is from another, channel by channel.
int Distance(TColor a, TColor b) {
  // The sum of the three channel differences, from 0 to 765.
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// The number of pixels within an area close to a colour.
int CountNear(TBitmap& bitmap, TColor color, const TRect& area) {
  int count = 0;
  // Pixels under 40 away count, for example 0, 0, 230 against pure blue at 25, so anti-aliased
  // arrow pixels are included.
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) count += Distance(PixelAt(bitmap, x, y), color) < 40;
  return count;
}

TEST_F(UpDownButtonTest, HotAndPressedFramesAndTheDisabledLook) {
  auto* c = NewComposite<TQdAlphaUpDownButton>(FForm, 20, 20);
  c->SetBounds(20, 20, 30, 40);
  c->SetColor(clWhite);
  TQdAlphaUpDownButton::TButtonOptions& o = c->ButtonOptions();
  o.SetArrowColor(clBlue);
  o.SetDisabledArrowColor(clRed);
  o.SetHotBorderTopColor(clLime);
  o.SetHotBorderBottomColor(clFuchsia);
  o.SetDownBorderTopColor(clYellow);
  o.SetDownBorderBottomColor(clAqua);
  const TRect up = c->UpButton().BoundsRect();  // (0, 0, 30, 20)

  auto idle = PaintWindowed(*c);
  EXPECT_EQ(PixelAt(*idle, 0, 0), clWhite);  // no frame
  EXPECT_GT(CountNear(*idle, clBlue, up), 0);
  const TRect idleArrow = InkBounds(*idle, clWhite, up);

  Hover(*c, 10, 10);
  EXPECT_TRUE(c->UpButton().MouseInControl());
  auto hot = PaintWindowed(*c);
  // The hot frame: one colour on the top-left corner, the other on (29, 19), the up button's last
  // pixel.
  EXPECT_EQ(PixelAt(*hot, 0, 0), clLime);
  EXPECT_EQ(PixelAt(*hot, 29, 19), clFuchsia);
  EXPECT_EQ(PixelAt(*hot, 0, 25), clWhite);  // the other button stays flat

  SendMouse(*c, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  auto pressed = PaintWindowed(*c);
  EXPECT_EQ(PixelAt(*pressed, 0, 0), clYellow);
  EXPECT_EQ(PixelAt(*pressed, 29, 19), clAqua);
  // The area skips the 1-pixel frame, which is no longer the background colour when pressed.
  const TRect pressedArrow = InkBounds(*pressed, clWhite, Rect(1, 1, 29, 19));
  // Pressing shifts the arrow one pixel right but not down.
  EXPECT_EQ(pressedArrow.Left, idleArrow.Left + 1);
  EXPECT_EQ(pressedArrow.Top, idleArrow.Top);
  SendMouse(*c, WM_LBUTTONUP, 10, 10);

  // Disabled with the mouse still on it: no frame, the arrows in the disabled colour.
  c->SetEnabled(false);
  // Disabling the composite disables both buttons, and with them the frame and the arrow colour.
  EXPECT_FALSE(c->UpButton().Enabled());
  EXPECT_FALSE(c->DownButton().Enabled());
  auto disabled = PaintWindowed(*c);
  EXPECT_EQ(PixelAt(*disabled, 0, 0), clWhite);
  EXPECT_EQ(PixelAt(*disabled, 29, 19), clWhite);
  const TRect all = Rect(0, 0, 30, 40);
  EXPECT_EQ(CountNear(*disabled, clBlue, all), 0);
  EXPECT_GT(CountNear(*disabled, clRed, up), 0);
  EXPECT_GT(CountNear(*disabled, clRed, c->DownButton().BoundsRect()), 0);
  // Pressing does nothing now.
  TClickCounter clicks;
  clicks.Attach(*c);
  SendMouse(*c, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  SendMouse(*c, WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(clicks.Up, 0);
}

TEST_F(UpDownButtonTest, TheParentShowsThroughAsAlphaBlendValueFalls) {
  auto* panel = CreateComponent<TTwoColourPanel>(FForm);
  panel->SetBounds(10, 10, 100, 60);
  panel->SetParent(FForm);
  auto* c = NewComposite<TQdAlphaUpDownButton>(panel, 40, 10);  // straddles the halves at x = 50
  c->SetBounds(40, 10, 20, 40);
  c->SetColor(clLime);
  // Probe the corners, away from the arrows.
  auto probe = [&](int x, int y) { return PixelAt(*PaintWindowed(*c), x, y); };

  EXPECT_EQ(probe(0, 0), clLime);  // AlphaBlend off
  c->SetAlphaBlend(true);
  EXPECT_EQ(probe(0, 0), clLime);  // 255: only the own colour
  c->SetAlphaBlendValue(0);
  // At value 0 only the parent shows: red at its x 40, left of the split, and blue at x 59, right
  // of it.
  EXPECT_EQ(probe(0, 0), clRed);   // the parent at x = 40
  EXPECT_EQ(probe(19, 39), clBlue);  // the parent at x = 59
  c->SetAlphaBlendValue(128);
  const TColor half = probe(0, 0);
  // Lime over red at 128: red is about 255 × 127 / 255 = 127, green about 255 × 128 / 255 = 128,
  // blue 0.
  EXPECT_NEAR(GetRValue(half), 127, 3);
  EXPECT_NEAR(GetGValue(half), 128, 3);
  EXPECT_NEAR(GetBValue(half), 0, 3);
  c->SetAlphaBlend(false);
  EXPECT_EQ(probe(0, 0), clLime);
}

TEST_F(UpDownButtonTest, APressMovesTheFocusToTheFocusControl) {
  auto* target = CreateComponent<TFocusTarget>(FForm);
  target->SetBounds(100, 20, 50, 20);
  target->SetParent(FForm);
  auto* other = CreateComponent<TFocusTarget>(FForm);
  other->SetBounds(100, 60, 50, 20);
  other->SetParent(FForm);
  auto* c = NewComposite<TQdUpDownButton>(FForm, 20, 20);
  c->SetFocusControl(target);
  // Focus is first put on the other control, so focus on the target can only come from the press.
  auto pressAndFocused = [&](UINT down, UINT up, WPARAM keys) {
    other->SetFocus();
    EXPECT_TRUE(other->Focused());
    SendMouse(*c, down, 8, 3, keys);
    SendMouse(*c, up, 8, 3);
    return target->Focused();
  };
  EXPECT_FALSE(pressAndFocused(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON));
  EXPECT_TRUE(pressAndFocused(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON));
  // A control that does not take the Tab key is left alone.
  target->SetTabStop(false);
  EXPECT_FALSE(pressAndFocused(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON));
  target->SetTabStop(true);
  c->SetEnabled(false);
  EXPECT_FALSE(pressAndFocused(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON));
  c->SetEnabled(true);

  target->Free();
  // Freeing the target clears the composite's link to it, and presses then move no focus.
  EXPECT_EQ(c->FocusControl(), nullptr);
  EXPECT_FALSE(pressAndFocused(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON));
}

TEST_F(UpDownButtonTest, TheSpinButtonsDrawInSystemColoursWithoutStyles) {
  auto* c = NewComposite<TQdUpDownButton>(FForm, 20, 20);
  c->SetBounds(20, 20, 20, 30);
  const TColor back = RGB(0x40, 0x30, 0x20);  // none of the system colours drawn here
  c->SetColor(back);
  // The spin-edit composite's arrows default to 5 wide.
  EXPECT_EQ(c->ButtonOptions().ArrowWidth(), 5);
  EXPECT_EQ(c->UpButton().ArrowWidth(), 5);
  const TRect up = c->UpButton().BoundsRect();
  const TColor text = ColorToRGB(clWindowText), gray = ColorToRGB(clGrayText);
  auto idle = PaintWindowed(*c);
  EXPECT_EQ(PixelAt(*idle, 0, 0), back);
  EXPECT_GT(CountNear(*idle, text, up), 0);
  Hover(*c, 10, 5);
  auto hot = PaintWindowed(*c);
  // Without styles the hot frame uses the button highlight on the top-left and the shadow on (19,
  // 14), the last pixel of the 15-high up button.
  EXPECT_EQ(PixelAt(*hot, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(*hot, 19, 14), ColorToRGB(clBtnShadow));
  c->SetEnabled(false);
  auto disabled = PaintWindowed(*c);
  EXPECT_EQ(PixelAt(*disabled, 0, 0), back);
  EXPECT_EQ(PixelAt(*disabled, 19, 14), back);
  EXPECT_GT(CountNear(*disabled, gray, up), 0);
  EXPECT_EQ(CountNear(*disabled, text, up), 0);
}

TEST_F(UpDownButtonTest, ThemePartsFollowArrowAndState) {
  struct Case {
    TArrowGlyph glyph;
    int part, normal, hot, pressed, disabled;
  } cases[] = {
      {agUp, SPNP_UP, UPS_NORMAL, UPS_HOT, UPS_PRESSED, UPS_DISABLED},
      {agDown, SPNP_DOWN, DNS_NORMAL, DNS_HOT, DNS_PRESSED, DNS_DISABLED},
      {agLeft, SPNP_DOWNHORZ, DNHZS_NORMAL, DNHZS_HOT, DNHZS_PRESSED, DNHZS_DISABLED},
      {agRight, SPNP_UPHORZ, UPHZS_NORMAL, UPHZS_HOT, UPHZS_PRESSED, UPHZS_DISABLED},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.glyph);
    // By the cases below, the first flag gives the disabled state whatever the others are, the
    // second gives pressed with or without the third, and the third alone gives hot.
    EXPECT_EQ(SpinThemePart(k.glyph, false, false, false), (TQdSpinThemePart{k.part, k.normal}));
    EXPECT_EQ(SpinThemePart(k.glyph, false, false, true), (TQdSpinThemePart{k.part, k.hot}));
    EXPECT_EQ(SpinThemePart(k.glyph, false, true, true), (TQdSpinThemePart{k.part, k.pressed}));
    EXPECT_EQ(SpinThemePart(k.glyph, false, true, false), (TQdSpinThemePart{k.part, k.pressed}));
    EXPECT_EQ(SpinThemePart(k.glyph, true, true, true), (TQdSpinThemePart{k.part, k.disabled}));
  }

  // The buttons ask for them as the mouse and the program move them, styles on or off.
  FStylesOn = true;
  // The button records the part it asked for while painting with styles on; the test checks that
  // record, not the themed pixels.
  auto* c = NewComposite<TQdUpDownButton>(FForm, 20, 20);
  c->SetBounds(20, 20, 20, 30);
  PaintWindowed(*c);  // drawn with the theme, whatever the machine has of it
  EXPECT_EQ(c->UpButton().ThemePart(), (TQdSpinThemePart{SPNP_UP, UPS_NORMAL}));
  Hover(*c, 10, 5);
  EXPECT_EQ(c->UpButton().ThemePart(), (TQdSpinThemePart{SPNP_UP, UPS_HOT}));
  SendMouse(*c, WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
  EXPECT_EQ(c->UpButton().ThemePart(), (TQdSpinThemePart{SPNP_UP, UPS_PRESSED}));
  SendMouse(*c, WM_MOUSEMOVE, 40, 5, MK_LBUTTON);  // off while held: hot, not pressed
  EXPECT_EQ(c->UpButton().ThemePart(), (TQdSpinThemePart{SPNP_UP, UPS_HOT}));
  SendMouse(*c, WM_LBUTTONUP, 40, 5);
  // A button the program holds down asks for the pressed state with no mouse involved.
  c->SetDownButtonDown(true);
  EXPECT_EQ(c->DownButton().ThemePart(), (TQdSpinThemePart{SPNP_DOWN, DNS_PRESSED}));
  // Turning horizontal changes the part to the horizontal one while keeping the pressed state.
  c->SetOrientation(boHorizontal);
  EXPECT_EQ(c->DownButton().ThemePart(), (TQdSpinThemePart{SPNP_DOWNHORZ, DNHZS_PRESSED}));
  c->SetEnabled(false);
  EXPECT_EQ(c->UpButton().ThemePart(), (TQdSpinThemePart{SPNP_UPHORZ, UPHZS_DISABLED}));
  PaintWindowed(*c);
}

}  // namespace
