#include "QdUnits/image/QdImageView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "QdUnits/image/QdAni.h"
#include "QdUnits/image/QdCurIco.h"
#include "platform/graphics/Clipboard.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/pictures/GifImage.h"
#include "tests/image/IconTestBytes.h"
#include "tests/image/PictureFixtures.h"
#include "tests/platform/ui/GuiTest.h"

using namespace fixtures;

namespace {

constexpr int kW = 40, kH = 30;

// Only a guard against a hang: the tests wait for states, never for a time.
constexpr int kGuardMs = 60000;

TRgb Quad(int x, int y) { return Quadrants(x, y, kW, kH); }

uint32_t QuadArgb(int x, int y, int w, int h) {
  const TRgb c = Quadrants(x, y, w, h);
  return 0xFF000000u | (uint32_t(c.R) << 16) | (uint32_t(c.G) << 8) | c.B;
}

TBytes QuadIcon(uint16_t type) {
  return IcoFile(type, {TIcoEntry{IconImage(32, 32, 32, [](int x, int y) { return QuadArgb(x, y, 32, 32); }), 32, 32}});
}

TBytes QuadAni() {
  TBytes frame = QuadIcon(1);
  return RiffFile("ACON", {AnihChunk(2, 6), FrameList({frame, frame})});
}

// A GIF of the quadrants (a palette of the four colours) with two frames.
TBytes QuadGif(int frames = 1) {
  std::vector<TRgb> palette = {kRed, kGreen, kBlue, kWhite};
  TGifFrameFixture frame;
  frame.Width = kW;
  frame.Height = kH;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) frame.Indices.push_back(uint8_t((x >= kW / 2) + 2 * (y >= kH / 2)));
  std::vector<TGifFrameFixture> list(frames, frame);
  return EncodeGif(kW, kH, palette, list);
}

struct TFormatCase {
  const char* Name;
  std::function<TBytes()> Make;
  int Width, Height;
  int Tolerance;
  int Format;
};

const TFormatCase kFormats[] = {
    {"bmp", [] { return EncodeBmp(kW, kH, Quad); }, kW, kH, 0, ifBmp},
    {"gif", [] { return QuadGif(2); }, kW, kH, 0, ifGif},
    {"jpeg", [] { return EncodeJpeg(kW, kH, Quad); }, kW, kH, 40, ifJpeg},
    {"jp2", [] { return EncodeJp2(kW, kH, Quad); }, kW, kH, 0, ifJp2},
    {"png", [] { return EncodePng(kW, kH, Quad, [](int, int) { return uint8_t(255); }); }, kW, kH, 0, ifPng},
    {"tiff", [] { return EncodeGdiPlus(kW, kH, Quad, L"image/tiff"); }, kW, kH, 0, ifTiff},
    {"ani", [] { return QuadAni(); }, 32, 32, 0, ifAni},
    {"cur", [] { return QuadIcon(2); }, 32, 32, 0, ifCur},
    {"ico", [] { return QuadIcon(1); }, 32, 32, 0, ifIco},
};

class QdImageViewTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterQdAni();
    RegisterQdCurIco();
    FForm = NewForm(600, 400);
    View = CreateComponent<TQdImageView>(FForm);
    View->SetParent(FForm);
    View->SetBounds(0, 0, 402, 202);
    View->OnViewChanged = [this](TComponent*) { ++Changes; };
    Pump();
  }

  void TearDown() override {
    GuiTest::TearDown();  // the forms and views go first
    UnregisterQdCurIco();
    UnregisterQdAni();
  }

  void Load(const TBytes& bytes) {
    auto stream = fixtures::StreamOf(bytes);
    View->LoadFromStream(*stream);
  }

  std::unique_ptr<TBitmap> Snapshot() {
    auto bitmap = std::make_unique<TBitmap>(View->ClientWidth(), View->ClientHeight(), pf24bit);
    bitmap->Canvas().Brush().SetColor(clFuchsia);
    bitmap->Canvas().FillRect(TRect{0, 0, bitmap->Width(), bitmap->Height()});
    View->PaintTo(bitmap->Canvas().Handle(), 0, 0);
    return bitmap;
  }

  // A pixel of the shown image, in the image's own (displayed) coordinates.
  TRgb Shown(int x, int y) {
    auto bitmap = Snapshot();
    return PixelOf(*bitmap, View->ImageChild().Left() + x, View->ImageChild().Top() + y);
  }

  void ExpectQuadrants(int w, int h, int tolerance, const std::string& what) {
    auto bitmap = Snapshot();
    const TImage& image = View->ImageChild();
    const TRgb expected[4] = {kRed, kGreen, kBlue, kWhite};
    const TPoint probes[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i) {
      const TRgb got = PixelOf(*bitmap, image.Left() + probes[i].X, image.Top() + probes[i].Y);
      EXPECT_TRUE(Near(got, expected[i], tolerance))
          << what << " quadrant " << i << ": " << int(got.R) << "," << int(got.G) << "," << int(got.B);
    }
  }

  TForm* FForm = nullptr;
  TQdImageView* View = nullptr;
  int Changes = 0;
};

TEST_F(QdImageViewTest, EveryFormatLoadsCentredAtItsOwnSize) {
  for (const TFormatCase& c : kFormats) {
    SCOPED_TRACE(c.Name);
    Changes = 0;
    ASSERT_NO_THROW(Load(c.Make()));
    EXPECT_EQ(View->ImageFormat(), c.Format);
    EXPECT_GT(View->FileSize(), 0);
    EXPECT_EQ(View->ImageInfo().Width, c.Width);
    EXPECT_EQ(View->GetDisplayedWidth(), c.Width);
    EXPECT_EQ(View->GetDisplayedHeight(), c.Height);
    EXPECT_EQ(View->ImageChild().Left(), (View->ClientWidth() - c.Width) / 2);
    EXPECT_EQ(View->ImageChild().Top(), (View->ClientHeight() - c.Height) / 2);
    EXPECT_EQ(Changes, 0);  // loading fires nothing
    ExpectQuadrants(c.Width, c.Height, c.Tolerance, c.Name);
    View->Render(0, false, 1.0);
    EXPECT_EQ(Changes, 1);
    View->Clear();
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(View->FileSize(), 0);
    EXPECT_EQ(View->ImageFormat(), -1);
  }
}

TEST_F(QdImageViewTest, MetafilesLoad) {
  Load(MakeEmf(60, 40));
  EXPECT_EQ(View->ImageFormat(), ifEmf);
  EXPECT_GT(View->GetDisplayedWidth(), 0);
  EXPECT_TRUE(Near(Shown(2, View->GetDisplayedHeight() / 2), kRed, 0));
  EXPECT_TRUE(Near(Shown(View->GetDisplayedWidth() - 3, View->GetDisplayedHeight() / 2), kBlue, 0));
  Load(MakePlaceableWmf(1440, 720, 1440));
  EXPECT_EQ(View->ImageFormat(), ifWmf);
  EXPECT_GT(View->GetDisplayedWidth(), 0);
}

TEST_F(QdImageViewTest, AnglesPutTheCornersRight) {
  Load(EncodeBmp(kW, kH, Quad));
  // Turned clockwise: 90 brings the bottom-left (blue) to the top-left.
  struct Case {
    int angle;
    TRgb topLeft, topRight, bottomLeft;
  } cases[] = {{90, kBlue, kRed, kWhite}, {180, kWhite, kBlue, kGreen}, {270, kGreen, kWhite, kRed}};
  for (const Case& c : cases) {
    View->Render(c.angle, false, 1.0);
    const int w = View->GetDisplayedWidth(), h = View->GetDisplayedHeight();
    EXPECT_EQ(w, c.angle == 180 ? kW : kH) << c.angle;
    EXPECT_TRUE(Shown(1, 1) == c.topLeft) << c.angle;
    EXPECT_TRUE(Shown(w - 2, 1) == c.topRight) << c.angle;
    EXPECT_TRUE(Shown(1, h - 2) == c.bottomLeft) << c.angle;
    EXPECT_EQ(View->Angle(), c.angle);
  }
}

TEST_F(QdImageViewTest, InversionGivesTheComplement) {
  Load(EncodeBmp(kW, kH, [](int x, int y) { return TRgb{uint8_t(10 + x), uint8_t(100 + y), 200}; }));
  View->Render(0, true, 1.0);
  EXPECT_TRUE(View->IsInverted());
  EXPECT_TRUE(Shown(5, 7) == (TRgb{255 - 15, 255 - 107, 55}));
  // Turned and inverted and shrunk in one pass: the mean of the inverted pixels.
  View->Render(90, true, 0.5);
  EXPECT_EQ(View->GetDisplayedWidth(), kH / 2);
  EXPECT_EQ(View->GetDisplayedHeight(), kW / 2);
}

TEST_F(QdImageViewTest, ZoomBelowAtAndAbove) {
  Load(EncodeBmp(kW, kH, Quad));
  View->Render(0, false, 0.5);
  EXPECT_EQ(View->GetDisplayedWidth(), 20);
  EXPECT_TRUE(View->ImageChild().AutoSize());
  ExpectQuadrants(20, 15, 0, "0.5");

  View->Render(0, false, 2.0);  // stretched by the screen
  EXPECT_FALSE(View->ImageChild().AutoSize());
  EXPECT_TRUE(View->ImageChild().Stretch());
  EXPECT_EQ(View->GetDisplayedWidth(), 80);
  EXPECT_EQ(View->GetDisplayedHeight(), 60);
  ExpectQuadrants(80, 60, 0, "2.0 stretched");

  Changes = 0;
  View->ViewOptions().SetInterpolateAtEnlarge(true);  // renders again, interpolated
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(View->ImageChild().AutoSize());
  EXPECT_FALSE(View->ImageChild().Stretch());
  EXPECT_EQ(View->GetDisplayedWidth(), 80);
  ExpectQuadrants(80, 60, 0, "2.0 interpolated");
  // Bilinear: across the seam between red (source x 19) and green (x 20) red fades into
  // green, each pixel a mixture of the two alone; a pixel at the seam lies strictly
  // between them in both channels (a stretch would jump from red to green).
  auto bitmap = Snapshot();
  auto at = [&](int x) { return PixelOf(*bitmap, View->ImageChild().Left() + x, View->ImageChild().Top() + 10); };
  auto mixed = [](const TRgb& c) { return c.R > 0 && c.R < 255 && c.G > 0 && c.G < 255; };
  EXPECT_TRUE(Near(at(36), kRed, 2));
  EXPECT_TRUE(Near(at(43), kGreen, 2));
  for (int x = 36; x <= 43; ++x) {
    SCOPED_TRACE(x);
    const TRgb c = at(x);
    EXPECT_LE(c.B, 2);
    EXPECT_NEAR(c.R + c.G, 255, 3);
    if (x > 36) {
      EXPECT_LE(c.R, at(x - 1).R);
      EXPECT_GE(c.G, at(x - 1).G);
    }
  }
  EXPECT_TRUE(mixed(at(39)) || mixed(at(40)))
      << int(at(39).R) << "," << int(at(39).G) << " | " << int(at(40).R) << "," << int(at(40).G);
}

TEST_F(QdImageViewTest, FitModes) {
  Load(EncodeBmp(400, 100, [](int, int) { return kRed; }));
  View->ViewOptions().SetShowFrame(true);
  struct Case {
    TQdScalingType type;
    int angle;
    bool enlarge;
    int width, height;
  } cases[] = {
      {qstToWindow, 0, false, 400, 100},   // 402 x 202 less the frame: 1.0
      {qstToWindow, 90, false, 50, 200},   // 100 x 400 into 400 x 200: 0.5
      {qstToHeight, 90, false, 50, 200},
      {qstToNone, 90, false, 100, 400},
  };
  for (const Case& c : cases) {
    View->ViewOptions().SetAllowEnlargeAtFitting(c.enlarge);
    Changes = 0;
    View->Fit(c.type, c.angle, false);
    EXPECT_EQ(Changes, 1) << int(c.type);
    EXPECT_EQ(View->GetDisplayedWidth(), c.width) << int(c.type) << " " << c.angle;
    EXPECT_EQ(View->GetDisplayedHeight(), c.height) << int(c.type) << " " << c.angle;
  }
}

TEST_F(QdImageViewTest, CustomRateAndEnlargingAtFitting) {
  Load(EncodeBmp(kW, kH, Quad));
  View->ViewOptions().SetCustomRate(2.0);
  View->Fit(qstToCustom, 0, false);
  EXPECT_EQ(View->ScalingRate(), 1.0);
  View->ViewOptions().SetAllowEnlargeAtFitting(true);
  View->Fit(qstToCustom, 0, false);
  EXPECT_EQ(View->ScalingRate(), 2.0);
  // Setting the same scaling type again still refits.
  View->ViewOptions().SetScalingType(qstToCustom);
  Changes = 0;
  View->ViewOptions().SetScalingType(qstToCustom);
  EXPECT_EQ(Changes, 1);
}

TEST_F(QdImageViewTest, UnusableRatesKeepTheRendering) {
  Load(EncodeBmp(kW, kH, Quad));
  View->ViewOptions().SetAllowEnlargeAtFitting(true);
  View->Render(90, false, 0.5);
  Changes = 0;
  View->ViewOptions().SetCustomRate(0.0);
  View->ViewOptions().SetScalingType(qstToCustom);
  View->ViewOptions().SetCustomRate(-3.0);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(View->ScalingRate(), 0.5);
  EXPECT_EQ(View->GetDisplayedWidth(), kH / 2);
  // A view smaller than its frame margins.
  View->ViewOptions().SetShowFrame(true);
  View->SetBounds(0, 0, 2, 2);
  View->Fit(qstToWindow, 0, false);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(View->ScalingRate(), 0.5);
  EXPECT_THROW(View->Render(0, false, 0.0), Exception);
  EXPECT_EQ(Changes, 0);
}

TEST_F(QdImageViewTest, CentringAndFrame) {
  Load(EncodeBmp(kW, kH, Quad));
  View->ViewOptions().SetFrameTopColor(clRed);
  View->ViewOptions().SetFrameBottomColor(clBlue);
  View->ViewOptions().SetShowFrame(true);
  const TImage& image = View->ImageChild();
  EXPECT_EQ(image.Left(), (View->ClientWidth() - kW) / 2);
  auto bitmap = Snapshot();
  EXPECT_TRUE(PixelOf(*bitmap, image.Left() - 1, image.Top() - 1) == kRed);
  EXPECT_TRUE(PixelOf(*bitmap, image.Left() + 5, image.Top() - 1) == kRed);
  EXPECT_TRUE(PixelOf(*bitmap, image.Left() + kW, image.Top() + kH) == kBlue);
  EXPECT_TRUE(PixelOf(*bitmap, image.Left() + 5, image.Top() + kH) == kBlue);
  // Larger than the view: at the margin, never nearer the edge.
  View->Render(0, false, 20.0);
  EXPECT_EQ(image.Left(), 1);
  EXPECT_EQ(image.Top(), 1);
}

TEST_F(QdImageViewTest, RenderingResetsTheScrollPositions) {
  Load(EncodeBmp(kW, kH, Quad));
  View->Render(0, false, 20.0);
  ASSERT_TRUE(View->IsScrollBarVisible(true));
  ASSERT_TRUE(View->IsScrollBarVisible(false));
  View->HorzScrollBar().SetPosition(100);
  View->VertScrollBar().SetPosition(50);
  EXPECT_EQ(View->HorzScrollBar().Position(), 100);
  View->Render(0, false, 10.0);
  EXPECT_EQ(View->HorzScrollBar().Position(), 0);
  EXPECT_EQ(View->VertScrollBar().Position(), 0);
  EXPECT_EQ(View->HorzScrollBar().Range(), 400);
  EXPECT_EQ(View->VertScrollBar().Range(), 300);
}

TEST_F(QdImageViewTest, BadInput) {
  Load({});
  EXPECT_EQ(View->FileSize(), 0);
  EXPECT_EQ(View->ImageFormat(), -1);
  const std::string text = "just some text\r\n";
  Load(TBytes(text.begin(), text.end()));
  EXPECT_EQ(View->FileSize(), 0);
  EXPECT_EQ(View->ImageFormat(), -1);

  // A PNG header of width 0.
  TBytes png = EncodePng(4, 4, Quad, [](int, int) { return uint8_t(255); });
  png[16] = png[17] = png[18] = png[19] = 0;
  try {
    Load(png);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), String(kSInvalidImage));
  }
  EXPECT_EQ(View->FileSize(), 0);

  // Truncated files of every format: an error, an empty view, no event.
  for (const TFormatCase& c : kFormats) {
    const TBytes whole = c.Make();
    Changes = 0;
    const TBytes cut(whole.begin(), whole.begin() + whole.size() / 3);
    try {
      Load(cut);
    } catch (const Exception&) {
    }
    // Some decoders show what arrived; either way the view is consistent and quiet.
    EXPECT_EQ(Changes, 0) << c.Name;
    if (View->FileSize() == 0) {
      EXPECT_EQ(View->GetDisplayedWidth(), 0) << c.Name;
    }
    View->Clear();
  }
}

TEST_F(QdImageViewTest, HeaderBeyondTheBoundIsRefusedBeforeDecoding) {
  // A BMP header of 30000 x 30000: more pixels than the bound.
  TBytes bmp = EncodeBmp(4, 4, Quad);
  auto le32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
  };
  le32(18, 30000);
  le32(22, 30000);
  EXPECT_THROW(Load(bmp), Exception);
  EXPECT_EQ(View->FileSize(), 0);
}

TEST(QdImageViewBound, TwentyThousandSquareIsWithinTheBoundAndMoreIsRefused) {
  EXPECT_LE(int64_t(20000) * 20000, TBitmap::kMaxPixels);
  try {
    TBitmap huge(30000, 30000, pf24bit);
    ADD_FAILURE() << "made";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message(), String(kSImageTooLarge));
  }
}

TEST_F(QdImageViewTest, HugeEnlargementFailsAndKeepsTheRendering) {
  Load(EncodeBmp(kW, kH, Quad));
  View->ViewOptions().SetInterpolateAtEnlarge(true);
  View->Render(90, false, 0.5);
  Changes = 0;
  EXPECT_THROW(View->Render(0, false, 100000.0), EOutOfResources);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(View->ScalingRate(), 0.5);
  EXPECT_EQ(View->Angle(), 90);
  EXPECT_EQ(View->GetDisplayedWidth(), kH / 2);
}

TEST_F(QdImageViewTest, OpaquePicturesKeepOneFullSizeCopy) {
  // An unturned rendering shows the picture's own pixels, and so does a stretched one:
  // the image child holds that very bitmap, whatever class decoded it.
  for (const char* name : {"bmp", "jpeg", "png", "tiff"}) {
    SCOPED_TRACE(name);
    const TFormatCase& format = *std::find_if(std::begin(kFormats), std::end(kFormats),
                                              [&](const TFormatCase& c) { return std::string(c.Name) == name; });
    Load(format.Make());
    const TBitmap* flat = View->FlatBitmap();
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(View->ImageChild().Picture().Graphic(), static_cast<const TGraphic*>(flat));
    View->Render(0, false, 3.0);
    EXPECT_EQ(View->FlatBitmap(), flat);
    EXPECT_EQ(View->ImageChild().Picture().Graphic(), static_cast<const TGraphic*>(flat));
  }
}

// One-pixel checks of black and a few colours: any smoothing or shifted pixel shows.
TRgb Checker(int x, int y) {
  static constexpr TRgb kColours[] = {kWhite, kRed, kGreen, kBlue};
  return (x + y) % 2 ? kColours[(x / 3 + y / 5) % 4] : TRgb{};
}

TEST_F(QdImageViewTest, PngAndTiffShowTheSamePixelsAsABitmapAtEveryRendering) {
  constexpr int w = 24, h = 18;
  View->ViewOptions().SetInterpolateAtEnlarge(false);
  struct TRendering {
    const char* Name;
    int Angle;
    double Rate;
  };
  const TRendering renderings[] = {{"100 %", 0, 1.0}, {"400 %", 0, 4.0}, {"turned", 90, 1.0},
                                   {"turned 400 %", 270, 4.0}, {"shrunk", 0, 0.5}};
  const std::pair<const char*, TBytes> files[] = {
      {"png", EncodePng(w, h, Checker, [](int, int) { return uint8_t(255); })},
      {"tiff", EncodeGdiPlus(w, h, Checker, L"image/tiff")}};
  for (const TRendering& rendering : renderings) {
    SCOPED_TRACE(rendering.Name);
    Load(EncodeBmp(w, h, Checker));
    View->Render(rendering.Angle, false, rendering.Rate);
    const std::unique_ptr<TBitmap> expected = Snapshot();
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      Load(bytes);
      View->Render(rendering.Angle, false, rendering.Rate);
      const std::unique_ptr<TBitmap> got = Snapshot();
      ASSERT_EQ(got->Width(), expected->Width());
      int differing = 0;
      TPoint first{-1, -1};
      for (int y = 0; y < got->Height(); ++y)
        for (int x = 0; x < got->Width(); ++x)
          if (!(PixelOf(*got, x, y) == PixelOf(*expected, x, y)) && differing++ == 0) first = TPoint{x, y};
      EXPECT_EQ(differing, 0) << "first at " << first.X << "," << first.Y;
    }
  }
}

TEST_F(QdImageViewTest, AReductionNoLongerShownIsDrawnIntoAfresh) {
  Load(EncodeBmp(kW, kH, Quad));
  View->Render(0, false, 0.5);
  const TGraphic* first = View->ImageChild().Picture().Graphic();
  View->Render(180, false, 0.5);  // the same size: never drawn into the one shown
  EXPECT_NE(View->ImageChild().Picture().Graphic(), first);
  View->Render(0, false, 0.5);
  EXPECT_EQ(View->ImageChild().Picture().Graphic(), first);
  ExpectQuadrants(20, 15, 0, "again at 0.5");

  // A new picture of the same size: its own pixels, none of the previous one's.
  Load(EncodeBmp(kW, kH, [](int x, int y) { return Quad(kW - 1 - x, kH - 1 - y); }));
  View->Render(0, false, 0.5);
  EXPECT_TRUE(Shown(5, 4) == kWhite);
  EXPECT_TRUE(Shown(15, 4) == kBlue);
  EXPECT_TRUE(Shown(5, 11) == kGreen);
  EXPECT_TRUE(Shown(15, 11) == kRed);
}

TEST_F(QdImageViewTest, AReplacedReductionHoldsNoPixelsWhileTheNextIsMade) {
  // Beside a huge source, only one reduction's pixels may be alive at a time.
  Load(EncodeBmp(kW, kH, Quad));
  View->Render(0, false, 0.5);
  const TGraphic* first = View->ImageChild().Picture().Graphic();
  View->Render(90, false, 0.5);
  const TGraphic* second = View->ImageChild().Picture().Graphic();
  ASSERT_NE(second, first);
  EXPECT_TRUE(first->Empty());  // kept as the spare, without its pixels
  View->Render(0, false, 0.5);
  EXPECT_EQ(View->ImageChild().Picture().Graphic(), first);
  EXPECT_TRUE(second->Empty());
  ExpectQuadrants(20, 15, 0, "drawn again");
}

TEST_F(QdImageViewTest, AGifAnimatesOnlyUnturned) {
  Load(QuadGif(2));
  auto* gif = dynamic_cast<TGIFImage*>(View->ImageChild().Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  EXPECT_TRUE(gif->Animate());
  View->Render(90, false, 1.0);
  EXPECT_EQ(dynamic_cast<TGIFImage*>(View->ImageChild().Picture().Graphic()), nullptr);
  View->Render(0, false, 1.0);
  gif = dynamic_cast<TGIFImage*>(View->ImageChild().Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  View->SetGifSpeed(5000);
  EXPECT_EQ(View->GifSpeed(), 1000);
  EXPECT_EQ(gif->AnimationSpeed(), 1000);
  View->SetGifSpeed(-4);
  EXPECT_EQ(View->GifSpeed(), 1);
  View->SetGifAnimate(false);
  EXPECT_FALSE(gif->Animate());
}

TEST_F(QdImageViewTest, AGifPlaysAtTheSetSpeed) {
  auto clock = std::make_shared<TTestClock>();
  View->SetAnimationClock(clock);
  // Three frames of 10, 20 and 30 hundredths.
  Load(EncodeGif(kW, kH, {kRed, kGreen, kBlue},
                 {SolidFrame(0, 0, kW, kH, 0, 10), SolidFrame(0, 0, kW, kH, 1, 20), SolidFrame(0, 0, kW, kH, 2, 30)}));
  View->SetGifSpeed(200);
  auto* gif = dynamic_cast<TGIFImage*>(View->ImageChild().Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  View->Repaint();  // the first painting starts the painter
  clock->Advance(49);
  ASSERT_TRUE(clock->Settle([](const std::function<bool()>& done) { return PumpUntil(done); }));
  EXPECT_EQ(gif->CurrentFrame(), 0);
  clock->Advance(1);  // 100 ms at 200 percent
  EXPECT_TRUE(PumpUntil([&] { return gif->CurrentFrame() == 1; }));
  clock->Advance(100);
  EXPECT_TRUE(PumpUntil([&] { return gif->CurrentFrame() == 2; }));
  View->SetGifAnimate(false);  // the painter stops and is joined
  EXPECT_FALSE(gif->Animate());
  clock->Advance(1000);
  EXPECT_EQ(gif->CurrentFrame(), 2);
}

TEST_F(QdImageViewTest, AniSpeedIsStoredAsGiven) {
  Load(QuadAni());
  auto* ani = dynamic_cast<TQdAni*>(View->ImageChild().Picture().Graphic());
  ASSERT_NE(ani, nullptr);
  View->SetAniSpeed(5000);
  EXPECT_EQ(View->AniSpeed(), 5000);
  EXPECT_EQ(ani->Speed(), 1000);
}

TEST_F(QdImageViewTest, ColourChangeFlattensAgain) {
  // A transparent PNG: its clear pixels show the view's colour.
  Load(EncodePng(kW, kH, Quad, [](int x, int) { return uint8_t(x < 5 ? 0 : 255); }));
  View->SetColor(clYellow);
  EXPECT_TRUE(Shown(1, 1) == (TRgb{255, 255, 0}));
  EXPECT_TRUE(Shown(30, 25) == kWhite);
}

TEST_F(QdImageViewTest, AGifShowsTheViewsColourWhereItsFirstFrameShowsNothing) {
  // A 6 x 4 screen; the frame (index 3 transparent) covers 4 x 2 from (1, 1) and reaches
  // one column past the screen.
  TGifFrameFixture frame = SolidFrame(1, 1, 6, 2, 0, 10, 1, 3);
  frame.Indices = {0, 3, 1, 2, 0, 0,  //
                   3, 2, 3, 0, 1, 1};
  const TRgb palette[4] = {kRed, kGreen, kBlue, kWhite};
  const TRgb back{0x33, 0x66, 0x99};
  View->SetColor(TColor(0x996633));
  for (const int frames : {1, 2}) {
    SCOPED_TRACE(frames);
    Load(EncodeGif(6, 4, {kRed, kGreen, kBlue, kWhite}, std::vector<TGifFrameFixture>(frames, frame)));
    auto expected = [&](int x, int y) {
      const int index = x >= 1 && y >= 1 && y <= 2 ? frame.Indices[(y - 1) * 6 + (x - 1)] : 3;
      return index == 3 ? back : palette[index];
    };
    const TBitmap* flat = View->FlatBitmap();
    ASSERT_NE(flat, nullptr);
    const auto shown = Snapshot();
    View->Render(180, false, 1.0);
    const auto turned = Snapshot();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(PixelOf(*flat, x, y), expected(x, y)) << x << "," << y;
        EXPECT_EQ(PixelOf(*shown, View->ImageChild().Left() + x, View->ImageChild().Top() + y), expected(x, y))
            << x << "," << y;
        EXPECT_EQ(PixelOf(*turned, View->ImageChild().Left() + 5 - x, View->ImageChild().Top() + 3 - y),
                  expected(x, y))
            << x << "," << y;
      }
  }
}

TEST_F(QdImageViewTest, AStillGifHoldsItsColourIndicesAndOneFlattenedCopy) {
  // What the process has allocated, touched or not: its committed private memory.
  auto committed = [] {
    int64_t total = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const char* p = nullptr; VirtualQuery(p, &info, sizeof info) == sizeof info;
         p = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
      if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += static_cast<int64_t>(info.RegionSize);
      if (info.RegionSize == 0) break;
    }
    return total;
  };
  const int side = 3000;
  const int64_t pixels = int64_t{side} * side;
  const TBytes file = EncodeGif(side, side, {kRed, kGreen, kBlue, kWhite}, {SolidFrame(0, 0, side, side, 1)});
  auto stream = fixtures::StreamOf(file);
  const int64_t before = committed();
  View->LoadFromStream(*stream);
  View->Repaint();  // shown at its own size
  ASSERT_EQ(View->ImageInfo().Width, side);
  const int64_t held = committed() - before;
  // A byte of colour index and three of the flattened copy a pixel; a screen of four bytes a
  // pixel, for the picture or the one shown, would be far more than the slack.
  EXPECT_LE(held, pixels * 4 + (int64_t(16) << 20)) << held / pixels << " bytes a pixel";
  EXPECT_TRUE(Shown(10, 10) == kGreen);
  View->Clear();
}

TEST_F(QdImageViewTest, OptionsAssignCopiesWithoutRefitting) {
  Load(EncodeBmp(kW, kH, Quad));
  TForm* other = NewForm(100, 100, false);
  auto* source = CreateComponent<TQdImageView>(other);
  source->ViewOptions().SetShowFrame(true);
  source->ViewOptions().SetLoupeScalingRate(0.2);
  EXPECT_EQ(source->ViewOptions().LoupeScalingRate(), 1.0);
  Changes = 0;
  View->SetViewOptions(source->ViewOptions());
  EXPECT_TRUE(View->ViewOptions().ShowFrame());
  EXPECT_EQ(Changes, 0);
}

TEST_F(QdImageViewTest, OwnerMustBeWindowed) {
  TComponentPtr<TComponent> plain = MakeComponent<TComponent>();
  EXPECT_THROW(CreateComponent<TQdImageView>(plain.get()), EInvalidCast);
}

// ---------------------------------------------------------------------------
// Moving a large image: keys, wheel, grab and auto-scroll, by real messages.

class QdImageViewScrollTest : public QdImageViewTest {
 protected:
  void SetUp() override {
    QdImageViewTest::SetUp();
    Load(EncodeBmp(kW, kH, Quad));
    View->Render(0, false, 20.0);  // 800 x 600 in a 402 x 202 view
    View->SetFocus();
    Pump();
    ASSERT_TRUE(View->IsScrollBarVisible(true));
    ASSERT_TRUE(View->IsScrollBarVisible(false));
  }

  int H() const { return View->HorzScrollBar().Position(); }
  int V() const { return View->VertScrollBar().Position(); }

  void Wheel(int delta, WPARAM keys, bool alt = false) {
    BYTE state[256];
    GetKeyboardState(state);
    BYTE saved[256];
    std::copy(std::begin(state), std::end(state), saved);
    state[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(state);
    const TPoint p = View->ClientToScreen({50, 50});
    SendMessageW(View->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), PointToLParam(p));
    SetKeyboardState(saved);
  }

  // A screen point over the image child, and the same point in the child's coordinates.
  TPoint OnImage(int x, int y) { return View->ClientToScreen({x, y}); }
};

TEST_F(QdImageViewScrollTest, ArrowAndHomeEndKeys) {
  SendKey(*View, VK_RIGHT);
  SendKey(*View, VK_DOWN);
  EXPECT_EQ(H(), 64);
  EXPECT_EQ(V(), 64);
  SendKey(*View, VK_LEFT);
  SendKey(*View, VK_UP);
  EXPECT_EQ(H(), 0);
  EXPECT_EQ(V(), 0);
  SendKey(*View, VK_RIGHT, ssShift);  // Shift and Alt: nothing
  SendKey(*View, VK_DOWN, ssAlt);
  SendKey(*View, VK_RIGHT, ssCtrl);  // Ctrl with an arrow: nothing
  EXPECT_EQ(H(), 0);
  EXPECT_EQ(V(), 0);
  SendKey(*View, VK_END, ssCtrl);
  EXPECT_EQ(H(), View->HorzScrollBar().Range() - View->HorzScrollBar().PageSize());
  EXPECT_EQ(V(), View->VertScrollBar().Range() - View->VertScrollBar().PageSize());
  SendKey(*View, VK_HOME, ssCtrl);
  EXPECT_EQ(H(), 0);
  EXPECT_EQ(V(), 0);
  EXPECT_NE(SendMessageW(View->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);
}

TEST_F(QdImageViewScrollTest, Wheel) {
  int ups = 0, downs = 0;
  View->OnMouseWheelDown = [&](TComponent*, TShiftState, TPoint, bool&) { ++downs; };
  View->OnMouseWheelUp = [&](TComponent*, TShiftState, TPoint, bool&) { ++ups; };
  Wheel(-WHEEL_DELTA, 0);
  EXPECT_EQ(V(), 64);
  Wheel(-WHEEL_DELTA, MK_SHIFT);
  EXPECT_EQ(H(), 64);
  Wheel(WHEEL_DELTA, MK_SHIFT);
  EXPECT_EQ(H(), 0);
  Wheel(-WHEEL_DELTA, MK_CONTROL);  // the owner zooms; the view does not scroll
  Wheel(-WHEEL_DELTA, 0, true);
  EXPECT_EQ(H(), 0);
  EXPECT_EQ(V(), 64);
  EXPECT_EQ(downs, 4);
  EXPECT_EQ(ups, 1);
}

TEST_F(QdImageViewScrollTest, GrabKeepsThePressedPointUnderTheCursor) {
  const TImage& image = View->ImageChild();
  const TPoint press{200, 100};  // client coordinates, over the image
  SendMouse(*View, WM_LBUTTONDOWN, press.X, press.Y, MK_LBUTTON);
  EXPECT_TRUE(View->IsGrabbing());
  const TPoint pressedInImage{press.X - image.Left(), press.Y - image.Top()};
  SendMouse(*View, WM_MOUSEMOVE, press.X - 30, press.Y - 20, MK_LBUTTON);
  EXPECT_EQ(Screen().Cursor(), crQdGrab);
  EXPECT_EQ(H(), 30);
  EXPECT_EQ(V(), 20);
  // The image moved with the cursor: the pressed pixel is under it again.
  EXPECT_EQ(image.Left() + pressedInImage.X, press.X - 30);
  EXPECT_EQ(image.Top() + pressedInImage.Y, press.Y - 20);
  SendMouse(*View, WM_LBUTTONUP, press.X - 30, press.Y - 20, 0);
  EXPECT_FALSE(View->IsGrabbing());
  EXPECT_EQ(Screen().Cursor(), crDefault);
  // A double click never grabs.
  SendMouse(*View, WM_LBUTTONDBLCLK, press.X, press.Y, MK_LBUTTON);
  EXPECT_FALSE(View->IsGrabbing());
  SendMouse(*View, WM_LBUTTONUP, press.X, press.Y, 0);
}

TEST_F(QdImageViewScrollTest, AutoScrollByTheFormulaUntilAClick) {
  const TPoint origin = OnImage(200, 100);
  SetCursorPos(origin.X, origin.Y);
  SendMouse(*View, WM_MBUTTONDOWN, 200, 100, MK_MBUTTON);
  SendMouse(*View, WM_MBUTTONUP, 200, 100, 0);
  ASSERT_TRUE(View->IsAutoScrolling());
  const TQdBmpView& sign = View->ScrollSign();
  EXPECT_TRUE(sign.Visible());
  EXPECT_EQ(sign.Width(), 32);
  EXPECT_EQ(sign.Left(), 200 - sign.Width() / 2);
  EXPECT_EQ(sign.Top(), 100 - sign.Height() / 2);

  const int cw = View->ClientWidth(), ch = View->ClientHeight();
  SetCursorPos(origin.X + 150, origin.Y - 3);
  View->AutoScrollTimerTick();
  EXPECT_EQ(H(), int(150.0 / cw * 100));
  EXPECT_EQ(V(), 0);  // 3 pixels up is under 1 percent, and at 0 anyway
  SetCursorPos(origin.X + 150, origin.Y + 60);
  View->AutoScrollTimerTick();
  EXPECT_EQ(H(), 2 * int(150.0 / cw * 100));
  EXPECT_EQ(V(), int(60.0 / ch * 100));
  // The sign stays on the origin while the image moves.
  EXPECT_EQ(sign.Left(), 200 - sign.Width() / 2);

  SendMouse(*View, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);  // a click anywhere ends it
  SendMouse(*View, WM_LBUTTONUP, 10, 10, 0);
  EXPECT_FALSE(View->IsAutoScrolling());
  EXPECT_FALSE(sign.Visible());
}

TEST_F(QdImageViewScrollTest, AutoScrollEndsOnWheelDeactivationMinimisingAndLoad) {
  auto start = [&] {
    const TPoint origin = OnImage(200, 100);
    SetCursorPos(origin.X, origin.Y);
    SendMouse(*View, WM_MBUTTONDOWN, 200, 100, MK_MBUTTON);
    SendMouse(*View, WM_MBUTTONUP, 200, 100, 0);
    ASSERT_TRUE(View->IsAutoScrolling());
  };
  start();
  Wheel(-WHEEL_DELTA, 0);
  EXPECT_FALSE(View->IsAutoScrolling());
  start();
  SendMessageW(FForm->Handle(), WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  EXPECT_FALSE(View->IsAutoScrolling());
  start();
  // Deactivated while minimised: the high word is set, it still ends.
  SendMessageW(FForm->Handle(), WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
  EXPECT_FALSE(View->IsAutoScrolling());
  start();
  SendMessageW(FForm->Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(View->IsAutoScrolling());
  start();
  Load(EncodeBmp(kW, kH, Quad));
  EXPECT_FALSE(View->IsAutoScrolling());
  EXPECT_FALSE(View->ScrollSign().Visible());
}

// The position after one auto-scroll tick with the cursor AOffset pixels from the origin.
int Stepped(int APosition, int AOffset, int AClientSize, const TControlScrollBar& ABar) {
  if (AClientSize <= 0) return APosition;
  return std::min(APosition + int(double(AOffset) / AClientSize * 100), ABar.Range() - ABar.PageSize());
}

// A client side of 0 pixels gives that axis no step (not a division by zero); the other
// axis still moves by the formula. The bars start away from 0, so a wild step shows.
TEST_F(QdImageViewScrollTest, AnAxisOfNoSizeDoesNotScroll) {
  struct Case {
    int Width, Height;
  } cases[] = {{0, 0}, {402, 0}, {0, 202}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    View->SetBounds(0, 0, 402, 202);
    Pump();
    const TPoint origin = OnImage(200, 100);
    SetCursorPos(origin.X, origin.Y);
    SendMouse(*View, WM_MBUTTONDOWN, 200, 100, MK_MBUTTON);
    ASSERT_TRUE(View->IsAutoScrolling());
    View->SetBounds(0, 0, c.Width, c.Height);
    Pump();
    View->HorzScrollBar().SetPosition(100);
    View->VertScrollBar().SetPosition(100);
    const int h = H(), v = V();
    const int cw = View->ClientWidth(), ch = View->ClientHeight();
    SetCursorPos(origin.X + 100, origin.Y + 100);
    EXPECT_NO_THROW(View->AutoScrollTimerTick());
    EXPECT_EQ(H(), Stepped(h, 100, cw, View->HorzScrollBar())) << cw;
    EXPECT_EQ(V(), Stepped(v, 100, ch, View->VertScrollBar())) << ch;
    EXPECT_EQ(View->HorzScrollBar().Range(), 800);
    EXPECT_EQ(View->VertScrollBar().Range(), 600);
    EXPECT_TRUE(View->IsAutoScrolling());
    View->EndAutoScroll();
  }
}

TEST_F(QdImageViewTest, NoGrabOrAutoScrollWithoutAScrollBar) {
  Load(EncodeBmp(kW, kH, Quad));
  ASSERT_FALSE(View->IsScrollBarVisible(true));
  ASSERT_FALSE(View->IsScrollBarVisible(false));
  int downs = 0;
  View->OnImageMouseDown = [&](TComponent* Sender, TMouseButton, TShiftState, int, int) {
    EXPECT_EQ(Sender, &View->ImageChild());
    ++downs;
  };
  const int x = View->ImageChild().Left() + 5, y = View->ImageChild().Top() + 5;
  SendMouse(*View, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  SendMouse(*View, WM_LBUTTONUP, x, y, 0);
  SendMouse(*View, WM_MBUTTONDOWN, x, y, MK_MBUTTON);
  SendMouse(*View, WM_MBUTTONUP, x, y, 0);
  EXPECT_FALSE(View->IsGrabbing());
  EXPECT_FALSE(View->IsAutoScrolling());
  EXPECT_EQ(downs, 2);
}

// Handlers that write E and X into AEvents. Returns once the watcher is quiet: the
// fixture's own resize, if not yet reported, and one more resize are bracketed.
void WatchResizing(TQdImageView& AView, std::string& AEvents, std::function<void()> AOnExit = nullptr) {
  AView.OnEnterResize = [&AEvents](TComponent*) { AEvents += 'E'; };
  AView.OnExitResize = [&AEvents](TComponent*) { AEvents += 'X'; };
  AEvents = "R";
  AView.SetBounds(0, 0, 401, 201);
  ASSERT_TRUE(PumpUntil([&] { return AEvents.find('E') != std::string::npos && AEvents.back() == 'X'; }, kGuardMs))
      << AEvents;
  ASSERT_FALSE(AView.IsResizing());
  AEvents.clear();
  if (AOnExit) AView.OnExitResize = [&AEvents, AOnExit](TComponent*) {
      AEvents += 'X';
      AOnExit();
    };
}

// Each change of size is bracketed once: enter when the watcher sees the new size, exit
// when it next sees no change. R marks the test's resizes.
TEST_F(QdImageViewTest, ResizeWatcherBracketsAResize) {
  std::string events;
  WatchResizing(*View, events);
  for (int i = 1; i <= 3; ++i) {
    events += 'R';
    View->SetBounds(0, 0, 402 + 5 * i, 202);
    ASSERT_TRUE(PumpUntil([&] { return events.back() == 'X'; }, kGuardMs)) << events;
    EXPECT_FALSE(View->IsResizing());
  }
  EXPECT_EQ(events, "REXREXREX");
}

// A change made while the watcher waits for the GUI thread, here inside its own exit
// event, is bracketed too.
TEST_F(QdImageViewTest, AResizeWhileTheWatcherWaitsIsBracketedToo) {
  std::string events;
  WatchResizing(*View, events, [&] {
    if (events != "REX") return;
    events += 'R';
    View->SetBounds(0, 0, 450, 202);
  });
  events += 'R';
  View->SetBounds(0, 0, 410, 202);
  ASSERT_TRUE(PumpUntil([&] { return events.size() >= 6; }, kGuardMs)) << events;
  EXPECT_EQ(events, "REXREX");
  EXPECT_FALSE(View->IsResizing());
}

TEST_F(QdImageViewTest, LoupeStartsFollowsAndStops) {
  View->StartLoupe();  // nothing without an image
  EXPECT_EQ(View->LoupeThread(), nullptr);

  Load(QuadGif(2));
  // Over the red quarter, away from the image's corner (where the thread starts).
  const TPoint over = View->ClientToScreen({View->ImageChild().Left() + 10, View->ImageChild().Top() + 10});
  SetCursorPos(over.X, over.Y);
  View->StartLoupe();
  ASSERT_NE(View->LoupeThread(), nullptr);
  // The thread's first drawing shows the loupe, centred on the cursor, magnifying red.
  ASSERT_TRUE(PumpUntil([&] { return View->LoupeThread()->DrawCount() > 0; }, kGuardMs));
  EXPECT_TRUE(View->LoupeActive());
  const TQdBmpView& loupe = View->Loupe();
  EXPECT_TRUE(loupe.Visible());
  EXPECT_EQ(loupe.Left() + loupe.Width() / 2, View->ImageChild().Left() + 10);
  EXPECT_EQ(const_cast<TBitmap&>(loupe.Bitmap()).Canvas().Pixel(loupe.Width() / 2, loupe.Height() / 2), clRed);
  // The GIF stands still while the loupe runs.
  auto* gif = dynamic_cast<TGIFImage*>(View->ImageChild().Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  EXPECT_FALSE(gif->Animate());

  // Loading another file stops the loupe and starts it again: the new thread draws too.
  Load(QuadGif(2));
  ASSERT_NE(View->LoupeThread(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return View->LoupeThread()->DrawCount() > 0; }, kGuardMs));
  View->StopLoupe();
  EXPECT_EQ(View->LoupeThread(), nullptr);
  EXPECT_FALSE(View->LoupeActive());
  EXPECT_FALSE(View->Loupe().Visible());
  gif = dynamic_cast<TGIFImage*>(View->ImageChild().Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  EXPECT_TRUE(gif->Animate());  // plays again
}

TEST_F(QdImageViewTest, LoupeOptionsReachTheLoupeControl) {
  View->ViewOptions().SetLoupeWidth(120);
  View->ViewOptions().SetLoupeHeight(80);
  View->ViewOptions().SetLoupeShowFrame(false);
  View->ViewOptions().SetLoupeFrameColor(clRed);
  EXPECT_EQ(View->Loupe().Width(), 120);
  EXPECT_EQ(View->Loupe().Height(), 80);
  EXPECT_FALSE(View->Loupe().ShowFrame());
  EXPECT_EQ(View->Loupe().FrameColor(), clRed);
}

TEST_F(QdImageViewTest, CopyToClipboardPutsTheFlattenedBitmapForPng) {
  Load(EncodePng(kW, kH, Quad, [](int x, int) { return uint8_t(x < 5 ? 0 : 255); }));
  View->CopyToClipboard();
  Clipboard().Open();
  HANDLE data = GetClipboardData(CF_DIB);
  ASSERT_NE(data, nullptr);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(data));
  EXPECT_EQ(header->biWidth, kW);
  EXPECT_EQ(header->biBitCount, 24);  // opaque: flattened on the view's colour
  GlobalUnlock(data);
  Clipboard().Close();
}


// A view whose next reductions fail, as when memory for them cannot be had.
class TFailingReductionView : public TQdImageView {
 public:
  using TQdImageView::TQdImageView;
  int FailuresLeft = 0;

 protected:
  void ShrinkRendering(const TBitmap& ASource, TBitmap& ADest, int AAngle, bool AInvert, double ARate) override {
    if (FailuresLeft > 0) {
      --FailuresLeft;
      throw EOutOfResources(u"Cannot create bitmap");
    }
    TQdImageView::ShrinkRendering(ASource, ADest, AAngle, AInvert, ARate);
  }
};

TEST_F(QdImageViewTest, AFailedReductionKeepsThePreviousRendering) {
  TForm* form = NewForm(600, 400);
  auto* view = CreateComponent<TFailingReductionView>(form);
  view->SetParent(form);
  view->SetBounds(0, 0, 402, 202);
  view->OnViewChanged = [this](TComponent*) { ++Changes; };
  View = view;
  Load(EncodeBmp(kW, kH, Quad));
  const struct {
    const char* Name;
    int Angle;
    double Rate;
    int Width, Height;
  } before[] = {
      {"from a reduction", 0, 0.5, kW / 2, kH / 2},
      {"from a turned reduction", 90, 0.5, kH / 2, kW / 2},
      {"from the picture itself", 0, 1.0, kW, kH},
      {"from an enlargement", 0, 2.0, 2 * kW, 2 * kH},
  };
  for (const auto& b : before) {
    SCOPED_TRACE(b.Name);
    view->Render(b.Angle, false, b.Rate);
    Changes = 0;
    view->FailuresLeft = 1;
    EXPECT_THROW(view->Render(0, true, 0.99), EOutOfResources);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(view->ScalingRate(), b.Rate);
    EXPECT_EQ(view->Angle(), b.Angle);
    EXPECT_FALSE(view->IsInverted());
    ASSERT_NE(view->ImageChild().Picture().Graphic(), nullptr);
    EXPECT_EQ(view->GetDisplayedWidth(), b.Width);
    EXPECT_EQ(view->GetDisplayedHeight(), b.Height);
    if (b.Angle == 0) ExpectQuadrants(b.Width, b.Height, 0, "shown again");
  }

  // Should showing the previous state fail as well, the first error is the one raised.
  view->Render(0, false, 0.5);
  view->FailuresLeft = 2;
  try {
    view->Render(0, false, 0.75);
    ADD_FAILURE() << "no error";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message(), u"Cannot create bitmap");
  }
  EXPECT_EQ(view->ScalingRate(), 0.5);
  view->Render(0, false, 0.5);
  ExpectQuadrants(kW / 2, kH / 2, 0, "rendered after all");
}

TEST_F(QdImageViewTest, AGifOfADamagedScreenSizeIsFittedAsShown) {
  // A screen of no size takes its frame's; one beyond the bitmap bound is cut to it.
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{65535, 65535}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    View->ViewOptions().SetAllowEnlargeAtFitting(false);
    Load(EncodeGif(width, height, {kRed, kBlue}, {SolidFrame(0, 0, 8, 8, 1)}));
    EXPECT_EQ(View->ImageInfo().Width, 8);
    EXPECT_EQ(View->ImageInfo().Height, 8);
    EXPECT_EQ(View->GetDisplayedWidth(), 8);
    View->ViewOptions().SetAllowEnlargeAtFitting(true);
    View->Fit(qstToWindow, 0, false);
    EXPECT_GT(View->ScalingRate(), 10.0);  // 8 pixels fill the view
    EXPECT_TRUE(Shown(4, 4) == kBlue);
  }
}

}  // namespace
