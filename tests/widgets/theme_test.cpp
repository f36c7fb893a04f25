#include <gtest/gtest.h>

#include <string>

#include "widgets/Theme.h"

namespace vk {
namespace {

TEST(Theme, MoneyReadsWithTwoDecimalsInEveryForm) {
    struct Row {
        double value;
        const char* amount;
        const char* yuan;
        const char* reward;
    };
    const Row rows[] = {
        {12.5, "12.50", "12.50元", "+12.50元赏金"},
        {0, "0.00", "0.00元", "+0.00元赏金"},
        {0.005, "0.01", "0.01元", "+0.01元赏金"},  // 0.005 is a hair above in binary
        {2.675, "2.67", "2.67元", "+2.67元赏金"},  // and 2.675 a hair below
        {-3.456, "-3.46", "-3.46元", "+-3.46元赏金"},
        {123456789.999, "123456790.00", "123456790.00元", "+123456790.00元赏金"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.amount);
        EXPECT_EQ(Theme::amount(row.value), row.amount);
        EXPECT_EQ(Theme::yuan(row.value), row.yuan);
        EXPECT_EQ(Theme::rewardEarned(row.value), row.reward);
    }
    // A figure wider than any fixed buffer is written whole.
    EXPECT_EQ(Theme::amount(1e300).size(), std::string("1").size() + 300 + std::string(".00").size());
}

} // namespace
} // namespace vk
