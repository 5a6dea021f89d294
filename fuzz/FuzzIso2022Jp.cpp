// libFuzzer target: the ISO-2022-JP decoder on any bytes, and the way back. The input is
// decoded as it stands; read as UTF-16 it is also a text to encode, and a text made only
// of what the encoding writes as itself must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/base/Iso2022Jp.h"
#include "fuzz/FuzzCheck.h"

namespace {

String Decode(const TBytes& bytes) { return Iso2022JpToUnicode(bytes.data(), bytes.size()); }

// Escapes and shifts in a text would be read as such again.
bool IsEscapeOrShift(char16_t c) { return c == 0x1B || c == 0x0E || c == 0x0F; }
// Halfwidth katakana are written in their fullwidth forms.
bool IsHalfwidthKana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

String Without(const String& text, bool (*drop)(char16_t)) {
  String kept;
  for (const char16_t c : text)
    if (!drop(c)) kept.push_back(c);
  return kept;
}

void CheckEncoding(const String& any) {
  TBytes bytes;
  CHECK(UnicodeToIso2022Jp(any, false, bytes));
  for (const uint8_t b : bytes) CHECK(b < 0x80);
  Decode(bytes);

  // Every character is written as one character: itself, its JIS X 0208 form or "?".
  const String text = Without(any, IsEscapeOrShift);
  CHECK(UnicodeToIso2022Jp(text, false, bytes));
  CHECK(Decode(bytes).size() == text.size());

  const String valid = Without(text, IsHalfwidthKana);
  TBytes exact;
  if (UnicodeToIso2022Jp(valid, true, exact)) {
    CHECK(Decode(exact) == valid);
    TBytes again;
    CHECK(UnicodeToIso2022Jp(valid, false, again) && again == exact);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const String decoded = Iso2022JpToUnicode(Data, Size);
  CHECK(decoded.size() <= Size);
  CheckEncoding(decoded);

  String text;
  for (size_t i = 0; i + 1 < Size; i += 2) text.push_back(static_cast<char16_t>(Data[i] | Data[i + 1] << 8));
  CheckEncoding(text);
  return 0;
}
