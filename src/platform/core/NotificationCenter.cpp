/*
 * Keeps observers in a list behind one mutex. post matches them by name and sender under the lock,
 * then calls their blocks outside it, and a token's deleter removes its observer.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace vk {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed, so token deleters, which refer to the center, can run at any time.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* object, Block block) {
    auto observer = std::make_shared<Observer>(Observer{name, object, std::move(block)});
    {
        std::lock_guard lock(mutex_);
        observers_.push_back(observer);
    }
    std::weak_ptr<Observer> weak = observer;
    // The token removes the observer when its last copy goes away.
    return std::shared_ptr<void>(nullptr, [this, weak](void*) {
        auto o = weak.lock();
        if (!o) return;
        std::lock_guard lock(mutex_);
        o->alive = false;
        std::erase(observers_, o);
    });
}

void NotificationCenter::post(const std::string& name, const void* object) {
    post(Notification{name, object, {}});
}

void NotificationCenter::post(const std::string& name, const void* object, const nlohmann::json& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& o : observers_)
            if (o->name == notification.name && (!o->object || o->object == notification.object))
                matching.push_back(o);
    }
    for (const auto& o : matching) {
        bool alive;
        {
            std::lock_guard lock(mutex_);
            // Checked again for each call, so an observer removed by an earlier block in the same
            // post is skipped.
            alive = o->alive;
        }
        if (alive && o->block) o->block(notification);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::count_if(observers_.begin(), observers_.end(), [&](const auto& o) { return o->name == name; });
}

void NotificationCenter::reset() {
    std::lock_guard lock(mutex_);
    // Marks each observer dead, so a post already in progress stops calling it.
    for (auto& o : observers_) o->alive = false;
    observers_.clear();
}

} // namespace vk
