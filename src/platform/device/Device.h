#pragma once

#include <mutex>
#include <string>

#include "platform/device/DeviceProfile.h"
#include "platform/render/Geometry.h"

namespace vk {

// Posted (object: the device, userInfo {"near": bool}) when the proximity
// state changes; only happens while proximity monitoring is on.
inline constexpr const char* proximityStateDidChangeNotification = "vk.device.proximityStateDidChange";
// Posted (object: the device, userInfo {"brightness": number}) when the
// screen brightness changes; the window shell dims its display with it.
inline constexpr const char* brightnessDidChangeNotification = "vk.device.brightnessDidChange";

// The phone: model, system version, screen, proximity sensor and screen
// brightness. Notifications are posted on the thread that made the change,
// outside the device's lock.
class Device {
public:
    static Device& current();
    // Sets the profile of the process-wide device. An empty model becomes
    // this machine's hardware name; a screen size or scale that is not
    // positive keeps the default.
    static void configure(const DeviceProfile& profile);

    DeviceProfile profile() const;
    std::string model() const;
    std::string systemVersion() const;
    Size screenSize() const;
    Rect screenBounds() const;
    double screenScale() const;

    bool isProximityMonitoringEnabled() const;
    // Turning monitoring off while an object is near reports far.
    void setProximityMonitoringEnabled(bool enabled);
    // true while an object is near the screen; always false while monitoring is off.
    bool proximityState() const;
    // What the sensor would report (window keys, tests). Ignored while
    // monitoring is off.
    void simulateProximity(bool near);

    // 0 (dark) to 1 (full); values outside are clamped.
    double brightness() const;
    void setBrightness(double value);

    // Back to the default profile, monitoring off, far, full brightness.
    void reset();

private:
    Device();
    void postProximity(bool near);

    mutable std::mutex mutex_;
    DeviceProfile profile_;
    bool monitoring_ = false;
    bool near_ = false;
    double brightness_ = 1.0;
};

} // namespace vk
