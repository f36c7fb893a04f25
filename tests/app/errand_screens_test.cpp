// The user's errands as the screens send them: the person leaves the screen
// while the service's answer is on its way, and the answer still counts.
// Each row opens a screen, asks, goes back at once (the screen is gone), and
// only then lets the service answer: the reply is read, the command's side
// effects happen, and what the answer shows stands over whatever is in
// front. The fetches of a screen that has gone are not read.

#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "account/FeedBackViewController.h"
#include "account/LogInNaviViewController.h"
#include "account/LogInViewController.h"
#include "account/PersonalCenterViewController.h"
#include "account/UserPwdViewController.h"
#include "calling/CallingView.h"
#include "earn/CalendarView.h"
#include "earn/CashingOutViewController.h"
#include "earn/DepositViewController.h"
#include "earn/SignWallViewController.h"
#include "earn/SigninViewController.h"
#include "pay/PayRecordViewController.h"
#include "pay/PayTestSupport.h"
#include "pay/PrepayViewController.h"
#include "platform/clients/AlipayClient.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/AppReturn.h"
#include "platform/clients/ShareClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Hud.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "screens/BaseNavigationController.h"
#include "service/ErrandCommands.h"
#include "service/Errands.h"
#include "service/ServiceNames.h"
#include "service/UserModuleData.h"
#include "share/ShareManage.h"
#include "share/ShareViewController.h"
#include "support/AddressBookFixture.h"
#include "uncalled/ShareByAddrViewController.h"
#include "widgets/QVImageValueView.h"
#include "widgets/QVValueImageView.h"

namespace vk::test {
namespace {

// Runs each command that a screen sends through one fixed road: the row's reply is held behind a
// gate named after the row, the row opens its screen and sends the request, the person leaves, the
// test checks that the screen object has been freed, and only then does it release the gate. It
// then steps the clock until the count of errands under way, the text over the window and the
// row's side-effect check all hold. ErrandWorld supplies the window, the navigation stack, a
// logged-in user and canned replies for the fetches that screens make as they load. A second test
// checks that every command in kErrandCommands has a row, apart from two named ones. FetchScreens
// holds refusing replies for load fetches and checks that nothing of them shows. kDone is the
// plain success reply that most rows use.
const nlohmann::json kDone = {{"result", 1}, {"tip", ""}};

// Declared ahead because ErrandRow's std::function members take ErrandWorld& before the class is
// defined.
class ErrandWorld;

// One errand as a screen sends it.
struct ErrandRow {
    // The name also serves as the gate that the reply is held by, the suffix of the generated test
    // name and the snapshot name, so each row needs its own.
    const char* name;     // the test's name
    const char* command;  // the errand
    // The test body holds this reply under the row's name before ask runs; a null json
    // (MerchantSwitch) makes the body hold nothing, so prepare must hold the command itself under
    // that same name, because the body waits on that gate.
    nlohmann::json reply;
    // Scripts what else the road needs (may be empty).
    std::function<void(ErrandWorld&)> prepare;
    // Opens the screen and asks; the screen, held weakly.
    std::function<std::weak_ptr<const void>(ErrandWorld&)> ask;
    // Leaves the screen (empty: back to the first screen at once).
    std::function<void(ErrandWorld&)> leave;
    // What stands over the window after the answer ("": nothing of its own).
    std::string shows;
    // The command's side effects, seen once the answer is in (may be empty).
    std::function<bool(ErrandWorld&)> done;
    // Looked at last (may be empty).
    std::function<void(ErrandWorld&)> after;
    // Requests of the errand still on their way once it is answered (a
    // follow-up that `after` lets go).
    size_t stillUnderWay = 0;
};

// The app's first screen in its window, a user logged in, and the service
// answering what the screens fetch.
class ErrandWorld : public PayTest {
public:
    // What the rows use of the test's world.
    using ServiceTest::service;
    using ServiceTest::settle;
    using ServiceTest::waitForRequests;
    using TestEnvironment::advance;
    using TestEnvironment::dataRoot;
    using TestEnvironment::runUntil;
    using UiTest::ui;

    // The order matters: PayTest sets up the service and UI first, then analytics is cleared, a
    // fresh share client is installed and the share manager is reset, so no sheet from an earlier
    // test is counted by a row's after.
    void SetUp() override {
        PayTest::SetUp();
        AnalyticsClient::install(nullptr);
        shares = std::make_shared<ShareClient>();
        ShareClient::install(shares);
        ShareManage::resetSharedForTesting();
        // Sends app-return URLs to the Alipay manager, so a simulated payment result reaches the
        // recharge code the way the real app return would.
        AppReturn::setHandler([](const std::string& url) { AliPayManager::shareAliPayManager().handleOpenURL(url); });
        user = sampleUser();
        // This is the old password that the ChangedPassword row types in.
        user.enablePassWord = "0ld pass";
        logIn(user);
        // Stored on disk so that the LogIn row can see it replaced and the ChangedPassword row can
        // see it removed.
        UserModuleData::saveLoginUserToDisk(user);

        // These default replies answer the fetches that screens send while loading; rows that need
        // another answer (AccountInfo with 200分钟, for example) override them in prepare, before
        // ask runs.
        service.reply("AccountInfo", accounts({user}));
        service.reply("ProductList", {{"result", 1},
                                      {"tip", ""},
                                      {"rows", {{{"ID", "P10"}, {"Name", "10元话费"}, {"AppName", "10元"},
                                                 {"Describe", "100分钟"}, {"Price", 10}}}}});
        service.reply("RuleList", {{"result", 1}, {"tip", "规则"}});
        service.reply("PicAdvertList", {{"result", 1},
                                        {"tip", ""},
                                        {"rows", {{{"ID", 5}, {"PicName", "广告"}, {"PicFile", ""}, {"URL", ""},
                                                   {"Minute", 0.1}, {"SellerName", "商家"}, {"ViewTime", ""}}}}});
        service.reply("SignInList", {{"result", 1}, {"Days", 2}, {"TotalMinute", 0.2}, {"Minute", 0.1},
                                     {"Notify", false}, {"Today", false}, {"rows", nlohmann::json::array()},
                                     {"tip", "签到领赏金"}});
        service.reply("PayList", {{"result", 1}, {"tip", ""}, {"page", 1}, {"total", 1},
                                  {"rows", nlohmann::json::array()}});

        // The navigation starts with this single screen, and the test body expects the stack to be
        // back to exactly one screen after the answer.
        root = ViewController::make();
        root->setTitle("个人中心");
        navigation = ViewController::make<BaseNavigationController>(root);
        window = View::make<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // The observer is added after logIn, so the SetUp login is not counted; rows expecting
        // logins == 1 therefore see exactly one login caused by the errand.
        loginToken = NotificationCenter::defaultCenter().addObserver(notification::login, nullptr,
                                                                     [this](const Notification&) { ++logins; });
    }

    void TearDown() override {
        // The token is dropped first so that the lambda capturing this cannot run while the
        // fixture is being torn down.
        loginToken.reset();
        if (window) window->setHidden(true);
        window.reset();
        navigation.reset();
        root.reset();
        ShareManage::resetSharedForTesting();
        ShareClient::install(nullptr);
        AnalyticsClient::install(nullptr);
        PayTest::TearDown();
    }

    // Builds a successful reply with one row per user; two users, as in MerchantSwitch, give two
    // rows, and that reply brings up a picker.
    static nlohmann::json accounts(const std::vector<UserModel>& users) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& u : users) rows.push_back(userJson(u));
        return {{"result", 1}, {"tip", ""}, {"rows", rows}};
    }

    // Holds the command's replies behind the gate until the test opens it.
    void hold(const std::string& command, const nlohmann::json& reply, const std::string& gate) {
        // The gate name is what service.waitUntilHeld and service.release later refer to.
        ScriptedReply held = ScriptedReply::json(reply);
        held.heldBy = gate;
        service.reply(command, held);
    }

    // Pushes the screen, as a row of the first screen would, and lets it load.
    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        // Pushed without animation; advancing 0.1 and settling lets the screen load and send its
        // fetches before the row goes on.
        navigation->push(screen, false);
        advance(0.1);
        settle();
        return screen;
    }
    void backToFirstScreen() {
        // Pops without animation, but the clock still moves past the transition duration and
        // settles, so the popped screens are dropped and a weak pointer to them can expire.
        navigation->popToRoot(false);
        advance(ViewController::kTransitionDuration + 0.1);
        settle();
    }

    // phone defaults to empty for forms such as change-password, whose row passes none.
    std::shared_ptr<UserPwdViewController> form(UserPwdForm::Type type, const std::string& phone = {}) {
        auto form = ViewController::make<UserPwdViewController>();
        form->setVcType(type);
        form->setPhoneNumber(phone);
        return form;
    }
    static void fill(const std::shared_ptr<QVImageValueView>& row, const std::string& text) {
        // A null row is skipped, so filling a field the form type lacks does nothing.
        if (row) row->valueTextField()->setText(text);
    }

    // The login screens the presenter shows over the first screen.
    std::shared_ptr<LogInNaviViewController> presentLogin() {
        // Shows the login screens with a back item over the first screen, waits out the
        // transition, and returns what the navigation presents (null if that is not a login
        // navigation).
        UIViewHelper::showLoginViewControllerWithShowBackItem(true, nullptr);
        advance(ViewController::kTransitionDuration + 0.1);
        settle();
        return presentedLogin();
    }
    std::shared_ptr<LogInNaviViewController> presentedLogin() const {
        // Null when nothing is presented or when the presented controller is of another kind;
        // shared_from_this requires that the controller is already owned by a shared_ptr.
        auto* presented = navigation->presentedViewController();
        auto* login = dynamic_cast<LogInNaviViewController*>(presented);
        return login ? std::static_pointer_cast<LogInNaviViewController>(login->shared_from_this()) : nullptr;
    }

    std::shared_ptr<PrepayViewController> recharge() {
        // Waits for the ProductList request and for the product list to be filled from the default
        // P10 reply, so the confirm button has a product to pay for.
        auto screen = push(ViewController::make<PrepayViewController>());
        waitForRequests("ProductList");
        EXPECT_TRUE(runUntil([&] { return !screen->productList().empty(); }));
        advance(0.5);
        return screen;
    }

    // shows looks the text up in the UI, held tells whether a user is logged in, and asked counts
    // the requests sent for a command.
    bool shows(const std::string& text) const { return ui.find(text, true) != nullptr; }
    bool held() const { return UserGlobal::sharedUserGlobal().getIsLogin(); }
    size_t asked(const std::string& command) const { return service.requestsFor(command).size(); }

    UserModel user;
    std::shared_ptr<ShareClient> shares;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<BaseNavigationController> navigation;
    std::shared_ptr<Window> window;
    NotificationCenter::Token loginToken;
    int logins = 0;
};

// Lets gtest print a row as its name and command instead of raw bytes.
void PrintTo(const ErrandRow& row, std::ostream* os) { *os << row.name << " (" << row.command << ")"; }

template <class T>
std::weak_ptr<const void> weak(const std::shared_ptr<T>& object) {
    // Casting to const void lets rows of different screen types return one type; the weak pointer
    // does not keep the screen alive, so the body can tell from expired() whether leaving freed
    // it.
    return std::static_pointer_cast<const void>(object);
}

// Built fresh on each call; both the instantiation and the coverage test below read it.
std::vector<ErrandRow> errandRows() {
    using Pwd = UserPwdViewController;
    return {
        {"Feedback", "Feedback", kDone, nullptr,
         [](ErrandWorld& t) {
             auto s = t.push(ViewController::make<FeedBackViewController>());
             s->textView()->setText("通话清楚");
             s->submitBtnClicked();
             return weak(s);
         },
         nullptr, FeedBackViewController::kSentText, nullptr, nullptr},
        {"VerificationCode", "GetRandomCode", kDone, nullptr,
         [](ErrandWorld& t) {
             auto s = t.push(t.form(UserPwdForm::kRegistration, "13700000000"));
             s->getVerificationCode();
             return weak(s);
         },
         nullptr, Pwd::kCodeSentText, nullptr, nullptr},
        {"Registration", "Registry", kDone,
         [](ErrandWorld& t) {
             // The account that the automatic login will return has userId 77, which after later
             // waits for.
             UserModel fresh = t.user;
             fresh.userId = 77;
             fresh.ConsumerNo = "13700000000";
             // The automatic login after registering is held behind its own gate, so it stays
             // under way when the body checks, which is why the row's stillUnderWay is 1.
             t.hold("Login", ErrandWorld::accounts({fresh}), "automatic login");
         },
         [](ErrandWorld& t) {
             auto login = t.presentLogin();
             auto s = t.form(UserPwdForm::kRegistration, "13700000000");
             // The form goes on the presented login navigation, not the first screen's, as the
             // login screens would open it.
             login->push(s, false);
             t.advance(0.1);
             t.fill(s->verificationNV(), "1234");
             t.fill(s->newPwdNV(), "n3w pass");
             t.fill(s->confirmPwdNV(), "n3w pass");
             t.fill(s->inviteCodeNV(), "S22");
             s->submitBtnClicked();
             return weak(s);
         },
         [](ErrandWorld& t) {
             // Leaving means popping the form off the presented login navigation, because the form
             // lives there and not in the first screen's stack.
             t.presentedLogin()->pop(false);
             t.advance(ViewController::kTransitionDuration + 0.1);
             t.settle();
         },
         Pwd::kRegisteredText, [](ErrandWorld& t) { return t.asked("Login") == 1; },
         [](ErrandWorld& t) {
             // The automatic login goes on through the login screen the form came from.
             t.service.release("automatic login");
             // Once the held login is released, the user becomes account 77.
             ASSERT_TRUE(t.runUntil([&] { return UserGlobal::sharedUserGlobal().userModel()->userId == 77; }));
             t.advance(ViewController::kTransitionDuration + 0.1);
             t.settle();
             EXPECT_FALSE(t.presentedLogin()) << "the login screens left with the new account";
         },
         1},
        {"NewPassword", "Resetpassword", kDone, nullptr,
         [](ErrandWorld& t) {
             // The phone number is given up front, so only the code and the two password fields
             // are filled.
             auto s = t.push(t.form(UserPwdForm::kNewPassword, "13700000000"));
             t.fill(s->verificationNV(), "1234");
             t.fill(s->newPwdNV(), "n3w pass");
             t.fill(s->confirmPwdNV(), "n3w pass");
             s->submitBtnClicked();
             return weak(s);
         },
         nullptr, Pwd::kPasswordResetText, nullptr, nullptr},
        {"ChangedPassword", "ChangePassword", kDone, nullptr,
         [](ErrandWorld& t) {
             // No phone is given; the old password matches the enablePassWord that SetUp logged in
             // with.
             auto s = t.push(t.form(UserPwdForm::kChangePassword));
             t.fill(s->oldPwdNV(), "0ld pass");
             t.fill(s->newPwdNV(), "n3w pass");
             t.fill(s->confirmPwdNV(), "n3w pass");
             s->submitBtnClicked();
             return weak(s);
         },
         nullptr, Pwd::kPasswordChangedText,
         [](ErrandWorld& t) { return !t.held() && t.presentedLogin() != nullptr; },
         [](ErrandWorld& t) {
             // After a password change the user is logged out, the stored login is removed, and
             // the login screens come up with the account number and new password filled in.
             EXPECT_EQ(UserModuleData::getLoginUserFromDisk(), nullptr) << "the stored login is gone";
             EXPECT_EQ(UserModuleData::getPassword(), "n3w pass") << "the new password is the remembered one";
             auto login = t.presentedLogin()->logInViewController();
             EXPECT_EQ(login->pwdTextField().text(), "n3w pass");
             EXPECT_EQ(login->userTextField().text(), t.user.ConsumerNo);
         }},
        {"LogIn", "Login",
         ErrandWorld::accounts({[] {
             // Built by a lambda called in place so the reply is a single account, 77, that
             // differs from the SetUp user.
             UserModel other;
             other.userId = 77;
             other.ConsumerNo = "13700000000";
             other.Password = "cred-77";
             other.SellerID = 7;
             other.SellerName = "Seller";
             other.SMinute = "5分钟";
             return other;
         }()}),
         nullptr,
         [](ErrandWorld& t) {
             // The held screen here is the login view controller inside the presented navigation,
             // not the navigation itself.
             auto login = t.presentLogin()->logInViewController();
             login->userTextField().setText("13700000000");
             login->pwdTextField().setText("typed pw");
             login->requestLogIn();
             return weak(login);
         },
         [](ErrandWorld& t) {
             // Leaving dismisses the login screens, so the answer arrives with only the first
             // screen in front; shows is "" because nothing of its own stands over it.
             t.presentedLogin()->logInViewController()->dismissViewController();
             t.advance(ViewController::kTransitionDuration + 0.1);
             t.settle();
         },
         "", [](ErrandWorld& t) { return t.held() && UserGlobal::sharedUserGlobal().userModel()->userId == 77; },
         [](ErrandWorld& t) {
             // The new login is stored with the typed password, and exactly one login notification
             // was posted.
             auto stored = UserModuleData::getLoginUserFromDisk();
             ASSERT_TRUE(stored) << "the new login is stored";
             EXPECT_EQ(stored->userId, 77);
             EXPECT_EQ(UserModuleData::getPassword(), "typed pw");
             EXPECT_EQ(t.logins, 1);
         }},
        {"MerchantSwitch", "Login", nlohmann::json(),
         [](ErrandWorld& t) {
             // The reply stays null so the body holds nothing; prepare holds the two-account Login
             // reply under the row's name, which the body waits on.
             UserModel other = t.user;
             other.userId = 43;
             other.SellerID = 8;
             other.SellerName = "另一商家";
             t.hold("Login", ErrandWorld::accounts({t.user, other}), "MerchantSwitch");
         },
         [](ErrandWorld& t) {
             // The personal centre's own requestLogIn sends Login; with two accounts in the answer
             // it shows a picker naming the other seller.
             auto s = t.push(ViewController::make<PersonalCenterViewController>());
             s->requestLogIn();
             return weak(s);
         },
         nullptr, "另一商家", nullptr,
         [](ErrandWorld& t) {
             // The picker stands over the first screen; the choice switches.
             ASSERT_TRUE(t.ui.tap("另一商家"));
             // Choosing the other seller switches the user to 43 and posts one login.
             t.advance(1);
             t.settle();
             EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 43);
             EXPECT_EQ(t.logins, 1);
         }},
        {"AlipayOrder", "QueryOrder",
         {{"result", 1}, {"tip", ""}, {"OrderNo", "VK1"}, {"Name", "10元话费"}, {"Describe", "100分钟"}, {"Price", 10}},
         nullptr,
         [](ErrandWorld& t) {
             // The person taps the Alipay option and confirms; the QueryOrder reply is held, so no
             // payment starts before leaving.
             auto s = t.recharge();
             EXPECT_TRUE(t.ui.tap("支付宝充值"));
             s->confirmBtnClicked(PrepayViewController::kThirdPayTag);
             return weak(s);
         },
         nullptr, "", nullptr,
         [](ErrandWorld&) {
             EXPECT_TRUE(AlipayClient::shared().payments().empty())
                 << "a person who left before the order came pays nothing";
         }},
        {"AlipayCheck", "CheckOrder",
         {{"result", 1}, {"tip", ""}, {"OrderNo", "VK1"}, {"Price", 10}, {"State", 1}},
         [](ErrandWorld& t) {
             // QueryOrder is answered at once here, so the payment starts while the screen is
             // still open; only CheckOrder is held.
             t.service.reply("QueryOrder", {{"result", 1}, {"tip", ""}, {"OrderNo", "VK1"}, {"Name", "10元话费"},
                                            {"Describe", "100分钟"}, {"Price", 10}});
             UserModel after = t.user;
             after.SMinute = "200分钟";
             // The account read after the check reports 200分钟, which done looks for.
             t.service.reply("AccountInfo", ErrandWorld::accounts({after}));
         },
         [](ErrandWorld& t) {
             auto s = t.recharge();
             EXPECT_TRUE(t.ui.tap("支付宝充值"));
             s->confirmBtnClicked(PrepayViewController::kThirdPayTag);
             EXPECT_TRUE(t.runUntil([] { return !AlipayClient::shared().payments().empty(); }));
             // The next Alipay result is paid; the app-return handler set in SetUp carries it
             // back, and the screen then sends CheckOrder.
             AlipayClient::shared().setNextResult(AlipayClient::paid, "");
             // The Alipay app answers on the main queue: the screen then checks.
             EXPECT_TRUE(t.runUntil([&] { return t.asked("CheckOrder") > 0; }));
             return weak(s);
         },
         nullptr, PrepayViewController::kRechargeSucceeded,
         [](ErrandWorld&) { return UserGlobal::sharedUserGlobal().userModel()->SMinute == "200分钟"; },
         [](ErrandWorld& t) { EXPECT_TRUE(t.shows(PrepayViewController::kResultTitle)); }},
        {"RewardBalanceRecharge", "MoneyPay", {{"result", 1}, {"tip", ""}},
         [](ErrandWorld& t) {
             // Same account change as the check row: done passes only if the account is read again
             // after MoneyPay is answered.
             UserModel after = t.user;
             after.SMinute = "200分钟";
             t.service.reply("AccountInfo", ErrandWorld::accounts({after}));
         },
         [](ErrandWorld& t) {
             auto s = t.recharge();
             // Without the tap on the Alipay option, the same confirm tag sends MoneyPay, the
             // command this row holds.
             s->confirmBtnClicked(PrepayViewController::kThirdPayTag);
             return weak(s);
         },
         nullptr, PrepayViewController::kRechargeSucceeded,
         [](ErrandWorld&) { return UserGlobal::sharedUserGlobal().userModel()->SMinute == "200分钟"; },
         [](ErrandWorld& t) { EXPECT_TRUE(t.shows(PrepayViewController::kResultTitle)); }},
        {"CardRecharge", "CardPay", {{"result", 1}, {"tip", ""}},
         [](ErrandWorld& t) {
             UserModel after = t.user;
             after.SMinute = "200分钟";
             t.service.reply("AccountInfo", ErrandWorld::accounts({after}));
         },
         [](ErrandWorld& t) {
             auto s = t.recharge();
             // A card number must be in the field before the card-pay tag sends CardPay.
             s->cardNumViewInCardPay().textField()->setText("99887766");
             s->confirmBtnClicked(PrepayViewController::kCardPayTag);
             return weak(s);
         },
         nullptr, PrepayViewController::kRechargeSucceeded,
         [](ErrandWorld&) { return UserGlobal::sharedUserGlobal().userModel()->SMinute == "200分钟"; },
         [](ErrandWorld& t) { EXPECT_TRUE(t.shows(PrepayViewController::kResultTitle)); }},
        {"Withdrawal", "Withdraw", {{"result", 1}, {"tip", "提现申请已提交"}}, nullptr,
         [](ErrandWorld& t) {
             // The three withdrawal fields are filled before requestWithdraw sends the request.
             auto s = t.push(ViewController::make<CashingOutViewController>());
             s->nameView().valueTextField()->setText("张三");
             s->accountView().valueTextField()->setText("pay@example.invalid");
             s->numberView().valueTextField()->setText("10");
             s->requestWithdraw();
             return weak(s);
         },
         nullptr, "提现申请已提交", [](ErrandWorld& t) { return t.logins == 1; }, nullptr},
        {"SignIn", "SignIn", kDone, nullptr,
         [](ErrandWorld& t) {
             auto s = t.push(ViewController::make<SigninViewController>());
             s->signinBtnClicked();
             return weak(s);
         },
         nullptr, "", nullptr,
         [](ErrandWorld& t) {
             // The account is read once more after kAccountRefreshDelay, even though the screen is
             // gone.
             const size_t before = t.asked("AccountInfo");
             t.advance(BaseModuleData::kAccountRefreshDelay);
             EXPECT_EQ(t.waitForRequests("AccountInfo", before + 1).size(), before + 1)
                 << "the account is read again 3 seconds on";
         }},
        {"SignInRefused", "SignIn", {{"result", 0}, {"tip", "今天已经签过到了"}}, nullptr,
         [](ErrandWorld& t) {
             // A refused sign-in still counts: its tip must show over the first screen.
             auto s = t.push(ViewController::make<SigninViewController>());
             s->signinBtnClicked();
             return weak(s);
         },
         nullptr, "今天已经签过到了", nullptr, nullptr},
        {"SignInReminder", "SetSignInNotify", kDone, nullptr,
         [](ErrandWorld& t) {
             auto s = t.push(ViewController::make<SigninViewController>());
             // The reminder is switched on through the screen's calendar.
             s->remindBtnClicked(*s->calendar(), true);
             return weak(s);
         },
         nullptr, SigninViewController::kRemindSetText, nullptr, nullptr},
        {"AdCredit", "ViewPic", kDone, nullptr,
         [](ErrandWorld& t) {
             auto s = t.push(ViewController::make<DepositViewController>());
             // The ad list must be filled from the PicAdvertList reply before index 0 can be
             // viewed.
             EXPECT_TRUE(t.runUntil([&] { return !s->ADArray().empty(); }));
             s->requestViewPicWithIndex(0);
             return weak(s);
         },
         nullptr, "恭喜，获得0.10元赏金", nullptr,
         [](ErrandWorld& t) {
             const size_t before = t.asked("AccountInfo");
             t.advance(BaseModuleData::kAccountRefreshDelay);
             EXPECT_EQ(t.waitForRequests("AccountInfo", before + 1).size(), before + 1)
                 << "the account is read again 3 seconds on";
         }},
        {"Call", "Call", kDone, [](ErrandWorld& t) { t.service.reply("CancelCall", kDone); },
         [](ErrandWorld& t) {
             auto overlay = CallingView::open(std::string("张三"), "13700000000", {});
             t.advance(1);
             // The overlay is not pushed on the navigation; locking its weak pointer gives the
             // held reference, which must expire once the overlay closes.
             return std::weak_ptr<const void>(overlay.lock());
         },
         [](ErrandWorld& t) {
             // "挂断" closes the overlay and cancels the call.
             EXPECT_TRUE(t.ui.tap(CallingView::kHangUpTitle));
             // Waits out the closing animation plus a second, so the overlay is freed before the
             // body checks.
             t.advance(CallingView::kAnimationSeconds + 1);
             t.settle();
         },
         "", [](ErrandWorld& t) { return t.asked("CancelCall") == 1; }, nullptr},
        {"HangUp", "CancelCall", kDone, [](ErrandWorld& t) { t.service.reply("Call", kDone); },
         [](ErrandWorld& t) {
             // Call is answered at once, and the waiting text shows before hanging up, so
             // CancelCall is sent from an overlay in its waiting state.
             auto overlay = CallingView::open(std::string("张三"), "13700000000", {});
             t.waitForRequests("Call");
             EXPECT_TRUE(t.runUntil([&] { return t.shows(CallingView::kWaitingText); }));
             EXPECT_TRUE(t.ui.tap(CallingView::kHangUpTitle));
             return std::weak_ptr<const void>(overlay.lock());
         },
         [](ErrandWorld& t) {
             t.advance(CallingView::kAnimationSeconds + 1);
             t.settle();
         },
         "", nullptr, nullptr},
        {"Share", "ShareURL", {{"result", 0}, {"tip", "分享暂不可用"}}, nullptr,
         [](ErrandWorld& t) {
             // Tapping a share target sends ShareURL; the refused reply's tip must still show.
             auto s = t.push(ViewController::make<ShareViewController>());
             EXPECT_TRUE(t.ui.tap("微信好友"));
             return weak(s);
         },
         nullptr, "分享暂不可用", nullptr,
         [](ErrandWorld& t) { EXPECT_TRUE(t.shares->shares().empty()) << "the gone screen presents no sheet"; }},
        {"SmsInvitation", "SmsShare", kDone,
         [](ErrandWorld& t) {
             // Seeds an address book file under the test's data root so the screen lists one
             // contact.
             seedAddressBook(t.dataRoot / "AddressBook.vcf", {bookPerson("王", "小明", {"13712345678"})});
         },
         [](ErrandWorld& t) {
             auto s = t.push(ViewController::make<ShareByAddrViewController>());
             EXPECT_TRUE(t.runUntil([&] { return t.shows("王小明"); }));
             EXPECT_TRUE(t.ui.tap("王小明"));
             s->requestSmsShareWithPhoneNo();
             return weak(s);
         },
         nullptr, ShareByAddrViewController::kShared, nullptr,
         [](ErrandWorld& t) {
             // The first SmsShare request carries the chosen contact's number.
             EXPECT_EQ(t.service.requestsFor("SmsShare").at(0).value("PhoneNo"), "13712345678");
         }},
    };
}

// Each row becomes a test case of this fixture through GetParam.
class ErrandScreens : public ErrandWorld, public ::testing::WithParamInterface<ErrandRow> {};

TEST_P(ErrandScreens, TheAnswerCountsAfterThePersonLeftTheScreen) {
    const ErrandRow& row = GetParam();
    // prepare runs before the row's reply is held and before the screen opens, so scripted replies
    // are in place for its first requests.
    if (row.prepare) row.prepare(*this);
    if (!row.reply.is_null()) hold(row.command, row.reply, row.name);

    std::weak_ptr<const void> screen = row.ask(*this);
    // A failed expectation inside ask stops the test before waiting on a gate that may never be
    // reached.
    ASSERT_FALSE(HasFailure());
    // The request must be sitting behind the row's gate before the person leaves; otherwise
    // leaving would not come before the answer.
    ASSERT_TRUE(service.waitUntilHeld(row.name)) << "no " << row.command << " was sent";
    if (row.leave) row.leave(*this);
    else backToFirstScreen();
    // Extra clock and settling let the departed screen be released before its weak pointer is
    // checked.
    advance(0.5);
    settle();
    ASSERT_TRUE(screen.expired()) << "the screen has gone before the answer";

    // Releasing the gate lets the held answer arrive only after the screen is gone.
    service.release(row.name);
    // Animations (the login screens coming up) move with the clock.
    auto answered = [&] {
        return Errands::underWay() == row.stillUnderWay && (row.shows.empty() || shows(row.shows)) &&
               (!row.done || row.done(*this));
    };
    // At most 50 rounds, each running the loop up to 0.2 and then moving the clock 0.1, so
    // animations and delayed steps can finish without looping for ever.
    for (int step = 0; step < 50 && !answered(); ++step) {
        if (!runUntil(answered, 0.2)) advance(0.1);
    }
    // Each condition is checked again on its own so a failure names which part did not happen.
    EXPECT_EQ(Errands::underWay(), row.stillUnderWay) << "the answer was not read";
    if (!row.shows.empty()) {
        EXPECT_TRUE(shows(row.shows)) << "\"" << row.shows << "\" does not show over the window";
    }
    if (row.done) {
        EXPECT_TRUE(row.done(*this)) << "the command's side effects did not happen";
    }
    ASSERT_FALSE(HasFailure());
    settle();
    // Only the first screen must remain; a gone screen coming back would add to the stack.
    EXPECT_TRUE(navigation->viewControllers().size() == 1) << "nothing came back of the gone screen";
    if (row.after) row.after(*this);
    ui.snapshot(std::string("errand_after_leaving_") + row.name);
}

// Test names come from the rows' names, so each must be a distinct identifier.
INSTANTIATE_TEST_SUITE_P(Errands, ErrandScreens, ::testing::ValuesIn(errandRows()),
                         [](const ::testing::TestParamInfo<ErrandRow>& info) { return std::string(info.param.name); });

// Every errand of the table that a screen sends has its row above; the
// service's own tests have a row for each of the table.
TEST(ErrandScreenRows, EveryErrandAScreenSendsHasARow) {
    std::set<std::string> rows;
    for (const auto& row : errandRows()) rows.insert(row.command);
    // Commands in the table that no screen sends and that therefore need no row.
    std::set<std::string> sentByNoScreen = {"SendGift", "DownloadApp"};
    // Each command in kErrandCommands must be one of the rows' commands or in the set above.
    for (std::string_view command : kErrandCommands) {
        const std::string name(command);
        EXPECT_TRUE(rows.count(name) || sentByNoScreen.count(name)) << name << " has no row";
    }
}

// A screen's fetch: the person leaves while it is on its way, and nothing of
// its answer is read or shown.
struct FetchRow {
    // name labels the trace, and it is also the gate the refused reply is held by.
    const char* name;
    const char* command;
    std::function<std::weak_ptr<const void>(ErrandWorld&)> open;
};

// Reuses the errand fixture, with its window, user and default replies, for the fetch checks.
class FetchScreens : public ErrandWorld {};

TEST_F(FetchScreens, TheAnswerOfAScreenThePersonLeftIsNotRead) {
    const std::vector<FetchRow> rows = {
        {"products", "ProductList",
         [](ErrandWorld& t) { return weak(t.push(ViewController::make<PrepayViewController>())); }},
        {"withdrawal rules", "RuleList",
         [](ErrandWorld& t) { return weak(t.push(ViewController::make<CashingOutViewController>())); }},
        {"payment records", "PayList",
         [](ErrandWorld& t) { return weak(t.push(ViewController::make<PayRecordViewController>())); }},
        {"sign wall", "PicAdvertList",
         [](ErrandWorld& t) { return weak(t.push(ViewController::make<SignWallViewController>())); }},
    };
    // All rows run in one test, one after another, with the stack back at the first screen between
    // them.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Refused, so that a reply read would show its message.
        hold(row.command, {{"result", 0}, {"tip", "不该出现"}}, row.name);
        auto screen = row.open(*this);
        // The fetch must be held before leaving, or its answer could be read while the screen
        // still exists.
        ASSERT_TRUE(service.waitUntilHeld(row.name));
        backToFirstScreen();
        ASSERT_TRUE(screen.expired());
        service.release(row.name);
        settle();
        // After release and settling, no errand is left under way and the refusal's tip is not
        // shown.
        EXPECT_EQ(Errands::underWay(), 0u);
        EXPECT_FALSE(shows("不该出现")) << "the gone screen's answer was read";
    }
}

} // namespace
} // namespace vk::test
