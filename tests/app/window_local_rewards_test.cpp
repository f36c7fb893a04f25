// The rewards of the local service (what the run command serves) in the
// real app's window: the shake's and the sign-in's rewards are each credited
// once and the earning tab's header follows them, and a claim the service
// refuses (the ad was taken meanwhile, as on another phone) shows the
// service's reason. The balance is read from the service itself; the
// manual-clock screen test against the same service
// (tests/tools/localservice/rewards_road_test.cpp) checks the figures shown
// 3 seconds on. Runs where a display is.

#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "WindowTestSupport.h"
#include "earn/DepositViewController.h"
#include "earn/SigninViewController.h"
#include "earn/UserInfoDetailedView.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "platform/crypto/Digest.h"
#include "model/UserGlobal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Renderer.h"
#include "service/ServiceNames.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "service/ADShareModuleData.h"
#include "service/UserModuleData.h"

namespace vk::test {
namespace {

using namespace window;

const std::string kPhone = "13800000001";
const std::string kPassword = "123456";

struct Targets {
    LaunchLogInTargets logIn;
    Point earnTab, shakeItem, signInItem, signInButton, takeButton, backItem, firstSlot;
    Rect header;
};

class WindowLocalRewardsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The same sample service in this process, for the layout.
        here.emplace(localservice::SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        here->install(service);
    }

    // A command to the local service as the sample account.
    std::optional<nlohmann::json> command(const std::string& name, const std::string& own = "") const {
        httplib::Client client("127.0.0.1", *localPort);
        auto reply = client.Post("/Api/" + name + ".aspx",
                                 own + "OS=IOS&SellerID=22&ShareUserID=-1&apiVersion=1.0.0&UserID=1001&Password=" +
                                     crypto::md5Hex(kPassword),
                                 "application/x-www-form-urlencoded");
        if (!reply) return std::nullopt;
        auto json = nlohmann::json::parse(reply->body, nullptr, false);
        if (json.is_discarded()) return std::nullopt;
        return json;
    }
    // The reward balance the local service holds for the sample account.
    std::optional<double> balance() const {
        auto json = command("AccountInfo");
        if (!json || !json->contains("rows") || (*json)["rows"].empty()) return std::nullopt;
        return (*json)["rows"][0].value("Money", -1.0);
    }
    bool balanceBecomes(double expected, double limit) const {
        return pollUntil(
            [&] {
                auto now = balance();
                return now && std::abs(*now - expected) < 1e-6;
            },
            limit);
    }

    Targets layout() {
        Targets t;
        auto launchLogIn = launchAndLogInAccountHere(kPhone, kPassword);
        if (!launchLogIn) return t;
        t.logIn = *launchLogIn;
        auto where = [&](View* view) { return view ? centre(ui.visibleRect(*view)) : Point{}; };
        t.earnTab = where(ui.find("赚赏金"));
        EXPECT_TRUE(ui.tap("赚赏金"));
        advance(1);
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        auto* hub = navigation ? dynamic_cast<DepositViewController*>(navigation->topViewController()) : nullptr;
        if (!hub) {
            ADD_FAILURE() << "no earning tab";
            return t;
        }
        t.shakeItem = where(ui.find("摇一摇"));
        t.signInItem = where(ui.find("签到"));
        t.header = ui.visibleRect(*hub->userInfoView());
        headerView = hub->userInfoView();
        const Rect panel = ui.visibleRect(*hub->collectionView());
        t.firstSlot = {panel.x + panel.width / 2, panel.y + panel.height / 4};
        EXPECT_TRUE(ui.tap("签到"));
        advance(1);
        settle();
        auto* signIn = dynamic_cast<SigninViewController*>(navigation->topViewController());
        if (!signIn) {
            ADD_FAILURE() << "no sign-in screen";
            return t;
        }
        t.backItem = where(navigation->navigationBar().backItemView());
        t.signInButton = where(signIn->signinBtn().get());
        const double w = kScreen.width;
        t.takeButton = {w / 2, 80 + w * 0.618 + 80 + 22.5};
        return t;
    }

    // The earning tab's header as the app draws it for the sample account
    // with `selfEarned` ("自己赚"), drawn here at the window's scale.
    std::shared_ptr<Image> headerShowing(double selfEarned) {
        auto user = UserGlobal::sharedUserGlobal().userModel();
        if (!user || !headerView) return nullptr;
        UserModel changed = *user;
        changed.SelfMoney = selfEarned;
        UserGlobal::sharedUserGlobal().setUserModel(changed);
        NotificationCenter::defaultCenter().post(notification::userInfoChanged);
        advance(0.1);
        return Renderer::renderView(*headerView, scale);
    }
    // Whether the window's picture shows `header` where the header is.
    bool showsHeader(const Image& window, const Image& header, const Rect& where) const {
        int off = 0, all = 0;
        for (int y = 0; y < header.pixelHeight(); y += 2)
            for (int x = 0; x < header.pixelWidth(); x += 2) {
                const Color a = header.pixel(x, y);
                const Color b = window.pixel(int(where.x * scale) + x, int(where.y * scale) + y);
                ++all;
                if (std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 0.1f) ++off;
            }
        return off * 100 < all;  // the same picture, but for a stray pixel of a glyph's edge
    }

    // Whether the message panel (a dark box) stands in the middle of the screen.
    bool showsMessage(const Image& image) const {
        int dark = 0, all = 0;
        for (double y = kScreen.height / 2 - 8; y < kScreen.height / 2 + 8; y += 2)
            for (double x = kScreen.width / 2 - 40; x < kScreen.width / 2 + 40; x += 2) {
                const Color c = at(image, scale, {x, y});
                ++all;
                if (c.red < 0.3f && c.green < 0.3f && c.blue < 0.3f) ++dark;
            }
        return dark * 2 > all;
    }
    void keep(const std::shared_ptr<Image>& picture, const std::string& name) const {
        ASSERT_TRUE(picture);
        std::filesystem::create_directories(UiDriver::galleryDir());
        EXPECT_TRUE(picture->writePng((UiDriver::galleryDir() / (name + ".png")).string()));
    }

    std::optional<localservice::LocalService> here;
    std::shared_ptr<View> headerView;  // the layout's own header
};

TEST_F(WindowLocalRewardsTest, ShakeAndSignInAreCreditedOnceTheHeaderFollowsAndARefusedClaimSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    LocalServiceProcess local;
    ASSERT_NO_FATAL_FAILURE(startAppWithLocalService(local));
    auto click = [&](Point p) { return driver.click(p); };
    auto changesScreen = [&](const std::function<bool()>& act) { return driver.changesScreen(act); };
    auto back = [&] { return changesScreen([&] { return click(targets.backItem); }); };
    // The window's first settled picture whose header shows `selfEarned`.
    auto headerShows = [&](double selfEarned) {
        auto expected = headerShowing(selfEarned);
        if (!expected) return std::shared_ptr<Image>();
        return settlesOn(driver, [&](const Image& now) { return showsHeader(now, *expected, targets.header); }, 30);
    };

    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_TRUE(logInThroughWindow(targets.logIn, kPhone, kPassword));
    const auto start = balance();
    ASSERT_TRUE(start) << "the local service does not answer for the sample account";
    double self = 6.5;  // the sample account's "自己赚"
    ASSERT_TRUE(changesScreen([&] { return click(targets.earnTab); }));
    ASSERT_TRUE(headerShows(self)) << "the header is not drawn as this test draws it";

    // A shake, the pop-up, its button: the shake's first ad (0.10) pays once.
    ASSERT_TRUE(changesScreen([&] { return click(targets.shakeItem); })) << "the shake screen did not open";
    auto shakeScreen = settledSnapshot(shots);
    ASSERT_TRUE(shakeScreen);
    ASSERT_TRUE(driver.key("F2"));
    ASSERT_TRUE(settlesOn(driver, [&](const Image& now) { return differsIn(now, *shakeScreen, scale, {0, 100, 320, 200}); }, 40))
        << "no pop-up after the shake";
    ASSERT_TRUE(click(targets.takeButton));
    ASSERT_TRUE(balanceBecomes(*start + 0.1, 30)) << "the shake's reward was not credited";
    ASSERT_NO_FATAL_FAILURE(keep(settledSnapshot(shots), "window_local_shake_taken"));
    ASSERT_TRUE(back());  // the ad's page
    ASSERT_TRUE(back());  // the shake screen
    self += 0.1;
    auto afterShake = headerShows(self);
    ASSERT_TRUE(afterShake) << "the earning tab's header did not follow the shake's reward";
    ASSERT_NO_FATAL_FAILURE(keep(afterShake, "window_local_shake_balance"));

    // The sign-in (0.10) and its pop-up's first ad (0.10), each once.
    ASSERT_TRUE(changesScreen([&] { return click(targets.signInItem); })) << "the sign-in screen did not open";
    settledSnapshot(shots);
    ASSERT_TRUE(click(targets.signInButton));
    ASSERT_TRUE(balanceBecomes(*start + 0.2, 30)) << "the sign-in was not credited";
    auto popup = settlesOn(driver, [&](const Image& now) { return !showsNavigationBar(now, scale); }, 40);
    ASSERT_TRUE(popup) << "no pop-up after the sign-in";
    ASSERT_NO_FATAL_FAILURE(keep(popup, "window_local_signin_popup"));
    ASSERT_TRUE(click(targets.takeButton));
    ASSERT_TRUE(balanceBecomes(*start + 0.3, 30)) << "the sign-in pop-up's reward was not credited";
    settledSnapshot(shots);
    ASSERT_TRUE(back());  // the ad's page
    ASSERT_TRUE(back());  // the sign-in screen
    self += 0.2;
    auto afterSignIn = headerShows(self);
    ASSERT_TRUE(afterSignIn) << "the earning tab's header did not follow the sign-in's rewards";
    ASSERT_NO_FATAL_FAILURE(keep(afterSignIn, "window_local_signin_balance"));

    // Every ad of the earning panel taken meanwhile, as on another phone:
    // the app's claim of the one it shows is refused, and the reason shows.
    const double panelRewards = 0.1 + 0.05 + 0.2 + 0.15;
    for (std::int64_t id : {1, 4, 11, 12}) {
        auto taken = command("ViewPic", "PicID=" + std::to_string(id) + "&");
        ASSERT_TRUE(taken && taken->value("result", 0) == 1) << "ad " << id;
    }
    ASSERT_TRUE(balanceBecomes(*start + 0.3 + panelRewards, 5));
    ASSERT_TRUE(click(targets.firstSlot));
    auto refused = settlesOn(driver, [&](const Image& now) { return showsMessage(now); }, 20);
    ASSERT_TRUE(refused) << "no message after the refused claim";
    ASSERT_NO_FATAL_FAILURE(keep(refused, "window_local_second_claim"));
    // Nothing was paid twice: not the refused claim, not the shake, not the sign-in.
    EXPECT_FALSE(pollUntil(
        [&] {
            auto now = balance();
            return !now || std::abs(*now - (*start + 0.3 + panelRewards)) > 1e-6;
        },
        5));
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
