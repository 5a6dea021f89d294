#include "QdUnits/controls/QdGridMath.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const TQdGridMove& m, std::ostream* os) {
  *os << "{moved " << m.Moved << ", current " << m.Current << ", sets first " << m.SetsFirst << ", first "
      << m.First << ", wrapped " << m.Wrapped << "}";
}

namespace {

TEST(QdGridMath, KeysThatMove) {
  struct Case {
    uint16_t key;
    TShiftState shift;
    bool rowSelect;
    TQdGridAction action;
  } cases[] = {
      {vkUp, 0, false, qgaRowBack},
      {vkDown, 0, true, qgaRowForward},
      {vkLeft, 0, false, qgaColBack},
      {vkRight, 0, false, qgaColForward},
      {vkLeft, 0, true, qgaNone},  // rows are selected: nothing sideways
      {vkRight, 0, true, qgaNone},
      {vkPrior, 0, true, qgaPageBack},
      {vkNext, 0, false, qgaPageForward},
      {vkDown, ssCtrl, false, qgaNone},
      {vkDown, ssShift, false, qgaNone},
      {vkUp, ssAlt, false, qgaNone},
      {vkNext, ssCtrl, false, qgaNone},
      {vkHome, 0, false, qgaNone},
      {vkEnd, 0, true, qgaNone},
      {vkSpace, 0, false, qgaNone},
  };
  for (const Case& k : cases)
    EXPECT_EQ(QdGridKeyAction(k.key, k.shift, k.rowSelect), k.action)
        << "key " << k.key << ", shift " << k.shift << ", row select " << k.rowSelect;
}

TEST(QdGridMath, WheelNotchesThatMove) {
  struct Case {
    bool up;
    TShiftState shift;
    bool rowSelect;
    TQdGridAction action;
  } cases[] = {
      {true, 0, true, qgaRowBack},
      {false, 0, false, qgaRowForward},
      {true, ssShift, false, qgaColBack},
      {false, ssShift, false, qgaColForward},
      {false, ssShift | ssCtrl, false, qgaColForward},
      {true, ssShift, true, qgaNone},  // rows are selected: nothing sideways
      {false, ssCtrl, false, qgaNone},
      {true, ssAlt, false, qgaNone},
      {true, ssAlt | ssShift, false, qgaNone},
  };
  for (const Case& k : cases)
    EXPECT_EQ(QdGridWheelAction(k.up, k.shift, k.rowSelect), k.action)
        << "up " << k.up << ", shift " << k.shift << ", row select " << k.rowSelect;
}

TEST(QdGridMath, StepsGoRoundOnlyWhenAllowed) {
  // Ten rows, five on screen, no fixed rows.
  const TQdGridAxis middle{4, 2, 10, 0, 5};
  EXPECT_EQ(QdGridStepBack(middle, false), (TQdGridMove{true, 3}));
  EXPECT_EQ(QdGridStepForward(middle, false), (TQdGridMove{true, 5}));
  const TQdGridAxis last{9, 5, 10, 0, 5};
  EXPECT_EQ(QdGridStepForward(last, false), TQdGridMove{});
  EXPECT_EQ(QdGridStepForward(last, true), (TQdGridMove{true, 0, true, 0, true}));
  EXPECT_EQ(QdGridStepBack(last, false), (TQdGridMove{true, 8}));
  const TQdGridAxis first{0, 0, 10, 0, 5};
  EXPECT_EQ(QdGridStepBack(first, false), TQdGridMove{});
  EXPECT_EQ(QdGridStepBack(first, true), (TQdGridMove{true, 9, true, 5, true}));
  // With a fixed row the first scrolled row is the end.
  const TQdGridAxis fixedFirst{1, 1, 11, 1, 5};
  EXPECT_EQ(QdGridStepBack(fixedFirst, true), (TQdGridMove{true, 10, true, 6, true}));
  EXPECT_EQ(QdGridStepForward({10, 6, 11, 1, 5}, true), (TQdGridMove{true, 1, true, 1, true}));
}

TEST(QdGridMath, PagesKeepTheRowsPlaceAndStopAtTheEnds) {
  struct Case {
    bool forward;
    TQdGridAxis axis;
    TQdGridMove move;
  } cases[] = {
      // 20 rows, 5 on screen.
      {true, {3, 0, 20, 0, 5}, {true, 7, true, 4}},
      {true, {12, 10, 20, 0, 5}, {true, 16, true, 15}},  // the last page reached
      {true, {17, 15, 20, 0, 5}, {true, 19}},            // near the end: the last row
      {true, {15, 15, 20, 0, 5}, {true, 19}},
      {false, {12, 10, 20, 0, 5}, {true, 8, true, 6}},
      {false, {7, 4, 20, 0, 5}, {true, 3, true, 0}},  // the top page reached
      {false, {2, 0, 20, 0, 5}, {true, 0}},           // near the top: the first row
      {false, {3, 1, 21, 1, 5}, {true, 1}},           // the first row below the fixed one
      // A screen without a whole row counts as one row: no move, never the wrong way.
      {true, {3, 3, 20, 0, 0}, {true, 3, true, 3}},
      {false, {3, 3, 20, 0, 0}, {true, 3, true, 3}},
  };
  for (const Case& k : cases) {
    const TQdGridMove move = k.forward ? QdGridPageForward(k.axis) : QdGridPageBack(k.axis);
    EXPECT_EQ(move, k.move) << (k.forward ? "forward" : "back") << " from " << k.axis.Current << ", first "
                            << k.axis.First;
  }
}

}  // namespace
