/*
 * Checks the Alipay and WeChat payment clients and AppReturn. A payment stays open until
 * setNextResult or setNextPaymentCode picks its outcome, and that outcome reaches the caller only
 * when the main queue is drained. A result can instead travel back as a return URL through
 * AppReturn, which the client then decodes for a standby callback or a delegate. URLs without a
 * usable result call nothing.
 */
#include <gtest/gtest.h>

#include "ClientsFixture.h"

using namespace vk;

TEST_F(ClientsTest, AlipayAnswersThePaymentCallbackWithTheChosenResult) {
    AlipayClient& alipay = AlipayClient::shared();
    struct Case {
        const char* status;
        const char* memo;
    };
    // Each round makes one payment and checks that nothing arrives before an outcome is chosen. It
    // then checks that the callback gets resultStatus and memo unchanged.
    for (Case c : {Case{"9000", ""}, Case{"6001", "用户中途取消"}, Case{"4000", "订单支付失败"}}) {
        std::vector<nlohmann::json> results;
        alipay.pay("partner=\"p\"&sign=\"s\"", "AliPayVKR", [&](const nlohmann::json& r) { results.push_back(r); });
        drainMainQueue();
        EXPECT_TRUE(results.empty()) << "paid before an outcome was chosen";
        alipay.setNextResult(c.status, c.memo);
        drainMainQueue();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], (nlohmann::json{{"resultStatus", c.status}, {"memo", c.memo}}));
    }
    auto payments = alipay.payments();
    ASSERT_EQ(payments.size(), 3u);
    EXPECT_EQ(payments[0].orderText, "partner=\"p\"&sign=\"s\"");
    EXPECT_EQ(payments[0].returnScheme, "AliPayVKR");
    EXPECT_EQ(payments[2].result->at("resultStatus"), "4000");
}

TEST_F(ClientsTest, AResultChosenBeforehandFinishesOnlyTheNextPayment) {
    AlipayClient& alipay = AlipayClient::shared();
    std::vector<std::string> first, second;
    // A result set while no payment waits is held for the next pay, which it finishes. The second
    // payment stays open until another result is chosen.
    alipay.setNextResult("9000", "");
    alipay.pay("a", "AliPayVKR", [&](const nlohmann::json& r) { first.push_back(r.at("resultStatus")); });
    alipay.pay("b", "AliPayVKR", [&](const nlohmann::json& r) { second.push_back(r.at("resultStatus")); });
    drainMainQueue();
    alipay.setNextResult("6001", "");
    drainMainQueue();
    EXPECT_EQ(first, (std::vector<std::string>{"9000"}));
    EXPECT_EQ(second, (std::vector<std::string>{"6001"}));
}

TEST_F(ClientsTest, AlipayResultThroughTheReturnUrlReachesTheStandbyCallback) {
    AlipayClient& alipay = AlipayClient::shared();
    std::vector<std::string> opened;
    AppReturn::setHandler([&](const std::string& url) { opened.push_back(url); });
    int direct = 0;
    // Route::ReturnUrl sends the result as a URL opened through AppReturn under the return scheme,
    // instead of calling the pay callback.
    alipay.setNextResult("9000", "支付成功 & done", AlipayClient::Route::ReturnUrl);
    alipay.pay("order", "AliPayVKR", [&](const nlohmann::json&) { ++direct; });
    drainMainQueue();
    EXPECT_EQ(direct, 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("AliPayVKR://safepay/?", 0), 0u) << opened[0];

    std::vector<nlohmann::json> standby;
    // The standby callback gets the result decoded from the URL, with the space and ampersand in
    // memo intact.
    alipay.processOrderWithPaymentResult(opened[0], [&](const nlohmann::json& r) { standby.push_back(r); });
    drainMainQueue();
    ASSERT_EQ(standby.size(), 1u);
    EXPECT_EQ(standby[0], (nlohmann::json{{"resultStatus", "9000"}, {"memo", "支付成功 & done"}}));
}

TEST_F(ClientsTest, AlipayReturnUrlsWithoutAResultCallNothing) {
    AlipayClient& alipay = AlipayClient::shared();
    int calls = 0;
    // None of these URLs yields a result: one has no result, one has unreadable JSON, one an empty
    // object, one a host other than safepay, and one is not a URL. Each is still recorded in
    // processedUrls.
    for (const std::string url :
         {"AliPayVKR://safepay/", "AliPayVKR://safepay/?result=%7Bbroken", "AliPayVKR://safepay/?result=%7B%7D",
          "AliPayVKR://other/?result=%7B%22resultStatus%22%3A%229000%22%7D", "garbage"})
        alipay.processOrderWithPaymentResult(url, [&](const nlohmann::json&) { ++calls; });
    drainMainQueue();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(alipay.processedUrls().size(), 5u);
}

namespace {

struct Receiver : WechatResponseDelegate {
    std::vector<WechatResponse> responses;
    void onResponse(const WechatResponse& response) override { responses.push_back(response); }
};

} // namespace

TEST_F(ClientsTest, WechatDecodesPaymentResponsesForTheDelegate) {
    WechatClient& wechat = WechatClient::shared();
    auto receiver = std::make_shared<Receiver>();
    // paymentReturnUrl builds the pay return URL for an app id and a code, and handleOpenURL reads
    // it back as a Payment response.
    for (int code : {0, -1, -2, -3, -4, -5}) {
        EXPECT_TRUE(wechat.handleOpenURL(WechatClient::paymentReturnUrl("wxapp", code), receiver));
        ASSERT_FALSE(receiver->responses.empty());
        EXPECT_EQ(receiver->responses.back().type, WechatResponse::Type::Payment);
        EXPECT_EQ(receiver->responses.back().errorCode, code);
    }
    EXPECT_TRUE(wechat.handleOpenURL("wxapp://oauth/?errCode=0", receiver));
    EXPECT_EQ(receiver->responses.back().type, WechatResponse::Type::Other);
    for (const char* url : {"wxapp://pay/", "wxapp://pay/?errCode=x", "nonsense"})
        EXPECT_FALSE(wechat.handleOpenURL(url, receiver)) << url;
    // Seven responses arrived: six payments and the one Other from the oauth path; the three
    // rejected URLs delivered none.
    EXPECT_EQ(receiver->responses.size(), 7u);

    // The delegate is held weakly, so a destroyed one is skipped while the URL still counts as
    // handled.
    std::weak_ptr<Receiver> gone = receiver;
    receiver.reset();
    EXPECT_TRUE(wechat.handleOpenURL("wxapp://pay/?errCode=-2", gone)) << "a delegate that went away is skipped";
}

TEST_F(ClientsTest, WechatPaymentRequestComesBackThroughTheAppWithTheChosenCode) {
    WechatClient& wechat = WechatClient::shared();
    wechat.registerApp("wxapp", "mrbPay");
    EXPECT_EQ(wechat.registeredDescription(), "mrbPay");
    auto receiver = std::make_shared<Receiver>();
    AppReturn::setHandler([&](const std::string& url) { wechat.handleOpenURL(url, receiver); });

    // When the app is marked not installed, sendPaymentRequest returns false and records no
    // request.
    wechat.setAppInstalled(false);
    EXPECT_FALSE(wechat.sendPaymentRequest(""));
    wechat.setAppInstalled(true);
    EXPECT_TRUE(wechat.sendPaymentRequest(""));
    drainMainQueue();
    EXPECT_TRUE(receiver->responses.empty());
    // The chosen code comes back as a pay return URL, through AppReturn's handler, to the
    // receiver.
    wechat.setNextPaymentCode(-2);
    drainMainQueue();
    ASSERT_EQ(receiver->responses.size(), 1u);
    EXPECT_EQ(receiver->responses[0].errorCode, -2);
    EXPECT_EQ(wechat.paymentRequests().size(), 1u);
}

TEST_F(ClientsTest, AppReturnDeliversOnTheMainQueueAndRecordsWithoutAHandler) {
    // Opened before any handler is set, this URL is recorded but never delivered; the later one
    // waits for the main queue.
    AppReturn::open("AliPayVKR://safepay/");
    std::vector<std::string> delivered;
    AppReturn::setHandler([&](const std::string& url) { delivered.push_back(url); });
    AppReturn::open("wxapp://pay/?errCode=0");
    EXPECT_TRUE(delivered.empty());
    drainMainQueue();
    EXPECT_EQ(delivered, (std::vector<std::string>{"wxapp://pay/?errCode=0"}));
    EXPECT_EQ(AppReturn::opened().size(), 2u);
}
