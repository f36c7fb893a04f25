/*
 * Timers are created only through make, which puts them in a shared_ptr so that schedule and fire
 * can use shared_from_this. The run loop keeps scheduled timers in its list and calls tick when
 * each one comes due.
 */
#include "platform/core/Timer.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace vk {

Timer::Timer(double interval, bool repeats, Callback callback, Modes modes)
    : interval_(interval > 0 ? interval : 0.0001), repeats_(repeats), callback_(std::move(callback)),
      modes_(modes), fireDate_(Clock::current().now() + interval_) {}

std::shared_ptr<Timer> Timer::make(double interval, bool repeats, Callback callback, Modes modes) {
    return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(callback), modes));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback, Modes modes) {
    auto timer = make(interval, repeats, std::move(callback), modes);
    timer->schedule();
    return timer;
}

void Timer::schedule() {
    if (valid_) RunLoop::main().addTimer(shared_from_this());
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    // Drop the block now: it may hold the last reference to its owner's state.
    Callback dropped = std::move(callback_);
    callback_ = nullptr;
    RunLoop::main().removeTimer(this);
}

void Timer::fire() {
    if (!valid_) return;
    // Invalidating drops the run loop's reference, so this keeps the timer alive until fire
    // returns.
    auto keep = shared_from_this();
    Callback cb = callback_;  // the block may invalidate the timer while it runs
    if (cb) cb(*this);
    if (!repeats_) invalidate();
}

void Timer::tick(double now) {
    if (!valid_) return;
    if (repeats_) {
        double next = fireDate_ + interval_;
        // Missed ticks are skipped. Example: with date 10, interval 1 and now 13.5, the next date
        // would be 11, which is not past now, so it becomes 14.5 instead. The date is set before
        // firing so the block can override it.
        fireDate_ = next > now ? next : now + interval_;
    }
    fire();
}

} // namespace vk
