#pragma once

#include <functional>
#include <memory>

namespace vk {

// Work that its owner hands to the global queue and of which only the
// newest matters (a search as the user types): one job runs at a time; a
// job started while another runs waits, and a newer one replaces it, so a
// burst of starts runs the first and the last. A job hands its result to the
// main queue itself (through a block its owner guards). The owner may go
// while a job runs: the job still ends, and nothing waits for it.
class LatestJob {
public:
    LatestJob();
    ~LatestJob();
    LatestJob(const LatestJob&) = delete;
    LatestJob& operator=(const LatestJob&) = delete;

    // Thread-safe.
    void start(std::function<void()> job);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vk
