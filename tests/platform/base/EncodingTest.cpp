/*
 * Checks TEncoding in both directions, using encodings made by code page through GetEncoding and
 * the shared static instances. A round-trip table compares GetString, GetBytes and
 * TryGetBytesExact with one another. Separate tests cover unknown code pages, preambles,
 * characters that exact encoding refuses, the default character that GetBytes writes, and the
 * replacement rules for faulty UTF-8, UTF-16 and UTF-7 input. A randomized sweep checks that
 * decoding never throws and never yields more units than it was given bytes. Off Windows, a shared
 * table of cases checks the portable backend against expected texts.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/base/Encoding.h"
#include "platform/base/Exception.h"
#include "tests/platform/base/CodePageCases.h"

namespace {

// The caller owns the result through unique_ptr. IsStandardEncoding reports false for these
// objects, unlike the shared instances.
std::unique_ptr<TEncoding> Get(int codePage) { return TEncoding::GetEncoding(codePage); }

// One round-trip row: Bytes decode to Text, and Text encodes back to exactly Bytes.
struct TValidCase {
  int CodePage;
  TBytes Bytes;
  String Text;
};

// Text that each encoding writes and reads back the same way.
const std::vector<TValidCase> kValidCases = {
    {20127, {'H', 'i', '~', 0x7F, 0x00, '\\'}, String(u"Hi~\x7F\0\\", 6)},
    {932, {'A', 0x82, 0xA0, 0x88, 0x9F, 0xB1, 0x5C, 0x81, 0x60, 0x87, 0x40}, u"Aあ亜ｱ\\～①"},
    {932, {0xFA, 0x40, 0x81, 0xE0}, u"ⅰ≒"},
    {20932, {'A', 0xA4, 0xA2, 0xB0, 0xA1, 0x8E, 0xB1, 0xA1, 0xC1, 0xA2, 0x43}, u"Aあ亜ｱ〜¦"},
    {65001, {'A', 0xC3, 0xA9, 0xE3, 0x81, 0x82, 0xF0, 0x9F, 0x98, 0x80, 0xEF, 0xBB, 0xBF}, u"Aéあ😀\uFEFF"},
    {1200, {0x41, 0x00, 0x42, 0x30, 0x3D, 0xD8, 0x00, 0xDE}, u"Aあ😀"},
    {1201, {0x00, 0x41, 0x30, 0x42, 0xD8, 0x3D, 0xDE, 0x00}, u"Aあ😀"},
    {65000, {'A', '+', 'I', 'm', 'I', 'D', 'k', 'Q', '-', '.', '+', '-'}, u"A≢Α.+"},
    {50220, {'A', 0x1B, '$', 'B', 0x24, 0x22, 0x30, 0x21, 0x1B, '(', 'B', '!'}, u"Aあ亜!"},
};

TEST(Encoding, ValidBytesDecodeAndEncodeBothWays) {
  for (const auto& c : kValidCases) {
    // Every row runs inside one test, so each failure is tagged with its code page.
    SCOPED_TRACE(c.CodePage);
    auto e = Get(c.CodePage);
    EXPECT_EQ(e->CodePage(), c.CodePage);
    EXPECT_EQ(e->GetString(c.Bytes), c.Text);
    EXPECT_EQ(e->GetBytes(c.Text), c.Bytes);
    TBytes exact;
    // The row texts hold only characters the code page has, so the exact path must succeed and
    // give the same bytes as GetBytes.
    EXPECT_TRUE(e->TryGetBytesExact(c.Text, exact));
    EXPECT_EQ(exact, c.Bytes);
  }
}

TEST(Encoding, SharedInstancesAreStandardAndMadeOnesAreNot) {
  // Each shared accessor is paired with the code page it must report.
  const std::pair<TEncoding*, int> shared[] = {{TEncoding::ASCII(), 20127},
                                               {TEncoding::UTF8(), 65001},
                                               {TEncoding::Unicode(), 1200},
                                               {TEncoding::BigEndianUnicode(), 1201},
                                               {TEncoding::UTF7(), 65000}};
  for (const auto& [e, codePage] : shared) {
    EXPECT_EQ(e->CodePage(), codePage);
    EXPECT_TRUE(TEncoding::IsStandardEncoding(e));
    // An encoding made for the same code page is a separate object, and it does not count as
    // standard.
    auto made = Get(codePage);
    EXPECT_FALSE(TEncoding::IsStandardEncoding(made.get()));
  }
  for (int codePage : {932, 20932, 50220}) EXPECT_FALSE(TEncoding::IsStandardEncoding(Get(codePage).get()));
  // Null is reported as not standard.
  EXPECT_FALSE(TEncoding::IsStandardEncoding(nullptr));
}

TEST(Encoding, UnknownCodePageRaises) {
  // Each of these values must throw EEncodingError. The value is streamed so that a failure names
  // it.
  for (int codePage : {0, 1252, 936, 50221, -1}) EXPECT_THROW(Get(codePage), EEncodingError) << codePage;
}

TEST(Encoding, PreamblesAreTheByteOrderMarks) {
  EXPECT_EQ(TEncoding::UTF8()->GetPreamble(), (TBytes{0xEF, 0xBB, 0xBF}));
  EXPECT_EQ(TEncoding::Unicode()->GetPreamble(), (TBytes{0xFF, 0xFE}));
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetPreamble(), (TBytes{0xFE, 0xFF}));
  // Code pages without a byte order mark give an empty preamble.
  for (int codePage : {20127, 932, 20932, 50220, 65000}) EXPECT_TRUE(Get(codePage)->GetPreamble().empty());
}

TEST(Encoding, ExactEncodingRefusesLookAlikes) {
  struct TCase {
    int CodePage;
    String Text;
  };
  // Best fit would write these as a similar character of the code page.
  const TCase refused[] = {
      {20127, u"é"},  {20127, u"ｱ"},  {932, u"¥"},     {932, u"‾"},   {932, u"〜"}, {932, u"é"},
      {932, u"😀"},   {20932, u"～"}, {20932, u"①"},  {20932, u"\u0080"}, {65001, u"\xD800"},
      {50220, u"é"},  {50220, u"①"},
  };
  // Each text must make TryGetBytesExact return false, even though plain GetBytes still writes
  // something for it.
  for (const auto& c : refused) {
    TBytes out;
    EXPECT_FALSE(Get(c.CodePage)->TryGetBytesExact(c.Text, out)) << c.CodePage << " " << ToUtf8(c.Text);
  }
}

TEST(Encoding, GetBytesPutsDefaultCharacters) {
  // A character with no mapping becomes '?'.
  EXPECT_EQ(TEncoding::ASCII()->GetBytes(u"aé"), (TBytes{'a', '?'}));
  EXPECT_EQ(Get(932)->GetBytes(u"¥あ"), (TBytes{'?', 0x82, 0xA0}));
  // The emoji is a surrogate pair, and each of its two UTF-16 units becomes its own '?'.
  EXPECT_EQ(Get(932)->GetBytes(u"😀"), (TBytes{'?', '?'}));
  EXPECT_EQ(Get(20932)->GetBytes(u"①"), (TBytes{'?'}));
  // A lone low surrogate becomes the three UTF-8 bytes of U+FFFD, and the following A is kept.
  EXPECT_EQ(TEncoding::UTF8()->GetBytes(u"\xDC00" u"A"), (TBytes{0xEF, 0xBF, 0xBD, 'A'}));
}

TEST(Encoding, AsciiClearsTheHighBit) {
  // Only the low seven bits of each byte survive: 0x80 gives U+0000, 0xC1 gives U+0041 and 0xFF
  // gives U+007F.
  EXPECT_EQ(TEncoding::ASCII()->GetString(TBytes{0x80, 0xC1, 0xFF, 0x41}), String(u"\0A\x7F" u"A", 4));
}

TEST(Encoding, Utf8ReplacesFaultsTheWayWindowsDoes) {
  struct TCase {
    TBytes Bytes;
    String Text;
  };
  const TCase cases[] = {
      {{0x80, 'A'}, u"\uFFFDA"},
      {{0xC0, 0xAF}, u"\uFFFD\uFFFD"},                     // C0 and C1 never start a sequence
      {{0xE0, 0x80, 0xAF, 'A'}, u"\uFFFD\uFFFDA"},         // overlong: the fault is seen at 80
      {{0xED, 0xA0, 0x80}, u"\uFFFD\uFFFD"},               // a surrogate
      {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD"},   // beyond U+10FFFF
      {{0xF5, 0x80, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {{0xE3, 0x81, 'A'}, u"\uFFFDA"},
      {{0xEF, 0xBF, 0xBE}, u"\uFFFE"},
      {{0xED, 0x9F, 0xBF}, u"\uD7FF"},
      // Cut off by the end: one replacement for the whole tail ...
      {{'A', 0xF0, 0x9F, 0x98}, u"A\uFFFD"},
      {{0xF4, 0x90, 0x80}, u"\uFFFD"},
      // ... but a byte that cannot continue it is kept (Windows drops it).
      {{0xE3, 'A'}, u"\uFFFDA"},
      {{0xF0, 0x9F, 'A'}, u"\uFFFDA"},
  };
  // Each row goes through the shared UTF-8 instance. The U+FFFD counts follow the rules noted
  // beside the rows.
  for (const auto& c : cases) EXPECT_EQ(TEncoding::UTF8()->GetString(c.Bytes), c.Text);
}

TEST(Encoding, StrictUtf8GivesNothingForAnyFault) {
  const TBytes valid = {'a', 0xE3, 0x81, 0x82, 0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x98, 0x80};
  // Strict decoding returns the text only when every byte is valid. A mark in the middle of the
  // text is kept as U+FEFF.
  EXPECT_EQ(DecodeUtf8Strict(valid.data(), valid.size()), u"aあ\uFEFF😀");
  const TBytes faulty[] = {{0x81}, {'a', 0xE3, 0x81}, {0xC0, 0x80}, {0xED, 0xA0, 0x80}, {'a', 'b', 0xFF}};
  // Any fault, including a sequence cut off by the end, gives an empty string rather than a
  // partial text.
  for (const auto& b : faulty) EXPECT_EQ(DecodeUtf8Strict(b.data(), b.size()), u"");
  // A null pointer with zero length gives an empty string.
  EXPECT_EQ(DecodeUtf8Strict(nullptr, 0), u"");
}

TEST(Encoding, Utf16KeepsUnitsAndDropsAnOddByte) {
  // Five bytes make two whole little-endian units, D800 and 0041, and the odd byte 0x42 is
  // dropped. The lone surrogate is kept as it is.
  EXPECT_EQ(TEncoding::Unicode()->GetString(TBytes{0x00, 0xD8, 0x41, 0x00, 0x42}), u"\xD800" u"A");
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(TBytes{0xDC, 0x00, 0x00}), u"\xDC00");
  // An unpaired surrogate is written as its own unit, unlike UTF-8 at 184.
  EXPECT_EQ(TEncoding::Unicode()->GetBytes(u"\xDC00"), (TBytes{0x00, 0xDC}));
}

TEST(Encoding, Utf7) {
  struct TCase {
    std::string Bytes;
    String Text;
  };
  // '+' opens a base64 run and '-' closes it, so the first '-' after "Jjo" is consumed and the
  // second is literal. A '+' at the end of the input gives nothing.
  const TCase decoded[] = {
      {"Hi Mom -+Jjo--!", u"Hi Mom -☺-!"},
      {"+ZeVnLIqe-", u"日本語"},
      {"a+AGEb", u"aa"},           // the run ends with the input; spare bits are dropped
      {"+AGE~", u"a~"},            // a character outside base64 ends the run and stays
      {"+,", u","},
      {"+", u""},
      {"+2D3eAA-", u"😀"},
      {"\x80\xFF", u"\u0080\u00FF"},
  };
  // The byte strings are stored in std::string, so the data is reinterpreted as unsigned bytes.
  for (const auto& c : decoded)
    EXPECT_EQ(TEncoding::UTF7()->GetString(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size()), c.Text)
        << c.Bytes;
  // When encoding, '!', '~' and '\\' go into base64 runs, which end with '-'. A literal '+' is
  // written as "+-".
  const TCase encoded[] = {
      {"Hi Mom -+Jjo--+ACE-", u"Hi Mom -☺-!"},
      {"+ZeU-+-", u"日+"},
      {"a+-b", u"a+b"},
      {"+2D3eAA- ", u"😀 "},
      {"+AH4AXA-", u"~\\"},
  };
  for (const auto& c : encoded) EXPECT_EQ(TEncoding::UTF7()->GetBytes(c.Text), TBytes(c.Bytes.begin(), c.Bytes.end()));
}

// Decoding is total: any bytes give a text no longer than the input, never an exception.
TEST(Encoding, DecodingNeverFailsOnAnyBytes) {
  // A fixed seed makes the random inputs the same on every run.
  std::mt19937 random(20932);
  // Hand-picked edge inputs: empty input, a lone escape, an escape cut off after '$', and stray
  // shift bytes.
  std::vector<TBytes> inputs = {{}, {0x1B}, {0x1B, '$'}, {0x0E}, {0x0F, 0x0E, 0x0E}};
  // Every first byte is paired with every third possible second byte, so each byte value is tried
  // in the lead position.
  for (int b = 0; b < 256; ++b)
    for (int t = 0; t < 256; t += 3) inputs.push_back({static_cast<uint8_t>(b), static_cast<uint8_t>(t)});
  // 2000 random inputs of up to 39 bytes. About half of their bytes are drawn from escape and
  // shift bytes, so mode changes happen often.
  for (int k = 0; k < 2000; ++k) {
    TBytes bytes(random() % 40);
    static const uint8_t kShifts[] = {0x1B, '$', '(', '@', 'B', 'I', 'J', 0x0E, 0x0F};  // ISO-2022-JP's
    for (auto& b : bytes) b = static_cast<uint8_t>(random() % 2 ? kShifts[random() % 9] : random());
    inputs.push_back(bytes);
  }
  for (int codePage : {20127, 932, 20932, 50220, 65001, 1200, 1201, 65000}) {
    auto e = Get(codePage);
    for (const auto& bytes : inputs) {
      String text;
      ASSERT_NO_THROW(text = e->GetString(bytes)) << codePage;
      // Checks that no decoder emits more UTF-16 units than the number of bytes it read.
      ASSERT_LE(text.size(), bytes.size()) << codePage;
    }
  }
}

#ifndef _WIN32
// The portable backend gives what the system gives (the Windows tests check the table).
TEST(Encoding, PortableBackendMatchesWindowsOnInvalidBytes) {
  // CodePageCases pairs byte inputs with the texts expected for them.
  for (const auto& c : CodePageCases()) {
    SCOPED_TRACE(c.CodePage);
    EXPECT_EQ(Get(c.CodePage)->GetString(c.Bytes), c.Text);
  }
}
#endif

}  // namespace
