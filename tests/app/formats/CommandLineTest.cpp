#include "app/formats/CommandLine.h"

#include <gtest/gtest.h>

namespace {

std::string Joined(const std::vector<String>& parts) {
  std::string text;
  for (const String& part : parts) text += "<" + ToUtf8(part) + ">";
  return text;
}

TEST(CommandLine, SplitsAsTheClassicParameterReader) {
  struct Case {
    const char16_t* Line;
    std::vector<String> Expected;
  } cases[] = {
      // A quoted folder that ends in a backslash keeps it, and the next name stays apart.
      {uR"(KolaPeek2.exe "C:\My Folder\" b.txt)", {u"KolaPeek2.exe", uR"(C:\My Folder\)", u"b.txt"}},
      {uR"(kp "C:\")", {u"kp", uR"(C:\)"}},
      {uR"(kp "C:\" "D:\x y\")", {u"kp", uR"(C:\)", uR"(D:\x y\)"}},
      {uR"("C:\Program Files\kp.exe" "a b.txt")", {uR"(C:\Program Files\kp.exe)", u"a b.txt"}},
      {u"kp \"C:\\日本語 フォルダ\\テスト.txt\" 表.png", {u"kp", u"C:\\日本語 フォルダ\\テスト.txt", u"表.png"}},
      // Quotes toggle anywhere in a parameter and are dropped.
      {uR"(kp C:\a" "b\c.txt)", {u"kp", uR"(C:\a b\c.txt)"}},
      {uR"(kp a"b"c)", {u"kp", u"abc"}},
      // A backslash before a quote escapes nothing.
      {uR"(kp a\"b c\" d)", {u"kp", uR"(a\b c\)", u"d"}},
      {uR"(kp \\server\share\)", {u"kp", uR"(\\server\share\)"}},
      // Empty quotes give no parameter.
      {uR"(kp "" a.txt)", {u"kp", u"a.txt"}},
      {uR"(kp a.txt "")", {u"kp", u"a.txt"}},
      {uR"(kp """" a.txt)", {u"kp", u"a.txt"}},
      // Several spaces, tabs and control characters separate like one space.
      {u"kp   a.txt \t\t b.txt   ", {u"kp", u"a.txt", u"b.txt"}},
      {u"  kp\r\na.txt", {u"kp", u"a.txt"}},
      // An unclosed quote runs to the end; a lone one at the end gives nothing.
      {uR"(kp "C:\My Folder)", {u"kp", uR"(C:\My Folder)"}},
      {uR"(kp a.txt ")", {u"kp", u"a.txt"}},
      {u"", {}},
      {u"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(SplitCommandLine(c.Line)), Joined(c.Expected)) << ToUtf8(c.Line);
}

TEST(CommandLine, ArgumentsLeaveTheProgramsNameOut) {
  EXPECT_EQ(Joined(CommandLineArguments(uR"("C:\kp dir\kp.exe" "C:\My Folder\" b.txt)")),
            Joined({uR"(C:\My Folder\)", u"b.txt"}));
  EXPECT_TRUE(CommandLineArguments(u"kp.exe").empty());
  EXPECT_TRUE(CommandLineArguments(u"").empty());
}

}  // namespace
