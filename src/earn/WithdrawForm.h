#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace vk {

// What the withdrawal screen sends, worked out from what was typed. The
// form checks only that each field holds more than blanks; the amount's
// form and the balance are the service's to judge.
struct WithdrawForm {
    // AccountType values.
    enum AccountType : std::uint64_t { AccountTypeWeChat = 1, AccountTypeAlipay = 2 };

    static constexpr const char* kNameWarning = "请输入真实姓名";
    static constexpr const char* kAccountWarning = "请输入账号";
    static constexpr const char* kAmountWarning = "请输入提现赏金";

    struct Request {
        std::int64_t minute = 0;
        std::uint64_t accountType = AccountTypeAlipay;
        std::string accountNo;
        std::string accountName;
        bool operator==(const Request&) const = default;
    };

    // The request, or the warning of the first empty field (name, account,
    // amount). Name and account go as typed.
    static Result<Request> make(const std::string& name, const std::string& account, const std::string& amount,
                                bool alipay);

    // The integer at the start of the text: leading blanks, an optional sign
    // and the digits after it; a fractional part is dropped, a text without
    // leading digits gives 0, and a number too large for 64 bits gives the
    // largest (or smallest) one.
    static std::int64_t integerValue(std::string_view text);
};

} // namespace vk
