#pragma once

#include "platform/render/Geometry.h"

namespace vk {

// The one screen, as the device profile describes it (Device): bounds in
// points from (0, 0) and pixels per point. Windows fill it by default.
class Screen {
public:
    static Screen& main();

    Rect bounds() const;
    double scale() const;
    // Width and height in pixels (rounded).
    int pixelWidth() const;
    int pixelHeight() const;
};

} // namespace vk
