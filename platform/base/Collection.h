#pragma once
// An ordered collection that owns its items and reports changes through Update, which an
// update bracket defers to its end. Each item gets an id when it joins; one collection
// never hands out an id twice, so an owner can find an item again by it after other items
// were added, moved or deleted.
#include <memory>
#include <vector>

class TCollection;

class TCollectionItem {
 public:
  TCollectionItem() = default;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;
  virtual ~TCollectionItem() = default;

  TCollection* Collection() const { return FCollection; }
  // Given when the item joins its collection; -1 before.
  int ID() const { return FID; }
  // Position in the collection; -1 while in none.
  int Index() const;
  // Moves the item to the position; EListError outside 0..Count-1.
  void SetIndex(int value);

 protected:
  // Reports a change of this item (AllItems: of the whole collection) to the collection.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = -1;
};

class TCollection {
 public:
  TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  virtual ~TCollection();

  int Count() const { return static_cast<int>(FItems.size()); }
  // EListError outside 0..Count-1.
  TCollectionItem* Item(int index) const;
  // -1 when the item is not in this collection.
  int IndexOf(const TCollectionItem* item) const;
  // nullptr when no item has the id.
  TCollectionItem* FindItemID(int id) const;

  // Frees the item at the index (EListError outside 0..Count-1), then Changed.
  void Delete(int index);
  // Frees every item, then Changed.
  void Clear();

  // Update waits while a bracket is open; the last EndUpdate runs it once. An EndUpdate
  // without a BeginUpdate keeps the count at 0 and still runs it.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 protected:
  // Takes the item, places it at the index (0..Count, else EListError), gives it the next
  // id, then Changed. Returns the item.
  TCollectionItem* InsertItem(int index, std::unique_ptr<TCollectionItem> item);
  // Update(nullptr) unless a bracket is open.
  void Changed();
  // Called after changes outside a bracket: item = the changed item, nullptr = many.
  virtual void Update(TCollectionItem* item) {}

 private:
  friend class TCollectionItem;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
};
