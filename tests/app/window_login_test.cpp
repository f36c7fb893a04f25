// The real app in its window on the X display, driven with xdotool as a
// person would: the login screens that a fresh start shows, the phone and
// password fields, the login button; then the dial pad's keys, the call
// button and the calling overlay's hang-up. Runs where a display is (CI
// starts it under xvfb-run).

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
#include <memory>
#include <string_view>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "call/CallHistoryDBHelper.h"
#include "call/CallKeyboardView.h"
#include "call/CallingView.h"
#include "call/MakeCallViewController.h"
#include "common/ColorHelpers.h"
#include "platform/crypto/Digest.h"
#include "platform/render/Image.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/SecretServiceStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ColorMatch.h"
#include "support/ServiceTest.h"

#ifndef VELKOR_APP_PATH
#error "VELKOR_APP_PATH must name the app's program"
#endif

namespace vk::test {
namespace {

using Steady = std::chrono::steady_clock;

// Polls (real time) until done() holds or the limit passes.
bool pollUntil(const std::function<bool()>& done, double limit) {
    const auto end = Steady::now() + std::chrono::duration<double>(limit);
    while (Steady::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Runs a command; its standard output, or nothing when it failed.
std::optional<std::string> runCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 256> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    int status = pclose(pipe.release());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

bool xdo(const std::string& args) { return runCommand("xdotool " + args).has_value(); }

Point centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Where a person touches, in screen points, worked out by the app's own
// layout in this process.
struct Targets {
    Point phoneField, passwordField, logInButton;
};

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

// The app's program, started with its own settings, data and snapshot folder.
class AppProcess {
public:
    // `busAddress`: the session bus the app talks to.
    bool start(const std::filesystem::path& settings, const std::filesystem::path& shots,
               const std::string& busAddress) {
        // Made before the fork: the child of a threaded process only execs.
        const std::string s = settings.string(), d = shots.string();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.emplace_back(*e);
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            execle(VELKOR_APP_PATH, "velkor", "--settings", s.c_str(), "--snapshot", d.c_str(), "--snapshot-every",
                   "0.2", static_cast<char*>(nullptr), envp.data());
            _exit(127);
        }
        return true;
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    // SIGTERM, then SIGKILL if it does not end in time; true when it ended on its own.
    bool stop() {
        if (pid_ <= 0) return true;
        kill(pid_, SIGTERM);
        int status = 0;
        bool ended = pollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 10);
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        return ended;
    }
    ~AppProcess() { stop(); }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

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
    // taps, noting where each target is when it is touched. A fresh start
    // shows the login screens over the dial screen.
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

// The newest periodic snapshot's number (0 when none).
int newestSnapshot(const std::filesystem::path& dir) {
    static const std::regex name(R"(every-(\d+)\.png)");
    int newest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, m, name)) newest = std::max(newest, std::stoi(m[1]));
    }
    return newest;
}

std::shared_ptr<Image> readSnapshot(const std::filesystem::path& dir, int n) {
    char file[32];
    std::snprintf(file, sizeof file, "every-%04d.png", n);
    auto bytes = readFile(dir / file);
    return bytes ? Image::decode(*bytes, 1) : nullptr;
}

// A snapshot taken after now (the app draws what it shows by then).
std::shared_ptr<Image> nextSnapshot(const std::filesystem::path& dir) {
    const int after = newestSnapshot(dir) + 1;  // the newest may predate what was just done
    if (!pollUntil([&] { return newestSnapshot(dir) > after; }, 20)) return nullptr;
    return readSnapshot(dir, newestSnapshot(dir));
}

// Waits until two snapshots in a row show the same picture (animations over).
std::shared_ptr<Image> settledSnapshot(const std::filesystem::path& dir, double limit = 30) {
    std::shared_ptr<Image> last = nextSnapshot(dir);
    const auto end = Steady::now() + std::chrono::duration<double>(limit);
    while (last && Steady::now() < end) {
        auto next = nextSnapshot(dir);
        if (!next) return nullptr;
        if (next->pngData() == last->pngData()) return next;
        last = next;
    }
    return nullptr;
}

// Pixels (in points) of the picture at a screen point.
Color at(const Image& image, double scale, Point p) { return image.pixel(int(p.x * scale), int(p.y * scale)); }

TEST_F(WindowLoginTest, APersonLogsInAndPlacesACallThroughTheWindow) {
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

    ASSERT_TRUE(runCommand("command -v dbus-daemon && command -v gnome-keyring-daemon"))
        << "dbus and gnome-keyring are not installed (scripts/setup.sh installs them)";
    PrivateSession session;
    ASSERT_TRUE(session.start(dataRoot / "keyring")) << "no session bus with a Secret Service could be started";

    AppProcess app;
    ASSERT_TRUE(app.start(settingsFile, shots, session.address()));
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

    // Nobody is logged in: the login screens cover the dial screen.
    auto loginShown = settledSnapshot(shots);
    ASSERT_NE(loginShown, nullptr) << "no snapshots from the window in " << shots;
    ASSERT_FALSE(colorNear(at(*loginShown, scale, underTitle), navigationBar, 3.0f / 255)) << "the login screen did not show";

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
            return after && colorNear(at(*after, scale, underTitle), navigationBar, 3.0f / 255);
        },
        40))
        << "the login screen stayed";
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
    std::shared_ptr<Image> calling;
    ASSERT_TRUE(pollUntil(
        [&] {
            calling = settledSnapshot(shots, 10);
            return calling && colorNear(at(*calling, scale, underTitle), overlayColour, 3.0f / 255);
        },
        30))
        << "the calling overlay did not show";

    // Hang up: CancelCall, the overlay fades, the dial screen is back.
    ASSERT_TRUE(click(hangUpButton(screen)));
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("CancelCall").empty(); }, 30)) << "no CancelCall";
    std::shared_ptr<Image> back;
    ASSERT_TRUE(pollUntil(
        [&] {
            back = settledSnapshot(shots, 10);
            return back && colorNear(at(*back, scale, underTitle), navigationBar, 3.0f / 255);
        },
        30))
        << "the overlay stayed";

    // The call's record is stored, and one more key shows it among the matches.
    {
        AppPaths::install(appData);
        auto records = CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords();
        ASSERT_TRUE(records);
        ASSERT_EQ(records->size(), 1u);
        EXPECT_EQ(records->front().CallNo, "10086");
        EXPECT_EQ(records->front().CallNoName, "中国移动客服");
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

} // namespace
} // namespace vk::test
