#pragma once

#include <memory>
#include <utility>

#include "platform/core/Timer.h"

namespace vk {

// Owns one timer: the timer is invalidated when the handle lets it go
// (destroyed, reset, or given another timer), so an owner whose timer must
// not outlive it needs no destructor of its own. Move-only; main thread.
class TimerHandle {
public:
    TimerHandle() = default;
    TimerHandle(std::shared_ptr<Timer> timer) : timer_(std::move(timer)) {}
    TimerHandle(TimerHandle&& other) noexcept : timer_(std::exchange(other.timer_, nullptr)) {}
    TimerHandle& operator=(TimerHandle&& other) noexcept {
        if (this != &other) {
            reset();
            timer_ = std::exchange(other.timer_, nullptr);
        }
        return *this;
    }
    TimerHandle& operator=(std::shared_ptr<Timer> timer) {
        reset();
        timer_ = std::move(timer);
        return *this;
    }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { reset(); }

    // Invalidates the timer (if any) and lets it go.
    void reset() {
        if (auto timer = std::exchange(timer_, nullptr)) timer->invalidate();
    }

    const std::shared_ptr<Timer>& get() const { return timer_; }
    Timer* operator->() const { return timer_.get(); }
    Timer& operator*() const { return *timer_; }
    explicit operator bool() const { return timer_ != nullptr; }

private:
    std::shared_ptr<Timer> timer_;
};

} // namespace vk
