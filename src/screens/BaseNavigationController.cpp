/*
 * Wraps the platform navigation controller so every screen it holds lays out below the bars, and
 * so each push first blanks the back title of the screen being covered.
 */
#include "screens/BaseNavigationController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace vk {

namespace {
void applyLayout(ViewController& controller) {
    controller.setExtendedLayoutIncludesOpaqueBars(false);
    controller.setEdgesForExtendedLayout(ViewController::EdgeLeft | ViewController::EdgeBottom |
                                         ViewController::EdgeRight);
}
} // namespace

BaseNavigationController::BaseNavigationController() { applyLayout(*this); }

BaseNavigationController::BaseNavigationController(std::shared_ptr<ViewController> root)
    : NavigationController(std::move(root)) {
    applyLayout(*this);
}

void BaseNavigationController::push(std::shared_ptr<ViewController> controller, bool animated) {
    // A null controller is ignored and nothing is pushed.
    if (!controller) return;
    // Only animated pushes hide the tab bar; a non-animated push leaves the pushed screen's own
    // setting.
    if (animated) controller->setHidesBottomBarWhenPushed(true);
    // The back item belongs to the covered screen, so it must be set on the current top before the
    // push; an empty stack (the first push) has none to set.
    if (!viewControllers().empty()) {
        viewControllers().back()->navigationItem().setBackBarButtonItem(
            BarButtonItem::withTitle("", BarButtonItem::Style::Bordered));
    }
    NavigationController::push(std::move(controller), animated);
}

} // namespace vk
