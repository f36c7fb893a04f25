/*
 * Exercises the local service's earning side through the app's request functions: bill and task
 * pages, withdrawals, ad views, the sign wall, and the shake and sign-in rewards. SetUp installs a
 * fresh LocalService on the fixture's server, logs in as 13800000001 with requestLogIn and stores
 * the first account with logIn, so later commands are sent for that user. The helpers each send
 * one request and wait for its Outcome. money() reads the balance through requestAccountInfo, and
 * the tests compare it after each step with a running expected value.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/StringHelpers.h"
#include "platform/crypto/Digest.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "service/ADShareModuleData.h"
#include "service/CallModuleData.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

using localservice::LocalService;
using localservice::SampleData;

// The earning commands of the local service through the app's request road.
class EarnCommandsTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        local.emplace(SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        local->install(service);
        Outcome<std::vector<UserModel>> login;
        UserModuleData::requestLogIn("13800000001", crypto::md5Hex("123456"), nullptr, login.success(),
                                     login.failure());
        EXPECT_TRUE(runUntil([&] { return login.done(); }));
        // If the login fails, no user is stored, and each test then fails on its own checks.
        if (login.value && !login.value->empty()) logIn(login.value->front());
    }

    template <class T>
    void wait(const Outcome<T>& outcome) {
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    }

    std::optional<DetailedBillModel> bills(std::int64_t page, std::uint64_t type) {
        Outcome<std::optional<DetailedBillModel>> out;
        CallModuleData::requestMinuteListWithPage(page, type, nullptr, out.success(), out.failure());
        wait(out);
        EXPECT_EQ(out.successes, 1) << out.message;
        // out.value is an optional around an optional model. The outer one is empty when no
        // success arrived, the inner one when the reply built no model; both cases give nullopt.
        return out.value ? *out.value : std::nullopt;
    }

    Outcome<std::optional<RootModel>> withdraw(std::int64_t minute, std::uint64_t type, const std::string& no = "a@b.cn",
                                               const std::string& name = "张三") {
        Outcome<std::optional<RootModel>> out;
        UserModuleData::requestWithdraw(minute, type, no, name, nullptr, out.success(), out.failure());
        wait(out);
        return out;
    }

    // PicAdvertList of the position (its first list, or page `sn`).
    Outcome<std::vector<PicAdvertModel>> adList(int position, std::int64_t sn = ADShareModuleData::kFirstList) {
        Outcome<std::vector<PicAdvertModel>> out;
        ADShareModuleData::requestPicAdvertListWithAdvertPosID(position, sn, nullptr, out.success(), out.failure());
        wait(out);
        return out;
    }

    double money() {
        Outcome<UserModel> info;
        UserModuleData::requestAccountInfo(nullptr, info.success(), info.failure());
        wait(info);
        // Gives -1 when no account info came back, so a comparison with an expected balance fails.
        return info.value ? info.value->Money : -1;
    }

    std::optional<LocalService> local;
};

// Every list kind is read for pages 1 to 4. total counts pages: 3 for each list. Pages 1 and 2
// hold 20 rows each, page 3 holds at least one, and page 4 is empty.
TEST_F(EarnCommandsTest, EachListHasThreePagesThatEndAtTheTotal) {
    struct Case {
        const char* name;
        bool tasks;
        std::uint64_t kind;
    };
    // Bill kinds 1 to 3 go to requestMinuteListWithPage, task kinds 0 to 2 to
    // requestTaskAdvertListWithPage, labelled as in each name.
    const Case cases[] = {{"self-earned", false, 1}, {"fans", false, 2}, {"withdrawals", false, 3},
                          {"under review", true, 0}, {"passed", true, 1}, {"rejected", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        for (std::int64_t page = 1; page <= 4; ++page) {
            std::int64_t total = 0, shown = 0, rows = 0;
            if (c.tasks) {
                Outcome<std::optional<DetailedTaskModel>> out;
                CallModuleData::requestTaskAdvertListWithPage(page, c.kind, nullptr, out.success(), out.failure());
                wait(out);
                ASSERT_TRUE(out.value && *out.value) << out.message;
                total = (*out.value)->total;
                shown = (*out.value)->page;
                rows = static_cast<std::int64_t>((*out.value)->DetailedList.size());
                // A row is keyed by name plus time, and the set check at the end finds any key
                // that shows up on two pages.
                for (const auto& row : (*out.value)->DetailedList) seen.push_back(row.Name + row.CreateTime);
            } else {
                auto model = bills(page, c.kind);
                ASSERT_TRUE(model);
                total = model->total;
                shown = model->page;
                rows = static_cast<std::int64_t>(model->DetailedList.size());
                for (const auto& row : model->DetailedList) seen.push_back(row.Name + row.PayTime);
            }
            EXPECT_EQ(total, 3);
            EXPECT_EQ(shown, page);
            if (page < 3) {
                EXPECT_EQ(rows, 20);
            } else if (page == 3) {
                EXPECT_GT(rows, 0);
            } else {
                EXPECT_EQ(rows, 0) << "past the end: no rows";
            }
        }
        // The set drops duplicate keys, so its size equals seen.size() only if no row appeared
        // twice.
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size()) << "no row on two pages";
    }
}

TEST_F(EarnCommandsTest, WithdrawalRefusesWhatTheBalanceDoesNotCoverAndRecordsTheRest) {
    const double before = money();
    // The accepted cases withdraw 2 + 3 + 1 + 1 = 7, and all of it must be covered.
    ASSERT_GT(before, 7);
    struct Case {
        const char* name;
        std::int64_t minute;
        std::uint64_t type;
        std::string accountNo, accountName;
        std::string billName;  // empty: refused
    };
    // The refusals run first and must leave the balance unchanged. In an accepted bill name, a
    // phone-like number keeps its last four digits (1234). Other text keeps its last four
    // characters (hang). An e-mail keeps its first character, even a multibyte one, then *** and
    // the domain.
    const Case cases[] = {
        {"more than the balance", 1000, 2, "a@b.cn", "张三", ""},
        {"zero", 0, 2, "a@b.cn", "张三", ""},
        {"negative", -5, 1, "a@b.cn", "张三", ""},
        {"unknown account type", 1, 7, "a@b.cn", "张三", ""},
        {"blank account", 1, 2, "  ", "张三", ""},
        {"blank name", 1, 2, "a@b.cn", " ", ""},
        {"to Alipay", 2, 2, "13800001234", "张三", "提现到支付宝（尾号1234）"},
        {"to WeChat", 3, 1, "wx_zhang", "张三", "提现到微信（尾号hang）"},
        {"to Alipay by e-mail", 1, 2, "zhangsan@example.com", "张三", "提现到支付宝（z***@example.com）"},
        {"to an e-mail address that starts with a Chinese character", 1, 2, "张三@example.com", "张三",
         "提现到支付宝（张***@example.com）"},
    };
    double expected = before;
    std::vector<std::string> billed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool accepted = !c.billName.empty();
        auto out = withdraw(c.minute, c.type, c.accountNo, c.accountName);
        EXPECT_EQ(out.successes, accepted ? 1 : 0);
        // An accepted reply must carry a non-empty tip, and a refused one a non-empty message. The
        // model is only dereferenced when the withdrawal was accepted.
        EXPECT_FALSE((accepted && *out.value ? (*out.value)->tip.value_or("") : out.message).empty());
        if (accepted) {
            expected -= double(c.minute);
            // Inserted at the front because the withdrawal bills are listed newest first.
            billed.insert(billed.begin(), c.billName);
        }
        EXPECT_DOUBLE_EQ(money(), expected);
    }
    // Kind 3 is the withdrawal list.
    auto first = bills(1, 3);
    ASSERT_TRUE(first);
    ASSERT_GE(first->DetailedList.size(), billed.size());
    for (size_t i = 0; i < billed.size(); ++i)
        EXPECT_EQ(first->DetailedList[i].Name, billed[i]) << "row " << i << ", newest first";
    // billed, newest first, is e-mail (Chinese), e-mail, WeChat, Alipay. Row 2 is therefore the
    // WeChat withdrawal of 3.
    EXPECT_EQ(first->DetailedList[2].Minute, 3);
}

TEST_F(EarnCommandsTest, EachNextSignWallPageCreditsThePictureJustViewedOnce) {
    auto page = [&](std::int64_t sn) {
        Outcome<std::vector<PicAdvertModel>> out;
        ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosSignWall, sn, nullptr, out.success(),
                                                               out.failure());
        wait(out);
        return out;
    };
    const double start = money();
    auto first = page(1);
    ASSERT_EQ(first.successes, 1) << first.message;
    ASSERT_EQ(first.value->size(), 1u);
    EXPECT_DOUBLE_EQ(money(), start) << "showing a picture credits nothing";

    // Each tap asks for the next page, which credits the picture shown.
    std::vector<PicAdvertModel> shown{first.value->front()};
    double expected = start;
    // Pages are requested until one fails. The bound of 50 stops the test if the wall never runs
    // out.
    for (std::int64_t sn = 2;; ++sn) {
        ASSERT_LT(sn, 50) << "the pages never end";
        auto next = page(sn);
        if (next.failures) break;
        ASSERT_EQ(next.value->size(), 1u);
        // Each successful next page credits the picture shown before it, which is shown.back(),
        // not the one it returns.
        expected += shown.back().Minute;
        EXPECT_NEAR(money(), expected, 1e-9) << "page " << sn;
        shown.push_back(next.value->front());
    }
    // Every wall ad came and was credited once; the page after the last one
    // credited it and brought back the first, which is not credited again.
    ASSERT_GE(shown.size(), 3u);
    // The page after the last wall ad returns the first ad again.
    EXPECT_EQ(shown.back().PicID, shown.front().PicID);
    std::set<std::int64_t> ids;
    // Every shown ad except the repeated last one goes into the set, so a duplicate makes the set
    // smaller than shown.size() - 1.
    for (size_t i = 0; i + 1 < shown.size(); ++i) ids.insert(shown[i].PicID);
    EXPECT_EQ(ids.size(), shown.size() - 1) << "no ad twice before the round ends";
    EXPECT_NEAR(money(), expected, 1e-9);

    // The same page asked again (a second tap before the reply) credits
    // nothing more, and a wall opened again has nothing left to offer.
    EXPECT_EQ(page(2).failures, 1);
    EXPECT_EQ(page(1).failures, 1);
    EXPECT_NEAR(money(), expected, 1e-9);

    // Other positions still get their whole list.
    Outcome<std::vector<PicAdvertModel>> grid;
    // Page 2 of the earn grid still returns more than one ad, so the wall's state does not affect
    // other positions.
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosEarnGrid, 2, nullptr, grid.success(),
                                                           grid.failure());
    wait(grid);
    ASSERT_TRUE(grid.value);
    EXPECT_GT(grid.value->size(), 1u);
}

TEST_F(EarnCommandsTest, EachAdPositionHasAdsOfItsOwn) {
    const SampleData data = SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl());
    std::map<int, int> count;
    for (const auto& ad : data.ads) {
        // Each ad in the sample data must name exactly one position.
        EXPECT_EQ(ad.positions.size(), 1u) << "ad " << ad.id() << " stands at several positions";
        for (int position : ad.positions) ++count[position];
    }
    // Iterates over every AdvertPos value from AdvertPosDialBanner to AdvertPosSignWall. The earn
    // grid needs at least two ads, because its pages rotate the list.
    for (int position = AdvertPosDialBanner; position <= AdvertPosSignWall; ++position)
        EXPECT_GE(count[position], position == AdvertPosEarnGrid ? 2 : 1) << "position " << position;

    // What the service lists at one position is none of another's.
    std::map<std::int64_t, int> shownAt;
    // This loop stops at AdvertPosSignIn, so the sign wall's list is not requested here.
    for (int position = AdvertPosDialBanner; position <= AdvertPosSignIn; ++position) {
        auto list = adList(position);
        ASSERT_EQ(list.successes, 1) << "position " << position << ": " << list.message;
        for (const auto& ad : *list.value) {
            // emplace fails when the id was already recorded, and at then points to the position
            // that listed it first.
            auto [at, fresh] = shownAt.emplace(ad.PicID, position);
            EXPECT_TRUE(fresh) << "ad " << ad.PicID << " at positions " << at->second << " and " << position;
        }
    }
}

// The shake and the sign-in claim the first ad they are offered: they are
// offered only what the user has not taken, and told why once nothing is left.
TEST_F(EarnCommandsTest, TheShakeAndTheSignInAreOfferedOnlyAdsNotTakenYet) {
    struct Case {
        AdvertPos position;
        const char* noneLeft;
    };
    for (const Case& c : {Case{AdvertPosShake, "摇一摇的奖励已经领完了"}, Case{AdvertPosSignIn, "签到奖励已经领完了"}}) {
        SCOPED_TRACE(c.position);
        double expected = money();
        std::set<std::int64_t> taken;
        // Claims continue until the offer fails. Twenty rounds is the bound if the offers never
        // stop.
        for (int claim = 0;; ++claim) {
            ASSERT_LT(claim, 20) << "the offers never end";
            auto offer = adList(c.position);
            if (offer.failures) {
                EXPECT_EQ(offer.message, c.noneLeft);
                break;
            }
            // Only the first ad offered is claimed, in the same way the shake and the sign-in do.
            const PicAdvertModel ad = offer.value->front();
            EXPECT_TRUE(taken.insert(ad.PicID).second) << "ad " << ad.PicID << " offered again after it was taken";
            Outcome<std::optional<RootModel>> viewed;
            // Viewing the offered ad credits its Minute and marks it taken, so the next offer must
            // hold a different ad.
            ADShareModuleData::requestViewPicWithPicID(ad.PicID, nullptr, viewed.success(), viewed.failure());
            wait(viewed);
            EXPECT_EQ(viewed.successes, 1) << "an offered ad was refused: " << viewed.message;
            expected += ad.Minute;
        }
        // At least two claims must succeed before the offers run out.
        EXPECT_GE(taken.size(), 2u);
        EXPECT_NEAR(money(), expected, 1e-9);
    }
}

TEST_F(EarnCommandsTest, WhatTheAccountEarnsLeadsItsSelfEarnedBillsNewestFirst) {
    const double start = money();
    Outcome<std::optional<RootModel>> signedIn;
    // Signing in earns 0.1, the amount added in earned below.
    UserModuleData::requestSignIn(nullptr, signedIn.success(), signedIn.failure());
    wait(signedIn);
    ASSERT_EQ(signedIn.successes, 1) << signedIn.message;
    auto panel = adList(AdvertPosEarnGrid);
    ASSERT_EQ(panel.successes, 1) << panel.message;
    const PicAdvertModel panelAd = panel.value->front();
    Outcome<std::optional<RootModel>> viewed;
    ADShareModuleData::requestViewPicWithPicID(panelAd.PicID, nullptr, viewed.success(), viewed.failure());
    wait(viewed);
    ASSERT_EQ(viewed.successes, 1) << viewed.message;
    auto wall = adList(AdvertPosSignWall, 1);
    ASSERT_EQ(wall.successes, 1) << wall.message;
    const PicAdvertModel wallAd = wall.value->front();
    // Page 2 credits wallAd, the picture that page 1 showed.
    ASSERT_EQ(adList(AdvertPosSignWall, 2).successes, 1) << "the next wall page credits the picture viewed";

    const double earned = 0.1 + panelAd.Minute + wallAd.Minute;
    EXPECT_NEAR(money(), start + earned, 1e-9);
    auto page = bills(1, 1);
    ASSERT_TRUE(page);
    ASSERT_GE(page->DetailedList.size(), 4u);
    struct Row {
        const char* name;
        double amount;
    };
    // Rows 0 to 2 must be exactly these three earnings, newest first: wall, ad view, sign-in.
    const Row newest[] = {{"签到墙", wallAd.Minute}, {"浏览广告", panelAd.Minute}, {"签到", 0.1}};
    // Today's date in local time, formatted as YYYY-MM-DD, which the PayTime of each new row must
    // start with.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    for (size_t i = 0; i < std::size(newest); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page->DetailedList[i].Name, newest[i].name);
        EXPECT_NEAR(page->DetailedList[i].Minute, newest[i].amount, 1e-9);
        // rfind with position 0 only finds a match at the start, so 0 means PayTime begins with
        // today's date.
        EXPECT_EQ(page->DetailedList[i].PayTime.rfind(today, 0), 0u) << page->DetailedList[i].PayTime;
    }
    // Row 3 comes from the sample data and must not be dated today.
    EXPECT_EQ(page->DetailedList[3].PayTime.rfind(today, 0), std::string::npos) << "only this run's earnings are today's";
}

TEST_F(EarnCommandsTest, NobodyLoggedInSeesTheSignWallButEarnsNothingFromIt) {
    // Clears the user stored by SetUp, so the requests below go out with nobody logged in.
    UserGlobal::sharedUserGlobal().reset();
    Outcome<std::vector<PicAdvertModel>> first, next;
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosSignWall, 1, nullptr, first.success(),
                                                           first.failure());
    wait(first);
    EXPECT_EQ(first.successes, 1) << first.message;
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosSignWall, 2, nullptr, next.success(),
                                                           next.failure());
    wait(next);
    // Page 2 would credit page 1's picture, and with nobody logged in it is refused.
    EXPECT_EQ(next.failures, 1);
}

// What the service's own texts promise is what it accepts.
TEST_F(EarnCommandsTest, TheHelpPagesWithdrawalMinimumIsWhatWithdrawAccepts) {
    const SampleData data = SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl());
    const std::string help = data.pages.at("/h5/help");
    std::smatch found;
    // Captures the digits of the minimum amount named in the help page.
    ASSERT_TRUE(std::regex_search(help, found, std::regex("满(\\d+)元也可以提现"))) << "the help page names no minimum";
    const std::int64_t minimum = std::stoll(found[1].str());
    // The balance must cover the minimum, or the second withdrawal would be refused for another
    // reason.
    ASSERT_GE(money(), double(minimum));
    // One below the minimum is refused and the minimum itself is accepted. The two cases together
    // pin down the limit.
    EXPECT_EQ(withdraw(minimum - 1, 2).failures, 1) << "below the minimum";
    EXPECT_EQ(withdraw(minimum, 2).successes, 1) << "the minimum itself";
    // The withdrawal rule text must name the same minimum.
    const std::string rule = data.rules.at(10);
    EXPECT_NE(rule.find("最低" + std::to_string(minimum) + "元"), std::string::npos) << rule;
}

} // namespace
} // namespace vk::test
