#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace vk {

// One row of a settings-style list (personal centre, settings). A plain row
// model, never made from JSON.
struct SettingModel {
    // Cell styles.
    static constexpr std::int64_t kStyleDisclosure = 0;
    static constexpr std::int64_t kStylePlain = 1;

    std::string icon;               // image asset name; empty for none
    std::string title;
    std::string value;              // shown at the row's right; empty for none
    std::int64_t style = kStyleDisclosure;
    std::int64_t settingStyle = 0;  // the screen's action code for a tap

    SettingModel() = default;
    SettingModel(std::string icon, std::string title, std::string value, std::int64_t style,
                 std::int64_t settingStyle)
        : icon(std::move(icon)), title(std::move(title)), value(std::move(value)), style(style),
          settingStyle(settingStyle) {}

    bool operator==(const SettingModel&) const = default;
};

} // namespace vk
