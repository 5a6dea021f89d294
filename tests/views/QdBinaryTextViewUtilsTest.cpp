/*
 * Tests the helpers behind a binary viewer's character column. They cover East Asian width lookup,
 * surrogate handling, the filter that swaps undrawable characters for '.', the mapping from
 * character sets to encodings, and the converters that turn a row of bytes into display text for
 * each encoding. They also cover small coordinate and string routines, and the owning lists of
 * coordinates, text lines, character widths and binary rows. Each test builds its own inputs and
 * checks fixed expectations; failing converter rows are tagged with HexOf and compared as UTF-8
 * through U8.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "QdUnits/views/QdBinaryTextViewUtils.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Converter results are compared through this so a failure shows UTF-8 text on both sides.
std::string U8(StringView s) { return ToUtf8(s); }

// Renders bytes as uppercase two-digit hex, each followed by a space, e.g. {0x41, 0xE3} gives "41
// E3 "; the 4-byte buffer holds two digits, the space and the terminator.
std::string HexOf(const Bytes& bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Widths

TEST(EastAsianWidth, BmpCounts) {
  std::map<TEastAsianWidth, int> counts;
  // Tallies the width class of all 65536 BMP units, surrogates included; the six expected counts
  // add up to exactly 65536 (41851 + 16124 + 7223 + 123 + 111 + 104), so every unit falls in one
  // of these classes.
  for (uint32_t c = 0; c <= 0xFFFF; ++c) ++counts[GetEastAsianWidth(static_cast<char16_t>(c))];
  EXPECT_EQ(counts[eawW], 41851);
  EXPECT_EQ(counts[eawN], 16124);
  EXPECT_EQ(counts[eawA], 7223);
  EXPECT_EQ(counts[eawH], 123);
  EXPECT_EQ(counts[eawNa], 111);
  EXPECT_EQ(counts[eawF], 104);
}

TEST(EastAsianWidth, TableIsSortedAndCoversEverything) {
  // The table is run-length coded: each entry gives the first code point of a run, starting at 0,
  // with strictly rising starts and no two neighbours of equal width, so every code point up to
  // U+10FFFF lies in exactly one run.
  ASSERT_GT(kEastAsianWidthRangeCount, 0u);
  EXPECT_EQ(kEastAsianWidthRanges[0].First, 0u);
  for (size_t i = 1; i < kEastAsianWidthRangeCount; ++i) {
    EXPECT_LT(kEastAsianWidthRanges[i - 1].First, kEastAsianWidthRanges[i].First) << i;
    EXPECT_NE(kEastAsianWidthRanges[i - 1].Width, kEastAsianWidthRanges[i].Width) << i;
  }
  EXPECT_LE(kEastAsianWidthRanges[kEastAsianWidthRangeCount - 1].First, 0x10FFFFu);
}

TEST(EastAsianWidth, TellingRows) {
  struct Row {
    char16_t first, last;
    TEastAsianWidth width;
  };
  // Each row is an inclusive range checked unit by unit at the points where the class changes,
  // e.g. U+115F is wide between the neutral U+115A..U+115E and the rest, and U+FFFE..U+FFFF end
  // the BMP as neutral.
  const Row rows[] = {
      {0x0000, 0x001F, eawN}, {0x0020, 0x007E, eawNa}, {0x007F, 0x00A0, eawN}, {0x00A1, 0x00A1, eawA},
      {0x1100, 0x1159, eawW}, {0x115A, 0x115E, eawN},  {0x115F, 0x115F, eawW}, {0x20A9, 0x20A9, eawH},
      {0x3000, 0x3000, eawF}, {0x3001, 0x303E, eawW},  {0x3041, 0x3096, eawW}, {0x3099, 0x30FF, eawW},
      {0x3400, 0x4DB5, eawW}, {0x4DB6, 0x4DBF, eawN},  {0x4E00, 0x9FC3, eawW}, {0x9FC4, 0x9FFF, eawN},
      {0xAC00, 0xD7A3, eawW}, {0xD800, 0xDFFF, eawN},  {0xE000, 0xF8FF, eawA}, {0xFA2E, 0xFA2F, eawN},
      {0xFF01, 0xFF60, eawF}, {0xFF61, 0xFFBE, eawH},  {0xFFC2, 0xFFC7, eawH}, {0xFFCA, 0xFFCF, eawH},
      {0xFFD2, 0xFFD7, eawH}, {0xFFDA, 0xFFDC, eawH},  {0xFFE0, 0xFFE6, eawF}, {0xFFE8, 0xFFEE, eawH},
      {0xFFFD, 0xFFFD, eawA}, {0xFFFE, 0xFFFF, eawN},
  };
  for (const Row& row : rows)
    for (uint32_t c = row.first; c <= row.last; ++c)
      EXPECT_EQ(GetEastAsianWidth(static_cast<char16_t>(c)), row.width) << std::hex << c;
}

TEST(EastAsianWidth, WideCharAndCodePoint) {
  // The second argument decides ambiguous characters: U+00A1 is wide only when it is true, while
  // halfwidth U+FF61 and a lone high surrogate stay narrow and U+3042 and fullwidth U+FF21 are
  // wide either way.
  EXPECT_TRUE(IsWideChar(0x00A1, true));
  EXPECT_FALSE(IsWideChar(0x00A1, false));
  EXPECT_FALSE(IsWideChar(0xFF61, true));
  EXPECT_TRUE(IsWideChar(0x3042, false));
  EXPECT_TRUE(IsWideChar(0xFF21, false));
  EXPECT_FALSE(IsWideChar(u'A', true));
  EXPECT_FALSE(IsWideChar(0xD842, true));

  struct Row {
    uint32_t codePoint;
    bool wide, wideIfAmbiguous;
  };
  // Beyond the BMP the expectations make U+20000..U+2FFFD and U+30000..U+3FFFD wide,
  // U+E0100..U+E01EF wide only when ambiguous counts wide, and U+1F600, each plane's ...FFFE,
  // plane 15 and anything past U+10FFFF narrow.
  const Row rows[] = {
      {0x3042, true, true},     {0x00A1, false, true},    {0x1F600, false, false},  {0x20000, true, true},
      {0x20BB7, true, true},    {0x2FFFD, true, true},    {0x2FFFE, false, false},  {0x30000, true, true},
      {0x3FFFD, true, true},    {0x3FFFE, false, false},  {0xE00FF, false, false},  {0xE0100, false, true},
      {0xE01EF, false, true},   {0xE01F0, false, false},  {0xF0000, false, false},  {0x10FFFD, false, false},
      {0x110000, false, false}, {0xFFFFFFFF, false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsWideCodePoint(row.codePoint, false), row.wide) << std::hex << row.codePoint;
    EXPECT_EQ(IsWideCodePoint(row.codePoint, true), row.wideIfAmbiguous) << std::hex << row.codePoint;
  }
}

TEST(Surrogates, RangesAndCodePoints) {
  EXPECT_TRUE(IsHighSurrogateChar(0xD800));
  EXPECT_TRUE(IsHighSurrogateChar(0xDBFF));
  EXPECT_FALSE(IsHighSurrogateChar(0xDC00));
  EXPECT_FALSE(IsHighSurrogateChar(0xD7FF));
  EXPECT_TRUE(IsLowSurrogateChar(0xDC00));
  EXPECT_TRUE(IsLowSurrogateChar(0xDFFF));
  EXPECT_FALSE(IsLowSurrogateChar(0xDBFF));
  EXPECT_FALSE(IsLowSurrogateChar(0xE000));
  // Worked value: 0x10000 + ((0xD842 - 0xD800) << 10) + (0xDFB7 - 0xDC00) = 0x10000 + 0x10800 +
  // 0x3B7 = 0x20BB7.
  EXPECT_EQ(SurrogatesToCodePoint(0xD842, 0xDFB7), 0x20BB7u);
  EXPECT_EQ(SurrogatesToCodePoint(0xD83D, 0xDE00), 0x1F600u);
  EXPECT_EQ(SurrogatesToCodePoint(0xD800, 0xDC00), 0x10000u);
  EXPECT_EQ(SurrogatesToCodePoint(0xDBFF, 0xDFFF), 0x10FFFFu);
}

TEST(ToDisplayableChar, RangeEdges) {
  // Each pair is the first and last unit of a range: hidden ranges become '.', shown ones pass
  // through unchanged; surrogates D800..DFFF pass through, while U+FEFF, U+FFFD and CJK Extension
  // A are hidden.
  const char16_t hidden[] = {0x0000, 0x001F, 0x007F, 0x009F, 0x0300, 0x036F, 0x0500, 0x1DFF, 0x1F00, 0x1FFF,
                             0x20D0, 0x20FF, 0x2400, 0x245F, 0x2680, 0x26FF, 0x27C0, 0x2FFF, 0x3100, 0x31FF,
                             0x3400, 0x4DFF, 0x9FD0, 0xAC00, 0xD7FF, 0xFB07, 0xFEFF, 0xFFF0, 0xFFFD, 0xFFFF};
  const char16_t shown[] = {0x0020, 0x007E, 0x00A0, 0x02FF, 0x0370, 0x04FF, 0x1E00, 0x1EFF, 0x2000, 0x20CF,
                            0x2100, 0x23FF, 0x2460, 0x267F, 0x2700, 0x27BF, 0x3000, 0x30FF, 0x3200, 0x33FF,
                            0x4E00, 0x9FCF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFB06, 0xFF00, 0xFFEF};
  for (char16_t c : hidden) EXPECT_EQ(ToDisplayableChar(c), u'.') << std::hex << int(c);
  for (char16_t c : shown) EXPECT_EQ(ToDisplayableChar(c), c) << std::hex << int(c);
}

// ---------------------------------------------------------------------------
// Encodings

TEST(CharacterSet, CodesAndEncodings) {
  struct Row {
    TQdCharacterSet set;
    int code;
    int codePage;
    bool owned;
  };
  // Codes run 10..16 and each set maps to the encoding of the listed code page; only the three
  // Japanese multibyte encodings come back owned, the others are shared instances.
  const Row rows[] = {
      {qcsASCII, 10, 20127, false},     {qcsSJIS, 11, 932, true},  {qcsEUCJP, 12, 20932, true},
      {qcsISO2022JP, 13, 50220, true},  {qcsUTF8, 14, 65001, false}, {qcsUTF16LE, 15, 1200, false},
      {qcsUTF16BE, 16, 1201, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CharacterSetCode(row.set), row.code);
    TEncodingRef encoding = CharacterSetToEncoding(row.set);
    ASSERT_TRUE(encoding) << row.codePage;
    EXPECT_EQ(encoding->CodePage(), row.codePage);
    EXPECT_EQ(IsOwnedEncoding(encoding.get()), row.owned) << row.codePage;
  }
  // The shared instances survive their references.
  EXPECT_EQ(CharacterSetToEncoding(qcsUTF8).get(), TEncoding::UTF8());
  EXPECT_EQ(TEncoding::UTF8()->GetString(Bytes{'o', 'k'}), u"ok");
  // Values outside the enumeration, such as 7 or -1, fall back to the shared ASCII encoding
  // instead of failing.
  EXPECT_EQ(CharacterSetToEncoding(static_cast<TQdCharacterSet>(7)).get(), TEncoding::ASCII());
  EXPECT_EQ(CharacterSetToEncoding(static_cast<TQdCharacterSet>(-1)).get(), TEncoding::ASCII());
  EXPECT_FALSE(IsOwnedEncoding(TEncoding::UTF7()));
  // IsOwnedEncoding accepts null and reports false.
  EXPECT_FALSE(IsOwnedEncoding(nullptr));
}

// ---------------------------------------------------------------------------
// Character-column converters

TEST(DisplayStr, Ascii) {
  // Only 0x20..0x7E show as themselves; 0x00 and 0x7F become '.'. The loop then checks all 256
  // byte values, one place each.
  EXPECT_EQ(BytesToAsciiDisplayStr(Bytes{0x41, 0x00, 0x7F, 0x20}), u"A.. ");
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  const String text = BytesToAsciiDisplayStr(all);
  ASSERT_EQ(text.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(text[i], i >= 0x20 && i <= 0x7E ? char16_t(i) : u'.') << i;
}

TEST(DisplayStr, Utf8) {
  struct Case {
    Bytes row;
    String text;
  };
  // A decoded character is followed by '.' for the leftover places of its bytes: E3 81 82 gives
  // wide あ over two places plus one '.', F0 9F 98 80 gives narrow U+1F600 plus three, and EF BD B1
  // gives halfwidth ｱ plus two.
  const Case cases[] = {
      {{0xE3, 0x81, 0x82, 0x41}, u"あ.A"},
      {{0x81, 0x41, 0x42}, u".AB"},
      {{0x81, 0x82, 0x41}, u""},  // no stretch starts at the last byte
      {Bytes(16, 0x80), u""},
      {{0x41, 0xE3, 0x81}, u"A.."},                       // the longest stretch from the first start
      {{0x80, 0x41, 0xE3, 0x81, 0x82}, u".Aあ."},
      {{0xEF, 0xBB, 0xBF, 0x41}, u"...A"},                // a byte-order mark fills three places
      {{0xEF, 0xBD, 0xB1}, u"ｱ.."},                       // halfwidth kana
      {{0xF0, 0xA0, 0xAE, 0xB7}, u"𠮷.."},                // wide 4-byte
      {{0xF0, 0x9F, 0x98, 0x80}, u"😀..."},               // narrow 4-byte
      {{0xC3, 0xA9, 0xC2, 0xA2}, u"é.¢"},                 // ambiguous counts wide
      {{0xCC, 0x81, 0x01, 0x09}, u"..."},                 // combining mark and controls
      {{0xE4, 0xB8, 0x80, 0xE3, 0x90, 0x80}, u"一.."},    // CJK Extension A is hidden
  };
  for (const Case& c : cases) EXPECT_EQ(U8(BytesToUtf8DisplayStr(c.row)), U8(c.text)) << HexOf(c.row);
}

TEST(DisplayStr, Utf16) {
  struct Case {
    Bytes row;
    bool littleEndian;
    String text;
  };
  // A narrow unit fills its two places with its glyph and a '.', glyph first in little-endian and
  // second in big-endian (41 00 LE gives "A.", 00 41 BE gives ".A"); a wide unit fills both, and a
  // surrogate pair covers four places, e.g. narrow U+1F600 plus three dots.
  const Case cases[] = {
      {{0x41, 0x00, 0x42, 0x30}, true, u"A.あ"},
      {{0x00, 0x41}, false, u".A"},
      {{0x30, 0x42, 0x00, 0x41}, false, u"あ.A"},
      {{0x41, 0x00, 0x42}, true, u"A."},                   // odd last byte dropped
      {{0x42, 0xD8, 0xB7, 0xDF}, true, u"𠮷.."},
      {{0xD8, 0x3D, 0xDE, 0x00}, false, u"😀..."},
      {{0x01, 0x00, 0xFF, 0xFE}, true, u"...."},           // a control and U+FEFF
      {{0x61, 0xFF}, true, u"\uFF61."},               // halfwidth
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(BytesToUtf16DisplayStr(c.row, c.littleEndian)), U8(c.text)) << HexOf(c.row);
}

// Whatever the bytes, every unit stands over its two bytes: the places add up to the row.
TEST(DisplayStr, Utf16FillsTwoPlacesPerUnit) {
  // Counts places the way the layout does: a valid surrogate pair is one character, two places if
  // IsWideCodePoint says wide with ambiguous counted wide; every other unit, a lone surrogate or
  // '.' included, takes one or two places by IsWideChar.
  auto places = [](const String& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (IsHighSurrogateChar(text[i]) && i + 1 < text.size() && IsLowSurrogateChar(text[i + 1])) {
        n += IsWideCodePoint(SurrogatesToCodePoint(text[i], text[i + 1]), true) ? 2 : 1;
        ++i;
      } else {
        n += IsWideChar(text[i], true) ? 2 : 1;
      }
    }
    return n;
  };
  std::mt19937 random(42);
  const uint8_t interesting[] = {0x00, 0x30, 0x41, 0xD8, 0xDB, 0xDC, 0xDF, 0xFE, 0xFF, 0x3D, 0x42};
  for (int round = 0; round < 2000; ++round) {
    // Rows of 1..16 bytes drawn from values that make surrogates, byte-order marks and kana; the
    // fixed seed makes any failure repeat.
    Bytes row(1 + random() % 16);
    for (uint8_t& b : row) b = interesting[random() % sizeof interesting];
    for (bool le : {true, false}) {
      const String text = BytesToUtf16DisplayStr(row, le);
      // An odd last byte is dropped, so a 5-byte row must give 4 places: the size with its low bit
      // cleared.
      EXPECT_EQ(places(text), row.size() & ~size_t{1}) << HexOf(row) << (le ? "LE" : "BE");
    }
  }
}

TEST(DisplayStr, CodePages) {
  // Unlike the UTF converters these expectations have no filler dots: Shift JIS 82 A0 yields just
  // あ, followed by 'A', a control shown as '.', and halfwidth ｱ.
  EXPECT_EQ(U8(BytesToSjisDisplayStr(Bytes{0x82, 0xA0, 0x41, 0x0D, 0xB1})), U8(u"あA.ｱ"));
  EXPECT_EQ(U8(BytesToEucJpDisplayStr(Bytes{0xA4, 0xA2, 0x41, 0x0A, 0x8E, 0xB1})), U8(u"あA.ｱ"));
  EXPECT_EQ(U8(BytesToJisDisplayStr(Bytes{0x1B, '$', 'B', 0x24, 0x22, 0x1B, '(', 'B', 0x41, 0x09})), U8(u"あA."));
  // Bytes the code pages leave as C1 controls are filtered too.
  EXPECT_EQ(U8(BytesToSjisDisplayStr(Bytes{0x80, 0x41})), U8(u".A"));
  EXPECT_EQ(U8(BytesToEucJpDisplayStr(Bytes{0x80, 0x9F, 0x41})), U8(u"..A"));
  // Each row on its own: a row cut inside a character decodes without raising.
  for (int cut = 0; cut <= 8; ++cut) {
    const Bytes row{0x1B, '$', 'B', 0x24, 0x22, 0x24, 0x24, 0x1B};
    EXPECT_NO_THROW(BytesToJisDisplayStr(Bytes(row.begin(), row.begin() + cut)));
    EXPECT_NO_THROW(BytesToSjisDisplayStr(Bytes(row.begin() + cut, row.end())));
  }
}

// ---------------------------------------------------------------------------
// Coordinates and small routines

TEST(Coord, MakeAndSame) {
  const TQdCoord a = MakeCoord(3, -1);
  EXPECT_EQ(a.X, 3);
  EXPECT_EQ(a.Y, -1);
  // SameCoord compares both fields, so swapped X and Y differ.
  EXPECT_TRUE(SameCoord(a, MakeCoord(3, -1)));
  EXPECT_FALSE(SameCoord(a, MakeCoord(-1, 3)));
}

TEST(ClampInt, Cases) {
  // Arguments are value, low, high, and the results fit max(low, min(value, high)): when low
  // exceeds high low wins, so (5, 7, 3) gives 7 and (5, 4, 3) gives 4.
  EXPECT_EQ(ClampInt(5, 3, 3), 3);
  EXPECT_EQ(ClampInt(5, 7, 3), 7);
  EXPECT_EQ(ClampInt(5, 4, 3), 4);
  EXPECT_EQ(ClampInt(1, 3, 9), 3);
  EXPECT_EQ(ClampInt(10, 3, 9), 9);
  EXPECT_EQ(ClampInt(5, 3, 9), 5);
}

TEST(ReversePosEx, Cases) {
  // Positions are 1-based with 0 for none, and a match counts only if it ends at or before the
  // given position: in "abxab" position 4 finds the match at 1 and position 5 the one at 4;
  // overlaps count, so "aa" in "aaa" up to 3 gives 2.
  EXPECT_EQ(ReversePosEx(u"ab", u"abxab", 4), 1);
  EXPECT_EQ(ReversePosEx(u"ab", u"abxab", 5), 4);
  EXPECT_EQ(ReversePosEx(u"ab", u"abxab", 1), 0);
  EXPECT_EQ(ReversePosEx(u"ab", u"abxab", 2), 1);
  EXPECT_EQ(ReversePosEx(u"ab", u"abxab", 9), 4);  // past the end: the whole text
  EXPECT_EQ(ReversePosEx(u"aa", u"aaa", 3), 2);
  EXPECT_EQ(ReversePosEx(u"", u"abxab", 5), 0);
  EXPECT_EQ(ReversePosEx(u"ab", u"", 5), 0);
  EXPECT_EQ(ReversePosEx(u"ab", u"abxab", 0), 0);
  EXPECT_EQ(ReversePosEx(u"ab", u"abxab", -3), 0);
  EXPECT_EQ(ReversePosEx(u"abxabx", u"abxab", 5), 0);
}

// ---------------------------------------------------------------------------
// Owning lists

namespace {

// Tracks live instances through the shared counter so the test sees when the list destroys an
// item.
struct Counted {
  explicit Counted(int& live) : Live(live) { ++Live; }
  ~Counted() { --Live; }
  int& Live;
};

}  // namespace

TEST(ObjectList, OwnsItemsAndChecksIndexes) {
  int live = 0;
  {
    TObjectList<Counted> list;
    // Add returns the index of the new item.
    EXPECT_EQ(list.Add(std::make_unique<Counted>(live)), 0);
    EXPECT_EQ(list.Add(std::make_unique<Counted>(live)), 1);
    EXPECT_EQ(list.Add(std::make_unique<Counted>(live)), 2);
    EXPECT_EQ(live, 3);
    // Delete(0) destroys that item and shifts the rest down, so the item at 2 is now at 1 with the
    // same address.
    Counted* last = list.Items(2);
    list.Delete(0);
    EXPECT_EQ(live, 2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1), last);
    // A negative index and one equal to Count both raise EListError, and the message names the
    // index.
    for (int bad : {-1, 2}) {
      try {
        list.Items(bad);
        ADD_FAILURE() << bad;
      } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToStr(bad) + u")");
      }
    }
    EXPECT_THROW(list.Delete(2), EListError);
    list.Clear();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(list.Count(), 0);
    // This item is freed when the list leaves scope, which brings live back to 0.
    list.Add(std::make_unique<Counted>(live));
  }
  EXPECT_EQ(live, 0);
}

TEST(CoordList, IndexOfAndSort) {
  TQdCoordList list;
  for (TQdCoord c : {MakeCoord(3, 2), MakeCoord(1, 5), MakeCoord(0, 2), MakeCoord(1, 5)})
    list.Add(std::make_unique<TQdCoordItem>(c));
  // IndexOfCoord returns the first match, 1 rather than 3, and -1 when absent.
  EXPECT_EQ(list.IndexOfCoord(MakeCoord(1, 5)), 1);
  EXPECT_EQ(list.IndexOfCoord(MakeCoord(5, 1)), -1);
  list.Delete(3);
  // Sort orders by Y, then X: (0, 2), (3, 2), (1, 5).
  list.Sort();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_TRUE(SameCoord(list.Items(0)->Coord, MakeCoord(0, 2)));
  EXPECT_TRUE(SameCoord(list.Items(1)->Coord, MakeCoord(3, 2)));
  EXPECT_TRUE(SameCoord(list.Items(2)->Coord, MakeCoord(1, 5)));
}

// ---------------------------------------------------------------------------
// Line and row data

namespace {

// Builds one line per width list, with one placeholder 'x' per width so the string and the widths
// have equal length, and copies the whole list (indexes 0..size - 1) as the line's widths.
TQdTextDataList LinesWithWidths(std::initializer_list<TBytes> lines) {
  TQdTextDataList list;
  for (const TBytes& widths : lines) {
    auto item = std::make_unique<TQdTextDataItem>();
    item->SetLineStr(String(widths.size(), u'x'));
    item->SetCharWidthData(widths, 0, static_cast<int>(widths.size()) - 1);
    list.Add(std::move(item));
  }
  return list;
}

}  // namespace

TEST(TextDataList, ColumnOfCharacter) {
  const TQdTextDataList list = LinesWithWidths({{1, 2, 1}});
  EXPECT_EQ(list.GetColumnIndexOfChar(0, 0), 0);
  EXPECT_EQ(list.GetColumnIndexOfChar(1, 0), 1);
  EXPECT_EQ(list.GetColumnIndexOfChar(2, 0), 3);
  EXPECT_EQ(list.GetColumnIndexOfChar(5, 0), 3);
  EXPECT_EQ(list.GetColumnIndexOfChar(-1, 0), 0);
  EXPECT_EQ(list.GetTotalCharWidth(0), 4);
  EXPECT_THROW(list.GetColumnIndexOfChar(0, 1), EListError);
}

TEST(TextDataList, CharacterOfColumn) {
  TBytes wideLast(78, 1);
  wideLast.push_back(2);
  const TQdTextDataList list = LinesWithWidths({{1, 2, 1}, wideLast});
  struct Case {
    int column, y, index;
    bool lead;
  };
  // Results are 1-based; lead is true on a character's first column and false on the second column
  // of a wide one, as column 2 in {1, 2, 1}. Columns outside the line give -1 with lead false, and
  // on the 79-character line column 79, the second half of the wide last character, also gives -1.
  const Case cases[] = {
      {0, 0, 1, true}, {1, 0, 2, true}, {2, 0, 2, false}, {3, 0, 3, true},   {4, 0, -1, false},
      {-1, 0, -1, false}, {78, 1, 79, true}, {79, 1, -1, false}, {77, 1, 78, true},
  };
  for (const Case& c : cases) {
    // lead starts opposite to the expected value so the check proves the call writes it.
    bool lead = !c.lead;
    EXPECT_EQ(list.GetCharIndexOfColumn(c.column, c.y, lead), c.index) << c.column << "," << c.y;
    EXPECT_EQ(lead, c.lead) << c.column << "," << c.y;
  }
}

TEST(TextDataItem, SpecialLines) {
  // A default item is empty, needs no line break and has source (0, 0). SetEOFData gives "[EOF]",
  // one width per character and source (-1, -1), while SetEmptyItem adds one empty line that does
  // need a line break and still carries one width.
  TQdTextDataItem item;
  EXPECT_EQ(item.LineStr(), u"");
  EXPECT_FALSE(item.NeedLineBreakChar());
  EXPECT_TRUE(SameCoord(item.SrcCoord, MakeCoord(0, 0)));

  item.SetEOFData();
  EXPECT_EQ(item.LineStr(), u"[EOF]");
  EXPECT_FALSE(item.NeedLineBreakChar());
  EXPECT_TRUE(SameCoord(item.SrcCoord, MakeCoord(-1, -1)));
  EXPECT_EQ(item.CharWidthArray, (TBytes{1, 1, 1, 1, 1}));

  TQdTextDataList list;
  list.SetEmptyItem();
  ASSERT_EQ(list.Count(), 1);
  const TQdTextDataItem& empty = *list.Items(0);
  EXPECT_EQ(empty.LineStr(), u"");
  EXPECT_TRUE(empty.NeedLineBreakChar());
  EXPECT_TRUE(SameCoord(empty.SrcCoord, MakeCoord(-1, -1)));
  EXPECT_EQ(empty.CharWidthArray, (TBytes{1}));
}

TEST(TextDataItem, WidthsAndAdvances) {
  TQdTextDataItem item;
  item.SetLineStr(u"abc");
  // Copies widths from source indexes 1..3 inclusive, giving {1, 2, 1}; SetDxData scales each by
  // 8, giving advances 8, 16, 8.
  item.SetCharWidthData(TBytes{9, 1, 2, 1, 9}, 1, 3);
  EXPECT_EQ(item.CharWidthArray, (TBytes{1, 2, 1}));
  item.SetDxData(8);
  EXPECT_EQ(item.DxArray, (std::vector<int32_t>{8, 16, 8}));

  // A short or misplaced source never reads past its end.
  item.SetCharWidthData(TBytes{2}, 0, 2);
  // Places the source cannot supply become 0 and the result still holds 3 entries: index 0 exists
  // while 1 and 2 do not, and a start of 5 lies wholly past the one-byte source.
  EXPECT_EQ(item.CharWidthArray, (TBytes{2, 0, 0}));
  item.SetCharWidthData(TBytes{2}, 5, 7);
  EXPECT_EQ(item.CharWidthArray, (TBytes{0, 0, 0}));
}

TEST(CharInfo, ItemsAndTotals) {
  TQdCharInfoList list;
  // A new item holds the given count of zero widths, and a negative count gives none;
  // GetTotalCharWidth sums them, 2 + 1 + 2 = 5.
  list.Add(std::make_unique<TQdCharInfoItem>(3));
  EXPECT_EQ(list.Items(0)->CharWidthArray, (TBytes{0, 0, 0}));
  list.Items(0)->CharWidthArray = {2, 1, 2};
  EXPECT_EQ(list.GetTotalCharWidth(0), 5);
  EXPECT_TRUE(TQdCharInfoItem(-4).CharWidthArray.empty());
}

TEST(BinaryDataItem, EmptyRowAndCells) {
  TQdBinaryDataItem item;
  // Cell indexes 0..15 are valid, while 16 and -1 raise EListError; SetEmptyData clears the hex
  // string, the translated string and all 16 cells.
  item.SetHexStr(u"41");
  item.SetHexStrArray(0, u"41");
  item.SetHexStrArray(15, u"42");
  item.SetTranslatedStr(u"A");
  EXPECT_EQ(item.HexStrArray(15), u"42");
  EXPECT_THROW(item.HexStrArray(16), EListError);
  EXPECT_THROW(item.SetHexStrArray(-1, u"00"), EListError);
  item.SetEmptyData();
  EXPECT_EQ(item.HexStr(), u"");
  EXPECT_EQ(item.TranslatedStr(), u"");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(item.HexStrArray(i), u"") << i;
}
