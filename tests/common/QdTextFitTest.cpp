/*
 * Tests the text- and path-shortening helpers with a fake measurer that counts each UTF-16 unit as
 * one pixel, so every width in the cases equals a string length. Each table row gives a text, a
 * width limit, the expected result and whether shortening must be reported. Further tests cover
 * drive extraction, splitting and joining string arrays, replacing folders with "..." one at a
 * time, and the range errors raised when deleting an array item.
 */
#include "QdUnits/common/QdTextFit.h"

#include <gtest/gtest.h>

namespace {

// One pixel per UTF-16 unit.
bool MeasureUnits(StringView text, int maxWidth, TTextExtent& extent) {
  // The width is the count of UTF-16 units, so a surrogate pair such as the emoji case counts as
  // two.
  extent.Width = static_cast<int>(text.size());
  // Fit is clamped to 0..Width, so a negative limit gives 0; for example "file.txt" at 7 gives
  // Width 8 and Fit 7.
  extent.Fit = std::max(0, std::min(extent.Width, maxWidth));
  return true;
}

struct FitCase {
  const char16_t* text;
  int maxWidth;
  const char16_t* expected;
  bool truncated;
};

TEST(QdTextFitTest, FitTextWithEllipsis) {
  const FitCase cases[] = {
      {u"file.txt", 8, u"file.txt", false},
      {u"file.txt", 100, u"file.txt", false},
      {u"file.txt", 7, u"file...", true},
      {u"file.txt", 0, u"", true},
      {u"file.txt", -5, u"", true},
      {u"abc", 1, u"a...", true},  // never shorter than one character and "..."
      {u"", 0, u"", false},
      {u"abc\U0001F600xyz", 7, u"abc...", true},  // the pair is not cut in half
  };
  for (const FitCase& c : cases) {
    String fit;
    // Starting from the opposite of the expected flag proves the function writes the flag in both
    // directions.
    bool truncated = !c.truncated;
    // For example, "file..." keeps four characters plus three dots, which is exactly the 7-unit
    // limit.
    FitTextWithEllipsis(MeasureUnits, c.maxWidth, c.text, fit, truncated);
    EXPECT_EQ(fit, String(c.expected)) << ToUtf8(c.text) << " " << c.maxWidth;
    EXPECT_EQ(truncated, c.truncated) << ToUtf8(c.text) << " " << c.maxWidth;
  }
}

TEST(QdTextFitTest, FitTextStopsWhenMeasuringFails) {
  String fit;
  bool truncated = true;
  // The measurer always fails, so the text comes back unchanged and the flag is cleared even
  // though it started true.
  FitTextWithEllipsis([](StringView, int, TTextExtent&) { return false; }, 3, u"abcdef", fit, truncated);
  EXPECT_EQ(fit, u"abcdef");
  EXPECT_FALSE(truncated);
}

TEST(QdTextFitTest, FitPathWithEllipsisShrinksStepByStep) {
  // C:\alpha\beta\gamma\file.txt is 28 units wide.
  const char16_t* path = u"C:\\alpha\\beta\\gamma\\file.txt";
  // Each narrower limit drops one more folder: at 27, "alpha" becomes "..." (26 units); at 14 the
  // drive goes too ("\...\file.txt", 13 units); at 12 only the name is left (8 units).
  const FitCase cases[] = {
      {path, 28, path, false},
      {path, 27, u"C:\\...\\beta\\gamma\\file.txt", true},
      {path, 25, u"C:\\...\\gamma\\file.txt", true},
      {path, 20, u"C:\\...\\file.txt", true},
      {path, 14, u"\\...\\file.txt", true},
      {path, 12, u"file.txt", true},
      {path, 7, u"file...", true},
      {path, 0, u"", true},
      {u"C:\\file.txt", 10, u"\\file.txt", true},
      {u"C:\\file.txt", 8, u"file.txt", true},
      // Network path: the server stays longest, the share is the first folder to go.
      {u"\\\\server\\share\\dir\\f.txt", 23, u"\\\\server\\...\\dir\\f.txt", true},
      {u"\\\\server\\share\\dir\\f.txt", 18, u"\\\\server\\...\\f.txt", true},
      {u"\\\\server\\share\\dir\\f.txt", 11, u"\\...\\f.txt", true},
      // Anything without a drive letter or share is left alone.
      {u"alpha\\beta\\file.txt", 3, u"alpha\\beta\\file.txt", false},
      {u"\\alpha\\file.txt", 3, u"\\alpha\\file.txt", false},
  };
  for (const FitCase& c : cases) {
    String fit;
    bool truncated = !c.truncated;
    FitPathWithEllipsis(MeasureUnits, c.maxWidth, c.text, fit, truncated);
    EXPECT_EQ(fit, String(c.expected)) << ToUtf8(c.text) << " " << c.maxWidth;
    EXPECT_EQ(truncated, c.truncated) << ToUtf8(c.text) << " " << c.maxWidth;
  }
}

TEST(QdTextFitTest, DriveRelativePathsStillShrinkToTheName) {
  // A folder step that cannot take anything more must not stall the shortening.
  const FitCase cases[] = {
      {u"C:a\\b\\f", 6, u"f", true},
      {u"C:a\\b\\c\\d\\file.txt", 15, u"a\\...\\file.txt", true},
      {u"C:a\\b\\c\\d\\file.txt", 5, u"fi...", true},
      {u"C:file.txt", 9, u"file.txt", true},
      {u"C:file.txt", 5, u"fi...", true},
  };
  // For example, "C:a\b\f" is 7 units, so at a limit of 6 only the name "f" remains.
  for (const FitCase& c : cases) {
    String fit;
    // The flag starts false and every case expects true, so this loop only checks that shortening
    // sets it.
    bool truncated = false;
    FitPathWithEllipsis(MeasureUnits, c.maxWidth, c.text, fit, truncated);
    EXPECT_EQ(fit, String(c.expected)) << ToUtf8(c.text) << " " << c.maxWidth;
    EXPECT_EQ(truncated, c.truncated) << ToUtf8(c.text) << " " << c.maxWidth;
  }
}

TEST(QdTextFitTest, ExtractFileDrive) {
  EXPECT_EQ(ExtractFileDrive(u"C:\\a\\b"), u"C:");
  EXPECT_EQ(ExtractFileDrive(u"C:a"), u"C:");
  EXPECT_EQ(ExtractFileDrive(u"\\\\server\\share\\a"), u"\\\\server\\share");
  EXPECT_EQ(ExtractFileDrive(u"\\\\server\\share"), u"\\\\server\\share");
  EXPECT_EQ(ExtractFileDrive(u"\\\\server"), u"");
  EXPECT_EQ(ExtractFileDrive(u"a\\b"), u"");
  EXPECT_EQ(ExtractFileDrive(u""), u"");
}

TEST(QdTextFitTest, StringArrayHelpers) {
  // Empty fields at both ends are kept, so joining restores the exact string, leading and trailing
  // separators included.
  TStringArray parts = SplitString(u"\\a\\b\\c\\", u'\\');
  EXPECT_EQ(parts, (TStringArray{u"", u"a", u"b", u"c", u""}));
  EXPECT_EQ(JoinStringArray(parts, u"\\"), u"\\a\\b\\c\\");
  EXPECT_EQ(SplitString(u"", u'\\'), TStringArray{u""});

  // Each call turns the next folder into "..." and merges it with the one before; after a, b and c
  // are folded, a fourth call finds nothing and returns false.
  EXPECT_TRUE(ReplaceNextFolderWithEllipsis(parts));
  EXPECT_EQ(JoinStringArray(parts, u"\\"), u"\\...\\b\\c\\");
  EXPECT_TRUE(ReplaceNextFolderWithEllipsis(parts));
  EXPECT_TRUE(ReplaceNextFolderWithEllipsis(parts));
  EXPECT_EQ(JoinStringArray(parts, u"\\"), u"\\...\\");
  EXPECT_FALSE(ReplaceNextFolderWithEllipsis(parts));

  TStringArray single{u""};
  EXPECT_FALSE(ReplaceNextFolderWithEllipsis(single));
}

TEST(QdTextFitTest, DeleteStringArrayItemChecksItsRange) {
  TStringArray items{u"a", u"b", u"c"};
  DeleteStringArrayItem(items, 1);
  EXPECT_EQ(items, (TStringArray{u"a", u"c"}));

  struct Case {
    TStringArray items;
    int index;
    const char16_t* message;
  } cases[] = {{{}, 0, u"Invalid Length: 0"}, {{u"a", u"b"}, 2, u"Invalid Index: 2"}, {{u"a"}, -1, u"Invalid Index: -1"}};
  for (Case& c : cases) {
    try {
      DeleteStringArrayItem(c.items, c.index);
      ADD_FAILURE() << "no error for index " << c.index;
    } catch (const ERangeError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
