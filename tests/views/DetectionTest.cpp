#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "QdUnits/views/QdBinaryTextViewUtils.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Hex(const Bytes& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size() && i < 24; ++i) {
    snprintf(buf, sizeof buf, "%02X ", bytes[i]);
    out += buf;
  }
  return bytes.size() > 24 ? out + "... (" + std::to_string(bytes.size()) + " bytes)" : out;
}

std::unique_ptr<TMemoryStream> StreamOf(const Bytes& bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->LoadFromBytes(bytes.data(), bytes.size());
  return stream;
}

// A stream that hands out at most `limit` bytes per Read, as a pipe or a slow device may.
class TShortReadStream : public TMemoryStream {
 public:
  explicit TShortReadStream(int32_t limit) : FLimit(limit) {}
  int32_t Read(void* buffer, int32_t count) override { return TMemoryStream::Read(buffer, std::min(count, FLimit)); }

 private:
  int32_t FLimit;
};

constexpr size_t kSample = kDetectionSampleSize;

}  // namespace

// ---------------------------------------------------------------------------
// Text or binary

TEST(IsTextSample, EveryByteValueBetweenLetters) {
  for (int b = 0; b < 256; ++b) {
    const Bytes sample = Text("ab") + B({b}) + Text("cd");
    const bool binary = (b >= 0x01 && b <= 0x08) || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F);
    EXPECT_EQ(IsTextSample(sample, static_cast<int64_t>(sample.size())), !binary) << "byte " << b;
  }
}

TEST(IsTextSample, Cases) {
  struct Case {
    const char* name;
    Bytes sample;
    int64_t streamSize;  // -1: the sample's size
    bool text;
  };
  const Bytes letters99(99, 'x');
  const Case cases[] = {
      {"empty", {}, -1, true},
      {"EOF mark as last byte", letters99 + B({0x1A}), -1, true},
      {"EOF mark one byte earlier", Bytes(98, 'x') + B({0x1A, 'x'}), -1, false},
      {"EOF mark last in sample, file goes on", letters99 + B({0x1A}), 5000, false},
      {"EOF mark twice at the end", Bytes(98, 'x') + B({0x1A, 0x1A}), -1, false},
      {"first binary byte decides before a final EOF mark", Text("a") + B({0x01}) + B({0x1A}), -1, false},
      {"UTF-16LE mark then binary", B({0xFF, 0xFE, 0x01, 0x02}), -1, true},
      {"UTF-16BE mark then binary", B({0xFE, 0xFF, 0x01, 0x02}), -1, true},
      {"UTF-8 mark then binary", B({0xEF, 0xBB, 0xBF, 0x01}), -1, true},
      {"cut UTF-8 mark then binary", B({0xEF, 0xBB, 0x01}), -1, false},
      {"UTF-16 without mark", B({'A', 0, 'B', 0, 0x0D, 0, 0x0A, 0}), -1, true},
      {"ISO-2022-JP escapes", B({0x1B, '$', 'B', '$', '"', 0x1B, '(', 'B'}), -1, true},
      {"high bytes", B({0x7F, 0x80, 0xFF, 0xFE}), -1, true},
  };
  for (const Case& c : cases) {
    const int64_t size = c.streamSize < 0 ? static_cast<int64_t>(c.sample.size()) : c.streamSize;
    EXPECT_EQ(IsTextSample(c.sample, size), c.text) << c.name;
  }
}

TEST(IsTextStream, LooksOnlyAtTheFirstMebibyte) {
  Bytes file(kSample, 'a');
  file.push_back(0x01);
  EXPECT_TRUE(IsTextStream(*StreamOf(file)));
  file[kSample - 1] = 0x01;
  EXPECT_FALSE(IsTextStream(*StreamOf(file)));
}

TEST(IsTextStream, EndOfFileMarkUsesTheStreamSize) {
  Bytes file(kSample - 1, 'a');
  file.push_back(0x1A);
  EXPECT_TRUE(IsTextStream(*StreamOf(file)));
  file.push_back('a');  // the mark is still the sample's last byte, but not the file's
  EXPECT_FALSE(IsTextStream(*StreamOf(file)));
}

TEST(IsTextStream, ReadsFromTheStartAndLeavesThePositionAfterTheSample) {
  auto small = StreamOf(Bytes{0x01, 'a', 'b'});
  small->SetPosition(2);
  EXPECT_FALSE(IsTextStream(*small));  // the binary byte before the old position counts
  EXPECT_EQ(small->Position(), 3);

  auto big = StreamOf(Bytes(kSample + 100, 'a'));
  big->SetPosition(kSample + 50);
  EXPECT_TRUE(IsTextStream(*big));
  EXPECT_EQ(big->Position(), static_cast<int64_t>(kSample));
  EXPECT_EQ(DetectCharacterSet(*big), 10);
  EXPECT_EQ(big->Position(), static_cast<int64_t>(kSample));
}

TEST(IsTextStream, OneReadMakesTheSample) {
  Bytes file(8192, 'a');
  file[5000] = 0x01;
  TShortReadStream stream(4096);
  stream.LoadFromBytes(file.data(), file.size());
  EXPECT_TRUE(IsTextStream(stream));
  EXPECT_EQ(stream.Position(), 4096);
  file[4095] = 0xE3;  // a UTF-8 lead cut by the short read still passes
  file[5000] = 'a';
  stream.LoadFromBytes(file.data(), file.size());
  EXPECT_EQ(DetectCharacterSet(stream), 14);
}

// ---------------------------------------------------------------------------
// Character set

TEST(DetectCharacterSet, Cases) {
  struct Case {
    Bytes sample;
    int code;
  };
  const Bytes ascii = Text("Hello, world.\r\n\tx = 1;\x0C\x7F");
  const Case cases[] = {
      // Marks, in their order
      {B({0xFE, 0xFF, 0x00, 0x41}), 16},
      {B({0xFF, 0xFE, 0x41, 0x00}), 15},
      {B({0xEF, 0xBB, 0xBF, 0x01, 0xFF}), 14},
      {B({0xFE, 0xFF}), 16},
      {B({0xFF, 0xFE}), 15},
      {B({0xFF}), -1},
      {B({0xFE}), 12},  // a cut EUC-JP sequence, not a mark
      // UTF-8
      {ascii, 10},
      {Text("abc") + B({0xE3, 0x81, 0x82}), 14},
      {B({0xE3, 0x81, 0x82}), 14},
      {Text("abc") + B({0xE3, 0x81}), 14},                    // cut at the end
      {Text("abc") + B({0xF0, 0x9F, 0x98, 0x80, 0xC3, 0xA9}), 14},
      {Text("abc") + B({0xE3, 0x41}), 11},                    // not UTF-8, nor EUC-JP
      {B({0xE3, 0x81, 0x82, 0x01}), 11},                      // a control byte fails UTF-8
      {B({0xC0, 0x80}), -1},
      // ISO-2022-JP
      {Text("x") + B({0x1B}) + Text("$B$\"") + B({0x1B}) + Text("(B"), 13},
      {B({0x1B}) + Text("$@"), 13},
      {B({0x1B}) + Text("(I"), 13},
      {B({0x1B}) + Text("(J"), 13},
      {B({0x1B}) + Text("$(D"), 13},
      {B({0x1B}) + Text("$(P"), 13},
      {B({0x1B}) + Text("$(Q"), 13},
      {B({0x1B}) + Text("(B") + B({0x82, 0xA0}), 13},         // decided at the designation
      {Text("abc") + B({0x1B}) + Text("def"), -1},            // bare ESC
      {Text("abc") + B({0x1B}) + Text("$"), -1},              // cut designation
      {Text("abc") + B({0x1B}) + Text("$("), -1},
      {B({0x1B}) + Text("(K"), -1},
      {B({0x1B, 0x1B}) + Text("$B"), 13},                     // a failed ESC passes on
      {B({0x82, 0xA0, 0x1B}) + Text("$B"), 11},               // a high byte first fails it
      // EUC-JP
      {B({0xA4, 0xA2}), 12},
      {B({0x8E, 0xB1}), 12},
      {B({0x8F, 0xA1, 0xA1}), 12},
      {B({0x8F, 0xA1}), 12},                                  // cut at the end
      {B({0x8F, 0xA1, 0xA1, 0x41}), 12},
      {B({0x8F, 0xA1, 0x41}), 11},
      {B({0xA4, 0xA2, 0x82, 0xA0}), 11},
      {B({0x8E, 0x41}), 11},
      // Shift_JIS
      {B({0x82, 0xA0}), 11},
      {Text("a") + B({0xB1, 0x81, 0x20, 0x82, 0xA0}), 11},    // lead without trail passes
      {B({0xB1, 0x41}), -1},                                  // halfwidth kana only
      {B({0x41, 0x82}), -1},                                  // lead at the last position
      {B({0x81, 0xFD}), -1},
      {B({0x1B, 0x82, 0xA0}), -1},
      {B({0x82, 0xA0, 0x01}), 11},                            // decided before the control byte
      // ASCII
      {Text("A") + B({0x00}) + Text("B") + B({0x00}), 10},
      {{}, 10},
      {Text("a") + B({0x1A}), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectCharacterSetOfSample(c.sample), c.code) << Hex(c.sample);
    EXPECT_EQ(DetectCharacterSet(*StreamOf(c.sample)), c.code) << Hex(c.sample);
  }
}

TEST(DetectCharacterSet, Heuristics) {
  struct Case {
    Bytes sample;
    bool utf8, iso, euc, sjis, ascii;
  };
  const Case cases[] = {
      {Text("plain"), false, false, false, false, true},
      {B({0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x7F}), false, false, false, false, true},
      {B({0x0B}), false, false, false, false, false},
      {B({0x1F}), false, false, false, false, false},
      {B({0xC2, 0x80}), true, false, false, false, false},
      {B({0xC1, 0x80}), false, false, false, false, false},
      {B({0xF7, 0xBF, 0xBF, 0xBF}), true, false, true, true, false},
      {B({0xF8, 0x80, 0x80, 0x80}), false, false, false, true, false},
      {B({0xE3, 0x81, 0x82, 0xE3}), true, false, false, true, false},
      {B({0xA4, 0xA2, 0xA4}), false, false, true, false, false},
      {B({0xA1, 0xFF}), false, false, false, false, false},
      {B({0x8E, 0xA0}), false, false, false, true, false},
      {B({0x80}), false, false, false, false, false},
      {B({0xA0}), false, false, false, false, false},
      {B({0xFC, 0xFC}), false, false, true, true, false},
      {B({0x1B}) + Text("$B"), false, true, false, false, false},
      {B({0x82, 0xA0, 0x1B}) + Text("$B"), false, false, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeUtf8(c.sample), c.utf8) << Hex(c.sample);
    EXPECT_EQ(LooksLikeIso2022Jp(c.sample), c.iso) << Hex(c.sample);
    EXPECT_EQ(LooksLikeEucJp(c.sample), c.euc) << Hex(c.sample);
    EXPECT_EQ(LooksLikeShiftJis(c.sample), c.sjis) << Hex(c.sample);
    EXPECT_EQ(LooksLikeAscii(c.sample), c.ascii) << Hex(c.sample);
  }
}

TEST(DetectCharacterSet, SequencesAtTheSampleEdge) {
  // A UTF-8 lead as the sample's last byte passes, whatever follows in the file.
  Bytes file(kSample - 1, 'a');
  file.push_back(0xE3);
  file.push_back(0x41);
  EXPECT_EQ(DetectCharacterSet(*StreamOf(file)), 14);

  // A designation needs all its bytes inside the sample.
  Bytes jis(kSample - 2, 'a');
  jis.push_back(0x1B);
  jis.push_back('$');
  jis.push_back('B');
  EXPECT_EQ(DetectCharacterSet(*StreamOf(jis)), -1);
  jis.erase(jis.begin());
  EXPECT_EQ(DetectCharacterSet(*StreamOf(jis)), 13);

  // Bytes past the sample do not count.
  Bytes late(kSample, 'a');
  late.push_back(0xE3);
  late.push_back(0x81);
  late.push_back(0x82);
  EXPECT_EQ(DetectCharacterSet(*StreamOf(late)), 10);
}

// However long a run of plain bytes, the byte after it counts the same: at every place
// around the scans' 16-byte steps, before the first other byte and between sequences.
TEST(DetectCharacterSet, PlainRunsOfAnyLengthLeaveTheResultAlone) {
  const Bytes plain = Text("ab\r\n\tcd") + B({0x00, 0x7F, 0x0C}) + Text("efghijklmnopqrstuvwxyz0123456789ABCDEFGH");
  const Bytes tails[] = {{}, B({0xA2}), B({0x81}), B({0x82, 'b'}), Text("$B"), Text("(J"), B({0xA1, 0xA1})};
  const Bytes leads[] = {{}, B({0xE3, 0x81, 0x82}), B({0xA4, 0xA2}), B({0x1B, '(', 'K'})};
  for (const Bytes& lead : leads) {
    for (size_t run = 1; run <= 40; ++run) {
      const Bytes prefix = lead + Bytes(plain.begin(), plain.begin() + static_cast<ptrdiff_t>(run));
      const Bytes shortPrefix = lead + Text("a");
      for (int b = 0; b < 256; ++b) {
        for (const Bytes& tail : tails) {
          const Bytes sample = prefix + B({b}) + tail;
          const Bytes reference = shortPrefix + B({b}) + tail;
          ASSERT_EQ(DetectCharacterSetOfSample(sample), DetectCharacterSetOfSample(reference)) << Hex(sample);
          ASSERT_EQ(LooksLikeUtf8(sample), LooksLikeUtf8(reference)) << Hex(sample);
          ASSERT_EQ(LooksLikeIso2022Jp(sample), LooksLikeIso2022Jp(reference)) << Hex(sample);
          ASSERT_EQ(LooksLikeEucJp(sample), LooksLikeEucJp(reference)) << Hex(sample);
          ASSERT_EQ(LooksLikeShiftJis(sample), LooksLikeShiftJis(reference)) << Hex(sample);
          ASSERT_EQ(LooksLikeAscii(sample), LooksLikeAscii(reference)) << Hex(sample);
          ASSERT_EQ(IsTextSample(sample, -1), IsTextSample(reference, -1)) << Hex(sample);
        }
      }
    }
  }
}

// Pure plain text of a whole sample is ASCII; one byte of another kind anywhere in it,
// also in its last 16 bytes, decides.
TEST(DetectCharacterSet, OneOtherByteAnywhereInALongPlainSample) {
  Bytes sample(4099, 'x');
  for (size_t i = 0; i < sample.size(); i += 7) sample[i] = (i / 7) % 3 == 0 ? '\n' : ' ';
  EXPECT_EQ(DetectCharacterSetOfSample(sample), 10);
  EXPECT_TRUE(IsTextSample(sample, -1));
  for (size_t at : {size_t{0}, size_t{15}, size_t{16}, size_t{17}, size_t{2048}, sample.size() - 17,
                    sample.size() - 16, sample.size() - 15, sample.size() - 2, sample.size() - 1}) {
    Bytes with = sample;
    with[at] = 0x0B;  // a binary byte: not text, no character set
    EXPECT_FALSE(IsTextSample(with, -1)) << at;
    EXPECT_EQ(DetectCharacterSetOfSample(with), -1) << at;
    with = sample;
    with[at] = 0xC3;  // a UTF-8 lead: cut by the end it passes, before a plain byte it fails
    EXPECT_EQ(DetectCharacterSetOfSample(with), at == sample.size() - 1 ? 14 : -1) << at;
  }
}

// Runs of characters of one form give what the same characters with plain bytes between
// them give, whatever follows the run and wherever it ends.
TEST(DetectCharacterSet, RunsOfWholeCharactersLeaveTheResultAlone) {
  const Bytes forms[] = {B({0xE3, 0x81, 0x82}), B({0xA4, 0xA2}), B({0x8E, 0xB1}), B({0xA4, 0xA2, 0x8E, 0xB1}),
                         B({0x8F, 0xA1, 0xA1}), B({0xC3, 0xA9}), B({0x82, 0xA0})};
  const Bytes tails[] = {{},          B({0xE3}),       B({0xE3, 0x81}), B({0xE3, 0x41}), B({0xA4}),
                         B({0xA4, 0x41}), B({0xFF}),   B({0x80, 0x80}), Text("ab"),      B({0x8E, 0xB1}),
                         B({0xBF}),   B({0x01}),       B({0x8E}),       B({0x8E, 0x41})};
  for (const Bytes& form : forms) {
    for (int count = 0; count <= 12; ++count) {
      for (const Bytes& tail : tails) {
        Bytes run, spaced;
        for (int i = 0; i < count; ++i) {
          run = run + form;
          spaced = spaced + form + Text(" ");
        }
        for (const Bytes& head : {Bytes{}, Text("x"), Text("xy")}) {
          const Bytes sample = head + run + tail;
          const Bytes reference = head + spaced + tail;
          ASSERT_EQ(DetectCharacterSetOfSample(sample), DetectCharacterSetOfSample(reference)) << Hex(sample);
          ASSERT_EQ(LooksLikeUtf8(sample), LooksLikeUtf8(reference)) << Hex(sample);
          ASSERT_EQ(LooksLikeEucJp(sample), LooksLikeEucJp(reference)) << Hex(sample);
        }
      }
    }
  }
}

// The EUC-JP test, byte by byte as the encoding reads: plain bytes, pairs of A1..FE, 8E
// with one of A1..FE, 8F with two; a sequence cut by the sample's end passes; at least
// one sequence must be there.
bool ReferenceEucJp(const Bytes& sample) {
  auto plain = [](uint8_t b) { return (b >= 0x20 && b <= 0x7F) || b == 0 || b == 9 || b == 10 || b == 12 || b == 13; };
  auto high = [](uint8_t b) { return b >= 0xA1 && b <= 0xFE; };
  bool opened = false;
  for (size_t i = 0; i < sample.size();) {
    const uint8_t b = sample[i];
    size_t length = 0;
    if (plain(b)) length = 1;
    else if (high(b) || b == 0x8E) length = 2;
    else if (b == 0x8F) length = 3;
    else return false;
    if (length > 1) opened = true;
    for (size_t k = 1; k < length && i + k < sample.size(); ++k)
      if (!high(sample[i + k])) return false;
    i += length;
  }
  return opened;
}

// Long samples of EUC-JP with a few bytes changed, so that every kind of byte meets every
// place of the 16- and 64-byte steps of the fast scans, in runs of any length and parity.
TEST(DetectCharacterSet, EucJpAgreesWithAByteByByteWalk) {
  const Bytes pieces[] = {B({0xA4, 0xA2}), B({0xC6, 0xFC, 0xCB, 0xDC}), B({0x8E, 0xB1}), B({0x8F, 0xA1, 0xA1}),
                          Text(" "),       Text("ab\r\n"),             B({0xA1, 0xA3, 0x8E, 0xDF}), B({0xFE, 0xFE})};
  const uint8_t changes[] = {0xA1, 0xFE, 0x8E, 0x8F, 0xFF, 0xA0, 0x80, 0x1B, 0x01, 'a', 0x0A, 0x00};
  std::mt19937 random(2024);
  int passed = 0;
  for (int round = 0; round < 4000; ++round) {
    Bytes sample;
    const size_t target = random() % 300;
    while (sample.size() < target) sample = sample + pieces[random() % std::size(pieces)];
    const int edits = round % 3;  // none in a third of the samples
    for (int e = 0; e < edits && !sample.empty(); ++e)
      sample[random() % sample.size()] = changes[random() % std::size(changes)];
    const bool expected = ReferenceEucJp(sample);
    passed += expected;
    ASSERT_EQ(LooksLikeEucJp(sample), expected) << Hex(sample) << " round " << round;
  }
  EXPECT_GT(passed, 1000);  // both outcomes are well represented
  EXPECT_LT(passed, 3500);
}
