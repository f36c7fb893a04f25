/*
 * Labels and input checks for the three account forms, kept apart from any view. validationMessage
 * tests fields in a fixed order and returns the first failure's message.
 */
#include "account/UserPwdForm.h"

namespace vk {

std::string UserPwdForm::title(Type type) {
    switch (type) {
    case kRegistration: return "注册";
    case kChangePassword: return "修改密码";
    case kNewPassword: return "设置新密码";
    }
    // A number outside the enum gets an empty title.
    return {};
}

std::optional<std::string> UserPwdForm::codeRequestMessage(const std::string& phone) {
    if (phone.empty()) return kEmptyPhone;
    return std::nullopt;
}

// Example: a password change with an empty old password returns kEmptyOldPassword even if every
// other field is empty. A registration with everything filled but the invite code passes the
// password checks and then returns kEmptyCode.
std::optional<std::string> UserPwdForm::validationMessage(Type type, const Input& input) {
    if (type == kChangePassword) {
        if (input.oldPassword.empty()) return kEmptyOldPassword;
    } else {
        if (input.phone.empty()) return kEmptyPhone;
        if (input.code.empty()) return kEmptyCode;
    }
    if (input.newPassword.empty() || input.confirmPassword.empty()) return kIncompletePassword;
    if (input.newPassword != input.confirmPassword) return kPasswordsDiffer;
    // The service words a missing invite code like a missing verification code.
    if (type == kRegistration && input.inviteCode.empty()) return kEmptyCode;
    return std::nullopt;
}

} // namespace vk
