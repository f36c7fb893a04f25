#pragma once

#include "screens/BaseNavigationController.h"

namespace vk {

// The fourth tab: a navigation stack whose root is the earning hub.
class DepositNaviController : public BaseNavigationController {
public:
    DepositNaviController();
};

} // namespace vk
