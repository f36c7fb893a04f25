#pragma once

#include "platform/ui/TabBarController.h"

namespace vk {

// The base of the app's tab bar controllers.
class BaseTabBarViewController : public TabBarController {};

} // namespace vk
