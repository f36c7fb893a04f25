/*
 * Checks TimerHelpers while advancing time through the test environment. A counted timer runs its
 * block count times and then pauses rather than invalidating. fireTimer runs it on the next run
 * loop pass and restarts the count, and unfireTimer pauses it. A count of zero or less means no
 * limit, and plain timers either fire once or repeat.
 */
#include <gtest/gtest.h>

#include "platform/core/Timer.h"
#include "support/TestEnvironment.h"
#include "wiring/TimerHelpers.h"

using namespace vk;

namespace {
class TimerHelpersTest : public vk::test::TestEnvironment {
protected:
    // Advances one interval at a time and records the runs after each tick.
    std::vector<int> tickRuns(int ticks, const int& runs) {
        // runs is taken by reference, so each push reads the counter as the timer's block has left
        // it after that tick.
        std::vector<int> out;
        for (int i = 0; i < ticks; ++i) {
            advance(1);
            out.push_back(runs);
        }
        return out;
    }
};
} // namespace

TEST_F(TimerHelpersTest, CountedTimerRunsCountTimesThenPauses) {
    int runs = 0;
    auto first = TimerHelpers::scheduledTimerWithCount(1, 1, [&] { ++runs; });
    advance(1);
    EXPECT_EQ(runs, 1);
    // The tick after the last counted run moves the fire date to the distant future instead of
    // running the block.
    advance(1);  // second tick: pauses, the block does not run
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(first->isValid());  // paused, not invalidated
    EXPECT_EQ(first->fireDate(), Clock::distantFuture);
    advance(10);
    EXPECT_EQ(runs, 1);
    first->invalidate();

    int second = 0;
    auto next = TimerHelpers::scheduledTimerWithCount(1, 2, [&] { ++second; });
    // With count 2 the ticks read 1 and 2; the pausing tick and the paused one after it both leave
    // 2.
    EXPECT_EQ(tickRuns(4, second), (std::vector<int>{1, 2, 2, 2}));
    next->invalidate();
}

TEST_F(TimerHelpersTest, FireTimerStartsAtOnceAndResumesAPausedTimer) {
    int runs = 0;
    auto timer = TimerHelpers::scheduledTimerWithCount(1, 3, [&] { ++runs; });
    TimerHelpers::fireTimer(*timer);
    advance(0);  // the next pass of the run loop
    EXPECT_EQ(runs, 1);
    // The fire counted as run 1, so the ticks give runs 2 and 3, the third tick pauses, and the
    // fourth finds the timer paused.
    EXPECT_EQ(tickRuns(4, runs), (std::vector<int>{2, 3, 3, 3}));  // the fourth tick pauses

    TimerHelpers::fireTimer(*timer);  // resumes with a fresh count
    advance(0);
    EXPECT_EQ(runs, 4);
    TimerHelpers::unfireTimer(*timer);
    advance(5);
    EXPECT_EQ(runs, 4);
    timer->invalidate();
}

TEST_F(TimerHelpersTest, TimerEndedEarlyLeavesNoCountForTheNextOne) {
    int runs = 0;
    auto early = TimerHelpers::scheduledTimerWithCount(1, 3, [&] { ++runs; });
    advance(2);
    EXPECT_EQ(runs, 2);
    early->invalidate();

    int next = 0;
    auto timer = TimerHelpers::scheduledTimerWithCount(1, 3, [&] { ++next; });
    // The new timer gets its full three runs; the two runs of the ended timer are not counted
    // against it.
    EXPECT_EQ(tickRuns(5, next), (std::vector<int>{1, 2, 3, 3, 3}));
    timer->invalidate();
}

TEST_F(TimerHelpersTest, CountOfZeroOrLessRunsWithoutLimit) {
    for (int count : {0, -1}) {
        int runs = 0;
        auto timer = TimerHelpers::scheduledTimerWithCount(0.5, count, [&] { ++runs; });
        advance(5);
        // At 0.5 s intervals over 5 s that makes 10 runs, for both 0 and -1.
        EXPECT_EQ(runs, 10) << count;
        timer->invalidate();
    }
}

TEST_F(TimerHelpersTest, PlainTimerRunsOnceOrRepeats) {
    int once = 0, repeated = 0;
    auto single = TimerHelpers::scheduledTimerWithRepeats(1, false, [&] { ++once; });
    auto repeating = TimerHelpers::scheduledTimerWithRepeats(1, true, [&] { ++repeated; });
    advance(3);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());
    EXPECT_EQ(repeated, 3);
    repeating->invalidate();
}
