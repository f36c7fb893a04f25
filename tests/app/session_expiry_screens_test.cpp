// An expired login met on a screen pushed inside a tab of the real app:
// the screen that asked stops its spinner, the alert is the only message,
// and "确定" shows the login screens over whatever tab is in front, with
// nothing of the gone account left behind them.

#include <functional>
#include <memory>
#include <string>

#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "earn/DetailedBillViewController.h"
#include "earn/DepositViewController.h"
#include "earn/UserInfoDetailedView.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

class SessionExpiryScreensTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        AnalyticsClient::install(nullptr);
        user = sampleUser();
        service.reply("WelcomePic", {{"result", 0}, {"tip", "无"}});
        service.reply("CheckUpgrade", {{"result", 0}, {"tip", "已是最新版本"}});
        service.reply("AccountInfo", {{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
        service.reply("PicAdvertList", {{"result", 0}, {"tip", "无"}});
        // The balance screen's lists meet the expired login.
        service.reply("MinuteList", {{"result", 4}, {"tip", "登录已失效"}});

        DeviceProfile profile;
        profile.model = "iPhone7,1";
        profile.screenSize = {320, 568};
        profile.screenScale = 2;
        Device::configure(profile);
        Application::shared().resetForTesting();
        delegate = std::make_shared<AppDelegate>();
        Application::shared().setDelegate(delegate);
        ASSERT_TRUE(Application::shared().launch());
        advance(1);
        // Nobody was logged in: the login screens cover the dial tab.
        auto login = shownLogin();
        ASSERT_TRUE(login);
        login->logInViewController()->setUser(user);
        advance(1);
        settle();
        ASSERT_FALSE(shownLogin());
    }

    void TearDown() override {
        delegate.reset();
        AnalyticsClient::install(nullptr);
        ServiceTest::TearDown();
    }

    // Dereferences the delegate's tab bar controller, so it is usable only after SetUp has
    // launched the app and while `delegate` is still held.
    MainTabBarViewController& tabs() const { return *delegate->tabBarController(); }
    NavigationController& tab(size_t index) const {
        // Assumes every tab's root is a NavigationController; `at` throws if the index is past the
        // last tab.
        return static_cast<NavigationController&>(*tabs().viewControllers().at(index));
    }
    std::shared_ptr<LogInNaviViewController> shownLogin() const {
        // Yields null when nothing is presented or when the presented controller is some other
        // type, so callers can assert the login screens are absent as well as present.
        auto* presented = tabs().presentedViewController();
        return presented ? std::dynamic_pointer_cast<LogInNaviViewController>(presented->shared_from_this()) : nullptr;
    }

    // Whether a spinner turns anywhere on the screen.
    static bool spinning(const View& view) {
        // A Hud counts only in Spinner mode while neither hidden nor fading out, so a spinner that
        // has begun to hide already counts as stopped; subviews are searched depth-first and the
        // first hit ends the search.
        if (auto* hud = dynamic_cast<const Hud*>(&view);
            hud && hud->mode() == Hud::Mode::Spinner && !hud->isHidden() && !hud->isHiding())
            return true;
        for (const auto& sub : view.subviews())
            if (spinning(*sub)) return true;
        return false;
    }
    static bool spinning() {
        // Looks through every non-hidden window in the stack, not only the app's main one, so a
        // spinner under the alert's window is still found.
        for (Window* window : Application::shared().windowStack())
            if (!window->isHidden() && spinning(*window)) return true;
        return false;
    }
    // A text message (not a spinner) on any window.
    static bool messageShown(const View& view) {
        // The same walk as `spinning`, but it matches Text-mode huds, which is how a second
        // message beside the expiry alert would show.
        if (auto* hud = dynamic_cast<const Hud*>(&view);
            hud && hud->mode() == Hud::Mode::Text && !hud->isHidden() && !hud->isHiding())
            return true;
        for (const auto& sub : view.subviews())
            if (messageShown(*sub)) return true;
        return false;
    }
    static bool messageShown() {
        for (Window* window : Application::shared().windowStack())
            if (!window->isHidden() && messageShown(*window)) return true;
        return false;
    }

    UserModel user;
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(SessionExpiryScreensTest, OnAPushedScreenTheSpinnerEndsAndConfirmingShowsTheLoginScreensOverTheTab) {
    // One route to the balance screen: the tab it starts in, the taps that open it, and whether
    // the login screens shown afterwards should carry a back item.
    struct Case {
        const char* name;
        size_t tab;
        // Opens the balance screen inside the tab.
        std::function<void()> open;
        bool backItem;  // of the login screens then
    };
    const Case cases[] = {
        {"dial tab, personal centre, 赏金余额", MainTabBarViewController::DialTab,
         [this] {
             auto& bar = tab(MainTabBarViewController::DialTab).navigationBar();
             // The first right item of the dial tab's bar is the person icon that opens the
             // personal centre.
             ASSERT_FALSE(bar.rightItemViews().empty()) << "no person icon";
             ASSERT_TRUE(ui.tap(bar.rightItemViews()[0].get()));
             advance(1);
             ASSERT_TRUE(ui.tap("赏金余额"));
         },
         // The dial screen shows a visitor its own login screens.
         false},
        {"earn tab, its header", MainTabBarViewController::EarnTab,
         [this] {
             ASSERT_TRUE(ui.tap(tabs().tabBar().itemView(MainTabBarViewController::EarnTab)));
             advance(1);
             auto& earn =
                 static_cast<DepositViewController&>(*tab(MainTabBarViewController::EarnTab).topViewController());
             ASSERT_TRUE(earn.userInfoView());
             ASSERT_TRUE(ui.tap(earn.userInfoView().get()));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case logs in afresh, because the previous case ended with the login gone and then
        // logged back in through the login screens.
        logIn(user);
        NavigationController& navigation = tab(c.tab);
        c.open();
        // An ASSERT inside `open` returns only from the lambda, so this check is what stops the
        // case when opening failed.
        ASSERT_FALSE(HasFailure());
        advance(1);
        ASSERT_TRUE(dynamic_cast<DetailedBillViewController*>(navigation.topViewController()))
            << "no balance screen";
        // The alert can only come after the MinuteList request has been sent, so the test waits
        // for that request before polling for the visible alert.
        waitForRequests("MinuteList");
        ASSERT_TRUE(
            runUntil([] { return SessionScreens::expiryAlert() && SessionScreens::expiryAlert()->isVisible(); }));
        settle();
        advance(1);
        // Each of its lists asked, and each hears that the login ended.
        EXPECT_TRUE(runUntil([] { return !spinning(); })) << "the screen that asked stopped its spinner";
        settle();
        EXPECT_FALSE(messageShown()) << "the alert is the only message";
        const std::string tabName = c.tab == MainTabBarViewController::DialTab ? "dial" : "earn";
        ui.snapshot("session_expired_pushed_alert_" + tabName);

        // Tapping the expiry alert's button starts the logout and the presentation of the login
        // screens; two settle-and-advance rounds follow so both the dismissal and the presentation
        // finish before the checks.
        ASSERT_TRUE(ui.tap(NetworkHelper::kSessionExpiredButton));
        settle();
        advance(1);
        settle();
        advance(1);
        EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
        auto login = shownLogin();
        ASSERT_TRUE(login) << "the login screens are up over the tab";
        EXPECT_EQ(login->showBackItem(), c.backItem);
        EXPECT_EQ(tabs().selectedIndex(), c.tab) << "over the tab in front";
        // With at most one controller per tab, every pushed screen, including the balance screen,
        // has been popped in every tab, not only in the front one.
        for (size_t i = 0; i < tabs().viewControllers().size(); ++i)
            EXPECT_LE(tab(i).viewControllers().size(), 1u) << "tab " << i << " is back at its first screen";
        EXPECT_FALSE(spinning());
        ui.snapshot("session_expired_pushed_login_" + tabName);

        // Only the earn case has a back item, so only there can the login screens be closed to see
        // what stays behind them.
        if (c.backItem) {
            // Behind the login screens nothing of the gone account is left.
            login->logInViewController()->dismissViewController();
            advance(1);
            settle();
            auto& earn = static_cast<DepositViewController&>(*navigation.topViewController());
            ASSERT_TRUE(earn.userInfoView());
            EXPECT_TRUE(ui.isVisible(*earn.userInfoView()->loginInBtn())) << "the header asks to log in";
            EXPECT_FALSE(ui.find("12.50", true)) << "the gone account's balance is not shown";
        } else {
            // The dial case offers no way back, so the test logs in through the login screens to
            // clear them.
            login->logInViewController()->setUser(user);
            advance(1);
            settle();
        }
        // Returning to the dial tab gives every case the same starting point; if login screens
        // come up there, the test logs in again so the next iteration does not start under them.
        ASSERT_TRUE(ui.tap(tabs().tabBar().itemView(MainTabBarViewController::DialTab)));
        advance(1);
        settle();
        if (auto again = shownLogin()) {
            again->logInViewController()->setUser(user);
            advance(1);
            settle();
        }
    }
}

} // namespace
} // namespace vk::test
