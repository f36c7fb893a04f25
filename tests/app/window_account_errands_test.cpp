// The account's roads in the real app's window on the X display, driven
// with xdotool against the service double: a password changed by a person
// who goes back at once still logs out and is the one remembered; an
// expired login met on a screen pushed from the personal centre ends its
// spinner and "确定" brings the login screens. Runs where a display is (CI
// starts it under xvfb-run).

#include <string>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "account/UserPwdViewController.h"
#include "platform/crypto/Digest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "service/NetworkHelper.h"
#include "widgets/QVImageValueView.h"
#include "wiring/UIViewHelper.h"

namespace vk::test {
namespace {

using namespace window;

constexpr const char* kPhone = "13912345678";
constexpr const char* kPassword = "20261214";
constexpr const char* kNewPassword = "31415926";

struct AccountTargets {
    LaunchLogInTargets logIn;
    Point personIcon, passwordRow, balanceRow;
    Point oldField, newField, confirmField, submitButton, backButton;
    Point loginButton;  // of the login screens with their back item
    Point alertButton;
    Rect alertPanel;
};

class WindowAccountErrandsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        user = sampleUser(42);
        user.ConsumerNo = kPhone;
        user.ShopURL.reset();
        for (ServiceDouble* s : {&service, &appService}) replyToLaunch(*s);
        appService.reply("Login", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
        appService.reply("AccountInfo", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
        appService.reply("PicAdvertList", {{"result", 0}, {"tip", "无"}});
    }

    // The same app in this process on the same screen, noting where each
    // target is.
    AccountTargets layout() {
        AccountTargets t;
        auto launchLogIn = launchAndLogInHere(user);
        if (!launchLogIn) return t;
        t.logIn = *launchLogIn;
        settle();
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
        View* password = ui.find("修改密码");
        View* balance = ui.find("赏金余额");
        if (!password || !balance) {
            ADD_FAILURE() << "no personal centre with its rows";
            return t;
        }
        t.passwordRow = centre(ui.visibleRect(*password));
        t.balanceRow = centre(ui.visibleRect(*balance));

        EXPECT_TRUE(ui.tap(password));
        advance(1);
        settle();
        auto* form = dynamic_cast<UserPwdViewController*>(navigation->viewControllers().back().get());
        if (!form) {
            ADD_FAILURE() << "the row opened no password form";
            return t;
        }
        t.oldField = centre(ui.visibleRect(*form->oldPwdNV()->valueTextField()));
        t.newField = centre(ui.visibleRect(*form->newPwdNV()->valueTextField()));
        t.confirmField = centre(ui.visibleRect(*form->confirmPwdNV()->valueTextField()));
        t.submitButton = centre(ui.visibleRect(*form->submitBtn()));
        if (View* back = navigation->navigationBar().backItemView()) t.backButton = centre(ui.visibleRect(*back));
        else ADD_FAILURE() << "the form has no way back";
        navigation->pop(false);
        advance(1);

        UIViewHelper::showLoginViewControllerWithShowBackItem(true, nullptr);
        advance(1);
        settle();
        if (auto* login = shownLogInScreens(*delegate)) {
            t.loginButton = centre(ui.visibleRect(login->logInViewController()->logInButton()));
            login->dismiss(false);
            advance(1);
        } else {
            ADD_FAILURE() << "no login screens with a back item";
        }

        auto alert = View::make<AlertView>("", NetworkHelper::kSessionExpiredText, NetworkHelper::kSessionExpiredButton);
        alert->show();
        advance(1);
        if (View* button = alert->buttonView(0)) {
            t.alertButton = centre(ui.visibleRect(*button));
            t.alertPanel = ui.visibleRect(*button->superview());
        }
        alert->dismiss();
        return t;
    }

    // Logs in through the launch login screens and opens the personal centre.
    void openPersonalCentre(const AccountTargets& t) {
        ASSERT_NO_FATAL_FAILURE(logInWithAppService(t.logIn, kPhone, kPassword));
        ASSERT_TRUE(driver.changesScreen([&] { return driver.click(t.personIcon); }))
            << "the personal centre did not show";
        ASSERT_TRUE(settledSnapshot(shots));
    }

    UserModel user;
};

TEST_F(WindowAccountErrandsTest, APasswordChangedByAPersonWhoWentBackAtOnceLogsOutAndIsRemembered) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    ScriptedReply changed = ScriptedReply::json({{"result", 1}, {"tip", ""}});
    changed.heldBy = "password change";
    appService.reply("ChangePassword", changed);
    const AccountTargets t = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    ASSERT_NO_FATAL_FAILURE(startApp(appSettings(appService), &appService));
    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_NO_FATAL_FAILURE(openPersonalCentre(t));
    auto centre = settledSnapshot(shots);
    ASSERT_TRUE(centre);

    // "修改密码": the old password, the new one twice, "确  定".
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(t.passwordRow); })) << "no password form";
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(t.oldField); }));
    ASSERT_TRUE(driver.type(kPassword));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(t.newField); }));
    ASSERT_TRUE(driver.type(kNewPassword));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(t.confirmField); }));
    ASSERT_TRUE(driver.type(kNewPassword));
    ASSERT_TRUE(driver.click(t.submitButton));
    ASSERT_TRUE(appService.waitUntilHeld("password change", 1, 30)) << "no ChangePassword arrived";
    const auto change = appService.requestsFor("ChangePassword").at(0);
    EXPECT_EQ(change.value("OldPassword"), crypto::md5Hex(kPassword));
    EXPECT_EQ(change.value("NewPassword"), crypto::md5Hex(kNewPassword));

    // Back at once; then the service answers.
    ASSERT_TRUE(driver.click(t.backButton));
    // (The rows as before; the status bar's clock may have moved.)
    const Rect rows{0, 70, 320, 300};
    ASSERT_TRUE(settlesOn(driver, [&](const Image& now) { return !differsIn(now, *centre, scale, rows); }, 30))
        << "the back button did not lead to the personal centre";
    appService.release("password change");

    // Logged out: the login screens come up over the personal centre.
    auto loginScreens = settlesOn(driver, [&](const Image& now) { return !showsNavigationBar(now, scale); }, 30);
    ASSERT_TRUE(loginScreens) << "no login screens after the change";
    std::filesystem::create_directories(UiDriver::galleryDir());
    EXPECT_TRUE(loginScreens->writePng((UiDriver::galleryDir() / "window_password_changed_left.png").string()));

    // They hold the phone number and the new password: "登 录" sends them.
    const size_t loginsBefore = appService.requestsFor("Login").size();
    ASSERT_TRUE(driver.click(t.loginButton));
    ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("Login").size() > loginsBefore; }, 30))
        << "the login screens sent no login";
    const auto again = appService.requestsFor("Login").back();
    EXPECT_EQ(again.value("phoneNo"), kPhone);
    EXPECT_EQ(again.value("Password"), crypto::md5Hex(kNewPassword)) << "the new password is the remembered one";
    EXPECT_TRUE(showsNavigationBar(driver, 30)) << "the login screens stayed";
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

TEST_F(WindowAccountErrandsTest, AnExpiredLoginOnAPushedScreenEndsItsSpinnerAndConfirmingBringsTheLoginScreens) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    appService.reply("MinuteList", {{"result", 4}, {"tip", "登录已失效"}});
    const AccountTargets t = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    ASSERT_NO_FATAL_FAILURE(startApp(appSettings(appService), &appService));
    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_NO_FATAL_FAILURE(openPersonalCentre(t));

    // "赏金余额": its lists meet the expired login. The alert stands over the
    // balance screen, which settles: no spinner turns behind it.
    ASSERT_TRUE(driver.click(t.balanceRow));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("MinuteList").empty(); }, 30))
        << "the balance screen asked for no bills";
    const Point panelTop{centre(t.alertPanel).x, t.alertPanel.y + 8};
    auto alert = settlesOn(driver,
                           [&](const Image& now) {
                               const Color c = at(now, scale, panelTop);
                               return c.red > 0.9f && c.green > 0.9f && c.blue > 0.9f && !showsNavigationBar(now, scale);
                           },
                           30);
    ASSERT_TRUE(alert) << "no settled alert over the balance screen";
    std::filesystem::create_directories(UiDriver::galleryDir());
    EXPECT_TRUE(alert->writePng((UiDriver::galleryDir() / "window_session_expired_pushed_alert.png").string()));

    // "确定": the login screens, over the tab the person was in; nothing turns.
    ASSERT_TRUE(driver.click(t.alertButton));
    auto login = settlesOn(
        driver, [&](const Image& now) { return !showsNavigationBar(now, scale) && now.pngData() != alert->pngData(); },
        30);
    ASSERT_TRUE(login) << "no settled login screens after \"确定\"";
    EXPECT_NE(login->pngData(), alert->pngData());
    EXPECT_TRUE(login->writePng((UiDriver::galleryDir() / "window_session_expired_pushed_login.png").string()));

    // They hold the remembered login: "登 录" logs in again.
    const size_t loginsBefore = appService.requestsFor("Login").size();
    ASSERT_TRUE(driver.click(t.logIn.logInButton));
    ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("Login").size() > loginsBefore; }, 30));
    EXPECT_EQ(appService.requestsFor("Login").back().value("Password"), crypto::md5Hex(kPassword));
    EXPECT_TRUE(showsNavigationBar(driver, 40)) << "the login screens stayed";
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
