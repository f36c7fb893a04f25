/*
 * Makes a navigation stack rooted at a new earning hub screen.
 */
#include "earn/DepositNaviController.h"

#include "earn/DepositViewController.h"

namespace vk {

DepositNaviController::DepositNaviController() : BaseNavigationController(std::make_shared<DepositViewController>()) {}

} // namespace vk
