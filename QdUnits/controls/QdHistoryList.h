#pragma once
// The history edit's arithmetic: its sorted list of entries (each once), the entries
// that match a typed text, and how keys, the wheel and the screen move and place the
// drop-down list.
#include <functional>
#include <vector>

#include "platform/base/String.h"

// Orders two texts: < 0, 0 (equal) or > 0.
using TQdStringCompare = std::function<int(StringView A, StringView B, bool CaseSensitive)>;

// Sorted texts without duplicates; equal means equal by the comparison (with or without
// case as CaseSensitive says).
class TQdHistoryList {
 public:
  explicit TQdHistoryList(TQdStringCompare Compare);

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::vector<String>& Items() const { return FItems; }
  // Raises EListError outside 0..Count-1.
  const String& Strings(int Index) const;
  // Puts the text in its place; an equal text already there keeps the list as it is.
  // Returns the text's index either way.
  int Add(const String& S);
  // -1 when not there.
  int IndexOf(StringView S) const;
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  bool CaseSensitive() const { return FCaseSensitive; }
  // Sorts again by the new comparison.
  void SetCaseSensitive(bool value);

 private:
  // True when found; Index is where it is or would go.
  bool Find(StringView S, int& Index) const;

  TQdStringCompare FCompare;
  std::vector<String> FItems;
  bool FCaseSensitive = false;
};

// Upper-cases a text in place.
using TQdUpperCase = std::function<void(String& S)>;

// The entries (in their order) that match a typed text without regard to case: for one
// character those that begin with it, for more those that contain it.
void QdRefineHistory(const std::vector<String>& Entries, StringView Typed, const TQdUpperCase& Upper,
                     std::vector<String>& Result);

enum class TQdListKey { Up, Down, PageUp, PageDown, Home, End };

// The row a key selects in a list of Count (> 0) rows showing PageRows at once; Selected
// -1 means none. Up at the first row and Down at the last one wrap only when Released
// (the key went up since it last moved the list); Up and Down clear Released.
int QdListKeyMove(TQdListKey Key, int Selected, int Count, int PageRows, bool& Released);

// The top row after a wheel notch: down by one while rows remain below the page, else
// back to the first; up by one, from the first to the last page.
int QdListWheelTopRow(bool Down, int TopRow, int Count, int PageRows);

// Rows of RowHeight at most ItemCount of them, and the 1-pixel frame; 0 without rows.
int QdHistoryListHeight(int RowHeight, int Rows, int ItemCount);

// The list's top: Below (the screen y under the edit) unless the list would reach the
// work area's bottom there; then above the edit.
int QdHistoryListTop(int Below, int EditHeight, int ListHeight, int WorkAreaBottom);
