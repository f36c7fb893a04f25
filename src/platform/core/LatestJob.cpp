/*
 * Runs one job at a time on the global queue and keeps only the newest job that arrives meanwhile.
 */
#include "platform/core/LatestJob.h"

#include <mutex>

#include "platform/core/Queue.h"

namespace vk {

// Shared with the queued block, which outlives the owner.
struct LatestJob::State {
    std::mutex mutex;
    bool running = false;
    std::function<void()> waiting;
};

LatestJob::LatestJob() : state_(std::make_shared<State>()) {}

LatestJob::~LatestJob() {
    // A job waiting for its turn is not run for an owner that has gone.
    std::lock_guard lock(state_->mutex);
    state_->waiting = nullptr;
}

void LatestJob::start(std::function<void()> job) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->running) {
            state_->waiting = std::move(job);
            return;
        }
        state_->running = true;
    }
    Queue::global().async([state = state_, job = std::move(job)]() mutable {
        while (job) {
            job();
            std::lock_guard lock(state->mutex);
            job = std::move(state->waiting);
            state->waiting = nullptr;
            // running is cleared under the same lock that found nothing waiting, so a concurrent
            // start either hands its job to this loop or queues a new block.
            if (!job) state->running = false;
        }
    });
}

} // namespace vk
