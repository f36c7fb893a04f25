// The whole road of an Alipay recharge in the real app's window on the X
// display, driven with xdotool: log in, open the recharge screen from the
// person icon, pay with Alipay, press the key that makes the payment
// succeed, and see the result. Runs where a display is (CI starts it under
// xvfb-run).

#include <atomic>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "app/AppDelegate.h"
#include "pay/PrepayViewController.h"
#include "platform/crypto/RsaSha1.h"
#include "platform/net/Url.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/OutsideAppSheet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ColorMatch.h"
#include "support/ServiceTest.h"
#include "text/ColorHelpers.h"

namespace vk::test {
namespace {

using namespace window;

// The main button of a sheet is filled with this blue.
const Color kSheetButtonBlue = Color::rgba(0, 0.478f, 1);

// Where a sheet with these buttons shows them (a sheet's buttons sit at its
// foot, whatever it shows above them).
Rect sheetButton(UiDriver& ui, std::vector<std::string> titles, size_t index) {
    OutsideAppRequest request;
    request.app = "应用";
    request.title = "标题";
    for (auto& t : titles) request.choices.push_back({t, nullptr});
    auto sheet = View::make<OutsideAppSheet>(request);
    sheet->show();
    Application::shared().keyWindow()->layoutIfNeeded();
    const Rect rect = ui.visibleRect(*sheet->buttonView(index));
    sheet->close();
    return rect;
}

struct Targets {
    LaunchLogInTargets logIn;
    Point personIcon, talkTimeRow, backButton;
    Rect talkTimeValue;
    Point alipayRow, confirmButton;
    Rect alertPanel;
    Point alertButton;
    Rect payButton;  // "支付" on the Alipay sheet
};

class WindowRechargeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        user = sampleUser(42);
        user.ShopURL.reset();
        user.SMinute = "100分钟";
        for (ServiceDouble* s : {&service, &appService}) {
            s->reply("WelcomePic", {{"result", 0}, {"tip", "无"}});
            s->reply("CheckUpgrade", {{"result", 0}, {"tip", "已是最新版本"}});
            s->reply("ProductList",
                     {{"result", 1}, {"tip", ""},
                      {"rows", {{{"ID", "P10"}, {"Name", "10元话费"}, {"AppName", "10元"}, {"Describe", "100分钟"}, {"Price", 10}},
                                {{"ID", "P30"}, {"Name", "30元话费"}, {"AppName", "30元"}, {"Describe", "320分钟"}, {"Price", 30}}}}});
        }
        service.reply("AccountInfo", {{"result", 0}, {"tip", "无"}});
        appService.reply("Login", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
        // The service's side of an Alipay order: paid once Alipay's server
        // reports it to the notification address.
        appService.reply("QueryOrder", {{"result", 1}, {"tip", ""}, {"OrderNo", "VK20261214"}, {"Name", "10元话费"},
                                        {"Describe", "100分钟"}, {"Price", 10}, {"State", 0}});
        // The key the run command's key step makes for this machine; the
        // service believes only an order signed with it.
        local = runCommandSettings();
        ASSERT_TRUE(local) << "the run command's key step failed";
        appService.handle("ZFBNotify", [this](const RecordedRequest& r) {
            const std::string order = r.value("order");
            const size_t sign = order.find("&sign=\"");
            const size_t quote = sign == std::string::npos ? sign : order.find('"', sign + 7);
            const bool signedByUs =
                quote != std::string::npos &&
                crypto::rsaSha1VerifyBase64(order.substr(0, sign),
                                            Url::percentDecode(order.substr(sign + 7, quote - sign - 7)),
                                            local->alipayPublicPem);
            if (!signedByUs) return ScriptedReply{"fail", 200, "text/plain"};
            if (r.value("out_trade_no") == "VK20261214" && r.value("trade_status") == "TRADE_SUCCESS") paid = true;
            return ScriptedReply{"success", 200, "text/plain"};
        });
        appService.handle("CheckOrder", [this](const RecordedRequest&) {
            return ScriptedReply::json({{"result", 1}, {"tip", ""}, {"OrderNo", "VK20261214"}, {"Price", 10},
                                        {"State", paid ? 1 : 0}});
        });
        appService.handle("AccountInfo", [this](const RecordedRequest&) {
            UserModel now = user;
            if (paid) now.SMinute = "200分钟";
            return ScriptedReply::json({{"result", 1}, {"tip", ""}, {"rows", {userJson(now)}}});
        });
    }

    // The same app in this process on the same screen, through the same
    // taps, noting where each target is.
    Targets layout() {
        Targets t;
        // Nobody is logged in: the login screens cover the dial screen.
        auto launchLogIn = launchAndLogInHere(user);
        if (!launchLogIn) return t;
        t.logIn = *launchLogIn;
        settle();

        // Person icon, personal centre, its talk time row.
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        if (!navigation || navigation->navigationBar().rightItemViews().empty()) {
            ADD_FAILURE() << "no person icon";
            return t;
        }
        View* icon = navigation->navigationBar().rightItemViews()[0].get();
        t.personIcon = centre(ui.visibleRect(*icon));
        EXPECT_TRUE(ui.tap(icon));
        advance(1);
        settle();
        View* talkTime = ui.find("话费余额");
        View* value = ui.find(user.SMinute);
        if (!talkTime || !value) {
            ADD_FAILURE() << "no personal centre with the talk time";
            return t;
        }
        t.talkTimeRow = centre(ui.visibleRect(*talkTime));
        t.talkTimeValue = ui.visibleRect(*value);
        EXPECT_TRUE(ui.tap(talkTime));
        advance(1);
        waitForRequests("ProductList");
        settle();
        advance(1);
        auto* recharge = dynamic_cast<PrepayViewController*>(navigation->viewControllers().back().get());
        if (!recharge) {
            ADD_FAILURE() << "the talk time row opened no recharge screen";
            return t;
        }
        if (View* back = navigation->navigationBar().backItemView()) t.backButton = centre(ui.visibleRect(*back));
        else ADD_FAILURE() << "the recharge screen has no way back";
        View* alipay = ui.find("支付宝充值");
        EXPECT_NE(alipay, nullptr);
        if (alipay) t.alipayRow = centre(ui.visibleRect(*alipay));
        t.confirmButton = centre(ui.visibleRect(recharge->confirmBtnInThirdPay()));
        t.payButton = sheetButton(ui, {"支付", "取消"}, 0);

        auto alert = View::make<AlertView>(PrepayViewController::kResultTitle, PrepayViewController::kRechargeSucceeded,
                                           PrepayViewController::kResultButton);
        alert->show();
        advance(1);
        if (View* button = alert->buttonView(0)) t.alertButton = centre(ui.visibleRect(*button));
        if (View* panel = alert->buttonView(0) ? alert->buttonView(0)->superview() : nullptr)
            t.alertPanel = ui.visibleRect(*panel);
        alert->dismiss();
        return t;
    }

    UserModel user;
    std::atomic<bool> paid{false};
    std::optional<LocalSettings> local;
};

TEST_F(WindowRechargeTest, APersonRechargesWithAlipayAndSeesTheResult) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    // The app signs with the key the run command's key step made.
    auto settings = appSettings(appService);
    ASSERT_TRUE(local);
    settings["alipay"] = local->settings["alipay"];
    ASSERT_NO_FATAL_FAILURE(startApp(settings, &appService));
    auto click = [&](Point p) { return driver.click(p); };
    auto changesScreen = [&](const std::function<bool()>& act) { return driver.changesScreen(act); };

    // Log in through the login screens that the fresh start shows.
    ASSERT_NO_FATAL_FAILURE(logInWithAppService(targets.logIn, "13912345678", "20261214"));

    // The personal centre with the talk time held, then the recharge
    // screen from its row, Alipay, "确定充值".
    ASSERT_TRUE(changesScreen([&] { return click(targets.personIcon); })) << "the personal centre did not show";
    auto centreBefore = settledSnapshot(shots);
    ASSERT_NE(centreBefore, nullptr);
    const size_t productsBefore = appService.requestsFor("ProductList").size();
    ASSERT_TRUE(click(targets.talkTimeRow));
    ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("ProductList").size() > productsBefore; }, 30))
        << "the recharge screen asked for no products";
    ASSERT_TRUE(settledSnapshot(shots));
    ASSERT_TRUE(changesScreen([&] { return click(targets.alipayRow); })) << "the Alipay row took no tap";
    ASSERT_TRUE(click(targets.confirmButton));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("QueryOrder").empty(); }, 30)) << "no order asked";
    EXPECT_EQ(appService.requestsFor("QueryOrder")[0].value("ProductID"), "P10");
    // The spinner turns while the payment waits: a snapshot shows it, none settles.
    ASSERT_TRUE(nextSnapshot(shots));

    // The key that makes the payment succeed: Alipay's server reports the
    // order, the Alipay app returns to ours, the screen checks the order.
    const size_t accountsBefore = appService.requestsFor("AccountInfo").size();
    ASSERT_TRUE(driver.key("F5"));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("CheckOrder").empty(); }, 30)) << "no CheckOrder";
    EXPECT_EQ(appService.requestsFor("ZFBNotify").size(), 1u);
    EXPECT_EQ(appService.requestsFor("CheckOrder")[0].value("OrderNo"), "VK20261214");
    ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("AccountInfo").size() > accountsBefore; }, 30))
        << "the account was not asked again";

    // "充值结果": the screen dims behind the alert panel.
    auto result = settlesOn(driver, [&](const Image& now) { return !showsNavigationBar(now, scale); }, 30);
    ASSERT_TRUE(result) << "no alert showed";
    const Point panelCentre = centre(targets.alertPanel);
    const Color panel = at(*result, scale, {panelCentre.x, targets.alertPanel.y + 8});
    EXPECT_GT(panel.red, 0.9f);
    EXPECT_GT(panel.green, 0.9f);
    EXPECT_GT(panel.blue, 0.9f);
    std::filesystem::create_directories(UiDriver::galleryDir());
    EXPECT_TRUE(result->writePng((UiDriver::galleryDir() / "window_recharge_result.png").string()));

    // The alert goes with "确定".
    ASSERT_TRUE(click(targets.alertButton));
    ASSERT_TRUE(showsNavigationBar(driver, 30)) << "the alert stayed";

    // Back in the personal centre, the talk time the service now reports.
    ASSERT_TRUE(click(targets.backButton));
    std::shared_ptr<Image> centreAfter;
    const Rect value = targets.talkTimeValue;
    EXPECT_TRUE(pollUntil(
        [&] {
            centreAfter = settledSnapshot(shots, 10);
            return centreAfter && differsIn(*centreAfter, *centreBefore, scale, value);
        },
        30))
        << "the personal centre still shows the old talk time";
    if (centreAfter) {
        EXPECT_TRUE(centreAfter->writePng((UiDriver::galleryDir() / "window_recharge_personal_centre.png").string()));
    }
    EXPECT_TRUE(paid.load());
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

// The result of the person's recharge shows, and the talk time rises,
// whether or not the recharge screen is still there when the service
// answers: `leaveAndAnswer` goes back from it while the answer waits, then
// lets the answer go.
class WindowRechargeLeftTest : public WindowRechargeTest {
protected:
    // Logs in and opens the recharge screen from the personal centre; the
    // personal centre as it showed before.
    std::shared_ptr<Image> openRecharge(const Targets& t) {
        if (!logInThroughWindow(t.logIn, "13912345678", "20261214")) return nullptr;
        if (!driver.changesScreen([&] { return driver.click(t.personIcon); })) {
            ADD_FAILURE() << "the personal centre did not show";
            return nullptr;
        }
        auto centreBefore = settledSnapshot(shots);
        const size_t productsBefore = appService.requestsFor("ProductList").size();
        EXPECT_TRUE(driver.click(t.talkTimeRow));
        EXPECT_TRUE(pollUntil([&] { return appService.requestsFor("ProductList").size() > productsBefore; }, 30))
            << "the recharge screen asked for no products";
        EXPECT_TRUE(settledSnapshot(shots));
        return centreBefore;
    }

    // Back at once while the answer waits behind `gate`, then the answer: its
    // alert over the personal centre, and the talk time it shows afterwards.
    void leaveAndAnswer(const Targets& t, const std::string& gate, const std::shared_ptr<Image>& centreBefore,
                        const std::string& shotName) {
        ASSERT_TRUE(appService.waitUntilHeld(gate, 1, 30)) << "the recharge did not reach the service";
        const size_t accountsBefore = appService.requestsFor("AccountInfo").size();
        ASSERT_TRUE(driver.click(t.backButton));
        // The personal centre is in front, with nothing of the recharge screen left.
        ASSERT_TRUE(settlesOn(
            driver, [&](const Image& now) { return !differsIn(now, *centreBefore, scale, t.talkTimeValue); }, 30))
            << "the back button did not lead to the personal centre";
        appService.release(gate);

        auto result = settlesOn(driver, [&](const Image& now) { return !showsNavigationBar(now, scale); }, 30);
        ASSERT_TRUE(result) << "no result alert showed over the personal centre";
        const Point panelCentre = centre(t.alertPanel);
        const Color panel = at(*result, scale, {panelCentre.x, t.alertPanel.y + 8});
        EXPECT_GT(panel.red, 0.9f);
        EXPECT_GT(panel.green, 0.9f);
        EXPECT_GT(panel.blue, 0.9f);
        std::filesystem::create_directories(UiDriver::galleryDir());
        EXPECT_TRUE(result->writePng((UiDriver::galleryDir() / (shotName + "_result.png")).string()));
        ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("AccountInfo").size() > accountsBefore; }, 30))
            << "the account was not asked again";

        ASSERT_TRUE(driver.click(t.alertButton));
        std::shared_ptr<Image> centreAfter;
        EXPECT_TRUE(pollUntil(
            [&] {
                centreAfter = settledSnapshot(shots, 10);
                return centreAfter && showsNavigationBar(*centreAfter, scale) &&
                       differsIn(*centreAfter, *centreBefore, scale, t.talkTimeValue);
            },
            30))
            << "the personal centre still shows the old talk time";
        if (centreAfter) {
            EXPECT_TRUE(
                centreAfter->writePng((UiDriver::galleryDir() / (shotName + "_personal_centre.png")).string()));
        }
        EXPECT_TRUE(paid.load());
        EXPECT_TRUE(app.running());
    }
};

TEST_F(WindowRechargeLeftTest, ARewardBalanceRechargeLeftAtOnceStillShowsItsResult) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    appService.handle("MoneyPay", [this](const RecordedRequest&) {
        paid = true;
        ScriptedReply reply = ScriptedReply::json({{"result", 1}, {"tip", ""}});
        reply.heldBy = "reward balance";
        return reply;
    });
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    ASSERT_NO_FATAL_FAILURE(startApp(appSettings(appService), &appService));
    ASSERT_TRUE(logInScreensAtLaunch());
    auto centreBefore = openRecharge(targets);
    ASSERT_TRUE(centreBefore);

    // The reward balance and the first product are chosen already: "确定充值".
    ASSERT_TRUE(driver.click(targets.confirmButton));
    ASSERT_NO_FATAL_FAILURE(leaveAndAnswer(targets, "reward balance", centreBefore, "window_recharge_left"));
    EXPECT_EQ(appService.requestsFor("MoneyPay").at(0).value("ProductID"), "P10");
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

TEST_F(WindowRechargeLeftTest, AnAlipayPaymentLeftBeforeItsCheckStillShowsItsResult) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    appService.handle("CheckOrder", [this](const RecordedRequest&) {
        ScriptedReply reply = ScriptedReply::json(
            {{"result", 1}, {"tip", ""}, {"OrderNo", "VK20261214"}, {"Price", 10}, {"State", paid ? 1 : 0}});
        reply.heldBy = "order check";
        return reply;
    });
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    auto settings = appSettings(appService);
    ASSERT_TRUE(local);
    settings["alipay"] = local->settings["alipay"];
    ASSERT_NO_FATAL_FAILURE(startApp(settings, &appService));
    ASSERT_TRUE(logInScreensAtLaunch());
    auto centreBefore = openRecharge(targets);
    ASSERT_TRUE(centreBefore);

    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.alipayRow); })) << "the Alipay row took no tap";
    ASSERT_TRUE(driver.click(targets.confirmButton));
    // The Alipay app's sheet takes the screen; "支付" there.
    const Point pay = centre(targets.payButton);
    // (The spinner turns behind it, so the screen never settles.)
    ASSERT_TRUE(pollUntil(
        [&] {
            auto now = nextSnapshot(shots);
            return now && colorNear(at(*now, scale, {targets.payButton.x + 6, pay.y}), kSheetButtonBlue,
                                    kWindowColorTolerance);
        },
        30))
        << "no Alipay sheet showed";
    ASSERT_TRUE(driver.click(pay));
    ASSERT_NO_FATAL_FAILURE(leaveAndAnswer(targets, "order check", centreBefore, "window_recharge_alipay_left"));
    EXPECT_EQ(appService.requestsFor("ZFBNotify").size(), 1u);
    EXPECT_EQ(appService.requestsFor("CheckOrder").at(0).value("OrderNo"), "VK20261214");
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
