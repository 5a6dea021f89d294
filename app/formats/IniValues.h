#pragma once
// Value forms of the settings, shortcut-key and language files. Every reader takes
// the key's default and returns it for a value it cannot convert.
#include <cstdint>
#include <optional>

#include "platform/base/IniFile.h"
#include "platform/base/String.h"
#include "platform/graphics/Color.h"

// Decimal, or hexadecimal after "$", "x" or "0x" (either case); leading blanks and a
// sign allowed, nothing after the digits. Hexadecimal takes 32 bits ($FFFFFFFF is -1).
std::optional<int32_t> IniTextToInt(StringView text);

// A number in the general form with the given decimal separator ("1.5", "-2", "1E20");
// only finite values.
std::optional<double> IniTextToFloat(StringView text, char16_t decimalSeparator);
// Up to 15 significant digits; 1 is "1", one and a half "1.5" (with a point).
String IniFloatToText(double value, char16_t decimalSeparator);

// A colour name (without regard to case) or a number. Numbers with the top bit set name
// a system colour by their low byte; other numbers above $00FFFFFF that are not clNone or
// clDefault are no colour.
std::optional<TColor> IniTextToColor(StringView text);
// "$" and eight upper-case hexadecimal digits of the colour resolved to RGB.
String IniColorToText(TColor color);

int32_t IniReadInteger(const TIniFile& ini, const String& s, const String& k, int32_t def);
bool IniReadBool(const TIniFile& ini, const String& s, const String& k, bool def);
double IniReadFloat(const TIniFile& ini, const String& s, const String& k, double def,
                    char16_t decimalSeparator);
TColor IniReadColor(const TIniFile& ini, const String& s, const String& k, TColor def);
String IniReadText(const TIniFile& ini, const String& s, const String& k, const String& def);

void IniWriteInteger(TIniFile& ini, const String& s, const String& k, int32_t value);
void IniWriteBool(TIniFile& ini, const String& s, const String& k, bool value);
void IniWriteFloat(TIniFile& ini, const String& s, const String& k, double value,
                   char16_t decimalSeparator);
void IniWriteColor(TIniFile& ini, const String& s, const String& k, TColor value);
void IniWriteText(TIniFile& ini, const String& s, const String& k, const String& value);
