#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/TimerHandle.h"
#include "support/TestEnvironment.h"

using namespace vk;

class TimerHandleTest : public vk::test::TestEnvironment {};

// Each way a handle lets its timer go stops the ticks; the handle that takes
// a timer over keeps it ticking.
TEST_F(TimerHandleTest, LettingTheTimerGoInvalidatesIt) {
    struct Case {
        const char* name;
        // Lets the handle's timer go; may hand it to `other` instead.
        std::function<void(std::unique_ptr<TimerHandle>& handle, TimerHandle& other)> letGo;
        bool keepsTicking;  // through `other`
    };
    const Case cases[] = {
        {"destroyed", [](auto& handle, TimerHandle&) { handle.reset(); }, false},
        {"reset", [](auto& handle, TimerHandle&) { handle->reset(); }, false},
        {"given another timer",
         [](auto& handle, TimerHandle&) { *handle = Timer::scheduled(100, false, [](Timer&) {}); }, false},
        {"moved into another handle", [](auto& handle, TimerHandle& other) { other = std::move(*handle); }, true},
        {"moved over by another handle", [](auto& handle, TimerHandle&) { *handle = TimerHandle(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ticks = 0;
        auto handle = std::make_unique<TimerHandle>(Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; }));
        std::shared_ptr<Timer> timer = handle->get();
        RunLoop::main().advance(1.0);
        ASSERT_EQ(ticks, 1);
        TimerHandle other;
        c.letGo(handle, other);
        RunLoop::main().advance(3.0);
        EXPECT_EQ(timer->isValid(), c.keepsTicking);
        EXPECT_EQ(ticks, c.keepsTicking ? 4 : 1);
        if (handle) { EXPECT_NE(handle->get(), timer) << "the handle no longer holds the timer"; }
    }
}

TEST_F(TimerHandleTest, AnEmptyHandleAndAFiredOneShotGoQuietly) {
    { TimerHandle empty; }
    int ticks = 0;
    {
        TimerHandle shot(Timer::scheduled(0.5, false, [&](Timer&) { ++ticks; }));
        RunLoop::main().advance(1.0);
        EXPECT_EQ(ticks, 1);
        EXPECT_TRUE(shot) << "the handle still names its fired timer";
    }
    RunLoop::main().advance(1.0);
    EXPECT_EQ(ticks, 1);
}
