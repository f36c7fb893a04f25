#pragma once

#include "platform/core/NotificationCenter.h"

namespace vk {

// Darkens the screen while an object is near the proximity sensor, for as
// long as it lives: made, it turns the sensor on; near, the screen goes
// dark (the brightness from before the first "near" is remembered); far,
// that brightness comes back. When it goes, the brightness it took comes
// back and the sensor is turned off. Main thread.
class ProximityDimmer {
public:
    ProximityDimmer();
    ~ProximityDimmer();
    ProximityDimmer(const ProximityDimmer&) = delete;
    ProximityDimmer& operator=(const ProximityDimmer&) = delete;

    // The sensor changed (the notification's "near", else the sensor's own
    // state).
    void proximityChanged(const Notification& notification);

private:
    void restore();

    NotificationCenter::Token token_;
    // This dimmer darkened the screen and has not given it back yet.
    bool dimmed_ = false;
};

} // namespace vk
