#include "QdUnits/image/QdLoupeThread.h"

#include <atomic>
#include <memory>

#include "platform/graphics/GdiPlus.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

// The view side of the loupe, as a test drives it: a form holding the loupe control, the
// image child's top-left at FImageOrigin of the form's client area, and the state the
// loupe reads kept in atomics.
class TFakeView : public TLoupeHost {
 public:
  TFakeView(TForm& form, std::unique_ptr<TBitmap> flat) : FForm(form), FFlat(std::move(flat)) {
    FLoupe = new TQdBmpView(&form);
    FLoupe->SetParent(&form);
    const TPoint origin = form.ClientOrigin();
    FOriginX = origin.X;
    FOriginY = origin.Y;
  }

  TState LoupeState() const override {
    TState s;
    s.Angle = Angle;
    s.Inverted = Inverted;
    s.ScalingRate = ScalingRate;
    s.LoupeScalingRate = LoupeScalingRate;
    s.LoupeWidth = LoupeWidth;
    s.LoupeHeight = LoupeHeight;
    return s;
  }
  // A scripted cursor unless the test moves the real one: other programs of the same
  // Wine server may move that one too.
  bool LoupeCursorPos(TPoint& pos) const override {
    ++Polls;
    if (RealCursor) return TLoupeHost::LoupeCursorPos(pos);
    pos = {CursorX, CursorY};
    return true;
  }
  bool LoupeHasParent() const override { return HasParent; }
  bool IsLoupeClosing() const override { return Closing; }
  TPoint LoupeScreenToImage(TPoint p) const override {
    return {p.X - FOriginX - ImageLeft, p.Y - FOriginY - ImageTop};
  }
  TPoint LoupeScreenToView(TPoint p) const override { return {p.X - FOriginX, p.Y - FOriginY}; }

  void LoupeSetActive(bool value) override {
    EXPECT_TRUE(IsMainThread());
    Active = value;
    ++ActiveChanges;
  }
  const TBitmap& LoupeFlatBitmap() override {
    EXPECT_TRUE(IsMainThread());
    if (FailFlat) throw EInvalidOperation(u"no picture");
    return *FFlat;
  }
  bool LoupeInterpolate() const override { return Interpolate; }
  TQdBmpView& LoupeControl() override {
    EXPECT_TRUE(IsMainThread());
    return *FLoupe;
  }

  // Puts the cursor at a point of the form's client area.
  void MoveCursor(int x, int y) {
    if (RealCursor) SetCursorPos(FOriginX + x, FOriginY + y);
    CursorX = FOriginX + x;
    CursorY = FOriginY + y;
  }
  // The loupe's picture at (x, y).
  TColor LoupePixel(int x, int y) { return const_cast<TBitmap&>(FLoupe->Bitmap()).Canvas().Pixel(x, y); }
  TQdBmpView& Loupe() { return *FLoupe; }

  std::atomic<int> Angle = 0;
  std::atomic<bool> Inverted = false;
  std::atomic<double> ScalingRate = 1.0;
  std::atomic<double> LoupeScalingRate = 4.0;
  std::atomic<int> LoupeWidth = 100;
  std::atomic<int> LoupeHeight = 100;
  std::atomic<bool> HasParent = true;
  std::atomic<bool> Closing = false;
  std::atomic<int> ImageLeft = 0;
  std::atomic<int> ImageTop = 0;
  bool RealCursor = false;
  std::atomic<int> CursorX = 0;
  std::atomic<int> CursorY = 0;
  bool Interpolate = false;
  bool FailFlat = false;
  bool Active = false;
  int ActiveChanges = 0;
  // The thread's looks at the cursor, one per pass of its loop.
  mutable std::atomic<int> Polls = 0;

 private:
  TForm& FForm;
  std::unique_ptr<TBitmap> FFlat;
  TQdBmpView* FLoupe = nullptr;
  std::atomic<int> FOriginX = 0;
  std::atomic<int> FOriginY = 0;
};

// Pixel (x, y) has red x and green y (both below 256): where a loupe pixel came from
// can be read off its colour.
std::unique_ptr<TBitmap> Gradient(int width, int height, TPixelFormat format = pf24bit) {
  auto bitmap = std::make_unique<TBitmap>(width, height, format);
  const int step = format == pf32bit ? 4 : 3;
  for (int y = 0; y < height; ++y) {
    uint8_t* p = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x, p += step) {
      if (step == 4) p[3] = 255;
      p[0] = 0;
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x);
    }
  }
  return bitmap;
}

// Left half red, right half blue; rows from 0 to height / 4 a one-pixel checkerboard of
// black and white.
std::unique_ptr<TBitmap> Halves(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x, p += 3) {
      if (y < height / 4) {
        const uint8_t v = (x + y) % 2 ? 255 : 0;
        p[0] = p[1] = p[2] = v;
      } else {
        p[0] = x < width / 2 ? 0 : 255;
        p[1] = 0;
        p[2] = x < width / 2 ? 255 : 0;
      }
    }
  }
  return bitmap;
}

constexpr TColor kBack = 0x336699;

// Only a guard against a hang: the waits below are for states, never for a time.
constexpr int kGuardMs = 60000;

class QdLoupeThreadTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    FForm = NewForm(400, 300);
    FForm->SetColor(clWhite);
  }
  void TearDown() override {
    StopLoupe();
    GuiTest::TearDown();
  }

  TFakeView& NewView(std::unique_ptr<TBitmap> flat) {
    FView = std::make_unique<TFakeView>(*FForm, std::move(flat));
    return *FView;
  }
  void StartLoupe() { FThread = std::make_unique<TLoupeThread>(*FView, kBack); }
  void StopLoupe() {
    if (!FThread) return;
    FView->Closing = true;
    FThread->Terminate();
    FThread->WaitFor();
    FThread.reset();
  }
  // Moves the cursor and waits until the loupe has drawn for it.
  void MoveAndWait(int x, int y) {
    const int before = FThread->DrawCount();
    FView->MoveCursor(x, y);
    ASSERT_TRUE(PumpUntil([&] { return FThread->DrawCount() > before; }, kGuardMs)) << x << ", " << y;
  }
  // Waits until the thread has looked at the cursor n more times; what those looks drew
  // (all but the last) is drawn by then.
  void WaitForPolls(int n) {
    const int target = FView->Polls + n + 1;
    ASSERT_TRUE(PumpUntil([&] { return FView->Polls >= target; }, kGuardMs));
  }

  TForm* FForm = nullptr;
  std::unique_ptr<TFakeView> FView;
  std::unique_ptr<TLoupeThread> FThread;
  TGdiPlus FGdiPlus;
};

}  // namespace

TEST_F(QdLoupeThreadTest, AtTwiceTheImageSizeTheLoupeFollowsTheCursorCentredOnIt) {
  TFakeView& view = NewView(Gradient(256, 256));
  view.RealCursor = true;
  view.ScalingRate = 0.5;
  view.LoupeScalingRate = 4.0;  // e = 2.0: a 50 x 50 source square fills the 100 x 100 loupe
  view.MoveCursor(0, 0);
  StartLoupe();
  ASSERT_TRUE(PumpUntil([&] { return view.Active; }, kGuardMs));
  EXPECT_TRUE(view.Active);

  MoveAndWait(60, 40);
  TQdBmpView& loupe = view.Loupe();
  EXPECT_TRUE(loupe.Visible());
  EXPECT_EQ(loupe.BoundsRect(), Bounds(60 - 50, 40 - 50, 100, 100));
  // The source square starts at (60 / 0.5 - 25, 40 / 0.5 - 25) = (95, 55), each of its
  // pixels two loupe pixels wide.
  EXPECT_EQ(view.LoupePixel(0, 0), RGBColor(95, 55, 0));
  EXPECT_EQ(view.LoupePixel(1, 1), RGBColor(95, 55, 0));
  EXPECT_EQ(view.LoupePixel(2, 0), RGBColor(96, 55, 0));
  EXPECT_EQ(view.LoupePixel(99, 99), RGBColor(95 + 49, 55 + 49, 0));

  MoveAndWait(100, 90);
  EXPECT_EQ(loupe.BoundsRect(), Bounds(50, 40, 100, 100));
  EXPECT_EQ(view.LoupePixel(0, 0), RGBColor(175, 155, 0));
}

TEST_F(QdLoupeThreadTest, AtAQuarterTheLoupeBoxFiltersA400PixelSquare) {
  TFakeView& view = NewView(Halves(800, 800));
  view.ScalingRate = 0.25;
  view.LoupeScalingRate = 1.0;
  view.MoveCursor(0, 0);
  StartLoupe();
  // Cursor at (100, 150): source centre (400, 600), square (200, 400) - (600, 800).
  MoveAndWait(100, 150);
  EXPECT_EQ(view.Loupe().Width(), 100);
  EXPECT_EQ(view.LoupePixel(10, 50), clRed);
  EXPECT_EQ(view.LoupePixel(49, 50), clRed);
  EXPECT_EQ(view.LoupePixel(50, 50), clBlue);
  // Up to row 200 of the source the checkerboard: each loupe pixel averages 4 x 4 of it.
  MoveAndWait(100, 50);  // square (200, 0) - (600, 400): its top half is the checkerboard
  const TColor grey = view.LoupePixel(30, 10);
  EXPECT_NEAR(GetRValue(grey), 128, 1);
  EXPECT_NEAR(GetGValue(grey), 128, 1);
  EXPECT_EQ(view.LoupePixel(30, 60), clRed);
}

TEST_F(QdLoupeThreadTest, TurningAndInvertingWhileRunningUpdateTheSourceOnceRelatively) {
  TFakeView& view = NewView(Gradient(200, 100, pf32bit));  // a flattened picture may keep 32 bits
  view.ScalingRate = 1.0;
  view.LoupeScalingRate = 1.0;  // e = 1: loupe pixel (x, y) is source pixel (left + x, top + y)
  view.MoveCursor(0, 0);
  StartLoupe();
  MoveAndWait(60, 70);  // source square (10, 20) - (110, 120), rows 100 on are back colour
  EXPECT_EQ(view.LoupePixel(0, 0), RGBColor(10, 20, 0));
  EXPECT_EQ(view.LoupePixel(0, 90), kBack);
  EXPECT_EQ(FThread->SourceUpdates(), 0);

  // Quarter turn clockwise: the turned source is 100 x 200, its (x, y) the old (y, 99 - x).
  view.Angle = 90;
  MoveAndWait(61, 70);  // square (11, 20) - (111, 120)
  EXPECT_EQ(FThread->SourceUpdates(), 1);
  EXPECT_EQ(view.LoupePixel(0, 0), RGBColor(20, 99 - 11, 0));
  EXPECT_EQ(view.LoupePixel(88, 0), RGBColor(20, 0, 0));
  EXPECT_EQ(view.LoupePixel(89, 0), kBack);  // x 100 of a 100-wide source

  // Another quarter: one more turn of the turned source, not two of the original.
  view.Angle = 180;
  MoveAndWait(60, 70);
  EXPECT_EQ(FThread->SourceUpdates(), 2);
  // Half a turn: (x, y) is the old (199 - x, 99 - y).
  EXPECT_EQ(view.LoupePixel(0, 0), RGBColor(199 - 10, 99 - 20, 0));

  view.Inverted = true;
  MoveAndWait(61, 70);
  EXPECT_EQ(FThread->SourceUpdates(), 3);
  EXPECT_EQ(view.LoupePixel(0, 0), RGBColor(255 - (199 - 11), 255 - (99 - 20), 255));
  view.Inverted = false;
  MoveAndWait(60, 70);
  EXPECT_EQ(FThread->SourceUpdates(), 4);
  EXPECT_EQ(view.LoupePixel(0, 0), RGBColor(199 - 10, 99 - 20, 0));
}

TEST_F(QdLoupeThreadTest, AStillCursorCausesNoDrawingAndOneImagePixelRedraws) {
  TFakeView& view = NewView(Gradient(256, 256));
  view.ScalingRate = 2.0;  // two screen pixels per image pixel
  view.MoveCursor(0, 0);
  StartLoupe();
  MoveAndWait(50, 50);
  const int draws = FThread->DrawCount();
  // However often the thread looks, nothing is drawn.
  WaitForPolls(10);
  EXPECT_EQ(FThread->DrawCount(), draws);
  // Put at the same point again it stays too; one pixel further it draws again.
  view.MoveCursor(50, 50);
  WaitForPolls(5);
  EXPECT_EQ(FThread->DrawCount(), draws);
  MoveAndWait(51, 50);
  EXPECT_EQ(FThread->DrawCount(), draws + 1);
}

TEST_F(QdLoupeThreadTest, ATinyRateOnAHugePictureKeepsTheWorkSmall) {
  // 20000 pixels wide: at 0.001 the loupe's 100 pixels ask for 100000 source pixels.
  TFakeView& view = NewView(Halves(20000, 40));
  view.ScalingRate = 0.001;
  view.LoupeScalingRate = 1.0;
  view.ImageLeft = 100;
  view.MoveCursor(100, 0);  // image (0, 0): nothing drawn before the first move
  StartLoupe();
  MoveAndWait(110, 10);  // image x 10: source centre 10000 = the middle of the picture
  EXPECT_EQ(FThread->MaxWorkPixels(), 0);
  EXPECT_EQ(view.Loupe().Width(), 100);
  EXPECT_EQ(view.Loupe().Height(), 100);
  // The picture squeezed to 20 x 1 pixels at (40, 40) in the back colour: 40000 of the
  // 100000 source pixels lie left of it and above it.
  EXPECT_EQ(view.LoupePixel(39, 40), kBack);
  EXPECT_EQ(view.LoupePixel(60, 40), kBack);
  EXPECT_EQ(view.LoupePixel(45, 41), kBack);
  const TColor left = view.LoupePixel(45, 40);  // red, a quarter of it checkerboard grey
  EXPECT_NEAR(GetRValue(left), 223, 2);
  EXPECT_NEAR(GetBValue(left), 32, 2);
  const TColor right = view.LoupePixel(55, 40);
  EXPECT_NEAR(GetBValue(right), 223, 2);

  // Enlarging with interpolation copies at most the loupe's area.
  view.Interpolate = true;
  view.ScalingRate = 1.0;
  view.LoupeScalingRate = 3.0;
  MoveAndWait(150, 10);
  EXPECT_GT(FThread->MaxWorkPixels(), 0);
  EXPECT_LE(FThread->MaxWorkPixels(), 100 * 100);
}

TEST_F(QdLoupeThreadTest, ARateOfZeroOrBelowDrawsNothing) {
  TFakeView& view = NewView(Gradient(100, 100));
  view.MoveCursor(0, 0);
  for (double rate : {0.0, -1.0}) {
    view.ScalingRate = rate;
    StartLoupe();
    ASSERT_TRUE(PumpUntil([&] { return view.Active; }, kGuardMs));
    view.MoveCursor(30, 30);
    WaitForPolls(3);
    view.MoveCursor(31, 31);
    WaitForPolls(3);
    EXPECT_EQ(FThread->DrawCount(), 0) << rate;
    EXPECT_FALSE(view.Loupe().Visible());
    StopLoupe();
    view.Closing = false;
    view.MoveCursor(0, 0);
  }
}

TEST_F(QdLoupeThreadTest, TheLoupeSizeStaysWithinOneAndTheScreen) {
  TFakeView& view = NewView(Gradient(100, 100));
  view.ScalingRate = 1.0;
  view.LoupeScalingRate = 1.0;
  view.LoupeWidth = 1000000;
  view.LoupeHeight = 0;
  view.MoveCursor(0, 0);
  StartLoupe();
  MoveAndWait(20, 20);
  EXPECT_EQ(view.Loupe().Width(), Screen().Width());
  EXPECT_EQ(view.Loupe().Height(), 1);
}

TEST_F(QdLoupeThreadTest, StoppingOrLosingTheParentEndsTheThreadAndClearsActive) {
  TFakeView& view = NewView(Gradient(100, 100));
  view.MoveCursor(0, 0);
  StartLoupe();
  ASSERT_TRUE(PumpUntil([&] { return view.Active; }, kGuardMs));
  view.Closing = true;
  ASSERT_TRUE(PumpUntil([&] { return FThread->Finished(); }, kGuardMs));
  EXPECT_FALSE(view.Active);
  EXPECT_EQ(view.ActiveChanges, 2);
  FThread.reset();

  view.Closing = false;
  StartLoupe();
  ASSERT_TRUE(PumpUntil([&] { return view.Active; }, kGuardMs));
  view.HasParent = false;
  view.MoveCursor(5, 5);
  ASSERT_TRUE(PumpUntil([&] { return FThread->Finished(); }, kGuardMs));
  EXPECT_FALSE(view.Active);
  EXPECT_EQ(FThread->FatalException(), nullptr);
}

TEST_F(QdLoupeThreadTest, AFailureEndsTheThreadWithActiveClearedAndReachesTheHandler) {
  TFakeView& view = NewView(Gradient(100, 100));
  view.FailFlat = true;
  StartLoupe();
  ASSERT_TRUE(PumpUntil([&] { return FThread->Finished(); }, kGuardMs));
  EXPECT_FALSE(view.Active);
  EXPECT_NE(FThread->FatalException(), nullptr);
  ASSERT_TRUE(PumpUntil([] { return !ReportedErrors().empty(); }, kGuardMs));
  EXPECT_EQ(ReportedErrors().back(), u"no picture");
  ReportedErrors().clear();
}
