#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/SharedJson.h"

namespace vk {

struct Notification {
    std::string name;
    const void* object = nullptr;
    SharedJson userInfo;  // read it as a json: notification.userInfo->find("key")
};

// In-process notifications, delivered synchronously on the posting thread.
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;
    // Keep the token as long as the observer should hear; dropping it (for
    // example with its owner) removes the observer.
    using Token = std::shared_ptr<void>;

    static NotificationCenter& defaultCenter();

    // object: only notifications from that sender, or nullptr for any sender.
    [[nodiscard]] Token addObserver(const std::string& name, const void* object, Block block);
    void post(const std::string& name, const void* object = nullptr);
    void post(const std::string& name, const void* object, const nlohmann::json& userInfo);
    void post(const Notification& notification);

    size_t observerCount(const std::string& name) const;
    void reset();

private:
    struct Observer {
        std::string name;
        const void* object;
        Block block;
        bool alive = true;
    };
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Observer>> observers_;
};

} // namespace vk
