// The recharge screen against the service double and the Alipay client's
// stand-in: what each button sends, what each answer shows, the order check
// on every return to the foreground, and bad answers.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "RechargeTestSupport.h"
#include "common/KZTPageSelectView.h"
#include "common/QVValueImageView.h"
#include "pay/PaySelectMoneyView.h"
#include "pay/PaySelectWayView.h"
#include "platform/core/Log.h"
#include "platform/core/LogVerbosity.h"
#include "platform/render/AssetCatalog.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "service/UserModuleData.h"

namespace vk::test {
namespace {

// Drives the phone-credit recharge screen, PrepayViewController, through taps, a scripted service
// and AlipayClient. The tests check the layout, the request each confirm sends, how each answer is
// shown, and the check of a held order on each return to the foreground. RechargeScreenTest adds
// confirm and typeCard to RechargeTest's helpers. AlipayRechargeTest adds payWithAlipay, whose
// paymentsBefore counter must go back to zero whenever AlipayClient is reset. Tests that need a
// particular product list script it before open(), because the screen asks for ProductList as soon
// as it is pushed. Loops over cases clear recorded requests and close alerts so that one case does
// not leak into the next.
class RechargeScreenTest : public RechargeTest {
protected:
    // Taps "确定充值" on the page that shows.
    void confirm() {
        // The lookup goes by the visible title, so it finds the confirm button of whichever page
        // is current. Both pages carry a button titled this way.
        View* button = ui.find("确定充值");
        // A fatal assertion in a void helper returns only from the helper. The calling test keeps
        // running, with this failure already recorded.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(ui.tap(button));
    }
    // Replaces the card field's content. Clearing first means a second card, as in
    // ASecondCardIsSentAsTypedAfterASuccess, is not appended to the first.
    void typeCard(const std::string& number) {
        TextField& field = *screen->cardNumViewInCardPay().textField();
        field.clear();
        ASSERT_TRUE(ui.tap(&field));
        // An empty number still taps the field, giving it focus, but types nothing. This is how
        // the empty-card case reaches the "请填写充值卡号" warning.
        if (!number.empty()) { ASSERT_TRUE(ui.type(number)); }
    }
};

// ---- layout -----------------------------------------------------------------------

TEST_F(RechargeScreenTest, BothPagesAreLaidOutTopDown) {
    open();
    // Every full-width frame below uses this width, and the confirm buttons use W - 20 with x =
    // 10, leaving a 10-point margin on each side.
    const double W = 320;
    EXPECT_EQ(screen->title(), "话费充值");
    // The page selector takes the top 44 points, so the first page's scroll view starts at y = 44
    // and runs to the bottom of the screen's view.
    EXPECT_EQ(screen->pageSelectView().frame(), (Rect{0, 0, W, 44}));
    EXPECT_EQ(screen->pageSelectView().titlesArray(), (std::vector<std::string>{"充值交费", "充值卡支付"}));
    ScrollView& first = screen->thirdPayContainerView();
    EXPECT_EQ(first.frame().y, 44);
    EXPECT_EQ(first.frame().maxY(), screen->view()->bounds().height);
    EXPECT_EQ(screen->phoneViewInThirdPay().frame(), (Rect{0, 10, W, 45}));
    // The phone row shows the logged-in user's ConsumerNo and is disabled, so the number charged
    // cannot be edited here.
    EXPECT_EQ(screen->phoneViewInThirdPay().textField()->text(), user.ConsumerNo);
    EXPECT_FALSE(screen->phoneViewInThirdPay().textField()->isEnabled());
    // The rows stack with gaps: money 100–230, pay way 275–374 (a 45-point gap), confirm 414–464
    // (a 40-point gap).
    EXPECT_EQ(screen->selectMoneyView().frame(), (Rect{0, 100, W, 130}));
    EXPECT_EQ(screen->selectPayWayView().frame(), (Rect{0, 275, W, 99}));
    EXPECT_EQ(screen->confirmBtnInThirdPay().frame(), (Rect{10, 414, W - 20, 50}));
    EXPECT_EQ(screen->confirmBtnInThirdPay().tag(), PrepayViewController::kThirdPayTag);
    // The content height is 564, which is the confirm button's bottom edge at 464 plus 100 points.
    EXPECT_EQ(first.contentSize(), (Size{W, 564}));
    EXPECT_NE(ui.find("充值金额"), nullptr);
    EXPECT_NE(ui.find("支付方式"), nullptr);
    // 12.50 is the reward balance of the fixture user, formatted with two decimals as in
    // BalanceTextHasTwoDecimals.
    EXPECT_NE(ui.find("12.50元"), nullptr) << "the reward balance beside its way";
    // Only the first page shows at opening. The card page is laid out but hidden.
    EXPECT_TRUE(screen->cardPayContainerView().isHidden());
    EXPECT_EQ(screen->cardNumViewInCardPay().frame(), (Rect{0, 54, W, 45})) << "overlaps the phone row by 1";
    // The card button sits 40 points below the card row, which ends at 54 + 45 = 99, so its y is
    // 139.
    EXPECT_EQ(screen->confirmBtnInCardPay().frame(), (Rect{10, 139, W - 20, 50}));
    EXPECT_EQ(screen->confirmBtnInCardPay().tag(), PrepayViewController::kCardPayTag);
    ASSERT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);
    EXPECT_NE(screen->navigationItem().rightBarButtonItems()[0]->image(), nullptr);
    // Opening the screen records exactly one analytics event. Every confirm case below expects its
    // own event after this one.
    EXPECT_EQ(events(), std::vector<std::string>{"FeeBalance"});
    // The three products, the first selected.
    EXPECT_EQ(screen->selectMoneyView().mainCollectionView()->numberOfItems(0), 3);
    EXPECT_EQ(screen->selectMoneyView().selectedRow(), 0);
    // The default selection is the first product and the reward-balance way, so a confirm with no
    // taps pays the first product from the balance.
    EXPECT_EQ(screen->selectPayWayView().selectedIndex(), PaySelectWayView::kRewardBalance);
    // Each shot call must produce a non-empty image, otherwise the test fails here.
    ASSERT_FALSE(shot("recharge_products_page").empty());
}

TEST_F(RechargeScreenTest, FiveProductsFillTheGridRowByRowFromTheLeft) {
    service.reply("ProductList", productsReply({product("P5", "5元", 5), product("P10", "10元", 10),
                                                product("P30", "30元", 30), product("P50", "50元", 50),
                                                product("P100", "100元", 100)}));
    open();
    auto& grid = *screen->selectMoneyView().mainCollectionView();
    ASSERT_EQ(grid.numberOfItems(0), 5);
    // Frames come from the layout, not from visible cells, so items outside the visible area can
    // be measured too.
    auto frame = [&](int item) { return grid.layout()->frameForItem({0, item}); };
    // The grid has three columns, so item 3 sits under item 0 and item 4 sits under item 1.
    for (int item = 3; item < 5; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(frame(item).x, frame(item - 3).x) << "not in the column above it";
        EXPECT_GT(frame(item).y, frame(item - 3).y);
    }
    // The second row holds only two boxes. Box 4 must end before the third column starts, at box
    // 2's x.
    EXPECT_LT(frame(4).maxX(), frame(2).x) << "a gap before the last box of the row";
    // Lets layout finish before the screenshot.
    advance(1);
    ASSERT_FALSE(shot("recharge_five_products").empty());
}

TEST_F(RechargeScreenTest, OpeningTheScreenAsksForNoPictureItHasNoNameFor) {
    // Without clearing the cache, a name already known to be missing would not be looked up again,
    // and its warning would not be logged during this test.
    AssetCatalog::shared().clearCache();  // a name found missing before is not looked up again
    // The mutex guards lines because the log listener may be called while this thread later reads
    // the vector.
    std::mutex mutex;
    std::vector<std::string> lines;
    log::setListener([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    open();
    settle();
    // The listener captures lines and the mutex by reference, so it is removed before they go out
    // of scope at the end of the test.
    log::setListener(nullptr);
    std::lock_guard lock(mutex);
    for (const auto& line : lines) EXPECT_EQ(line.find("no image asset"), std::string::npos) << line;
}

TEST_F(RechargeScreenTest, BalanceTextHasTwoDecimals) {
    // 3.456 rounds to 3.46, and 0 still shows both decimals.
    const std::pair<double, const char*> cases[] = {{12.5, "12.50元"}, {0, "0.00元"}, {3.456, "3.46元"}};
    for (const auto& [money, text] : cases) {
        UserModel held = user;
        held.Money = money;
        // balanceText takes no argument. It reads the money of whichever user is logged in, so
        // each case logs in a changed copy of the fixture user.
        logIn(held);
        EXPECT_EQ(PaySelectWayView::balanceText(), text);
    }
}

TEST_F(RechargeScreenTest, TheRewardBalanceFollowsTheAccountAfterAPayment) {
    UserModel held = user;
    held.Money = 8.5;
    logIn(held);
    service.reply("ProductList", productsReply({product("P5", "5元", 5), product("P10", "10元", 10)}));
    // Replies are scripted before open() so the first confirm already gets them: the payment
    // succeeds, and the follow-up AccountInfo carries 8.5 − 5 = 3.5 for the 5元 product.
    service.reply("MoneyPay", nlohmann::json{{"result", 1}, {"tip", ""}});
    UserModel after = held;
    after.Money = 3.5;
    service.reply("AccountInfo", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(after)}}});
    open();
    ASSERT_NE(ui.find("8.50元"), nullptr) << "the balance before paying";

    // Clearing requests here means the MoneyPay at index 0 below is the one this confirm sent.
    service.clearRequests();
    confirm();
    // A successful balance payment is followed by an AccountInfo request. Its reply is what
    // changes the balance row.
    waitForRequests("MoneyPay");
    waitForRequests("AccountInfo");
    ASSERT_TRUE(runUntil([&] { return ui.find("3.50元") != nullptr; })) << "the row reads the new balance";
    EXPECT_EQ(ui.find("8.50元"), nullptr) << "the old balance is gone";
    // No product was tapped, so the first product, P5, is the one paid.
    EXPECT_EQ(service.requestsFor("MoneyPay")[0].value("ProductID"), "P5");
    EXPECT_EQ(resultAlert(), "充值成功");
    closeAlert();
    ASSERT_FALSE(shot("recharge_balance_follows_account").empty());

    // A later change of the account (a withdrawal elsewhere) shows too.
    after.Money = 1.25;
    // Re-scripting AccountInfo and asking for it outside the screen checks that the row follows
    // the shared account data, not only the screen's own payments.
    service.reply("AccountInfo", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(after)}}});
    UserModuleData::requestAccountInfo();
    ASSERT_TRUE(runUntil([&] { return ui.find("1.25元") != nullptr; }));
}

// ---- what the buttons send ---------------------------------------------------------

TEST_F(RechargeScreenTest, ConfirmSendsByPageWayAndProduct) {
    struct Case {
        const char* name;
        // Entries are visible texts tapped before confirming. The product is tapped before the
        // way.
        const char* product;  // tapped first (nullptr: none)
        const char* way;      // tapped first (nullptr: none)
        bool cardPage;
        std::string card;
        const char* command;  // nullptr: nothing sent
        std::string key, value;
        // The analytics events expected after the case, starting with FeeBalance from opening. The
        // Alipay way is expected to record WechatPay.
        std::vector<std::string> events;
        // The HUD text expected when nothing is sent.
        const char* warning;
    };
    const Case cases[] = {
        {"reward balance, second product", "30元", nullptr, false, "", "MoneyPay", "ProductID", "P30",
         {"FeeBalance", "SJPay"}, nullptr},
        {"reward balance, first product", nullptr, "赏金充值", false, "", "MoneyPay", "ProductID", "P10",
         {"FeeBalance", "SJPay"}, nullptr},
        {"Alipay, third product", "50元", "支付宝充值", false, "", "QueryOrder", "ProductID", "P50",
         {"FeeBalance", "WechatPay"}, nullptr},
        {"card", nullptr, nullptr, true, "8888000011112222", "CardPay", "CardNo", "8888000011112222",
         {"FeeBalance", "CardPay"}, nullptr},
        {"card, empty", nullptr, nullptr, true, "", nullptr, "", "", {"FeeBalance"}, "请填写充值卡号"},
    };
    service.reply("MoneyPay", nlohmann::json{{"result", 1}, {"tip", ""}});
    service.reply("CardPay", nlohmann::json{{"result", 1}, {"tip", ""}});
    // One set of replies serves all cases, because each case sends at most one of these three
    // commands.
    service.reply("QueryOrder", orderReply("VK1", 50));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects events() to start again from the event recorded at opening, so the
        // analytics client is reinstalled before each open().
        AnalyticsClient::install(nullptr);
        open();
        service.clearRequests();
        if (c.product) { ASSERT_TRUE(ui.tap(c.product)); }
        if (c.way) { ASSERT_TRUE(ui.tap(c.way)); }
        if (c.cardPage) {
            ASSERT_TRUE(ui.tap("充值卡支付"));
            // Advances the clock so the page switch completes before the card field is used.
            ui.advance(0.4);
            typeCard(c.card);
        }
        confirm();
        if (c.command) {
            auto sent = waitForRequests(c.command);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].value(c.key), c.value);
            // Every payment command carries the fixture user's id and password next to its own
            // key.
            EXPECT_EQ(sent[0].value("UserID"), "42");
            EXPECT_EQ(sent[0].value("Password"), user.Password);
        } else {
            settle();
            EXPECT_EQ(message(), c.warning);
        }
        // Only the Alipay way sends QueryOrder. Its success leaves the payment with AlipayClient,
        // and no answer is given in this test.
        if (c.command && std::string(c.command) == "QueryOrder") {
            // The Alipay app holds the payment: the spinner stays until it returns.
            ASSERT_TRUE(runUntil([] { return !AlipayClient::shared().payments().empty(); }))
                << "the order did not reach the Alipay app";
            EXPECT_FALSE(AlipayClient::shared().payments()[0].result) << "nobody paid yet";
            EXPECT_TRUE(spinning()) << "the spinner went while the payment is out";
        } else {
            ASSERT_TRUE(runUntil([&] { return !spinning(); })) << "the spinner stayed";
        }
        settle();
        // Checks that the confirm sent no command other than the expected one. When nothing should
        // be sent, all three must be absent.
        for (const char* other : {"MoneyPay", "CardPay", "QueryOrder"})
            if (!c.command || std::string(other) != c.command) { EXPECT_TRUE(service.requestsFor(other).empty()) << other; }
        EXPECT_EQ(events(), c.events);
        closeAlert();
        // Clears the unanswered Alipay payment so the next case's payments() check starts empty.
        AlipayClient::shared().reset();
    }
}

TEST_F(RechargeScreenTest, RewardAndCardAnswersShowTheResult) {
    struct Case {
        const char* name;
        const char* command;
        ScriptedReply reply;
        // An empty string means the case expects no result alert at all.
        std::string alert;     // "" none
        std::string message;   // HUD text, "" none
        bool accountAsked;
        bool cardEmptied;
    };
    const Case cases[] = {
        {"balance paid", "MoneyPay", ScriptedReply::json({{"result", 1}, {"tip", "ok"}}), "充值成功", "", true, false},
        {"balance refused", "MoneyPay", ScriptedReply::json({{"result", 0}, {"tip", "赏金余额不足"}}), "",
         "赏金余额不足", false, false},
        {"balance unreadable", "MoneyPay", ScriptedReply::json({{"result", 1}, {"tip", {{"not", "text"}}}}), "", "", false, false},
        {"balance server error", "MoneyPay", ScriptedReply{"oops", 500, "text/plain"}, "", "", false, false},
        {"card paid", "CardPay", ScriptedReply::json({{"result", 1}, {"tip", ""}}), "充值成功", "", true, true},
        {"card refused", "CardPay", ScriptedReply::json({{"result", 0}, {"tip", "充值卡无效或已使用"}}), "",
         "充值卡无效或已使用", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the reply for this command before reopening, so each case gets its own answer.
        service.reply(c.command, c.reply);
        open();
        const bool card = std::string(c.command) == "CardPay";
        if (card) {
            ASSERT_TRUE(ui.tap("充值卡支付"));
            ui.advance(0.4);
            typeCard("123456789");
        }
        // Clearing after the card is typed means the AccountInfo count below only counts requests
        // caused by this confirm.
        service.clearRequests();
        confirm();
        waitForRequests(c.command);
        ASSERT_TRUE(runUntil([&] { return !spinning(); }));
        settle();
        EXPECT_EQ(resultAlert(), c.alert);
        // The HUD is only checked when a message is expected. Cases with an empty message do not
        // assert that nothing showed.
        if (!c.message.empty()) { EXPECT_EQ(message(), c.message); }
        if (c.accountAsked) waitForRequests("AccountInfo");
        // The second settle gives any late AccountInfo request the chance to arrive before it is
        // counted, so the zero cases really mean none was sent.
        settle();
        EXPECT_EQ(service.requestsFor("AccountInfo").size(), c.accountAsked ? 1u : 0u);
        if (card) { EXPECT_EQ(screen->cardNumViewInCardPay().textField()->text(), c.cardEmptied ? "" : "123456789"); }
        if (c.alert == "充值成功" && card) { ASSERT_FALSE(shot("recharge_result_card_paid").empty()); }
        closeAlert();
    }
}

TEST_F(RechargeScreenTest, ASecondCardIsSentAsTypedAfterASuccess) {
    service.reply("CardPay", nlohmann::json{{"result", 1}, {"tip", ""}});
    open();
    ASSERT_TRUE(ui.tap("充值卡支付"));
    ui.advance(0.4);
    typeCard("1111");
    confirm();
    waitForRequests("CardPay");
    // Waits for the success alert, because closing it before it shows would leave it open over the
    // second attempt.
    ASSERT_TRUE(runUntil([&] { return !resultAlert().empty(); }));
    closeAlert();
    typeCard("2222");
    confirm();
    // Waits until two CardPay requests exist. Index 1 is the one sent after the success.
    auto sent = waitForRequests("CardPay", 2);
    EXPECT_EQ(sent[1].value("CardNo"), "2222");
}

TEST_F(RechargeScreenTest, SwitchingPagesKeepsTheCardNumberAndTheSelections) {
    open();
    // 50元 is the third default product, so its row index is 2 when the first page is checked
    // again.
    ASSERT_TRUE(ui.tap("50元"));
    ASSERT_TRUE(ui.tap("支付宝充值"));
    ASSERT_FALSE(shot("recharge_alipay_selected").empty());
    ASSERT_TRUE(ui.tap("充值卡支付"));
    ui.advance(0.4);
    EXPECT_TRUE(screen->thirdPayContainerView().isHidden());
    EXPECT_FALSE(screen->cardPayContainerView().isHidden());
    typeCard("99887766");
    ASSERT_FALSE(shot("recharge_card_page").empty());
    // Tapping the other tab title switches back. The selections made before must survive both
    // switches.
    ASSERT_TRUE(ui.tap("充值交费"));
    ui.advance(0.4);
    EXPECT_FALSE(screen->thirdPayContainerView().isHidden());
    EXPECT_TRUE(screen->cardPayContainerView().isHidden());
    EXPECT_EQ(screen->selectMoneyView().selectedRow(), 2);
    EXPECT_EQ(screen->selectPayWayView().selectedIndex(), PaySelectWayView::kAlipay);
    ASSERT_TRUE(ui.tap("充值卡支付"));
    ui.advance(0.4);
    EXPECT_EQ(screen->cardNumViewInCardPay().textField()->text(), "99887766");
}

// ---- Alipay --------------------------------------------------------------------------

class AlipayRechargeTest : public RechargeScreenTest {
protected:
    // Opens the screen, picks Alipay and confirms; returns once the order
    // reached the client.
    void payWithAlipay(const char* product = "30元") {
        if (!screen) open();
        ASSERT_TRUE(ui.tap(product));
        ASSERT_TRUE(ui.tap("支付宝充值"));
        confirm();
        // Waits for a payment beyond those already seen, so each repeated call waits for its own
        // new payment and not an earlier one.
        ASSERT_TRUE(runUntil([&] { return AlipayClient::shared().payments().size() > paymentsBefore; }));
        ++paymentsBefore;
    }
    // The number of payments AlipayClient held after the last payWithAlipay. It must be reset to
    // zero together with AlipayClient.
    size_t paymentsBefore = 0;
};

TEST_F(AlipayRechargeTest, PaidOrderIsCheckedAndShowsTheResultAndNewTalkTime) {
    // The same order number appears in QueryOrder, CheckOrder and the signed order text, and the
    // paid check relies on it matching.
    service.reply("QueryOrder", orderReply("VK20261214", 30));
    service.reply("CheckOrder", orderReply("VK20261214", 30, 1));
    UserModel after = user;
    after.SMinute = "420分钟";
    service.reply("AccountInfo", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(after)}}});
    payWithAlipay();
    EXPECT_EQ(waitForRequests("QueryOrder")[0].value("ProductID"), "P30");
    EXPECT_TRUE(spinning()) << "the spinner stays while the payment runs";
    // After QueryOrder the screen holds the order it is paying, so it can check that order later.
    ASSERT_TRUE(screen->order());
    EXPECT_EQ(screen->order()->OrderNo, "VK20261214");
    auto payment = AlipayClient::shared().payments().at(0);
    // The order text sent to the payment client carries the number and the price, with the price
    // written to two decimals.
    EXPECT_NE(payment.orderText.find(R"(out_trade_no="VK20261214")"), std::string::npos);
    EXPECT_NE(payment.orderText.find(R"(total_fee="30.00")"), std::string::npos);
    // This scheme is the one that returnUrl uses in APaidResultByBothRoutesShowsOneAlert.
    EXPECT_EQ(payment.returnScheme, "XboUgbDSS");

    // Status 9000 through the return URL is the result the screen treats as paid. It makes the
    // screen ask CheckOrder for the held number.
    AlipayClient::shared().setNextResult("9000", "", AlipayClient::Route::ReturnUrl);
    auto checks = waitForRequests("CheckOrder");
    EXPECT_EQ(checks[0].value("OrderNo"), "VK20261214");
    ASSERT_TRUE(runUntil([&] { return !resultAlert().empty(); }));
    EXPECT_EQ(resultAlert(), "充值成功");
    EXPECT_FALSE(spinning());
    waitForRequests("AccountInfo");
    // The talk time scripted in the AccountInfo reply reaches the shared user model after the paid
    // check.
    ASSERT_TRUE(runUntil([&] { return UserGlobal::sharedUserGlobal().userModel()->SMinute == "420分钟"; }));
    ASSERT_FALSE(shot("recharge_result_paid").empty());
    closeAlert();

    // The order is let go: coming back to the foreground asks nothing more.
    EXPECT_FALSE(screen->order());
    ui.leaveAndReturn();
    settle();
    // Still only the one CheckOrder sent after the payment result.
    EXPECT_EQ(service.requestsFor("CheckOrder").size(), 1u);
    EXPECT_EQ(resultAlert(), "");
}

TEST_F(AlipayRechargeTest, StatusesOtherThanPaidShowTheClientsMessage) {
    struct Case {
        const char* status;
        const char* memo;
        AlipayClient::Route route;
    };
    // Each case is a status other than 9000 with its memo. Both delivery routes are covered.
    const Case cases[] = {
        {"6001", "用户中途取消", AlipayClient::Route::ReturnUrl},
        {"4000", "订单支付失败", AlipayClient::Route::Callback},
        {"6002", "网络连接出错", AlipayClient::Route::Callback},
    };
    service.reply("QueryOrder", orderReply("VK7", 30));
    service.reply("CheckOrder", orderReply("VK7", 30, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Reuses the same screen each round. The order held from the earlier round is replaced by
        // the new one.
        payWithAlipay();
        AlipayClient::shared().setNextResult(c.status, c.memo, c.route);
        ASSERT_TRUE(runUntil([&] { return !spinning(); }));
        settle();
        EXPECT_EQ(message(), c.memo);
        // Only the paid status triggers a CheckOrder. These statuses show the memo instead.
        EXPECT_TRUE(service.requestsFor("CheckOrder").empty()) << "nothing is checked";
        EXPECT_TRUE(screen->order()) << "the order stays held";
        if (std::string(c.status) == "6001") { ASSERT_FALSE(shot("recharge_alipay_cancelled").empty()); }
        // Advances the clock between rounds, after a message was shown, as the other loops here
        // do.
        ui.advance(3);
    }
}

TEST_F(AlipayRechargeTest, CheckOrderStatesShowTheirAlert) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::string alert;
        std::string message;
        bool held;
    };
    const Case cases[] = {
        {"paid", ScriptedReply::json(orderReply("VK9", 30, 1)), "充值成功", "", false},
        {"unpaid", ScriptedReply::json(orderReply("VK9", 30, 0)), "订单未支付", "", true},
        {"no state", ScriptedReply::json(orderReply("VK9", 30)), "订单未支付", "", true},
        {"state 2", ScriptedReply::json(orderReply("VK9", 30, 2)), "订单未支付", "", true},
        {"paid, but another order", ScriptedReply::json(orderReply("VK10", 30, 1)), "订单未支付", "", true},
        {"paid, no order number", ScriptedReply::json({{"result", 1}, {"tip", ""}, {"OrderNo", ""}, {"Price", 30}, {"State", 1}}),
         "订单未支付", "", true},
        {"refused", ScriptedReply::json({{"result", 0}, {"tip", "订单不存在"}}), "", "订单不存在", true},
        {"no order number", ScriptedReply::json({{"result", 1}, {"tip", ""}, {"Price", 30}}), "", "", true},
    };
    service.reply("QueryOrder", orderReply("VK9", 30));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("CheckOrder", c.reply);
        open();
        // AlipayClient is reset to an empty list of payments, so the counter must be zeroed too,
        // or payWithAlipay would wait for a payment that never comes.
        paymentsBefore = 0;
        AlipayClient::shared().reset();
        payWithAlipay();
        // Clearing after the QueryOrder means waitForRequests finds this round's CheckOrder.
        service.clearRequests();
        AlipayClient::shared().setNextResult("9000", "");
        waitForRequests("CheckOrder");
        ASSERT_TRUE(runUntil([&] { return !spinning(); }));
        EXPECT_EQ(resultAlert(), c.alert);
        if (!c.message.empty()) { EXPECT_EQ(message(), c.message); }
        // Only a paid answer releases the held order. Every other state keeps it for a later
        // check.
        EXPECT_EQ(screen->order().has_value(), c.held);
        if (c.alert == "订单未支付") { ASSERT_FALSE(shot("recharge_result_unpaid").empty()); }
        closeAlert();
        // Drops the screen so the next case starts from a fresh one with no held order.
        screen.reset();
    }
}

TEST_F(AlipayRechargeTest, EveryReturnToTheForegroundChecksTheHeldOrderUntilItIsPaid) {
    open();
    // A return to the foreground with no held order sends nothing.
    ui.leaveAndReturn();
    settle();
    EXPECT_TRUE(service.requestsFor("CheckOrder").empty()) << "no order, nothing asked";

    service.reply("QueryOrder", orderReply("VK5", 30));
    service.reply("CheckOrder", orderReply("VK5", 30, 0));
    payWithAlipay();
    AlipayClient::shared().setNextResult("6001", "用户中途取消");
    ASSERT_TRUE(runUntil([&] { return !spinning(); }));
    // round counts the CheckOrder requests so far, so the request at index round − 1 is the one
    // this return caused.
    for (size_t round = 1; round <= 2; ++round) {
        ui.leaveAndReturn();
        EXPECT_EQ(waitForRequests("CheckOrder", round).at(round - 1).value("OrderNo"), "VK5");
        ASSERT_TRUE(runUntil([&] { return !resultAlert().empty(); }));
        EXPECT_EQ(resultAlert(), "订单未支付");
        closeAlert();
    }
    // Once the answer says paid, the order is released and later returns stop asking.
    service.reply("CheckOrder", orderReply("VK5", 30, 1));
    ui.leaveAndReturn();
    waitForRequests("CheckOrder", 3);
    ASSERT_TRUE(runUntil([&] { return !resultAlert().empty(); }));
    EXPECT_EQ(resultAlert(), "充值成功");
    closeAlert();
    ui.leaveAndReturn();
    settle();
    // Three checks: two unpaid returns and the paid one. The fourth return asks nothing.
    EXPECT_EQ(service.requestsFor("CheckOrder").size(), 3u) << "a paid order is not asked again";
}

TEST_F(AlipayRechargeTest, APaidResultByBothRoutesShowsOneAlert) {
    service.reply("QueryOrder", orderReply("VK8", 30));
    service.reply("CheckOrder", orderReply("VK8", 30, 1));
    payWithAlipay();
    // Feeds the same paid result through the callback and then through the return URL, as the
    // payment app can deliver both.
    AliPayManager::shareAliPayManager().handleResultDic({{"resultStatus", "9000"}});
    AliPayManager::shareAliPayManager().handleOpenURL(AlipayClient::returnUrl("XboUgbDSS", "9000", ""));
    waitForRequests("CheckOrder");
    ASSERT_TRUE(runUntil([&] { return !resultAlert().empty(); }));
    settle();
    closeAlert();
    settle();
    // The first answer sends the check and shows the alert. The second finds no held order, or one
    // already handled, and adds nothing.
    EXPECT_EQ(resultAlert(), "") << "the second answer for the same order shows nothing";
}

TEST_F(AlipayRechargeTest, APaymentThatOutlivesItsScreenIsStillCheckedOnce) {
    service.reply("QueryOrder", orderReply("VK6", 30));
    service.reply("CheckOrder", orderReply("VK6", 30, 0));
    payWithAlipay();
    // The weak pointer shows whether anything besides the test still owns the screen after it is
    // popped.
    std::weak_ptr<PrepayViewController> gone = screen;
    navigation->pop(true);
    ui.advance(0.5);
    screen.reset();
    settle();
    EXPECT_TRUE(gone.expired()) << "nothing keeps the closed screen";
    // The Alipay app still holds the person's payment: its answer is heard.
    EXPECT_TRUE(AliPayManager::shareAliPayManager().hasCallback());
    AlipayClient::shared().setNextResult("9000", "");
    auto checks = waitForRequests("CheckOrder");
    EXPECT_EQ(checks.at(0).value("OrderNo"), "VK6");
    ASSERT_TRUE(runUntil([&] { return !resultAlert().empty(); }));
    // The unpaid alert appears over the window even though the screen that asked is gone.
    EXPECT_EQ(resultAlert(), PrepayViewController::kOrderUnpaid) << "the service's answer shows over the window";
    closeAlert();
    // With the screen gone no order is held: a return to the app asks nothing.
    ui.leaveAndReturn();
    settle();
    EXPECT_EQ(service.requestsFor("CheckOrder").size(), 1u);
    EXPECT_EQ(resultAlert(), "");
}

// ---- the spinner ends on every path ------------------------------------------------------

TEST_F(AlipayRechargeTest, ChangingTheWayWhileTheOrderIsOnItsWayEndsTheSpinner) {
    ScriptedReply slow = ScriptedReply::json(orderReply("VK3", 30));
    // heldBy keeps the QueryOrder reply back until release("order"), leaving the spinner up while
    // the way changes.
    slow.heldBy = "order";
    service.reply("QueryOrder", slow);
    open();
    ASSERT_TRUE(ui.tap("支付宝充值"));
    confirm();
    ASSERT_TRUE(service.waitUntilHeld("order")) << "no QueryOrder arrived";
    EXPECT_TRUE(spinning());
    // The spinner covers the screen's view; the way is changed underneath.
    screen->selectPayWayView().didSelectRow(*screen->selectPayWayView().mainTableView(), IndexPath::forRow(0, 0));
    service.release("order");
    ASSERT_TRUE(runUntil([&] { return !spinning(); }));
    // The order answer arrives after the way has changed, so it ends the spinner without starting
    // an Alipay payment.
    EXPECT_TRUE(AlipayClient::shared().payments().empty()) << "no payment starts";
}

TEST_F(AlipayRechargeTest, ASigningFailureShowsPaymentFailed) {
    // An unusable private key makes signing the order fail after QueryOrder has succeeded.
    installMerchantSettings([](nlohmann::json& s) { s["alipay"]["privateKey"] = "FAKE-NOT-A-KEY"; });
    service.reply("QueryOrder", orderReply("VK4", 30));
    open();
    ASSERT_TRUE(ui.tap("支付宝充值"));
    confirm();
    waitForRequests("QueryOrder");
    ASSERT_TRUE(runUntil([&] { return !spinning(); }));
    settle();
    EXPECT_EQ(message(), "支付失败");
    EXPECT_TRUE(AlipayClient::shared().payments().empty());
}

TEST_F(AlipayRechargeTest, APaidAnswerAboutAnotherOrderLeavesTheHeldOneUnpaid) {
    service.reply("QueryOrder", orderReply("VK11", 30));
    // CheckOrder says paid, but for VK12, while the screen holds VK11.
    service.reply("CheckOrder", orderReply("VK12", 30, 1));
    payWithAlipay();
    // Status 4000 does not check anything. The check only happens on the return to the foreground
    // below.
    AlipayClient::shared().setNextResult("4000", "订单支付失败");
    ASSERT_TRUE(runUntil([&] { return !spinning(); }));
    service.clearRequests();
    ui.leaveAndReturn();
    EXPECT_EQ(waitForRequests("CheckOrder").at(0).value("OrderNo"), "VK11");
    ASSERT_TRUE(runUntil([&] { return !resultAlert().empty(); }));
    EXPECT_EQ(resultAlert(), "订单未支付");
    ASSERT_FALSE(shot("recharge_result_other_order").empty());
    settle();
    // No AccountInfo is asked, because the held order was not confirmed as paid.
    EXPECT_TRUE(service.requestsFor("AccountInfo").empty()) << "nothing was paid";
    ASSERT_TRUE(screen->order());
    EXPECT_EQ(screen->order()->OrderNo, "VK11") << "the held order stays held";
    closeAlert();
}

TEST_F(AlipayRechargeTest, AnOrderWhoseTextsOrPriceCannotBeSignedIsRefused) {
    struct Case {
        const char* name;
        nlohmann::json change;
    };
    const Case cases[] = {
        {"a quote in the name", {{"Name", R"(5元"&total_fee="0.01)"}}},
        {"a control character in the description", {{"Describe", "充值\r\n30元"}}},
        {"a negative price", {{"Price", -5}}},
        {"a zero price", {{"Price", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json reply = orderReply("VK13", 5);
        // update merges the case's fields over a valid order reply, so each case differs in one
        // field only.
        reply.update(c.change);
        service.reply("QueryOrder", reply);
        // A paid CheckOrder answer is scripted so that any check sent after the refusal would show
        // up as a success alert.
        service.reply("CheckOrder", orderReply("VK13", 5, 1));
        open();
        AlipayClient::shared().reset();
        service.clearRequests();
        ASSERT_TRUE(ui.tap("支付宝充值"));
        confirm();
        waitForRequests("QueryOrder");
        ASSERT_TRUE(runUntil([&] { return !spinning(); }));
        settle();
        EXPECT_EQ(message(), "支付失败");
        if (std::string(c.name) == "a quote in the name") { ASSERT_FALSE(shot("recharge_order_refused").empty()); }
        EXPECT_TRUE(AlipayClient::shared().payments().empty()) << "nothing goes to the payment client";
        // A refused order is never held, so the later return to the foreground has nothing to
        // check.
        EXPECT_FALSE(screen->order()) << "a refused order is not held";
        ui.leaveAndReturn();
        settle();
        EXPECT_TRUE(service.requestsFor("CheckOrder").empty()) << "nothing more is asked";
        EXPECT_EQ(resultAlert(), "");
        ui.advance(3);
        screen.reset();
    }
}

TEST_F(RechargeScreenTest, AProductListAnsweredAfterTheScreenClosedIsNotRead) {
    // The first list is refused once the screen has closed: read, it would
    // log the failure and show its message. The second comes after it and is
    // read.
    ScriptedReply refused{R"({"result":0,"tip":"暂无充值产品"})", 200, "application/json"};
    // The first ProductList reply is held until the screen that asked for it has closed.
    refused.heldBy = "closed screen";
    service.replyOnce("ProductList", refused);
    // replyOnce queues replies in order, so the second screen's request gets this one-product
    // list.
    service.replyOnce("ProductList", ScriptedReply{productsReply({product("P10", "10元", 10)}).dump()});
    // Builds the window and navigation stack here instead of calling open(), so the first request
    // can be caught before the screen is popped.
    auto root = ViewController::make();
    navigation = ViewController::make<BaseNavigationController>(root);
    window = View::make<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    screen = ViewController::make<PrepayViewController>();
    navigation->push(screen, false);
    waitForRequests("ProductList", 1);
    std::weak_ptr<PrepayViewController> closed = screen;
    ASSERT_TRUE(spinning()) << "the list is on its way";

    log::setVerbose(true);
    // Captures stderr with verbose logging on, so any log of the late refusal can be seen.
    testing::internal::CaptureStderr();
    navigation->pop(false);
    screen.reset();
    settle();
    // Checked before the held reply is released, so this shows the screen was freed while its
    // request was still outstanding.
    const bool gone = closed.expired();
    service.release("closed screen");
    // Confirms the held refusal was actually written back, so its absence from the log and the HUD
    // means it was ignored.
    const bool refusalWritten = service.waitUntilAnswered("closed screen");

    // The same road again, from a new screen: its reply comes after the
    // closed screen's would have.
    screen = ViewController::make<PrepayViewController>();
    navigation->push(screen, false);
    waitForRequests("ProductList", 2);
    const bool answered = runUntil([&] { return !spinning(); });
    settle();
    const std::string logged = testing::internal::GetCapturedStderr();
    // The assertions come after capture and verbose logging are undone, so an early failure cannot
    // leave stderr captured for later tests.
    log::setVerbose(false);

    EXPECT_TRUE(gone) << "nothing keeps the closed screen";
    ASSERT_TRUE(refusalWritten);
    ASSERT_TRUE(answered);
    EXPECT_EQ(screen->selectMoneyView().mainCollectionView()->numberOfItems(0), 1) << "the later list is read";
    EXPECT_EQ(message(), "") << "the refusal for the closed screen shows nothing";
    // Nothing about the refused list was logged, even with verbose logging on.
    EXPECT_EQ(logged.find("ProductList"), std::string::npos) << logged;
}

TEST_F(RechargeScreenTest, NoProductAtTheSelectedPlaceSendsNothing) {
    struct Case {
        const char* name;
        std::vector<nlohmann::json> first, second;  // the list at opening, then after a pull
        const char* tapped;
    };
    const Case cases[] = {
        {"empty list", {}, {}, nullptr},
        {"selection beyond the end", {product("A", "A1", 1), product("B", "B2", 2), product("C", "C3", 3)},
         {product("A", "A1", 1)}, "C3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("ProductList", productsReply(c.first));
        open();
        if (c.tapped) { ASSERT_TRUE(ui.tap(c.tapped)); }
        service.reply("ProductList", productsReply(c.second));
        // Asks for the list again on the open screen. The second scripted reply replaces the
        // first.
        screen->requestProductList();
        ASSERT_TRUE(runUntil([&] { return !spinning(); }));
        settle();
        for (const char* way : {"赏金充值", "支付宝充值"}) {
            service.clearRequests();
            ASSERT_TRUE(ui.tap(way));
            confirm();
            settle();
            EXPECT_FALSE(spinning());
            // Both ways refuse to send and show this message instead, without a spinner.
            EXPECT_EQ(message(), "请选择充值金额");
            EXPECT_TRUE(service.requestsFor("MoneyPay").empty());
            EXPECT_TRUE(service.requestsFor("QueryOrder").empty());
            ui.advance(3);
        }
    }
}

// ---- bad answers and input ------------------------------------------------------------

TEST_F(RechargeScreenTest, ProductListsOfAnySizeOrShape) {
    std::vector<nlohmann::json> many;
    // Prices 0 to 499, so the list holds 500 items.
    for (int i = 0; i < 500; ++i) many.push_back(product("P" + std::to_string(i), std::to_string(i) + "元", i));
    nlohmann::json badPrice = product("X", "X元", 1);
    badPrice["Price"] = "十元";
    struct Case {
        const char* name;
        nlohmann::json reply;
        int shown;
        std::string message;
    };
    const Case cases[] = {
        {"none", productsReply({}), 0, ""},
        {"one", productsReply({product("P1", "1元", 1)}), 1, ""},
        {"500", productsReply(many), 500, ""},
        {"price not a number", productsReply({badPrice}), 0, ""},
        {"refused", {{"result", 0}, {"tip", "暂无充值产品"}}, 0, "暂无充值产品"},
        {"not JSON", "<html>", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A string case is sent as its raw text. Every other case goes out as a JSON body.
        if (c.reply.is_string()) service.reply("ProductList", ScriptedReply{c.reply.get<std::string>(), 200, "text/html"});
        else service.reply("ProductList", c.reply);
        open();
        EXPECT_FALSE(spinning());
        EXPECT_EQ(screen->selectMoneyView().mainCollectionView()->numberOfItems(0), c.shown);
        if (!c.message.empty()) { EXPECT_EQ(message(), c.message); }
        if (c.shown == 500) {
            // The grid scrolls inside its 130 points.
            EXPECT_GT(screen->selectMoneyView().mainCollectionView()->contentSize().height, 130);
            EXPECT_EQ(screen->selectMoneyView().frame().height, 130);
        }
        ui.advance(3);
    }
}

TEST_F(AlipayRechargeTest, AnOrderReplyWithoutANumberEndsQuietly) {
    // The reply has a name and price but no OrderNo.
    service.reply("QueryOrder", nlohmann::json{{"result", 1}, {"tip", ""}, {"Name", "x"}, {"Price", 30}});
    open();
    ASSERT_TRUE(ui.tap("支付宝充值"));
    confirm();
    waitForRequests("QueryOrder");
    ASSERT_TRUE(runUntil([&] { return !spinning(); }));
    // Without an order number nothing is held and nothing reaches the payment client. No message
    // is checked here.
    EXPECT_FALSE(screen->order());
    EXPECT_TRUE(AlipayClient::shared().payments().empty());
}

TEST_F(RechargeScreenTest, AVeryLongCardNumberEndsInAMessage) {
    // The number goes out as typed; whatever the service makes of it (here
    // the double refuses so large a request), the person sees a message.
    open();
    ASSERT_TRUE(ui.tap("充值卡支付"));
    ui.advance(0.4);
    // 10000 characters of '7'.
    const std::string number(10000, '7');
    // Sets the text directly instead of typing, which would be slow at this length. The field
    // keeps every character.
    screen->cardNumViewInCardPay().textField()->setText(number);
    EXPECT_EQ(screen->cardNumViewInCardPay().textField()->text().size(), number.size());
    confirm();
    ASSERT_TRUE(runUntil([&] { return !spinning(); }));
    settle();
    EXPECT_FALSE(message().empty());
    // The failure shows as a HUD message, never as the result alert.
    EXPECT_EQ(resultAlert(), "");
}

} // namespace
} // namespace vk::test
