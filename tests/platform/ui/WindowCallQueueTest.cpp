/*
 * Tests that calls posted to a TWindowCallQueue run on the GUI thread in posting order, and only
 * once messages are handled. A call that itself handles messages holds later calls back until it
 * returns. Destroying or clearing the queue drops the calls not yet run, and a queue freed by its
 * own call runs nothing after it. An exception raised by a call goes to the application's error
 * report without stopping the next call.
 */
#include "platform/ui/WindowCallQueue.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/ui/Thread.h"
#include "tests/platform/ui/GuiTest.h"

namespace {

class WindowCallQueueTest : public GuiTest {};

TEST_F(WindowCallQueueTest, CallsFromAnotherThreadRunInOrderOnTheGuiThread) {
  TWindowCallQueue queue;
  std::vector<int> order;
  std::vector<bool> onGuiThread;
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i)
      queue.Post([&, i] {
        order.push_back(i);
        onGuiThread.push_back(IsMainThread());
      });
  });
  // Joining first makes sure all 50 posts are made before the checks, so the empty order shows
  // that posting alone runs nothing.
  poster.join();
  EXPECT_TRUE(order.empty());  // nothing runs before messages are handled
  EXPECT_EQ(queue.Pending(), 50u);
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 50; }));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(std::count(onGuiThread.begin(), onGuiThread.end(), true), 50);
  EXPECT_EQ(queue.Pending(), 0u);
}

// The call posted inside the first call is queued behind "second", so the expected trace has it
// last, and "second" only after "first ends".
TEST_F(WindowCallQueueTest, ACallThatHandlesMessagesHoldsTheNextOnesBackUntilItReturns) {
  TWindowCallQueue queue;
  std::vector<std::string> trace;
  queue.Post([&] {
    trace.push_back("first begins");
    // As a modal box does: messages are handled while the call is open, and more calls
    // arrive meanwhile.
    queue.Post([&] { trace.push_back("posted inside"); });
    Pump();
    // With a predicate that never holds, this only handles messages until its limit ends, which
    // would let a queued call run inside the first one if the queue allowed it.
    PumpUntil([] { return false; }, 50);
    trace.push_back("first ends");
  });
  queue.Post([&] { trace.push_back("second"); });
  ASSERT_TRUE(PumpUntil([&] { return trace.size() == 4; }));
  EXPECT_EQ(trace, (std::vector<std::string>{"first begins", "first ends", "second", "posted inside"}));
}

TEST_F(WindowCallQueueTest, TheQueueGoingOrClearedDropsTheCallsNotRunYet) {
  int runs = 0;
  {
    TWindowCallQueue queue;
    for (int i = 0; i < 3; ++i) queue.Post([&] { ++runs; });
  }
  // Messages the destroyed queue posted may still be handled here; none of the three calls may
  // run.
  Pump();
  EXPECT_EQ(runs, 0);

  TWindowCallQueue queue;
  queue.Post([&] { ++runs; });
  queue.Clear();
  EXPECT_EQ(queue.Pending(), 0u);
  queue.Post([&] { runs += 10; });
  ASSERT_TRUE(PumpUntil([&] { return runs != 0; }));
  EXPECT_EQ(runs, 10);
}

TEST_F(WindowCallQueueTest, AQueueFreedByItsOwnCallRunsNothingAfterIt) {
  auto queue = std::make_unique<TWindowCallQueue>();
  std::vector<int> ran;
  queue->Post([&] {
    ran.push_back(1);
    queue.reset();  // the window went while the call was open
  });
  queue->Post([&] { ran.push_back(2); });
  // Waits until the first call has reset the pointer; the extra Pump gives any message for the
  // second call a chance to run it.
  ASSERT_TRUE(PumpUntil([&] { return !queue; }));
  Pump();
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(WindowCallQueueTest, WhatACallRaisesGoesToTheApplicationAndTheNextOneStillRuns) {
  TWindowCallQueue queue;
  bool next = false;
  queue.Post([] { throw Exception(u"call failed"); });
  queue.Post([&] { next = true; });
  ASSERT_TRUE(PumpUntil([&] { return next; }));
  EXPECT_EQ(ReportedErrors(), std::vector<String>{u"call failed"});
  ReportedErrors().clear();
}

}  // namespace
