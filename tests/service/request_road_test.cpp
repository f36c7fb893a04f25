/*
 * Tests the request path from parameters to callbacks: how NetworkHelper posts a form to the
 * command address, how RequestParams encodes keys and values, and how each scripted reply or
 * transport error becomes exactly one success or one failure. Further tests cover the reachability
 * gate that refuses requests while the network is down, the toasts shown on network changes, the
 * device identifier, and the common keys added for the held user. `service` from the ServiceTest
 * fixture scripts replies and records the requests it receives. runUntil, settle and advance turn
 * the main queue and the test clock until callbacks have run. Outcome counts successes and
 * failures and keeps the last value, message and code.
 */
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ui/Application.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Window.h"
#include "platform/net/HttpResponse.h"
#include "service/ProjDataConfig.h"
#include "service/ReplyReader.h"
#include "service/ServiceNames.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

using Items = std::vector<int>;

// Fixture whose helpers reduce each test to choosing a module, parameters and a reply handle.
class RequestRoadTest : public ServiceTest {
protected:
    // Returns the task so that tests can cancel it, or can check for nullptr when the reachability
    // gate refuses the request.
    std::shared_ptr<HttpTask> send(const std::string& module, const RequestParams& params,
                                   NetworkHelper::Handle<Items> handle, Outcome<Items>& outcome) {
        return NetworkHelper::requestForModule<Items>(module, params, std::move(handle), outcome.success(),
                                                      outcome.failure());
    }
    // Ignores the JSON and yields {1}, so a success shows up as outcome.value == Items{1}.
    static NetworkHelper::Handle<Items> oneItem() {
        return [](const nlohmann::json&) { return Items{1}; };
    }
};

TEST_F(RequestRoadTest, PostsAFormToTheCommandAddress) {
    // The base URL is built from the fixture service's loopback address and port plus "/Api/", and
    // the path checks below rely on it.
    EXPECT_EQ(ProjDataConfig::GET_BASE_URL(), "http://127.0.0.1:" + std::to_string(service.port()) + "/Api/");
    service.reply("Echo", nlohmann::json{{"result", 1}});
    RequestParams params;
    params.setText("Name", "x");
    Outcome<Items> outcome;
    send("Echo", params, oneItem(), outcome);
    // The reply arrives asynchronously, so the main queue is turned until one of the two callbacks
    // has run.
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));

    auto requests = service.requestsFor("Echo");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // Module "Echo" becomes the base path, then the module name, then ".aspx".
    EXPECT_EQ(requests[0].path, "/Api/Echo.aspx");
    EXPECT_EQ(requests[0].headers.at("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "Name=x");
}

TEST_F(RequestRoadTest, SchemeComesFromTheSettings) {
    auto settings = testSettings();
    // Without a "scheme" key the URL uses http; setting the key changes only the scheme, while the
    // host and port stay the same.
    settings["service"] = {{"host", "api.example.invalid"}, {"port", 10080}};
    Settings::install(settings);
    EXPECT_EQ(ProjDataConfig::GET_BASE_URL(), "http://api.example.invalid:10080/Api/");
    settings["service"]["scheme"] = "https";
    Settings::install(settings);
    EXPECT_EQ(ProjDataConfig::GET_BASE_URL(), "https://api.example.invalid:10080/Api/");
}

TEST_F(RequestRoadTest, AFullPathIsTheBaseAndThePathWithOneSlashBetween) {
    const std::string base = ProjDataConfig::GET_BASE_URL();
    // Leading slashes on the path are dropped so that exactly one slash joins it to the base;
    // "//pay/ZFBNotify.aspx" gives base + "pay/ZFBNotify.aspx", and an empty path or a lone slash
    // gives the base itself.
    const std::pair<const char*, std::string> cases[] = {
        {"Login.aspx", base + "Login.aspx"},
        {"/Login.aspx", base + "Login.aspx"},
        {"//pay/ZFBNotify.aspx", base + "pay/ZFBNotify.aspx"},
        {"", base},
        {"/", base},
    };
    // Streaming the path labels whichever case fails.
    for (const auto& [path, full] : cases) EXPECT_EQ(ProjDataConfig::GET_FULL_PATH(path), full) << path;
}

TEST_F(RequestRoadTest, EncodesKeysAndValuesByteForByte) {
    struct Row {
        std::string value;
        std::string wire;
    };
    // Letters, digits and "~-._" pass through unchanged, and every other byte becomes %XX in
    // uppercase hex; a space becomes %20, never '+', and '+' itself is escaped, so a server cannot
    // read it as a space. "中文" is six UTF-8 bytes and therefore gives six escapes.
    const std::vector<Row> rows = {
        {"a b", "a%20b"},
        {"1+1", "1%2B1"},
        {"a&b", "a%26b"},
        {"k=v", "k%3Dv"},
        {"~-._", "~-._"},
        {"AZaz09", "AZaz09"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {"/?#%", "%2F%3F%23%25"},
    };
    service.reply("Echo", nlohmann::json{{"result", 0}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // Recorded requests are cleared for each row so that requestsFor sees only this row's
        // request.
        service.clearRequests();
        RequestParams params;
        params.setText("Question", row.value);
        // A non-ASCII key containing a space checks that keys are escaped the same way as values;
        // it is set second, and the expected body shows that pairs keep the order they were set
        // in.
        params.setText("键 k", "v");
        Outcome<Items> outcome;
        send("Echo", params, oneItem(), outcome);
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        auto requests = service.requestsFor("Echo");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, "Question=" + row.wire + "&%E9%94%AE%20k=v");
        // Decoding the body on the service side must give back the exact input, so the encoding is
        // a byte-for-byte round trip.
        EXPECT_EQ(requests[0].value("Question"), row.value);
    }
}

TEST_F(RequestRoadTest, WritesNumbersAndFlagsAsDecimalText) {
    service.reply("Echo", nlohmann::json{{"result", 0}});
    RequestParams params;
    // The setters chain, and all of them write decimal text: the largest unsigned 64-bit value is
    // written in full, true becomes 1 and false becomes 0.
    params.setInteger("Minus", -1).setUnsigned("Big", 18446744073709551615ull).setBool("Yes", true).setBool("No", false);
    Outcome<Items> outcome;
    send("Echo", params, oneItem(), outcome);
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    // Pairs are joined with '&' in the order they were set.
    EXPECT_EQ(service.requestsFor("Echo").at(0).body, "Minus=-1&Big=18446744073709551615&Yes=1&No=0");
}

// Chooses the handle a row passes: one that returns items, one that returns an empty list, one
// that throws, or an empty function.
enum class HandleKind { items, empty, throws, none };

// One scripted reply together with the outcome it must produce.
struct OutcomeRow {
    const char* name;
    ScriptedReply reply;
    HandleKind handle;
    bool loggedIn;
    // Expected: success, or failure with the message (a part of it when
    // `messageContains`) and code.
    bool success;
    std::string message;
    std::int32_t code;
    bool messageContains = false;
};

// Builds a reply with a raw body, content type and status, for bodies the JSON helper cannot
// express: empty, non-JSON, or sent with the wrong type.
ScriptedReply typed(std::string body, std::string mime, int status = 200) {
    ScriptedReply r;
    r.body = std::move(body);
    r.mimeType = std::move(mime);
    r.status = status;
    return r;
}

TEST_F(RequestRoadTest, EveryReplyReachesExactlyOneBlock) {
    // A valid JSON reply whose connection is cut before delivery is expected to read as a lost
    // connection.
    ScriptedReply dropped = ScriptedReply::json({{"result", 1}});
    dropped.dropConnection = true;
    // Readings shown by the rows: result 1 or "1" with items succeeds. Any other result fails with
    // code = result and message = tip, and a numeric tip 5 becomes "5". A missing or null result
    // fails with code 0. A throwing handle, an empty result or no handle fails with code 5, as
    // does a JSON array or number. An HTTP error status fails with code 0 whatever the body. An
    // image type fails as unrecognized, while text types carrying JSON are parsed. With nobody
    // logged in, result 4 is an ordinary failure.
    const std::vector<OutcomeRow> rows = {
        {"result 1 with items", ScriptedReply::json({{"result", 1}}), HandleKind::items, false, true, "", 0},
        {"empty body", typed("", "application/json"), HandleKind::items, false, false, "网络请求发生未知错误", 0},
        {"single space", typed(" ", "application/json"), HandleKind::items, false, false, "网络请求发生未知错误", 0},
        {"no result", ScriptedReply::json({{"tip", "缺少"}}), HandleKind::items, false, false, "缺少", 0},
        {"no result, no tip", ScriptedReply::json(nlohmann::json::object()), HandleKind::items, false, false, "", 0},
        {"result as text 1", ScriptedReply::json({{"result", "1"}}), HandleKind::items, false, true, "", 0},
        {"result as text 7", ScriptedReply::json({{"result", "7"}, {"tip", "t"}}), HandleKind::items, false, false,
         "t", 7},
        {"tip as number", ScriptedReply::json({{"result", 2}, {"tip", 5}}), HandleKind::items, false, false, "5", 2},
        {"handle throws", ScriptedReply::json({{"result", 1}}), HandleKind::throws, false, false, "读取数据异常", 5},
        {"handle gives nothing", ScriptedReply::json({{"result", 1}}), HandleKind::empty, false, false,
         "数据加载失败", 5},
        {"no handle", ScriptedReply::json({{"result", 1}, {"tip", "好"}}), HandleKind::none, false, false, "好", 5},
        {"result 0", ScriptedReply::json({{"result", 0}, {"tip", "失败了"}}), HandleKind::items, false, false,
         "失败了", 0},
        {"result 3", ScriptedReply::json({{"result", 3}, {"tip", "x"}}), HandleKind::items, false, false, "x", 3},
        {"result 4 logged out", ScriptedReply::json({{"result", 4}, {"tip", "过期"}}), HandleKind::items, false,
         false, "过期", 4},
        {"result null", ScriptedReply::json({{"result", nullptr}, {"tip", nullptr}}), HandleKind::items, false,
         false, "", 0},
        {"HTTP 500", ScriptedReply::json({{"result", 1}}, 500), HandleKind::items, false, false, "服务器繁忙，请稍后再试", 0},
        {"HTTP 404 empty", typed("", "text/html", 404), HandleKind::items, false, false, "服务器繁忙，请稍后再试", 0},
        {"image content type", typed(R"({"result":1})", "image/png"), HandleKind::items, false, false,
         "服务器返回的数据无法识别", 0},
        {"text/html with charset", typed(R"({"result":1})", "text/html; charset=utf-8"), HandleKind::items, false,
         true, "", 0},
        {"text/plain", typed(R"({"result":1})", "text/plain"), HandleKind::items, false, true, "", 0},
        {"text/txt", typed(R"({"result":1})", "text/txt"), HandleKind::items, false, true, "", 0},
        {"not JSON", typed("<html></html>", "text/html"), HandleKind::items, false, false, "服务器返回的数据无法识别", 0},
        {"JSON array", typed("[1,2]", "application/json"), HandleKind::items, false, false, "读取数据异常", 5},
        {"JSON number", typed("1", "application/json"), HandleKind::items, false, false, "读取数据异常", 5},
        {"lost connection", dropped, HandleKind::items, false, false, "网络异常，请检查设备的网络连接或稍后再试", 0},
    };
    // Every row uses module "Outcome", and its scripted reply is replaced on each pass.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        service.reply("Outcome", row.reply);
        NetworkHelper::Handle<Items> handle;
        switch (row.handle) {
        case HandleKind::items: handle = oneItem(); break;
        case HandleKind::empty: handle = [](const nlohmann::json&) { return Items{}; }; break;
        case HandleKind::throws:
            handle = [](const nlohmann::json&) -> Items { throw std::runtime_error("bad reply"); };
            break;
        // Leaves `handle` as an empty function, so the request has no handle at all.
        case HandleKind::none: break;
        }
        Outcome<Items> outcome;
        send("Outcome", RequestParams(), handle, outcome);
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        // Turning the queue again after the first callback lets any stray second callback run, so
        // that it would be counted and caught.
        settle();
        if (row.success) {
            EXPECT_EQ(outcome.successes, 1);
            EXPECT_EQ(outcome.failures, 0);
            EXPECT_EQ(outcome.value, Items{1});
        } else {
            EXPECT_EQ(outcome.successes, 0);
            EXPECT_EQ(outcome.failures, 1);
            if (row.messageContains) { EXPECT_NE(outcome.message.find(row.message), std::string::npos) << outcome.message; }
            else EXPECT_EQ(outcome.message, row.message);
            EXPECT_EQ(outcome.code, row.code);
        }
    }
}

TEST_F(RequestRoadTest, ACancelledRequestReportsNothing) {
    ScriptedReply slow = ScriptedReply::json({{"result", 1}});
    // The service holds this reply until it is released, so the cancel lands while the request is
    // still in flight.
    slow.heldBy = "slow";
    service.reply("Slow", slow);
    Outcome<Items> outcome;
    auto task = send("Slow", RequestParams(), oneItem(), outcome);
    ASSERT_TRUE(task);
    // Waiting until the service has the request ensures the cancel hits a request that was
    // actually sent.
    ASSERT_TRUE(service.waitUntilHeld("slow")) << "the request did not arrive";
    task->cancel();
    // Releasing after the cancel delivers a reply that the cancelled task must ignore.
    service.release("slow");
    settle();
    EXPECT_EQ(outcome.successes + outcome.failures, 0);
}

TEST_F(RequestRoadTest, ATransportErrorIsAFailureWithCodeZero) {
    auto settings = testSettings();
    settings["service"] = {{"host", "127.0.0.1"}, {"port", 1}};  // nothing listens there
    Settings::install(settings);
    Outcome<Items> outcome;
    send("Any", RequestParams(), oneItem(), outcome);
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.message, "无法连接服务器，请检查设备的网络连接或稍后再试");
}

// Calls ReplyReader::read directly on responses that carry only an error. The shown message
// depends on the error kind alone: both cannotConnect descriptions give one message, and both
// "other" descriptions give another.
TEST_F(RequestRoadTest, TransportFailuresReachThePersonInChinese) {
    struct Case {
        HttpErrorKind kind;
        const char* description;  // what the HTTP client says
        const char* shown;
    };
    const Case cases[] = {
        {HttpErrorKind::connectionLost, "The network connection was lost.", "网络异常，请检查设备的网络连接或稍后再试"},
        {HttpErrorKind::timedOut, "The request timed out.", "请求超时，请稍后再试"},
        {HttpErrorKind::cannotConnect, "Could not connect to the server.",
         "无法连接服务器，请检查设备的网络连接或稍后再试"},
        {HttpErrorKind::cannotConnect, "A server with the specified hostname could not be found.",
         "无法连接服务器，请检查设备的网络连接或稍后再试"},
        {HttpErrorKind::other, "SSL certificate problem: unable to get local issuer certificate",
         "网络请求失败，请稍后再试"},
        {HttpErrorKind::other, "The address is not a valid http or https address.", "网络请求失败，请稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        HttpResponse response;
        response.error = {c.kind, c.description};
        ReplyReading reading = ReplyReader::read(response);
        ASSERT_EQ(reading.kind, ReplyReading::Kind::failure);
        EXPECT_EQ(reading.failure, (ServiceFailure{c.shown, 0})) << "code 0, never the client's English";
    }
    HttpResponse cancelled;
    cancelled.error = {HttpErrorKind::cancelled, "The request was cancelled."};
    // A cancelled request reads as silent, so neither callback runs.
    EXPECT_EQ(ReplyReader::read(cancelled).kind, ReplyReading::Kind::silent);
}

TEST_F(RequestRoadTest, TheGateFailsAtOnceWhileTheNetworkIsDown) {
    service.reply("Gate", nlohmann::json{{"result", 1}});
    auto helper = NetworkHelper::sharedNetworkHelper();
    // Waits for the helper's first reachability report, because before it arrives the gate lets
    // every request through.
    ASSERT_TRUE(runUntil([&] { return helper->readyToCheckReach(); }));

    Reachability::setStatusForTesting(Reachability::Status::unreachable);
    settle();
    Outcome<Items> refused;
    // A refused send returns no task.
    EXPECT_EQ(send("Gate", RequestParams(), oneItem(), refused), nullptr);
    EXPECT_EQ(refused.failures, 0) << "the failure comes on a later turn of the main queue";
    settle();
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.message, "当前网络不可用");
    // The refusal uses code -99, unlike transport failures, which use code 0.
    EXPECT_EQ(refused.code, -99);

    // A mobile connection counts as reachable, so the gate opens again.
    Reachability::setStatusForTesting(Reachability::Status::mobile);
    settle();
    Outcome<Items> sent;
    EXPECT_NE(send("Gate", RequestParams(), oneItem(), sent), nullptr);
    ASSERT_TRUE(runUntil([&] { return sent.done(); }));
    EXPECT_EQ(sent.successes, 1);
    // Only the request made after the network returned reached the service.
    EXPECT_EQ(service.requestsFor("Gate").size(), 1u) << "the refused request was never sent";
}

TEST_F(RequestRoadTest, ARequestRefusedForTheNetworkHasTheMonitorLookAgainSoTheNextTryGoesOut) {
    // The probe host: down at first, back before the user tries.
    int probePort = 0;
    // Binding to port 0 gets a free loopback port from the kernel; the socket is then closed, so
    // connections to that port fail and the monitor's first look reports the network as
    // unreachable.
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(probe, 0);
    int yes = 1;
    // SO_REUSEADDR lets the same port be bound again later, soon after the socket is closed.
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    // getsockname writes the chosen port back into `address`, which is reused to bind the listener
    // later.
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    probePort = ntohs(address.sin_port);
    close(probe);  // nothing listens there now

    auto settings = testSettings();
    settings["service"]["host"] = service.host();
    settings["service"]["port"] = service.port();
    settings["reachability"]["probeHost"] = "127.0.0.1:" + std::to_string(probePort);
    Settings::install(settings);
    // Removing the forced status makes the monitor probe the real host from the settings.
    Reachability::setStatusForTesting(std::nullopt);
    // A fresh shared helper is created so that it starts monitoring with the newly installed
    // settings.
    NetworkHelper::resetSharedForTesting();
    auto helper = NetworkHelper::sharedNetworkHelper();
    ASSERT_TRUE(runUntil([&] { return helper->readyToCheckReach(); }));
    ASSERT_FALSE(helper->isNetworkAvailable());

    // The probe port now listens, so the next look succeeds, but nothing looks again on its own.
    probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(probe, 16), 0);

    service.reply("Gate", nlohmann::json{{"result", 1}});
    Outcome<Items> refused;
    EXPECT_EQ(send("Gate", RequestParams(), oneItem(), refused), nullptr);
    // The refusal itself triggers a new look by the monitor.
    ASSERT_TRUE(runUntil([&] { return refused.done(); }));
    EXPECT_EQ(refused.code, -99);
    // No time passes on the clock: only the refusal had the monitor look.
    ASSERT_TRUE(runUntil([&] { return helper->isNetworkAvailable(); }));
    Outcome<Items> again;
    // With the network marked available again, the next try goes out and succeeds.
    EXPECT_NE(send("Gate", RequestParams(), oneItem(), again), nullptr);
    ASSERT_TRUE(runUntil([&] { return again.done(); }));
    EXPECT_EQ(again.successes, 1);
    close(probe);
}

// The status is forced to unreachable, but the new helper's first report is still queued when send
// runs, so the gate does not refuse the request.
TEST_F(RequestRoadTest, BeforeTheFirstReportTheGateStaysOpen) {
    Reachability::setStatusForTesting(Reachability::Status::unreachable);
    NetworkHelper::resetSharedForTesting();
    service.reply("Gate", nlohmann::json{{"result", 1}});
    Outcome<Items> outcome;
    // The monitor's first report is still queued: the request goes out.
    EXPECT_NE(send("Gate", RequestParams(), oneItem(), outcome), nullptr);
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    EXPECT_EQ(service.requestsFor("Gate").size(), 1u);
}

TEST_F(RequestRoadTest, TheNetworkIsAvailableOnlyOnceAReportSaysSo) {
    Reachability::setStatusForTesting(Reachability::Status::wifi);
    NetworkHelper::resetSharedForTesting();
    auto helper = NetworkHelper::sharedNetworkHelper();
    // Even with Wi-Fi forced, availability stays false until the helper has handled a report.
    EXPECT_FALSE(helper->isNetworkAvailable()) << "no report yet";
    using S = Reachability::Status;
    const std::pair<S, bool> steps[] = {
        {S::wifi, true}, {S::unreachable, false}, {S::mobile, true}, {S::unreachable, false}, {S::wifi, true}};
    for (const auto& [status, available] : steps) {
        SCOPED_TRACE(static_cast<int>(status));
        Reachability::setStatusForTesting(status);
        settle();
        ASSERT_TRUE(helper->readyToCheckReach());
        EXPECT_EQ(helper->isNetworkAvailable(), available);
    }
}

// The identifier is 36 characters long, with hyphens at positions 8, 13, 18 and 23 and uppercase
// hex digits everywhere else; a second call returns the same string.
TEST_F(RequestRoadTest, TheDeviceIdentifierIsAUuidReadOnce) {
    const std::string udid = NetworkHelper::getUDID();
    ASSERT_EQ(udid.size(), 36u);
    for (size_t i = 0; i < udid.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(udid[i], '-') << i;
        } else {
            EXPECT_NE(std::string("0123456789ABCDEF").find(udid[i]), std::string::npos) << udid;
        }
    }
    EXPECT_EQ(NetworkHelper::getUDID(), udid);
}

TEST_F(RequestRoadTest, NetworkChangesShowTheirToasts) {
    auto window = View::make<Window>();
    window->makeKeyAndVisible();
    auto helper = NetworkHelper::sharedNetworkHelper();
    // The helper's first report gives no toast, whatever its status.
    settle();  // the first report (Wi-Fi after nothing): no toast
    ASSERT_TRUE(helper->readyToCheckReach());
    EXPECT_EQ(Hud::topHud(*window), nullptr);

    using S = Reachability::Status;
    struct Step {
        S status;
        const char* toast;  // nullptr: none
    };
    // Mobile shows its toast on every report, even a repeated one. Wi-Fi shows its toast only
    // right after mobile, and shows none after Wi-Fi or after unreachable. Unreachable shows its
    // toast only when the previous status was not unreachable.
    const std::vector<Step> steps = {
        {S::mobile, "当前网络3G/4G"},  {S::mobile, "当前网络3G/4G"},  {S::wifi, "当前WiFi网络"},
        {S::wifi, nullptr},           {S::unreachable, "您的网络已经断开"}, {S::unreachable, nullptr},
        {S::wifi, nullptr},           {S::unreachable, "您的网络已经断开"}, {S::mobile, "当前网络3G/4G"},
        {S::unreachable, "您的网络已经断开"},
    };
    int index = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        // Every HUD is hidden without animation first, so topHud can only find this step's toast.
        while (Hud::hideTop(*window, false)) {
        }
        Reachability::setStatusForTesting(step.status);
        settle();
        auto hud = Hud::topHud(*window);
        if (step.toast) {
            ASSERT_NE(hud, nullptr);
            EXPECT_EQ(hud->detailsText(), step.toast);
        } else {
            EXPECT_EQ(hud, nullptr);
        }
        // The last status is kept as an int on every report, whether or not a toast was shown.
        EXPECT_EQ(helper->oldReachStatus(), static_cast<int>(step.status));
    }
}

TEST_F(RequestRoadTest, AToastHidesAfterTwoAndAHalfSeconds) {
    auto window = View::make<Window>();
    window->makeKeyAndVisible();
    // Creates the shared helper so that it observes reachability; the settle that follows delivers
    // its first report, which shows no toast.
    NetworkHelper::sharedNetworkHelper();
    settle();
    Reachability::setStatusForTesting(Reachability::Status::mobile);
    settle();
    auto hud = Hud::topHud(*window);
    ASSERT_NE(hud, nullptr);
    // At 2.4 s the toast is still fully shown.
    advance(2.4);
    EXPECT_FALSE(hud->isHiding());
    // Another 0.1 s takes the clock to 2.5 s, and the hide animation plus a small margin then lets
    // the HUD finish hiding and leave the window.
    advance(0.1 + Hud::animationDuration + 0.01);
    EXPECT_TRUE(hud->isHiding());
    EXPECT_EQ(Hud::topHud(*window), nullptr);
}

TEST_F(RequestRoadTest, CommonKeysFollowTheHeldUser) {
    UserModel user = sampleUser();
    UserModel noCredential = sampleUser();
    // A user whose password is empty.
    noCredential.Password = "";
    struct Row {
        const char* name;
        const UserModel* held;
        std::optional<std::string> ownSellerId;
        std::map<std::string, std::string> expected;
    };
    // commonKeys gives the keys expected for a held user, or for nullptr when nobody is logged in.
    auto common = [](const UserModel* u) { return commonKeys(u); };
    auto withSeller = [&](const UserModel* u, std::string seller) {
        auto keys = common(u);
        keys["SellerID"] = seller;
        return keys;
    };
    // With an empty password the "Password" key is left out entirely, rather than sent empty.
    auto noPassword = common(&noCredential);
    noPassword.erase("Password");
    const std::vector<Row> rows = {
        {"logged out", nullptr, std::nullopt, common(nullptr)},
        {"logged in", &user, std::nullopt, common(&user)},
        {"own SellerID kept, logged in", &user, "S9", withSeller(&user, "S9")},
        {"own SellerID kept, logged out", nullptr, "S9", withSeller(nullptr, "S9")},
        {"user without a credential", &noCredential, std::nullopt, noPassword},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.held) logIn(*row.held);
        else UserGlobal::sharedUserGlobal().reset();
        RequestParams params;
        // A SellerID that the caller set survives the insertion, logged in or not.
        if (row.ownSellerId) params.setText("SellerID", *row.ownSellerId);
        // "own" appears in none of the expected maps, so the common UserID value always overwrites
        // this one.
        params.setText("UserID", "own");  // a common key replaces an own key
        NetworkHelper::insertUserInfoToDictionary(params);
        std::map<std::string, std::string> got;
        for (const auto& [k, v] : params.pairs()) got[k] = v;
        EXPECT_EQ(got, row.expected);
        // `got` is a map and would hide a repeated key, so the sizes are compared to show that
        // every key appears only once in params.
        EXPECT_EQ(params.size(), row.expected.size());
    }
}

} // namespace
} // namespace vk::test
