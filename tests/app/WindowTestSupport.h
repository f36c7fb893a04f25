#pragma once

// Helpers of the window tests: the real app in its window on the X display,
// driven with xdotool, watched through its periodic snapshots.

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
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "app/AppDelegate.h"
#include "model/UserModel.h"
#include "platform/crypto/Digest.h"
#include "platform/device/Device.h"
#include "platform/render/Color.h"
#include "platform/render/Geometry.h"
#include "platform/render/Image.h"
#include "platform/storage/FileIO.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "service/UserModuleData.h"
#include "support/ColorMatch.h"
#include "support/ServiceTest.h"
#include "support/UiDriver.h"
#include "text/ColorHelpers.h"

#ifndef VELKOR_APP_PATH
#error "VELKOR_APP_PATH must name the app's program"
#endif
#ifndef VELKOR_LOCALSERVICE_PROGRAM
#error "VELKOR_LOCALSERVICE_PROGRAM must name the local service's program"
#endif
#ifndef VELKOR_LOCAL_SETTINGS_SCRIPT
#error "VELKOR_LOCAL_SETTINGS_SCRIPT must name the run command's key and settings step"
#endif

namespace vk::test::window {

using Steady = std::chrono::steady_clock;

// Polls (real time) until done() holds or the limit passes.
inline bool pollUntil(const std::function<bool()>& done, double limit) {
    const auto end = Steady::now() + std::chrono::duration<double>(limit);
    while (Steady::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Runs a command; its standard output, or nothing when it failed.
inline std::optional<std::string> runCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 256> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    int status = pclose(pipe.release());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

inline bool xdo(const std::string& args) { return runCommand("xdotool " + args).has_value(); }

inline Point centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The login screens presented over the app's tab bar (a fresh start with
// nobody logged in shows them over the dial screen), or nullptr.
inline LogInNaviViewController* shownLogInScreens(AppDelegate& delegate) {
    for (ViewController* c = delegate.tabBarController().get(); c; c = c->presentedViewController())
        if (auto* navi = dynamic_cast<LogInNaviViewController*>(c)) return navi;
    return nullptr;
}

// How many points of the screen rectangle differ from `background` (text
// or a picture drawn there).
inline int inkIn(const Image& image, double scale, const Rect& r, Color background) {
    int ink = 0;
    for (double y = r.y; y < r.maxY(); y += 0.5)
        for (double x = r.x; x < r.maxX(); x += 0.5) {
            const Color c = image.pixel(int(x * scale), int(y * scale));
            auto off = [](float a, float b) { return std::abs(a - b) > 24.0f / 255; };
            if (off(c.red, background.red) || off(c.green, background.green) || off(c.blue, background.blue)) ++ink;
        }
    return ink;
}

// The app's program, started with its own settings, data and snapshot folder.
class AppProcess {
public:
    // `busAddress`: the session bus the app talks to. Without one the app
    // has no session bus: it keeps its credentials in memory and leaves the
    // session's keyring alone.
    bool start(const std::filesystem::path& settings, const std::filesystem::path& shots,
               const std::optional<std::string>& busAddress = std::nullopt) {
        // Made before the fork: the child of a threaded process only execs.
        const std::string s = settings.string(), d = shots.string();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.emplace_back(*e);
        if (busAddress) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + *busAddress);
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

// The app's periodic snapshots: "every-0001.png", "every-0002.png", ... in
// its snapshot folder, numbered one after another, each renamed into place
// whole.
inline std::filesystem::path snapshotFile(const std::filesystem::path& dir, int n) {
    char file[32];
    std::snprintf(file, sizeof file, "every-%04d.png", n);
    return dir / file;
}

// The newest periodic snapshot's number (0 when none). The numbers run on
// without a gap, so a few look-ups find it, however many there are.
inline int newestSnapshot(const std::filesystem::path& dir) {
    auto exists = [&](int n) {
        std::error_code ec;
        return std::filesystem::exists(snapshotFile(dir, n), ec);
    };
    int low = 0, high = 1;  // low exists (or is 0), high does not
    while (exists(high)) {
        low = high;
        high *= 2;
    }
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (exists(middle) ? low : high) = middle;
    }
    return low;
}

// One periodic snapshot as the app wrote it: two of them show the same
// picture when their bytes are the same.
struct Snapshot {
    int number = 0;
    std::string png;

    std::shared_ptr<Image> image() const { return Image::decode(png, 1); }
};

inline std::optional<Snapshot> readSnapshotFile(const std::filesystem::path& dir, int n) {
    auto bytes = readFile(snapshotFile(dir, n));
    if (!bytes) return std::nullopt;
    return Snapshot{n, std::move(*bytes)};
}

inline std::shared_ptr<Image> readSnapshot(const std::filesystem::path& dir, int n) {
    auto snapshot = readSnapshotFile(dir, n);
    return snapshot ? snapshot->image() : nullptr;
}

// The newest snapshot once there is one newer than number `after`.
inline std::optional<Snapshot> snapshotAfter(const std::filesystem::path& dir, int after, double limit = 20) {
    int newest = 0;
    if (!pollUntil([&] { return (newest = newestSnapshot(dir)) > after; }, limit)) return std::nullopt;
    return readSnapshotFile(dir, newest);
}

// A snapshot taken after now: the newest may be on its way from a picture
// taken before what was just done.
inline std::optional<Snapshot> snapshotFromNow(const std::filesystem::path& dir) {
    return snapshotAfter(dir, newestSnapshot(dir) + 1);
}

inline std::shared_ptr<Image> nextSnapshot(const std::filesystem::path& dir) {
    auto snapshot = snapshotFromNow(dir);
    return snapshot ? snapshot->image() : nullptr;
}

// The first snapshot from now that the next one repeats (animations over).
inline std::optional<Snapshot> settledSnapshotFile(const std::filesystem::path& dir, double limit = 30) {
    auto last = snapshotFromNow(dir);
    const auto end = Steady::now() + std::chrono::duration<double>(limit);
    while (last && Steady::now() < end) {
        auto next = snapshotAfter(dir, last->number);
        if (!next) return std::nullopt;
        if (next->png == last->png) return next;
        last = std::move(next);
    }
    return std::nullopt;
}

// Waits until two snapshots in a row show the same picture (animations over).
inline std::shared_ptr<Image> settledSnapshot(const std::filesystem::path& dir, double limit = 30) {
    auto settled = settledSnapshotFile(dir, limit);
    return settled ? settled->image() : nullptr;
}

// Pixels (in points) of the picture at a screen point.
inline Color at(const Image& image, double scale, Point p) { return image.pixel(int(p.x * scale), int(p.y * scale)); }

// Whether any point of the screen rectangle differs between the pictures.
inline bool differsIn(const Image& a, const Image& b, double scale, const Rect& r) {
    for (double y = r.y; y < r.maxY(); y += 0.5)
        for (double x = r.x; x < r.maxX(); x += 0.5)
            if (at(a, scale, {x, y}) != at(b, scale, {x, y})) return true;
    return false;
}

// The scale at which a phone screen fits the display (2 when it fits twice).
inline std::optional<int> displayScale(Size screen) {
    auto geometry = runCommand("xdotool getdisplaygeometry");
    if (!geometry) return std::nullopt;
    int width = 0, height = 0;
    if (std::sscanf(geometry->c_str(), "%d %d", &width, &height) != 2) return std::nullopt;
    return width >= screen.width * 2 && height >= screen.height * 2 ? 2 : 1;
}

// Clicks and keys for the app's window, each waited for on its snapshots.
struct WindowDriver {
    std::filesystem::path shots;
    std::string window;
    int scale = 1;

    // Finds the app's window, puts it at the display's corner and focuses it.
    bool attach(pid_t pid) {
        auto found = runCommand("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(pid));
        if (!found) return false;
        window = found->substr(0, found->find('\n'));
        xdo("windowmove --sync " + window + " 0 0");
        xdo("windowactivate --sync " + window);  // needs a window manager; focus below does without
        return xdo("windowfocus --sync " + window);
    }
    bool click(Point p) const { return xdo("mousemove --window " + window + " " + pixels(p) + " click 1"); }
    // Presses and holds for the seconds, as a long press.
    bool press(Point p, double seconds) const {
        return xdo("mousemove --window " + window + " " + pixels(p) + " mousedown 1 sleep " + std::to_string(seconds) +
                   " mouseup 1");
    }
    // A key of the keyboard, sent to the window.
    bool key(const std::string& name) const { return xdo("key --window " + window + " " + name); }
    // The window's pixel position of a screen point, as xdotool takes it.
    std::string pixels(Point p) const { return std::to_string(int(p.x * scale)) + " " + std::to_string(int(p.y * scale)); }
    // One key at a time, each seen on screen before the next: a slow app
    // (a sanitizer build) must not get a key before it has taken the click
    // or the key before it.
    bool changesScreen(const std::function<bool()>& act) const {
        auto before = settledSnapshotFile(shots);
        return before && changesScreenFrom(*before, act);
    }
    // What act() does changes the settled picture `before` (the one it was
    // done on); the settled picture after it, which `before` becomes.
    bool changesScreenFrom(Snapshot& before, const std::function<bool()>& act) const {
        if (!act()) return false;
        std::optional<Snapshot> now;
        if (!pollUntil(
                [&] {
                    now = settledSnapshotFile(shots, 10);
                    return now && now->png != before.png;
                },
                30))
            return false;
        before = std::move(*now);
        return true;
    }
    // Digits only: xdotool types letters through keycodes it may remap on
    // the fly, which a busy display can misread. Each key's picture is the
    // one the next key is typed on.
    bool type(const std::string& text) const {
        auto shown = settledSnapshotFile(shots);
        return shown && typeFrom(*shown, text);
    }
    // Types on the settled picture `shown`, which becomes the last key's.
    bool typeFrom(Snapshot& shown, const std::string& text) const {
        for (char c : text) {
            if (!changesScreenFrom(shown, [&] { return xdo("type " + std::string(1, c)); })) return false;
        }
        return true;
    }
};

// Where the login screens that a fresh start shows take a person's touches.
struct LaunchLogInTargets {
    Point phoneField, passwordField, logInButton;
};

// In this process: notes where the launch login screens' fields and button
// are (each field tapped, as a person does, before the next is looked at),
// then logs the user in there so the road behind them can be laid out.
inline std::optional<LaunchLogInTargets> logInAtLaunch(UiDriver& ui, AppDelegate& delegate, const UserModel& user) {
    auto* screens = shownLogInScreens(delegate);
    if (!screens) return std::nullopt;
    auto login = screens->logInViewController();
    LaunchLogInTargets t;
    t.phoneField = centre(ui.visibleRect(login->userTextField()));
    if (!ui.tap(&login->userTextField())) return std::nullopt;
    ui.advance(1);
    t.passwordField = centre(ui.visibleRect(login->pwdTextField()));
    if (!ui.tap(&login->pwdTextField())) return std::nullopt;
    ui.advance(1);
    t.logInButton = centre(ui.visibleRect(login->logInButton()));
    login->setUser(user);
    ui.advance(1);
    if (shownLogInScreens(delegate)) return std::nullopt;
    return t;
}

// In the window: the phone and password typed into the launch login
// screens' fields, then the login button clicked.
inline bool logInThroughWindow(const WindowDriver& driver, const LaunchLogInTargets& t, const std::string& phone,
                               const std::string& password) {
    auto shown = settledSnapshotFile(driver.shots);
    return shown && driver.changesScreenFrom(*shown, [&] { return driver.click(t.phoneField); }) &&
           driver.typeFrom(*shown, phone) &&
           driver.changesScreenFrom(*shown, [&] { return driver.click(t.passwordField); }) &&
           driver.typeFrom(*shown, password) && driver.click(t.logInButton);
}

// The first picture the window settles on, within the limit (seconds), of
// which `holds` is true; nullptr when none is.
inline std::shared_ptr<Image> settlesOn(const WindowDriver& driver, const std::function<bool(const Image&)>& holds,
                                        double limit) {
    std::shared_ptr<Image> found;
    pollUntil(
        [&] {
            auto now = settledSnapshot(driver.shots, 10);
            if (!now || !holds(*now)) return false;
            found = now;
            return true;
        },
        limit);
    return found;
}

// The first picture the window settles on, within the limit (seconds),
// with the colour at the point.
inline std::shared_ptr<Image> showsAt(const WindowDriver& driver, Point p, Color color, float tolerance,
                                      double limit) {
    return settlesOn(driver, [&](const Image& now) { return colorNear(at(now, driver.scale, p), color, tolerance); },
                     limit);
}

// The blue of the app's navigation bars, and a point in the bar clear of
// its items and of the status bar's clock.
inline const Color kNavigationBarColor = ColorHelpers::colorFromHexCode("#28a0ec");
inline constexpr Point kUnderTitle{4, 40};
// The snapshots are exact: a colour read there is within a few steps.
inline constexpr float kWindowColorTolerance = 3.0f / 255;

// Whether the picture shows one of the app's navigation bars at the top
// (not the login screens, nor a dimmed screen behind an alert).
inline bool showsNavigationBar(const Image& image, double scale) {
    return colorNear(at(image, scale, kUnderTitle), kNavigationBarColor, kWindowColorTolerance);
}

// The first picture the window settles on, within the limit (seconds), with
// a navigation bar at the top.
inline std::shared_ptr<Image> showsNavigationBar(const WindowDriver& driver, double limit) {
    return showsAt(driver, kUnderTitle, kNavigationBarColor, kWindowColorTolerance, limit);
}

// A launch's commands answered as on a quiet day: no welcome picture, no
// upgrade, no account to read yet.
inline void replyToLaunch(ServiceDouble& s) {
    s.reply("WelcomePic", {{"result", 0}, {"tip", "无"}});
    s.reply("CheckUpgrade", {{"result", 0}, {"tip", "已是最新版本"}});
    s.reply("AccountInfo", {{"result", 0}, {"tip", "无"}});
}

// The local service's program (what the run command serves) on any free
// port, its console read as it writes.
class LocalServiceProcess {
public:
    // With `alipayPublicKey` (a PEM file) it believes Alipay orders signed
    // with the other half of that key; without, no payment counts.
    bool start(const std::string& alipayPublicKey = {}) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            if (alipayPublicKey.empty()) {
                execl(VELKOR_LOCALSERVICE_PROGRAM, "velkor-localservice", "--port", "0", static_cast<char*>(nullptr));
            } else {
                execl(VELKOR_LOCALSERVICE_PROGRAM, "velkor-localservice", "--port", "0", "--alipay-public-key",
                      alipayPublicKey.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        close(fds[1]);
        reader_ = std::thread([this, fd = fds[0]] {
            char buffer[256];
            ssize_t n;
            while ((n = read(fd, buffer, sizeof buffer)) > 0) {
                std::lock_guard lock(mutex_);
                output_.append(buffer, size_t(n));
            }
            close(fd);
        });
        return true;
    }
    std::string output() const {
        std::lock_guard lock(mutex_);
        return output_;
    }
    // The first match of the pattern's group 1 in the console, once it shows.
    std::optional<std::string> waitFor(const std::string& pattern, double limit) const {
        std::optional<std::string> found;
        pollUntil(
            [&] {
                std::smatch m;
                const std::string text = output();
                if (!std::regex_search(text, m, std::regex(pattern))) return false;
                found = m[1].str();
                return true;
            },
            limit);
        return found;
    }
    // The port it listens on, once it says so.
    std::optional<int> waitForPort(double limit) const {
        auto port = waitFor(R"(listens on http://127\.0\.0\.1:(\d+))", limit);
        if (!port) return std::nullopt;
        return std::stoi(*port);
    }
    ~LocalServiceProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            if (!pollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 10)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        if (reader_.joinable()) reader_.join();
    }

private:
    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::string output_;
};

// A window test: the app launched in this process on the window's screen
// works out where a person touches; the real program in its window is then
// driven there. Helpers that check use gtest's fatal assertions: call them
// through ASSERT_NO_FATAL_FAILURE.
class WindowTest : public ServiceTest {
protected:
    static constexpr Size kScreen{320, 568};

    void SetUp() override {
        ServiceTest::SetUp();
        shots = dataRoot / "shots";
        appData = dataRoot / "app-data";
    }
    void TearDown() override {
        app.stop();
        delegate.reset();
        ServiceTest::TearDown();
    }

    // Launches the app here, on the window's screen, for the layout.
    void launchHere() {
        DeviceProfile profile;
        profile.model = "iPhone7,1";
        profile.screenSize = kScreen;
        profile.screenScale = 2;
        Device::configure(profile);
        Application::shared().resetForTesting();
        delegate = std::make_shared<AppDelegate>();
        Application::shared().setDelegate(delegate);
        EXPECT_TRUE(Application::shared().launch());
        advance(1);
    }

    // Launches the app here and logs the user in through the login screens
    // it shows, noting where they take a person's touches.
    std::optional<LaunchLogInTargets> launchAndLogInHere(const UserModel& user) {
        launchHere();
        auto targets = logInAtLaunch(ui, *delegate, user);
        if (!targets) ADD_FAILURE() << "no login screens at launch";
        return targets;
    }

    // Launches the app here and logs in, through its login screens, the
    // account that the service behind it knows by `phone` and `password`.
    std::optional<LaunchLogInTargets> launchAndLogInAccountHere(const std::string& phone,
                                                                const std::string& password) {
        Outcome<std::vector<UserModel>> login;
        UserModuleData::requestLogIn(phone, crypto::md5Hex(password), nullptr, login.success(), login.failure());
        EXPECT_TRUE(runUntil([&] { return login.done(); }));
        if (!login.value || login.value->empty()) {
            ADD_FAILURE() << "the account does not log in: " << login.message;
            return std::nullopt;
        }
        return launchAndLogInHere(login.value->front());
    }

    // A display that xdotool reaches; sets the scale at which the screen fits.
    void requireDisplay() {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display)
            << "DISPLAY is not set: run this test on an X display (for example under xvfb-run -a)";
        ASSERT_TRUE(runCommand("command -v xdotool")) << "xdotool is not installed (scripts/setup.sh installs it)";
        auto fits = displayScale(kScreen);
        ASSERT_TRUE(fits) << "xdotool cannot reach the display " << display;
        scale = *fits;
    }

    // The window app's settings: the service at host:port, a fresh data
    // folder of its own, the window's screen.
    nlohmann::json appSettings(const std::string& host, int port) const {
        auto settings = testSettings();
        settings["service"]["host"] = host;
        settings["service"]["port"] = port;
        settings["reachability"]["probeHost"] = host + ":" + std::to_string(port);
        settings["storage"]["dataRoot"] = appData.string();
        settings["device"]["screen"] = {{"width", kScreen.width}, {"height", kScreen.height}, {"scale", scale}};
        return settings;
    }
    nlohmann::json appSettings(const ServiceDouble& s) const { return appSettings(s.host(), s.port()); }

    // The settings the run command makes for this machine (a throwaway
    // Alipay key of its own, made now in a fresh folder), with the public
    // half of that key; nothing when the key step failed.
    struct LocalSettings {
        nlohmann::json settings;
        std::string alipayPublicPem;
    };
    std::optional<LocalSettings> runCommandSettings() const {
        const auto folder = dataRoot / "local-settings";
        auto made = runCommand("bash '" + std::string(VELKOR_LOCAL_SETTINGS_SCRIPT) + "' '" +
                               std::string(VELKOR_SAMPLE_SETTINGS) + "' '" + folder.string() + "'");
        if (!made) return std::nullopt;
        auto settings = readFile(folder / "settings.json");
        auto publicPem = readFile(folder / "alipay-public.pem");
        if (!settings || !publicPem) return std::nullopt;
        auto json = nlohmann::json::parse(*settings, nullptr, false);
        if (json.is_discarded()) return std::nullopt;
        return LocalSettings{json, *publicPem};
    }

    // Starts the program with the settings and attaches the driver to its
    // window; with `launchService`, first waits for the launch's commands
    // there.
    void startApp(const nlohmann::json& settings, const ServiceDouble* launchService = nullptr,
                  const std::optional<std::string>& busAddress = std::nullopt) {
        std::filesystem::create_directories(appData);
        const auto settingsFile = dataRoot / "settings.json";
        std::ofstream(settingsFile) << settings.dump(2);
        ASSERT_TRUE(app.start(settingsFile, shots, busAddress));
        if (launchService) {
            ASSERT_TRUE(pollUntil([&] { return launchService->commands().size() >= 3 || !app.running(); }, 30))
                << "the app sent no launch commands";
        }
        ASSERT_TRUE(app.running()) << "the app ended at launch";
        driver = WindowDriver{shots, "", scale};
        ASSERT_TRUE(driver.attach(app.pid())) << "the app's window did not show";
    }

    // Starts the local service, then the program against it.
    void startAppWithLocalService(LocalServiceProcess& local) {
        ASSERT_TRUE(local.start());
        localPort = local.waitForPort(30);
        ASSERT_TRUE(localPort) << "the local service did not start: " << local.output();
        ASSERT_NO_FATAL_FAILURE(startApp(appSettings("127.0.0.1", *localPort)));
    }

    // The first settled picture: nobody is logged in, the login screens
    // cover the dial screen's bar.
    std::shared_ptr<Image> logInScreensAtLaunch() {
        auto shown = settledSnapshot(shots);
        EXPECT_NE(shown, nullptr) << "no snapshots from the window in " << shots;
        if (shown && showsNavigationBar(*shown, scale)) {
            ADD_FAILURE() << "the login screens did not show at launch";
            return nullptr;
        }
        return shown;
    }

    // Logs in through the launch login screens in the window and waits for
    // them to go (the navigation bar is back); the settled picture then.
    std::shared_ptr<Image> logInThroughWindow(const LaunchLogInTargets& targets, const std::string& phone,
                                              const std::string& password) {
        if (!window::logInThroughWindow(driver, targets, phone, password)) {
            ADD_FAILURE() << "the login screens took no phone and password";
            return nullptr;
        }
        auto after = showsNavigationBar(driver, 40);
        EXPECT_NE(after, nullptr) << "the login screens stayed";
        return after;
    }

    // Logs in at the launch login screens of the app started against
    // appService, which gets the phone in its Login.
    void logInWithAppService(const LaunchLogInTargets& targets, const std::string& phone,
                             const std::string& password) {
        ASSERT_TRUE(logInScreensAtLaunch());
        ASSERT_TRUE(logInThroughWindow(targets, phone, password));
        auto logins = appService.requestsFor("Login");
        ASSERT_EQ(logins.size(), 1u) << "no single Login arrived";
        EXPECT_EQ(logins[0].value("phoneNo"), phone);
    }

    std::shared_ptr<AppDelegate> delegate;
    ServiceDouble appService;
    std::optional<int> localPort;  // where the local service listens, once started
    int scale = 1;
    std::filesystem::path shots, appData;
    AppProcess app;
    WindowDriver driver;
};

} // namespace vk::test::window
