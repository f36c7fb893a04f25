#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace vk {

// Stand-in for the push-notification service client and the platform's
// remote-notification registration. Records what it is given and logs it
// (never the app key or the device token).
class PushClient {
public:
    static PushClient& shared();
    static void install(std::shared_ptr<PushClient> client);
    virtual ~PushClient() = default;

    virtual void setLogEnabled(bool enabled);
    virtual void start(const std::string& appKey, const nlohmann::json& launchOptions);

    // Registration answers, on the main queue, through the handler the
    // application installs: the device token (bytes), or why there is none.
    using RegistrationHandler = std::function<void(Result<std::string> deviceToken)>;
    void setRegistrationHandler(RegistrationHandler handler);
    virtual void registerForRemoteNotifications();
    // The next registration fails with this reason (tests, window keys).
    void failNextRegistration(std::string reason);

    virtual void registerDeviceToken(const std::string& deviceToken);
    // Answers on the main queue; fails while no device token is registered.
    using SubscribeCompletion = std::function<void(Status<> subscribed)>;
    virtual void subscribe(const std::string& tag, SubscribeCompletion completion = {});
    // A notification that arrived while the app was not active.
    virtual void handleRemoteNotification(const nlohmann::json& userInfo);
    // Whether the client shows its own alert for a notification.
    virtual void setAutoAlert(bool enabled);

    bool isStarted() const;
    bool isLogEnabled() const;
    std::string appKey() const;
    nlohmann::json launchOptions() const;
    int registrationRequests() const;
    std::optional<std::string> deviceToken() const;
    std::vector<std::string> subscribedTags() const;
    std::vector<nlohmann::json> handledNotifications() const;
    bool autoAlert() const;
    void reset();

private:
    mutable std::mutex mutex_;
    bool started_ = false;
    bool logEnabled_ = false;
    std::string appKey_;
    nlohmann::json launchOptions_;
    std::shared_ptr<RegistrationHandler> registrationHandler_;
    std::optional<std::string> nextRegistrationFailure_;
    int registrationRequests_ = 0;
    std::string issuedToken_;
    std::optional<std::string> deviceToken_;
    std::vector<std::string> tags_;
    std::vector<nlohmann::json> notifications_;
    bool autoAlert_ = true;
};

} // namespace vk
