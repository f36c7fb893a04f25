#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vk {

// What the registration and password forms decide, apart from how they
// look: the kinds of form, their titles, the code request's origin and the
// checks made before anything is sent.
struct UserPwdForm {
    enum Type : int {
        kRegistration = 1,    // a new account, with a verification and an invite code
        kChangePassword = 2,  // the logged-in user's password
        kNewPassword = 3,     // a forgotten password, with a verification code
    };

    // What the person typed; rows the form does not have stay empty.
    struct Input {
        std::string phone;
        std::string code;
        std::string oldPassword;
        std::string newPassword;
        std::string confirmPassword;
        std::string inviteCode;
    };

    static constexpr const char* kEmptyPhone = "请填写手机号";
    static constexpr const char* kEmptyCode = "请填写验证码";
    static constexpr const char* kEmptyOldPassword = "请填写旧密码";
    static constexpr const char* kIncompletePassword = "请填写完整密码";
    static constexpr const char* kPasswordsDiffer = "两次输入的密码必须一致";

    // The most characters a person can type into each field. A password has
    // no rule of its own: the limit only bounds the input.
    static constexpr std::size_t kPhoneMaxLength = 20;
    static constexpr std::size_t kCodeMaxLength = 10;
    static constexpr std::size_t kPasswordMaxLength = 128;
    static constexpr std::size_t kInviteCodeMaxLength = 32;

    // "注册", "修改密码", "设置新密码".
    static std::string title(Type type);
    // Whether the form has the phone and code rows (registration and new
    // password).
    static bool hasPhoneAndCode(Type type) { return type != kChangePassword; }
    // The Author of the code request: 0 for a registration, 1 for a new
    // password.
    static std::uint64_t codeFrom(Type type) { return type == kNewPassword ? 1 : 0; }

    // The warning of the first check that fails, in the form's order;
    // nothing when the input may be sent. Lengths only, nothing trimmed;
    // passwords compare as exact texts.
    static std::optional<std::string> validationMessage(Type type, const Input& input);
    // The code request's one check: a phone number.
    static std::optional<std::string> codeRequestMessage(const std::string& phone);
};

} // namespace vk
