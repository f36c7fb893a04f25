// The real app in its window, driven with xdotool as a person would: the
// login screens that a fresh start shows, then the person icon, "赏金余额" in the personal centre, "提现" on the balance
// screen, the withdrawal form and its "确  定", and back to the balance
// screen, which asks for the withdrawals again. Runs where a display is
// (CI starts it under xvfb-run).

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "earn/CashingOutViewController.h"
#include "earn/DetailedBillViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "support/ServiceTest.h"
#include "text/ColorHelpers.h"
#include "widgets/QVImageValueView.h"
#include "widgets/Theme.h"

namespace vk::test {
namespace {

using namespace window;

// Where a person touches, in screen points, worked out by the app's own
// layout in this process.
struct Targets {
    LaunchLogInTargets logIn;
    Point personIcon, balanceRow, withdrawButton, nameField, accountField, amountField, submit, back;
    Point moneyCircle;
};

class WindowWithdrawTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (ServiceDouble* s : {&service, &appService}) {
            replyToLaunch(*s);
            s->reply("RuleList", {{"result", 1}, {"tip", "提现金额为整数元。"}});
            s->reply("MinuteList", {{"result", 1}, {"tip", ""}, {"total", 1}, {"page", 1}, {"records", 0},
                                    {"totalminute", 0}, {"rows", nlohmann::json::array()}});
        }
        user = sampleUser(42);
        user.ShopURL.reset();
        appService.reply("Login", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", {userJson(user)}}});
        appService.reply("Withdraw", {{"result", 1}, {"tip", "提现申请已提交"}});
    }

    // Launches the app here, on the same screen, and goes the same road,
    // noting where each target is when it is touched.
    Targets layout() {
        Targets t;
        // A fresh start: nobody is logged in, the login screens come first.
        auto launchLogIn = launchAndLogInHere(user);
        if (!launchLogIn) return t;
        t.logIn = *launchLogIn;
        auto* navigation = dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
        EXPECT_NE(navigation, nullptr);
        if (!navigation) return t;
        auto items = navigation->navigationBar().rightItemViews();
        EXPECT_EQ(items.size(), 1u);
        if (items.empty() || !items[0]) return t;
        t.personIcon = centre(ui.visibleRect(*items[0]));
        EXPECT_TRUE(ui.tap(items[0].get()));
        advance(1);

        View* row = ui.find("赏金余额");
        EXPECT_NE(row, nullptr);
        if (!row) return t;
        t.balanceRow = centre(ui.visibleRect(*row));
        EXPECT_TRUE(ui.tap(row));
        advance(1);
        auto* balance = dynamic_cast<DetailedBillViewController*>(navigation->topViewController());
        EXPECT_NE(balance, nullptr);
        if (!balance) return t;
        const Point circle = centre(ui.visibleRect(balance->moneyLabel()));
        t.moneyCircle = {circle.x - 45, circle.y};  // inside the circle, clear of its text
        t.withdrawButton = centre(ui.visibleRect(balance->cashingOutButton()));
        EXPECT_TRUE(ui.tap(&balance->cashingOutButton()));
        advance(1);
        auto* form = dynamic_cast<CashingOutViewController*>(navigation->topViewController());
        EXPECT_NE(form, nullptr);
        if (!form) return t;
        t.nameField = centre(ui.visibleRect(*form->nameView().valueTextField()));
        t.accountField = centre(ui.visibleRect(*form->accountView().valueTextField()));
        t.amountField = centre(ui.visibleRect(*form->numberView().valueTextField()));
        t.submit = centre(ui.visibleRect(form->submitButton()));
        View* back = navigation->navigationBar().backItemView();
        EXPECT_NE(back, nullptr);
        if (back) t.back = centre(ui.visibleRect(*back));
        return t;
    }

    UserModel user;
};

TEST_F(WindowWithdrawTest, APersonWithdrawsFromThePersonalCentreAndComesBackToTheBalance) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    ASSERT_NO_FATAL_FAILURE(startApp(appSettings(appService), &appService));
    auto click = [&](Point p) { return driver.click(p); };
    auto changesScreen = [&](const std::function<bool()>& act) { return driver.changesScreen(act); };
    auto type = [&](const std::string& text) { return driver.type(text); };
    const float tolerance = kWindowColorTolerance;

    // Nobody is logged in: the login screens a fresh start shows come first.
    ASSERT_NO_FATAL_FAILURE(logInWithAppService(targets.logIn, "13800138000", "20261214"));

    ASSERT_TRUE(changesScreen([&] { return click(targets.personIcon); })) << "the personal centre did not open";
    ASSERT_TRUE(changesScreen([&] { return click(targets.balanceRow); })) << "the balance screen did not open";
    ASSERT_TRUE(pollUntil([&] { return appService.requestsFor("MinuteList").size() >= 3; }, 30))
        << "the balance screen asked for no bills";
    auto balanceShown = settledSnapshot(shots);
    ASSERT_NE(balanceShown, nullptr);
    const Color accent = Theme::billAccent();
    EXPECT_TRUE(colorNear(at(*balanceShown, scale, targets.moneyCircle), accent, tolerance)) << "no balance circle";

    ASSERT_TRUE(changesScreen([&] { return click(targets.withdrawButton); })) << "the withdrawal screen did not open";
    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("RuleList").empty(); }, 30));
    // Digits only: xdotool types letters through keycodes it may remap.
    ASSERT_TRUE(changesScreen([&] { return click(targets.nameField); }));
    ASSERT_TRUE(type("7"));
    ASSERT_TRUE(changesScreen([&] { return click(targets.accountField); }));
    ASSERT_TRUE(type("1388"));
    ASSERT_TRUE(changesScreen([&] { return click(targets.amountField); }));
    ASSERT_TRUE(type("20"));
    const size_t billsBefore = appService.requestsFor("MinuteList").size();
    ASSERT_TRUE(click(targets.submit));

    ASSERT_TRUE(pollUntil([&] { return !appService.requestsFor("Withdraw").empty(); }, 30)) << "no Withdraw arrived";
    auto sent = appService.requestsFor("Withdraw");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("Minute"), "20");
    EXPECT_EQ(sent[0].value("AccountNo"), "1388");
    EXPECT_EQ(sent[0].value("AccountName"), "7");
    EXPECT_EQ(sent[0].value("AccountType"), "2");
    // The balance screen below asks for the withdrawals again.
    ASSERT_TRUE(pollUntil(
        [&] {
            auto all = appService.requestsFor("MinuteList");
            return all.size() > billsBefore && all.back().value("MinuteType") == "3" &&
                   all.back().value("CurrentPage") == "1";
        },
        30))
        << "the withdrawals were not asked for again";

    ASSERT_TRUE(pollUntil([&] { return settledSnapshot(shots, 10) != nullptr; }, 30));
    ASSERT_TRUE(changesScreen([&] { return click(targets.back); })) << "the back item did nothing";
    ASSERT_TRUE(showsAt(driver, targets.moneyCircle, accent, tolerance, 40)) << "the balance screen did not come back";
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
