#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// The general pasteboard: the texts that the user last copied, in order.
// In memory, unless the window shell connects it to the desktop's clipboard
// (which holds one text): then reading gives the clipboard's text and
// writing sets it. Thread-safe.
class Pasteboard {
public:
    static Pasteboard& general();

    // The desktop's clipboard: its text (nothing when it holds none) and how
    // to replace it.
    struct SystemClipboard {
        std::function<std::optional<std::string>()> read;
        std::function<void(const std::string&)> write;
    };
    // Connects the pasteboard to the clipboard; an empty one (no read)
    // disconnects it, back to the in-memory texts.
    void setSystemClipboard(SystemClipboard clipboard);

    std::vector<std::string> strings() const;
    void setStrings(std::vector<std::string> strings);

    // The first text, if any.
    std::optional<std::string> string() const;
    // Replaces every text with this one.
    void setString(std::string text);

    void clear();

private:
    mutable std::mutex mutex_;
    SystemClipboard system_;
    std::vector<std::string> strings_;
};

} // namespace vk
