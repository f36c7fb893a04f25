#pragma once

#include <functional>
#include <string>

namespace vk {

// One button of a BaseAlertView: its title and what a tap on it does
// (nothing when the action is empty).
struct AlertButtonItem {
    std::string label;
    std::function<void()> action;
};

} // namespace vk
