// The rewards of the local service (what the run command serves) in the
// real app's window: a second claim of the same shake ad earns nothing, and
// a tap on the sign wall's picture credits it. The balance is read from the
// service itself. Runs where a display is.

#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "WindowTestSupport.h"
#include "earn/ADScrollView.h"
#include "earn/SignWallViewController.h"
#include "earn/SigninViewController.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "platform/crypto/Digest.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "service/UserModuleData.h"

namespace vk::test {
namespace {

using namespace window;

const std::string kPhone = "13800000001";
const std::string kPassword = "123456";

struct Targets {
    LaunchLogInTargets logIn;
    Point earnTab, shakeItem, signInItem, signWallButton, wallPicture, takeButton, popupPicture, backItem;
};

class WindowLocalRewardsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The same sample service in this process, for the layout.
        here.emplace(localservice::SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        here->install(service);
    }

    // The reward balance the local service holds for the sample account.
    std::optional<double> balance() const {
        httplib::Client client("127.0.0.1", *localPort);
        auto reply = client.Post("/Api/AccountInfo.aspx",
                                 "OS=IOS&SellerID=22&ShareUserID=-1&apiVersion=1.0.0&UserID=1001&Password=" +
                                     crypto::md5Hex(kPassword),
                                 "application/x-www-form-urlencoded");
        if (!reply) return std::nullopt;
        auto json = nlohmann::json::parse(reply->body, nullptr, false);
        if (json.is_discarded() || !json.contains("rows") || json["rows"].empty()) return std::nullopt;
        return json["rows"][0].value("Money", -1.0);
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
        t.shakeItem = where(ui.find("摇一摇"));
        t.signInItem = where(ui.find("签到"));
        EXPECT_TRUE(ui.tap("签到"));
        advance(1);
        settle();
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        auto* signIn = navigation ? dynamic_cast<SigninViewController*>(navigation->topViewController()) : nullptr;
        if (!signIn) {
            ADD_FAILURE() << "no sign-in screen";
            return t;
        }
        t.backItem = where(navigation->navigationBar().backItemView());
        t.signWallButton = where(signIn->signWallBtn().get());
        // The sign-in screen's spinner takes taps until its reply is read.
        EXPECT_TRUE(runUntil([&] { return ui.tap(signIn->signWallBtn().get()); }));
        advance(1);
        settle();
        auto* wall = dynamic_cast<SignWallViewController*>(navigation->topViewController());
        if (!wall) {
            ADD_FAILURE() << "no sign wall";
            return t;
        }
        t.wallPicture = where(&wall->adView());
        const double w = kScreen.width;
        t.popupPicture = {w / 2, 80 + w * 0.618 / 2};
        t.takeButton = {w / 2, 80 + w * 0.618 + 80 + 22.5};
        return t;
    }

    std::optional<localservice::LocalService> here;
};

TEST_F(WindowLocalRewardsTest, ASecondClaimOfAnAdEarnsNothingAndTheSignWallPays) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    LocalServiceProcess local;
    ASSERT_NO_FATAL_FAILURE(startAppWithLocalService(local));
    auto click = [&](Point p) { return driver.click(p); };
    auto changesScreen = [&](const std::function<bool()>& act) { return driver.changesScreen(act); };

    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_TRUE(logInThroughWindow(targets.logIn, kPhone, kPassword));
    const auto start = balance();
    ASSERT_TRUE(start) << "the local service does not answer for the sample account";

    // A shake, the pop-up, its button: the first claim pays.
    ASSERT_TRUE(changesScreen([&] { return click(targets.earnTab); }));
    ASSERT_TRUE(changesScreen([&] { return click(targets.shakeItem); })) << "the shake screen did not open";
    auto shakeAndTake = [&] {
        auto before = settledSnapshot(shots);
        ASSERT_TRUE(before);
        ASSERT_TRUE(driver.key("F2"));
        // The pop-up covers the shake screen's picture.
        ASSERT_TRUE(settlesOn(driver, [&](const Image& now) { return differsIn(now, *before, scale, {0, 100, 320, 200}); }, 40))
            << "no pop-up after the shake";
        ASSERT_TRUE(click(targets.takeButton));
    };
    ASSERT_NO_FATAL_FAILURE(shakeAndTake());
    const double firstAd = 0.1;  // the first shake ad of the sample data
    ASSERT_TRUE(balanceBecomes(*start + firstAd, 30)) << "the first claim paid nothing";

    // Back from the ad's page, the same ad again: refused, nothing paid.
    settledSnapshot(shots);
    ASSERT_TRUE(changesScreen([&] { return click(targets.backItem); }));
    ASSERT_NO_FATAL_FAILURE(shakeAndTake());
    auto second = settledSnapshot(shots);
    ASSERT_TRUE(second);
    std::filesystem::create_directories(UiDriver::galleryDir());
    EXPECT_TRUE(second->writePng((UiDriver::galleryDir() / "window_local_second_claim.png").string()));
    EXPECT_TRUE(balanceBecomes(*start + firstAd, 5)) << "a second claim of the same ad paid again";

    // The sign wall: a tap on its picture credits that picture.
    ASSERT_TRUE(changesScreen([&] { return click(targets.backItem); }));
    ASSERT_TRUE(changesScreen([&] { return click(targets.backItem); }));
    ASSERT_TRUE(changesScreen([&] { return click(targets.signInItem); })) << "the sign-in screen did not open";
    settledSnapshot(shots);
    ASSERT_TRUE(changesScreen([&] { return click(targets.signWallButton); })) << "the sign wall did not open";
    auto wall = settledSnapshot(shots);
    ASSERT_TRUE(wall);
    const double beforeWall = *balance();
    ASSERT_TRUE(click(targets.wallPicture));
    // The wall's first picture for this user: the shake ad is viewed, so the
    // next position-6 ad of the sample data (0.15).
    EXPECT_TRUE(balanceBecomes(beforeWall + 0.15, 30)) << "the sign wall's tap paid nothing";
    if (auto after = settledSnapshot(shots)) {
        EXPECT_TRUE(after->writePng((UiDriver::galleryDir() / "window_local_sign_wall.png").string()));
    }
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
