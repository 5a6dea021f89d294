/*
 * Checks the ISO-2022-JP converter in both directions. Iso2022JpToUnicode decodes bytes using
 * escape-sequence designations and SO/SI shifts. UnicodeToIso2022Jp encodes text and reports
 * through its result whether every character could be mapped. The decoding tables cover each
 * designation, shift handling, unknown or cut-off escapes kept as text, and U+30FB for bad or
 * incomplete bytes. The encoding cases check that kanji runs are wrapped in escapes that return to
 * ASCII, that halfwidth katakana are written fullwidth, and that a mixed text reads back
 * unchanged.
 */
#include <gtest/gtest.h>

#include "platform/base/Iso2022Jp.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t SO = 0x0E;
constexpr uint8_t SI = 0x0F;

// Decodes a byte vector through the pointer-and-length entry point.
String Decode(const TBytes& bytes) { return Iso2022JpToUnicode(bytes.data(), bytes.size()); }

TEST(Iso2022Jp, DecodesEveryDesignationAndShift) {
  struct TCase {
    const char* Name;
    TBytes Bytes;
    String Text;
  };
  // SO selects the katakana set until SI, which goes back to the set in force before. Control
  // bytes pass through in the two-byte mode too. Escapes that are not recognised, or are cut off,
  // appear as their raw characters.
  const TCase cases[] = {
      {"plain ASCII", {'a', '\\', '~'}, u"a\\~"},
      {"JIS X 0208", {ESC, '$', 'B', 0x24, 0x22, 0x30, 0x21, ESC, '(', 'B', 'a'}, u"あ亜a"},
      {"JIS C 6226", {ESC, '$', '@', 0x24, 0x22, ESC, '(', 'J', '\\'}, u"あ\\"},
      {"katakana set", {ESC, '(', 'I', 0x31, 0x5F, 0x21, ESC, '(', 'B', 0x31}, u"ｱﾟ｡1"},
      {"shift out and in", {'a', SO, 0x31, SI, 'b'}, u"aｱb"},
      {"shift in returns to kanji", {ESC, '$', 'B', SO, 0x31, SI, 0x24, 0x22}, u"ｱあ"},
      {"stray shift in", {SI, 'a'}, u"a"},
      {"controls pass in kanji mode", {ESC, '$', 'B', 0x24, 0x22, '\r', '\n', ' ', 0x24, 0x24}, u"あ\r\n い"},
      {"unknown escape is shown", {ESC, '$', '(', 'D', 'a'}, u"\x1B$(Da"},
      {"cut escape is shown", {'a', ESC, '$'}, u"a\x1B$"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Text) << c.Name;
}

TEST(Iso2022Jp, BadBytesBecomeTheDefaultCharacter) {
  struct TCase {
    const char* Name;
    TBytes Bytes;
    String Text;
  };
  // Each bad unit gives one U+30FB: a lone first byte of a pair, any byte of 0x80 or above, or a
  // code that is not in the set.
  const TCase cases[] = {
      {"half a pair at the end", {ESC, '$', 'B', 0x24, 0x22, 0x24}, u"あ\u30FB"},
      {"half a pair before a line break", {ESC, '$', 'B', 0x24, '\n', 0x24, 0x22}, u"\u30FB\nあ"},
      {"half a pair before an escape", {ESC, '$', 'B', 0x24, ESC, '(', 'B', 'a'}, u"\u30FBa"},
      {"eight-bit bytes", {0x82, 0xA0, ESC, '$', 'B', 0xA4, 0xA2}, u"\u30FB\u30FB\u30FB\u30FB"},
      {"pair outside JIS X 0208", {ESC, '$', 'B', 0x22, 0x2F}, u"\u30FB"},  // 20932 would read JIS X 0212
      {"no such katakana", {SO, 0x60, 0x7E}, u"\u30FB\u30FB"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Text) << c.Name;
}

TEST(Iso2022Jp, EncodesKanjiBetweenEscapesAndReturnsToAscii) {
  struct TCase {
    String Text;
    TBytes Bytes;
  };
  const TCase cases[] = {
      {u"", {}},
      {u"a\r\n", {'a', '\r', '\n'}},
      {u"aあ亜b", {'a', ESC, '$', 'B', 0x24, 0x22, 0x30, 0x21, ESC, '(', 'B', 'b'}},
      {u"あ", {ESC, '$', 'B', 0x24, 0x22, ESC, '(', 'B'}},
      // Halfwidth katakana are written fullwidth, one for one.
      {u"ｱｶﾞ", {ESC, '$', 'B', 0x25, 0x22, 0x25, 0x2B, 0x21, 0x2B, ESC, '(', 'B'}},
  };
  for (const auto& c : cases) {
    TBytes out;
    // With true, success is expected because every text here can be mapped.
    EXPECT_TRUE(UnicodeToIso2022Jp(c.Text, true, out)) << ToUtf8(c.Text);
    EXPECT_EQ(out, c.Bytes) << ToUtf8(c.Text);
  }
}

TEST(Iso2022Jp, CharactersOutsideJisX0208) {
  TBytes out;
  for (const String text : {u"é", u"①", u"😀", u"\u00A6", u"あ\u4E02"}) {
    // With true, any character the set lacks makes the call return false.
    EXPECT_FALSE(UnicodeToIso2022Jp(text, true, out)) << ToUtf8(text);
  }
  // With false, the unmappable é becomes '?' after the kanji run is closed, and the call succeeds.
  ASSERT_TRUE(UnicodeToIso2022Jp(u"あé", false, out));
  EXPECT_EQ(out, (TBytes{ESC, '$', 'B', 0x24, 0x22, ESC, '(', 'B', '?'}));
}

TEST(Iso2022Jp, WrittenTextReadsBack) {
  const String text = u"漢字とカタカナ、ＡＢＣ and ASCII ― ＼ 〜 ヴ\r\n次の行";
  TBytes bytes;
  ASSERT_TRUE(UnicodeToIso2022Jp(text, true, bytes));
  // Every written byte stays below 0x80.
  for (uint8_t b : bytes) EXPECT_LT(b, 0x80);
  // Decoding gives back the exact original text, including the fullwidth forms and the line break.
  EXPECT_EQ(Decode(bytes), text);
}

}  // namespace
