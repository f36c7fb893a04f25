#pragma once

namespace vk {

// What the calling overlay tells the screen that opened it. The overlay
// holds its delegate weakly.
class CallingViewDelegate {
public:
    virtual ~CallingViewDelegate() = default;

    // The overlay closed (hang-up, exit, or the app became active again).
    // Told once per overlay. Screens with nothing to do keep the default.
    virtual void removeCallingViewAfterRequest() {}
};

} // namespace vk
