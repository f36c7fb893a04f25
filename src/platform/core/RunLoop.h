#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Timer.h"

namespace vk {

// The one main run loop: a strict FIFO of posted blocks and the scheduled
// timers, run on the main thread. It may be run nested (runUntil from inside
// a block); posted blocks and timers keep running inside the nested run.
class RunLoop {
public:
    // Tracking while the user drags a scroll view: default-mode timers wait.
    enum class Mode { Default, Tracking };

    static RunLoop& main();

    // Thread-safe: queue a block for the main thread.
    void post(std::function<void()> block);

    // Runs the blocks posted so far and the timers that are due, once. When
    // nothing was due, waits up to maxWait real seconds for something to do.
    // Returns whether anything ran.
    bool runOnce(double maxWait = 0);
    // Runs until done() holds or limit real seconds passed; returns done().
    bool runUntil(const std::function<bool()>& done, double limit = 10.0);
    // Runs until stop().
    void run();
    void stop();

    // With a manual clock: moves time forward by seconds, firing every timer
    // and delayed block that comes due, in order of their dates, and running
    // the posted blocks between them.
    void advance(double seconds);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);

    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
    // The thread that calls this becomes the main thread (tests and the app
    // call it once at start).
    void adoptCurrentThread() { mainThread_ = std::this_thread::get_id(); }

    // Called from any thread after a block was posted (the window shell uses
    // it to wake its event wait).
    void setWakeHandler(std::function<void()> handler);

    // The earliest fire date among timers that can fire in the current mode.
    double nextFireDate() const;
    bool hasPendingBlocks() const;

    // Drops every posted block and invalidates every timer (between tests).
    void reset();

private:
    friend class Timer;
    RunLoop();
    void addTimer(std::shared_ptr<Timer> timer);
    void removeTimer(Timer* timer);
    bool drainBlocks();
    bool fireDueTimers(double now);
    bool canFire(const Timer& timer) const;
    std::shared_ptr<Timer> earliestDue(double limit) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> blocks_;
    std::function<void()> wakeHandler_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::thread::id mainThread_;
    Mode mode_ = Mode::Default;
    bool stopped_ = false;
};

} // namespace vk
