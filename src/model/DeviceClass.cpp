/*
 * Maps a model identifier to a marketing name and a screen class; name and inch apply both to the
 * running device.
 */
#include "model/DeviceClass.h"

#include <map>

#include "platform/device/Device.h"

namespace vk {

std::string DeviceClass::nameFor(const std::string& modelIdentifier) {
    // Several identifiers share one name, for instance iPhone3,1 to iPhone3,3 all give iPhone 4.
    static const std::map<std::string, std::string> names = {
        {"iPhone3,1", "iPhone 4"},   {"iPhone3,2", "iPhone 4"},   {"iPhone3,3", "iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},  {"iPhone5,1", "iPhone 5"},   {"iPhone5,2", "iPhone 5"},
        {"iPhone5,3", "iPhone 5C"},  {"iPhone5,4", "iPhone 5C"},  {"iPhone6,1", "iPhone 5S"},
        {"iPhone6,2", "iPhone 5S"},  {"iPhone7,1", "iPhone 6"},   {"iPhone7,2", "iPhone 6P"},
        {"iPhone8,1", "iPhone 6S"},  {"iPhone8,2", "iPhone 6SP"},
    };
    auto it = names.find(modelIdentifier);
    return it != names.end() ? it->second : modelIdentifier;
}

int DeviceClass::inchFor(const std::string& modelIdentifier) {
    static const std::map<std::string, int> classes = {
        {"iPhone 4", 1},  {"iPhone 4S", 1}, {"iPhone 5", 2},  {"iPhone 5S", 2},  {"iPhone 5C", 2},
        {"iPhone 6", 3},  {"iPhone 6S", 3}, {"iPhone 6P", 4}, {"iPhone 6SP", 4},
    };
    // Looks the class up by name, not identifier: iPhone7,2 gives iPhone 6P, then 4; an unknown
    // identifier keeps its own text and finds 0.
    auto it = classes.find(nameFor(modelIdentifier));
    return it != classes.end() ? it->second : 0;
}

std::string DeviceClass::name() { return nameFor(Device::current().model()); }

int DeviceClass::inch() { return inchFor(Device::current().model()); }

} // namespace vk
