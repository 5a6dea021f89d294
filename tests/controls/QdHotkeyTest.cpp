/*
 * Checks the hotkey box: modifier and key presses sent to its window build a text such as "Ctrl +
 * Shift + " followed by the Windows name of the key, and GetHotKey returns the matching ShortCut.
 * These keys are handled by the box and never reach its OnKeyDown or OnKeyPress. The box also
 * follows its owner form's activation through a window hook. Losing activation while only
 * modifiers are held empties the box. Two boxes and another hook on the same form can be removed
 * in either order. An owner that is not a windowed control is refused with EInvalidCast.
 */
#include "QdUnits/controls/QdHotkey.h"

#include <memory>

#include "platform/ui/WindowHook.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

class QdHotkeyTest : public GuiTest {
 protected:
  TQdHotKey* Make(TForm* form, int top = 10) {
    auto* box = CreateComponent<TQdHotKey>(form);
    box->SetBounds(10, top, 200, 23);
    box->SetParent(form);
    return box;
  }
};

// The name Windows gives a key's data, as the box asks for it.
String KeyName(WORD key) {
  // One extra element beyond the 256 passed keeps room for the terminator.
  wchar_t name[257] = {};
  const int length = GetKeyNameTextW(static_cast<LONG>(KeyData(key, 0)), name, 256);
  // The length is clamped at zero, so a failed lookup gives an empty string.
  return String(reinterpret_cast<char16_t*>(name), static_cast<size_t>(std::max(length, 0)));
}

TEST_F(QdHotkeyTest, ModifiersAndAKeyMakeTheCombinationAndItsShortcut) {
  TForm* form = NewForm();
  TQdHotKey* box = Make(form);
  int changes = 0, keyEvents = 0;
  box->OnChange = [&](TComponent*) { ++changes; };
  box->OnKeyDown = [&](TComponent*, WORD&, TShiftState) { ++keyEvents; };
  box->OnKeyPress = [&](TComponent*, char16_t&) { ++keyEvents; };
  HWND w = box->Handle();
  SendKeyDown(w, VK_CONTROL, ssCtrl);
  EXPECT_EQ(box->Text(), u"Ctrl + ");
  SendKeyDown(w, VK_SHIFT, ssCtrl | ssShift);
  EXPECT_EQ(box->Text(), u"Ctrl + Shift + ");
  SendKeyDown(w, 'A', ssCtrl | ssShift);
  SendMessageW(w, WM_CHAR, 1, 1);  // swallowed
  // The key's name comes from GetKeyNameTextW, so it follows the keyboard layout and is compared
  // via KeyName rather than a literal.
  EXPECT_EQ(box->Text(), u"Ctrl + Shift + " + KeyName('A'));
  SendKeyUp(w, 'A', ssCtrl | ssShift);
  SendKeyUp(w, VK_SHIFT, ssCtrl);
  SendKeyUp(w, VK_CONTROL, 0);
  EXPECT_EQ(box->Text(), u"Ctrl + Shift + " + KeyName('A'));
  EXPECT_EQ(box->GetHotKey(), ShortCut('A', ssCtrl | ssShift));
  // The caret ends up after the whole text.
  EXPECT_EQ(box->SelStart(), static_cast<int>(box->Text().size()));
  EXPECT_FALSE(box->IsEmpty());
  // One change for each key down of Ctrl, Shift and A, and none for the releases or the WM_CHAR.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(keyEvents, 0);  // the box's keys never reach the key events

  // With Shift marked invalid it is dropped from the combination: Ctrl+Shift+A becomes Ctrl + A.
  box->SetInvalidModifiers(QdModifier(qmShift));
  SendKeyDown(w, 'A', ssCtrl | ssShift);
  EXPECT_EQ(box->Text(), u"Ctrl + " + KeyName('A'));
  EXPECT_EQ(box->GetHotKey(), ShortCut('A', ssCtrl));
}

TEST_F(QdHotkeyTest, AModifierReleasedAloneEmptiesTheBox) {
  TForm* form = NewForm();
  TQdHotKey* box = Make(form);
  HWND w = box->Handle();
  SendKeyDown(w, 'B', ssCtrl);
  SendKeyUp(w, 'B', ssCtrl);
  SendKeyDown(w, VK_CONTROL, ssCtrl);
  EXPECT_EQ(box->Text(), u"Ctrl + ");
  // Releasing a modifier with no key after it replaces the earlier Ctrl+B with nothing, and
  // GetHotKey returns 0.
  SendKeyUp(w, VK_CONTROL, 0);
  EXPECT_TRUE(box->IsEmpty());
  EXPECT_EQ(box->GetHotKey(), 0);
}

TEST_F(QdHotkeyTest, KeyNamesAltCombinationsAndTheWindowsKeys) {
  TForm* form = NewForm();
  TQdHotKey* box = Make(form);
  HWND w = box->Handle();
  const struct {
    WORD Key;
    const char16_t* Text;
  } shortNames[] = {
      {VK_BACK, u"BkSp"}, {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"}, {VK_INSERT, u"Ins"}, {VK_DELETE, u"Del"},
  };
  // These keys get short names in place of the Windows key names.
  for (const auto& c : shortNames) {
    SendKeyDown(w, c.Key, ssShift);
    EXPECT_EQ(box->Text(), u"Shift + " + String(c.Text));
    EXPECT_EQ(box->GetHotKey(), ShortCut(c.Key, ssShift));
  }
  // Alt comes as a system key.
  SendKeyDown(w, 'X', ssAlt);
  EXPECT_EQ(box->Text(), u"Alt + " + KeyName('X'));
  EXPECT_EQ(box->GetHotKey(), ShortCut('X', ssAlt));
  SendKeyUp(w, 'X', ssAlt);
  // Releasing the key leaves a finished combination as it is.
  EXPECT_EQ(box->Text(), u"Alt + " + KeyName('X'));
  // Each of these three codes, pressed after a finished Ctrl combination, empties the box.
  for (WORD key : {WORD(91), WORD(92), WORD(93)}) {
    SendKeyDown(w, 'X', ssCtrl);
    ASSERT_FALSE(box->IsEmpty());
    SendKeyDown(w, key, ssCtrl);
    EXPECT_TRUE(box->IsEmpty()) << key;
  }
}

TEST_F(QdHotkeyTest, TabIsCapturedAndTheFocusStays) {
  TForm* form = NewForm();
  TQdHotKey* box = Make(form);
  auto* next = Make(form, 50);
  ASSERT_TRUE(FocusControl(*box));
  // Tab goes in as real input and becomes the combination itself, so the focus does not move to
  // the next box.
  TypeKey(VK_TAB);
  EXPECT_EQ(GetFocus(), box->Handle());
  EXPECT_EQ(box->Text(), KeyName(VK_TAB));
  EXPECT_EQ(box->GetHotKey(), ShortCut(VK_TAB, 0));
  EXPECT_TRUE(next->IsEmpty());
}

TEST_F(QdHotkeyTest, TheOwnerLosingActivationWhileCtrlIsHeldEmptiesTheBox) {
  TForm* form = NewForm();
  TQdHotKey* box = Make(form);
  ASSERT_TRUE(FocusControl(*box));
  SendKeyDown(box->Handle(), VK_CONTROL, ssCtrl);
  EXPECT_EQ(box->Text(), u"Ctrl + ");
  TForm* other = NewForm(100, 100);
  SetForegroundWindow(other->Handle());
  SetActiveWindow(other->Handle());
  // The box was holding only Ctrl when the form lost activation, so it is emptied.
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == other->Handle(); }));
  EXPECT_TRUE(box->IsEmpty());

  // A finished combination stays.
  SetActiveWindow(form->Handle());
  Pump();
  SendKeyDown(box->Handle(), 'A', ssCtrl);
  SetActiveWindow(other->Handle());
  Pump();
  EXPECT_EQ(box->Text(), u"Ctrl + " + KeyName('A'));
}

TEST_F(QdHotkeyTest, TheOwnerHookAndAnothersGoInEitherOrder) {
  // Runs the same checks twice: with the first box freed while the test's hook is still installed,
  // and with the hook removed before that box is freed.
  for (bool boxFirst : {true, false}) {
    SCOPED_TRACE(boxFirst);
    TForm* form = NewForm();
    TQdHotKey* box = Make(form);
    TQdHotKey* second = Make(form, 50);
    int seen = 0;
    auto hook = std::make_unique<TWindowHook>(*form, [&](TMessage& m) {
      if (m.Msg == WM_APP + 1) ++seen;
    });
    if (boxFirst) {
      box->Free();
      SendKeyDown(second->Handle(), VK_CONTROL, ssCtrl);
      SendMessageW(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
      EXPECT_TRUE(second->IsEmpty());
      // After the box is freed, messages still pass through to the test's hook.
      SendMessageW(form->Handle(), WM_APP + 1, 0, 0);
      EXPECT_EQ(seen, 1);
      hook.reset();
    } else {
      hook.reset();
      SendKeyDown(box->Handle(), VK_CONTROL, ssCtrl);
      SendMessageW(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
      EXPECT_TRUE(box->IsEmpty());
      box->Free();
    }
    // The form's own procedure still runs and the remaining box still hears of it.
    SendKeyDown(second->Handle(), VK_SHIFT, ssShift);
    SendMessageW(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(second->IsEmpty());
    // The form's own handling, such as resizing, still works while a box is installed and after
    // the last one is freed.
    form->SetClientSize(210, 110);
    EXPECT_EQ(form->ClientWidth(), 210);
    second->Free();
    form->SetClientSize(220, 120);
    EXPECT_EQ(form->ClientWidth(), 220);
  }
}

TEST_F(QdHotkeyTest, AnOwnerThatIsNoWindowedControlIsRefused) {
  TComponentPtr<TComponent> plain = MakeComponent<TComponent>();
  // The owner must be a windowed control, and a plain component is refused.
  EXPECT_THROW(CreateComponent<TQdHotKey>(plain.get()), EInvalidCast);
}

}  // namespace
