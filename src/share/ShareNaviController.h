#pragma once

#include "screens/BaseNavigationController.h"

namespace vk {

// The share tab's navigation controller: a new share screen is its only screen.
class ShareNaviController : public BaseNavigationController {
public:
    ShareNaviController();
};

} // namespace vk
