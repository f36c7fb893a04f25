/*
 * Reads the device profile on every call, so nothing here is cached.
 */
#include "platform/ui/Screen.h"

#include <cmath>

#include "platform/device/Device.h"

namespace vk {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const { return Device::current().screenBounds(); }
double Screen::scale() const { return Device::current().screenScale(); }
// Rounds to the nearest pixel: 390.5 points at scale 2 gives 781.
int Screen::pixelWidth() const { return int(std::lround(bounds().width * scale())); }
int Screen::pixelHeight() const { return int(std::lround(bounds().height * scale())); }

} // namespace vk
