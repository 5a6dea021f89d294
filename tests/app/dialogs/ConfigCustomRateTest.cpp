/*
 * Tests the custom scaling-rate dialog against a real image view: a 200 by 100 grey bitmap built
 * in memory is loaded into the view, and the dialog is opened through ExecuteConfigCustomRate with
 * the view's options. Run schedules a script for the dialog's modal loop, records whether the
 * dialog was visible when the script ran, and closes it with mrAbort if the script left it open.
 * Each test uses a fresh settings file in the temporary folder, and the dialog reads its position
 * from that file and writes it back on closing. The tests cover live preview while typing,
 * restoring on cancel, the limit that depends on enlarging, stored placement, the main-window
 * hook's lifetime and the layout.
 */
#include "app/dialogs/ConfigCustomRate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "app/formats/IniValues.h"
#include "app/settings/Ini.h"
#include "app/settings/IniStore.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/StdCtrls.h"
#include "QdUnits/controls/QdSpinEdit.h"
#include "tests/app/dialogs/ModalScript.h"
#include "tests/app/dialogs/OnWorkArea.h"
#include "tests/app/settings/IniTestFiles.h"
#include "tests/platform/ui/GuiTest.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

// A 24-bit bottom-up BMP of one grey.
std::vector<uint8_t> GreyBmp(int width, int height) {
  // Rows are padded to a multiple of four bytes: 200 pixels take 600 bytes, which needs no
  // padding, while 1 pixel takes 3 bytes, rounded up to 4.
  const int row = (width * 3 + 3) & ~3;
  // 54 bytes of file and info headers come before the pixels, so the fixture's 200 by 100 image is
  // 54 + 60000 = 60054 bytes.
  const uint32_t size = 54 + row * height;
  // Every byte starts at 0x80, the same value in all three channels; the header bytes are then
  // cleared and filled in.
  std::vector<uint8_t> bytes(size, 0x80);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
  std::memset(bytes.data(), 0, 54);
  bytes[0] = 'B';
  bytes[1] = 'M';
  // BMP header fields at their fixed offsets: file size, offset of the pixels, a 40-byte info
  // header, width, a positive height (meaning bottom-up rows), one plane, 24 bits per pixel, and
  // the size of the pixel data.
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  put16(26, 1);
  put16(28, 24);
  put32(34, row * height);
  return bytes;
}

class ConfigCustomRateTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    FIni = ToString(temp) + u"kp_rate_test.ini";
    // Deleted so each test starts with no stored values; the settings file name is then pointed at
    // this path.
    DeleteFileW(W(FIni));
    SetSettingsFileName(FIni);
    FOwner = NewForm(500, 400);
    View = CreateComponent<TQdImageView>(FOwner);
    View->SetParent(FOwner);
    View->SetBounds(0, 0, 480, 380);
    const std::vector<uint8_t> bmp = GreyBmp(200, 100);
    TMemoryStream stream;
    stream.Write(bmp.data(), static_cast<int32_t>(bmp.size()));
    stream.SetPosition(0);
    View->LoadFromStream(stream);
    // Rate 0.8 with no fitting, so the dialog's switch to custom fitting when it is shown can be
    // observed.
    Options().SetCustomRate(0.8);
    Options().SetScalingType(qstToNone);
    Pump();
  }
  void TearDown() override {
    GuiTest::TearDown();
    // The settings file name is cleared before the file is deleted.
    SetSettingsFileName(String());
    DeleteFileW(W(FIni));
  }

  QdImageView::TViewOptions& Options() { return View->ViewOptions(); }

  // Finds the dialog among the owner's components; this returns nullptr once the dialog has been
  // freed, which the tests use to check that the command freed it.
  TConfigCustomRateForm* Dialog() const {
    for (int i = 0; i < FOwner->ComponentCount(); ++i)
      if (auto* form = dynamic_cast<TConfigCustomRateForm*>(FOwner->Components(i))) return form;
    return nullptr;
  }

  // Runs the command with the script acting in the open dialog; a script that leaves the
  // dialog open gets it closed with mrAbort.
  TModalResult Run(const std::function<void(TConfigCustomRateForm&)>& script,
                   TApplication::TMainWindowHook hook = {}) {
    // The script runs when the dialog's modal loop starts; ScriptRan becomes true only if the
    // dialog was visible at that moment.
    RunInNextModalLoop([this, script] {
      TConfigCustomRateForm* dialog = Dialog();
      // With no dialog the script never runs, and ScriptRan stays false so the test's check fails.
      if (!dialog) return;
      Pump();
      ScriptRan = IsWindowVisible(dialog->Handle()) != FALSE;
      script(*dialog);
      // Dialog() is asked again because the script may already have closed and freed the dialog;
      // otherwise mrAbort ends the modal loop.
      if (Dialog() == dialog && dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    // Reset before executing, so a value left from an earlier Run cannot pass the check.
    ScriptRan = false;
    return ExecuteConfigCustomRate(FOwner, Options(), std::move(hook));
  }

  void Type(TWinControl& control, const String& text) {
    // Characters are posted, not sent, so they go through the message queue as typing does; an
    // lParam of 1 gives each a repeat count of one.
    for (char16_t c : text) PostMessageW(control.Handle(), WM_CHAR, c, 1);
    Pump();
  }

  void Retype(TQdSpinEdit& spin, const String& text) {
    ASSERT_TRUE(FocusControl(spin));
    // Selecting everything first makes the typed text replace the box's content instead of adding
    // to it.
    spin.SelectAll();
    Type(spin, text);
  }

  String Decimal(const char* digits) {
    String text;
    // Each '.' becomes the user's decimal separator, so Decimal("0.5") gives "0,5" where that
    // separator is a comma.
    for (const char* p = digits; *p; ++p) text += *p == '.' ? UserDecimalSeparator() : char16_t(*p);
    return text;
  }

  TForm* FOwner = nullptr;
  TQdImageView* View = nullptr;
  String FIni;
  bool ScriptRan = false;
};

TEST_F(ConfigCustomRateTest, ShowingPreviewsTheCurrentRateAndTypingShowsTheNewRateAtOnceAndEnterKeepsIt) {
  const TModalResult result = Run([this](TConfigCustomRateForm& dialog) {
    // Shown: the box holds the current rate and the view already fits by it.
    EXPECT_EQ(Decimal("0.80"), dialog.SpinEdit001->Text());
    EXPECT_EQ(qstToCustom, Options().ScalingType());
    EXPECT_DOUBLE_EQ(0.8, View->ScalingRate());

    // The new rate applies while typing: the 200 by 100 image at 0.5 shows at 100 by 50.
    Retype(*dialog.SpinEdit001, Decimal("0.5"));
    EXPECT_DOUBLE_EQ(0.5, Options().CustomRate());
    EXPECT_DOUBLE_EQ(0.5, View->ScalingRate());
    EXPECT_EQ(100, View->GetDisplayedWidth());
    EXPECT_EQ(50, View->GetDisplayedHeight());

    // A value outside the limits changes nothing while it stands.
    Retype(*dialog.SpinEdit001, Decimal("0"));
    EXPECT_DOUBLE_EQ(0.5, Options().CustomRate());
    // Typed back to 0.5 so that Enter confirms a valid value.
    Retype(*dialog.SpinEdit001, Decimal("0.5"));

    ASSERT_TRUE(FocusControl(*dialog.SpinEdit001));
    // Enter in the box closes the dialog with OK.
    TypeKey(VK_RETURN);
  });
  EXPECT_TRUE(ScriptRan);
  EXPECT_EQ(mrOk, result);
  EXPECT_EQ(nullptr, Dialog());  // freed
  EXPECT_EQ(qstToCustom, Options().ScalingType());
  EXPECT_DOUBLE_EQ(0.5, Options().CustomRate());
  EXPECT_DOUBLE_EQ(0.5, View->ScalingRate());
}

TEST_F(ConfigCustomRateTest, EscapeCancelAndTheCloseButtonPutTheRateAndFitModeBack) {
  struct TCase {
    const char* Name;
    std::function<void(TConfigCustomRateForm&)> Leave;
  };
  // Four ways to leave, and each must end with mrCancel and undo the preview.
  const TCase cases[] = {
      {"Esc in the box", [](TConfigCustomRateForm& d) {
         ASSERT_TRUE(FocusControl(*d.SpinEdit001));
         TypeKey(VK_ESCAPE);
       }},
      {"Esc on OK", [](TConfigCustomRateForm& d) {
         ASSERT_TRUE(FocusControl(*d.Button001));
         TypeKey(VK_ESCAPE);
       }},
      {"Cancel", [](TConfigCustomRateForm& d) { SendMessageW(d.Button002->Handle(), BM_CLICK, 0, 0); }},
      {"close button", [](TConfigCustomRateForm& d) {
         PostMessageW(d.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
         Pump();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts with window fitting and rate 0.8, so the restored values can be told apart
    // from the typed 0.25.
    Options().SetCustomRate(0.8);
    Options().SetScalingType(qstToWindow);
    const double before = View->ScalingRate();
    // If the view already showed 0.25, the restore check below would prove nothing.
    ASSERT_NE(0.25, before);
    const TModalResult result = Run([&](TConfigCustomRateForm& dialog) {
      // The preview must really change before leaving, so the restore is shown to undo an actual
      // change.
      Retype(*dialog.SpinEdit001, Decimal("0.25"));
      EXPECT_DOUBLE_EQ(0.25, View->ScalingRate());
      c.Leave(dialog);
    });
    EXPECT_TRUE(ScriptRan);
    EXPECT_EQ(mrCancel, result);
    EXPECT_EQ(qstToWindow, Options().ScalingType());
    EXPECT_DOUBLE_EQ(0.8, Options().CustomRate());
    EXPECT_DOUBLE_EQ(before, View->ScalingRate());
  }
}

TEST_F(ConfigCustomRateTest, TheLimitFollowsEnlarging) {
  // Enlarging off: at most 1.0, so a stored 2.5 is cut to 1.0 and typing 2.5 is refused.
  Options().SetAllowEnlargeAtFitting(false);
  Options().SetCustomRate(2.5);
  Run([this](TConfigCustomRateForm& dialog) {
    EXPECT_DOUBLE_EQ(1.0, dialog.SpinEdit001->MaxValue());
    // A stored rate above the maximum is cut down as soon as the dialog is shown.
    EXPECT_DOUBLE_EQ(1.0, Options().CustomRate());
    Retype(*dialog.SpinEdit001, Decimal("2.5"));
    // 2.5 is above the 1.0 maximum, so the typed value is refused and the rate stays 1.0.
    EXPECT_DOUBLE_EQ(1.0, Options().CustomRate());
    EXPECT_DOUBLE_EQ(1.0, View->ScalingRate());
    // OK keeps the cut value after the dialog closes.
    SendMessageW(dialog.Button001->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_DOUBLE_EQ(1.0, Options().CustomRate());

  // Enlarging on: up to 8.0.
  Options().SetAllowEnlargeAtFitting(true);
  Run([this](TConfigCustomRateForm& dialog) {
    EXPECT_DOUBLE_EQ(8.0, dialog.SpinEdit001->MaxValue());
    Retype(*dialog.SpinEdit001, Decimal("2.5"));
    EXPECT_DOUBLE_EQ(2.5, Options().CustomRate());
    EXPECT_DOUBLE_EQ(2.5, View->ScalingRate());
    // 200 pixels at 2.5 gives 500.
    EXPECT_EQ(500, View->GetDisplayedWidth());
    SendMessageW(dialog.Button001->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_DOUBLE_EQ(2.5, Options().CustomRate());
}

TEST_F(ConfigCustomRateTest, ThePositionComesFromTheSettingsFileAndGoesBackOnClosing) {
  // An unrelated key is written next to the dialog's place, so the test can check that closing
  // keeps the rest of the file.
  UpdateIniFile(FIni, [](TIniFile& ini) {
    ini.WriteString(u"Other", u"Key", u"kept");
    IniWriteInteger(ini, u"ConfigCustomRateForm", u"Left", 140);
    IniWriteInteger(ini, u"ConfigCustomRateForm", u"Top", 150);
  });
  // Made here rather than by the command, so that it reads this file when shown.
  TConfigCustomRateForm* dialog = CreateComponent<TConfigCustomRateForm>(FOwner, Options());
  RunInNextModalLoop([dialog] {
    EXPECT_EQ(140, dialog->Left());
    EXPECT_EQ(150, dialog->Top());
    // The dialog is moved and then cancelled; the new position is still written on closing.
    dialog->SetBounds(170, 180, dialog->Width(), dialog->Height());
    SendMessageW(dialog->Button002->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(mrCancel, dialog->ShowModal());
  dialog->Free();
  const TIniFile ini = ReadIniFile(FIni);
  EXPECT_EQ(170, IniReadInteger(ini, u"ConfigCustomRateForm", u"Left", -1));
  EXPECT_EQ(180, IniReadInteger(ini, u"ConfigCustomRateForm", u"Top", -1));
  EXPECT_EQ(u"kept", ini.ReadString(u"Other", u"Key", u""));
}

TEST_F(ConfigCustomRateTest, TheMainWindowsFilterSitsOnTheApplicationWindowWhileTheDialogExists) {
  // A private message number that only this test's hook looks for.
  constexpr UINT kProbe = WM_APP + 77;
  int seen = 0;
  // The hook counts probe messages and returns false for every message.
  auto hook = [&seen](TMessage& message) {
    if (message.Msg == kProbe) ++seen;
    return false;
  };
  Run(
      [&](TConfigCustomRateForm& dialog) {
        // Sent to the application window while the dialog exists, so the hook must see it exactly
        // once.
        SendMessageW(Application().Handle(), kProbe, 0, 0);
        EXPECT_EQ(1, seen);
        SendMessageW(dialog.Button002->Handle(), BM_CLICK, 0, 0);
      },
      hook);
  // Sent again after the dialog is gone: the count must stay at 1, which shows the hook was
  // removed.
  SendMessageW(Application().Handle(), kProbe, 0, 0);
  EXPECT_EQ(1, seen);
}

TEST_F(ConfigCustomRateTest, BuiltInCaptionsFitTheirButtonsAndNothingOverlaps) {
  Run([](TConfigCustomRateForm& dialog) {
    EXPECT_EQ(u"KolaPeek2 - ばいりつ", dialog.Caption());
    EXPECT_EQ(u"OK", dialog.Button001->Caption());
    EXPECT_EQ(u"キャンセル", dialog.Button002->Caption());
    TControl* controls[] = {dialog.SpinEdit001, dialog.Button001, dialog.Button002};
    for (TButton* button : {dialog.Button001, dialog.Button002})
      EXPECT_GE(button->Width(), button->CaptionWidth()) << ToUtf8(button->Caption());
    for (TControl* a : controls) {
      EXPECT_LE(a->Left() + a->Width(), dialog.ClientWidth());
      EXPECT_LE(a->Top() + a->Height(), dialog.ClientHeight());
      for (TControl* b : controls) {
        if (a == b) continue;
        // Two rectangles are apart when one lies wholly to the left of, right of, above or below
        // the other; touching edges count as apart.
        const bool apart = a->Left() + a->Width() <= b->Left() || b->Left() + b->Width() <= a->Left() ||
                           a->Top() + a->Height() <= b->Top() || b->Top() + b->Height() <= a->Top();
        EXPECT_TRUE(apart) << ToUtf8(a->Name()) << " and " << ToUtf8(b->Name());
      }
    }
    // The title bar shows the whole caption.
    EXPECT_LT(TitleTextWidth(dialog.Handle()) + TitleButtonsWidth(), dialog.Width());
    // Saves an image of the dialog to customrate.bmp before OK closes it.
    SaveScreenshot(dialog.Handle(), u"customrate.bmp");
    SendMessageW(dialog.Button001->Handle(), BM_CLICK, 0, 0);
  });
}

}  // namespace

// An owner in the screen's top left corner, lower than the dialog: centred on it the
// dialog would start above the screen; a stored place off the screen likewise. It opens
// on the work area either way and keeps that place.
TEST_F(ConfigCustomRateTest, TheDialogOpensOnTheWorkAreaWhereverCentringOrItsStoredPlaceWouldPutIt) {
  // The owner is placed in the top-left corner and is only 40 pixels tall. Each case stores one
  // off-screen place in the settings file before the dialog opens.
  FOwner->SetBounds(0, 0, 300, 40);
  Pump();
  for (const TOffScreenPlace& c : OffScreenPlaces()) {
    SCOPED_TRACE(c.Name);
    StorePlace(FIni, u"ConfigCustomRateForm", c);
    RECT work{};
    Run([&](TConfigCustomRateForm& dialog) {
      // The work area is taken from the dialog's own window, so the saved place is checked against
      // the area of the monitor that holds it.
      work = WorkAreaOf(dialog.Handle());
      EXPECT_TRUE(OnWorkArea(dialog));
      SendMessageW(dialog.Button002->Handle(), BM_CLICK, 0, 0);
    });
    EXPECT_TRUE(ScriptRan);
    // Closing writes a place, and that place must lie on the same work area.
    EXPECT_TRUE(SavedOnWorkArea(FIni, u"ConfigCustomRateForm", work));
  }
}

// The settings file held as the dialog opens and let go while it is open: the stored
// place, which the dialog never read, stays unless the user moves the dialog.
TEST_F(ConfigCustomRateTest, APlaceItCouldNotReadIsKeptUnlessTheDialogIsMoved) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "not moved");
    // Each round starts from a fresh file holding a known place and an unrelated key.
    DeleteFileW(W(FIni));
    UpdateIniFile(FIni, [](TIniFile& ini) {
      ini.WriteString(u"Other", u"Key", u"kept");
      IniWriteInteger(ini, u"ConfigCustomRateForm", u"Left", 140);
      IniWriteInteger(ini, u"ConfigCustomRateForm", u"Top", 150);
    });
    TBoxRecorder boxes;
    TRetryCounter noRealWaits;
    // The file is held while the dialog opens, so reading it fails; exactly one box is recorded
    // for that failure, and closing must add none.
    auto holder = std::make_unique<TFileHolder>(FIni);
    ASSERT_TRUE(holder->Held());
    std::pair<int, int> place{140, 150};
    Run([&](TConfigCustomRateForm& dialog) {
      ASSERT_EQ(boxes.Boxes.size(), 1u);
      // Released while the dialog is open, so the close can write the file.
      holder.reset();
      if (moved) {
        // Moved by 7 and 9, so a written place differs from the stored 140,150.
        dialog.SetBounds(dialog.Left() + 7, dialog.Top() + 9, dialog.Width(), dialog.Height());
        place = {dialog.Left(), dialog.Top()};
      }
      SendMessageW(dialog.Button002->Handle(), BM_CLICK, 0, 0);
    });
    EXPECT_TRUE(ScriptRan);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    const TIniFile ini = ReadIniFileAgain(FIni);
    // Unmoved, the file keeps 140,150 even though the dialog opened elsewhere; moved, it holds the
    // new place.
    EXPECT_EQ(IniReadInteger(ini, u"ConfigCustomRateForm", u"Left", -1), place.first);
    EXPECT_EQ(IniReadInteger(ini, u"ConfigCustomRateForm", u"Top", -1), place.second);
    EXPECT_EQ(ini.ReadString(u"Other", u"Key", u""), u"kept");
  }
}
