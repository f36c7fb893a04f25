#pragma once

#include <vector>

#include "model/SettingModel.h"
#include "model/UserModel.h"

namespace vk {

// The rows of the personal centre, in sections, for the held user (or for
// nobody): balances and level, account and merchant, settings.
struct PersonalCenterRows {
    // The action of a row (its settingStyle).
    enum Action : int {
        kTalkTime = 0,
        kRewardBalance = 1,
        kLevel = 2,
        kMyTasks = 3,
        kSwitchAccount = 4,
        kSwitchMerchant = 5,
        kChangePassword = 6,
        kSettings = 7,
    };

    // Section 0: "话费余额", "赏金余额", "等级", "我的任务" (the test user has
    // no reward-balance and task rows); section 1: "切换账号", "切换商家",
    // "修改密码"; section 2: "设置". Values are the user's; with nobody
    // logged in they are empty and the reward balance reads "0.00元".
    static std::vector<std::vector<SettingModel>> make(const UserModel* user);
};

} // namespace vk
