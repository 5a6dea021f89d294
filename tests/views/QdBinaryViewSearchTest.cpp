#include "QdUnits/views/QdBinaryViewSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A memory stream that counts reads and can lose its tail while the searcher keeps the
// size it had at first, as a file that shrinks while it is shown.
class TProbeStream : public TMemoryStream {
 public:
  explicit TProbeStream(const TBytes& bytes) { LoadFromBytes(bytes.data(), bytes.size()); }
  int32_t Read(void* buffer, int32_t count) override {
    ++Reads;
    return TMemoryStream::Read(buffer, count);
  }
  int Reads = 0;
};

TBytes Filler(size_t size) {
  TBytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>('a' + i % 23);
  return b;
}

void Put(TBytes& b, size_t at, const TBytes& what) { std::copy(what.begin(), what.end(), b.begin() + at); }

// A stream that delivers a constant byte anywhere.
class TEndless : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    std::fill_n(static_cast<uint8_t*>(buffer), count, 0xAB);
    return count;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin) override { return offset; }
  void SetSize(int64_t) override {}
};

TEST(QdBinaryViewSearch, HexPatterns) {
  const TBytes ab{0x41, 0x42};
  EXPECT_EQ(ParseHexPattern(u"41 42"), ab);
  EXPECT_EQ(ParseHexPattern(u"4142"), ab);
  EXPECT_EQ(ParseHexPattern(u"41\u300042"), ab);
  EXPECT_EQ(ParseHexPattern(u"  4 1 4 2\t"), ab);
  EXPECT_EQ(ParseHexPattern(u"0d0A"), (TBytes{0x0D, 0x0A}));
  EXPECT_TRUE(ParseHexPattern(u"414").empty());  // odd length
  EXPECT_TRUE(ParseHexPattern(u"4G").empty());   // not a byte: nothing is searched
  EXPECT_TRUE(ParseHexPattern(u"41-1").empty());
  EXPECT_TRUE(ParseHexPattern(u"").empty());
}

TEST(QdBinaryViewSearch, TextPatternsInEachCharacterSet) {
  struct Case {
    TQdCharacterSet set;
    String text;
    TBytes bytes;
  } cases[] = {
      {qcsASCII, u"AB", {0x41, 0x42}},
      {qcsSJIS, u"あA", {0x82, 0xA0, 0x41}},
      {qcsEUCJP, u"あ", {0xA4, 0xA2}},
      {qcsISO2022JP, u"あ", {0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28, 0x42}},
      {qcsUTF8, u"あ", {0xE3, 0x81, 0x82}},
      {qcsUTF16LE, u"あA", {0x42, 0x30, 0x41, 0x00}},
      {qcsUTF16BE, u"あA", {0x30, 0x42, 0x00, 0x41}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeTextPattern(c.text, c.set), c.bytes) << c.set;
}

TEST(QdBinaryViewSearch, TextThatTheCharacterSetCannotWriteFindsNothing) {
  EXPECT_TRUE(EncodeTextPattern(u"Aあ", qcsASCII).empty());  // not "A?"
  EXPECT_TRUE(EncodeTextPattern(u"\u00E9", qcsSJIS).empty());  // no best-fit "e"
  EXPECT_TRUE(EncodeTextPattern(String(1, char16_t(0xD800)), qcsUTF8).empty());  // a lone surrogate
  EXPECT_TRUE(EncodeTextPattern(u"", qcsUTF8).empty());
}

TEST(QdBinaryViewSearch, ForwardFindsTheFirstMatchAtOrAfterTheStart) {
  TBytes data = Filler(100);
  Put(data, 10, {1, 2, 3});
  Put(data, 60, {1, 2, 3});
  TProbeStream s(data);
  const TBytes p{1, 2, 3};
  EXPECT_EQ(SearchForward(s, 100, 0, p), 10);
  EXPECT_EQ(SearchForward(s, 100, 10, p), 10);  // starting on the match's first byte
  EXPECT_EQ(SearchForward(s, 100, 11, p), 60);
  EXPECT_EQ(SearchForward(s, 100, 61, p), -1);
  EXPECT_EQ(SearchForward(s, 100, 0, TBytes{}), -1);
  EXPECT_EQ(SearchForward(s, 100, 0, TBytes(101, 1)), -1);
}

TEST(QdBinaryViewSearch, BackwardFindsTheHighestStartBelowTheStart) {
  TBytes data = Filler(100);
  Put(data, 10, {1, 2, 3});
  Put(data, 60, {1, 2, 3});
  TProbeStream s(data);
  const TBytes p{1, 2, 3};
  EXPECT_EQ(SearchBackward(s, 100, 100, p), 60);
  EXPECT_EQ(SearchBackward(s, 100, 61, p), 60);
  EXPECT_EQ(SearchBackward(s, 100, 60, p), 10);  // a match at the start itself is not below it
  EXPECT_EQ(SearchBackward(s, 100, 10, p), -1);
}

// Block sizes below, at and above the patterns' lengths, so blocks also end inside the
// part a block keeps of the one before.
constexpr int32_t kBlocks[] = {1, 3, 5, 64, 1000};

TEST(QdBinaryViewSearch, MatchesAcrossBlockBoundariesBothWays) {
  const TBytes p{0xF0, 0xF1, 0xF2, 0xF3};
  for (int32_t block : kBlocks) {
    for (int64_t at : {int64_t(block) - 3, int64_t(block) - 1, int64_t(block), 2 * int64_t(block) - 2}) {
      if (at < 0) continue;
      TBytes data = Filler(4 * static_cast<size_t>(block) + 7);
      Put(data, static_cast<size_t>(at), p);
      TProbeStream s(data);
      const int64_t size = static_cast<int64_t>(data.size());
      EXPECT_EQ(SearchForward(s, size, 0, p, block), at) << block << " " << at;
      EXPECT_EQ(SearchForward(s, size, 1, p, block), at == 0 ? -1 : at) << block << " " << at;
      EXPECT_EQ(SearchBackward(s, size, size, p, block), at) << block << " " << at;
      EXPECT_EQ(SearchBackward(s, size, at + 1, p, block), at) << block << " " << at;
      EXPECT_EQ(SearchBackward(s, size, at, p, block), -1) << block << " " << at;
    }
  }
}

// The forward filter takes many starts at a time: a match at any offset within and across
// those groups and the blocks, after near-misses (first and last bytes right, a middle byte
// wrong) in the same group, and patterns longer than a group.
TEST(QdBinaryViewSearch, ForwardFindsTheFirstMatchAfterNearMissesAtEveryOffset) {
  for (size_t length : {1, 2, 8, 130, 300}) {
    TBytes p(length);
    uint32_t x = 2463534242u;  // bytes 0x80..0xFE in no period, so p never overlaps itself
    for (uint8_t& b : p) b = static_cast<uint8_t>(0x80 + (x ^= x << 13, x ^= x >> 17, x ^= x << 5) % 127);
    TBytes nearMiss = p;
    if (length > 2) nearMiss[length / 2] = 0xFF;
    for (int32_t block : {97, 128, 259, kQdSearchBlockSize}) {
      for (size_t at = 0; at < 700; at += (at < 300 ? 1 : 37)) {
        TBytes data = Filler(at + 3 * length + 100);
        if (length > 2 && at >= length + 3) Put(data, at - length - 3, nearMiss);
        Put(data, at, p);
        if (length > 2) Put(data, at + length, nearMiss);
        TProbeStream s(data);
        const int64_t size = static_cast<int64_t>(data.size());
        ASSERT_EQ(SearchForward(s, size, 0, p, block), static_cast<int64_t>(at)) << length << " " << block << " " << at;
        // A second match after the first is found from the first's next byte.
        Put(data, at + 2 * length + 7, p);
        TProbeStream twice(data);
        ASSERT_EQ(SearchForward(twice, size, static_cast<int64_t>(at) + 1, p, block),
                  static_cast<int64_t>(at + 2 * length + 7))
            << length << " " << block << " " << at;
      }
    }
  }
}

// The searches as the view runs them, across the boundary of their real blocks.
TEST(QdBinaryViewSearch, MatchesAcrossTheDefaultBlockBoundary) {
  const int64_t block = kQdSearchBlockSize;
  TBytes data = Filler(2 * static_cast<size_t>(block));
  const TBytes p{0xF0, 0xF1, 0xF2, 0xF3};
  Put(data, static_cast<size_t>(block) - 2, p);
  TProbeStream s(data);
  const int64_t size = static_cast<int64_t>(data.size());
  EXPECT_EQ(SearchForward(s, size, 0, p), block - 2);
  EXPECT_EQ(SearchForward(s, size, block - 1, p), -1);
  EXPECT_EQ(SearchBackward(s, size, size, p), block - 2);
  EXPECT_EQ(SearchBackward(s, size, block - 1, p), block - 2);  // a block ends here, the match beyond it
  EXPECT_EQ(SearchBackward(s, size, block - 2, p), -1);
}

// Many near-misses and matches at every alignment, against a plain search.
TEST(QdBinaryViewSearch, AgreesWithAPlainSearch) {
  uint32_t x = 12345;
  auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 16) & 1; };
  TBytes data(3000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(next());
  TProbeStream s(data);
  const int64_t size = static_cast<int64_t>(data.size());
  for (int32_t block : kBlocks) {
    for (size_t length : {1, 2, 3, 9, 15, 16, 17, 33}) {
      TBytes p(length);
      for (uint8_t& b : p) b = static_cast<uint8_t>(next());
      for (int64_t start : {int64_t(0), int64_t(7), int64_t(995), int64_t(1001), size - 40, size}) {
        auto forward = std::search(data.begin() + start, data.end(), p.begin(), p.end());
        EXPECT_EQ(SearchForward(s, size, start, p, block), forward == data.end() ? -1 : forward - data.begin())
            << block << " " << length << " " << start;
        // The highest start below `start` whose match lies inside the data.
        int64_t backward = -1;
        for (int64_t i = std::min<int64_t>(start - 1, size - static_cast<int64_t>(length)); i >= 0 && backward < 0; --i)
          if (std::equal(p.begin(), p.end(), data.begin() + i)) backward = i;
        EXPECT_EQ(SearchBackward(s, size, start, p, block), backward) << block << " " << length << " " << start;
      }
    }
  }
}

TEST(QdBinaryViewSearch, MatchAtTheVeryEnds) {
  TBytes data = Filler(3000);
  Put(data, 0, {0xEE, 0xEE});
  Put(data, data.size() - 2, {0xEF, 0xEF});
  TProbeStream s(data);
  const int64_t size = static_cast<int64_t>(data.size());
  for (int32_t block : kBlocks) {
    EXPECT_EQ(SearchForward(s, size, 0, TBytes{0xEF, 0xEF}, block), size - 2) << block;
    EXPECT_EQ(SearchForward(s, size, 0, TBytes{0xEE, 0xEE}, block), 0) << block;
    EXPECT_EQ(SearchBackward(s, size, size, TBytes{0xEE, 0xEE}, block), 0) << block;
    EXPECT_EQ(SearchBackward(s, size, size, TBytes{0xEF, 0xEF}, block), size - 2) << block;
  }
}

// Both halves of the pattern lie at a block boundary (of either direction, as the size is
// a multiple of the block), one byte apart: joining the blocks wrongly would make them meet.
TEST(QdBinaryViewSearch, HalvesSplitAtABlockBoundaryDoNotMatch) {
  const TBytes p{0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5};
  for (int32_t block : {8, 64, 1000}) {
    for (int64_t boundary : {int64_t(block), 3 * int64_t(block)}) {
      for (size_t split = 1; split < p.size(); ++split) {
        TBytes data = Filler(4 * static_cast<size_t>(block));
        const size_t head = static_cast<size_t>(boundary) - split;
        Put(data, head, TBytes(p.begin(), p.begin() + static_cast<ptrdiff_t>(split)));
        Put(data, static_cast<size_t>(boundary) + 1, TBytes(p.begin() + static_cast<ptrdiff_t>(split), p.end()));
        TProbeStream s(data);
        const int64_t size = static_cast<int64_t>(data.size());
        const std::string where = std::to_string(block) + " " + std::to_string(boundary) + " " + std::to_string(split);
        EXPECT_EQ(SearchForward(s, size, 0, p, block), -1) << where;
        EXPECT_EQ(SearchBackward(s, size, size, p, block), -1) << where;
        // The same bytes without the gap are found.
        data.erase(data.begin() + boundary);
        TProbeStream joined(data);
        EXPECT_EQ(SearchForward(joined, size - 1, 0, p, block), static_cast<int64_t>(head)) << where;
        EXPECT_EQ(SearchBackward(joined, size - 1, size - 1, p, block), static_cast<int64_t>(head)) << where;
      }
    }
  }
}

// Bytes beyond the size the data had when it was opened are not searched.
TEST(QdBinaryViewSearch, MatchMustEndWithinTheSize) {
  TBytes data = Filler(300);
  Put(data, 250, {0xEA, 0xEB, 0xEC});
  TProbeStream s(data);
  const TBytes p{0xEA, 0xEB, 0xEC};
  for (int32_t block : kBlocks) {
    for (int64_t size : {252, 251, 250}) {
      EXPECT_EQ(SearchForward(s, size, 0, p, block), -1) << block << " " << size;
      EXPECT_EQ(SearchBackward(s, size, size, p, block), -1) << block << " " << size;
    }
    EXPECT_EQ(SearchForward(s, 253, 0, p, block), 250) << block;
    EXPECT_EQ(SearchBackward(s, 253, 253, p, block), 250) << block;
  }
}

TEST(QdBinaryViewSearch, DataThatEndsEarlierThanItsSizeIsSearchedWithoutDelay) {
  // The data had 64 GiB when opened and has 100 bytes now.
  const int64_t size = int64_t(64) << 30;
  TBytes data = Filler(100);
  Put(data, 40, {7, 8});
  TProbeStream s(data);
  EXPECT_EQ(SearchForward(s, size, 50, TBytes{7, 8}), -1);
  EXPECT_LE(s.Reads, 2);
  s.Reads = 0;
  EXPECT_EQ(SearchBackward(s, size, size, TBytes{7, 8}), 40);
  EXPECT_LE(s.Reads, 80);
  s.Reads = 0;
  EXPECT_EQ(SearchBackward(s, size, size, TBytes{9, 9}), -1);
  EXPECT_LE(s.Reads, 80);
}

TEST(QdBinaryViewSearch, CopyText) {
  TBytes data(40);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  TProbeStream s(data);
  EXPECT_EQ(HexCopyText(s, 0, 15),
            u"$00..0F\r\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n");
  EXPECT_EQ(HexCopyText(s, 39, 39), u"$27..27\r\n27\r\n");
  // A tail that is gone is not copied; the first line names what was.
  EXPECT_EQ(HexCopyText(s, 38, 45), u"$26..27\r\n26 27\r\n");
  EXPECT_EQ(HexCopyText(s, 50, 60), u"");
  EXPECT_EQ(HexCopyText(s, 5, 4), u"");
}

TEST(QdBinaryViewSearch, CopyAddressesBeyond4GiBKeepAllTheirDigits) {
  TEndless s;
  const int64_t at = (int64_t(5) << 32) + 0x10;
  EXPECT_EQ(HexCopyText(s, at, at + 1), u"$500000010..500000011\r\nAB AB\r\n");
}

TEST(QdBinaryViewSearch, TheTextLengthIsTheLengthOfTheCopy) {
  constexpr int64_t kMax = INT64_MAX;
  const struct {
    int64_t first, last;
  } cases[] = {
      {0, 0},
      {0, 15},
      {0xFF, 0x100},  // the second address gets a third digit
      {0xFF0, 0x10010},
      {(int64_t(5) << 32) + 0x10, (int64_t(5) << 32) + 0x11},
      {0x0FFFFFFFFFFFFFFE, 0x1000000000000001},  // 15 digits, then 16
      {kMax - 3, kMax},
  };
  TEndless s;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    EXPECT_EQ(static_cast<int64_t>(HexCopyText(s, c.first, c.last).size()), HexCopyTextLength(c.first, c.last));
  }
  EXPECT_EQ(HexCopyTextLength(5, 4), 0);
  EXPECT_EQ(HexCopyTextLength(-1, 4), 0);
}

TEST(QdBinaryViewSearch, TheClipboardTextOfAnySelectionFitsInOneWrite) {
  // Wine writes clipboard data, after a request header of 64 bytes, to its server in one
  // write; Linux moves at most INT_MAX rounded down to a page, 4 KiB or 64 KiB, per write.
  const int64_t writeLimits[] = {0x7FFFF000, 0x7FFF0000};
  constexpr int64_t kRequestHeader = 64;
  const struct {
    int64_t first, last;
  } selections[] = {
      {0, (int64_t(400) << 20) - 1},  // a file of 400 MiB
      {0, (int64_t(5) << 30) - 1},
      {0, INT64_MAX},
      {int64_t(1) << 60, INT64_MAX},  // both addresses in 16 digits
  };
  for (const auto& c : selections) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    // The terminator goes along.
    const int64_t bytes = (HexCopyTextLength(c.first, c.last) + 1) * int64_t(sizeof(char16_t));
    for (const int64_t limit : writeLimits) EXPECT_LE(bytes + kRequestHeader, limit) << limit;
  }
}

}  // namespace
