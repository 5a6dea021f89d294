#pragma once
// What Windows' MultiByteToWideChar makes of bytes that are invalid or unusual in code
// pages 932 and 20932, as measured on the system. The Windows tests hold the system to
// it; the portable tests hold the iconv backend to it.
#include <cstdint>
#include <string>
#include <vector>

struct TCodePageCase {
  int CodePage;
  std::vector<uint8_t> Bytes;
  std::u16string Text;
};

inline const std::vector<TCodePageCase>& CodePageCases() {
  static const std::vector<TCodePageCase> cases = {
      // Shift_JIS: bytes that are no lead byte and no katakana have fixed stand-ins.
      {932, {0x80}, u"\u0080"},
      {932, {0xA0, 0xFD, 0xFE, 0xFF}, u"\uF8F0\uF8F1\uF8F2\uF8F3"},
      // A lead byte takes the next byte along even when the pair means nothing ...
      {932, {0x82, 0x20}, u"\u30FB"},
      {932, {0x82, 0x0A, 0x41}, u"\u30FBA"},
      {932, {0x85, 0x40}, u"\u30FB"},
      {932, {0x81, 0x7F, 0x41}, u"\u30FBA"},
      // ... except a NUL, and a lead byte at the end stands alone.
      {932, {0x82, 0x00}, std::u16string(u"\u30FB\0", 2)},
      {932, {0x41, 0x82}, u"A\u30FB"},
      // The user's own rows are private use; the IBM rows are there.
      {932, {0xF0, 0x40, 0xF9, 0xFC}, u"\uE000\uE757"},
      {932, {0xFC, 0x4B}, u"\u9ED1"},
      // EUC-JP: C1 controls pass, 0x8F is no lead byte (no 3-byte JIS X 0212 form).
      {20932, {0x80, 0x9F}, u"\u0080\u009F"},
      {20932, {0x8F, 0xB0, 0xA1}, u"\u008F\u4E9C"},
      {20932, {0xA0, 0xFF}, u"\uF8F0\uF8F3"},
      // JIS X 0212 is a lead byte with a 7-bit trail byte.
      {20932, {0xA2, 0x2F}, u"\u02D8"},
      {20932, {0xA2, 0x37}, u"~"},
      {20932, {0xA4, 0x41}, u"\u30FB"},
      {20932, {0xA1, 0xC1, 0xA1, 0xDD}, u"\u301C\u2212"},
      // Rows 0xF5..0xFE are private use, JIS X 0208 first, then JIS X 0212.
      {20932, {0xF5, 0xA1, 0xFE, 0xFE, 0xF5, 0x21}, u"\uE000\uE3AB\uE3AC"},
      // No NEC row 13; bad pairs are swallowed whole except before a NUL or at the end.
      {20932, {0xAD, 0xA1}, u"\u30FB"},
      {20932, {0x8E, 0x41, 0x8E, 0xE0}, u"\u30FB\u30FB"},
      {20932, {0xA4, 0x0A, 0x41}, u"\u30FBA"},
      {20932, {0xA4, 0x00}, std::u16string(u"\u30FB\0", 2)},
      {20932, {0x41, 0xA4}, u"A\u30FB"},
  };
  return cases;
}
