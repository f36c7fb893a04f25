#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

namespace vk {

// The app's navigation controllers: an animated push hides the tab bar
// while the pushed screen shows, and every back item has an empty title.
class BaseNavigationController : public NavigationController {
public:
    BaseNavigationController();
    explicit BaseNavigationController(std::shared_ptr<ViewController> root);

    void push(std::shared_ptr<ViewController> controller, bool animated) override;
};

} // namespace vk
