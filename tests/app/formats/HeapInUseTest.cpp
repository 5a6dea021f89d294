#include "tests/app/formats/HeapInUse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#ifdef KP_HEAP_IN_USE
namespace {

// What this thread takes and gives back counts to the byte; what another thread takes,
// holds and gives back meanwhile never does.
TEST(HeapInUse, CountsOnlyTheBlocksOfThisThread) {
  ASSERT_TRUE(HeapInUse());
  constexpr size_t kOther = size_t{1} << 20;
  std::latch goTake(1), taken(1), goFree(1), freed(1);
  std::unique_ptr<uint8_t[]> other;
  std::thread thread([&] {
    goTake.wait();
    other.reset(new uint8_t[kOther]);
    taken.count_down();
    goFree.wait();
    other.reset();
    freed.count_down();
  });

  const int64_t start = *HeapInUse();
  std::vector<uint8_t> mine(1000);
  EXPECT_EQ(*HeapInUse() - start, 1000);
  mine.reserve(3000);
  EXPECT_EQ(*HeapInUse() - start, 3000);

  goTake.count_down();
  taken.wait();
  EXPECT_EQ(*HeapInUse() - start, 3000) << "while another thread holds a block";
  goFree.count_down();
  freed.wait();
  EXPECT_EQ(*HeapInUse() - start, 3000) << "after another thread gave its block back";

  mine = std::vector<uint8_t>();
  EXPECT_EQ(*HeapInUse() - start, 0);
  thread.join();
}

}  // namespace
#endif  // only where the allocator can tell
