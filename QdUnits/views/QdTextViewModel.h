#pragma once
// Everything of the text view that needs no window: the loaded text and its layout, the
// options that shape them, the text between positions and for the clipboard, selection
// ranges, search, jump targets, marks and colour-coded strings, and links under a position.
// The control owns one model and draws, scrolls and moves its caret from what it answers.
#include <cstdint>

#include "QdUnits/views/QdBinaryTextViewUtils.h"
#include "QdUnits/views/QdTextLayout.h"
#include "QdUnits/views/QdTextSource.h"
#include "QdUnits/views/QdTextViewGeometry.h"
#include "platform/base/Stream.h"
#include "platform/base/String.h"

inline constexpr char16_t kQdDefaultQuoteChars[] = u"|>";

// Patterns of the marks, found in display lines.
inline constexpr char16_t kQdTabPattern[] = u"\\t";
inline constexpr char16_t kQdHalfSpacePattern[] = u"\\x20";
inline constexpr char16_t kQdFullSpacePattern[] = u"\u3000";
// Patterns of the colour-coded strings, found in source lines.
inline constexpr char16_t kQdMailAddressPattern[] =
    u"[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9-]+(?:\\.[a-zA-Z0-9-]+)*";
inline constexpr char16_t kQdUrlPattern[] = u"(https?|ftp)://[\\w\\d/:%#\\$&\\?\\(\\)~\\.=\\+_-]+";
// Every unit a match of the pattern above can hold, as a bracket expression. No match
// runs over a unit outside it, so a search between two such units finds what a search of
// the whole line finds there.
inline constexpr char16_t kQdMailAddressChars[] = u"[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~@-]";
inline constexpr char16_t kQdUrlChars[] = u"[\\w\\d/:%#\\$&\\?\\(\\)~\\.=\\+_-]";

// The search for colour-coded strings reaches beyond the visible stretch of a source line
// to where no string can go on, but at most this many units: in a line of megabytes
// without a break (base64, say) a longer string is coloured from there.
inline constexpr int kQdColorCodedSearchMargin = 16384;

enum class TQdColorCodedKind { cckMailAddress, cckUrl, cckQuotedLine };

// True when the line begins with one of the quote characters (never for an empty set).
bool IsQuotedLine(StringView ALine, StringView AQuoteChars);

class TQdTextViewModel {
 public:
  TQdTextViewModel() = default;
  TQdTextViewModel(const TQdTextViewModel&) = delete;
  TQdTextViewModel& operator=(const TQdTextViewModel&) = delete;

  // ---- Options. Each setter stores a changed value and lays the text out again; the
  // result tells whether it changed. The column count is kept within its bounds.
  const TQdTextLayoutOptions& LayoutOptions() const { return FOptions; }
  int ColumnCount() const { return FOptions.ColumnCount; }
  const String& HangingChars() const { return FOptions.HangingChars; }
  const String& RunDownChars() const { return FOptions.RunDownChars; }
  const String& QuoteChars() const { return FQuoteChars; }
  bool SetColumnCount(int AValue);
  bool SetHangingChars(StringView AValue);
  bool SetRunDownChars(StringView AValue);
  bool SetQuoteChars(StringView AValue);
  // Copies the options without laying out again (the option object's Assign).
  void AssignOptions(const TQdTextLayoutOptions& AOptions, StringView AQuoteChars);

  // The character set of the next load.
  TQdCharacterSet CharacterSet() const { return FCharacterSet; }
  void SetCharacterSet(TQdCharacterSet AValue) { FCharacterSet = AValue; }

  // ---- Loading. The whole stream is decoded and laid out; the caller keeps the stream.
  // A stream without text (empty, only a byte-order mark, NUL first) leaves the model
  // empty with file size 0. Exceptions pass on and leave the model empty.
  void LoadFromStream(TStream& AStream);
  void Clear();
  int64_t FileSize() const { return FFileSize; }
  bool HasText() const { return FLayout.HasText(); }

  const TQdTextSource& Source() const { return FSource; }
  // Display lines and the coordinate conversions.
  const TQdTextLayout& Layout() const { return FLayout; }

  // ---- Text.
  // The text between two source positions (as CharCoordToSrcCoord gives them), both
  // included: CR LF between source lines, none for wrapping breaks, and a final CR LF
  // when the later position is a line break (or on an empty line).
  String GetSrcStr(const TQdCoord& A, const TQdCoord& B) const;
  // The clipboard text of a selection list (first and last selected character); empty
  // for an empty list. A selection reaching onto the end-of-file line ends with the last
  // line's break.
  String GetSelectedStr(const TQdCoordList& ASelection) const;
  // The length of GetSelectedStr's text, counted without building it.
  int64_t GetSelectedStrLength(const TQdCoordList& ASelection) const;

  // ---- Selections, as lists of their first and last character.
  // The characters from the smaller of A and B to the one before the larger; equal
  // positions give an empty list.
  void MakeSelectionRange(TQdCoordList& AList, const TQdCoord& A, const TQdCoord& B) const;
  // The characters AFrom to ATo, both included (ATo may be LastCoord, the last line
  // break); false and an empty list when the positions are not valid.
  bool MakeCharRangeSelection(TQdCoordList& AList, const TQdCoord& AFrom, const TQdCoord& ATo) const;
  // Every position from FirstCoord to LastCoord; false (nothing) for the empty view.
  bool MakeSelectAllSelection(TQdCoordList& AList) const;

  // ---- Search, jump and hit tests.
  // The character position where AStr begins, searched from ACharCoord on in source
  // lines (forward: the first occurrence starting at or after it; backward: the last one
  // ending before it); (-1, -1) when none. Not case-sensitive means ASCII letters only.
  // The end-of-file line counts as the position after the text's end.
  TQdCoord SearchFor(StringView AStr, bool IsCaseSensitive, const TQdCoord& ACharCoord, bool SearchForward) const;
  // The position JumpToColumnLine goes to: the character at the column, or the line's
  // last position beyond it; (-1, -1) while the file size is 0. EListError for a line
  // that does not exist.
  TQdCoord GetJumpTarget(int AColumn, int ALine) const;
  // The position under a client point; X is -1 right of a line's end, (-1, -1) outside
  // the text area or below the last line.
  TQdCoord GetCharCoordFromMouse(const TQdTextViewGeometry& AGeometry, int X, int Y) const;

  // ---- Marks and colour-coded strings of the painted lines.
  // The positions of APattern's matches in display lines AFirstLine up to AEndLine
  // (exclusive), sorted.
  void FindMarks(StringView APattern, int AFirstLine, int AEndLine, TQdCoordList& AList) const;
  // Pairs (first, last character) of the strings of a kind in the source lines of display
  // lines AFirstLine to ALastLine (the end-of-file line left out), sorted. Does nothing
  // while there is no text.
  void FindColorCodedStrs(TQdColorCodedKind AKind, int AFirstLine, int ALastLine, TQdCoordList& AList) const;

  // ---- Links.
  // Whether a valid position lies in the pair A..B.
  bool IsCharCoordInRange(const TQdCoord& ACharCoord, const TQdCoord& A, const TQdCoord& B) const;
  // The first pair of the list holding the position; APairIndexes gets its two indexes.
  bool IsCharCoordOnColorCodedStr(const TQdCoord& ACharCoord, const TQdCoordList& ACoordList,
                                  TQdCoord& APairIndexes) const;
  // The text of that pair, or the empty string.
  String GetColorCodedStr(const TQdCoordList& ACoordList, const TQdCoord& ACharCoord) const;

 private:
  void Relayout();
  // Hands F the pieces of GetSrcStr's text in order.
  template <class F>
  void ForEachSrcFragment(const TQdCoord& A, const TQdCoord& B, F&& AFragment) const;
  int64_t GetSrcStrLength(const TQdCoord& A, const TQdCoord& B) const;
  // The source positions of a selection's first and last character; false when it
  // holds no text.
  bool SelectedSrcRange(const TQdCoordList& ASelection, TQdCoord& AFirst, TQdCoord& ALast) const;

  TQdTextLayoutOptions FOptions;
  String FQuoteChars = kQdDefaultQuoteChars;
  TQdCharacterSet FCharacterSet = qcsUTF16LE;
  int64_t FFileSize = 0;
  TQdTextSource FSource;
  TQdTextLayout FLayout{FSource};
};
