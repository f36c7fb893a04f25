#include "wiring/TimerHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"

namespace vk {

std::shared_ptr<Timer> TimerHelpers::scheduledTimerWithCount(double interval, int count, Callback callback) {
    // Each counted timer keeps its own tick count, so a timer that its owner
    // ends early leaves nothing behind for the next one.
    auto ticks = std::make_shared<int>(0);
    return Timer::scheduled(interval, true, [count, ticks, callback = std::move(callback)](Timer& timer) {
        if (count > 0) {
            if (*ticks >= count) {
                *ticks = 0;
                unfireTimer(timer);
                return;
            }
            ++*ticks;
        }
        if (callback) callback();
    });
}

std::shared_ptr<Timer> TimerHelpers::scheduledTimerWithRepeats(double interval, bool repeats, Callback callback) {
    return Timer::scheduled(interval, repeats, [callback = std::move(callback)](Timer&) {
        if (callback) callback();
    });
}

void TimerHelpers::fireTimer(Timer& timer) { timer.setFireDate(Clock::distantPast); }

void TimerHelpers::unfireTimer(Timer& timer) { timer.setFireDate(Clock::distantFuture); }

} // namespace vk
