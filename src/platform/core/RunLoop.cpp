/*
 * Drives the main thread. Posted blocks wait in a deque guarded by a mutex, and timers sit in a
 * vector that only the main thread touches. Each runOnce pass drains the blocks present at its
 * start and ticks the timers that are due. If nothing ran, it sleeps on a condition variable until
 * a post, a stop, the next timer date or maxWait. `advance` does the same against a manual clock,
 * stepping the clock to each timer's date in turn.
 */
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Clock.h"

namespace vk {

// The thread that first calls main() becomes the main thread, until adoptCurrentThread replaces
// it.
RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop();  // lives for the whole process
    return *loop;
}

void RunLoop::post(std::function<void()> block) {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
        // The handler is copied under the lock and called outside it, so it may itself post or
        // replace the handler without deadlocking.
        handler = wakeHandler_;
    }
    wake_.notify_all();
    if (handler) handler();
}

void RunLoop::setWakeHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    wakeHandler_ = std::move(handler);
}

bool RunLoop::hasPendingBlocks() const {
    std::lock_guard lock(mutex_);
    return !blocks_.empty();
}

bool RunLoop::drainBlocks() {
    size_t count;
    {
        std::lock_guard lock(mutex_);
        count = blocks_.size();
    }
    // Only the blocks that were there when the pass began: a block that
    // posts again runs in the next pass, so a pass always ends.
    for (size_t i = 0; i < count; ++i) {
        std::function<void()> block;
        {
            // The lock is taken again for each block, so a running block can post. The empty check
            // ends the pass early if blocks were dropped during it.
            std::lock_guard lock(mutex_);
            if (blocks_.empty()) break;
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        if (block) block();
    }
    return count > 0;
}

bool RunLoop::canFire(const Timer& timer) const {
    // A common-mode timer fires in any mode; a default-mode timer fires only while the mode is
    // Default.
    return timer.isValid() && (timer.modes() == Timer::Modes::Common || mode_ == Mode::Default);
}

std::shared_ptr<Timer> RunLoop::earliestDue(double limit) const {
    std::shared_ptr<Timer> best;
    for (const auto& t : timers_) {
        if (!canFire(*t) || t->fireDate() > limit) continue;
        if (!best || t->fireDate() < best->fireDate()) best = t;
    }
    return best;
}

bool RunLoop::fireDueTimers(double now) {
    // Each timer that is due at the start of the pass ticks once, earliest first.
    std::vector<std::shared_ptr<Timer>> due;
    // The due timers are copied out because a tick can invalidate timers, which erases them from
    // timers_ in the middle of the loop.
    for (const auto& t : timers_)
        if (canFire(*t) && t->fireDate() <= now) due.push_back(t);
    // stable_sort keeps timers with equal dates in the order they were added.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a->fireDate() < b->fireDate(); });
    for (auto& t : due)
        if (canFire(*t) && t->fireDate() <= now) t->tick(now);
    return !due.empty();
}

double RunLoop::nextFireDate() const {
    double next = Clock::distantFuture;
    for (const auto& t : timers_)
        if (canFire(*t)) next = std::min(next, t->fireDate());
    return next;
}

bool RunLoop::runOnce(double maxWait) {
    bool did = drainBlocks();
    did = fireDueTimers(Clock::current().now()) || did;
    if (did || maxWait <= 0) return did;

    double wait = maxWait;
    if (!Clock::current().isManual()) {
        // With a manual clock, time moves only through advance, so the wait is not cut short for
        // the next timer. Example: with maxWait 0.05 and a timer due in 0.02 s, the wait is 0.02
        // s; an overdue timer gives a negative gap, which is clamped to 0.
        double untilTimer = nextFireDate() - Clock::current().now();
        wait = std::max(0.0, std::min(wait, untilTimer));
    }
    {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::duration<double>(wait),
                       [this] { return !blocks_.empty() || stopped_; });
    }
    did = drainBlocks();
    return fireDueTimers(Clock::current().now()) || did;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double limit) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(limit));
    while (!done()) {
        auto left = duration<double>(deadline - steady_clock::now()).count();
        if (left <= 0) return done();
        // Waits in slices of at most 0.01 s, so done() is checked again often even when nothing is
        // posted.
        runOnce(std::min(left, 0.01));
    }
    return true;
}

void RunLoop::run() {
    stopped_ = false;
    while (!stopped_) runOnce(0.05);
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void RunLoop::advance(double seconds) {
    Clock& clock = Clock::current();
    double target = clock.now() + seconds;
    auto* manual = dynamic_cast<ManualClock*>(&clock);
    drainBlocks();
    // Example: with the clock at 0, advance(5) and a timer due at 2 that repeats every 2 s: it
    // ticks at 2 and at 4. Its next date, 6, lies past the target, so the loop ends and the clock
    // is set to 5.
    while (auto timer = earliestDue(target)) {
        if (manual && timer->fireDate() > manual->now()) manual->set(timer->fireDate());
        timer->tick(clock.now());
        drainBlocks();
    }
    if (manual && manual->now() < target) manual->set(target);
    drainBlocks();
}

void RunLoop::setMode(Mode mode) { mode_ = mode; }

void RunLoop::addTimer(std::shared_ptr<Timer> timer) {
    // Adding a timer that is already present does nothing, so schedule() can be called again
    // safely.
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(std::move(timer));
}

void RunLoop::removeTimer(Timer* timer) {
    std::erase_if(timers_, [timer](const auto& t) { return t.get() == timer; });
}

void RunLoop::reset() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        // The blocks are swapped out under the lock and destroyed outside it, because destroying a
        // block's captures may post again.
        dropped.swap(blocks_);
        stopped_ = false;
    }
    dropped.clear();
    // Iterates over a copy, since invalidate erases each timer from timers_.
    auto timers = timers_;
    for (auto& t : timers) t->invalidate();
    timers_.clear();
    mode_ = Mode::Default;
}

} // namespace vk
