/*
 * Tests the reader of animated cursor files held as RIFF "ACON" data, which fills a TAniFile with
 * the header, the rate and sequence values and the raw bytes of each frame, and returns false when
 * it can't walk the structure. Files are built from the chunk helpers in IconTestBytes, so each
 * case changes one chunk or one size field and checks how far the walk goes. The tests also cover
 * the conversion of a cursor frame to an icon and the timing of frames taken from jiffies, a speed
 * and the rate table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "QdUnits/image/QdAniParser.h"
#include "tests/image/IconTestBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Six bytes of an icon directory with type 2, a cursor, and a count of 1, then a tag byte so
// frames can be told apart; the reader keeps the bytes and doesn't decode them as an image.
Bytes Frame(uint8_t tag) { return {0, 0, 2, 0, 1, 0, tag}; }

TEST(AniParse, ReadsHeaderRatesSequenceAndFrames) {
  // The sequence repeats frame 0 and the "INFO" chunk is unknown to the reader; the test expects
  // it skipped without changing any result.
  Bytes file = RiffFile("ACON", {AnihChunk(3, 6), ValuesChunk("rate", {1, 2, 3}), ValuesChunk("seq ", {0, 0, 1, 2}),
                                 RiffChunk("INFO", {9, 9}), FrameList({Frame(1), Frame(2), Frame(3)})});
  TAniFile ani;
  ASSERT_TRUE(ReadAni(file, ani));
  EXPECT_TRUE(ani.HasHeader);
  EXPECT_EQ(ani.Header.nFrames, 3u);
  EXPECT_EQ(ani.Header.iDispRate, 6u);
  EXPECT_EQ(ani.Rates, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ani.Sequence, (std::vector<uint32_t>{0, 0, 1, 2}));
  ASSERT_EQ(ani.Frames.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Bytes(ani.Frames[i].begin(), ani.Frames[i].end()), Frame(i + 1));
}

TEST(AniParse, WalksChunksAsTheFormatIsRead) {
  struct Case {
    const char* name;
    Bytes file;
    bool ok;
    size_t frames;
    std::vector<uint32_t> rates;
  };
  const Bytes frames = FrameList({Frame(1), Frame(2)});
  // A rate chunk of size 5 holds one value; the next chunk starts right after it.
  TByteWriter odd;
  // A chunk of declared size 5 with only four bytes of data, then a second rate chunk; the
  // expected rates {8} show that the second chunk is found and replaces the first.
  odd.Str("rate").Le32(5).Le32(5).Str("rate").Le32(4).Le32(8);
  const Bytes oddRateFile = RiffFile("ACON", {odd.Bytes});
  Bytes anihCut = AnihChunk(1, 1);
  // Dropping the last byte leaves the header chunk one byte short of its 44 bytes.
  anihCut.pop_back();
  // An unknown chunk whose size runs past the data ends the walk with success, while rate,
  // sequence or list chunks running past it, and cut headers, make the read fail.
  const Case cases[] = {
      {"header only", RiffFile("ACON", {}), true, 0, {}},
      {"other form type", RiffFile("RMID", {frames}), false, 0, {}},
      {"RIFF header cut", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O'}, false, 0, {}},
      {"later rate replaces", RiffFile("ACON", {ValuesChunk("rate", {1}), ValuesChunk("rate", {4, 5}), frames}),
       true, 2, {4, 5}},
      {"list of another type skipped", RiffFile("ACON", {RiffChunk("LIST", {'I', 'N', 'F', 'O', 1, 2}), frames}),
       true, 2, {}},
      {"chunk skipped past the end ends the walk", RiffFile("ACON", {Bytes{'j', 'u', 'n', 'k', 0xFF, 0xFF, 0, 0}}),
       true, 0, {}},
      {"chunk header cut", RiffFile("ACON", {Bytes{'a', 'n', 'i'}}), false, 0, {}},
      {"header chunk shorter than 44 bytes", RiffFile("ACON", {anihCut}), false, 0, {}},
      {"rates past the end", RiffFile("ACON", {Bytes{'r', 'a', 't', 'e', 0, 0, 0, 0x10, 1, 0, 0, 0}}), false, 0, {}},
      {"sequence past the end", RiffFile("ACON", {Bytes{'s', 'e', 'q', ' ', 8, 0, 0, 0, 1, 0, 0, 0}}), false, 0, {}},
      {"list type cut", RiffFile("ACON", {Bytes{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'f', 'r'}}), false, 0, {}},
      {"odd rate size", oddRateFile, true, 0, {8}},
  };
  for (const Case& c : cases) {
    TAniFile ani;
    // ASSERT, not EXPECT: when the result is wrong, the fields below are meaningless, so the test
    // stops there.
    ASSERT_EQ(ReadAni(c.file, ani), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(ani.Frames.size(), c.frames) << c.name;
    EXPECT_EQ(ani.Rates, c.rates) << c.name;
  }
}

TEST(AniParse, FramesMustLieInsideTheData) {
  Bytes file = RiffFile("ACON", {AnihChunk(2, 6), FrameList({Frame(1), Frame(2)})});
  TAniFile ani;
  ASSERT_TRUE(ReadAni(file, ani));

  Bytes cut = file;
  cut.pop_back();  // the last frame is one byte short
  EXPECT_FALSE(ReadAni(cut, ani));

  Bytes huge = file;
  // Frames sit last, each after a four-byte little-endian size, so this is the first byte of the
  // last frame's size and +3 is its top byte.
  const size_t lastSize = huge.size() - Frame(2).size() - 4;
  huge[lastSize + 3] = 0xFF;  // a frame of 4 GiB
  EXPECT_FALSE(ReadAni(huge, ani));

  // A frame header cut short by the end of its list.
  Bytes trailing = RiffFile("ACON", {AnihChunk(2, 6), RiffChunk("LIST", {'f', 'r', 'a', 'm', 'i', 'c', 'o'})});
  EXPECT_FALSE(ReadAni(trailing, ani));

  // A frame running past the end of its list, though not past the data.
  Bytes crossing = RiffFile("ACON", {FrameList({Frame(1)}), ValuesChunk("rate", {1, 2})});
  // 12 bytes of RIFF header, 8 of list header, 4 of list type and 4 of frame identifier reach the
  // first frame's size, which is set 4 beyond the frame so it crosses into the rate chunk.
  crossing[12 + 8 + 4 + 4] = static_cast<uint8_t>(Frame(1).size() + 4);
  EXPECT_FALSE(ReadAni(crossing, ani));

  // The third frame has no bytes at all; it still counts, giving three frames.
  Bytes empty = RiffFile("ACON", {AnihChunk(3, 6), FrameList({Frame(1), Frame(2), {}})});
  ASSERT_TRUE(ReadAni(empty, ani));
  EXPECT_EQ(ani.Frames.size(), 3u);  // an empty frame is still a frame
}

TEST(AniParse, ChunksAfterTheFrameListAreRead) {
  const Bytes frames = FrameList({Frame(1), Frame(2), Frame(3)});
  const Bytes rates = ValuesChunk("rate", {4, 5, 6});
  const Bytes sequence = ValuesChunk("seq ", {2, 1, 0});
  Bytes longList = frames;  // its size reaches past the end of the data
  // Raising the low byte of the list size makes it claim more than the file holds; the frames are
  // still read and the rates before it are kept.
  longList[4] = 0xF0;
  // Size 0 can't hold the four-byte list type; the test expects the list skipped and the walk
  // continued.
  const Bytes shortList = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'f', 'r', 'a', 'm'};  // too short for its own type
  struct Case {
    const char* name;
    Bytes file;
    size_t frames;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> sequence;
  };
  const Case cases[] = {
      {"frame list last", RiffFile("ACON", {AnihChunk(3, 6), rates, sequence, frames}), 3, {4, 5, 6}, {2, 1, 0}},
      {"rates and sequence after the frames", RiffFile("ACON", {AnihChunk(3, 6), frames, rates, sequence}), 3,
       {4, 5, 6}, {2, 1, 0}},
      {"header after the frames", RiffFile("ACON", {frames, AnihChunk(3, 6), sequence}), 3, {}, {2, 1, 0}},
      {"an unknown chunk after the frames", RiffFile("ACON", {frames, RiffChunk("INFO", {1, 2}), rates}), 3,
       {4, 5, 6}, {}},
      {"a list longer than the data", RiffFile("ACON", {AnihChunk(3, 6), rates, longList}), 3, {4, 5, 6}, {}},
      {"a list too short for its type", RiffFile("ACON", {shortList, rates, frames}), 3, {4, 5, 6}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAniFile ani;
    ASSERT_TRUE(ReadAni(c.file, ani));
    ASSERT_EQ(ani.Frames.size(), c.frames);
    for (size_t i = 0; i < c.frames; ++i) EXPECT_EQ(Bytes(ani.Frames[i].begin(), ani.Frames[i].end()), Frame(int(i) + 1));
    EXPECT_EQ(ani.Rates, c.rates);
    EXPECT_EQ(ani.Sequence, c.sequence);
  }
}

// The same chunks are read with and without a pad byte after each odd-sized chunk, and the results
// must be identical.
TEST(AniParse, OddSizedChunksWithOrWithoutPadBytes) {
  // Frames of odd sizes, as PNG frames often are; the sizes put printable bytes where
  // a misread header's identifier would be.
  const std::vector<Bytes> frames = {Frame(1), Bytes(0x41, 7), Frame(3), Bytes(0x4B, 9)};
  const Bytes info = {'I', 'N', 'F', 'O', 'x'};
  const Bytes rates = ValuesChunk("rate", {4, 5, 6, 7});
  // A list of size 5 holding "INFO" and one byte; in the padded case it is followed by Bytes{0}.
  const Bytes oddList = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x'};
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"padded", RiffFile("ACON", {PaddedRiffChunk("junk", info), AnihChunk(4, 6), PaddedFrameList(frames), rates})},
      {"padded, frames last", RiffFile("ACON", {AnihChunk(4, 6), rates, PaddedRiffChunk("junk", info),
                                                PaddedFrameList(frames)})},
      {"padded odd list of another type", RiffFile("ACON", {oddList, Bytes{0}, AnihChunk(4, 6), rates,
                                                           PaddedFrameList(frames)})},
      {"no pad bytes", RiffFile("ACON", {RiffChunk("junk", info), AnihChunk(4, 6), FrameList(frames), rates})},
      {"no pad bytes, frames last", RiffFile("ACON", {AnihChunk(4, 6), rates, RiffChunk("junk", info),
                                                      FrameList(frames)})},
      {"no pad byte after an odd list", RiffFile("ACON", {oddList, AnihChunk(4, 6), rates, FrameList(frames)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAniFile ani;
    EXPECT_TRUE(ReadAni(c.file, ani));
    EXPECT_TRUE(ani.HasHeader);
    EXPECT_EQ(ani.Header.iDispRate, 6u);
    EXPECT_EQ(ani.Rates, (std::vector<uint32_t>{4, 5, 6, 7}));
    EXPECT_EQ(ani.Frames.size(), frames.size());
    if (ani.Frames.size() != frames.size()) continue;
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(Bytes(ani.Frames[i].begin(), ani.Frames[i].end()), frames[i]);
  }
}

TEST(AniParse, CursorFramesReadAsIcons) {
  // The type field 2 becomes 1 and the rest is kept; input too short to hold the type comes back
  // unchanged.
  EXPECT_EQ(AniFrameAsIcon(Bytes{0, 0, 2, 0, 1, 0}), (Bytes{0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(AniFrameAsIcon(Bytes{0, 0}), (Bytes{0, 0}));
}

// At speed 100, 6 jiffies make 100 ms, so ms = jiffies × 1000 / 60 × 100 / speed, truncated: 7
// jiffies give 116, and at speed 300 one jiffy gives 5. A zero duration gives 1 ms and the largest
// count is capped at 0x7FFFFFFF.
TEST(AniParse, FrameTiming) {
  struct Case {
    int speed;
    uint32_t jiffies;
    uint32_t ms;
  };
  const Case cases[] = {
      {100, 6, 100}, {200, 6, 50},  {50, 6, 200},   {1, 6, 10000}, {0, 6, 10000},  // speed below 1 counts as 1
      {100, 7, 116}, {1000, 1, 1},  {300, 1, 5},    {100, 0, 1},   // a zero duration still ticks
      {1, 0xFFFFFFFF, 0x7FFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(AniFrameInterval(c.speed, c.jiffies), c.ms) << c.speed << " " << c.jiffies;

  const std::vector<uint32_t> rates = {10, 20, 30};
  // An index inside the rate table returns its entry; an index past the end, a negative one or an
  // empty table falls back to the default of 6.
  EXPECT_EQ(AniFrameJiffies(rates, 6, 2), 30u);
  EXPECT_EQ(AniFrameJiffies(rates, 6, 3), 6u);
  EXPECT_EQ(AniFrameJiffies(rates, 6, -1), 6u);
  EXPECT_EQ(AniFrameJiffies({}, 6, 0), 6u);
}

}  // namespace
