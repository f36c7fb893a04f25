/*
 * Tests the withdraw form's two static helpers: integerValue, which reads the whole number at the
 * start of typed text, and make, which turns name, account and amount texts plus a boolean account
 * choice into either a request or an error. The cases are table-driven, with SCOPED_TRACE so that
 * a failure names the input that caused it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "earn/WithdrawForm.h"

namespace vk::test {
namespace {

// These are the expected results for digit runs that overflow int64: the value clamps at the bound
// instead of wrapping, so "9223372036854775808" reads as kMax.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The table fixes the reading rules. Leading whitespace and one sign are skipped, reading stops at
// the first character that is not an ASCII digit, and text with no digits gives 0. So "50.8" gives
// 50, "a12" gives 0 and a lone "-" gives 0.
TEST(WithdrawFormTest, TheAmountIsTheIntegerAtTheStartOfTheText) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {
        {"50", 50},
        {"50.8", 50},
        {"0.99", 0},
        {"  12", 12},
        {"\t7元", 7},
        {"+8", 8},
        {"-5", -5},
        {"abc", 0},
        {"a12", 0},
        {"12abc", 12},
        {"", 0},
        {"-", 0},
        {"１２", 0},  // full-width digits are not read
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"123456789012345678901234567890", kMax},
        {"-9223372036854775808", kMin},
        {"-123456789012345678901234567890", kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WithdrawForm::integerValue(c.text), c.value);
    }
}

// Whitespace-only fields count as empty, and they are checked in the order name, account, amount.
// An amount that is not a number ("abc") or is negative ("-5") still makes a request, so emptiness
// is the only rule these cases show.
TEST(WithdrawFormTest, TheFirstEmptyFieldIsNamedAndNothingIsMade) {
    struct Case {
        const char* name;
        const char* account;
        const char* amount;
        const char* warning;  // nullptr: a request
    };
    const Case cases[] = {
        {"", "", "", WithdrawForm::kNameWarning},
        {"  ", "a@b.cn", "10", WithdrawForm::kNameWarning},
        {"张三", "", "10", WithdrawForm::kAccountWarning},
        {"张三", "   ", "10", WithdrawForm::kAccountWarning},
        {"张三", "a@b.cn", "", WithdrawForm::kAmountWarning},
        {"张三", "a@b.cn", " \t", WithdrawForm::kAmountWarning},
        {"张三", "a@b.cn", "abc", nullptr},
        {"张三", "a@b.cn", "-5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.account + "|" + c.amount);
        auto made = WithdrawForm::make(c.name, c.account, c.amount, true);
        if (c.warning) {
            ASSERT_FALSE(made.ok());
            EXPECT_EQ(made.error().message, c.warning);
        } else {
            EXPECT_TRUE(made.ok());
        }
    }
}

// The request keeps the name and account texts untrimmed, and its amount is the integerValue of
// the amount text (50.8 becomes 50). The boolean picks the type code: true gives AccountTypeAlipay
// (2) and false gives AccountTypeWeChat (1).
TEST(WithdrawFormTest, TheRequestCarriesTheTypedTextsAndTheChosenType) {
    auto alipay = WithdrawForm::make(" 张三 ", " 138 0000 ", "50.8", true);
    ASSERT_TRUE(alipay.ok());
    EXPECT_EQ(alipay.value(), (WithdrawForm::Request{50, WithdrawForm::AccountTypeAlipay, " 138 0000 ", " 张三 "}));
    auto wechat = WithdrawForm::make("李四", "wx_li", "20", false);
    ASSERT_TRUE(wechat.ok());
    EXPECT_EQ(wechat.value(), (WithdrawForm::Request{20, WithdrawForm::AccountTypeWeChat, "wx_li", "李四"}));
    EXPECT_EQ(WithdrawForm::AccountTypeAlipay, 2u);
    EXPECT_EQ(WithdrawForm::AccountTypeWeChat, 1u);
}

} // namespace
} // namespace vk::test
