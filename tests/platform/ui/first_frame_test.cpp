/*
 * Checks that an HTTP request made after expectFirstFrame is held back until didDrawFirstFrame.
 * That call also posts DidDrawFirstFrameNotification once. A loopback server counts which requests
 * arrive.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "../net/LoopbackServer.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"
#include "support/TestEnvironment.h"

using namespace vk;
using vk::test::LoopbackServer;

namespace {
class FirstFrameTest : public vk::test::TestEnvironment {};
} // namespace

TEST_F(FirstFrameTest, ALaunchsRequestsGoOnceItsFirstFrameIsDrawn) {
    LoopbackServer server;
    // Atomic because the server's handler runs on the server's thread, not the test's.
    std::atomic<int> arrived{0};
    server.http.Get("/launch", [&](const httplib::Request&, httplib::Response& res) {
        ++arrived;
        res.set_content("ok", "text/plain");
    });
    server.start();
    int posted = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        Application::DidDrawFirstFrameNotification, nullptr, [&](const Notification&) { ++posted; });

    Application& app = Application::shared();
    app.expectFirstFrame();
    bool answered = false;
    HttpClient::shared().get(server.url("/launch"), 10, [&](const HttpResponse&) { answered = true; });
    // The predicate never holds, so the loop simply runs for 0.3 s, giving a request sent too
    // early time to arrive.
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(arrived.load(), 0);
    EXPECT_FALSE(answered);

    app.didDrawFirstFrame();
    EXPECT_EQ(posted, 1);
    // Drawing the first frame releases the held request, which is then answered while the loop
    // runs.
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_EQ(arrived.load(), 1);
    // Ending the app right after waits for nothing more (the stack is open).
    app.terminate();
}
