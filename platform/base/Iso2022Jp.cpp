/*
 * Decodes and encodes ISO-2022-JP by tracking the mode that escape sequences and SO/SI select, one
 * byte at a time. Two-byte JIS X 0208 runs are turned into EUC-JP by setting the high bit of each
 * byte and passed to the EUC-JP code page; the encoder does the reverse by clearing those bits.
 * Halfwidth katakana are decoded arithmetically from single bytes and encoded through a fullwidth
 * table, since only JIS X 0208 is written. Both functions start every call in ASCII mode, so no
 * state carries from one call to the next.
 */
#include "platform/base/Iso2022Jp.h"

#include <iterator>

#include "platform/base/CodePage.h"

namespace {

constexpr int kEucJp = 20932;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kShiftOut = 0x0E;
constexpr uint8_t kShiftIn = 0x0F;
constexpr char16_t kDefaultChar = 0x30FB;

enum class TJisMode { Ascii, Kanji, Katakana };

bool IsJisByte(uint8_t b) { return b >= 0x21 && b <= 0x7E; }

// The mode an escape sequence at bytes[0] selects, with its length; 0 when it is none of ours.
size_t ParseEscape(const uint8_t* bytes, size_t count, TJisMode& mode) {
  // An escape needs ESC plus two more bytes; a shorter tail returns 0 so the caller writes the ESC
  // as a plain character, and mode is only written for a recognized sequence.
  if (count < 3) return 0;
  const uint8_t a = bytes[1];
  const uint8_t b = bytes[2];
  if (a == '$' && (b == '@' || b == 'B')) mode = TJisMode::Kanji;
  else if (a == '(' && (b == 'B' || b == 'J')) mode = TJisMode::Ascii;
  else if (a == '(' && b == 'I') mode = TJisMode::Katakana;
  else return 0;
  return 3;
}

// Fullwidth forms of U+FF61..U+FF9F, as code page 50220 writes halfwidth katakana.
constexpr char16_t kFullwidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
// Ties the table to the 63 units U+FF61..U+FF9F, so the index u - 0xFF61 in the encoder stays in
// range.
static_assert(sizeof(kFullwidthKana) / sizeof(kFullwidthKana[0]) == 0xFF9F - 0xFF61 + 1);

}  // namespace

void AppendIso2022JpToUnicode(const uint8_t* bytes, size_t count, String& out) {
  out.reserve(out.size() + count);
  TJisMode mode = TJisMode::Ascii;
  TJisMode beforeShiftOut = TJisMode::Ascii;
  bool shiftedOut = false;
  TBytes euc;
  size_t i = 0;
  while (i < count) {
    const uint8_t b = bytes[i];
    if (b == kEsc) {
      if (const size_t n = ParseEscape(bytes + i, count - i, mode)) {
        // An escape ends any SO state, so a later SI leaves the escape's mode alone.
        shiftedOut = false;
        i += n;
      } else {
        out.push_back(kEsc);
        ++i;
      }
    } else if (b == kShiftOut) {
      // SO remembers the mode it interrupts only the first time, so SO SO SI returns to that mode
      // rather than to katakana.
      if (!shiftedOut) beforeShiftOut = mode;
      shiftedOut = true;
      mode = TJisMode::Katakana;
      ++i;
    } else if (b == kShiftIn) {
      if (shiftedOut) mode = beforeShiftOut;
      shiftedOut = false;
      ++i;
    } else if (b >= 0x80) {
      out.push_back(kDefaultChar);
      ++i;
    } else if (mode == TJisMode::Kanji && IsJisByte(b)) {
      // A run of pairs decodes in one call; each EUC-JP pair gives one character.
      euc.clear();
      // Stops at the first byte outside 0x21..0x7E or when only one byte is left, so a lone
      // trailing byte reaches the half-a-pair case on the next pass.
      while (i + 1 < count && IsJisByte(bytes[i]) && IsJisByte(bytes[i + 1])) {
        // Setting the high bit gives the EUC-JP form of a pair: 0x30 0x22 becomes 0xB0 0xA2.
        euc.push_back(static_cast<uint8_t>(bytes[i] | 0x80));
        euc.push_back(static_cast<uint8_t>(bytes[i + 1] | 0x80));
        i += 2;
      }
      if (euc.empty()) {
        out.push_back(kDefaultChar);  // half a pair
        ++i;
      } else {
        AppendCodePageToUnicode(kEucJp, euc.data(), euc.size(), out);
      }
    } else if (mode == TJisMode::Katakana && IsJisByte(b)) {
      // Bytes 0x21..0x5F map in order onto U+FF61..U+FF9F (0x21 gives U+FF61, 0x5F gives U+FF9F);
      // 0x60..0x7E have no halfwidth katakana.
      out.push_back(b <= 0x5F ? static_cast<char16_t>(0xFF61 + b - 0x21) : kDefaultChar);
      ++i;
    } else {
      out.push_back(b);  // ASCII, and controls and spaces in every mode
      ++i;
    }
  }
}

bool UnicodeToIso2022Jp(StringView text, bool exact, TBytes& out) {
  static constexpr uint8_t kToKanji[] = {kEsc, '$', 'B'};
  static constexpr uint8_t kToAscii[] = {kEsc, '(', 'B'};
  out.clear();
  bool kanji = false;
  auto toAscii = [&] {
    if (kanji) out.insert(out.end(), std::begin(kToAscii), std::end(kToAscii));
    kanji = false;
  };
  TBytes euc;
  for (const char16_t u : text) {
    if (u < 0x80) {
      toAscii();
      out.push_back(static_cast<uint8_t>(u));
      continue;
    }
    // Halfwidth katakana are swapped for their fullwidth forms before lookup because JIS X 0208
    // has no halfwidth set.
    const char16_t c = u >= 0xFF61 && u <= 0xFF9F ? kFullwidthKana[u - 0xFF61] : u;
    // Only a two-byte EUC-JP result with both bytes in 0xA1..0xFE is JIS X 0208; any other length,
    // or a lead byte such as 0x8E, belongs to another EUC-JP set and is rejected.
    const bool jisx0208 = UnicodeToCodePage(kEucJp, StringView(&c, 1), true, euc) && euc.size() == 2 &&
                          euc[0] >= 0xA1 && euc[0] <= 0xFE && euc[1] >= 0xA1 && euc[1] <= 0xFE;
    if (jisx0208) {
      if (!kanji) out.insert(out.end(), std::begin(kToKanji), std::end(kToKanji));
      kanji = true;
      // Clearing the high bits inverts the decoder's step: 0xB0 0xA2 is written as 0x30 0x22.
      out.push_back(euc[0] & 0x7F);
      out.push_back(euc[1] & 0x7F);
    } else if (exact) {
      return false;
    } else {
      toAscii();
      out.push_back('?');
    }
  }
  // The output always ends in ASCII mode, so text appended after it needs no escape.
  toAscii();
  return true;
}
