/*
 * Tests what follows when a reply says the login expired while a user is held. NetworkHelper shows
 * a single alert through SessionScreens, and each pending request fails with kSessionEndedCode and
 * an empty message. Tapping the alert's button dismisses the presented screens from the top, ends
 * the session, posts the logout notification and brings up the login screens, while the login
 * stored on disk stays. Screen logs its disappearances into the fixture's event list, the
 * fixture's logout observer logs into the same list, and alertWindows counts visible alert-level
 * windows.
 */
#include <filesystem>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/ReplyShapes.h"
#include "service/ServiceNames.h"
#include "service/SystemModuleData.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"
#include "wiring/SessionScreens.h"

namespace vk::test {
namespace {

// A screen that notes when it goes away.
class Screen : public ViewController {
public:
    Screen(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    // Logs "name" or "name animated", so tests can check both the order of disappearances and
    // whether they were animated.
    void viewDidDisappear(bool animated) override {
        log_.push_back(name_ + (animated ? " animated" : ""));
    }

private:
    std::string name_;
    // Refers to the fixture's event list, which must outlive every Screen that writes to it.
    std::vector<std::string>& log_;
};

class SessionExpiryTest : public ServiceTest {
protected:
    // The root screen sits in the key window so that other screens can be presented over it. The
    // logout observer writes into the same events list, so its order relative to the screen
    // disappearances can be checked.
    void SetUp() override {
        ServiceTest::SetUp();
        window = View::make<Window>();
        root = ViewController::make<Screen>("root", events);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        logoutToken = NotificationCenter::defaultCenter().addObserver(
            notification::logout, nullptr, [this](const Notification& n) {
                events.push_back("logout");
                // Keeps the object posted with each logout, to show that it is posted with
                // nullptr.
                logoutObjects.push_back(n.object);
            });
    }

    // The expiry alert appears as its own window at alert level, so visible windows at that level
    // count the alerts on screen.
    int alertWindows() const {
        int count = 0;
        for (const auto& w : Application::shared().windows()) {
            if (w->level() == Window::LevelAlert && w->isVisible()) ++count;
        }
        return count;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Screen> root;
    std::vector<std::string> events;
    std::vector<const void*> logoutObjects;
    NotificationCenter::Token logoutToken;
};

TEST_F(SessionExpiryTest, TwoExpiredRepliesShowOneAlertAndItsButtonLogsOut) {
    UserModel user = sampleUser();
    logIn(user);
    // Saved to disk so the test can show that the logout does not erase the stored login.
    UserModuleData::saveLoginUserToDisk(user);
    auto first = ViewController::make<Screen>("first", events);
    auto second = ViewController::make<Screen>("second", events);
    root->present(first, false);
    first->present(second, false);
    // Drops the events logged while the screens were being presented.
    events.clear();

    service.reply("Feedback", nlohmann::json{{"result", 4}, {"tip", "过期"}});
    using Reply = std::optional<RootModel>;
    Outcome<Reply> a, b;
    // Two requests are in flight when their expired replies arrive, yet only one alert may appear.
    auto taskA = NetworkHelper::requestForModule<Reply>("Feedback", RequestParams(), reply::modelOrNo<RootModel>,
                                                        a.success(), a.failure());
    auto taskB = NetworkHelper::requestForModule<Reply>("Feedback", RequestParams(), reply::modelOrNo<RootModel>,
                                                        b.success(), b.failure());
    ASSERT_TRUE(taskA && taskB);
    // A finished task's reply is read on the global queue, which then hands
    // the failure to the main queue.
    ASSERT_TRUE(runUntil([&] { return a.done() && b.done(); }));
    settle();
    ASSERT_TRUE(SessionScreens::expiryAlert());
    ASSERT_TRUE(SessionScreens::expiryAlert()->isVisible());

    EXPECT_EQ(alertWindows(), 1);
    auto alert = SessionScreens::expiryAlert();
    EXPECT_EQ(alert->message(), "登录已失效，请重新登录");
    EXPECT_EQ(alert->title(), "");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitle(0), "确定");
    // Each asker hears once that the login ended, with no message of its own
    // to show: the alert speaks for both.
    EXPECT_EQ(a.successes + b.successes, 0);
    EXPECT_EQ(a.failures, 1);
    EXPECT_EQ(b.failures, 1);
    EXPECT_EQ(a.code, service_failure::kSessionEndedCode);
    EXPECT_EQ(b.code, service_failure::kSessionEndedCode);
    EXPECT_EQ(a.message, "");
    EXPECT_EQ(b.message, "");
    // The user stays logged in, and no screen moves, until the button is tapped.
    EXPECT_TRUE(UserGlobal::sharedUserGlobal().getIsLogin());
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(ui.tap("确定"));
    settle();
    // Moving the clock forward one second, then turning the queue, lets the delayed steps of the
    // logout run before the checks.
    advance(1);
    settle();

    EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
    EXPECT_EQ(SessionScreens::expiryAlert(), nullptr);
    EXPECT_EQ(alertWindows(), 0);
    // The presented screens close from the top, the logout is posted, then
    // the login screens come up over what is left.
    EXPECT_EQ(events, (std::vector<std::string>{"second", "first", "logout", "root animated"}));
    EXPECT_EQ(logoutObjects, (std::vector<const void*>{nullptr}));
    EXPECT_TRUE(dynamic_cast<LogInNaviViewController*>(root->presentedViewController()));
    // The stored login survives: the next launch starts logged in again.
    EXPECT_TRUE(std::filesystem::exists(UserModuleData::archiverPathWithFileName("user.archiver")));
    auto stored = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, user);

    // Logged out, result 4 is an ordinary refusal.
    Outcome<std::optional<RootModel>> later;
    // With nobody held, a result-4 reply is an ordinary failure that keeps the server's tip and
    // code and shows no alert.
    SystemModuleData::requestFeedbackWithText("z", nullptr, later.success(), later.failure());
    ASSERT_TRUE(runUntil([&] { return later.done(); }));
    EXPECT_EQ(later.failures, 1);
    EXPECT_EQ(later.message, "过期");
    EXPECT_EQ(later.code, 4);
    EXPECT_EQ(alertWindows(), 0);
}

// The event list holds only "logout", and without advancing the clock the login screens have not
// yet come up.
TEST_F(SessionExpiryTest, WithNothingPresentedTheLogoutIsPostedOnce) {
    logIn(sampleUser());
    EXPECT_TRUE(NetworkHelper::sharedNetworkHelper()->handleSessionExpireResponState(4));
    settle();
    ASSERT_TRUE(ui.tap("确定"));
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"logout"}));
}

TEST_F(SessionExpiryTest, TheSecondAlertSlotShowsTheSameAlertAndLogsOutTheSameWay) {
    auto helper = NetworkHelper::sharedNetworkHelper();
    // With nobody logged in, asking for the alert shows nothing.
    helper->showSessionAlert(NetworkHelper::kExpiredAlertTag);
    settle();
    EXPECT_FALSE(helper->expiredAlert()) << "nobody is held: nothing to end";
    EXPECT_EQ(alertWindows(), 0);

    logIn(sampleUser());
    helper->showSessionAlert(NetworkHelper::kExpiredAlertTag);
    // Two requests for the alert still give a single alert window.
    helper->showSessionAlert(NetworkHelper::kExpiredAlertTag);
    settle();
    EXPECT_TRUE(helper->expiredAlert());
    EXPECT_FALSE(helper->expiryAlertStands()) << "the expiry slot stays empty";
    EXPECT_EQ(alertWindows(), 1);
    ASSERT_TRUE(SessionScreens::expiryAlert());
    EXPECT_EQ(SessionScreens::expiryAlert()->message(), "登录已失效，请重新登录");

    ASSERT_TRUE(ui.tap("确定"));
    settle();
    advance(1);
    settle();
    EXPECT_FALSE(helper->expiredAlert());
    EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
    EXPECT_EQ(events, (std::vector<std::string>{"logout", "root animated"})) << "then the login screens come up";
}

// Handling takes over only result 4 while a user is held; every other case returns false and is
// left to the caller.
TEST_F(SessionExpiryTest, OnlyResultFourWithAUserIsTakenOver) {
    auto helper = NetworkHelper::sharedNetworkHelper();
    EXPECT_FALSE(helper->handleSessionExpireResponState(4)) << "nobody logged in";
    logIn(sampleUser());
    EXPECT_FALSE(helper->handleSessionExpireResponState(1));
    EXPECT_FALSE(helper->handleSessionExpireResponState(3));
    EXPECT_TRUE(helper->handleSessionExpireResponState(4));
    settle();
    EXPECT_EQ(alertWindows(), 1);
}

// The second call still returns true, because the user was held when it was made.
TEST_F(SessionExpiryTest, AnExpiryAfterTheLogoutBeganShowsNoSecondAlert) {
    logIn(sampleUser());
    auto helper = NetworkHelper::sharedNetworkHelper();
    EXPECT_TRUE(helper->handleSessionExpireResponState(4));
    settle();
    // A second expired reply was read while the user was still held ...
    EXPECT_TRUE(helper->handleSessionExpireResponState(4));
    // ... but "确定" is tapped before its alert work runs.
    ASSERT_TRUE(ui.tap("确定"));
    settle();
    EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
    EXPECT_EQ(alertWindows(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"logout"}));
}

} // namespace
} // namespace vk::test
