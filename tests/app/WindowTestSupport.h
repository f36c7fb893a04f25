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
#include <functional>
#include <memory>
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
#include "platform/render/Geometry.h"
#include "platform/render/Color.h"
#include "platform/render/Image.h"
#include "platform/storage/FileIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "support/ColorMatch.h"
#include "support/UiDriver.h"
#include "platform/ui/ViewController.h"

#ifndef VELKOR_APP_PATH
#error "VELKOR_APP_PATH must name the app's program"
#endif

namespace vk::test::window {

using Steady = std::chrono::steady_clock;

// Polls (real time) until done() holds or the limit passes.
inline bool pollUntil(const std::function<bool()>& done, double limit) {
    const auto end = Steady::now() + std::chrono::duration<double>(limit);
    while (Steady::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

// The login screen among the screens presented over `root` (a fresh start
// with nobody logged in shows it over the dial screen), or nothing.
inline std::shared_ptr<LogInViewController> presentedLogIn(ViewController* root) {
    for (ViewController* c = root; c; c = c->presentedViewController())
        if (auto* navi = dynamic_cast<LogInNaviViewController*>(c)) return navi->logInViewController();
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
    bool start(const std::filesystem::path& settings, const std::filesystem::path& shots) {
        // Made before the fork: the child of a threaded process only execs.
        const std::string s = settings.string(), d = shots.string();
        // Without the session bus: the app keeps its credentials in memory
        // and leaves the session's keyring alone.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.emplace_back(*e);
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

// The newest periodic snapshot's number (0 when none).
inline int newestSnapshot(const std::filesystem::path& dir) {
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

inline std::shared_ptr<Image> readSnapshot(const std::filesystem::path& dir, int n) {
    char file[32];
    std::snprintf(file, sizeof file, "every-%04d.png", n);
    auto bytes = readFile(dir / file);
    return bytes ? Image::decode(*bytes, 1) : nullptr;
}

// A snapshot taken after now (the app draws what it shows by then).
inline std::shared_ptr<Image> nextSnapshot(const std::filesystem::path& dir) {
    const int after = newestSnapshot(dir) + 1;  // the newest may predate what was just done
    if (!pollUntil([&] { return newestSnapshot(dir) > after; }, 20)) return nullptr;
    return readSnapshot(dir, newestSnapshot(dir));
}

// Waits until two snapshots in a row show the same picture (animations over).
inline std::shared_ptr<Image> settledSnapshot(const std::filesystem::path& dir, double limit = 30) {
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
inline Color at(const Image& image, double scale, Point p) { return image.pixel(int(p.x * scale), int(p.y * scale)); }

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
    bool click(Point p) const {
        return xdo("mousemove --window " + window + " " + std::to_string(int(p.x * scale)) + " " +
                   std::to_string(int(p.y * scale)) + " click 1");
    }
    // One key at a time, each seen on screen before the next: a slow app
    // (a sanitizer build) must not get a key before it has taken the click
    // or the key before it.
    bool changesScreen(const std::function<bool()>& act) const {
        auto before = settledSnapshot(shots);
        if (!before || !act()) return false;
        return pollUntil(
            [&] {
                auto now = settledSnapshot(shots, 10);
                return now && now->pngData() != before->pngData();
            },
            30);
    }
    // Digits only: xdotool types letters through keycodes it may remap on
    // the fly, which a busy display can misread.
    bool type(const std::string& text) const {
        for (char c : text) {
            if (!changesScreen([&] { return xdo("type " + std::string(1, c)); })) return false;
        }
        return true;
    }
};

// Where the login screens that a fresh start shows take a person's touches.
struct LaunchLogInTargets {
    Point phoneField, passwordField, logInButton;
};

// The login screens over the launched app (nullptr when none are shown).
inline std::shared_ptr<LogInViewController> shownLogIn(AppDelegate& delegate) {
    std::shared_ptr<LogInViewController> login;
    for (ViewController* c = delegate.tabBarController().get(); c; c = c->presentedViewController())
        if (auto* navi = dynamic_cast<LogInNaviViewController*>(c)) login = navi->logInViewController();
    return login;
}

// In this process: notes where the launch login screens' fields and button
// are (each field tapped, as a person does, before the next is looked at),
// then logs the user in there so the road behind them can be laid out.
inline std::optional<LaunchLogInTargets> logInAtLaunch(UiDriver& ui, AppDelegate& delegate, const UserModel& user) {
    auto login = shownLogIn(delegate);
    if (!login) return std::nullopt;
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
    if (shownLogIn(delegate)) return std::nullopt;
    return t;
}

// In the window: the phone and password typed into the launch login
// screens' fields, then the login button clicked.
inline bool logInThroughWindow(const WindowDriver& driver, const LaunchLogInTargets& t, const std::string& phone,
                               const std::string& password) {
    return driver.changesScreen([&] { return driver.click(t.phoneField); }) && driver.type(phone) &&
           driver.changesScreen([&] { return driver.click(t.passwordField); }) && driver.type(password) &&
           driver.click(t.logInButton);
}

// Whether the window settles, within the limit (seconds), on a picture
// with the colour at the point.
inline bool showsAt(const WindowDriver& driver, Point p, Color color, float tolerance, double limit) {
    return pollUntil(
        [&] {
            auto now = settledSnapshot(driver.shots, 10);
            return now && colorNear(at(*now, driver.scale, p), color, tolerance);
        },
        limit);
}

} // namespace vk::test::window
