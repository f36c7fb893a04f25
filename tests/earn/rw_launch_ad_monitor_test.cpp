/*
 * Tests RWLaunchAdMonitor, which loads a launch picture from an address, covers the window with it
 * during a countdown and then fades it out. A local service double serves a rendered PNG, while
 * SilentServer and refusingPort give loopback addresses that hang or refuse. The fixture puts a
 * counting button under the area the advertisement covers, so taps that reach through it are seen.
 * showAdAtPath returns only after its load settles. The tests then read the shared monitor's
 * process state, image bytes, detail parameters and view, and move the test clock with advance to
 * drive the countdown ticks and the fade.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "earn/RWLaunchAdMonitor.h"
#include "platform/net/HttpClient.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "service/ServiceNames.h"
#include "service/SystemModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

// Kept plain in the middle of the picture (its text lines sit at y = 130 and 400) so a test can
// match the screen's centre pixel against it.
const Color kPictureColor = Color::rgba(0.15f, 0.6f, 0.9f);

// A launch picture: the colour with two lines of text away from the middle.
std::string picturePng() {
    auto picture = View::make(Rect{0, 0, 320, 568});
    picture->setBackgroundColor(kPictureColor);
    const struct {
        const char* text;
        double y, size;
    } lines[] = {{"通话送赏金", 130, 34}, {"每天签到 天天有礼", 400, 20}};
    for (const auto& line : lines) {
        auto label = View::make<Label>(Rect{0, line.y, 320, 50});
        label->setText(line.text);
        label->setFont(Font::bold(line.size));
        label->setTextColor(Color::whiteColor());
        label->setAlignment(TextAlignment::Center);
        picture->addSubview(label);
    }
    // Draws the view off screen and returns its PNG bytes for the service double to serve.
    return Renderer::renderView(*picture)->pngData();
}

// A loopback port that accepts connections and never answers.
class SilentServer {
public:
    // The zeroed address has port 0, so bind takes a free port and getsockname reads which one it
    // was. The kernel completes connections into the listen backlog, but nothing ever accepts or
    // replies.
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 8);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port where nobody listens: connections are refused.
int refusingPort() {
    // Binds to learn a free port and closes without listening, so a connection to that port gets
    // refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Passed to every showAdAtPath call. The tests expect these back from detailParam and as the
// detail notification's userInfo.
const nlohmann::json kDetails = {{"carId", 99999}, {"name", "广告"}};

class LaunchAdTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        // Spans x 100–220 and y 300–344, so the tap at (160, 322) would land on it if the
        // advertisement let it through.
        underneath = View::make<Button>(Rect{100, 300, 120, 44});
        underneath->setTitle("底下的按钮");
        underneath->setAction([this] { ++underneathTaps; });
        window->addSubview(underneath);
        window->makeKeyAndVisible();
        // Serves the rendered picture with status 200 at /launch.png, the address pictureUrl
        // builds.
        service.file("/launch.png", picturePng(), "image/png");
    }
    void TearDown() override {
        // Whatever still shows goes before the next test.
        if (auto ad = RWLaunchAdMonitor::defaultMonitor()->adView()) ad->removeFromSuperview();
        window->setHidden(true);
        window.reset();
        ServiceTest::TearDown();
    }

    std::string pictureUrl() const { return service.baseUrl() + "/launch.png"; }

    // Shows the advertisement at `path` and lets it run to its end.
    void showAndFinish(const std::string& path) {
        // Waiting the 3 s countdown plus the fade leaves the advertisement removed before the next
        // load.
        RWLaunchAdMonitor::showAdAtPath(path, *window, 3.0, kDetails);
        advance(3.0 + RWLaunchAdMonitor::kFadeDuration);
    }

    // Calls showAdAtPath while, inside its wait, the reply gets a moment of
    // real time and then the clock moves to 9.9 s and on to 10 s. Gives the
    // clock time at which the call returned, counted from its start.
    double showWhileTheClockRuns(const std::string& path) {
        auto monitor = RWLaunchAdMonitor::defaultMonitor();
        const double start = clock->now();
        // Cleared so values from an earlier case cannot satisfy this case's checks.
        processAt9_9.reset();
        processAt10.reset();
        // The queued block runs only while showAdAtPath pumps the main run loop during its wait.
        // It gives the load up to 1 s of real time to settle, and a load that settled (refused,
        // bad status) ends the wait with the clock unmoved.
        Queue::main().async([this, monitor] {
            RunLoop::main().runUntil([&] { return monitor->process() != RWLaunchAdMonitor::kLoading; }, 1.0);
            if (monitor->process() != RWLaunchAdMonitor::kLoading) return;
            advance(9.9);
            processAt9_9 = monitor->process();
            // Queued rather than run at once, so the wait gets a pass at 9.9 s before the clock
            // reaches 10 s.
            Queue::main().async([this, monitor] {
                advance(0.1);
                processAt10 = monitor->process();
            });
        });
        RWLaunchAdMonitor::showAdAtPath(path, *window, 3.0, kDetails);
        // For example, a server that never answers returns 10.0 here, and a refused connection
        // returns 0.
        return clock->now() - start;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Button> underneath;
    int underneathTaps = 0;
    std::optional<std::int64_t> processAt9_9, processAt10;
};

// Only http or https addresses with a plain host pass. An empty string, a bare file name, an empty
// host, a host with a space and a non-ASCII host are all rejected.
TEST(LaunchAdPaths, OnlyAddressesAreShown) {
    const std::pair<std::string, bool> cases[] = {
        {"http://127.0.0.1/launch.png", true},
        {"https://pics.example.com:8443/a/b.jpg?x=1", true},
        {"", false},
        {"launch.png", false},
        {"http://", false},
        {"http://pics example.com/a.png", false},
        {"http://图片.example.com/a.png", false},
    };
    for (const auto& [path, valid] : cases) EXPECT_EQ(RWLaunchAdMonitor::validatePath(path), valid) << path;
}

TEST_F(LaunchAdTest, APictureShowsAtOnceCountsDownAndFades) {
    const double start = clock->now();
    RWLaunchAdMonitor::showAdAtPath(pictureUrl(), *window, 3.0, kDetails);
    // With a reachable picture, showAdAtPath returns with the advertisement already up and the
    // clock unmoved.
    EXPECT_EQ(clock->now(), start) << "a reachable picture does not wait on the clock";

    auto monitor = RWLaunchAdMonitor::defaultMonitor();
    EXPECT_EQ(monitor->process(), RWLaunchAdMonitor::kDone);
    EXPECT_TRUE(monitor->imgData().empty()) << "the bytes go once the picture is made";
    EXPECT_EQ(monitor->detailParam(), kDetails);
    auto ad = monitor->adView();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->superview(), window.get());
    // The advertisement is the window's frontmost subview, over the underneath button.
    EXPECT_EQ(window->subviews().back(), ad);
    EXPECT_EQ(ad->frame(), (Rect{0, 0, 320, 568}));

    advance(0);  // the countdown's first tick comes at the next pass
    ASSERT_NE(ui.find("3s"), nullptr);
    auto* label = dynamic_cast<Label*>(ui.find("3s"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame(), (Rect{250, 30, 60, 30}));
    auto screen = ui.screenImage();
    // Only red and blue are compared, each to within 0.02 of the picture's colour.
    const Color middle = screen->pixel(screen->pixelWidth() / 2, screen->pixelHeight() / 2);
    EXPECT_NEAR(middle.red, kPictureColor.red, 0.02);
    EXPECT_NEAR(middle.blue, kPictureColor.blue, 0.02);
    EXPECT_FALSE(ui.find("底下的按钮")) << "the picture covers the window";
    ui.snapshot("launch_ad_countdown");

    // Taps do nothing while it shows.
    ui.tapAt({160, 322});
    EXPECT_EQ(underneathTaps, 0);

    const struct {
        double step;
        const char* text;
    } ticks[] = {{0.5, "3s"}, {0.5, "2s"}, {0.99, "2s"}, {0.01, "1s"}};
    for (const auto& t : ticks) {
        advance(t.step);
        EXPECT_EQ(label->text(), t.text) << "at " << clock->now() - start;
    }
    EXPECT_EQ(clock->now() - start, 2.0);
    // At 2.99 s it is still opaque and still taking touches.
    advance(0.99);
    EXPECT_TRUE(ad->isUserInteractionEnabled());
    EXPECT_EQ(ad->alpha(), 1.0);

    // At 3 s it stops taking touches and fades out over 0.25 s.
    advance(0.01);
    // The model alpha drops to 0 at once, while presentationAlpha carries the 0.25 s fade.
    EXPECT_FALSE(ad->isUserInteractionEnabled());
    EXPECT_EQ(ad->alpha(), 0.0);
    advance(0.125);
    EXPECT_GT(ad->presentationAlpha(), 0.0);
    EXPECT_LT(ad->presentationAlpha(), 1.0);
    EXPECT_EQ(ad->superview(), window.get());
    EXPECT_EQ(label->text(), "1s") << "three ticks only";
    advance(0.125);
    // After 3.25 s the view has left the window and the monitor no longer holds it.
    EXPECT_EQ(ad->superview(), nullptr);
    EXPECT_EQ(monitor->adView(), nullptr);

    // With the advertisement gone, the button underneath takes taps again.
    ASSERT_TRUE(ui.tap("底下的按钮"));
    EXPECT_EQ(underneathTaps, 1);
    EXPECT_EQ(service.requests().size(), 1u) << "one load, no command";
}

TEST_F(LaunchAdTest, RequestsHeldForTheFirstFrameDoNotHoldThePictureTheLaunchWaitsFor) {
    // Requests are held for 60 s, yet the picture still loads with the clock unmoved and exactly
    // one request reaches the service.
    HttpClient::shared().holdRequests(60);  // as a launch does until its first frame
    RWLaunchAdMonitor::showAdAtPath(pictureUrl(), *window, 3.0, kDetails);
    auto monitor = RWLaunchAdMonitor::defaultMonitor();
    EXPECT_EQ(monitor->process(), RWLaunchAdMonitor::kDone);
    EXPECT_NE(monitor->adView(), nullptr);
    EXPECT_EQ(service.requests().size(), 1u);
    // Releases the hold so later tests are not held.
    HttpClient::shared().releaseRequests();
}

TEST_F(LaunchAdTest, ADecodingFailureShowsAWhiteScreenWithTheCountdown) {
    // Status 200 with a body that is not an image: the load succeeds but decoding fails.
    service.file("/broken.png", "not a picture", "image/png");
    RWLaunchAdMonitor::showAdAtPath(service.baseUrl() + "/broken.png", *window, 3.0, kDetails);
    auto ad = RWLaunchAdMonitor::defaultMonitor()->adView();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->backgroundColor(), Color::whiteColor());
    // The image view is the advertisement's first subview, left without an image on a white
    // background.
    auto* image = dynamic_cast<ImageView*>(ad->subviews().front().get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image(), nullptr);
    advance(0);
    EXPECT_NE(ui.find("3s"), nullptr);
    // The countdown still runs, and after 3 + 0.25 s the view is gone.
    advance(3.25);
    EXPECT_EQ(ad->superview(), nullptr);
}

// Every failed load: nothing shows, and the launch goes on by 10 s on the
// clock at the latest. Before each, a picture was shown, so nothing of an
// earlier load may come back.
TEST_F(LaunchAdTest, AFailedLoadShowsNothingAndTheWaitEndsByTenSeconds) {
    // Only the silent server keeps the wait going to 10 s. The other cases fail as soon as they
    // are answered or refused, even 201, which HTTP counts as a success status.
    SilentServer silent;
    service.file("/gone.png", picturePng(), "image/png", 404);
    service.file("/error.png", picturePng(), "image/png", 500);
    service.file("/created.png", picturePng(), "image/png", 201);
    const struct {
        const char* name;
        std::string path;
        double endsAt;  // clock seconds
    } cases[] = {
        {"server never answers", "http://127.0.0.1:" + std::to_string(silent.port()) + "/launch.png", 10.0},
        {"connection refused", "http://127.0.0.1:" + std::to_string(refusingPort()) + "/launch.png", 0.0},
        {"no connection can be made", "velkor://127.0.0.1/launch.png", 0.0},
        {"404 with a picture body", service.baseUrl() + "/gone.png", 0.0},
        {"500 with a picture body", service.baseUrl() + "/error.png", 0.0},
        {"201 with a picture body", service.baseUrl() + "/created.png", 0.0},
    };
    auto monitor = RWLaunchAdMonitor::defaultMonitor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture is shown and finished first, so data left from that load must not turn up in
        // the failed one.
        showAndFinish(pictureUrl());
        ASSERT_EQ(monitor->process(), RWLaunchAdMonitor::kDone);

        const double waited = showWhileTheClockRuns(c.path);

        EXPECT_NEAR(waited, c.endsAt, 1e-6);
        // Only the hanging case reaches the clock: still loading at 9.9 s and failed at exactly 10
        // s.
        if (c.endsAt > 0) {
            EXPECT_EQ(processAt9_9, std::optional<std::int64_t>(RWLaunchAdMonitor::kLoading));
            EXPECT_EQ(processAt10, std::optional<std::int64_t>(RWLaunchAdMonitor::kFailed))
                << "the wait follows the clock: it ends as the clock reaches its limit";
        }
        EXPECT_EQ(monitor->process(), RWLaunchAdMonitor::kFailed);
        EXPECT_EQ(monitor->adView(), nullptr);
        EXPECT_TRUE(monitor->imgData().empty());
        // Nothing was added to the window besides the button underneath.
        EXPECT_EQ(window->subviews().size(), 1u) << "only the button underneath";
        // A later pass must not bring up a countdown either.
        advance(0);
        EXPECT_EQ(ui.find("3s"), nullptr);
    }
}

// The launch shows the picture stored by the run before: the address that
// WelcomePic brings in this run shows on the next launch, not this one.
TEST_F(LaunchAdTest, AStoredPictureShowsOnTheNextLaunchNotThisOne) {
    // The service double answers WelcomePic with the picture's address and an empty URL.
    service.reply("WelcomePic", nlohmann::json{{"result", 1}, {"Pic", pictureUrl()}, {"URL", ""}});
    auto defaults = UserDefaults::standard();
    // Shows a picture only when the defaults already hold an address, as a launch would.
    auto launchPicture = [&] {
        if (auto stored = defaults->textValue(defaults_key::welcomePic))
            RWLaunchAdMonitor::showAdAtPath(*stored, *window, 3.0, kDetails);
    };

    // First launch: nothing stored, nothing shown; WelcomePic stores the address.
    launchPicture();
    bool stored = false;
    // Only the success callback is given. It marks that the reply was handled and the address
    // stored.
    SystemModuleData::requestWelcomePic(nullptr, [&](const auto&) { stored = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return stored; }));
    EXPECT_EQ(defaults->textValue(defaults_key::welcomePic), pictureUrl());
    advance(0);
    EXPECT_EQ(RWLaunchAdMonitor::defaultMonitor()->adView(), nullptr);
    // The first launch made no picture request.
    EXPECT_EQ(service.requests().size(), 1u) << "only WelcomePic";

    // Next launch.
    UserDefaults::resetStandard();
    // Fresh defaults stand in for the next launch reading back what the run before stored.
    defaults = UserDefaults::standard();
    launchPicture();
    auto ad = RWLaunchAdMonitor::defaultMonitor()->adView();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->superview(), window.get());
    ASSERT_EQ(service.requests().size(), 2u);
    // The second request is the picture load made by the next launch.
    EXPECT_EQ(service.requests()[1].path, "/launch.png");
}

TEST_F(LaunchAdTest, TheDetailsButtonFadesTheAdvertisementAndPostsItsParameters) {
    RWLaunchAdMonitor::showAdAtPath(pictureUrl(), *window, 3.0, kDetails);
    auto ad = RWLaunchAdMonitor::defaultMonitor()->adView();
    ASSERT_NE(ad, nullptr);
    // The button is never put on the screen; here a test puts one there.
    auto button = View::make<Button>(Rect{250, 30, 60, 30});
    ad->addSubview(button);
    std::vector<nlohmann::json> posted;
    // The observer collects each posted userInfo so the test can compare them with kDetails.
    auto token = NotificationCenter::defaultCenter().addObserver(
        RWLaunchAdMonitor::RWShowLaunchAdDetailNotification, nullptr,
        [&](const Notification& n) { posted.push_back(n.userInfo); });

    // showAdDetail posts kDetails once, empties detailParam to an empty object, stops the
    // advertisement taking touches, and fades it out over kFadeDuration.
    RWLaunchAdMonitor::showAdDetail(*button);
    EXPECT_EQ(posted, std::vector<nlohmann::json>{kDetails});
    EXPECT_EQ(RWLaunchAdMonitor::defaultMonitor()->detailParam(), nlohmann::json::object());
    EXPECT_FALSE(ad->isUserInteractionEnabled());
    advance(RWLaunchAdMonitor::kFadeDuration);
    EXPECT_EQ(ad->superview(), nullptr);
}

} // namespace
} // namespace vk::test
