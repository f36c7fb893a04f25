/*
 * Keeps one process-wide device whose profile, proximity state and brightness sit behind a single
 * mutex. Each profile is completed first: an empty model takes the uname machine name, and a
 * screen size or scale that is not positive takes the default. The screen's pixel count is then
 * handed to Image. The proximity and brightness setters change state under the lock and post their
 * notifications only after releasing it.
 */
#include "platform/device/Device.h"

#include <algorithm>
#include <cmath>
#include <sys/utsname.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Image.h"

namespace vk {

namespace {

std::string machineName() {
    struct utsname name {};
    // A failed uname or an empty machine field both give "unknown".
    if (::uname(&name) == 0 && name.machine[0]) return name.machine;
    return "unknown";
}

DeviceProfile completed(DeviceProfile profile) {
    DeviceProfile defaults;
    if (profile.model.empty()) profile.model = machineName();
    if (profile.systemVersion.empty()) profile.systemVersion = defaults.systemVersion;
    // Written as !(x > 0) so that NaN, which compares false with everything, is replaced too.
    if (!(profile.screenSize.width > 0) || !(profile.screenSize.height > 0)) {
        log::warning("device: screen size must be positive; using the default");
        profile.screenSize = defaults.screenSize;
    }
    if (!(profile.screenScale > 0)) {
        log::warning("device: screen scale must be positive; using the default");
        profile.screenScale = defaults.screenScale;
    }
    return profile;
}

// Pictures are decoded for this screen.
void tellPictures(const DeviceProfile& profile) {
    // Each side is rounded to whole pixels before multiplying; the default 320x568 at scale 2
    // gives 640 * 1136 = 727040.
    const double pixels = std::round(profile.screenSize.width * profile.screenScale) *
                          std::round(profile.screenSize.height * profile.screenScale);
    Image::setScreenPixels((long long)pixels);
}

} // namespace

Device::Device() : profile_(completed({})) { tellPictures(profile_); }

Device& Device::current() {
    // The heap object is never deleted, so no destructor runs for it at exit.
    static Device* device = new Device();
    return *device;
}

void Device::configure(const DeviceProfile& profile) {
    Device& device = current();
    DeviceProfile done = completed(profile);
    // Completion and the Image update happen before the lock is taken; only the store of the
    // profile is guarded.
    tellPictures(done);
    std::lock_guard lock(device.mutex_);
    device.profile_ = std::move(done);
}

DeviceProfile Device::profile() const {
    std::lock_guard lock(mutex_);
    return profile_;
}

std::string Device::model() const { return profile().model; }
std::string Device::systemVersion() const { return profile().systemVersion; }
Size Device::screenSize() const { return profile().screenSize; }
double Device::screenScale() const { return profile().screenScale; }

Rect Device::screenBounds() const {
    Size size = screenSize();
    return {0, 0, size.width, size.height};
}

bool Device::isProximityMonitoringEnabled() const {
    std::lock_guard lock(mutex_);
    return monitoring_;
}

void Device::setProximityMonitoringEnabled(bool enabled) {
    bool wasNear;
    {
        std::lock_guard lock(mutex_);
        // Setting the current value returns here, with no log and no notification.
        if (monitoring_ == enabled) return;
        monitoring_ = enabled;
        wasNear = near_;
        near_ = false;
    }
    log::debug(std::string("device: proximity monitoring ") + (enabled ? "on" : "off"));
    // A far notification goes out only if something was near when monitoring changed.
    if (wasNear) postProximity(false);
}

bool Device::proximityState() const {
    std::lock_guard lock(mutex_);
    return near_;
}

void Device::simulateProximity(bool near) {
    {
        std::lock_guard lock(mutex_);
        // Ignored while monitoring is off, and when the state does not change, so no duplicate
        // notification is posted.
        if (!monitoring_ || near_ == near) return;
        near_ = near;
    }
    postProximity(near);
}

void Device::postProximity(bool near) {
    log::debug(std::string("device: proximity ") + (near ? "near" : "far"));
    NotificationCenter::defaultCenter().post(proximityStateDidChangeNotification, this, {{"near", near}});
}

double Device::brightness() const {
    std::lock_guard lock(mutex_);
    return brightness_;
}

void Device::setBrightness(double value) {
    // NaN would pass through clamp unchanged, so it is dropped here; 1.5 becomes 1.0, which posts
    // nothing if brightness is already 1.0.
    if (std::isnan(value)) return;
    value = std::clamp(value, 0.0, 1.0);
    {
        std::lock_guard lock(mutex_);
        if (brightness_ == value) return;
        brightness_ = value;
    }
    NotificationCenter::defaultCenter().post(brightnessDidChangeNotification, this, {{"brightness", value}});
}

void Device::reset() {
    std::lock_guard lock(mutex_);
    profile_ = completed({});
    tellPictures(profile_);
    monitoring_ = false;
    near_ = false;
    brightness_ = 1.0;
}

} // namespace vk
