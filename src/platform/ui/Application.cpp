/*
 * Runs the single process-wide application: a life-cycle state machine driven by launch and the
 * simulate calls, each step telling the delegate and posting notifications. It also keeps the
 * visible windows sorted by level and a key history whose last entry is the key window; windows
 * report changes through the private window hooks. windowStack slots the status bar strip in above
 * the last window at or below its level. The first-frame calls hold and release the shared HTTP
 * client's requests, and resetForTesting undoes all of this between tests.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <ctime>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/clients/AppReturn.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace vk {

namespace {

// The strip at the top of the screen with the time, drawn above the app's
// windows and below alerts. It takes no touches.
class StatusBarWindow : public Window {
public:
    StatusBarWindow() : Window(Rect{0, 0, Screen::main().bounds().width, Application::kStatusBarHeight}) {
        setLevel(LevelStatusBar);
        setUserInteractionEnabled(false);
        View::setHidden(false);  // shown outside the application's window list
    }

    void draw(Painter& painter, const Rect& bounds) override {
        // The time comes from Clock::current(), so a test clock changes what is shown; 24-hour
        // HH:MM plus the terminator fits the 8 bytes.
        std::time_t t = std::time_t(Clock::current().now());
        std::tm local{};
        localtime_r(&t, &local);
        char text[8];
        std::strftime(text, sizeof text, "%H:%M", &local);
        TextStyle style;
        style.font = Font::bold(12);
        // The text follows the effective style, so a front controller preferring light content
        // gets white text.
        style.color = Application::shared().effectiveStatusBarStyle() == StatusBarStyle::LightContent
                          ? Color::whiteColor()
                          : Color::black();
        auto layout = TextLayout::make(text, style, 0);
        Size s = layout->size();
        painter.drawText(*layout, {bounds.midX() - s.width / 2, bounds.midY() - s.height / 2});
    }
};

std::string schemeAndHost(const std::string& url) {
    auto sep = url.find("://");
    if (sep == std::string::npos) return url.substr(0, url.find(':'));
    auto end = url.find_first_of("/?#", sep + 3);
    std::string host = url.substr(sep + 3, end == std::string::npos ? std::string::npos : end - sep - 3);
    if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);  // no user info in logs
    return url.substr(0, sep) + "://" + host;
}

} // namespace

Application::Application() : dispatcher_(std::make_unique<TouchDispatcher>()) {}

Application& Application::shared() {
    static Application* app = new Application();  // lives for the whole process
    return *app;
}

// ---- life cycle -------------------------------------------------------------------

bool Application::launch() { return launch(nlohmann::json::object()); }

bool Application::launch(const nlohmann::json& options) {
    // A second launch is refused without changing state or calling the delegate again.
    if (launched_) {
        log::warning("application: launch called twice");
        return false;
    }
    launched_ = true;
    state_ = ApplicationState::Inactive;
    // Outside apps (the payment apps) come back through one of our URLs.
    AppReturn::setHandler([](const std::string& url) { Application::shared().simulateOpenURL(url); });
    bool ok = true;
    // The delegate is copied first so it stays alive even if it is replaced during the call;
    // options that are not an object reach it as an empty object.
    if (auto d = delegate_) ok = d->didFinishLaunching(options.is_object() ? options : nlohmann::json::object());
    // The app becomes active whatever the delegate returned.
    becomeActive();
    return ok;
}

void Application::expectFirstFrame() {
    awaitingFirstFrame_ = true;
    // heldRequests_ stays set after the first frame, so terminate can still tell that requests
    // were held.
    heldRequests_ = true;
    HttpClient::shared().holdRequests(kFirstFrameHoldSeconds);
}

void Application::didDrawFirstFrame() {
    // Only the first call after expectFirstFrame releases the requests and posts; any other call
    // does nothing.
    if (!awaitingFirstFrame_) return;
    awaitingFirstFrame_ = false;
    HttpClient::shared().releaseRequests();
    NotificationCenter::defaultCenter().post(DidDrawFirstFrameNotification, this);
}

void Application::becomeActive() {
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive();
    NotificationCenter::defaultCenter().post(DidBecomeActiveNotification, this);
}

void Application::simulateLeave() {
    // Already in the background: no repeated callbacks.
    if (state_ == ApplicationState::Background) return;
    auto d = delegate_;
    // Passes through Inactive for the resign callback and notification before settling in
    // Background.
    state_ = ApplicationState::Inactive;
    if (d) d->applicationWillResignActive();
    NotificationCenter::defaultCenter().post(WillResignActiveNotification, this);
    state_ = ApplicationState::Background;
    if (d) d->applicationDidEnterBackground();
}

void Application::simulateReturn() {
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground();
    becomeActive();
}

void Application::simulateLeaveAndReturn() {
    simulateLeave();
    simulateReturn();
}

bool Application::simulateOpenURL(const std::string& url, const std::string& sourceApplication) {
    // Only a URL arriving in the background brings the app forward: will-enter-foreground comes
    // before the delegate sees the URL and become-active after, so the delegate handles it while
    // Inactive.
    bool fromBackground = state_ == ApplicationState::Background;
    auto d = delegate_;
    if (fromBackground) {
        state_ = ApplicationState::Inactive;
        if (d) d->applicationWillEnterForeground();
    }
    bool handled = d ? d->openURL(url, sourceApplication) : false;
    if (fromBackground) becomeActive();
    return handled;
}

void Application::simulateRemoteNotification(const nlohmann::json& userInfo) {
    if (auto d = delegate_) d->didReceiveRemoteNotification(userInfo);
}

void Application::terminate() {
    if (auto d = delegate_) d->applicationWillTerminate();
    // A launch released the requests with its first frame: the process does
    // not end while the HTTP stack is being loaded.
    if (heldRequests_) HttpClient::shared().finishOpening();
}

// ---- outside the app ---------------------------------------------------------------

bool Application::openExternalURL(const std::string& url) {
    auto colon = url.find(':');
    // Rejects an empty string, a leading colon or no colon at all; anything with a non-empty
    // scheme is recorded.
    if (url.empty() || colon == 0 || colon == std::string::npos) {
        log::warning("application: not a URL to open");
        return false;
    }
    openedURLs_.push_back(url);
    log::info("application: opening outside the app: " + schemeAndHost(url));
    return true;
}

void Application::registerForRemoteNotifications() {
    // The token is made once from 32 random bytes and reused by later calls.
    if (deviceToken_.empty()) {
        std::random_device rd;
        for (int i = 0; i < 32; ++i) deviceToken_.push_back(char(rd() & 0xff));
    }
    // Delivered later on the main queue with a copy of the token; the delegate is looked up at
    // that time, so one set after this call still hears it.
    Queue::main().async([token = deviceToken_] {
        if (auto d = Application::shared().delegate_) d->didRegisterForRemoteNotifications(token);
    });
}

// ---- windows --------------------------------------------------------------------------

Window* Application::keyWindow() const { return keyHistory_.empty() ? nullptr : keyHistory_.back(); }

void Application::sortWindows() {
    // Stable, so windows of one level keep the order in which they were shown.
    std::stable_sort(windows_.begin(), windows_.end(),
                     [](const auto& a, const auto& b) { return a->level() < b->level(); });
}

void Application::windowDidShow(std::shared_ptr<Window> window) {
    // Showing a window already in the list neither duplicates nor reorders it.
    if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return;
    windows_.push_back(std::move(window));
    sortWindows();
    View::markNeedsDisplay();
}

void Application::windowDidHide(Window* window) {
    bool wasKey = keyWindow() == window;
    std::erase(keyHistory_, window);
    if (wasKey) {
        // When the hidden window was key, the key passes to the previous window in the history.
        window->didResignKey();
        if (Window* k = keyWindow()) k->didBecomeKey();
    }
    // Dropped last: the list may hold the only reference.
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
    if (it != windows_.end()) {
        auto keep = *it;
        windows_.erase(it);
    }
    View::markNeedsDisplay();
}

void Application::windowMadeKey(Window* window) {
    Window* old = keyWindow();
    // The window moves to the end of the history; making the key window key again only refreshes
    // its place and sends no callbacks.
    std::erase(keyHistory_, window);
    keyHistory_.push_back(window);
    if (old == window) return;
    if (old) old->didResignKey();
    window->didBecomeKey();
}

void Application::windowResignedKey(Window* window) {
    bool wasKey = keyWindow() == window;
    std::erase(keyHistory_, window);
    // A window that resigns while not key just leaves the history.
    if (!wasKey) return;
    window->didResignKey();
    if (Window* k = keyWindow()) k->didBecomeKey();
}

void Application::windowLevelChanged(Window*) {
    sortWindows();
    View::markNeedsDisplay();
}

std::vector<Window*> Application::windowStack() {
    // The status bar is made on first use and framed again on each call so it follows the screen's
    // width.
    if (!statusBar_) statusBar_ = View::make<StatusBarWindow>();
    Rect screen = Screen::main().bounds();
    statusBar_->setFrame({0, 0, screen.width, kStatusBarHeight});
    std::vector<Window*> stack;
    bool statusPlaced = false;
    for (auto& w : windows_) {
        // The status bar goes in before the first window above its level, or on top when there is
        // none.
        if (!statusPlaced && w->level() > Window::LevelStatusBar) {
            stack.push_back(statusBar_.get());
            statusPlaced = true;
        }
        stack.push_back(w.get());
    }
    if (!statusPlaced) stack.push_back(statusBar_.get());
    return stack;
}

// ---- status bar -----------------------------------------------------------------------

void Application::setStatusBarStyle(StatusBarStyle style) {
    statusBarStyle_ = style;
    View::markNeedsDisplay();
}

StatusBarStyle Application::effectiveStatusBarStyle() const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        ViewController* root = (*it)->rootViewController();
        // Looks from the top down for the first window at or below the status bar level with a
        // root controller; only that window's controllers are asked, from the frontmost up through
        // the parents, and the first stated preference wins.
        if (!root || (*it)->level() > Window::LevelStatusBar) continue;
        for (ViewController* c = root->frontmostController(); c; c = c->parent())
            if (auto style = c->preferredStatusBarStyle()) return *style;
        break;
    }
    return statusBarStyle_;
}

// ---- tests ------------------------------------------------------------------------------

void Application::resetForTesting() {
    Responder::clearFirstResponder();
    dispatcher_->reset();
    keyHistory_.clear();
    // The windows are moved out and the member cleared before they are destroyed, so anything run
    // while they go sees windows_ already empty.
    auto windows = std::move(windows_);
    windows_.clear();
    windows.clear();
    statusBar_.reset();
    delegate_.reset();
    AppReturn::setHandler(nullptr);
    state_ = ApplicationState::Inactive;
    launched_ = false;
    // The requests are released only when a first frame was still awaited.
    if (awaitingFirstFrame_) HttpClient::shared().releaseRequests();
    awaitingFirstFrame_ = false;
    heldRequests_ = false;
    statusBarStyle_ = StatusBarStyle::Default;
    openedURLs_.clear();
    deviceToken_.clear();
    NavigationBar::resetAppearance();
    View::markNeedsDisplay();
}

} // namespace vk
