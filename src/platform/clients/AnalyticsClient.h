#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vk {

// Stand-in for the app-analytics service client: records what it is given
// and logs it (never the app key).
class AnalyticsClient {
public:
    static AnalyticsClient& shared();
    static void install(std::shared_ptr<AnalyticsClient> client);
    virtual ~AnalyticsClient() = default;

    virtual void setLogEnabled(bool enabled);
    virtual void start(const std::string& appKey);
    // One named event without attributes.
    virtual void event(const std::string& name);

    bool isStarted() const;
    bool isLogEnabled() const;
    std::string appKey() const;
    std::vector<std::string> events() const;
    void reset();

private:
    mutable std::mutex mutex_;
    bool started_ = false;
    bool logEnabled_ = false;
    std::string appKey_;
    std::vector<std::string> events_;
};

} // namespace vk
