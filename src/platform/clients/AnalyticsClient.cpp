/*
 * Records the analytics calls it receives under one mutex. start stores the app key and marks the
 * client started, event appends names in the order they arrive, and the getters return copies for
 * inspection until reset clears everything.
 */
#include "platform/clients/AnalyticsClient.h"

#include "platform/clients/SharedInstance.h"
#include "platform/core/Log.h"

namespace vk {

namespace {
// Allocated once and never deleted, so shared() still works during static destruction.
SharedInstance<AnalyticsClient>& analyticsClientInstance() {
    static auto* slot = new SharedInstance<AnalyticsClient>();
    return *slot;
}
} // namespace

AnalyticsClient& AnalyticsClient::shared() { return analyticsClientInstance().get(); }
void AnalyticsClient::install(std::shared_ptr<AnalyticsClient> client) { analyticsClientInstance().install(std::move(client)); }

void AnalyticsClient::setLogEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    logEnabled_ = enabled;
}

void AnalyticsClient::start(const std::string& appKey) {
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        appKey_ = appKey;
    }
    // Logs only whether a key was given, never the key itself.
    log::info(appKey.empty() ? "analytics: started without an app key" : "analytics: started");
}

void AnalyticsClient::event(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(name);
    }
    log::info("analytics: event " + name);
}

bool AnalyticsClient::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool AnalyticsClient::isLogEnabled() const {
    std::lock_guard lock(mutex_);
    return logEnabled_;
}

std::string AnalyticsClient::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

std::vector<std::string> AnalyticsClient::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void AnalyticsClient::reset() {
    std::lock_guard lock(mutex_);
    // Returns the client to its freshly built state, so later calls are recorded as on a new
    // client.
    started_ = logEnabled_ = false;
    appKey_.clear();
    events_.clear();
}

} // namespace vk
