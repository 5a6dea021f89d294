/*
 * Holds the loaded source text, its display layout and the layout options. It answers the view in
 * two coordinate systems: character coordinates on display lines, and 1-based source coordinates
 * on source lines. The layout converts between the two. Setters rebuild the layout when an option
 * that shapes it changes. Loading clears everything, reads the stream and builds the layout, and
 * leaves the model empty on failure. Extraction, selections, search, hit tests, regex marks and
 * colour-coded strings all rest on that layout. Selections and strings are kept in coordinate
 * lists as first/last pairs with inclusive ends.
 */
#include "QdUnits/views/QdTextViewModel.h"

#include <algorithm>
#include <bitset>
#include <memory>

#include "platform/base/RegExpr.h"

namespace {

// Line boundaries in extracted text are written as CR LF.
constexpr StringView kCrLf = u"\r\n";

// Compares in row-major order: the line decides, and the column matters only on the same line.
bool IsBefore(const TQdCoord& A, const TQdCoord& B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; }

void AddCoord(TQdCoordList& AList, const TQdCoord& ACoord) { AList.Add(std::make_unique<TQdCoordItem>(ACoord)); }

// The units of a bracket expression, looked up in a table for ASCII.
class TStringUnits {
 public:
  explicit TStringUnits(StringView AClass) : FClass(AClass) {
    // Every ASCII answer is computed once up front; any other character runs the expression on
    // each call.
    for (char16_t c = 0; c < 128; ++c) FAscii[c] = Test(c);
  }
  bool Contains(char16_t c) { return c < 128 ? FAscii[c] : Test(c); }

 private:
  bool Test(char16_t c) { return FClass.Exec(StringView(&c, 1)); }

  TRegExpr FClass;
  std::bitset<128> FAscii;
};

// Characters AFrom to ATo (1-based, both included) of a line, clipped to it.
StringView CopyOf(StringView ALine, int AFrom, int ATo) {
  // Example: on "abcdef", 2..4 gives "bcd". A start below 1 counts as 1, and an end past the line
  // is cut at its length. An empty view results when nothing remains.
  const size_t from = static_cast<size_t>(std::max(AFrom, 1)) - 1;
  const size_t to = std::min(static_cast<size_t>(std::max(ATo, 0)), ALine.size());
  return from < to ? ALine.substr(from, to - from) : StringView();
}

}  // namespace

bool IsQuotedLine(StringView ALine, StringView AQuoteChars) {
  // An empty line never counts as quoted.
  return !ALine.empty() && AQuoteChars.find(ALine.front()) != StringView::npos;
}

// ---------------------------------------------------------------------------
// Options and loading

bool TQdTextViewModel::SetColumnCount(int AValue) {
  // Clamping comes first, so an out-of-range request that maps to the current count reports no
  // change and skips the rebuild.
  AValue = ClampColumnCount(AValue);
  if (AValue == FOptions.ColumnCount) return false;
  FOptions.ColumnCount = AValue;
  Relayout();
  return true;
}

bool TQdTextViewModel::SetHangingChars(StringView AValue) {
  if (AValue == FOptions.HangingChars) return false;
  FOptions.HangingChars = String(AValue);
  Relayout();
  return true;
}

bool TQdTextViewModel::SetRunDownChars(StringView AValue) {
  if (AValue == FOptions.RunDownChars) return false;
  FOptions.RunDownChars = String(AValue);
  Relayout();
  return true;
}

bool TQdTextViewModel::SetQuoteChars(StringView AValue) {
  if (AValue == FQuoteChars) return false;
  FQuoteChars = String(AValue);
  // Quote characters only feed FindColorCodedStrs, so the layout is kept.
  return true;
}

void TQdTextViewModel::AssignOptions(const TQdTextLayoutOptions& AOptions, StringView AQuoteChars) {
  // No rebuild happens here; the layout keeps its old shape until Relayout or the next load.
  FOptions = AOptions;
  FOptions.ColumnCount = ClampColumnCount(AOptions.ColumnCount);
  FQuoteChars = String(AQuoteChars);
}

void TQdTextViewModel::Relayout() {
  // Without source lines there is nothing to lay out.
  if (FSource.LineCount() > 0) FLayout.Build(FOptions);
}

void TQdTextViewModel::Clear() {
  FLayout.Clear();
  FSource.Clear();
  FFileSize = 0;
}

void TQdTextViewModel::LoadFromStream(TStream& AStream) {
  Clear();
  try {
    // The size is read before the text. If the text turns out empty, Clear resets it to 0, and
    // GetJumpTarget then returns no target.
    FFileSize = AStream.Size();
    FSource.LoadFromStream(AStream, FCharacterSet);
    if (FSource.LineCount() == 0) {
      Clear();
      return;
    }
    FLayout.Build(FOptions);
  } catch (...) {
    // Removes any half-loaded text or layout before passing the error on.
    Clear();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Text

template <class F>
void TQdTextViewModel::ForEachSrcFragment(const TQdCoord& A, const TQdCoord& B, F&& AFragment) const {
  // The two ends may arrive in either order.
  const TQdCoord first = IsBefore(B, A) ? B : A;
  const TQdCoord last = IsBefore(B, A) ? A : B;
  const StringView lastLine = FSource.Line(last.Y);
  if (first.Y == last.Y) {
    AFragment(CopyOf(lastLine, first.X, last.X));
  } else {
    const StringView firstLine = FSource.Line(first.Y);
    AFragment(CopyOf(firstLine, first.X, static_cast<int>(firstLine.size())));
    AFragment(kCrLf);
    for (int y = first.Y + 1; y < last.Y; ++y) {
      AFragment(FSource.Line(y));
      AFragment(kCrLf);
    }
    AFragment(CopyOf(lastLine, 1, last.X));
  }
  // An end at 0, or past the last line's length, includes that line's break. On "abc", an end at 4
  // yields "abc" followed by CR LF.
  if (last.X == 0 || last.X > static_cast<int>(lastLine.size())) AFragment(kCrLf);
}

int64_t TQdTextViewModel::GetSrcStrLength(const TQdCoord& A, const TQdCoord& B) const {
  int64_t length = 0;
  // Uses the same walk as GetSrcStr, so the length matches the built string exactly.
  ForEachSrcFragment(A, B, [&length](StringView fragment) { length += static_cast<int64_t>(fragment.size()); });
  return length;
}

String TQdTextViewModel::GetSrcStr(const TQdCoord& A, const TQdCoord& B) const {
  String result;
  // Measured first, so that a large selection is built at once.
  result.reserve(static_cast<size_t>(GetSrcStrLength(A, B)));
  ForEachSrcFragment(A, B, [&result](StringView fragment) { result += fragment; });
  return result;
}

bool TQdTextViewModel::SelectedSrcRange(const TQdCoordList& ASelection, TQdCoord& AFirst, TQdCoord& ALast) const {
  if (ASelection.Count() == 0 || !HasText()) return false;
  // Only the list's first and last items count, which is how MakeSelectionRange stores them.
  const TQdCoord first = ASelection.Items(0)->Coord;
  TQdCoord last = ASelection.Items(ASelection.Count() - 1)->Coord;
  // A selection that starts on the end-of-file line has no text.
  if (!FLayout.IsValidCharCoord(first) || !FLayout.IsValidCharCoord(last) || FLayout.IsEofLine(first.Y))
    return false;
  // "[EOF]" holds no text; a selection reaching into it takes the last line's break.
  if (FLayout.IsEofLine(last.Y)) last = FLayout.LastCoord();
  AFirst = FLayout.CharCoordToSrcCoord(first);
  ALast = FLayout.CharCoordToSrcCoord(last);
  return true;
}

String TQdTextViewModel::GetSelectedStr(const TQdCoordList& ASelection) const {
  TQdCoord first, last;
  return SelectedSrcRange(ASelection, first, last) ? GetSrcStr(first, last) : String();
}

int64_t TQdTextViewModel::GetSelectedStrLength(const TQdCoordList& ASelection) const {
  TQdCoord first, last;
  return SelectedSrcRange(ASelection, first, last) ? GetSrcStrLength(first, last) : 0;
}

// ---------------------------------------------------------------------------
// Selections

void TQdTextViewModel::MakeSelectionRange(TQdCoordList& AList, const TQdCoord& A, const TQdCoord& B) const {
  // Equal ends give an empty list. Otherwise the stored pair is the earlier end and the character
  // before the later one, because the later end is exclusive.
  AList.Clear();
  if (SameCoord(A, B)) return;
  const TQdCoord first = IsBefore(B, A) ? B : A;
  const TQdCoord last = IsBefore(B, A) ? A : B;
  AddCoord(AList, first);
  AddCoord(AList, FLayout.GetPriorCharCoord(last));
}

bool TQdTextViewModel::MakeCharRangeSelection(TQdCoordList& AList, const TQdCoord& AFrom, const TQdCoord& ATo) const {
  AList.Clear();
  if (!FLayout.IsValidCharCoord(AFrom) || !FLayout.IsValidCharCoord(ATo)) return false;
  // Stepping never reaches the end-of-file line, so the end after LastCoord is its start.
  const TQdCoord last = FLayout.LastCoord();
  const TQdCoord end = SameCoord(ATo, last) ? MakeCoord(1, last.Y + 1) : FLayout.GetNextCharCoord(ATo);
  if (!FLayout.IsValidCharCoord(end)) return false;
  MakeSelectionRange(AList, AFrom, end);
  // Also false when the range from AFrom to the end is empty.
  return AList.Count() > 0;
}

bool TQdTextViewModel::MakeSelectAllSelection(TQdCoordList& AList) const {
  return MakeCharRangeSelection(AList, FLayout.FirstCoord(), FLayout.LastCoord());
}

// ---------------------------------------------------------------------------
// Search, jump and hit tests

TQdCoord TQdTextViewModel::SearchFor(StringView AStr, bool IsCaseSensitive, const TQdCoord& ACharCoord,
                                     bool SearchForward) const {
  const TQdCoord none = MakeCoord(-1, -1);
  if (AStr.empty() || !HasText() || !FLayout.IsValidCharCoord(ACharCoord)) return none;
  // Without case sensitivity, both the needle and a copy of each line are lowercased. The view
  // returned for a line points into one reused buffer, which stays valid until the next line is
  // fetched.
  const String needle = IsCaseSensitive ? String(AStr) : LowerCase(AStr);
  String folded;
  auto haystack = [&](int line) -> StringView {
    if (IsCaseSensitive) return FSource.Line(line);
    folded = LowerCase(FSource.Line(line));
    return folded;
  };
  const int lastLine = FSource.LineCount() - 1;
  // The end-of-file line lies after the text: nothing follows it, everything precedes it.
  const bool fromEnd = FLayout.IsEofLine(ACharCoord.Y);
  // From the end-of-file line, the start sits one past the end of the last source line.
  const TQdCoord start =
      fromEnd ? MakeCoord(FSource.LineLength(lastLine) + 1, lastLine) : FLayout.CharCoordToSrcCoord(ACharCoord);

  if (SearchForward) {
    if (fromEnd) return none;
    for (int line = start.Y; line <= lastLine; ++line) {
      // A match that begins exactly at the start position counts. Later lines are searched from
      // their first character, and PosEx returns a 1-based position, with 0 or less meaning no
      // match.
      const int found = PosEx(needle, haystack(line), line == start.Y ? std::max(start.X, 1) : 1);
      if (found > 0) return FLayout.SrcCoordToCharCoord(MakeCoord(found, line));
    }
  } else {
    for (int line = start.Y; line >= 0; --line) {
      const StringView text = haystack(line);
      // On the start line the match must end before the start position.
      const int found = ReversePosEx(needle, text, line == start.Y ? start.X - 1 : static_cast<int>(text.size()));
      if (found > 0) return FLayout.SrcCoordToCharCoord(MakeCoord(found, line));
    }
  }
  return none;
}

TQdCoord TQdTextViewModel::GetJumpTarget(int AColumn, int ALine) const {
  if (FFileSize == 0) return MakeCoord(-1, -1);
  TQdCoord target = FLayout.ColumnLineToCharCoord(AColumn, ALine);
  // When the layout gives X as -1, the line's position count is used instead.
  if (target.X == -1) target.X = FLayout.PositionCount(ALine);
  return target;
}

TQdCoord TQdTextViewModel::GetCharCoordFromMouse(const TQdTextViewGeometry& AGeometry, int X, int Y) const {
  const TQdCoord cell = AGeometry.ColumnLineFromPoint(X, Y);
  // Also rejects the (-1, -1) that the geometry returns outside the text area.
  if (cell.Y < 0 || cell.Y >= FLayout.LineCount()) return MakeCoord(-1, -1);
  return FLayout.ColumnLineToCharCoord(cell.X, cell.Y);
}

// ---------------------------------------------------------------------------
// Marks and colour-coded strings

void TQdTextViewModel::FindMarks(StringView APattern, int AFirstLine, int AEndLine, TQdCoordList& AList) const {
  AList.Clear();
  TRegExpr regExpr(APattern);
  // Scans display lines from AFirstLine up to AEndLine, exclusive, clipped to the layout. Matches
  // are taken on display-line text, unlike the colour-coded search, which reads source lines.
  const int end = std::min(AEndLine, FLayout.LineCount());
  for (int line = std::max(AFirstLine, 0); line < end; ++line) {
    for (bool found = regExpr.Exec(FLayout.LineStr(line)); found; found = regExpr.ExecNext())
      AddCoord(AList, MakeCoord(regExpr.MatchPos(), line));
  }
  AList.Sort();
}

void TQdTextViewModel::FindColorCodedStrs(TQdColorCodedKind AKind, int AFirstLine, int ALastLine,
                                          TQdCoordList& AList) const {
  if (!HasText()) return;
  AList.Clear();
  const int firstLine = std::max(AFirstLine, 0);
  // Capped at the last text line, so the end-of-file line is never scanned.
  const int lastLine = std::min(ALastLine, FLayout.LastCoord().Y);
  if (lastLine < firstLine) return;
  // Display lines are mapped to their source lines, so a source line is searched whole even when
  // it wraps over several rows.
  const TQdCoord firstSrc = FLayout.SrcCoord(firstLine);
  const TQdCoord lastSrc = FLayout.SrcCoord(lastLine);

  auto addPair = [&](int line, size_t start, size_t length) {
    // Each match adds two character coordinates, its first and last character. A 0-based start of
    // 4 with length 3 gives source columns 5 and 7.
    const int x = static_cast<int>(start) + 1;
    AddCoord(AList, FLayout.SrcCoordToCharCoord(MakeCoord(x, line)));
    AddCoord(AList, FLayout.SrcCoordToCharCoord(MakeCoord(x + static_cast<int>(length) - 1, line)));
  };

  if (AKind == TQdColorCodedKind::cckQuotedLine) {
    for (int line = firstSrc.Y; line <= lastSrc.Y; ++line) {
      const StringView text = FSource.Line(line);
      // The pair covers the line from its first character to its last.
      if (IsQuotedLine(text, FQuoteChars)) addPair(line, 0, text.size());
    }
    AList.Sort();
    return;
  }

  const bool url = AKind == TQdColorCodedKind::cckUrl;
  TRegExpr regExpr(url ? kQdUrlPattern : kQdMailAddressPattern);
  TStringUnits units(url ? kQdUrlChars : kQdMailAddressChars);
  for (int line = firstSrc.Y; line <= lastSrc.Y; ++line) {
    const StringView text = FSource.Line(line);
    // The visible stretch: only the first and last source lines can reach beyond the
    // painted rows. The search widens it to where no string can go on.
    size_t from = 0;
    size_t to = text.size();
    // firstSrc.X - 1 is the 0-based offset where the first painted row starts. On the last source
    // line, the painted part ends PositionCount(lastLine) positions after that row's 0-based
    // start.
    if (line == firstSrc.Y) from = static_cast<size_t>(std::max(firstSrc.X - 1, 0));
    if (line == lastSrc.Y)
      to = std::min(to, static_cast<size_t>(std::max(lastSrc.X - 1, 0) + FLayout.PositionCount(lastLine)));
    if (from >= to) continue;
    const size_t margin = kQdColorCodedSearchMargin;
    const size_t lowest = from > margin ? from - margin : 0;
    while (from > lowest && units.Contains(text[from - 1])) --from;
    const size_t highest = std::min(text.size(), to + margin);
    while (to < highest && units.Contains(text[to])) ++to;
    const StringView window = text.substr(from, to - from);
    for (bool found = regExpr.Exec(window); found; found = regExpr.ExecNext())
      addPair(line, from + static_cast<size_t>(regExpr.MatchPos()) - 1, static_cast<size_t>(regExpr.MatchLen()));
  }
  AList.Sort();
}

// ---------------------------------------------------------------------------
// Links

bool TQdTextViewModel::IsCharCoordInRange(const TQdCoord& ACharCoord, const TQdCoord& A, const TQdCoord& B) const {
  if (!FLayout.IsValidCharCoord(ACharCoord)) return false;
  const TQdCoord& p = ACharCoord;
  // Both ends are inclusive, and A must not come after B.
  if (A.Y == B.Y) return p.Y == A.Y && A.X <= p.X && p.X <= B.X;
  // Lines strictly between the two ends match at any column.
  return (p.Y == A.Y && p.X >= A.X) || (p.Y > A.Y && p.Y < B.Y) || (p.Y == B.Y && p.X <= B.X);
}

bool TQdTextViewModel::IsCharCoordOnColorCodedStr(const TQdCoord& ACharCoord, const TQdCoordList& ACoordList,
                                                  TQdCoord& APairIndexes) const {
  // Pairs are (0,1), (2,3) and so on, and a trailing odd item is ignored. The first pair that
  // contains the coordinate wins, and its indexes are returned in X and Y.
  for (int i = 0; i + 1 < ACoordList.Count(); i += 2) {
    if (IsCharCoordInRange(ACharCoord, ACoordList.Items(i)->Coord, ACoordList.Items(i + 1)->Coord)) {
      APairIndexes = MakeCoord(i, i + 1);
      return true;
    }
  }
  return false;
}

String TQdTextViewModel::GetColorCodedStr(const TQdCoordList& ACoordList, const TQdCoord& ACharCoord) const {
  TQdCoord pair;
  if (!IsCharCoordOnColorCodedStr(ACharCoord, ACoordList, pair)) return String();
  const TQdCoord first = ACoordList.Items(pair.X)->Coord;
  const TQdCoord last = ACoordList.Items(pair.Y)->Coord;
  // Pairs found before a re-layout may no longer name text positions.
  if (!FLayout.IsValidCharCoord(first) || !FLayout.IsValidCharCoord(last) || FLayout.IsEofLine(last.Y))
    return String();
  // Both ends are inclusive, so the returned text runs through the last character.
  return GetSrcStr(FLayout.CharCoordToSrcCoord(first), FLayout.CharCoordToSrcCoord(last));
}
