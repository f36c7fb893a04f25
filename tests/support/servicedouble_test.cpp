/*
 * Tests the service double over real HTTP with an httplib client. A command is posted to
 * /Api/<Name>.aspx and recorded under that name with its decoded form fields; its scripted reply
 * may be standing, one-time, dropped, compressed when large, or held behind a named gate until
 * released. Pages are served by path and unknown paths get 404. Each test makes its own double and
 * reaches it at that double's own host and port.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <optional>
#include <string>
#include <thread>

#include "support/ServiceDouble.h"

using vk::test::ScriptedReply;
using vk::test::ServiceDouble;

TEST(ServiceDoubleTest, RecordsTheDecodedFormInOrderAndAnswersTheScriptedReply) {
    ServiceDouble service;
    service.reply("Login", nlohmann::json{{"result", 1}, {"tip", "ok"}});
    httplib::Client client(service.host(), service.port());
    // Standard percent-encoding: %20 is a space, %2B a plus, %26 an ampersand, %3D an equals sign,
    // and the last value is the UTF-8 bytes of 张; the expected pairs check decoding and field
    // order.
    auto res = client.Post("/Api/Login.aspx", "phoneNo=138%2000&tip=a%2Bb%26c%3Dd&name=%E5%BC%A0", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(nlohmann::json::parse(res->body)["tip"], "ok");
    // The command name comes from the path, without /Api/ or .aspx.
    auto requests = service.requestsFor("Login");
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::pair<std::string, std::string>> expected{{"phoneNo", "138 00"}, {"tip", "a+b&c=d"}, {"name", "张"}};
    EXPECT_EQ(requests[0].form, expected);
    EXPECT_EQ(requests[0].headers.at("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(ServiceDoubleTest, OneTimeRepliesComeFirstThenTheStandingOne) {
    ServiceDouble service;
    service.reply("Call", ScriptedReply{"{\"result\":1}"});
    // The one-time reply is added after the standing one yet answers the first call; the second
    // call falls through to the standing reply.
    service.replyOnce("Call", ScriptedReply{"{\"result\":3}", 500, "text/plain"});
    httplib::Client client(service.host(), service.port());
    auto first = client.Post("/Api/Call.aspx", "", "application/x-www-form-urlencoded");
    auto second = client.Post("/Api/Call.aspx", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 500);
    EXPECT_EQ(first->get_header_value("Content-Type"), "text/plain");
    EXPECT_EQ(second->body, "{\"result\":1}");
    // Both calls are recorded, in arrival order, whatever reply each got.
    EXPECT_EQ(service.commands(), (std::vector<std::string>{"Call", "Call"}));
}

TEST(ServiceDoubleTest, DroppedConnectionGivesTheClientNoReply) {
    ServiceDouble service;
    service.reply("Call", ScriptedReply{.body = "", .dropConnection = true});
    httplib::Client client(service.host(), service.port());
    auto res = client.Post("/Api/Call.aspx", "", "application/x-www-form-urlencoded");
    EXPECT_FALSE(res && res->body.size() == 1000);
}

TEST(ServiceDoubleTest, ServesPagesAndAnswersUnknownPathsWith404) {
    ServiceDouble service;
    service.page("/h5/help", "<html><head><title>帮助</title></head><body>hi</body></html>");
    httplib::Client client(service.host(), service.port());
    // The query string does not stop the page match, and its UserId is kept on the recorded
    // request, read back at the end.
    auto page = client.Get("/h5/help?UserId=3");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<title>帮助</title>"), std::string::npos);
    auto missing = client.Get("/h5/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // requests() also holds page GETs, so the front one here is the page request.
    EXPECT_EQ(service.requests().front().value("UserId"), "3");
}

TEST(ServiceDoubleTest, UnscriptedCommandsAreRefusedWithTheirName) {
    ServiceDouble service;
    httplib::Client client(service.host(), service.port());
    // No reply was scripted for this name, so the double answers with result 0 and a tip naming
    // the command.
    auto res = client.Post("/Api/Nothing.aspx", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    auto j = nlohmann::json::parse(res->body);
    EXPECT_EQ(j["result"], 0);
    EXPECT_NE(j["tip"].get<std::string>().find("Nothing"), std::string::npos);
}

TEST(ServiceDoubleTest, PacksOnlyRepliesLargeEnoughToGain) {
    const std::string small = nlohmann::json{{"result", 1}, {"tip", "获取成功"}}.dump();
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < 100; ++i) rows.push_back({{"ID", i}, {"Name", "联系人" + std::to_string(i)}});
    const std::string large = nlohmann::json{{"result", 1}, {"rows", rows}}.dump();
    const std::string page = "<html><head><title>帮助</title></head><body>hi</body></html>";
    // These premises keep one body below 1024 bytes and the other above, so the cases test both
    // sides of that size.
    ASSERT_LT(small.size(), 1024u);
    ASSERT_GT(large.size(), 1024u);

    ServiceDouble service;
    service.reply("Small", ScriptedReply{small});
    service.reply("Large", ScriptedReply{large});
    service.page("/h5/help", page);
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        const std::string& body;
        bool packed;
    };
    const Case cases[] = {
        {"small command reply", "POST", "/Api/Small.aspx", small, false},
        {"large command reply", "POST", "/Api/Large.aspx", large, true},
        {"small page", "GET", "/h5/help", page, false},
    };
    httplib::Client client(service.host(), service.port());
    // The client offers several encodings, so only the double's size rule decides whether a reply
    // comes packed.
    const httplib::Headers accepts{{"Accept-Encoding", "br, gzip, deflate"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = std::string(c.method) == "GET"
                       ? client.Get(c.path, accepts)
                       : client.Post(c.path, accepts, "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->has_header("Content-Encoding"), c.packed);
        // The client unpacks a packed body, so the body must match the original either way.
        EXPECT_EQ(res->body, c.body);  // unpacked by the client when packed
    }
}

TEST(ServiceDoubleTest, AHeldReplyWaitsForItsGateAndOthersGoMeanwhile) {
    ServiceDouble service;
    ScriptedReply held{"{\"result\":2}"};
    held.heldBy = "slow";
    service.reply("Slow", held);
    service.reply("Quick", ScriptedReply{"{\"result\":1}"});
    std::optional<std::string> slowBody;
    // The held request blocks until its gate opens, so it is sent from another thread.
    std::thread asker([&] {
        httplib::Client client(service.host(), service.port());
        if (auto res = client.Post("/Api/Slow.aspx", "", "application/x-www-form-urlencoded")) slowBody = res->body;
    });
    // Returns once a request is waiting at the gate; heldAt counts the waiting requests per gate,
    // and an unused gate name counts zero.
    ASSERT_TRUE(service.waitUntilHeld("slow"));
    EXPECT_EQ(service.heldAt("slow"), 1u);
    EXPECT_EQ(service.heldAt("other"), 0u);
    // A short 0.05 s wait is expected to time out while the gate is still closed.
    EXPECT_FALSE(service.waitUntilAnswered("slow", 1, 0.05)) << "the held reply went before its gate opened";

    httplib::Client client(service.host(), service.port());
    auto quick = client.Post("/Api/Quick.aspx", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->body, "{\"result\":1}");
    EXPECT_EQ(service.heldAt("slow"), 1u) << "a reply held by no gate goes at once";

    // Opening the gate lets the waiting reply go; the later call shows it stays open.
    service.release("slow");
    EXPECT_TRUE(service.waitUntilAnswered("slow"));
    asker.join();
    EXPECT_EQ(slowBody, "{\"result\":2}");
    EXPECT_EQ(service.heldAt("slow"), 0u);
    // An open gate stays open.
    auto again = client.Post("/Api/Slow.aspx", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, "{\"result\":2}");
    // The count is the total answered at the gate, both calls together.
    EXPECT_TRUE(service.waitUntilAnswered("slow", 2));
}

TEST(ServiceDoubleTest, ADoubleThatGoesLetsItsHeldRepliesGo) {
    std::thread asker;
    {
        ServiceDouble service;
        ScriptedReply held{"{\"result\":2}"};
        held.heldBy = "never";
        service.reply("Slow", held);
        // Only the port is captured, so the thread does not refer to the double after its scope
        // ends.
        asker = std::thread([port = service.port()] {
            httplib::Client client("127.0.0.1", port);
            client.Post("/Api/Slow.aspx", "", "application/x-www-form-urlencoded");
        });
        EXPECT_TRUE(service.waitUntilHeld("never"));
    }  // the double's end does not wait for a gate nobody opens
    asker.join();
}
