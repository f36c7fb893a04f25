// Recharge against the local service through the app's request road: the
// reward balance, prepaid cards, Alipay orders paid through the Alipay
// client's stand-in, and the records.

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "common/StringHelpers.h"
#include "platform/crypto/Digest.h"
#include "localservice/AlipayPublicKey.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "../../pay/PayKeys.h"
#include "pay/AliPayManager.h"
#include "platform/clients/AlipayClient.h"
#include "platform/net/Url.h"
#include "service/PayModuleData.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

// Fixture for each payment test: it points the settings at the test's HTTP service, signs with the
// fixture's test key, serves the sample data as the local service with the matching public key,
// and logs in the first sample account. The account starts each test with 120 minutes and a reward
// balance of 8.5, which the tests below count from.
class LocalPaymentsTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The service address is filled in before Settings::install so every request the app makes
        // goes to this fixture's service and not to the one in the test settings.
        auto settings = testSettings();
        settings["service"]["host"] = service.host();
        settings["service"]["port"] = service.port();
        settings["alipay"]["privateKey"] = testKey().privateBody;
        Settings::install(settings);
        // The Alipay client and the pay manager are reset here and again in TearDown, so no test
        // starts with a result or pending payment that an earlier one left behind.
        AlipayClient::install(nullptr);
        AliPayManager::shareAliPayManager().reset();
        // The sample data gets the service's base URL. The local service lives in an optional
        // because it can only be built here, after the service is up.
        local.emplace(localservice::SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        local->setAlipayPublicKey(testKey().publicPem);
        local->install(service);
        Outcome<std::vector<UserModel>> login;
        // The password goes as its MD5 hex digest, as the app sends it. A failed login makes this
        // ASSERT fatal inside SetUp, and gtest then skips the test body.
        UserModuleData::requestLogIn("13800000001", crypto::md5Hex("123456"), nullptr,
                                     login.success(), login.failure());
        runUntil([&] { return login.done(); });
        ASSERT_TRUE(login.value && !login.value->empty()) << login.message;
        logIn(login.value->front());
    }
    void TearDown() override {
        AlipayClient::install(nullptr);
        AliPayManager::shareAliPayManager().reset();
        ServiceTest::TearDown();
    }

    // Sends one request through the app's request layer and runs the loop until success or failure
    // arrives. A timeout is only an EXPECT failure, so callers may get back an outcome that is not
    // done, with an empty value.
    template <class T, class Send>
    Outcome<T> call(Send send) {
        Outcome<T> outcome;
        send(outcome);
        EXPECT_TRUE(runUntil([&] { return outcome.done(); }));
        return outcome;
    }
    UserModel account() {
        // On failure this gives a default UserModel, so the balance checks below fail on their
        // values instead of crashing.
        auto info = call<UserModel>([](auto& o) { UserModuleData::requestAccountInfo(nullptr, o.success(), o.failure()); });
        return info.value.value_or(UserModel{});
    }
    Outcome<std::optional<RootModel>> moneyPay(const std::string& product) {
        return call<std::optional<RootModel>>(
            [&](auto& o) { PayModuleData::requestMoneyPay(product, nullptr, o.success(), o.failure()); });
    }
    Outcome<std::optional<RootModel>> cardPay(const std::string& card) {
        return call<std::optional<RootModel>>(
            [&](auto& o) { PayModuleData::requestCardPay(card, nullptr, o.success(), o.failure()); });
    }
    Outcome<std::optional<OrderModel>> checkOrder(const std::string& number) {
        return call<std::optional<OrderModel>>(
            [&](auto& o) { PayModuleData::requestCheckOrder(number, nullptr, o.success(), o.failure()); });
    }

    // Alipay's server reporting a paid order, as the stand-in posts it; the
    // service's answer ("success" or "fail").
    std::string notify(const std::vector<std::pair<std::string, std::string>>& fields) {
        httplib::Client client(service.host(), service.port());
        // Posts straight to the service over HTTP, bypassing the app, as Alipay's server would.
        auto reply = client.Post("/Api/ZFBNotify.aspx", Url::formBody(fields), "application/x-www-form-urlencoded");
        // "no answer" differs from both "success" and "fail", so a service that never replies
        // fails every comparison.
        return reply ? reply->body : "no answer";
    }

    std::optional<localservice::LocalService> local;
};

// Worked numbers: P5 costs 5 and adds 50 minutes, so the first buy goes from 8.5 to 3.5 and from
// 120 to 170 minutes. The second P5 finds 3.5 < 5 and is refused. "NONE" is no product. Neither
// refusal touches the balance or the minutes.
TEST_F(LocalPaymentsTest, RewardBalanceBuysTalkTimeUntilItRunsShort) {
    ASSERT_EQ(account().SMinute, "120分钟");
    ASSERT_DOUBLE_EQ(account().Money, 8.5);
    struct Case {
        const char* product;
        bool paid;
        std::string message;
        double money;
        std::string minutes;
    };
    const Case cases[] = {
        {"P5", true, "", 3.5, "170分钟"},
        {"P5", false, "赏金余额不足", 3.5, "170分钟"},
        {"NONE", false, "充值产品不存在", 3.5, "170分钟"},
    };
    // The cases run in order on one account, so each row's expected balance includes the rows
    // before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        auto paid = moneyPay(c.product);
        EXPECT_EQ(paid.successes, c.paid ? 1 : 0);
        EXPECT_EQ(paid.message, c.message);
        UserModel now = account();
        EXPECT_DOUBLE_EQ(now.Money, c.money);
        EXPECT_EQ(now.SMinute, c.minutes);
    }
}

TEST_F(LocalPaymentsTest, EachSampleCardWorksOnce) {
    // This sample card adds 320 minutes (120 → 440). Using it again must fail, as must a short
    // number and a 10000-digit one, and none of these may change the minutes.
    auto first = cardPay("8800000000000030");
    EXPECT_EQ(first.successes, 1) << first.message;
    EXPECT_EQ(account().SMinute, "440分钟");
    for (const std::string& card : {std::string("8800000000000030"), std::string("1234"), std::string(10000, '7')}) {
        auto again = cardPay(card);
        EXPECT_EQ(again.failures, 1);
        EXPECT_FALSE(again.message.empty());
    }
    EXPECT_EQ(account().SMinute, "440分钟");
}

TEST_F(LocalPaymentsTest, AnAlipayOrderBecomesPaidWhenTheStandInReportsIt) {
    // P30 priced 30 credits the same 320 minutes as the card above once it is paid. State is 0
    // while unpaid and 1 once paid.
    auto order = call<std::optional<OrderModel>>(
        [](auto& o) { PayModuleData::requestCreateOrder("P30", nullptr, o.success(), o.failure()); });
    ASSERT_TRUE(order.value && *order.value) << order.message;
    const std::string number = (*order.value)->OrderNo;
    EXPECT_EQ((*order.value)->Price, 30);
    EXPECT_EQ(checkOrder(number).value->value().State, 0);

    // A cancelled payment leaves it unpaid; a paid one is reported first.
    std::vector<int> statuses;
    AliPayManager::shareAliPayManager().payWithOrder(**order.value, [&](int s, auto) { statuses.push_back(s); });
    AlipayClient::shared().setNextResult("6001", "用户中途取消");
    ASSERT_TRUE(runUntil([&] { return statuses.size() == 1; }));
    // Status 6001 must leave the order unpaid and credit nothing.
    EXPECT_EQ(checkOrder(number).value->value().State, 0);
    AliPayManager::shareAliPayManager().payWithOrder(**order.value, [&](int s, auto) { statuses.push_back(s); });
    AlipayClient::shared().setNextResult("9000", "");
    ASSERT_TRUE(runUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses[1], 9000);
    EXPECT_EQ(checkOrder(number).value->value().State, 1) << "paid by the time the app hears";
    EXPECT_EQ(account().SMinute, "440分钟");

    // Another user's order is not this user's business.
    EXPECT_EQ(checkOrder("LS-unknown").failures, 1);
}

// Every refused case must answer "fail", keep the order at State 0 and credit no minutes. Only the
// untouched signed order with the full 30.00 and the right public key is accepted, and only at the
// end.
TEST_F(LocalPaymentsTest, APaidOrderCountsOnlyWithTheMerchantsSignatureAndItsOwnPrice) {
    auto created = call<std::optional<OrderModel>>(
        [](auto& o) { PayModuleData::requestCreateOrder("P30", nullptr, o.success(), o.failure()); });
    ASSERT_TRUE(created.value && *created.value) << created.message;
    const OrderModel order = **created.value;
    // The signed order text the app hands the Alipay client, made with the
    // key in the settings.
    auto signedWith = [&](const std::string& privateBody, const OrderModel& o) {
        auto settings = testSettings();
        settings["service"]["host"] = service.host();
        settings["service"]["port"] = service.port();
        settings["alipay"]["privateKey"] = privateBody;
        Settings::install(settings);
        auto text = AliPayManager::signedOrder(o);
        EXPECT_TRUE(text.ok());
        return text.ok() ? text.value() : std::string();
    };
    const std::string good = signedWith(testKey().privateBody, order);
    const std::string otherKey = signedWith(testKey(2048).privateBody, order);
    OrderModel cheaper = order;
    cheaper.Price = 0.01;
    const std::string cheaperOrder = signedWith(testKey().privateBody, cheaper);
    std::string altered = good;
    // The signed text must carry the fee literally as total_fee="30.00" for the replacement to
    // produce text whose signature no longer matches. The ASSERT stops the test if the format
    // differs.
    const size_t fee = altered.find(R"(total_fee="30.00")");
    ASSERT_NE(fee, std::string::npos) << good;
    altered.replace(fee, std::string(R"(total_fee="30.00")").size(), R"(total_fee="0.01")");

    struct Case {
        const char* name;
        std::string signedOrder;
        std::string paid;
        bool withKey;
    };
    const Case refused[] = {
        {"signed with another key", otherKey, "30.00", true},
        {"a smaller amount paid", good, "0.01", true},
        {"a smaller amount paid for a signed order of that amount", cheaperOrder, "0.01", true},
        {"the signed text changed after signing", altered, "0.01", true},
        {"no signed order", "", "30.00", true},
        {"no public key to check with", good, "30.00", false},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The empty key in the last case means there is nothing to verify against, so even the
        // good signature must be refused.
        local->setAlipayPublicKey(c.withKey ? testKey().publicPem : std::string());
        std::vector<std::pair<std::string, std::string>> fields{
            {"out_trade_no", order.OrderNo}, {"trade_status", "TRADE_SUCCESS"}, {"total_fee", c.paid}};
        // For "no signed order" the field is left out entirely, not sent empty.
        if (!c.signedOrder.empty()) fields.emplace_back("order", c.signedOrder);
        EXPECT_EQ(notify(fields), "fail");
        EXPECT_EQ(checkOrder(order.OrderNo).value->value().State, 0);
        EXPECT_EQ(account().SMinute, "120分钟") << "nothing credited";
    }

    // The key is restored after the loop, whose last case cleared it.
    local->setAlipayPublicKey(testKey().publicPem);
    EXPECT_EQ(notify({{"out_trade_no", order.OrderNo}, {"trade_status", "TRADE_SUCCESS"}, {"total_fee", "30.00"},
                      {"order", good}}),
              "success");
    EXPECT_EQ(checkOrder(order.OrderNo).value->value().State, 1);
    EXPECT_EQ(account().SMinute, "440分钟");
}

TEST_F(LocalPaymentsTest, TheStandInChecksPaidOrdersWithThePublicHalfOfTheKeyInItsSettings) {
    struct Case {
        const char* name;
        nlohmann::json privateKey;
        std::optional<std::string> publicPem;
    };
    // alipayPublicKeyOf must derive the public PEM from whichever private key the settings hold,
    // and give nullopt for text that is not a key and for a missing key. In the null case the key
    // is erased from the settings rather than set to null.
    const Case cases[] = {
        {"the key of these settings", testKey().privateBody, testKey().publicPem},
        {"another key", testKey(2048).privateBody, testKey(2048).publicPem},
        {"the sample's fake value", "FAKE-NOT-A-KEY-generate-your-own", std::nullopt},
        {"no key", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = testSettings();
        if (c.privateKey.is_null()) settings["alipay"].erase("privateKey");
        else settings["alipay"]["privateKey"] = c.privateKey;
        Settings::install(settings);
        EXPECT_EQ(localservice::alipayPublicKeyOf(*Settings::current()), c.publicPem);
    }

    // The stand-in started with the app's own settings believes the orders
    // the app signs with them.
    auto settings = testSettings();
    settings["service"]["host"] = service.host();
    settings["service"]["port"] = service.port();
    // The 2048 key differs from the fixture's, so a success here shows that the notify check uses
    // the derived half and not the key set in SetUp.
    settings["alipay"]["privateKey"] = testKey(2048).privateBody;
    Settings::install(settings);
    auto publicHalf = localservice::alipayPublicKeyOf(*Settings::current());
    ASSERT_TRUE(publicHalf);
    local->setAlipayPublicKey(*publicHalf);
    auto created = call<std::optional<OrderModel>>(
        [](auto& o) { PayModuleData::requestCreateOrder("P30", nullptr, o.success(), o.failure()); });
    ASSERT_TRUE(created.value && *created.value) << created.message;
    const OrderModel order = **created.value;
    auto text = AliPayManager::signedOrder(order);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(notify({{"out_trade_no", order.OrderNo}, {"trade_status", "TRADE_SUCCESS"}, {"total_fee", "30.00"},
                      {"order", text.value()}}),
              "success");
    EXPECT_EQ(checkOrder(order.OrderNo).value->value().State, 1);
}

TEST_F(LocalPaymentsTest, RecordsComeInPagesWithTheNewestFirst) {
    // This card adds one record to the sample's records, making 15 in all. That is a full page of
    // 10 plus 5 on page 2, and total is the page count 2. The card record comes first on page 1 as
    // the newest.
    ASSERT_EQ(cardPay("8800000000000010").successes, 1);
    auto records = [&](std::int64_t page) {
        return call<std::optional<PayRecordModel>>(
            [&](auto& o) { PayModuleData::requestPayList(-1, page, nullptr, o.success(), o.failure()); });
    };
    auto first = records(1);
    ASSERT_TRUE(first.value && *first.value) << first.message;
    const PayRecordModel& one = **first.value;
    EXPECT_EQ(one.total, 2) << "enough for two pages";
    EXPECT_EQ(one.OrderList.size(), 10u);
    EXPECT_EQ(one.OrderList.front().PayType, "充值卡");
    auto second = records(2);
    ASSERT_TRUE(second.value && *second.value);
    EXPECT_EQ((*second.value)->page, 2);
    EXPECT_EQ((*second.value)->OrderList.size(), 5u);
    // A page past the end is an empty list, not a failure.
    auto beyond = records(3);
    ASSERT_TRUE(beyond.value && *beyond.value);
    EXPECT_TRUE((*beyond.value)->OrderList.empty());
}

} // namespace
} // namespace vk::test
