#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "../net/LoopbackServer.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTask.h"
#include "platform/ui/Scope.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "support/TestEnvironment.h"

namespace vk::test {
namespace {

class ScopeTest : public TestEnvironment {};

// A screen that counts what reaches it through its scope.
class CountingScreen : public ViewController {
public:
    int replies = 0;
    int ticks = 0;
    int heard = 0;
};

TEST_F(ScopeTest, GuardedBlocksRunOnlyWhileTheOwnerLives) {
    auto screen = ViewController::make<CountingScreen>();
    auto total = std::make_shared<int>(0);
    auto block = screen->scope().guard([s = screen.get(), total](int n) {
        s->replies += n;  // a freed screen here would be a use after free
        *total += n;
    });
    block(2);
    EXPECT_EQ(screen->replies, 2);

    std::weak_ptr<CountingScreen> gone = screen;
    screen.reset();
    ASSERT_TRUE(gone.expired());
    block(5);
    EXPECT_EQ(*total, 2);
}

TEST_F(ScopeTest, CancellingEndsTheBlocksHandedOutBeforeButNotThoseAfter) {
    auto screen = ViewController::make<CountingScreen>();
    auto before = screen->scope().guard([s = screen.get()] { ++s->replies; });
    screen->scope().cancel();
    auto after = screen->scope().guard([s = screen.get()] { s->replies += 10; });
    before();
    after();
    EXPECT_EQ(screen->replies, 10);
}

TEST_F(ScopeTest, TheOwnerStaysAliveWhileItsBlockLetsTheLastOtherHoldGo) {
    auto holder = std::make_shared<std::shared_ptr<CountingScreen>>(ViewController::make<CountingScreen>());
    std::weak_ptr<CountingScreen> weak = *holder;
    bool aliveAtEnd = false;
    auto block = (*holder)->scope().guard([holder, &weak, &aliveAtEnd, s = holder->get()] {
        holder->reset();  // the screen's last other hold goes (a pop, a dismissal)
        s->replies = 7;   // still safe: the scope holds the screen while its block runs
        aliveAtEnd = !weak.expired();
    });
    block();
    EXPECT_TRUE(aliveAtEnd);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ScopeTest, TimersFireOnTheClockAndStopWithTheOwner) {
    auto screen = ViewController::make<CountingScreen>();
    CountingScreen* s = screen.get();
    screen->scope().after(2, [s] { s->replies += 1; });
    screen->scope().every(1, [s] { ++s->ticks; });
    advance(1);
    EXPECT_EQ(s->ticks, 1);
    EXPECT_EQ(s->replies, 0);
    advance(1);
    EXPECT_EQ(s->ticks, 2);
    EXPECT_EQ(s->replies, 1);
    EXPECT_EQ(screen->scope().timerCount(), 1u) << "the fired one-shot is let go";

    auto counter = std::make_shared<int>(0);
    auto view = View::make<View>();
    view->scope().every(1, [counter] { ++*counter; });
    std::weak_ptr<View> weakView = view;
    view.reset();
    ASSERT_TRUE(weakView.expired());
    screen.reset();
    advance(5);
    EXPECT_EQ(*counter, 0);
}

TEST_F(ScopeTest, ObserversHearUntilTheOwnerGoes) {
    const std::string name = "vk.test.scope.ping";
    auto screen = ViewController::make<CountingScreen>();
    screen->scope().observe(name, [s = screen.get()](const Notification&) { ++s->heard; });
    NotificationCenter::defaultCenter().post(name);
    EXPECT_EQ(screen->heard, 1);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(name), 1u);
    screen.reset();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(name), 0u);
    NotificationCenter::defaultCenter().post(name);
}

TEST_F(ScopeTest, RequestsStartedThroughTheScopeAreCancelledWhenTheOwnerGoes) {
    LoopbackServer server;
    std::atomic<int> arrived{0};
    server.http.Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
        ++arrived;
        server.waitForRelease();
        res.set_content("late", "text/plain");
    });
    server.http.Get("/now", [](const httplib::Request&, httplib::Response& res) { res.set_content("now", "text/plain"); });
    server.start();

    auto screen = ViewController::make<CountingScreen>();
    std::vector<HttpErrorKind> outcomes;
    auto record = [&outcomes](const HttpResponse& response) { outcomes.push_back(response.error.kind); };
    std::shared_ptr<HttpTask> held;
    screen->scope().send([&] { held = HttpClient::shared().get(server.url("/hold"), 10, record); });
    // A request started outside the scope is not the scope's.
    bool outsideDone = false;
    auto outside = HttpClient::shared().get(server.url("/now"), 10, [&](const HttpResponse&) { outsideDone = true; });
    EXPECT_EQ(screen->scope().requestCount(), 1u);
    ASSERT_TRUE(runUntil([&] { return arrived.load() == 1 && outsideDone; }));

    screen.reset();
    EXPECT_TRUE(held->isFinished());
    ASSERT_TRUE(runUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<HttpErrorKind>{HttpErrorKind::cancelled});
    server.release();
}

TEST_F(ScopeTest, NestedCollectorsHandRequestsToTheInnermost) {
    std::vector<std::string> seen;
    {
        HttpTask::Collector outer([&](std::shared_ptr<HttpTask>) { seen.push_back("outer"); });
        {
            HttpTask::Collector inner([&](std::shared_ptr<HttpTask>) { seen.push_back("inner"); });
            HttpClient::shared().get("not an address", 1, [](const HttpResponse&) {});
        }
        HttpClient::shared().get("not an address", 1, [](const HttpResponse&) {});
    }
    HttpClient::shared().get("not an address", 1, [](const HttpResponse&) {});
    EXPECT_EQ(seen, (std::vector<std::string>{"inner", "outer"}));
}

} // namespace
} // namespace vk::test
