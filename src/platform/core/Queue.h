#pragma once

#include <functional>
#include <memory>

#include "platform/core/Timer.h"

namespace vk {

// Where work runs: the main queue (the main run loop, strict FIFO) or the
// global background queue (a small thread pool).
class Queue {
public:
    static Queue& main();
    static Queue& global();

    virtual ~Queue() = default;
    // Thread-safe.
    virtual void async(std::function<void()> block) = 0;
    // Runs the block after `seconds` on this queue (the delay is a main
    // run-loop timer in the common modes, so it follows the clock).
    void after(double seconds, std::function<void()> block);
    // Blocks until no work is queued or running (tests; no-op on main).
    virtual void waitIdle() {}
};

} // namespace vk
