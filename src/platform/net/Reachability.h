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
// the host, repeated every check interval on the main run loop's clock.
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    enum class Status { unreachable = 0, mobile = 1, wifi = 2 };
    using Handler = std::function<void(Status)>;
    static constexpr const char* changedNotification = "vk.reachability.changed";

    // probe: "host", "host:port", "[v6 address]:port" or an http(s) address;
    // the port defaults to the scheme's, else 80.
    static std::shared_ptr<Reachability> forHost(const std::string& probe, double checkInterval = 30);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Main thread.
    void start();
    void stop();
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
    Reachability(std::string host, int port, double checkInterval);
    void check();
    void finishCheck(bool reachable, unsigned generation);
    void report(Status status);

    std::string host_;
    int port_;
    double checkInterval_;
    Handler handler_;
    TimerHandle timer_;
    std::atomic<int> status_{static_cast<int>(Status::unreachable)};
    std::atomic<bool> reported_{false};
    bool running_ = false;
    bool checking_ = false;
    unsigned generation_ = 0;
};

} // namespace vk
