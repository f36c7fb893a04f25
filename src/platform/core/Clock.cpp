/*
 * Keeps the process-wide clock, a RealClock until install replaces it.
 */
#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>

namespace vk {

namespace {
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    return clock;
}
} // namespace

Clock& Clock::current() { return *installed(); }

void Clock::install(std::shared_ptr<Clock> clock) {
    // Passing nullptr puts back a RealClock, so current() always has a clock.
    installed() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

double RealClock::now() const {
    using namespace std::chrono;
    // Fractional seconds since the system clock's epoch.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace vk
