/*
 * Drives the About dialog through its modal loop and checks what it shows: the product version
 * from this executable's version resource, the credits list, the link colour taken from a per-user
 * registry value, the link's hover and click behaviour, the icon as drawn on screen, and the
 * layout of the built-in captions. Most tests go through AboutTest::Run, which creates the dialog
 * on a fresh owner form and lets a script act once the modal loop has started. If the script
 * leaves the dialog open, Run clicks OK. TAnchorColor changes the browser colour setting only for
 * its own lifetime, and the CloseMenus timer callback reports and dismisses any popup menu while
 * the context-menu test waits.
 */
#include "app/dialogs/About.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/KPLib.h"
#include "app/dialogs/QdVersionInfo.h"
#include "app/formats/LangTable.h"
#include "app/settings/IniStore.h"
#include "app/settings/Lang.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"
#include "QdUnits/controls/QdSpacer.h"
#include "tests/app/dialogs/IconProbe.h"
#include "tests/app/dialogs/ModalScript.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

// Key under HKEY_CURRENT_USER that holds the "Anchor Color" value GetLinkColor is tested against.
const wchar_t kSettingsKey[] = L"Software\\Microsoft\\Internet Explorer\\Settings";

// Sets (or, with no value, removes) the browser's "Anchor Color" while it lives and puts
// back what was there, removing the key again when it made it.
class TAnchorColor {
 public:
  explicit TAnchorColor(std::optional<String> value) {
    DWORD disposition = 0;
    // Opens the key and creates it if absent; the disposition tells whether this call made it, and
    // that decides whether the destructor removes the whole key.
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &FKey, &disposition);
    FMadeKey = disposition == REG_CREATED_NEW_KEY;
    wchar_t old[512];
    // One character is held back from the buffer, so the terminator written below always fits even
    // when the stored string had none.
    DWORD bytes = sizeof(old) - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(FKey, L"Anchor Color", nullptr, &type, reinterpret_cast<BYTE*>(old), &bytes) ==
        ERROR_SUCCESS) {
      // bytes now holds the number of bytes read, and halving it gives the index just past the
      // data: 12 bytes read puts the terminator at index 6.
      old[bytes / sizeof(wchar_t)] = 0;
      FOld = ToString(old);
    }
    // The new value is written only after the old one is captured, so the destructor can put back
    // exactly what was there, or remove the value when there was none.
    Write(value);
  }
  ~TAnchorColor() {
    // Restores the captured value while the handle is still open; an empty FOld removes the value
    // instead.
    Write(FOld);
    RegCloseKey(FKey);
    // Removes the key only if this object created it, so a settings key that existed before is
    // left in place.
    if (FMadeKey) RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
  }
  TAnchorColor(const TAnchorColor&) = delete;
  TAnchorColor& operator=(const TAnchorColor&) = delete;

 private:
  // With no value, deletes "Anchor Color"; otherwise stores it as REG_SZ with the terminator
  // counted in the size, so "255,0,0" (7 characters) is written as 16 bytes.
  void Write(const std::optional<String>& value) {
    if (!value) {
      RegDeleteValueW(FKey, L"Anchor Color");
      return;
    }
    RegSetValueExW(FKey, L"Anchor Color", 0, REG_SZ, reinterpret_cast<const BYTE*>(W(*value)),
                   static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
  }

  HKEY FKey = nullptr;
  bool FMadeKey = false;
  std::optional<String> FOld;
};

// Closes any popup menu that opens and notes that one did.
bool gMenuOpened = false;
// Timer callback run on each tick while a test waits: when it finds a visible window of the class
// passed to FindWindowW, it records that a menu opened and ends menu mode, so the test is never
// left blocked inside a menu.
void CALLBACK CloseMenus(HWND, UINT, UINT_PTR, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (menu && IsWindowVisible(menu)) {
    gMenuOpened = true;
    EndMenu();
  }
}

String ExecutableFile() {
  wchar_t path[MAX_PATH];
  // With a null module, GetModuleFileNameW gives the running executable's path, and its return
  // value, the count of characters copied, bounds the string.
  return ToString(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

class AboutTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Each test gets a new owner form, which also owns the dialog that Run creates.
    FOwner = NewForm(500, 400);
  }

  // Shows the dialog modally with the script acting in it, then closes it with OK.
  void Run(const std::function<void(TAboutForm&)>& script) {
    // The dialog is owned by FOwner but freed explicitly once ShowModal returns.
    TAboutForm* dialog = CreateComponent<TAboutForm>(FOwner);
    // The script runs after the dialog's modal loop has begun; pumping first lets pending messages
    // reach the dialog before the script inspects it.
    RunInNextModalLoop([dialog, script] {
      Pump();
      script(*dialog);
      // OK is clicked only when the script has not set a result, so ShowModal is expected to end
      // with mrOk every time.
      if (dialog->ModalResult() == mrNone) SendMessageW(dialog->OKButton->Handle(), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(mrOk, dialog->ShowModal());
    dialog->Free();
  }

  // The centre is in the control's parent coordinates; the tests pass it to the dialog as client
  // coordinates for mouse messages.
  static TPoint Centre(const TControl& control) {
    return {control.Left() + control.Width() / 2, control.Top() + control.Height() / 2};
  }

  TForm* FOwner = nullptr;
};

TEST_F(AboutTest, TheVersionIsTheProductVersionOfOurOwnExecutable) {
  // What the system reads from this executable's resource.
  const DWORD size = GetFileVersionInfoSizeW(W(ExecutableFile()), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(W(ExecutableFile()), 0, size, block.data()));
  void* data = nullptr;
  UINT length = 0;
  // Reads ProductVersion from one fixed string-table block of the version resource; an executable
  // without that block fails here and not in the dialog check.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\041104B0\\ProductVersion", &data, &length));
  const String expected = ToString(static_cast<const wchar_t*>(data));
  ASSERT_FALSE(expected.empty());

  // The label must show that resource string exactly, with nothing added.
  Run([&](TAboutForm& dialog) { EXPECT_EQ(expected, dialog.VersionLabel->Caption()); });
}

TEST_F(AboutTest, TheCreditsNameEveryLinkedLibraryWithAVersionAfterTheBuiltInText) {
  Run([](TAboutForm& dialog) {
    const std::vector<String> lines = dialog.CreditMemo->Lines();
    ASSERT_FALSE(lines.empty());
    // The current language file's text (the built-in file is written when none is there).
    EXPECT_EQ(LangText(ReadIniFile(LangFileName), u"AboutForm", u"CreditMemo.Text"), lines.front());
    // Each library must have a line starting "* <name> " followed by a version that begins with a
    // digit and contains a dot; "* libpng unknown" would fail the digit check.
    for (const char16_t* name : {u"zlib", u"libpng", u"giflib", u"libjpeg-turbo", u"OpenJPEG"}) {
      SCOPED_TRACE(ToUtf8(name));
      bool found = false;
      for (const String& line : lines) {
        const String head = u"* " + String(name) + u" ";
        // rfind starting at position 0 can match only at the start, so this is a prefix test.
        if (line.rfind(head, 0) != 0) continue;
        found = true;
        const String version = line.substr(head.size());
        ASSERT_FALSE(version.empty());
        EXPECT_TRUE(version[0] >= u'0' && version[0] <= u'9') << ToUtf8(version);
        EXPECT_NE(String::npos, version.find(u'.')) << ToUtf8(version);
      }
      // found is reset for each library, so one missing library fails even when all the others are
      // listed.
      EXPECT_TRUE(found);
    }
  });
}

TEST_F(AboutTest, TheLinkColourComesFromTheBrowserSettingEachPartHeldToAByte) {
  struct TCase {
    std::optional<String> Value;
    TColor Color;
  };
  // The first number lands in the low byte: "255,0,0" gives 0x0000FF. The table expects a missing
  // or non-numeric part to become 255 and numbers to be held to 0..255, so "10,20" gives 0xFF140A
  // and "300,-1,x" gives 0xFF00FF (300 to 255, -1 to 0, x to 255). An empty or absent value gives
  // 0xFF0000.
  const TCase cases[] = {
      {u"255,0,0", TColor(0x0000FF)},
      {u"0,128,0", TColor(0x008000)},
      {u"10,20", TColor(0xFF140A)},
      {u"", TColor(0xFF0000)},
      {std::nullopt, TColor(0xFF0000)},
      {u"300,-1,x", TColor(0xFF00FF)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value ? ToUtf8(*c.Value) : "(none)");
    // The setting lives for one iteration only; its destructor restores the previous value before
    // the next case writes.
    TAnchorColor setting(c.Value);
    // GetLinkColor is static, so each case is checked without showing the dialog.
    EXPECT_EQ(c.Color, TAboutForm::GetLinkColor());
  }
}

TEST_F(AboutTest, HoveringTheLinkColoursAndUnderlinesItWithTheAddressAsHintAndLeavingUndoesIt) {
  // Red is set so the hover colour is known in advance: "255,0,0" is expected as 0x0000FF.
  TAnchorColor setting(String(u"255,0,0"));
  Run([this](TAboutForm& dialog) {
    TLabel& link = *dialog.WebSiteLabel;
    // Colour before hovering, which leaving the label must bring back.
    const TColor normal = link.Font().Color();
    const TPoint inside = Centre(link);
    // A move to the label's centre counts as entering it.
    SendMouse(dialog, WM_MOUSEMOVE, inside.X, inside.Y);
    Pump();
    EXPECT_EQ(TColor(0x0000FF), link.Font().Color());
    EXPECT_TRUE(link.Font().Style() & fsUnderline);
    EXPECT_EQ(String(kWebSiteAddress), link.Hint());
    EXPECT_TRUE(link.ShowHint());
    EXPECT_EQ(crHandPoint, link.Cursor());

    const TPoint outside{2, 2};  // the bare form
    SendMouse(dialog, WM_MOUSEMOVE, outside.X, outside.Y);
    Pump();
    EXPECT_EQ(normal, link.Font().Color());
    EXPECT_FALSE(link.Font().Style() & fsUnderline);
    EXPECT_TRUE(link.Hint().empty());
    EXPECT_FALSE(link.ShowHint());
    EXPECT_EQ(crDefault, link.Cursor());
  });
}

TEST_F(AboutTest, AFailedWebLinkShowsTheErrorBoxAndTheDialogStays) {
  std::vector<String> boxes;
  TMsgDlgType type = mtInformation;
  // Replaces real message boxes: each call records its text and type, checks that only OK is
  // offered, and answers OK. The answerer in force before is kept so it can be restored after Run.
  TMessageBoxAnswerer before = SetMessageBoxAnswerer(
      [&](const String& text, TMsgDlgType dlgType, TMsgDlgButtons buttons, const String&) {
        boxes.push_back(text);
        type = dlgType;
        EXPECT_EQ(unsigned(mbOK), buttons);
        return mrOk;
      });
  int opened = 0;
  Run([&](TAboutForm& dialog) {
    // The launcher is swapped for one that counts calls, checks that it gets the dialog as owner
    // and the site address, and returns 2, which the dialog must treat as a failure.
    dialog.OpenWebAddress = [&](HWND owner, const String& address) -> intptr_t {
      ++opened;
      EXPECT_EQ(dialog.Handle(), owner);
      EXPECT_EQ(String(kWebSiteAddress), address);
      return 2;  // file not found
    };
    const TPoint at = Centre(*dialog.WebSiteLabel);
    // The move comes first so the label is hovered when it is pressed; the down and up messages
    // then make the click.
    SendMouse(dialog, WM_MOUSEMOVE, at.X, at.Y);
    SendMouse(dialog, WM_LBUTTONDOWN, at.X, at.Y, MK_LBUTTON);
    SendMouse(dialog, WM_LBUTTONUP, at.X, at.Y);
    Pump();
    // After the error box the dialog must still be visible, with no modal result set.
    EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
    EXPECT_EQ(mrNone, dialog.ModalResult());

    // A launch that works shows nothing.
    dialog.OpenWebAddress = [&](HWND, const String&) -> intptr_t { return 42; };
    SendMouse(dialog, WM_LBUTTONDOWN, at.X, at.Y, MK_LBUTTON);
    SendMouse(dialog, WM_LBUTTONUP, at.X, at.Y);
    Pump();
  });
  // Restored after Run so later tests see the earlier answerer.
  SetMessageBoxAnswerer(before);
  EXPECT_EQ(1, opened);
  ASSERT_EQ(1u, boxes.size());
  // The box text puts the address in brackets, followed by the code the launcher returned.
  EXPECT_EQ(u"ひらけません: [" + String(kWebSiteAddress) + u"] (ErrorCode: 2)", boxes[0]);
  EXPECT_EQ(mtError, type);
}

TEST_F(AboutTest, TheCreditsBoxSelectsAllOnCtrlAAndOpensNoContextMenu) {
  Run([](TAboutForm& dialog) {
    TMemo& memo = *dialog.CreditMemo;
    const int length = GetWindowTextLengthW(memo.Handle());
    ASSERT_GT(length, 0);
    ASSERT_TRUE(FocusControl(memo));
    // Entering it selects everything; so collapse the selection first.
    memo.SetSelStart(0);
    memo.SetSelLength(0);
    // Ctrl+A must select from 0 across the whole text length.
    SendKey(memo, 'A', ssCtrl);
    Pump();
    EXPECT_EQ(0, memo.SelStart());
    EXPECT_EQ(length, memo.SelLength());

    gMenuOpened = false;
    // The timer fires every 50 ms during the wait. Both a context-menu message and a right-button
    // release are sent, since either one could open a menu.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseMenus);
    const TPoint screen = memo.ClientToScreen({5, 5});
    SendMessageW(memo.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(memo.Handle()),
                 MAKELPARAM(screen.X, screen.Y));
    SendMessageW(memo.Handle(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // Waits until a menu is seen or PumpUntil's limit of 300 runs out; the timer is killed either
    // way before the check.
    PumpUntil([] { return gMenuOpened; }, 300);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(gMenuOpened);
    EXPECT_TRUE(memo.ReadOnly());
  });
}

TEST_F(AboutTest, TheIconIsTheProgramsOwn) {
  using namespace icon_probe;
  // The executable's first icon group, loaded at 48 by 48 to match the square compared below.
  const TIconGroup group = FirstIconGroup();
  ASSERT_TRUE(group.Found);
  HICON own = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), group.Resource(), IMAGE_ICON, 48, 48, 0));
  ASSERT_NE(own, nullptr);
  Run([&](TAboutForm& dialog) {
    auto* found = dynamic_cast<TControl*>(dialog.FindComponent(u"IconImage"));
    ASSERT_NE(found, nullptr);
    TControl& image = *found;
    // The dialog as drawn on screen, frame included: the client area lies at its offset.
    const std::unique_ptr<TBitmap> shot = CaptureWindow(dialog.Handle());
    RECT frame;
    GetWindowRect(dialog.Handle(), &frame);
    POINT client{0, 0};
    ClientToScreen(dialog.Handle(), &client);
    // Position of the icon's top-left corner in the capture: the client origin's offset inside the
    // window frame, plus the image control's position, plus half of the space the control leaves
    // around a 48-pixel icon. For example, a 64-wide control at left 10, with the client 8 pixels
    // in from the frame, gives 8 + 10 + 8 = 26.
    const int left = client.x - frame.left + image.Left() + (image.Width() - 48) / 2;
    const int top = client.y - frame.top + image.Top() + (image.Height() - 48) / 2;
    HDC dc = shot->Canvas().Handle();
    std::vector<COLORREF> shown;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) shown.push_back(GetPixel(dc, left + x, top + y));
    // Drawn over the dialog's own ground, as the dialog draws it.
    const COLORREF ground = GetPixel(dc, left, top);
    // The drawn pixels must match the program's own icon over the sampled ground and must differ
    // from the system's default application icon, so a fallback icon fails.
    EXPECT_EQ(shown, IconPixels(own, 48, ground));
    EXPECT_NE(shown, IconPixels(LoadIconW(nullptr, IDI_APPLICATION), 48, ground));
  });
  // LoadImageW was called without sharing flags, so the icon belongs to the test and is destroyed
  // here.
  DestroyIcon(own);
}

TEST_F(AboutTest, BuiltInCaptionsFitTheirControlsAndNothingOverlaps) {
  Run([](TAboutForm& dialog) {
    EXPECT_EQ(u"KolaPeek2の バージョン じょーほー", dialog.Caption());
    // Each label needs room for its caption's extent, must fit in the client width, must start
    // right of VSpacer and must end above HSpacer.
    for (TLabel* label : {dialog.TitleLabel, dialog.VersionLabel, dialog.AuthorLabel, dialog.WebSiteLabel}) {
      SCOPED_TRACE(ToUtf8(label->Name()));
      EXPECT_FALSE(label->Caption().empty());
      EXPECT_GE(label->Width(), label->CaptionExtent().cx);
      EXPECT_GE(label->Height(), label->CaptionExtent().cy);
      EXPECT_LE(label->Left() + label->Width(), dialog.ClientWidth());
      // VSpacer's right edge is Left + Width, and the strict test against one less than it means
      // the label may start exactly at that edge.
      EXPECT_GT(label->Left(), dialog.VSpacer->Left() + dialog.VSpacer->Width() - 1);
      EXPECT_LE(label->Top() + label->Height(), dialog.HSpacer->Top());
    }
    // Labels one under the other.
    TLabel* labels[] = {dialog.TitleLabel, dialog.VersionLabel, dialog.AuthorLabel, dialog.WebSiteLabel};
    // Consecutive labels may overlap by one pixel at most.
    for (int i = 1; i < 4; ++i) EXPECT_LE(labels[i - 1]->Top() + labels[i - 1]->Height(), labels[i]->Top() + 1);
    EXPECT_GE(dialog.OKButton->Width(), dialog.OKButton->CaptionWidth());
    EXPECT_LE(dialog.CreditMemo->Left() + dialog.CreditMemo->Width(), dialog.OKButton->Left());
    EXPECT_LE(dialog.OKButton->Left() + dialog.OKButton->Width(), dialog.ClientWidth());
    EXPECT_LE(dialog.OKButton->Top() + dialog.OKButton->Height(), dialog.ClientHeight());
    EXPECT_LE(dialog.CreditMemo->Top() + dialog.CreditMemo->Height(), dialog.ClientHeight());
    EXPECT_EQ(u"OK", dialog.OKButton->Caption());

    // Saves an image of the dialog to about.bmp.
    SaveScreenshot(dialog.Handle(), u"about.bmp");
  });
}

}  // namespace
