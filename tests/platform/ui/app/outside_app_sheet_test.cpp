/*
 * Checks the in-app sheets that answer AlipayClient, WechatClient and ShareClient requests. A
 * request raises a sheet in its own alert-level key window. A tapped button sends the outcome
 * back, either as a URL to the AppReturn handler or as a code to a share callback, and the sheet
 * leaves. The fixture records each returned URL in returned and the share code in shareCode, and
 * its helpers turn these into the text the cases expect. Further tests cover outcomes set
 * beforehand or while a sheet shows, several waiting requests, and running with the sheets
 * uninstalled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "platform/clients/AlipayClient.h"
#include "platform/clients/AppReturn.h"
#include "platform/clients/ShareClient.h"
#include "platform/clients/WechatClient.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/OutsideAppSheet.h"

namespace vk::test {
namespace {

// An order as the app hands it to the payment client (no notification
// address: the result comes back at once).
const std::string kOrder =
    R"(partner="2088"&out_trade_no="VK20261214"&subject="30元话费"&body="充值"&total_fee="30.00"&sign="s")";

class OutsideAppSheetTest : public UiTest {
protected:
    // SetUp and TearDown both call install(nullptr) on the three clients and reset AppReturn, so
    // each test starts and ends with the same client state and only its own handler hears returned
    // URLs.
    void SetUp() override {
        UiTest::SetUp();
        AlipayClient::install(nullptr);
        WechatClient::install(nullptr);
        ShareClient::install(nullptr);
        AppReturn::reset();
        // Every URL handed back to the app is appended in order; the helpers scan it from the
        // newest end.
        AppReturn::setHandler([this](const std::string& url) { returned.push_back(url); });
        // The registered id is the scheme of the returned pay URLs that lastWechatCode matches.
        WechatClient::shared().registerApp("wxtest", "test");
        root = ViewController::make();
        // The app's own window; tests compare the key window with it to tell whether a sheet is
        // up.
        app = showKeyWindow(root);
    }
    void TearDown() override {
        AlipayClient::install(nullptr);
        WechatClient::install(nullptr);
        ShareClient::install(nullptr);
        AppReturn::reset();
        UiTest::TearDown();
    }

    // What the app hears of the last payment or share, as text: the Alipay
    // status, the WeChat code or the sharing code; "" while none came back.
    std::string lastAlipayStatus() {
        // Scans newest first, skips URLs whose host is not safepay, and hands the match to
        // processOrderWithPaymentResult. The callback builds status|memo, e.g. 6001|用户中途取消 for the
        // cancel button or 9000| for pay. runUntil covers a callback that comes later.
        for (auto it = returned.rbegin(); it != returned.rend(); ++it) {
            auto url = Url::parse(*it);
            if (!url || url->host() != "safepay") continue;
            std::string answer;
            AlipayClient::shared().processOrderWithPaymentResult(
                *it, [&](const nlohmann::json& r) { answer = r.value("resultStatus", "") + "|" + r.value("memo", ""); });
            EXPECT_TRUE(ui.runUntil([&] { return !answer.empty(); })) << "the returned URL got no answer";
            return answer;
        }
        return "";
    }
    std::string lastWechatCode() {
        // rfind at position 0 only matches the prefix at the start; the rest is the code, e.g. -2
        // after a cancel.
        for (auto it = returned.rbegin(); it != returned.rend(); ++it) {
            const std::string prefix = "wxtest://pay/?errCode=";
            if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
        }
        return "";
    }

public:
    // Public so that free functions and lambdas given the fixture by reference, such as
    // Request::start, can store a share code.
    std::vector<std::string> returned;
    std::optional<int> shareCode;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> app;
};

// A named way to start a request, given the fixture so that it can write shareCode.
struct Request {
    const char* name;
    std::function<void(OutsideAppSheetTest&)> start;
};

void payWithAlipay(OutsideAppSheetTest&) { AlipayClient::shared().pay(kOrder, "XboUgbDSS", nullptr); }
void payWithWechat(OutsideAppSheetTest&) { WechatClient::shared().sendPaymentRequest(""); }

// The invite URL and title reappear as text on the share sheets.
ShareContent sampleShare() {
    ShareContent content;
    content.title = "免费打电话";
    content.text = "注册就送话费";
    content.url = "http://127.0.0.1/invite/42";
    return content;
}

TEST_F(OutsideAppSheetTest, EachButtonOfEachSheetDeliversItsOutcomeToTheApp) {
    struct Case {
        const char* client;
        std::function<void()> start;
        const char* button;
        std::function<std::string()> delivered;
        std::string expected;
    };
    // Builds a start step per platform; each clears shareCode first, so shared() reads "" until
    // this request's callback stores a code.
    auto share = [this](SharePlatform platform) {
        return [this, platform] {
            shareCode.reset();
            ShareClient::shared().share(platform, sampleShare(), [this](int code) { shareCode = code; });
        };
    };
    // The stored code as text, or "" while none has arrived.
    auto shared = [this] { return shareCode ? std::to_string(*shareCode) : std::string(); };
    const Case cases[] = {
        {"alipay", [] { AlipayClient::shared().pay(kOrder, "XboUgbDSS", nullptr); }, "支付",
         [this] { return lastAlipayStatus(); }, "9000|"},
        {"alipay", [] { AlipayClient::shared().pay(kOrder, "XboUgbDSS", nullptr); }, "取消",
         [this] { return lastAlipayStatus(); }, "6001|用户中途取消"},
        {"wechat pay", [] { WechatClient::shared().sendPaymentRequest(""); }, "支付", [this] { return lastWechatCode(); },
         "0"},
        {"wechat pay", [] { WechatClient::shared().sendPaymentRequest(""); }, "取消",
         [this] { return lastWechatCode(); }, "-2"},
        {"wechat friend", share(SharePlatform::WechatSession), "发送", shared, "200"},
        {"wechat friend", share(SharePlatform::WechatSession), "发送失败", shared, "510"},
        {"wechat friend", share(SharePlatform::WechatSession), "取消", shared, "5052"},
        {"qzone", share(SharePlatform::Qzone), "发送", shared, "200"},
        {"sms", share(SharePlatform::Sms), "发送", shared, "200"},
        {"sms", share(SharePlatform::Sms), "发送失败", shared, "510"},
        {"sms", share(SharePlatform::Sms), "取消", shared, "5052"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.client) + " " + c.button);
        // Cleared per case so the helpers cannot pick up the previous case's URL.
        returned.clear();
        c.start();
        // A short advance lets the sheet appear before checking that nothing was delivered early.
        ui.advance(0.1);
        EXPECT_EQ(c.delivered(), "") << "nothing comes back before a button is tapped";
        Window* sheetWindow = Application::shared().keyWindow();
        ASSERT_NE(sheetWindow, app.get()) << "the sheet takes the screen";
        EXPECT_EQ(sheetWindow->level(), Window::LevelAlert);
        ASSERT_TRUE(ui.tap(c.button));
        EXPECT_TRUE(ui.runUntil([&] { return !c.delivered().empty(); })) << "nothing came back";
        EXPECT_EQ(c.delivered(), c.expected);
        EXPECT_EQ(Application::shared().keyWindow(), app.get()) << "the sheet has gone";
        EXPECT_EQ(ui.find(c.button), nullptr);
    }
    // The last case cancels an SMS share, so ShareClient's record of shares ends with the
    // cancelled code.
    EXPECT_EQ(ShareClient::shared().shares().back().responseCode, std::optional<int>(ShareClient::cancelled));
}

TEST_F(OutsideAppSheetTest, SheetsShowWhatTheAppHandedOver) {
    struct Case {
        const char* gallery;
        std::function<void()> start;
        std::vector<std::string> shown;
    };
    // The payment sheet's texts come from kOrder: subject 30元话费, and total_fee 30.00 shown as
    // ¥30.00. The SMS share has text only, so the recipient field shows 未填写.
    const Case cases[] = {
        {"sheet_alipay", [] { AlipayClient::shared().pay(kOrder, "XboUgbDSS", nullptr); },
         {"支付宝", "确认付款", "30元话费", "¥30.00", "支付", "取消"}},
        {"sheet_share_wechat",
         [] { ShareClient::shared().share(SharePlatform::WechatTimeline, sampleShare(), nullptr); },
         {"微信", "分享到朋友圈", "免费打电话", "http://127.0.0.1/invite/42", "发送", "发送失败", "取消"}},
        {"sheet_sms",
         [] {
             ShareContent sms;
             sms.text = "注册就送话费";
             ShareClient::shared().share(SharePlatform::Sms, sms, nullptr);
         },
         {"信息", "新信息", "收件人", "未填写", "注册就送话费", "发送", "发送失败", "取消"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gallery);
        c.start();
        ui.advance(0.1);
        for (const auto& text : c.shown) EXPECT_NE(ui.find(text), nullptr) << text;
        EXPECT_FALSE(ui.snapshot(c.gallery).empty());
        // Each sheet is cancelled before the next case, so the key window returns to the app and
        // sheets do not pile up.
        ASSERT_TRUE(ui.tap("取消"));
        EXPECT_EQ(Application::shared().keyWindow(), app.get());
    }
}

TEST_F(OutsideAppSheetTest, AnOutcomeChosenBeforehandAnswersWithoutASheet) {
    // Each step sets its outcome first and then starts the request, so the answer comes back with
    // no sheet.
    const Request requests[] = {
        {"alipay",
         [](OutsideAppSheetTest&) {
             AlipayClient::shared().setNextResult(AlipayClient::paid, "", AlipayClient::Route::ReturnUrl);
             AlipayClient::shared().pay(kOrder, "XboUgbDSS", nullptr);
         }},
        {"wechat pay",
         [](OutsideAppSheetTest&) {
             WechatClient::shared().setNextPaymentCode(WechatClient::paidCode);
             WechatClient::shared().sendPaymentRequest("");
         }},
        {"share",
         [](OutsideAppSheetTest& t) {
             ShareClient::shared().setNextResponseCode(ShareClient::success);
             ShareClient::shared().share(SharePlatform::QQ, sampleShare(), [&t](int code) { t.shareCode = code; });
         }},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.name);
        returned.clear();
        r.start(*this);
        // Waits on either channel: a returned URL for payments, the callback code for the share.
        ui.runUntil([&] { return !returned.empty() || shareCode; });
        EXPECT_TRUE(!returned.empty() || shareCode) << "answered at once";
        EXPECT_EQ(Application::shared().keyWindow(), app.get()) << "no sheet";
        EXPECT_EQ(ui.find("取消"), nullptr);
    }
}

TEST_F(OutsideAppSheetTest, AnOutcomeChosenWhileTheSheetShowsAnswersAndTakesTheSheetAway) {
    struct Case {
        const char* name;
        std::function<void(OutsideAppSheetTest&)> start, chooseByKey, dropAll;
    };
    const Case cases[] = {
        {"alipay", payWithAlipay,
         [](OutsideAppSheetTest&) { AlipayClient::shared().setNextResult("9000", "", AlipayClient::Route::ReturnUrl); },
         [](OutsideAppSheetTest&) { AlipayClient::shared().reset(); }},
        {"wechat pay", payWithWechat, [](OutsideAppSheetTest&) { WechatClient::shared().setNextPaymentCode(0); },
         [](OutsideAppSheetTest&) { WechatClient::shared().reset(); }},
        {"share",
         [](OutsideAppSheetTest& t) {
             ShareClient::shared().share(SharePlatform::Sms, sampleShare(), [&t](int code) { t.shareCode = code; });
         },
         [](OutsideAppSheetTest&) { ShareClient::shared().setNextResponseCode(ShareClient::success); },
         [](OutsideAppSheetTest&) { ShareClient::shared().reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        returned.clear();
        // Cleared so that the wait below cannot be satisfied by the share code of an earlier case.
        shareCode.reset();
        c.start(*this);
        ASSERT_NE(ui.find("取消"), nullptr);
        // The outcome is chosen while the sheet is up; the answer should arrive and the sheet
        // should go with it.
        c.chooseByKey(*this);
        ui.runUntil([&] { return !returned.empty() || shareCode; });
        EXPECT_TRUE(!returned.empty() || shareCode) << "the chosen outcome came back";
        EXPECT_EQ(ui.find("取消"), nullptr) << "its sheet went with it";
        EXPECT_EQ(Application::shared().keyWindow(), app.get());

        // Second round: the same request, then a reset of the client. The sheet must vanish
        // without any outcome.
        c.start(*this);
        ASSERT_NE(ui.find("取消"), nullptr);
        c.dropAll(*this);
        EXPECT_EQ(ui.find("取消"), nullptr) << "a forgotten request leaves no sheet behind";
        EXPECT_EQ(Application::shared().keyWindow(), app.get());
    }
}

TEST_F(OutsideAppSheetTest, ASheetAnswersItsOwnRequestWhenSeveralWait) {
    AlipayClient& alipay = AlipayClient::shared();
    alipay.pay("subject=\"一\"&total_fee=\"1.00\"", "XboUgbDSS", nullptr);
    alipay.pay("subject=\"二\"&total_fee=\"2.00\"", "XboUgbDSS", nullptr);
    // The later request's sheet is in front, so 支付 answers the second payment only.
    ASSERT_NE(ui.find("二"), nullptr) << "the later sheet is in front";
    ASSERT_TRUE(ui.tap("支付"));
    ui.advance(0.1);
    auto payments = alipay.payments();
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_FALSE(payments[0].result) << "the first payment still waits on its sheet";
    ASSERT_TRUE(payments[1].result);
    EXPECT_EQ(payments[1].result->at("resultStatus"), AlipayClient::paid);
    // Once that sheet is gone, the first request's sheet is the one left, and 取消 gives its payment
    // the cancelled status.
    ASSERT_NE(ui.find("一"), nullptr);
    ASSERT_TRUE(ui.tap("取消"));
    payments = alipay.payments();
    ASSERT_TRUE(payments[0].result);
    EXPECT_EQ(payments[0].result->at("resultStatus"), AlipayClient::cancelled);
    EXPECT_EQ(Application::shared().keyWindow(), app.get());
}

TEST_F(OutsideAppSheetTest, WithoutTheSheetsARequestWaitsOffScreen) {
    // With the sheets uninstalled, a request shows no window at all.
    OutsideAppSheet::uninstall();
    AlipayClient::shared().pay(kOrder, "XboUgbDSS", nullptr);
    ShareClient::shared().share(SharePlatform::WechatSession, sampleShare(), nullptr);
    EXPECT_EQ(Application::shared().keyWindow(), app.get());
    EXPECT_EQ(ui.find("取消"), nullptr);
    // An outcome set afterwards still reaches the app once the clock advances, giving 9000|.
    AlipayClient::shared().setNextResult("9000", "", AlipayClient::Route::ReturnUrl);
    ui.advance(0.1);
    EXPECT_EQ(lastAlipayStatus(), "9000|");
}

} // namespace
} // namespace vk::test
