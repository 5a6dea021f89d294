// Loading a stream into the text view's model: decoding in each character set, marks,
// line breaks, NUL, bad bytes, decoding block by block, and long lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "QdUnits/views/QdTextSource.h"
#include "QdUnits/views/QdTextViewModel.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<String>;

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

Lines LinesOf(const TQdTextSource& source) {
  Lines lines;
  for (int i = 0; i < source.LineCount(); ++i) lines.emplace_back(source.Line(i));
  return lines;
}

Lines Load(const Bytes& bytes, TQdCharacterSet charset, int32_t chunkSize = TQdTextSource::kDefaultChunkSize) {
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TQdTextSource source;
  source.LoadFromStream(stream, charset, chunkSize);
  return LinesOf(source);
}

std::string Show(const Lines& lines) {
  std::string out;
  for (const String& line : lines) {
    out += "[";
    for (char16_t c : line) {
      char buf[8];
      if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
      else out += (snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c)), buf);
    }
    out += "]";
  }
  return out;
}

// A stream whose reading fails after the first bytes.
class TFailingStream : public TMemoryStream {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    if (FReads++ > 0) throw EReadError(kSReadError);
    return TMemoryStream::Read(buffer, count);
  }

 private:
  int FReads = 0;
};

}  // namespace

TEST(TextLoad, EachCharacterSet) {
  struct Case {
    TQdCharacterSet Charset;
    Bytes Input;
    Lines Expected;
  };
  const Case cases[] = {
      {qcsASCII, Text("Ab\r\nc"), {u"Ab", u"c"}},
      {qcsASCII, B({0x41, 0xC1, 0x42}), {u"AAB"}},  // the high bit is cleared, as Windows does
      {qcsSJIS, B({0x82, 0xA0, 0x0D, 0x0A, 0x41, 0xB1}), {u"\u3042", u"A\uFF71"}},
      {qcsEUCJP, B({0xA4, 0xA2, 0x0A, 0x8E, 0xB1}), {u"\u3042", u"\uFF71"}},
      {qcsISO2022JP, B({0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28, 0x42, 0x41, 0x0A, 0x42}), {u"\u3042A", u"B"}},
      {qcsUTF8, B({0xE3, 0x81, 0x82, 0x41, 0x0D, 0xF0, 0x9F, 0x98, 0x80}), {u"\u3042A", u"\U0001F600"}},
      {qcsUTF8, B({0xEF, 0xBB, 0xBF, 0x41}), {u"A"}},
      {qcsUTF16LE, B({0x42, 0x30, 0x41, 0x00, 0x0A, 0x00, 0x42, 0x00}), {u"\u3042A", u"B"}},
      {qcsUTF16LE, B({0xFF, 0xFE, 0x41, 0x00}), {u"A"}},
      {qcsUTF16BE, B({0x30, 0x42, 0x00, 0x41}), {u"\u3042A"}},
      {qcsUTF16BE, B({0xFE, 0xFF, 0x00, 0x41}), {u"A"}},
      // Only the chosen encoding's own mark is skipped.
      {qcsUTF16BE, B({0xFF, 0xFE, 0x00, 0x41}), {u"\uFFFEA"}},
      {qcsUTF16LE, B({0xEF, 0xBB, 0xBF, 0x00}), {u"\uBBEF\u00BF"}},
      {qcsUTF8, B({0xFF, 0xFE, 0x41}), {u"\uFFFD\uFFFDA"}},
  };
  for (const Case& c : cases) {
    const Lines lines = Load(c.Input, c.Charset);
    EXPECT_EQ(lines, c.Expected) << "character set " << c.Charset << ": " << Show(lines);
  }
}

TEST(TextLoad, ForeignMarkIsDecodedAsText) {
  const Bytes input = B({0xEF, 0xBB, 0xBF}) + Text("x");
  const String mark = CharacterSetToEncoding(qcsSJIS)->GetString(B({0xEF, 0xBB, 0xBF}));
  ASSERT_FALSE(mark.empty());
  EXPECT_EQ(Load(input, qcsSJIS), Lines{mark + u"x"});
}

TEST(TextLoad, LineBreaks) {
  struct Case {
    std::string Input;
    Lines Expected;
  };
  const Case cases[] = {
      {"a\r\nb\rc\n\n", {u"a", u"b", u"c", u""}},
      {"a\n\rb", {u"a", u"", u"b"}},  // LF CR is two breaks
      {"x", {u"x"}},
      {"x\n", {u"x"}},
      {"x\r", {u"x"}},
      {"x\r\n", {u"x"}},
      {"\n", {u""}},
      {"\r\n\r\n", {u"", u""}},
      {"\n\n\n", {u"", u"", u""}},
      {"", {}},
      {"a\r\r\nb", {u"a", u"", u"b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(Text(c.Input), qcsASCII), c.Expected) << c.Input;
}

TEST(TextLoad, TextEndsAtFirstNul) {
  EXPECT_EQ(Load(Text(std::string("ab\0cd\nef", 8)), qcsASCII), Lines{u"ab"});
  EXPECT_EQ(Load(Text(std::string("x\n\0y", 4)), qcsASCII), Lines{u"x"});
  EXPECT_EQ(Load(Text(std::string("\0abc", 4)), qcsASCII), Lines{});
  EXPECT_EQ(Load(B({0x61, 0x00, 0x00, 0x00, 0x62, 0x00}), qcsUTF16LE), Lines{u"a"});
  // A NUL byte inside a UTF-16 unit is no NUL character.
  EXPECT_EQ(Load(B({0x00, 0x30, 0x41, 0x00}), qcsUTF16LE), Lines{u"\u3000A"});
}

TEST(TextLoad, InvalidBytesNeverRaise) {
  EXPECT_EQ(Load(B({0xC0, 0xAF, 0x41}), qcsUTF8), Lines{u"\uFFFD\uFFFDA"});
  EXPECT_EQ(Load(B({0x41, 0xE3, 0x81}), qcsUTF8), Lines{u"A\uFFFD"});  // cut off at the end
  EXPECT_EQ(Load(B({0x41, 0x82}), qcsSJIS), Lines{u"A\u30FB"});          // a lead byte at the end
  EXPECT_EQ(Load(B({0x82, 0x0A, 0x41}), qcsSJIS), Lines{u"\u30FBA"});    // the lead byte takes the LF
  EXPECT_EQ(Load(B({0x41, 0x00, 0x42}), qcsUTF16LE), Lines{u"A"});        // an odd last byte is dropped
  EXPECT_EQ(Load(B({0x00, 0xD8, 0x41, 0x00}), qcsUTF16LE), Lines{u"\xD800" u"A"});  // a lone surrogate stays
}

TEST(TextLoad, MarkOnlyOrEmptyLeavesModelEmpty) {
  for (const auto& [charset, bytes] : std::vector<std::pair<TQdCharacterSet, Bytes>>{
           {qcsUTF8, B({0xEF, 0xBB, 0xBF})}, {qcsUTF16LE, B({0xFF, 0xFE})}, {qcsUTF16BE, B({0xFE, 0xFF})},
           {qcsASCII, Bytes{}}, {qcsSJIS, B({0x00, 0x41})}}) {
    TMemoryStream stream;
    stream.LoadFromBytes(bytes.data(), bytes.size());
    TQdTextViewModel model;
    model.SetCharacterSet(charset);
    model.LoadFromStream(stream);
    EXPECT_EQ(model.FileSize(), 0) << charset;
    EXPECT_FALSE(model.HasText());
    EXPECT_EQ(model.Layout().LineCount(), 1);
    EXPECT_EQ(model.Layout().LineStr(0), u"");
  }
}

TEST(TextLoad, CharacterSetTakesEffectAtNextLoad) {
  const Bytes bytes = B({0x82, 0xA0});
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TQdTextViewModel model;
  model.SetCharacterSet(qcsSJIS);
  model.LoadFromStream(stream);
  EXPECT_EQ(model.FileSize(), 2);
  model.SetCharacterSet(qcsUTF16LE);
  EXPECT_EQ(model.Source().Line(0), u"\u3042");
  model.LoadFromStream(stream);
  EXPECT_EQ(model.Source().Line(0), u"\uA082");
}

TEST(TextLoad, ReadErrorPassesOnAndLeavesModelEmpty) {
  TFailingStream stream;
  const Bytes bytes(100, 'a');
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TQdTextViewModel model;
  model.SetCharacterSet(qcsASCII);
  EXPECT_THROW(model.LoadFromStream(stream), EReadError);
  EXPECT_EQ(model.FileSize(), 0);
  EXPECT_FALSE(model.HasText());
  EXPECT_EQ(model.Layout().LineCount(), 1);
}

// The stream is decoded block by block; no block boundary may change a character, for
// any character set and any place of the boundary.
TEST(TextLoad, BlocksDecodeAsTheWhole) {
  struct Case {
    TQdCharacterSet Charset;
    std::vector<uint8_t> Alphabet;
  };
  const Case cases[] = {
      {qcsASCII, B({0x41, 0x0D, 0x0A, 0xC1})},
      {qcsSJIS, B({0x41, 0x0D, 0x0A, 0x82, 0xA0, 0x81, 0x40, 0xB1, 0xE0, 0xFC, 0xFD, 0x00})},
      {qcsEUCJP, B({0x41, 0x0D, 0x0A, 0xA4, 0xA2, 0x8E, 0xB1, 0x8F, 0xFE, 0x21})},
      {qcsISO2022JP, B({0x41, 0x0A, 0x1B, 0x24, 0x42, 0x28, 0x24, 0x22, 0x0E, 0x0F})},
      {qcsUTF8, B({0x41, 0x0D, 0x0A, 0xE3, 0x81, 0x82, 0xF0, 0x9F, 0x98, 0x80, 0xC0, 0xFF, 0xEF, 0xBB, 0xBF})},
      {qcsUTF16LE, B({0x41, 0x00, 0x0D, 0x0A, 0x30, 0xD8, 0xDC, 0xFF, 0xFE})},
      {qcsUTF16BE, B({0x41, 0x00, 0x0D, 0x0A, 0x30, 0xD8, 0xDC, 0xFF, 0xFE})},
  };
  std::mt19937 random(20240611);
  for (const Case& c : cases) {
    for (int round = 0; round < 40; ++round) {
      Bytes input(5 + random() % 60);
      for (uint8_t& b : input) b = c.Alphabet[random() % c.Alphabet.size()];
      const Lines whole = Load(input, c.Charset, 1 << 16);
      for (int32_t chunk : {1, 2, 3, 4, 5, 7, 16})
        ASSERT_EQ(Load(input, c.Charset, chunk), whole) << "character set " << c.Charset << ", blocks of " << chunk;
    }
  }
}

// Without line breaks the load is the encoding's own decoding.
TEST(TextLoad, SingleLineEqualsPlainDecoding) {
  const Bytes bytes = B({0x82, 0xA0, 0x41, 0xFD, 0x81, 0x7F, 0xB1, 0x82});
  EXPECT_EQ(Load(bytes, qcsSJIS, 3), Lines{CharacterSetToEncoding(qcsSJIS)->GetString(bytes)});
  const Bytes jis = B({0x1B, 0x24, 0x42, 0x30, 0x21, 0x0E, 0x31, 0x0F, 0x1B, 0x28, 0x4A, 0x5C});
  EXPECT_EQ(Load(jis, qcsISO2022JP, 2), Lines{CharacterSetToEncoding(qcsISO2022JP)->GetString(jis)});
}

TEST(TextLoad, MegabyteLine) {
  const size_t n = 1 << 20;
  Bytes bytes;
  for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>('a' + i % 26));
  bytes.push_back('\n');
  bytes.push_back('z');
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TQdTextViewModel model;
  model.SetCharacterSet(qcsUTF8);
  model.LoadFromStream(stream);
  ASSERT_EQ(model.Source().LineCount(), 2);
  EXPECT_EQ(model.Source().LineLength(0), static_cast<int>(n));
  const TQdTextLayout& layout = model.Layout();
  const int segments = static_cast<int>((n + 79) / 80);
  ASSERT_EQ(layout.LineCount(), segments + 2);
  EXPECT_EQ(layout.LineStr(segments - 1).size(), n % 80);
  EXPECT_TRUE(layout.NeedLineBreakChar(segments - 1));
  EXPECT_EQ(layout.LineStr(segments), u"z");
  EXPECT_EQ(layout.SrcCoord(segments - 1).X, static_cast<int>(n / 80 * 80) + 1);
  EXPECT_EQ(layout.SrcCoord(segments - 1).Y, 0);
}
