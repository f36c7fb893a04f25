/*
 * Builds the settings rows in display order, storing each row's Action in its settingStyle slot,
 * and maps page actions to the service page names they open.
 */
#include "account/SettingRows.h"

namespace vk {

std::vector<SettingModel> SettingRows::make(bool testUser, const std::string& version, const std::string& appName) {
    std::vector<SettingModel> rows;
    // The test user gets no version row, so that list has four rows and starts with the help
    // centre.
    if (!testUser) rows.emplace_back("", "当前版本", "版本号：" + version, SettingModel::kStylePlain, kVersion);
    rows.emplace_back("", "帮助中心", "", SettingModel::kStyleDisclosure, kHelpCentre);
    rows.emplace_back("", "新手入门", "", SettingModel::kStyleDisclosure, kBeginnersGuide);
    rows.emplace_back("", "反馈", "", SettingModel::kStyleDisclosure, kFeedback);
    rows.emplace_back("", "关于" + appName, "", SettingModel::kStyleDisclosure, kAbout);
    return rows;
}

std::string SettingRows::pageFor(Action action) {
    switch (action) {
    case kBeginnersGuide: return "xsyd";
    case kHelpCentre: return "help";
    case kAbout: return "about";
    case kVersion:
    case kFeedback: break;
    }
    // The version and feedback rows open no page and yield an empty name, as does any number
    // outside the enum.
    return {};
}

} // namespace vk
