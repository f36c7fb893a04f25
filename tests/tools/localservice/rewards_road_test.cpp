// The app's earning screens against the local stand-in of the service (what
// the run command serves), on the manual clock: every reward the app
// announces is credited once and is in the balances the user sees 3 seconds
// on, when the account is read again: the earning tab's header, the
// personal centre, "我的余额" and its "自己赚" bills.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "account/PersonalCenterViewController.h"
#include "earn/DepositNaviController.h"
#include "earn/DepositViewController.h"
#include "earn/DetailedBillTableView.h"
#include "earn/DetailedBillViewController.h"
#include "earn/ADScrollView.h"
#include "earn/ReceiveADView.h"
#include "earn/SignWallViewController.h"
#include "earn/SigninViewController.h"
#include "earn/UserInfoDetailedView.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "platform/crypto/Digest.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "service/BaseModuleData.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

// Fixture for the rewards road: it logs the sample account in against the local service, then
// builds a window whose tab bar holds only DepositNaviController, and keeps that navigation's
// first screen as hub so that header() and the later taps can reach the earning tab.
class LocalRewardsRoadTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The sample data is loaded with the service's own base URL and installed before the login
        // is sent. SetUp stops unless that login returns at least one user.
        local.emplace(localservice::SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        local->install(service);
        Outcome<std::vector<UserModel>> login;
        UserModuleData::requestLogIn("13800000001", crypto::md5Hex("123456"), nullptr, login.success(),
                                     login.failure());
        // runUntil keeps the clock running until the outcome has either succeeded or failed;
        // ASSERT_TRUE aborts SetUp if that never happens.
        ASSERT_TRUE(runUntil([&] { return login.done(); }));
        ASSERT_TRUE(login.value && !login.value->empty()) << login.message;
        logIn(login.value->front());

        appWindow = View::make<Window>();
        auto tabs = ViewController::make<TabBarController>();
        appWindow->setRootViewController(tabs);
        appWindow->makeKeyAndVisible();
        navigation = ViewController::make<DepositNaviController>();
        navigation->setTabBarItem(std::make_shared<TabBarItem>("赚赏金", Image::named("vlk_tab_recharge"),
                                                               Image::named("vlk_tab_recharge_click")));
        tabs->setViewControllers({navigation});
        // header() and the tap on the header view rely on this cast finding a
        // DepositViewController as the navigation's first screen.
        hub = std::dynamic_pointer_cast<DepositViewController>(navigation->viewControllers().front());
        appWindow->layoutIfNeeded();
        settle();
    }
    // The screen and navigation references are dropped and the window is hidden before the base
    // TearDown runs, so no view from this test stays visible into the next one.
    void TearDown() override {
        hub.reset();
        navigation.reset();
        if (appWindow) appWindow->setHidden(true);
        appWindow.reset();
        ServiceTest::TearDown();
    }

    // "自己赚: 6.50元" on the earning tab's header.
    std::string header() const { return hub->userInfoView()->leftTopLabel()->displayedText(); }
    // Formats to two decimals, matching the header's text: 6.6 gives "自己赚: 6.60元".
    static std::string selfEarned(double yuan) {
        char text[48];
        std::snprintf(text, sizeof text, "自己赚: %.2f元", yuan);
        return text;
    }
    // Same two-decimal format without the prefix: 8.7 gives "8.70元". The balance screen, the
    // personal centre and the sign wall's floating "+…赏金" text are all matched with it.
    static std::string yuan(double amount) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f元", amount);
        return text;
    }

    // Returns the detail text of the key window's top HUD, or an empty string when there is no key
    // window or no HUD, so a runUntil on it simply keeps waiting.
    std::string message() const {
        Window* key = Application::shared().keyWindow();
        auto hud = key ? Hud::topHud(*key) : nullptr;
        return hud ? hud->detailsText() : std::string();
    }
    // Looks only at the key window's direct subviews and returns the first ReceiveADView found, or
    // null.
    std::shared_ptr<ReceiveADView> popup() const {
        Window* key = Application::shared().keyWindow();
        if (!key) return nullptr;
        for (const auto& sub : key->subviews())
            if (auto found = std::dynamic_pointer_cast<ReceiveADView>(sub)) return found;
        return nullptr;
    }
    ViewController* top() const { return navigation->topViewController(); }
    // Waits, with 5 as runUntil's limit, for the navigation stack to hold count screens. It then
    // advances 0.5 whether or not that was reached, and returns whether it was.
    bool waitForScreens(size_t count) {
        const bool reached = runUntil([&] { return navigation->viewControllers().size() == count; }, 5);
        advance(0.5);
        return reached;
    }
    // Pops without animation; the 0.5 advance lets the hub come back on top before the next tap.
    void backToTheHub() {
        navigation->popToRoot(false);
        advance(0.5);
    }

    // The announced reward's credit shows in the header once the account is
    // read again, 3 seconds after the claim's reply: not before.
    void expectTheHeaderAtTheRefresh(double was, double now) {
        // Stops 0.1 short of the refresh delay, where the header must still show was (for example
        // "自己赚: 6.50元"). The last 0.1 reaches the delay, after which it must turn to now ("自己赚:
        // 6.60元").
        advance(BaseModuleData::kAccountRefreshDelay - 0.1);
        settle();
        EXPECT_EQ(header(), selfEarned(was));
        advance(0.1);
        EXPECT_TRUE(runUntil([&] { return header() == selfEarned(now); })) << header();
    }

    // Optional so it can be built in SetUp, after the base fixture has made the service whose URL
    // it needs.
    std::optional<localservice::LocalService> local;
    std::shared_ptr<Window> appWindow;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<DepositViewController> hub;
};

TEST_F(LocalRewardsRoadTest, ShakeSignInAndSignWallRewardsAreInTheBalancesThreeSecondsOn) {
    // The sample account's starting amounts. Each reward below is added to both self (the header's
    // "自己赚") and money (the balance).
    double self = 6.5, money = 8.5;  // the sample account's
    ASSERT_TRUE(runUntil([&] { return header() == selfEarned(self); })) << header();

    // The shake: the pop-up's reward, announced when the service took it.
    ASSERT_TRUE(ui.tap("摇一摇"));
    // Two screens: the hub and the shake screen pushed by the tap.
    ASSERT_TRUE(waitForScreens(2));
    ui.shake();
    ASSERT_TRUE(runUntil([&] { return popup() != nullptr; }));
    EXPECT_EQ(popup()->contentLabel()->text(), "恭喜您即将获得0.10元奖励");
    advance(0.3);
    ASSERT_TRUE(ui.tap("立即领取"));
    ASSERT_TRUE(runUntil([&] { return message() == "恭喜，获得0.10元赏金"; })) << message();
    expectTheHeaderAtTheRefresh(self, self + 0.1);
    // The tracked totals follow each confirmed credit so the next check starts from the new header
    // value.
    self += 0.1;
    money += 0.1;

    // The sign-in, then its pop-up's ad.
    backToTheHub();
    ASSERT_TRUE(ui.tap("签到"));
    ASSERT_TRUE(waitForScreens(2));
    auto signIn = std::dynamic_pointer_cast<SigninViewController>(navigation->viewControllers().back());
    ASSERT_NE(signIn, nullptr);
    // The tap is made only once the sign-in page shows its "签到领赏金" title and its HUD is gone.
    ASSERT_TRUE(runUntil([&] { return signIn->signinBtn()->currentTitle() == "签到领赏金"; }));
    ASSERT_TRUE(runUntil([&] { return Hud::topHud(*signIn->view()) == nullptr; }));
    ASSERT_TRUE(ui.tap(signIn->signinBtn().get()));
    ASSERT_TRUE(runUntil([&] { return popup() != nullptr; }));
    EXPECT_EQ(popup()->contentLabel()->text(), "获得0.10元赏金奖励");
    // The sign-in is credited on its own, before the pop-up's ad is claimed, so there are two
    // refreshes of 0.10 each here.
    expectTheHeaderAtTheRefresh(self, self + 0.1);  // the sign-in itself
    self += 0.1;
    money += 0.1;
    ASSERT_TRUE(ui.tap("立即领取"));
    ASSERT_TRUE(runUntil([&] { return message() == "恭喜，获得0.10元赏金"; })) << message();
    expectTheHeaderAtTheRefresh(self, self + 0.1);
    self += 0.1;
    money += 0.1;

    // The sign wall: the tapped picture's reward floats up.
    navigation->pop(false);
    advance(0.5);
    ASSERT_EQ(top(), signIn.get());
    ASSERT_TRUE(ui.tap(signIn->signWallBtn().get()));
    // Three screens: the hub, sign-in and the sign wall.
    ASSERT_TRUE(waitForScreens(3));
    auto wall = std::dynamic_pointer_cast<SignWallViewController>(navigation->viewControllers().back());
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(runUntil([&] { return wall->ADArray().size() == 1; }));
    // The expected reward comes from the wall's loaded ad (its Minute field), not a fixed number.
    // A value of 0.2 would be looked for as "+0.20元赏金".
    const double wallReward = wall->ADArray().front().Minute;
    ASSERT_TRUE(ui.tap(&wall->adView()));
    ASSERT_TRUE(runUntil([&] { return ui.find("+" + yuan(wallReward) + "赏金") != nullptr; }));
    expectTheHeaderAtTheRefresh(self, self + wallReward);
    self += wallReward;
    money += wallReward;

    // The balance screen and its "自己赚" bills, newest first.
    backToTheHub();
    ASSERT_TRUE(ui.tap(hub->userInfoView().get()));
    ASSERT_TRUE(waitForScreens(2));
    auto balance = std::dynamic_pointer_cast<DetailedBillViewController>(navigation->viewControllers().back());
    ASSERT_NE(balance, nullptr);
    // The balance is 8.5, plus three rewards of 0.10, plus wallReward.
    EXPECT_EQ(balance->moneyLabel().text(), "赏金\n" + yuan(money));
    auto& bills = balance->page(0);
    // Newest first: the wall, the sign-in pop-up's claim, the sign-in itself, then the shake.
    const std::vector<std::string> newest{"签到墙", "签到奖励", "签到", "摇一摇"};
    // At least as many lines as expected, since the account may already have older bills below
    // these four.
    ASSERT_TRUE(runUntil([&] { return bills.lines().size() >= newest.size(); }));
    for (size_t i = 0; i < newest.size(); ++i) EXPECT_EQ(bills.lines()[i].name, newest[i]) << i;
    advance(1);
    EXPECT_FALSE(ui.snapshot("local_balance_after_rewards").empty());

    // The personal centre.
    navigation->push(ViewController::make<PersonalCenterViewController>(), false);
    advance(0.5);
    // The personal centre must show the same balance total somewhere on screen.
    EXPECT_NE(ui.find(yuan(money)), nullptr) << "赏金余额";
}

} // namespace
} // namespace vk::test
