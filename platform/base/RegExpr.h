#pragma once
// Regular expressions over UTF-16 lines, case-sensitive, with the syntax the text view's
// patterns need: literals, ".", bracket classes with ranges, the escapes \t \n \r \f \v
// \xHH \x{H..} \uHHHH, the ASCII classes \d \w \s (and \D \W \S), groups "( )" and
// "(?: )", alternation, the quantifiers * + ? (greedy, or lazy with a further ?) and the
// anchors ^ and $ (start and end of the subject).
//
// Matching runs every alternative side by side over the subject (no backtracking and no
// recursion per character), so a line of many megabytes takes time proportional to its
// length times the size of the pattern, and constant stack.
#include <cstdint>
#include <memory>

#include "platform/base/Exception.h"
#include "platform/base/String.h"

KP_DECLARE_EXCEPTION(ERegExprError, Exception)

class TRegExpr {
 public:
  // Raises ERegExprError for a pattern outside the syntax above.
  explicit TRegExpr(StringView APattern);
  ~TRegExpr();
  TRegExpr(const TRegExpr&) = delete;
  TRegExpr& operator=(const TRegExpr&) = delete;

  // The first match in ASubject; the subject must stay alive while matches are read.
  bool Exec(StringView ASubject);
  // The next match after the last one (one unit further on after an empty match).
  bool ExecNext();

  // The whole match: its 1-based index in the subject and its length; 0 without a match.
  int MatchPos() const { return FMatched ? static_cast<int>(FMatchStart) + 1 : 0; }
  int MatchLen() const { return FMatched ? static_cast<int>(FMatchEnd - FMatchStart) : 0; }

 private:
  struct TProgram;

  bool SearchFrom(size_t AFrom);

  std::unique_ptr<TProgram> FProgram;
  StringView FSubject;
  bool FMatched = false;
  size_t FMatchStart = 0;
  size_t FMatchEnd = 0;
};
