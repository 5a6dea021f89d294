#pragma once
// UTF-16 strings, as Windows keeps them.
#include <cstdint>
#include <string>
#include <string_view>

using String = std::u16string;
using StringView = std::u16string_view;

// Conversions for the boundary to 8-bit APIs, test output and file names.
String FromUtf8(std::string_view s);
std::string ToUtf8(StringView s);

String IntToStr(int64_t value);
String IntToHex(uint64_t value, int digits);
String UpperCase(StringView s);  // ASCII letters only
String LowerCase(StringView s);  // ASCII letters only
bool SameText(StringView a, StringView b);  // ASCII case-insensitive
String Trim(StringView s);  // drops leading and trailing chars <= U+0020

// Pos-style search: 1-based index of the first occurrence at or after offset, 0 if none.
int PosEx(StringView sub, StringView s, int offset = 1);
