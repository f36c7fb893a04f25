/*
 * Implements the two queues. The main queue hands blocks to the main run loop. The global queue is
 * a fixed pool of four detached threads that take blocks from one shared deque under a mutex.
 * `after` builds a main run-loop timer on the main thread. When the timer fires, the block runs at
 * once if the target is the main queue; otherwise it goes to the target's async.
 */
#include "platform/core/Queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"

namespace vk {

namespace {

class MainQueue : public Queue {
public:
    void async(std::function<void()> block) override { RunLoop::main().post(std::move(block)); }
};

class GlobalQueue : public Queue {
public:
    explicit GlobalQueue(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i)
            std::thread([this] { work(); }).detach();  // the pool lives for the whole process
    }

    void async(std::function<void()> block) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(block));
        }
        ready_.notify_one();
    }

    void waitIdle() override {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
    }

private:
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
                // running_ counts tasks that have been taken off the deque, so waitIdle does not
                // return while one of them is still running.
                ++running_;
            }
            task();
            // The task and its captures are destroyed before running_ drops, so waitIdle returns
            // only after they are gone.
            task = nullptr;
            {
                std::lock_guard lock(mutex_);
                --running_;
            }
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_, idle_;
    std::deque<std::function<void()>> tasks_;
    int running_ = 0;
};

} // namespace

Queue& Queue::main() {
    static MainQueue* queue = new MainQueue();
    return *queue;
}

Queue& Queue::global() {
    // The pool is never destroyed, so no destructor runs at exit while the detached workers may
    // still be using it.
    static GlobalQueue* queue = new GlobalQueue(4);
    return *queue;
}

void Queue::after(double seconds, std::function<void()> block) {
    auto schedule = [this, seconds, block = std::move(block)]() mutable {
        Queue* target = this;
        Timer::scheduled(
            seconds, false,
            [target, block = std::move(block)](Timer&) mutable {
                if (target == &Queue::main()) block();
                else target->async(std::move(block));
            },
            Timer::Modes::Common);
    };
    // Timers sit in the run loop's timer list, which has no lock, so a call from another thread
    // first posts the scheduling to the main thread.
    if (RunLoop::main().isMainThread()) schedule();
    else RunLoop::main().post(std::move(schedule));
}

} // namespace vk
