#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

using namespace vk;

namespace {

TEST(ResultTest, ValueOrGivesTheValueOrTheFallback) {
    const Result<std::vector<std::string>> ok(std::vector<std::string>{"a", "b"});
    const Result<std::vector<std::string>> failed(Failure{"cannot read"});
    EXPECT_EQ(ok.valueOr({"fallback"}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(failed.valueOr({"fallback"}), (std::vector<std::string>{"fallback"}));
    // Read from a result that stays: the value is still there.
    EXPECT_EQ(ok.value().size(), 2u);
    EXPECT_EQ(failed.error().message, "cannot read");
}

TEST(ResultTest, ValueOrOfAResultAboutToGoMovesTheValueOut) {
    // The records read from a store come out without being copied.
    Result<std::vector<int>> records(std::vector<int>{1, 2, 3});
    const int* held = records->data();
    const auto taken = std::move(records).valueOr({});
    EXPECT_EQ(taken.data(), held);
    EXPECT_EQ(taken, (std::vector<int>{1, 2, 3}));

    // A value that cannot be copied, or the fallback after a failure.
    auto read = [](bool succeed) -> Result<std::unique_ptr<int>> {
        if (succeed) return std::make_unique<int>(7);
        return Failure{"gone"};
    };
    const auto value = read(true).valueOr(nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 7);
    const auto fallback = read(false).valueOr(std::make_unique<int>(3));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(*fallback, 3);
}

} // namespace
