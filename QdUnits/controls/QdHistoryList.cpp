/*
 * Implements the sorted, duplicate-free history and the plain functions the history edit uses to
 * refine entries, move the selection, scroll with the wheel and size and place its drop-down.
 * TQdHistoryList keeps FItems ordered by FCompare under its FCaseSensitive flag. Find's binary
 * search serves Add, IndexOf and the insertion point alike, and SetCaseSensitive sorts again so
 * that the search stays valid.
 */
#include "QdUnits/controls/QdHistoryList.h"

#include <algorithm>

#include "platform/base/ObjectList.h"

TQdHistoryList::TQdHistoryList(TQdStringCompare Compare) : FCompare(std::move(Compare)) {}

const String& TQdHistoryList::Strings(int Index) const {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

bool TQdHistoryList::Find(StringView S, int& Index) const {
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    // This form of the midpoint keeps low + high from overflowing.
    const int middle = low + (high - low) / 2;
    const int order = FCompare(FItems[static_cast<size_t>(middle)], S, FCaseSensitive);
    if (order < 0) {
      low = middle + 1;
    } else if (order > 0) {
      high = middle - 1;
    } else {
      Index = middle;
      return true;
    }
  }
  // When S is not found, low is the first item ordered after S, the place Add inserts it: for
  // items a, c, e and S b, the search ends with low 1.
  Index = low;
  return false;
}

int TQdHistoryList::Add(const String& S) {
  int index = 0;
  // An equal item leaves the list as it is, and its index is returned.
  if (!Find(S, index)) FItems.insert(FItems.begin() + index, S);
  return index;
}

int TQdHistoryList::IndexOf(StringView S) const {
  int index = 0;
  return Find(S, index) ? index : -1;
}

void TQdHistoryList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

void TQdHistoryList::SetCaseSensitive(bool value) {
  if (value == FCaseSensitive) return;
  FCaseSensitive = value;
  // The stable sort keeps the order of items that compare equal, such as texts that become equal
  // when case stops counting.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const String& a, const String& b) { return FCompare(a, b, FCaseSensitive) < 0; });
}

void QdRefineHistory(const std::vector<String>& Entries, StringView Typed, const TQdUpperCase& Upper,
                     std::vector<String>& Result) {
  // Matches go into the strings Result already has, so that refining again while the
  // user types allocates little.
  size_t count = 0;
  auto add = [&](const String& s) {
    if (count < Result.size())
      Result[count] = s;
    else
      Result.push_back(s);
    ++count;
  };
  if (!Typed.empty()) {
    String typed(Typed);
    Upper(typed);
    // One typed character matches only at an entry's start; longer text matches anywhere. Typed a
    // finds Apple but not Banana; typed an finds Banana.
    const bool prefix = typed.size() == 1;
    String entry;
    for (const String& s : Entries) {
      if (prefix) {
        if (s.empty()) continue;
        // Only the first character is copied and upper-cased, not the whole entry.
        entry.assign(1, s[0]);
      } else {
        // An entry shorter than the typed text cannot contain it.
        if (s.size() < typed.size()) continue;
        entry = s;
      }
      Upper(entry);
      if (prefix ? entry[0] == typed[0] : entry.find(typed) != String::npos) add(s);
    }
  }
  // Drops strings left over from an earlier, longer result; an empty Typed leaves Result empty.
  Result.resize(count);
}

int QdListKeyMove(TQdListKey Key, int Selected, int Count, int PageRows, bool& Released) {
  const int last = Count - 1;
  switch (Key) {
    case TQdListKey::Home:
      return 0;
    case TQdListKey::End:
      return last;
    case TQdListKey::PageUp:
      // Moves by PageRows-1, so the old row stays in view: from row 12 with 10 rows a page it goes
      // to 3. With none selected it jumps to the last row.
      return Selected < 0 ? last : std::max(Selected - PageRows + 1, 0);
    case TQdListKey::PageDown:
      return Selected < 0 ? 0 : std::min(Selected + PageRows - 1, last);
    case TQdListKey::Up: {
      int row = Selected;
      if (Selected >= 1)
        row = Selected - 1;
      else if (Released)
        row = last;
      Released = false;
      return row;
    }
    case TQdListKey::Down: {
      int row = Selected;
      if (Selected < last)
        row = Selected + 1;
      else if (Released)
        row = 0;
      Released = false;
      return row;
    }
  }
  return Selected;
}

int QdListWheelTopRow(bool Down, int TopRow, int Count, int PageRows) {
  const int lastPage = std::max(Count - PageRows, 0);
  if (Down) return TopRow < lastPage ? TopRow + 1 : 0;
  return TopRow > 0 ? TopRow - 1 : lastPage;
}

int QdHistoryListHeight(int RowHeight, int Rows, int ItemCount) {
  if (Rows <= 0) return 0;
  return RowHeight * std::min(Rows, ItemCount) + 2;
}

int QdHistoryListTop(int Below, int EditHeight, int ListHeight, int WorkAreaBottom) {
  if (WorkAreaBottom <= ListHeight + Below) return Below - EditHeight - ListHeight;
  return Below;
}
