// Loading a stream into the text view's model: decoding in each character set, marks,
// line breaks, NUL, bad bytes, decoding block by block, and long lines.
#include <gtest/gtest.h>

#include <algorithm>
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

Lines Load(const Bytes& bytes, TQdCharacterSet charset, int32_t chunkSize = TQdTextSource::kDefaultChunkSize,
           int parts = 1) {
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TQdTextSource source;
  source.LoadFromStream(stream, charset, chunkSize, parts);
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

// A stream whose reading fails after its first reads.
class TFailingStream : public TMemoryStream {
 public:
  explicit TFailingStream(int AGoodReads = 1) : FGoodReads(AGoodReads) {}
  int32_t Read(void* buffer, int32_t count) override {
    if (FReads++ >= FGoodReads) throw EReadError(kSReadError);
    return TMemoryStream::Read(buffer, count);
  }

 private:
  int FGoodReads;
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

// The stream is decoded block by block, the blocks of a step cut into pieces decoded at
// once; no boundary may change a character, for any character set and any place of the
// boundary: bytes of a character on both sides, a lone lead byte before a line break,
// bad and cut-off sequences, marks, NUL.
TEST(TextLoad, BlocksDecodeAsTheWhole) {
  struct Case {
    TQdCharacterSet Charset;
    std::vector<uint8_t> Alphabet;
  };
  const Case cases[] = {
      {qcsASCII, B({0x41, 0x0D, 0x0A, 0xC1, 0x00})},
      {qcsSJIS, B({0x41, 0x0D, 0x0A, 0x82, 0xA0, 0x81, 0x40, 0xB1, 0xE0, 0xFC, 0xFD, 0x00})},
      {qcsEUCJP, B({0x41, 0x0D, 0x0A, 0xA4, 0xA2, 0x8E, 0xB1, 0x8F, 0xFE, 0x21, 0x00})},
      {qcsISO2022JP, B({0x41, 0x0A, 0x1B, 0x24, 0x42, 0x28, 0x24, 0x22, 0x0E, 0x0F})},
      {qcsUTF8, B({0x41, 0x0D, 0x0A, 0xE3, 0x81, 0x82, 0xF0, 0x9F, 0x98, 0x80, 0xC0, 0xFF, 0xEF, 0xBB, 0xBF, 0x00})},
      {qcsUTF16LE, B({0x41, 0x00, 0x0D, 0x0A, 0x30, 0xD8, 0xDC, 0xFF, 0xFE})},
      {qcsUTF16BE, B({0x41, 0x00, 0x0D, 0x0A, 0x30, 0xD8, 0xDC, 0xFF, 0xFE})},
  };
  std::mt19937 random(20240611);
  for (const Case& c : cases) {
    for (int round = 0; round < 40; ++round) {
      Bytes input(5 + random() % 60);
      for (uint8_t& b : input) b = c.Alphabet[random() % c.Alphabet.size()];
      // A zero byte ends the text, so most inputs hold none, to reach their ends.
      if (round % 4 != 0) std::replace(input.begin(), input.end(), uint8_t{0}, uint8_t{0x41});
      const Lines whole = Load(input, c.Charset, 1 << 16);
      for (int parts : {1, 2, 3, 5})
        for (int32_t chunk : {1, 2, 3, 4, 5, 7, 16})
          ASSERT_EQ(Load(input, c.Charset, chunk, parts), whole)
              << "character set " << c.Charset << ", blocks of " << chunk << " in " << parts << " pieces";
    }
  }
}

// A large text is decoded in pieces on the worker pool and wrapped in runs of lines there;
// the model holds what one piece and one run give.
TEST(TextLoad, LargeTextLoadsAsInOnePiece) {
  // Lines of a few hundred bytes, with characters, bad bytes and breaks of every kind.
  const std::string fragments[] = {"\x82\xA0\x82\xA2", "abc ", "\x81\x75\x8A\xBF\x81\x76", "\xB1\xB2", "\x82",
                                   "\x81\x40\x81\x41\x81\x42", "\xFD\x80"};
  const std::string breaks[] = {"\r\n", "\n", "\r", "\x82\n"};
  std::mt19937 random(99);
  Bytes bytes;
  while (bytes.size() < static_cast<size_t>(TQdTextSource::kParallelLoadSize) + 12345) {
    const std::string& f =
        random() % 50 == 0 ? breaks[random() % std::size(breaks)] : fragments[random() % std::size(fragments)];
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  ASSERT_GT(TQdTextSource::LoadParts(static_cast<int64_t>(bytes.size()), qcsSJIS), 1);
  TMemoryStream stream;
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TQdTextViewModel model;
  model.SetCharacterSet(qcsSJIS);
  model.LoadFromStream(stream);
  ASSERT_GT(TQdTextLayout::BuildParts(model.Source()), 1);

  TQdTextSource single;
  single.LoadFromStream(stream, qcsSJIS, TQdTextSource::kDefaultChunkSize, 1);
  ASSERT_EQ(LinesOf(model.Source()), LinesOf(single));
  TQdTextLayout layout(single);
  layout.Build(model.LayoutOptions(), 1);
  ASSERT_EQ(model.Layout().LineCount(), layout.LineCount());
  for (int line = 0; line < layout.LineCount(); ++line) {
    ASSERT_EQ(model.Layout().LineStr(line), layout.LineStr(line)) << "display line " << line;
    ASSERT_TRUE(SameCoord(model.Layout().SrcCoord(line), layout.SrcCoord(line))) << "display line " << line;
    ASSERT_EQ(model.Layout().NeedLineBreakChar(line), layout.NeedLineBreakChar(line)) << "display line " << line;
  }
}

TEST(TextLoad, SmallTextsAndShiftStatesLoadOnOneThread) {
  EXPECT_EQ(TQdTextSource::LoadParts(TQdTextSource::kParallelLoadSize - 1, qcsSJIS), 1);
  EXPECT_EQ(TQdTextSource::LoadParts(int64_t{1} << 30, qcsISO2022JP), 1);
  for (const TQdCharacterSet charset : {qcsASCII, qcsSJIS, qcsEUCJP, qcsUTF8, qcsUTF16LE, qcsUTF16BE})
    EXPECT_GT(TQdTextSource::LoadParts(TQdTextSource::kParallelLoadSize, charset), 1) << charset;
}

TEST(TextLoad, ReadErrorInPiecesPassesOn) {
  TFailingStream stream(6);  // the first step's pieces are taken, the second step fails
  const Bytes bytes(200, 'a');
  stream.LoadFromBytes(bytes.data(), bytes.size());
  TQdTextSource source;
  EXPECT_THROW(source.LoadFromStream(stream, qcsUTF8, 16, 4), EReadError);
  EXPECT_EQ(source.LineCount(), 0);
  EXPECT_EQ(source.TextLength(), 0);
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

namespace {

// The display lines a straightforward wrapper makes: every width of a source line first,
// then one scan by the breaking rules (with the same guards for narrow lines and
// surrogate pairs), each piece cut out with its own widths.
struct TRefLine {
  String Text;
  TBytes Widths;
  TQdCoord SrcCoord;
  bool LineBreak;
};

std::vector<TRefLine> ReferenceLayout(const TQdTextSource& source, const TQdTextLayoutOptions& options) {
  const size_t columns = static_cast<size_t>(ClampColumnCount(options.ColumnCount));
  auto in = [](StringView set, char16_t c) { return set.find(c) != StringView::npos; };
  std::vector<TRefLine> out;
  for (int line = 0; line < source.LineCount(); ++line) {
    const StringView text = source.Line(line);
    const size_t n = text.size();
    std::vector<uint8_t> w;
    uint32_t column = 0;
    for (const char16_t c : text) {
      w.push_back(static_cast<uint8_t>(QdUnitWidth(c, column)));
      column += w.back();
    }
    std::vector<size_t> starts{0};
    size_t used = n > 0 ? w[0] : 0;
    for (size_t i = 1; i < n; ++i) {
      used += w[i];
      if (used <= columns) continue;
      const size_t cur = starts.back();
      auto hanging = [&](size_t k) { return k < n && in(options.HangingChars, text[k]); };
      size_t s = i;
      if (hanging(i)) s = !hanging(i + 1) ? i + 1 : !hanging(i + 2) ? i + 2 : i + 3;
      else if (in(options.RunDownChars, text[i - 1])) s = i >= 2 && in(options.RunDownChars, text[i - 2]) ? i - 2 : i - 1;
      else if (IsHighSurrogateChar(text[i - 1])) s = i - 1;
      if (s <= cur) s = i;
      if (s < n && IsHighSurrogateChar(text[s - 1]) && IsLowSurrogateChar(text[s])) s = s - 1 > cur ? s - 1 : s + 1;
      if (s >= n) break;
      starts.push_back(s);
      used = w[s];
      i = s;
    }
    for (size_t k = 0; k < starts.size(); ++k) {
      const size_t end = k + 1 < starts.size() ? starts[k + 1] : n;
      TRefLine ref{String(text.substr(starts[k], end - starts[k])), TBytes(w.begin() + starts[k], w.begin() + end),
                   MakeCoord(n == 0 ? 0 : static_cast<int>(starts[k]) + 1, line), k + 1 == starts.size()};
      if (ref.LineBreak) ref.Widths.push_back(1);
      out.push_back(std::move(ref));
    }
  }
  return out;
}

}  // namespace

// Random lines of the units the rules care about (wide and hanging characters at the
// limit, brackets, tabs, surrogate pairs and lone halves) at many widths, built again and
// again on the same model, against the reference wrapper.
TEST(TextLoad, WrappingMatchesReference) {
  const char16_t kUnits[] = {u'a',    u'b',    u'\t',   u' ',    u'\u3042', u'\u3002', u'\u300D', u'\uFF09',
                             u')',    u'.',    u'\u300C', u'\uFF08', u'(',    char16_t{0xD83D}, char16_t{0xDE00}, u'\uFF71'};
  std::mt19937 random(7);
  String text;
  for (int line = 0; line < 400; ++line) {
    const size_t length = random() % 4 == 0 ? random() % 4 : random() % 60;
    for (size_t k = 0; k < length; ++k) {
      const size_t pick = random() % (std::size(kUnits) + 1);
      if (pick == std::size(kUnits)) text += u"\U0001F600";  // a whole pair
      else text += kUnits[pick];
    }
    text += u"\r\n";
  }
  TQdTextViewModel model;
  model.SetCharacterSet(qcsUTF16LE);
  TMemoryStream stream;
  stream.LoadFromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size() * 2);
  model.LoadFromStream(stream);

  TQdTextLayoutOptions withSurrogates;
  withSurrogates.HangingChars += char16_t{0xDE00};
  withSurrogates.RunDownChars += char16_t{0xD83D};
  for (const TQdTextLayoutOptions& base : {TQdTextLayoutOptions{}, withSurrogates}) {
    for (const int columns : {1, 2, 3, 4, 5, 7, 8, 9, 10, 13, 40, 80}) {
      TQdTextLayoutOptions options = base;
      options.ColumnCount = columns;
      model.SetColumnCount(columns);
      model.SetHangingChars(options.HangingChars);
      model.SetRunDownChars(options.RunDownChars);
      const std::vector<TRefLine> expected = ReferenceLayout(model.Source(), options);
      const TQdTextLayout& layout = model.Layout();
      ASSERT_EQ(layout.LineCount(), static_cast<int>(expected.size()) + 1) << "columns " << columns;
      for (size_t k = 0; k < expected.size(); ++k) {
        const int line = static_cast<int>(k);
        SCOPED_TRACE(testing::Message() << "columns " << columns << " display line " << line);
        EXPECT_EQ(String(layout.LineStr(line)), expected[k].Text);
        EXPECT_EQ(layout.CharWidths(line), expected[k].Widths);
        EXPECT_TRUE(SameCoord(layout.SrcCoord(line), expected[k].SrcCoord));
        EXPECT_EQ(layout.NeedLineBreakChar(line), expected[k].LineBreak);
        if (HasFailure()) return;  // the first wrong line tells enough
      }
      EXPECT_TRUE(layout.IsEofLine(layout.LineCount() - 1));
    }
  }
}

// Wrapping in runs of source lines on the worker pool gives the display lines of one run,
// also when a layout is built again over the blocks of a longer one.
TEST(TextLoad, WrappingInRunsMatchesOneRun) {
  const char16_t kUnits[] = {u'a', u'\t', u'\u3042', u'\u3002', u'\u300C', u')', u'(', char16_t{0xD83D}, char16_t{0xDE00}};
  std::mt19937 random(31);
  String text;
  for (int line = 0; line < 300; ++line) {
    const size_t length = random() % 3 == 0 ? random() % 3 : random() % 200;
    for (size_t k = 0; k < length; ++k) text += kUnits[random() % std::size(kUnits)];
    text += u"\n";
  }
  TMemoryStream stream;
  stream.LoadFromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size() * 2);
  TQdTextSource source;
  source.LoadFromStream(stream, qcsUTF16LE);
  TQdTextLayout single(source);
  TQdTextLayout runs(source);
  for (const int columns : {1, 80, 3, 8}) {
    TQdTextLayoutOptions options;
    options.ColumnCount = columns;
    single.Build(options, 1);
    for (const int parts : {2, 3, 7, 1000}) {
      runs.Build(options, parts);
      ASSERT_EQ(runs.LineCount(), single.LineCount()) << columns << " columns, " << parts << " runs";
      for (int line = 0; line < single.LineCount(); ++line) {
        SCOPED_TRACE(testing::Message() << columns << " columns, " << parts << " runs, display line " << line);
        ASSERT_EQ(runs.LineStr(line), single.LineStr(line));
        ASSERT_TRUE(SameCoord(runs.SrcCoord(line), single.SrcCoord(line)));
        ASSERT_EQ(runs.NeedLineBreakChar(line), single.NeedLineBreakChar(line));
        ASSERT_EQ(runs.CharWidths(line), single.CharWidths(line));
      }
    }
  }
}

// Lines of every length around the widths the line search takes at once, with units that
// only resemble breaks (tab, VT, FF, SO, U+0A0D, U+0D0A, U+000D00); every kind of break
// ends a line at every place.
TEST(TextLoad, BreaksAtEveryPlace) {
  const char16_t kFill[] = {u'a', u'\t', 0x0B, 0x0C, 0x0E, 0x0A0D, 0x0D0A, 0x0D00, 0x3042};
  const String kBreaks[] = {u"\r", u"\n", u"\r\n"};
  std::mt19937 random(20261214);
  for (int round = 0; round < 20; ++round) {
    Lines expected;
    String text;
    for (int line = 0; line < 60; ++line) {
      String chars(random() % 40, u'a');
      for (char16_t& c : chars) c = kFill[random() % std::size(kFill)];
      expected.push_back(chars);
      // An empty line between CR and LF would make them one CR LF break.
      const bool afterCr = !text.empty() && text.back() == u'\r';
      text += chars + kBreaks[afterCr && chars.empty() ? 0 : random() % std::size(kBreaks)];
    }
    Bytes input;
    for (char16_t c : text) input.insert(input.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    for (int32_t chunk : {2, 18, 1 << 16}) ASSERT_EQ(Load(input, qcsUTF16LE, chunk), expected) << "blocks of " << chunk;
  }
}

// A NUL anywhere ends the text there, wherever it falls within the units searched at once.
TEST(TextLoad, NulAtEveryPlace) {
  const std::string text = "abcdefghij\r\nklmnopqrstuvwxyz0123\nABCDEFGH\rIJKLMN";
  for (size_t at = 0; at < text.size(); ++at) {
    std::string cut = text;
    cut[at] = '\0';
    ASSERT_EQ(Load(Text(cut), qcsASCII), Load(Text(text.substr(0, at)), qcsASCII)) << "NUL at " << at;
  }
}
