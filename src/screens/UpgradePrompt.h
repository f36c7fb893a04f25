#pragma once

#include <memory>
#include <string>

namespace vk {

class BaseAlertView;
struct UpdateVersionModel;

// The prompt of an upgrade the service offers: "发现新版本" with the offer's
// text in a read-only text view. A forced upgrade has only "立即更新" and the
// alert stays open; otherwise "下次提醒" closes it and "立即更新" opens the
// address and closes it. The launch honours the force; a check the user
// asked for always offers both buttons.
struct UpgradePrompt {
    enum class Force { honoured, ignored };

    static constexpr const char* kTitle = "发现新版本";
    static constexpr const char* kUpdateButton = "立即更新";
    static constexpr const char* kLaterButton = "下次提醒";
    static constexpr double kFontSize = 17;

    // Makes and shows the prompt; returns it.
    static std::shared_ptr<BaseAlertView> show(const UpdateVersionModel& update, Force force = Force::honoured);

    // Hands the update address to the system, only when it is an http or
    // https address with a host; false (and a log line) otherwise.
    static bool openUpdateAddress(const std::string& address);
};

} // namespace vk
