// The sheets of the outside apps in the real app's window against the run
// command's local service, driven with xdotool as a person would: a
// recharge paid with "支付" on the Alipay sheet, which the local service
// credits, then back to the personal centre through a tap beside the back
// arrow; a share sent with "发送" on the WeChat sheet, then one whose
// "发送失败" shows the failure message. Runs where a display is (CI starts
// it under xvfb-run).

#include <string>

#include <gtest/gtest.h>

#include "../pay/PayKeys.h"
#include "WindowTestSupport.h"
#include "app/AppDelegate.h"
#include "pay/PrepayViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/OutsideAppSheet.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "share/ShareManage.h"
#include "share/ShareViewController.h"
#include "wiring/UIViewHelper.h"

namespace vk::test {
namespace {

using namespace window;

// A sample account of the local service (tools/localservice/data/accounts.json)
// and its talk time.
constexpr const char* kPhone = "13800000001";
constexpr const char* kPassword = "123456";
constexpr int kUserId = 1001;
constexpr const char* kTalkTime = "120分钟";
// A tap on the back arrow's row, beside what it draws (x 8-20).
constexpr Point kBesideTheBackArrow{30, 42};
// The main button of a sheet is filled with this blue.
const Color kSheetButtonBlue = Color::rgba(0, 0.478f, 1);

// Where a sheet with these buttons shows them (a sheet's buttons sit at its
// foot, whatever it shows above them).
std::vector<Rect> sheetButtons(UiDriver& ui, std::vector<std::string> titles) {
    OutsideAppRequest request;
    request.app = "应用";
    request.title = "标题";
    for (auto& t : titles) request.choices.push_back({t, nullptr});
    auto sheet = View::make<OutsideAppSheet>(request);
    sheet->show();
    Application::shared().keyWindow()->layoutIfNeeded();
    std::vector<Rect> rects;
    for (size_t i = 0; i < titles.size(); ++i) rects.push_back(ui.visibleRect(*sheet->buttonView(i)));
    sheet->close();
    return rects;
}

// How many points of the rectangle differ clearly between the pictures
// (text drawn apart, not a step of anti-aliasing).
int pointsApart(const Image& a, const Image& b, double scale, const Rect& r) {
    int apart = 0;
    for (double y = r.y; y < r.maxY(); ++y)
        for (double x = r.x; x < r.maxX(); ++x)
            if (!colorNear(at(a, scale, {x, y}), at(b, scale, {x, y}), 0.1f)) ++apart;
    return apart;
}

// Whether the picture is dark just inside the middle of each of the
// rectangle's edges (the HUD's panel, clear of its text and corners).
bool darkPanelIn(const Image& image, double scale, const Rect& r) {
    for (Point p : {Point{r.midX(), r.y + 4}, Point{r.midX(), r.maxY() - 4}, Point{r.x + 4, r.midY()},
                    Point{r.maxX() - 4, r.midY()}}) {
        const Color c = at(image, scale, p);
        if (c.red > 0.25f || c.green > 0.25f || c.blue > 0.25f) return false;
    }
    return true;
}

class WindowSheetsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        replyToLaunch(service);
        service.reply("RuleList", {{"result", 1}, {"tip", "邀请好友注册并登录。"}});
        service.reply("ProductList",
                      {{"result", 1}, {"tip", ""},
                       {"rows", {{{"ID", "P5"}, {"Name", "5元话费"}, {"AppName", "5元"}, {"Describe", "充值50分钟通话时长"}, {"Price", 5}},
                                 {{"ID", "P10"}, {"Name", "10元话费"}, {"AppName", "10元"}, {"Describe", "充值100分钟通话时长"}, {"Price", 10}},
                                 {{"ID", "P30"}, {"Name", "30元话费"}, {"AppName", "30元"}, {"Describe", "充值320分钟通话时长"}, {"Price", 30}},
                                 {{"ID", "P50"}, {"Name", "50元话费"}, {"AppName", "50元"}, {"Describe", "充值550分钟通话时长"}, {"Price", 50}},
                                 {{"ID", "P100"}, {"Name", "100元话费"}, {"AppName", "100元"}, {"Describe", "充值1200分钟通话时长"}, {"Price", 100}}}}});
        user = sampleUser(kUserId);
        user.SMinute = kTalkTime;
    }

    // The app launched here, logged in, on the window's screen.
    std::optional<LaunchLogInTargets> logInHere() {
        auto launchLogIn = launchAndLogInHere(user);
        settle();
        return launchLogIn;
    }

    // The app's settings for the window: the local service, and the key the
    // run command's key step makes, whose public half the service checks
    // paid orders with.
    void startApp(LocalServiceProcess& local) {
        auto made = runCommandSettings();
        ASSERT_TRUE(made) << "the run command's key step failed";
        const auto publicKey = dataRoot / "alipay-public.pem";
        std::ofstream(publicKey) << made->alipayPublicPem;
        ASSERT_TRUE(local.start(publicKey.string()));
        localPort = local.waitForPort(30);
        ASSERT_TRUE(localPort) << "the local service did not start: " << local.output();
        auto settings = appSettings("127.0.0.1", *localPort);
        settings["alipay"] = made->settings["alipay"];
        ASSERT_NO_FATAL_FAILURE(WindowTest::startApp(settings));
    }

    UserModel user;
};

struct RechargeTargets {
    LaunchLogInTargets logIn;
    Point personIcon, talkTimeRow, alipayRow, confirmButton, payButton, alertButton;
    Rect talkTimeValue, alertPanel, payButtonRect;
    std::shared_ptr<Image> succeeded;  // the screen with the "充值成功" alert
};

TEST_F(WindowSheetsTest, APersonPaysOnTheAlipaySheetAndTheLocalServiceCreditsIt) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    RechargeTargets t;
    {
        auto logIn = logInHere();
        ASSERT_TRUE(logIn);
        t.logIn = *logIn;
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        ASSERT_TRUE(navigation && !navigation->navigationBar().rightItemViews().empty()) << "no person icon";
        View* icon = navigation->navigationBar().rightItemViews()[0].get();
        t.personIcon = centre(ui.visibleRect(*icon));
        ASSERT_TRUE(ui.tap(icon));
        advance(1);
        settle();
        View* talkTime = ui.find("话费余额");
        View* value = ui.find(kTalkTime);
        ASSERT_TRUE(talkTime && value) << "no personal centre with the talk time";
        t.talkTimeRow = centre(ui.visibleRect(*talkTime));
        t.talkTimeValue = ui.visibleRect(*value);
        ASSERT_TRUE(ui.tap(talkTime));
        advance(1);
        waitForRequests("ProductList");
        settle();
        advance(1);
        auto* recharge = dynamic_cast<PrepayViewController*>(navigation->viewControllers().back().get());
        ASSERT_TRUE(recharge) << "the talk time row opened no recharge screen";
        View* back = navigation->navigationBar().backItemView();
        ASSERT_TRUE(back);
        EXPECT_FALSE(ui.visibleRect(*back).contains(kBesideTheBackArrow)) << "the tap should land beside the arrow";
        View* alipay = ui.find("支付宝充值");
        ASSERT_TRUE(alipay);
        t.alipayRow = centre(ui.visibleRect(*alipay));
        t.confirmButton = centre(ui.visibleRect(recharge->confirmBtnInThirdPay()));
        t.payButtonRect = sheetButtons(ui, {"支付", "取消"})[0];
        t.payButton = centre(t.payButtonRect);

        auto alert = View::make<AlertView>(PrepayViewController::kResultTitle, PrepayViewController::kRechargeSucceeded,
                                           PrepayViewController::kResultButton);
        alert->show();
        advance(1);
        View* button = alert->buttonView(0);
        ASSERT_TRUE(button);
        t.alertButton = centre(ui.visibleRect(*button));
        t.alertPanel = ui.visibleRect(*button->superview());
        t.succeeded = ui.screenImage();
        alert->dismiss();
    }

    LocalServiceProcess local;
    ASSERT_NO_FATAL_FAILURE(startApp(local));
    const std::filesystem::path gallery = UiDriver::galleryDir();
    std::filesystem::create_directories(gallery);
    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_TRUE(logInThroughWindow(t.logIn, kPhone, kPassword));

    // The personal centre, the recharge screen from its talk time row,
    // Alipay, "确定充值".
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(t.personIcon); })) << "the personal centre did not show";
    auto centreBefore = settledSnapshot(shots);
    ASSERT_TRUE(centreBefore);
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(t.talkTimeRow); })) << "no recharge screen";
    ASSERT_TRUE(settledSnapshot(shots));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(t.alipayRow); })) << "the Alipay row took no tap";
    ASSERT_TRUE(driver.click(t.confirmButton));

    // The Alipay app's sheet takes the screen (the spinner turns on behind
    // it, so the screen never settles); "支付" there.
    std::shared_ptr<Image> sheet;
    pollUntil(
        [&] {
            sheet = nextSnapshot(shots);
            return sheet && colorNear(at(*sheet, scale, {t.payButtonRect.x + 6, t.payButton.y}), kSheetButtonBlue,
                                      kWindowColorTolerance);
        },
        30);
    if (sheet && !colorNear(at(*sheet, scale, {t.payButtonRect.x + 6, t.payButton.y}), kSheetButtonBlue,
                            kWindowColorTolerance))
        sheet.reset();
    ASSERT_TRUE(sheet) << "no Alipay sheet showed";
    EXPECT_TRUE(sheet->writePng((gallery / "window_sheet_alipay.png").string()));
    ASSERT_TRUE(driver.click(t.payButton));

    // Alipay's server reports the order to the local service, which credits
    // it; the recharge screen checks the order and says so.
    const Rect panel = t.alertPanel;
    auto result = settlesOn(driver, [&](const Image& now) { return !showsNavigationBar(now, scale); }, 30);
    ASSERT_TRUE(result) << "no alert showed";
    ASSERT_EQ(scale, 2) << "the expected alert was drawn at twice the points";
    EXPECT_LT(pointsApart(*result, *t.succeeded, scale, panel), panel.width * panel.height / 500)
        << "the alert is not \"充值成功\"";
    EXPECT_TRUE(result->writePng((gallery / "window_sheet_recharge_result.png").string()));
    ASSERT_TRUE(driver.click(t.alertButton));
    ASSERT_TRUE(showsNavigationBar(driver, 30)) << "the alert stayed";

    // Back to the personal centre with a tap beside the arrow, where the
    // credited talk time shows.
    ASSERT_TRUE(driver.click(kBesideTheBackArrow));
    std::shared_ptr<Image> centreAfter;
    EXPECT_TRUE(pollUntil(
        [&] {
            centreAfter = settledSnapshot(shots, 10);
            return centreAfter && differsIn(*centreAfter, *centreBefore, scale, t.talkTimeValue);
        },
        30))
        << "the tap beside the back arrow did not go back to the personal centre with the new talk time";
    if (centreAfter) {
        EXPECT_TRUE(centreAfter->writePng((gallery / "window_sheet_back_beside_arrow.png").string()));
    }
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

TEST_F(WindowSheetsTest, AShareSentOnTheWechatSheetEndsAndAFailedOneSaysSo) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    LaunchLogInTargets logIn;
    Point shareTab, wechatButton, sendButton, failButton;
    Rect sendRect, tabContent, failurePanel;
    {
        auto launched = logInHere();
        ASSERT_TRUE(launched);
        logIn = *launched;
        View* tab = ui.find("分享");
        ASSERT_TRUE(tab);
        shareTab = centre(ui.visibleRect(*tab));
        ASSERT_TRUE(ui.tap(tab));
        advance(1);
        settle();
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        auto* share = navigation ? dynamic_cast<ShareViewController*>(navigation->topViewController()) : nullptr;
        ASSERT_TRUE(share) << "the share tab did not open";
        EXPECT_EQ(share->shareButtons()[0]->currentTitle(), "微信好友");
        wechatButton = centre(ui.visibleRect(*share->shareButtons()[0]));
        tabContent = Rect{0, 64, kScreen.width, kScreen.height - 64 - 49};
        auto buttons = sheetButtons(ui, {"发送", "发送失败", "取消"});
        sendRect = buttons[0];
        sendButton = centre(buttons[0]);
        failButton = centre(buttons[1]);
        UIViewHelper::showWarningWithStatus(ShareManage::messageForResponseCode(ShareClient::sendingFailed));
        advance(1);
        Window* window = Application::shared().keyWindow();
        auto hud = window ? Hud::topHud(*window) : nullptr;
        ASSERT_TRUE(hud) << "no message shows";
        failurePanel = ui.visibleRect(*hud->panel());
        UIViewHelper::hideProgressHud();
        advance(1);
    }

    LocalServiceProcess local;
    ASSERT_NO_FATAL_FAILURE(startApp(local));
    const std::filesystem::path gallery = UiDriver::galleryDir();
    std::filesystem::create_directories(gallery);
    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_TRUE(logInThroughWindow(logIn, kPhone, kPassword));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(shareTab); })) << "the share tab did not open";
    auto tab = settledSnapshot(shots);
    ASSERT_TRUE(tab);

    // WeChat friends: WeChat's sheet; "发送" ends the share, which shows no
    // message, and the tab comes back as it was.
    const Point sendBlue{sendRect.x + 6, sendButton.y};
    ASSERT_TRUE(driver.click(wechatButton));
    auto sheet = showsAt(driver, sendBlue, kSheetButtonBlue, kWindowColorTolerance, 30);
    ASSERT_TRUE(sheet) << "no WeChat sheet showed";
    EXPECT_TRUE(sheet->writePng((gallery / "window_sheet_share_wechat.png").string()));
    ASSERT_TRUE(driver.click(sendButton));
    EXPECT_TRUE(settlesOn(driver, [&](const Image& now) { return !differsIn(now, *tab, scale, tabContent); }, 30))
        << "the share tab did not come back as it was after the share was sent";

    // Again, "发送失败": the failure message shows.
    ASSERT_TRUE(driver.click(wechatButton));
    ASSERT_TRUE(showsAt(driver, sendBlue, kSheetButtonBlue, kWindowColorTolerance, 30)) << "no second WeChat sheet";
    ASSERT_TRUE(driver.click(failButton));
    auto failed = settlesOn(driver, [&](const Image& now) { return darkPanelIn(now, scale, failurePanel); }, 30);
    ASSERT_TRUE(failed) << "no failure message after the sheet's \"发送失败\"";
    EXPECT_TRUE(failed->writePng((gallery / "window_sheet_share_failed.png").string()));
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
