#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// The pages a web view has shown, oldest first, and which one shows now.
class WebHistory {
public:
    struct Entry {
        std::string url;
        // Set for a page given as HTML (the url is then its base address).
        std::optional<std::string> html = std::nullopt;
        bool operator==(const Entry&) const = default;
    };

    // A new page shows: the pages after the current one are dropped.
    void push(Entry entry);
    // The page before the current one shows again.
    void moveBack();
    void clear();

    bool canGoBack() const { return index_ > 0; }
    const Entry* current() const { return entries_.empty() ? nullptr : &entries_[index_]; }
    const Entry* previous() const { return canGoBack() ? &entries_[index_ - 1] : nullptr; }
    size_t size() const { return entries_.size(); }
    size_t index() const { return index_; }

    // Entries kept at most; the oldest go first.
    static constexpr size_t kCapacity = 100;

private:
    std::vector<Entry> entries_;
    size_t index_ = 0;
};

} // namespace vk
