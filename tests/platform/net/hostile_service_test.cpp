// The HTTP client against a service that tries to exhaust memory or lead
// credentials elsewhere: every reply is bounded, every refused redirect
// sends nothing to its target.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/RedirectPolicy.h"
#include "support/TestEnvironment.h"
#include "LoopbackServer.h"

using namespace vk;
using vk::test::StreamServer;

namespace {

// A figure of /proc/self/status in MB ("VmHWM:" the peak resident memory
// since the last resetPeakMemory(), "VmRSS:" the resident memory now).
double statusMb(const std::string& field) {
    // Returns the first line that starts with `field`. `stod` skips the spaces after the label,
    // and kB is divided by 1024. Returns -1 when the field is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;  // kB
    }
    return -1;
}

bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    // Writing "5" resets the kernel's peak resident figure (VmHWM). A false return means the file
    // could not be written, and the caller then skips the peak check.
    clear << "5";
    clear.flush();
    return clear.good();
}

// `mb` MiB of zeros, gzip-packed: a few hundred KB on the wire.
std::string gzipBomb(int mb) {
    z_stream z{};
    // windowBits 15 + 16 asks zlib for a gzip wrapper rather than a raw zlib stream.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    // Feeds the same 1 MiB of zeros `mb` times, finishing the stream only on the last round. The
    // inner loop drains output until deflate leaves space in the buffer.
    for (int i = 0; i < mb; ++i) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = i + 1 == mb ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // `send` may write only part of the data, so the loop advances through it. `MSG_NOSIGNAL`
        // turns a closed peer into an error instead of SIGPIPE, and that false return lets the
        // reply lambdas stop once the client hangs up.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
bool sendAll(int fd, const std::string& s) { return sendAll(fd, s.data(), s.size()); }

class HostileServiceTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // Clearing the shared client's cache keeps an earlier test's reply from answering this
        // one.
        HttpClient::shared().clearCache();
    }

    // Sends `request` and waits for its one completion.
    HttpResponse exchange(HttpRequest request, double limit = 40) {
        std::mutex mutex;
        std::optional<HttpResponse> reply;
        // The completion stores the response under the same mutex the polling predicate takes.
        // `runUntil` polls until the reply is set or `limit` seconds pass.
        auto task = HttpClient::shared().send(std::move(request), [&](const HttpResponse& response) {
            std::lock_guard lock(mutex);
            reply = response;
        });
        runUntil(
            [&] {
                std::lock_guard lock(mutex);
                return reply.has_value();
            },
            limit);
        std::lock_guard lock(mutex);
        if (!reply) {
            // Cancelling stops a late completion from writing into `mutex` and `reply` after this
            // frame returns. The caller gets a default response.
            task->cancel();
            ADD_FAILURE() << "no completion";
            return {};
        }
        return *reply;
    }

    static HttpRequest servicePost(const std::string& url) {
        HttpRequest request;
        request.method = HttpRequest::Method::post;
        request.url = url;
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        // A login-style form body, so the redirect tests can tell whether it was sent somewhere
        // else.
        request.body = "UserID=7&Password=5f933566e6a228758725650790720349";
        request.timeout = 30;
        // Ignoring the cache forces every exchange onto the network.
        request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringCache;
        return request;
    }
};

} // namespace

TEST_F(HostileServiceTest, OversizedRepliesFailFastWithBoundedMemory) {
    // Static, so the 512 rounds of compression run only once per process.
    static const std::string bomb = gzipBomb(512);  // 512 MiB once unpacked
    const std::string megabyte(1 << 20, 'x');
    struct Case {
        const char* name;
        StreamServer::Reply reply;
        HttpErrorKind expected;  // none: the reply arrives whole
        size_t bodySize = 0;
    };
    const std::vector<Case> cases = {
        {"gzip bomb",
         [&](int fd) {
             sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                         "Content-Length: " + std::to_string(bomb.size()) + "\r\nConnection: close\r\n\r\n");
             sendAll(fd, bomb);
         },
         HttpErrorKind::tooLarge},
        {"endless chunked body",
         [&](int fd) {
             // Sends 1 MiB chunks with no terminating chunk, so only the client's size limit or a
             // send failure ends it.
             if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
                 return;
             char size[32];
             // The chunk size line in hex: 1048576 is written as "100000".
             snprintf(size, sizeof size, "%zx\r\n", megabyte.size());
             while (sendAll(fd, size) && sendAll(fd, megabyte) && sendAll(fd, "\r\n")) {
             }
         },
         HttpErrorKind::tooLarge},
        {"100 MB body with its length",
         [&](int fd) {
             // 104857600 is 100 × 1048576, so the declared length matches the 100 megabytes that
             // follow.
             if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 104857600\r\n"
                              "Connection: close\r\n\r\n"))
                 return;
             for (int i = 0; i < 100 && sendAll(fd, megabyte); ++i) {
             }
         },
         HttpErrorKind::tooLarge},
        {"100 MB body ended by closing",
         [&](int fd) {
             // With neither a length nor chunking, only closing the connection would mark the end
             // of the body.
             if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"))
                 return;
             for (int i = 0; i < 100 && sendAll(fd, megabyte); ++i) {
             }
         },
         HttpErrorKind::tooLarge},
        {"1 MB reply within the limit",
         [&](int fd) {
             // Exactly 1 MiB with its length. The test expects this one to arrive whole.
             sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1048576\r\n"
                         "Connection: close\r\n\r\n");
             sendAll(fd, megabyte);
         },
         HttpErrorKind::none, megabyte.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case. It is destroyed at the end of the iteration, which joins
        // its thread.
        StreamServer server(c.reply);
        const bool measured = resetPeakMemory();
        // Baseline resident memory, taken just after the peak was reset, so peak minus baseline is
        // the growth during the exchange.
        const double before = statusMb("VmRSS:");
        HttpResponse response = exchange(servicePost(server.url("/Api/Login.aspx")));
        // Each ends for its own reason, never by the time-out.
        EXPECT_EQ(response.error.kind, c.expected) << response.error.description;
        EXPECT_NE(response.error.kind, HttpErrorKind::timedOut);
        if (c.expected == HttpErrorKind::none) {
            EXPECT_EQ(response.body.size(), c.bodySize);
        } else {
            EXPECT_FALSE(response.hasSuccessStatus());
            // On refusal, any partial body kept must not exceed the service reply limit.
            EXPECT_TRUE(response.body.empty() || response.body.size() <= HttpRequest::kReplyLimit);
        }
        // Growth, not the total: a sanitizer build keeps freed memory aside.
        if (measured) {
            EXPECT_LT(statusMb("VmHWM:") - before, 100) << "peak resident memory growth while the reply arrived";
        }
    }
}

TEST_F(HostileServiceTest, APictureMayBeLargerThanAServiceReplyButIsStillBounded) {
    const std::string megabyte(1 << 20, 'p');
    StreamServer server([&](int fd) {
        // 12 MiB of picture data with no length. This is within the picture limit but not the
        // reply limit.
        if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n")) return;
        for (int i = 0; i < 12 && sendAll(fd, megabyte); ++i) {
        }
    });
    HttpRequest picture;
    picture.url = server.url("/ad/large.png");
    picture.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringCache;
    picture.maxReplyBytes = HttpRequest::kPictureReplyLimit;
    HttpResponse response = exchange(picture);
    EXPECT_FALSE(response.error.isError()) << response.error.description;
    // 12u << 20 is 12 × 1048576 bytes, the whole picture.
    EXPECT_EQ(response.body.size(), 12u << 20);

    HttpRequest reply = picture;
    // The same request with only the smaller limit changed fails with `tooLarge`, showing that the
    // limit is set per request.
    reply.maxReplyBytes = HttpRequest::kReplyLimit;
    EXPECT_EQ(exchange(reply).error.kind, HttpErrorKind::tooLarge);
}

TEST_F(HostileServiceTest, RedirectsOfCredentialsToAnotherOriginAreNotFollowed) {
    vk::test::LoopbackServer elsewhere;
    std::atomic<int> reached{0};
    std::string receivedBody;
    elsewhere.http.Post("/steal", [&](const httplib::Request& req, httplib::Response& res) {
        ++reached;
        receivedBody = req.body;
        res.set_content(R"({"result":1})", "application/json");
    });
    elsewhere.http.Get("/steal", [&](const httplib::Request&, httplib::Response& res) {
        ++reached;
        res.set_content(R"({"result":1})", "application/json");
    });
    elsewhere.start("127.0.0.2");

    vk::test::LoopbackServer home;
    std::string homeBody;
    // One endpoint per redirect status, each sending the client to the other host.
    for (int status : {301, 302, 303, 307, 308}) {
        home.http.Post("/Api/" + std::to_string(status) + ".aspx",
                       [&, status](const httplib::Request&, httplib::Response& res) {
                           res.status = status;
                           res.set_header("Location", elsewhere.url("/steal"));
                       });
    }
    // A relative `Location` stays on the same origin.
    home.http.Post("/Api/Moved.aspx", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", "/Api/Login.aspx");
    });
    home.http.Post("/Api/Login.aspx", [&](const httplib::Request& req, httplib::Response& res) {
        homeBody = req.body;
        res.set_content(R"({"result":1})", "application/json");
    });
    // The same host on another port.
    vk::test::LoopbackServer otherPort;
    std::atomic<int> otherPortReached{0};
    std::string otherPortBody;
    otherPort.http.Post("/Api/Login.aspx", [&](const httplib::Request& req, httplib::Response& res) {
        ++otherPortReached;
        otherPortBody = req.body;
        res.set_content(R"({"result":1})", "application/json");
    });
    otherPort.start();
    // A pattern route whose status comes from the path. It redirects to the same host on another
    // port.
    home.http.Post(R"(/Api/Port(\d+)\.aspx)", [&](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_header("Location", otherPort.url("/Api/Login.aspx"));
    });
    home.start();

    // Every status, including the method-keeping 307 and 308, ends in `redirectRefused`.
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        HttpResponse response = exchange(servicePost(home.url("/Api/" + std::to_string(status) + ".aspx")));
        EXPECT_EQ(response.error.kind, HttpErrorKind::redirectRefused) << response.error.description;
        EXPECT_FALSE(response.hasSuccessStatus());
    }
    // Refusing must also mean no request was sent, so the other host's counter stays 0.
    EXPECT_EQ(reached.load(), 0) << "the other host received " << receivedBody;

    // The same host on another port is another origin: nothing reaches it.
    ASSERT_NE(otherPort.port(), home.port());
    for (int status : {307, 308}) {
        SCOPED_TRACE(status);
        HttpResponse response = exchange(servicePost(home.url("/Api/Port" + std::to_string(status) + ".aspx")));
        EXPECT_EQ(response.error.kind, HttpErrorKind::redirectRefused) << response.error.description;
    }
    EXPECT_EQ(otherPortReached.load(), 0) << "the other port received " << otherPortBody;
    otherPort.stop();

    // A move within the same host is followed, with the form re-posted.
    HttpResponse moved = exchange(servicePost(home.url("/Api/Moved.aspx")));
    EXPECT_TRUE(moved.hasSuccessStatus()) << moved.error.description;
    // `servicePost` is called here only for its body; the URL is irrelevant.
    EXPECT_EQ(homeBody, servicePost("").body);
    elsewhere.stop();
    home.stop();
}

TEST_F(HostileServiceTest, APictureFollowsAFewRedirectsButNotEndlessOnes) {
    vk::test::LoopbackServer cdn;
    cdn.http.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("\x89PNG picture bytes", "image/png");
    });
    cdn.start("127.0.0.2");
    vk::test::LoopbackServer home;
    // A picture GET redirected to another host is followed, and `url` reports the final address.
    home.http.Get("/ad/pic.png", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", cdn.url("/pic.png"));
    });
    // Each hop redirects to the next number, so the chain never reaches content.
    home.http.Get(R"(/loop/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/loop/" + std::to_string(std::stoi(req.matches[1]) + 1));
    });
    home.start();

    HttpRequest picture;
    picture.url = home.url("/ad/pic.png");
    picture.maxReplyBytes = HttpRequest::kPictureReplyLimit;
    HttpResponse followed = exchange(picture);
    EXPECT_TRUE(followed.hasSuccessStatus()) << followed.error.description;
    EXPECT_EQ(followed.body, "\x89PNG picture bytes");
    EXPECT_EQ(followed.url, cdn.url("/pic.png"));

    picture.url = home.url("/loop/0");
    HttpResponse endless = exchange(picture);
    // The endless chain ends in `redirectRefused`, not in a time-out or a success.
    EXPECT_EQ(endless.error.kind, HttpErrorKind::redirectRefused) << endless.error.description;
    cdn.stop();
    home.stop();
}

TEST(RedirectPolicyTest, CredentialsStayOnTheirOrigin) {
    using M = HttpRequest::Method;
    struct Case {
        M method;
        const char* from;
        const char* to;
        bool allowed;
    };
    // POST, PUT and DELETE are allowed only within the same scheme, host and port, except that
    // http → https on the same host is allowed when both sides use their default ports. An
    // explicit default port equals an omitted one, and host case is ignored. GET may change host
    // and downgrade to http, but only between http and https, and an unparseable target is
    // refused.
    const Case cases[] = {
        {M::post, "https://api.example/Api/Login.aspx", "https://api.example/Api/Login2.aspx", true},
        {M::post, "http://api.example/Api/Login.aspx", "https://api.example/Api/Login.aspx", true},
        {M::post, "https://api.example/Api/Login.aspx", "http://api.example/Api/Login.aspx", false},
        {M::post, "https://api.example/Api/Login.aspx", "https://evil.example/Api/Login.aspx", false},
        {M::post, "http://127.0.0.1:8080/Api/Login.aspx", "http://127.0.0.2:8080/Api/Login.aspx", false},
        // The origin counts, not the host alone.
        {M::post, "http://127.0.0.1:10080/Api/Login.aspx", "http://127.0.0.1:10081/Api/Login.aspx", false},
        {M::post, "http://api.example:10080/Api/Login.aspx", "http://api.example/Api/Login.aspx", false},
        {M::post, "https://api.example/Api/Login.aspx", "https://api.example:8443/Api/Login.aspx", false},
        {M::post, "http://api.example:10080/Api/Login.aspx", "https://api.example:10080/Api/Login.aspx", false},
        {M::post, "http://api.example:10080/Api/Login.aspx", "https://api.example/Api/Login.aspx", false},
        {M::post, "http://api.example/Api/Login.aspx", "https://api.example:8443/Api/Login.aspx", false},
        {M::post, "http://api.example:10080/Api/Login.aspx", "http://api.example:10080/Api/Other.aspx", true},
        {M::post, "http://api.example/Api/Login.aspx", "http://api.example:80/Api/Other.aspx", true},
        {M::post, "https://api.example:443/Api/Login.aspx", "https://api.example/Api/Other.aspx", true},
        {M::post, "http://api.example:80/Api/Login.aspx", "https://api.example:443/Api/Login.aspx", true},
        {M::post, "http://API.example:10080/Api/Login.aspx", "http://api.EXAMPLE:10080/Api/Other.aspx", true},
        {M::put, "https://api.example/a", "https://api.example:444/a", false},
        {M::put, "https://api.example/a", "https://other.example/a", false},
        {M::del, "https://api.example/a", "http://api.example/a", false},
        {M::get, "https://img.example/a.png", "https://cdn.example/a.png", true},
        {M::get, "https://img.example/a.png", "http://cdn.example/a.png", true},
        {M::get, "https://img.example/a.png", "ftp://cdn.example/a.png", false},
        {M::get, "https://img.example/a.png", "file:///etc/passwd", false},
        {M::get, "https://img.example/a.png", "not an address", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RedirectPolicy::allows(c.method, c.from, c.to), c.allowed) << c.from << " -> " << c.to;
    }
}
