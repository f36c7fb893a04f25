/*
 * Tests for the sign-in screen opened from the earn hub. SetUp scripts ad id 5 (reward 0.3, with a
 * page) as the reward ad. Each test scripts the SignInList state and, where needed, SignIn,
 * SetSignInNotify and ad replies. It then checks the labels, the button, the calendar marks, the
 * reward pop-up and the follow-up requests. The flow checked is this: tapping the button sends
 * SignIn, then an ad-list request at position 5, which raises a pop-up. Claiming it sends ViewPic
 * and pushes the ad's page. Three seconds after the sign-in, SignInList is read again, but only
 * while the screen still exists. Visitors get the login screens and nothing is sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EarnHubTestSupport.h"
#include "account/LogInNaviViewController.h"
#include "earn/SignWallViewController.h"
#include "earn/SigninViewController.h"
#include "model/UserGlobal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "screens/BaseWebViewController.h"
#include "text/DateHelpers.h"

namespace vk::test {
namespace {

class SigninTest : public EarnHubTest {
protected:
    void SetUp() override {
        EarnHubTest::SetUp();
        service.reply("PicAdvertList", list({ad(5, 0.3, "", service.baseUrl() + "/h5/ad"), ad(1)}));
    }

    // "yyyy-MM-" of the manual clock's month.
    std::string monthPrefix() const { return DateHelpers::toString(clock->now(), "yyyy-MM-"); }

    // Minute is always 0.1. A null tip leaves the key out of the reply, which is how the no-tip
    // case is built.
    nlohmann::json signInList(int days, double total, bool today, bool notify, const std::vector<std::string>& dates,
                              const nlohmann::json& tip = "签到领赏金") {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& d : dates) rows.push_back({{"SignInDate", d}});
        nlohmann::json reply = {{"result", 1}, {"Days", days},     {"TotalMinute", total}, {"Minute", 0.1},
                                {"Notify", notify}, {"Today", today}, {"rows", rows}};
        if (!tip.is_null()) reply["tip"] = tip;
        return reply;
    }

    std::shared_ptr<SigninViewController> openSignIn() {
        openHub();
        EXPECT_TRUE(ui.tap("签到"));
        EXPECT_TRUE(waitForScreens(2));
        auto screen = std::dynamic_pointer_cast<SigninViewController>(navigation->viewControllers().back());
        settle();
        return screen;
    }

    bool loginShown() const {
        auto* presented = appWindow->rootViewController()->presentedViewController();
        return dynamic_cast<LogInNaviViewController*>(presented) != nullptr;
    }
};

TEST_F(SigninTest, AReplyBecomesLabelsButtonTitleAndCalendarMarks) {
    logIn(sampleUser());
    const std::string m = monthPrefix();
    struct Case {
        const char* name;
        nlohmann::json reply;
        std::string days, total, title;
        bool enabled;
        std::vector<int> marked;
    };
    // Totals are shown with two decimals (0.3 gives 0.30). When Today is set the button is
    // disabled and titled with the tip. Without a tip the title is empty. Only well-formed dates
    // of this month are marked, and each only once, so "45", a repeated "17", "x" and "" leave
    // just day 17.
    const Case cases[] = {
        {"signed in today", signInList(3, 0.3, true, false, {m + "03", m + "04", m + "05"}, "今日已签到\n明天再来"),
         "已连续签到: 3天", "本月累计领取: 0.30元", "今日已签到\n明天再来", false, {3, 4, 5}},
        {"not yet", signInList(0, 0, false, false, {m + "17"}), "已连续签到: 0天", "本月累计领取: 0.00元", "签到领赏金",
         true, {17}},
        {"no tip", signInList(1, 0.1, false, false, {}, nullptr), "已连续签到: 1天", "本月累计领取: 0.10元", "", true, {}},
        {"days out of the month and twice", signInList(2, 0.2, false, false, {m + "45", m + "17", m + "17", "x", ""}),
         "已连续签到: 2天", "本月累计领取: 0.20元", "签到领赏金", true, {17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens the screen. Clearing the requests keeps waitForRequests counting only
        // this case's requests.
        service.clearRequests();
        service.reply("SignInList", c.reply);
        auto screen = openSignIn();
        waitForRequests("SignInList");
        ASSERT_TRUE(waitForSpinnerGone(*screen));
        EXPECT_EQ(screen->daysLabel()->displayedText(), c.days);
        EXPECT_EQ(screen->timeLabel()->displayedText(), c.total);
        EXPECT_EQ(screen->signinBtn()->currentTitle(), c.title);
        EXPECT_EQ(screen->signinBtn()->isEnabled(), c.enabled);
        // Walks every day of the month, so days wrongly marked are caught as well as missing ones.
        for (int day = 1; day <= screen->calendar()->daysInMonth(); ++day) {
            const bool expected = std::find(c.marked.begin(), c.marked.end(), day) != c.marked.end();
            EXPECT_EQ(screen->calendar()->isDayMarked(day), expected) << day;
        }
    }
}

// A non-numeric TotalMinute makes the whole reply fail. The error message shows, and the day count
// stays at 0 although the reply said 1.
TEST_F(SigninTest, RewardsThatAreNotNumbersShowTheFailure) {
    logIn(sampleUser());
    auto reply = signInList(1, 0.1, false, false, {});
    reply["TotalMinute"] = "很多";
    service.reply("SignInList", reply);
    auto screen = openSignIn();
    ASSERT_TRUE(runUntil([&] { return message() == "读取数据异常"; }));
    EXPECT_EQ(screen->daysLabel()->displayedText(), "已连续签到: 0天");
}

// For a visitor the screen keeps its initial texts, and the button is enabled with an empty title.
// Tapping it brings up login. Neither the sign-in nor the state read is ever sent.
TEST_F(SigninTest, AVisitorGetsTheLoginScreensAndNothingIsSent) {
    auto screen = openSignIn();
    EXPECT_EQ(screen->daysLabel()->displayedText(), "已连续签到: 0天");
    // The month line starts plain: its highlighted part "0.0" is not in the text.
    EXPECT_EQ(screen->timeLabel()->displayedText(), "本月累计领取: 0元");
    EXPECT_TRUE(screen->timeLabel()->attributedText().runs.empty());
    EXPECT_EQ(screen->signinBtn()->currentTitle(), "");
    EXPECT_TRUE(screen->signinBtn()->isEnabled());
    EXPECT_NE(ui.find("更多签到墙"), nullptr);
    ASSERT_TRUE(ui.tap(screen->signinBtn().get()));
    ASSERT_TRUE(runUntil([&] { return loginShown(); }));
    settle();
    EXPECT_TRUE(service.requestsFor("SignIn").empty());
    EXPECT_TRUE(service.requestsFor("SignInList").empty());
}

TEST_F(SigninTest, AUserSignsInTakesTheRewardAndSeesTheDayMarked) {
    logIn(sampleUser());
    const std::string today = DateHelpers::toString(clock->now(), "yyyy-MM-dd");
    const std::string m = monthPrefix();
    service.reply("SignInList", signInList(1, 0.1, false, false, {m + "01"}));
    service.reply("SignIn", nlohmann::json{{"result", 1}, {"tip", "签到成功"}});
    auto screen = openSignIn();
    ASSERT_TRUE(runUntil([&] { return screen->signinBtn()->currentTitle() == "签到领赏金"; }));
    ASSERT_TRUE(runUntil([&] { return screen->content()->text() == "每天签到可领取赏金，连续签到惊喜更多。"; }));
    // The rule text is requested at ad position 5, the same position as the reward ad.
    EXPECT_EQ(service.requestsFor("RuleList").at(0).value("AdvertPosID"), "5");
    // The scroll area's content reaches below the rule text's bottom edge.
    EXPECT_GT(screen->scrollView()->contentSize().height, screen->content()->frame().maxY());
    ASSERT_TRUE(waitForSpinnerGone(*screen));
    advance(Hud::animationDuration);  // the spinner has faded out
    ASSERT_FALSE(ui.snapshot("signin_before").empty());

    // The sign-in: the button is off at once, the reward ad comes up.
    service.reply("SignInList", signInList(2, 0.2, true, false, {m + "01", today}, "今日已签到"));
    // The after-sign-in state is scripted before the tap, so that the re-read three seconds later
    // receives it.
    ASSERT_TRUE(ui.tap(screen->signinBtn().get()));
    ASSERT_EQ(waitForRequests("SignIn").size(), 1u);
    ASSERT_TRUE(runUntil([&] { return !popups().empty(); }));
    EXPECT_FALSE(screen->signinBtn()->isEnabled());
    auto ads = service.requestsFor("PicAdvertList");
    EXPECT_EQ(ads.back().value("AdvertPosID"), "5");
    EXPECT_FALSE(ads.back().has("Sn"));
    auto popup = popups().front();
    EXPECT_EQ(popup->contentLabel()->text(), "获得0.30元赏金奖励");
    EXPECT_EQ(popup->getBtn()->currentTitle(), "立即领取");
    advance(0.3);
    ASSERT_FALSE(ui.snapshot("reward_popup").empty());
    // Samples the middle of a 320 * 0.618-high area starting at y = 80, where the pop-up's picture
    // is expected to show ad 5's colour.
    EXPECT_TRUE(near(colorAt({160, 80 + 320 * 0.618 / 2}), adColor(5)));

    // Taking it credits the ad and opens its page; the pop-up fades away.
    ASSERT_TRUE(ui.tap("立即领取"));
    auto credits = waitForRequests("ViewPic");
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(credits[0].value("PicID"), "5");
    ASSERT_TRUE(waitForScreens(3));
    auto* web = dynamic_cast<BaseWebViewController*>(top());
    ASSERT_NE(web, nullptr);
    // The page address carries the ad's id as its final PicID parameter.
    EXPECT_TRUE(web->urlString().ends_with("&PicID=5"));
    EXPECT_TRUE(popups().empty());
    ASSERT_TRUE(runUntil([&] { return message() == "恭喜，获得0.30元赏金"; }));

    // Three seconds after the sign-in the state is read again.
    navigation->pop(false);
    advance(3.0);
    ASSERT_EQ(waitForRequests("SignInList", 2).size(), 2u);
    // The day is the part of yyyy-MM-dd from index 8 on. Example: a day written 09 gives 9.
    const int day = std::stoi(today.substr(8));
    ASSERT_TRUE(runUntil([&] { return screen->calendar()->isDayMarked(day); }));
    EXPECT_EQ(screen->daysLabel()->displayedText(), "已连续签到: 2天");
    EXPECT_EQ(screen->signinBtn()->currentTitle(), "今日已签到");
    EXPECT_FALSE(screen->signinBtn()->isEnabled());
    advance(3);
    ASSERT_FALSE(ui.snapshot("signin_after").empty());
}

TEST_F(SigninTest, TheRewardPopUpOpensNoPageForABlankAddressAndNoneForABadPicture) {
    logIn(sampleUser());
    service.reply("SignInList", signInList(0, 0, false, false, {}));
    service.reply("SignIn", nlohmann::json{{"result", 1}, {"tip", "ok"}});
    nlohmann::json broken = ad(2);
    broken["PicFile"] = service.baseUrl() + "/pic/missing.png";
    struct Case {
        const char* name;
        nlohmann::json reply;
        bool popup;
    };
    // A whitespace-only page address still raises the pop-up, but claiming it pushes no page. A
    // picture expected not to load, or a refused list, raises no pop-up at all.
    const Case cases[] = {
        {"blank page address", list({ad(3, 0.2, "", "  ")}), true},
        {"picture does not load", list({broken}), false},
        {"no ads", {{"result", 0}, {"tip", "暂无广告"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.reply("PicAdvertList", c.reply);
        auto screen = openSignIn();
        ASSERT_TRUE(waitForSpinnerGone(*screen));
        // Calls the button's handler directly instead of tapping it.
        screen->signinBtnClicked();
        waitForRequests("SignIn");
        // Two ad requests: the hub's own and the one after the sign-in.
        waitForRequests("PicAdvertList", 2);
        ASSERT_TRUE(waitForSpinnerGone(*screen));
        if (c.popup) runUntil([&] { return !popups().empty(); });
        ASSERT_EQ(popups().size(), c.popup ? 1u : 0u);
        if (c.popup) {
            ASSERT_TRUE(ui.tap("立即领取"));
            waitForRequests("ViewPic");
            advance(0.5);
            EXPECT_EQ(navigation->viewControllers().size(), 2u);
        }
        EXPECT_TRUE(popups().empty());
        // Lets the three-second state re-read run before the next case reopens the screen.
        advance(3.5);
    }
}

TEST_F(SigninTest, TheReminderSwitchStoresTheSettingAndTurnsBackOnFailure) {
    logIn(sampleUser());
    service.reply("SignInList", signInList(0, 0, false, true, {}));
    auto screen = openSignIn();
    // The switch starts on because the reply had Notify set.
    ASSERT_TRUE(runUntil([&] { return screen->calendar()->isRemindBtnSelected(); }));  // Notify from the reply
    struct Case {
        const char* name;
        nlohmann::json reply;
        const char* sent;
        bool onAfter;
        const char* shown;
    };
    // Each tap sends the toggled value. A refusal shows its tip and turns the switch back.
    // Example: from off, the second case sends "1", is refused and stays off, so the third case
    // sends "1" again. Success shows a fixed text instead of the tip.
    const Case cases[] = {
        {"off, stored", {{"result", 1}, {"tip", "ok"}}, "0", false, "签到提醒设置成功"},
        {"on, refused", {{"result", 0}, {"tip", "设置失败"}}, "1", false, "设置失败"},
        {"on, stored", {{"result", 1}, {"tip", "ok"}}, "1", true, "签到提醒设置成功"},
    };
    // Requests are never cleared here, so the expected count grows by one per case.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.replyOnce("SetSignInNotify", ScriptedReply::json(c.reply));
        ASSERT_TRUE(ui.tap(screen->calendar()->switchBtn().get()));
        auto requests = waitForRequests("SetSignInNotify", ++sent);
        ASSERT_EQ(requests.size(), sent);
        EXPECT_EQ(requests.back().value("Notify"), c.sent);
        ASSERT_TRUE(runUntil([&] { return message() == c.shown; }));
        advance(0.3);
        EXPECT_EQ(screen->calendar()->isRemindBtnSelected(), c.onAfter);
    }
}

// Level 99 marks a test user, whose screen has no sign wall entry. After logging in as a normal
// user, the entry is present and pushes the sign wall as the third screen.
TEST_F(SigninTest, ATestUserHasNoSignWallAndTheWallOpensForOthers) {
    UserModel tester = sampleUser();
    tester.Level = 99;
    logIn(tester);
    service.reply("SignInList", signInList(0, 0, false, false, {}));
    auto screen = openSignIn();
    EXPECT_EQ(ui.find("更多签到墙"), nullptr);
    navigation->pop(false);
    settle();

    logIn(sampleUser());
    screen = openSignIn();
    ASSERT_TRUE(waitForSpinnerGone(*screen));
    ASSERT_TRUE(ui.tap("更多签到墙"));
    ASSERT_TRUE(waitForScreens(3));
    EXPECT_NE(dynamic_cast<SignWallViewController*>(top()), nullptr);
}

// Pops the screen right after its sign-in. The freed screen must not send the three-second state
// read, so only the opening read is recorded.
TEST_F(SigninTest, ALeftScreenDoesNotReadTheStateAgain) {
    logIn(sampleUser());
    service.reply("SignInList", signInList(0, 0, false, false, {}));
    service.reply("SignIn", nlohmann::json{{"result", 1}, {"tip", "ok"}});
    service.reply("PicAdvertList", nlohmann::json{{"result", 0}, {"tip", "暂无广告"}});
    std::weak_ptr<SigninViewController> weak;
    {
        auto screen = openSignIn();
        weak = screen;
        waitForRequests("SignInList");  // the state the screen opened with
        screen->signinBtnClicked();
        waitForRequests("SignIn");
        settle();
        navigation->pop(false);
    }
    settle();
    EXPECT_TRUE(weak.expired());
    advance(3.5);
    settle();
    EXPECT_EQ(service.requestsFor("SignInList").size(), 1u);
}

} // namespace
} // namespace vk::test
