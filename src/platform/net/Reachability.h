#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "platform/core/TimerHandle.h"

namespace vk {


// Watches whether a probe host can be reached. The first report comes
// asynchronously after start(), then one report each time the status
// changes. Reports run on the main queue: the change handler, then the
// notification `changedNotification` (object: the monitor, userInfo:
// {"status": 0, 1 or 2}).
//
// On Linux a reachable host counts as Wi-Fi; the check is a TCP connect to
// the host, on the main run loop's clock: the next one comes a check
// interval after the last one ended, and only the unreachable interval
// after it while the host cannot be reached, so that a network that comes
// back is seen within seconds, as a phone's monitor sees it at once.
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    enum class Status { unreachable = 0, mobile = 1, wifi = 2 };
    using Handler = std::function<void(Status)>;
    static constexpr const char* changedNotification = "vk.reachability.changed";
    static constexpr double kCheckInterval = 30;
    static constexpr double kUnreachableCheckInterval = 2;

    // probe: "host", "host:port", "[v6 address]:port" or an http(s) address;
    // the port defaults to the scheme's, else 80.
    static std::shared_ptr<Reachability> forHost(const std::string& probe, double checkInterval = kCheckInterval,
                                                 double unreachableCheckInterval = kUnreachableCheckInterval);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Main thread.
    void start();
    void stop();
    // Looks again now (unless a look is under way), as when a request was
    // refused because the host seemed unreachable. Main thread.
    void checkNow();
    void setChangeHandler(Handler handler) { handler_ = std::move(handler); }

    // Any thread. unreachable until the first report.
    Status status() const { return static_cast<Status>(status_.load()); }
    bool hasReported() const { return reported_.load(); }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Tests: every running monitor (and every one started later) reports
    // `status` at once, on each call, instead of what the network says;
    // nullopt goes back to the real checks. Main thread.
    static void setStatusForTesting(std::optional<Status> status);

private:
    Reachability(std::string host, int port, double checkInterval, double unreachableCheckInterval);
    void check();
    void finishCheck(bool reachable, unsigned generation);
    void scheduleNextCheck();
    void report(Status status);

    std::string host_;
    int port_;
    double checkInterval_;
    double unreachableCheckInterval_;
    Handler handler_;
    TimerHandle timer_;
    std::atomic<int> status_{static_cast<int>(Status::unreachable)};
    std::atomic<bool> reported_{false};
    bool running_ = false;
    bool checking_ = false;
    unsigned generation_ = 0;
};

} // namespace vk
