/*
 * Reports version, identity and device facts as strings. The version, build and identifier come
 * from macro values built into the app, and the system version and model identifier come from the
 * current Device. deviceTypeFor turns a model identifier into a readable name through a fixed
 * table, and versionBuild joins the two version strings.
 */
#include "wiring/AppInfo.h"

#include <map>

#include "platform/device/Device.h"

namespace vk {

std::string AppInfo::appVersion() { return VELKOR_SHORT_VERSION; }

std::string AppInfo::build() { return VELKOR_BUILD_VERSION; }

std::string AppInfo::versionBuild() {
    std::string text = "v" + appVersion();
    // Example: version 2.1 with build 37 gives "v2.1(37)". When build equals version the suffix is
    // left out, giving "v2.1".
    if (build() != appVersion()) text += "(" + build() + ")";
    return text;
}

std::string AppInfo::appId() { return VELKOR_APP_ID; }

std::string AppInfo::displayName() { return "Velkor"; }

std::string AppInfo::sysVersion() { return Device::current().systemVersion(); }

std::string AppInfo::deviceType() { return deviceTypeFor(Device::current().model()); }

std::string AppInfo::deviceTypeFor(const std::string& modelIdentifier) {
    // The table is built once, on first call, and lookup is exact and case-sensitive.
    static const std::map<std::string, std::string> names = {
        {"iPhone1,1", "iPhone 2G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,2", "iPhone 4"},
        {"iPhone3,3", "iPhone 4 (CDMA)"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5c (GSM+CDMA)"},
        {"iPhone5,4", "iPhone 5c (UK+Europe+Asis+China)"},
        {"iPhone6,1", "iPhone 5s (GSM+CDMA)"},
        {"iPhone6,2", "iPhone 5s (UK+Europe+Asis+China)"},
        {"iPhone7,1", "iPhone 6"},
        {"iPhone7,2", "iPhone 6 Plus"},
        {"iPhone8,1", "iPhone 6s"},
        {"iPhone8,2", "iPhone 6s Plus"},
        {"iPod1,1", "iPod Touch (1 Gen)"},
        {"iPod2,1", "iPod Touch (2 Gen)"},
        {"iPod3,1", "iPod Touch (3 Gen)"},
        {"iPod4,1", "iPod Touch (4 Gen)"},
        {"iPod5,1", "iPod Touch (5 Gen)"},
        {"iPad1,1", "iPad"},
        {"iPad1,2", "iPad 3G"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,4", "iPad 2"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad2,6", "iPad Mini"},
        {"iPad2,7", "iPad Mini (GSM+CDMA)"},
        {"iPad3,1", "iPad 3 (WiFi)"},
        {"iPad3,2", "iPad 3 (GSM+CDMA)"},
        {"iPad3,3", "iPad 3"},
        {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
    };
    auto it = names.find(modelIdentifier);
    // An identifier not in the table, including an empty one, comes back unchanged.
    return it != names.end() ? it->second : modelIdentifier;
}

} // namespace vk
