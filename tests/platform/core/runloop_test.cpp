#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "support/TestEnvironment.h"

using namespace vk;

class RunLoopTest : public vk::test::TestEnvironment {};

TEST_F(RunLoopTest, MainQueueRunsBlocksInPostOrderAndLaterPostsInTheNextPass) {
    std::vector<int> order;
    Queue::main().async([&] {
        order.push_back(1);
        Queue::main().async([&] { order.push_back(3); });
    });
    Queue::main().async([&] { order.push_back(2); });
    RunLoop::main().runOnce();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    RunLoop::main().runOnce();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, AdvanceFiresTimersAndDelaysInDateOrderAtTheirOwnTimes) {
    std::vector<std::pair<std::string, double>> fired;
    double start = clock->now();
    auto repeating = Timer::scheduled(1.0, true, [&](Timer&) { fired.push_back({"tick", clock->now() - start}); });
    Queue::main().after(1.5, [&] { fired.push_back({"after", clock->now() - start}); });
    RunLoop::main().advance(3.0);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[0], std::make_pair(std::string("tick"), 1.0));
    EXPECT_EQ(fired[1], std::make_pair(std::string("after"), 1.5));
    EXPECT_EQ(fired[2], std::make_pair(std::string("tick"), 2.0));
    EXPECT_EQ(fired[3], std::make_pair(std::string("tick"), 3.0));
    EXPECT_DOUBLE_EQ(clock->now() - start, 3.0);
    repeating->invalidate();
}

TEST_F(RunLoopTest, PausedTimerWaitsAndAPastFireDateFiresAtTheNextPass) {
    int ticks = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; });
    timer->setFireDate(Clock::distantFuture);
    RunLoop::main().advance(10);
    EXPECT_EQ(ticks, 0);
    timer->setFireDate(Clock::distantPast);
    RunLoop::main().runOnce();
    EXPECT_EQ(ticks, 1);
    RunLoop::main().advance(1.0);
    EXPECT_EQ(ticks, 2);
    timer->invalidate();
    RunLoop::main().advance(5);
    EXPECT_EQ(ticks, 2);
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndInvalidatingInsideTheBlockStopsIt) {
    int once = 0, selfStopping = 0;
    auto shot = Timer::scheduled(0.5, false, [&](Timer&) { ++once; });
    auto stopper = Timer::scheduled(1, true, [&](Timer& t) {
        if (++selfStopping == 2) t.invalidate();
    });
    RunLoop::main().advance(5);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(shot->isValid());
    EXPECT_EQ(selfStopping, 2);
}

TEST_F(RunLoopTest, DefaultModeTimersWaitWhileTrackingCommonModeTimersDoNot) {
    int normal = 0, common = 0;
    auto a = Timer::scheduled(1, true, [&](Timer&) { ++normal; });
    auto b = Timer::scheduled(1, true, [&](Timer&) { ++common; }, Timer::Modes::Common);
    RunLoop::main().setMode(RunLoop::Mode::Tracking);
    RunLoop::main().advance(3);
    EXPECT_EQ(normal, 0);
    EXPECT_EQ(common, 3);
    RunLoop::main().setMode(RunLoop::Mode::Default);
    RunLoop::main().runOnce();
    EXPECT_EQ(normal, 1);  // overdue, fires once, not three times
    a->invalidate();
    b->invalidate();
}

TEST_F(RunLoopTest, BackgroundWorkDeliveredOnMainIsAwaitedWithRunUntil) {
    std::atomic<bool> onMain{false};
    bool done = false;
    Queue::global().async([&] {
        Queue::main().async([&] {
            onMain = RunLoop::main().isMainThread();
            done = true;
        });
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 5));
    EXPECT_TRUE(onMain);
}

// A waiting run loop is woken by the post itself: an hour-long wait ends
// with the block run, no timer fired and the clock where it was. (A loop
// that only looked for work on a timer tick would sit out the hour.)
TEST_F(RunLoopTest, WaitingRunLoopWakesForWorkPostedFromAnotherThread) {
    bool timerFired = false;
    auto timer = Timer::scheduled(60, false, [&](Timer&) { timerFired = true; });
    const double before = clock->now();
    bool ran = false, onMain = false;
    Queue::global().async([&] {
        Queue::main().async([&] {
            onMain = RunLoop::main().isMainThread();
            ran = true;
        });
    });
    while (!ran) ASSERT_TRUE(RunLoop::main().runOnce(3600));
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(timerFired);
    EXPECT_EQ(clock->now(), before);
    timer->invalidate();
}

TEST_F(RunLoopTest, NestedRunKeepsRunningBlocksAndTimers) {
    bool timerFired = false, nestedReturned = false;
    Queue::main().async([&] {
        auto t = Timer::scheduled(0.2, false, [&](Timer&) { timerFired = true; });
        Queue::main().async([&] { RunLoop::main().advance(0.2); });
        nestedReturned = RunLoop::main().runUntil([&] { return timerFired; }, 5);
    });
    RunLoop::main().runOnce();
    EXPECT_TRUE(nestedReturned);
}

TEST_F(RunLoopTest, RunUntilGivesUpAfterItsLimit) {
    EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 0.05));
}
