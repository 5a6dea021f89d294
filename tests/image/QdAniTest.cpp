/*
 * Tests the animated cursor picture TQdAni by building RIFF ACON files in memory from solid icon
 * frames, each frame a distinct colour, and loading them through a stream. The TTimers fixture
 * swaps the global timer factory for one that hands out manual timers and records them. This lets
 * the tests fire frames by hand and read each interval the picture sets. The cases cover timing
 * under rate chunks and speed, frame order, pad bytes, switching animation, loading on another
 * thread, choosing frames, read errors, empty pictures, saving and copying, drawing and
 * registration.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "QdUnits/image/QdAni.h"
#include "QdUnits/image/QdAniParser.h"
#include "QdUnits/image/QdBitmapOps.h"
#include "platform/pictures/PictureRegistry.h"
#include "tests/image/IconTestBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Frame i is a 32-pixel icon of colour FrameColor(i); cursor frames have type 2.
uint32_t FrameColor(int i) { return 0x102030u * static_cast<uint32_t>(i + 1); }

// Each frame file holds one 32-pixel solid entry, so the colour shown identifies the frame.
Bytes FrameFile(int i, uint16_t type = 1) { return IcoFile(type, {SolidEntry(32, FrameColor(i))}); }

// The rates and the sequence come before the frame list, or after it.
enum class TOrder { FramesLast, FramesFirst };

// The header chunk always comes first. The rate and seq chunks are added only when non-empty, and
// the frame list goes either straight after the header or last. In these tests a display rate of 6
// gives frames of 100 ms at speed 100.
Bytes AniFile(int frames, uint32_t dispRate, const std::vector<uint32_t>& rates = {},
              const std::vector<uint32_t>& sequence = {}, uint16_t frameType = 1,
              TOrder order = TOrder::FramesLast) {
  std::vector<Bytes> chunks = {AnihChunk(frames, dispRate)};
  std::vector<Bytes> list;
  for (int i = 0; i < frames; ++i) list.push_back(FrameFile(i, frameType));
  if (order == TOrder::FramesFirst) chunks.push_back(FrameList(list));
  if (!rates.empty()) chunks.push_back(ValuesChunk("rate", rates));
  if (!sequence.empty()) chunks.push_back(ValuesChunk("seq ", sequence));
  if (order == TOrder::FramesLast) chunks.push_back(FrameList(list));
  return RiffFile("ACON", chunks);
}

// The temporary stream lives until the load returns.
void Load(TQdAni& ani, const Bytes& bytes) { ani.LoadFromStream(*StreamOf(bytes)); }

// Frame timers that the test fires by hand.
class TTimers {
 public:
  TTimers() {
    // The factory hands ownership of each timer to its caller; Made keeps only raw pointers for
    // observing them.
    FOld = SetTimerFactory([this] {
      auto timer = std::make_unique<TManualTimer>();
      Made.push_back(timer.get());
      return timer;
    });
  }
  // Puts the earlier factory back, so later tests get the timers they had before.
  ~TTimers() { SetTimerFactory(FOld); }

  std::vector<TManualTimer*> Made;

 private:
  TTimerFactory FOld;
};

// Goes through AssignTo and IconToPng to read the current frame's pixel (1, 1) as 0xRRGGBB, the
// form FrameColor gives.
uint32_t ShownRgb(const TQdAni& ani) {
  TIcon icon;
  EXPECT_TRUE(ani.AssignTo(icon));
  TPngImage png;
  IconToPng(icon, png);
  const TColor c = png.Pixel(1, 1);
  return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

class Ani : public ::testing::Test {
 protected:
  // Fires the frame timer ticks times; gives the frame shown and the interval after each.
  std::vector<std::pair<int, unsigned>> Play(TQdAni& ani, int ticks) {
    // Expects exactly one timer made so far. Each pair is the frame shown after a tick and the
    // interval the timer then runs, which is that frame's duration.
    std::vector<std::pair<int, unsigned>> seen;
    EXPECT_EQ(FTimers.Made.size(), 1u);
    TManualTimer* timer = FTimers.Made.back();
    for (int i = 0; i < ticks; ++i) {
      EXPECT_TRUE(timer->Fire());
      seen.emplace_back(ani.FrameIndex(), timer->Interval());
    }
    return seen;
  }

  TTimers FTimers;
};

using Seen = std::vector<std::pair<int, unsigned>>;

TEST_F(Ani, PlaysEveryFrameForItsDuration) {
  struct Case {
    const char* name;
    Bytes file;
    int speed;
    Seen seen;
  };
  // Traced at display rate 6: 100 ms at speed 100, 50 at 200 and 200 at 50. Speed 0 is treated as
  // 1 %, giving 10000. Rate 60 (1000 ms) at speed 5000 is cut to 1000 % and gives 100. Rates 12,
  // 18 and 24 give frames 0–2 durations of 200, 300 and 400 ms, and frames 3 and 4, which have no
  // rate, fall back to the display rate. A zero rate still ticks at 1 ms.
  const Case cases[] = {
      {"display rate at 100 %", AniFile(5, 6), 100, {{1, 100}, {2, 100}, {3, 100}, {4, 100}, {0, 100}}},
      {"at 200 %", AniFile(5, 6), 200, {{1, 50}, {2, 50}}},
      {"at 50 %", AniFile(5, 6), 50, {{1, 200}, {2, 200}}},
      {"speed 0 counts as 1 %", AniFile(5, 6), 0, {{1, 10000}}},
      {"speed above 1000 counts as 1000 %", AniFile(5, 60), 5000, {{1, 100}}},
      {"three rates for five frames", AniFile(5, 6, {12, 18, 24}), 100,
       {{1, 300}, {2, 400}, {3, 100}, {4, 100}, {0, 200}}},
      {"rates after the frames", AniFile(5, 6, {12, 18, 24}, {0, 1}, 1, TOrder::FramesFirst), 100,
       {{1, 300}, {2, 400}, {3, 100}, {4, 100}, {0, 200}}},
      {"the sequence does not steer", AniFile(3, 6, {}, {2, 2, 1, 0}), 100, {{1, 100}, {2, 100}, {0, 100}}},
      {"a zero duration still ticks", AniFile(2, 0), 100, {{1, 1}, {0, 1}}},
  };
  for (const Case& c : cases) {
    // Each case's picture owns its timer and is destroyed at the end of the iteration, so the
    // recorded pointers are dropped before the next load.
    FTimers.Made.clear();
    TQdAni ani;
    Load(ani, c.file);
    ani.SetSpeed(c.speed);
    ASSERT_EQ(ani.FrameIndex(), 0) << c.name;
    ASSERT_TRUE(FTimers.Made.size() == 1 && FTimers.Made[0]->Enabled()) << c.name;
    // Checked after SetSpeed: the case's speed and rates show only from the first tick on.
    EXPECT_EQ(FTimers.Made[0]->Interval(), 100u) << c.name;  // the first frame's
    EXPECT_EQ(Play(ani, static_cast<int>(c.seen.size())), c.seen) << c.name;
  }
}

TEST_F(Ani, FramesShowInStoredOrder) {
  TQdAni ani;
  Load(ani, AniFile(3, 6, {}, {}, 2));  // cursor frames load as icons
  EXPECT_EQ(ani.FrameCount(), 3);
  EXPECT_EQ(ani.Width(), 32);
  // The fourth read wraps back to frame 0.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ShownRgb(ani), FrameColor(i % 3)) << i;
    FTimers.Made[0]->Fire();
  }
}

TEST_F(Ani, FramesOfOddSizeFollowedByPadBytes) {
  std::vector<Bytes> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(FrameFile(i));
    frames.back().push_back(0xEE);  // an odd size, as PNG frames often have
  }
  TQdAni ani;
  // The junk chunk and every frame have odd lengths, so the reader must step over the pad byte
  // after each one to find the next chunk.
  Load(ani, RiffFile("ACON", {AnihChunk(3, 6), PaddedRiffChunk("junk", {1, 2, 3}), PaddedFrameList(frames),
                              ValuesChunk("rate", {6, 6, 6})}));
  ASSERT_EQ(ani.FrameCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ShownRgb(ani), FrameColor(i)) << i;
    FTimers.Made[0]->Fire();
  }
}

TEST_F(Ani, SwitchingAnimation) {
  TQdAni ani;
  Load(ani, AniFile(4, 6));
  TManualTimer* timer = FTimers.Made.at(0);
  timer->Fire();
  timer->Fire();
  ASSERT_EQ(ani.FrameIndex(), 2);

  ani.SetAnimate(false);  // stops on the first frame
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(ani.FrameIndex(), 0);
  // A disabled timer reports that it did not fire.
  EXPECT_FALSE(timer->Fire());

  ani.SetAnimate(true);  // goes on from there
  EXPECT_TRUE(timer->Enabled());
  timer->Fire();
  EXPECT_EQ(ani.FrameIndex(), 1);
  // Switching on while already on does not restart from frame 0.
  ani.SetAnimate(true);
  EXPECT_EQ(ani.FrameIndex(), 1);
}

TEST_F(Ani, AnimationSwitchedOffBeforeLoadingStaysOff) {
  TQdAni ani;
  // The setting made on an empty picture is kept through the load.
  ani.SetAnimate(false);
  Load(ani, AniFile(3, 6));
  EXPECT_FALSE(ani.Animate());
  EXPECT_TRUE(FTimers.Made.empty() || !FTimers.Made[0]->Enabled());
  EXPECT_EQ(ani.FrameIndex(), 0);
}

TEST_F(Ani, LoadedOnAnotherThreadTheTimerIsNotTouched) {
  TQdAni ani;
  // Loading on a worker thread makes no timer at all; Assign back on the test thread makes one and
  // starts it.
  std::thread worker([&] { Load(ani, AniFile(3, 6)); });
  worker.join();
  EXPECT_EQ(ani.FrameCount(), 3);
  EXPECT_TRUE(FTimers.Made.empty());

  // Back on its own thread the picture plays as usual.
  TQdAni copy;
  copy.Assign(ani);
  ASSERT_EQ(FTimers.Made.size(), 1u);
  EXPECT_TRUE(FTimers.Made[0]->Enabled());
}

TEST_F(Ani, ChoosingFrames) {
  TQdAni ani;
  Load(ani, AniFile(4, 6));
  int changes = 0;
  ani.OnChange = [&](TGraphic&) { ++changes; };
  struct Case {
    int index, shown;
  };
  // Starting from frame 0: 10 is cut to the last frame, 3; 3 again changes nothing; -5 becomes -1,
  // no frame; and 1 is shown. That gives three changes.
  const Case cases[] = {{10, 3}, {3, 3}, {-5, -1}, {1, 1}};
  for (const Case& c : cases) {
    ani.SetFrameIndex(c.index);
    EXPECT_EQ(ani.FrameIndex(), c.shown) << c.index;
  }
  EXPECT_EQ(changes, 3);  // the same frame again announces nothing
}

TEST_F(Ani, ReadErrors) {
  // Dropping the last byte cuts the final frame short.
  Bytes cutFrame = AniFile(2, 6);
  cutFrame.pop_back();
  // The rate chunk's little-endian size is 0x40000000, far past the end of the file.
  Bytes hugeRate = RiffFile("ACON", {Bytes{'r', 'a', 't', 'e', 0, 0, 0, 0x40}});
  // A RIFF of another form, the cut file, the oversized chunk and a bare RIFF tag must each raise
  // EReadError with the one message.
  for (const Bytes& file : {RiffFile("RMID", {}), cutFrame, hugeRate, Bytes{'R', 'I', 'F', 'F'}}) {
    TQdAni ani;
    try {
      Load(ani, file);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), kSAniReadError);
    }
  }

  // A frame the icon class cannot read raises its error.
  TQdAni ani;
  // A two-byte frame passes the RIFF checks and fails in the icon class, and its EInvalidGraphic
  // is not turned into EReadError.
  EXPECT_THROW(Load(ani, RiffFile("ACON", {FrameList({Bytes{0, 0}})})), EInvalidGraphic);
}

TEST_F(Ani, EmptyPictures) {
  TQdAni ani;
  EXPECT_TRUE(ani.Empty());
  // An empty picture shows no frame (-1) and reports -1 for both sides; saving it either way
  // writes no bytes.
  EXPECT_EQ(ani.FrameIndex(), -1);
  Load(ani, RiffFile("ACON", {}));
  EXPECT_TRUE(ani.Empty());
  EXPECT_EQ(ani.Width(), -1);
  EXPECT_EQ(ani.Height(), -1);
  TMemoryStream s;
  ani.SaveToStream(s);
  ani.SaveCurrentFrame(s);
  EXPECT_EQ(s.Size(), 0);
  // Loading zero bytes also leaves the picture empty rather than raising.
  Load(ani, {});
  EXPECT_TRUE(ani.Empty());
}

TEST_F(Ani, SavesTheBytesAsLoadedAndCopies) {
  const Bytes file = AniFile(3, 6, {6, 7, 8}, {0, 1, 2}, 2);
  TQdAni ani;
  Load(ani, file);
  TMemoryStream saved;
  ani.SaveToStream(saved);
  // The saved bytes are the loaded file byte for byte, including the rate and seq chunks.
  EXPECT_EQ(saved.Bytes(), file);

  FTimers.Made[0]->Fire();
  ani.SetSpeed(300);
  TQdAni copy;
  // Assign copies the frame index and the speed, and makes a second timer for the copy.
  copy.Assign(ani);
  TMemoryStream copied;
  copy.SaveToStream(copied);
  EXPECT_EQ(copied.Bytes(), file);
  EXPECT_EQ(copy.FrameIndex(), 1);
  EXPECT_EQ(copy.Speed(), 300);
  EXPECT_EQ(ShownRgb(copy), FrameColor(1));
  ASSERT_EQ(FTimers.Made.size(), 2u);
  FTimers.Made[1]->Fire();
  EXPECT_EQ(copy.FrameIndex(), 2);
  // Eight jiffies of 1/60 s are 133 ms; divided by 3 for 300 % that gives 44 after truncation.
  EXPECT_EQ(FTimers.Made[1]->Interval(), 44u);  // 8 jiffies at 300 %

  // The current frame as an icon file.
  TMemoryStream frame;
  copy.SaveCurrentFrame(frame);
  // The frame is saved as an icon file of type 1 even though the animation's frames were cursors.
  Bytes expected = FrameFile(2, 1);
  EXPECT_EQ(frame.Bytes(), expected);
}

TEST_F(Ani, DrawsUnscaledAtTheCornerOrReduced) {
  TQdAni ani;
  Load(ani, AniFile(1, 6));
  const TColor frame = RGBColor(0x10, 0x20, 0x30);
  struct Case {
    int size;
    TPoint inside, outside;
  };
  // At 64 the 32-pixel frame is drawn unscaled at the top-left corner, so (33, 33) stays white; at
  // 16 it is reduced to fit.
  const Case cases[] = {{64, Point(31, 31), Point(33, 33)}, {16, Point(15, 15), Point(17, 17)}};
  for (const Case& c : cases) {
    TBitmap canvas(80, 80, pf24bit);
    canvas.Canvas().Brush().SetColor(clWhite);
    canvas.Canvas().FillRect(Rect(0, 0, 80, 80));
    canvas.Canvas().StretchDraw(Rect(0, 0, c.size, c.size), ani);
    EXPECT_EQ(canvas.Canvas().Pixel(c.inside.X, c.inside.Y), frame) << c.size;
    EXPECT_EQ(canvas.Canvas().Pixel(c.outside.X, c.outside.Y), clWhite) << c.size;
  }

  TIcon half;
  // Half of 32 is 16.
  ani.GetScaledIcon(half, 0.5);
  EXPECT_EQ(half.Width(), 16);
}

TEST(AniRegistration, RegistersForAni) {
  // Registration makes the ANI extension known with its description and lets the registry create a
  // TQdAni for ifAni; unregistering removes the extension again.
  RegisterQdAni();
  auto found = PictureRegistry().FindByExtension(u"ANI");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Description, u"Animation Pointer");
  EXPECT_NE(dynamic_cast<TQdAni*>(PictureRegistry().CreateByFormat(ifAni).get()), nullptr);
  UnregisterQdAni();
  EXPECT_FALSE(PictureRegistry().FindByExtension(u"ani").has_value());
}

}  // namespace
