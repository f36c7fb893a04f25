/*
 * Tests the personal centre in two layers. The first is the pure row builder, reduced to title,
 * value and action triples. The second is the live screen, pushed onto a navigation stack whose
 * root is a plain host screen. The fixture registers the screens the rows lead to, resets
 * analytics around each test and holds the pushed screen in centre so tests can release it. Tests
 * tap row titles and advance the clock past transitions, then read back the navigation stack, the
 * presented login screen, the service's requests and the analytics events.
 */
#include <memory>
#include <string>
#include <vector>

#include "LoginTestSupport.h"
#include "account/PersonalCenterRows.h"
#include "account/PersonalCenterViewController.h"
#include "account/SettingViewController.h"
#include "account/UserPwdViewController.h"
#include "earn/DetailedBillViewController.h"
#include "earn/MyTaskViewController.h"
#include "pay/PrepayViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/storage/SecureStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/BaseNavigationController.h"
#include "screens/BaseWebViewController.h"
#include "service/UserModuleData.h"
#include "wiring/ScreenRegistry.h"

namespace vk::test {
namespace {

// action holds a SettingModel's settingStyle as an int, so whole tables compare with ==.
struct Row {
    std::string title, value;
    int action;
    bool operator==(const Row&) const = default;
};

// Flattens sections into Rows while asserting that every row is disclosure style with no icon. A
// failing row is reported by its title.
std::vector<std::vector<Row>> simplified(const std::vector<std::vector<SettingModel>>& sections) {
    std::vector<std::vector<Row>> out;
    for (const auto& section : sections) {
        out.emplace_back();
        for (const auto& row : section) {
            EXPECT_EQ(row.style, SettingModel::kStyleDisclosure) << row.title;
            EXPECT_TRUE(row.icon.empty());
            out.back().push_back({row.title, row.value, int(row.settingStyle)});
        }
    }
    return out;
}

TEST(PersonalCenterRowsTest, RowsForANormalUserATestUserAndNobody) {
    UserModel normal;
    normal.ConsumerNo = "13800000001";
    normal.SellerName = "Velkor体验店";
    normal.SMinute = "120分钟";
    normal.Money = 12.5;
    normal.SelfGrade = "铜牌会员";
    UserModel tester = normal;
    tester.Level = UserModel::kTestUserLevel;
    UserModel rounding = normal;
    rounding.Money = 0.005;

    struct Case {
        const char* name;
        const UserModel* user;
        std::vector<std::vector<Row>> rows;
    };
    // The account section is the same for the normal user and the test user, with actions 4, 5 and
    // 6.
    const std::vector<Row> account = {{"切换账号", "13800000001", 4}, {"切换商家", "Velkor体验店", 5}, {"修改密码", "", 6}};
    // Each action number stays tied to its row, not its position. The test user's first section
    // drops the 赏金余额 and 我的任务 rows, skipping 1 and 3. With no user, every value is empty except
    // the balance, which shows 0.00元.
    const Case cases[] = {
        {"normal user",
         &normal,
         {{{"话费余额", "120分钟", 0}, {"赏金余额", "12.50元", 1}, {"等级", "铜牌会员", 2}, {"我的任务", "", 3}},
          account,
          {{"设置", "", 7}}}},
        {"test user", &tester, {{{"话费余额", "120分钟", 0}, {"等级", "铜牌会员", 2}}, account, {{"设置", "", 7}}}},
        {"nobody",
         nullptr,
         {{{"话费余额", "", 0}, {"赏金余额", "0.00元", 1}, {"等级", "", 2}, {"我的任务", "", 3}},
          {{"切换账号", "", 4}, {"切换商家", "", 5}, {"修改密码", "", 6}},
          {{"设置", "", 7}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(simplified(PersonalCenterRows::make(c.user)), c.rows);
    }
    // A balance of 0.005 shows as 0.01元, so the amount is rounded to two places rather than cut
    // off.
    EXPECT_EQ(PersonalCenterRows::make(&rounding)[0][1].value, "0.01元");
}

class PersonalCenterTest : public LoginTest {
protected:
    // root points at the navigation stack so that login screens presented by the rows can be
    // dismissed through it.
    void SetUp() override {
        LoginTest::SetUp();
        // The screens of other folders that the rows push, as the app registers them.
        ScreenRegistry::add(Route::Recharge, [] { return ViewController::make<PrepayViewController>(); });
        ScreenRegistry::add(Route::Bills, [] { return ViewController::make<DetailedBillViewController>(); });
        ScreenRegistry::add(Route::MyTasks, [] { return ViewController::make<MyTaskViewController>(); });
        AnalyticsClient::shared().reset();
        // A titled host screen sits under the centre, so popToRoot returns to it between cases.
        auto host = ViewController::make();
        host->setTitle("拨号盘");
        navigation = std::make_shared<BaseNavigationController>(host);
        appWindow->setRootViewController(navigation);
        root = navigation;
    }

    void TearDown() override {
        // The centre is released before the base teardown runs.
        centre.reset();
        AnalyticsClient::shared().reset();
        LoginTest::TearDown();
    }

    // Pushes without animation and lays out the window at once, so the cells already exist when a
    // test looks for a title.
    PersonalCenterViewController& openCentre() {
        centre = ViewController::make<PersonalCenterViewController>();
        navigation->push(centre, false);
        appWindow->layoutIfNeeded();
        return *centre;
    }

    std::string valueOf(const std::string& title) {
        for (auto* view : ui.findAll(title)) {
            for (View* v = view->superview(); v; v = v->superview()) {
                if (auto* cell = dynamic_cast<TableViewCell*>(v)) return cell->detailTextLabel()->text();
            }
        }
        return "<none>";
    }

    static bool recorded(const std::string& event) {
        for (const auto& name : AnalyticsClient::shared().events())
            if (name == event) return true;
        return false;
    }

    std::shared_ptr<BaseNavigationController> navigation;
    std::shared_ptr<PersonalCenterViewController> centre;
};

TEST_F(PersonalCenterTest, ShowsTheUsersValuesAndRecordsItsOpening) {
    logIn(sampleUser());
    PersonalCenterViewController& screen = openCentre();
    EXPECT_EQ(screen.title(), "个人中心");
    EXPECT_TRUE(recorded("PersonalCenter"));
    EXPECT_EQ(screen.tableView()->style(), TableView::Style::Grouped);
    EXPECT_EQ(valueOf("话费余额"), "100分钟");
    EXPECT_EQ(valueOf("赏金余额"), "12.50元");
    EXPECT_EQ(valueOf("切换账号"), "13800138000");
    EXPECT_EQ(valueOf("切换商家"), "Seller");
    ui.snapshot("account_personal_center");

    UserModel tester = sampleUser();
    tester.Level = UserModel::kTestUserLevel;
    logIn(tester);
    // Posting userInfoChanged makes the open screen rebuild its rows for the test user, which
    // leaves only two in the first section.
    NotificationCenter::defaultCenter().post(notification::userInfoChanged);
    EXPECT_EQ(screen.tableView()->numberOfRows(0), 2);
    EXPECT_EQ(ui.find("赏金余额"), nullptr);
    EXPECT_EQ(ui.find("我的任务"), nullptr);
    ui.snapshot("account_personal_center_test_user");
}

TEST_F(PersonalCenterTest, EveryRowOpensWhatItLeadsTo) {
    struct Case {
        const char* row;
        bool loggedIn;
        std::int64_t level;
        const char* pushedTitle;  // the title of the screen pushed, or "" for none
        const char* event;        // the analytics event, or ""
        bool loginPresented;
    };
    // 话费余额 pushes the top-up screen only for a level other than the test level. 切换账号 records its
    // event and presents login while the current user stays logged in. 修改密码 presents login when
    // nobody is logged in.
    const Case cases[] = {
        {"话费余额", true, 3, "话费充值", "", false},
        {"话费余额", true, UserModel::kTestUserLevel, "", "", false},
        {"赏金余额", true, 3, "我的余额", "", false},
        {"我的任务", true, 3, "我的任务", "", false},
        {"切换账号", true, 3, "", "ChangeAccount", true},
        {"修改密码", false, 3, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.loggedIn ? "" : " logged out") + " level " + std::to_string(c.level));
        AnalyticsClient::shared().reset();
        // Each case starts logged out with empty analytics, so events and login state come only
        // from this case.
        UserGlobal::sharedUserGlobal().reset();
        if (c.loggedIn) {
            UserModel user = sampleUser(5);
            user.Level = c.level;
            logIn(user);
        }
        openCentre();
        ASSERT_TRUE(ui.tap(c.row));
        advance(ViewController::kTransitionDuration + 0.1);
        if (*c.pushedTitle) {
            EXPECT_EQ(navigation->topViewController()->title(), c.pushedTitle);
        } else {
            EXPECT_EQ(navigation->topViewController(), centre.get()) << "nothing pushed";
        }
        if (*c.event) {
            EXPECT_TRUE(recorded(c.event));
        }
        auto login = presentedLogin();
        EXPECT_EQ(login != nullptr, c.loginPresented);
        // Any presented login screen must offer a back item. It is dismissed through root before
        // the login state is checked.
        if (login) {
            EXPECT_TRUE(login->showBackItem());
            root->dismiss(false);
            advance(ViewController::kTransitionDuration + 0.1);
        }
        if (c.loggedIn) {
            ASSERT_TRUE(UserGlobal::sharedUserGlobal().getIsLogin()) << "nobody was logged out";
            EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 5);
        }
        // Returns to the host and drops the centre, so the next case opens a new screen.
        navigation->popToRoot(false);
        centre.reset();
    }
}

TEST_F(PersonalCenterTest, LevelPasswordAndSettingsRowsOpenTheirScreens) {
    logIn(sampleUser(9));
    openCentre();
    ASSERT_TRUE(ui.tap("等级"));
    advance(ViewController::kTransitionDuration + 0.1);
    auto* web = dynamic_cast<BaseWebViewController*>(navigation->topViewController());
    ASSERT_NE(web, nullptr);
    // The query carries user 9, seller 7 and the stored credential of sampleUser(9), as the
    // expected address shows.
    EXPECT_EQ(web->urlString(), service.baseUrl() + "/h5/dj?UserId=9&SellerID=7&password=cred-xyz&OS=IOS");
    EXPECT_TRUE(recorded("AccountLevle"));
    navigation->pop(false);

    ASSERT_TRUE(ui.tap("修改密码"));
    advance(ViewController::kTransitionDuration + 0.1);
    auto* form = dynamic_cast<UserPwdViewController*>(navigation->topViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->vcType(), UserPwdForm::kChangePassword);
    navigation->pop(false);

    ASSERT_TRUE(ui.tap("设置"));
    advance(ViewController::kTransitionDuration + 0.1);
    EXPECT_NE(dynamic_cast<SettingViewController*>(navigation->topViewController()), nullptr);
}

TEST_F(PersonalCenterTest, MerchantSwitchWithTwoAccountsGoesThroughThePicker) {
    UserModel current = account(31, 22, "Velkor体验店", "cred-31");
    current.ConsumerNo = "13800000002";
    current.enablePassWord = "typed";
    logIn(current);
    // The current user is also archived on disk, so the test can later see the archive replaced by
    // the chosen account.
    UserModuleData::saveLoginUserToDisk(current);
    UserModel other = account(32, 23, "城东通讯", "cred-32");
    other.ConsumerNo = "13800000002";
    service.reply("Login", loginReply({current, other}));
    PersonalCenterViewController& screen = openCentre();

    ASSERT_TRUE(ui.tap("切换商家"));
    EXPECT_TRUE(recorded("ChangeBusiness"));
    // The picker opens only after the scripted reply arrives, so the loop is pumped until it
    // shows.
    ASSERT_TRUE(runUntil([&] { return picker() != nullptr; }));
    auto sent = service.requestsFor("Login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formMap()["phoneNo"], "13800000002");
    EXPECT_EQ(sent[0].formMap()["Password"], "cred-31") << "the stored credential, not hashed again";
    EXPECT_EQ(picker()->dataSource().size(), 2u);
    ui.snapshot("account_merchant_switch");

    ASSERT_TRUE(ui.tap("城东通讯"));
    // The choice takes effect on the tap itself, before any settling.
    EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 32);
    EXPECT_FALSE(hasSpinner(*screen.view()));
    settle();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(valueOf("切换商家"), "城东通讯") << "the rows follow the new merchant";
    auto archived = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->userId, 32);
    EXPECT_EQ(SecureStore::current()->get("Password"), "cred-32");
    // The remembered typed password is expected to come through the merchant switch unchanged.
    EXPECT_EQ(UserModuleData::getPassword(), "typed") << "the remembered password stays";
    EXPECT_EQ(navigation->topViewController(), &screen) << "the personal centre stays";
}

TEST_F(PersonalCenterTest, MerchantSwitchShowsThePickerForOneAccountAndAClosedPickerChangesNothing) {
    UserModel current = account(31, 22, "Velkor体验店", "cred-31");
    logIn(current);
    service.reply("Login", loginReply({current}));
    PersonalCenterViewController& screen = openCentre();
    ASSERT_TRUE(ui.tap("切换商家"));
    ASSERT_TRUE(runUntil([&] { return picker() != nullptr; }));
    EXPECT_EQ(picker()->dataSource().size(), 1u) << "even one account goes through the picker";
    // A tap at (10, 60) falls outside the picker and closes it unchosen. No login is counted, and
    // user 31 stays held.
    ASSERT_TRUE(ui.tapAt({10, 60}));
    EXPECT_EQ(picker(), nullptr);
    EXPECT_FALSE(hasSpinner(*screen.view()));
    settle();
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 31);
}

TEST_F(PersonalCenterTest, MerchantSwitchFailuresAndNobodyLoggedIn) {
    // A refusal: the message, the user as it was.
    logIn(account(31, 22, "Velkor体验店", "cred-31"));
    // A result of 0 is a refusal; its tip becomes the key window's message.
    service.reply("Login", nlohmann::json{{"result", 0}, {"tip", "手机号或密码错误"}});
    PersonalCenterViewController& screen = openCentre();
    ASSERT_TRUE(ui.tap("切换商家"));
    ASSERT_TRUE(runUntil([&] { return keyWindowMessage() == "手机号或密码错误"; }));
    EXPECT_FALSE(hasSpinner(*screen.view()));
    EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 31);
    // Clears the recorded requests, so the logged-out step below sees only its own.
    service.clearRequests();

    // Nobody logged in: nothing to ask with, so nothing is sent; the login screens come.
    UserGlobal::sharedUserGlobal().setUserModel(nullptr);
    // The logout notification lets the open screen refresh for having no user before the row is
    // tapped.
    NotificationCenter::defaultCenter().post(notification::logout);
    ASSERT_TRUE(ui.tap("切换商家"));
    advance(ViewController::kTransitionDuration + 0.1);
    settle();
    EXPECT_TRUE(service.requestsFor("Login").empty());
    EXPECT_FALSE(hasSpinner(*screen.view()));
    EXPECT_NE(presentedLogin(), nullptr);
}

TEST_F(PersonalCenterTest, RowsFollowLoginLogoutAndAccountChanges) {
    PersonalCenterViewController& screen = openCentre();
    EXPECT_EQ(valueOf("切换账号"), "");
    struct Step {
        const char* name;
        bool loggedIn;
        const char* notification;
        const char* phone;
    };
    const Step steps[] = {
        {"login", true, notification::login, "13800138000"},
        {"logout", false, notification::logout, ""},
        {"values changed", true, notification::userInfoChanged, "13800138000"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.loggedIn) logIn(sampleUser());
        else UserGlobal::sharedUserGlobal().setUserModel(nullptr);
        NotificationCenter::defaultCenter().post(step.notification);
        EXPECT_EQ(valueOf("切换账号"), step.phone);
    }
    // The weak pointer proves the screen is freed once popped and released. The later login post
    // then reaches no live screen.
    std::weak_ptr<PersonalCenterViewController> gone = centre;
    navigation->popToRoot(false);
    centre.reset();
    settle();
    EXPECT_TRUE(gone.expired());
    NotificationCenter::defaultCenter().post(notification::login);  // nobody left to hear it
    (void)screen;
}

} // namespace
} // namespace vk::test
