#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/LatestJob.h"
#include "platform/core/Queue.h"

using namespace vk;

namespace {

// A gate a job waits at until the test opens it.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void waitForArrival() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return arrived_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

class Ran {
public:
    void add(std::string job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    std::vector<std::string> jobs() {
        std::lock_guard lock(mutex_);
        return jobs_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> jobs_;
};

// Jobs started while one runs wait, each replacing the one waiting: a burst
// runs its first and its last, one at a time, away from the caller.
TEST(LatestJobTest, OneRunsAtATimeAndOnlyTheNewestWaits) {
    LatestJob latest;
    Gate gate;
    Ran ran;
    const auto caller = std::this_thread::get_id();
    bool elsewhere = true;
    latest.start([&] {
        gate.wait();
        elsewhere = elsewhere && std::this_thread::get_id() != caller;
        ran.add("first");
    });
    gate.waitForArrival();
    for (const char* job : {"second", "third", "fourth"})
        latest.start([&, job] {
            elsewhere = elsewhere && std::this_thread::get_id() != caller;
            ran.add(job);
        });
    gate.open();
    Queue::global().waitIdle();
    EXPECT_EQ(ran.jobs(), (std::vector<std::string>{"first", "fourth"}));
    EXPECT_TRUE(elsewhere);

    // Idle again: the next job runs at once.
    latest.start([&] { ran.add("fifth"); });
    Queue::global().waitIdle();
    EXPECT_EQ(ran.jobs().back(), "fifth");
}

// An owner that goes leaves the running job to end; the one waiting never
// runs.
TEST(LatestJobTest, AJobWaitingWhenItsOwnerGoesNeverRuns) {
    Gate gate;
    Ran ran;
    {
        LatestJob latest;
        latest.start([&] {
            gate.wait();
            ran.add("running");
        });
        gate.waitForArrival();
        latest.start([&] { ran.add("waiting"); });
    }
    gate.open();
    Queue::global().waitIdle();
    EXPECT_EQ(ran.jobs(), std::vector<std::string>{"running"});
}

} // namespace
