/*
 * Implements the owned, ordered item list. Items live in unique_ptrs, and each change ends in
 * Changed, which calls Update only while no update bracket is open.
 */
#include "platform/base/Collection.h"

#include <algorithm>
#include <utility>

#include "platform/base/ObjectList.h"

int TCollectionItem::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

void TCollectionItem::SetIndex(int value) {
  if (!FCollection) return;
  auto& items = FCollection->FItems;
  const int current = Index();
  // The range is checked before anything moves. Erasing first and then inserting at value puts the
  // item at exactly that index.
  if (value < 0 || value >= FCollection->Count()) throw ListIndexError(value);
  if (current == value) return;
  std::unique_ptr<TCollectionItem> self = std::move(items[current]);
  items.erase(items.begin() + current);
  items.insert(items.begin() + value, std::move(self));
  // Reported as a change of all items, since every item between the old and the new position
  // shifts its index.
  Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TCollection::~TCollection() {
  // No Update from a collection that is going away.
  FItems.clear();
}

TCollectionItem* TCollection::Item(int index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  return FItems[index].get();
}

int TCollection::IndexOf(const TCollectionItem* item) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == item) return i;
  return -1;
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (const auto& item : FItems)
    if (item->FID == id) return item.get();
  return nullptr;
}

void TCollection::Delete(int index) {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  // Erasing the unique_ptr destroys the item before Update runs.
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TCollection::EndUpdate() {
  // Only the EndUpdate that brings the count to 0 reaches Update; inner ones are absorbed by
  // Changed.
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

TCollectionItem* TCollection::InsertItem(int index, std::unique_ptr<TCollectionItem> item) {
  if (index < 0 || index > Count()) throw ListIndexError(index);
  TCollectionItem* result = item.get();
  result->FCollection = this;
  // FNextID only grows, so deleting an item never frees its id for reuse.
  result->FID = FNextID++;
  FItems.insert(FItems.begin() + index, std::move(item));
  Changed();
  return result;
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}
