/*
 * Drives the balance flow end to end: from the personal centre to the bills screen, then a
 * withdrawal, then back to find the new balance and the new withdrawal row. The fixture replaces
 * AccountInfo, Withdraw and MinuteList with handlers over one balance and one list of withdrawals,
 * so the server's state changes between the screens' requests. The handlers read and write that
 * state under a mutex. Route::Bills is registered first so the personal centre's tap can build the
 * bills screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "EarnTestSupport.h"
#include "account/PersonalCenterViewController.h"
#include "earn/CashingOutViewController.h"
#include "earn/DetailedBillTableView.h"
#include "earn/DetailedBillViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "widgets/QVImageValueView.h"
#include "wiring/ScreenRegistry.h"

namespace vk::test {
namespace {

// A service that keeps one account's balance and withdrawals: AccountInfo
// gives the balance, Withdraw lowers it and records the withdrawal, which
// MinuteList type 3 lists (newest first).
class BalanceRoadTest : public EarnTest {
protected:
    void SetUp() override {
        EarnTest::SetUp();
        // The bills screen, as the app registers it for the personal centre.
        ScreenRegistry::add(Route::Bills, [] { return ViewController::make<DetailedBillViewController>(); });
        service.handle("AccountInfo", [this](const RecordedRequest&) {
            // Each reply starts from the sample user and swaps in only the current balance, so
            // after 10 is withdrawn from 12.5 the next AccountInfo carries 2.5.
            UserModel user = sampleUser();
            std::lock_guard lock(mutex);
            user.Money = money;
            return ScriptedReply::json({{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
        });
        service.handle("Withdraw", [this](const RecordedRequest& request) {
            const double amount = std::stod(request.value("Minute"));
            std::lock_guard lock(mutex);
            // A withdrawal above the balance is refused with result 0 and leaves both the balance
            // and the list as they were.
            if (amount > money) return ScriptedReply::json({{"result", 0}, {"tip", "赏金余额不足"}});
            money -= amount;
            // Inserting at the front keeps the list newest first; AccountType "2" gives one name
            // and any other value gives the other.
            withdrawals.insert(withdrawals.begin(), "提现到" + std::string(request.value("AccountType") == "2"
                                                                             ? "支付宝"
                                                                             : "微信"));
            return ScriptedReply::json({{"result", 1}, {"tip", "提现申请已提交"}});
        });
        service.handle("MinuteList", [this](const RecordedRequest& request) {
            std::lock_guard lock(mutex);
            std::vector<std::string> rows;
            // Only MinuteType 3 reads the withdrawals; the other types get one fixed row, which is
            // enough for their pages to settle.
            if (request.value("MinuteType") == "3") rows = withdrawals;
            else rows = {"签到"};
            return ScriptedReply::json(pageReply(rows, std::stoll(request.value("CurrentPage")), false));
        });
        service.reply("RuleList", {{"result", 1}, {"tip", "提现金额为整数元。"}});
    }

    std::mutex mutex;
    double money = 12.5;
    std::vector<std::string> withdrawals{"提现到微信"};
};

TEST_F(BalanceRoadTest, FromThePersonalCentreWithdrawingComesBackWithTheNewBalanceAndTheWithdrawal) {
    show(ViewController::make<PersonalCenterViewController>());
    ASSERT_TRUE(ui.tap("赏金余额"));
    advance(ViewController::kTransitionDuration + 0.1);
    auto balance = std::dynamic_pointer_cast<DetailedBillViewController>(
        navigation->topViewController()->shared_from_this());
    ASSERT_TRUE(balance);
    // Waits out each page's first load, so the requests waited for later come only from the
    // withdrawal.
    for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(settled(balance->page(i)));
    EXPECT_EQ(balance->moneyLabel().text(), "赏金\n12.50元");

    ASSERT_TRUE(ui.tap("提现"));
    advance(ViewController::kTransitionDuration + 0.1);
    auto* withdraw = dynamic_cast<CashingOutViewController*>(navigation->topViewController());
    ASSERT_NE(withdraw, nullptr);
    typeInto(*withdraw->nameView().valueTextField(), "张三");
    typeInto(*withdraw->accountView().valueTextField(), "13800138000");
    typeInto(*withdraw->numberView().valueTextField(), "10");
    // After clearing, the only recorded requests are the ones caused by the confirm tap and what
    // follows it.
    service.clearRequests();
    ASSERT_TRUE(ui.tap("确  定"));
    ASSERT_TRUE(runUntil([&] { return message() == "提现申请已提交"; }));
    // The fixture adds its login observer after its own logIn, so a count of 1 means one login
    // notification was posted during this flow.
    EXPECT_EQ(logins, 1);

    // The balance screen asks for the account and the withdrawals again.
    waitForRequests("AccountInfo");
    // The label changes only once the new AccountInfo reply reaches the screen, so this polls:
    // 12.5 minus 10 shows as 2.50.
    ASSERT_TRUE(runUntil([&] { return balance->moneyLabel().text() == "赏金\n2.50元"; }))
        << balance->moneyLabel().text();
    ASSERT_TRUE(settled(balance->page(2)));

    View* back = navigation->navigationBar().backItemView();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(ui.tap(back));
    advance(ViewController::kTransitionDuration + 0.1);
    // The back tap must land on the same balance screen instance, not on a new one.
    ASSERT_EQ(navigation->topViewController(), balance.get());
    EXPECT_NE(ui.find("赏金\n2.50元"), nullptr);
    ASSERT_TRUE(ui.tap("提现明细"));
    advance(0.5);
    // The new row sits above the one seeded in the fixture; its name also shows the request
    // carried AccountType "2".
    EXPECT_EQ(shownNames(balance->page(2)), (std::vector<std::string>{"提现到支付宝", "提现到微信"}));
    EXPECT_NE(ui.find("提现到支付宝"), nullptr);
    advance(1);  // the spinner fades
    EXPECT_FALSE(ui.snapshot("earn_balance_after_withdrawal").empty());
}

} // namespace
} // namespace vk::test
