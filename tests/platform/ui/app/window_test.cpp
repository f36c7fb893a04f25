/*
 * Tests windows and the shared application object. It covers stacking by level, which window is
 * key, how shown windows are kept alive, root-controller layout, lifecycle events sent to the
 * delegate and the notification center, URLs coming into and going out of the app, and the status
 * bar style. The fixture's window helper makes a window at a given level. shown() copies the
 * application's window list in order to raw pointers, so it can be compared with expected vectors.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/clients/AppReturn.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace vk::test {
namespace {

class WindowTest : public UiTest {
protected:
    std::shared_ptr<Window> window(Window::Level level) {
        auto w = View::make<Window>();
        w->setLevel(level);
        return w;
    }
    // Copies the application's shown windows, in the application's order, to raw pointers for
    // comparison.
    std::vector<Window*> shown() {
        std::vector<Window*> out;
        for (auto& w : Application::shared().windows()) out.push_back(w.get());
        return out;
    }
};

// Windows are sorted by level, lowest first, and within one level by the order they were shown,
// not created. Raising a shown window's level re-sorts it at once: app1 at LevelAlert + 2 moves to
// the end. Hiding a window removes it from the list.
TEST_F(WindowTest, WindowsAreOrderedByLevelThenByTheOrderShown) {
    auto app1 = window(Window::LevelNormal);
    auto alert = window(Window::LevelAlert);
    auto app2 = window(Window::LevelNormal);
    auto above = window(Window::LevelAlert + 1);
    EXPECT_TRUE(shown().empty()) << "windows start hidden";

    alert->setHidden(false);
    app1->setHidden(false);
    above->setHidden(false);
    app2->setHidden(false);
    EXPECT_EQ(shown(), (std::vector<Window*>{app1.get(), app2.get(), alert.get(), above.get()}));

    app1->setLevel(Window::LevelAlert + 2);
    EXPECT_EQ(shown(), (std::vector<Window*>{app2.get(), alert.get(), above.get(), app1.get()}));

    alert->setHidden(true);
    EXPECT_EQ(shown(), (std::vector<Window*>{app2.get(), above.get(), app1.get()}));
}

// Key status is tracked as a history. When the key window hides or resigns, key status returns to
// the most recent earlier key window that is still shown. Hiding a window that is not key changes
// nothing.
TEST_F(WindowTest, KeyWindowIsTheLastMadeKeyThatIsStillShown) {
    auto app = window(Window::LevelNormal);
    auto alert1 = window(Window::LevelAlert);
    auto alert2 = window(Window::LevelAlert);
    Application& a = Application::shared();
    EXPECT_EQ(a.keyWindow(), nullptr);

    app->makeKeyAndVisible();
    EXPECT_TRUE(app->isKeyWindow());
    alert1->makeKeyAndVisible();
    alert2->makeKeyAndVisible();
    EXPECT_EQ(a.keyWindow(), alert2.get());
    EXPECT_FALSE(app->isKeyWindow());

    // Hiding a window that is not key leaves the key window alone.
    alert1->setHidden(true);
    EXPECT_EQ(a.keyWindow(), alert2.get());
    // The key window hides: the one made key before it (and still shown) is key.
    alert2->setHidden(true);
    EXPECT_EQ(a.keyWindow(), app.get());

    alert1->makeKeyAndVisible();
    // resignKey hands key status back just as hiding does, but the window stays shown.
    alert1->resignKey();
    EXPECT_EQ(a.keyWindow(), app.get());
    EXPECT_TRUE(alert1->isVisible()) << "resigning key does not hide";
    // After app, alert1 and app are made key in turn, alert1 is no longer key, so hiding it leaves
    // app key.
    app->makeKey();
    alert1->makeKey();
    app->makeKey();
    alert1->setHidden(true);
    EXPECT_EQ(a.keyWindow(), app.get());
}

// makeKey on a window that was never shown is ignored, and the earlier key window keeps its
// status.
TEST_F(WindowTest, HiddenWindowCannotBecomeKey) {
    auto app = window(Window::LevelNormal);
    auto other = window(Window::LevelNormal);
    app->makeKeyAndVisible();
    other->makeKey();
    EXPECT_EQ(Application::shared().keyWindow(), app.get());
}

// The application holds a strong reference to each shown window, so a window shown inside a scope
// outlives its last local shared_ptr. Hiding drops that reference, which destroys the window and
// clears the key window.
TEST_F(WindowTest, ApplicationKeepsShownWindowsAliveUntilTheyHide) {
    std::weak_ptr<Window> weak;
    {
        auto w = window(Window::LevelAlert);
        w->makeKeyAndVisible();
        weak = w;
    }
    ASSERT_FALSE(weak.expired());
    weak.lock()->setHidden(true);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
}

// The root controller's view becomes the first subview, behind the overlay added earlier, and is
// sized to the window's bounds. A window reports itself as its own window.
TEST_F(WindowTest, RootControllerFillsTheWindowBelowOverlays) {
    auto w = window(Window::LevelNormal);
    auto overlay = View::make<View>(Rect{0, 0, 10, 10});
    w->addSubview(overlay);
    auto root = ViewController::make();
    w->setRootViewController(root);
    w->makeKeyAndVisible();
    EXPECT_EQ(w->subviews().front(), root->view());
    EXPECT_EQ(w->subviews().back(), overlay);
    EXPECT_EQ(root->view()->frame(), w->bounds());
    EXPECT_EQ(root->view()->window(), w.get());
    EXPECT_EQ(w->window(), w.get());
}

// launch hands its options to didFinishLaunching and makes the app active. simulateLeave logs
// resign then background. An incoming URL while in the background logs foreground, then the URL,
// then active. The second URL arrives while the app is active and logs only itself.
// simulateLeaveAndReturn logs all four transitions. That makes three activations (launch, first
// URL, return) and two resigns, matching the notification counts.
TEST_F(WindowTest, LifeCycleEventsReachTheDelegateAndTheNotification) {
    struct Delegate : ApplicationDelegate {
        std::vector<std::string> events;
        nlohmann::json options;
        bool didFinishLaunching(const nlohmann::json& o) override {
            options = o;
            events.push_back("launch");
            return true;
        }
        void applicationWillEnterForeground() override { events.push_back("foreground"); }
        void applicationDidBecomeActive() override { events.push_back("active"); }
        void applicationWillResignActive() override { events.push_back("resign"); }
        void applicationDidEnterBackground() override { events.push_back("background"); }
        bool openURL(const std::string& url, const std::string&) override {
            events.push_back("open " + url);
            // Accepts a URL only by its scheme prefix, and simulateOpenURL returns this answer.
            return url.starts_with("velkor");
        }
    };
    auto delegate = std::make_shared<Delegate>();
    Application& app = Application::shared();
    app.setDelegate(delegate);
    int activeNotes = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(Application::DidBecomeActiveNotification, nullptr,
                                                                 [&](const Notification&) { ++activeNotes; });
    int resignNotes = 0;
    auto resignToken = NotificationCenter::defaultCenter().addObserver(
        Application::WillResignActiveNotification, nullptr, [&](const Notification&) { ++resignNotes; });
    EXPECT_TRUE(app.launch({{"k", 1}}));
    EXPECT_EQ(delegate->options, (nlohmann::json{{"k", 1}}));
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);

    app.simulateLeave();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    EXPECT_TRUE(app.simulateOpenURL("velkor://safepay/?x=1"));
    EXPECT_FALSE(app.simulateOpenURL("other://x"));
    app.simulateLeaveAndReturn();
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                        "open velkor://safepay/?x=1", "active", "open other://x", "resign",
                                        "background", "foreground", "active"}));
    EXPECT_EQ(activeNotes, 3);
    EXPECT_EQ(resignNotes, 2);
}

// A URL opened through AppReturn::open reaches the delegate's openURL on the main queue, so it
// arrives only after ui.advance(0) runs that queue. Each registerForRemoteNotifications call
// delivers a token the same way. Both calls give the same 32-character token.
TEST_F(WindowTest, OutsideAppsReturnThroughTheDelegatesOpenURL) {
    struct Delegate : ApplicationDelegate {
        std::vector<std::string> urls;
        std::vector<std::string> tokens;
        bool openURL(const std::string& url, const std::string&) override {
            urls.push_back(url);
            return true;
        }
        void didRegisterForRemoteNotifications(const std::string& token) override { tokens.push_back(token); }
    };
    auto delegate = std::make_shared<Delegate>();
    Application& app = Application::shared();
    app.setDelegate(delegate);
    app.launch();
    AppReturn::open("AliPayVKR://safepay/?resultStatus=9000");
    EXPECT_TRUE(delegate->urls.empty()) << "delivered on the main queue";
    ui.advance(0);
    EXPECT_EQ(delegate->urls, (std::vector<std::string>{"AliPayVKR://safepay/?resultStatus=9000"}));

    app.registerForRemoteNotifications();
    app.registerForRemoteNotifications();
    ui.advance(0);
    ASSERT_EQ(delegate->tokens.size(), 2u);
    EXPECT_EQ(delegate->tokens[0].size(), 32u);
    EXPECT_EQ(delegate->tokens[0], delegate->tokens[1]) << "one device, one token";
    AppReturn::reset();
}

// openExternalURL opens nothing. It returns true for a string with a scheme and records it. It
// returns false for a string without a scheme and for the empty string, and records neither.
TEST_F(WindowTest, ExternalURLsAreRecordedNotOpened) {
    Application& app = Application::shared();
    EXPECT_TRUE(app.openExternalURL("https://example.com/download?id=1"));
    EXPECT_FALSE(app.openExternalURL("no scheme"));
    EXPECT_FALSE(app.openExternalURL(""));
    EXPECT_EQ(app.openedExternalURLs(), (std::vector<std::string>{"https://example.com/download?id=1"}));
}

// The application's own style applies until a front controller states one. With a plain root,
// LightContent is in effect. Presenting a controller that returns Default makes Default the
// effective style.
TEST_F(WindowTest, StatusBarStyleFollowsTheFrontControllerElseTheApplication) {
    struct Dark : ViewController {
        std::optional<StatusBarStyle> preferredStatusBarStyle() const override { return StatusBarStyle::Default; }
    };
    Application& app = Application::shared();
    app.setStatusBarStyle(StatusBarStyle::LightContent);
    auto root = ViewController::make();
    auto w = showKeyWindow(root);
    EXPECT_EQ(app.effectiveStatusBarStyle(), StatusBarStyle::LightContent);
    ASSERT_TRUE(root->present(ViewController::make<Dark>(), false));
    EXPECT_EQ(app.effectiveStatusBarStyle(), StatusBarStyle::Default);
}

} // namespace
} // namespace vk::test
