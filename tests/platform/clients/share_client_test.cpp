#include <gtest/gtest.h>

#include "ClientsFixture.h"
#include "platform/storage/Settings.h"

using namespace vk;

namespace {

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
        EXPECT_TRUE(codes.empty()) << "answered outside the main queue";
        drainMainQueue();
        EXPECT_EQ(codes, (std::vector<int>{code}));
        EXPECT_EQ(client.shares().back().responseCode, code);
    }
}

TEST_F(ClientsTest, ACodeChosenBeforehandFinishesTheNextShareAndWaitingSharesFinishInOrder) {
    ShareClient& client = ShareClient::shared();
    std::vector<std::pair<int, int>> finished;  // (share, code)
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
    client.setPlatformInstalled(SharePlatform::QQ, false);
    EXPECT_FALSE(client.isPlatformInstalled(SharePlatform::QQ));
    EXPECT_TRUE(client.isPlatformInstalled(SharePlatform::Qzone));
}

TEST_F(ClientsTest, TheSettingsSayWhichAppsThePhoneHasUntilToldOtherwise) {
    const SharePlatform wechat[] = {SharePlatform::WechatSession, SharePlatform::WechatTimeline,
                                    SharePlatform::WechatFavorite};
    const SharePlatform qq[] = {SharePlatform::QQ, SharePlatform::Qzone};
    const SharePlatform others[] = {SharePlatform::SinaWeibo, SharePlatform::TencentWeibo, SharePlatform::Sms};
    struct Case {
        const char* name;
        nlohmann::json sharing;  // the "sharing" group's installed flags
        bool wechatInstalled, qqInstalled;
    };
    const Case cases[] = {
        {"absent", nlohmann::json::object(), true, true},
        {"null", {{"wechatInstalled", nullptr}, {"qqInstalled", nullptr}}, true, true},
        {"no WeChat", {{"wechatInstalled", false}}, false, true},
        {"no QQ", {{"wechatInstalled", true}, {"qqInstalled", false}}, true, false},
        {"neither", {{"wechatInstalled", false}, {"qqInstalled", false}}, false, false},
        {"not a flag counts as installed", {{"wechatInstalled", "no"}, {"qqInstalled", 0}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = testSettings();
        for (const auto& [key, value] : c.sharing.items()) settings["sharing"][key] = value;
        Settings::install(settings);
        ShareClient::install(nullptr);
        ShareClient& client = ShareClient::shared();
        for (auto p : wechat) EXPECT_EQ(client.isPlatformInstalled(p), c.wechatInstalled) << sharePlatformName(p);
        for (auto p : qq) EXPECT_EQ(client.isPlatformInstalled(p), c.qqInstalled) << sharePlatformName(p);
        for (auto p : others) EXPECT_TRUE(client.isPlatformInstalled(p)) << sharePlatformName(p);
        // What the client is told wins over the settings, either way.
        client.setPlatformInstalled(SharePlatform::WechatSession, !c.wechatInstalled);
        EXPECT_EQ(client.isPlatformInstalled(SharePlatform::WechatSession), !c.wechatInstalled);
        EXPECT_EQ(client.isPlatformInstalled(SharePlatform::WechatTimeline), c.wechatInstalled);
    }
}

TEST_F(ClientsTest, ShareHandlesReturnsFromTheConfiguredPlatformsOnly) {
    ShareClient& client = ShareClient::shared();
    EXPECT_FALSE(client.handleOpenURL("wxab12cd34ef56ab78://platformId=wechat")) << "before configuration";
    client.configure(configuration());
    struct Case {
        const char* url;
        bool handled;
    };
    for (Case c : {Case{"wxAB12CD34EF56AB78://platformId=wechat", true}, Case{"QQ1104567890://response", true},
                   Case{"1104567890://response", false},
                   Case{"AliPayVKR://safepay/?x=1", false}, Case{"not a url", false}, Case{"", false}})
        EXPECT_EQ(client.handleOpenURL(c.url), c.handled) << c.url;
    EXPECT_EQ(client.openedUrls().size(), 7u);
}
