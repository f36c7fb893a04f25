/*
 * Pushing drops the pages after the current one and, past kCapacity, the oldest; the pushed page
 * then becomes current.
 */
#include "platform/web/WebHistory.h"

namespace vk {

void WebHistory::push(Entry entry) {
    // With no entries, resize(index_ + 1) would add a blank entry, so it runs only when some
    // exist.
    if (!entries_.empty()) entries_.resize(index_ + 1);
    entries_.push_back(std::move(entry));
    if (entries_.size() > kCapacity) entries_.erase(entries_.begin());
    index_ = entries_.size() - 1;
}

void WebHistory::moveBack() {
    if (canGoBack()) --index_;
}

void WebHistory::clear() {
    entries_.clear();
    index_ = 0;
}

} // namespace vk
