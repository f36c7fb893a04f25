#pragma once

#include <memory>

#include "platform/ui/ApplicationDelegate.h"

namespace vk {
class Window;
}

namespace velkor {

// Opens the app's window on its first screen.
class PlaceholderAppDelegate : public vk::ApplicationDelegate {
public:
    bool didFinishLaunching(const nlohmann::json& options) override;

private:
    std::shared_ptr<vk::Window> window_;
};

} // namespace velkor
