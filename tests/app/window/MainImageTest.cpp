/*
 * Tests of the main window's image commands: zoom steps and their limits, scroll positions kept
 * through a zoom, the Image menu and its context-menu copy, fit modes, rotation and inversion,
 * animation speed, the loupe, the mouse wheel, the custom fit dialog, error boxes and fitting
 * again after a resize. The suite writes its own PNG, GIF and animated-cursor files once, and each
 * test opens a window on them through Show, which also resets the view's fit options. Commands go
 * through Run, which executes an action and then pumps messages, so the checks see the view after
 * it has caught up. FBoxes holds the text of each message box shown, and many tests expect it to
 * stay empty.
 */
#include "tests/app/window/MainFormFixture.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "QdUnits/controls/QdSpinEdit.h"
#include "QdUnits/image/QdAni.h"
#include "app/dialogs/ConfigCustomRate.h"
#include "app/formats/ImageSteps.h"
#include "app/formats/MainInfoText.h"
#include "platform/ui/StdCtrls.h"
#include "tests/app/dialogs/ModalScript.h"
#include "tests/image/IconTestBytes.h"

namespace {

// Two frames of one colour each over a four-colour palette. The LZW codes stay three
// bits wide: a clear code comes before every second pixel.
std::vector<uint8_t> TwoFrameGif(int width, int height) {
  TByteWriter w;
  // The packed byte declares the global colour table that the next twelve bytes fill: four entries
  // of three bytes each.
  w.Str("GIF89a").Le16(width).Le16(height).U8(0x91).U8(0).U8(0);
  w.Raw({0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  // Netscape looping block with a loop count of zero, which GIF decoders read as looping without
  // end.
  w.U8(0x21).U8(0xFF).U8(11).Str("NETSCAPE2.0").U8(3).U8(1).Le16(0).U8(0);
  // The first frame is all palette index 0 and the second all index 2.
  for (uint8_t index : {uint8_t{0}, uint8_t{2}}) {
    // Graphic control block with a delay of 10, in hundredths of a second, then an image
    // descriptor that covers the whole screen and has no local table.
    w.U8(0x21).U8(0xF9).U8(4).U8(0).Le16(10).U8(0).U8(0);
    w.U8(0x2C).Le16(0).Le16(0).Le16(width).Le16(height).U8(0);
    // Minimum code size 2, so the clear code is 4, the end code is 5 and codes start three bits
    // wide.
    w.U8(2);
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int count = 0;
    // Packs each 3-bit code least significant bit first and moves out every whole byte; bits keeps
    // the leftover, always fewer than 8 bits, between calls.
    auto put = [&](uint32_t code) {
      bits |= code << count;
      count += 3;
      for (; count >= 8; count -= 8, bits >>= 8) data.push_back(static_cast<uint8_t>(bits));
    };
    for (int i = 0; i < width * height; ++i) {
      // After a clear, the second code adds table entry 6 at most before the next clear, so the
      // table never reaches 8 entries, where the code width would grow to 4 bits.
      if (i % 2 == 0) put(4);
      put(index);
    }
    // End code. For 60 x 40: 1200 clears, 2400 pixel codes and one end make 3601 codes, which is
    // 10803 bits, or 1351 bytes with the last one partly filled.
    put(5);
    if (count > 0) data.push_back(static_cast<uint8_t>(bits));
    // Image data goes out in sub-blocks of at most 255 bytes, each led by its length: 1351 bytes
    // make five full blocks and one of 76, and the zero byte after them ends the frame.
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t n = std::min<size_t>(255, data.size() - at);
      w.U8(static_cast<uint8_t>(n));
      w.Raw(std::vector<uint8_t>(data.begin() + at, data.begin() + at + n));
    }
    w.U8(0);
  }
  // Trailer byte that ends the GIF stream.
  w.U8(0x3B);
  return w.Bytes;
}

std::vector<uint8_t> TwoFrameAni() {
  // A RIFF ACON file holding an anih chunk and a frame list of two icons, each with one 32-pixel
  // solid entry in a colour of its own.
  return RiffFile("ACON", {AnihChunk(2, 10), FrameList({IcoFile(1, {SolidEntry(32, 0xFF0000)}),
                                                        IcoFile(1, {SolidEntry(32, 0x0000FF)})})});
}

}  // namespace

class MainImageTest : public MainFormTest {
 protected:
  // Runs once for the whole suite, so every test shares the files written here and only opens
  // them.
  static void SetUpTestSuite() {
    MainFormTest::SetUpTestSuite();
    // What the program's start-up registers before any window exists.
    RegisterQdAni();
    fs::create_directories(SDir / "MainImageTest");
    // big.png is larger than the view at rate 1.0, which the scroll and wheel tests rely on.
    WriteFile(SDir / "MainImageTest" / "big.png", SolidPng(900, 700, 0x20, 0x80, 0x20));
    WriteFile(SDir / "MainImageTest" / "small.png", SolidPng(40, 30, 0x80, 0x20, 0x20));
    WriteFile(SDir / "MainImageTest" / "anim.gif", TwoFrameGif(60, 40));
    WriteFile(SDir / "MainImageTest" / "anim.ani", TwoFrameAni());
  }

  // Path text of one of the files written by SetUpTestSuite.
  static String Mine(const char* name) { return PathText(SDir / "MainImageTest" / name); }

  // A window showing the first of the files; the view's fit settings as each test needs
  // them (the settings file keeps what the last window had).
  TMainForm& Show(std::vector<String> files, TQdScalingType scaling = qstToNone) {
    // The options are set after opening and followed by Pump, so the view has applied them before
    // the caller checks anything.
    TMainForm& form = Open(std::move(files));
    View().ViewOptions().SetAllowEnlargeAtFitting(false);
    View().ViewOptions().SetCustomRate(1.0);
    View().ViewOptions().SetScalingType(scaling);
    Pump();
    return form;
  }

  TQdImageView& View() { return *FForm->ImageView201; }
  TQdFileList& List() { return *FForm->CurrentFileList(); }
  // The item at the list's current index; its ViewInfo records what the view last showed for it.
  const TQdFileItem& Current() { return *List().Items(List().FItemIndex); }
  // Pumping after Execute lets the messages the action posted be handled before the caller checks
  // the state.
  void Run(const char16_t* action) {
    FForm->Action(action).Execute();
    Pump();
  }
  TMenuItem& Item(const char16_t* name) { return *FForm->FindMenuItem(name); }

  // Expected text of the position panel, built from the image's size, its displayed size, the rate
  // and the window's number separators; tests compare it with Panel302's caption.
  String PositionField() {
    const TImageInfo& info = View().ImageInfo();
    return ImagePositionText(info.Width, info.Height, View().GetDisplayedWidth(), View().GetDisplayedHeight(),
                             View().ScalingRate(), FForm->NumberSeparators());
  }

  // The wheel message carries the key flags in its low word and the signed delta in its high word,
  // and the cursor in screen coordinates, here the centre of the view; a negative delta is a turn
  // toward the user.
  void Wheel(int delta, WPARAM keys = 0) {
    const TPoint p = View().ClientToScreen({View().Width() / 2, View().Height() / 2});
    SendMessageW(View().Handle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(p.X, p.Y));
    Pump();
  }

  // Searches the form's owned components for the rate dialog and returns nullptr once it has been
  // freed, which is how the tests see that it closed.
  TConfigCustomRateForm* RateDialog() const {
    for (int i = 0; i < FForm->ComponentCount(); ++i)
      if (auto* dialog = dynamic_cast<TConfigCustomRateForm*>(FForm->Components(i))) return dialog;
    return nullptr;
  }

  // Runs the custom fit command with the script acting in its open dialog.
  void RunCustomFit(const std::function<void(TConfigCustomRateForm&)>& script) {
    bool ran = false;
    // Runs inside the dialog's modal loop. If no dialog is found it returns with ran still false,
    // so the EXPECT below fails instead of the script running.
    RunInNextModalLoop([this, &ran, script] {
      TConfigCustomRateForm* dialog = RateDialog();
      if (!dialog) return;
      Pump();
      ran = true;
      script(*dialog);
      // A dialog that the script left open with no result is aborted, so the modal loop ends and
      // Execute can return.
      if (RateDialog() == dialog && dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    FForm->Action(u"ActImageSubFitToCustom").Execute();
    Pump();
    EXPECT_TRUE(ran);
  }

  // Every item of the list as the window showed it, then back to the first.
  void VisitAll() {
    // One next-file command per item, so each item is shown once and gets its Viewed flag set.
    for (int i = 0; i < List().Count(); ++i) Run(u"ActFileOpenNextFile");
  }
  // True while any item keeps its Viewed flag; fit commands are expected to clear every one of
  // them.
  bool AnyViewed() {
    for (int i = 0; i < List().Count(); ++i)
      if (List().Items(i)->ViewInfo.Viewed) return true;
    return false;
  }
};

TEST_F(MainImageTest, ZoomCommandsStepAndStopAtTheLimits) {
  Show({Path("c.png")});
  struct TCase {
    double From;
    const char16_t* Action;
    double To;
  };
  // Rates stay between 0.125 and 8.0. A step that would cross a limit stops on it (shrinking 0.2
  // halves it to 0.1, which lands on 0.125), and at a limit the command leaves the rate alone.
  // Enlarge doubles, shrink halves, and original size always returns to 1.0.
  const TCase cases[] = {
      {1.0, u"ActImageSubZoomIn", 1.1},      {7.95, u"ActImageSubZoomIn", 8.0},
      {8.0, u"ActImageSubZoomIn", 8.0},      {1.0, u"ActImageSubZoomOut", 0.9},
      {0.2, u"ActImageSubZoomOut", 0.125},   {0.125, u"ActImageSubZoomOut", 0.125},
      {0.5, u"ActImageSubZoomEnlarge", 1.0}, {5.0, u"ActImageSubZoomEnlarge", 8.0},
      {1.0, u"ActImageSubZoomShrink", 0.5},  {0.2, u"ActImageSubZoomShrink", 0.125},
      {3.5, u"ActImageShowImageInOriginalSize", 1.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Action) + " from " + std::to_string(c.From));
    // Sets the starting rate directly; the ASSERT stops the case if that rate did not take.
    FForm->ApplyZoomRate(List(), c.From);
    ASSERT_DOUBLE_EQ(c.From, View().ScalingRate());
    Run(c.Action);
    EXPECT_DOUBLE_EQ(c.To, View().ScalingRate());
    // c.png is 40 pixels wide, so the displayed width is 40 times the rate, rounded: 1.1 gives 44
    // and 0.125 gives 5.
    EXPECT_EQ(RoundToInt(40 * c.To), View().GetDisplayedWidth());
    // The fit mode stays; the position field follows.
    EXPECT_EQ(qstToNone, View().ViewOptions().ScalingType());
    EXPECT_EQ(PositionField(), FForm->Panel302->Caption());
  }
  // No step shows a box, not even at the limits.
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainImageTest, ZoomKeepsTheSameAreaInView) {
  Show({Mine("big.png")});
  TControlScrollBar& horz = View().HorzScrollBar();
  TControlScrollBar& vert = View().VertScrollBar();
  ASSERT_TRUE(View().IsScrollBarVisible(false));
  ASSERT_TRUE(View().IsScrollBarVisible(true));
  // Both positions are well inside their ranges, so a proportional move can be measured.
  horz.SetPosition(200);
  vert.SetPosition(150);
  ASSERT_EQ(200, horz.Position());
  ASSERT_EQ(150, vert.Position());
  const int horzRange = horz.Range(), vertRange = vert.Range();

  Run(u"ActImageSubZoomEnlarge");
  ASSERT_DOUBLE_EQ(2.0, View().ScalingRate());
  ASSERT_GT(horz.Range(), horzRange);
  // Doubling the rate about doubles each range, and each position keeps its share of it, so 200
  // becomes more than 300.
  EXPECT_EQ(ProportionalPosition(200, horzRange, horz.Range()), horz.Position());
  EXPECT_EQ(ProportionalPosition(150, vertRange, vert.Range()), vert.Position());
  EXPECT_GT(horz.Position(), 300);
  // The item remembers what the view shows now.
  const TQdViewInfo& info = Current().ViewInfo;
  EXPECT_EQ(horz.Position(), info.HorzScrollPos);
  EXPECT_EQ(vert.Position(), info.VertScrollPos);
  EXPECT_EQ(horz.Range(), info.HorzScrollRange);
  EXPECT_EQ(vert.Range(), info.VertScrollRange);

  Run(u"ActImageSubZoomShrink");
  // Shrinking back halves the ranges again; rounding in the two proportional moves can leave a
  // position one pixel off.
  EXPECT_NEAR(200, horz.Position(), 1);
  EXPECT_NEAR(150, vert.Position(), 1);
}

TEST_F(MainImageTest, ZoomSubMenuShowsTheTargetRatesAndASeparatorAfterZoomOut) {
  Show({Path("c.png")});
  // The Image menu's click handler fills its submenus, so each look at the captions follows a call
  // to it.
  FForm->Image1Click();
  TMenuItem& zoom = Item(u"Zoom1");
  ASSERT_EQ(5, zoom.Count());
  const String decimal = FForm->NumberSeparators().Decimal;
  // Targets are shown with one decimal and the locale's decimal separator: from 1.0, zoom in shows
  // 110.0% and zoom out 90.0%.
  EXPECT_EQ(FForm->Action(u"ActImageSubZoomIn").Caption() + u" (-> 110" + decimal + u"0%)", zoom.Items(0).Caption());
  EXPECT_EQ(FForm->Action(u"ActImageSubZoomOut").Caption() + u" (-> 90" + decimal + u"0%)", zoom.Items(1).Caption());
  EXPECT_TRUE(zoom.Items(2).IsLine());
  // Enlarge and shrink are bound to their actions and show their captions with no target.
  EXPECT_EQ(&FForm->Action(u"ActImageSubZoomEnlarge"), zoom.Items(3).Action());
  EXPECT_EQ(FForm->Action(u"ActImageSubZoomEnlarge").Caption(), zoom.Items(3).Caption());
  EXPECT_EQ(FForm->Action(u"ActImageSubZoomShrink").Caption(), zoom.Items(4).Caption());

  // At the limits the captions show the limits.
  FForm->ApplyZoomRate(List(), 7.95);
  FForm->Image1Click();
  // From 7.95, zoom in would pass the limit, so its caption shows 800.0%; from 0.2, zoom out shows
  // the floor, 12.5%.
  EXPECT_NE(String::npos, zoom.Items(0).Caption().find(u"(-> 800" + decimal + u"0%)"));
  FForm->ApplyZoomRate(List(), 0.2);
  FForm->Image1Click();
  EXPECT_NE(String::npos, zoom.Items(1).Caption().find(u"(-> 12" + decimal + u"5%)"));

  // A chosen item runs its command.
  FForm->ApplyZoomRate(List(), 1.0);
  FForm->Image1Click();
  // Clicking the item runs its action, which gives the same 1.1 as the zoom-in case of the step
  // test.
  zoom.Items(0).Click();
  Pump();
  EXPECT_DOUBLE_EQ(1.1, View().ScalingRate());
}

TEST_F(MainImageTest, WithoutAnImageTheImageMenuIsDisabledAndItsCommandsDoNothing) {
  Show({Path("a.txt")});
  FForm->Image1Click();
  // For a text file, every item in the Image menu is disabled, and the zoom and fit submenus stay
  // empty.
  for (const char16_t* name : {u"ShowImageInOriginalSize1", u"Zoom1", u"FitTo1", u"RotateRight1", u"RotateLeft1",
                               u"InvertColor1", u"IncreaseAnimationSpeed1", u"DecreaseAnimationSpeed1",
                               u"ToggleShowLoupe1"})
    EXPECT_FALSE(Item(name).Enabled()) << ToUtf8(name);
  EXPECT_EQ(0, Item(u"Zoom1").Count());
  EXPECT_EQ(0, Item(u"FitTo1").Count());
  const TQdScalingType scaling = View().ViewOptions().ScalingType();
  // Running the commands anyway changes neither the fit mode nor the loupe, loads nothing and
  // shows no box.
  for (const char16_t* action : {u"ActImageSubZoomIn", u"ActImageSubFitToWindow", u"ActImageRotateRight",
                                 u"ActImageToggleShowLoupe", u"ActImageInvertColor"})
    Run(action);
  EXPECT_EQ(scaling, View().ViewOptions().ScalingType());
  EXPECT_FALSE(View().LoupeActive());
  EXPECT_FALSE(View().IsLoaded());
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainImageTest, FitCommandsSetTheModeCheckItAndForgetEveryRememberedImage) {
  Show({Path("c.png"), Path("d.png")});
  // Ordered by the scaling type's value, so actions[mode] is the command for that mode; the fit
  // submenu follows the same order and has the custom fit as its fifth item.
  const char16_t* actions[] = {u"ActImageSubFitToNone", u"ActImageSubFitToWindowWidth",
                               u"ActImageSubFitToWindowHeight", u"ActImageSubFitToWindow"};
  View().ViewOptions().SetAllowEnlargeAtFitting(true);
  // Each round first shows every file so all of them are marked Viewed, then checks that the fit
  // command cleared every mark and applied that mode's rate for angle 0.
  for (int mode : {3, 1, 2, 0}) {
    SCOPED_TRACE(mode);
    VisitAll();
    ASSERT_TRUE(Current().ViewInfo.Viewed);
    Run(actions[mode]);
    EXPECT_EQ(mode, View().ViewOptions().ScalingType());
    EXPECT_FALSE(AnyViewed());
    EXPECT_DOUBLE_EQ(View().ComputeRate(static_cast<TQdScalingType>(mode), 0), View().ScalingRate());
    EXPECT_EQ(PositionField(), FForm->Panel302->Caption());
    FForm->Image1Click();
    TMenuItem& fit = Item(u"FitTo1");
    ASSERT_EQ(5, fit.Count());
    EXPECT_EQ(&FForm->Action(u"ActImageSubFitToCustom"), fit.Items(4).Action());
    // Only the item for the current mode is checked.
    for (int i = 0; i < fit.Count(); ++i) EXPECT_EQ(i == mode, fit.Items(i).Checked()) << i;
  }
}

TEST_F(MainImageTest, RotatingFitsAgainByTheModeAndInvertingKeepsTheZoom) {
  Show({Path("c.png")});
  View().ViewOptions().SetAllowEnlargeAtFitting(true);
  for (TQdScalingType mode : {qstToNone, qstToWindow}) {
    SCOPED_TRACE(static_cast<int>(mode));
    View().ViewOptions().SetScalingType(mode);
    FForm->ApplyAngle(List(), 0);
    const int angles[] = {90, 180, 270, 0};
    // Each turn starts from a zoom of 3.0, and the rate after it is the one the mode gives at the
    // new angle, so a manual zoom does not last through a rotation. Four right turns come back to
    // 0.
    for (int angle : angles) {
      FForm->ApplyZoomRate(List(), 3.0);
      Run(u"ActImageRotateRight");
      EXPECT_EQ(angle, View().Angle());
      EXPECT_DOUBLE_EQ(View().ComputeRate(mode, angle), View().ScalingRate());
    }
    // A left turn from 0 wraps round to 270.
    Run(u"ActImageRotateLeft");
    EXPECT_EQ(270, View().Angle());
    Run(u"ActImageRotateLeft");
    EXPECT_EQ(180, View().Angle());
    EXPECT_EQ(PositionField(), FForm->Panel302->Caption());
  }

  // Inverting changes neither the rate nor the angle, and a second inversion turns it off again.
  FForm->ApplyZoomRate(List(), 3.0);
  Run(u"ActImageInvertColor");
  EXPECT_TRUE(View().IsInverted());
  EXPECT_DOUBLE_EQ(3.0, View().ScalingRate());
  EXPECT_EQ(180, View().Angle());
  Run(u"ActImageInvertColor");
  EXPECT_FALSE(View().IsInverted());
  EXPECT_DOUBLE_EQ(3.0, View().ScalingRate());
}

TEST_F(MainImageTest, AnimationSpeedStepsForGifAndAnimatedCursor) {
  struct TKind {
    const char* File;
    int (TQdImageView::*Get)() const;
    void (TQdImageView::*Set)(int);
  };
  // Pointers to the view's getter and setter for each format, so one table of cases runs against
  // both.
  const TKind kinds[] = {{"anim.gif", &TQdImageView::GifSpeed, &TQdImageView::SetGifSpeed},
                         {"anim.ani", &TQdImageView::AniSpeed, &TQdImageView::SetAniSpeed}};
  struct TCase {
    int From;
    const char16_t* Action;
    int To;
  };
  // Speeds stay between 13 and 800: increase doubles, so 416 gives 832, which stops at 800;
  // decrease halves, so 25 gives 13, and 13 stays 13.
  const TCase cases[] = {
      {100, u"ActImageIncreaseAnimationSpeed", 200}, {416, u"ActImageIncreaseAnimationSpeed", 800},
      {800, u"ActImageIncreaseAnimationSpeed", 800}, {100, u"ActImageDecreaseAnimationSpeed", 50},
      {25, u"ActImageDecreaseAnimationSpeed", 13},   {13, u"ActImageDecreaseAnimationSpeed", 13},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.File);
    Show({Mine(kind.File)});
    // If the file fails to load, the message gives the number of boxes and the text of the first
    // one.
    ASSERT_TRUE(View().IsLoaded()) << FBoxes.size() << (FBoxes.empty() ? "" : ToUtf8(FBoxes[0]));
    for (const TCase& c : cases) {
      SCOPED_TRACE(ToUtf8(c.Action) + " from " + std::to_string(c.From));
      (View().*kind.Set)(c.From);
      Run(c.Action);
      EXPECT_EQ(c.To, (View().*kind.Get)());
    }
    // Closed so that the next format opens in a new window.
    CloseWindow();
  }
}

TEST_F(MainImageTest, AnimationSpeedItemsOnlyForAnimationsAtTheirOwnSize) {
  struct TCase {
    const char* Name;
    String File;
    double Rate;
    bool Enabled;
  };
  // The speed items need an animated GIF or ANI shown at exactly 1.0; at 1.1 or 0.9 they are
  // disabled, and a PNG never has them. Rotation stays enabled in every case.
  const TCase cases[] = {
      {"GIF at 1.0", Mine("anim.gif"), 1.0, true},  {"GIF at 1.1", Mine("anim.gif"), 1.1, false},
      {"ANI at 1.0", Mine("anim.ani"), 1.0, true},  {"ANI at 0.9", Mine("anim.ani"), 0.9, false},
      {"PNG at 1.0", Path("c.png"), 1.0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Show({c.File});
    FForm->ApplyZoomRate(List(), c.Rate);
    FForm->Image1Click();
    EXPECT_EQ(c.Enabled, Item(u"IncreaseAnimationSpeed1").Enabled());
    EXPECT_EQ(c.Enabled, Item(u"DecreaseAnimationSpeed1").Enabled());
    EXPECT_TRUE(Item(u"RotateRight1").Enabled());
    CloseWindow();
  }
  // A PNG's speeds stay as they are.
  Show({Path("c.png")});
  // Both speeds start at 100, so any change made by a command would show.
  View().SetGifSpeed(100);
  View().SetAniSpeed(100);
  Run(u"ActImageIncreaseAnimationSpeed");
  Run(u"ActImageDecreaseAnimationSpeed");
  EXPECT_EQ(100, View().GifSpeed());
  EXPECT_EQ(100, View().AniSpeed());
}

TEST_F(MainImageTest, LoupeTogglesByCommandAndByADoubleClickAndIsCheckedWhileOn) {
  Show({Path("c.png")});
  // The loupe stays hidden away from the window, so the clicks below reach the image.
  SetCursorPos(0, 0);
  Run(u"ActImageToggleShowLoupe");
  EXPECT_TRUE(View().LoupeActive());
  FForm->Image1Click();
  EXPECT_TRUE(Item(u"ToggleShowLoupe1").Checked());

  // A point five pixels inside the top-left corner of the image.
  const int x = View().ImageChild().Left() + 5, y = View().ImageChild().Top() + 5;
  // With Shift or Ctrl a double click is not the shortcut.
  for (WPARAM keys : {WPARAM{MK_SHIFT}, WPARAM{MK_CONTROL}}) {
    // Neither the Shift nor the Ctrl double click may switch the loupe off.
    SendMouse(View(), WM_LBUTTONDBLCLK, x, y, MK_LBUTTON | keys);
    SendMouse(View(), WM_LBUTTONUP, x, y, keys);
    EXPECT_TRUE(View().LoupeActive());
  }
  // A plain double click turns the loupe off; Pump lets the messages it caused be handled before
  // the check.
  SendMouse(View(), WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
  SendMouse(View(), WM_LBUTTONUP, x, y, 0);
  Pump();
  EXPECT_FALSE(View().LoupeActive());
  FForm->Image1Click();
  EXPECT_FALSE(Item(u"ToggleShowLoupe1").Checked());
  // A single click does nothing.
  SendMouse(View(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  SendMouse(View(), WM_LBUTTONUP, x, y, 0);
  EXPECT_FALSE(View().LoupeActive());
  // A plain double click turns it on again.
  SendMouse(View(), WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
  SendMouse(View(), WM_LBUTTONUP, x, y, 0);
  EXPECT_TRUE(View().LoupeActive());
  Run(u"ActImageToggleShowLoupe");
  EXPECT_FALSE(View().LoupeActive());
}

TEST_F(MainImageTest, ContextMenuIsACopyOfTheImageMenu) {
  // Held in a std::function so the lambda can call itself on submenus; an ASSERT inside it returns
  // from the current call only.
  std::function<void(const TMenuItem&, const TMenuItem&)> same = [&](const TMenuItem& menu, const TMenuItem& copy) {
    ASSERT_EQ(menu.Count(), copy.Count()) << ToUtf8(menu.Name());
    for (int i = 0; i < menu.Count(); ++i) {
      const TMenuItem& a = menu.Items(i);
      const TMenuItem& b = copy.Items(i);
      SCOPED_TRACE(ToUtf8(a.Name().empty() ? a.Caption() : a.Name()));
      EXPECT_EQ(a.IsLine(), b.IsLine());
      EXPECT_EQ(a.Caption(), b.Caption());
      EXPECT_EQ(a.Action(), b.Action());
      // Separators are compared only by kind, caption and action.
      if (a.IsLine()) continue;
      EXPECT_EQ(a.Enabled(), b.Enabled());
      EXPECT_EQ(a.Checked(), b.Checked());
      same(a, b);
    }
  };
  struct TCase {
    const char* Name;
    String File;
    double Rate;
    bool Loupe;
    TQdScalingType Fit;
  };
  // The cases cover the loupe switched on, an animation at its own size and zoomed under a fit
  // mode other than none, and a text file with no image.
  const TCase cases[] = {
      {"PNG with the loupe", Path("c.png"), 1.0, true, qstToNone},
      {"GIF at its size", Mine("anim.gif"), 1.0, false, qstToNone},
      {"GIF zoomed", Mine("anim.gif"), 2.5, false, qstToHeight},
      {"text", Path("a.txt"), 1.0, false, qstToWindow},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Show({c.File}, c.Fit);
    // A text file loads nothing, so its rate is not set.
    if (View().IsLoaded()) FForm->ApplyZoomRate(List(), c.Rate);
    if (c.Loupe) Run(u"ActImageToggleShowLoupe");
    FForm->Image1Click();
    // Through the view's own event, as a right click raises it; no menu is suppressed.
    bool handled = false;
    View().OnContextPopup(&View(), TPoint{5, 5}, handled);
    EXPECT_FALSE(handled);
    TMenuItem& popup = FForm->PopupMenu1->Items();
    same(Item(u"Image1"), popup);
    ASSERT_EQ(Item(u"Image1").Count(), popup.Count());
    if (View().IsLoaded()) {
      EXPECT_EQ(5, popup.Items(2).Count());  // Zoom1
      // Item 4 is the fit submenu, where the entry at the fit type's value is the checked one; the
      // last item of the popup is the loupe toggle.
      EXPECT_TRUE(popup.Items(4).Items(c.Fit).Checked());
    }
    EXPECT_EQ(c.Loupe, popup.Items(popup.Count() - 1).Checked());
    if (c.Loupe) Run(u"ActImageToggleShowLoupe");
    CloseWindow();
  }
}

TEST_F(MainImageTest, WheelGoesThroughTheFilesWhileTheImageFitsAndZoomsWithCtrl) {
  Show({Path("c.png"), Path("d.png")});
  // c.png fits without scroll bars, and in that state the wheel moves through the list of files.
  ASSERT_FALSE(View().IsScrollBarVisible(false));
  ASSERT_FALSE(View().IsScrollBarVisible(true));
  const String c = Path("c.png"), d = Path("d.png");
  ASSERT_EQ(c, Current().FFileName);

  // Turning down goes to the next file while the image view stays the visible one; turning up
  // comes back.
  Wheel(-WHEEL_DELTA);
  EXPECT_EQ(d, Current().FFileName);
  EXPECT_EQ(FForm->ImageView201, FForm->GetVisibleView());
  Wheel(WHEEL_DELTA);
  EXPECT_EQ(c, Current().FFileName);

  // With Ctrl held, the wheel zooms and the file stays the same: up gives 1.1, then two turns down
  // give 1.0 and 0.9.
  Wheel(WHEEL_DELTA, MK_CONTROL);
  EXPECT_EQ(c, Current().FFileName);
  EXPECT_DOUBLE_EQ(1.1, View().ScalingRate());
  Wheel(-WHEEL_DELTA, MK_CONTROL);
  Wheel(-WHEEL_DELTA, MK_CONTROL);
  EXPECT_DOUBLE_EQ(0.9, View().ScalingRate());
  EXPECT_EQ(c, Current().FFileName);

  // Shift and Alt: nothing here.
  Wheel(-WHEEL_DELTA, MK_SHIFT);
  Wheel(WHEEL_DELTA, MK_SHIFT);
  EXPECT_EQ(c, Current().FFileName);
  EXPECT_DOUBLE_EQ(0.9, View().ScalingRate());
  // Alt has no flag in the wheel message, so the thread's keyboard state is changed to hold it
  // down, then restored after the two turns.
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  BYTE withAlt[256];
  std::copy(std::begin(keys), std::end(keys), withAlt);
  // The high bit marks the key as down in a keyboard state table.
  withAlt[VK_MENU] = 0x80;
  SetKeyboardState(withAlt);
  Wheel(-WHEEL_DELTA);
  Wheel(WHEEL_DELTA, MK_CONTROL);
  SetKeyboardState(keys);
  EXPECT_EQ(c, Current().FFileName);
  EXPECT_DOUBLE_EQ(0.9, View().ScalingRate());
}

TEST_F(MainImageTest, WheelScrollsAnImageLargerThanTheView) {
  Show({Mine("big.png"), Mine("small.png")});
  ASSERT_EQ(Mine("big.png"), Current().FFileName);
  // big.png is larger than the view, so the vertical scroll bar is shown.
  ASSERT_TRUE(View().IsScrollBarVisible(true));
  const int before = View().VertScrollBar().Position();
  // With that bar showing, the wheel scrolls the image instead of moving to small.png.
  Wheel(-WHEEL_DELTA);
  EXPECT_EQ(Mine("big.png"), Current().FFileName);
  EXPECT_GT(View().VertScrollBar().Position(), before);
}

TEST_F(MainImageTest, FitToCustomKeepsTheConfirmedRateAndCancelPutsTheOldModeBack) {
  Show({Path("c.png"), Path("d.png")}, qstToWindow);
  // A custom rate unlike the 0.5 the dialog will type, so a restore and a confirm give different
  // results.
  View().ViewOptions().SetCustomRate(0.8);
  VisitAll();
  // The rate from the window fit; it must differ from 0.5, or the preview and the restore could
  // not be told apart.
  const double fitted = View().ScalingRate();
  ASSERT_NE(0.5, fitted);

  // Cancel: mode and rate as they were, but every image will be fitted anew.
  RunCustomFit([this](TConfigCustomRateForm& dialog) {
    dialog.SpinEdit001->SetValue(0.5);
    EXPECT_DOUBLE_EQ(0.5, View().ScalingRate());  // previewed
    SendMessageW(dialog.Button002->Handle(), BM_CLICK, 0, 0);
  });
  // Once closed, the dialog is no longer among the form's components.
  EXPECT_EQ(nullptr, RateDialog());
  EXPECT_EQ(qstToWindow, View().ViewOptions().ScalingType());
  EXPECT_DOUBLE_EQ(0.8, View().ViewOptions().CustomRate());
  EXPECT_DOUBLE_EQ(fitted, View().ScalingRate());
  EXPECT_FALSE(AnyViewed());
  EXPECT_EQ(PositionField(), FForm->Panel302->Caption());

  // OK: the custom fit at the typed rate.
  VisitAll();
  RunCustomFit([](TConfigCustomRateForm& dialog) {
    dialog.SpinEdit001->SetValue(0.5);
    SendMessageW(dialog.Button001->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(nullptr, RateDialog());
  EXPECT_EQ(qstToCustom, View().ViewOptions().ScalingType());
  EXPECT_DOUBLE_EQ(0.5, View().ViewOptions().CustomRate());
  EXPECT_DOUBLE_EQ(0.5, View().ScalingRate());
  // The 40-pixel-wide c.png at 0.5 is 20 pixels wide.
  EXPECT_EQ(20, View().GetDisplayedWidth());
  EXPECT_FALSE(AnyViewed());
  EXPECT_EQ(PositionField(), FForm->Panel302->Caption());
  FForm->Image1Click();
  // Item 4 of the fit submenu is the custom fit, now checked.
  EXPECT_TRUE(Item(u"FitTo1").Items(4).Checked());
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainImageTest, AFailingImageOperationGivesOneBoxAndKeepsTheView) {
  Show({Path("c.png")});
  FForm->ApplyZoomRate(List(), 2.0);
  FForm->ApplyZoomRate(List(), 0.0);  // no rendering at no size
  // Exactly one box, whose text starts with a fixed prefix and the file's path in brackets.
  ASSERT_EQ(1u, FBoxes.size());
  const String prefix = u"しょり できません: [" + Path("c.png") + u"] (";
  EXPECT_EQ(prefix, FBoxes[0].substr(0, prefix.size())) << ToUtf8(FBoxes[0]);
  // The view keeps the rate it had before the failure: 2.0, so 80 pixels wide.
  EXPECT_DOUBLE_EQ(2.0, View().ScalingRate());
  EXPECT_EQ(80, View().GetDisplayedWidth());
}

TEST_F(MainImageTest, EndOfAResizeFitsAgainAfterAZoom) {
  Show({Path("c.png")}, qstToWindow);
  View().ViewOptions().SetAllowEnlargeAtFitting(true);
  // Gives the view the fixture's handler for the end of a resize.
  View().OnExitResize = FExitResize;
  // A manual zoom that the window fit would not give.
  FForm->ApplyZoomRate(List(), 0.5);
  // The resize watcher reports the end of a change of the view's size.
  FForm->SetBounds(FForm->Left(), FForm->Top(), FForm->Width() + 60, FForm->Height() + 40);
  // Waits until the rate leaves 0.5, then checks that it is the window-fit rate for the new size.
  ASSERT_TRUE(PumpUntil([this] { return View().ScalingRate() != 0.5; }));
  EXPECT_DOUBLE_EQ(View().ComputeRate(qstToWindow, 0), View().ScalingRate());
  EXPECT_EQ(PositionField(), FForm->Panel302->Caption());
}
