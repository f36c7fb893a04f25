/*
 * Adapts the platform alert so a single block receives every button tap, building the other-button
 * list from one optional title.
 */
#include "screens/UIAlertViewBlock.h"

namespace vk {

namespace {
// An empty title gives an empty list, so the alert has only its cancel button; a non-empty one
// becomes index 1.
std::vector<std::string> otherTitles(std::string title) {
    std::vector<std::string> titles;
    if (!title.empty()) titles.push_back(std::move(title));
    return titles;
}
} // namespace

UIAlertViewBlock::UIAlertViewBlock(std::string title, std::string message, std::string cancelButtonTitle,
                                   Block block, std::string otherButtonTitle)
    : AlertView(std::move(title), std::move(message), std::move(cancelButtonTitle),
                otherTitles(std::move(otherButtonTitle))),
      block_(std::move(block)) {
    // The alert is its own delegate; the handler lives inside it.
    setHandler([this](int index) { clickedButtonAtIndex(index); });
}

void UIAlertViewBlock::clickedButtonAtIndex(int buttonIndex) {
    // Without a block the tap is dropped.
    if (!block_) return;
    // A copy is called so the block stays alive even if it replaces or clears block_ through
    // setBlock while it runs.
    auto block = block_;
    block(buttonIndex);
}

} // namespace vk
