#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/storage/SettingsError.h"

namespace vk {

class Settings;

// The app's reading of its settings file, whose keys SettingKeys.h names:
// which keys the app cannot start without and what each must hold, and what
// the settings tell the platform at start.
class AppSettings {
public:
    // The first key that the app needs and that is missing or holds what it
    // cannot use; nothing when every one is fine.
    static std::optional<SettingsError> checkRequired(const Settings& settings);

    // Start-up: locates, loads and checks the settings file, installs it and
    // configures the platform from it. Any problem is printed to stderr and
    // ends the process with exit code 2.
    static std::shared_ptr<const Settings> loadOrExit(int argc, const char* const argv[]);

    // Hands the platform what the settings say of it, the one place that
    // does: the device profile (device.model, device.systemVersion and
    // device.screen's width, height and scale), the data root (dataRoot()
    // below) and which apps to share to the phone has (sharing.wechatInstalled
    // and sharing.qqInstalled; installed when absent, and when not true or
    // false, which is logged). The device keys are required (checkRequired).
    static void configurePlatform(const Settings& settings);

    // The data root that storage.dataRoot names: "~/…" starts at the home
    // folder, a relative path at the settings file's folder. Nothing when it
    // is absent, null or empty (or not text, which is logged).
    static std::optional<std::filesystem::path> dataRoot(const Settings& settings);
};

} // namespace vk
