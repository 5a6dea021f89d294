/*
 * Tests the option dialog against a live main window: each control's link to the options of the
 * tab set, list, hex, text and image views, the settings file written on close, the layout of the
 * built-in and translated captions, the key filter and the place the dialog opens at. Each test
 * drives the dialog with real window messages and then pumps the queue so that the handlers have
 * run before it checks anything. The colour, font and open dialogs are answered by callbacks given
 * to TDialogAnswer, which act on the common dialog's own controls. The fixture deletes the
 * settings file before every test and requires the global dialog pointer to be null after
 * teardown.
 */
#include "app/dialogs/Option.h"

#include <commdlg.h>
#include <dlgs.h>

#include <cmath>
#include <functional>
#include <map>

#include "app/dialogs/LangDialogs.h"
#include "app/formats/IniValues.h"
#include "app/settings/IniStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/SystemInfo.h"
#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdSpinEdit.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "tests/app/dialogs/OnWorkArea.h"
#include "tests/app/window/MainFormFixture.h"
#include "tests/platform/ui/DialogAnswer.h"
#include "tests/platform/ui/WindowCapture.h"

namespace {

// Posts the WM_COMMAND a button of the dialog would send when clicked. It is posted rather than
// sent, so it is handled by the common dialog's own loop after the answering callback has
// returned.
void Press(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The colour dialog's red, green and blue boxes.
constexpr int kRedEdit = 706, kGreenEdit = 707, kBlueEdit = 708;

// Answers the colour dialog with a colour typed into its boxes, or cancels it.
bool AnswerColor(HWND dialog, TColor color, bool confirm) {
  // A window without the red box is reported as not answered and left untouched, so the callback
  // does not act on some other window as if it were the colour dialog.
  if (!GetDlgItem(dialog, kRedEdit)) return false;
  if (confirm) {
    // The COLORREF splits into its three bytes. For RGB(0x21, 0xB4, 0x57) the boxes get 33, 180
    // and 87. Every colour passed here is built with RGB, so the cast yields its channels
    // directly.
    const COLORREF rgb = static_cast<COLORREF>(color);
    SetDlgItemInt(dialog, kRedEdit, GetRValue(rgb), FALSE);
    SetDlgItemInt(dialog, kGreenEdit, GetGValue(rgb), FALSE);
    SetDlgItemInt(dialog, kBlueEdit, GetBValue(rgb), FALSE);
  }
  // On a cancel the boxes keep what the dialog showed, and no colour comes back.
  Press(dialog, confirm ? IDOK : IDCANCEL);
  return true;
}

// Pixels of the bitmap within tolerance of the colour in each of red, green and blue.
int CountNear(const TBitmap& shot, TColor color, int tolerance = 4) {
  // ColorToRGB turns a system colour such as clBtnFace into its current RGB value. This lets the
  // count work for a system colour as well as for a plain RGB one.
  const COLORREF want = static_cast<COLORREF>(ColorToRGB(color));
  // Counts every pixel of the bitmap, with no stop at a first match. Callers compare the total
  // against 0 or against an earlier count.
  int count = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) {
      // Canvas() is not const, hence the const_cast. Each pixel is read through the canvas one at
      // a time.
      const COLORREF got = static_cast<COLORREF>(const_cast<TBitmap&>(shot).Canvas().Pixel(x, y));
      // Each channel must be within the tolerance. With 4, a pixel (0x25, 0xB0, 0x57) against
      // (0x21, 0xB4, 0x57) differs by 4, 4 and 0 and counts. A difference of 5 in any channel
      // leaves it out.
      if (std::abs(GetRValue(got) - GetRValue(want)) <= tolerance &&
          std::abs(GetGValue(got) - GetGValue(want)) <= tolerance &&
          std::abs(GetBValue(got) - GetBValue(want)) <= tolerance)
        ++count;
    }
  // Zero when no pixel is near the colour, which includes an empty bitmap.
  return count;
}

// Writes a number given with '.' in the user's decimal separator and copies every other character
// as it is. With a comma separator, "3.5" becomes "3,5", so a box gets what a user of that locale
// would type.
String Decimal(const char* digits) {
  String text;
  // Only '.' is replaced; the digits are widened to char16_t one by one.
  for (const char* p = digits; *p; ++p) text += *p == '.' ? UserDecimalSeparator() : char16_t(*p);
  return text;
}

// Saves the screen's pixels under the window as a PNG into the folder KP_SCREENSHOTS
// names, when it is set: the child windows included, as a person sees them.
void SaveScreenOf(HWND window, const char16_t* name) {
  // When the variable is unset, nothing is redrawn or saved.
  if (!std::getenv("KP_SCREENSHOTS")) return;
  // A screen grab takes whatever is on screen, so the frame and every child are painted at once
  // first. The Pump lets any painting that was posted meanwhile finish before the area is read.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  // The window rectangle includes the frame and title bar, so the saved picture shows the whole
  // dialog.
  RECT area;
  GetWindowRect(window, &area);
  SaveScreenAreaPng(area, name);
}

}  // namespace

// The main-window fixture, extended with ways to open the option dialog and drive its controls. It
// also counts how often the list's thumbnails are remade.
class OptionTest : public MainFormTest {
 protected:
  // Without the settings file the dialog starts from the built-in defaults, with no page or place
  // stored by an earlier test.
  void SetUp() override {
    MainFormTest::SetUp();
    DeleteFileW(W(SettingsFileName()));
  }
  // Checked after the base teardown: by then every dialog a test opened must have been freed and
  // the global pointer cleared.
  void TearDown() override {
    MainFormTest::TearDown();
    EXPECT_EQ(nullptr, OptionForm);
  }

  // The main window (unless one is open) and the dialog, shown and settled, away from
  // the main window so that nothing the dialogs cover needs painting afterwards.
  TOptionForm& Dialog(std::vector<String> args = {}) {
    // A test that has already opened the main window with its own files keeps it, and the
    // arguments are ignored then.
    if (!FForm) Open(std::move(args));
    // ShowOptionForm sets the global OptionForm, and the reference returned below is taken from
    // it.
    ShowOptionForm(*FForm);
    EXPECT_NE(nullptr, OptionForm);
    TOptionForm& dialog = *OptionForm;
    // Placed 10 pixels to the right of the main window and 20 from the top. A main window at left
    // 0 that is 648 wide puts the dialog at x 658.
    dialog.SetBounds(FForm->Left() + FForm->Width() + 10, 20, dialog.Width(), dialog.Height());
    Pump();
    return dialog;
  }

  // Looks a control up by its name and reports the name when there is no such control.
  template <class T>
  static T& Get(const TOptionForm& dialog, const String& name) {
    T* control = dialog.Control<T>(name);
    EXPECT_NE(nullptr, control) << ToUtf8(name);
    return *control;
  }

  // The tab set drives the page control, and the assert checks that the page followed. Pages 0 to
  // 4 match a control's tag in hundreds minus one: tag 101 is on page 0 and tag 404 on page 3.
  static void ShowPage(TOptionForm& dialog, int page) {
    dialog.OptionTabSet->SetTabIndex(page);
    Pump();
    ASSERT_EQ(page, dialog.OptionPageControl->ActivePageIndex());
  }

  // Sent, not posted, at client point (3, 3), so the control's click handling has run when this
  // returns. The colour panels are clicked this way because they are not buttons.
  static void Click(TWinControl& control) {
    SendMouse(control, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    SendMouse(control, WM_LBUTTONUP, 3, 3);
  }
  // BM_CLICK is sent, so the click handler, and any option it writes, has finished when this
  // returns, and checks may follow without a Pump.
  static void ClickButton(TWinControl& button) { SendMessageW(button.Handle(), BM_CLICK, 0, 0); }

  // Typed as the user types: the box's text selected and replaced character by character.
  static void Retype(TWinControl& box, const String& text) {
    // A box that cannot take the focus fails the test here instead of receiving the keys somewhere
    // else.
    ASSERT_TRUE(FocusControl(box));
    // Selecting all makes the first character replace the old text, and each later one is
    // appended. "150" therefore passes through "1" and "15", and the box sees each of these values
    // in turn.
    SendMessageW(box.Handle(), EM_SETSEL, 0, -1);
    // Posted with a repeat count of 1 and delivered in order by the Pump.
    for (char16_t c : text) PostMessageW(box.Handle(), WM_CHAR, c, 1);
    Pump();
  }

  // The colour panel clicked and the colour dialog answered.
  void PickColor(TOptionForm& dialog, const String& panel, TColor color, bool confirm = true) {
    // The answer object lives through the click and the Pump after it, so it covers the colour
    // dialog the click opens.
    TDialogAnswer answer([&](HWND window) { return AnswerColor(window, color, confirm); });
    // The panel opens the colour dialog; what the dialog returns decides whether the option
    // changes.
    Click(Get<TQdPanel>(dialog, panel));
    Pump();
  }

  // Counts the runs of the list's thumbnail command (which remakes the thumbnails).
  void CountThumbnailRuns() {
    // Wraps the command's handler: each run is counted and then passed on to the earlier handler,
    // so the thumbnails are still remade. Only runs after this call are counted.
    TAction& action = FForm->Action(u"ActViewSubShowListByThumbnail");
    auto previous = action.OnExecute;
    // The wrapper captures the previous handler by value, so it keeps working even if OnExecute is
    // replaced later.
    action.OnExecute = [this, previous](TAction& sender) {
      ++FThumbnailRuns;
      if (previous) previous(sender);
    };
  }
  // Callers run this before CountThumbnailRuns, so remaking thumbnails for the mode switch itself
  // is not counted.
  void ShowThumbnails() {
    // The list panel must be visible for thumbnail mode to show anything.
    FForm->ListPanel->SetVisible(true);
    FForm->SetIsThumbnailMode(true);
    Pump();
  }

  // Group g of the page: its caption fits it and it lies inside the page apart from the
  // groups after it; each of its controls shows the dialog's font, a caption that fits
  // and lies inside the group apart from the others. Returns the captions measured.
  static int ExpectGroupLaidOut(const TOptionForm& dialog, TTabSheet& sheet, int g) {
    // Only group boxes are laid out here. Any other control at that index is reported, and nothing
    // is measured for it.
    auto* group = dynamic_cast<TGroupBox*>(sheet.Controls(g));
    if (!group) {
      ADD_FAILURE() << "not a group: " << ToUtf8(sheet.Controls(g)->Name());
      return 0;
    }
    // Two rectangles are apart when one lies wholly left of, right of, above or below the other.
    // Touching edges count as apart, so a control at left 0 and 10 wide is apart from one at left
    // 10.
    auto apart = [](const TControl& a, const TControl& b) {
      return a.Left() + a.Width() <= b.Left() || b.Left() + b.Width() <= a.Left() ||
             a.Top() + a.Height() <= b.Top() || b.Top() + b.Height() <= a.Top();
    };
    // A group's caption needs 16 pixels beyond its text width. An 84-pixel text needs a group at
    // least 100 wide.
    EXPECT_LE(MeasureCaption(dialog.Font(), group->Caption()).cx + 16, group->Width());
    EXPECT_GE(group->Left(), 0);
    EXPECT_GE(group->Top(), 0);
    // The group must lie within the sheet's client area on all four sides.
    EXPECT_LE(group->Left() + group->Width(), sheet.ClientWidth());
    EXPECT_LE(group->Top() + group->Height(), sheet.ClientHeight());
    // The height of one line of the dialog's font, measured on "0". Every control in the group
    // must start below this line, so that none covers the group's caption.
    const int captionHeight = MeasureCaption(dialog.Font(), u"0").cy;
    int measured = 0;
    for (int i = 0; i < group->ControlCount(); ++i) {
      TControl* a = group->Controls(i);
      SCOPED_TRACE(ToUtf8(a->Name()));
      // Each control must use the dialog's font by name and height, which the caption measurements
      // below rely on.
      EXPECT_EQ(dialog.Font().Name(), a->Font().Name());
      EXPECT_EQ(dialog.Font().Height(), a->Font().Height());
      // Only labels and button controls (buttons, check boxes, radio buttons) have their captions
      // measured. Spin edits, combo boxes and panels get only the font and position checks.
      if (dynamic_cast<TLabel*>(a) || dynamic_cast<TButtonControl*>(a)) {
        EXPECT_FALSE(a->Caption().empty());
        const int textWidth = MeasureCaption(dialog.Font(), a->Caption()).cx;
        EXPECT_GT(textWidth, 0);
        EXPECT_GE(a->Width(), textWidth);
        if (auto* button = dynamic_cast<TButtonControl*>(a)) {
          // A button control is also held to its own CaptionWidth, which may be larger than the
          // bare text width.
          EXPECT_GE(a->Width(), button->CaptionWidth());
        }
        // Counts the captions measured for the caller's total.
        ++measured;
      }
      // A margin of 2 pixels inside the group on the left, right and bottom, and the caption line
      // at the top.
      EXPECT_GE(a->Left(), 2);
      EXPECT_GE(a->Top(), captionHeight);
      EXPECT_LE(a->Left() + a->Width(), group->ClientWidth() - 2);
      EXPECT_LE(a->Top() + a->Height(), group->ClientHeight() - 2);
      // Each pair is compared once, with j running past i.
      for (int j = i + 1; j < group->ControlCount(); ++j) {
        TControl* b = group->Controls(j);
        EXPECT_TRUE(apart(*a, *b)) << ToUtf8(a->Name()) << " and " << ToUtf8(b->Name());
      }
    }
    // Compared only with the controls after it on the sheet. The earlier ones were compared when
    // they themselves were group g.
    for (int h = g + 1; h < sheet.ControlCount(); ++h)
      EXPECT_TRUE(apart(*group, *sheet.Controls(h))) << ToUtf8(sheet.Controls(h)->Name());
    // The caller adds these counts up over all pages.
    return measured;
  }

  // Runs of the thumbnail command since CountThumbnailRuns. Tests that open several main windows
  // reset it by hand.
  int FThumbnailRuns = 0;
};

// Worked cases of the tag rule: "Button0012" ends in "012" and gives 12. "Edit5x1" has a letter
// among its last three characters, "A1" has fewer than three, and an empty name has none, so each
// gives -1. "007" gives 7.
TEST_F(OptionTest, TagsComeFromTheLastThreeCharactersOfTheName) {
  const struct {
    const char16_t* Name;
    int Tag;
  } cases[] = {{u"SpinEdit101", 101}, {u"Panel311", 311}, {u"Button0012", 12}, {u"Edit5x1", -1},
               {u"CloseButton", -1}, {u"A1", -1},        {u"", -1},         {u"007", 7}};
  // Unowned holder for the probe components; each probe is freed before the next is made.
  TComponent holder(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    TComponent* named = CreateComponent<TComponent>(&holder);
    // The empty case keeps the component unnamed.
    if (*c.Name) named->SetName(c.Name);
    EXPECT_EQ(c.Tag, TOptionForm::GetTagFromName(*named));
    named->Free();
  }
  // The dialog's own controls carry the tag their names give.
  TOptionForm& dialog = Dialog();
  EXPECT_EQ(101, Get<TQdSpinEdit>(dialog, u"SpinEdit101").Tag());
  EXPECT_EQ(405, Get<TRadioButton>(dialog, u"RadioButton405").Tag());
}

// The dialog is modeless: a second run of the command keeps the same instance, the main window
// stays enabled, and the close button frees it and clears the global pointer.
TEST_F(OptionTest, TheMainWindowsCommandOpensOneDialogAndClosingFreesIt) {
  Open({});
  FForm->Action(u"ActToolShowOption").Execute();
  // The dialog is shown only once the queue has been pumped.
  Pump();
  TOptionForm* first = OptionForm;
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(IsWindowVisible(first->Handle()));
  EXPECT_FALSE(first->Modal());
  FForm->Action(u"ActToolShowOption").Execute();
  // The command does not make a second dialog while one exists.
  EXPECT_EQ(first, OptionForm);
  // The main window still works meanwhile.
  EXPECT_TRUE(IsWindowEnabled(FForm->Handle()));
  ClickButton(*first->CloseButton);
  Pump();
  EXPECT_EQ(nullptr, OptionForm);
}

// Every spin edit: its limits and the value of its option, and a value typed within the
// limits reaching the option at once.
TEST_F(OptionTest, EachSpinEditShowsItsOptionAndWritesATypedValueAtOnce) {
  // Every spin edit, with its limits, a value inside them and a getter for the option it writes.
  Open({});
  TMainForm& main = *FForm;
  auto& image = main.ImageView201->ViewOptions();
  // Custom scaling is set first, because only the custom fit enables the custom rate box.
  image.SetScalingType(qstToCustom);
  TOptionForm& dialog = Dialog();
  const struct {
    const char16_t* Name;
    double Min, Max;
    const char* Typed;
    std::function<double()> Option;
  } rows[] = {
      {u"SpinEdit101", 100, 200, "150", [&] { return main.TabSet201->TabOptions().TabWidth(); }},
      {u"SpinEdit102", 26, 52, "40", [&] { return main.TabSet201->TabOptions().TabHeight(); }},
      {u"SpinEdit201", 1, 5, "4", [&] { return main.Thumbnailer().FrameWidth; }},
      {u"SpinEdit202", 16, 320, "200", [&] { return main.ThumbThumbnailSize(); }},
      {u"SpinEdit203", 0, 255, "128", [&] { return main.Grid101->ViewOptions().SelectedColorAlphaBlendValue(); }},
      {u"SpinEdit301", 15, 30, "22", [&] { return main.BinaryView201->ViewOptions().LineHeight(); }},
      {u"SpinEdit302", 60, 120, "90", [&] { return main.TextView201->ViewOptions().ColumnCount(); }},
      {u"SpinEdit303", 15, 30, "25", [&] { return main.TextView201->ViewOptions().LineHeight(); }},
      {u"SpinEdit401", 100, 400, "250", [&] { return image.LoupeWidth(); }},
      {u"SpinEdit402", 100, 400, "300", [&] { return image.LoupeHeight(); }},
      {u"SpinEdit403", 1.0, 20.0, "3.5", [&] { return image.LoupeScalingRate(); }},
      {u"SpinEdit404", 0.01, 1.0, "0.25", [&] { return image.CustomRate(); }},
  };
  // Each row is checked on its own page. The option must follow the typed value before the next
  // row starts.
  for (const auto& row : rows) {
    SCOPED_TRACE(ToUtf8(row.Name));
    TQdSpinEdit& spin = Get<TQdSpinEdit>(dialog, row.Name);
    // The page comes from the tag: SpinEdit303 has tag 303, so it is on page 303 / 100 - 1 = 2.
    ShowPage(dialog, spin.Tag() / 100 - 1);
    EXPECT_DOUBLE_EQ(row.Min, spin.MinValue());
    EXPECT_DOUBLE_EQ(row.Max, spin.MaxValue());
    // SpinNumberToFloat turns the spin's stored value into a double, which is compared within
    // 1e-9.
    EXPECT_NEAR(row.Option(), SpinNumberToFloat(spin.Value()), 1e-9);
    EXPECT_TRUE(spin.Enabled()) << "the custom fit is on";
    // Typed in the user's decimal form and read back with atof from the '.' form. atof uses the C
    // locale's '.' unless the program changes the locale.
    Retype(spin, Decimal(row.Typed));
    EXPECT_NEAR(std::atof(row.Typed), row.Option(), 1e-9);
  }
  // The two fractional boxes show 1 and 2 decimal places, so a rate of 1 shows as "1.00".
  EXPECT_EQ(1, dialog.Control<TQdSpinEdit>(u"SpinEdit403")->DecimalPlaces());
  EXPECT_EQ(2, dialog.Control<TQdSpinEdit>(u"SpinEdit404")->DecimalPlaces());
}

// A value above the limit is shown but not applied. Once the value is back within the limits it is
// applied, and the thumbnails are remade for each value applied.
TEST_F(OptionTest, AThumbnailSizeOutsideItsLimitsChangesNothingUntilItIsBackWithin) {
  Open({});
  ShowThumbnails();
  CountThumbnailRuns();
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 1);
  // Thumbnail size box, with limits 16 to 320.
  TQdSpinEdit& size = Get<TQdSpinEdit>(dialog, u"SpinEdit202");
  const int before = FForm->ThumbThumbnailSize();
  // Pasted whole: 350 is above the limit.
  ASSERT_TRUE(FocusControl(size));
  SendMessageW(size.Handle(), EM_SETSEL, 0, -1);
  // EM_REPLACESEL puts "350" in at once, with no shorter value on the way, so the only value the
  // box sees is above the limit of 320. TRUE lets the replacement be undone.
  SendMessageW(size.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"350"));
  Pump();
  EXPECT_EQ(u"350", size.Text());
  EXPECT_EQ(before, FForm->ThumbThumbnailSize());
  EXPECT_EQ(0, FThumbnailRuns);
  // Backspace: 35 is within.
  PostMessageW(size.Handle(), WM_CHAR, VK_BACK, 1);
  Pump();
  EXPECT_EQ(u"35", size.Text());
  EXPECT_EQ(35, FForm->ThumbThumbnailSize());
  EXPECT_EQ(1, FThumbnailRuns);
  // Typed from the start, "1" and "15" are below the limit, "150" is within.
  Retype(size, u"150");
  EXPECT_EQ(150, FForm->ThumbThumbnailSize());
  EXPECT_EQ(2, FThumbnailRuns);
}

// The custom rate's upper limit is 1.0 while enlarging at fitting is off and 8.0 while it is on.
// Switching enlarging off cuts a rate above 1.0 down to 1.0, and the fit mode is kept.
TEST_F(OptionTest, TheCustomRateLimitFollowsEnlargingAndSwitchingItOffCutsTheRate) {
  Open({});
  auto& image = FForm->ImageView201->ViewOptions();
  image.SetAllowEnlargeAtFitting(false);
  image.SetScalingType(qstToCustom);
  image.SetCustomRate(0.5);
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 3);
  TQdSpinEdit& rate = Get<TQdSpinEdit>(dialog, u"SpinEdit404");
  TCheckBox& enlarge = Get<TCheckBox>(dialog, u"CheckBox404");
  EXPECT_FALSE(enlarge.Checked());
  EXPECT_DOUBLE_EQ(1.0, rate.MaxValue());
  // 2.5 is above the 1.0 limit, so the rate stays at 0.5.
  Retype(rate, Decimal("2.5"));
  EXPECT_DOUBLE_EQ(0.5, image.CustomRate()) << "above the limit while enlarging is off";

  // Switched on, the limit becomes 8.0 and the same 2.5 is taken.
  ClickButton(enlarge);
  EXPECT_TRUE(image.AllowEnlargeAtFitting());
  EXPECT_DOUBLE_EQ(8.0, rate.MaxValue());
  Retype(rate, Decimal("2.5"));
  EXPECT_DOUBLE_EQ(2.5, image.CustomRate());

  // Switched off again, the 2.5 is cut to 1.0 and shown with two decimal places.
  ClickButton(enlarge);
  EXPECT_FALSE(image.AllowEnlargeAtFitting());
  EXPECT_DOUBLE_EQ(1.0, rate.MaxValue());
  EXPECT_DOUBLE_EQ(1.0, image.CustomRate());
  EXPECT_EQ(Decimal("1.00"), rate.Text());
  EXPECT_EQ(qstToCustom, image.ScalingType());
}

// RadioButton401 to RadioButton405 set the scaling modes 0 to 4. qstToWindow is checked on
// RadioButton404, so it is mode 3.
TEST_F(OptionTest, TheFitModeButtonsSetTheModeAndOnlyTheCustomOneEnablesTheRate) {
  Open({});
  FForm->ImageView201->ViewOptions().SetScalingType(qstToWindow);
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 3);
  EXPECT_TRUE(Get<TRadioButton>(dialog, u"RadioButton404").Checked());
  TQdSpinEdit& rate = Get<TQdSpinEdit>(dialog, u"SpinEdit404");
  EXPECT_FALSE(rate.Enabled());
  // Mode 4 is visited twice, so the rate box is seen enabled again after another mode disabled it.
  for (int mode : {4, 0, 1, 2, 4, 3}) {
    SCOPED_TRACE(mode);
    TRadioButton& button = Get<TRadioButton>(dialog, u"RadioButton" + IntToStr(401 + mode));
    ClickButton(button);
    EXPECT_TRUE(button.Checked());
    EXPECT_EQ(mode, FForm->ImageView201->ViewOptions().ScalingType());
    // Only mode 4, the custom fit, enables the rate box.
    EXPECT_EQ(mode == 4, rate.Enabled());
  }
}

// The icon size list holds 16, 32 and 48, and the byte group list holds 1, 2, 4, 8 and 16.
// Choosing an item sets its option, and a new icon size remakes the thumbnails once.
TEST_F(OptionTest, TheListsShowTheirItemsAndAChoiceIsStored) {
  Open({});
  FForm->SetThumbIconSize(48);
  ShowThumbnails();
  CountThumbnailRuns();
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 1);
  TComboBox& icons = Get<TComboBox>(dialog, u"ComboBox201");
  // Exactly three items. A size of 48 selects index 2.
  ASSERT_EQ(3, icons.Count());
  EXPECT_EQ(u"16", icons.Items(0));
  EXPECT_EQ(u"32", icons.Items(1));
  EXPECT_EQ(u"48", icons.Items(2));
  EXPECT_EQ(2, icons.ItemIndex());
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would bring is
  // sent to the parent by hand.
  auto choose = [](TComboBox& combo, int index) {
    SendMessageW(combo.Handle(), CB_SETCURSEL, index, 0);
    SendMessageW(GetParent(combo.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo.Handle()), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo.Handle()));
    Pump();
  };
  choose(icons, 1);
  // Index 1 holds 32.
  EXPECT_EQ(32, FForm->ThumbIconSize());
  EXPECT_EQ(1, FThumbnailRuns);

  ShowPage(dialog, 2);
  TComboBox& groups = Get<TComboBox>(dialog, u"ComboBox301");
  ASSERT_EQ(5, groups.Count());
  const char16_t* items[] = {u"1", u"2", u"4", u"8", u"16"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items[i], groups.Items(i));
  // The byte group's value is its item index, so index 3, the "8" item, is qbg8Byte.
  EXPECT_EQ(FForm->BinaryView201->ViewOptions().ByteGroup(), groups.ItemIndex());
  choose(groups, 3);
  EXPECT_EQ(qbg8Byte, FForm->BinaryView201->ViewOptions().ByteGroup());
}

// A stored icon size missing from the list, such as 256, 24 or 0, leaves the list with no
// selection. Closing the dialog then leaves the size as it was.
TEST_F(OptionTest, AnIconSizeTheListDoesNotHoldSelectsNothingAndChangesNothing) {
  for (int size : {256, 24, 0}) {
    SCOPED_TRACE(size);
    Open({});
    FForm->SetThumbIconSize(size);
    TOptionForm& dialog = Dialog();
    EXPECT_EQ(-1, Get<TComboBox>(dialog, u"ComboBox201").ItemIndex());
    EXPECT_EQ(size, FForm->ThumbIconSize());
    ClickButton(*dialog.CloseButton);
    Pump();
    EXPECT_EQ(size, FForm->ThumbIconSize());
    // Each round closes the main window, so the next Open makes a fresh one with its own dialog.
    CloseWindow();
  }
}

// When framed thumbnails are shown, opening the dialog remakes them once; without the frame it
// does not. Toggling the frame box then adds one run either way.
TEST_F(OptionTest, OpeningWithFramedThumbnailsShownRemakesThemOnce) {
  for (bool frame : {true, false}) {
    SCOPED_TRACE(frame);
    Open({});
    FForm->SetThumbShowFrame(frame);
    ShowThumbnails();
    // Installed on each new window's action, since every round opens a new main window.
    CountThumbnailRuns();
    TOptionForm& dialog = Dialog();
    EXPECT_EQ(frame ? 1 : 0, FThumbnailRuns);
    EXPECT_EQ(frame, Get<TCheckBox>(dialog, u"CheckBox201").Checked());
    ClickButton(Get<TCheckBox>(dialog, u"CheckBox201"));
    EXPECT_EQ(!frame, FForm->ThumbShowFrame());
    EXPECT_EQ(frame ? 2 : 1, FThumbnailRuns);
    CloseWindow();
    // The fixture member outlives the window, so it is reset for the next round.
    FThumbnailRuns = 0;
  }
}

// Every check box writes its option as it is clicked.
TEST_F(OptionTest, EachCheckBoxWritesItsOption) {
  TOptionForm& dialog = Dialog();
  TMainForm& main = *FForm;
  auto& text = main.TextView201->ViewOptions();
  auto& image = main.ImageView201->ViewOptions();
  const struct {
    const char16_t* Name;
    std::function<bool()> Option;
  } rows[] = {
      {u"CheckBox101", [&] { return main.OpenDroppedFileInNewTab(); }},
      {u"CheckBox201", [&] { return main.ThumbShowFrame(); }},
      {u"CheckBox301", [&] { return text.ShowHalfSpaceChar(); }},
      {u"CheckBox302", [&] { return text.ShowFullSpaceChar(); }},
      {u"CheckBox303", [&] { return text.ShowTabChar(); }},
      {u"CheckBox304", [&] { return text.ShowLineBreakChar(); }},
      {u"CheckBox401", [&] { return image.ShowFrame(); }},
      {u"CheckBox402", [&] { return image.LoupeShowFrame(); }},
      {u"CheckBox403", [&] { return image.InterpolateAtEnlarge(); }},
      {u"CheckBox404", [&] { return image.AllowEnlargeAtFitting(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ToUtf8(row.Name));
    TCheckBox& box = Get<TCheckBox>(dialog, row.Name);
    // The page is found from GetTagFromName, which reads the name, as the first test showed.
    ShowPage(dialog, TOptionForm::GetTagFromName(box) / 100 - 1);
    EXPECT_EQ(row.Option(), box.Checked());
    // Clicked twice, so both directions are checked and the box ends as it started.
    for (int i = 0; i < 2; ++i) {
      ClickButton(box);
      EXPECT_EQ(box.Checked(), row.Option());
    }
  }
}

// Every colour panel: it shows its option's colour; a colour chosen in the colour dialog
// goes to the option at once, and where the colour shows on screen the target paints it.
TEST_F(OptionTest, EachColourPanelWritesItsOptionsAndTheTargetPaintsTheColour) {
  // A binary file shows the hex view, which Panel301 and Panel303 paint.
  Open({Path("b.dat")});
  TMainForm& main = *FForm;
  // A second tab, and back to the file's: the new tab shows as an inactive one.
  main.ActTabOpenNewTabExecute();
  main.TabSet201->SetTabIndex(0);
  // The list panel is made visible so the list grid is on screen for Panel203.
  main.ListPanel->SetVisible(true);
  TOptionForm& dialog = Dialog();
  ASSERT_TRUE(main.BinaryView201->Visible());
  auto& tabs = main.TabSet201->TabOptions();
  auto& grid = main.Grid101->ViewOptions();
  auto& hex = main.BinaryView201->ViewOptions();
  auto& text = main.TextView201->ViewOptions();
  auto& image = main.ImageView201->ViewOptions();
  using TGetters = std::vector<std::function<TColor()>>;
  const struct {
    const char16_t* Name;
    TGetters Options;
    TWinControl* Shows;  // where the colour appears on screen; null: not in this state
    std::function<void(TColor)> Prepare = nullptr;  // the other end of a gradient
  } rows[] = {
      {u"Panel101", {[&] { return tabs.BarStartColor(); }}, nullptr},
      {u"Panel102", {[&] { return tabs.BarEndColor(); }}, nullptr},
      {u"Panel103", {[&] { return tabs.ActiveStartColor(); }}, main.TabSet201,
       [&](TColor c) { tabs.SetActiveEndColor(c); }},
      {u"Panel104", {[&] { return tabs.ActiveEndColor(); }}, nullptr},
      {u"Panel105", {[&] { return tabs.InactiveStartColor(); }}, main.TabSet201,
       [&](TColor c) { tabs.SetInactiveEndColor(c); }},
      {u"Panel106", {[&] { return tabs.InactiveEndColor(); }}, nullptr},
      {u"Panel107", {[&] { return tabs.HotStartColor(); }}, nullptr},
      {u"Panel108", {[&] { return tabs.HotEndColor(); }}, nullptr},
      {u"Panel109", {[&] { return tabs.BorderColor(); }}, nullptr},
      {u"Panel201",
       {[&] { return main.Thumbnailer().FrameTopColor; }, [&] { return main.Thumbnailer().FrameBottomColor; }},
       nullptr},
      {u"Panel202", {[&] { return main.ThumbBackgroundColor(); }}, nullptr},
      {u"Panel203", {[&] { return main.Grid101->Color(); }}, main.Grid101},
      {u"Panel204", {[&] { return main.Grid101->Font().Color(); }}, nullptr},
      {u"Panel205", {[&] { return grid.SelectedColor(); }}, nullptr},
      {u"Panel206", {[&] { return grid.SelectedFontColor(); }}, nullptr},
      {u"Panel207", {[&] { return grid.InactiveSelectedColor(); }}, nullptr},
      {u"Panel208", {[&] { return grid.InactiveSelectedFontColor(); }}, nullptr},
      {u"Panel301", {[&] { return hex.FixedBackgroundColor(); }, [&] { return text.FixedBackgroundColor(); }},
       main.BinaryView201},
      {u"Panel302", {[&] { return hex.FixedFontColor(); }, [&] { return text.FixedFontColor(); }}, nullptr},
      {u"Panel303", {[&] { return main.BinaryView201->Color(); }, [&] { return main.TextView201->Color(); }},
       main.BinaryView201},
      {u"Panel304",
       {[&] { return main.BinaryView201->Font().Color(); }, [&] { return main.TextView201->Font().Color(); }},
       nullptr},
      {u"Panel305",
       {[&] { return hex.SelectedBackgroundColor(); }, [&] { return text.SelectedBackgroundColor(); }}, nullptr},
      {u"Panel306", {[&] { return hex.SelectedFontColor(); }, [&] { return text.SelectedFontColor(); }}, nullptr},
      {u"Panel307", {[&] { return hex.UnderLineColor(); }, [&] { return text.UnderLineColor(); }}, nullptr},
      {u"Panel308", {[&] { return text.SpecialCharColor(); }}, nullptr},
      {u"Panel309", {[&] { return text.MailAddressFontColor(); }}, nullptr},
      {u"Panel310", {[&] { return text.UrlFontColor(); }}, nullptr},
      {u"Panel311", {[&] { return text.QuotedLineFontColor(); }}, nullptr},
      {u"Panel401", {[&] { return image.FrameTopColor(); }, [&] { return image.FrameBottomColor(); }}, nullptr},
      {u"Panel402", {[&] { return image.LoupeFrameColor(); }}, nullptr},
  };
  // Before any change, each panel shows its first option's colour.
  for (const auto& row : rows) EXPECT_EQ(row.Options[0](), Get<TQdPanel>(dialog, row.Name).Color()) << ToUtf8(row.Name);
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(ToUtf8(row.Name));
    TQdPanel& panel = Get<TQdPanel>(dialog, row.Name);
    ShowPage(dialog, panel.Tag() / 100 - 1);
    // A distinct colour per row: n 0 gives (0x21, 0xB4, 0x57) and n 1 gives (0x26, 0xB1, 0x59).
    // Red moves by 5, more than the tolerance of 4, so an earlier row's colour is not counted.
    // Over the 30 rows n reaches 29, which gives at most 0xB2 and at least 0x5D.
    const TColor color = static_cast<TColor>(RGB(0x21 + 5 * n, 0xB4 - 3 * n, 0x57 + 2 * n));
    ++n;
    int before = 0;
    if (row.Shows) {
      Pump();
      // Before the pick, none of the target's pixels may be near the new colour.
      EXPECT_EQ(0, CountNear(*CaptureWindow(row.Shows->Handle()), color));
      // A gradient shows its start colour near one end only: with the other end set to
      // it as well the whole face takes the colour once the start arrives.
      if (row.Prepare) {
        // Sets the gradient's other end first. The count taken then is the part of the face that
        // colour already fills.
        row.Prepare(color);
        Pump();
        before = CountNear(*CaptureWindow(row.Shows->Handle()), color);
      }
    }
    PickColor(dialog, row.Name, color);
    EXPECT_EQ(color, panel.Color());
    // Every option linked to the panel takes the colour, such as both the hex and the text view
    // for the Panel3xx rows.
    for (const auto& option : row.Options) EXPECT_EQ(color, option());
    if (row.Shows) {
      Pump();
      // The pick must add clearly to the colour's area: more than 1.5 times the earlier count plus
      // 10. An earlier count of 200 needs more than 310.
      EXPECT_GT(CountNear(*CaptureWindow(row.Shows->Handle()), color), before + before / 2 + 10);
    }
  }
  // The text view shares the colours chosen for the hex view.
  FForm->OpenFiles({Path("a.txt")});
  Pump();
  ASSERT_TRUE(FForm->TextView201->Visible());
  const auto shot = CaptureWindow(FForm->TextView201->Handle());
  EXPECT_GT(CountNear(*shot, hex.FixedBackgroundColor()), 0);
  EXPECT_GT(CountNear(*shot, FForm->BinaryView201->Color()), 0);

  // A cancelled dialog changes nothing.
  const TColor kept = tabs.ActiveStartColor();
  ShowPage(dialog, 0);
  // Cancelled with RGB(1, 2, 3): neither the option nor the panel changes.
  PickColor(dialog, u"Panel103", static_cast<TColor>(RGB(1, 2, 3)), false);
  EXPECT_EQ(kept, tabs.ActiveStartColor());
  EXPECT_EQ(kept, Get<TQdPanel>(dialog, u"Panel103").Color());
}

// With the frame on and no scaling, the image is shown at its own size, and the frame colour must
// appear in the view. With the frame off, the colour must be gone.
TEST_F(OptionTest, TheImageFrameColourShowsAroundTheImage) {
  Open({Path("c.png")});
  auto& image = FForm->ImageView201->ViewOptions();
  image.SetShowFrame(true);
  // No scaling, so the image is not stretched over the view.
  image.SetScalingType(qstToNone);
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 3);
  const TColor color = static_cast<TColor>(RGB(0x13, 0x9A, 0xE4));
  EXPECT_EQ(0, CountNear(*CaptureWindow(FForm->ImageView201->Handle()), color));
  PickColor(dialog, u"Panel401", color);
  EXPECT_EQ(color, image.FrameTopColor());
  // The view repaints with the frame in the new colour.
  EXPECT_GT(CountNear(*CaptureWindow(FForm->ImageView201->Handle()), color), 0);
  // Without the frame the colour goes.
  ClickButton(Get<TCheckBox>(dialog, u"CheckBox401"));
  EXPECT_FALSE(image.ShowFrame());
  Pump();
  EXPECT_EQ(0, CountNear(*CaptureWindow(FForm->ImageView201->Handle()), color));
}

// Every colour is first set to an odd value, then each page's restore button must give back that
// page's defaults and update its panels.
TEST_F(OptionTest, TheRestoreButtonsGiveTheDefaultValues) {
  Open({});
  TMainForm& main = *FForm;
  auto& tabs = main.TabSet201->TabOptions();
  auto& grid = main.Grid101->ViewOptions();
  auto& hex = main.BinaryView201->ViewOptions();
  auto& text = main.TextView201->ViewOptions();
  auto& image = main.ImageView201->ViewOptions();
  const TColor odd = static_cast<TColor>(0x123456);
  // Calls each tab colour setter through a member pointer, all with the same odd value.
  for (auto set : {&TTabOptions::SetBarStartColor, &TTabOptions::SetBarEndColor, &TTabOptions::SetActiveStartColor,
                    &TTabOptions::SetActiveEndColor, &TTabOptions::SetInactiveStartColor,
                    &TTabOptions::SetInactiveEndColor, &TTabOptions::SetHotStartColor, &TTabOptions::SetHotEndColor,
                    &TTabOptions::SetBorderColor})
    (tabs.*set)(odd);
  main.Thumbnailer().FrameTopColor = odd;
  main.Thumbnailer().FrameBottomColor = odd;
  main.SetThumbBackgroundColor(odd);
  main.Grid101->SetColor(odd);
  main.Grid101->Font().SetColor(odd);
  grid.SetSelectedColor(odd);
  grid.SetSelectedFontColor(odd);
  grid.SetInactiveSelectedColor(odd);
  grid.SetInactiveSelectedFontColor(odd);
  // The alpha value is changed too, because the list page's restore button also resets it to 255.
  grid.SetSelectedColorAlphaBlendValue(100);
  for (TWinControl* view : {static_cast<TWinControl*>(main.BinaryView201), static_cast<TWinControl*>(main.TextView201)}) {
    view->SetColor(odd);
    view->Font().SetColor(odd);
  }
  hex.SetFixedBackgroundColor(odd);
  text.SetFixedBackgroundColor(odd);
  hex.SetSelectedBackgroundColor(odd);
  text.SetUrlFontColor(odd);
  text.SetMailAddressFontColor(odd);
  text.SetSpecialCharColor(odd);
  image.SetFrameTopColor(odd);
  image.SetFrameBottomColor(odd);
  image.SetLoupeFrameColor(odd);
  TOptionForm& dialog = Dialog();

  ShowPage(dialog, 0);
  ClickButton(Get<TButton>(dialog, u"Button101"));
  TTabOptions expected;
  // The tab defaults depend on visual styles and the Windows major version, so the expected values
  // are worked out the same way and not written out.
  expected.AdjustDefaultColors(VisualStylesEnabled(), GetWindowsVersion().Major);
  EXPECT_EQ(expected.BarStartColor(), tabs.BarStartColor());
  EXPECT_EQ(expected.BarEndColor(), tabs.BarEndColor());
  EXPECT_EQ(expected.ActiveStartColor(), tabs.ActiveStartColor());
  EXPECT_EQ(expected.ActiveEndColor(), tabs.ActiveEndColor());
  EXPECT_EQ(expected.InactiveStartColor(), tabs.InactiveStartColor());
  EXPECT_EQ(expected.InactiveEndColor(), tabs.InactiveEndColor());
  EXPECT_EQ(expected.HotStartColor(), tabs.HotStartColor());
  EXPECT_EQ(expected.HotEndColor(), tabs.HotEndColor());
  EXPECT_EQ(expected.BorderColor(), tabs.BorderColor());
  // The panel follows the restored colour as well.
  EXPECT_EQ(expected.ActiveStartColor(), Get<TQdPanel>(dialog, u"Panel103").Color());

  ShowPage(dialog, 1);
  ClickButton(Get<TButton>(dialog, u"Button201"));
  EXPECT_EQ(static_cast<TColor>(0x0B86B8), main.Thumbnailer().FrameTopColor);
  EXPECT_EQ(static_cast<TColor>(0x0B86B8), main.Thumbnailer().FrameBottomColor);
  EXPECT_EQ(static_cast<TColor>(0xF0FBFF), main.ThumbBackgroundColor());
  EXPECT_EQ(clWindow, main.Grid101->Color());
  EXPECT_EQ(clWindowText, main.Grid101->Font().Color());
  EXPECT_EQ(static_cast<TColor>(0x8F5B47), grid.SelectedColor());
  EXPECT_EQ(clWindow, grid.SelectedFontColor());
  EXPECT_EQ(static_cast<TColor>(0xDADADA), grid.InactiveSelectedColor());
  EXPECT_EQ(clWindowText, grid.InactiveSelectedFontColor());
  EXPECT_EQ(255, grid.SelectedColorAlphaBlendValue());
  // The spin box shows the restored 255 as its text.
  EXPECT_EQ(u"255", Get<TQdSpinEdit>(dialog, u"SpinEdit203").Text());
  EXPECT_EQ(static_cast<TColor>(0x0B86B8), Get<TQdPanel>(dialog, u"Panel201").Color());
  EXPECT_EQ(static_cast<TColor>(0x8F5B47), Get<TQdPanel>(dialog, u"Panel205").Color());

  ShowPage(dialog, 2);
  ClickButton(Get<TButton>(dialog, u"Button301"));
  for (TWinControl* view : {static_cast<TWinControl*>(main.BinaryView201), static_cast<TWinControl*>(main.TextView201)}) {
    EXPECT_EQ(clWindow, view->Color());
    EXPECT_EQ(clWindowText, view->Font().Color());
  }
  EXPECT_EQ(clBtnFace, hex.FixedBackgroundColor());
  EXPECT_EQ(clBtnFace, text.FixedBackgroundColor());
  EXPECT_EQ(clWindowText, hex.FixedFontColor());
  EXPECT_EQ(clWindowText, hex.SelectedBackgroundColor());
  EXPECT_EQ(clWindow, text.SelectedFontColor());
  EXPECT_EQ(clBtnShadow, text.UnderLineColor());
  EXPECT_EQ(clBtnShadow, text.SpecialCharColor());
  EXPECT_EQ(static_cast<TColor>(0xFF0000), text.MailAddressFontColor());  // pure blue
  EXPECT_EQ(static_cast<TColor>(0xFF0000), text.UrlFontColor());
  EXPECT_EQ(clBtnShadow, text.QuotedLineFontColor());
  EXPECT_EQ(static_cast<TColor>(0xFF0000), Get<TQdPanel>(dialog, u"Panel310").Color());

  ShowPage(dialog, 3);
  ClickButton(Get<TButton>(dialog, u"Button401"));
  EXPECT_EQ(clBtnFace, image.FrameTopColor());
  EXPECT_EQ(clBtnFace, image.FrameBottomColor());
  EXPECT_EQ(static_cast<TColor>(0x00FF00), image.LoupeFrameColor());
  EXPECT_EQ(static_cast<TColor>(0x00FF00), Get<TQdPanel>(dialog, u"Panel402").Color());
}

// The font dialog's size goes to both the hex and the text view. The label reads "name / size
// pt.", and a cancelled dialog changes nothing.
TEST_F(OptionTest, TheChosenFontGoesToBothViewsAndTheLabel) {
  Open({Path("b.dat")});
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 2);
  TLabel& label = Get<TLabel>(dialog, u"Label305");
  const TFont& hexFont = FForm->BinaryView201->Font();
  EXPECT_EQ(Format(u"%s / %d pt.", {hexFont.Name(), hexFont.Size()}), label.Caption());
  // 16 when the size is already 14, otherwise 14, so the chosen size always differs from the
  // current one.
  const int size = hexFont.Size() == 14 ? 16 : 14;
  {
    TDialogAnswer answer([size](HWND window) {
      // cmb3 is the font dialog's size list. Without it, this is not the font dialog.
      HWND sizes = GetDlgItem(window, cmb3);
      if (!sizes) return false;
      const String text = IntToStr(size);
      // -1 searches the whole list for an item starting with the size's text.
      SendMessageW(sizes, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(W(text)));
      // A selection made by message does not notify, so the change the dialog reacts to is sent by
      // hand.
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(cmb3, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
      Press(window, IDOK);
      return true;
    });
    ClickButton(Get<TButton>(dialog, u"Button302"));
    Pump();
  }
  EXPECT_EQ(size, FForm->BinaryView201->Font().Size());
  EXPECT_EQ(size, FForm->TextView201->Font().Size());
  EXPECT_EQ(FForm->BinaryView201->Font().Name(), FForm->TextView201->Font().Name());
  EXPECT_EQ(Format(u"%s / %d pt.", {hexFont.Name(), size}), label.Caption());
  // Cancelled: nothing changes.
  {
    TDialogAnswer answer([](HWND window) {
      if (!GetDlgItem(window, cmb3)) return false;
      // Types 9 into the size box and then cancels: the views' size must stay as chosen above.
      SetDlgItemInt(window, cmb3, 9, FALSE);
      Press(window, IDCANCEL);
      return true;
    });
    ClickButton(Get<TButton>(dialog, u"Button302"));
    Pump();
  }
  EXPECT_EQ(size, FForm->TextView201->Font().Size());
}

// With the path box empty, the browse button opens the open dialog in the executable's folder with
// "*.exe" and single selection. An existing path is offered as it is, and the chosen file goes
// into the box.
TEST_F(OptionTest, TheBrowseButtonStartsInTheExecutablesFolderAndTakesTheChosenFile) {
  // The open dialog makes the folder it showed the current one; the suite removes that
  // folder at its end.
  struct TKeepCurrentDirectory {
    // The current folder is saved at construction and restored when the test ends.
    wchar_t Path[MAX_PATH] = {};
    TKeepCurrentDirectory() { GetCurrentDirectoryW(MAX_PATH, Path); }
    ~TKeepCurrentDirectory() { SetCurrentDirectoryW(Path); }
  } keep;
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 4);
  TQdEdit& path = Get<TQdEdit>(dialog, u"Edit503");
  // Emptied, so the dialog must supply its own start.
  path.SetText(String());
  {
    TDialogAnswer answer([](HWND window) {
      // Cancelled: the box keeps its empty text.
      Press(window, IDCANCEL);
      return true;
    });
    ClickButton(Get<TButton>(dialog, u"Button502"));
    Pump();
  }
  const TOpenDialog& open = *FForm->OpenDialog1;
  EXPECT_EQ(FForm->ExeDir() + u"*.exe", open.FileName());
  // InitialDir may or may not end in a backslash; one is added only when it is missing.
  EXPECT_EQ(FForm->ExeDir(), open.InitialDir() + (open.InitialDir().ends_with(u"\\") ? u"" : u"\\"));
  EXPECT_FALSE(open.Options() & ofAllowMultiSelect);
  EXPECT_EQ(u"", path.Text());

  // An existing file is offered as it is, and the choice goes into the box.
  const String file = Path("b.dat");
  // An existing file, offered as the file name.
  path.SetText(file);
  {
    TDialogAnswer answer([](HWND window) {
      // OK with the offered file takes it as it stands.
      Press(window, IDOK);
      return true;
    });
    ClickButton(Get<TButton>(dialog, u"Button502"));
    Pump();
  }
  EXPECT_EQ(file, open.FileName());
  EXPECT_EQ(file, path.Text());
}

// With no ExternalProgram section in the settings file, the boxes show an empty path, the option
// "$F" and no drop. Launches take the edited boxes before the file is written, and the file once
// the dialog is closed.
TEST_F(OptionTest, TheOptionBoxesShowTheFileMarkWhenTheSettingsFileHasNoProgramsAndALaunchTakesTheEditedBoxes) {
  // Another section is written, so the file exists and something unrelated must survive the later
  // save.
  ASSERT_TRUE(UpdateIniFile(SettingsFileName(), [](TIniFile& ini) {
    ini.WriteString(u"Other", u"Key", u"kept");
    ini.EraseSection(u"ExternalProgram");
  }));
  Open({});
  // The file first says an empty option: the launch's own rule.
  TQdEditorParams params;
  // Before the dialog opens, a launch for code 0 gets an empty option.
  GetEditorParams(0, params);
  EXPECT_EQ(u"", params.Option);
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 4);
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    // The boxes of kind k are Edit(501 + 2k) for the path, Edit(502 + 2k) for the option and
    // CheckBox(501 + k) for opening by drop. Kind 1 is Edit503, Edit504 and CheckBox502.
    EXPECT_EQ(u"", Get<TQdEdit>(dialog, u"Edit" + IntToStr(501 + 2 * kind)).Text());
    EXPECT_EQ(u"$F", Get<TQdEdit>(dialog, u"Edit" + IntToStr(502 + 2 * kind)).Text());
    EXPECT_FALSE(Get<TCheckBox>(dialog, u"CheckBox" + IntToStr(501 + kind)).Checked());
  }
  // Edited, not saved: a launch takes what the boxes show.
  Retype(Get<TQdEdit>(dialog, u"Edit503"), u"C:\\tools\\edit.exe");
  Retype(Get<TQdEdit>(dialog, u"Edit504"), u"-n$L $F");
  ClickButton(Get<TCheckBox>(dialog, u"CheckBox502"));
  // Codes 10, 11 and 16 all get kind 1's edited boxes.
  for (int code : {10, 11, 16}) {
    TQdEditorParams text;
    GetEditorParams(code, text);
    EXPECT_EQ(u"C:\\tools\\edit.exe", text.Path);
    EXPECT_EQ(u"-n$L $F", text.Option);
    EXPECT_TRUE(text.OpenByDrop);
  }
  TQdEditorParams image;
  // Code 100 gets the image editor's option, still the default "$F".
  GetEditorParams(100, image);
  EXPECT_EQ(u"$F", image.Option);
  // The edits are not written before the dialog closes.
  EXPECT_FALSE(ReadIniFile(SettingsFileName()).SectionExists(u"ExternalProgram"));

  // Closed: the file holds them and a launch reads them from there.
  ClickButton(*dialog.CloseButton);
  Pump();
  ASSERT_EQ(nullptr, OptionForm);
  TQdEditorParams saved;
  // After closing, code 12 reads the same values back from the file.
  GetEditorParams(12, saved);
  EXPECT_EQ(u"C:\\tools\\edit.exe", saved.Path);
  EXPECT_EQ(u"-n$L $F", saved.Option);
  EXPECT_TRUE(saved.OpenByDrop);
}

// Esc closes the dialog as the cancel button does. The settings file then holds the edited values
// from several pages, the last page shown and the dialog's place, and a reopened dialog comes back
// on that page.
TEST_F(OptionTest, ClosingWritesTheWholeSettingsFileAndTheDialogsPlace) {
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 3);
  Retype(Get<TQdSpinEdit>(dialog, u"SpinEdit401"), u"321");
  ShowPage(dialog, 0);
  Retype(Get<TQdSpinEdit>(dialog, u"SpinEdit101"), u"177");
  ShowPage(dialog, 4);
  Retype(Get<TQdEdit>(dialog, u"Edit505"), u"C:\\img.exe");
  // The place saved on close is this one.
  dialog.SetBounds(123, 45, dialog.Width(), dialog.Height());
  // Esc closes, as the cancel button.
  ASSERT_TRUE(FocusControl(Get<TQdEdit>(dialog, u"Edit505")));
  // Esc is sent to the focused edit box.
  PostMessageW(Get<TQdEdit>(dialog, u"Edit505").Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
  Pump();
  ASSERT_EQ(nullptr, OptionForm);
  const TIniFile ini = ReadIniFile(SettingsFileName());
  EXPECT_EQ(177, IniReadInteger(ini, u"TabSet", u"TabWidth", -1));
  EXPECT_EQ(321, IniReadInteger(ini, u"ImageView", u"LoupeWidth", -1));
  EXPECT_EQ(u"C:\\img.exe", ini.ReadString(u"ExternalProgram", u"ImageEditorPath", u""));
  // Page 4 was the one shown last.
  EXPECT_EQ(4, IniReadInteger(ini, u"OptionForm", u"ActivePageIndex", -1));
  EXPECT_EQ(123, IniReadInteger(ini, u"OptionForm", u"Left", -1));
  EXPECT_EQ(45, IniReadInteger(ini, u"OptionForm", u"Top", -1));

  // Opened again: the page and the place come back.
  TOptionForm& again = Dialog();
  // Both the page control and the tab set come back on page 4.
  EXPECT_EQ(4, again.OptionPageControl->ActivePageIndex());
  EXPECT_EQ(4, again.OptionTabSet->TabIndex());
  EXPECT_EQ(u"C:\\img.exe", Get<TQdEdit>(again, u"Edit505").Text());
}

// F9 is given to the new-tab command. Typed in the dialog, it runs nothing; in the main window, it
// still runs the command while the dialog is open.
TEST_F(OptionTest, KeysTypedInTheDialogFireNoShortcutWhileTheMainWindowsKeysStillDo) {
  Open({});
  TAction& action = FForm->Action(u"ActTabOpenNewTab");
  const TShortCut saved = action.ShortCut();
  action.SetShortCut(ShortCut(VK_F9, 0));
  int runs = 0;
  auto previous = action.OnExecute;
  // Replaces the handler so that a run only counts and opens no tab.
  action.OnExecute = [&runs](TAction&) { ++runs; };
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 4);
  TQdEdit& edit = Get<TQdEdit>(dialog, u"Edit501");
  ASSERT_TRUE(FocusControl(edit));
  PostMessageW(edit.Handle(), WM_KEYDOWN, VK_F9, 1);
  // The key-up lParam: repeat count 1, with the previous-state and transition bits set.
  PostMessageW(edit.Handle(), WM_KEYUP, VK_F9, 0xC0000001);
  Pump();
  EXPECT_EQ(0, runs);

  ASSERT_TRUE(FocusControl(*FForm->TabSet201));
  PostMessageW(FForm->TabSet201->Handle(), WM_KEYDOWN, VK_F9, 1);
  PostMessageW(FForm->TabSet201->Handle(), WM_KEYUP, VK_F9, 0xC0000001);
  Pump();
  // The main window's own keys still work while the dialog exists.
  EXPECT_EQ(1, runs);
  EXPECT_NE(nullptr, OptionForm);

  // Once the dialog is gone the filter is gone too.
  ClickButton(*dialog.CloseButton);
  Pump();
  // The earlier handler and shortcut are put back for the rest of the test.
  action.OnExecute = previous;
  action.SetShortCut(saved);
}

// CM_APPKEYDOWN to the application window runs the shortcut before the dialog opens, is swallowed
// while it exists, and runs it again once it is closed, for 2 runs in all.
TEST_F(OptionTest, TheFilterSitsOnTheApplicationWindowExactlyWhileTheDialogExists) {
  Open({});
  auto appKey = [] { return SendMessageW(Application().Handle(), CM_APPKEYDOWN, VK_F9, 1); };
  TAction& action = FForm->Action(u"ActTabOpenNewTab");
  const TShortCut saved = action.ShortCut();
  action.SetShortCut(ShortCut(VK_F9, 0));
  int runs = 0;
  auto previous = action.OnExecute;
  action.OnExecute = [&runs](TAction&) { ++runs; };
  appKey();
  EXPECT_EQ(1, runs);
  TOptionForm& dialog = Dialog();
  appKey();
  EXPECT_EQ(1, runs);
  ClickButton(*dialog.CloseButton);
  Pump();
  appKey();
  EXPECT_EQ(2, runs);
  action.OnExecute = previous;
  action.SetShortCut(saved);
}

// The built-in Japanese texts: every caption fits its control in the dialog's own font,
// no two controls of a group overlap, each lies inside its group and each group inside
// its page.
TEST_F(OptionTest, BuiltInCaptionsFitTheirControlsAndNothingOverlaps) {
  TOptionForm& dialog = Dialog();
  // Moved to the screen's origin, so the whole dialog is on screen for the captures below.
  dialog.SetBounds(0, 0, dialog.Width(), dialog.Height());
  SetForegroundWindow(dialog.Handle());
  EXPECT_EQ(u"KolaPeek2 - オプション", dialog.Caption());
  EXPECT_EQ(u"とじる", dialog.CloseButton->Caption());
  EXPECT_EQ(u"さんしょー", Get<TButton>(dialog, u"Button502").Caption());
  EXPECT_EQ(u"さいしょの いろに もどす", Get<TButton>(dialog, u"Button301").Caption());
  EXPECT_EQ(u"いろ", Get<TGroupBox>(dialog, u"GroupBox304").Caption());
  EXPECT_EQ(u"ぎょーの たかさ", Get<TLabel>(dialog, u"Label304").Caption());
  EXPECT_EQ(u"イメージ", Get<TGroupBox>(dialog, u"GroupBox503").Caption());
  EXPECT_EQ(u"オプション", Get<TLabel>(dialog, u"Label505").Caption());
  // The fit mode buttons share their captions with the main window's commands.
  EXPECT_EQ(FForm->Action(u"ActImageSubFitToCustom").Caption(), Get<TRadioButton>(dialog, u"RadioButton405").Caption());
  EXPECT_EQ(FForm->Action(u"ActImageFitTo").Caption(), Get<TGroupBox>(dialog, u"GroupBox404").Caption());
  const char16_t* tabs[] = {u"タブ", u"リスト", u"バイナリー・テキスト", u"イメージ", u"がいぶ プログラム"};
  // Five tabs, in page order.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tabs[i], dialog.OptionTabSet->Tabs().Items(i)->Caption());

  int measured = 0;
  for (int page = 0; page < dialog.OptionPageControl->PageCount(); ++page) {
    SCOPED_TRACE(page);
    ShowPage(dialog, page);
    TTabSheet& sheet = *dialog.OptionPageControl->Pages(page);
    for (int g = 0; g < sheet.ControlCount(); ++g) {
      auto* group = dynamic_cast<TGroupBox*>(sheet.Controls(g));
      ASSERT_NE(nullptr, group);
      SCOPED_TRACE(ToUtf8(group->Name()));
      EXPECT_FALSE(group->Caption().empty());
      // Lays out and counts the measured captions of every group on every page.
      measured += ExpectGroupLaidOut(dialog, sheet, g);
      // Each label's text is drawn where the label lies.
      Pump();
      // Captured after a Pump, so the group has painted.
      const auto shot = CaptureWindow(group->Handle());
      const TPoint inside = group->ClientToScreen({0, 0});
      RECT frame;
      GetWindowRect(group->Handle(), &frame);
      // The offset of the group's client area within the window image, since control positions are
      // relative to the client area.
      const int dx = inside.X - frame.left, dy = inside.Y - frame.top;
      // The background is sampled 3 pixels into the client area from the left and 4 pixels above
      // the image's bottom.
      const TColor background = shot->Canvas().Pixel(dx + 3, shot->Height() - 4);
      for (int i = 0; i < group->ControlCount(); ++i) {
        auto* label = dynamic_cast<TLabel*>(group->Controls(i));
        if (!label) continue;
        // Counts the pixels inside the label that differ from the background: at least one, or its
        // text was drawn elsewhere.
        int inked = 0;
        for (int y = label->Top(); y < label->Top() + label->Height(); ++y)
          for (int x = label->Left(); x < label->Left() + label->Width(); ++x)
            inked += shot->Canvas().Pixel(dx + x, dy + y) != background;
        EXPECT_GT(inked, 0) << ToUtf8(label->Name());
      }
    }
    const char16_t* names[] = {u"option-tabs.png", u"option-list.png", u"option-views.png", u"option-image.png",
                               u"option-programs.png"};
    // One picture per page, named by page index.
    SaveScreenOf(dialog.Handle(), names[page]);
  }
  // More than 60 captions are measured over all pages.
  EXPECT_GT(measured, 60);
  EXPECT_GE(dialog.CloseButton->Width(), dialog.CloseButton->CaptionWidth());
  // The close button lies wholly inside the button panel.
  EXPECT_LE(dialog.CloseButton->Left() + dialog.CloseButton->Width(), dialog.ButtonPanel->ClientWidth());
  // The title bar shows the whole caption.
  EXPECT_LT(TitleTextWidth(dialog.Handle()) + TitleButtonsWidth(), dialog.Width());
}

// A language file sets captions by "Control.Caption" keys in the OptionForm section, and copies
// follow their source. A tab index that does not exist and a control that does not exist are
// ignored, an empty value is applied as empty, and a missing key keeps the built-in text.
TEST_F(OptionTest, ALanguageFileNamesTheControlsAndTheCopiesFollowIt) {
  Open({});
  String file = Path("option.lang");
  ASSERT_TRUE(UpdateIniFile(file, [](TIniFile& ini) {
    ini.WriteString(u"OptionForm", u"OptionForm.Caption", u"Options");
    ini.WriteString(u"OptionForm", u"OptionTabSet.Tabs[3].Caption", u"Pictures");
    ini.WriteString(u"OptionForm", u"OptionTabSet.Tabs[9].Caption", u"none");
    ini.WriteString(u"OptionForm", u"Label302.Caption", u"Line height");
    ini.WriteString(u"OptionForm", u"CheckBox201.Caption", u"Frame");
    ini.WriteString(u"OptionForm", u"Label101.Caption", u"");
    ini.WriteString(u"OptionForm", u"NoSuchControl.Caption", u"ignored");
  }));
  // Made directly, not through ShowOptionForm, so the global pointer stays null throughout.
  TOptionForm* dialog = CreateComponent<TOptionForm>(FForm, *FForm);
  ApplyLangToOptionForm(*dialog, file);
  EXPECT_EQ(u"Options", dialog->Caption());
  EXPECT_EQ(u"Pictures", dialog->OptionTabSet->Tabs().Items(3)->Caption());
  EXPECT_EQ(u"リスト", dialog->OptionTabSet->Tabs().Items(1)->Caption());  // missing: built in
  // GroupBox503 follows tab 3's caption.
  EXPECT_EQ(u"Pictures", Get<TGroupBox>(*dialog, u"GroupBox503").Caption());
  EXPECT_EQ(u"Line height", Get<TLabel>(*dialog, u"Label302").Caption());
  // Label304 follows Label302.
  EXPECT_EQ(u"Line height", Get<TLabel>(*dialog, u"Label304").Caption());
  EXPECT_EQ(u"Frame", Get<TCheckBox>(*dialog, u"CheckBox401").Caption());
  // Both CheckBox401 and CheckBox402 follow CheckBox201.
  EXPECT_EQ(u"Frame", Get<TCheckBox>(*dialog, u"CheckBox402").Caption());
  // Label403 follows Label101, which the file sets empty.
  EXPECT_EQ(u"", Get<TLabel>(*dialog, u"Label403").Caption());  // present and empty
  EXPECT_EQ(u"バイナリー", Get<TGroupBox>(*dialog, u"GroupBox501").Caption());
  // The radio button follows the main window's command caption.
  EXPECT_EQ(FForm->Action(u"ActImageSubFitToNone").Caption(), Get<TRadioButton>(*dialog, u"RadioButton401").Caption());
  dialog->Free();
  EXPECT_EQ(nullptr, OptionForm);
  DeleteFileW(W(file));
}

// Switched while the dialog is open: the font label is filled in from the new pattern and
// every page is laid out again, so that longer captions are not cut.
TEST_F(OptionTest, SwitchingTheLanguageWhileOpenFillsTheFontLabelAndLaysTheCaptionsOutAgain) {
  // An executable folder with a Lang subfolder, holding the language file the menu will offer as
  // "Second".
  const fs::path exe = SDir / "exe-option-lang";
  fs::create_directories(exe / "Lang");
  const String longer = u" (a much longer caption than the built-in one)";
  TIniFile second;
  // A new pattern for the font label, with the name and size filled in by %s and %d.
  second.WriteString(u"OptionForm", u"Label305.Caption", u"Font: %s, %d points");
  // A label, two column headers, check boxes, a group and a button of each kind.
  for (const char16_t* key : {u"Label101.Caption", u"Label108.Caption", u"Label208.Caption", u"CheckBox201.Caption",
                              u"CheckBox301.Caption", u"GroupBox301.Caption", u"Button302.Caption",
                              u"CheckBox404.Caption", u"Label501.Caption"})
    second.WriteString(u"OptionForm", key, LangDefault(u"OptionForm", key) + longer);
  // The restore button's text comes from a shared button section, not from the dialog's own.
  second.WriteString(u"Lang: Button", u"ButtonCaptionRestoreDefaultColors",
                     LangDefault(u"Lang: Button", u"ButtonCaptionRestoreDefaultColors") + longer);
  second.WriteString(u"Lang: Button", u"ButtonCaptionClose", u"Close this dialog" + longer);
  WriteFile(exe / "Lang" / "Second.lang", second.ToBytes());

  // The main window is opened with this folder as its executable folder, so its language menu
  // lists Second.
  Open({}, exe);
  TOptionForm& dialog = Dialog();
  const TFont& font = FForm->BinaryView201->Font();
  TLabel& fontLabel = Get<TLabel>(dialog, u"Label305");
  EXPECT_EQ(font.Name() + u" / " + IntToStr(font.Size()) + u" pt.", fontLabel.Caption());

  // Called before the menu is searched, as a click on the Tool menu would be.
  FForm->Tool1Click();
  TMenuItem* languages = FForm->FindMenuItem(u"ShowLanguage1");
  ASSERT_NE(nullptr, languages);
  TMenuItem* item = nullptr;
  for (int i = 0; i < languages->Count(); ++i)
    if (languages->Items(i).Caption() == u"Second") item = &languages->Items(i);
  ASSERT_NE(nullptr, item);
  // The switch happens while the dialog is open.
  FForm->LanguageMenuClick(*item);
  Pump();

  // The label is filled in again from the new pattern.
  EXPECT_EQ(u"Font: " + font.Name() + u", " + IntToStr(font.Size()) + u" points", fontLabel.Caption());
  EXPECT_EQ(LangDefault(u"OptionForm", u"CheckBox201.Caption") + longer,
            Get<TCheckBox>(dialog, u"CheckBox401").Caption());
  // Moved to the origin, so the longer captions are checked with the dialog fully on screen.
  dialog.SetBounds(0, 0, dialog.Width(), dialog.Height());
  for (int page = 0; page < dialog.OptionPageControl->PageCount(); ++page) {
    SCOPED_TRACE(page);
    ShowPage(dialog, page);
    TTabSheet& sheet = *dialog.OptionPageControl->Pages(page);
    for (int g = 0; g < sheet.ControlCount(); ++g) {
      SCOPED_TRACE(ToUtf8(sheet.Controls(g)->Name()));
      // Every group must fit its longer captions again.
      ExpectGroupLaidOut(dialog, sheet, g);
    }
    if (page == 1) SaveScreenOf(dialog.Handle(), u"option-list-switched.png");
  }
  EXPECT_GE(dialog.CloseButton->Width(), dialog.CloseButton->CaptionWidth());
  EXPECT_GE(dialog.CloseButton->Left(), 0);
  EXPECT_LE(dialog.CloseButton->Left() + dialog.CloseButton->Width(), dialog.ButtonPanel->ClientWidth());

  // The settings file would name the language file of this folder.
  CloseWindow();
  // Removed, because it would name the language file of that folder.
  DeleteFileW(W(SettingsFileName()));
}

// The thumbnailer's frame is read by the list's worker: each change of it stops a running
// worker first, also one that goes on while the panel is hidden.
TEST_F(OptionTest, ThumbnailFrameChangesStopTheListsWorkerFirstAlsoWhileThePanelIsHidden) {
  // A folder of 1000 small files, so the list's worker is still busy when each change is made.
  const fs::path folder = SDir / "frames";
  fs::create_directories(folder);
  // Far more files than the worker can do while the test looks away.
  for (int i = 0; i < 1000; ++i) std::ofstream(folder / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << i;
  Open({});
  ShowThumbnails();
  TOptionForm& dialog = Dialog();
  ShowPage(dialog, 1);
  TQdThumbnailer& thumbnailer = FForm->Thumbnailer();
  const TColor picked = static_cast<TColor>(RGB(0x31, 0x62, 0x93));
  const struct {
    const char* Name;
    std::function<void()> Change;
    std::function<bool()> Changed;
  } cases[] = {
      {"frame width", [&] { Retype(Get<TQdSpinEdit>(dialog, u"SpinEdit201"), u"4"); },
       [&] { return thumbnailer.FrameWidth == 4; }},
      {"frame colour", [&] { PickColor(dialog, u"Panel201", picked); },
       [&] { return thumbnailer.FrameTopColor == picked && thumbnailer.FrameBottomColor == picked; }},
      {"restore button", [&] { ClickButton(Get<TButton>(dialog, u"Button201")); },
       [&] { return thumbnailer.FrameTopColor == static_cast<TColor>(0x0B86B8); }},
  };
  // Opening the folder starts the list's worker.
  FForm->OpenFiles({PathText(folder)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_FALSE(c.Changed());
    // The previous case closed the panel, so it is shown again for the worker to make rows.
    if (!FForm->ListPanel->Visible()) FForm->Action(u"ActViewToggleShowListPanel").Execute();
    // The worker is at work: it has done a row.
    int rows = 0;
    bool doneWithNewValue = false;
    // Records whether any row finished after the change had been made, that is, one that saw the
    // new value.
    FForm->OnListRowDone = [&](int) {
      ++rows;
      doneWithNewValue = doneWithNewValue || c.Changed();
    };
    // Waits up to 120000 ms for the worker's first row.
    ASSERT_TRUE(PumpUntil([&] { return rows > 0; }, 120000));
    FForm->Action(u"ActButtonCloseListPanel").Execute();
    ASSERT_FALSE(FForm->ListPanel->Visible());
    // The worker goes on with the panel hidden, and this is the case under test.
    ASSERT_TRUE(FForm->IsListWorkerRunning());

    // Each change must stop the worker before it returns, as the next check shows with no pumping
    // in between.
    c.Change();
    EXPECT_TRUE(c.Changed());
    EXPECT_FALSE(FForm->IsListWorkerRunning());
    Pump();
    // After the Pump, still no row has finished with the new value.
    EXPECT_FALSE(doneWithNewValue);
    // Cleared, because the callback refers to this case's objects.
    FForm->OnListRowDone = nullptr;
  }
}

// A first run puts the main window in the screen's top left corner: the dialog centred
// on it, or a place stored above or beside the screen, still opens on the work area,
// and that is the place it keeps.
TEST_F(OptionTest, TheDialogOpensOnTheWorkAreaWhereverCentringOrItsStoredPlaceWouldPutIt) {
  Open({});
  // At the screen's top left corner and 648 by 336, as on a first run.
  FForm->SetBounds(0, 0, 648, 336);
  Pump();
  for (const TOffScreenPlace& c : OffScreenPlaces()) {
    SCOPED_TRACE(c.Name);
    // Each case stores its place, or erases it when the place is not stored, before the dialog
    // opens.
    StorePlace(SettingsFileName(), u"OptionForm", c);
    ShowOptionForm(*FForm);
    ASSERT_NE(nullptr, OptionForm);
    Pump();
    // The work area of the monitor the dialog is on, used for both checks.
    const RECT work = WorkAreaOf(OptionForm->Handle());
    EXPECT_TRUE(OnWorkArea(*OptionForm));
    OptionForm->Close();
    Pump();
    ASSERT_EQ(nullptr, OptionForm);
    // Closing saved a left and top within the work area's edges, not the stored place.
    EXPECT_TRUE(SavedOnWorkArea(SettingsFileName(), u"OptionForm", work));
  }
}
