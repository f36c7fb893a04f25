#pragma once

#include <functional>
#include <string>

#include "platform/ui/AlertView.h"

namespace vk {

// The system alert with a cancel button (index 0) and at most one other
// button (index 1) that reports the tapped button's index to one block.
class UIAlertViewBlock : public AlertView {
public:
    using Block = std::function<void(int buttonIndex)>;

    // An empty other title means no other button.
    UIAlertViewBlock(std::string title, std::string message, std::string cancelButtonTitle, Block block,
                     std::string otherButtonTitle = {});

    const Block& block() const { return block_; }
    void setBlock(Block block) { block_ = std::move(block); }

    // Calls the block with the index.
    void clickedButtonAtIndex(int buttonIndex);

private:
    Block block_;
};

} // namespace vk
