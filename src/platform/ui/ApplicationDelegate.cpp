/*
 * Out-of-line defaults for two delegate hooks: launching reports success and remote notifications
 * are ignored.
 */
#include "platform/ui/ApplicationDelegate.h"

#include <nlohmann/json.hpp>

namespace vk {

bool ApplicationDelegate::didFinishLaunching(const nlohmann::json& options) {
    (void)options;
    return true;
}

void ApplicationDelegate::didReceiveRemoteNotification(const nlohmann::json& userInfo) { (void)userInfo; }

} // namespace vk
