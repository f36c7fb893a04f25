/*
 * Builds the personal centre's three sections of disclosure rows from a user pointer that may be
 * null. The reward and task rows are left out for the test user.
 */
#include "account/PersonalCenterRows.h"

#include "widgets/Theme.h"

namespace vk {

namespace {

// Every row has an empty first field and the disclosure style; its action is later read back as
// settingStyle.
SettingModel row(const char* title, std::string value, PersonalCenterRows::Action action) {
    return SettingModel("", title, std::move(value), SettingModel::kStyleDisclosure, action);
}

} // namespace

std::vector<std::vector<SettingModel>> PersonalCenterRows::make(const UserModel* user) {
    // No user counts as not a test user, so the reward and task rows still show when logged out.
    const bool testUser = user && user->Level == UserModel::kTestUserLevel;
    // Reads a string member through a member pointer, or an empty string when there is no user.
    auto value = [user](const std::string UserModel::*field) { return user ? user->*field : std::string(); };

    std::vector<SettingModel> balances;
    balances.push_back(row("话费余额", value(&UserModel::SMinute), kTalkTime));
    if (!testUser) balances.push_back(row("赏金余额", Theme::yuan(user ? user->Money : 0), kRewardBalance));
    balances.push_back(row("等级", value(&UserModel::SelfGrade), kLevel));
    if (!testUser) balances.push_back(row("我的任务", "", kMyTasks));

    std::vector<SettingModel> account{
        row("切换账号", value(&UserModel::ConsumerNo), kSwitchAccount),
        row("切换商家", value(&UserModel::SellerName), kSwitchMerchant),
        row("修改密码", "", kChangePassword),
    };
    return {balances, account, {row("设置", "", kSettings)}};
}

} // namespace vk
