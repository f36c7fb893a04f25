/*
 * Builds the share tab's navigation stack with a newly made share screen as its root.
 */
#include "share/ShareNaviController.h"

#include "platform/ui/ViewController.h"
#include "share/ShareViewController.h"

namespace vk {

ShareNaviController::ShareNaviController()
    : BaseNavigationController(ViewController::make<ShareViewController>()) {}

} // namespace vk
