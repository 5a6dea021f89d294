/*
 * Builds the display texts for the main window's information fields: the file's kind with its
 * size, the position in the binary, text and image views, the list index and a tab's caption.
 * Numbers use the caller's separators, with thousands grouping done by hand and the decimal
 * separator swapped into formatted rates.
 */
#include "app/MainInfoText.h"

#include "app/KPLibText.h"
#include "platform/base/Format.h"

namespace {

// The character-set words of the text kinds 10..16; fixed, never from a language file.
constexpr const char16_t* kCharSetWords[] = {u"ASCII", u"SJIS", u"EUCJP", u"ISO2022JP", u"UTF8", u"UTF16LE", u"UTF16BE"};

String ReplaceDecimal(String text, const TNumberSeparators& sep) {
  // When the separator is already a dot, the text is returned unchanged.
  if (sep.Decimal == u".") return text;
  const size_t dot = text.find(u'.');
  // Only the first dot is replaced; the "%.1f" text it is used on holds at most one.
  if (dot != String::npos) text.replace(dot, 1, sep.Decimal);
  return text;
}

}  // namespace

String FormatThousands(int64_t value, StringView separator) {
  // Through unsigned arithmetic so the lowest value has a magnitude too.
  const bool negative = value < 0;
  // For the lowest int64 value, 0 minus its unsigned form is 2^63, which a signed negation could
  // not hold.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  String digits;
  do {
    // The do-while gives "0" for zero.
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  // Separators are inserted from the right so earlier indexes stay valid. For "1234567", the first
  // insert at 4 gives "1234,567" and the next at 1 gives "1,234,567".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, separator);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

String KindFieldText(int fileType, StringView ext, int64_t fileSize, int bitCount, const TNumberSeparators& sep) {
  const String size = FormatThousands(fileSize, sep.Thousands);
  if (fileType == 0) return Format(u"%s: %s [%s Byte]", {u"Binary", ext, size});
  // The index relies on the text kinds being 10 to 16, matching the word table above.
  if (IsTextKind(fileType)) return Format(u"%s: %s [%s Byte]", {u"Text", kCharSetWords[fileType - 10], size});
  if (IsImageKind(fileType))
    return Format(u"%s: %s [%s Byte; %d bpp]", {u"Image", ext, size, bitCount});
  // Any other kind gives an empty field.
  return {};
}

// The address is shown as eight hexadecimal digits after a dollar sign.
String BinaryPositionText(int64_t address) { return Format(u"[$%.8x]", {address}); }

String TextPositionText(int line, int column) { return Format(u"[%d, %d]", {line, column}); }

String ImagePositionText(int width, int height, int shownWidth, int shownHeight, double rate,
                         const TNumberSeparators& sep) {
  // The rate is shown as a percentage: 1.5 gives "150.0", with the local decimal separator.
  return Format(u"[%d, %d] -> [%d, %d; %s]",
                {width, height, shownWidth, shownHeight, ReplaceDecimal(Format(u"%.1f", {rate * 100}), sep)});
}

// The index is 0-based and is shown 1-based.
String IndexFieldText(int index, int count) { return Format(u"[%d / %d]", {index + 1, count}); }

String MakeTabCaption(StringView path) {
  // A drive root is kept whole, since cutting after its last separator would leave nothing.
  if (IsDriveRoot(path)) return String(path);
  // The caption is the text after the last backslash, slash or colon, so "C:\dir\a.txt" gives
  // "a.txt", and a path without any gives itself.
  const size_t cut = path.find_last_of(u"\\/:");
  return String(cut == StringView::npos ? path : path.substr(cut + 1));
}
