#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vk {

// What the app hears from the system about its own life. Every method has
// a default that does nothing.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Once, at start; options is a JSON object (empty for a plain start).
    virtual bool didFinishLaunching(const nlohmann::json& options);
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillTerminate() {}
    // Another app opened one of this app's URLs; returns whether it was handled.
    virtual bool openURL(const std::string& url, const std::string& sourceApplication) {
        (void)url;
        (void)sourceApplication;
        return false;
    }
    virtual void didReceiveRemoteNotification(const nlohmann::json& userInfo);
    // The device token as raw bytes.
    virtual void didRegisterForRemoteNotifications(const std::string& deviceToken) { (void)deviceToken; }
};

} // namespace vk
