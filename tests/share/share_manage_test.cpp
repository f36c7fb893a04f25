/*
 * Tests ShareManage against a recording ShareClient installed for each test, with the shared
 * instance reset before and after each test. shareMode maps the target names to platforms, shares
 * the content each platform takes and leaves the outcome pending. finishWith gives the pending
 * share its response code. That code runs the success or failure block and then shows a HUD
 * message for failures. Other tests cover configuring the client once on first use, ignoring late
 * completions of superseded shares, and the alerts shown when WeChat or QQ is missing.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clients/ShareClient.h"
#include "platform/clients/WechatClient.h"
#include "platform/render/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Window.h"
#include "share/ShareManage.h"
#include "support/UiDriver.h"
#include "wiring/UIViewHelper.h"

namespace vk::test {
namespace {

class ShareManageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        client = std::make_shared<ShareClient>();
        ShareClient::install(client);
        // Resetting the shared instance keeps state held by ShareManage from carrying from one
        // test to the next.
        ShareManage::resetSharedForTesting();
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
        share.title = "邀请你来打电话";
        share.content = "注册就送话费";
        share.url = "http://127.0.0.1/fx/invite";
        share.image = Image::named("vlk_icon");
    }

    void TearDown() override {
        ShareManage::resetSharedForTesting();
        ShareClient::install(nullptr);
        window->setHidden(true);
        window.reset();
        UiTest::TearDown();
    }

    // The text of the message the key window shows; nothing when none.
    std::optional<std::string> shownMessage() const {
        for (const auto& v : window->subviews())
            if (auto hud = std::dynamic_pointer_cast<Hud>(v); hud && !hud->isHiding()) return hud->detailsText();
        return std::nullopt;
    }

    void shareTo(const std::vector<std::string>& targets) {
        ShareManage::sharedShareManage().shareMode(
            share, false, targets, nullptr, [this] { ++successes; },
            [this](int code) {
                failureCodes.push_back(code);
                messageAtFailure = shownMessage();
            });
    }

    // The code is handed to the client, then the loop runs its full 0.05 s (the predicate never
    // holds) so the completion arrives before the checks.
    void finishWith(int code) {
        client->setNextResponseCode(code);
        ui.runUntil([] { return false; }, 0.05);
    }

    std::shared_ptr<ShareClient> client;
    std::shared_ptr<Window> window;
    ShareHelperModel share;
    int successes = 0;
    std::vector<int> failureCodes;
    // The outer optional is empty until a failure block runs. The inner one is empty when no
    // message was shown at that moment.
    std::optional<std::optional<std::string>> messageAtFailure;
};

TEST_F(ShareManageTest, EachTargetGetsItsPlatformAndOnlyTheDataOfThatPlatform) {
    struct Case {
        const char* target;
        SharePlatform platform;
        bool link;
        bool title;
    };
    // The WeChat and QQ targets get link and title. Sina Weibo gets the link but no title. SMS and
    // Tencent Weibo get neither. Every target gets the text and the image.
    const Case cases[] = {
        {"微信好友", SharePlatform::WechatSession, true, true},
        {"朋友圈", SharePlatform::WechatTimeline, true, true},
        {"微信收藏", SharePlatform::WechatFavorite, true, true},
        {"QQ好友", SharePlatform::QQ, true, true},
        {"QQ空间", SharePlatform::Qzone, true, true},
        {"新浪微博", SharePlatform::SinaWeibo, true, false},
        {"通讯录", SharePlatform::Sms, false, false},
        {"腾讯微博", SharePlatform::TencentWeibo, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        client->reset();
        shareTo({c.target});
        auto shares = client->shares();
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_EQ(shares[0].platform, c.platform);
        EXPECT_EQ(shares[0].content.url, c.link ? share.url : "");
        EXPECT_EQ(shares[0].content.title, c.title ? share.title : "");
        EXPECT_EQ(shares[0].content.text, share.content);
        EXPECT_EQ(shares[0].content.image, share.image);
    }
}

TEST_F(ShareManageTest, UnknownNamesAreSkippedAndWithNoneLeftNothingIsSharedAndNoBlockRuns) {
    // Unknown names are skipped while known ones in the same list are shared.
    shareTo({"微博", "QQ空间"});
    ASSERT_EQ(client->shares().size(), 1u);
    EXPECT_EQ(client->shares()[0].platform, SharePlatform::Qzone);
    client->reset();

    shareTo({"微博"});
    // With no known target left, nothing is shared and even a success code reaches no block and
    // shows nothing.
    shareTo({});
    finishWith(ShareClient::success);
    EXPECT_TRUE(client->shares().empty());
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(failureCodes.empty());
    EXPECT_FALSE(shownMessage());
}

// The client is configured from the settings on the first share and not before.
TEST_F(ShareManageTest, ConfiguresTheClientOnceFromTheSettings) {
    EXPECT_FALSE(client->isConfigured()) << "nothing happens before the first use";
    shareTo({"微信好友"});
    ASSERT_TRUE(client->isConfigured());
    const ShareConfiguration c = client->configuration();
    EXPECT_EQ(c.appKey, "test-sharing");
    EXPECT_EQ(c.wechatAppId, "wxtest");
    EXPECT_EQ(c.wechatAppSecret, "test-secret");
    EXPECT_EQ(c.qqAppId, "test-qq");
    EXPECT_EQ(c.qqAppKey, "test-qq-key");
    EXPECT_EQ(c.linkUrl, "http://127.0.0.1/share");
    EXPECT_TRUE(c.logEnabled);
    EXPECT_FALSE(c.showsCompletionToast);
    // These platforms are hidden when their app is not installed.
    EXPECT_EQ(c.hiddenWhenNotInstalled,
              (std::vector<SharePlatform>{SharePlatform::WechatSession, SharePlatform::WechatTimeline,
                                          SharePlatform::WechatFavorite, SharePlatform::QQ, SharePlatform::Qzone}));

    ShareConfiguration changed = c;
    changed.appKey = "changed";
    // Changing the configuration directly and sharing again shows that a second share does not
    // write it over.
    client->configure(changed);
    shareTo({"QQ好友"});
    EXPECT_EQ(client->configuration().appKey, "changed") << "a second share does not configure again";
}

TEST_F(ShareManageTest, EachResponseCodeRunsItsBlockAndShowsItsMessage) {
    struct Case {
        int code;
        bool success;
        const char* message;  // the warning shown after a failure
    };
    // 200 is the only success. Each listed failure code has its own message. Unlisted codes such
    // as 201 and -1 still show a HUD, with empty text.
    const Case cases[] = {
        {200, true, nullptr},
        {400, false, "授权用户token错误"},
        {505, false, "用户被封禁"},
        {510, false, "发送失败（由于内容不符合要求或者其他原因）"},
        {5007, false, "发送内容为空"},
        {5016, false, "分享内容重复"},
        {5020, false, "授权之后没有得到用户uid"},
        {5027, false, "token过期"},
        {5050, false, "网络错误,请检查网络"},
        {5052, false, "取消分享成功"},
        {5053, false, "用户没有登录"},
        {201, false, ""},
        {-1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The previous case's HUD is hidden and allowed to go, so shownMessage reads only this
        // case's message.
        UIViewHelper::hideProgressHud();
        ui.advance(1);
        successes = 0;
        failureCodes.clear();
        messageAtFailure.reset();
        shareTo({"微信好友"});
        EXPECT_EQ(successes, 0) << "nothing before the outcome";
        finishWith(c.code);
        if (c.success) {
            EXPECT_EQ(successes, 1);
            EXPECT_TRUE(failureCodes.empty());
            EXPECT_FALSE(shownMessage());
        } else {
            EXPECT_EQ(successes, 0);
            EXPECT_EQ(failureCodes, std::vector<int>{c.code});
            ASSERT_TRUE(messageAtFailure);
            EXPECT_FALSE(*messageAtFailure) << "the failure block runs before the message shows";
            EXPECT_EQ(shownMessage(), std::optional<std::string>(c.message));
        }
    }
}

// Starting a second share cuts the first one loose. The first share's completion, when it comes,
// runs neither share's blocks and shows no message.
TEST_F(ShareManageTest, ALateCompletionOfAnEarlierShareReachesNoBlockOfTheLaterOne) {
    int earlierBlocks = 0;
    ShareManage::sharedShareManage().shareMode(
        share, false, {"微信好友"}, nullptr, [&] { ++earlierBlocks; }, [&](int) { ++earlierBlocks; });
    shareTo({"QQ好友"});
    finishWith(5052);  // the earlier, still waiting share ends
    EXPECT_EQ(earlierBlocks, 0);
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(failureCodes.empty());
    EXPECT_FALSE(shownMessage()) << "an earlier share's end shows nothing";

    finishWith(ShareClient::success);  // the later share ends
    EXPECT_EQ(successes, 1);
    auto shares = client->shares();
    // The client still records both shares, in order, with the codes they ended with.
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].responseCode, 5052);
    EXPECT_EQ(shares[1].responseCode, ShareClient::success);
}


// canBeShareWX and canBeShareQQ return true silently when the app is installed. Otherwise they
// return false and show a titled alert. The WeChat alert has a second button that opens the WeChat
// install address; the QQ alert has only a cancel button.
TEST_F(ShareManageTest, AMissingWechatOrQQAppIsToldInAnAlertThatCanLeadToTheInstall) {
    struct Case {
        const char* name;
        SharePlatform platform;  // the one marked missing
        bool (*check)();
        const char* message;
        std::vector<std::string> buttons;
        const char* gallery;
    };
    const Case cases[] = {
        {"WeChat", SharePlatform::WechatSession, &ShareManage::canBeShareWX, "您的客户端还没有安装微信",
         {"取消", "马上去安装微信"}, "share_alert_missing_wechat"},
        {"QQ", SharePlatform::QQ, &ShareManage::canBeShareQQ, "您的客户端还没有安装手机QQ", {"取消"},
         "share_alert_missing_qq"},
    };
    auto shownAlert = [&]() -> AlertView* {
        for (View* v : ui.findAll("温馨提醒"))
            for (View* p = v; p; p = p->superview())
                if (auto* alert = dynamic_cast<AlertView*>(p); alert && alert->isVisible()) return alert;
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed: yes, and no alert.
        client->setPlatformInstalled(c.platform, true);
        EXPECT_TRUE(c.check());
        ui.advance(1);
        EXPECT_EQ(shownAlert(), nullptr);

        client->setPlatformInstalled(c.platform, false);
        const size_t opened = Application::shared().openedExternalURLs().size();
        // Each button needs its own alert, since tapping one dismisses it, so the check is called
        // again for every button.
        for (int button = 0; button < static_cast<int>(c.buttons.size()); ++button) {
            SCOPED_TRACE(c.buttons[button]);
            EXPECT_FALSE(c.check());
            ui.advance(1);
            AlertView* alert = shownAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), "温馨提醒");
            EXPECT_EQ(alert->message(), c.message);
            ASSERT_EQ(alert->numberOfButtons(), static_cast<int>(c.buttons.size()));
            for (int i = 0; i < alert->numberOfButtons(); ++i) EXPECT_EQ(alert->buttonTitle(i), c.buttons[i]);
            // A snapshot of the first alert per app is saved under its gallery name.
            if (button == 0) ui.snapshot(c.gallery);
            ASSERT_TRUE(ui.tap(alert->buttonView(button)));
            ui.advance(1);
            EXPECT_EQ(shownAlert(), nullptr);
            const auto& urls = Application::shared().openedExternalURLs();
            if (c.buttons[button] == "马上去安装微信") {
                ASSERT_EQ(urls.size(), opened + 1);
                EXPECT_EQ(urls.back(), WechatClient::appInstallUrl());
            } else {
                EXPECT_EQ(urls.size(), opened);
            }
        }
        client->setPlatformInstalled(c.platform, true);
    }
    // The other app's state does not matter: WeChat missing leaves QQ shareable and back.
    client->setPlatformInstalled(SharePlatform::WechatSession, false);
    EXPECT_TRUE(ShareManage::canBeShareQQ());
    client->setPlatformInstalled(SharePlatform::WechatSession, true);
    client->setPlatformInstalled(SharePlatform::QQ, false);
    EXPECT_TRUE(ShareManage::canBeShareWX());
    ui.advance(1);
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(ShareManageTest, OnlyTheInstallButtonOfTheAlertsOpensAnything) {
    const size_t opened = Application::shared().openedExternalURLs().size();
    // Indexes outside 1, including -1 and past the button count, open nothing. Index 1 opens the
    // WeChat install address.
    for (long index : {-1L, 0L, 2L, 7L}) ShareManage::sharedShareManage().alertViewClickedButtonAtIndex(index);
    EXPECT_EQ(Application::shared().openedExternalURLs().size(), opened);
    ShareManage::sharedShareManage().alertViewClickedButtonAtIndex(1);
    ASSERT_EQ(Application::shared().openedExternalURLs().size(), opened + 1);
    EXPECT_EQ(Application::shared().openedExternalURLs().back(), WechatClient::appInstallUrl());
}

} // namespace
} // namespace vk::test
