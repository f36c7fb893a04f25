#pragma once

#include <string>

#include "platform/render/Geometry.h"

namespace vk {

// The phone that the platform plays, as the app's settings describe it.
struct DeviceProfile {
    // The model identifier (for example "iPhone7,1"); empty stands for this
    // machine's own hardware name.
    std::string model;
    std::string systemVersion = "9.3";
    Size screenSize{320, 568};  // points
    double screenScale = 2;     // pixels per point
};

} // namespace vk
