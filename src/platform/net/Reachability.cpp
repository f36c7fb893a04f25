/*
 * Watches a host by opening TCP connections to it. check() runs canConnect() on the global queue
 * and posts the result to finishCheck() on the main thread. finishCheck() reports a change and
 * schedules the next check() on a timer, using the shorter interval while the host is unreachable.
 * generation_ lets stop() void a check in flight, and checking_ keeps one check at a time. A
 * process-wide list of running monitors and a forced status let setStatusForTesting() override
 * every monitor and suppress real checks while the status is set.
 */
#include "platform/net/Reachability.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/core/Timer.h"
#include "platform/net/Url.h"

namespace vk {

namespace {

// Applies per resolved address, so a host with several addresses can take a multiple of it.
constexpr int connectTimeoutMs = 5000;

// Main thread only, like the monitors' own state.
std::optional<Reachability::Status>& forcedStatus() {
    static std::optional<Reachability::Status> status;
    return status;
}

// Never destroyed: monitors held by other static objects stop during exit,
// after the function-local statics made before them are gone.
std::vector<std::weak_ptr<Reachability>>& runningMonitors() {
    static auto* monitors = new std::vector<std::weak_ptr<Reachability>>;
    return *monitors;
}

void forget(const Reachability* monitor) {
    // Entries whose monitor is gone are swept as well. From the destructor, this monitor's own
    // entry no longer locks, so it is removed as expired.
    std::erase_if(runningMonitors(), [monitor](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == monitor;
    });
}

// Whether a TCP connection to the host can be opened within the time-out.
bool canConnect(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0) return false;
    bool connected = false;
    // Tries each resolved address in turn and stops at the first that connects. Each socket is
    // closed whether or not it connected.
    for (addrinfo* a = addresses; a && !connected; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, connectTimeoutMs) == 1) {
                int error = 0;
                socklen_t length = sizeof error;
                connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
        }
        close(fd);
    }
    freeaddrinfo(addresses);
    return connected;
}

} // namespace

std::shared_ptr<Reachability> Reachability::forHost(const std::string& probe, double checkInterval,
                                                   double unreachableCheckInterval) {
    // Examples: "host:8443" gives host "host" and port 8443. "[::1]:9000" keeps its brackets until
    // the end, then becomes "::1" with port 9000. A bare "::1" has more than one colon, so it
    // stays the host, with port 80.
    std::string host = probe;
    int port = 80;
    std::string portText;
    if (probe.find("://") != std::string::npos) {
        // With a scheme, the parsed host and default-filled port win. Text that does not parse
        // stays the host, with port 80.
        if (auto url = Url::parse(probe)) {
            host = url->host();
            if (url->port() > 0) port = url->port();
        }
    } else if (!probe.empty() && probe.front() == '[') {  // [v6 address]:port
        size_t close = probe.find(']');
        if (close != std::string::npos) {
            host = probe.substr(0, close + 1);
            if (close + 1 < probe.size() && probe[close + 1] == ':') portText = probe.substr(close + 2);
        }
    } else if (size_t colon = probe.find(':'); colon != std::string::npos && colon == probe.rfind(':')) {
        host = probe.substr(0, colon);
        portText = probe.substr(colon + 1);
    }
    // Only one to five digits up to 65535 become the port, so "host:http" or "host:99999" keeps
    // 80. The length check keeps stoi within int range.
    if (!portText.empty() && portText.size() <= 5 && std::all_of(portText.begin(), portText.end(), ::isdigit) &&
        std::stoi(portText) <= 65535)
        port = std::stoi(portText);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return std::shared_ptr<Reachability>(new Reachability(host, port, checkInterval, unreachableCheckInterval));
}

// Non-positive intervals fall back to the defaults, and the unreachable interval is capped at the
// check interval. Example: checkInterval 1 with the default unreachable 2 gives 1 for both.
Reachability::Reachability(std::string host, int port, double checkInterval, double unreachableCheckInterval)
    : host_(std::move(host)),
      port_(port),
      checkInterval_(checkInterval > 0 ? checkInterval : kCheckInterval),
      unreachableCheckInterval_(unreachableCheckInterval > 0 ? std::min(unreachableCheckInterval, checkInterval_)
                                                             : std::min(kUnreachableCheckInterval, checkInterval_)) {}

Reachability::~Reachability() { forget(this); }

void Reachability::start() {
    if (running_) return;
    running_ = true;
    runningMonitors().push_back(weak_from_this());
    std::weak_ptr<Reachability> weak = weak_from_this();
    // While a status is forced, the first report is posted rather than a check started. The report
    // is dropped if the monitor has stopped, or forcing has been cleared, by the time it runs.
    if (auto forced = forcedStatus()) {
        Status status = *forced;
        Queue::main().async([weak, status] {
            auto self = weak.lock();
            if (self && self->running_ && forcedStatus()) self->report(status);
        });
    } else {
        check();
    }
}

void Reachability::stop() {
    if (!running_) return;
    running_ = false;
    // A new generation makes finishCheck() ignore a check already under way. Clearing checking_
    // lets a later start() check at once.
    ++generation_;
    checking_ = false;
    timer_.reset();
    forget(this);
}

void Reachability::checkNow() { check(); }

void Reachability::check() {
    // A check under way makes checkNow() do nothing. Dropping the pending timer keeps a timed
    // check from following this one before it ends.
    if (!running_ || checking_ || forcedStatus()) return;
    // The next look is planned when this one ends.
    timer_.reset();
    checking_ = true;
    std::weak_ptr<Reachability> weak = weak_from_this();
    unsigned generation = generation_;
    // Only the host and port are copied to the worker, and the monitor is reached again through a
    // weak pointer, so it may be destroyed mid-check.
    Queue::global().async([weak, generation, host = host_, port = port_] {
        bool reachable = canConnect(host, port);
        Queue::main().async([weak, generation, reachable] {
            if (auto self = weak.lock()) self->finishCheck(reachable, generation);
        });
    });
}

void Reachability::finishCheck(bool reachable, unsigned generation) {
    // A stale result returns without touching checking_, which stop() already cleared.
    if (generation != generation_) return;  // stopped meanwhile
    checking_ = false;
    if (!running_ || forcedStatus()) return;
    Status now = reachable ? Status::wifi : Status::unreachable;
    // The first result is always reported, later ones only when they differ. running_ is read
    // again because the handler inside report() may call stop().
    if (!hasReported() || now != status()) report(now);
    if (running_) scheduleNextCheck();
}

void Reachability::scheduleNextCheck() {
    // Example: with the defaults, a host that answered is checked again 30 seconds after this
    // check ended, and one that did not after 2.
    const double delay = status() == Status::unreachable ? unreachableCheckInterval_ : checkInterval_;
    // The handle invalidates the timer when the monitor goes.
    timer_ = Timer::scheduled(delay, false, [this](Timer&) { check(); }, Timer::Modes::Common);
}

void Reachability::report(Status status) {
    status_ = static_cast<int>(status);
    reported_ = true;
    log::info(std::string("reachability of ") + host_ + ": " +
              (status == Status::unreachable ? "unreachable" : status == Status::wifi ? "wifi" : "mobile"));
    // shared_from_this needs a shared_ptr owner, which forHost() always provides. Status is stored
    // first, so a handler reading status() sees the new value; the handler is copied so it may
    // replace itself.
    auto keep = shared_from_this();  // the handler may drop the last other reference
    if (handler_) {
        Handler handler = handler_;
        handler(status);
    }
    NotificationCenter::defaultCenter().post(changedNotification, this, {{"status", static_cast<int>(status)}});
}

void Reachability::setStatusForTesting(std::optional<Status> status) {
    forcedStatus() = status;
    // A copy, since report() and check() can lead to monitors starting or stopping while the loop
    // runs.
    auto monitors = runningMonitors();
    for (const auto& weak : monitors) {
        auto monitor = weak.lock();
        if (!monitor) continue;
        // Forcing posts a report for each monitor, dropped if a different status is forced by
        // then. Clearing starts a real check on each at once, resuming the timers that forcing had
        // stopped.
        if (status) {
            Status forced = *status;
            Queue::main().async([weak, forced] {
                auto self = weak.lock();
                if (self && self->running_ && forcedStatus() == forced) self->report(forced);
            });
        } else {
            monitor->check();
        }
    }
}

} // namespace vk
