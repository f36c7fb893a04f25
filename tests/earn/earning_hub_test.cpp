/*
 * Tests the earning hub screen (DepositViewController) against a scripted service: its user header
 * for visitors, users and test users, its menu of five or three entries, and its two-slot ad
 * panel. The panel is fed by "PicAdvertList", rotated by a timer, and turned into credits by
 * "ViewPic" on a tap. The EarningHubTest helpers read the panel as drawn: shownAd() matches the
 * colour sampled in a slot to the colours of ads 1 to 6, panelShows() waits for both slots, and
 * ids() lists the PicIDs the hub holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/BaseWebViewController.h"
#include "earn/DetailedBillViewController.h"
#include "earn/ADImageView.h"
#include "earn/ShakeViewController.h"
#include "earn/SigninViewController.h"
#include "earn/UserInfoDetailedView.h"
#include "platform/render/TextLayout.h"
#include "model/UserGlobal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "service/ServiceNames.h"
#include "EarnHubTestSupport.h"

namespace vk::test {
namespace {

class EarningHubTest : public EarnHubTest {
protected:
    // The ad id whose picture the slot shows (0 when none), read off the screen.
    int shownAd(const DepositViewController& hub, int slot) {
        // The panel's bounds are converted to window coordinates. Slot 0 is sampled a quarter of
        // the way down and slot 1 three quarters down; the tap tests also press at that quarter
        // height.
        const Rect panel = hub.collectionView()->convertRect(hub.collectionView()->bounds(), nullptr);
        const Point p{panel.x + panel.width / 2, panel.y + panel.height * (slot == 0 ? 0.25 : 0.75)};
        const Color c = colorAt(p);
        // Only ids 1 to 6 have known colours, so any other picture, or no picture, reads as 0.
        for (int id = 1; id <= 6; ++id)
            if (near(c, adColor(id))) return id;
        return 0;
    }
    bool panelShows(const DepositViewController& hub, int first, int second) {
        return runUntil([&] { return shownAd(hub, 0) == first && shownAd(hub, 1) == second; }, 5);
    }
    static std::vector<std::int64_t> ids(const DepositViewController& hub) {
        std::vector<std::int64_t> out;
        for (const auto& ad : hub.ADArray()) out.push_back(ad.PicID);
        return out;
    }
};

// A visitor gets five menu entries, each 64 points wide, and the login prompt. The first list
// request carries AdvertPosID "3" and no Sn; the rotation test reads Sn from later requests.
TEST_F(EarningHubTest, AVisitorSeesTheLoginPromptFiveWaysAndTheFirstTwoAds) {
    service.reply("PicAdvertList", list({ad(1), ad(2), ad(3)}));
    auto hub = openHub();
    EXPECT_EQ(hub->title(), "Velkor");
    ASSERT_TRUE(panelShows(*hub, 1, 2));
    auto header = hub->userInfoView();
    ASSERT_NE(header, nullptr);
    EXPECT_NE(ui.find("亲, 您还没登录喔~"), nullptr);
    EXPECT_NE(ui.find("登录"), nullptr);
    EXPECT_EQ(ui.find("自己赚", true), nullptr);
    const char* titles[] = {"任务赚", "摇一摇", "抽奖", "签到", "商家入口"};
    ASSERT_EQ(hub->menuButtons().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(hub->menuButtons()[i]->currentTitle(), titles[i]);
        EXPECT_DOUBLE_EQ(hub->menuButtons()[i]->frame().width, 64);
        EXPECT_NE(ui.find(titles[i]), nullptr);
    }
    auto requests = service.requestsFor("PicAdvertList");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("AdvertPosID"), "3");
    EXPECT_FALSE(requests[0].has("Sn"));
    ASSERT_FALSE(ui.snapshot("earn_hub_visitor").empty());
}

TEST_F(EarningHubTest, AUserSeesTheFiguresAndTheHeaderFollowsLoginAndLogout) {
    service.reply("PicAdvertList", list({ad(1), ad(2)}));
    UserModel user = sampleUser();
    user.SelfMoney = 12.345;
    user.SubMoney = 3;
    user.SubCount = 17;
    user.SelfGrade = "V3";
    logIn(user);
    auto hub = openHub();
    ASSERT_TRUE(panelShows(*hub, 1, 2));
    auto header = hub->userInfoView();
    struct Case {
        std::shared_ptr<Label> label;
        const char* text;
        const char* highlighted;
    };
    // SelfMoney 12.345 is shown with two decimals as 12.35 and SubMoney 3 as 3.00; the count and
    // the grade appear as they are. Each label's figure is its highlighted run.
    const Case cases[] = {
        {header->leftTopLabel(), "自己赚: 12.35元", "12.35"},
        {header->leftBottomLabel(), "粉丝总数: 17", "17"},
        {header->rightTopLabel(), "粉丝帮我赚: 3.00元", "3.00"},
        {header->rightBottomLabel(), "当前等级: V3", "V3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.label->displayedText(), c.text);
        EXPECT_FALSE(c.label->isHidden());
        const auto& runs = c.label->attributedText().runs;
        ASSERT_FALSE(runs.empty());
        // The figure in bold type 3 points larger than the text, 18 and 15
        // where the line has room, smaller where it would come near the
        // header's right edge.
        bool bold = false;
        for (const auto& run : runs) {
            // Looks only at the run whose text is exactly the figure; runs without their own font
            // are skipped.
            if (c.label->displayedText().substr(run.start, run.length) != c.highlighted || !run.font) continue;
            bold = run.font->weight == Font::Weight::Bold && run.font->size <= 18 && run.font->size >= 14;
            for (const auto& other : runs)
                if (&other != &run && other.font) {
                    EXPECT_EQ(other.font->size, run.font->size - 3);
                }
        }
        EXPECT_TRUE(bold);
        if (c.label->frame().x < header->bounds().width / 2) {
            // The left column has room for these figures at the full size.
            for (const auto& run : runs)
                if (run.font && run.font->weight == Font::Weight::Bold) {
                    EXPECT_EQ(run.font->size, 18);
                }
        }
    }
    EXPECT_EQ(ui.find("登录"), nullptr);
    ASSERT_FALSE(ui.snapshot("earn_hub_user").empty());

    // The header follows a logout at once; the panel keeps its ads.
    UserGlobal::sharedUserGlobal().setUserModel(nullptr);
    NotificationCenter::defaultCenter().post(notification::logout);
    EXPECT_NE(ui.find("亲, 您还没登录喔~"), nullptr);
    EXPECT_EQ(ui.find("自己赚", true), nullptr);
    EXPECT_EQ(service.requestsFor("PicAdvertList").size(), 1u);

    // A login reloads the panel's first list.
    logIn(user);
    NotificationCenter::defaultCenter().post(notification::login);
    // find() returning the same leftBottomLabel object shows that the header reuses its labels
    // after a login instead of building new ones.
    EXPECT_EQ(ui.find("粉丝总数: 17"), header->leftBottomLabel().get());
    // The second list request is the reload that the login triggers.
    EXPECT_EQ(waitForRequests("PicAdvertList", 2).size(), 2u);
}

// With six-digit figures and a long grade, each label's text, measured on one line, must end
// inside its frame and at least 10 points short of the header's right edge. No run may shrink
// below 11 points.
TEST_F(EarningHubTest, LongFiguresStayClearOfTheHeadersRightEdge) {
    service.reply("PicAdvertList", list({ad(1), ad(2)}));
    UserModel user = sampleUser();
    user.SelfMoney = 123456.78;
    user.SubMoney = 98765.43;
    user.SubCount = 123456;
    user.SelfGrade = "铜牌会员";
    logIn(user);
    auto hub = openHub();
    ASSERT_TRUE(panelShows(*hub, 1, 2));
    auto header = hub->userInfoView();
    const double W = header->bounds().width;
    for (const auto& label : {header->leftTopLabel(), header->leftBottomLabel(), header->rightTopLabel(),
                              header->rightBottomLabel()}) {
        SCOPED_TRACE(label->displayedText());
        const Rect frame = label->frame();
        const double drawn = TextLayout::make(label->attributedText(), label->textStyle(), 0)->size().width;
        EXPECT_LE(frame.x + drawn, std::min(frame.maxX(), W - 10)) << "whole, and 10 points from the edge";
        for (const auto& run : label->attributedText().runs) {
            if (run.font) {
                EXPECT_GE(run.font->size, 11);
            }
        }
    }
    EXPECT_EQ(header->rightBottomLabel()->displayedText(), "当前等级: 铜牌会员");
    ASSERT_FALSE(ui.snapshot("earn_header_long_figures").empty());
}

// A user with Level 99 gets no header, so the panel moves to y 0, and gets no rotation timer. The
// menu keeps three entries that share 320 points.
TEST_F(EarningHubTest, ATestUserGetsNoHeaderThreeWaysAndNoRotation) {
    service.reply("PicAdvertList", list({ad(1), ad(2), ad(3)}));
    UserModel user = sampleUser();
    user.Level = 99;
    logIn(user);
    auto hub = openHub();
    EXPECT_EQ(hub->userInfoView(), nullptr);
    EXPECT_EQ(hub->collectionView()->frame().y, 0);
    EXPECT_EQ(hub->rotationTimer(), nullptr);
    const char* titles[] = {"摇一摇", "签到", "商家入口"};
    ASSERT_EQ(hub->menuButtons().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hub->menuButtons()[i]->currentTitle(), titles[i]);
        EXPECT_NEAR(hub->menuButtons()[i]->frame().width, 320.0 / 3, 1e-9);
    }
    EXPECT_EQ(ui.find("任务赚"), nullptr);
    ASSERT_TRUE(panelShows(*hub, 1, 2));  // the first list still loads
    // Ten seconds would hold three rotations on a 3-second timer, yet the request count stays at
    // the first list's one.
    advance(10);
    settle();
    EXPECT_EQ(service.requestsFor("PicAdvertList").size(), 1u);
    ASSERT_FALSE(ui.snapshot("earn_hub_test_user").empty());
}

// The timer fires at 3 seconds and not at 2.9. Each tick sends Sn with the page the hub had before
// it. A reply with rows drops the first held ad, appends the reply's first ad and adds one to the
// page; a failure or empty rows change neither. So the pages sent run 1, 2, 2, 2.
TEST_F(EarningHubTest, ThePanelRotatesEveryThreeSecondsOnTheClock) {
    service.reply("PicAdvertList", list({ad(1), ad(2), ad(3), ad(4), ad(5)}));
    auto hub = openHub();
    ASSERT_TRUE(panelShows(*hub, 1, 2));
    EXPECT_EQ(hub->page(), 1);

    // Each tick asks for page Sn and takes the reply's first ad.
    struct Tick {
        nlohmann::json reply;
        std::vector<std::int64_t> after;
        std::int64_t page;  // after the tick
        int first, second;  // shown
    };
    // Tick one takes ad 6 from [6, 1]. Tick four appends ad 1 although it was dropped earlier, so
    // a returning id is not filtered out.
    const Tick ticks[] = {
        {list({ad(6), ad(1)}), {2, 3, 4, 5, 6}, 2, 2, 3},
        {{{"result", 0}, {"tip", "暂无广告"}}, {2, 3, 4, 5, 6}, 2, 2, 3},   // failure: page stays
        {{{"result", 1}, {"tip", ""}, {"rows", nlohmann::json::array()}}, {2, 3, 4, 5, 6}, 2, 2, 3},
        {list({ad(1)}), {3, 4, 5, 6, 1}, 3, 3, 4},
    };
    std::vector<std::string> sentPages;
    for (size_t i = 0; i < std::size(ticks); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        service.replyOnce("PicAdvertList", ScriptedReply::json(ticks[i].reply));
        advance(2.9);
        settle();
        // Before the 3-second mark only the earlier requests exist: i + 1 of them, the first list
        // included.
        EXPECT_EQ(service.requestsFor("PicAdvertList").size(), i + 1);
        advance(0.1);
        auto sent = waitForRequests("PicAdvertList", i + 2);
        ASSERT_EQ(sent.size(), i + 2);
        sentPages.push_back(sent.back().value("Sn"));
        ASSERT_TRUE(runUntil([&] { return ids(*hub) == ticks[i].after && hub->page() == ticks[i].page; }, 5));
        EXPECT_TRUE(panelShows(*hub, ticks[i].first, ticks[i].second));
    }
    EXPECT_EQ(sentPages, (std::vector<std::string>{"1", "2", "2", "2"}));
}

// After a failed first list, a tick's success still raises the page to 2 but adds nothing, so the
// panel keeps zero items and no message is shown.
TEST_F(EarningHubTest, APanelWhoseFirstListFailedStaysEmptyWhilePagesStillCount) {
    service.replyOnce("PicAdvertList", ScriptedReply::json({{"result", 0}, {"tip", "暂无广告"}}));
    service.reply("PicAdvertList", list({ad(4)}));
    auto hub = openHub();
    waitForRequests("PicAdvertList");
    waitForQuiet();  // the first list has had its failure
    advance(3.0);
    ASSERT_TRUE(runUntil([&] { return hub->page() == 2; }));
    EXPECT_TRUE(hub->ADArray().empty());
    EXPECT_EQ(hub->collectionView()->numberOfItems(0), 0);
    EXPECT_EQ(message(), "");
}

// A tap on the first slot sends ViewPic only for a logged-in user and an ad whose view time is
// empty; a blank view time counts as viewed. An ad with a page opens a web page whose URL is that
// page followed by "&UserId=" and ending "&OS=IOS&PicID=2", since the page already has a query.
// Without a page no screen is pushed, yet the credit is still sent. The message shows the ad's
// reward, 0.5, with two decimals.
TEST_F(EarningHubTest, TapsCreditNotYetViewedAdsForAUserAndOpenTheAdsPage) {
    struct Case {
        const char* name;
        bool loggedIn;
        const char* viewTime;
        bool withPage;
        bool sendsViewPic;
    };
    const Case cases[] = {
        {"user, not viewed", true, "", true, true},
        {"user, viewed", true, "2026-01-05 08:00:00", true, false},
        {"user, blanks count as viewed", true, "  ", true, false},
        {"user, not viewed, no page", true, "", false, true},
        {"visitor, not viewed", false, "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // The global user is reset for each case so a visitor case does not inherit the previous
        // case's login.
        UserGlobal::sharedUserGlobal().reset();
        if (c.loggedIn) logIn(sampleUser());
        const std::string page = service.baseUrl() + "/h5/ad?from=app";
        service.reply("PicAdvertList", list({ad(2, 0.5, c.viewTime, c.withPage ? page : ""), ad(3)}));
        auto hub = openHub();
        ASSERT_TRUE(panelShows(*hub, 2, 3));
        const Rect panel = hub->collectionView()->convertRect(hub->collectionView()->bounds(), nullptr);
        ASSERT_TRUE(ui.tapAt({160, panel.y + panel.height * 0.25}));
        if (c.withPage) {
            ASSERT_TRUE(waitForScreens(2));
            auto* web = dynamic_cast<BaseWebViewController*>(top());
            ASSERT_NE(web, nullptr);
            EXPECT_EQ(web->urlString().rfind(page + "&UserId=", 0), 0u) << web->urlString();
            EXPECT_TRUE(web->urlString().ends_with("&OS=IOS&PicID=2")) << web->urlString();
        } else {
            settle();
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        }
        if (c.sendsViewPic) {
            auto credits = waitForRequests("ViewPic");
            ASSERT_EQ(credits.size(), 1u);
            EXPECT_EQ(credits[0].value("PicID"), "2");
            ASSERT_TRUE(runUntil([&] { return message() == "恭喜，获得0.50元赏金"; }));
        } else {
            // A marker request after the tap: by its reply, a credit would have arrived.
            waitForRequests("PicAdvertList");
            settle();
            EXPECT_TRUE(service.requestsFor("ViewPic").empty());
        }
    }
}

// The tapped ad is fixed when the finger goes down, while ad 1 is under it. A rotation shows ads 2
// and 3 before the lift, yet the credit, the page and the message (reward 0.1 as 0.10) all go to
// ad 1.
TEST_F(EarningHubTest, ATapGoesToTheAdUnderTheFingerWhenItWentDownThoughThePanelTurnsMeanwhile) {
    logIn(sampleUser());
    const std::string page = service.baseUrl() + "/h5/ad?from=app";
    service.reply("PicAdvertList", list({ad(1, 0.1, "", page), ad(2, 0.2, "", page), ad(3)}));
    auto hub = openHub();
    ASSERT_TRUE(panelShows(*hub, 1, 2));
    const Rect panel = hub->collectionView()->convertRect(hub->collectionView()->bounds(), nullptr);

    // The finger goes down on the first slot; the panel turns before it lifts.
    ASSERT_TRUE(ui.pressAt({160, panel.y + panel.height * 0.25}));
    service.replyOnce("PicAdvertList", ScriptedReply::json(list({ad(4)})));
    advance(DepositViewController::kRotationSeconds);
    ASSERT_TRUE(runUntil([&] { return ids(*hub) == std::vector<std::int64_t>{2, 3, 4}; }));
    ASSERT_TRUE(panelShows(*hub, 2, 3));
    ui.lift();

    auto credits = waitForRequests("ViewPic");
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(credits[0].value("PicID"), "1");
    ASSERT_TRUE(waitForScreens(2));
    auto* web = dynamic_cast<BaseWebViewController*>(top());
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->urlString().ends_with("&PicID=1")) << web->urlString();
    EXPECT_TRUE(runUntil([&] { return message() == "恭喜，获得0.10元赏金"; }));
}

// A ViewPic reply with result 0 shows its tip as the message.
TEST_F(EarningHubTest, AClaimTheServiceRefusesShowsItsReason) {
    logIn(sampleUser());
    service.reply("PicAdvertList", list({ad(2, 0.5), ad(3)}));
    service.reply("ViewPic", nlohmann::json{{"result", 0}, {"tip", "这条广告的赏金已经领过了"}});
    auto hub = openHub();
    ASSERT_TRUE(panelShows(*hub, 2, 3));
    const Rect panel = hub->collectionView()->convertRect(hub->collectionView()->bounds(), nullptr);
    ASSERT_TRUE(ui.tapAt({160, panel.y + panel.height * 0.25}));
    ASSERT_EQ(waitForRequests("ViewPic").size(), 1u);
    ASSERT_TRUE(runUntil([&] { return message() == "这条广告的赏金已经领过了"; }));
    advance(0.3);
    EXPECT_FALSE(ui.snapshot("earn_panel_claim_refused").empty());
}

// The three web entries open URLs that carry the logged-in sample user's fields, the other two
// push their own screens, and every entry records its analytics event.
TEST_F(EarningHubTest, TheMenuOpensItsPagesAndScreens) {
    service.reply("PicAdvertList", list({ad(1)}));
    logIn(sampleUser());
    struct Case {
        const char* title;
        const char* page;    // web page, or nullptr for a screen
        const char* event;
    };
    const Case cases[] = {
        {"任务赚", "/h5/rw?UserId=42&SellerID=7&password=cred-xyz&OS=IOS", "MakeMoneyByTask"},
        {"抽奖", "/h5/lottery_draw?UserId=42&SellerID=7&password=cred-xyz&OS=IOS", "MakeMoneyByPrize"},
        {"商家入口", "/h5/newseller?UserId=42&SellerID=7&password=cred-xyz&OS=IOS&tellnumber = 13800138000",
         "MakeMoneyByStore"},
        {"摇一摇", nullptr, "MakeMoneyByShake"},
        {"签到", nullptr, "MakeMoneyBySign"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Analytics is reset and a fresh hub opened for each case, so the event found belongs to
        // this tap.
        AnalyticsClient::shared().reset();
        auto hub = openHub();
        ASSERT_TRUE(ui.tap(c.title));
        ASSERT_TRUE(waitForScreens(2));
        if (c.page) {
            auto* web = dynamic_cast<BaseWebViewController*>(top());
            ASSERT_NE(web, nullptr);
            EXPECT_EQ(web->urlString(), service.baseUrl() + c.page);
        } else if (std::string(c.title) == "摇一摇") {
            EXPECT_NE(dynamic_cast<ShakeViewController*>(top()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<SigninViewController*>(top()), nullptr);
        }
        const auto events = AnalyticsClient::shared().events();
        EXPECT_NE(std::find(events.begin(), events.end(), c.event), events.end());
    }
}

// Below system 8 a web page fills the whole screen height; from 8 on it is 64 points shorter.
// "10.3" expecting the shorter height shows that versions are compared as numbers, since as text
// it would sort below "8".
TEST_F(EarningHubTest, PagesFillTheScreenBeforeSystemEightAndStopAtTheBarsFromIt) {
    const Rect screen = Screen::main().bounds();
    const std::string page = service.baseUrl() + "/h5/ad?from=app";
    service.reply("PicAdvertList", list({ad(2, 0.5, "", page), ad(3)}));
    struct Case {
        const char* version;
        double height;
    };
    const Case cases[] = {
        {"7.1.2", screen.height},      {"7.0", screen.height},       {"8.0", screen.height - 64},
        {"8.4.1", screen.height - 64}, {"10.3", screen.height - 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        DeviceProfile profile;
        profile.model = "iPhone7,1";
        profile.systemVersion = c.version;
        // The device profile is set before the hub opens, and both ways of reaching a web page are
        // checked under it.
        Device::configure(profile);
        // A menu page and the panel's ad page alike.
        for (const bool fromMenu : {true, false}) {
            SCOPED_TRACE(fromMenu ? "menu" : "panel");
            auto hub = openHub();
            if (fromMenu) {
                ASSERT_TRUE(ui.tap("任务赚"));
            } else {
                ASSERT_TRUE(panelShows(*hub, 2, 3));
                const Rect panel = hub->collectionView()->convertRect(hub->collectionView()->bounds(), nullptr);
                ASSERT_TRUE(ui.tapAt({160, panel.y + panel.height * 0.25}));
            }
            ASSERT_TRUE(waitForScreens(2));
            auto* web = dynamic_cast<BaseWebViewController*>(top());
            ASSERT_NE(web, nullptr);
            EXPECT_DOUBLE_EQ(web->webViewSize().width, screen.width);
            EXPECT_DOUBLE_EQ(web->webViewSize().height, c.height);
        }
    }
}

// Tapping the header away from its login button, here as a visitor, opens the balance screen.
TEST_F(EarningHubTest, TheHeaderOpensTheBalanceScreen) {
    service.reply("PicAdvertList", list({ad(1)}));
    auto hub = openHub();
    auto header = hub->userInfoView();
    // Beside the login button: the header itself.
    ASSERT_TRUE(ui.tapAt({40, 64 + 25}));
    ASSERT_TRUE(waitForScreens(2));
    EXPECT_NE(dynamic_cast<DetailedBillViewController*>(top()), nullptr);
}

// Emptying the tab controller and dropping the navigation must free the hub. Its rotation timer
// must be gone or invalidated, so no further list request follows in six seconds, which is two
// 3-second rotation periods.
TEST_F(EarningHubTest, TheRotationEndsWithTheHub) {
    service.reply("PicAdvertList", list({ad(1), ad(2)}));
    std::weak_ptr<Timer> timer;
    std::weak_ptr<DepositViewController> weak;
    {
        auto hub = openHub();
        waitForRequests("PicAdvertList");
        timer = hub->rotationTimer();
        weak = hub;
        ASSERT_FALSE(timer.expired());
        tabs->setViewControllers({});
        navigation.reset();
    }
    settle();
    EXPECT_TRUE(weak.expired());
    auto t = timer.lock();
    EXPECT_TRUE(!t || !t->isValid());
    advance(6);
    waitForQuiet();
    EXPECT_EQ(service.requestsFor("PicAdvertList").size(), 1u);
}

// Odd lists: the panel holds at most two items, so a thousand ads give two slots. An ad whose
// Minute is not a number is left out, and an ad whose picture fails to load keeps its slot but
// reads as 0 on screen.
TEST_F(EarningHubTest, BadAdListsShowSomethingSensible) {
    std::vector<nlohmann::json> thousand;
    // Ids cycle from 1 to 6 while rewards rise by 0.01, so the first two ads held are ads 1 and 2.
    for (int i = 0; i < 1000; ++i) thousand.push_back(ad(1 + i % 6, 0.01 * i));
    nlohmann::json notANumber = ad(3);
    notANumber["Minute"] = "三毛";
    nlohmann::json missingPicture = ad(2);
    missingPicture["PicFile"] = service.baseUrl() + "/pic/none.png";
    struct Case {
        const char* name;
        nlohmann::json reply;
        size_t slots;
        int first, second;
    };
    const Case cases[] = {
        {"no ads", list({}), 0, 0, 0},
        {"one ad", list({ad(4)}), 1, 4, 0},
        {"a thousand ads", list(thousand), 2, 1, 2},
        {"a reward that is not a number: that ad is left out", list({ad(1), notANumber}), 1, 1, 0},
        {"a picture that does not load", list({missingPicture, ad(5)}), 2, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("PicAdvertList", c.reply);
        auto hub = openHub();
        waitForRequests("PicAdvertList");
        waitForQuiet();
        // The wait's result is ignored; the EXPECT below reports a wrong count.
        runUntil([&] { return hub->collectionView()->numberOfItems(0) == static_cast<int>(c.slots); });
        EXPECT_EQ(hub->collectionView()->numberOfItems(0), static_cast<int>(c.slots));
        if (c.slots > 0) {
            EXPECT_TRUE(panelShows(*hub, c.first, c.second));
        }
        service.clearRequests();
    }
}

} // namespace
} // namespace vk::test
