#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// The general pasteboard: the texts that the user last copied, in order.
// The window shell may fill it from the desktop's clipboard. Thread-safe.
class Pasteboard {
public:
    static Pasteboard& general();

    std::vector<std::string> strings() const;
    void setStrings(std::vector<std::string> strings);

    // The first text, if any.
    std::optional<std::string> string() const;
    // Replaces every text with this one.
    void setString(std::string text);

    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> strings_;
};

} // namespace vk
