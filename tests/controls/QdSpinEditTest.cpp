/*
 * Tests the spin edit's number handling on a test form with the keyboard, the wheel, the held
 * up-down button, paste and the context menu. The UpDownTest base supplies the form, manual timers
 * the tests fire by hand, and a switch for the styled path. Most tests make a fresh 100 by 23
 * edit, act on it, compare its text and free it, and FOther gives the focus somewhere to go when
 * leaving.
 */
#include "QdUnits/controls/QdSpinEdit.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Clipboard.h"
#include "platform/ui/Menus.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/controls/UpDownTestSupport.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

class SpinEditTest : public UpDownTest {
 protected:
  void SetUp() override {
    UpDownTest::SetUp();
    FOther = NewEdit(20, 150);  // somewhere for the focus to go
  }

  TQdSpinEdit* NewEdit(int left = 20, int top = 20) {
    auto* e = CreateComponent<TQdSpinEdit>(FForm);
    e->SetBounds(left, top, 100, 23);
    e->SetParent(FForm);
    return e;
  }
  // Characters as typed: each goes through the key-press filter to the edit control.
  static void Type(TQdSpinEdit& e, StringView text) {
    // The characters are sent straight to the edit's window as WM_CHAR, one message each, so the
    // key-press filter sees them one at a time.
    for (char16_t c : text) SendMessageW(e.Handle(), WM_CHAR, c, 1);
  }
  static void Wheel(TQdSpinEdit& e, int delta) {
    const TPoint p = e.ClientToScreen({5, 5});
    // The wheel delta goes in the high word of wParam and the screen point in lParam, taken 5
    // pixels inside the client area.
    SendMessageW(e.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(delta)), MAKELPARAM(p.X, p.Y));
  }
  static void Leave(TQdSpinEdit& e, TWinControl& other) {
    e.SetFocus();
    other.SetFocus();
  }
  // The user's decimal separator is used, so the float cases expect whichever separator the user's
  // settings give.
  static String Sep() { return String(1, UserDecimalSeparator()); }

  TQdSpinEdit* FOther = nullptr;
};

TEST_F(SpinEditTest, TheEditsCasesAsOneTable) {
  const String sep = Sep();
  struct Case {
    const char* name;
    std::function<void(TQdSpinEdit&, SpinEditTest&)> act;
    String expected;
  };
  auto up = [](TQdSpinEdit& e) { SendKey(e, VK_UP); };
  auto down = [](TQdSpinEdit& e) { SendKey(e, VK_DOWN); };
  const Case cases[] = {
      {"default", [](TQdSpinEdit&, SpinEditTest&) {}, u"0"},
      {"up from 0", [&](TQdSpinEdit& e, SpinEditTest&) { up(e); }, u"1"},
      {"no limits: down from 0", [&](TQdSpinEdit& e, SpinEditTest&) { down(e); }, u"-1"},
      {"above the limit",
       [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetMinValue(1);
         e.SetMaxValue(100);
         e.SetValue(250);
       },
       u"100"},
      {"below the limit",
       [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetMinValue(1);
         e.SetMaxValue(100);
         e.SetValue(-3);
       },
       u"1"},
      {"float with two decimals",
       [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetValueKind(vkFloat);
         e.SetDecimalPlaces(2);
         e.SetIncrement(0.01);
         e.SetMinValue(0.01);
         e.SetMaxValue(8);
         e.SetValue(1);
       },
       u"1" + sep + u"00"},
      {"float stepped up",
       [&](TQdSpinEdit& e, SpinEditTest&) {
         e.SetValueKind(vkFloat);
         e.SetDecimalPlaces(2);
         e.SetIncrement(0.01);
         e.SetMinValue(0.01);
         e.SetMaxValue(8);
         e.SetValue(1);
         up(e);
       },
       u"1" + sep + u"01"},
      {"float refuses abc and e",
       [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetValueKind(vkFloat);
         e.SetText(u"");
         // In float mode the letters and the exponent 'e' are refused, so only the digit 1
         // remains.
         Type(e, u"abc1e");
       },
       u"1"},
      {"hex", [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetValueKind(vkHex);
         e.SetValue(255);
       },
       u"$FF"},
      {"hex text to int",
       [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetValueKind(vkHex);
         e.SetText(u"$1a");
         EXPECT_EQ(std::get<int64_t>(e.Value()), 26);
         // Switching from hex to int rewrites the text from the stored value, so $1a shows as 26.
         e.SetValueKind(vkInt);
       },
       u"26"},
      {"increment rounded for hex",
       [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetIncrement(0.4);
         e.SetValueKind(vkHex);
         // An increment of 0.4 cannot step a hex value, so switching to hex makes it 1.
         EXPECT_EQ(e.Increment(), 1);
       },
       u"$0"},
      {"plus sign 5", [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetShowPlusSign(true);
         e.SetValue(5);
       },
       u"+5"},
      {"plus sign 0", [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetShowPlusSign(true);
         e.SetValue(0);
       },
       u"0"},
      {"plus sign -5", [](TQdSpinEdit& e, SpinEditTest&) {
         e.SetShowPlusSign(true);
         e.SetValue(-5);
       },
       u"-5"},
      {"empty reads as the last value and leaving writes it",
       [this](TQdSpinEdit& e, SpinEditTest&) {
         e.SetValue(7);
         e.SetText(u"");
         // Reading the empty text gives the last value, 7, and leaving the edit writes 7 back into
         // it.
         EXPECT_EQ(std::get<int64_t>(e.Value()), 7);
         Leave(e, *FOther);
       },
       u"7"},
      {"wheel +360 steps once", [](TQdSpinEdit& e, SpinEditTest&) { Wheel(e, 360); }, u"1"},
      {"wheel -120 steps down", [](TQdSpinEdit& e, SpinEditTest&) { Wheel(e, -120); }, u"-1"},
      {"shift+up does not step", [](TQdSpinEdit& e, SpinEditTest&) { SendKey(e, VK_UP, ssShift); }, u"0"},
      {"ctrl+up does not step", [](TQdSpinEdit& e, SpinEditTest&) { SendKey(e, VK_UP, ssCtrl); }, u"0"},
      {"page up is not handled", [](TQdSpinEdit& e, SpinEditTest&) { SendKey(e, VK_PRIOR); }, u"0"},
      {"read-only does not step",
       [&](TQdSpinEdit& e, SpinEditTest&) {
         e.SetReadOnly(true);
         up(e);
         Wheel(e, 120);
       },
       u"0"},
  };
  // Each case starts from a fresh edit that has the focus, so no value, kind, limit or read-only
  // state carries over from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQdSpinEdit* e = NewEdit();
    e->SetFocus();
    c.act(*e, *this);
    EXPECT_EQ(ToUtf8(e->Text()), ToUtf8(c.expected));
    e->Free();
  }

  // Ctrl+A selects the whole text; the owner's key handler comes first and may take it.
  TQdSpinEdit* e = NewEdit();
  e->SetValue(12345);
  e->SetFocus();
  e->SetSelStart(2);
  SendKey(*e, 'A', ssCtrl);
  // From a caret at 2, Ctrl+A selects all five characters starting at 0.
  EXPECT_EQ(e->SelStart(), 0);
  EXPECT_EQ(e->SelLength(), 5);
  e->OnKeyDown = [](TComponent*, WORD& key, TShiftState) { key = 0; };
  SendKey(*e, VK_UP);
  // Zeroing the key in OnKeyDown stops the up arrow before it steps.
  EXPECT_EQ(e->Text(), u"12345");
}

TEST_F(SpinEditTest, TypingLetsThroughWhatTheKindUses) {
  const String sep = Sep();
  // The typed string mixes digits, signs, hex letters, '$', 'x', 'g', a space, both '.' and ',',
  // an accented letter and a full-width digit, so each kind shows what it lets through.
  const String typed = u"+-0123456789abcdefABCDEF$xXgG e.," + String(1, u'\u00e9') + u"\uff10";
  struct Case {
    TQdValueKind kind;
    String expected;
  } cases[] = {
      {vkInt, u"+-0123456789"},
      {vkHex, u"+-0123456789abcdefABCDEF$e"},
      {vkFloat, u"+-0123456789" + sep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TQdSpinEdit* e = NewEdit();
    // Room for all of it on the one line, whatever the font.
    e->SetWidth(e->Canvas().TextWidth(typed) + e->UpDownButton().Width() + 40);
    e->SetValueKind(c.kind);
    e->SetText(u"");
    Type(*e, typed);
    EXPECT_EQ(ToUtf8(e->Text()), ToUtf8(c.expected));
    // Enter passes the filter but makes no second line.
    Type(*e, u"\r");
    EXPECT_EQ(ToUtf8(e->Text()), ToUtf8(c.expected));
    // Backspace passes too.
    Type(*e, u"\b");
    EXPECT_EQ(ToUtf8(e->Text()), ToUtf8(c.expected.substr(0, c.expected.size() - 1)));
    e->Free();
  }
}

TEST_F(SpinEditTest, TheHeldButtonRepeatsAt500msThenEvery50msAndStopsAtTheLimit) {
  const size_t first = FTimers.size();
  TQdSpinEdit* e = NewEdit();
  // Each new edit adds two manual timers, one for holding the up button and one for holding the
  // down one, in that order.
  ASSERT_EQ(FTimers.size(), first + 2);
  TManualTimer& upTimer = *FTimers[first];
  TManualTimer& downTimer = *FTimers[first + 1];
  e->SetMinValue(0);
  e->SetMaxValue(3);
  TQdUpDownButton& button = e->UpDownButton();
  int changes = 0;
  e->OnChange = [&](TComponent*) { ++changes; };

  FOther->SetFocus();
  // The point (5, 2) lies in the top half of the up-down button, which is the up button.
  SendMouse(button, WM_LBUTTONDOWN, 5, 2, MK_LBUTTON);
  EXPECT_TRUE(e->Focused());  // the press moved the focus to the edit
  EXPECT_EQ(upTimer.Interval(), 500u);
  EXPECT_EQ(e->Text(), u"0");
  upTimer.Fire();
  EXPECT_EQ(e->Text(), u"1");
  EXPECT_EQ(upTimer.Interval(), 50u);
  for (int i = 0; i < 5; ++i) upTimer.Fire();
  EXPECT_EQ(e->Text(), u"3");
  // Three changes take 0 to 1, 2 and 3. Once at the maximum, further fires neither change the text
  // nor fire OnChange.
  EXPECT_EQ(changes, 3);  // no change fired at the limit
  SendMouse(button, WM_LBUTTONUP, 5, 2);
  EXPECT_EQ(e->Text(), u"3");
  EXPECT_FALSE(upTimer.Enabled());

  const TRect down = button.DownButton().BoundsRect();
  SendMouse(button, WM_LBUTTONDOWN, 5, down.Top + 2, MK_LBUTTON);
  for (int i = 0; i < 6; ++i) downTimer.Fire();
  SendMouse(button, WM_LBUTTONUP, 5, down.Top + 2);
  // Six fires of the down timer from 3 reach 0 and stop there.
  EXPECT_EQ(e->Text(), u"0");
}

TEST_F(SpinEditTest, WheelAndArrowsStopAtBothLimits) {
  TQdSpinEdit* e = NewEdit();
  e->SetMinValue(-2);
  e->SetMaxValue(2);
  e->SetFocus();
  for (int i = 0; i < 5; ++i) Wheel(*e, 120);
  EXPECT_EQ(e->Text(), u"2");
  // A delta of -1 still steps down, which fits one step per wheel message whatever the delta.
  for (int i = 0; i < 5; ++i) Wheel(*e, -1);
  EXPECT_EQ(e->Text(), u"-2");
  for (int i = 0; i < 5; ++i) SendKey(*e, VK_UP);
  EXPECT_EQ(e->Text(), u"2");
  for (int i = 0; i < 5; ++i) SendKey(*e, VK_DOWN);
  EXPECT_EQ(e->Text(), u"-2");
  // The wheel goes no further: the form sees nothing of it.
  bool formSawWheel = false;
  FForm->OnMouseWheel = [&](TComponent*, TShiftState, int, TPoint, bool&) { formSawWheel = true; };
  Wheel(*e, 120);
  EXPECT_FALSE(formSawWheel);
  // From -2, one more +120 moves the value to -1, and the form's handler is never called.
  EXPECT_EQ(e->Text(), u"-1");
}

TEST_F(SpinEditTest, TheTextIsCentredAndNeverUnderTheButton) {
  for (int height : {23, 40}) {
    SCOPED_TRACE(height);
    TQdSpinEdit* e = NewEdit();
    e->SetHeight(height);
    e->SetColor(clWhite);
    e->Font().SetColor(clBlack);
    e->SetText(u"");
    // Typed until the line is full: the edit control takes no more than fits.
    Type(*e, String(60, u'8'));
    // The edit stops taking characters once the line is full, so somewhere between 4 and 59 of the
    // 60 eights get in.
    EXPECT_GT(e->Text().size(), 3u);
    EXPECT_LT(e->Text().size(), 60u);
    const TRect client = e->ClientRect();
    const int textHeight = e->Canvas().TextMetrics().tmHeight;
    // CalcSpinTextRect gives the rectangle the text should get: centred for the font's height and
    // kept clear of the button's width.
    const TRect expected = CalcSpinTextRect(client, textHeight, e->UpDownButton().Width(), true);
    // The edit control keeps its own margins inside the rectangle it was given.
    RECT formatting{};
    SendMessageW(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
    EXPECT_GE(formatting.top, expected.Top);
    EXPECT_LE(formatting.top, expected.Top + 2);
    EXPECT_LE(formatting.right, expected.Right);

    // Client coordinates in the picture of the whole window.
    auto shot = CaptureWindow(e->Handle());
    RECT window;
    GetWindowRect(e->Handle(), &window);
    const TPoint origin = e->ClientToScreen({0, 0});
    const int dx = origin.X - window.left, dy = origin.Y - window.top;
    const TRect button = e->UpDownButton().BoundsRect();
    // The capture covers the whole window, frame included, so the search region is moved by the
    // client area's offset (dx, dy). The region stops at the button's left edge.
    TRect ink = InkBounds(*shot, clWhite, Rect(dx, dy, dx + button.Left, dy + client.Bottom));
    ASSERT_FALSE(ink.IsEmpty());
    ink.Offset(-dx, -dy);
    EXPECT_LE(ink.Right, expected.Right);
    EXPECT_LT(ink.Right, button.Left);
    // The digits lie on the line, which sits in the middle of the box.
    EXPECT_GE(ink.Top, expected.Top);
    EXPECT_LE(ink.Bottom, formatting.top + textHeight);
    // The centres are compared doubled, so no halving rounds: twice the ink centre may differ from
    // twice the client centre by at most textHeight / 2 + 2.
    EXPECT_LE(std::abs((ink.Top + ink.Bottom) - (client.Top + client.Bottom)), textHeight / 2 + 2);
    e->Free();
  }
}

TEST_F(SpinEditTest, TheButtonSitsInsideTheFrameOfEachStyle) {
  TQdSpinEdit* e = NewEdit();
  const int bw = e->UpDownButton().Width();
  // The default frame takes 2 pixels on each side, so the button sits 4 pixels in from the right
  // and is 23 - 4 = 19 high.
  EXPECT_EQ(e->UpDownButton().BoundsRect(), Bounds(100 - 4 - bw, 0, bw, 23 - 4));
  EXPECT_EQ(e->UpDownButton().FocusControl(), e);
  e->SetSpinStyle(qssNone);
  EXPECT_EQ(e->UpDownButton().BoundsRect(), Bounds(100 - bw, 0, bw, 23));
  e->SetSpinStyle(qssFlat);
  EXPECT_EQ(e->UpDownButton().BoundsRect(), Bounds(100 - 2 - bw, 0, bw, 23 - 2));
  // The flat frame keeps one pixel on each side.
  EXPECT_EQ(e->ClientRect(), Rect(0, 0, 98, 21));
  FStylesOn = true;
  e->SetSpinStyle(qssSingle);
  // With FStylesOn set, qssSingle puts the button one pixel above the client's top.
  EXPECT_EQ(e->UpDownButton().BoundsRect(), Bounds(100 - 3 - bw, -1, bw, 23 - 2));
  FStylesOn = false;

  // Without the button the text may run to two pixels from the edge.
  e->SetButtonVisible(false);
  EXPECT_FALSE(e->UpDownButton().Visible());
  RECT formatting{};
  SendMessageW(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
  EXPECT_LE(formatting.right, e->ClientRect().Right - 2);
  // The formatting rectangle then reaches to within 2 pixels of the client's right edge, well past
  // where the button used to begin.
  EXPECT_GT(formatting.right, e->ClientRect().Right - 2 - bw);

  // A larger font makes the box taller, never smaller.
  e->Font().SetHeight(-30);
  const int tall = e->Canvas().TextMetrics().tmHeight;
  // The box grows to the text height plus two borders of 2 * SM_CYBORDER each. A smaller font
  // afterwards leaves this height as it is.
  EXPECT_EQ(e->Height(), tall + 2 * 2 * GetSystemMetrics(SM_CYBORDER));
  e->Font().SetHeight(-8);
  EXPECT_EQ(e->Height(), tall + 2 * 2 * GetSystemMetrics(SM_CYBORDER));

  // Disabling the edit disables its button.
  e->SetEnabled(false);
  EXPECT_FALSE(e->UpDownButton().Enabled());
  EXPECT_FALSE(e->UpDownButton().UpButton().Enabled());
}

// Paste is not filtered; whatever it brings, nothing raises and leaving the box leaves a
// value within the limits.
TEST_F(SpinEditTest, PastedTextNeverRaisesAndLeavingClampsIt) {
  // The texts are letters, numbers far beyond any range, nan, inf and 10000-character strings of
  // digits and hex letters, tried for every kind, with limits and without.
  const String texts[] = {u"abc", u"1e300", u"-1e300", u"nan", u"inf", String(10000, u'9'), u"-" + String(10000, u'9'),
                          u"$" + String(10000, u'F')};
  for (TQdValueKind kind : {vkInt, vkHex, vkFloat}) {
    for (bool limited : {true, false}) {
      for (const String& text : texts) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " limited " << limited << " text "
                                        << ToUtf8(text.substr(0, 12)));
        TQdSpinEdit* e = NewEdit();
        e->SetValueKind(kind);
        if (limited) {
          e->SetMinValue(-1000);
          e->SetMaxValue(1000);
        }
        e->SetValue(5);
        {
          TClipboard clipboard;
          clipboard.SetAsText(text);
        }
        // Pasted (the edit control takes what fits on its line), and set as a whole.
        for (bool paste : {true, false}) {
          e->SetFocus();
          if (paste) {
            e->SelectAll();
            SendMessageW(e->Handle(), WM_PASTE, 0, 0);
          } else {
            // Long texts wrap slowly in Wine's edit control: a few hundred characters.
            const String set = text.substr(0, 300);
            e->SetText(set);
            EXPECT_EQ(e->Text(), set);
          }
          // Reading the value while the raw text is still in place must not report an error
          // either.
          SpinNumberToFloat(e->Value());
          FOther->SetFocus();
          EXPECT_TRUE(ReportedErrors().empty());
          const String shown = e->Text();
          // After leaving, the value is finite and, with limits set, lies within -1000 to 1000.
          const double value = SpinNumberToFloat(e->Value());
          EXPECT_TRUE(std::isfinite(value));
          if (limited) {
            EXPECT_GE(value, -1000);
            EXPECT_LE(value, 1000);
          }
          // What is shown is the value written back: leaving again changes nothing.
          Leave(*e, *FOther);
          EXPECT_EQ(e->Text(), shown);
        }
        e->Free();
      }
    }
  }

  // A read-only box takes no paste.
  TQdSpinEdit* e = NewEdit();
  e->SetReadOnly(true);
  {
    TClipboard clipboard;
    clipboard.SetAsText(u"42");
  }
  e->SelectAll();
  SendMessageW(e->Handle(), WM_PASTE, 0, 0);
  // The paste is refused, so the text stays at the default 0.
  EXPECT_EQ(e->Text(), u"0");
}

TEST_F(SpinEditTest, TheContextMenuIsTheOwnOneTheEditsOrNone) {
  TQdSpinEdit* e = NewEdit();
  int popups = 0;
  e->OnContextPopup = [&](TComponent*, TPoint, bool&) { ++popups; };
  auto menuShown = [&] {
    bool shown = false;
    TMenuScript script([&] {
      shown = true;
      EndMenu();
    });
    const TPoint p = e->ClientToScreen({5, 5});
    SendMessageW(e->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e->Handle()), MAKELPARAM(p.X, p.Y));
    return shown;
  };
  // A new edit shows no menu at all for a context-menu message.
  EXPECT_FALSE(menuShown());
  e->SetDefaultContextMenuEnabled(true);
  EXPECT_TRUE(menuShown());
  auto* menu = CreateComponent<TPopupMenu>(FForm);
  bool ownShown = false;
  menu->OnPopup = [&](TPopupMenu&) { ownShown = true; };
  menu->Items().Add(u"Item");
  e->SetPopupMenu(menu);
  e->SetDefaultContextMenuEnabled(false);
  EXPECT_TRUE(menuShown());
  EXPECT_TRUE(ownShown);
  // The edit's own popup menu is shown even after the default menu is turned off again. The test
  // also expects OnContextPopup not to run for any of these messages.
  EXPECT_EQ(popups, 0);
}

}  // namespace
