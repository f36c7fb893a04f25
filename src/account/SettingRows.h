#pragma once

#include <string>
#include <vector>

#include "model/SettingModel.h"

namespace vk {

// The rows of the settings list.
struct SettingRows {
    // The action of a row (its settingStyle).
    enum Action : int {
        kBeginnersGuide = 8,
        kVersion = 9,
        kHelpCentre = 10,
        kAbout = 11,
        kFeedback = 12,
    };

    // "当前版本" with "版本号：<version>" and no disclosure indicator (not for
    // the test user), then "帮助中心", "新手入门", "反馈" and "关于<app name>".
    static std::vector<SettingModel> make(bool testUser, const std::string& version, const std::string& appName);
    // The service page of a page row ("" for the others).
    static std::string pageFor(Action action);
};

} // namespace vk
