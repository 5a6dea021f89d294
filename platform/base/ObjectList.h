#pragma once
// A list that owns its items: deleting an entry or clearing the list frees the items.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Format.h"

inline EListError ListIndexError(int index) { return EListError(Format(kSListIndexError, {index})); }

template <class T>
class TObjectList {
 public:
  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&&) = default;
  TObjectList& operator=(TObjectList&&) = default;
  virtual ~TObjectList() = default;

  // Takes ownership; returns the new item's index.
  int Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return Count() - 1;
  }

  // Takes ownership and places the item at the index (0..Count).
  void Insert(int index, std::unique_ptr<T> item) {
    if (index < 0 || index > Count()) throw ListIndexError(index);
    FItems.insert(FItems.begin() + index, std::move(item));
  }

  T* Items(int index) const { return FItems[CheckedIndex(index)].get(); }

  void Delete(int index) { FItems.erase(FItems.begin() + CheckedIndex(index)); }

  int Count() const { return static_cast<int>(FItems.size()); }

  void Clear() { FItems.clear(); }

 protected:
  // Orders the items by a strict weak ordering on items.
  template <class Less>
  void SortBy(Less less) {
    std::sort(FItems.begin(), FItems.end(),
              [&less](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return less(*a, *b); });
  }

 private:
  size_t CheckedIndex(int index) const {
    if (index < 0 || index >= Count()) throw ListIndexError(index);
    return static_cast<size_t>(index);
  }

  std::vector<std::unique_ptr<T>> FItems;
};
