#include "app/formats/EditorParams.h"

#include <gtest/gtest.h>

namespace {

// The caret on the 12th source line, 5th character, column 7 (a wide character before it).
const TQdEditorCaret kCaret{{5, 11}, {7, 11}};
constexpr char16_t kPath[] = u"C:\\dir\\a.txt";

struct Case {
  const char16_t* Template;
  int FileType;
  const char16_t* Expected;
};

void Check(const Case& c, StringView path = kPath, const TQdEditorCaret& caret = kCaret) {
  EXPECT_EQ(MakeEditorParams(c.Template, path, c.FileType, caret), String(c.Expected))
      << ToUtf8(c.Template) << " kind " << c.FileType;
}

TEST(EditorParams, TextKindsFillAllFourInAnyCase) {
  const Case cases[] = {
      {u"$F -n$L", 11, u"\"C:\\dir\\a.txt\" -n12"},
      {u"$f $l $ch $co", 10, u"\"C:\\dir\\a.txt\" 12 5 7"},
      {u"$F $L $CH $CO", 16, u"\"C:\\dir\\a.txt\" 12 5 7"},
      {u"$cH/$Co/$cO", 14, u"5/7/7"},
      {u"-l$L -l$L", 12, u"-l12 -l12"},                  // every occurrence
      {u"$Co$Ch$L$F", 13, u"7512\"C:\\dir\\a.txt\""},     // side by side
      {u"$C $c $X $ $$L", 11, u"$C $c $X $ $12"},          // not placeholders
      {u"\"--goto=$L:$Co\" '$F'", 15, u"\"--goto=12:7\" '\"C:\\dir\\a.txt\"'"},
      {u"", 11, u""},
      {u"no placeholders", 11, u"no placeholders"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(EditorParams, BinaryAndImageKindsFillOnlyThePath) {
  const Case cases[] = {
      {u"$F $L", 0, u"\"C:\\dir\\a.txt\" $L"},
      {u"$f $Ch $co $l", 100, u"\"C:\\dir\\a.txt\" $Ch $co $l"},
      {u"/open $F", 110, u"/open \"C:\\dir\\a.txt\""},
      {u"$F$F", 104, u"\"C:\\dir\\a.txt\"\"C:\\dir\\a.txt\""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(EditorParams, OtherKindsGiveNothing) {
  for (int kind : {-1, 1, 9, 17, 99, 111, 1000})
    EXPECT_EQ(MakeEditorParams(u"$F $L x", kPath, kind, kCaret), u"") << kind;
}

// A path holding placeholder text is put in once and never read again.
TEST(EditorParams, InsertedPathIsNotExpandedAgain) {
  const char16_t* paths[] = {u"C:\\a$Lb.txt", u"C:\\$F\\$Ch$Co.txt", u"C:\\x$l$cO"};
  for (const char16_t* path : paths) {
    EXPECT_EQ(MakeEditorParams(u"$F $L", path, 11, kCaret), u"\"" + String(path) + u"\" 12") << ToUtf8(path);
    EXPECT_EQ(MakeEditorParams(u"$F", path, 0, kCaret), u"\"" + String(path) + u"\"") << ToUtf8(path);
  }
}

TEST(EditorParams, PathsWithSpacesQuotesAndJapanese) {
  EXPECT_EQ(MakeEditorParams(u"$F", u"C:\\my files\\it's 日本語.txt", 11, kCaret),
            u"\"C:\\my files\\it's 日本語.txt\"");
  EXPECT_EQ(MakeEditorParams(u"x $F y", u"", 0, kCaret), u"x \"\" y");
}

// Numbers as the text view gives them: the line counted from 1, the character as it is
// (0 on an empty line, the line's length + 1 at its break), the column from 0.
TEST(EditorParams, CaretNumbersFollowTheTextView) {
  struct NumberCase {
    TQdEditorCaret Caret;
    const char16_t* Expected;
  } cases[] = {
      {{{1, 0}, {0, 0}}, u"1 1 0"},             // first character of the file
      {{{0, 3}, {0, 3}}, u"4 0 0"},             // an empty line
      {{{4, 0}, {3, 0}}, u"1 4 3"},             // the break of a three-character line
      {{{120, 99999}, {250, 99999}}, u"100000 120 250"},
      {{{-1, -1}, {-1, -1}}, u"0 -1 -1"},       // no position
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(MakeEditorParams(u"$L $Ch $Co", kPath, 11, c.Caret), String(c.Expected)) << ToUtf8(c.Expected);
}

// A file the text view does not show gets line 1, character 1, column 0.
TEST(EditorParams, DefaultCaretIsTheStartOfTheFile) {
  EXPECT_EQ(MakeEditorParams(u"$L,$Ch,$Co", kPath, 11), u"1,1,0");
}

}  // namespace
