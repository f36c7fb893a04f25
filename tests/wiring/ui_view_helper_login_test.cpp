/*
 * Checks the login gate and presenter of UIViewHelper through the LoginTest fixture. While logged
 * in, the gate runs the action at once and returns true. While logged out, it returns false, drops
 * the action, presents the login screens from the app window's root controller and then runs the
 * completion. The presenter honours the back item flag, and a dismissal completes after its
 * animation. The screens land on the app window even while an alert window is key, and with no app
 * window nothing is presented.
 */
#include <memory>
#include <string>

#include "account/LoginTestSupport.h"
#include "platform/ui/AlertView.h"

namespace vk::test {
namespace {

class LoginGateTest : public LoginTest {
protected:
    // What a person sees of the login screens: presented from the app's
    // root, back item as asked.
    void expectLoginScreens(bool backItem) {
        // A failed ASSERT in this helper returns only from the helper, not from the calling test.
        auto navi = presentedLogin();
        ASSERT_TRUE(navi) << "the login screens are presented from the app window's root";
        EXPECT_EQ(navi->presentingViewController(), root.get());
        EXPECT_EQ(navi->showBackItem(), backItem);
        auto screen = navi->logInViewController();
        ASSERT_TRUE(screen);
        EXPECT_EQ(ui.isVisible(screen->backItem()), backItem);
        // The login button's title must be findable on screen through the UI driver.
        EXPECT_NE(ui.find("登 录"), nullptr);
    }
};

TEST_F(LoginGateTest, GateRunsTheActionAtOnceOnlyWhileLoggedIn) {
    struct Case {
        const char* name;
        bool loggedIn;
    };
    for (Case c : {Case{"logged in", true}, Case{"logged out", false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a logged-out global user, so the logged-out case is not affected
        // by the earlier case's login.
        UserGlobal::sharedUserGlobal().reset();
        if (c.loggedIn) UserGlobal::sharedUserGlobal().setUserModel(sampleUser(8));
        int actions = 0, completions = 0;
        bool ranBeforeReturn = false;
        bool result = UIViewHelper::needLoginFunctionWithAction([&] { ++actions; }, [&] { ++completions; });
        ranBeforeReturn = actions == 1;

        EXPECT_EQ(result, c.loggedIn);
        EXPECT_EQ(ranBeforeReturn, c.loggedIn) << "the action runs synchronously, inside the gate";
        // Waits past one transition so that any presentation has finished before the checks.
        advance(ViewController::kTransitionDuration + 0.1);
        settle();
        EXPECT_EQ(actions, c.loggedIn ? 1 : 0);
        if (c.loggedIn) {
            EXPECT_EQ(presentedLogin(), nullptr);
            EXPECT_EQ(completions, 0) << "the completion is not used on this path";
        } else {
            expectLoginScreens(true);
            EXPECT_EQ(completions, 1) << "the completion runs once the screens are in place";
            // Dismisses without animation so the test ends with nothing presented.
            root->dismiss(false);
        }
    }
}

TEST_F(LoginGateTest, ALoginAfterTheGateDoesNotRunTheDroppedAction) {
    // The service stub answers the Login request with one account, so the tap below can complete a
    // login.
    service.reply("Login", loginReply({account(42, 7, "东区商家", "cred")}));
    int actions = 0;
    EXPECT_FALSE(UIViewHelper::needLoginFunctionWithAction([&] { ++actions; }, nullptr));
    advance(ViewController::kTransitionDuration + 0.1);
    expectLoginScreens(true);

    auto held = presentedLogin()->logInViewController();
    LogInViewController& screen = *held;
    typeInto(screen.userTextField(), "13800138000");
    typeInto(screen.pwdTextField(), "secret");
    ASSERT_TRUE(ui.tap("登 录"));
    // The login reply arrives asynchronously, so the test waits until the user global reports a
    // login.
    ASSERT_TRUE(runUntil([&] { return UserGlobal::sharedUserGlobal().getIsLogin(); }));
    settle();
    advance(ViewController::kTransitionDuration + 0.1);
    settle();
    EXPECT_EQ(presentedLogin(), nullptr);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(actions, 0) << "the gate does not keep the action";

    // Now logged in, the gate lets the action through.
    EXPECT_TRUE(UIViewHelper::needLoginFunctionWithAction([&] { ++actions; }, nullptr));
    EXPECT_EQ(actions, 1);
}

TEST_F(LoginGateTest, PresenterShowsTheBackItemAsAsked) {
    struct Case {
        const char* name;
        std::function<void()> present;
        bool backItem;
    };
    // The last case shows that the usual presenter behaves like the back-item variant called with
    // true.
    const Case cases[] = {
        {"without back item", [] { UIViewHelper::showLoginViewControllerWithShowBackItem(false, nullptr); }, false},
        {"with back item", [] { UIViewHelper::showLoginViewControllerWithShowBackItem(true, nullptr); }, true},
        {"the usual call", [] { UIViewHelper::showLoginViewControllerWithCompletion(nullptr); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.present();
        advance(ViewController::kTransitionDuration + 0.1);
        expectLoginScreens(c.backItem);
        int done = 0;
        UIViewHelper::dismissLoginViewControllerWithCompletion([&] { ++done; });
        EXPECT_EQ(done, 0) << "the dismissal is animated";
        advance(ViewController::kTransitionDuration + 0.1);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(presentedLogin(), nullptr);
    }
}

TEST_F(LoginGateTest, PresenterAndGateReachTheAppWindowWhileAnAlertWindowIsKey) {
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"presenter", [] { UIViewHelper::showLoginViewControllerWithCompletion(nullptr); }},
        {"gate", [] { UIViewHelper::needLoginFunctionWithAction(nullptr, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Showing the alert makes its window key, and that window has no root controller; the
        // asserts below confirm both before the call.
        auto alert = View::make<AlertView>("提示", "消息", "确定");
        alert->show();
        ASSERT_NE(Application::shared().keyWindow(), appWindow.get());
        ASSERT_EQ(Application::shared().keyWindow()->rootViewController(), nullptr);
        c.call();
        advance(ViewController::kTransitionDuration + 0.1);
        EXPECT_TRUE(presentedLogin()) << "the login screens appear under the alert, on the app window";
        int done = 0;
        UIViewHelper::dismissLoginViewControllerWithCompletion([&] { ++done; });
        advance(ViewController::kTransitionDuration + 0.1);
        EXPECT_EQ(presentedLogin(), nullptr);
        EXPECT_EQ(done, 1);
        // Taps the alert's button so the alert goes away before the next case shows a new one.
        ASSERT_TRUE(ui.tap("确定"));
    }
}

TEST_F(LoginGateTest, WithoutAnAppWindowNothingIsPresentedAndDismissStillCompletes) {
    // Hiding the fixture's app window leaves AppWindow with nothing to present on.
    appWindow->setHidden(true);
    EXPECT_FALSE(UIViewHelper::needLoginFunctionWithAction([] { FAIL() << "logged out: no action"; }, nullptr));
    advance(ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    int done = 0;
    // A dismissal with nothing presented still runs its completion, and does so at once rather
    // than after an animation.
    UIViewHelper::dismissLoginViewControllerWithCompletion([&] { ++done; });
    EXPECT_EQ(done, 1);
}

} // namespace
} // namespace vk::test
