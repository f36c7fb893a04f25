/*
 * Drives the cash-out form end to end against a scripted service: opening it sends a "RuleList"
 * request whose tip fills the rule label, and submitting sends a "Withdraw" request built from the
 * three typed fields and the chosen payment type. The CashingOutTest fixture scripts both calls to
 * succeed in SetUp. open() shows the screen and waits for the rule text, fill() types into the
 * name, account and amount fields, and withdrawEvents() counts analytics events. Table-driven
 * tests open a fresh screen for each case and pop it at the end, so no case works on another
 * case's screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EarnTestSupport.h"
#include "earn/CashingOutViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "widgets/QVImageValueView.h"

namespace vk::test {
namespace {

// Long enough to wrap in the rule label, which the layout test checks as a height above 30 points,
// and which open() waits for before returning.
constexpr const char* kRule = "提现金额为整数元，不超过当前赏金余额；提现申请将在1-3个工作日内处理。";

class CashingOutTest : public EarnTest {
protected:
    // Resets analytics so event counts start at zero. Both service calls are scripted with result
    // 1, so a test that does not reply again before opening gets a shown rule and an accepted
    // withdrawal.
    void SetUp() override {
        EarnTest::SetUp();
        AnalyticsClient::shared().reset();
        service.reply("RuleList", {{"result", 1}, {"tip", kRule}});
        service.reply("Withdraw", {{"result", 1}, {"tip", "提现申请已提交"}});
    }

    // Seeing the request does not mean its reply has been applied, so it then waits until the
    // label has text. EXPECT rather than ASSERT records a missing rule but still hands back the
    // screen. A test where the rule must stay empty cannot use this and calls show() itself.
    std::shared_ptr<CashingOutViewController> open() {
        auto screen = show(ViewController::make<CashingOutViewController>());
        waitForRequests("RuleList");
        EXPECT_TRUE(runUntil([&] { return !screen->roleLabel().text().empty(); })) << "the rule did not show";
        return screen;
    }

    // Types name, account and amount into each row's value text field in that order; empty or
    // blank strings are typed as given, which the validation cases rely on.
    void fill(CashingOutViewController& screen, const std::string& name, const std::string& account,
              const std::string& amount) {
        typeInto(*screen.nameView().valueTextField(), name);
        typeInto(*screen.accountView().valueTextField(), account);
        typeInto(*screen.numberView().valueTextField(), amount);
    }

    // Each matching name adds a bool to the count, so the result is the number of
    // "BalanceCashWithdrawal" events since the last analytics reset.
    int withdrawEvents() const {
        int count = 0;
        for (const auto& name : AnalyticsClient::shared().events()) count += name == "BalanceCashWithdrawal";
        return count;
    }
};

// Rows are 44 high but placed 43 apart (74, 117, 160), so each overlaps the one above by a point.
// The submit button sits 40 points under the last row (204 to 244) and is inset 10 on each side.
TEST_F(CashingOutTest, TheFormIsLaidOutAndTheRulesTakeTheirHeight) {
    auto screen = open();
    const double W = Screen::main().bounds().width;
    EXPECT_EQ(screen->title(), "提现");
    // The root view must be a ScrollView: the content size check below casts to it.
    EXPECT_NE(dynamic_cast<ScrollView*>(screen->view().get()), nullptr);
    EXPECT_TRUE(screen->leftBtn().isSelected());
    EXPECT_FALSE(screen->rightBtn().isSelected());
    EXPECT_EQ(screen->nameView().frame(), (Rect{0, 74, W, 44}));
    EXPECT_EQ(screen->accountView().frame(), (Rect{0, 117, W, 44}));
    EXPECT_EQ(screen->numberView().frame(), (Rect{0, 160, W, 44}));
    EXPECT_EQ(screen->submitButton().frame(), (Rect{10, 244, W - 20, 50}));
    EXPECT_EQ(screen->nameView().valueTextField()->placeholder(), "请输入真实姓名");
    EXPECT_EQ(screen->accountView().valueTextField()->placeholder(), "请输入账号");
    EXPECT_EQ(screen->numberView().valueTextField()->placeholder(), "请输入提现赏金");
    EXPECT_EQ(screen->numberView().valueTextField()->frame().x, 10);
    EXPECT_NE(ui.find("提现规则"), nullptr);
    EXPECT_NE(ui.find("选择支付类型: "), nullptr);

    Label& rules = screen->roleLabel();
    EXPECT_EQ(rules.text(), kRule);
    EXPECT_GT(rules.frame().height, 30) << "the rule wraps onto more lines";
    auto& scroll = static_cast<ScrollView&>(*screen->view());
    // The scroll content ends 70 points under the rule label's bottom, so a taller rule text
    // lengthens the scrollable area by the same amount.
    EXPECT_EQ(scroll.contentSize().height, rules.frame().maxY() + 70);
    EXPECT_EQ(service.requestsFor("RuleList")[0].value("AdvertPosID"), "10");
}

// With result 0 the tip is neither put in the label nor shown as a message. show() is used
// directly because open() would wait for rule text that never comes.
TEST_F(CashingOutTest, AFailedRuleRequestLeavesTheRulesEmptyWithoutAMessage) {
    service.reply("RuleList", {{"result", 0}, {"tip", "暂无规则"}});
    auto screen = show(ViewController::make<CashingOutViewController>());
    waitForRequests("RuleList");
    settle();
    EXPECT_EQ(screen->roleLabel().text(), "");
    EXPECT_EQ(message(), "");
}

// The two payment buttons act as a radio pair with one selected at a time, 支付宝 by default; tapping
// the selected one does not clear it.
TEST_F(CashingOutTest, TheChoiceMovesAndStays) {
    auto screen = open();
    ASSERT_TRUE(ui.tap("微信"));
    EXPECT_TRUE(screen->rightBtn().isSelected());
    EXPECT_FALSE(screen->leftBtn().isSelected());
    ASSERT_TRUE(ui.tap("微信"));
    EXPECT_TRUE(screen->rightBtn().isSelected()) << "tapping the chosen one keeps it";
    ASSERT_TRUE(ui.tap("支付宝"));
    EXPECT_TRUE(screen->leftBtn().isSelected());
    EXPECT_FALSE(screen->rightBtn().isSelected());
}

TEST_F(CashingOutTest, WhatIsTypedDecidesWhatIsSent) {
    struct Case {
        const char* name;
        const char* account;
        const char* amount;
        bool wechat;
        const char* shown;      // the message
        const char* minute;     // nullptr: nothing sent
        const char* accountType;
    };
    // Fields are checked in the order name, account, amount, and the first empty or blank one
    // stops the request with its placeholder as the message. An accepted amount is sent as a whole
    // number: "50.8" goes as "50", "abc" as "0", "-5" unchanged, and 30 digits as the largest
    // std::int64_t rather than a wrapped value. AccountType is "2" for 支付宝 and "1" for 微信.
    const Case cases[] = {
        {"", "", "", false, "请输入真实姓名", nullptr, nullptr},
        {"   ", "13800138000", "10", false, "请输入真实姓名", nullptr, nullptr},
        {"张三", "", "10", false, "请输入账号", nullptr, nullptr},
        {"张三", "   ", "10", false, "请输入账号", nullptr, nullptr},
        {"张三", "13800138000", "", false, "请输入提现赏金", nullptr, nullptr},
        {"张三", "13800138000", "  ", true, "请输入提现赏金", nullptr, nullptr},
        {"张三", "13800138000", "50.8", false, "提现申请已提交", "50", "2"},
        {"张三", "wx_zhang", "50.8", true, "提现申请已提交", "50", "1"},
        {"张三", "13800138000", "abc", false, "提现申请已提交", "0", "2"},
        {"张三", "13800138000", "-5", true, "提现申请已提交", "-5", "1"},
        {"张三", "13800138000", "123456789012345678901234567890", false, "提现申请已提交",
         "9223372036854775807", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.account + "|" + c.amount + (c.wechat ? "|微信" : "|支付宝"));
        auto screen = open();
        // open() itself sends RuleList, so requests and analytics are cleared after it; what is
        // counted below then belongs to this case's submit alone.
        service.clearRequests();
        AnalyticsClient::shared().reset();
        if (c.wechat) {
            ASSERT_TRUE(ui.tap("微信"));
        }
        fill(*screen, c.name, c.account, c.amount);
        ASSERT_TRUE(ui.tap("确  定"));
        if (c.minute) {
            auto sent = waitForRequests("Withdraw");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].value("Minute"), c.minute);
            EXPECT_EQ(sent[0].value("AccountType"), c.accountType);
            EXPECT_EQ(sent[0].value("AccountNo"), c.account);
            EXPECT_EQ(sent[0].value("AccountName"), c.name);
            // The message is read only after the spinner has left the key window, by which time
            // the reply has been handled.
            ASSERT_TRUE(runUntil([&] { return !keyWindowSpins(); }));
        }
        settle();
        EXPECT_EQ(message(), c.shown);
        // One analytics event for each sent request, and none when validation stops the submit.
        EXPECT_EQ(withdrawEvents(), c.minute ? 1 : 0);
        if (!c.minute) {
            EXPECT_TRUE(service.requestsFor("Withdraw").empty());
        }
        // A failed validation keeps what was typed, blanks included, while a success clears the
        // name field.
        const std::string kept = c.minute ? "" : c.name;
        EXPECT_EQ(screen->nameView().valueTextField()->text(), kept) << "a success empties the form";
        navigation->pop(false);
        advance(3);
    }
}

// Each Withdraw reply is held until the spinner has been checked, then released; whatever the
// reply, the spinner must go. Any success clears account and amount and posts the login
// notification once, counted by the fixture's logins. A refusal shows its tip and keeps the
// fields, and a server error or a non-JSON body must show some message, whatever its words.
TEST_F(CashingOutTest, EveryReplyEndsTheSpinner) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        const char* shown;
        bool emptied;
        int loginPosts;
    };
    // A success whose tip is missing or not a string shows no message but still clears the form
    // and posts the login notification.
    const Case cases[] = {
        {"success with a message", ScriptedReply::json({{"result", 1}, {"tip", "提现申请已提交"}}), "提现申请已提交",
         true, 1},
        {"success without a message", ScriptedReply{"{\"result\":1}"}, "", true, 1},
        {"success without a model", ScriptedReply{"{\"result\":1,\"tip\":{\"text\":1}}"}, "", true, 1},
        {"refused", ScriptedReply::json({{"result", 0}, {"tip", "赏金余额不足"}}), "赏金余额不足", false, 0},
        {"server error", ScriptedReply{"oops", 500}, nullptr, false, 0},
        {"not JSON", ScriptedReply{"<html>"}, nullptr, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held until the spinner has been seen.
        ScriptedReply reply = c.reply;
        // Each case holds its reply under its own name, so release() below frees only this case's
        // reply.
        reply.heldBy = c.name;
        service.reply("Withdraw", reply);
        auto screen = open();
        // Reset after open() so only posts caused by this submit are counted.
        logins = 0;
        fill(*screen, "张三", "13800138000", "20");
        ASSERT_TRUE(ui.tap("确  定"));
        // Once the request is known to be out with its reply still held, the spinner must be up.
        ASSERT_TRUE(service.waitUntilHeld(c.name)) << "no Withdraw arrived";
        settle();
        EXPECT_TRUE(keyWindowSpins());
        service.release(c.name);
        ASSERT_TRUE(runUntil([&] { return !keyWindowSpins(); })) << "the spinner goes";
        settle();
        // A null expected text means only that some non-empty message appears.
        if (c.shown) {
            EXPECT_EQ(message(), c.shown);
        } else {
            EXPECT_NE(message(), "") << "a failure says why";
        }
        EXPECT_EQ(screen->accountView().valueTextField()->text(), c.emptied ? "" : "13800138000");
        EXPECT_EQ(screen->numberView().valueTextField()->text(), c.emptied ? "" : "20");
        EXPECT_EQ(logins, c.loginPosts) << "the login notification once per success";
        navigation->pop(false);
        service.clearRequests();
        advance(3);
    }
}

// Finds a message that would break just before its unit and sends it as a refusal tip. The HUD's
// details label must then move the whole amount with its unit to the second line instead of
// leaving "3.50" at the end of the first.
TEST_F(CashingOutTest, AnAmountInAMessageStaysWithItsUnit) {
    // A message whose amount would end its first line with the unit cut off
    // onto the next one.
    const double room = Screen::main().bounds().width - 4 * Hud::margin;
    // room is the width left for HUD text after four margins. Widths are measured in the 17-point
    // system font, and a layout width of 0 is used here to measure text on a single line.
    TextStyle style;
    style.font = Font::system(17);
    auto widthOf = [&](const std::string& text) { return TextLayout::make(text, style, 0)->size().width; };
    // The beginnings of a sentence of Chinese characters (three bytes each).
    const std::string sentence = "赏金余额不足，您的赏金账户当前最多只可以提现的金额为";
    std::string prefix;
    // Tries ever longer endings of the sentence, three bytes at a time so each cut falls on a
    // character boundary. It stops at the first ending for which "3.50" still fits in room but
    // "3.50元" does not; with room 300, an ending measuring 298 with "3.50" and 315 with the unit
    // is taken.
    for (size_t bytes = 3; bytes <= sentence.size() && prefix.empty(); bytes += 3) {
        const std::string candidate = sentence.substr(sentence.size() - bytes);
        if (widthOf(candidate + "3.50") <= room && widthOf(candidate + "3.50元") > room) prefix = candidate;
    }
    ASSERT_FALSE(prefix.empty()) << "no message puts the amount at the end of a line in " << room << " points";
    const std::string tip = prefix + "3.50元";
    service.reply("Withdraw", ScriptedReply::json({{"result", 0}, {"tip", tip}}));
    auto screen = open();
    fill(*screen, "张三", "13800138000", "20");
    ASSERT_TRUE(ui.tap("确  定"));
    waitForRequests("Withdraw");
    ASSERT_TRUE(runUntil([&] { return message() == tip; }));
    advance(0.4);
    settle();
    Window* key = Application::shared().keyWindow();
    ASSERT_NE(key, nullptr);
    auto hud = Hud::topHud(*key);
    ASSERT_TRUE(hud);
    key->layoutIfNeeded();
    const Label& label = *hud->detailsLabel();
    const TextStyle shown = label.textStyle();
    // Lays the tip out again with the label's own style and frame width, so the line count
    // reflects the width the HUD gave it rather than room.
    auto laidOut = TextLayout::make(tip, shown, label.frame().width);
    ASSERT_EQ(laidOut->lineCount(), 2);
    // The widest line measuring the same as the prefix alone means the first line ends before
    // "3.50", so amount and unit went down together.
    EXPECT_NEAR(laidOut->size().width, TextLayout::make(prefix, shown, 0)->size().width, 0.5)
        << "\"3.50元\" goes down whole";
    EXPECT_FALSE(ui.snapshot("earn_withdraw_amount_message").empty());
}

// The Withdraw reply is held while the screen is popped, and the test's last strong reference is
// dropped at the end of the block. The spinner on the key window outlives the screen. Once
// released, the reply still ends the spinner and shows its tip, and the screen stays deallocated.
TEST_F(CashingOutTest, LeavingMidRequestChangesNothing) {
    ScriptedReply late{R"({"result":1,"tip":"提现申请已提交"})"};
    late.heldBy = "withdrawal";
    service.reply("Withdraw", late);
    std::weak_ptr<CashingOutViewController> weak;
    {
        auto screen = open();
        weak = screen;
        fill(*screen, "张三", "13800138000", "20");
        ASSERT_TRUE(ui.tap("确  定"));
        navigation->pop(false);
        settle();
    }
    ASSERT_TRUE(service.waitUntilHeld("withdrawal")) << "no Withdraw arrived";
    EXPECT_TRUE(keyWindowSpins()) << "the spinner stays while the request is out";
    service.release("withdrawal");
    ASSERT_TRUE(runUntil([&] { return !keyWindowSpins(); }));
    settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(message(), "提现申请已提交");
}

// Gallery snapshots; only that each is non-empty is checked.
TEST_F(CashingOutTest, GalleryShowsTheFormEmptyAndFilled) {
    auto screen = open();
    EXPECT_FALSE(ui.snapshot("earn_withdraw_empty").empty());
    ASSERT_TRUE(ui.tap("微信"));
    fill(*screen, "张三", "zhangsan_wx", "50");
    EXPECT_FALSE(ui.snapshot("earn_withdraw_filled").empty());
}

} // namespace
} // namespace vk::test
