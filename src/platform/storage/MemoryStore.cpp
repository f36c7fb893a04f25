/*
 * Keeps credentials in a std::map behind one mutex, so calls from several threads are serialized;
 * set and remove always return true, even for an absent name, and items returns a copy.
 */
#include "platform/storage/MemoryStore.h"

namespace vk {

bool MemoryStore::set(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex_);
    items_[name] = value;
    return true;
}

std::optional<std::string> MemoryStore::get(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = items_.find(name);
    if (it == items_.end()) return std::nullopt;
    return it->second;
}

bool MemoryStore::remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    items_.erase(name);
    return true;
}

std::optional<std::map<std::string, std::string>> MemoryStore::items() {
    std::lock_guard lock(mutex_);
    return items_;
}

} // namespace vk
