// The share road in the real app's window against the run command's local
// service, driven with xdotool as a person would: log in through the login
// screens a fresh start shows, open "分享", share to WeChat friends with F5
// (the sharing client reports success) and again with F6 (it reports a
// failure, whose message shows), long-press the invitation QR code and save
// it to the photo album, then open "商城" and see the service's mall page.
// Runs where a display is (CI starts it under xvfb-run).

#include <string>

#include <gtest/gtest.h>

#include "../share/QrDecoder.h"
#include "WindowTestSupport.h"
#include "app/AppDelegate.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/storage/AppPaths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "share/ShareManage.h"
#include "share/ShareViewController.h"
#include "wiring/UIViewHelper.h"

namespace vk::test {
namespace {

using namespace window;

// A sample account of the local service (tools/localservice/data/accounts.json).
constexpr const char* kPhone = "13800000001";
constexpr const char* kPassword = "123456";
constexpr int kUserId = 1001;
// The code the sharing client reports after F6: the share's sending failed.
constexpr int kShareFailedCode = 510;

// Where a person touches or looks, in screen points, worked out by the
// app's own layout in this process.
struct Targets {
    LaunchLogInTargets logIn;
    Point shareTab, mallTab, wechatButton, qrCode, saveButton;
    Rect tabContent;  // the share tab between the status bar's clock and the tab bar
    Rect failurePanel, savedPanel;  // the panels of the failure and the save messages
};

// Whether the picture is dark just inside the middle of each of the
// rectangle's edges (the HUD's panel, clear of its text and its rounded
// corners).
bool darkPanelIn(const Image& image, double scale, const Rect& r) {
    for (Point p : {Point{r.midX(), r.y + 4}, Point{r.midX(), r.maxY() - 4}, Point{r.x + 4, r.midY()},
                    Point{r.maxX() - 4, r.midY()}}) {
        const Color c = at(image, scale, p);
        if (c.red > 0.25f || c.green > 0.25f || c.blue > 0.25f) return false;
    }
    return true;
}

class WindowShareTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        replyToLaunch(service);
        service.reply("RuleList", {{"result", 1}, {"tip", "邀请好友注册并登录。"}});
    }

    // Launches the app here on the same screen and goes the same road.
    Targets layout() {
        Targets t;
        UserModel user = sampleUser(kUserId);
        auto launchLogIn = launchAndLogInHere(user);
        if (!launchLogIn) return t;
        t.logIn = *launchLogIn;
        settle();
        auto where = [&](View* view) { return view ? centre(ui.visibleRect(*view)) : Point{}; };
        t.shareTab = where(ui.find("分享"));
        t.mallTab = where(ui.find("商城"));
        EXPECT_TRUE(ui.tap("分享"));
        advance(1);
        settle();
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        auto* share = navigation ? dynamic_cast<ShareViewController*>(navigation->topViewController()) : nullptr;
        if (!share) return ADD_FAILURE() << "the share tab did not open", t;
        t.wechatButton = where(share->shareButtons()[0].get());
        EXPECT_EQ(share->shareButtons()[0]->currentTitle(), "微信好友");
        // The caption over the code: the part of the QR area above the tab bar.
        t.qrCode = where(share->qrCodeLable());
        EXPECT_LT(t.qrCode.y, kScreen.height - 49) << "the QR area is under the tab bar";
        t.tabContent = Rect{0, 64, kScreen.width, kScreen.height - 64 - 49};

        share->longPressGestureRecognized();
        advance(1);
        t.saveButton = where(ui.find("确定"));
        EXPECT_TRUE(ui.tap("取消"));
        advance(1);

        t.failurePanel = messagePanel(ShareManage::messageForResponseCode(kShareFailedCode));
        t.savedPanel = messagePanel(ShareViewController::kSaved);
        return t;
    }

    // Where the panel of a message shows.
    Rect messagePanel(const std::string& text) {
        UIViewHelper::showWarningWithStatus(text);
        advance(1);
        Window* window = Application::shared().keyWindow();
        auto hud = window ? Hud::topHud(*window) : nullptr;
        if (!hud) return ADD_FAILURE() << "no message shows", Rect{};
        const Rect panel = ui.visibleRect(*hud->panel());
        UIViewHelper::hideProgressHud();
        advance(1);
        return panel;
    }
};

TEST_F(WindowShareTest, APersonSharesSavesTheInvitationCodeAndOpensTheMall) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";

    LocalServiceProcess local;
    ASSERT_NO_FATAL_FAILURE(startAppWithLocalService(local));
    const std::filesystem::path gallery = UiDriver::galleryDir();
    std::filesystem::create_directories(gallery);

    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_TRUE(logInThroughWindow(targets.logIn, kPhone, kPassword));

    // The share tab.
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.shareTab); })) << "the share tab did not open";
    auto tab = settledSnapshot(shots);
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->writePng((gallery / "window_share_tab.png").string()));

    // WeChat friends, F5: the share succeeds, which shows no message, so
    // the tab comes back as it was.
    ASSERT_TRUE(driver.click(targets.wechatButton));
    ASSERT_TRUE(settledSnapshot(shots));
    ASSERT_TRUE(driver.key("F5"));
    auto succeeded = settlesOn(
        driver, [&](const Image& now) { return !differsIn(now, *tab, scale, targets.tabContent); }, 30);
    EXPECT_TRUE(succeeded) << "the share tab did not come back as it was after a successful share";

    // Again, F6: the share fails and its message shows. Had F5 not ended the
    // first share, F6 would end that one, which is no longer the share that
    // counts, and no message would show.
    ASSERT_TRUE(driver.click(targets.wechatButton));
    ASSERT_TRUE(settledSnapshot(shots));
    ASSERT_TRUE(driver.key("F6"));
    const Rect panel = targets.failurePanel;
    auto failed = settlesOn(driver, [&](const Image& now) { return darkPanelIn(now, scale, panel); }, 30);
    ASSERT_TRUE(failed) << "no failure message after a failed share";
    EXPECT_GT(inkIn(*failed, scale, panel, at(*failed, scale, {panel.x + 4, panel.midY()})), 100)
        << "the failure message has no text";
    EXPECT_TRUE(failed->writePng((gallery / "window_share_failed.png").string()));
    ASSERT_TRUE(settlesOn(
        driver, [&](const Image& now) { return !differsIn(now, *tab, scale, targets.tabContent); }, 30))
        << "the failure message stayed";

    // A long press on the QR code, the save prompt, "确定": the picture in
    // the photo album scans as the invitation address.
    const PhotoAlbum album(AppPaths(appData).photos());
    ASSERT_TRUE(album.photos().empty());
    ASSERT_TRUE(driver.changesScreen([&] { return driver.press(targets.qrCode, 1); })) << "no save prompt";
    auto prompt = settledSnapshot(shots);
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(showsNavigationBar(*prompt, scale)) << "the screen is not dimmed behind the prompt";
    EXPECT_TRUE(prompt->writePng((gallery / "window_share_save_prompt.png").string()));
    ASSERT_TRUE(driver.click(targets.saveButton));
    ASSERT_TRUE(pollUntil([&] { return !album.photos().empty(); }, 30)) << "nothing was saved in " << album.folder();
    const auto photos = album.photos();
    ASSERT_EQ(photos.size(), 1u);
    auto bytes = readFile(photos[0]);
    ASSERT_TRUE(bytes);
    auto saved = Image::decode(*bytes, 1);
    ASSERT_TRUE(saved) << photos[0] << " is no picture";
    EXPECT_EQ(decodeQrCodes(*saved),
              std::vector<std::string>{"http://127.0.0.1:" + std::to_string(*localPort) + "/h5/fx/?UserID=" +
                                       std::to_string(kUserId)});
    auto savedMessage =
        settlesOn(driver, [&](const Image& now) { return darkPanelIn(now, scale, targets.savedPanel); }, 30);
    EXPECT_TRUE(savedMessage) << "no message after the save";
    if (savedMessage) {
        EXPECT_TRUE(savedMessage->writePng((gallery / "window_share_saved.png").string()));
    }

    // The mall: the service's page under the navigation bar, its blue title
    // band over the light page with its first white card.
    ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.mallTab); })) << "the mall tab did not open";
    const Color pageBlue = kNavigationBarColor;
    auto mall = settlesOn(
        driver,
        [&](const Image& now) {
            return showsNavigationBar(now, scale) && colorNear(at(now, scale, {8, 64 + 24}), pageBlue, 0.02f) &&
                   colorNear(at(now, scale, {4, 64 + 80}), ColorHelpers::colorFromHexCode("#f5f5f5"), 0.02f) &&
                   colorNear(at(now, scale, {20, 64 + 100}), Color::whiteColor(), 0.02f);
        },
        40);
    ASSERT_TRUE(mall) << "the mall page did not show";
    EXPECT_TRUE(mall->writePng((gallery / "window_share_mall.png").string()));
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
