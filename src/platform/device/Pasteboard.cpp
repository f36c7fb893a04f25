#include "platform/device/Pasteboard.h"

namespace vk {

Pasteboard& Pasteboard::general() {
    static Pasteboard* board = new Pasteboard();
    return *board;
}

std::vector<std::string> Pasteboard::strings() const {
    std::lock_guard lock(mutex_);
    return strings_;
}

void Pasteboard::setStrings(std::vector<std::string> strings) {
    std::lock_guard lock(mutex_);
    strings_ = std::move(strings);
}

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard lock(mutex_);
    if (strings_.empty()) return std::nullopt;
    return strings_.front();
}

void Pasteboard::setString(std::string text) {
    std::lock_guard lock(mutex_);
    strings_.assign(1, std::move(text));
}

void Pasteboard::clear() {
    std::lock_guard lock(mutex_);
    strings_.clear();
}

} // namespace vk
