#pragma once
// Conversion between UTF-16 and the bytes of the double-byte code pages 932 (Shift_JIS)
// and 20932 (EUC-JP). The Windows build asks the system; the portable build reproduces
// what the system makes of every byte, invalid ones included, so both show the same text.
#include <cstddef>
#include <cstdint>

#include "platform/base/Encoding.h"

// Decodes onto the end of `out`. Never fails on bad bytes: they become the replacement
// characters Windows puts there. Raises EEncodingError for a code page the backend does
// not know.
void AppendCodePageToUnicode(int codePage, const uint8_t* bytes, size_t count, String& out);

inline String CodePageToUnicode(int codePage, const uint8_t* bytes, size_t count) {
  String out;
  AppendCodePageToUnicode(codePage, bytes, count, out);
  return out;
}

// Never uses best-fit look-alikes. With exact, returns false as soon as a character has no
// mapping of its own; otherwise such a character becomes "?" and the result is true.
bool UnicodeToCodePage(int codePage, StringView text, bool exact, TBytes& out);
