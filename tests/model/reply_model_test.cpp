// The common reply and the user: the cases the command road relies on.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "ModelCatalogue.h"

namespace vk::test {
namespace {

struct RootCase {
    const char* name;
    const char* reply;
    std::optional<RootModel> expected;  // nothing: no model
};

RootModel root(std::int32_t result, std::optional<std::string> tip = std::nullopt) {
    RootModel m;
    m.result = result;
    m.tip = std::move(tip);
    return m;
}

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.reply; }

class RootReplies : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootReplies, MakeTheExpectedModel) {
    const auto& c = GetParam();
    EXPECT_EQ(json::fromJsonText<RootModel>(c.reply), c.expected) << c.reply;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RootReplies,
    ::testing::Values(
        RootCase{"OnlyResult", R"({"result":1})", root(1)},
        RootCase{"OnlyTip", R"({"tip":"登录已失效"})", std::nullopt},
        RootCase{"ResultAsTextTipAsNumber", R"({"result":"1","tip":5})", root(1, "5")},
        RootCase{"SessionExpired", R"({"result":4,"tip":"登录已失效"})", root(4, "登录已失效")},
        RootCase{"NegativeResultAsText", R"({"result":" -3 ","tip":"失败"})", root(-3, "失败")},
        RootCase{"NullResult", R"({"result":null,"tip":"x"})", std::nullopt},
        RootCase{"NullTip", R"({"result":0,"tip":null})", root(0)},
        RootCase{"EmptyTipIsATip", R"({"result":2,"tip":""})", root(2, "")},
        RootCase{"ResultNotANumber", R"({"result":"ok"})", std::nullopt},
        RootCase{"ResultEmptyText", R"({"result":""})", std::nullopt},
        RootCase{"ResultBeyond32Bits", R"({"result":2147483648})", std::nullopt},
        RootCase{"ResultBelow32Bits", R"({"result":-2147483649})", std::nullopt},
        RootCase{"ResultAnArray", R"({"result":[1]})", std::nullopt},
        RootCase{"TipAnObject", R"({"result":1,"tip":{"text":"x"}})", std::nullopt},
        RootCase{"RowsAndOtherKeysIgnored", R"({"result":1,"rows":[{"ID":1}],"total":"x"})", root(1)},
        RootCase{"AnArrayReply", R"([{"result":1}])", std::nullopt},
        RootCase{"EmptyObject", R"({})", std::nullopt},
        RootCase{"EmptyText", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- UserModel -----------------------------------------------------------

UserModel expectedUser() {
    UserModel u;
    u.userId = 42;
    u.ConsumerNo = "13800000000";
    u.Password = "0f1e2d3c";
    u.Level = 3;
    u.SellerID = 7;
    u.SellerName = "东方商家";
    u.Money = 12.5;
    u.DayMoney = 0.5;
    u.SelfMoney = 10.25;
    u.SubMoney = 2.25;
    u.SubCount = 3;
    u.SelfGrade = "银牌";
    u.GradeDesc = "二级";
    u.SMinute = "120分钟";
    return u;
}

// A Login row as the service sends it: no enablePassWord, no ShopURL.
Json loginRow() {
    Json row = userRow();
    row.erase("enablePassWord");
    row.erase("ShopURL");
    return row;
}

struct UserCase {
    const char* name;
    std::function<void(Json&)> change;         // applied to a Login row
    std::function<void(UserModel&)> expect;    // applied to the expected user; empty: no model
};

void PrintTo(const UserCase& c, std::ostream* os) { *os << c.name; }

class UserRows : public ::testing::TestWithParam<UserCase> {};

TEST_P(UserRows, MakeTheExpectedUser) {
    const auto& c = GetParam();
    Json row = loginRow();
    c.change(row);
    auto user = json::decode<UserModel>(row);
    if (!c.expect) {
        EXPECT_FALSE(user) << row.dump();
        return;
    }
    UserModel expected = expectedUser();
    c.expect(expected);
    ASSERT_TRUE(user) << row.dump();
    EXPECT_EQ(*user, expected);
}

auto same = [](UserModel&) {};
auto noModel = std::function<void(UserModel&)>();

INSTANTIATE_TEST_SUITE_P(
    Table, UserRows,
    ::testing::Values(
        UserCase{"WithoutShopUrl", [](Json&) {}, same},
        UserCase{"WithShopUrl", [](Json& r) { r["ShopURL"] = "http://shop"; },
                 [](UserModel& u) { u.ShopURL = "http://shop"; }},
        UserCase{"ShopUrlNull", [](Json& r) { r["ShopURL"] = nullptr; }, same},
        UserCase{"WithoutSMinute", [](Json& r) { r.erase("SMinute"); }, noModel},
        UserCase{"WithoutId", [](Json& r) { r.erase("ID"); }, noModel},
        UserCase{"IdNull", [](Json& r) { r["ID"] = nullptr; }, noModel},
        UserCase{"WithoutPassword", [](Json& r) { r.erase("Password"); }, noModel},
        UserCase{"PropertyNameInsteadOfKey", [](Json& r) { r["userId"] = r["ID"]; r.erase("ID"); }, noModel},
        UserCase{"IdAsText", [](Json& r) { r["ID"] = "42"; }, same},
        UserCase{"IdBeyond32Bits", [](Json& r) { r["ID"] = 8589934592LL; },
                 [](UserModel& u) { u.userId = 8589934592LL; }},
        UserCase{"MoneyAsText", [](Json& r) { r["Money"] = "12.5"; }, same},
        UserCase{"MoneyAsWholeNumber", [](Json& r) { r["Money"] = 12; }, [](UserModel& u) { u.Money = 12; }},
        UserCase{"SMinuteAsNumber", [](Json& r) { r["SMinute"] = 120; }, [](UserModel& u) { u.SMinute = "120"; }},
        UserCase{"LevelAsText", [](Json& r) { r["Level"] = "99"; }, [](UserModel& u) { u.Level = 99; }},
        UserCase{"LevelNotANumber", [](Json& r) { r["Level"] = "vip"; }, noModel},
        UserCase{"SellerIdAnObject", [](Json& r) { r["SellerID"] = Json::object(); }, noModel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserModelText, CarriesIdNotUserIdAndReadsBackEqual) {
    for (bool typed : {false, true}) {
        UserModel user = expectedUser();
        user.ShopURL = "http://shop.example.invalid/?a=1&b=2";
        if (typed) user.enablePassWord = "pa ss&word";
        const std::string text = json::toJsonText(user);
        const Json written = Json::parse(text);
        EXPECT_EQ(written.at("ID"), 42);
        EXPECT_FALSE(written.contains("userId"));
        EXPECT_EQ(written.contains("enablePassWord"), typed);
        auto back = json::fromJsonText<UserModel>(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, user);
    }
}

TEST(UserModelText, EmptyOptionalsAreLeftOut) {
    const Json written = json::encode(expectedUser());
    EXPECT_FALSE(written.contains("enablePassWord"));
    EXPECT_FALSE(written.contains("ShopURL"));
    EXPECT_EQ(written.size(), 14u);
}

// ---- SummaryModel ----------------------------------------------------------

TEST(SummaryModelMapping, WholeNumberAmountsAndEveryKeyRequired) {
    auto summary = json::decode<SummaryModel>(catalogueRow("SummaryModel").full);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->Minute, 30);
    EXPECT_DOUBLE_EQ(summary->Money, 1.5);
    EXPECT_EQ(summary->DayMoney, 2);
    EXPECT_EQ(summary->SubCount, 5);
    EXPECT_EQ(summary->GradeDesc, "三级");
    Json text = catalogueRow("SummaryModel").full;
    text["SelfMoney"] = "3.75";  // a whole-number property takes the whole part
    summary = json::decode<SummaryModel>(text);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->SelfMoney, 3);
}

} // namespace
} // namespace vk::test
