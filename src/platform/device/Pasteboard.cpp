/*
 * Holds the process-wide pasteboard: texts live in memory until a clipboard with a read function
 * is set, then reads come from it. Writes always update the in-memory list and also reach the
 * clipboard's write, if one is set. One mutex guards both, and the clipboard callbacks run while
 * it is held.
 */
#include "platform/device/Pasteboard.h"

namespace vk {

Pasteboard& Pasteboard::general() {
    static Pasteboard* board = new Pasteboard();
    return *board;
}

void Pasteboard::setSystemClipboard(SystemClipboard clipboard) {
    std::lock_guard lock(mutex_);
    system_ = std::move(clipboard);
}

std::vector<std::string> Pasteboard::strings() const {
    std::lock_guard lock(mutex_);
    if (system_.read) {
        auto text = system_.read();
        if (!text || text->empty()) return {};
        return {std::move(*text)};
    }
    return strings_;
}

void Pasteboard::setStrings(std::vector<std::string> strings) {
    std::lock_guard lock(mutex_);
    strings_ = std::move(strings);
    // Only the first text reaches the clipboard; an empty list writes an empty string.
    if (system_.write) system_.write(strings_.empty() ? std::string() : strings_.front());
}

std::optional<std::string> Pasteboard::string() const {
    auto all = strings();
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
}

void Pasteboard::setString(std::string text) { setStrings({std::move(text)}); }

void Pasteboard::clear() { setStrings({}); }

} // namespace vk
