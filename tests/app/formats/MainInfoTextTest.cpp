/*
 * Checks the text builders behind the main window's information fields: grouped numbers,
 * timestamps, the content kind with its size, the position and index fields, and tab captions made
 * from paths.
 */
#include "app/formats/MainInfoText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(MainInfoText, ThousandsSeparatorsEveryThreeDigits) {
  struct Case {
    int64_t value;
    const char16_t* separator;
    const char16_t* expected;
  };
  const Case cases[] = {
      {0, u",", u"0"},
      {999, u",", u"999"},
      {1000, u",", u"1,000"},
      {1234, u".", u"1.234"},
      {1234567, u"\u00A0", u"1\u00A0234\u00A0567"},
      {-1234, u",", u"-1,234"},
      {std::numeric_limits<int64_t>::min(), u",", u"-9,223,372,036,854,775,808"},
  };
  // The separator is a whole string. The minimum int64, whose magnitude fits in no int64, must
  // still be grouped correctly.
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.value, c.separator), c.expected) << c.value;
}

// The fraction of a day gives the time of day, so .5 is noon. The value is rounded to the
// millisecond before it is split.
TEST(MainInfoText, TimeStampsToTheMillisecondWithTheLocalesTimeSeparator) {
  struct Case {
    double value;
    const char16_t* separator;
    const char16_t* expected;
  };
  // Day 0 is 1899-12-30; 45000 is 2023-03-15.
  const Case cases[] = {
      {0.0, u":", u"1899-12-30 00:00:00.000"},
      {45000.5, u":", u"2023-03-15 12:00:00.000"},
      {45000.0 + (13 * 3600 + 4 * 60 + 5.006) / 86400.0, u".", u"2023-03-15 13.04.05.006"},
      // 23:59:59.9996 rounds into the next day.
      {45000.0 + 86399.9996 / 86400.0, u":", u"2023-03-16 00:00:00.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeStampText(c.value, c.separator), c.expected) << c.value;
}

TEST(MainInfoText, KindFieldByContentKind) {
  const TNumberSeparators comma;
  // The size uses the thousands separator of the TNumberSeparators passed in, and a
  // default-constructed one gives a comma. Only the image kind adds bits per pixel, and only the
  // binary and image kinds show the extension.
  EXPECT_EQ(KindFieldText(0, u".dat", 1234, 0, comma), u"Binary: .dat [1,234 Byte]");
  EXPECT_EQ(KindFieldText(14, u".txt", 10, 0, comma), u"Text: UTF8 [10 Byte]");
  EXPECT_EQ(KindFieldText(10, u"", 1, 0, comma), u"Text: ASCII [1 Byte]");
  EXPECT_EQ(KindFieldText(16, u"", 1, 0, comma), u"Text: UTF16BE [1 Byte]");
  EXPECT_EQ(KindFieldText(104, u".png", 2048, 32, comma), u"Image: .png [2,048 Byte; 32 bpp]");
  // Any other kind code gives an empty field.
  for (int other : {-1, 1, 9, 17, 99, 111}) EXPECT_EQ(KindFieldText(other, u".x", 5, 8, comma), u"") << other;
  TNumberSeparators dot;
  dot.Thousands = u".";
  EXPECT_EQ(KindFieldText(0, u".dat", 1234, 0, dot), u"Binary: .dat [1.234 Byte]");
}

TEST(MainInfoText, PositionFields) {
  EXPECT_EQ(BinaryPositionText(0), u"[$00000000]");
  EXPECT_EQ(BinaryPositionText(0xABCDEF), u"[$00ABCDEF]");
  // The hex position has at least eight digits and grows past them when needed, as 2^32 needs
  // nine.
  EXPECT_EQ(BinaryPositionText(int64_t{1} << 32), u"[$100000000]");
  EXPECT_EQ(TextPositionText(1, 1), u"[1, 1]");
  TNumberSeparators seps;
  // The scale is shown as a percentage with one decimal and the Decimal separator, so 1/3 with a
  // comma gives 33,3.
  EXPECT_EQ(ImagePositionText(640, 480, 320, 240, 0.5, seps), u"[640, 480] -> [320, 240; 50.0]");
  seps.Decimal = u",";
  EXPECT_EQ(ImagePositionText(3, 3, 1, 1, 1.0 / 3, seps), u"[3, 3] -> [1, 1; 33,3]");
  // A zero first argument is shown as 1.
  EXPECT_EQ(IndexFieldText(0, 1), u"[1 / 1]");
}

TEST(MainInfoText, TabCaptionOfPath) {
  EXPECT_EQ(MakeTabCaption(u"C:"), u"C:");
  EXPECT_EQ(MakeTabCaption(u"C:\\dir\\file.txt"), u"file.txt");
  EXPECT_EQ(MakeTabCaption(u"C:\\dir"), u"dir");
  // The caption is the last path component. A bare drive stays whole, while a drive root that ends
  // in a backslash gives an empty caption.
  EXPECT_EQ(MakeTabCaption(u"C:\\"), u"");
  EXPECT_EQ(MakeTabCaption(u"name"), u"name");
}
