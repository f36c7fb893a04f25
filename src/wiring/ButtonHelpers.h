#pragma once

#include <functional>

#include "platform/ui/Control.h"

namespace vk {

class Button;

// One action block per button.
struct ButtonHelpers {
    using Block = std::function<void()>;

    // Keeps `block` as the button's one action block (replacing an earlier
    // one) and runs it for `events`. Registering the same events again does
    // not run the block twice.
    static void handleControlEvent(Button& button, ControlEvent events, Block block);
    // Runs the button's block; nothing when there is none.
    static void callActionBlock(Button& button);
};

} // namespace vk
