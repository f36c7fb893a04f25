#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/ApplicationDelegate.h"

namespace vk {

class Window;
class TouchDispatcher;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default, LightContent };

// The running app: its delegate, its life cycle, its visible windows and
// the key window, the status bar, and what leaves the app (opened URLs).
// One per process; the shell and the tests drive its simulated events.
class Application {
public:
    static constexpr const char* DidBecomeActiveNotification = "vk.application.didBecomeActive";
    static constexpr const char* WillResignActiveNotification = "vk.application.willResignActive";
    // Posted once the shell has put the first frame on the screen.
    static constexpr const char* DidDrawFirstFrameNotification = "vk.application.didDrawFirstFrame";

    static Application& shared();

    // The application owns its delegate.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationDelegate* delegate() const { return delegate_.get(); }

    // Start: didFinishLaunching (state Inactive), then the app becomes active.
    // options is a JSON object; a plain start has none.
    bool launch();
    bool launch(const nlohmann::json& options);
    bool isLaunched() const { return launched_; }
    ApplicationState applicationState() const { return state_; }

    // The first frame. A shell that draws one says so before the launch
    // (expectFirstFrame) and once it is on the screen (didDrawFirstFrame,
    // which posts DidDrawFirstFrameNotification). Until then work that the
    // first frame does not show can wait for it; without a shell (tests)
    // nothing is awaited. Requests sent meanwhile wait for it too (at most
    // kFirstFrameHoldSeconds): the first loads the HTTP stack.
    static constexpr double kFirstFrameHoldSeconds = 2;
    void expectFirstFrame();
    void didDrawFirstFrame();
    bool awaitingFirstFrame() const { return awaitingFirstFrame_; }

    // Visible windows from the bottom: by level, then in the order shown.
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
    // The visible window made key last; nullptr when none.
    Window* keyWindow() const;
    // What the screen shows from the bottom: the windows and the status bar.
    std::vector<Window*> windowStack();

    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style);
    // The style the status bar shows now: the front controller's preference,
    // else the application's.
    StatusBarStyle effectiveStatusBarStyle() const;
    static constexpr double kStatusBarHeight = 20;

    TouchDispatcher& touchDispatcher() { return *dispatcher_; }

    // Hands a URL to the system to open outside the app. Nothing leaves
    // the process: the URL is recorded (and its scheme and host logged).
    bool openExternalURL(const std::string& url);
    const std::vector<std::string>& openedExternalURLs() const { return openedURLs_; }

    // Asks for a device token; the delegate hears it on the main queue.
    void registerForRemoteNotifications();
    const std::string& deviceToken() const { return deviceToken_; }

    // Simulated events (window shell keys and tests).
    void simulateLeave();   // will resign active, then did enter background
    void simulateReturn();  // will enter foreground, then did become active
    void simulateLeaveAndReturn();
    // Another app opens a URL of this app. From the background the app
    // comes to the foreground around it. Returns the delegate's answer.
    bool simulateOpenURL(const std::string& url, const std::string& sourceApplication = {});
    void simulateRemoteNotification(const nlohmann::json& userInfo);
    void terminate();

    // Back to a fresh process state: no windows, delegate, launch or URLs;
    // default status bar and bar appearances (between tests).
    void resetForTesting();

private:
    friend class Window;
    Application();
    void windowDidShow(std::shared_ptr<Window> window);
    void windowDidHide(Window* window);
    void windowMadeKey(Window* window);
    void windowResignedKey(Window* window);
    void windowLevelChanged(Window* window);
    void sortWindows();
    void becomeActive();

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool awaitingFirstFrame_ = false;
    bool heldRequests_ = false;  // the first frame held the requests
    std::vector<std::shared_ptr<Window>> windows_;
    std::vector<Window*> keyHistory_;
    std::shared_ptr<Window> statusBar_;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    std::unique_ptr<TouchDispatcher> dispatcher_;
    std::vector<std::string> openedURLs_;
    std::string deviceToken_;
};

} // namespace vk
