#pragma once

namespace vk {

// What the tab shell needs of the dial screen when its tab is tapped again:
// whether its match list is hidden, and its keypad to show or hide.
class DialKeypadHost {
public:
    virtual ~DialKeypadHost() = default;

    virtual bool isMatchListHidden() const = 0;
    virtual void setKeypadHidden(bool hidden) = 0;
};

} // namespace vk
