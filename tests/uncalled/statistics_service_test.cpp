/*
 * Tests a statistics request service and the static helpers of its request base: URL building, the
 * reply test that decides success or failure, how each HTTP verb sends its parameters, multipart
 * uploads, accepted reply content types, failure and network handling, JSON text output and
 * delegate callbacks. Requests go through the real HTTP client to a local service double, which
 * records what arrived and plays back scripted replies. Each request's success and failure blocks
 * write into an Outcome. The fixture pumps the global queue and the main run loop until one block
 * has run, then keeps pumping so that a second, unwanted call would still be counted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Window.h"
#include "support/ServiceDouble.h"
#include "support/UiDriver.h"
#include "uncalled/StatisticsService.h"

namespace vk::test {
namespace {

using nlohmann::json;

// What reached one request's blocks.
struct Outcome {
    // The blocks count their calls, so the tests can demand exactly one call in all, not merely
    // that one happened.
    int successes = 0;
    int failures = 0;
    json reply;
    std::string message;
    std::int64_t code = 0;

    // The block captures this, so the Outcome must stay alive and in place until the request and
    // any work queued after it have finished; each test keeps it on the stack across finish.
    BaseRequest::Success success() {
        return [this](const json& r) {
            ++successes;
            reply = r;
        };
    }
    // Only the last message and code are kept; a second failure call would overwrite them, but it
    // still shows in the failures count.
    BaseRequest::Failure failure() {
        return [this](const std::string& m, std::int64_t c) {
            ++failures;
            message = m;
            code = c;
        };
    }
    // True once either block has run; finish waits on this.
    bool done() const { return successes + failures > 0; }
};

// The statistics service talking to the service double over the real HTTP
// client, with the network reported as Wi-Fi and a key window for warnings.
class StatisticsServiceTest : public UiTest {
protected:
    // Reports Wi-Fi first so that requests are not refused as unreachable, as in the unreachable
    // test below. Makes a key window so warning HUDs have somewhere to appear. Points the service
    // at the double's /Api/ path, which gives request paths such as /Api/Stat.aspx.
    void SetUp() override {
        UiTest::SetUp();
        Reachability::setStatusForTesting(Reachability::Status::wifi);
        window = View::make<Window>(Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        stats.baseUrlPath = service.baseUrl() + "/Api/";
    }

    // Waits until the outcome arrives, then lets anything queued after it
    // run too (a second call of a block would show).
    void finish(const Outcome& outcome) {
        // Fails the test if no block has run within the limit of 15 given to runUntil.
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }, 15));
        settle();
    }
    // Runs three rounds, each waiting for the global queue to go idle and then draining the main
    // run loop, so work handed from the queue to the main loop and back again still runs before
    // the checks.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            Queue::global().waitIdle();
            while (RunLoop::main().runOnce()) {
            }
        }
    }

    // Records every request that reaches it; tests clear it per case and read requests back by
    // name or in full.
    ServiceDouble service;
    StatisticsService stats;
    std::shared_ptr<Window> window;
};

TEST_F(StatisticsServiceTest, ServerUrlKeepsFullAddressesAndPrefixesOthers) {
    struct Case {
        const char* base;
        const char* url;
        const char* full;
    };
    // An empty URL stays empty and a relative one gets the base in front. One that starts with
    // http in any letter case stays as given, even the bare "Http", while "htt" does not count and
    // is prefixed. With an empty base the URL comes back unchanged.
    const Case cases[] = {
        {"http://h/Api/", "", ""},
        {"http://h/Api/", "Stat.aspx", "http://h/Api/Stat.aspx"},
        {"http://h/Api/", "http://other/x", "http://other/x"},
        {"http://h/Api/", "HTTPS://other/x", "HTTPS://other/x"},
        {"http://h/Api/", "Http", "Http"},
        {"", "Stat.aspx", "Stat.aspx"},
        {"http://h/Api/", "htt", "http://h/Api/htt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh service per case, so no base from the fixture or from an earlier case leaks in.
        StatisticsService s;
        s.baseUrlPath = c.base;
        EXPECT_EQ(s.getServerUrl(c.url), c.full);
    }
}

TEST_F(StatisticsServiceTest, ReplyTestAcceptsEachSuccessConvention) {
    struct Case {
        const char* reply;
        bool succeeds;
        const char* message;  // of a failure
    };
    // Success needs code to be the string "00000" (it wins even over success false), success true
    // or 1, a nonzero cmd, or state 1, each as a number or a string. A numeric 0 or "0000" does
    // not match. On failure the message is msg, else resultMsg, else desc, else the fixed fallback
    // message; a null msg counts as absent, and a reply that is not an object always takes the
    // fallback.
    const Case cases[] = {
        {R"({"code":"00000"})", true, ""},
        {R"({"code":"00000","success":false,"desc":"ignored"})", true, ""},
        {R"({"success":true})", true, ""},
        {R"({"success":1})", true, ""},
        {R"({"cmd":5})", true, ""},
        {R"({"cmd":"7"})", true, ""},
        {R"({"state":1})", true, ""},
        {R"({"state":"1"})", true, ""},
        {R"({"code":0})", false, "数据错误"},
        {R"({"code":"0000"})", false, "数据错误"},
        {R"({"success":false,"msg":"已签到"})", false, "已签到"},
        {R"({"cmd":0,"desc":"无此命令"})", false, "无此命令"},
        {R"({"cmd":null})", false, "数据错误"},
        {R"({"state":2,"desc":"d","resultMsg":"r"})", false, "r"},
        {R"({"state":0,"desc":"d","resultMsg":"r","msg":"m"})", false, "m"},
        {R"({"desc":"只有描述"})", false, "只有描述"},
        {R"({"desc":"d","msg":null})", false, "d"},
        {R"({})", false, "数据错误"},
        {R"([{"code":"00000"}])", false, "数据错误"},
        {R"("00000")", false, "数据错误"},
        {R"(null)", false, "数据错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Outcome o;
        // handleResult is called directly, so the blocks run synchronously and no pumping is
        // needed.
        BaseRequest::handleResult(json::parse(c.reply), o.success(), o.failure());
        EXPECT_EQ(o.successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(o.failures, c.succeeds ? 0 : 1);
        if (c.succeeds) {
            EXPECT_EQ(o.reply, json::parse(c.reply));
        } else {
            EXPECT_EQ(o.message, c.message);
            // The reply test never supplies a code; nonzero codes come only from the network
            // failures below.
            EXPECT_EQ(o.code, 0);
        }
    }
}

TEST_F(StatisticsServiceTest, EachCallSendsItsMethodAndParameters) {
    // The text value holds a space, non-ASCII text and an ampersand, so a form body shows whether
    // values are percent-encoded; the number and the boolean show how non-strings are written.
    const json params = {{"Event", "打开 首页&more"}, {"Count", 3}, {"On", true}};
    struct Case {
        const char* name;
        std::function<void(StatisticsService&, const json&, Outcome&)> send;
        const char* method;
        const char* contentType;  // "" when no body
        bool jsonBody;
        bool inQuery;
    };
    // Form posts and puts send the fields in an urlencoded body, and the kJsonBody flag sends the
    // JSON object as it is. Delete sends no body and carries the parameters in the query.
    const Case cases[] = {
        {"post form",
         [](StatisticsService& s, const json& p, Outcome& o) { s.postWithURL("Stat.aspx", p, 0, {}, o.success(), o.failure()); },
         "POST", "application/x-www-form-urlencoded", false, false},
        {"post json",
         [](StatisticsService& s, const json& p, Outcome& o) {
             s.postWithURL("Stat.aspx", p, BaseRequest::kJsonBody, {}, o.success(), o.failure());
         },
         "POST", "application/json", true, false},
        {"put form",
         [](StatisticsService& s, const json& p, Outcome& o) { s.putWithURL("Stat.aspx", p, 0, {}, o.success(), o.failure()); },
         "PUT", "application/x-www-form-urlencoded", false, false},
        {"put json",
         [](StatisticsService& s, const json& p, Outcome& o) {
             s.putWithURL("Stat.aspx", p, BaseRequest::kJsonBody | BaseRequest::kAcceptPlain, {}, o.success(),
                          o.failure());
         },
         "PUT", "application/json", true, false},
        {"delete",
         [](StatisticsService& s, const json& p, Outcome& o) {
             s.deleteWithURL("Stat.aspx", p, 0, {}, o.success(), o.failure());
         },
         "DELETE", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // A reply of a type the case accepts.
        if (std::string(c.name) == "put json")
            service.reply("Stat", ScriptedReply{R"({"code":"00000","n":1})", 200, "text/plain"});
        else
            service.reply("Stat", ScriptedReply{R"({"code":"00000","n":1})", 200, "application/json"});
        Outcome o;
        c.send(stats, params, o);
        finish(o);
        EXPECT_EQ(o.successes, 1);
        EXPECT_EQ(o.failures, 0);
        EXPECT_EQ(o.reply, (json{{"code", "00000"}, {"n", 1}}));
        auto sent = service.requestsFor("Stat");
        ASSERT_EQ(sent.size(), 1u);
        const auto& r = sent[0];
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, "/Api/Stat.aspx");
        // An empty contentType marks delete, whose header is not checked.
        if (*c.contentType) {
            EXPECT_EQ(r.headers.at("Content-Type"), c.contentType);
        }
        // Form and query values are strings: 3 becomes "3" and true becomes "1".
        std::map<std::string, std::string> expected{{"Event", "打开 首页&more"}, {"Count", "3"}, {"On", "1"}};
        if (c.jsonBody) {
            EXPECT_EQ(json::parse(r.body), params);
        } else if (c.inQuery) {
            EXPECT_TRUE(r.body.empty());
            std::map<std::string, std::string> query;
            for (const auto& [k, v] : ServiceDouble::decodeForm(r.query)) query[k] = v;
            EXPECT_EQ(query, expected);
        } else {
            EXPECT_EQ(r.formMap(), expected);
            EXPECT_EQ(r.body.find(' '), std::string::npos) << "form values are percent-encoded";
        }
    }
}

TEST_F(StatisticsServiceTest, GetCallsCarryTheParametersInTheQuery) {
    // The double serves this path with a fixed JSON body whose state 1 passes the reply test.
    service.file("/stat/list", R"({"state":1,"rows":[1,2]})", "application/json");
    using Get = std::function<void(StatisticsService&, Outcome&)>;
    const json params = {{"Page", 2}, {"Name", "张三"}};
    const Get gets[] = {
        [&](StatisticsService& s, Outcome& o) { s.getObjectWithURL("stat/list", params, {}, o.success(), o.failure()); },
        [&](StatisticsService& s, Outcome& o) { s.getListWithURL("stat/list", params, {}, o.success(), o.failure()); },
        [&](StatisticsService& s, Outcome& o) {
            s.getObjectWithContentType(BaseRequest::kDefaultGetFlags, "stat/list", params, {}, o.success(),
                                       o.failure());
        },
    };
    // The base is the server root here, so stat/list maps to /stat/list.
    stats.baseUrlPath = service.baseUrl() + "/";
    for (const auto& get : gets) {
        service.clearRequests();
        Outcome o;
        get(stats, o);
        finish(o);
        EXPECT_EQ(o.successes, 1);
        EXPECT_EQ(o.reply["rows"], json::array({1, 2}));
        auto sent = service.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "GET");
        EXPECT_EQ(sent[0].path, "/stat/list");
        // All three GET forms must carry the same two parameters, with 2 written as "2" and the
        // non-ASCII name arriving as the same text.
        EXPECT_EQ(sent[0].formMap(), (std::map<std::string, std::string>{{"Page", "2"}, {"Name", "张三"}}));
    }
}

TEST_F(StatisticsServiceTest, UploadSendsTheParametersAndOneFilePart) {
    struct Case {
        int mineType;
        const char* filename;
        const char* type;
    };
    // mineType 0 and 1 both give a .jpg filename with image/jpeg, and 2 gives .wav with audio/wav;
    // the filename is the part name plus that extension.
    const Case cases[] = {{0, "avatar.jpg", "image/jpeg"}, {1, "avatar.jpg", "image/jpeg"}, {2, "avatar.wav", "audio/wav"}};
    service.reply("Upload", json{{"success", true}});
    // The bytes include CR LF, two dashes and bytes above 0x7f, so the part content must arrive
    // byte for byte even where it looks like multipart framing.
    const BaseRequest::Bytes data{0xff, 0xd8, 0x00, '\r', '\n', '-', '-', 0xff, 0xd9};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mineType);
        service.clearRequests();
        Outcome o;
        stats.postByFormDataWithURL("Upload.aspx", {{"UserID", 42}}, "avatar", data, c.mineType, {}, o.success(),
                                    o.failure());
        finish(o);
        EXPECT_EQ(o.successes, 1);
        auto sent = service.requestsFor("Upload");
        ASSERT_EQ(sent.size(), 1u);
        // rfind at position 0 checks that the header starts with the multipart type and a boundary
        // parameter.
        EXPECT_EQ(sent[0].headers.at("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
        // Exactly one parameter part and one file part. The parameter part has no filename, and
        // its value 42 is written as text.
        ASSERT_EQ(sent[0].parts.size(), 2u);
        for (const auto& part : sent[0].parts) {
            if (part.name == "UserID") {
                EXPECT_EQ(part.content, "42");
                EXPECT_TRUE(part.filename.empty());
            } else {
                EXPECT_EQ(part.name, "avatar");
                EXPECT_EQ(part.filename, c.filename);
                EXPECT_EQ(part.contentType, c.type);
                EXPECT_EQ(part.content, std::string(data.begin(), data.end()));
            }
        }
    }
}

TEST_F(StatisticsServiceTest, UploadNamesCannotBreakOutOfTheirHeader) {
    // Builds the body directly, with a name that holds a quote and a CR LF followed by a header
    // line. The checks show that the quote is written as %22 and the CR LF is removed, so the text
    // stays inside the quotes of both name and filename.
    const std::string body = BaseRequest::multipartBody({}, "a\"b\r\nX-Evil: 1", {'x'}, 0, "BOUNDARY");
    EXPECT_EQ(body.find("\r\nX-Evil"), std::string::npos);
    EXPECT_NE(body.find("name=\"a%22bX-Evil: 1\"; filename=\"a%22bX-Evil: 1.jpg\""), std::string::npos);
}

// Which reply types each flag set accepts: the flags' set replaces the JSON
// types.
TEST_F(StatisticsServiceTest, ContentTypeFlagsChooseTheAcceptedReplyTypes) {
    struct Case {
        int flags;
        const char* mime;
        bool accepted;
    };
    // With no accept flag the JSON types application/json, text/json and text/javascript are
    // accepted and HTML and plain text are not; kJsonBody does not change that. kAcceptHtml gives
    // only text/html and text/txt, kAcceptPlain only text/plain, and both flags together give the
    // union of the two.
    const Case cases[] = {
        {0, "application/json", true},         {0, "text/json", true},
        {0, "text/javascript", true},          {0, "text/html", false},
        {0, "text/plain", false},              {BaseRequest::kJsonBody, "application/json", true},
        {BaseRequest::kAcceptHtml, "text/html", true}, {BaseRequest::kAcceptHtml, "text/txt", true},
        {BaseRequest::kAcceptHtml, "application/json", false}, {BaseRequest::kAcceptHtml, "text/plain", false},
        {BaseRequest::kAcceptPlain, "text/plain", true},       {BaseRequest::kAcceptPlain, "text/html", false},
        {BaseRequest::kAcceptHtml | BaseRequest::kAcceptPlain, "text/plain", true},
        {BaseRequest::kAcceptHtml | BaseRequest::kAcceptPlain, "text/html", true},
        {0x04, "application/json", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.mime);
        EXPECT_EQ(BaseRequest::acceptedContentTypes(c.flags).contains(c.mime), c.accepted);
    }
    // Through the client: a reply of a type not accepted fails once.
    for (const auto& c : {cases[3], cases[6]}) {
        SCOPED_TRACE(c.mime);
        service.reply("Stat", ScriptedReply{R"({"code":"00000"})", 200, c.mime});
        Outcome o;
        stats.postWithURL("Stat.aspx", {}, c.flags, {}, o.success(), o.failure());
        finish(o);
        EXPECT_EQ(o.successes, c.accepted ? 1 : 0);
        EXPECT_EQ(o.failures, c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(o.message, "数据错误");
            EXPECT_EQ(o.code, 0);
        }
    }
}

// Every failing reply reaches the failure block exactly once.
TEST_F(StatisticsServiceTest, FailingRepliesCallTheFailureBlockOnce) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        const char* message;
        std::int64_t code;
        const char* warning;  // HUD text, or nullptr
    };
    // The double cuts the connection instead of answering, which the client sees as a lost
    // connection.
    ScriptedReply dropped{.body = "", .dropConnection = true};
    // Only the lost connection gets code -99 and a warning HUD. A refused body gives its desc, and
    // a 500 status, HTML, an empty body or a JSON list all give the fallback message with code 0.
    const Case cases[] = {
        {"refused by the reply test", ScriptedReply::json({{"code", "10001"}, {"desc", "参数错误"}}), "参数错误", 0,
         nullptr},
        {"server error", ScriptedReply{R"({"code":"00000"})", 500}, "数据错误", 0, nullptr},
        {"not JSON", ScriptedReply{"<html>oops</html>", 200}, "数据错误", 0, nullptr},
        {"empty body", ScriptedReply{"", 200}, "数据错误", 0, nullptr},
        {"JSON list", ScriptedReply{"[1,2,3]", 200}, "数据错误", 0, nullptr},
        {"connection lost", dropped, "数据错误", -99, "网络异常，请检查设备的网络连接或稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("Stat", c.reply);
        Outcome o;
        stats.postWithURL("Stat.aspx", {{"a", 1}}, 0, {}, o.success(), o.failure());
        finish(o);
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.code, c.code);
        if (c.warning) {
            EXPECT_NE(ui.find(c.warning), nullptr);
        }
        advance(3.0);  // the warning goes
    }
}

TEST_F(StatisticsServiceTest, TransportFailuresWarnAndFailOnce) {
    struct Case {
        HttpErrorKind kind;
        const char* description;
        const char* warning;
        std::int64_t code;
    };
    // A lost connection and a time-out give code -99, each with its own HUD warning.
    // Cannot-connect, other errors and kind none give code 0 and no warning. The message is the
    // fallback in every case.
    const Case cases[] = {
        {HttpErrorKind::connectionLost, "The network connection was lost.", "网络异常，请检查设备的网络连接或稍后再试", -99},
        {HttpErrorKind::timedOut, "The request timed out.", "请求超时，请稍后再试", -99},
        {HttpErrorKind::cannotConnect, "Could not connect to the server.", nullptr, 0},
        {HttpErrorKind::other, "bad certificate", nullptr, 0},
        {HttpErrorKind::none, "", nullptr, 0},  // a reply that could not be used
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        Outcome o;
        BaseRequest::handleFailResult(HttpError{c.kind, c.description}, o.failure());
        // Settles before checking, so a warning shown asynchronously is on screen by then.
        settle();
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.message, "数据错误");
        EXPECT_EQ(o.code, c.code);
        if (c.warning) {
            EXPECT_NE(ui.find(c.warning), nullptr);
        } else {
            // Looks for the text that both warnings share, so neither of them may be showing.
            EXPECT_EQ(ui.find("请稍后再试", true), nullptr);
        }
        // Lets any warning from this case go before the next case looks.
        advance(3.0);
    }
    // The time-out path with no failure block; the test passes only if this call returns.
    BaseRequest::handleFailResult(HttpError{HttpErrorKind::timedOut, "The request timed out."}, nullptr);
}

TEST_F(StatisticsServiceTest, ServerThatIsGoneFailsOnce) {
    // Port 1 on the loopback address is expected to refuse the connection. The failure ends with
    // code 0, as the cannot-connect case above does.
    stats.baseUrlPath = "http://127.0.0.1:1/Api/";
    Outcome o;
    stats.getObjectWithURL("Stat.aspx", {}, {}, o.success(), o.failure());
    finish(o);
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.message, "数据错误");
    EXPECT_EQ(o.code, 0);
}

TEST_F(StatisticsServiceTest, UnreachableNetworkSendsNothingAndFailsOnce) {
    // With the status unreachable, each verb, the upload included, must fail once with its own
    // message and code -99.
    Reachability::setStatusForTesting(Reachability::Status::unreachable);
    using Send = std::function<void(StatisticsService&, Outcome&)>;
    const Send sends[] = {
        [](StatisticsService& s, Outcome& o) { s.getObjectWithURL("Stat.aspx", {}, {}, o.success(), o.failure()); },
        [](StatisticsService& s, Outcome& o) { s.postWithURL("Stat.aspx", {}, 0, {}, o.success(), o.failure()); },
        [](StatisticsService& s, Outcome& o) { s.putWithURL("Stat.aspx", {}, 0, {}, o.success(), o.failure()); },
        [](StatisticsService& s, Outcome& o) { s.deleteWithURL("Stat.aspx", {}, 0, {}, o.success(), o.failure()); },
        [](StatisticsService& s, Outcome& o) {
            s.postByFormDataWithURL("Stat.aspx", {}, "f", {1, 2}, 0, {}, o.success(), o.failure());
        },
    };
    for (const auto& send : sends) {
        Outcome o;
        send(stats, o);
        finish(o);
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.message, "当前网络不可用");
        EXPECT_EQ(o.code, -99);
    }
    // No request reaches the double, so the reachability check comes before anything is sent.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(StatisticsServiceTest, CheckNetworkRunsOneBlockByReachability) {
    struct Case {
        Reachability::Status status;
        bool reachable;
    };
    // Wi-Fi and mobile count as reachable; unreachable runs the error block.
    const Case cases[] = {{Reachability::Status::wifi, true},
                          {Reachability::Status::mobile, true},
                          {Reachability::Status::unreachable, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        Reachability::setStatusForTesting(c.status);
        int ok = 0, error = 0;
        stats.checkNetworkWithSuccess([&] { ++ok; }, [&] { ++error; });
        ASSERT_TRUE(runUntil([&] { return ok + error > 0; }));
        // A later change of the network does not call again.
        Reachability::setStatusForTesting(c.reachable ? Reachability::Status::unreachable
                                                      : Reachability::Status::wifi);
        // Lets any late notice of the flipped status run, so a block that was called again would
        // be counted.
        settle();
        EXPECT_EQ(ok, c.reachable ? 1 : 0);
        EXPECT_EQ(error, c.reachable ? 0 : 1);
    }
}

TEST_F(StatisticsServiceTest, JsonToStringWritesObjectsPrettyOrNothing) {
    const json object = {{"name", "张三"}, {"list", {1, 2}}};
    const std::string text = BaseRequest::jsonToString(object);
    EXPECT_EQ(json::parse(text), object);
    // Pretty output has line breaks, and non-ASCII text is written as it is, not as escapes.
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("张三"), std::string::npos);
    // Invalid UTF-8 inside a value and a value that is not an object both give an empty string.
    EXPECT_EQ(BaseRequest::jsonToString(json{{"bad", std::string("\xff\xfe")}}), "");
    EXPECT_EQ(BaseRequest::jsonToString(json(5)), "");
}

// Responds to a single selector, so the cases can tell a matching selector from any other.
class Listener : public RequestDelegate {
public:
    bool respondsToSelector(const std::string& selector) const override { return selector == "statDidFinish"; }
};

TEST_F(StatisticsServiceTest, ExecuteCallbackAsksTheDelegate) {
    auto listener = std::make_shared<Listener>();
    struct Case {
        std::shared_ptr<RequestDelegate> delegate;
        const char* selector;
        std::optional<std::string> called;
    };
    // The block runs with the selector only when the delegate is alive and responds to it. An
    // empty selector runs the block with "", whether or not there is a delegate.
    const Case cases[] = {
        {listener, "statDidFinish", "statDidFinish"},
        {listener, "other", std::nullopt},
        {nullptr, "statDidFinish", std::nullopt},
        {listener, "", ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        std::optional<std::string> called;
        BaseRequest::executeCallback([&](const std::string& s) { called = s; }, c.delegate, c.selector);
        EXPECT_EQ(called, c.called);
    }
    // A delegate that has already been destroyed behaves like a null one: the block does not run.
    std::weak_ptr<RequestDelegate> gone;
    {
        auto shortLived = std::make_shared<Listener>();
        gone = shortLived;
    }
    bool called = false;
    BaseRequest::executeCallback([&](const std::string&) { called = true; }, gone, "statDidFinish");
    EXPECT_FALSE(called);
}

} // namespace
} // namespace vk::test
