// The payment managers between the app and the Alipay and WeChat clients.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PayTestSupport.h"
#include "pay/Order.h"
#include "pay/RSADataVerifier.h"
#include "platform/core/Log.h"
#include "platform/crypto/Base64.h"
#include "platform/net/Url.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace vk::test {
namespace {

// Tests the Alipay and WeChat payment managers against the client and service doubles of the
// PayTest fixture. A payment's order text is signed and handed to the Alipay client. Its result
// comes back either directly or through a return URL, and reaches the callback of the most recent
// payment. Heard holds each status and message pair that a callback receives, so whole sequences
// can be compared with ==. The tests cover the sent text and signature, the return scheme and its
// default, status parsing, and the notify report made before the app hears. They also cover orders
// and settings that cannot be signed, dropped callbacks, trade number format and the WeChat code
// texts.
struct Heard {
    int status;
    // An empty optional means the manager passed no message, which is not the same as an empty
    // memo string.
    std::optional<std::string> message;
    bool operator==(const Heard&) const = default;
};

class PaymentManagersTest : public PayTest {
protected:
    // The callback captures the vector by reference, so the vector must outlive every call of the
    // callback.
    PaymentCallback recorder(std::vector<Heard>& into) {
        return [&into](int status, const std::optional<std::string>& message) { into.push_back({status, message}); };
    }
};

TEST_F(PaymentManagersTest, HandsTheSignedOrderWithTheReturnSchemeToTheClient) {
    std::vector<Heard> heard;
    AliPayManager::shareAliPayManager().payWithOrder(sampleOrder("VK0001", 30), recorder(heard));
    auto payments = AlipayClient::shared().payments();
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].returnScheme, "XboUgbDSS");

    // The expected text has its fields in this order, each value quoted; the notify URL uses the
    // service double's port, so the text is built at run time.
    const std::string orderText =
        R"(partner="2088000000000000"&seller_id="seller@test"&out_trade_no="VK0001")"
        R"(&subject="30元话费"&body="充值320分钟通话时长"&total_fee="30.00")"
        R"(&notify_url="http://127.0.0.1:)" + std::to_string(service.port()) + R"(/Api/ZFBNotify.aspx")"
        R"(&service="mobile.securitypay.pay"&payment_type="1"&_input_charset="utf-8"&it_b_pay="30m")"
        R"(&show_url="m.test")";
    const std::string& sent = payments[0].orderText;
    // The signature lies between &sign=" and a closing "&sign_type="RSA", so the test cuts it out
    // by this prefix and suffix instead of parsing pairs.
    const std::string signPrefix = orderText + "&sign=\"";
    // rfind from position 0 can only match at the start, which makes this a starts-with check.
    ASSERT_EQ(sent.rfind(signPrefix, 0), 0u) << sent;
    const std::string suffix = "\"&sign_type=\"RSA\"";
    ASSERT_EQ(sent.substr(sent.size() - suffix.size()), suffix);
    std::string escaped = sent.substr(signPrefix.size(), sent.size() - signPrefix.size() - suffix.size());
    // The Base64 characters +, / and =, and a quote, must be percent-escaped so the signature
    // cannot break the quoted value.
    EXPECT_EQ(escaped.find_first_of("+/=\""), std::string::npos) << "the signature is escaped";
    // Verifying against the order text alone, after percent-decoding, shows that the sign and
    // sign_type pairs are appended after signing and are not covered by it.
    EXPECT_TRUE(RSADataVerifier(testKey().publicBody).verifyString(orderText, Url::percentDecode(escaped)))
        << "only the order text is signed";
    EXPECT_TRUE(heard.empty()) << "nothing is heard before the client answers";
}

TEST_F(PaymentManagersTest, ReturnSchemeComesFromTheSettingsWithItsDefault) {
    struct Case {
        const char* name;
        std::optional<std::string> scheme;
        std::string used;
    };
    // With no returnScheme setting the manager falls back to XboUgbDSS, the scheme the other tests
    // build their return URLs with.
    for (const Case& c : {Case{"set", "VelkorPay", "VelkorPay"}, Case{"absent", std::nullopt, "XboUgbDSS"}}) {
        SCOPED_TRACE(c.name);
        installMerchantSettings([&](nlohmann::json& s) {
            if (c.scheme) s["alipay"]["returnScheme"] = *c.scheme;
            else s["alipay"].erase("returnScheme");
        });
        // Installing a null client starts the double afresh, so the count below sees only this
        // case's payment.
        AlipayClient::install(nullptr);
        // A null callback is accepted; only the scheme handed to the client matters here.
        AliPayManager::shareAliPayManager().payWithOrder(sampleOrder(), nullptr);
        ASSERT_EQ(AlipayClient::shared().payments().size(), 1u);
        EXPECT_EQ(AlipayClient::shared().payments()[0].returnScheme, c.used);
    }
}

// Results reach the callback of the last payment, directly or through the
// URL the Alipay app opens in ours.
TEST_F(PaymentManagersTest, ResultsReachTheCallbackByEitherRoute) {
    struct Case {
        const char* status;
        const char* memo;
        AlipayClient::Route route;
        Heard expected;
    };
    // The memo passes through unchanged as the message, and an empty memo arrives as an empty
    // string, not as no message.
    const Case cases[] = {
        {"9000", "", AlipayClient::Route::Callback, {9000, ""}},
        {"9000", "", AlipayClient::Route::ReturnUrl, {9000, ""}},
        {"6001", "用户中途取消", AlipayClient::Route::Callback, {6001, "用户中途取消"}},
        {"6001", "用户中途取消", AlipayClient::Route::ReturnUrl, {6001, "用户中途取消"}},
        {"4000", "订单支付失败", AlipayClient::Route::ReturnUrl, {4000, "订单支付失败"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.route == AlipayClient::Route::ReturnUrl ? " by URL" : " direct"));
        resetPayments();
        // On the return-URL route the client double opens the app through this handler, which
        // forwards the URL to the manager the way the app delegate does.
        AppReturn::setHandler([](const std::string& url) { AliPayManager::shareAliPayManager().handleOpenURL(url); });
        std::vector<Heard> heard;
        AliPayManager::shareAliPayManager().payWithOrder(sampleOrder(), recorder(heard));
        AlipayClient::shared().setNextResult(c.status, c.memo, c.route);
        // Both routes deliver asynchronously, so runUntil pumps until something is heard; settle
        // then gives a second delivery time to appear, so the check below proves exactly one.
        ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
        settle();
        EXPECT_EQ(heard, std::vector<Heard>{c.expected});
    }
}

TEST_F(PaymentManagersTest, APaidOrderIsReportedToTheNotificationAddressBeforeTheAppHears) {
    // The service double answers every notify request with result 1.
    service.reply("ZFBNotify", nlohmann::json{{"result", 1}});
    std::vector<Heard> heard;
    size_t notifiesWhenHeard = 0;
    AliPayManager::shareAliPayManager().payWithOrder(sampleOrder("VK0042", 9.9), [&](int status, auto message) {
        // Counting notify requests inside the callback shows that the report had already been sent
        // when the app was told.
        notifiesWhenHeard = service.requestsFor("ZFBNotify").size();
        heard.push_back({status, message});
    });
    AlipayClient::shared().setNextResult("9000", "");
    ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(notifiesWhenHeard, 1u);
    auto notify = service.requestsFor("ZFBNotify").at(0);
    EXPECT_EQ(notify.value("out_trade_no"), "VK0042");
    EXPECT_EQ(notify.value("trade_status"), "TRADE_SUCCESS");
    // 9.9 is written with two decimals, 9.90, the same form total_fee takes in the order text.
    EXPECT_EQ(notify.value("total_fee"), "9.90");

    // A payment that is not made is not reported.
    heard.clear();
    AliPayManager::shareAliPayManager().payWithOrder(sampleOrder("VK0043"), recorder(heard));
    AlipayClient::shared().setNextResult("6001", "");
    ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
    // The count is still one: the 6001 result for VK0043 sent no report.
    EXPECT_EQ(service.requestsFor("ZFBNotify").size(), 1u);
}

TEST_F(PaymentManagersTest, ALateResultOfAnEarlierPaymentGoesToTheLastCallback) {
    std::vector<Heard> first, second;
    AliPayManager::shareAliPayManager().payWithOrder(sampleOrder("A"), recorder(first));
    AliPayManager::shareAliPayManager().payWithOrder(sampleOrder("B"), recorder(second));
    // The manager keeps a single callback, replaced when B started, so the result of A goes to B's
    // recorder and A's recorder stays empty.
    AlipayClient::shared().setNextResult("6001", "first");  // finishes payment A
    ASSERT_TRUE(runUntil([&] { return !second.empty(); }));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<Heard>{{6001, "first"}}));
}

TEST_F(PaymentManagersTest, AResultThroughBothRoutesRunsTheCallbackTwice) {
    std::vector<Heard> heard;
    AliPayManager::shareAliPayManager().payWithOrder(sampleOrder(), recorder(heard));
    // Results are not deduplicated: delivering one result directly and again by URL runs the
    // callback once per delivery.
    AliPayManager::shareAliPayManager().handleResultDic({{"resultStatus", "9000"}, {"memo", ""}});
    // The URL is claimed at once and true is returned, but its result arrives later, hence the
    // settle before checking.
    EXPECT_TRUE(AliPayManager::shareAliPayManager().handleOpenURL(AlipayClient::returnUrl("XboUgbDSS", "9000", "")));
    settle();
    EXPECT_EQ(heard, (std::vector<Heard>{{9000, ""}, {9000, ""}}));
}

TEST_F(PaymentManagersTest, ReturnedUrlsWithoutAPaymentOrResultCallNothing) {
    AliPayManager& manager = AliPayManager::shareAliPayManager();
    // A URL with the return scheme is claimed even before any payment; its result finds no
    // callback.
    EXPECT_TRUE(manager.handleOpenURL(AlipayClient::returnUrl("XboUgbDSS", "9000", ""))) << "before any payment";
    settle();  // the result it carried found no callback
    std::vector<Heard> heard;
    manager.payWithOrder(sampleOrder(), recorder(heard));
    EXPECT_TRUE(manager.handleOpenURL("XboUgbDSS://safepay/?nothing=here"));
    // A URL with no result and one whose result is not valid JSON are both claimed, yet neither
    // produces a status.
    EXPECT_TRUE(manager.handleOpenURL("XboUgbDSS://safepay/?result=%7Bbroken"));
    settle();
    EXPECT_TRUE(heard.empty());
    // All three URLs were passed to the client double, whether or not a result could be read from
    // them.
    EXPECT_EQ(AlipayClient::shared().processedUrls().size(), 3u);
}

TEST_F(PaymentManagersTest, StatusIsTheIntegerValueOfTheResult) {
    struct Case {
        nlohmann::json result;
        Heard expected;
    };
    // Status is read like a leading integer: leading spaces are skipped, trailing text ignored, a
    // JSON number taken as is, unreadable input gives 0 and an overflow clamps to 2147483647; memo
    // is kept only when it is a string.
    const Case cases[] = {
        {{{"resultStatus", "6001"}, {"memo", "用户中途取消"}}, {6001, "用户中途取消"}},
        {{{"resultStatus", 9000}, {"memo", "ok"}}, {9000, "ok"}},
        {{{"resultStatus", " 8000 processing"}}, {8000, std::nullopt}},
        {{{"resultStatus", "-3"}}, {-3, std::nullopt}},
        {{{"resultStatus", "abc"}, {"memo", 5}}, {0, std::nullopt}},
        {{{"resultStatus", nullptr}}, {0, std::nullopt}},
        {{{"resultStatus", "99999999999999999999"}}, {2147483647, std::nullopt}},
        {{{"memo", "no status"}}, {0, "no status"}},
        {nlohmann::json::array(), {0, std::nullopt}},
    };
    std::vector<Heard> heard;
    // One payment serves every case, because the callback stays registered after each result.
    AliPayManager::shareAliPayManager().payWithOrder(sampleOrder(), recorder(heard));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.dump());
        heard.clear();
        AliPayManager::shareAliPayManager().handleResultDic(c.result);
        EXPECT_EQ(heard, std::vector<Heard>{c.expected});
    }
}

TEST_F(PaymentManagersTest, MissingOrBrokenMerchantSettingsFailThePaymentWithAMessage) {
    std::vector<std::string> logged;
    // The lock guards the vector in case the listener is called from another thread.
    std::mutex mutex;
    log::setListener([&](const std::string& line) {
        std::lock_guard lock(mutex);
        logged.push_back(line);
    });
    // A 24-character slice from inside the private key body; no log line may contain it.
    const std::string secretPart = testKey().privateBody.substr(40, 24);
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
    };
    // Each case breaks one setting: the key is missing, fake, truncated or not a string, or the
    // partner is missing, or the seller is empty.
    const Case cases[] = {
        {"no key", [](nlohmann::json& s) { s["alipay"].erase("privateKey"); }},
        {"placeholder key", [](nlohmann::json& s) { s["alipay"]["privateKey"] = "FAKE-NOT-A-KEY"; }},
        {"truncated key",
         [](nlohmann::json& s) { s["alipay"]["privateKey"] = testKey().privateBody.substr(0, 300); }},
        {"key of the wrong kind", [](nlohmann::json& s) { s["alipay"]["privateKey"] = 42; }},
        {"no partner", [](nlohmann::json& s) { s["alipay"].erase("partner"); }},
        {"empty seller", [](nlohmann::json& s) { s["alipay"]["sellerId"] = ""; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installMerchantSettings(c.change);
        AlipayClient::install(nullptr);
        std::vector<Heard> heard;
        AliPayManager::shareAliPayManager().payWithOrder(sampleOrder(), recorder(heard));
        // The failure is reported synchronously, before payWithOrder returns, with kSigningFailed
        // and the generic failure text.
        EXPECT_EQ(heard, (std::vector<Heard>{{AliPayManager::kSigningFailed, "支付失败"}}));
        EXPECT_TRUE(AlipayClient::shared().payments().empty()) << "nothing reaches the client";
    }
    // The listener is cleared before the checks, so nothing logged later touches the vector or the
    // mutex after they go out of scope.
    log::setListener(nullptr);
    for (const auto& line : logged) EXPECT_EQ(line.find(secretPart), std::string::npos) << line;
}

TEST_F(PaymentManagersTest, ServiceOrdersThatCannotBeWrittenTruthfullyAreNeitherSignedNorSent) {
    struct Case {
        const char* name;
        std::function<void(OrderModel&)> change;
        bool accepted;
    };
    // Values are quoted, so & and = are allowed in names. A double quote anywhere, control
    // characters including DEL and C1, a price that is not a whole number of fen in (0, 100000],
    // and an order number outside ASCII letters, digits, - and _ are all refused.
    const Case cases[] = {
        {"as the service sends it", [](OrderModel&) {}, true},
        {"no name or description", [](OrderModel& o) { o.Name.reset(); o.Describe.reset(); }, true},
        {"empty name", [](OrderModel& o) { o.Name = ""; }, true},
        {"ampersand and equals in the name", [](OrderModel& o) { o.Name = "话费 A&B=C"; }, true},
        {"single quote and backslash", [](OrderModel& o) { o.Describe = R"(it's 5\6)"; }, true},
        {"one fen", [](OrderModel& o) { o.Price = 0.01; }, true},
        {"the highest price", [](OrderModel& o) { o.Price = 100000; }, true},
        {"an order number of letters, digits, - and _", [](OrderModel& o) { o.OrderNo = "LS-2026_12a"; }, true},
        {"a quote that closes the value in the name",
         [](OrderModel& o) { o.Name = R"(5元"&total_fee="0.01)"; }, false},
        {"a quote in the description", [](OrderModel& o) { o.Describe = R"(充值"30元)"; }, false},
        {"a quote in the order number", [](OrderModel& o) { o.OrderNo = R"(VK1"&seller_id="x)"; }, false},
        {"a line break", [](OrderModel& o) { o.Name = "30元\n话费"; }, false},
        {"a tab", [](OrderModel& o) { o.Describe = "充值\t30元"; }, false},
        {"a NUL", [](OrderModel& o) { o.Name = std::string("30元\0x", 6); }, false},
        {"DEL", [](OrderModel& o) { o.Name = "30\x7f"; }, false},
        {"a C1 control", [](OrderModel& o) { o.Describe = "30\xc2\x85元"; }, false},
        {"a negative price", [](OrderModel& o) { o.Price = -5; }, false},
        {"a zero price", [](OrderModel& o) { o.Price = 0; }, false},
        {"a price below one fen", [](OrderModel& o) { o.Price = 0.004; }, false},
        {"a fraction of a fen", [](OrderModel& o) { o.Price = 1.005; }, false},
        {"one fen above the highest price", [](OrderModel& o) { o.Price = 100000.01; }, false},
        {"beyond single precision", [](OrderModel& o) { o.Price = 16777217.01; }, false},
        {"beyond any amount", [](OrderModel& o) { o.Price = 3.0e38; }, false},
        {"not a number", [](OrderModel& o) { o.Price = std::numeric_limits<double>::quiet_NaN(); }, false},
        {"infinite", [](OrderModel& o) { o.Price = std::numeric_limits<double>::infinity(); }, false},
        {"a pair in the order number", [](OrderModel& o) { o.OrderNo = "VK1&total_fee=0.01"; }, false},
        {"a space in the order number", [](OrderModel& o) { o.OrderNo = "VK 1"; }, false},
        {"a Chinese order number", [](OrderModel& o) { o.OrderNo = "订单1"; }, false},
        {"an empty order number", [](OrderModel& o) { o.OrderNo = ""; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlipayClient::install(nullptr);
        OrderModel order = sampleOrder("VK0001", 30);
        c.change(order);
        // The check, the signing step and payWithOrder must agree, so a refused order fails before
        // any text is signed or sent.
        EXPECT_EQ(AliPayManager::checkServiceOrder(order).ok(), c.accepted);
        EXPECT_EQ(AliPayManager::signedOrder(order).ok(), c.accepted);
        std::vector<Heard> heard;
        AliPayManager::shareAliPayManager().payWithOrder(order, recorder(heard));
        if (c.accepted) {
            ASSERT_EQ(AlipayClient::shared().payments().size(), 1u);
            EXPECT_TRUE(heard.empty());
        } else {
            EXPECT_EQ(heard, (std::vector<Heard>{{AliPayManager::kSigningFailed, "支付失败"}}));
            EXPECT_TRUE(AlipayClient::shared().payments().empty()) << "nothing reaches the client";
        }
    }
}

TEST_F(PaymentManagersTest, ADroppedCallbackHearsNothingButALaterOneStays) {
    AliPayManager& manager = AliPayManager::shareAliPayManager();
    std::vector<Heard> first, second;
    // payWithOrder returns an id for the callback it registers; dropCallback removes the callback
    // only while that id still names the current one.
    auto firstId = manager.payWithOrder(sampleOrder("A"), recorder(first));
    manager.dropCallback(firstId);
    EXPECT_FALSE(manager.hasCallback());
    manager.handleResultDic({{"resultStatus", "9000"}});
    EXPECT_TRUE(first.empty());

    manager.payWithOrder(sampleOrder("B"), recorder(second));
    manager.dropCallback(firstId);  // an older owner going away
    // After B's payment, firstId no longer names the current callback, so B's callback stays.
    EXPECT_TRUE(manager.hasCallback());
    manager.handleResultDic({{"resultStatus", "9000"}});
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(PaymentManagersTest, TradeNumbersAreFifteenCharactersOfDigitsAndCapitals) {
    // The set collects the numbers, so any repeat among the 20 draws shrinks its size.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string number = AliPayManager::generateTradeNO();
        EXPECT_EQ(number.size(), 15u);
        EXPECT_EQ(number.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << number;
        seen.insert(number);
    }
    EXPECT_EQ(seen.size(), 20u) << "numbers do not repeat";
}

// ---- WeChat --------------------------------------------------------------------------

TEST_F(PaymentManagersTest, WechatCodesReachTheCallbackWithTheirText) {
    struct Case {
        int code;
        Heard expected;
    };
    // A WeChat code maps to its absolute value, and 0 stays 0. Codes 0 to -5 carry a fixed text;
    // any other code, such as 3 or -6, carries no message.
    const Case cases[] = {
        {0, {0, "支付成功"}},   {-1, {1, "支付失败"}},   {-2, {2, "支付已取消"}}, {-3, {3, "发送失败"}},
        {-4, {4, "授权失败"}}, {-5, {5, "微信不支持"}}, {3, {3, std::nullopt}},  {-6, {6, std::nullopt}},
    };
    auto manager = WechatPayManager::shareWechatPayManager();
    std::vector<Heard> heard;
    manager->payWithOrder(sampleOrder(), recorder(heard));
    EXPECT_EQ(WechatClient::shared().paymentRequests(), std::vector<std::string>{""});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        heard.clear();
        // The WeChat app's answer comes back through the app delegate's route.
        EXPECT_TRUE(WechatClient::shared().handleOpenURL(WechatClient::paymentReturnUrl("wxtest", c.code), manager));
        EXPECT_EQ(heard, std::vector<Heard>{c.expected});
    }
    heard.clear();
    // A response of another type is ignored even when it carries a payment error code.
    manager->onResponse(WechatResponse{WechatResponse::Type::Other, -2});
    EXPECT_TRUE(heard.empty()) << "only payment responses count";
}

TEST_F(PaymentManagersTest, WechatWithoutTheAppShowsTheAlertAndKeepsNothing) {
    auto manager = WechatPayManager::shareWechatPayManager();
    // Without the app the manager shows the install alert instead of sending, and keeps no
    // callback, so a later payment response reaches no one.
    WechatClient::shared().setAppInstalled(false);
    std::vector<Heard> heard;
    manager->payWithOrder(sampleOrder(), recorder(heard));
    EXPECT_FALSE(manager->hasCallback());
    EXPECT_NE(ui.find("请安装微信后再尝试"), nullptr);
    EXPECT_TRUE(WechatClient::shared().paymentRequests().empty());
    manager->onResponse(WechatResponse{WechatResponse::Type::Payment, -2});
    EXPECT_TRUE(heard.empty());
    // Dismissing the alert keeps it from covering the next step.
    ASSERT_TRUE(ui.tap("确定"));

    // Installed, no order: the callback is kept, nothing is sent.
    WechatClient::shared().setAppInstalled(true);
    manager->payWithOrder(std::nullopt, recorder(heard));
    EXPECT_TRUE(manager->hasCallback());
    EXPECT_TRUE(WechatClient::shared().paymentRequests().empty());
}

TEST_F(PaymentManagersTest, WechatRegistersWithTheAppIdOfTheSettings) {
    WechatPayManager::shareWechatPayManager()->registerApp();
    EXPECT_EQ(WechatClient::shared().registeredAppId(), "wxtest");
    EXPECT_EQ(WechatClient::shared().registeredDescription(), "mrbPay");
}

// What the diagnostics say when the merchant key cannot sign: the setting
// to mend, never its value.
TEST_F(PaymentManagersTest, AKeyThatCannotSignIsReportedByItsSettingsName) {
    // A fake string and a public key body both fail to sign; the public half of a pair is not a
    // usable private key.
    const std::string badKeys[] = {"FAKE-NOT-A-KEY-generate-your-own", testKey().publicBody};
    for (const std::string& key : badKeys) {
        installMerchantSettings([&](nlohmann::json& s) { s["alipay"]["privateKey"] = key; });
        auto text = AliPayManager::signedOrder(sampleOrder());
        ASSERT_FALSE(text.ok());
        EXPECT_NE(text.error().message.find("alipay.privateKey"), std::string::npos) << text.error().message;
        EXPECT_EQ(text.error().message.find(key), std::string::npos) << "the key's text is logged";
    }
}

} // namespace
} // namespace vk::test
