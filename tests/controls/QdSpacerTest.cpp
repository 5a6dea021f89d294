/*
 * Paints the spacer over a known background and checks its one or two lines. It checks where the
 * lines sit, that they stop 2 pixels short of each end, and that no other pixel changes. The
 * fixture gives the two lines distinct colours so FindColor can tell them apart. Further tests
 * cover custom drawing through the owner's handler, and that setters repaint only when a value
 * changes.
 */
#include "QdUnits/controls/QdSpacer.h"

#include "tests/controls/ControlsTestSupport.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

constexpr TColor kBack = 0x203040;

class QdSpacerTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    FForm = NewForm(200, 100);
    FSpacer = CreateComponent<TQdSpacer>(FForm);
    FSpacer->SetParent(FForm);
    FSpacer->SetTopLeftLineColor(clRed);
    FSpacer->SetBottomRightLineColor(clBlue);
  }
  TForm* FForm = nullptr;
  TQdSpacer* FSpacer = nullptr;
};

TEST_F(QdSpacerTest, LinesRunAcrossTheMiddleAndStopShortOfTheEnds) {
  // A new spacer is 50 by 50, with no line and a vertical direction.
  EXPECT_EQ(FSpacer->Width(), 50);
  EXPECT_EQ(FSpacer->Height(), 50);
  EXPECT_EQ(FSpacer->LineShape(), lsNone);
  EXPECT_EQ(FSpacer->LineDirection(), ldVertical);
  const TRect none{};
  struct Case {
    TLineDirection direction;
    TLineShape shape;
    int width, height;
    TRect red, blue;
  } cases[] = {
      {ldHorizontal, lsNone, 20, 2, none, none},
      {ldHorizontal, lsSingle, 20, 2, Rect(2, 0, 18, 1), none},
      {ldHorizontal, lsDouble, 20, 2, Rect(2, 0, 18, 1), Rect(2, 1, 18, 2)},
      {ldHorizontal, lsDouble, 20, 5, Rect(2, 1, 18, 2), Rect(2, 2, 18, 3)},
      {ldVertical, lsSingle, 6, 20, Rect(2, 2, 3, 18), none},
      {ldVertical, lsDouble, 7, 20, Rect(2, 2, 3, 18), Rect(3, 2, 4, 18)},
      // Start and end meet: nothing is drawn.
      {ldHorizontal, lsDouble, 4, 2, none, none},
      {ldVertical, lsDouble, 6, 4, none, none},
  };
  // The lines are centred across their direction. For a horizontal pair, height 2 puts red on row
  // 0 and blue on row 1, and height 5 moves them to rows 1 and 2. Both ends are inset by 2, so 20
  // gives 2 to 18, and a length of 4 leaves 2 to 2, which draws nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.shape << " " << c.width << "x" << c.height);
    FSpacer->SetBounds(0, 0, c.width, c.height);
    FSpacer->SetLineDirection(c.direction);
    FSpacer->SetLineShape(c.shape);
    auto painted = PaintGraphic(*FSpacer, kBack);
    EXPECT_EQ(FindColor(*painted, clRed), c.red);
    EXPECT_EQ(FindColor(*painted, clBlue), c.blue);
    // The count of non-background pixels must equal the red and blue areas together, so nothing
    // else is drawn.
    EXPECT_EQ(CountOther(*painted, kBack, Rect(0, 0, c.width, c.height)),
              c.red.Width() * c.red.Height() + c.blue.Width() * c.blue.Height());
  }
}

TEST_F(QdSpacerTest, CustomDrawingLeavesTheDrawingToTheOwner) {
  FSpacer->SetBounds(0, 0, 20, 20);
  FSpacer->SetLineShape(lsDouble);
  FSpacer->SetCustomDrawing(true);
  // Custom drawing with no handler set paints nothing at all, not even the lines.
  EXPECT_EQ(CountOther(*PaintGraphic(*FSpacer, kBack), kBack, Rect(0, 0, 20, 20)), 0);

  TComponent* sender = nullptr;
  FSpacer->OnCustomDrawSpacer = [&](TComponent* s, TCanvas& canvas) {
    sender = s;
    canvas.Brush().SetColor(clLime);
    canvas.FillRect(Rect(0, 0, 5, 5));
  };
  auto painted = PaintGraphic(*FSpacer, kBack);
  EXPECT_EQ(sender, FSpacer);
  EXPECT_EQ(FindColor(*painted, clLime), Rect(0, 0, 5, 5));
  // With custom drawing on, the spacer passes itself as the sender and does not draw its own lines
  // next to the handler's.
  EXPECT_TRUE(FindColor(*painted, clRed).IsEmpty());
}

TEST_F(QdSpacerTest, OnlyAChangedValueRepaints) {
  FSpacer->SetLineShape(lsSingle);
  Pump();
  // Painting is pumped first and the form's update region cleared, so only the calls below can
  // leave an update region.
  ValidateRect(FForm->Handle(), nullptr);
  FSpacer->SetLineShape(lsSingle);
  FSpacer->SetLineDirection(ldVertical);
  FSpacer->SetTopLeftLineColor(clRed);
  FSpacer->SetBottomRightLineColor(clBlue);
  FSpacer->SetCustomDrawing(false);
  // Each of these setters gets the value already held, so none of them invalidates anything.
  EXPECT_FALSE(GetUpdateRect(FForm->Handle(), nullptr, FALSE));
  FSpacer->SetTopLeftLineColor(clGreen);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(FForm->Handle(), &update, FALSE));
  // A changed colour invalidates exactly the spacer's bounds in the form's client coordinates.
  EXPECT_EQ(ToTRect(update), FSpacer->BoundsRect());
}

}  // namespace
