// The real app in its window on the X display, driven with xdotool as a
// person would: the person icon, the phone and password fields, the login
// button. Runs where a display is (CI starts it under xvfb-run).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "common/ColorHelpers.h"
#include "platform/crypto/Digest.h"
#include "platform/render/Image.h"
#include "platform/storage/FileIO.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ServiceTest.h"
#include "WindowTestSupport.h"

#ifndef VELKOR_APP_PATH
#error "VELKOR_APP_PATH must name the app's program"
#endif

namespace vk::test {
namespace {

using namespace window;

// Where a person touches, in screen points, worked out by the app's own
// layout in this process.
struct Targets {
    Point personIcon, phoneField, passwordField, logInButton;
};

class WindowLoginTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        for (ServiceDouble* s : {&service, &appService}) {
            s->reply("WelcomePic", {{"result", 0}, {"tip", "无"}});
            s->reply("CheckUpgrade", {{"result", 0}, {"tip", "已是最新版本"}});
            s->reply("AccountInfo", {{"result", 0}, {"tip", "无"}});
        }
        UserModel user = sampleUser(42);
        user.ShopURL.reset();
        appService.reply("Login", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
    }
    void TearDown() override {
        delegate.reset();
        ServiceTest::TearDown();
    }

    // Launches the app here, on the same screen, and goes through the same
    // taps, noting where each target is when it is touched.
    Targets layout(Size screen) {
        DeviceProfile profile;
        profile.model = "iPhone7,1";
        profile.screenSize = screen;
        profile.screenScale = 2;
        Device::configure(profile);
        Application::shared().resetForTesting();
        delegate = std::make_shared<AppDelegate>();
        Application::shared().setDelegate(delegate);
        EXPECT_TRUE(Application::shared().launch());
        advance(1);

        Targets t;
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        EXPECT_NE(navigation, nullptr);
        if (!navigation) return t;
        auto items = navigation->navigationBar().rightItemViews();
        EXPECT_EQ(items.size(), 1u);
        if (items.empty() || !items[0]) return t;
        t.personIcon = centre(ui.visibleRect(*items[0]));
        EXPECT_TRUE(ui.tap(items[0].get()));
        advance(1);

        std::shared_ptr<LogInViewController> login;
        for (ViewController* c = delegate->tabBarController().get(); c; c = c->presentedViewController())
            if (auto* navi = dynamic_cast<LogInNaviViewController*>(c)) login = navi->logInViewController();
        EXPECT_NE(login, nullptr);
        if (!login) return t;
        t.phoneField = centre(ui.visibleRect(login->userTextField()));
        EXPECT_TRUE(ui.tap(&login->userTextField()));
        advance(1);
        t.passwordField = centre(ui.visibleRect(login->pwdTextField()));
        EXPECT_TRUE(ui.tap(&login->pwdTextField()));
        advance(1);
        t.logInButton = centre(ui.visibleRect(login->logInButton()));
        return t;
    }

    std::shared_ptr<AppDelegate> delegate;
    ServiceDouble appService;
};

TEST_F(WindowLoginTest, APersonLogsInThroughTheWindowAndTheLoginScreenGoesAway) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "DISPLAY is not set: run this test on an X display (for example under xvfb-run -a)";
    ASSERT_TRUE(runCommand("command -v xdotool")) << "xdotool is not installed (scripts/setup.sh installs it)";

    // The window is the screen at its pixel size: the scale that fits the display.
    auto geometry = runCommand("xdotool getdisplaygeometry");
    ASSERT_TRUE(geometry) << "xdotool cannot reach the display " << display;
    int displayWidth = 0, displayHeight = 0;
    ASSERT_EQ(std::sscanf(geometry->c_str(), "%d %d", &displayWidth, &displayHeight), 2);
    const Size screen{320, 568};
    const int scale = displayWidth >= screen.width * 2 && displayHeight >= screen.height * 2 ? 2 : 1;

    const Targets targets = layout(screen);
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";

    // The app's own world: settings pointing at its double, a fresh data folder.
    const auto shots = dataRoot / "shots";
    const auto appData = dataRoot / "app-data";
    std::filesystem::create_directories(appData);
    auto settings = testSettings();
    settings["service"]["host"] = appService.host();
    settings["service"]["port"] = appService.port();
    settings["reachability"]["probeHost"] = appService.hostAndPort();
    settings["storage"]["dataRoot"] = appData.string();
    settings["device"]["screen"] = {{"width", screen.width}, {"height", screen.height}, {"scale", scale}};
    const auto settingsFile = dataRoot / "settings.json";
    std::ofstream(settingsFile) << settings.dump(2);

    AppProcess app;
    ASSERT_TRUE(app.start(settingsFile, shots));
    ASSERT_TRUE(pollUntil([&] { return appService.commands().size() >= 3 || !app.running(); }, 30))
        << "the app sent no launch commands";
    ASSERT_TRUE(app.running()) << "the app ended at launch";

    const std::string pidText = std::to_string(app.pid());
    auto found = runCommand("timeout 20 xdotool search --sync --onlyvisible --pid " + pidText);
    ASSERT_TRUE(found) << "the app's window did not show";
    const std::string window = found->substr(0, found->find('\n'));
    xdo("windowmove --sync " + window + " 0 0");
    xdo("windowactivate --sync " + window);  // needs a window manager; focus below does without
    ASSERT_TRUE(xdo("windowfocus --sync " + window));

    auto click = [&](Point p) {
        return xdo("mousemove --window " + window + " " + std::to_string(int(p.x * scale)) + " " +
                   std::to_string(int(p.y * scale)) + " click 1");
    };
    // One key at a time, each seen on screen before the next: a slow app
    // (a sanitizer build) must not get a key before it has taken the click
    // or the key before it.
    auto changesScreen = [&](const std::function<bool()>& act) {
        auto before = settledSnapshot(shots);
        if (!before || !act()) return false;
        return pollUntil(
            [&] {
                auto now = settledSnapshot(shots, 10);
                return now && now->pngData() != before->pngData();
            },
            30);
    };
    auto type = [&](const std::string& text) {
        for (char c : text) {
            if (!changesScreen([&] { return xdo("type " + std::string(1, c)); })) return false;
        }
        return true;
    };

    const Color navigationBar = ColorHelpers::colorFromHexCode("#28a0ec");
    const Point underTitle{4, 40};  // in the navigation bar, clear of its items

    auto shell = settledSnapshot(shots);
    ASSERT_NE(shell, nullptr) << "no snapshots from the window in " << shots;
    EXPECT_TRUE(near(at(*shell, scale, underTitle), navigationBar));

    // The person icon: the login screens slide up.
    ASSERT_TRUE(click(targets.personIcon));
    auto loginShown = settledSnapshot(shots);
    ASSERT_NE(loginShown, nullptr);
    ASSERT_FALSE(near(at(*loginShown, scale, underTitle), navigationBar)) << "the login screen did not show";

    // Digits only: xdotool types letters through keycodes it may remap on the
    // fly, which a busy display can misread.
    const std::string phone = "13912345678", password = "20261214";
    ASSERT_TRUE(changesScreen([&] { return click(targets.phoneField); })) << "the phone field took no focus";
    ASSERT_TRUE(type(phone));
    ASSERT_TRUE(changesScreen([&] { return click(targets.passwordField); })) << "the password field took no focus";
    ASSERT_TRUE(type(password));
    ASSERT_TRUE(click(targets.logInButton));

    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("Login").empty(); }, 30)) << "no Login arrived";
    auto logins = appService.requestsFor("Login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].value("phoneNo"), phone);
    EXPECT_EQ(logins[0].value("Password"), crypto::md5Hex(password));

    // The login screens slide down: the bar is back, the fields are gone.
    std::shared_ptr<Image> after;
    ASSERT_TRUE(pollUntil(
        [&] {
            after = settledSnapshot(shots, 10);
            return after && near(at(*after, scale, underTitle), navigationBar);
        },
        40))
        << "the login screen stayed";
    for (Point p : {targets.phoneField, targets.passwordField, targets.logInButton}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(at(*after, scale, p), at(*shell, scale, p));
        EXPECT_NE(at(*after, scale, p), at(*loginShown, scale, p));
    }
    EXPECT_TRUE(app.running());
    const pid_t pid = app.pid();
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
    EXPECT_NE(kill(pid, 0), 0) << "the app is still there";
}

} // namespace
} // namespace vk::test
