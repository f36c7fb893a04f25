/*
 * Runs the shared HTTP client against an in-process loopback server. Each test registers handlers
 * on server.http, calls start, sends requests through HttpClient::shared() and waits until
 * completions arrive. Completions are collected by Replies, which locks because they run on other
 * threads. The fixture clears the client's cookies and cache before each test and stops the server
 * after it, so state kept in the shared client cannot carry from one test into the next. The tests
 * cover body and header passing, status and MIME reporting, time-outs, cancels, transport
 * failures, cookies, caching and held requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "support/TestEnvironment.h"
#include "LoopbackServer.h"

using namespace vk;

namespace {

// Collects completions from whatever thread they run on.
class Replies {
public:
    // The returned completion captures this by pointer, so a Replies must stay alive for as long
    // as any request given its sink can still complete. It also counts how many calls ran on the
    // main thread, which lets tests check that delivery happens off it.
    HttpClient::Completion sink() {
        return [this](const HttpResponse& response) {
            std::lock_guard lock(mutex_);
            // The counter changes under the same lock as the list, so a reader never sees a reply
            // without its thread count.
            if (RunLoop::main().isMainThread()) ++onMainThread_;
            list_.push_back(response);
        };
    }
    size_t count() {
        std::lock_guard lock(mutex_);
        return list_.size();
    }
    // Returns a copy, so a later push_back from another thread cannot invalidate what the caller
    // holds; list_.at throws std::out_of_range when i is past the end.
    HttpResponse at(size_t i) {
        std::lock_guard lock(mutex_);
        return list_.at(i);
    }
    int onMainThread() {
        std::lock_guard lock(mutex_);
        return onMainThread_;
    }

private:
    std::mutex mutex_;
    std::vector<HttpResponse> list_;
    int onMainThread_ = 0;
};

class HttpClientTest : public vk::test::TestEnvironment {
protected:
    // Cookies and cached replies live in the shared client across tests. Clearing both here stops
    // a session cookie or a fresh cached reply from an earlier test from changing what this test
    // sees.
    void SetUp() override {
        TestEnvironment::SetUp();
        HttpClient::shared().clearCookies();
        HttpClient::shared().clearCache();
    }
    void TearDown() override {
        // TearDown still runs after an ASSERT returns early from the test body, so the server is
        // stopped here even when a test fails halfway.
        server.stop();
        TestEnvironment::TearDown();
    }

    // Waits for `n` completions (real time: the requests use real sockets).
    bool waitFor(Replies& replies, size_t n, double limit = 10) {
        // runUntil reports whether the condition held within the limit in seconds. Tests assert on
        // that result, so a reply that never comes fails the test instead of hanging it.
        return runUntil([&] { return replies.count() >= n; }, limit);
    }

    // This is a fresh server for each test. Every test adds its handlers before calling start.
    vk::test::LoopbackServer server;
};

} // namespace

TEST_F(HttpClientTest, PostSendsTheFormBodyVerbatimAndDeliversTheReplyOnceOffTheMainThread) {
    // The handler writes these on a server thread. The test reads them only after waitFor
    // succeeds, and by then the handler has finished because the reply is sent only after it
    // returns.
    std::string receivedBody, receivedType, receivedMethod, receivedCustom;
    server.http.Post("/Api/Login.aspx", [&](const httplib::Request& req, httplib::Response& res) {
        receivedBody = req.body;
        receivedType = req.get_header_value("Content-Type");
        receivedCustom = req.get_header_value("X-Probe");
        receivedMethod = req.method;
        res.set_header("X-Reply", "yes");
        res.set_content(R"({"result":1,"tip":"好"})", "text/html; charset=utf-8");
    });
    server.start();

    // The content holds &, =, + and ~ plus non-ASCII text, so any re-encoding by the client would
    // change the bytes. The checks below require that the server receives exactly this string.
    std::string body = Url::formBody({{"ConsumerNo", "13800138000"}, {"Content", "a&b=c+d ~中文"}});
    Replies replies;
    // The task is kept so the test can check isFinished and then cancel after the end. The 30 is
    // the request's time-out in seconds.
    auto task = HttpClient::shared().post(
        server.url("/Api/Login.aspx"),
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Probe", "one\r\nX-Injected: two"}}, body, 30,
        replies.sink());
    ASSERT_TRUE(waitFor(replies, 1));

    EXPECT_EQ(receivedMethod, "POST");
    EXPECT_EQ(receivedBody, body);
    EXPECT_EQ(receivedType, "application/x-www-form-urlencoded");
    // The X-Probe value carries CR LF. The expected value shows both removed and the remaining
    // text kept inside the one header.
    EXPECT_EQ(receivedCustom, "oneX-Injected: two") << "a header value cannot add a header line";

    HttpResponse r = replies.at(0);
    EXPECT_FALSE(r.error.isError()) << r.error.description;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.hasSuccessStatus());
    // mimeType is the media type without parameters, while contentType keeps the whole header
    // value.
    EXPECT_EQ(r.mimeType, "text/html");
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(r.body, R"({"result":1,"tip":"好"})");
    // The header is looked up by a lowercase name and still found, so the lookup ignores case.
    EXPECT_EQ(r.header("x-reply"), "yes");
    EXPECT_EQ(r.url, server.url("/Api/Login.aspx"));
    EXPECT_EQ(replies.onMainThread(), 0);
    EXPECT_TRUE(task->isFinished());

    // A cancel after completion must not add a second reply. The never-true condition simply spins
    // for 0.1 s to give any stray completion time to show up.
    task->cancel();  // after the end: nothing more arrives
    runUntil([] { return false; }, 0.1);
    EXPECT_EQ(replies.count(), 1u);
}

TEST_F(HttpClientTest, GetDeliversStatusMimeTypeAndBodyWhateverTheyAre) {
    struct Case {
        std::string path;
        int status;
        std::string contentType, body, expectedMime;
    };
    // expectedMime is the content type lowercased, with parameters and spaces removed; for example
    // "Image/PNG ; q=1" becomes "image/png". Statuses 404 and 500 still count as answers: error
    // stays none and only hasSuccessStatus is false.
    const std::vector<Case> cases = {
        {"/ok", 200, "application/json", R"({"result":1})", "application/json"},
        {"/missing", 404, "text/plain", "no such page", "text/plain"},
        {"/broken", 500, "text/html; charset=GBK", "<b>error</b>", "text/html"},
        {"/picture", 200, "Image/PNG ; q=1", "\x89PNG", "image/png"},
        {"/empty", 204, "", "", ""},
    };
    for (const auto& c : cases)
        server.http.Get(c.path, [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            // In the 204 case set_content is skipped, so the reply carries neither a body nor a
            // Content-Type, and the client reports an empty mimeType.
            if (!c.contentType.empty()) res.set_content(c.body, c.contentType.c_str());
        });
    server.start();

    for (const auto& c : cases) {
        // A fresh Replies for each case keeps index 0 as that case's reply.
        Replies replies;
        // The query is already percent-encoded. Handlers match on the path only, so each case must
        // still reach its own handler.
        HttpClient::shared().get(server.url(c.path + "?q=%E4%B8%AD"), 10, replies.sink());
        ASSERT_TRUE(waitFor(replies, 1)) << c.path;
        HttpResponse r = replies.at(0);
        EXPECT_FALSE(r.error.isError()) << c.path << ": " << r.error.description;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.hasSuccessStatus(), c.status >= 200 && c.status < 300) << c.path;
        EXPECT_EQ(r.mimeType, c.expectedMime) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
    }
}

TEST_F(HttpClientTest, ASlowServerEndsInTimedOutOnce) {
    server.http.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // The handler blocks until server.release(), so the client's 0.3 s time-out fires first.
        server.waitForRelease();
        res.set_content("late", "text/plain");
    });
    server.start();

    Replies replies;
    auto started = std::chrono::steady_clock::now();
    HttpClient::shared().get(server.url("/slow"), 0.3, replies.sink());
    // The 40 s wait leaves room above the 30 s bound checked below.
    ASSERT_TRUE(waitFor(replies, 1, 40));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    HttpResponse r = replies.at(0);
    EXPECT_EQ(r.error.kind, HttpErrorKind::timedOut);
    EXPECT_EQ(r.error.description, "The request timed out.");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    // The elapsed time must reach close to the 0.3 s time-out but stay well under 30 s.
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 30.0) << "the request's own time-out, not the minute a request has by default";
    // Releasing lets the blocked handler finish so the server can stop. The 0.1 s spin after it
    // shows that the late answer produces no second completion.
    server.release();
    runUntil([] { return false; }, 0.1);
    EXPECT_EQ(replies.count(), 1u);
}

TEST_F(HttpClientTest, CancelReportsCancelledOnceAndTheReplyNeverArrives) {
    // These are atomics because the handler changes them on a server thread while the main thread
    // polls them.
    std::atomic<int> arrived{0}, answered{0};
    server.http.Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
        ++arrived;
        server.waitForRelease();
        res.set_content("too late", "text/plain");
        ++answered;
    });
    server.http.Get("/quick", [](const httplib::Request&, httplib::Response& res) { res.set_content("q", "text/plain"); });
    server.start();

    Replies replies;
    auto task = HttpClient::shared().get(server.url("/hold"), 10, replies.sink());
    // Waiting until the handler is entered makes the cancel hit a request already on the wire, not
    // one that was never sent.
    ASSERT_TRUE(runUntil([&] { return arrived == 1; }));
    task->cancel();
    // The second cancel must not produce a second completion; the count checked below stays at
    // one.
    task->cancel();
    ASSERT_TRUE(waitFor(replies, 1));
    EXPECT_EQ(replies.at(0).error.kind, HttpErrorKind::cancelled);
    EXPECT_EQ(replies.onMainThread(), 0);

    // Let the server answer anyway, then make sure the client has moved on
    // past that moment before counting.
    server.release();
    ASSERT_TRUE(runUntil([&] { return answered == 1; }));
    Replies later;
    // This round trip happens after /hold was answered, and the 0.2 s spin after it gives any late
    // /hold delivery time to show up before counting.
    HttpClient::shared().get(server.url("/quick"), 10, later.sink());
    ASSERT_TRUE(waitFor(later, 1));
    runUntil([] { return false; }, 0.2);
    EXPECT_EQ(replies.count(), 1u);
    EXPECT_EQ(replies.at(0).error.kind, HttpErrorKind::cancelled);
}

// What a completion holds of its sender (a screen's blocks, and through
// them the screen) ends on the main thread, after the completion ran on the
// global queue: answered, failed or cancelled alike.
TEST_F(HttpClientTest, ACompletionIsLetGoOnTheMainThread) {
    server.http.Get("/now", [](const httplib::Request&, httplib::Response& res) { res.set_content("n", "text/plain"); });
    server.start();

    // Held's destructor records which thread it ran on. Its only owner is the completion, so its
    // destruction marks the moment the client lets the completion go.
    struct Held {
        std::atomic<int>* onMain;
        std::atomic<int>* offMain;
        ~Held() { ++*(RunLoop::main().isMainThread() ? onMain : offMain); }
    };
    std::atomic<int> onMain{0}, offMain{0}, ran{0};
    auto send = [&](const std::string& url) {
        // After send returns, the copy captured in the completion is the only shared_ptr left, so
        // Held dies exactly when the client drops that completion.
        std::shared_ptr<Held> held(new Held{&onMain, &offMain});
        return HttpClient::shared().get(url, 10, [held, &ran](const HttpResponse&) { ++ran; });
    };
    auto answered = send(server.url("/now"));
    // This address is expected to fail to connect, which covers the failed path.
    auto failed = send("http://127.0.0.1:1/nothing-listens");
    auto cancelled = send(server.url("/now"));
    cancelled->cancel();
    // The test waits on destruction counts rather than on ran, because the release comes after
    // each completion has run.
    ASSERT_TRUE(runUntil([&] { return onMain.load() + offMain.load() == 3; }));
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(onMain.load(), 3);
    EXPECT_EQ(offMain.load(), 0);
}

TEST_F(HttpClientTest, ManyRequestsEachCompleteExactlyOnceWhileSomeAreCancelled) {
    // The requests to be cancelled are held at the server until the cancels
    // are done, so none of them can have been answered first.
    server.http.Get("/n", [&](const httplib::Request& req, httplib::Response& res) {
        // Requests with i divisible by 3 (0, 3, 6, 9) block at the server until release, so they
        // cannot be answered before their cancel.
        const std::string i = req.get_param_value("i");
        if (std::stoi(i) % 3 == 0) server.waitForRelease();
        res.set_content(i, "text/plain");
    });
    server.start();

    constexpr int total = 12;
    // Replies holds a std::mutex and cannot be moved. Building all twelve at once, without
    // resizing later, keeps the addresses captured by sink stable.
    std::vector<Replies> replies(total);
    std::vector<std::shared_ptr<HttpTask>> tasks;
    for (int i = 0; i < total; ++i)
        tasks.push_back(HttpClient::shared().get(server.url("/n?i=" + std::to_string(i)), 10, replies[i].sink()));
    // This cancels i = 0, 3, 6, 9, which are exactly the requests the handler holds.
    for (int i = 0; i < total; i += 3) tasks[i]->cancel();
    server.release();
    ASSERT_TRUE(runUntil([&] {
        for (auto& r : replies)
            if (r.count() == 0) return false;
        return true;
    }));
    // After every slot has a reply, a further 0.2 s spin lets any duplicate arrive, so a duplicate
    // would show as a count of 2.
    runUntil([] { return false; }, 0.2);
    for (int i = 0; i < total; ++i) {
        ASSERT_EQ(replies[i].count(), 1u) << i;
        HttpResponse r = replies[i].at(0);
        if (i % 3 == 0) {
            EXPECT_EQ(r.error.kind, HttpErrorKind::cancelled) << i;
        } else {
            EXPECT_EQ(r.error.kind, HttpErrorKind::none) << i;
            EXPECT_EQ(r.body, std::to_string(i));
        }
    }
}

TEST_F(HttpClientTest, TransportFailuresAreToldApartByKind) {
    // A port that nobody listens on: bind one, note it, close it.
    vk::test::LoopbackServer closed;
    // Starting a server reserves a port; stopping it leaves refusedUrl pointing at a port with
    // nobody listening.
    closed.start();
    std::string refusedUrl = closed.url("/x");
    closed.stop();
    // This server answers plain HTTP, so the https case below fails during the TLS handshake.
    server.start();  // plain HTTP, asked for over TLS below

    vk::test::HangUpServer silent("");
    // This server sends headers promising 100 bytes but only 5 bytes of body; both this and the
    // silent server are expected to end as connectionLost.
    vk::test::HangUpServer truncated("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nshort");

    struct Case {
        std::string url;
        HttpErrorKind kind;
        std::string description;  // "" to check only that one is given
    };
    // Malformed addresses, unsupported schemes and a raw non-ASCII path fall under kind other,
    // with only a non-empty description checked.
    const std::vector<Case> cases = {
        {refusedUrl, HttpErrorKind::cannotConnect, "Could not connect to the server."},
        {silent.url("/x"), HttpErrorKind::connectionLost, "The network connection was lost."},
        {truncated.url("/x"), HttpErrorKind::connectionLost, "The network connection was lost."},
        {"https://127.0.0.1:" + std::to_string(server.port()) + "/", HttpErrorKind::other, ""},
        {"not an address", HttpErrorKind::other, ""},
        {"ftp://127.0.0.1/file", HttpErrorKind::other, ""},
        {"http://h/中文", HttpErrorKind::other, ""},
    };
    for (const auto& c : cases) {
        Replies replies;
        // The body carries "secret" so the check below can confirm that no error description
        // echoes request data.
        HttpClient::shared().post(c.url, {}, "Password=secret", 10, replies.sink());
        ASSERT_TRUE(waitFor(replies, 1)) << c.url;
        HttpResponse r = replies.at(0);
        EXPECT_EQ(r.error.kind, c.kind) << c.url << ": " << r.error.description;
        EXPECT_EQ(r.status, 0) << c.url;
        if (c.description.empty()) {
            EXPECT_FALSE(r.error.description.empty()) << c.url;
        } else {
            EXPECT_EQ(r.error.description, c.description) << c.url;
        }
        EXPECT_EQ(r.error.description.find("secret"), std::string::npos);
        EXPECT_EQ(replies.onMainThread(), 0);
    }
}

// The /echo handler returns the Cookie header it received, so an empty body means the request
// carried no cookie.
TEST_F(HttpClientTest, CookiesFromOneReplyGoWithLaterRequestsUntilCleared) {
    server.http.Get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=abc123; Path=/");
        res.set_content("set", "text/plain");
    });
    server.http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    server.start();

    auto echo = [&] {
        Replies replies;
        HttpClient::shared().post(server.url("/echo"), {}, "", 10, replies.sink());
        EXPECT_TRUE(waitFor(replies, 1));
        // Inside a lambda that returns a value only EXPECT can be used, since gtest's ASSERT
        // macros need a void function. "(none)" keeps a missing reply from matching the
        // empty-cookie result.
        return replies.count() ? replies.at(0).body : std::string("(none)");
    };
    EXPECT_EQ(echo(), "");
    Replies set;
    HttpClient::shared().get(server.url("/set"), 10, set.sink());
    ASSERT_TRUE(waitFor(set, 1));
    EXPECT_EQ(echo(), "session=abc123");
    EXPECT_EQ(echo(), "session=abc123");

    // Clearing drops the stored session, so the next request again goes without a Cookie header.
    HttpClient::shared().clearCookies();
    EXPECT_EQ(echo(), "");
}

// The server numbers each reply it sends, so the body shows whether a reply came from the server
// or from the cache.
TEST_F(HttpClientTest, FreshCachedGetRepliesAnswerWithoutTheServerUntilCleared) {
    std::atomic<int> cachedHits{0}, uncachedHits{0};
    server.http.Get("/cached", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "public, max-age=600");
        res.set_content("version " + std::to_string(++cachedHits), "text/plain");
    });
    server.http.Get("/uncached", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store, max-age=600");
        res.set_content("version " + std::to_string(++uncachedHits), "text/plain");
    });
    server.start();

    // The request is built by hand because this is the call that takes a cache policy.
    auto fetch = [&](const std::string& path, HttpRequest::CachePolicy policy) {
        HttpRequest request;
        request.url = server.url(path);
        request.cachePolicy = policy;
        Replies replies;
        HttpClient::shared().send(request, replies.sink());
        EXPECT_TRUE(waitFor(replies, 1));
        return replies.count() ? replies.at(0).body : std::string("(none)");
    };
    using Policy = HttpRequest::CachePolicy;
    EXPECT_EQ(fetch("/cached", Policy::useCache), "version 1");
    EXPECT_EQ(fetch("/cached", Policy::useCache), "version 1");
    // reloadIgnoringCache goes to the server and also replaces the cached copy: the useCache fetch
    // that follows gets "version 2", not "version 1".
    EXPECT_EQ(fetch("/cached", Policy::reloadIgnoringCache), "version 2");
    EXPECT_EQ(fetch("/cached", Policy::useCache), "version 2");
    HttpClient::shared().clearCache();
    EXPECT_EQ(fetch("/cached", Policy::useCache), "version 3");
    // Three hits: the first fetch, the reload and the fetch after clearCache. Both other fetches
    // were answered from the cache.
    EXPECT_EQ(cachedHits, 3);

    // no-store wins over max-age=600, so nothing is stored and both fetches reach the server.
    EXPECT_EQ(fetch("/uncached", Policy::useCache), "version 1");
    EXPECT_EQ(fetch("/uncached", Policy::useCache), "version 2");
}

TEST_F(HttpClientTest, HeldRequestsWaitUntilReleasedAndACancelledOneNeverGoes) {
    std::mutex mutex;
    std::vector<std::string> arrived;
    // The pattern matches all three paths. arrived is guarded by mutex because handlers may run on
    // several server threads.
    server.http.Get(R"(/(first|second|dropped))", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        arrived.push_back(req.path);
        res.set_content(req.path, "text/plain");
    });
    server.start();
    auto arrivedNow = [&] {
        std::lock_guard lock(mutex);
        return arrived;
    };

    // While held, requests queue in the client. The 30 s limit is far longer than the test, so
    // only releaseRequests lets them go.
    HttpClient::shared().holdRequests(30);
    Replies first, dropped, second;
    HttpClient::shared().get(server.url("/first"), 10, first.sink());
    auto task = HttpClient::shared().get(server.url("/dropped"), 10, dropped.sink());
    HttpClient::shared().get(server.url("/second"), 10, second.sink());
    // Cancelling a held request completes it at once with cancelled, even though the hold is still
    // on.
    task->cancel();
    ASSERT_TRUE(waitFor(dropped, 1));
    EXPECT_EQ(dropped.at(0).error.kind, HttpErrorKind::cancelled);
    // Nothing goes while held.
    runUntil([] { return false; }, 0.3);
    EXPECT_TRUE(arrivedNow().empty());
    EXPECT_EQ(first.count() + second.count(), 0u);

    HttpClient::shared().releaseRequests();
    ASSERT_TRUE(waitFor(first, 1));
    ASSERT_TRUE(waitFor(second, 1));
    EXPECT_EQ(first.at(0).status, 200);
    EXPECT_EQ(second.at(0).body, "/second");
    // The order in which the two released requests arrive is not fixed, so the paths are sorted
    // before comparing; /dropped must be absent.
    auto paths = arrivedNow();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/first", "/second"}));
    EXPECT_EQ(dropped.count(), 1u);
}

TEST_F(HttpClientTest, AHoldThatIsNeverReleasedEndsAtItsLimit) {
    server.http.Get("/late", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.start();

    // The hold is never released; once its 0.2 s limit passes the request goes out anyway, well
    // within waitFor's 10 s.
    HttpClient::shared().holdRequests(0.2);
    Replies replies;
    HttpClient::shared().get(server.url("/late"), 10, replies.sink());
    ASSERT_TRUE(waitFor(replies, 1));
    EXPECT_EQ(replies.at(0).status, 200);
    EXPECT_EQ(replies.at(0).body, "ok");
}
