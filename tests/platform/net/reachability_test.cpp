#include <gtest/gtest.h>

#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Reachability.h"
#include "support/TestEnvironment.h"
#include "LoopbackServer.h"

using namespace vk;
using Status = Reachability::Status;

namespace {

class ReachabilityTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        token = NotificationCenter::defaultCenter().addObserver(
            Reachability::changedNotification, nullptr, [this](const Notification& n) {
                notified.push_back(n.userInfo->value("status", -1));
                senders.push_back(n.object);
            });
    }
    void TearDown() override {
        Reachability::setStatusForTesting(std::nullopt);
        token = nullptr;
        TestEnvironment::TearDown();
    }

    std::shared_ptr<Reachability> watch(const std::string& probe) {
        auto monitor = Reachability::forHost(probe, 30);
        monitor->setChangeHandler([this](Status s) { handled.push_back(s); });
        return monitor;
    }

    NotificationCenter::Token token;
    std::vector<int> notified;
    std::vector<const void*> senders;
    std::vector<Status> handled;
};

} // namespace

TEST_F(ReachabilityTest, ForcedStatusIsReportedOnTheMainQueueThroughHandlerAndNotification) {
    Reachability::setStatusForTesting(Status::mobile);
    auto monitor = watch("probe.invalid");
    monitor->start();
    EXPECT_FALSE(monitor->hasReported()) << "the first report comes asynchronously";
    EXPECT_EQ(monitor->status(), Status::unreachable);

    RunLoop::main().runOnce();
    EXPECT_TRUE(monitor->hasReported());
    EXPECT_EQ(monitor->status(), Status::mobile);
    EXPECT_EQ(handled, std::vector<Status>{Status::mobile});
    EXPECT_EQ(notified, std::vector<int>{1});
    EXPECT_EQ(senders, std::vector<const void*>{monitor.get()});

    Reachability::setStatusForTesting(Status::unreachable);
    Reachability::setStatusForTesting(Status::wifi);
    RunLoop::main().runOnce();
    EXPECT_EQ(monitor->status(), Status::wifi);
    EXPECT_EQ(notified, (std::vector<int>{1, 2})) << "only the status that still holds is reported";

    Reachability::setStatusForTesting(Status::wifi);
    RunLoop::main().runOnce();
    EXPECT_EQ(notified, (std::vector<int>{1, 2, 2})) << "each forced report counts, also an unchanged one";

    advance(120);  // the periodic checks do not overrule a forced status
    EXPECT_EQ(monitor->status(), Status::wifi);
    EXPECT_EQ(notified.size(), 3u);
}

TEST_F(ReachabilityTest, AStoppedOrReleasedMonitorReportsNothing) {
    auto stopped = watch("probe.invalid");
    stopped->start();
    stopped->stop();
    Reachability::setStatusForTesting(Status::wifi);
    {
        auto released = watch("probe.invalid");
        released->start();
    }
    RunLoop::main().runOnce();
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(notified.empty());
    EXPECT_FALSE(stopped->hasReported());
}

TEST_F(ReachabilityTest, RealCheckFollowsWhetherTheProbeHostAcceptsConnections) {
    vk::test::LoopbackServer probe;
    probe.start();
    auto monitor = watch("127.0.0.1:" + std::to_string(probe.port()));
    monitor->start();
    ASSERT_TRUE(runUntil([&] { return monitor->hasReported(); }));
    EXPECT_EQ(monitor->status(), Status::wifi);
    EXPECT_EQ(notified, std::vector<int>{2});

    probe.stop();
    advance(30);  // the next periodic check
    ASSERT_TRUE(runUntil([&] { return notified.size() == 2; }));
    EXPECT_EQ(monitor->status(), Status::unreachable);
    EXPECT_EQ(notified, (std::vector<int>{2, 0}));
    EXPECT_EQ(handled, (std::vector<Status>{Status::wifi, Status::unreachable}));
}

// A port on 127.0.0.1 that takes connections while it is open.
class ProbePort {
public:
    ProbePort() {
        open();
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ProbePort() { close(); }
    ProbePort(const ProbePort&) = delete;
    ProbePort& operator=(const ProbePort&) = delete;

    // Listens again on the same port.
    bool open() {
        close();
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        return bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 16) == 0;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::string probe() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(ReachabilityTest, WhileTheHostIsUnreachableItLooksAgainWithinSeconds) {
    ProbePort host;
    host.close();
    auto monitor = Reachability::forHost(host.probe());
    monitor->setChangeHandler([this](Status s) { handled.push_back(s); });
    monitor->start();
    ASSERT_TRUE(runUntil([&] { return monitor->hasReported(); }));
    ASSERT_EQ(monitor->status(), Status::unreachable);

    // The host comes back: seen at the next look, a few seconds on, not 30.
    ASSERT_TRUE(host.open());
    advance(Reachability::kUnreachableCheckInterval - 0.1);
    runUntil([] { return false; }, 0.3);  // a look started early would have ended by now
    EXPECT_EQ(monitor->status(), Status::unreachable) << "looked again before its time";
    advance(0.1);
    ASSERT_TRUE(runUntil([&] { return monitor->status() == Status::wifi; }));

    // Reachable: the next look only after the full interval.
    host.close();
    advance(Reachability::kCheckInterval - 1);
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(monitor->status(), Status::wifi);
    advance(1);
    ASSERT_TRUE(runUntil([&] { return monitor->status() == Status::unreachable; }));
    EXPECT_EQ(handled, (std::vector<Status>{Status::unreachable, Status::wifi, Status::unreachable}));
}

TEST_F(ReachabilityTest, AskedToLookNowItLooksAtOnce) {
    ProbePort host;
    host.close();
    auto monitor = Reachability::forHost(host.probe(), 30, 20);
    monitor->start();
    ASSERT_TRUE(runUntil([&] { return monitor->hasReported(); }));
    ASSERT_EQ(monitor->status(), Status::unreachable);
    ASSERT_TRUE(host.open());
    monitor->checkNow();  // no time passes
    ASSERT_TRUE(runUntil([&] { return monitor->status() == Status::wifi; }));
    EXPECT_EQ(notified, (std::vector<int>{0, 2}));
}

TEST_F(ReachabilityTest, AnUnknownHostIsUnreachableFromTheFirstReport) {
    auto monitor = watch("no-such-host.invalid");
    monitor->start();
    ASSERT_TRUE(runUntil([&] { return monitor->hasReported(); }));
    EXPECT_EQ(monitor->status(), Status::unreachable);
    EXPECT_EQ(notified, std::vector<int>{0});
}

TEST_F(ReachabilityTest, ProbeTextGivesHostAndPort) {
    struct Case {
        std::string probe, host;
        int port;
    };
    const std::vector<Case> cases = {
        {"www.example.org", "www.example.org", 80},
        {"www.example.org:8080", "www.example.org", 8080},
        {"www.example.org:http", "www.example.org", 80},
        {"www.example.org:70000", "www.example.org", 80},
        {"[::1]:9000", "::1", 9000},
        {"::1", "::1", 80},
        {"https://www.example.org/path", "www.example.org", 443},
        {"http://www.example.org:81", "www.example.org", 81},
    };
    for (const auto& c : cases) {
        auto monitor = Reachability::forHost(c.probe);
        EXPECT_EQ(monitor->host(), c.host) << c.probe;
        EXPECT_EQ(monitor->port(), c.port) << c.probe;
    }
}
