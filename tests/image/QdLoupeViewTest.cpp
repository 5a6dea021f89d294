// The loupe as the image view starts and stops it.
#include "QdUnits/image/QdImageView.h"

#include "platform/pictures/GifImage.h"
#include "tests/image/PictureFixtures.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

using namespace fixtures;

// Only a guard against a hang: the tests wait for states, never for a time.
constexpr int kGuardMs = 60000;

class QdLoupeViewTest : public GuiTest {
 protected:
  TQdImageView* NewView() {
    TForm* form = NewForm(400, 300);
    auto* view = new TQdImageView(form);
    view->SetBounds(0, 0, 400, 300);
    view->SetParent(form);
    return view;
  }
  // Puts the cursor at a point of the view's client area.
  static void PutCursor(TQdImageView& view, TPoint client) {
    const TPoint screen = view.ClientToScreen(client);
    SetCursorPos(screen.X, screen.Y);
  }
  // Waits for the loupe thread's first drawing.
  static bool WaitForDrawing(TQdImageView& view) {
    return PumpUntil([&] { return view.LoupeThread() && view.LoupeThread()->DrawCount() > 0; }, kGuardMs);
  }
  // The GIF the image child shows, if it shows one.
  static TGIFImage* ShownGif(TQdImageView& view) {
    return dynamic_cast<TGIFImage*>(view.ImageChild().Picture().Graphic());
  }
};

}  // namespace

TEST_F(QdLoupeViewTest, WithoutAnImageTheLoupeDoesNotStart) {
  TQdImageView* view = NewView();
  view->StartLoupe();
  EXPECT_EQ(view->LoupeThread(), nullptr);
  EXPECT_FALSE(view->LoupeActive());
  view->StopLoupe();  // not running: only hides
  EXPECT_FALSE(view->Loupe().Visible());
}

TEST_F(QdLoupeViewTest, AGifStandsStillUnderTheLoupeAndPlaysAgainAfterIt) {
  const std::vector<TRgb> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const TBytes bytes = EncodeGif(40, 20, palette, {SolidFrame(0, 0, 40, 20, 0, 10), SolidFrame(0, 0, 40, 20, 1, 10)});
  TQdImageView* view = NewView();
  auto stream = StreamOf(bytes);
  view->LoadFromStream(*stream);
  ASSERT_NE(ShownGif(*view), nullptr);
  EXPECT_TRUE(ShownGif(*view)->Animate());

  // Over the picture, away from its corner (where the thread starts).
  PutCursor(*view, {view->ImageChild().Left() + 10, view->ImageChild().Top() + 10});
  view->StartLoupe();
  ASSERT_TRUE(WaitForDrawing(*view));
  EXPECT_TRUE(view->LoupeActive());
  ASSERT_NE(ShownGif(*view), nullptr);
  EXPECT_FALSE(ShownGif(*view)->Animate());

  view->StopLoupe();
  EXPECT_FALSE(view->LoupeActive());
  EXPECT_EQ(view->LoupeThread(), nullptr);
  EXPECT_FALSE(view->Loupe().Visible());
  ASSERT_NE(ShownGif(*view), nullptr);
  EXPECT_TRUE(ShownGif(*view)->Animate());
}

TEST_F(QdLoupeViewTest, ClearingTheViewBeforeTheLoupesFirstCallLeavesItNothingToShow) {
  const std::vector<TRgb> palette = {{255, 0, 0}, {0, 255, 0}};
  TQdImageView* view = NewView();
  auto stream = StreamOf(EncodeGif(40, 20, palette, {SolidFrame(0, 0, 40, 20, 0, 10)}));
  view->LoadFromStream(*stream);
  PutCursor(*view, {5, 7});  // off the image's corner, whether or not it is still centred
  view->StartLoupe();
  // No message handled between: the thread's calls all come after the view is empty.
  view->Clear();
  // The loupe draws only the view's colour.
  ASSERT_TRUE(WaitForDrawing(*view));
  EXPECT_TRUE(view->LoupeActive());
  TBitmap& shown = const_cast<TBitmap&>(view->Loupe().Bitmap());
  ASSERT_FALSE(shown.Empty());
  const TColor back = ColorToRGB(view->Color());
  int others = 0;
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) others += shown.Canvas().Pixel(x, y) != back;
  EXPECT_EQ(others, 0);
  view->StopLoupe();  // serves the thread's pending calls while it waits
  EXPECT_TRUE(ReportedErrors().empty()) << (ReportedErrors().empty() ? "" : ToUtf8(ReportedErrors().front()));
  EXPECT_FALSE(view->LoupeActive());
}

TEST_F(QdLoupeViewTest, TheLoupeFollowsTheRealCursorOverTheShownImage) {
  // Red x and green y: a loupe pixel tells which image pixel it shows.
  const TBytes bytes = EncodeBmp(200, 100, [](int x, int y) {
    return TRgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0};
  });
  TQdImageView* view = NewView();
  auto stream = StreamOf(bytes);
  view->LoadFromStream(*stream);
  view->ViewOptions().SetLoupeScalingRate(2.0);
  view->Render(0, false, 1.0);
  const TPoint image = view->ImageChild().ClientOrigin();  // the image is centred
  SetCursorPos(image.X, image.Y);
  view->StartLoupe();

  const TPoint over{image.X + 60, image.Y + 40};
  SetCursorPos(over.X, over.Y);
  ASSERT_TRUE(WaitForDrawing(*view));
  EXPECT_TRUE(view->Loupe().Visible());
  // Centred on the cursor; a 50-pixel square from (35, 15) at twice its size.
  const TPoint cursor = view->ScreenToClient(over);
  ASSERT_TRUE(PumpUntil([&] {
    return view->Loupe().Left() == cursor.X - 50 && view->Loupe().Top() == cursor.Y - 50;
  }, kGuardMs));
  TBitmap& shown = const_cast<TBitmap&>(view->Loupe().Bitmap());
  EXPECT_EQ(shown.Canvas().Pixel(0, 0), RGBColor(35, 15, 0));
  EXPECT_EQ(shown.Canvas().Pixel(99, 99), RGBColor(35 + 49, 15 + 49, 0));
  view->StopLoupe();
}
