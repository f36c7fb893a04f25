/*
 * Checks the withdrawal form's name, account and amount in that order and returns the warning for
 * the first empty one. Otherwise it builds the request with the amount read as an integer and the
 * account type chosen by the alipay flag.
 */
#include "earn/WithdrawForm.h"

#include <limits>

#include "text/StringHelpers.h"

namespace vk {

Result<WithdrawForm::Request> WithdrawForm::make(const std::string& name, const std::string& account,
                                                 const std::string& amount, bool alipay) {
    if (StringHelpers::isNullOrEmpty(name)) return Failure{kNameWarning};
    if (StringHelpers::isNullOrEmpty(account)) return Failure{kAccountWarning};
    if (StringHelpers::isNullOrEmpty(amount)) return Failure{kAmountWarning};
    // The amount is read leniently: whatever follows the leading digits is ignored, e.g. "12.5"
    // gives 12 and "abc" gives 0.
    return Request{integerValue(amount), alipay ? AccountTypeAlipay : AccountTypeWeChat, account, name};
}

std::int64_t WithdrawForm::integerValue(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Accumulated as a negative number, which reaches the smallest value too.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // Checked before multiplying, so value * 10 - digit never goes below the minimum; a longer
        // number saturates to the largest or smallest value.
        if (value < (kMin + digit) / 10) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
        value = value * 10 - digit;
    }
    if (negative) return value;
    // Negating the minimum would overflow, so an unsigned "9223372036854775808" gives the largest
    // value instead.
    return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

} // namespace vk
