#include <gtest/gtest.h>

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
        return out.value ? *out.value : std::nullopt;
    }

    Outcome<std::optional<RootModel>> withdraw(std::int64_t minute, std::uint64_t type, const std::string& no = "a@b.cn",
                                               const std::string& name = "张三") {
        Outcome<std::optional<RootModel>> out;
        UserModuleData::requestWithdraw(minute, type, no, name, nullptr, out.success(), out.failure());
        wait(out);
        return out;
    }

    double money() {
        Outcome<UserModel> info;
        UserModuleData::requestAccountInfo(nullptr, info.success(), info.failure());
        wait(info);
        return info.value ? info.value->Money : -1;
    }

    std::optional<LocalService> local;
};

TEST_F(EarnCommandsTest, EachListHasThreePagesThatEndAtTheTotal) {
    struct Case {
        const char* name;
        bool tasks;
        std::uint64_t kind;
    };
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
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size()) << "no row on two pages";
    }
}

TEST_F(EarnCommandsTest, WithdrawalRefusesWhatTheBalanceDoesNotCoverAndRecordsTheRest) {
    const double before = money();
    ASSERT_GT(before, 5);
    struct Case {
        const char* name;
        std::int64_t minute;
        std::uint64_t type;
        std::string accountNo, accountName;
        bool accepted;
    };
    const Case cases[] = {
        {"more than the balance", 1000, 2, "a@b.cn", "张三", false},
        {"zero", 0, 2, "a@b.cn", "张三", false},
        {"negative", -5, 1, "a@b.cn", "张三", false},
        {"unknown account type", 1, 7, "a@b.cn", "张三", false},
        {"blank account", 1, 2, "  ", "张三", false},
        {"blank name", 1, 2, "a@b.cn", " ", false},
        {"to Alipay", 2, 2, "13800001234", "张三", true},
        {"to WeChat", 3, 1, "wx_zhang", "张三", true},
    };
    double expected = before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = withdraw(c.minute, c.type, c.accountNo, c.accountName);
        EXPECT_EQ(out.successes, c.accepted ? 1 : 0);
        EXPECT_FALSE((c.accepted && *out.value ? (*out.value)->tip.value_or("") : out.message).empty());
        if (c.accepted) expected -= double(c.minute);
        EXPECT_DOUBLE_EQ(money(), expected);
    }
    auto first = bills(1, 3);
    ASSERT_TRUE(first);
    ASSERT_GE(first->DetailedList.size(), 2u);
    EXPECT_EQ(first->DetailedList[0].Name, "提现到微信（尾号hang）") << "newest first";
    EXPECT_EQ(first->DetailedList[0].Minute, 3);
    EXPECT_EQ(first->DetailedList[1].Name, "提现到支付宝（尾号1234）");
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
    for (std::int64_t sn = 2;; ++sn) {
        ASSERT_LT(sn, 50) << "the pages never end";
        auto next = page(sn);
        if (next.failures) break;
        ASSERT_EQ(next.value->size(), 1u);
        expected += shown.back().Minute;
        EXPECT_NEAR(money(), expected, 1e-9) << "page " << sn;
        shown.push_back(next.value->front());
    }
    // Every wall ad came and was credited once; the page after the last one
    // credited it and brought back the first, which is not credited again.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back().PicID, shown.front().PicID);
    std::set<std::int64_t> ids;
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
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosEarnGrid, 2, nullptr, grid.success(),
                                                           grid.failure());
    wait(grid);
    ASSERT_TRUE(grid.value);
    EXPECT_GT(grid.value->size(), 1u);
}

TEST_F(EarnCommandsTest, NobodyLoggedInSeesTheSignWallButEarnsNothingFromIt) {
    UserGlobal::sharedUserGlobal().reset();
    Outcome<std::vector<PicAdvertModel>> first, next;
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosSignWall, 1, nullptr, first.success(),
                                                           first.failure());
    wait(first);
    EXPECT_EQ(first.successes, 1) << first.message;
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosSignWall, 2, nullptr, next.success(),
                                                           next.failure());
    wait(next);
    EXPECT_EQ(next.failures, 1);
}

// What the service's own texts promise is what it accepts.
TEST_F(EarnCommandsTest, TheHelpPagesWithdrawalMinimumIsWhatWithdrawAccepts) {
    const SampleData data = SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl());
    const std::string help = data.pages.at("/h5/help");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(help, found, std::regex("满(\\d+)元也可以提现"))) << "the help page names no minimum";
    const std::int64_t minimum = std::stoll(found[1].str());
    ASSERT_GE(money(), double(minimum));
    EXPECT_EQ(withdraw(minimum - 1, 2).failures, 1) << "below the minimum";
    EXPECT_EQ(withdraw(minimum, 2).successes, 1) << "the minimum itself";
    const std::string rule = data.rules.at(10);
    EXPECT_NE(rule.find("最低" + std::to_string(minimum) + "元"), std::string::npos) << rule;
}

} // namespace
} // namespace vk::test
