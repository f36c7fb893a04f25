/*
 * Records push-service calls behind one mutex and answers the two asynchronous ones on the main
 * queue. registerForRemoteNotifications issues a random 32-byte token once and reuses it until
 * reset, or fails once with a reason queued by failNextRegistration, and reports through the
 * installed handler. The token becomes usable for subscribe only after the app passes it back to
 * registerDeviceToken; until then subscribe reports an error. Getters return copies, so tests and
 * window keys can inspect what was received.
 */
#include "platform/clients/PushClient.h"

#include <random>
#include <utility>

#include "platform/clients/SharedInstance.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"

namespace vk {

namespace {

// Allocated once and never deleted, so shared() still works during static destruction.
SharedInstance<PushClient>& pushClientInstance() {
    static auto* slot = new SharedInstance<PushClient>();
    return *slot;
}

// A device token as the platform issues one: 32 random bytes.
std::string newDeviceToken() {
    std::random_device random;
    std::string token(32, '\0');
    // Each byte takes the low 8 bits of one random_device draw. The token is raw bytes that may
    // include zeros, so it travels only as a std::string.
    for (char& byte : token) byte = static_cast<char>(random() & 0xFF);
    return token;
}

} // namespace

PushClient& PushClient::shared() { return pushClientInstance().get(); }
void PushClient::install(std::shared_ptr<PushClient> client) { pushClientInstance().install(std::move(client)); }

void PushClient::setLogEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    logEnabled_ = enabled;
}

void PushClient::start(const std::string& appKey, const nlohmann::json& launchOptions) {
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        appKey_ = appKey;
        launchOptions_ = launchOptions;
    }
    // Logs only whether an app key was given.
    log::info(appKey.empty() ? "push: started without an app key" : "push: started");
}

void PushClient::setRegistrationHandler(RegistrationHandler handler) {
    std::lock_guard lock(mutex_);
    // Held by shared_ptr so registration can call the handler after releasing the lock, even if it
    // is replaced meanwhile.
    registrationHandler_ = handler ? std::make_shared<RegistrationHandler>(std::move(handler)) : nullptr;
}

void PushClient::failNextRegistration(std::string reason) {
    std::lock_guard lock(mutex_);
    nextRegistrationFailure_ = std::move(reason);
}

void PushClient::registerForRemoteNotifications() {
    std::shared_ptr<RegistrationHandler> handler;
    std::optional<std::string> token, failure;
    {
        std::lock_guard lock(mutex_);
        // Counts every request, including failed ones and those with no handler.
        ++registrationRequests_;
        handler = registrationHandler_;
        // A queued failure is used up by this one request; the next request succeeds.
        failure = std::exchange(nextRegistrationFailure_, std::nullopt);
        if (!failure) {
            // The first successful request issues the token, and later ones get the same token
            // until reset clears it.
            if (issuedToken_.empty()) issuedToken_ = newDeviceToken();
            token = issuedToken_;
        }
    }
    log::info(failure ? "push: registration for remote notifications failed"
                      : "push: registered for remote notifications");
    // Without a handler the request is still counted and logged, and any queued failure is still
    // used up, but nobody hears the answer.
    if (!handler) return;
    // Exactly one of failure and token is set, so *token is read only on success.
    Queue::main().async([handler, token, failure] {
        (*handler)(failure ? Result<std::string>(Failure{*failure}) : Result<std::string>(*token));
    });
}

void PushClient::registerDeviceToken(const std::string& deviceToken) {
    {
        std::lock_guard lock(mutex_);
        deviceToken_ = deviceToken;
    }
    // Logs the token's length only.
    log::info("push: device token of " + std::to_string(deviceToken.size()) + " bytes registered");
}

void PushClient::subscribe(const std::string& tag, SubscribeCompletion completion) {
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        // An empty token counts as none: the tag is not recorded and the completion gets the
        // error.
        if (!deviceToken_ || deviceToken_->empty()) error = "no device token registered";
        else tags_.push_back(tag);
    }
    log::info("push: subscribe to " + tag + (error ? " failed: " + *error : ""));
    if (!completion) return;
    Queue::main().async([completion = std::move(completion), error] {
        completion(error ? Status<>(Failure{*error}) : Status<>::success());
    });
}

void PushClient::handleRemoteNotification(const nlohmann::json& userInfo) {
    {
        std::lock_guard lock(mutex_);
        notifications_.push_back(userInfo);
    }
    log::info("push: handling a notification");
}

void PushClient::setAutoAlert(bool enabled) {
    std::lock_guard lock(mutex_);
    autoAlert_ = enabled;
}

bool PushClient::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool PushClient::isLogEnabled() const {
    std::lock_guard lock(mutex_);
    return logEnabled_;
}

std::string PushClient::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

nlohmann::json PushClient::launchOptions() const {
    std::lock_guard lock(mutex_);
    return launchOptions_;
}

int PushClient::registrationRequests() const {
    std::lock_guard lock(mutex_);
    return registrationRequests_;
}

std::optional<std::string> PushClient::deviceToken() const {
    std::lock_guard lock(mutex_);
    return deviceToken_;
}

std::vector<std::string> PushClient::subscribedTags() const {
    std::lock_guard lock(mutex_);
    return tags_;
}

std::vector<nlohmann::json> PushClient::handledNotifications() const {
    std::lock_guard lock(mutex_);
    return notifications_;
}

bool PushClient::autoAlert() const {
    std::lock_guard lock(mutex_);
    return autoAlert_;
}

void PushClient::reset() {
    std::lock_guard lock(mutex_);
    started_ = logEnabled_ = false;
    appKey_.clear();
    launchOptions_ = nullptr;
    registrationHandler_.reset();
    nextRegistrationFailure_.reset();
    registrationRequests_ = 0;
    issuedToken_.clear();
    deviceToken_.reset();
    tags_.clear();
    notifications_.clear();
    // autoAlert returns to its default of true, unlike the flags above.
    autoAlert_ = true;
}

} // namespace vk
