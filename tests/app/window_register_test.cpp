// The real app in its window against the run command's local service: a
// person registers a new account with the verification code the service
// printed, lands logged in and sees the talk time in the personal centre.
// Runs where a display is (CI starts it under xvfb-run).

#include <fcntl.h>

#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "account/PersonalCenterViewController.h"
#include "account/UserPwdViewController.h"
#include "app/AppDelegate.h"
#include "common/ColorHelpers.h"
#include "common/QVImageValueView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "support/ColorMatch.h"
#include "support/ServiceTest.h"
#include "WindowTestSupport.h"

#ifndef VELKOR_LOCALSERVICE_PROGRAM
#error "VELKOR_LOCALSERVICE_PROGRAM must name the local service's program"
#endif

namespace vk::test {
namespace {

using namespace window;

// The local service's program on any free port, its console read as it
// writes.
class LocalServiceProcess {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(VELKOR_LOCALSERVICE_PROGRAM, "velkor-localservice", "--port", "0", static_cast<char*>(nullptr));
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

// Where a person touches, in screen points, worked out by the app's own
// layout in this process.
struct Targets {
    Point registerButton;
    Point phoneField, codeButton, codeField, passwordField, confirmField, inviteField, submitButton;
    Point personIcon;
    Rect talkTimeRow, talkTimeValue;
};

// The talk time the local service gives a new account.
constexpr const char* kNewAccountTalkTime = "10分钟";

class WindowRegisterTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        service.reply("WelcomePic", {{"result", 0}, {"tip", "无"}});
        service.reply("CheckUpgrade", {{"result", 0}, {"tip", "已是最新版本"}});
        service.reply("AccountInfo", {{"result", 0}, {"tip", "无"}});
        service.reply("GetRandomCode", {{"result", 1}, {"tip", ""}});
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
        auto touch = [&](View* view, Point& where) {
            if (!view) return ADD_FAILURE() << "a target is missing", false;
            where = centre(ui.visibleRect(*view));
            EXPECT_TRUE(ui.tap(view));
            advance(1);
            return true;
        };
        // Nobody is logged in: the login screens cover the dial screen, with
        // no way back, and their registration button pushes the form.
        auto login = presentedLogIn(delegate->tabBarController().get());
        if (!login) return ADD_FAILURE() << "no login screens at launch", t;
        EXPECT_FALSE(login->showBackItem());
        if (!touch(&login->registerButton(), t.registerButton)) return t;

        UserPwdViewController* form = nullptr;
        for (ViewController* c = delegate->tabBarController().get(); c; c = c->presentedViewController())
            if (auto* navi = dynamic_cast<LogInNaviViewController*>(c))
                form = dynamic_cast<UserPwdViewController*>(navi->topViewController());
        if (!form) return ADD_FAILURE() << "no registration form", t;
        touch(form->phoneNV()->valueTextField().get(), t.phoneField);
        touch(form->getCodeButton().get(), t.codeButton);
        runUntil([&] { return form->isCountingDown(); });
        touch(form->verificationNV()->valueTextField().get(), t.codeField);
        touch(form->newPwdNV()->valueTextField().get(), t.passwordField);
        touch(form->confirmPwdNV()->valueTextField().get(), t.confirmField);
        touch(form->inviteCodeNV()->valueTextField().get(), t.inviteField);
        t.submitButton = centre(ui.visibleRect(*form->submitBtn()));

        // Logged in as the new account: the person icon, the personal
        // centre's talk time row and where its value shows.
        UserModel registered = sampleUser(7);
        registered.SMinute = kNewAccountTalkTime;
        login->setUser(registered);
        advance(1);
        settle();
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        if (!navigation || navigation->navigationBar().rightItemViews().empty())
            return ADD_FAILURE() << "no person icon", t;
        if (!touch(navigation->navigationBar().rightItemViews()[0].get(), t.personIcon)) return t;
        View* talkTime = ui.find("话费余额");
        if (!talkTime) return ADD_FAILURE() << "no personal centre", t;
        for (View* v = talkTime; v; v = v->superview())
            if (dynamic_cast<TableViewCell*>(v)) t.talkTimeRow = ui.visibleRect(*v);
        View* value = ui.find(kNewAccountTalkTime);
        if (!value) return ADD_FAILURE() << "the talk time row shows no value", t;
        t.talkTimeValue = ui.visibleRect(*value);
        return t;
    }

    std::shared_ptr<AppDelegate> delegate;
};

// Whether any pixel of the screen rectangle differs between the pictures.
bool differsIn(const Image& a, const Image& b, double scale, const Rect& r) {
    for (double y = r.y + 1; y < r.maxY() - 1; y += 0.5)
        for (double x = r.x + 1; x < r.maxX() - 1; x += 0.5)
            if (at(a, scale, {x, y}) != at(b, scale, {x, y})) return true;
    return false;
}

// The archived user's file below the app's data folder, once it holds `text`.
bool archiveHolds(const std::filesystem::path& root, const std::string& text) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() != "user.archiver") continue;
        auto bytes = readFile(it->path());
        if (bytes && bytes->find(text) != std::string::npos) return true;
    }
    return false;
}

TEST_F(WindowRegisterTest, APersonRegistersWithThePrintedCodeAndSeesTheTalkTime) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "DISPLAY is not set: run this test on an X display (for example under xvfb-run -a)";
    ASSERT_TRUE(runCommand("command -v xdotool")) << "xdotool is not installed (scripts/setup.sh installs it)";
    const Size screen{320, 568};
    auto fits = displayScale(screen);
    ASSERT_TRUE(fits) << "xdotool cannot reach the display " << display;
    const int scale = *fits;

    const Targets targets = layout(screen);
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";

    LocalServiceProcess local;
    ASSERT_TRUE(local.start());
    auto port = local.waitFor(R"(listens on http://127\.0\.0\.1:(\d+))", 30);
    ASSERT_TRUE(port) << "the local service did not start: " << local.output();

    const auto shots = dataRoot / "shots";
    const auto appData = dataRoot / "app-data";
    std::filesystem::create_directories(appData);
    auto settings = testSettings();
    settings["service"]["host"] = "127.0.0.1";
    settings["service"]["port"] = std::stoi(*port);
    settings["reachability"]["probeHost"] = "127.0.0.1:" + *port;
    settings["storage"]["dataRoot"] = appData.string();
    settings["device"]["screen"] = {{"width", screen.width}, {"height", screen.height}, {"scale", scale}};
    const auto settingsFile = dataRoot / "settings.json";
    std::ofstream(settingsFile) << settings.dump(2);

    AppProcess app;
    ASSERT_TRUE(app.start(settingsFile, shots));
    WindowDriver driver{shots, "", scale};
    ASSERT_TRUE(driver.attach(app.pid())) << "the app's window did not show";
    ASSERT_NE(settledSnapshot(shots), nullptr) << "no snapshots from the window in " << shots;

    // The login screens that the fresh start shows, then the form.
    const Color navigationBar = ColorHelpers::colorFromHexCode("#28a0ec");
    const Point underTitle{4, 40};  // in the navigation bar, clear of its items
    auto loginShown = settledSnapshot(shots);
    ASSERT_NE(loginShown, nullptr);
    ASSERT_FALSE(colorNear(at(*loginShown, scale, underTitle), navigationBar, 3.0f / 255))
        << "the login screens did not show at launch";
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.registerButton); }));

    const std::string phone = "13912340007", password = "20261214", invite = "1001";
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.phoneField); }));
    ASSERT_TRUE(driver.type(phone));
    ASSERT_TRUE(driver.click(targets.codeButton));
    auto code = local.waitFor("验证码 ([0-9]{6})（注册，手机号 " + phone + "）", 30);
    ASSERT_TRUE(code) << "the local service printed no code: " << local.output();
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.codeField); }));
    ASSERT_TRUE(driver.type(*code));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.passwordField); }));
    ASSERT_TRUE(driver.type(password));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.confirmField); }));
    ASSERT_TRUE(driver.type(password));
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.inviteField); }));
    ASSERT_TRUE(driver.type(invite));
    ASSERT_TRUE(driver.click(targets.submitButton));

    // Registered and logged in at once: the archive holds the new account
    // and the login screens are gone, the dial screen's bar is back.
    ASSERT_TRUE(pollUntil([&] { return archiveHolds(appData, phone); }, 40)) << "no logged-in user was stored";
    std::shared_ptr<Image> dial;
    ASSERT_TRUE(pollUntil(
        [&] {
            dial = settledSnapshot(shots, 10);
            return dial && colorNear(at(*dial, scale, underTitle), navigationBar, 3.0f / 255);
        },
        40))
        << "the login screens stayed";

    // The person icon opens the personal centre, which shows the talk time.
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.personIcon); }));
    auto after = settledSnapshot(shots);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(colorNear(at(*after, scale, underTitle), navigationBar, 3.0f / 255));
    // Another screen in the bar (below the status bar's clock): its title.
    EXPECT_TRUE(differsIn(*after, *dial, scale, Rect{0, 22, screen.width, 40}));
    const Rect row = targets.talkTimeRow;
    const Color rowBackground = at(*after, scale, {row.x + 2, row.y + row.height / 2});
    EXPECT_GT(inkIn(*after, scale, targets.talkTimeValue, rowBackground), 20) << "the personal centre shows no talk time";
    writeFileAtomically(UiDriver::galleryDir() / "window_register_personal_centre.png", after->pngData());
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
