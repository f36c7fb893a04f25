/*
 * Launches the app's delegate inside the shared application shell, against a service double that
 * scripts a reply for each command, and checks what the launch sends, shows and stores. Each test
 * resets the shell, installs a new AppDelegate and launches it. It then runs the main loop with
 * runUntil, advance and settle until the requests or screens it expects appear. The fixture sets
 * the four platform clients back before and after every test, so recorded events, tokens and
 * opened URLs never carry over. Stored defaults and the user saved to disk do last across launches
 * within one test, which lets a second launch see what the first one stored.
 * commandsInConnectionOrder recovers the order in which commands were sent from the ports of their
 * connections.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/LogInNaviViewController.h"
#include "account/PersonalCenterViewController.h"
#include "app/AppDelegate.h"
#include "app/FirstInstallPageView.h"
#include "app/GlobalData.h"
#include "app/MainTabBarViewController.h"
#include "earn/RWLaunchAdMonitor.h"
#include "model/UserGlobal.h"
#include "pay/PrepayViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/PushClient.h"
#include "platform/clients/ShareClient.h"
#include "platform/clients/WechatClient.h"
#include "platform/core/Queue.h"
#include "platform/render/Image.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "screens/BaseAlertView.h"
#include "service/ServiceNames.h"
#include "service/UserModuleData.h"
#include "share/EMallNaviViewController.h"
#include "share/ShareViewController.h"
#include "support/ColorMatch.h"
#include "support/ServiceTest.h"
#include "text/ColorHelpers.h"

namespace vk::test {
namespace {

// The app launched against a service double that answers every launch
// command with a failure unless a test scripts otherwise.
class AppLaunchTest : public ServiceTest {
protected:
    // Every launch command answers with result 0 by default, so a test that does not care about
    // them gets no picture, no upgrade prompt and no account data; a test overrides a reply by
    // calling service.reply again before it launches.
    void SetUp() override {
        ServiceTest::SetUp();
        // Clearing the clients here as well as in TearDown means each test starts with clients
        // that have recorded nothing.
        resetClients();
        service.reply("WelcomePic", {{"result", 0}, {"tip", "无"}});
        service.reply("CheckUpgrade", {{"result", 0}, {"tip", "已是最新版本"}});
        service.reply("AccountInfo", {{"result", 0}, {"tip", "无"}});
    }
    void TearDown() override {
        // The delegate goes first, while the clients and the service double it was launched
        // against are still in place.
        delegate.reset();
        resetClients();
        ServiceTest::TearDown();
    }
    static void resetClients() {
        AnalyticsClient::install(nullptr);
        PushClient::install(nullptr);
        ShareClient::install(nullptr);
        WechatClient::install(nullptr);
    }

    // A fresh process start: a fresh application with a new delegate.
    void launch() {
        // Resetting the shell makes every call a fresh start, so a test may launch twice; only
        // defaults and files on disk carry over to the second launch.
        Application::shared().resetForTesting();
        // Assigning a new delegate releases the fixture's hold on the previous one.
        delegate = std::make_shared<AppDelegate>();
        Application::shared().setDelegate(delegate);
        // A fatal assertion inside a helper returns only from the helper; the calling test goes on
        // unless it checks for fatal failures.
        ASSERT_TRUE(Application::shared().launch());
    }
    // Launches and waits until the launch commands have arrived: the three
    // of the launch and the dial screen's AccountInfo and banner ads.
    void launchAndWait() {
        launch();
        // Five is the three launch commands plus the dial screen's AccountInfo and PicAdvertList.
        ASSERT_TRUE(runUntil([&] { return service.commands().size() >= 5; }));
    }

    // Valid only after a launch has built the tab shell.
    MainTabBarViewController& tabs() { return *delegate->tabBarController(); }

    // The picture is served by the service double itself, so its fetch appears in
    // service.requests() next to the commands.
    std::string pictureAddress() const { return service.baseUrl() + "/pictures/launch.png"; }
    // The status lets the same picture be served with a failing code, as
    // AFailedPictureLetsTheLaunchGoOn does with 404.
    void servePicture(int status = 200) {
        // Any valid PNG will do; this one is a solid colour, 320 by 568 points at scale 2.
        auto picture = Image::solid(Color::rgba(0.9f, 0.4f, 0.1f), {320, 568}, 2);
        service.file("/pictures/launch.png", picture->pngData(), "image/png", status);
    }

    // Kept by the fixture so the delegate lives from launch() through the test's checks;
    // relaunches replace it and TearDown resets it.
    std::shared_ptr<AppDelegate> delegate;
};

// The commands in the order the app opened their connections: the three
// go out in one turn of the main loop and travel side by side, so the order
// in which the double's threads record them is not the order sent, but the
// client's loopback ports rise with each new connection (the double closes
// every connection after one request). The ports wrap round at the top of
// the local range, so the run of ports starts after the one wide gap that
// the wrap leaves.
std::vector<std::string> commandsInConnectionOrder(const ServiceDouble& service) {
    // Holds each command with its port; a request without a REMOTE_PORT header gets -1 and so
    // sorts first.
    std::vector<std::pair<long, std::string>> sent;
    for (const auto& r : service.requests()) {
        // Requests without a command, such as the picture GET, are left out.
        if (r.command.empty()) continue;
        auto port = r.headers.find("REMOTE_PORT");
        // A port that is not a number makes std::stol throw, and gtest reports the exception as a
        // failure of the test.
        sent.emplace_back(port == r.headers.end() ? -1 : std::stol(port->second), r.command);
    }
    // The stable sort keeps requests with equal ports, such as several at -1, in the order they
    // were recorded.
    std::stable_sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    constexpr long kWrapGap = 8192;  // far more than one launch's connections, far less than the range
    size_t first = 0;
    // Example: sent ports 61000, 61001, 32768, 32769, 32770 sort to 32768..32770, 61000, 61001;
    // the gap 32770→61000 exceeds 8192, so first becomes 3.
    for (size_t i = 1; i < sent.size(); ++i)
        if (sent[i].first - sent[i - 1].first > kWrapGap) first = i;
    // The rotation brings the run from `first` to the front, which turns the example back into
    // 61000, 61001, 32768, 32769, 32770.
    std::rotate(sent.begin(), sent.begin() + static_cast<long>(first), sent.end());
    std::vector<std::string> out;
    for (auto& s : sent) out.push_back(s.second);
    return out;
}

TEST_F(AppLaunchTest, FirstLaunchSendsItsCommandsInOrder) {
    // The five commands, in this order, are the same five that the picture tests below expect
    // after their fetch.
    launchAndWait();
    // The dial screen, made with the tabs, asks for the account and its ads.
    EXPECT_EQ(commandsInConnectionOrder(service),
              (std::vector<std::string>{"WelcomePic", "AccountInfo", "PicAdvertList", "CheckUpgrade", "AccountInfo"}));
    auto upgrade = service.requestsFor("CheckUpgrade");
    ASSERT_EQ(upgrade.size(), 1u);
    // The upgrade check carries the app's own short version in its Version field.
    EXPECT_EQ(upgrade[0].value("Version"), VELKOR_SHORT_VERSION);
    // No picture stored: nothing was fetched besides the commands.
    EXPECT_EQ(service.requests().size(), 5u);
    // With no stored picture, the launch monitor makes no ad view.
    EXPECT_EQ(RWLaunchAdMonitor::defaultMonitor()->adView(), nullptr);
}

// A shell that draws a first frame gets it before the first run's hotline
// contact reads the address book; without a frame to wait for it starts at
// once.
TEST_F(AppLaunchTest, TheFirstRunsHotlineContactWaitsForTheFirstFrame) {
    // Both passes run in one test, so each pass has to undo the state that the previous one left
    // behind.
    for (bool frameExpected : {true, false}) {
        SCOPED_TRACE(frameExpected ? "a frame is expected" : "no frame is expected");
        // Removing the already-install key makes each pass a first run; otherwise the second pass
        // would find the key that the first one wrote.
        UserDefaults::standard()->remove(FirstInstallPageView::kAlreadyInstallKey);
        Application::shared().resetForTesting();
        // The first frame is declared before launch, while the delegate is still deciding whether
        // it must wait.
        if (frameExpected) Application::shared().expectFirstFrame();
        delegate = std::make_shared<AppDelegate>();
        Application::shared().setDelegate(delegate);
        ASSERT_TRUE(Application::shared().launch());
        // The write goes from the global queue to the main queue, where the
        // user answers the access request, and back: three rounds of both
        // let it finish, however slowly each queue runs.
        const auto settle = [&] {
            for (int round = 0; round < 3; ++round) {
                advance(0.1);
                Queue::global().waitIdle();
            }
        };
        settle();
        // boolValue returns an optional, so "never written" (nullopt) can be told apart from a
        // stored false.
        const auto written = [] { return UserDefaults::standard()->boolValue(FirstInstallPageView::kAlreadyInstallKey); };
        if (frameExpected) {
            // Even after three full rounds of both queues, the key must still be unset while no
            // frame has been drawn.
            EXPECT_EQ(written(), std::nullopt) << "the book was read before the first frame";
            // Drawing the frame releases the waiting contact write, and a second settle carries it
            // through to the defaults.
            Application::shared().didDrawFirstFrame();
            settle();
        }
        EXPECT_EQ(written(), std::optional<bool>(true));
        // Releases this pass's delegate before the next pass creates its own.
        delegate.reset();
    }
}

TEST_F(AppLaunchTest, TheStoredPictureIsFetchedBeforeWelcomePicAndShowsOverTheWindow) {
    servePicture();
    // A picture address stored before launch is what makes this launch fetch it.
    UserDefaults::standard()->setText(defaults_key::welcomePic, pictureAddress());
    launch();
    // The launch waited for the picture: it shows when launch() returns.
    auto ad = RWLaunchAdMonitor::defaultMonitor()->adView();
    ASSERT_NE(ad, nullptr);
    // The ad view is shown in the delegate's own window.
    EXPECT_EQ(ad->window(), delegate->window().get());

    ASSERT_TRUE(runUntil([&] { return service.commands().size() >= 5; }));
    auto requests = service.requests();
    // Six requests: the picture GET first, because the launch waited for it, then the five
    // commands.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/pictures/launch.png");
    EXPECT_EQ(commandsInConnectionOrder(service),
              (std::vector<std::string>{"WelcomePic", "AccountInfo", "PicAdvertList", "CheckUpgrade", "AccountInfo"}));
    // Runs the clock past the fade and the ad's seconds, plus one, so the ad's timers fire before
    // the test ends.
    advance(RWLaunchAdMonitor::kFadeDuration + AppDelegate::kLaunchAdSeconds + 1);
}

TEST_F(AppLaunchTest, AFailedPictureLetsTheLaunchGoOn) {
    servePicture(404);
    UserDefaults::standard()->setText(defaults_key::welcomePic, pictureAddress());
    launchAndWait();
    // With a 404 no ad view is made, but the launch goes on, and the delegate's window still
    // becomes the key window.
    EXPECT_EQ(RWLaunchAdMonitor::defaultMonitor()->adView(), nullptr);
    EXPECT_EQ(commandsInConnectionOrder(service),
              (std::vector<std::string>{"WelcomePic", "AccountInfo", "PicAdvertList", "CheckUpgrade", "AccountInfo"}));
    EXPECT_EQ(Application::shared().keyWindow(), delegate->window().get());
}

TEST_F(AppLaunchTest, TheAddressStoredByThisLaunchShowsOnTheNextOne) {
    servePicture();
    // A successful WelcomePic reply carries the picture address in Pic; this launch only stores it
    // and fetches nothing.
    service.reply("WelcomePic", {{"result", 1}, {"tip", ""}, {"Pic", pictureAddress()}, {"URL", ""}});
    launchAndWait();
    // The address is stored once the reply arrives, after the commands have been counted, so the
    // test waits for it separately.
    ASSERT_TRUE(runUntil([] { return UserDefaults::standard()->textValue(defaults_key::welcomePic).has_value(); }));
    EXPECT_EQ(RWLaunchAdMonitor::defaultMonitor()->adView(), nullptr);
    EXPECT_EQ(service.requests().size(), 5u);  // this launch fetched no picture

    // Clearing the record makes requests()[0] the second launch's first request.
    service.clearRequests();
    launch();
    // The second launch finds the stored address, fetches the picture before anything else, and
    // shows the ad.
    EXPECT_NE(RWLaunchAdMonitor::defaultMonitor()->adView(), nullptr);
    ASSERT_FALSE(service.requests().empty());
    EXPECT_EQ(service.requests()[0].path, "/pictures/launch.png");
    advance(RWLaunchAdMonitor::kFadeDuration + AppDelegate::kLaunchAdSeconds + 1);
}

TEST_F(AppLaunchTest, TheStoredUserIsRestoredBeforeAccountInfoIsSent) {
    UserModuleData::saveLoginUserToDisk(sampleUser(42));
    // Clearing the user held in memory leaves the copy on disk as the launch's only source for it.
    UserGlobal::sharedUserGlobal().reset();
    launchAndWait();
    ASSERT_NE(UserGlobal::sharedUserGlobal().userModel(), nullptr);
    EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 42);
    auto account = service.requestsFor("AccountInfo");
    ASSERT_EQ(account.size(), 2u);  // the dial screen's and the launch's
    for (const auto& request : account) {
        EXPECT_EQ(request.value("UserID"), "42");
        // Both AccountInfo requests carry the stored user's ID and password.
        EXPECT_EQ(request.value("Password"), "cred-xyz");
    }
}

TEST_F(AppLaunchTest, TheWindowHoldsTheTabShellWithItsFourTabs) {
    UserModuleData::saveLoginUserToDisk(sampleUser(42));  // no login screens over the tabs
    launchAndWait();
    auto window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Application::shared().keyWindow(), window.get());
    EXPECT_EQ(window->rootViewController(), delegate->tabBarController().get());
    EXPECT_EQ(window->backgroundColor(), Color::whiteColor());
    EXPECT_TRUE(KeyboardManager::shared().isEnabled());
    EXPECT_TRUE(GlobalData::sharedGlobalData().ShowingKeyboardView());

    // The arrays below are indexed like the tabs: dial, mall, share, earn.
    const auto& children = tabs().viewControllers();
    ASSERT_EQ(children.size(), 4u);
    const char* titles[] = {"拨号盘", "商城", "分享", "赚赏金"};
    const char* screenTitles[] = {"Velkor", "商城", "分享", "Velkor"};
    const char* images[][2] = {{"vlk_tab_kb", "vlk_tab_kb_click"},
                               {"vlk_tab_shop", "vlk_tab_shop_click"},
                               {"vlk_tab_share", "vlk_tab_share_click"},
                               {"vlk_tab_recharge", "vlk_tab_recharge_click"}};
    for (size_t i = 0; i < children.size(); ++i) {
        auto* navigation = dynamic_cast<NavigationController*>(children[i].get());
        ASSERT_NE(navigation, nullptr) << i;
        // The mall tab's navigation is checked by its class, and the share tab's by its top
        // screen's class; the others by their top screen's title.
        if (i == MainTabBarViewController::MallTab) {
            EXPECT_NE(dynamic_cast<EMallNaviViewController*>(navigation), nullptr);
            EXPECT_TRUE(navigation->viewControllers().empty()) << "the mall page is made when the tab shows";
        } else if (i == MainTabBarViewController::ShareTab) {
            EXPECT_NE(dynamic_cast<ShareViewController*>(navigation->topViewController()), nullptr);
        } else {
            ASSERT_NE(navigation->topViewController(), nullptr);
            EXPECT_EQ(navigation->topViewController()->title(), screenTitles[i]);
        }
        // The tab bar items are in the same order as the tab's children.
        const auto& item = tabs().tabBar().items().at(i);
        EXPECT_EQ(item->title(), titles[i]);
        EXPECT_EQ(item->image(), Image::named(images[i][0]));
        EXPECT_EQ(item->selectedImage(), Image::named(images[i][1]));
    }
    // Tab titles can also be found as text on screen.
    EXPECT_NE(ui.find("拨号盘"), nullptr);
    EXPECT_NE(ui.find("赚赏金"), nullptr);
}

TEST_F(AppLaunchTest, BarsAreStyledAndDrawnInTheirColours) {
    launchAndWait();
    const Color tabGrey = ColorHelpers::colorFromHexCode("#efefef");
    const Color primary = ColorHelpers::colorFromHexCode("#28a0ec");
    EXPECT_EQ(tabs().tabBar().barTintColor(), tabGrey);
    const auto& bars = NavigationBar::appearance();
    ASSERT_NE(bars.backgroundImage, nullptr);
    // The tolerance of 2.5/255 absorbs rounding when the colour is drawn into the bar's image.
    EXPECT_TRUE(colorNear(bars.backgroundImage->pixel(0, 0), primary, 2.5f / 255));
    EXPECT_TRUE(bars.shadowHidden);
    EXPECT_EQ(bars.tintColor, Color::whiteColor());
    EXPECT_EQ(bars.titleColor, Color::whiteColor());
    EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::LightContent);

    // What the screen shows: the navigation bar under the status bar, and
    // the tab bar at the bottom (left edge, clear of the items' pictures).
    auto screen = ui.screenImage();
    ASSERT_NE(screen, nullptr);
    // Points are multiplied by the screen's scale to get pixel coordinates; 40 points down lies in
    // the navigation bar below the status bar.
    const double scale = screen->scale();
    EXPECT_TRUE(colorNear(screen->pixel(int(4 * scale), int(40 * scale)), primary, 2.5f / 255));
    EXPECT_TRUE(
        colorNear(screen->pixel(int(2 * scale), int(screen->size().height * scale - 2 * scale)), tabGrey, 2.5f / 255));
}

TEST_F(AppLaunchTest, GalleryOfEachTabsBars) {
    UserModuleData::saveLoginUserToDisk(sampleUser(42));  // no login screens over the tabs
    launchAndWait();
    const char* names[] = {"dial", "mall", "share", "earn"};
    for (size_t i = 0; i < MainTabBarViewController::kTabCount; ++i) {
        // Taps each tab's item view in tab order and checks that it became the selected tab.
        ASSERT_TRUE(ui.tap(tabs().tabBar().itemView(i)));
        EXPECT_EQ(tabs().selectedIndex(), i);
        advance(0.5);
        EXPECT_FALSE(ui.snapshot(std::string("app_tab_") + names[i]).empty());
    }
    // Each tap logs one analytics event, in tab order: dial, mall, share, earn.
    EXPECT_EQ(AnalyticsClient::shared().events(),
              (std::vector<std::string>{"DailPlate", "ShoppingMall", "Share", "MakeMoney"}));
}

TEST_F(AppLaunchTest, EveryReturnToTheForegroundSendsAccountInfo) {
    launchAndWait();
    // Two at launch (the dial screen's and the launch's), one per return.
    ui.leaveAndReturn();
    // waitForRequests waits until the given number of AccountInfo requests has arrived.
    ASSERT_EQ(waitForRequests("AccountInfo", 3).size(), 3u);
    ui.leaveAndReturn();
    EXPECT_EQ(waitForRequests("AccountInfo", 4).size(), 4u);
    // Returning to the foreground repeats only AccountInfo; WelcomePic and CheckUpgrade are sent
    // once per launch.
    EXPECT_EQ(service.requestsFor("WelcomePic").size(), 1u);
    EXPECT_EQ(service.requestsFor("CheckUpgrade").size(), 1u);
}

TEST_F(AppLaunchTest, AnalyticsAndPushStartWithTheirKeysAndTheDeviceSubscribes) {
    const nlohmann::json options = {{"remoteNotification", {{"aps", {{"alert", "x"}}}}}};
    Application::shared().resetForTesting();
    delegate = std::make_shared<AppDelegate>();
    Application::shared().setDelegate(delegate);
    // The launch options must reach the push client unchanged.
    ASSERT_TRUE(Application::shared().launch(options));

    AnalyticsClient& analytics = AnalyticsClient::shared();
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_TRUE(analytics.isLogEnabled());
    EXPECT_EQ(analytics.appKey(), "test-analytics");
    PushClient& push = PushClient::shared();
    EXPECT_TRUE(push.isStarted());
    EXPECT_TRUE(push.isLogEnabled());
    EXPECT_EQ(push.appKey(), "test-push");
    EXPECT_EQ(push.launchOptions(), options);
    // One registration per launch.
    EXPECT_EQ(push.registrationRequests(), 1);

    // The token arrives on the main queue; the subscription follows it.
    ASSERT_TRUE(runUntil([&] { return !push.subscribedTags().empty(); }, 2));
    EXPECT_TRUE(push.deviceToken().has_value());
    // The only topic subscribed is TOPIC_ALL.
    EXPECT_EQ(push.subscribedTags(), std::vector<std::string>{"TOPIC_ALL"});
}

TEST_F(AppLaunchTest, AFailedRegistrationRegistersNoToken) {
    // Only the next registration fails, and that is the launch's only one.
    PushClient::shared().failNextRegistration("no network");
    launchAndWait();
    // Lets the failure's callbacks run before the checks.
    settle();
    // The failure leads to no second registration request.
    EXPECT_EQ(PushClient::shared().registrationRequests(), 1);
    EXPECT_FALSE(PushClient::shared().deviceToken().has_value());
    EXPECT_TRUE(PushClient::shared().subscribedTags().empty());
}

// ---- upgrade prompt ----

nlohmann::json upgradeReply(bool force, const std::string& url) {
    // A successful CheckUpgrade reply; `force` chooses between the forced prompt and the optional
    // one.
    return {{"result", 1},
            {"tip", "新版本修复了若干问题，提升了通话质量。"},
            {"UpgradeFile", "velkor.pkg"},
            {"URL", url},
            {"Version", VELKOR_SHORT_VERSION},  // the same version still prompts
            {"Force", force}};
}

TEST_F(AppLaunchTest, AForcedUpgradeOffersOnlyUpdateAndStaysOpen) {
    service.reply("CheckUpgrade", upgradeReply(true, "https://example.test/velkor"));
    launchAndWait();
    ASSERT_TRUE(runUntil([&] { return ui.find("发现新版本") != nullptr; }));
    advance(1);
    EXPECT_NE(ui.find("新版本修复了若干问题，提升了通话质量。"), nullptr);
    // The forced prompt has no "下次提醒" button.
    EXPECT_EQ(ui.find("下次提醒"), nullptr);
    ui.snapshot("app_upgrade_forced");

    ASSERT_TRUE(ui.tap("立即更新"));
    advance(1);
    // The update button opens the reply's URL as an external address.
    EXPECT_EQ(Application::shared().openedExternalURLs(), std::vector<std::string>{"https://example.test/velkor"});
    EXPECT_NE(ui.find("发现新版本"), nullptr);
    // A second tap opens the address again and leaves the prompt up, so two addresses have been
    // recorded.
    ASSERT_TRUE(ui.tap("立即更新"));
    advance(1);
    EXPECT_EQ(Application::shared().openedExternalURLs().size(), 2u);
    EXPECT_NE(ui.find("发现新版本"), nullptr);
}

TEST_F(AppLaunchTest, AnOptionalUpgradeClosesAfterEitherButton) {
    struct Case {
        const char* button;
        std::vector<std::string> opened;
    };
    // Each case relaunches after clearing the requests; an http address opens as well as https.
    for (const Case& c : {Case{"下次提醒", {}}, Case{"立即更新", {"http://example.test/velkor"}}}) {
        SCOPED_TRACE(c.button);
        service.clearRequests();
        service.reply("CheckUpgrade", upgradeReply(false, "http://example.test/velkor"));
        launchAndWait();
        ASSERT_TRUE(runUntil([&] { return ui.find("发现新版本") != nullptr; }));
        advance(1);
        EXPECT_NE(ui.find("下次提醒"), nullptr);
        ASSERT_TRUE(ui.tap(c.button));
        advance(1);
        // The optional prompt closes after either button; only "立即更新" opens an address.
        EXPECT_EQ(ui.find("发现新版本"), nullptr);
        EXPECT_EQ(Application::shared().openedExternalURLs(), c.opened);
    }
}

TEST_F(AppLaunchTest, TheUpdateButtonOpensNothingButAWebAddress) {
    // A file address is not a web address, so tapping update must open nothing.
    service.reply("CheckUpgrade", upgradeReply(true, "file:///etc/passwd"));
    launchAndWait();
    ASSERT_TRUE(runUntil([&] { return ui.find("发现新版本") != nullptr; }));
    advance(1);
    ASSERT_TRUE(ui.tap("立即更新"));
    EXPECT_TRUE(Application::shared().openedExternalURLs().empty());
}

TEST_F(AppLaunchTest, AReplyWithoutAnUpdateShowsNoPrompt) {
    // A reply with result 1 still needs URL, Version and Force before a prompt is shown.
    service.reply("CheckUpgrade", {{"result", 1}, {"tip", "有新版本"}});  // no URL, Version or Force
    launchAndWait();
    // runUntil must give up here, meaning that the prompt never appeared.
    EXPECT_FALSE(runUntil([&] { return ui.find("发现新版本") != nullptr; }, 0.5));
}

// ---- push notifications ----

TEST_F(AppLaunchTest, APushWhileActiveShowsAnAlertAndTurnsThePushAlertOff) {
    launchAndWait();
    // The alert path is taken only while the application is active.
    ASSERT_EQ(Application::shared().applicationState(), ApplicationState::Active);
    Application::shared().simulateRemoteNotification({{"aps", {{"alert", "今日签到送话费"}}}});
    // The alert is shown from the main queue, so it is not there yet right after the notification.
    EXPECT_EQ(ui.find("推送消息"), nullptr);  // shown from the main queue
    settle();
    advance(0.5);
    EXPECT_NE(ui.find("推送消息"), nullptr);
    EXPECT_NE(ui.find("今日签到送话费"), nullptr);
    // While active, the push client's own alert is turned off, and the notification is not passed
    // to the client.
    EXPECT_FALSE(PushClient::shared().autoAlert());
    EXPECT_TRUE(PushClient::shared().handledNotifications().empty());
    ui.snapshot("app_push_alert");
    // "确定" closes the alert.
    ASSERT_TRUE(ui.tap("确定"));
    advance(0.5);
    EXPECT_EQ(ui.find("推送消息"), nullptr);
}

TEST_F(AppLaunchTest, APushInTheBackgroundGoesToThePushClient) {
    launchAndWait();
    // After leaving, the application is no longer active, so the notification is not shown as an
    // alert.
    Application::shared().simulateLeave();
    const nlohmann::json push = {{"aps", {{"alert", "hello"}}}};
    Application::shared().simulateRemoteNotification(push);
    settle();
    // The notification reaches the push client unchanged, and autoAlert stays on.
    EXPECT_EQ(PushClient::shared().handledNotifications(), std::vector<nlohmann::json>{push});
    EXPECT_EQ(ui.find("推送消息"), nullptr);
    EXPECT_TRUE(PushClient::shared().autoAlert());
}

TEST_F(AppLaunchTest, APushWithoutAlertTextStillShowsTheTitle) {
    launchAndWait();
    // An alert that is an object rather than text, and a payload that is an array; neither has
    // alert text.
    Application::shared().simulateRemoteNotification({{"aps", {{"alert", {{"loc-key", 3}}}}}});
    Application::shared().simulateRemoteNotification(nlohmann::json::array({1, 2}));
    settle();
    advance(0.5);
    // The title still appears.
    EXPECT_NE(ui.find("推送消息"), nullptr);
}

// ---- opened URLs ----

class RecordingWechatDelegate : public WechatResponseDelegate {
public:
    // Records each response's error code in order of arrival.
    void onResponse(const WechatResponse& response) override { codes.push_back(response.errorCode); }
    std::vector<int> codes;
};

// The one receiver that a case's URL should reach.
enum class UrlRoute { Alipay, Wechat, Sharing };

struct UrlCase {
    const char* name;
    const char* url;
    UrlRoute route;
    bool answer;  // what the entry point returns
};

// Reuses the launch fixture, with one UrlCase per instance.
class OpenUrlTest : public AppLaunchTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(OpenUrlTest, RoutesByHost) {
    const UrlCase& c = GetParam();
    std::vector<std::string> alipay;
    AppDelegate::PaymentReturns returns;
    // The Alipay return records each URL and reports it as handled.
    returns.alipay = [&](const std::string& url) {
        alipay.push_back(url);
        return true;
    };
    auto wechatDelegate = std::make_shared<RecordingWechatDelegate>();
    returns.wechat = wechatDelegate;
    // The sharing client knows the app ids wxtest and test-qq; the QQ case's scheme is qq followed
    // by that id.
    ShareConfiguration sharing;
    sharing.appKey = "test-sharing";
    sharing.wechatAppId = "wxtest";
    sharing.qqAppId = "test-qq";
    ShareClient::shared().configure(sharing);
    // The delegate is built with the payment returns and installed, but not launched; opening URLs
    // needs nothing more.
    delegate = std::make_shared<AppDelegate>(returns);
    Application::shared().setDelegate(delegate);

    EXPECT_EQ(Application::shared().simulateOpenURL(c.url), c.answer);

    // Each receiver must have got either this case's URL alone or nothing.
    const std::vector<std::string> none, just{c.url};
    EXPECT_EQ(alipay, c.route == UrlRoute::Alipay ? just : none);
    EXPECT_EQ(WechatClient::shared().openedUrls(), c.route == UrlRoute::Wechat ? just : none);
    EXPECT_EQ(ShareClient::shared().openedUrls(), c.route == UrlRoute::Sharing ? just : none);
    if (c.route == UrlRoute::Wechat) {
        // The errCode of -2 in the pay URL reaches the recorded delegate as -2.
        EXPECT_EQ(wechatDelegate->codes, std::vector<int>{-2});
    }
}

// Host "safepay" goes to Alipay and host "pay" on the wxtest scheme goes to Wechat; all other URLs
// go to sharing, which answers true only for schemes it knows. "pay" in a path does not count, and
// URLs with no host go to sharing.
INSTANTIATE_TEST_SUITE_P(
    Hosts, OpenUrlTest,
    ::testing::Values(UrlCase{"Alipay", "XboUgbDSS://safepay/?ResultStatus=9000", UrlRoute::Alipay, true},
                      UrlCase{"WechatPay", "wxtest://pay/?errCode=-2", UrlRoute::Wechat, true},
                      UrlCase{"WechatOther", "wxtest://oauth/?code=1", UrlRoute::Sharing, true},
                      UrlCase{"QQ", "qqtest-qq://response_from_qq?source=qq", UrlRoute::Sharing, true},
                      UrlCase{"UnknownApp", "someapp://safepay.example/", UrlRoute::Sharing, false},
                      UrlCase{"PayInPath", "other://host/pay", UrlRoute::Sharing, false},
                      UrlCase{"NoHost", "wxtest:pay", UrlRoute::Sharing, true},
                      UrlCase{"NoHostUnknownScheme", "velkor:safepay", UrlRoute::Sharing, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppLaunchTest, AnAlipayReturnWithNobodyToTakeItIsNotHandled) {
    // Empty payment returns leave no one to take the Alipay return.
    delegate = std::make_shared<AppDelegate>(AppDelegate::PaymentReturns{});
    Application::shared().setDelegate(delegate);
    EXPECT_FALSE(Application::shared().simulateOpenURL("XboUgbDSS://safepay/?ResultStatus=9000"));
    // An unhandled Alipay return is not passed on to the sharing client either.
    EXPECT_TRUE(ShareClient::shared().openedUrls().empty());
}

// ---- the person icon of the tab roots ----

TEST_F(AppLaunchTest, ThePersonIconOpensThePersonalCentreForEveryone) {
    struct Case {
        const char* who;
        bool loggedIn;
        size_t tab;              // the dial screen takes no visitor: the share tab
        const char* phoneShown;  // the value of the "切换账号" row
    };
    for (const Case& c : {Case{"visitor", false, MainTabBarViewController::ShareTab, ""},
                          Case{"logged-in user", true, MainTabBarViewController::DialTab, "13800138000"}}) {
        SCOPED_TRACE(c.who);
        // Each pass relaunches, which resets the shell, and starts as a visitor.
        launchAndWait();
        // A visitor's launch shows the login screens over the dial screen:
        // another tab (or a login) first, then they are closed, so that the
        // icon can be reached.
        advance(1);
        tabs().setSelectedIndex(c.tab);
        // The second pass logs in, and a login can close the login screens.
        if (c.loggedIn) logIn(sampleUser(42));
        // Any login screen still over the tabs is closed so that the bar's icon can be tapped.
        if (tabs().presentedViewController()) tabs().dismiss(false);
        advance(1);
        auto* navigation = dynamic_cast<NavigationController*>(tabs().selectedViewController());
        ASSERT_NE(navigation, nullptr);
        const auto& items = navigation->navigationBar().rightItemViews();
        // The root's bar has exactly one right item, the person icon.
        ASSERT_EQ(items.size(), 1u);
        ASSERT_TRUE(ui.tap(items[0].get()));
        advance(1);
        EXPECT_EQ(tabs().presentedViewController(), nullptr) << "no login screens come up";
        // The centre is pushed onto the tab's navigation stack over its root, not presented.
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        auto* centre = dynamic_cast<PersonalCenterViewController*>(navigation->topViewController());
        ASSERT_NE(centre, nullptr);
        EXPECT_EQ(centre->title(), "个人中心");
        // Row 1, item 0 shows the phone number, which is empty for a visitor.
        EXPECT_EQ(centre->getModelWithIndexPath({1, 0}).value, c.phoneShown);
        EXPECT_NE(ui.find("切换商家"), nullptr);
        // Pops back to the root and clears the user so that the next pass starts as a visitor.
        navigation->popToRoot(false);
        UserGlobal::sharedUserGlobal().reset();
    }
}

} // namespace
} // namespace vk::test
