#pragma once
// The texts the main window shows about its current file: the info panel's kind,
// position and index fields and the caption of a tab for a path. Number separators are
// passed in, so the window can take them from the user's locale.
#include <cstdint>

#include "platform/base/String.h"

struct TNumberSeparators {
  String Thousands = u",";
  String Decimal = u".";
};

// The whole number with a thousands separator every three digits.
String FormatThousands(int64_t value, StringView separator);

// A date-time (days since 1899-12-30, the time of day as the fraction) as
// "yyyy-mm-dd hh:nn:ss.zzz", rounded to the millisecond, with timeSeparator in place of
// the colons.
String TimeStampText(double value, StringView timeSeparator);

// The kind field for a content kind: binary with the extension, text with the
// character set's word, image with the extension and bits per pixel; empty for any other
// kind.
String KindFieldText(int fileType, StringView ext, int64_t fileSize, int bitCount, const TNumberSeparators& sep);

// The position fields: the hex view's caret address (eight hexadecimal digits at least),
// the text view's 1-based line and column, and an image's size, shown size and zoom
// rate (1.0 = 100 percent).
String BinaryPositionText(int64_t address);
String TextPositionText(int line, int column);
String ImagePositionText(int width, int height, int shownWidth, int shownHeight, double rate,
                         const TNumberSeparators& sep);

// "[index + 1 / count]".
String IndexFieldText(int index, int count);

// A bare drive ("C:") as it is; otherwise the last component of the path.
String MakeTabCaption(StringView path);
