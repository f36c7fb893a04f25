// The WeChat Pay order client against a loopback stand-in of WeChat Pay's
// unified-order interface, and its XML reading of hostile replies.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/LoopbackServer.h"
#include "pay/WXUtil.h"
#include "pay/XMLHelper.h"
#include "pay/payRequsestHandler.h"
#include "platform/storage/Settings.h"
#include "support/TestEnvironment.h"

namespace vk::test {
namespace {

// Every signature here, the client's and the replies', uses this key; the failure cases check that
// it never appears in the diagnostic text.
constexpr const char* kApiKey = "SECRET-api-key-0123456789abcdef";

// Each test gets a loopback server answering the unified-order path, settings pointing the client
// at it, and a log listener. Requests and log lines are gathered under one mutex because the
// server and the logger may call from other threads.
class WechatOrderTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // The route records each request's body and Content-Type, then answers with whatever reply
        // holds at that moment, so a test sets reply before it sends.
        server.http.Post("/pay/unifiedorder", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex);
                bodies.push_back(request.body);
                contentTypes.push_back(request.get_header_value("Content-Type"));
            }
            response.set_content(reply, "text/xml");
        });
        // The server starts first because apiHost needs the port it was given.
        server.start();
        auto settings = testSettings();
        // scheme is http because the loopback server speaks plain HTTP; when it is left out the
        // address takes https, as AddressComesFromTheSettings shows.
        settings["wechatPay"] = {{"scheme", "http"},
                                 {"apiHost", "127.0.0.1:" + std::to_string(server.port())},
                                 {"merchantId", "1230000109"},
                                 {"apiKey", kApiKey},
                                 {"clientIp", "192.0.2.1"}};
        Settings::install(settings);
        handler.init("wxtest", "1230000109");
        handler.setKey(kApiKey);
        log::setListener([this](const std::string& line) {
            std::lock_guard lock(mutex);
            logged.push_back(line);
        });
    }
    void TearDown() override {
        log::setListener(nullptr);
        server.stop();
        TestEnvironment::TearDown();
    }

    // A reply as WeChat Pay signs it with the API key.
    std::string signedReply(payRequsestHandler::Parameters values, bool cdata = true) {
        // A separate handler with the same key signs the values. Each entry then becomes one
        // element, in map order, wrapped in CDATA unless cdata is false.
        payRequsestHandler signer;
        signer.setKey(kApiKey);
        values["sign"] = signer.createMd5Sign(values);
        std::string xml = "<xml>\n";
        for (const auto& [key, value] : values)
            xml += "<" + key + ">" + (cdata ? "<![CDATA[" + value + "]]>" : value) + "</" + key + ">\n";
        return xml + "</xml>";
    }

    // The diagnostic lines since the last call.
    std::vector<std::string> takeLogged() {
        std::lock_guard lock(mutex);
        // std::exchange returns the gathered lines and leaves logged empty, so each call sees only
        // lines logged after the previous call.
        return std::exchange(logged, {});
    }
    static bool anyHolds(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> logged;
    std::vector<std::string> bodies, contentTypes;
    std::string reply;
    payRequsestHandler handler;
};

// Worked example: c is dropped for being empty, and sign and key are dropped by name, leaving
// a=1&b=2. Then &key= and the API key are appended, and the MD5 of that string is the sign.
TEST_F(WechatOrderTest, SignatureSkipsEmptyValuesSignAndKeyAndEndsWithTheKey) {
    payRequsestHandler::Parameters values{{"a", "1"}, {"b", "2"}, {"c", ""}, {"sign", "x"}, {"key", "y"}};
    EXPECT_EQ(handler.createMd5Sign(values), WXUtil::md5(std::string("a=1&b=2&key=") + kApiKey));
    // The reference example of WeChat Pay's signing rule.
    payRequsestHandler reference;
    reference.setKey("192006250b4c09247ec02edce69f6a2d");
    EXPECT_EQ(reference.createMd5Sign({{"appid", "wxd930ea5d5a258f4f"},
                                       {"mch_id", "10000100"},
                                       {"device_info", "1000"},
                                       {"body", "test"},
                                       {"nonce_str", "ibuaiVcKdpRxkhJA"}}),
              "9A0A8659F005D6984697E2CA0A9CF3B7");
}

// keyLess compares digit runs by value: key2 < key10 because 2 < 10, and x01 < x2 because 1 < 2.
// Also x < x1 because a prefix sorts first, a_b < ab because '_' (0x5F) is below 'b' (0x62), and a
// key is never less than itself.
TEST_F(WechatOrderTest, KeysSortWithDigitRunsByValue) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    for (Case c : {Case{"a", "b", true}, Case{"key2", "key10", true}, Case{"key10", "key2", false},
                   Case{"a_b", "ab", true}, Case{"mch_id", "mch_id", false}, Case{"x", "x1", true},
                   Case{"x01", "x2", true}, Case{"appid", "body", true}}) {
        EXPECT_EQ(payRequsestHandler::keyLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
}

// Yuan become fen by rounding, not truncation. 0.29 is stored just under 0.29, so 0.29 * 100 falls
// just below 29 and truncation would give 28.
TEST_F(WechatOrderTest, FeeInFenIsRounded) {
    const std::pair<double, std::int64_t> cases[] = {{9.9, 990}, {0.1, 10}, {30, 3000}, {0.29, 29},
                                                    {19.99, 1999}, {12.345, 1235}, {0, 0}};
    for (const auto& [price, fen] : cases) EXPECT_EQ(payRequsestHandler::totalFeeInFen(price), fen) << price;
}

TEST_F(WechatOrderTest, RequestXmlEscapesValuesAndEndsWithTheSign) {
    // genPackage escapes &, <, >, " and ' in each value, writes one element per line and appends
    // sign last. The sign is taken over the unescaped values, as createMd5Sign on the raw map
    // shows.
    const std::string xml = handler.genPackage({{"body", "A&B <c> \"d\" 'e'"}, {"mch_id", "1"}});
    const std::string sign = handler.createMd5Sign({{"body", "A&B <c> \"d\" 'e'"}, {"mch_id", "1"}});
    EXPECT_EQ(xml, "<xml>\n<body>A&amp;B &lt;c&gt; &quot;d&quot; &apos;e&apos;</body>\n<mch_id>1</mch_id>\n<sign>" +
                       sign + "</sign>\n</xml>");
    XMLHelper reader;
    ASSERT_TRUE(reader.startParse(xml));
    EXPECT_EQ(reader.getDict().at("body"), "A&B <c> \"d\" 'e'") << "the escaped value reads back as sent";
}

TEST_F(WechatOrderTest, OrderGoesOutAndTheSignedPaymentParametersComeBack) {
    // The reply's sign is valid over its own fields, so the client accepts it and builds the
    // app-side payment parameters from prepay_id.
    reply = signedReply({{"return_code", "SUCCESS"}, {"return_msg", "OK"}, {"result_code", "SUCCESS"},
                         {"prepay_id", "wx201411101639507cbf6ffd8b0779950874"}, {"appid", "wxtest"}});
    OrderModel order;
    order.OrderNo = "VK1";
    order.Name = "30元话费";
    order.Price = 9.9;
    auto pay = handler.sendPayWith(order);
    ASSERT_TRUE(pay) << handler.getDebugifo();
    EXPECT_EQ(handler.getLasterrCode(), 0);

    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(contentTypes[0], "text/xml");
    XMLHelper sent;
    ASSERT_TRUE(sent.startParse(bodies[0]));
    const auto& fields = sent.getDict();
    EXPECT_EQ(fields.at("appid"), "wxtest");
    EXPECT_EQ(fields.at("mch_id"), "1230000109");
    EXPECT_EQ(fields.at("device_info"), "APP-001");
    EXPECT_EQ(fields.at("trade_type"), "APP");
    EXPECT_EQ(fields.at("body"), "30元话费");
    EXPECT_EQ(fields.at("total_fee"), "990");
    EXPECT_EQ(fields.at("spbill_create_ip"), "192.0.2.1");
    // out_trade_no and timestamp are the environment clock's reading as an integer, so their
    // expected values are fixed.
    EXPECT_EQ(fields.at("out_trade_no"), std::to_string(static_cast<long long>(clock->now())));
    EXPECT_EQ(fields.at("notify_url"), "");
    // The sent sign is rechecked over every sent field except sign itself.
    payRequsestHandler::Parameters withoutSign(fields.begin(), fields.end());
    withoutSign.erase("sign");
    EXPECT_EQ(fields.at("sign"), handler.createMd5Sign(withoutSign));

    // The second parameter set takes prepayid from the reply, partnerid from the merchant id and a
    // fixed package value. It is signed separately over its other entries.
    EXPECT_EQ(pay->at("prepayid"), "wx201411101639507cbf6ffd8b0779950874");
    EXPECT_EQ(pay->at("package"), "Sign=WXPay");
    EXPECT_EQ(pay->at("partnerid"), "1230000109");
    EXPECT_EQ(pay->at("timestamp"), std::to_string(static_cast<long long>(clock->now())));
    EXPECT_EQ(pay->at("noncestr"), WXUtil::md5(pay->at("timestamp")));
    payRequsestHandler::Parameters second = *pay;
    second.erase("sign");
    EXPECT_EQ(pay->at("sign"), handler.createMd5Sign(second));
}

TEST_F(WechatOrderTest, NoncesComeFromASecureSourceAndDiffer) {
    // A FAIL reply ends each call, but only after its request has gone out, so five calls leave
    // five bodies whose nonce_str values must all differ.
    reply = "<xml><return_code>FAIL</return_code></xml>";
    OrderModel order;
    order.Price = 1;
    for (int i = 0; i < 5; ++i) handler.sendPayWith(order);
    std::set<std::string> nonces;
    for (const auto& body : bodies) {
        XMLHelper sent;
        ASSERT_TRUE(sent.startParse(body));
        nonces.insert(sent.getDict().at("nonce_str"));
    }
    EXPECT_EQ(nonces.size(), 5u);
}

TEST_F(WechatOrderTest, RepliesThatFailEndInNothingWithTheReason) {
    // forged swaps prepay_id after signing, so its sign no longer matches its fields and the
    // client reports error 1.
    const std::string good = signedReply({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"},
                                          {"prepay_id", "wx1"}});
    std::string forged = good;
    forged.replace(forged.find("wx1"), 3, "wx2");
    // Each case gives the reply, what sendPrepay returns, the code getLasterrCode then reports,
    // and a phrase the diagnostic text must contain.
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> prepayId;
        std::int64_t errcode;
        const char* debugHolds;
    };
    // c expands to 8 b, each b to 10 a, and each a to 10 characters, so &c; would become 800
    // characters; the reader must refuse the document.
    const std::string bomb = R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaaaaaaaa">)"
                             R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
                             R"(<xml><return_code>&c;</return_code></xml>)";
    // The external entity names this server's own order path, so fetching it would add a request,
    // which the count of bodies would catch.
    const std::string external = R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "http://127.0.0.1:)" +
                                 std::to_string(server.port()) + R"(/pay/unifiedorder">]>)"
                                 R"(<xml><return_code>&e;</return_code></xml>)";
    // 10 << 20 is 10,485,760 bytes of padding, meant to pass the HTTP client's reply size limit.
    std::string huge = "<xml><return_code>SUCCESS</return_code><pad>" + std::string(10 << 20, 'x') + "</pad></xml>";
    // Error code 0 means the reply was read and its sign checked, even when result_code is FAIL.
    // Code 1 is a sign mismatch. Code 2 is a FAIL return_code, or a reply that could not be read
    // or never arrived.
    const Case cases[] = {
        {"plain text", good, "wx1", 0, "获取预支付交易标示成功"},
        {"no CDATA", signedReply({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"prepay_id", "wx3"}},
                                 false), "wx3", 0, "获取预支付交易标示成功"},
        {"FAIL", "<xml><return_code><![CDATA[FAIL]]></return_code><return_msg>签名错误</return_msg></xml>",
         std::nullopt, 2, "接口返回错误"},
        {"forged", forged, std::nullopt, 1, "服务器返回签名验证错误"},
        {"result not success",
         signedReply({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "NOAUTH"}}),
         std::nullopt, 0, "服务器返回"},
        {"truncated", good.substr(0, good.size() / 2), std::nullopt, 2, "无法解析"},
        {"entity bomb", bomb, std::nullopt, 2, "无法解析"},
        {"external entity", external, std::nullopt, 2, "无法解析"},
        {"undeclared entity", "<xml><return_code>&nope;</return_code></xml>", std::nullopt, 2, "无法解析"},
        // The HTTP client stops a reply past its size limit: no reply at all.
        {"10 MB", huge, std::nullopt, 2, "服务器无应答"},
        {"empty", "", std::nullopt, 2, "无法解析"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh handler per case keeps one case's error code and diagnostic text out of the
        // next.
        payRequsestHandler fresh;
        fresh.init("wxtest", "1230000109");
        fresh.setKey(kApiKey);
        reply = c.reply;
        const size_t before = bodies.size();
        takeLogged();
        EXPECT_EQ(fresh.sendPrepay({{"appid", "wxtest"}, {"body", "x"}}), c.prepayId);
        // The client stops a reply past its size limit as it comes, never
        // by waiting for its time-out.
        EXPECT_FALSE(anyHolds(takeLogged(), "timed out")) << "the reply ended by the time-out";
        EXPECT_EQ(fresh.getLasterrCode(), c.errcode);
        const std::string debug = fresh.getDebugifo();
        EXPECT_NE(debug.find(c.debugHolds), std::string::npos) << debug.substr(0, 300);
        EXPECT_EQ(debug.find(kApiKey), std::string::npos) << "the key never stands in the diagnostic text";
        // getDebugifo clears the text as it returns it, so a second read is empty.
        EXPECT_EQ(fresh.getDebugifo(), "") << "read once";
        EXPECT_EQ(bodies.size(), before + 1) << "the only request is the order: no entity is fetched";
    }
}

TEST_F(WechatOrderTest, NoReplyEndsInNothing) {
    // With the server stopped the connection is refused, which the client reports as no reply with
    // kNotSuccess.
    server.stop();
    takeLogged();
    EXPECT_EQ(handler.sendPrepay({{"appid", "wxtest"}}), std::nullopt);
    const auto lines = takeLogged();
    EXPECT_TRUE(anyHolds(lines, "HTTP POST")) << "the failed request is told";
    EXPECT_FALSE(anyHolds(lines, "timed out")) << "a refused connection ends at once, not by the time-out";
    EXPECT_EQ(handler.getLasterrCode(), payRequsestHandler::kNotSuccess);
    EXPECT_NE(handler.getDebugifo().find("服务器无应答"), std::string::npos);
}

TEST_F(WechatOrderTest, AddressComesFromTheSettings) {
    EXPECT_EQ(handler.payUrl(), "http://127.0.0.1:" + std::to_string(server.port()) + "/pay/unifiedorder");
    auto settings = testSettings();
    settings["wechatPay"] = {{"apiHost", "api.mch.example"}};
    Settings::install(settings);
    payRequsestHandler other;
    EXPECT_TRUE(other.init("wx", "1"));
    EXPECT_EQ(other.payUrl(), "https://api.mch.example/pay/unifiedorder");
}

TEST(WechatXml, FlattensLeafElementsWithCdataAndEntities) {
    struct Case {
        const char* name;
        std::string xml;
        std::map<std::string, std::string> dict;
    };
    // Only leaf elements count. The wrapper name is ignored even when nested, CDATA is taken as
    // is, and entity and numeric references are decoded to UTF-8. Empty and self-closed elements
    // give empty values, and a repeated name keeps its last value.
    const Case cases[] = {
        {"plain", "<xml>\n<a>1</a>\n<b>two</b>\n</xml>", {{"a", "1"}, {"b", "two"}}},
        {"cdata", "<xml><a><![CDATA[x<y&z]]></a></xml>", {{"a", "x<y&z"}}},
        {"split text", "<xml><a>x&amp;y&#20013;</a></xml>", {{"a", "x&y中"}}},
        {"empty element", "<xml><a>1</a><b></b><c/></xml>", {{"a", "1"}, {"b", ""}, {"c", ""}}},
        {"nested", "<root><xml><a>1</a></xml></root>", {{"a", "1"}}},
        {"repeated keeps the last", "<xml><a>1</a><a>2</a></xml>", {{"a", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XMLHelper reader;
        ASSERT_TRUE(reader.startParse(c.xml));
        EXPECT_EQ(reader.getDict(), c.dict);
    }
    XMLHelper reader;
    ASSERT_TRUE(reader.startParse("<xml><a>1</a></xml>"));
    // An unclosed element fails the parse and also clears the map left by the earlier read.
    EXPECT_FALSE(reader.startParse("<xml><a>1</xml>"));
    EXPECT_TRUE(reader.getDict().empty()) << "a failed read leaves nothing from the one before";
}

TEST(WechatDigests, KnownValues) {
    // md5 returns upper-case hex and sha1 lower-case hex; sha1 of non-ASCII text hashes its UTF-8
    // bytes.
    EXPECT_EQ(WXUtil::md5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(WXUtil::md5("123456"), "E10ADC3949BA59ABBE56E057F20F883E");
    EXPECT_EQ(WXUtil::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(WXUtil::sha1("中"), "0869071c92c0c11170ac87036bebedb52ea0c993");
}

} // namespace
} // namespace vk::test
