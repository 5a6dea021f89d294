/*
 * Checks TRegExpr, which compiles a pattern in its constructor and is driven by Exec and then
 * repeated ExecNext calls. Each match is reported as a 1-based MatchPos and a MatchLen. Local
 * helpers collect all matches as positions or as matched substrings. Tables check the mail and URL
 * patterns, the priority of operators, character classes and escapes. Bad patterns must throw
 * ERegExprError, a failed search leaves zeros, and megabyte subjects check that matching neither
 * recurses per character nor takes more than linear time.
 */
#include "platform/base/RegExpr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TMatch {
  int Pos;
  int Len;
  // Defaulted equality lets whole vectors of matches be compared in EXPECT_EQ.
  friend bool operator==(const TMatch&, const TMatch&) = default;
};

std::vector<TMatch> AllMatches(StringView pattern, StringView subject) {
  TRegExpr regExpr(pattern);
  std::vector<TMatch> matches;
  // Exec starts at the beginning of the subject. ExecNext continues after the previous match until
  // it returns false.
  for (bool found = regExpr.Exec(subject); found; found = regExpr.ExecNext())
    matches.push_back({regExpr.MatchPos(), regExpr.MatchLen()});
  return matches;
}

// The matched texts, for tables that read more easily by content.
std::vector<String> MatchedTexts(StringView pattern, StringView subject) {
  std::vector<String> texts;
  for (const TMatch& m : AllMatches(pattern, subject))
    texts.emplace_back(subject.substr(static_cast<size_t>(m.Pos) - 1, static_cast<size_t>(m.Len)));
  return texts;
}

// Brackets each text so that empty matches stay visible in failure output.
std::string Show(const std::vector<String>& texts) {
  std::string out;
  for (const String& t : texts) out += "[" + ToUtf8(t) + "]";
  return out;
}

// Only ASCII ranges appear in the classes, so letters outside ASCII never match.
constexpr char16_t kMail[] = u"[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9-]+(?:\\.[a-zA-Z0-9-]+)*";
// The subject row with a Japanese path stops before that path, so \w accepts no such letters here.
constexpr char16_t kUrl[] = u"(https?|ftp)://[\\w\\d/:%#\\$&\\?\\(\\)~\\.=\\+_-]+";

}  // namespace

TEST(RegExpr, MarkPatternsGivePositionsAndLengths) {
  EXPECT_EQ(AllMatches(u"\\t", u"a\tb\t\t"), (std::vector<TMatch>{{2, 1}, {4, 1}, {5, 1}}));
  EXPECT_EQ(AllMatches(u"\\x20", u" a  b"), (std::vector<TMatch>{{1, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(AllMatches(u"\u3000", u"\u3042\u3000\u3044\u3000"), (std::vector<TMatch>{{2, 1}, {4, 1}}));
  EXPECT_TRUE(AllMatches(u"\\t", u"").empty());
}

TEST(RegExpr, ViewPatterns) {
  struct Case {
    const char16_t* Pattern;
    const char16_t* Subject;
    std::vector<String> Expected;
  };
  // "a@b." yields a@b because a dot must be followed by a label character. '@' is outside the URL
  // class, so the match ends there. "xhttps" matches from "https" because the pattern is not
  // anchored.
  const Case cases[] = {
      {kMail, u"mail: user.name+tag@example.co.jp \u3067\u3059", {u"user.name+tag@example.co.jp"}},
      {kMail, u"a@b. and first@a.b-c second@x", {u"a@b", u"first@a.b-c", u"second@x"}},
      {kMail, u"@nolocal local@ @", {}},
      {kMail, u"{odd}|~chars-@host", {u"{odd}|~chars-@host"}},
      {kMail, u"\u3042\u3044@\u3046", {}},
      {kUrl, u"see http://example.com/a?b=c&d=(e)~f#g; next", {u"http://example.com/a?b=c&d=(e)~f#g"}},
      {kUrl, u"https://x ftp://host/file_1.txt", {u"https://x", u"ftp://host/file_1.txt"}},
      {kUrl, u"HTTP://upper Https://mixed httpx://no http://", {}},
      {kUrl, u"http://a.jp/\u30D1\u30B9 http://\u4F8B", {u"http://a.jp/"}},
      {kUrl, u"http://user@host/", {u"http://user"}},
      {kUrl, u"xhttps://y", {u"https://y"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchedTexts(c.Pattern, c.Subject), c.Expected)
        << ToUtf8(c.Pattern) << " on " << ToUtf8(c.Subject) << ": " << Show(MatchedTexts(c.Pattern, c.Subject));
}

TEST(RegExpr, SyntaxAndPriorities) {
  struct Case {
    const char16_t* Pattern;
    const char16_t* Subject;
    std::vector<String> Expected;
  };
  // x* on "ab" gives three empty matches: at 1, at 2 and after the end. A ']' placed first in a
  // class is literal. '.' does not match a newline. The emoji pattern matches its surrogate pair
  // as one character.
  const Case cases[] = {
      {u"a|ab", u"ab", {u"a"}},  // the first alternative that matches wins
      {u"ab|a", u"ab", {u"ab"}},
      {u"a+", u"aaa baa", {u"aaa", u"aa"}},
      {u"a+?", u"aaa", {u"a", u"a", u"a"}},
      {u"a*?b", u"aab", {u"aab"}},
      {u"colou?r", u"color colour", {u"color", u"colour"}},
      {u"(?:ab)+c", u"abababc", {u"abababc"}},
      {u"(a|b)*c", u"xabbac", {u"abbac"}},
      {u"^ab", u"abab", {u"ab"}},
      {u"b$", u"bab", {u"b"}},
      {u"^.*$", u"whole line", {u"whole line"}},
      {u"x*", u"ab", {u"", u"", u""}},
      {u"[^a-c]", u"abcd", {u"d"}},
      {u"[]a]", u"]b", {u"]"}},
      {u"[a-]", u"-b", {u"-"}},
      {u"[\\d.]+", u"v1.25x", {u"1.25"}},
      {u"\\d\\s\\w", u"1 a 2\tb", {u"1 a", u"2\tb"}},
      {u"[\\W]", u"a-b", {u"-"}},
      {u"\\D+", u"12ab34", {u"ab"}},
      {u"\\x41\\x{3042}\\u3044", u"A\u3042\u3044", {u"A\u3042\u3044"}},
      {u"\\.\\$\\(\\)", u"a.$()", {u".$()"}},
      {u"\\t\\n\\r\\f\\v", u"\t\n\r\f\v", {u"\t\n\r\f\v"}},
      {u"a.c", u"a\nc abc", {u"abc"}},
      {u"ABC", u"abc ABC", {u"ABC"}},  // case-sensitive
      {u"\U0001F600", u"x\U0001F600", {u"\U0001F600"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchedTexts(c.Pattern, c.Subject), c.Expected)
        << ToUtf8(c.Pattern) << " on " << ToUtf8(c.Subject) << ": " << Show(MatchedTexts(c.Pattern, c.Subject));
}

TEST(RegExpr, BadPatternsRaise) {
  // Each must throw: unbalanced parentheses or brackets, a quantifier with nothing to repeat or
  // one that is doubled, a counted repeat, an unknown escape, too few hex digits, a lookahead, a
  // reversed range, or a trailing backslash.
  for (const char16_t* pattern : {u"(", u")", u"a)", u"[abc", u"a**", u"*a", u"a{2}", u"\\q", u"\\x4", u"(?=a)",
                                  u"[b-a]", u"a\\", u"+"})
    EXPECT_THROW(TRegExpr{pattern}, ERegExprError) << ToUtf8(pattern);
  EXPECT_NO_THROW(TRegExpr{u"a{b}"});  // a brace that is no count is a character
}

TEST(RegExpr, NoMatchLeavesZeroes) {
  TRegExpr regExpr(u"z");
  EXPECT_FALSE(regExpr.Exec(u"abc"));
  // After a failed Exec both match fields are 0, and ExecNext stays false.
  EXPECT_EQ(regExpr.MatchPos(), 0);
  EXPECT_EQ(regExpr.MatchLen(), 0);
  EXPECT_FALSE(regExpr.ExecNext());
}

// Lines of a megabyte: no recursion per character, and time linear in the length.
TEST(RegExpr, MegabyteLines) {
  const size_t n = 1 << 20;
  String letters(n, u'a');

  // One match from position 1, with length n plus the 4 units of "@b.c".
  EXPECT_EQ(AllMatches(kMail, letters + u"@b.c"), (std::vector<TMatch>{{1, static_cast<int>(n) + 4}}));
  // Without '@' there is no match, and the search must still finish in time.
  EXPECT_TRUE(AllMatches(kMail, letters).empty());
  // Exponential for a backtracking matcher.
  EXPECT_TRUE(AllMatches(u"(a|aa)*c", StringView(letters).substr(0, 65536)).empty());

  String words;
  while (words.size() < n) words += u"word \u3042 ";
  const size_t at = words.size();
  words += u"http://example.com/end";
  EXPECT_EQ(AllMatches(kUrl, words), (std::vector<TMatch>{{static_cast<int>(at) + 1, 22}}));
  // n tabs give n separate one-unit matches.
  EXPECT_EQ(AllMatches(u"\\t", String(n, u'\t')).size(), n);
}
