// The real app in its window on the X display, driven with xdotool as a
// person would: the login screens that a fresh start shows, the earning
// tab, the sign-in with its reward pop-up and the marked day, then a shake
// (F2) on the shake screen. Runs where a display is.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "app/AppDelegate.h"
#include "earn/CalendarView.h"
#include "earn/DepositViewController.h"
#include "earn/SigninViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ServiceTest.h"
#include "text/ColorHelpers.h"
#include "text/DateHelpers.h"

namespace vk::test {
namespace {

using namespace window;

const Color kAdColor = Color::rgba(0.61f, 0.15f, 0.69f);
const Color kBlue = kNavigationBarColor;

// Where a person touches or looks, in screen points.
struct Targets {
    LaunchLogInTargets logIn;
    Point earnTab, signInItem, signInButton, takeButton, popupPicture, backItem, todayMark, shakeItem;
};

// A service that keeps one user's sign-in for today.
class SignInService {
public:
    void install(ServiceDouble& s, const UserModel& user, const nlohmann::json& userRow) {
        (void)user;
        replyToLaunch(s);
        s.reply("Login", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userRow}}});
        s.reply("RuleList", {{"result", 1}, {"tip", "每天签到可领取赏金。"}});
        s.reply("ViewPic", {{"result", 1}, {"tip", "ok"}});
        s.file("/pic/ad.png", Image::solid(kAdColor, {320, 150}, 2)->pngData(), "image/png");
        s.page("/h5/ad", "<html><head><title>广告</title></head><body>广告</body></html>");
        const std::string picture = s.baseUrl() + "/pic/ad.png";
        const std::string page = s.baseUrl() + "/h5/ad";
        s.reply("PicAdvertList", nlohmann::json{{"result", 1},
                                                {"tip", ""},
                                                {"rows",
                                                 {{{"ID", 8},
                                                   {"PicName", "签到有礼"},
                                                   {"PicFile", picture},
                                                   {"URL", page},
                                                   {"Minute", 0.2},
                                                   {"SellerName", "店"},
                                                   {"ViewTime", ""}}}}});
        s.handle("SignIn", [this](const RecordedRequest&) {
            signedIn_ = true;
            return ScriptedReply::json({{"result", 1}, {"tip", "签到成功"}});
        });
        s.handle("SignInList", [this](const RecordedRequest&) {
            const bool today = signedIn_;
            nlohmann::json rows = nlohmann::json::array();
            if (today) rows.push_back({{"SignInDate", DateHelpers::toString(RealClock().now(), "yyyy-MM-dd")}});
            return ScriptedReply::json({{"result", 1}, {"tip", today ? "今日已签到" : "签到"}, {"Days", today ? 1 : 0},
                                        {"TotalMinute", today ? 0.1 : 0}, {"Minute", 0.1}, {"Notify", false},
                                        {"Today", today}, {"rows", rows}});
        });
    }

private:
    std::atomic<bool> signedIn_{false};
};

class WindowEarnTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        user = sampleUser(42);
        user.ShopURL.reset();
        here.install(service, user, userJson(user));
        there.install(appService, user, userJson(user));
    }

    // Goes through the same taps in this process, noting where each target is.
    Targets layout() {
        const Size screen = kScreen;
        Targets t;
        // A fresh start: nobody is logged in, the login screens come first.
        auto launchLogIn = launchAndLogInHere(user);
        if (!launchLogIn) return t;
        t.logIn = *launchLogIn;
        auto where = [&](View* view) { return view ? centre(ui.visibleRect(*view)) : Point{}; };
        t.earnTab = where(ui.find("赚赏金"));
        EXPECT_TRUE(ui.tap("赚赏金"));
        advance(1);
        t.signInItem = where(ui.find("签到"));
        t.shakeItem = where(ui.find("摇一摇"));
        EXPECT_TRUE(ui.tap("签到"));
        advance(1);
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        EXPECT_NE(navigation, nullptr);
        if (!navigation) return t;
        auto* signIn = dynamic_cast<SigninViewController*>(navigation->topViewController());
        EXPECT_NE(signIn, nullptr);
        if (!signIn) return t;
        t.signInButton = where(signIn->signinBtn().get());
        t.backItem = where(navigation->navigationBar().backItemView());
        // The app runs on the real clock: the month of today, at the calendar's place.
        const double now = RealClock().now();
        const int today = std::stoi(DateHelpers::toString(now, "dd"));
        auto month = View::make<CalendarView>(Point{0, 0}, now);
        const Point origin = signIn->calendar()->convertToWindow({0, 0});
        t.todayMark = centre(month->viewWithTag(CalendarView::markTag(today))->frame());
        t.todayMark.x += origin.x;
        t.todayMark.y += origin.y;
        const double w = screen.width;
        t.popupPicture = {w / 2, 80 + w * 0.618 / 2};
        t.takeButton = {w / 2, 80 + w * 0.618 + 80 + 22.5};
        return t;
    }

    UserModel user;
    SignInService here, there;
};

TEST_F(WindowEarnTest, APersonLogsInSignsInTakesTheRewardAndShakes) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    ASSERT_NO_FATAL_FAILURE(startApp(appSettings(appService), &appService));
    auto click = [&](Point p) { return driver.click(p); };
    auto changesScreen = [&](const std::function<bool()>& act) { return driver.changesScreen(act); };
    auto showsAt = [&](Point p, Color color, double limit) {
        return window::showsAt(driver, p, color, kWindowColorTolerance, limit) != nullptr;
    };

    // Nobody is logged in: the login screens a fresh start shows come first.
    ASSERT_NO_FATAL_FAILURE(logInWithAppService(targets.logIn, "13800138000", "20261214"));

    ASSERT_TRUE(changesScreen([&] { return click(targets.earnTab); })) << "the earning tab did not open";
    ASSERT_TRUE(changesScreen([&] { return click(targets.signInItem); })) << "the sign-in screen did not open";
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("RuleList").empty(); }, 30));

    // Opening the screen signs nobody in: the button does.
    settledSnapshot(shots);
    EXPECT_TRUE(appService.requestsFor("SignIn").empty());

    // Signed in: the reward pop-up with the ad's picture.
    ASSERT_TRUE(click(targets.signInButton));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("SignIn").empty(); }, 30)) << "no SignIn arrived";
    ASSERT_TRUE(showsAt(targets.popupPicture, kAdColor, 40)) << "no reward pop-up";
    ASSERT_TRUE(showsAt(targets.takeButton, kBlue, 10));
    ASSERT_TRUE(click(targets.takeButton));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("ViewPic").empty(); }, 30)) << "no ViewPic arrived";
    EXPECT_EQ(appService.requestsFor("ViewPic")[0].value("PicID"), "8");

    // Back from the ad's page: the day is marked once the state is read again.
    settledSnapshot(shots);
    ASSERT_TRUE(click(targets.backItem));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("SignInList").empty(); }, 30));
    ASSERT_TRUE(showsAt(targets.todayMark, kBlue, 40)) << "today is not marked";

    // The shake screen: F2 shakes, the pop-up comes up.
    ASSERT_TRUE(changesScreen([&] { return click(targets.backItem); }));
    ASSERT_TRUE(changesScreen([&] { return click(targets.shakeItem); })) << "the shake screen did not open";
    const size_t adsBefore = appService.requestsFor("PicAdvertList").size();
    ASSERT_TRUE(driver.key("F2"));
    // The shake's ad, whatever else the tab asks for meanwhile (the hub
    // reads its own again when the account changes after the sign-in).
    const auto shakeAdAsked = [&] {
        const auto ads = appService.requestsFor("PicAdvertList");
        return std::any_of(ads.begin() + std::ptrdiff_t(adsBefore), ads.end(),
                           [](const auto& ad) { return ad.value("AdvertPosID") == "4"; });
    };
    ASSERT_TRUE(pollUntil(shakeAdAsked, 30)) << "the shake asked for no ad";
    ASSERT_TRUE(showsAt(targets.popupPicture, kAdColor, 40)) << "no pop-up after the shake";

    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
