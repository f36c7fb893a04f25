#pragma once

#include "screens/BaseNavigationController.h"

namespace vk {

// A navigation controller of its own for the records and contacts screen:
// a new MailAndCallRecordViewController is its only screen. Pushes behave
// as in every navigation controller of the app.
class MainNavigationController : public BaseNavigationController {
public:
    MainNavigationController();
};

} // namespace vk
