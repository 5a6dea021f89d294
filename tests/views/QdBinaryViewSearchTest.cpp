#include "QdUnits/views/QdBinaryViewSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int64_t kChunk = kQdSearchChunkSize;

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

TEST(QdBinaryViewSearch, MatchesAcrossChunkBoundariesBothWays) {
  for (int64_t at : {kChunk - 3, kChunk - 1, kChunk, 2 * kChunk - 2, 3 * kChunk - 4}) {
    TBytes data = Filler(4 * kChunk + 7);
    const TBytes p{0xF0, 0xF1, 0xF2, 0xF3};
    Put(data, static_cast<size_t>(at), p);
    TProbeStream s(data);
    const int64_t size = static_cast<int64_t>(data.size());
    EXPECT_EQ(SearchForward(s, size, 0, p), at) << at;
    EXPECT_EQ(SearchForward(s, size, 1, p), at) << at;
    EXPECT_EQ(SearchBackward(s, size, size, p), at) << at;
    EXPECT_EQ(SearchBackward(s, size, at + 1, p), at) << at;
    EXPECT_EQ(SearchBackward(s, size, at, p), -1) << at;
  }
}

// Many near-misses and matches at every alignment, against a plain search.
TEST(QdBinaryViewSearch, AgreesWithAPlainSearch) {
  uint32_t x = 12345;
  auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 16) & 1; };
  TBytes data(2 * kChunk + 300);
  for (uint8_t& b : data) b = static_cast<uint8_t>(next());
  TProbeStream s(data);
  const int64_t size = static_cast<int64_t>(data.size());
  for (size_t length : {1, 2, 3, 9, 15, 16, 17, 33}) {
    TBytes p(length);
    for (uint8_t& b : p) b = static_cast<uint8_t>(next());
    for (int64_t start : {int64_t(0), int64_t(7), kChunk - 5, kChunk + 1, size - 40, size}) {
      auto forward = std::search(data.begin() + start, data.end(), p.begin(), p.end());
      EXPECT_EQ(SearchForward(s, size, start, p), forward == data.end() ? -1 : forward - data.begin())
          << length << " " << start;
      // The highest start below `start` whose match lies inside the data.
      int64_t backward = -1;
      for (int64_t i = std::min<int64_t>(start - 1, size - static_cast<int64_t>(length)); i >= 0 && backward < 0; --i)
        if (std::equal(p.begin(), p.end(), data.begin() + i)) backward = i;
      EXPECT_EQ(SearchBackward(s, size, start, p), backward) << length << " " << start;
    }
  }
}

TEST(QdBinaryViewSearch, MatchAtTheVeryEnds) {
  TBytes data = Filler(3 * kChunk);
  Put(data, 0, {0xEE, 0xEE});
  Put(data, data.size() - 2, {0xEF, 0xEF});
  TProbeStream s(data);
  const int64_t size = static_cast<int64_t>(data.size());
  EXPECT_EQ(SearchForward(s, size, 0, TBytes{0xEF, 0xEF}), size - 2);
  EXPECT_EQ(SearchBackward(s, size, size, TBytes{0xEE, 0xEE}), 0);
  EXPECT_EQ(SearchBackward(s, size, size, TBytes{0xEF, 0xEF}), size - 2);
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
  } s;
  const int64_t at = (int64_t(5) << 32) + 0x10;
  EXPECT_EQ(HexCopyText(s, at, at + 1), u"$500000010..500000011\r\nAB AB\r\n");
}

}  // namespace
