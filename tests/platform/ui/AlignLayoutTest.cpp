#include "platform/ui/AlignLayout.h"

#include <gtest/gtest.h>

#include <vector>

static void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

struct AlignCase {
  const char* name;
  TRect client;
  std::vector<TAlignItem> items;
  std::vector<TRect> expected;
};

class AlignLayoutTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignLayoutTest, PlacesItemsAlongTheEdges) {
  AlignCase c = GetParam();
  AlignItems(c.client, c.items);
  ASSERT_EQ(c.items.size(), c.expected.size());
  for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(c.items[i].Bounds, c.expected[i]) << "item " << i;
}

// The main window's frame in small: a list panel left, a splitter right of it, a tab
// strip on top, a find bar and an info panel at the bottom, a view filling the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignLayoutTest,
    ::testing::Values(
        AlignCase{"all five",
                  {0, 0, 200, 100},
                  {{alTop, {0, 0, 10, 20}},
                   {alBottom, {0, 0, 10, 10}},
                   {alLeft, {0, 0, 30, 10}},
                   {alRight, {0, 0, 40, 10}},
                   {alClient, {5, 5, 6, 6}}},
                  {{0, 0, 200, 20}, {0, 90, 200, 100}, {0, 20, 30, 90}, {160, 20, 200, 90}, {30, 20, 160, 90}}},
        // Order within a stack follows the current positions, not the list order.
        AlignCase{"tops by position",
                  {0, 0, 100, 100},
                  {{alTop, {0, 40, 10, 70}}, {alTop, {0, 0, 10, 26}}},
                  {{0, 26, 100, 56}, {0, 0, 100, 26}}},
        AlignCase{"bottoms from the bottom up",
                  {0, 0, 100, 100},
                  {{alBottom, {0, 50, 10, 60}}, {alBottom, {0, 90, 10, 100}}},
                  {{0, 80, 100, 90}, {0, 90, 100, 100}}},
        AlignCase{
            "lefts and rights by position",
            {0, 0, 100, 50},
            {{alLeft, {20, 0, 30, 9}}, {alLeft, {0, 0, 5, 9}}, {alRight, {90, 0, 100, 9}}, {alRight, {60, 0, 62, 9}}},
            {{5, 0, 15, 50}, {0, 0, 5, 50}, {90, 0, 100, 50}, {88, 0, 90, 50}}},
        // A hidden bar shown again comes back where it was: the same top as its
        // neighbour, and the list order breaks the tie.
        AlignCase{"ties keep the given order",
                  {0, 0, 100, 100},
                  {{alTop, {0, 0, 100, 26}}, {alTop, {0, 0, 100, 30}}},
                  {{0, 0, 100, 26}, {0, 26, 100, 56}}},
        AlignCase{"an inset client area",
                  {2, 3, 98, 77},
                  {{alTop, {0, 0, 1, 10}}, {alClient, {0, 0, 0, 0}}},
                  {{2, 3, 98, 13}, {2, 13, 98, 77}}},
        AlignCase{"too little room leaves empty, never negative, sizes",
                  {0, 0, 50, 30},
                  {{alTop, {0, 0, 1, 20}}, {alBottom, {0, 0, 1, 20}}, {alClient, {0, 0, 0, 0}}},
                  {{0, 0, 50, 20}, {0, 10, 50, 30}, {0, 20, 50, 20}}},
        AlignCase{"alNone stays put",
                  {0, 0, 100, 100},
                  {{alNone, {7, 8, 9, 10}}, {alClient, {0, 0, 1, 1}}},
                  {{7, 8, 9, 10}, {0, 0, 100, 100}}}),
    [](const ::testing::TestParamInfo<AlignCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
