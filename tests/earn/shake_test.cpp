/*
 * Tests for the shake screen that the earn hub opens. Each test opens the hub, taps its shake
 * entry, shakes through the UI driver, and then checks the scripted service's recorded requests,
 * the pop-ups, the played system sounds and the navigation stack. SetUp scripts an ad list whose
 * first entry (id 4, reward 0.05, with a page under the service's base URL) is the ad a shake
 * shows. SystemSound's history is reset on both sides of every test, so sound and vibration counts
 * belong to one test only. Ad-list request counts start at one because the hub asks for its own
 * ads as it opens.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account/LogInNaviViewController.h"
#include "common/BaseWebViewController.h"
#include "earn/ShakeViewController.h"
#include "model/UserGlobal.h"
#include "platform/device/SystemSound.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Responder.h"
#include "EarnHubTestSupport.h"

namespace vk::test {
namespace {

// Fixture that adds, on top of the hub fixture, the way into the shake screen, a shake step,
// counters over the played sounds and a check for the login screens.
class ShakeTest : public EarnHubTest {
protected:
    void SetUp() override {
        EarnHubTest::SetUp();
        SystemSound::reset();
        // The first entry is the one every later check expects: the pop-up's 0.05 reward and the
        // PicID 4 credit both come from it.
        service.reply("PicAdvertList", list({ad(4, 0.05, "2026-01-01 10:00:00", service.baseUrl() + "/h5/ad"), ad(1)}));
    }
    void TearDown() override {
        SystemSound::reset();
        EarnHubTest::TearDown();
    }

    // Taps the hub's shake entry and waits for a second screen on the stack. The cast gives null
    // if the pushed screen is of another type.
    std::shared_ptr<ShakeViewController> openShake() {
        openHub();
        EXPECT_TRUE(ui.tap("摇一摇"));
        EXPECT_TRUE(waitForScreens(2));
        settle();
        return std::dynamic_pointer_cast<ShakeViewController>(navigation->viewControllers().back());
    }

    // Shakes and waits until the shake's ad request (if any) had its reply.
    void shake() {
        // The short clock advance lets the shake's timed steps run; settle then drains the work
        // they start, including the ad request and its reply.
        ui.shake();
        advance(0.1);
        settle();
    }

    // Counts only history entries flagged as vibration. One shake is expected to add two, one at
    // its start and one at its end.
    static int vibrations() {
        int count = 0;
        for (const auto& play : SystemSound::history()) count += play.vibration ? 1 : 0;
        return count;
    }

    // Plays of the app's shake sound (a sound file of its own, not the key tones).
    static int shakeSounds() {
        int count = 0;
        // Compares only the file name, so the directory the sound file is played from does not
        // matter.
        for (const auto& play : SystemSound::history())
            count += std::filesystem::path(play.file).filename() == "weixin.wav" ? 1 : 0;
        return count;
    }

    // Login is presented modally over the root controller rather than pushed, so it is found
    // through the presented controller's type and not through the navigation stack.
    bool loginShown() const {
        auto* presented = appWindow->rootViewController()->presentedViewController();
        return dynamic_cast<LogInNaviViewController*>(presented) != nullptr;
    }
};

TEST_F(ShakeTest, AShakeGivesThePopUpAndASecondShakeWorksAfterItCloses) {
    logIn(sampleUser());
    auto screen = openShake();
    EXPECT_NE(ui.find("请摇动您的手机\n摇出今天的赠送奖励"), nullptr);
    ASSERT_FALSE(ui.snapshot("shake").empty());

    shake();
    EXPECT_EQ(vibrations(), 2);  // at the start and at the end of the shake
    EXPECT_EQ(shakeSounds(), 1);
    // Two requests in all: the hub's own request on opening and the shake's. The shake's request
    // sends no Sn, so it asks for no particular page.
    auto requests = waitForRequests("PicAdvertList", 2);
    EXPECT_EQ(requests.back().value("AdvertPosID"), "4");
    EXPECT_FALSE(requests.back().has("Sn"));
    ASSERT_TRUE(runUntil([&] { return popups().size() == 1; }));
    EXPECT_TRUE(screen->showingAD());
    EXPECT_EQ(popups().front()->contentLabel()->text(), "恭喜您即将获得0.05元奖励");
    // Lets the pop-up's appearing animation finish before the snapshot.
    advance(0.3);
    ASSERT_FALSE(ui.snapshot("shake_popup").empty());

    // While it stands, a shake asks for nothing.
    shake();
    settle();
    // Still two: while showingAD is set, a shake sends no new ad request.
    EXPECT_EQ(service.requestsFor("PicAdvertList").size(), 2u);

    // Taking the reward credits the ad, viewed before or not, and opens its page.
    ASSERT_TRUE(ui.tap("立即领取"));
    ASSERT_EQ(waitForRequests("ViewPic").size(), 1u);
    EXPECT_EQ(service.requestsFor("ViewPic")[0].value("PicID"), "4");
    // Three screens: the hub, the shake screen and the ad's web page, pushed after the credit
    // request.
    ASSERT_TRUE(waitForScreens(3));
    EXPECT_NE(dynamic_cast<BaseWebViewController*>(top()), nullptr);
    EXPECT_FALSE(screen->showingAD());
    ASSERT_TRUE(runUntil([&] { return message() == "恭喜，获得0.05元赏金"; }));

    // The page is popped without animation. After half a second the pop-up must be gone, and a new
    // shake must send a third ad request and raise a new pop-up.
    navigation->pop(false);
    advance(0.5);
    EXPECT_TRUE(popups().empty());
    shake();
    ASSERT_EQ(waitForRequests("PicAdvertList", 3).size(), 3u);
    ASSERT_TRUE(runUntil([&] { return popups().size() == 1; }));
}

// The service refuses the credit with result 0. Its tip is then expected as the shown message
// instead of the reward text.
TEST_F(ShakeTest, AClaimTheServiceRefusesShowsItsReason) {
    logIn(sampleUser());
    service.reply("ViewPic", nlohmann::json{{"result", 0}, {"tip", "这条广告的赏金已经领过了"}});
    auto screen = openShake();
    shake();
    ASSERT_TRUE(runUntil([&] { return popups().size() == 1; }));
    advance(0.3);
    ASSERT_TRUE(ui.tap("立即领取"));
    ASSERT_EQ(waitForRequests("ViewPic").size(), 1u);
    EXPECT_TRUE(runUntil([&] { return message() == "这条广告的赏金已经领过了"; }));
}

// No logIn, so this runs as a visitor: claiming brings up the login screens, sends no credit, and
// still closes the pop-up and clears showingAD. A shake sent after the login is dismissed asks
// again.
TEST_F(ShakeTest, AVisitorGetsTheLoginScreensFromThePopUpAndCanShakeAgain) {
    auto screen = openShake();
    shake();
    ASSERT_TRUE(runUntil([&] { return popups().size() == 1; }));
    ASSERT_TRUE(ui.tap("立即领取"));
    ASSERT_TRUE(runUntil([&] { return loginShown(); }));
    advance(0.5);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(screen->showingAD());
    EXPECT_TRUE(service.requestsFor("ViewPic").empty());
    appWindow->rootViewController()->dismiss(false);
    shake();
    EXPECT_EQ(waitForRequests("PicAdvertList", 3).size(), 3u);
}

// Each case replaces the scripted ad list before its shake. A refusal, an empty list, a picture
// path expected not to load and a non-numeric reward must all end with no pop-up, no showingAD and
// no message, so even the refusal's tip is not shown.
TEST_F(ShakeTest, NothingUsableShowsNothingAndTheNextShakeAsksAgain) {
    logIn(sampleUser());
    nlohmann::json broken = ad(2);
    broken["PicFile"] = service.baseUrl() + "/pic/missing.png";
    nlohmann::json notANumber = ad(3);
    notANumber["Minute"] = "一毛";
    struct Case {
        const char* name;
        nlohmann::json reply;
    };
    const Case cases[] = {
        {"no ads", {{"result", 0}, {"tip", "暂无广告"}}},
        {"empty list", list({})},
        {"picture that does not load", list({broken})},
        {"reward that is not a number", list({notANumber})},
    };
    auto screen = openShake();
    // Starts at one for the hub's request on opening, and each shake raises it by one. Example:
    // the first case expects two requests, the last one five.
    size_t asked = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Standing: the hub below asks for its own ads meanwhile.
        service.reply("PicAdvertList", c.reply);
        shake();
        ASSERT_EQ(waitForRequests("PicAdvertList", ++asked).size(), asked);
        settle();
        // Gives a pop-up that would come up late time to appear before the checks.
        advance(0.5);
        settle();
        EXPECT_TRUE(popups().empty());
        EXPECT_FALSE(screen->showingAD());
        EXPECT_EQ(message(), "");
    }
}

// The weak pointer shows that the popped screen is freed. While shown, the screen is the first
// responder and so receives the shakes. It gives that up when popped, and afterwards no responder
// is set at all.
TEST_F(ShakeTest, TheScreenTakesShakesWhileItShowsAndGivesThemUpWhenItGoes) {
    std::weak_ptr<ShakeViewController> weak;
    {
        auto screen = openShake();
        // The hub's own ads, asked for as it opened: in before the shake.
        waitForRequests("PicAdvertList", 1);
        weak = screen;
        EXPECT_EQ(Responder::firstResponder(), screen.get());
        navigation->pop(false);
        EXPECT_NE(Responder::firstResponder(), screen.get());
    }
    settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(Responder::firstResponder(), nullptr);
    shake();  // reaches the hub, which asks for nothing
    // Waits for all network work to end, so that a request sent by this shake would already be
    // recorded.
    waitForQuiet();
    EXPECT_EQ(service.requestsFor("PicAdvertList").size(), 1u);
}

// Level 99 makes a test user. The ad has an empty page address. The pop-up's button then carries a
// different title and its reward text is hidden. Tapping still sends the credit, but no page is
// pushed (the stack stays at two screens) and no message appears.
TEST_F(ShakeTest, AnAdWithoutAPageOpensNoPageAndATestUserSeesNoReward) {
    UserModel tester = sampleUser();
    tester.Level = 99;
    logIn(tester);
    service.reply("PicAdvertList", list({ad(6, 0.2, "", "")}));
    auto screen = openShake();
    shake();
    ASSERT_TRUE(runUntil([&] { return popups().size() == 1; }));
    auto popup = popups().front();
    EXPECT_EQ(popup->getBtn()->currentTitle(), "立即查看");
    EXPECT_TRUE(popup->contentLabel()->isHidden());
    ASSERT_TRUE(ui.tap("立即查看"));
    ASSERT_EQ(waitForRequests("ViewPic").size(), 1u);
    settle();
    advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(message(), "");
}

} // namespace
} // namespace vk::test
