/*
 * Exercises the share tab end to end: its layout, the invite code and QR address as the login
 * state changes, QR pixel recolouring, saving the QR picture to the photo album, the share buttons
 * asking the service for a ShareURL and handing the reply to the installed ShareClient, replies
 * that are bad or refused, the login gate, and the rule text. Each test gets a fresh ShareClient,
 * a reset ShareManage and analytics log, and a default RuleList reply. open() builds the tab
 * inside a TabBarController on a key window and keeps shared pointers to it, so the screen lives
 * until TearDown or until a test drops them. The other helpers find the text HUD message and the
 * save prompt by walking the view tree.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/LogInNaviViewController.h"
#include "account/UserInfoMinuteView.h"
#include "common/UIAlertViewBlock.h"
#include "common/UIViewHelper.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/ShareClient.h"
#include "platform/core/LogVerbosity.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/render/Image.h"
#include "platform/storage/AppPaths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "service/ADShareModuleData.h"
#include "service/ServiceNames.h"
#include "share/QRImageView.h"
#include "share/QrDecoder.h"
#include "share/ShareManage.h"
#include "share/ShareNaviController.h"
#include "share/ShareViewController.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

class ShareTabTest : public ServiceTest {
protected:
    // The base SetUp runs first because the later steps use the service it provides; the new
    // client is installed before ShareManage is reset, so the reset starts from this test's
    // client.
    void SetUp() override {
        ServiceTest::SetUp();
        client = std::make_shared<ShareClient>();
        ShareClient::install(client);
        ShareManage::resetSharedForTesting();
        AnalyticsClient::shared().reset();
        // Every open() fetches the rule text, so this default reply gives each test a known banner
        // text unless the test scripts another one.
        service.reply("RuleList", nlohmann::json{{"result", 1}, {"tip", "每邀请一位好友注册，奖励 5 元话费"}});
    }

    // Undoes SetUp in reverse: the window is hidden and released before the tabs, the shared
    // ShareManage is reset again, and the client is uninstalled so no later test sees this one's
    // recorded shares.
    void TearDown() override {
        if (window) window->setHidden(true);
        window.reset();
        tabs.reset();
        ShareManage::resetSharedForTesting();
        ShareClient::install(nullptr);
        ServiceTest::TearDown();
    }

    // The share tab shown in a tab bar on the key window.
    ShareViewController& open() {
        // Each call builds a new hierarchy and replaces the stored tabs and window, which releases
        // any tab opened before.
        auto navigation = ViewController::make<ShareNaviController>();
        tabs = ViewController::make<TabBarController>();
        tabs->setViewControllers({navigation});
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // Forces layout so the frames the tests read are final.
        window->layoutIfNeeded();
        // The share screen is the first controller of the navigation stack; it is kept in the
        // fixture so tests can drop it on purpose.
        screen = std::dynamic_pointer_cast<ShareViewController>(navigation->viewControllers().front());
        return *screen;
    }

    // The QR address and share links that start with '/' are expected under this web root.
    std::string webBase() const { return service.baseUrl() + "/h5"; }

    // Only a text-mode HUD that is not hiding counts, so a progress HUD or a message that is
    // fading out gives nullopt; the first one in subview order wins.
    std::optional<std::string> shownMessage() const {
        for (const auto& v : window->subviews())
            if (auto hud = std::dynamic_pointer_cast<Hud>(v); hud && !hud->isHiding() && hud->mode() == Hud::Mode::Text)
                return hud->detailsText();
        return std::nullopt;
    }

    // Climbs from each view marked with kSavePrompt to its enclosing alert; returns null while no
    // save prompt is up.
    UIAlertViewBlock* savePrompt() const {
        for (View* v : ui.findAll(ShareViewController::kSavePrompt))
            for (View* p = v; p; p = p->superview())
                if (auto* alert = dynamic_cast<UIAlertViewBlock*>(p)) return alert;
        return nullptr;
    }

    // Taps a share button and waits for the ShareURL request and its reply.
    void tapShare(const std::string& title, size_t requestsBefore) {
        ASSERT_TRUE(ui.tap(title));
        waitForRequests("ShareURL", requestsBefore + 1);
        runUntil([&] { return !client->shares().empty() || shownMessage(); }, 2);
        settle();
    }

    std::shared_ptr<ShareClient> client;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<Window> window;
    std::shared_ptr<ShareViewController> screen;
};

// Checks the fixed frames of the header, the five buttons, the QR area and the scroll content,
// with the button row derived from the screen width.
TEST_F(ShareTabTest, LaysOutHeaderBannerButtonsAndQrArea) {
    const double W = Screen::main().bounds().width;
    ShareViewController& s = open();
    EXPECT_EQ(s.title(), "Velkor");
    EXPECT_EQ(s.userInfoView()->frame(), (Rect{0, 0, W, 50}));
    // Five 60-point buttons with 10 points at each end leave W - 320 for four gaps. For W = 375
    // the step is 55 / 4 + 60 = 73.75, so the last button starts at 10 + 4 × 73.75 = 305 and ends
    // at 365 = W - 10.
    const double step = (W - 320) / 4 + 60;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.shareButtons()[i]->frame(), (Rect{10 + i * step, 230, 60, 90}));
    }
    EXPECT_DOUBLE_EQ(s.shareButtons()[4]->frame().maxX(), W - 10) << "10 points at both ends";
    EXPECT_EQ(s.qrArea()->frame(), (Rect{0, 330, W, 200}));
    EXPECT_EQ(s.qrCodeImageView()->frame(), (Rect{(W - 150) / 2, 40, 150, 150}));
    EXPECT_EQ(s.scrollView()->contentSize(), (Size{W, 610}));
}

// Rects are converted to window coordinates (nullptr target) so the image and title of one button,
// and the circles of neighbouring buttons, can be compared directly.
TEST_F(ShareTabTest, TheShareCirclesStandApartWithTheirTitlesUnderThem) {
    ShareViewController& s = open();
    const auto& buttons = s.shareButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const Rect image = buttons[i]->imageView()->convertRect(buttons[i]->imageView()->bounds(), nullptr);
        const Rect title = buttons[i]->titleLabel()->convertRect(buttons[i]->titleLabel()->bounds(), nullptr);
        EXPECT_GE(image.width, 40) << "the circle keeps its size";
        EXPECT_NEAR(image.midX(), title.midX(), 0.5) << "centred over its title";
        EXPECT_EQ(buttons[i]->titleLabel()->frame().width, 60) << "the title keeps the whole width";
        if (i + 1 < buttons.size()) {
            const Rect next = buttons[i + 1]->imageView()->convertRect(buttons[i + 1]->imageView()->bounds(), nullptr);
            EXPECT_GE(next.x - image.maxX(), 8) << "a gap between two circles";
        }
    }
    EXPECT_FALSE(ui.snapshot("share_buttons_apart").empty());
}

// Runs the steps in order on one open tab: each step changes the user and then posts its
// notification. Logged in, the code is the user id prefixed with C while the QR carries the bare
// id; logged out, both show S22.
TEST_F(ShareTabTest, InviteCodeAndQrFollowLoginLogoutAndAnotherLogin) {
    struct Step {
        const char* name;
        std::optional<std::int64_t> user;  // none: logged out
        const char* notification;
        const char* code;
        const char* qrId;
    };
    const Step steps[] = {
        {"login", 1234, notification::login, "C1234", "1234"},
        {"account values changed", 1234, notification::userInfoChanged, "C1234", "1234"},
        {"logout", std::nullopt, notification::logout, "S22", "S22"},
        {"another user", 77, notification::login, "C77", "77"},
    };
    ShareViewController& s = open();
    EXPECT_EQ(s.inviteCode(), "S22") << "opened while logged out";
    EXPECT_EQ(s.qrCodeImageView()->urlStr(), webBase() + "/fx/?UserID=S22");
    EXPECT_FALSE(ui.snapshot("share_tab_logged_out").empty());
    // Each step must refresh the code text, the label under the QR and the QR address, with no new
    // open().
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.user)
            logIn(sampleUser(*step.user));
        else
            UserGlobal::sharedUserGlobal().setUserModel(nullptr);
        NotificationCenter::defaultCenter().post(step.notification);
        EXPECT_EQ(s.inviteCode(), step.code);
        EXPECT_EQ(s.qrCodeLable()->text(), std::string("扫二维码，面对面快速邀请\n注册时输入邀请码:") + step.code);
        EXPECT_EQ(s.qrCodeImageView()->urlStr(), webBase() + "/fx/?UserID=" + step.qrId);
        EXPECT_TRUE(ui.find(step.code, true)) << "the code is on screen";
    }
}

// The colours straddle the recolouring threshold: 0x999999 turns clear while 0x999998 takes the
// module colour. Each case states its expected result directly.
TEST_F(ShareTabTest, QrPixelsAtTheThresholdBecomeTransparentAndDarkerOnesTheModuleColour) {
    struct Case {
        std::uint32_t rgb;
        bool transparent;
    };
    const Case cases[] = {{0x999999, true}, {0x999998, false}, {0xffffff, true}, {0x000000, false}, {0x9a0000, true}};
    // Module colour 60, 74, 89 on the 0–255 scale.
    const Color module = Color::rgba(60 / 255.f, 74 / 255.f, 89 / 255.f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rgb);
        EXPECT_EQ(QRImageView::recolour(c.rgb), c.transparent ? Color::clear() : module);
    }
}

// Logged in as 1234, both the code drawn on screen and the picture saved through the long-press
// prompt must decode to exactly the invitation address.
TEST_F(ShareTabTest, TheQrCodeOnScreenAndTheSavedPictureDecodeToTheInvitationAddress) {
    logIn(sampleUser(1234));
    ShareViewController& s = open();
    ASSERT_TRUE(runUntil([&] { return !s.ruleLabel()->text().empty(); }));
    EXPECT_FALSE(ui.snapshot("share_tab_logged_in").empty());
    // Scrolled to the end, where the whole code shows.
    ScrollView& scroll = *s.scrollView();
    // Offset = content height minus visible height, which scrolls to the very end so the whole QR
    // code lies on screen.
    scroll.setContentOffset(Point{0, scroll.contentSize().height - scroll.frame().height});
    ui.advance(1);
    const std::string address = webBase() + "/fx/?UserID=1234";
    auto shown = ui.screenImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(decodeQrCodes(*shown), std::vector<std::string>{address});
    EXPECT_FALSE(ui.snapshot("share_tab_qr_code").empty());

    // Long press, prompt, "确定".
    ASSERT_TRUE(ui.longPress(s.qrCodeImageView(), 0.5));
    UIAlertViewBlock* alert = savePrompt();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->buttonTitle(0), "取消");
    EXPECT_EQ(alert->buttonTitle(1), "确定");
    ui.advance(0.5);  // the prompt has come in
    EXPECT_FALSE(ui.snapshot("share_save_prompt").empty());
    ASSERT_TRUE(ui.tap(alert->buttonView(1)));
    PhotoAlbum album = PhotoAlbum::system();
    // Waits for the confirmed save to land as one photo before reading the success message.
    ASSERT_TRUE(runUntil([&] { return album.photos().size() == 1; }));
    settle();
    EXPECT_EQ(shownMessage(), std::optional<std::string>("二维码保存成功"));

    std::ifstream file(album.photos()[0], std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto saved = Image::decode(png);
    ASSERT_TRUE(saved);
    // The saved picture is the width of the QR area by 200 points, in pixels at the screen scale.
    EXPECT_EQ(saved->size(), (Size{s.qrArea()->frame().width * Screen::main().scale(), 200 * Screen::main().scale()}));
    // Samples every 7th pixel in both directions: the saved picture must be fully opaque, even
    // where the on-screen QR pixels are clear.
    for (int y = 0; y < saved->pixelHeight(); y += 7)
        for (int x = 0; x < saved->pixelWidth(); x += 7) ASSERT_EQ(saved->pixel(x, y).alpha, 1.f) << x << "," << y;
    EXPECT_EQ(decodeQrCodes(*saved), std::vector<std::string>{address}) << "scans in a photo viewer";
}

// Cancel must write nothing. A regular file is then put where the album folder belongs, so the
// confirmed save fails and the failure message shows. The long press here goes to the QR area
// rather than the image view.
TEST_F(ShareTabTest, CancelSavesNothingAndAnAlbumThatCannotBeWrittenShowsTheFailure) {
    ShareViewController& s = open();
    ASSERT_TRUE(ui.longPress(s.qrArea(), 0.5));
    ASSERT_NE(savePrompt(), nullptr);
    ASSERT_TRUE(ui.tap(savePrompt()->buttonView(0)));
    ui.advance(1);
    EXPECT_TRUE(PhotoAlbum::system().photos().empty());

    // A file where the album's folder should be.
    const auto folder = AppPaths::current().photos();
    // The folder is removed, its parent is recreated, and a file is written at the folder's own
    // path.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder) << "not a folder";
    ASSERT_TRUE(ui.longPress(s.qrArea(), 0.5));
    ASSERT_NE(savePrompt(), nullptr);
    ASSERT_TRUE(ui.tap(savePrompt()->buttonView(1)));
    ASSERT_TRUE(runUntil([&] { return shownMessage().has_value(); }));
    EXPECT_EQ(shownMessage(), std::optional<std::string>("二维码保存失败"));
}

// Every button sends its own ShareType, logs its own analytics event and hands one share to the
// client for its platform. The text comes from the reply's Content. Only the contacts button
// shares no image, and its url and title are not checked.
TEST_F(ShareTabTest, EachButtonAsksForItsShareAndHandsItToTheSharingClient) {
    struct Case {
        const char* title;
        const char* shareType;
        const char* event;
        SharePlatform platform;
        bool image;
    };
    const Case cases[] = {
        {"微信好友", "1", "WeChatFrientShare", SharePlatform::WechatSession, true},
        {"朋友圈", "4", "WeChatSqureShare", SharePlatform::WechatTimeline, true},
        {"QQ好友", "2", "QQFrientShare", SharePlatform::QQ, true},
        {"QQ空间", "5", "QQZoneShare", SharePlatform::Qzone, true},
        {"通讯录", "7", "ContactShare", SharePlatform::Sms, false},
    };
    service.reply("ShareURL", nlohmann::json{{"result", 1}, {"tip", ""}, {"URL", "http://127.0.0.1/invite/42"},
                                             {"Title", "免费打电话"}, {"Content", "注册就送话费"}});
    logIn(sampleUser(42));
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Both logs are cleared per case, so only this tap's share and event are counted.
        client->reset();
        AnalyticsClient::shared().reset();
        const size_t before = service.requestsFor("ShareURL").size();
        tapShare(c.title, before);
        EXPECT_EQ(service.requestsFor("ShareURL").back().value("ShareType"), c.shareType);
        EXPECT_EQ(AnalyticsClient::shared().events(), std::vector<std::string>{c.event});
        auto shares = client->shares();
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_EQ(shares[0].platform, c.platform);
        EXPECT_EQ(shares[0].content.text, "注册就送话费");
        EXPECT_EQ(shares[0].content.image != nullptr, c.image);
        if (c.platform != SharePlatform::Sms) {
            EXPECT_EQ(shares[0].content.url, "http://127.0.0.1/invite/42");
            EXPECT_EQ(shares[0].content.title, "免费打电话");
        }
        // The response code is set after the share is handed over, and settling lets it be
        // recorded on that share.
        client->setNextResponseCode(ShareClient::success);
        settle();
        EXPECT_EQ(client->shares()[0].responseCode, ShareClient::success);
    }
}

// Each case scripts one ShareURL reply and taps the WeChat button. Empty, missing or non-web links
// fall back to the /help page under the web root. A 10,000-character link and a multi-line title
// with emoji pass through unchanged. A refusal shares nothing and shows its tip.
TEST_F(ShareTabTest, BadShareRepliesEndInAShareOrAMessageWithoutHarm) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        std::optional<std::string> link;  // shared link; none: nothing shared
        std::string title;
        const char* message;              // shown when nothing is shared
    };
    const std::string longLink = "http://127.0.0.1/" + std::string(10000 - 17, 'a');
    const Case cases[] = {
        {"empty link", {{"result", 1}, {"URL", ""}, {"Title", "t"}}, "/help", "t", nullptr},
        {"no link", {{"result", 1}}, "/help", "", nullptr},
        {"not a web link", {{"result", 1}, {"URL", "javascript:alert(1)"}, {"Title", "t"}}, "/help", "t", nullptr},
        {"10,000 characters", {{"result", 1}, {"URL", longLink}, {"Title", "t"}}, longLink, "t", nullptr},
        {"title with lines and emoji", {{"result", 1}, {"URL", "https://x.example/a"}, {"Title", "第一行\n第二行 😀📞"}},
         "https://x.example/a", "第一行\n第二行 😀📞", nullptr},
        {"refused", {{"result", 3}, {"tip", "分享暂不可用"}}, std::nullopt, "", "分享暂不可用"},
    };
    logIn(sampleUser(42));
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->reset();
        // Clears any message left by the previous case before this case's tap.
        UIViewHelper::hideProgressHud();
        ui.advance(1);
        service.reply("ShareURL", c.reply);
        tapShare("微信好友", service.requestsFor("ShareURL").size());
        auto shares = client->shares();
        if (!c.link) {
            EXPECT_TRUE(shares.empty());
            EXPECT_EQ(shownMessage(), std::optional<std::string>(c.message));
            continue;
        }
        ASSERT_EQ(shares.size(), 1u);
        // Expected links that start with '/' are relative to the web root; the others are taken as
        // they stand.
        const std::string expected = c.link->front() == '/' ? webBase() + *c.link : *c.link;
        EXPECT_EQ(shares[0].content.url, expected);
        EXPECT_EQ(shares[0].content.title, c.title);
        // Here the client answers with 5016, which must show the duplicate-content message.
        client->setNextResponseCode(5016);
        settle();
        EXPECT_EQ(shownMessage(), std::optional<std::string>("分享内容重复"));
    }
}

// Logged out, a tap must present the login navigation controller from the tab bar, and no share
// request may be sent.
TEST_F(ShareTabTest, LoggedOutAShareButtonPresentsTheLoginScreensAndAsksNothing) {
    open();
    ASSERT_TRUE(ui.tap("QQ好友"));
    // Advances just past one transition so the presentation has finished.
    ui.advance(ViewController::kTransitionDuration + 0.1);
    settle();
    auto* presented = tabs->presentedViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_NE(dynamic_cast<LogInNaviViewController*>(presented), nullptr);
    EXPECT_TRUE(service.requestsFor("ShareURL").empty());
    EXPECT_TRUE(client->shares().empty());
}

// The rule request asks for advert position "11", and its tip is shown centred vertically on the
// 140-point banner. A user at level 99 gets a tab with no rule label at all.
TEST_F(ShareTabTest, TheRuleTextSitsCentredOnTheBannerExceptForATestUser) {
    ShareViewController& s = open();
    waitForRequests("RuleList");
    ASSERT_TRUE(runUntil([&] { return !s.ruleLabel()->text().empty(); }));
    EXPECT_EQ(service.requestsFor("RuleList")[0].value("AdvertPosID"), "11");
    EXPECT_EQ(s.ruleLabel()->text(), "每邀请一位好友注册，奖励 5 元话费");
    const Rect label = s.ruleLabel()->frame();
    EXPECT_GT(label.height, 0);
    EXPECT_NEAR(label.midY(), 70, 0.5) << "centred on the 140-point banner";
    // Drops the first tab before logging in and opening a second one.
    window.reset();
    tabs.reset();

    UserModel tester = sampleUser(9);
    tester.Level = 99;
    logIn(tester);
    ShareViewController& t = open();
    EXPECT_EQ(t.ruleLabel(), nullptr);
}

// A RuleList reply that arrives after its tab has been destroyed must not be read or shown, and a
// later rule request made directly on the same road must still complete. Both a successful rule
// reply and a server error are tried.
TEST_F(ShareTabTest, ARuleReplyForATabThatHasGoneIsNotRead) {
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    const Case cases[] = {
        {"a rule text", ScriptedReply::json({{"result", 1}, {"tip", "已经没人看的规则"}})},
        {"a server error", ScriptedReply{"oops", 500, "text/plain"}},
    };
    // Verbose logging makes a read reply visible in stderr. QuietAgain turns it off when the test
    // ends, even when an ASSERT returns early.
    log::setVerbose(true);
    struct QuietAgain {
        ~QuietAgain() { log::setVerbose(false); }
    } quietAgain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // A gate of its own per case: an opened gate lets every later reply
        // it holds through at once.
        const std::string gate = std::string("first rule: ") + c.name;
        ScriptedReply slow = c.reply;
        slow.heldBy = gate;
        service.replyOnce("RuleList", slow);
        open();
        // The weak pointer proves the screen is really destroyed. The label is held strongly so it
        // can be checked after its screen is gone.
        std::weak_ptr<ShareViewController> gone = screen;
        ASSERT_NE(screen->ruleLabel(), nullptr);
        auto label = std::static_pointer_cast<RichTextLabel>(screen->ruleLabel()->shared_from_this());
        waitForRequests("RuleList");
        // The first reply is held until the request is surely waiting at the gate.
        ASSERT_TRUE(service.waitUntilHeld(gate));

        // Captures stderr from here on, so only what is logged after the tab is gone is checked.
        testing::internal::CaptureStderr();
        window->setHidden(true);
        window.reset();
        tabs.reset();
        screen.reset();
        // Everything holding the tab is released before the gate opens, so the late reply finds no
        // owner.
        ASSERT_TRUE(gone.expired());
        // The gone tab's reply is written now.
        service.release(gate);
        ASSERT_TRUE(service.waitUntilAnswered(gate));

        // A later rule request on the same road still completes: the loop
        // ran past the time the first reply came.
        ScriptedReply later = ScriptedReply::json({{"result", 1}, {"tip", "后来的规则"}});
        service.replyOnce("RuleList", later);
        Outcome<std::optional<RootModel>> laterOutcome;
        // A direct request with a null owner proves the road still delivers: success must fire
        // once with the later tip.
        ADShareModuleData::requestRuleWithAdvertPosID(AdvertPosShareRule, nullptr, laterOutcome.success(),
                                                      laterOutcome.failure());
        const bool laterDone = runUntil([&] { return laterOutcome.done(); });
        settle();
        const std::string written = testing::internal::GetCapturedStderr();

        ASSERT_TRUE(laterDone);
        EXPECT_EQ(laterOutcome.successes, 1);
        ASSERT_TRUE(laterOutcome.value && *laterOutcome.value);
        EXPECT_EQ((*laterOutcome.value)->tip.value_or(""), "后来的规则");
        // Exactly two rule requests: the held one and the later one.
        EXPECT_EQ(service.requestsFor("RuleList").size(), 2u);
        EXPECT_EQ(label->text(), "") << "the gone tab's rule label was filled";
        EXPECT_EQ(Application::shared().keyWindow(), nullptr);  // nowhere for a message to show
        // Reading a reply logs a failed one; nothing of the road's is there.
        for (const char* line : {"request road", "service:"})
            EXPECT_EQ(written.find(line), std::string::npos) << "the gone tab's reply was read:\n" << written;
    }
}

} // namespace
} // namespace vk::test
