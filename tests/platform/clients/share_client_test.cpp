/*
 * Checks the share client. Each share waits until setNextResponseCode picks its code, codes finish
 * waiting shares in the order they were made, and answers arrive only when the main queue is
 * drained. Configuration decides which return URLs the client claims, and every platform counts as
 * installed until it is marked otherwise.
 */
#include <gtest/gtest.h>

#include "ClientsFixture.h"

using namespace vk;

namespace {

// Its app ids set the return schemes handleOpenURL accepts: the WeChat app id as is, and the QQ
// app id after a QQ prefix.
ShareConfiguration configuration() {
    ShareConfiguration c;
    c.appKey = "0123456789abcdef01234567";
    c.wechatAppId = "wxAB12CD34EF56AB78";
    c.wechatAppSecret = "secret";
    c.qqAppId = "1104567890";
    c.qqAppKey = "key";
    c.linkUrl = "http://example.com/";
    return c;
}

} // namespace

TEST_F(ClientsTest, AShareWaitsForTheChosenCodeWhichArrivesOnTheMainQueue) {
    ShareClient& client = ShareClient::shared();
    client.configure(configuration());
    for (int code : {200, 5016, 5052, 400}) {
        std::vector<int> codes;
        client.share(SharePlatform::WechatTimeline, {"标题", "内容", "http://example.com/help", nullptr},
                     [&](int c) { codes.push_back(c); });
        drainMainQueue();
        EXPECT_TRUE(codes.empty()) << "finished before an outcome was chosen";
        client.setNextResponseCode(code);
        // Choosing the code only posts the answer; the callback runs at the next drain.
        EXPECT_TRUE(codes.empty()) << "answered outside the main queue";
        drainMainQueue();
        EXPECT_EQ(codes, (std::vector<int>{code}));
        EXPECT_EQ(client.shares().back().responseCode, code);
    }
}

TEST_F(ClientsTest, ACodeChosenBeforehandFinishesTheNextShareAndWaitingSharesFinishInOrder) {
    ShareClient& client = ShareClient::shared();
    std::vector<std::pair<int, int>> finished;  // (share, code)
    // Worked order: this code, chosen with nothing waiting, finishes share 1 with 200. Shares 2
    // and 3 then wait, and 5050 and 200 finish them in the order they were made.
    client.setNextResponseCode(ShareClient::success);
    client.share(SharePlatform::Sms, {"", "text", "", nullptr}, [&](int c) { finished.emplace_back(1, c); });
    client.share(SharePlatform::QQ, {}, [&](int c) { finished.emplace_back(2, c); });
    client.share(SharePlatform::Qzone, {}, [&](int c) { finished.emplace_back(3, c); });
    client.setNextResponseCode(5050);
    client.setNextResponseCode(200);
    drainMainQueue();
    EXPECT_EQ(finished, (std::vector<std::pair<int, int>>{{1, 200}, {2, 5050}, {3, 200}}));

    auto shares = client.shares();
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0].platform, SharePlatform::Sms);
    EXPECT_EQ(shares[0].content.text, "text");
    EXPECT_EQ(shares[2].platform, SharePlatform::Qzone);
}

TEST_F(ClientsTest, ShareConfigurationAndInstalledPlatforms) {
    ShareClient& client = ShareClient::shared();
    EXPECT_FALSE(client.isConfigured());
    ShareConfiguration c = configuration();
    c.hiddenWhenNotInstalled = {SharePlatform::WechatSession, SharePlatform::QQ};
    client.configure(c);
    EXPECT_TRUE(client.isConfigured());
    EXPECT_EQ(client.configuration().hiddenWhenNotInstalled, c.hiddenWhenNotInstalled);
    EXPECT_TRUE(client.isPlatformInstalled(SharePlatform::QQ));
    // Marking one platform not installed leaves the others, such as Qzone, installed.
    client.setPlatformInstalled(SharePlatform::QQ, false);
    EXPECT_FALSE(client.isPlatformInstalled(SharePlatform::QQ));
    EXPECT_TRUE(client.isPlatformInstalled(SharePlatform::Qzone));
}

TEST_F(ClientsTest, EveryAppCountsAsInstalledUntilTheClientIsToldOtherwiseEitherWay) {
    const SharePlatform all[] = {SharePlatform::WechatSession, SharePlatform::WechatTimeline,
                                 SharePlatform::WechatFavorite, SharePlatform::QQ,
                                 SharePlatform::Qzone, SharePlatform::SinaWeibo,
                                 SharePlatform::TencentWeibo, SharePlatform::Sms};
    ShareClient& client = ShareClient::shared();
    for (auto p : all) EXPECT_TRUE(client.isPlatformInstalled(p)) << sharePlatformName(p);
    // Each platform in turn is marked not installed, checked as the only one missing, then marked
    // installed again.
    for (auto told : all) {
        SCOPED_TRACE(sharePlatformName(told));
        client.setPlatformInstalled(told, false);
        for (auto p : all) EXPECT_EQ(client.isPlatformInstalled(p), p != told) << sharePlatformName(p);
        client.setPlatformInstalled(told, true);
        EXPECT_TRUE(client.isPlatformInstalled(told));
    }
}

TEST_F(ClientsTest, ShareHandlesReturnsFromTheConfiguredPlatformsOnly) {
    ShareClient& client = ShareClient::shared();
    // Before configure, this return URL is not claimed.
    EXPECT_FALSE(client.handleOpenURL("wxab12cd34ef56ab78://platformId=wechat")) << "before configuration";
    client.configure(configuration());
    struct Case {
        const char* url;
        bool handled;
    };
    // Only the WeChat app id scheme, and QQ followed by the QQ app id, are claimed; the bare QQ id
    // and the other URLs are refused.
    for (Case c : {Case{"wxAB12CD34EF56AB78://platformId=wechat", true}, Case{"QQ1104567890://response", true},
                   Case{"1104567890://response", false},
                   Case{"AliPayVKR://safepay/?x=1", false}, Case{"not a url", false}, Case{"", false}})
        EXPECT_EQ(client.handleOpenURL(c.url), c.handled) << c.url;
    // Seven: the one URL before configuration plus the six cases, each recorded whether claimed or
    // not.
    EXPECT_EQ(client.openedUrls().size(), 7u);
}
