#pragma once

#include <functional>
#include <memory>

namespace vk {

// A timer on the main run loop. While scheduled, the run loop keeps it alive
// until it is invalidated (or, if it does not repeat, until it fired once), so
// a timer's block must hold its owner weakly.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;
    // Default-mode timers pause while the user drags a scroll view;
    // common-mode timers fire in every mode.
    enum class Modes { Default, Common };

    // A timer that first fires `interval` seconds from now, then every
    // `interval` seconds while `repeats`.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback,
                                            Modes modes = Modes::Default);
    // The same, not yet on the run loop: schedule() puts it there.
    static std::shared_ptr<Timer> make(double interval, bool repeats, Callback callback,
                                       Modes modes = Modes::Default);

    void schedule();
    void invalidate();
    bool isValid() const { return valid_; }

    // Absolute clock time of the next tick. Clock::distantPast fires at the
    // next pass of the run loop; Clock::distantFuture pauses the timer.
    double fireDate() const { return fireDate_; }
    void setFireDate(double date) { fireDate_ = date; }

    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    Modes modes() const { return modes_; }

    // Runs the block now. A one-shot timer is invalidated afterwards; a
    // repeating one keeps its schedule.
    void fire();

private:
    friend class RunLoop;
    Timer(double interval, bool repeats, Callback callback, Modes modes);
    // Called by the run loop when the fire date has come.
    void tick(double now);

    double interval_;
    bool repeats_;
    Callback callback_;
    Modes modes_;
    double fireDate_ = 0;
    bool valid_ = true;
};

} // namespace vk
