/*
 * Builds a navigation stack whose root is a new records-and-contacts screen.
 */
#include "contacts/MainNavigationController.h"

#include <memory>

#include "contacts/MailAndCallRecordViewController.h"

namespace vk {

MainNavigationController::MainNavigationController()
    : BaseNavigationController(std::make_shared<MailAndCallRecordViewController>()) {}

} // namespace vk
