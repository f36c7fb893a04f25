/*
 * Tests for the sign wall screen, shown on its own rather than through the hub. SetUp serves four
 * solid-colour PNGs and installs an ad-list handler that pages by Sn. A request without Sn counts
 * as page 1, pages 1 to ads each get perPage ads, and any other Sn gets a result-0 refusal.
 * Replies can be held behind a named gate, so a test can leave the screen while a request is still
 * unanswered. The tests check the Sn each tap sends, the single banner picture, the floating
 * reward label and the screen's page counter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EarnTestSupport.h"
#include "earn/SignWallViewController.h"
#include "platform/render/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "widgets/ADScrollView.h"

namespace vk::test {
namespace {

// The ads of the wall: Sn n gives the ad "n" (picture /wall/n.png, reward
// n / 10 yuan) until the ads run out after `ads` pages.
class SignWallTest : public EarnTest {
protected:
    void SetUp() override {
        EarnTest::SetUp();
        // One colour per picture, so consecutive pages show pictures that differ visibly.
        const Color colours[] = {Color::rgba(0.9f, 0.3f, 0.4f), Color::rgba(0.2f, 0.6f, 0.5f),
                                 Color::rgba(0.3f, 0.4f, 0.8f), Color::rgba(0.95f, 0.6f, 0.2f)};
        // Serves each picture as a 320 by 198 PNG under /wall/1.png to /wall/4.png.
        for (int n = 1; n <= 4; ++n)
            service.file("/wall/" + std::to_string(n) + ".png", Image::solid(colours[n - 1], {320, 198})->pngData(),
                         "image/png");
        service.handle("PicAdvertList", [this](const RecordedRequest& request) {
            const long long sn = request.has("Sn") ? std::stoll(request.value("Sn")) : 1;
            // With the default ads = 3, Sn 4 is refused; this is the no-more-ads case in the tap
            // test.
            if (sn < 1 || sn > ads) return ScriptedReply::json({{"result", 0}, {"tip", "暂无广告"}});
            nlohmann::json rows = nlohmann::json::array();
            // Ids run from sn * 10 upward. Example: Sn 2 with perPage 5 gives ids 20 to 24.
            for (int i = 0; i < perPage; ++i) rows.push_back(ad(sn * 10 + i, sn));
            ScriptedReply reply = ScriptedReply::json({{"result", 1}, {"tip", ""}, {"rows", rows}});
            // The gate is read under the same mutex that holdRepliesBy writes it under.
            std::lock_guard lock(gateMutex);
            // An empty gate name lets the reply go out at once.
            reply.heldBy = gate;
            return reply;
        });
    }

    // Builds one ad row. The reward is id / 100: id 10 gives 0.10 and id 20 gives 0.20, which are
    // the texts the tap test expects to float.
    nlohmann::json ad(long long id, long long sn) const {
        // The picture cycles through the four files: Sn 5 maps to (5 - 1) % 4 + 1 = 1.
        return {{"ID", id},
                {"PicName", "广告" + std::to_string(id)},
                {"PicFile", service.baseUrl() + "/wall/" + std::to_string((sn - 1) % 4 + 1) + ".png"},
                {"URL", ""},
                {"Minute", double(id) / 100},
                {"SellerName", "商家"},
                {"ViewTime", ""}};
    }

    // Returns once the banner has data or a message is showing, so a first page that fails also
    // ends the wait.
    std::shared_ptr<SignWallViewController> open() {
        auto wall = show(ViewController::make<SignWallViewController>());
        EXPECT_TRUE(runUntil([&] { return !wall->adView().dataSource().empty() || !message().empty(); }))
            << "the wall showed neither ads nor a message";
        return wall;
    }

    // The floating reward text over the banner, if one shows.
    Label* floating(SignWallViewController& wall) const {
        // Takes the banner's first direct Label subview as the floating text. This relies on the
        // banner having no other direct Label child.
        for (const auto& sub : wall.adView().subviews())
            if (auto* label = dynamic_cast<Label*>(sub.get())) return label;
        return nullptr;
    }

    std::vector<std::string> sns() const {
        std::vector<std::string> out;
        // Requests without an Sn are recorded as "none".
        for (const auto& request : service.requestsFor("PicAdvertList"))
            out.push_back(request.has("Sn") ? request.value("Sn") : "none");
        return out;
    }

    bool tapBanner(SignWallViewController& wall) { return ui.tap(&wall.adView()); }

    // Whether the banner shows a picture now.
    static bool pictureShown(SignWallViewController& wall) {
        // Layout runs first so that visibleCells reflects the current data source.
        wall.adView().layoutIfNeeded();
        for (const auto& cell : wall.adView().collectionView()->visibleCells()) {
            auto* image = dynamic_cast<ImageView*>(cell->contentView()->viewWithTag(ADScrollView::kImageTag));
            if (image && image->image()) return true;
        }
        return false;
    }

    // Number of pages the handler serves before it refuses. Tests set it before open().
    long long ads = 3;
    int perPage = 1;
    void holdRepliesBy(const std::string& name) {
        std::lock_guard lock(gateMutex);
        gate = name;
    }
    std::string gate;  // the gate the next replies wait behind ("": none)
};

// Page 1 carries five ads, but the banner shows only the first of them while ADArray keeps all
// five. The page counter then stands at 2, the next page to ask for. The banner height is 320 *
// 0.618, about 197.8.
TEST_F(SignWallTest, TheFirstPageShowsItsFirstPictureWithoutFloatingText) {
    perPage = 5;
    auto wall = open();
    EXPECT_EQ(wall->title(), "签到墙");
    EXPECT_EQ(sns(), std::vector<std::string>{"1"});
    EXPECT_EQ(service.requestsFor("PicAdvertList")[0].value("AdvertPosID"), "6");
    ASSERT_EQ(wall->adView().dataSource().size(), 1u) << "only the first of five ads shows";
    EXPECT_EQ(wall->adView().dataSource()[0].imageUrl, service.baseUrl() + "/wall/1.png");
    EXPECT_EQ(wall->ADArray().size(), 5u);
    EXPECT_EQ(wall->page(), 2);
    EXPECT_EQ(floating(*wall), nullptr);
    EXPECT_EQ(wall->adView().frame(), (Rect{0, 10, 320, 320 * 0.618}));
    EXPECT_NE(ui.find("点击图片，获得更多赏金"), nullptr);
}

TEST_F(SignWallTest, EachTapAsksForTheNextPageAndFloatsTheTappedReward) {
    perPage = 5;
    auto wall = open();
    struct Step {
        std::string sn;
        std::string floats;  // "" when the tap fails
        std::string picture;
    };
    // Ads of page n have ids 10n .. 10n+4; the tapped one is always the first.
    const Step steps[] = {
        {"2", "+0.10元赏金", "/wall/2.png"},
        {"3", "+0.20元赏金", "/wall/3.png"},
        {"4", "", "/wall/3.png"},
        {"4", "", "/wall/3.png"},
    };
    // A tap floats the reward of the ad just tapped and asks for the next page. Example: the first
    // tap floats page 1's 0.10 and asks for Sn 2, whose picture is 2.png. At Sn 4 (past ads = 3)
    // the no-more message shows and the picture stays 3.png. The following tap asks for Sn 4
    // again, because a failure does not advance the page.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sn);
        service.clearRequests();
        ASSERT_TRUE(tapBanner(*wall));
        ASSERT_TRUE(runUntil([&] { return floating(*wall) || !message().empty(); }));
        EXPECT_EQ(sns(), std::vector<std::string>{step.sn});
        Label* text = floating(*wall);
        if (step.floats.empty()) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(message(), SignWallViewController::kNoMoreAdsText);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), step.floats);
            // The text starts at the banner's centre, is higher after 0.5 s and has been removed
            // after 1.1 s.
            const Point start = wall->adView().center();
            EXPECT_EQ(text->presentationFrame().center(), start);
            advance(0.5);
            EXPECT_LT(text->presentationFrame().center().y, start.y) << "it floats up";
            advance(0.6);
            EXPECT_EQ(floating(*wall), nullptr) << "gone after a second";
            EXPECT_EQ(message(), "");
        }
        ASSERT_EQ(wall->adView().dataSource().size(), 1u);
        EXPECT_EQ(wall->adView().dataSource()[0].imageUrl, service.baseUrl() + step.picture);
        // Gives any shown message time to go before the next step's empty-message check.
        advance(3);
    }
    // Two successful taps move the counter from 2 to 4, and the two failures leave it there.
    EXPECT_EQ(wall->page(), 4) << "failures leave the page";
    // Taps on the wall never send a ViewPic credit.
    EXPECT_TRUE(service.requestsFor("ViewPic").empty());
}

TEST_F(SignWallTest, AFailedFirstPageLeavesTheBannerEmpty) {
    // With no pages served, the first request is refused. The banner stays empty, the page stays
    // at 1, and a tap on the empty banner sends nothing.
    ads = 0;
    auto wall = open();
    EXPECT_EQ(message(), SignWallViewController::kNoMoreAdsText);
    EXPECT_TRUE(wall->adView().dataSource().empty());
    EXPECT_EQ(wall->page(), 1);
    service.clearRequests();
    tapBanner(*wall);
    settle();
    EXPECT_TRUE(service.requestsFor("PicAdvertList").empty()) << "nothing to tap";
}

TEST_F(SignWallTest, LeavingMidRequestOrMidFloatChangesNothing) {
    std::weak_ptr<SignWallViewController> weak;
    {
        auto wall = open();
        weak = wall;
        // The reply is held so that the screen can be popped while its request is still
        // unanswered.
        holdRepliesBy("leaving");
        ASSERT_TRUE(tapBanner(*wall));
        ASSERT_TRUE(service.waitUntilHeld("leaving"));  // the request is at the server
        navigation->pop(false);
        settle();
    }
    EXPECT_TRUE(weak.expired()) << "the pending reply does not keep the wall";
    // The reply is released only after the screen is gone, and its arrival must show no message.
    service.release("leaving");
    ASSERT_TRUE(service.waitUntilAnswered("leaving"));
    settle();
    EXPECT_EQ(message(), "");

    // Clears the gate so that the second open is not held.
    holdRepliesBy("");
    {
        auto wall = open();
        weak = wall;
        ASSERT_TRUE(tapBanner(*wall));
        ASSERT_TRUE(runUntil([&] { return floating(*wall) != nullptr; }));
        navigation->pop(false);
        settle();
    }
    EXPECT_TRUE(weak.expired()) << "the floating text does not keep the wall";
    // Runs the float animation past its end after its screen has been freed.
    advance(1.5);
}

TEST_F(SignWallTest, GalleryShowsTheWallWithTheFloatingReward) {
    auto wall = open();
    ASSERT_TRUE(runUntil([&] { return pictureShown(*wall); })) << "the first picture arrives";
    ASSERT_TRUE(tapBanner(*wall));
    ASSERT_TRUE(runUntil([&] { return floating(*wall) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return pictureShown(*wall); })) << "the next picture arrives";
    // 0.4 s into the float the label is still present, so the snapshot shows it.
    advance(0.4);
    EXPECT_NE(floating(*wall), nullptr);
    EXPECT_FALSE(ui.snapshot("earn_sign_wall_reward").empty());
}

} // namespace
} // namespace vk::test
