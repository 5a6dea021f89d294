#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/AnimationClock.h"
#include "platform/base/Exception.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Clipboard.h"
#include "platform/pictures/GifCompositor.h"
#include "platform/pictures/GifDecoder.h"
#include "platform/pictures/GifImage.h"
#include "platform/pictures/GifPainter.h"
#include "platform/pictures/GifTimeline.h"
#include "platform/pictures/ImageHeaders.h"
#include "tests/image/GifScreenCases.h"
#include "tests/image/PictureFixtures.h"
#include "tests/platform/ui/GuiTest.h"

using namespace fixtures;

namespace {

const std::vector<TRgb> kPalette = {kRed, kGreen, kBlue, kWhite};
constexpr uint32_t kOpaqueRed = 0xFFFF0000, kOpaqueGreen = 0xFF00FF00, kOpaqueBlue = 0xFF0000FF, kNothing = 0;

std::shared_ptr<const TGifData> Decoded(const TBytes& bytes) { return std::make_shared<const TGifData>(DecodeGif(bytes)); }

// Every row of the compositor's current frame, top-down.
std::vector<uint32_t> Screen(const TGifCompositor& compositor) {
  std::vector<uint32_t> pixels(static_cast<size_t>(compositor.Width()) * compositor.Height());
  for (int y = 0; y < compositor.Height(); ++y)
    compositor.Row(y, 0, compositor.Width(), pixels.data() + static_cast<size_t>(y) * compositor.Width());
  return pixels;
}

// Three full frames of 4 x 2: red, green, blue, with delays 10, 20 and 30 hundredths.
TBytes ThreeColours() {
  return EncodeGif(4, 2, kPalette, {SolidFrame(0, 0, 4, 2, 0, 10), SolidFrame(0, 0, 4, 2, 1, 20), SolidFrame(0, 0, 4, 2, 2, 30)});
}

// Polls until cond holds; false after the bound, which only guards against a hang
// and lies far beyond what a loaded machine needs.
bool Eventually(const std::function<bool()>& cond) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return cond();
}

}  // namespace

// ---------------------------------------------------------------------------
// Decoder

TEST(GifDecoderTest, ReadsFramesWithTheirPlacesControlsAndPalettes) {
  TGifFrameFixture second = SolidFrame(1, 1, 2, 1, 1, 25, 2, 1);
  second.LocalPalette = {kWhite, kBlue};
  const TGifData data = DecodeGif(EncodeGif(4, 3, kPalette, {SolidFrame(0, 0, 4, 3, 0, 7, 1), second}));
  EXPECT_EQ(data.Width, 4);
  EXPECT_EQ(data.Height, 3);
  ASSERT_EQ(data.Frames.size(), 2u);
  const TGifFrame& a = data.Frames[0];
  EXPECT_EQ(a.Delay, 7);
  EXPECT_EQ(a.Disposal, dmKeep);
  EXPECT_FALSE(a.HasTransparency());
  EXPECT_EQ((*a.Palette)[2].B, 255);
  const TGifFrame& b = data.Frames[1];
  EXPECT_EQ(b.Left, 1);
  EXPECT_EQ(b.Top, 1);
  EXPECT_EQ(b.Width, 2);
  EXPECT_EQ(b.Height, 1);
  EXPECT_EQ(b.Delay, 25);
  EXPECT_EQ(b.Disposal, dmBackground);
  EXPECT_EQ(b.TransparentIndex, 1);
  EXPECT_EQ((*b.Palette)[1].B, 255);  // the local table
  EXPECT_EQ((*b.Palette)[0].R, 255);
  EXPECT_EQ((*b.Palette)[0].G, 255);
  EXPECT_TRUE(data.HasTransparency());
  // Colour indices in image coordinates; -1 off the frame.
  EXPECT_EQ(b.IndexAt(1, 1), 1);
  EXPECT_EQ(b.IndexAt(2, 1), 1);
  EXPECT_EQ(b.IndexAt(0, 0), -1);
  EXPECT_EQ(b.IndexAt(3, 1), -1);
}

TEST(GifDecoderTest, ShowsTheSizeTheHeaderReaderGives) {
  for (const TGifScreenCase& c : GifScreenCases()) {
    SCOPED_TRACE(c.Name);
    std::vector<TGifFrameFixture> frames;
    for (const TGifFrameBox& f : c.Frames)
      frames.push_back(SolidFrame(f.Left, f.Top, f.Width, f.Height, 0, 10, f.Disposal));
    const TBytes file = EncodeGif(c.Width, c.Height, kPalette, frames);
    // As the image view reads it before it decodes.
    TImageInfo info;
    auto stream = StreamOf(file);
    ReadGifInfo(*stream, info);
    CutDamagedGifScreen(*stream, info);
    EXPECT_EQ(info.Width, c.ShownWidth);
    EXPECT_EQ(info.Height, c.ShownHeight);
    if (c.ShownWidth == 0) {
      EXPECT_THROW(DecodeGif(file), EInvalidGraphic);
      continue;
    }
    const TGifData data = DecodeGif(file);
    EXPECT_EQ(data.Width, c.ShownWidth);
    EXPECT_EQ(data.Height, c.ShownHeight);
    // The picture class makes a frame of the whole screen: only for the smaller ones
    // (as decoded, should the two differ).
    if (int64_t{data.Width} * data.Height > 4'000'000) continue;
    TGIFImage gif;
    LoadInto(gif, file);
    EXPECT_EQ(gif.Width(), c.ShownWidth);
    EXPECT_EQ(gif.Height(), c.ShownHeight);
  }
}

TEST(GifDecoderTest, UndoesInterlacing) {
  TGifFrameFixture frame;
  frame.Width = 1;
  frame.Height = 10;
  frame.Interlaced = true;
  for (int y = 0; y < 10; ++y) frame.Indices.push_back(static_cast<uint8_t>(y % 4));
  const TGifData data = DecodeGif(EncodeGif(1, 10, kPalette, {frame}));
  for (int y = 0; y < 10; ++y) EXPECT_EQ(data.Frames[0].IndexAt(0, y), y % 4) << y;
}

TEST(GifDecoderTest, FramesWithoutControlExtensionHaveNoDelayOrTransparency) {
  TGifFrameFixture plain = SolidFrame(0, 0, 2, 2, 3);
  plain.ControlExtension = false;
  const TGifData data = DecodeGif(EncodeGif(2, 2, kPalette, {SolidFrame(0, 0, 2, 2, 0, 5, 0, 0), plain}));
  EXPECT_EQ(data.Frames[0].TransparentIndex, 0);
  EXPECT_EQ(data.Frames[1].TransparentIndex, -1);  // the control block belongs to one frame only
  EXPECT_EQ(data.Frames[1].Delay, 0);
}

TEST(GifDecoderTest, DamagedFilesRaise) {
  const TBytes good = ThreeColours();
  TBytes noTrailer(good.begin(), good.end() - 1);
  EXPECT_EQ(DecodeGif(noTrailer).Frames.size(), 3u);  // only the trailer missing: accepted

  TBytes badRecord = good;
  badRecord[good.size() - 1] = 0x55;  // an unknown record instead of the trailer
  TBytes noFrames(good.begin(), good.begin() + 13 + 12 + 1);  // header, palette, trailer
  noFrames.back() = 0x3B;
  TBytes noPalette = EncodeGif(2, 2, {}, {SolidFrame(0, 0, 2, 2, 0)});
  const TBytes damaged[] = {
      TBytes(good.begin(), good.begin() + 5), TBytes(good.begin(), good.begin() + 13),
      TBytes(good.begin(), good.end() - 4), badRecord, noFrames, noPalette,
  };
  for (const TBytes& bytes : damaged) EXPECT_THROW(DecodeGif(bytes), EInvalidGraphic) << bytes.size();
}

// ---------------------------------------------------------------------------
// Compositor: disposal and transparency

TEST(GifCompositorTest, DisposalModesDecideWhatTheNextFrameIsDrawnOver) {
  // Frame 0 fills the 3 x 1 screen red, frame 1 paints x = 1 green with the given
  // disposal, frame 2 paints x = 2 blue; what x = 1 shows at frame 2 tells the disposal.
  struct TCase {
    int Disposal;
    uint32_t AtOneDuringFrame2;
  };
  const TCase cases[] = {{0, kOpaqueGreen}, {1, kOpaqueGreen}, {2, kNothing}, {3, kOpaqueRed}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Disposal);
    TGifCompositor compositor(Decoded(EncodeGif(
        3, 1, kPalette, {SolidFrame(0, 0, 3, 1, 0), SolidFrame(1, 0, 1, 1, 1, 10, c.Disposal), SolidFrame(2, 0, 1, 1, 2)})));
    EXPECT_EQ(Screen(compositor)[1], kOpaqueRed);
    compositor.Advance();
    EXPECT_EQ(compositor.Frame(), 1);
    EXPECT_EQ(Screen(compositor)[1], kOpaqueGreen);
    compositor.Advance();
    EXPECT_EQ(Screen(compositor)[1], c.AtOneDuringFrame2);
    EXPECT_EQ(Screen(compositor)[2], kOpaqueBlue);
    EXPECT_EQ(Screen(compositor)[0], kOpaqueRed);
  }
}

TEST(GifCompositorTest, TransparentIndicesLetEarlierFramesShowAndWrapStartsAfresh) {
  // Frame 0: left pixel red, right pixel transparent. Frame 1: left transparent, right blue.
  TGifFrameFixture first = SolidFrame(0, 0, 2, 1, 0, 10, 1, 3);
  first.Indices = {0, 3};
  TGifFrameFixture second = SolidFrame(0, 0, 2, 1, 0, 10, 1, 3);
  second.Indices = {3, 2};
  TGifCompositor compositor(Decoded(EncodeGif(2, 1, kPalette, {first, second})));
  EXPECT_EQ(Screen(compositor)[0], kOpaqueRed);
  EXPECT_EQ(Screen(compositor)[1], kNothing);
  compositor.Advance();
  EXPECT_EQ(Screen(compositor)[0], kOpaqueRed);
  EXPECT_EQ(Screen(compositor)[1], kOpaqueBlue);
  compositor.Advance();  // back to the first frame on an empty screen
  EXPECT_EQ(compositor.Frame(), 0);
  EXPECT_EQ(Screen(compositor)[1], kNothing);
}

TEST(GifCompositorTest, FramesReachingOffTheScreenAreClipped) {
  TGifCompositor compositor(Decoded(EncodeGif(2, 2, kPalette, {SolidFrame(1, 1, 5, 5, 1)})));
  EXPECT_EQ(Screen(compositor)[0], kNothing);
  EXPECT_EQ(Screen(compositor)[3], kOpaqueGreen);
}

TEST(GifCompositorTest, AStillPictureHoldsNoScreenAndItsRowsAreWhatTheScreenShows) {
  // Frame 0 (index 3 transparent) lies from (1, 1) and reaches off the 4 x 3 screen.
  TGifFrameFixture first = SolidFrame(1, 1, 4, 3, 0, 10, 1, 3);
  first.Indices = {0, 3, 1, 2,  //
                   2, 1, 3, 0,  //
                   3, 3, 1, 1};
  TGifCompositor compositor(Decoded(EncodeGif(4, 3, kPalette, {first, SolidFrame(0, 0, 1, 1, 2)})));
  EXPECT_FALSE(compositor.HoldsScreen());
  const std::vector<uint32_t> straight = Screen(compositor);
  EXPECT_EQ(straight, (std::vector<uint32_t>{kNothing, kNothing, kNothing, kNothing,  //
                                             kNothing, kOpaqueRed, kNothing, kOpaqueGreen,  //
                                             kNothing, kOpaqueBlue, kOpaqueGreen, kNothing}));
  // Any part of a row.
  for (int y = 0; y < 3; ++y)
    for (int left = 0; left < 4; ++left)
      for (int count = 0; left + count <= 4; ++count) {
        std::vector<uint32_t> part(static_cast<size_t>(count) + 1, 0xDEADBEEF);
        compositor.Row(y, left, count, part.data());
        EXPECT_TRUE(std::equal(part.begin(), part.begin() + count, straight.begin() + y * 4 + left))
            << y << " " << left << " " << count;
        EXPECT_EQ(part[count], 0xDEADBEEF);  // nothing written past the part
      }
  // Once it moves it composites on a screen; the first frame drawn there again is the same.
  compositor.Advance();
  EXPECT_TRUE(compositor.HoldsScreen());
  EXPECT_EQ(Screen(compositor)[0], kOpaqueBlue);
  compositor.Advance();
  EXPECT_EQ(compositor.Frame(), 0);
  EXPECT_EQ(Screen(compositor), straight);
}

TEST(GIFImageTest, AFrameLargerThanAClipboardBlockIsRefusedAndTheClipboardKept) {
  // 23136 x 23205: kept by the screen rule for a frame of 2897 x 2897 and within the bitmap
  // bound, but its 32-bit frame would fill more than one clipboard block.
  TGIFImage gif;
  LoadInto(gif, EncodeGif(23136, 23205, kPalette, {SolidFrame(0, 0, 2897, 2897, 1)}));
  ASSERT_EQ(gif.Width(), 23136);
  ASSERT_EQ(gif.Height(), 23205);
  Clipboard().SetAsText(u"kept");
  EXPECT_THROW(Clipboard().Assign(gif), EClipboardException);
  EXPECT_EQ(Clipboard().AsText(), u"kept");
}

// ---------------------------------------------------------------------------
// Timeline

TEST(GifTimelineTest, FrameDurationsFollowTheSpeed) {
  struct TCase {
    int Delay, Speed;
    int64_t Ms;
  };
  const TCase cases[] = {
      {10, 100, 100}, {10, 200, 50},  {10, 50, 200}, {10, 1000, 10}, {25, 10, 2500},
      {0, 100, 100},  {0, 200, 50},   {1, 100, 10},  {1, 1000, 10},  {3, 1000, 10},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TGifTimeline::FrameDuration(c.Delay, c.Speed), c.Ms) << c.Delay << " at " << c.Speed;
}

TEST(GifTimelineTest, StepsWhenEachFrameIsDue) {
  // Delays 100, 200 and 300 ms at 100 percent: frames change at 100, 300 and 600.
  struct TCase {
    int Speed;
    std::vector<std::pair<int64_t, int>> TimeAndFrame;
  };
  const TCase cases[] = {
      {100, {{99, 0}, {100, 1}, {299, 1}, {300, 2}, {599, 2}, {600, 0}, {700, 1}}},
      {200, {{49, 0}, {50, 1}, {150, 2}, {300, 0}}},
      {50, {{199, 0}, {200, 1}, {600, 2}, {1200, 0}}},
      {0, {{100000, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Speed);
    TGifTimeline timeline({10, 20, 30}, 0, c.Speed, 0);
    for (const auto& [time, frame] : c.TimeAndFrame) {
      timeline.Step(time);
      EXPECT_EQ(timeline.Frame(), frame) << "at " << time;
    }
  }
}

TEST(GifTimelineTest, SpeedChangesAndLateSteps) {
  TGifTimeline timeline({10, 10}, 0, 100, 0);
  timeline.SetSpeed(0, 50);
  EXPECT_EQ(timeline.DueTime(), TAnimationClock::kNever);
  timeline.SetSpeed(100, 500);  // resumes: the frame starts again at 500
  EXPECT_EQ(timeline.DueTime(), 600);
  timeline.SetSpeed(200, 520);  // the frame keeps its start
  EXPECT_EQ(timeline.DueTime(), 550);
  timeline.SetSpeed(5000, 520);
  EXPECT_EQ(timeline.Speed(), 1000);
  // Far too late: one step, and timing starts again from now.
  EXPECT_TRUE(timeline.Step(10000));
  EXPECT_EQ(timeline.Frame(), 1);
  EXPECT_EQ(timeline.DueTime(), 10010);
  EXPECT_FALSE(timeline.Step(10009));
  // A single frame never steps.
  TGifTimeline still({10}, 0, 100, 0);
  EXPECT_EQ(still.DueTime(), TAnimationClock::kNever);
}

// ---------------------------------------------------------------------------
// The picture class

TEST(GIFImageTest, LoadsSizeFramesAndTransparency) {
  TGIFImage gif;
  LoadInto(gif, EncodeGif(4, 2, kPalette, {SolidFrame(0, 0, 4, 2, 0), SolidFrame(1, 0, 2, 2, 1, 10, 0, 2)}));
  EXPECT_EQ(gif.Width(), 4);
  EXPECT_EQ(gif.Height(), 2);
  EXPECT_EQ(gif.FrameCount(), 2);
  EXPECT_TRUE(gif.Transparent());
  EXPECT_FALSE(gif.Frames(0).HasTransparency());
  EXPECT_EQ(gif.Frames(1).TransparentIndex, 2);
  EXPECT_THROW(gif.Frames(2), EListError);
  EXPECT_FALSE(gif.Animate());
  EXPECT_EQ(gif.AnimationSpeed(), 100);
  EXPECT_EQ(gif.CurrentFrame(), 0);
}

TEST(GIFImageTest, DrawsTheCurrentFrameWithTransparentPixelsLeftAlone) {
  TGifFrameFixture frame = SolidFrame(0, 0, 2, 2, 0, 10, 0, 3);
  frame.Indices = {0, 3, 3, 2};
  TGIFImage gif;
  LoadInto(gif, EncodeGif(2, 2, kPalette, {frame}));
  TBitmap target(4, 4, pf24bit);
  target.Canvas().Brush().SetColor(clYellow);
  target.Canvas().FillRect(Rect(0, 0, 4, 4));
  target.Canvas().StretchDraw(Rect(0, 0, 4, 4), gif);
  EXPECT_EQ(PixelOf(target, 0, 0), kRed);
  EXPECT_EQ(PixelOf(target, 3, 0), (TRgb{255, 255, 0}));
  EXPECT_EQ(PixelOf(target, 3, 3), kBlue);

  TBitmap copy;
  copy.Assign(gif);
  EXPECT_EQ(copy.PixelFormat(), pf32bit);
  EXPECT_EQ(copy.ScanLine(0)[3], 255);
  EXPECT_EQ(copy.ScanLine(0)[7], 0);
}

TEST(GIFImageTest, CopiesShareTheFramesTakeTheSettingsAndStartAtTheFirstFrame) {
  auto clock = std::make_shared<TTestClock>();
  TGIFImage gif(clock);
  LoadInto(gif, ThreeColours());
  gif.SetAnimationSpeed(250);
  gif.SetAnimate(true);
  TBitmap target(4, 2, pf24bit);
  target.Canvas().Draw(0, 0, gif);
  clock->Advance(100);
  ASSERT_TRUE(Eventually([&] { return gif.CurrentFrame() == 1; }));

  TGIFImage copy;
  copy.Assign(gif);
  EXPECT_EQ(copy.FrameCount(), 3);
  EXPECT_EQ(&copy.Frames(1), &gif.Frames(1));
  EXPECT_TRUE(copy.Animate());
  EXPECT_EQ(copy.AnimationSpeed(), 250);
  EXPECT_EQ(copy.CurrentFrame(), 0);
  TMemoryStream saved;
  copy.SaveToStream(saved);
  EXPECT_EQ(saved.Bytes(), ThreeColours());
  gif.SetAnimate(false);  // the painter stops before the bitmaps it paints go
}

TEST(GIFImageTest, SpeedIsClampedToZeroToOneThousand) {
  TGIFImage gif;
  const std::pair<int, int> table[] = {{5000, 1000}, {-3, 0}, {0, 0}, {1000, 1000}, {37, 37}};
  for (const auto& [set, stored] : table) {
    gif.SetAnimationSpeed(set);
    EXPECT_EQ(gif.AnimationSpeed(), stored);
  }
}

TEST(GIFImageTest, ThePainterPaintsEachDueFrameIntoTheBoundCanvas) {
  auto clock = std::make_shared<TTestClock>();
  TGIFImage gif(clock);
  LoadInto(gif, ThreeColours());
  int changes = 0;
  gif.OnChange = [&changes](TGraphic&) { ++changes; };
  gif.SetAnimate(true);
  EXPECT_EQ(changes, 1);

  TBitmap target(6, 4, pf24bit);
  target.Canvas().Draw(1, 1, gif);
  EXPECT_EQ(CanvasPixel(target.Canvas(), 2, 2), kRed);

  clock->Advance(99);
  ASSERT_TRUE(clock->Settle(Eventually));
  EXPECT_EQ(gif.CurrentFrame(), 0);  // not due yet
  clock->Advance(1);
  EXPECT_TRUE(Eventually([&] { return CanvasPixel(target.Canvas(), 2, 2) == kGreen; }));
  EXPECT_EQ(gif.CurrentFrame(), 1);
  EXPECT_EQ(CanvasPixel(target.Canvas(), 0, 0), (TRgb{0, 0, 0}));  // outside the rectangle
  clock->Advance(200);
  EXPECT_TRUE(Eventually([&] { return CanvasPixel(target.Canvas(), 4, 2) == kBlue; }));
  clock->Advance(300);
  EXPECT_TRUE(Eventually([&] { return CanvasPixel(target.Canvas(), 4, 2) == kRed; }));
  EXPECT_EQ(gif.CurrentFrame(), 0);
  EXPECT_EQ(changes, 1);  // the painter thread fires no events
  gif.SetAnimate(false);  // the painter stops before the bitmaps it paints go
}

TEST(GIFImageTest, TheSpeedScalesTheDelaysAndZeroHoldsTheFrame) {
  auto clock = std::make_shared<TTestClock>();
  TGIFImage gif(clock);
  LoadInto(gif, ThreeColours());
  gif.SetAnimate(true);
  gif.SetAnimationSpeed(200);
  TBitmap target(4, 2, pf24bit);
  target.Canvas().Draw(0, 0, gif);
  clock->Advance(50);  // 100 ms at 200 percent
  EXPECT_TRUE(Eventually([&] { return gif.CurrentFrame() == 1; }));

  gif.SetAnimationSpeed(0);
  clock->Advance(100000);
  ASSERT_TRUE(clock->Settle(Eventually));
  EXPECT_EQ(gif.CurrentFrame(), 1);

  gif.SetAnimationSpeed(100);  // resumes: frame 1 shows its full 200 ms from now
  clock->Advance(199);
  ASSERT_TRUE(clock->Settle(Eventually));
  EXPECT_EQ(gif.CurrentFrame(), 1);
  clock->Advance(1);
  EXPECT_TRUE(Eventually([&] { return gif.CurrentFrame() == 2; }));
  gif.SetAnimate(false);  // the painter stops before the bitmaps it paints go
}

TEST(GIFImageTest, AnimateOffStopsThePainterAndKeepsTheFrame) {
  auto clock = std::make_shared<TTestClock>();
  TGIFImage gif(clock);
  LoadInto(gif, ThreeColours());
  gif.SetAnimate(true);
  TBitmap target(4, 2, pf24bit);
  target.Canvas().Draw(0, 0, gif);
  clock->Advance(100);
  ASSERT_TRUE(Eventually([&] { return gif.CurrentFrame() == 1; }));
  gif.SetAnimate(false);  // returns with the painter gone: nothing moves the frame now
  clock->Advance(10000);
  EXPECT_EQ(gif.CurrentFrame(), 1);
  EXPECT_EQ(CanvasPixel(target.Canvas(), 1, 1), kGreen);
  // Drawn again while still, it paints the frame it stopped on.
  TBitmap other(4, 2, pf24bit);
  other.Canvas().Draw(0, 0, gif);
  EXPECT_EQ(PixelOf(other, 1, 1), kGreen);
}

TEST(GIFImageTest, TransparentAnimationsRepaintOverWhatLayUnderThem) {
  // Frame 0 paints the left pixel red and is disposed to background; frame 1 paints the
  // right pixel blue. At frame 1 the left pixel shows the canvas's yellow again.
  TBytes bytes = EncodeGif(2, 1, kPalette, {SolidFrame(0, 0, 1, 1, 0, 10, 2), SolidFrame(1, 0, 1, 1, 2, 10, 1)});
  auto clock = std::make_shared<TTestClock>();
  TGIFImage gif(clock);
  LoadInto(gif, bytes);
  gif.SetAnimate(true);
  TBitmap target(2, 1, pf24bit);
  target.Canvas().Brush().SetColor(clYellow);
  target.Canvas().FillRect(Rect(0, 0, 2, 1));
  target.Canvas().Draw(0, 0, gif);
  EXPECT_EQ(PixelOf(target, 0, 0), kRed);
  EXPECT_EQ(PixelOf(target, 1, 0), (TRgb{255, 255, 0}));
  clock->Advance(100);
  EXPECT_TRUE(Eventually([&] { return CanvasPixel(target.Canvas(), 1, 0) == kBlue; }));
  EXPECT_EQ(CanvasPixel(target.Canvas(), 0, 0), (TRgb{255, 255, 0}));
  gif.SetAnimate(false);  // the painter stops before the bitmaps it paints go
}

// A paint whose clip starts right of the picture's left edge shows there the columns a
// whole paint shows: its rows are asked for from a column other than 0. Still, and once
// the animation has moved on to a screen of its own.
TEST(GIFImageTest, AClipWhoseLeftIsNotZeroShowsTheColumnsOfAWholePaint) {
  std::vector<TRgb> palette;
  for (int i = 0; i < 64; ++i)
    palette.push_back(TRgb{uint8_t(i * 4), uint8_t(255 - i * 4), uint8_t(i * 37)});
  // Each column of a row another colour; one index transparent.
  auto columns = [](TGifFrameFixture frame, int step) {
    for (int y = 0; y < frame.Height; ++y)
      for (int x = 0; x < frame.Width; ++x)
        frame.Indices[static_cast<size_t>(y) * frame.Width + x] = uint8_t((x * step + y) % 60);
    return frame;
  };
  auto clock = std::make_shared<TTestClock>();
  TGIFImage gif(clock);
  const TGifFrameFixture first = columns(SolidFrame(0, 0, 40, 6, 0, 10, 1, 5), 1);
  const TGifFrameFixture second = columns(SolidFrame(3, 1, 30, 4, 0, 10, 1, 7), 3);
  LoadInto(gif, EncodeGif(40, 6, palette, {first, second}));

  const int width = 50, height = 10, clipLeft = 13;
  const TRgb kYellow{255, 255, 0};
  auto paint = [&](bool clipped) {
    auto target = std::make_unique<TBitmap>(width, height, pf24bit);
    TCanvas& canvas = target->Canvas();
    canvas.Brush().SetColor(clYellow);
    canvas.FillRect(Rect(0, 0, width, height));
    if (clipped) EXPECT_NE(IntersectClipRect(canvas.Handle(), clipLeft, 0, width, height), ERROR);
    canvas.Draw(4, 2, gif);
    GdiFlush();
    return target;
  };
  auto expectSameColumns = [&] {
    const auto whole = paint(false), clipped = paint(true);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(PixelOf(*clipped, x, y), x < clipLeft ? kYellow : PixelOf(*whole, x, y)) << x << ", " << y;
  };
  {
    SCOPED_TRACE("still");
    expectSameColumns();
  }
  gif.SetAnimate(true);
  TBitmap bound(width, height, pf24bit);
  bound.Canvas().Draw(0, 0, gif);
  clock->Advance(100);
  ASSERT_TRUE(Eventually([&] { return gif.CurrentFrame() == 1; }));
  gif.SetAnimate(false);  // stays on the second frame, painted as a still
  {
    SCOPED_TRACE("after the first step");
    expectSameColumns();
  }
}

TEST(GIFImageTest, ADetachedCanvasIsNoLongerPaintedAndMayGo) {
  auto clock = std::make_shared<TTestClock>();
  TGIFImage gif(clock);
  LoadInto(gif, ThreeColours());
  gif.SetAnimate(true);
  {
    TBitmap doomed(4, 2, pf24bit);
    doomed.Canvas().Draw(0, 0, gif);
    gif.DetachCanvas(doomed.Canvas());
  }
  clock->Advance(100);
  EXPECT_TRUE(Eventually([&] { return gif.CurrentFrame() == 1; }));  // still animating, painting nowhere
  TBitmap next(4, 2, pf24bit);
  next.Canvas().Draw(0, 0, gif);
  clock->Advance(200);
  EXPECT_TRUE(Eventually([&] { return CanvasPixel(next.Canvas(), 1, 1) == kBlue; }));
  gif.SetAnimate(false);  // the painter stops before the bitmaps it paints go
}

TEST(GIFImageTest, ThePictureDiesWhileItsPainterWaitsForALockedCanvas) {
  auto clock = std::make_shared<TTestClock>();
  TBitmap target(4, 2, pf24bit);
  auto gif = std::make_unique<TGIFImage>(clock);
  LoadInto(*gif, ThreeColours());
  gif->SetAnimate(true);
  target.Canvas().Draw(0, 0, *gif);
  {
    TCanvasLock held(target.Canvas());  // as a paint of the owner holds it
    clock->Advance(100);
    ASSERT_TRUE(Eventually([&] { return gif->CurrentFrame() == 1; }));
    gif.reset();  // the painter is stopped and joined with the canvas still locked
  }
  EXPECT_EQ(PixelOf(target, 1, 1), kRed);
}

TEST(GIFImageTest, RunsOnTheSystemClock) {
  TGIFImage gif;
  LoadInto(gif, EncodeGif(1, 1, kPalette, {SolidFrame(0, 0, 1, 1, 0, 1), SolidFrame(0, 0, 1, 1, 1, 1)}));
  gif.SetAnimate(true);
  gif.SetAnimationSpeed(1000);
  TBitmap target(1, 1, pf24bit);
  target.Canvas().Draw(0, 0, gif);
  EXPECT_TRUE(Eventually([&] { return CanvasPixel(target.Canvas(), 0, 0) == kGreen; }));
  gif.SetAnimate(false);  // the painter stops before the bitmaps it paints go
}

// The painter thread ends on an error and the application's handler gets it on the
// GUI thread, instead of the animation stopping without a word.
TEST(GifPainterTest, AnErrorEndsThePainterAndReachesTheApplicationOnTheGuiThread) {
  TApplication& app = Application();
  std::vector<std::pair<String, DWORD>> handled;
  auto previous = std::exchange(app.OnException, [&handled](std::exception_ptr error) {
    handled.emplace_back(TApplication::ExceptionMessage(error), GetCurrentThreadId());
  });
  auto clock = std::make_shared<TTestClock>();
  std::atomic<int> steps = 0;
  TGifPainter::TSource source;
  source.Delays = {10, 10};
  source.Step = [&steps] {
    ++steps;
    throw Exception(u"frame lost");
  };
  source.Paint = [](TCanvas&, const TRect&) {};
  {
    TGifPainter painter(source, clock);
    clock->Advance(100);
    EXPECT_TRUE(PumpUntil([&] { return !handled.empty(); }));
  }  // joins the thread, which has returned
  app.OnException = previous;
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].first, u"frame lost");
  EXPECT_EQ(handled[0].second, GetCurrentThreadId());
  EXPECT_EQ(steps, 1);
}

TEST(GIFImageTest, ALoadThatFailsLeavesThePictureEmpty) {
  TGIFImage gif;
  LoadInto(gif, ThreeColours());
  const TBytes good = ThreeColours();
  EXPECT_THROW(LoadInto(gif, TBytes(good.begin(), good.begin() + 40)), EInvalidGraphic);
  EXPECT_TRUE(gif.Empty());
  EXPECT_EQ(gif.FrameCount(), 0);
  TBitmap target(2, 2, pf24bit);
  target.Canvas().Draw(0, 0, gif);  // nothing to draw, no error
}
