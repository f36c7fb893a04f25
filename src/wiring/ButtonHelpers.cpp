/*
 * Keeps one action block per button and makes extra control events run it. A process-wide table
 * remembers, for each live button, which extra events already have an action, so none is added
 * twice.
 */
#include "wiring/ButtonHelpers.h"

#include <cstdint>
#include <map>
#include <memory>

#include "platform/ui/Button.h"

namespace vk {

namespace {

// The events each live button already runs its block for, besides
// TouchUpInside (which Button runs its block for by itself).
using Registered = std::map<std::weak_ptr<View>, uint32_t, std::owner_less<std::weak_ptr<View>>>;

Registered& registered() {
    static Registered table;
    return table;
}

void forgetGoneButtons(Registered& table) {
    for (auto it = table.begin(); it != table.end();) {
        // Pruning on every call keeps the table from growing with buttons that are gone.
        it = it->first.expired() ? table.erase(it) : std::next(it);
    }
}

} // namespace

void ButtonHelpers::handleControlEvent(Button& button, ControlEvent events, Block block) {
    button.setAction(std::move(block));
    uint32_t wanted = uint32_t(events) & ~uint32_t(ControlEvent::TouchUpInside);
    if (wanted == 0) return;

    auto& table = registered();
    forgetGoneButtons(table);
    std::weak_ptr<View> key = button.weakSelf();
    uint32_t fresh = wanted;
    // A button without a live weak self is not recorded, so each call for it adds the action
    // again.
    if (!key.expired()) {
        uint32_t& known = table[key];
        // Example: registering TouchDown|TouchUpInside twice adds an action for TouchDown on the
        // first call. On the second, fresh is 0 and only the block is replaced.
        fresh = wanted & ~known;
        known |= fresh;
    }
    if (fresh == 0) return;
    button.addAction(ControlEvent(fresh), [](Control& control) {
        if (auto* b = dynamic_cast<Button*>(&control)) callActionBlock(*b);
    });
}

void ButtonHelpers::callActionBlock(Button& button) { button.runAction(); }

} // namespace vk
