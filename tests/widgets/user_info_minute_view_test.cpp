/*
 * Tests the talk-time header: its layout, how it switches between a login prompt and a talk-time
 * button, its text styling, the lifetime of its notification observers, and the screen that opens
 * when it is tapped. The fixture registers the bills screen for Route::Bills and puts a host
 * controller inside a BaseNavigationController in a visible window. addHeader then creates a
 * header as wide as the screen and lays it out in the host's view. User state comes from the
 * ServiceTest base, through sampleUser and logIn or by clearing the shared user. The header is
 * expected to update only when a notification is posted.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "earn/DetailedBillViewController.h"
#include "model/UserGlobal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/BaseNavigationController.h"
#include "service/ServiceNames.h"
#include "support/ServiceTest.h"
#include "text/ColorHelpers.h"
#include "widgets/UserInfoMinuteView.h"
#include "wiring/ScreenRegistry.h"

namespace vk::test {
namespace {

class UserInfoMinuteViewTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The bills screen, as the app registers it for the account bar.
        ScreenRegistry::add(Route::Bills, [] { return ViewController::make<DetailedBillViewController>(); });
        host = ViewController::make();
        host->setTitle("拨号盘");
        navigation = std::make_shared<BaseNavigationController>(host);
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        // The header and window are released before the base class's teardown, so no view from
        // this test stays alive into it.
        header.reset();
        window.reset();
        ServiceTest::TearDown();
    }

    // A header at the top of the host screen's content.
    UserInfoMinuteView& addHeader() {
        // Creating the header again replaces the previous one held by the fixture. The tap test
        // relies on this for each of its cases.
        header = UserInfoMinuteView::create(Rect{0, 0, Screen::main().bounds().width, 50});
        host->view()->addSubview(header);
        window->layoutIfNeeded();
        return *header;
    }

    static bool showsTalkTime(const UserInfoMinuteView& view) {
        // Talk time counts as shown only when the left button is visible and the prompt is hidden.
        // Any other mix counts as the prompt state.
        return !view.leftLabel()->isHidden() && view.tipLabel()->isHidden();
    }

    static void post(const char* name) { NotificationCenter::defaultCenter().post(name); }

    std::shared_ptr<ViewController> host;
    std::shared_ptr<BaseNavigationController> navigation;
    std::shared_ptr<Window> window;
    std::shared_ptr<UserInfoMinuteView> header;
};

TEST_F(UserInfoMinuteViewTest, LaysOutTheBarThePromptAndTheTalkTime) {
    const double W = Screen::main().bounds().width;
    UserInfoMinuteView& view = addHeader();
    // On a 320-point screen the prompt is {10,0,210,50} and the button is {10,0,220,50}. Both
    // depend on the screen width W.
    EXPECT_EQ(view.tipLabel()->frame(), (Rect{W - 310, 0, 210, 50}));
    EXPECT_EQ(view.leftLabel()->frame(), (Rect{10, 0, W - 100, 50}));
    EXPECT_EQ(view.tipLabel()->text(), "亲, 您还没登录喔~");
    EXPECT_EQ(view.tipLabel()->alignment(), TextAlignment::Center);
    EXPECT_EQ(view.leftLabel()->contentHorizontalAlignment(), Button::ContentAlignment::Left);
    ASSERT_NE(view.tipLabel()->superview(), nullptr);
    // The prompt's superview is the coloured bar. It spans the full width, and its colour comes
    // from the hex code.
    EXPECT_EQ(view.tipLabel()->superview()->backgroundColor(), ColorHelpers::colorFromHexCode("#03a9f4"));
    EXPECT_EQ(view.tipLabel()->superview()->frame(), (Rect{0, 0, W, 50}));
}

TEST_F(UserInfoMinuteViewTest, ShowsTheStateOfTheHeldUserAtCreationAndOnEveryNotification) {
    struct Step {
        const char* name;
        bool loggedIn;           // the held user before the notification
        const char* minutes;     // SMinute of that user
        const char* notification;
        bool talkTime;           // what shows afterwards
        const char* title;       // the talk-time text then ("" when hidden)
    };
    // Each step first changes the held user, then posts a notification. The title is the fixed
    // prefix followed by SMinute unchanged, so an empty SMinute leaves only the prefix. On logout
    // the title is not checked, because the button is hidden.
    const Step steps[] = {
        {"login", true, "100分钟", notification::login, true, "剩余话费: 100分钟"},
        {"account values changed", true, "95分钟", notification::userInfoChanged, true, "剩余话费: 95分钟"},
        {"merchant switch", true, "3.5元", notification::login, true, "剩余话费: 3.5元"},
        {"logout", false, "", notification::logout, false, ""},
        {"login again", true, "", notification::login, true, "剩余话费: "},
    };
    UserInfoMinuteView& view = addHeader();
    EXPECT_FALSE(showsTalkTime(view)) << "created while logged out: the prompt shows";
    EXPECT_TRUE(ui.isVisible(*view.tipLabel()));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The state is read before the user changes, to prove that changing the user alone does
        // not update the header.
        const bool shownBefore = showsTalkTime(view);
        const std::string titleBefore = view.leftLabel()->currentAttributedTitle().text;
        if (step.loggedIn) {
            UserModel user = sampleUser();
            user.SMinute = step.minutes;
            logIn(user);
        } else {
            // Clearing the shared user model is how this test logs out.
            UserGlobal::sharedUserGlobal().setUserModel(nullptr);
        }
        EXPECT_EQ(showsTalkTime(view), shownBefore) << "setting the user alone changes nothing";
        EXPECT_EQ(view.leftLabel()->currentAttributedTitle().text, titleBefore);
        post(step.notification);
        EXPECT_EQ(showsTalkTime(view), step.talkTime);
        if (step.talkTime) { EXPECT_EQ(view.leftLabel()->currentAttributedTitle().text, step.title); }
    }
}

TEST_F(UserInfoMinuteViewTest, CreatedWhileLoggedInShowsTheTalkTimeWithTheAmountInYellowBold) {
    UserModel user = sampleUser();
    user.SMinute = "88分钟";
    logIn(user);
    UserInfoMinuteView& view = addHeader();
    ASSERT_TRUE(showsTalkTime(view));
    AttributedString title = view.leftLabel()->currentAttributedTitle();
    const std::string text = "剩余话费: 88分钟";
    EXPECT_EQ(title.text, text);
    // find returns a byte offset, and the runs are compared in the same units, so the UTF-8 amount
    // is matched by its byte start and byte length.
    const size_t amountStart = text.find("88分钟");
    bool amountRun = false;
    for (const auto& run : title.runs) {
        if (run.start == amountStart && run.length == std::string("88分钟").size()) {
            amountRun = true;
            EXPECT_EQ(run.font, Font::bold(18));
            EXPECT_EQ(run.color, ColorHelpers::colorFromHexCode("#faed00"));
        } else {
            // the rest: white, 15-point
            if (run.color) { EXPECT_EQ(*run.color, Color::whiteColor()); }
            if (run.font) { EXPECT_EQ(*run.font, Font::system(15)); }
        }
    }
    EXPECT_TRUE(amountRun) << "the amount has its own run";
    EXPECT_NE(ui.find(text), nullptr);
}

TEST_F(UserInfoMinuteViewTest, FollowsEachNotificationOnceAndStopsWhenGone) {
    for (const char* name : {notification::login, notification::logout, notification::userInfoChanged}) {
        SCOPED_TRACE(name);
        // The count is taken per notification name before the header exists, so observers
        // registered elsewhere do not affect the check.
        const size_t before = NotificationCenter::defaultCenter().observerCount(name);
        auto view = UserInfoMinuteView::create(Rect{0, 0, 320, 50});
        EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(name), before + 1) << "registered once";
        view.reset();
        EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(name), before) << "no observer outlives it";
        // Posting after the header is gone must not call into the destroyed view.
        post(name);  // nothing left to call
    }
}

TEST_F(UserInfoMinuteViewTest, ATapOpensOneBalanceScreenExceptForTheTestUser) {
    struct Case {
        const char* name;
        std::int64_t level;
        int pushed;
    };
    // A user whose Level equals kTestUserLevel gets no screen pushed. A level-3 user gets exactly
    // one.
    for (Case c : {Case{"normal user", 3, 1}, Case{"test user", UserModel::kTestUserLevel, 0}}) {
        SCOPED_TRACE(c.name);
        UserModel user = sampleUser();
        user.Level = c.level;
        logIn(user);
        UserInfoMinuteView& view = addHeader();
        ASSERT_TRUE(ui.tap(view.leftLabel().get()));
        // Time is moved past the push transition, so the navigation stack has settled before it is
        // counted.
        advance(ViewController::kTransitionDuration + 0.1);
        EXPECT_EQ(navigation->viewControllers().size(), size_t(1 + c.pushed));
        if (c.pushed) { EXPECT_NE(dynamic_cast<DetailedBillViewController*>(navigation->topViewController()), nullptr); }
        // Popping without animation and removing the header returns the fixture to its starting
        // state for the next case.
        navigation->popToRoot(false);
        header->removeFromSuperview();
    }
}

TEST_F(UserInfoMinuteViewTest, Gallery) {
    addHeader();
    ASSERT_FALSE(ui.snapshot("talk_time_header_logged_out").empty());
    UserModel user = sampleUser();
    user.SMinute = "128分钟";
    logIn(user);
    // Logging in alone does not redraw the header, so the login notification is posted before the
    // second snapshot.
    post(notification::login);
    ASSERT_FALSE(ui.snapshot("talk_time_header_logged_in").empty());
}

} // namespace
} // namespace vk::test
