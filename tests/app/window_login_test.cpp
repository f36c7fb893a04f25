// The real app in its window on the X display, driven with xdotool as a
// person would: the login screens that a fresh start shows, the phone and
// password fields, the login button; then the dial pad's keys, the call
// button and the calling overlay's hang-up. Runs where a display is (CI
// starts it under xvfb-run).

#include <signal.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "call/CallKeyboardView.h"
#include "call/MakeCallViewController.h"
#include "model/CallHistoryDBHelper.h"
#include "platform/crypto/Digest.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/SecretServiceStore.h"
#include "platform/ui/AlertView.h"
#include "service/NetworkHelper.h"

namespace vk::test {
namespace {

using namespace window;

// Where the dial screen's keys are for a screen (below the 64-point bars):
// with the pad low (no number yet) and raised.
Point dialKey(Size screen, int tag, bool raised) {
    const auto layout = DialScreenLayout::forScreen(screen);
    const Rect pad = raised ? layout.raisedPad : layout.lowPad;
    const double width = screen.width / 3;
    return {(tag % 3) * width + width / 2,
            64 + pad.y + CallKeyboardView::kBarHeight + (tag / 3) * CallKeyboardView::kKeyHeight + 25};
}
Point callButton(Size screen) {
    const auto layout = DialScreenLayout::forScreen(screen);
    return {screen.width / 2, 64 + layout.raisedPad.y + CallKeyboardView::kBarHeight + 207.5 + 20};
}
// The calling overlay's hang-up button.
Point hangUpButton(Size screen) { return {screen.width / 2, screen.height - 80 * screen.height / 480 + 25}; }

// A session bus with an unlocked Secret Service of its own, keeping its
// keyring in `folder`: what the app stores there is this test's alone, and
// nothing a person or an earlier run stored comes back into the fields.
class PrivateSession {
public:
    bool start(const std::filesystem::path& folder) {
        auto started = runCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        if (!started) return false;
        std::istringstream lines(*started);
        std::getline(lines, address_);
        lines >> daemon_;
        if (address_.empty() || daemon_ <= 0) return false;
        std::filesystem::create_directories(folder);
        const std::string env = "env DBUS_SESSION_BUS_ADDRESS='" + address_ + "' XDG_DATA_HOME='" + folder.string() + "' ";
        // In the foreground of a background shell, so that its id is known.
        auto keyring = runCommand(env + "sh -c 'echo -n velkor-test | gnome-keyring-daemon --foreground --unlock "
                                        "--components=secrets >/dev/null 2>&1 & echo $!'");
        if (!keyring || (keyring_ = std::atoi(keyring->c_str())) <= 0) return false;
        // Ready once the Secret Service's name is taken on the bus.
        return pollUntil(
            [&] {
                auto owned = runCommand(env + "dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                              "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                                              "string:org.freedesktop.secrets");
                return owned && owned->find("boolean true") != std::string::npos;
            },
            20);
    }
    ~PrivateSession() {
        if (keyring_ > 0) kill(keyring_, SIGTERM);
        if (daemon_ > 0) kill(daemon_, SIGTERM);
    }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t daemon_ = -1, keyring_ = -1;
};

class WindowLoginTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (ServiceDouble* s : {&service, &appService}) {
            replyToLaunch(*s);
        }
        UserModel user = sampleUser(42);
        user.ShopURL.reset();
        appService.reply("Login", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
    }

    // Launches the app here, on the same screen, and goes through the same
    // taps, noting where each target is when it is touched. A fresh start
    // shows the login screens over the dial screen.
    LaunchLogInTargets layout() {
        return launchAndLogInHere(sampleUser(42)).value_or(LaunchLogInTargets{});
    }
};

TEST_F(WindowLoginTest, APersonLogsInAndPlacesACallThroughTheWindow) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Size screen = kScreen;
    const LaunchLogInTargets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";

    // The app's own session bus, with a keyring that holds what it stores.
    ASSERT_TRUE(runCommand("command -v dbus-daemon && command -v gnome-keyring-daemon"))
        << "dbus and gnome-keyring are not installed (scripts/setup.sh installs them)";
    PrivateSession session;
    ASSERT_TRUE(session.start(dataRoot / "keyring")) << "no session bus with a Secret Service could be started";
    ASSERT_NO_FATAL_FAILURE(startApp(appSettings(appService), &appService, session.address()));
    auto click = [&](Point p) { return driver.click(p); };
    auto changesScreen = [&](const std::function<bool()>& act) { return driver.changesScreen(act); };

    // Nobody is logged in: the login screens cover the dial screen.
    auto loginShown = logInScreensAtLaunch();
    ASSERT_TRUE(loginShown);

    // Digits only: xdotool types letters through keycodes it may remap on the
    // fly, which a busy display can misread.
    const std::string phone = "13912345678", password = "20261214";
    ASSERT_TRUE(window::logInThroughWindow(driver, targets, phone, password));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("Login").empty(); }, 30)) << "no Login arrived";
    auto logins = appService.requestsFor("Login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].value("phoneNo"), phone);
    EXPECT_EQ(logins[0].value("Password"), crypto::md5Hex(password));

    // The login screens slide down: the bar is back, the fields are gone.
    auto after = showsNavigationBar(driver, 40);
    ASSERT_TRUE(after) << "the login screen stayed";
    for (Point p : {targets.phoneField, targets.passwordField, targets.logInButton}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_NE(at(*after, scale, p), at(*loginShown, scale, p));
    }
    // The login went to the Secret Service, where the next start finds it.
    struct BusOfThisProcess {
        std::optional<std::string> before;
        explicit BusOfThisProcess(const std::string& address) {
            if (const char* b = std::getenv("DBUS_SESSION_BUS_ADDRESS")) before = b;
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        }
        ~BusOfThisProcess() {
            if (before) setenv("DBUS_SESSION_BUS_ADDRESS", before->c_str(), 1);
            else unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    } bus(session.address());
    auto keyring = SecretServiceStore::connect();
    ASSERT_TRUE(keyring) << "the app's session had no usable Secret Service";
    EXPECT_TRUE(pollUntil([&] { return keyring->get("Password") == sampleUser(42).Password; }, 10))
        << "the credential did not reach the Secret Service";
    EXPECT_EQ(keyring->get("enablePassWord"), password);


    // The dial pad: 1 0 0 8 6, each key seen on screen, then the call button.
    appService.reply("Call", {{"result", 1}, {"tip", ""}});
    appService.reply("CancelCall", {{"result", 1}, {"tip", ""}});
    const int keys[] = {0, 10, 10, 7, 5};  // tags of 1, 0, 0, 8, 6
    bool raised = false;
    for (int tag : keys) {
        ASSERT_TRUE(changesScreen([&] { return click(dialKey(screen, tag, raised)); })) << "key tag " << tag;
        raised = true;
    }
    auto typed = settledSnapshot(shots);
    ASSERT_NE(typed, nullptr);
    ASSERT_TRUE(click(callButton(screen)));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("Call").empty(); }, 30)) << "no Call arrived";
    EXPECT_EQ(appService.requestsFor("Call")[0].value("PhoneNo"), "10086");
    const Color overlayColour = Color::rgba(0.129f, 0.133f, 0.129f);
    ASSERT_TRUE(showsAt(driver, kUnderTitle, overlayColour, kWindowColorTolerance, 30)) << "the calling overlay did not show";

    // Hang up: CancelCall, the overlay fades, the dial screen is back.
    ASSERT_TRUE(click(hangUpButton(screen)));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("CancelCall").empty(); }, 30)) << "no CancelCall";
    ASSERT_TRUE(showsNavigationBar(driver, 30)) << "the overlay stayed";

    // The call's record stands among the matches at once, and a tap on it
    // places a second call with its number: the overlay again.
    const Point firstMatch{screen.width / 2, 64 + 35};
    ASSERT_TRUE(settlesOn(driver, [&](const Image& now) { return inkIn(now, scale, {10, 64 + 10, 150, 25}, Color::whiteColor()) > 20; }, 30))
        << "the record is not among the matches after the overlay closed";
    ASSERT_TRUE(click(firstMatch));
    ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("Call").size() >= 2; }, 30)) << "no second Call arrived";
    EXPECT_EQ(appService.requestsFor("Call")[1].value("PhoneNo"), "10086");
    ASSERT_TRUE(showsAt(driver, kUnderTitle, overlayColour, kWindowColorTolerance, 30))
        << "the calling overlay did not show for the match";
    ASSERT_TRUE(click(hangUpButton(screen)));
    ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("CancelCall").size() >= 2; }, 30)) << "no second CancelCall";
    ASSERT_TRUE(showsNavigationBar(driver, 30)) << "the overlay stayed";

    // Both calls' records are stored, and one more key keeps them among the matches.
    {
        AppPaths::install(appData);
        auto records = CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords();
        ASSERT_TRUE(records);
        ASSERT_EQ(records->size(), 2u);
        for (const auto& record : *records) {
            EXPECT_EQ(record.CallNo, "10086");
            EXPECT_EQ(record.CallNoName, "中国移动客服");
        }
    }
    ASSERT_TRUE(changesScreen([&] { return click(dialKey(screen, 11, true)); }));  // del: 1008
    auto withRecord = settledSnapshot(shots);
    ASSERT_NE(withRecord, nullptr);
    // The first match row (the 70 points under the bars) now holds the record.
    int changed = 0;
    for (double y = 64; y < 64 + 70; y += 1)
        for (double x = 0; x < screen.width; x += 1)
            changed += at(*withRecord, scale, {x, y}) != at(*typed, scale, {x, y}) ? 1 : 0;
    EXPECT_GT(changed, 100) << "no record row among the matches";
    EXPECT_TRUE(app.running());
    const pid_t pid = app.pid();
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
    EXPECT_NE(kill(pid, 0), 0) << "the app is still there";
}

// The session ends on the service while a person uses the dial screen: the
// account asked after a call is answered as expired, the alert's button
// logs out, and the login screens come up over the dial screen, without a
// way back.
TEST_F(WindowLoginTest, AnExpiredSessionBringsTheLoginScreensOverTheDialScreen) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Size screen = kScreen;
    const LaunchLogInTargets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    // Where the expiry alert takes its button.
    Point alertButton;
    {
        auto alert = View::make<AlertView>("", NetworkHelper::kSessionExpiredText, NetworkHelper::kSessionExpiredButton);
        alert->show();
        advance(1);
        View* button = alert->buttonView(0);
        ASSERT_NE(button, nullptr);
        alertButton = centre(ui.visibleRect(*button));
        alert->dismiss();
    }

    ASSERT_NO_FATAL_FAILURE(startApp(appSettings(appService), &appService));
    auto launchLogin = logInScreensAtLaunch();
    ASSERT_TRUE(launchLogin);
    ASSERT_TRUE(logInThroughWindow(targets, "13912345678", "20261214"));

    appService.reply("Call", {{"result", 1}, {"tip", ""}});
    appService.reply("CancelCall", {{"result", 1}, {"tip", ""}});
    appService.reply("AccountInfo", {{"result", 4}, {"tip", "登录已失效"}});
    const size_t accountInfosBefore = appService.requestsFor("AccountInfo").size();
    bool raised = false;
    for (int tag : {0, 10, 10, 7, 5}) {
        ASSERT_TRUE(driver.changesScreen([&] { return driver.click(dialKey(screen, tag, raised)); })) << "key tag " << tag;
        raised = true;
    }
    ASSERT_TRUE(driver.click(callButton(screen)));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("Call").empty(); }, 30)) << "no Call arrived";
    ASSERT_TRUE(showsAt(driver, kUnderTitle, Color::rgba(0.129f, 0.133f, 0.129f), kWindowColorTolerance, 30))
        << "the calling overlay did not show";
    ASSERT_TRUE(driver.click(hangUpButton(screen)));
    ASSERT_TRUE(showsNavigationBar(driver, 30)) << "the overlay stayed";

    // The account asked 3 s later is answered as expired: the alert, whose
    // button logs out; the login screens cover the dial screen.
    ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("AccountInfo").size() > accountInfosBefore; }, 30))
        << "no AccountInfo after the call";
    auto alerted = settlesOn(driver, [&](const Image& now) { return !showsNavigationBar(now, scale); }, 30);
    ASSERT_TRUE(alerted) << "no alert over the dial screen";
    ASSERT_TRUE(driver.click(alertButton));
    // As at a visitor's launch: the login button where it was, and no back
    // item at the top left.
    const Rect backCorner{0, 20, 60, 44};
    auto loginShown = settlesOn(
        driver,
        [&](const Image& now) {
            return !showsNavigationBar(now, scale) &&
                   colorNear(at(now, scale, targets.logInButton), at(*launchLogin, scale, targets.logInButton),
                             kWindowColorTolerance) &&
                   !differsIn(now, *launchLogin, scale, backCorner);
        },
        30);
    ASSERT_TRUE(loginShown) << "the login screens did not come up as for a visitor after the expiry";
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace vk::test
