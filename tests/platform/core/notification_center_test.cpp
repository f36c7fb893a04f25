#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "support/TestEnvironment.h"

using namespace vk;

class NotificationCenterTest : public vk::test::TestEnvironment {};

// What the poster gives as userInfo is what each observer reads, whatever
// its kind; a post without one reads as null.
TEST_F(NotificationCenterTest, ObserversReadThePostedUserInfo) {
    const nlohmann::json cases[] = {
        nlohmann::json::object({{"near", true}, {"rows", {1, 2}}}),
        nlohmann::json::array({"a", 3}),
        "text",
        0,
        false,
        nlohmann::json::object(),
    };
    for (const auto& info : cases) {
        SCOPED_TRACE(info.dump());
        std::vector<nlohmann::json> heard;
        auto first = NotificationCenter::defaultCenter().addObserver(
            "test.info", nullptr, [&](const Notification& n) { heard.push_back(n.userInfo); });
        auto second = NotificationCenter::defaultCenter().addObserver(
            "test.info", nullptr, [&](const Notification& n) { heard.push_back(*n.userInfo); });
        NotificationCenter::defaultCenter().post("test.info", this, info);
        EXPECT_EQ(heard, (std::vector<nlohmann::json>{info, info}));
    }

    nlohmann::json heard = "unset";
    auto token = NotificationCenter::defaultCenter().addObserver(
        "test.info", nullptr, [&](const Notification& n) { heard = n.userInfo; });
    NotificationCenter::defaultCenter().post("test.info", this);
    EXPECT_TRUE(heard.is_null());
}

// A notification kept after the post (copied, or the original changed
// afterwards) still reads what was posted.
TEST_F(NotificationCenterTest, AKeptNotificationKeepsItsUserInfo) {
    nlohmann::json info = {{"status", 2}};
    std::vector<Notification> kept;
    auto token = NotificationCenter::defaultCenter().addObserver(
        "test.kept", nullptr, [&](const Notification& n) { kept.push_back(n); });
    NotificationCenter::defaultCenter().post("test.kept", nullptr, info);
    info["status"] = 3;
    NotificationCenter::defaultCenter().post(Notification{"test.kept", nullptr, info});
    info = nullptr;

    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].userInfo->value("status", -1), 3);
    Notification copy = kept[0];
    kept.clear();
    EXPECT_EQ(copy.userInfo->value("status", -1), 2);
    EXPECT_EQ(copy.name, "test.kept");
}
