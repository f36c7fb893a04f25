#pragma once

#include <functional>
#include <memory>

namespace vk {

class Timer;

// Block timers on the main run loop (default mode).
struct TimerHelpers {
    using Callback = std::function<void()>;

    // A repeating timer, already scheduled, that counts its ticks. With
    // count > 0 the callback runs on the first `count` ticks; the tick after
    // that sets the count back to 0 and pauses the timer (as unfireTimer)
    // without running the callback, so after fireTimer it runs `count` times
    // again. With count <= 0 the callback runs at every tick. The timer is
    // paused, never invalidated: its owner invalidates it.
    static std::shared_ptr<Timer> scheduledTimerWithCount(double interval, int count, Callback callback);
    // A scheduled timer that runs the callback at each tick (once when it
    // does not repeat).
    static std::shared_ptr<Timer> scheduledTimerWithRepeats(double interval, bool repeats, Callback callback);

    // Fires at the next pass of the run loop and keeps the interval after
    // that: starts a timer at once or resumes a paused one.
    static void fireTimer(Timer& timer);
    // Pauses the timer until fireTimer.
    static void unfireTimer(Timer& timer);
};

} // namespace vk
