/*
 * Checks the collection base class through a small subclass whose Add and Insert wrap InsertItem
 * and whose Update override counts its calls. The tests cover IDs that come from a counter that
 * only grows, Update held back until the outermost EndUpdate, moving an item with SetIndex, and
 * out-of-range indices that raise EListError without changing the items or firing an update.
 */
#include "platform/base/Collection.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Exception.h"

namespace {

class TItem : public TCollectionItem {};

class TCountingCollection : public TCollection {
 public:
  // Passing Count() as the index appends at the end. The downcast of InsertItem's result holds
  // because only TItem objects are ever inserted here.
  TItem* Add() { return static_cast<TItem*>(InsertItem(Count(), std::make_unique<TItem>())); }
  TItem* Insert(int index) { return static_cast<TItem*>(InsertItem(index, std::make_unique<TItem>())); }
  // Number of Update calls so far. The tests read it before and after a change or a batch.
  int Updates = 0;

 protected:
  void Update(TCollectionItem*) override { ++Updates; }
};

TEST(Collection, IdsAreNeverHandedOutTwice) {
  TCountingCollection c;
  TItem* a = c.Add();
  TItem* b = c.Add();
  TItem* last = c.Add();
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(b->ID(), 1);
  const int lastId = last->ID();
  c.Delete(2);  // the newest id goes; the next item must not get it again
  // IDs 0, 1 and 2 were handed out. After 2 is deleted the new item gets 3, not 2 again.
  TItem* d = c.Insert(0);
  EXPECT_EQ(d->ID(), 3);
  EXPECT_EQ(c.FindItemID(lastId), nullptr);
  EXPECT_EQ(c.FindItemID(1), b);
  // Inserting at index 0 shifted b from index 1 to 2.
  EXPECT_EQ(b->Index(), 2);
  c.Clear();
  // Clear removes the items but keeps the counter, so the next ID after 3 is 4.
  EXPECT_EQ(c.Add()->ID(), 4);
}

TEST(Collection, UpdateWaitsForTheOutermostEndUpdate) {
  TCountingCollection c;
  c.Add();
  // Outside an update block, each change calls Update once.
  EXPECT_EQ(c.Updates, 1);
  c.BeginUpdate();
  c.BeginUpdate();
  c.Add();
  c.Delete(0);
  c.Item(0)->SetIndex(0);
  // The inner EndUpdate drops the count from 2 to 1, so the add, the delete and the move are still
  // held back.
  c.EndUpdate();
  EXPECT_EQ(c.Updates, 1);
  // Only the outermost EndUpdate fires, and the three held-back changes give a single Update.
  c.EndUpdate();
  EXPECT_EQ(c.Updates, 2);
  // An extra EndUpdate keeps the count at 0 and updates again.
  c.EndUpdate();
  EXPECT_EQ(c.UpdateCount(), 0);
  EXPECT_EQ(c.Updates, 3);
}

TEST(Collection, SetIndexMovesTheItem) {
  TCountingCollection c;
  TItem* a = c.Add();
  TItem* b = c.Add();
  TItem* d = c.Add();
  a->SetIndex(2);
  EXPECT_EQ(c.Item(0), b);
  EXPECT_EQ(c.Item(1), d);
  EXPECT_EQ(c.Item(2), a);
  // Index 3 is past the last of three items. The throw leaves a at index 2.
  EXPECT_THROW(a->SetIndex(3), EListError);
  EXPECT_EQ(a->Index(), 2);
}

TEST(Collection, BadIndicesRaiseAndChangeNothing) {
  TCountingCollection c;
  c.Add();
  const int updates = c.Updates;
  EXPECT_THROW(c.Item(1), EListError);
  EXPECT_THROW(c.Item(-1), EListError);
  EXPECT_THROW(c.Delete(1), EListError);
  EXPECT_THROW(c.Insert(2), EListError);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(c.Updates, updates);
  // An item never added to any collection reports index -1, and IndexOf does not find it.
  TItem stray;
  EXPECT_EQ(c.IndexOf(&stray), -1);
  EXPECT_EQ(stray.Index(), -1);
}

}  // namespace
