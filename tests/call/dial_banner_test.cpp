/*
 * Tests the dial screen's banner model: how a list of ads becomes banner items, how a tapped index
 * finds its ad, and when a first view earns a reward message. Each take replaces the held ads and
 * returns one item per ad in order; at and rewardMessage look up that held list by index.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "call/DialBanner.h"

using namespace vk;

namespace {

// Builds an ad whose URL carries its id, with Minute as the reward and ViewTime as the time of a
// previous view.
PicAdvertModel ad(std::int64_t id, std::string picture, double reward, std::string viewed) {
    PicAdvertModel model;
    model.PicID = id;
    model.PicFile = std::move(picture);
    model.URL = "http://127.0.0.1/ad/" + std::to_string(id);
    model.Minute = reward;
    model.ViewTime = std::move(viewed);
    return model;
}

TEST(DialBannerTest, ItemsShowEachAdsPictureAndViewTimeInOrder) {
    DialBanner banner;
    const auto items = banner.take({ad(9, "http://127.0.0.1/a.png", 5, ""),
                                    ad(10, "http://127.0.0.1/b.png", 1, "2026-12-01 10:00:00")});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].imageUrl, "http://127.0.0.1/a.png");
    // An empty view time is kept as an empty string, not turned into nullopt.
    EXPECT_EQ(items[0].ViewTime, std::optional<std::string>(""));
    EXPECT_EQ(items[1].imageUrl, "http://127.0.0.1/b.png");
    EXPECT_EQ(items[1].ViewTime, std::optional<std::string>("2026-12-01 10:00:00"));
    // The banner shows no caption and opens no page of its own.
    EXPECT_TRUE(items[0].title.empty());
    EXPECT_TRUE(items[0].url.empty());
    ASSERT_EQ(banner.ads().size(), 2u);
    EXPECT_EQ(banner.ads()[1].PicID, 10);

    // A new list replaces the old one; an empty one leaves nothing to tap.
    EXPECT_EQ(banner.take({ad(11, "http://127.0.0.1/c.png", 2, "")}).size(), 1u);
    ASSERT_EQ(banner.ads().size(), 1u);
    EXPECT_EQ(banner.ads()[0].PicID, 11);
    // Taking an empty list clears the held ads too, so index 0 then finds nothing.
    EXPECT_TRUE(banner.take({}).empty());
    EXPECT_EQ(banner.at(0), nullptr);
}

TEST(DialBannerTest, ATapFindsItsAdAndAFirstViewEarnsTheReward) {
    DialBanner banner;
    banner.take({ad(9, "a.png", 5, ""), ad(10, "b.png", 1, "2026-12-01 10:00:00"), ad(11, "c.png", 0.5, "")});
    struct Case {
        std::int64_t index;
        std::optional<std::int64_t> picId;  // none: no ad there
        std::optional<std::string> reward;
    };
    // A message is only given for an ad whose ViewTime is empty, with the reward at two decimals:
    // 5 gives 5.00 and 0.5 gives 0.50. Indexes past the end or below zero find no ad and no
    // message.
    const Case cases[] = {
        {0, 9, "恭喜，获得5.00元赏金"},
        {1, 10, std::nullopt},  // viewed before
        {2, 11, "恭喜，获得0.50元赏金"},
        {3, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const PicAdvertModel* found = banner.at(c.index);
        EXPECT_EQ(found ? std::optional<std::int64_t>(found->PicID) : std::nullopt, c.picId);
        EXPECT_EQ(banner.rewardMessage(c.index), c.reward);
    }
}

} // namespace
