#pragma once

#include "screens/BaseViewController.h"

namespace vk {

// The root screen of a tab: the right bar item opens the personal centre.
class NaviRootViewController : public BaseViewController {
public:
    NaviRootViewController();

    // Pushes a fresh personal centre (Screen::PersonalCenter), animated.
    void settingClicked();
};

} // namespace vk
