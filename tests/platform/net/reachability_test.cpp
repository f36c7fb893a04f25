#include <gtest/gtest.h>

#include <vector>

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
