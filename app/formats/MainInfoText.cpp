/*
 * Builds the main window's status texts from plain values: date-times, grouped sizes, the content
 * kind, caret or image positions, list indexes and tab captions. Separators come in from the
 * caller, and the character-set words are fixed. Each function is independent and formats with
 * Format.
 */
#include "app/formats/MainInfoText.h"

#include <cmath>

#include "app/formats/KPLibText.h"
#include "platform/base/Format.h"

namespace {

// The character-set words of the text kinds 10..16; fixed, never from a language file.
constexpr const char16_t* kCharSetWords[] = {u"ASCII", u"SJIS", u"EUCJP", u"ISO2022JP", u"UTF8", u"UTF16LE", u"UTF16BE"};

// Only the first '.' is replaced, which is enough for the single number given.
String ReplaceDecimal(String text, const TNumberSeparators& sep) {
  if (sep.Decimal == u".") return text;
  const size_t dot = text.find(u'.');
  if (dot != String::npos) text.replace(dot, 1, sep.Decimal);
  return text;
}

}  // namespace

String TimeStampText(double value, StringView timeSeparator) {
  constexpr int64_t kMsPerDay = 86400000;
  // The fraction becomes milliseconds by rounding; 1.5 gives 129600000, which is day 1 at 43200000
  // ms, shown as 1899-12-31 12:00:00.000.
  const auto total = static_cast<int64_t>(std::llround(value * static_cast<double>(kMsPerDay)));
  int64_t days = total / kMsPerDay;
  int64_t ms = total % kMsPerDay;
  // Moves a negative remainder into the previous day, because the date-time's fraction counts
  // forward from midnight: -0.25 becomes day -1 at 18:00, 1899-12-29.
  if (ms < 0) {
    ms += kMsPerDay;
    --days;
  }
  // Civil date from days since 1899-12-30 (days_from_civil inverted, proleptic Gregorian).
  const int64_t z = days - 25569 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // The computed year starts in March, so January and February belong to the next civil year.
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const String sep(timeSeparator);
  return Format(u"%.4d-%.2d-%.2d %.2d%s%.2d%s%.2d.%.3d",
                {year, month, day, ms / 3600000, sep, ms / 60000 % 60, sep, ms / 1000 % 60, ms % 1000});
}

String FormatThousands(int64_t value, StringView separator) {
  // Through unsigned arithmetic so the lowest value has a magnitude too.
  const bool negative = value < 0;
  // Negating as unsigned gives INT64_MIN its magnitude, 9223372036854775808, without signed
  // overflow.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  String digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  // Inserts from the right every three digits, so 1234567 becomes "1,234,567"; the sign is added
  // afterwards so it is not counted among the digits.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, separator);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

String KindFieldText(int fileType, StringView ext, int64_t fileSize, int bitCount, const TNumberSeparators& sep) {
  const String size = FormatThousands(fileSize, sep.Thousands);
  if (fileType == 0) return Format(u"%s: %s [%s Byte]", {u"Binary", ext, size});
  // IsTextKind holds fileType to 10..16, the seven indexes of kCharSetWords.
  if (IsTextKind(fileType)) return Format(u"%s: %s [%s Byte]", {u"Text", kCharSetWords[fileType - 10], size});
  if (IsImageKind(fileType))
    return Format(u"%s: %s [%s Byte; %d bpp]", {u"Image", ext, size, bitCount});
  return {};
}

// %.8x pads to at least eight digits, so 255 shows as "[$000000ff]".
String BinaryPositionText(int64_t address) { return Format(u"[$%.8x]", {address}); }

String TextPositionText(int line, int column) { return Format(u"[%d, %d]", {line, column}); }

String ImagePositionText(int width, int height, int shownWidth, int shownHeight, double rate,
                         const TNumberSeparators& sep) {
  return Format(u"[%d, %d] -> [%d, %d; %s]",
                {width, height, shownWidth, shownHeight, ReplaceDecimal(Format(u"%.1f", {rate * 100}), sep)});
}

// The index comes in 0-based and is shown 1-based.
String IndexFieldText(int index, int count) { return Format(u"[%d / %d]", {index + 1, count}); }

String MakeTabCaption(StringView path) {
  // A bare "C:" is kept whole, because cutting after its ':' would leave nothing.
  if (IsDriveRoot(path)) return String(path);
  const size_t cut = path.find_last_of(u"\\/:");
  return String(cut == StringView::npos ? path : path.substr(cut + 1));
}
