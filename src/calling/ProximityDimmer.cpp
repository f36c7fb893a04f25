#include "calling/ProximityDimmer.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/device/Device.h"

namespace vk {

namespace {

// The screen brightness from before the sensor first reported near, shared
// by every dimmer; empty while the screen is not dimmed by one.
std::optional<double>& rememberedBrightness() {
    static std::optional<double> value;
    return value;
}

} // namespace

ProximityDimmer::ProximityDimmer() {
    Device::current().setProximityMonitoringEnabled(true);
    token_ = NotificationCenter::defaultCenter().addObserver(
        proximityStateDidChangeNotification, nullptr,
        [this](const Notification& notification) { proximityChanged(notification); });
}

ProximityDimmer::~ProximityDimmer() {
    token_.reset();
    restore();
    Device::current().setProximityMonitoringEnabled(false);
}

void ProximityDimmer::proximityChanged(const Notification& notification) {
    auto& device = Device::current();
    bool near = device.proximityState();
    const nlohmann::json& info = notification.userInfo;
    if (info.is_object()) {
        auto told = info.find("near");
        if (told != info.end() && told->is_boolean()) near = told->get<bool>();
    }
    auto& remembered = rememberedBrightness();
    if (near) {
        // Only the first "near" remembers: a repeated one would remember the
        // dark screen itself.
        if (!remembered) remembered = device.brightness();
        dimmed_ = true;
        device.setBrightness(0);
    } else if (remembered) {
        device.setBrightness(*remembered);
        remembered.reset();
        dimmed_ = false;
    }
}

void ProximityDimmer::restore() {
    if (!dimmed_) return;
    dimmed_ = false;
    auto& remembered = rememberedBrightness();
    if (!remembered) return;
    Device::current().setBrightness(*remembered);
    remembered.reset();
}

} // namespace vk
