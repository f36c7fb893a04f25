#pragma once

#include <functional>
#include <memory>

#include "common/BaseViewController.h"

namespace vk {

// The root screen of a tab: the right bar item opens the personal centre.
class NaviRootViewController : public BaseViewController {
public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;

    NaviRootViewController();

    // Pushes a fresh personal centre, animated.
    void settingClicked();

    // The personal centre screen to push (set once at start-up).
    static void setPersonalCenterFactory(Factory factory);
};

} // namespace vk
