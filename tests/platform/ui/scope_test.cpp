/*
 * These tests check the Scope that each View and ViewController carries. It wraps blocks through
 * guard and guardOr, runs one-shot and repeating timers, observes notifications and keeps HTTP
 * requests, and all of that work stops once the owner is destroyed or the scope is cancelled.
 * CountingScreen's counters record what reached the owner. A counter held apart from the owner
 * shows whether a block body still ran after the owner was gone. The death tests check two things:
 * guarding, timing or observing from a constructor aborts, and so does any use off the main
 * thread, each with a message that names the remedy.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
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
    // Incremented by guarded blocks and by the one-shot timer, so a value shows exactly which of
    // those calls reached the screen.
    int replies = 0;
    // Counts firings of the repeating timer only, kept apart from replies so the two timers can be
    // told apart after each advance.
    int ticks = 0;
    // Counts notifications delivered through the scope's observer.
    int heard = 0;
};

TEST_F(ScopeTest, GuardedBlocksRunOnlyWhileTheOwnerLives) {
    auto screen = ViewController::make<CountingScreen>();
    // Held by the block and not by the screen, so it still exists after the screen is freed and
    // can show that block(5) never ran the body: it stays at 2.
    auto total = std::make_shared<int>(0);
    auto block = screen->scope().guard([s = screen.get(), total](int n) {
        s->replies += n;  // a freed screen here would be a use after free
        *total += n;
    });
    block(2);
    EXPECT_EQ(screen->replies, 2);

    // The weak pointer proves the screen is really destroyed before block(5), so that call
    // exercises the path where the owner is gone.
    std::weak_ptr<CountingScreen> gone = screen;
    screen.reset();
    ASSERT_TRUE(gone.expired());
    block(5);
    EXPECT_EQ(*total, 2);
}

TEST_F(ScopeTest, CancellingEndsTheBlocksHandedOutBeforeButNotThoseAfter) {
    auto screen = ViewController::make<CountingScreen>();
    // Handed out before cancel(), so calling it afterwards does nothing. The block made after
    // cancel() still runs, giving 10 rather than 11.
    auto before = screen->scope().guard([s = screen.get()] { ++s->replies; });
    screen->scope().cancel();
    auto after = screen->scope().guard([s = screen.get()] { s->replies += 10; });
    before();
    after();
    EXPECT_EQ(screen->replies, 10);
}

TEST_F(ScopeTest, TheOwnerStaysAliveWhileItsBlockLetsTheLastOtherHoldGo) {
    // A shared pointer to the screen's shared pointer lets the block drop the screen's only
    // outside hold from within its own body, while the holder itself stays alive through the
    // capture.
    auto holder = std::make_shared<std::shared_ptr<CountingScreen>>(ViewController::make<CountingScreen>());
    std::weak_ptr<CountingScreen> weak = *holder;
    bool aliveAtEnd = false;
    auto block = (*holder)->scope().guard([holder, &weak, &aliveAtEnd, s = holder->get()] {
        holder->reset();  // the screen's last other hold goes (a pop, a dismissal)
        s->replies = 7;   // still safe: the scope holds the screen while its block runs
        aliveAtEnd = !weak.expired();
    });
    // While the block runs, the scope keeps the screen alive. Once it returns, that hold is
    // released and the weak pointer expires, which the last check confirms.
    block();
    EXPECT_TRUE(aliveAtEnd);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ScopeTest, TimersFireOnTheClockAndStopWithTheOwner) {
    auto screen = ViewController::make<CountingScreen>();
    CountingScreen* s = screen.get();
    // The one-shot fires once at two seconds and the repeating timer every second. After the first
    // advance: ticks 1, replies 0. After the second: ticks 2, replies 1.
    screen->scope().after(2, [s] { s->replies += 1; });
    screen->scope().every(1, [s] { ++s->ticks; });
    advance(1);
    EXPECT_EQ(s->ticks, 1);
    EXPECT_EQ(s->replies, 0);
    advance(1);
    EXPECT_EQ(s->ticks, 2);
    EXPECT_EQ(s->replies, 1);
    EXPECT_EQ(screen->scope().timerCount(), 1u) << "the fired one-shot is let go";

    // The counter is captured by value and lives outside the view, so it can show whether the
    // view's repeating timer ever fired after the view was destroyed.
    auto counter = std::make_shared<int>(0);
    auto view = View::make<View>();
    view->scope().every(1, [counter] { ++*counter; });
    std::weak_ptr<View> weakView = view;
    view.reset();
    ASSERT_TRUE(weakView.expired());
    // The screen's timers capture a raw pointer. Advancing five seconds after the reset relies on
    // none of them firing, and the view's counter staying 0 shows that its timer died with the
    // view.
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
    // Exactly one observer is registered under the name. Destroying the screen drops it to zero,
    // so the post that follows reaches no freed screen.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(name), 1u);
    screen.reset();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(name), 0u);
    NotificationCenter::defaultCenter().post(name);
}

TEST_F(ScopeTest, RequestsKeptByTheScopeAreCancelledWhenTheOwnerGoes) {
    LoopbackServer server;
    std::atomic<int> arrived{0};
    // This handler blocks the server thread until release(), so the request stays in flight for as
    // long as the test needs. The arrived counter confirms the request reached the server.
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
    auto held = HttpClient::shared().get(server.url("/hold"), 10, record);
    screen->scope().keep(held);
    // A null request is accepted and not counted, which is why requestCount is 1 and not 2.
    screen->scope().keep(nullptr);  // a request refused before it left: nothing to keep
    // A request the scope was not handed is not the scope's.
    bool outsideDone = false;
    auto outside = HttpClient::shared().get(server.url("/now"), 10, [&](const HttpResponse&) { outsideDone = true; });
    EXPECT_EQ(screen->scope().requestCount(), 1u);
    // The held request has reached the server and the outside request has completed on its own, so
    // dropping the screen can only affect the kept one.
    ASSERT_TRUE(runUntil([&] { return arrived.load() == 1 && outsideDone; }));

    screen.reset();
    // Cancellation happens during the screen's destruction, so the request is finished
    // immediately. Its completion still arrives later through the run loop, reporting cancelled
    // exactly once.
    EXPECT_TRUE(held->isFinished());
    ASSERT_TRUE(runUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<HttpErrorKind>{HttpErrorKind::cancelled});
    // Releasing the held handler lets the server thread finish the blocked request.
    server.release();
}

// guardOr runs the owner's block while the scope is live and uncancelled, and the fallback
// otherwise. Trace: 1 goes to the screen; after cancel, 2 goes to the fallback; later, made after
// cancel, sends 3 to the screen; after the reset, 4 goes to the fallback.
TEST_F(ScopeTest, AGuardWithAFallbackTakesTheOwnersPartWhileItLivesAndTheFallbackAfter) {
    auto screen = ViewController::make<CountingScreen>();
    std::vector<std::string> ran;
    auto answer = screen->scope().guardOr(
        [s = screen.get(), &ran](int n) {
            ran.push_back("screen " + std::to_string(n));
            s->replies += n;
        },
        [&ran](int n) { ran.push_back("app " + std::to_string(n)); });
    answer(1);
    screen->scope().cancel();
    answer(2);
    auto later = screen->scope().guardOr([&ran](int n) { ran.push_back("screen " + std::to_string(n)); },
                                         [&ran](int n) { ran.push_back("app " + std::to_string(n)); });
    later(3);
    screen.reset();
    later(4);
    EXPECT_EQ(ran, (std::vector<std::string>{"screen 1", "app 2", "screen 3", "app 4"}));
}

// Views that use their scope while they are being made, before make() has
// an owner to bind it to.
class GuardsInItsConstructor : public View {
public:
    // Runs inside make() before the owner is bound, which the death test below expects to abort.
    GuardsInItsConstructor() { tapped_ = scope().guard([] {}); }
    std::function<void()> tapped_;
};
class StartsATimerInItsConstructor : public View {
public:
    StartsATimerInItsConstructor() { scope().after(1, [] {}); }
};
class ObservesInItsConstructor : public ViewController {
public:
    ObservesInItsConstructor() { scope().observe("vk.test.scope.ping", [](const Notification&) {}); }
};
// A view that keeps a request while it is being made and guards once made:
// keeping needs no owner, and the scope binds on its first use after make().
class KeepsInItsConstructor : public View {
public:
    // Keeping needs no owner, so this constructor survives make(), and the scope binds on the
    // first guard afterwards.
    KeepsInItsConstructor() { scope().keep(nullptr); }
};

class ScopeDeathTest : public TestEnvironment {
protected:
    void SetUp() override {
        // The threadsafe style re-runs the test binary for each death test, so the child starts
        // without the parent's threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        TestEnvironment::SetUp();
    }
};

TEST_F(ScopeDeathTest, GuardingStartingATimerOrObservingInAConstructorStopsWithTheMend) {
    // The ".*" lets the message carry any text between the stated problem and its remedy, since
    // EXPECT_DEATH matches these strings as regular expressions.
    const std::string mend = "before its owner was bound.*Do it once the object is made: in viewDidLoad";
    EXPECT_DEATH(View::make<GuardsInItsConstructor>(), "misuse: a Scope was asked to guard a block " + mend);
    EXPECT_DEATH(View::make<StartsATimerInItsConstructor>(), "misuse: a Scope was asked to start a timer " + mend);
    EXPECT_DEATH(ViewController::make<ObservesInItsConstructor>(),
                 "misuse: a Scope was asked to observe a notification " + mend);

    auto view = View::make<KeepsInItsConstructor>();
    int taps = 0;
    auto tap = view->scope().guard([&taps] { ++taps; });
    tap();
    EXPECT_EQ(taps, 1) << "bound on its first use after make()";
}

TEST_F(ScopeDeathTest, AnyUseOffTheMainThreadStopsWithTheMend) {
    auto screen = ViewController::make<CountingScreen>();
    auto block = screen->scope().guard([] {});
    // Runs the work on a new thread and joins it, so the misuse happens off the main thread inside
    // the death-test child.
    auto offMain = [](const std::function<void()>& work) {
        std::thread([&work] { work(); }).join();
    };
    // Parentheses and dots are escaped because the message is matched as a regular expression.
    const std::string mend = "off the main thread.*Queue::main\\(\\)\\.async";
    EXPECT_DEATH(offMain([&] { screen->scope().keep(nullptr); }), "misuse: a Scope was asked to keep a request " + mend);
    EXPECT_DEATH(offMain([&] { screen->scope().cancel(); }), "misuse: a Scope was asked to cancel its work " + mend);
    EXPECT_DEATH(offMain(block), "misuse: a block guarded by a Scope was run " + mend);
    // Dropping the last reference off the main thread destroys the screen there, and ending the
    // scope with its owner counts as a use too.
    EXPECT_DEATH(offMain([&] { screen.reset(); }), "misuse: a Scope was asked to end with its owner " + mend);
}

} // namespace
} // namespace vk::test
