#pragma once

#include <string>

namespace vk {

// What the app knows of the phone models: a model identifier's marketing
// name and its screen class (the Inch the service picks picture sizes by).
struct DeviceClass {
    // "iPhone 4" ... "iPhone 6SP" for a model identifier, else the
    // identifier itself.
    static std::string nameFor(const std::string& modelIdentifier);
    // The screen class: 1 (iPhone 4, 4S), 2 (5, 5C, 5S), 3 (6, 6S),
    // 4 (6P, 6SP), 0 for anything else.
    static int inchFor(const std::string& modelIdentifier);
    // Both for the device the app runs on.
    static std::string name();
    static int inch();
};

} // namespace vk
