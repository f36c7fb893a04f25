#pragma once

#include <memory>

namespace vk {

// Where all time comes from. The app runs on RealClock; tests install a
// ManualClock and move it with RunLoop::advance so that timers, delays and
// animations are deterministic.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }

    static Clock& current();
    static void install(std::shared_ptr<Clock> clock);

    // Fire dates that never come and that have always passed.
    static constexpr double distantFuture = 1.0e15;
    static constexpr double distantPast = -1.0e15;
};

class RealClock : public Clock {
public:
    double now() const override;
};

class ManualClock : public Clock {
public:
    // 2026-01-05 09:00:00 UTC, a Monday morning.
    static constexpr double defaultStart = 1767603600.0;

    explicit ManualClock(double start = defaultStart) : now_(start) {}
    double now() const override { return now_; }
    bool isManual() const override { return true; }
    void set(double t) { now_ = t; }

private:
    double now_;
};

} // namespace vk
