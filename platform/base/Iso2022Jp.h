#pragma once
// ISO-2022-JP the way code page 50220 reads and writes it. Wine has no code page 50220,
// so the escape sequences are handled here and JIS X 0208 goes through code page 20932.
#include <cstddef>
#include <cstdint>

#include "platform/base/Encoding.h"

// Understands ESC $ @, ESC $ B (JIS X 0208), ESC ( B, ESC ( J (ASCII), ESC ( I and SO/SI
// (halfwidth katakana). Never fails: bytes that fit nowhere become U+30FB, as in the other
// Japanese code pages; any other escape sequence is shown as it stands. Decodes onto the
// end of `out`.
void AppendIso2022JpToUnicode(const uint8_t* bytes, size_t count, String& out);

inline String Iso2022JpToUnicode(const uint8_t* bytes, size_t count) {
  String out;
  AppendIso2022JpToUnicode(bytes, count, out);
  return out;
}

// Writes ASCII as it is and everything else as JIS X 0208 between ESC $ B and ESC ( B.
// Halfwidth katakana become their fullwidth forms, as code page 50220 writes them.
// With exact, returns false when a character has no JIS X 0208 form; otherwise it becomes "?".
bool UnicodeToIso2022Jp(StringView text, bool exact, TBytes& out);
