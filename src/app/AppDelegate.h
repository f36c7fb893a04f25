#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/MainTabBarViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Scope.h"

namespace vk {

class NavigationController;
class Window;
class WechatResponseDelegate;

// The app's delegate: the launch sequence, the return to the foreground,
// push notifications and the URLs through which other apps come back.
class AppDelegate : public ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr const char* kPushAlertTitle = "推送消息";
    static constexpr const char* kPushAlertButton = "确定";
    static constexpr const char* kPushTopic = "TOPIC_ALL";
    // Hosts of the payment apps' return URLs.
    static constexpr const char* kAlipayHost = "safepay";
    static constexpr const char* kWechatPayHost = "pay";
    // The launch picture's seconds on the screen.
    static constexpr double kLaunchAdSeconds = 3.0;

    // Where payment return URLs go. The Alipay handler answers whether it
    // took the URL (none: not handled); the WeChat delegate receives the
    // payment responses that the WeChat client decodes.
    struct PaymentReturns {
        std::function<bool(const std::string& url)> alipay;
        std::weak_ptr<WechatResponseDelegate> wechat;
        // The app's own: the Alipay and WeChat Pay managers.
        static PaymentReturns managers();
    };

    // The payment apps come back to the payment managers.
    AppDelegate();
    explicit AppDelegate(PaymentReturns paymentReturns);
    ~AppDelegate() override = default;

    // The app window; nullptr before the launch.
    const std::shared_ptr<Window>& window() const { return window_; }
    // The window's root; nullptr before the launch.
    const std::shared_ptr<MainTabBarViewController>& tabBarController() const { return tabBar_; }

    // The launch sequence, in this order: the first-run hotline contact; the
    // window (white, key and visible); the stored login restored; the
    // keyboard manager on; the tab bar controller as the window's root; the
    // launch picture stored by the last launch, when there is one (the
    // launch waits for it); WelcomePic; the four tabs; the navigation bar
    // and status bar look; CheckUpgrade with the short version (its reply
    // shows the upgrade prompt); AccountInfo; the guide; the analytics and
    // push clients. Returns true.
    bool didFinishLaunching(const nlohmann::json& options) override;
    // Sends AccountInfo, logged in or not.
    void applicationWillEnterForeground() override;
    // Routes by the URL's host: "safepay" to the Alipay return handler,
    // "pay" to the WeChat client with the WeChat payment delegate, anything
    // else (a URL without a host too) to the sharing client. Returns the
    // handler's answer.
    bool openURL(const std::string& url, const std::string& sourceApplication) override;
    // While active: (on the main queue) the push client's own alert turned
    // off and the alert "推送消息" with the notification's aps.alert text and
    // "确定". Otherwise the push client handles it.
    void didReceiveRemoteNotification(const nlohmann::json& userInfo) override;
    // Registers the token with the push client and subscribes "TOPIC_ALL".
    void didRegisterForRemoteNotifications(const std::string& deviceToken) override;

    // Observer of the launch picture's details: only logs the parameters.
    void showAdDetail(const nlohmann::json& parameters);

    // Registers how the screens that one folder opens while another builds
    // them are made (ScreenRegistry): the login screens, the password form,
    // the personal centre, the records and contacts, the bills, the tasks
    // and the recharge.
    static void registerScreens();

    // The navigation controller of a tab with its root screen and tab item.
    static std::shared_ptr<NavigationController> makeTab(MainTabBarViewController::Tab tab);

private:
    void startLaunchAd(const std::string& address);
    void startClients(const nlohmann::json& options);

    PaymentReturns paymentReturns_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<MainTabBarViewController> tabBar_;
    // What the delegate hears, asks and is answered ends with it: the launch
    // ad's detail notification, the launch's requests and the account read
    // on each return, the push registration's answer.
    Scope scope_;
};

} // namespace vk
