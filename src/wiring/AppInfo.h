#pragma once

#include <string>

namespace vk {

// What the app knows about itself and the device it runs on.
struct AppInfo {
    // The short version text ("1.0.0"), sent to the service.
    static std::string appVersion();
    // The name the app shows for itself ("Velkor").
    static std::string displayName();
    // The build number.
    static std::string build();
    // "v<short version>", followed by "(<build>)" when the build differs.
    static std::string versionBuild();
    // The app's identifier.
    static std::string appId();
    // The device's system version text.
    static std::string sysVersion();
    // A model name for the device's model identifier (the identifier itself
    // when it is not known).
    static std::string deviceType();
    static std::string deviceTypeFor(const std::string& modelIdentifier);
};

} // namespace vk
