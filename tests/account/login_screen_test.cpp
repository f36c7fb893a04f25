/*
 * Exercises the login screen, its forms and the merchant picker through the LoginTest fixture.
 * Screens come up through the real presenter, time moves with advance and settle, and taps and
 * typing go through the ui driver. The tests cover layout arithmetic, prefilled fields, the back
 * item, and the registration and password forms. They also cover the order in which setUser stores
 * the user and posts the login notification, the picker's size, marking and lifetime, and full
 * logins against the scripted service, including what reaches standard error. Most tests loop over
 * a case table and reset shared state between cases.
 */
#include <memory>
#include <string>
#include <vector>

#include "LoginTestSupport.h"
#include "account/UserPwdViewController.h"
#include "common/QVImageValueView.h"
#include "platform/core/LogVerbosity.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/render/Image.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "service/Session.h"
#include "service/UserModuleData.h"

namespace vk::test {
namespace {

// An empty subclass gives these tests their own suite name over the LoginTest fixture.
class LoginScreenTest : public LoginTest {};

// ---- layout ---------------------------------------------------------------------

TEST_F(LoginScreenTest, LayoutScalesWithTheScreenHeight) {
    struct Case {
        double width, height;
    };
    // Three screen sizes; the first two share width 320, so between them only the height-scaled
    // offsets change.
    for (Case c : {Case{320, 480}, Case{320, 568}, Case{375, 667}}) {
        SCOPED_TRACE(c.height);
        DeviceProfile profile;
        profile.screenSize = {c.width, c.height};
        // The device is configured before the screen is made, and the frames are read right after.
        Device::configure(profile);
        auto screen = ViewController::make<LogInViewController>();
        View& view = *screen->view();
        const double W = c.width, H = c.height;

        EXPECT_EQ(view.frame(), (Rect{0, 0, W, H}));
        EXPECT_NE(dynamic_cast<ScrollView*>(&view), nullptr) << "the form scrolls";
        Rect phone = screen->userTextField().frame();
        // At 320×480 the phone field is (45, 190, 255, 30); at height 568 its y is 190×568/480 ≈
        // 224.8, which is why the later rows are checked relative to it.
        EXPECT_EQ(phone, (Rect{45, H * 190 / 480, W - 20 - 45, 30}));
        Rect password = screen->pwdTextField().frame();
        // line under the phone field: 5 below it, 2 high; the next row 20 below the line.
        EXPECT_DOUBLE_EQ(password.y, phone.maxY() + 5 + 2 + 20);
        EXPECT_EQ(password.x, phone.x);
        Rect find = screen->findPasswordButton().frame();
        // Chained at 320×480: password y = 220 + 27 = 247, the find button at (245, 294), login at
        // y 294 + 25 + 20 = 339, and register at 399, ending at 439, within 480.
        EXPECT_EQ(find, (Rect{W - 15 - 60, password.maxY() + 5 + 2 + 10, 60, 25}));
        Rect login = screen->logInButton().frame();
        EXPECT_DOUBLE_EQ(login.y, find.maxY() + H * 20 / 480);
        EXPECT_EQ(login.x, 15);
        EXPECT_EQ(login.width, W - 30);
        EXPECT_EQ(login.height, 40);
        EXPECT_EQ(screen->registerButton().frame(), (Rect{15, login.maxY() + 20, W - 30, 40}));
        EXPECT_LE(screen->registerButton().frame().maxY(), H) << "the whole form fits the screen";
    }
}

TEST_F(LoginScreenTest, FieldsAndButtonsAreSetUpAsTheFormNeeds) {
    auto held = presentLogin();
    ASSERT_TRUE(held);
    LogInViewController& screen = *held;
    EXPECT_EQ(screen.userTextField().placeholder(), "请输入手机号");
    EXPECT_EQ(screen.pwdTextField().placeholder(), "请输入密码");
    EXPECT_FALSE(screen.userTextField().isSecureTextEntry());
    EXPECT_TRUE(screen.pwdTextField().isSecureTextEntry());
    EXPECT_EQ(screen.userTextField().clearButtonMode(), TextField::ViewMode::Always);
    EXPECT_EQ(screen.findPasswordButton().tag(), LogInViewController::kFindPasswordTag);
    EXPECT_EQ(screen.registerButton().tag(), LogInViewController::kRegisterTag);
    // The buttons are looked up by their on-screen titles, the same strings the form test taps
    // later.
    EXPECT_NE(ui.find("找回密码"), nullptr);
    EXPECT_NE(ui.find("登 录"), nullptr);
    EXPECT_NE(ui.find("注 册"), nullptr);
    auto navi = presentedLogin();
    EXPECT_TRUE(navi->isNavigationBarHidden()) << "the login screen shows no bar";
}

TEST_F(LoginScreenTest, PrefillsTheRememberedLogin) {
    struct Case {
        const char* name;
        std::optional<std::string> phone, password;
        std::string shownPhone, shownPassword;
    };
    const Case cases[] = {
        {"both remembered", "13900001111", "keep me", "13900001111", "keep me"},
        {"phone only", "13900001111", std::nullopt, "13900001111", ""},
        {"nothing remembered", std::nullopt, std::nullopt, "", ""},
        {"empty values", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both stored keys are cleared before each case, so values from the previous case cannot
        // show through.
        UserDefaults::standard()->remove("userName");
        SecureStore::current()->remove("enablePassWord");
        // Absent values and empty strings are separate cases; both must end in empty fields.
        UserModuleData::saveAccountNo(c.phone, c.password);
        auto screen = ViewController::make<LogInViewController>();
        EXPECT_EQ(screen->userTextField().text(), c.shownPhone);
        EXPECT_EQ(screen->pwdTextField().text(), c.shownPassword);
        EXPECT_EQ(screen->pwdTextField().displayedText().find("keep"), std::string::npos)
            << "the password never shows as text";
    }
}

// ---- back item ------------------------------------------------------------------

TEST_F(LoginScreenTest, BackItemShowsOnlyWhenAskedAndLeavesTheUserAsItWas) {
    for (bool withBack : {false, true}) {
        SCOPED_TRACE(withBack);
        // A logged-in user is set first, so the test can check that neither leaving nor staying
        // changes who is logged in.
        UserGlobal::sharedUserGlobal().setUserModel(sampleUser(5));
        auto held = presentLogin(withBack);
        ASSERT_TRUE(held);
        LogInViewController& screen = *held;
        EXPECT_EQ(screen.showBackItem(), withBack);
        EXPECT_EQ(ui.isVisible(screen.backItem()), withBack);
        EXPECT_EQ(screen.backItem().frame(), (Rect{10, 20, 40, 40}));
        if (withBack) {
            ASSERT_TRUE(ui.tap(&screen.backItem()));
            advance(ViewController::kTransitionDuration + 0.1);
            EXPECT_EQ(presentedLogin(), nullptr);
            ASSERT_TRUE(UserGlobal::sharedUserGlobal().getIsLogin());
            EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 5) << "leaving logs nobody out";
        } else {
            // (30, 40) is the centre of the back item's frame (10, 20, 40, 40); with the item
            // hidden, this tap must not dismiss the screen.
            ui.tapAt({30, 40});
            advance(ViewController::kTransitionDuration + 0.1);
            EXPECT_NE(presentedLogin(), nullptr) << "there is no way back";
            // Dismissed by hand so the next iteration presents on a bare root.
            root->dismiss(false);
        }
        settle();
        // Zero login posts in both cases, because leaving the screen is not a login.
        EXPECT_EQ(logins, 0);
    }
}

// ---- registration and password forms -----------------------------------------------

TEST_F(LoginScreenTest, FormButtonsPushTheFormOfTheirKindWithItsBarAndComingBackHidesIt) {
    struct Case {
        const char* button;
        UserPwdForm::Type vcType;
        const char* typedPhone;
        const char* title;
    };
    // The third case types nothing: typeInto then only clears and taps, and the form's phone field
    // must come up empty.
    const Case cases[] = {
        {"注 册", UserPwdForm::kRegistration, "13712345678", "注册"},
        {"找回密码", UserPwdForm::kNewPassword, "13712345678", "设置新密码"},
        {"注 册", UserPwdForm::kRegistration, "", "注册"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " / " + c.typedPhone);
        auto held = presentLogin();
        ASSERT_TRUE(held);
        LogInViewController& screen = *held;
        auto navi = presentedLogin();
        typeInto(screen.userTextField(), c.typedPhone);
        ASSERT_TRUE(ui.tap(c.button));
        advance(ViewController::kTransitionDuration + 0.1);
        // Two controllers: the login screen at the bottom and the pushed form on top.
        ASSERT_EQ(navi->viewControllers().size(), 2u);
        auto* form = dynamic_cast<UserPwdViewController*>(navi->topViewController());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->vcType(), c.vcType);
        EXPECT_EQ(form->title(), c.title);
        ASSERT_TRUE(form->phoneNV());
        EXPECT_EQ(form->phoneNV()->valueTextField()->text(), c.typedPhone) << "the phone number comes along";
        EXPECT_FALSE(navi->isNavigationBarHidden()) << "the form has a bar";
        // Popped with animation, then time is advanced past the transition so the bar state is
        // read after it ends.
        navi->pop(true);
        advance(ViewController::kTransitionDuration + 0.1);
        EXPECT_EQ(navi->topViewController(), &screen);
        EXPECT_TRUE(navi->isNavigationBarHidden()) << "back on the login screen the bar hides again";
        // Each case dismisses and waits out the transition so the next presentLogin starts clean.
        root->dismiss(false);
        advance(ViewController::kTransitionDuration + 0.1);
    }
}

// ---- store sequence ---------------------------------------------------------------

TEST_F(LoginScreenTest, SetUserReplacesTheStoredUserDismissesAndPostsOnceOnTheNextPass) {
    // The earlier user is both in memory and on disk, with a remembered typed password, so each
    // later check can tell a replaced value from a kept one.
    UserModel earlier = account(11, 3, "旧商家", "cred-old");
    earlier.enablePassWord = "old typed";
    UserGlobal::sharedUserGlobal().setUserModel(earlier);
    UserModuleData::saveLoginUserToDisk(earlier);

    auto held = presentLogin();
    ASSERT_TRUE(held);
    LogInViewController& screen = *held;
    // A spinner in the login view, which setUser must clear.
    UIViewHelper::showProgressLoadingInView(*screen.view());
    UserModel chosen = account(12, 4, "新商家", "cred-new");
    // ConsumerNo becomes the remembered account number; no typed password is set here, so the
    // remembered one should stay.
    chosen.ConsumerNo = "13600000000";

    bool dismissingWhenPosted = false;
    std::int64_t heldWhenPosted = 0;
    // At posting time this observer records whether the root still presents something and which
    // user is held, which pins the order of dismissal, store and post.
    auto token = NotificationCenter::defaultCenter().addObserver(
        notification::login, nullptr, [&](const Notification&) {
            dismissingWhenPosted = root->presentedViewController() == nullptr;
            heldWhenPosted = UserGlobal::sharedUserGlobal().userModel()->userId;
        });
    screen.setUser(chosen);

    EXPECT_EQ(logins, 0) << "posted on the main queue, after setUser returned";
    EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 12);
    auto stored = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userId, 12);
    // The chosen user's server credential replaces cred-old in the secure store.
    EXPECT_EQ(SecureStore::current()->get("Password"), "cred-new");
    EXPECT_EQ(UserModuleData::getAccountNo(), "13600000000");
    EXPECT_EQ(UserModuleData::getPassword(), "old typed") << "no typed password: the remembered one stays";
    EXPECT_FALSE(hasSpinner(*screen.view()));

    // One pass of the main run loop delivers the deferred post.
    ASSERT_TRUE(RunLoop::main().runOnce());
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(dismissingWhenPosted) << "the dismissal has begun when observers hear of the login";
    EXPECT_EQ(heldWhenPosted, 12);
    // After the dismissal transition and a settle, any second post would have arrived by the next
    // check.
    advance(ViewController::kTransitionDuration + 0.1);
    settle();
    EXPECT_EQ(logins, 1) << "posted once";
    EXPECT_EQ(presentedLogin(), nullptr);
}

// ---- merchant picker ----------------------------------------------------------------

std::vector<UserModel> accounts(int count) {
    std::vector<UserModel> list;
    for (int i = 0; i < count; ++i)
        list.push_back(LoginTest::account(100 + i, 20 + i, "商家" + std::to_string(i + 1), "c" + std::to_string(i)));
    return list;
}

TEST_F(LoginScreenTest, PickerBoxFitsAtMostThreeRowsAndTheRestScroll) {
    struct Case {
        int rows;
        double boxHeight;
        bool scrolls;
    };
    const Rect screen = Screen::main().bounds();
    // The box is a 50-point header plus 50 points per row, for at most three rows. One row gives
    // 100 and three give 200; five still give 200, with the two extra rows scrolling.
    for (Case c : {Case{1, 100, false}, Case{2, 150, false}, Case{3, 200, false}, Case{5, 200, true}}) {
        SCOPED_TRACE(c.rows);
        auto picker = SelectRoleView::create();
        picker->showSelectRoleViewWithRoles(accounts(c.rows), nullptr);
        picker->layoutIfNeeded();
        double list = c.boxHeight - 50;
        EXPECT_EQ(picker->frame(), screen);
        EXPECT_EQ(picker->containerView()->frame(),
                  (Rect{30, (screen.height - list) / 2, screen.width - 60, c.boxHeight}));
        EXPECT_EQ(picker->mainTableView()->frame(), (Rect{0, 50, screen.width - 60, list}));
        EXPECT_EQ(picker->titleLabel()->text(), "    切换商家");
        EXPECT_EQ(picker->mainTableView()->numberOfRows(0), c.rows);
        auto& table = *picker->mainTableView();
        // Scrolling is judged by content taller than the table frame.
        EXPECT_EQ(table.contentSize().height > table.frame().height, c.scrolls) << "rows beyond three scroll";
        picker->removeFromSuperview();
    }
}

// Recursively searches the view tree for an image view holding this exact image object, compared
// by pointer.
bool showsImage(const View& view, const std::shared_ptr<Image>& image) {
    if (auto* iv = dynamic_cast<const ImageView*>(&view); iv && iv->image() == image) return true;
    for (const auto& sub : view.subviews())
        if (showsImage(*sub, image)) return true;
    return false;
}

TEST_F(LoginScreenTest, PickerMarksTheCurrentMerchantRowOfTheCurrentNumberOnly) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> currentSeller;  // nullopt: nobody logged in
        std::string currentPhone;                   // the rows' number is 13800138000
        int markedRow;                              // -1: none
    };
    const Case cases[] = {
        {"first login", std::nullopt, "", -1},
        {"switch from the second", 21, "13800138000", 1},
        {"unknown", 99, "13800138000", -1},
        {"logging into another number, whose merchants include the one left", 21, "13900000000", -1},
    };
    // The marked row shows this named image; the test stops here if the asset is missing.
    auto selected = Image::named("payicon_selected");
    ASSERT_TRUE(selected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in each case so the first-login case really has no user.
        UserGlobal::sharedUserGlobal().reset();
        if (c.currentSeller) {
            UserModel current = account(1, *c.currentSeller, "x", "c");
            current.ConsumerNo = c.currentPhone;
            UserGlobal::sharedUserGlobal().setUserModel(current);
        }
        auto picker = SelectRoleView::create();
        picker->showSelectRoleViewWithRoles(accounts(3), nullptr);
        picker->layoutIfNeeded();
        for (int row = 0; row < 3; ++row) {
            auto cell = picker->mainTableView()->cellForRow({0, row});
            ASSERT_TRUE(cell);
            // Exactly one row or none may show the image; per the cases, a mark needs both the
            // current seller and the current phone number to match.
            EXPECT_EQ(showsImage(*cell, selected), row == c.markedRow) << "row " << row;
        }
        picker->removeFromSuperview();
    }
}

TEST_F(LoginScreenTest, PickerLeavesTheWindowBeforeItReportsAndSurvivesItsOwnRemoval) {
    struct Case {
        const char* name;
        std::function<bool(UiDriver&)> act;
        std::int64_t reported;
    };
    const Case cases[] = {
        {"row chosen", [](UiDriver& d) { return d.tap("商家2"); }, 1},
        {"dimmed area", [](UiDriver& d) { return d.tapAt({10, 300}); }, SelectRoleView::kNoChoice},
        {"header inside the box is no way out", [](UiDriver& d) { return d.tap(d.find("切换商家", true)); }, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int64_t> reported;
        bool onWindowWhenReported = true;
        // The counter is captured by value into the block, so its use count drops back to 1 only
        // once the block, and the picker holding it, are destroyed.
        auto counter = std::make_shared<int>(0);
        {
            // Only the window holds the picker; the block holds the counter.
            SelectRoleView::create()->showSelectRoleViewWithRoles(
                accounts(3), [&, counter](std::int64_t row) {
                    ++*counter;
                    reported.push_back(row);
                    // picker() looks for the view on the key window, so false here means the
                    // picker left before it reported.
                    onWindowWhenReported = picker() != nullptr;
                });
        }
        ASSERT_TRUE(picker());
        ASSERT_TRUE(c.act(ui));
        if (c.reported == -2) {
            EXPECT_TRUE(reported.empty());
            EXPECT_TRUE(picker()) << "a tap inside the box keeps the picker";
            // Removed by hand so that the release check below can pass.
            picker()->removeFromSuperview();
        } else {
            EXPECT_EQ(reported, std::vector<std::int64_t>{c.reported});
            EXPECT_FALSE(onWindowWhenReported) << "the picker is gone when the block runs";
            EXPECT_EQ(*counter, 1);
        }
        // Settle lets deferred releases run before the use count is read.
        settle();
        EXPECT_EQ(counter.use_count(), 1) << "the picker and its block are released";
    }
}

TEST_F(LoginScreenTest, PickerReportsOnceEvenWhenLeavingTheWindowEndsItsLife) {
    struct Case {
        const char* name;
        std::function<void(SelectRoleView&)> act;
        std::int64_t reported;
    };
    // The handlers are called directly rather than through taps, on a picker whose only owner is
    // the window.
    const Case cases[] = {
        {"dimmed area", [](SelectRoleView& p) { p.clickedSelf(); }, SelectRoleView::kNoChoice},
        {"row chosen", [](SelectRoleView& p) { p.didSelectRow(*p.mainTableView(), {0, 2}); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int64_t> reported;
        auto counter = std::make_shared<int>(0);
        // raw serves only the single handler call; the local shared_ptr ends with the block scope,
        // leaving the window as the owner.
        SelectRoleView* raw = nullptr;
        {
            auto picker = SelectRoleView::create();
            picker->showSelectRoleViewWithRoles(accounts(3), [&reported, counter](std::int64_t row) {
                ++*counter;
                reported.push_back(row);
            });
            raw = picker.get();
        }
        // The window holds the picker's last reference; the block must
        // still be there once the picker has left it.
        c.act(*raw);
        EXPECT_EQ(reported, std::vector<std::int64_t>{c.reported});
        EXPECT_EQ(picker(), nullptr);
        settle();
        EXPECT_EQ(counter.use_count(), 1) << "the picker and its block are released";
    }
}

// ---- end to end over HTTP ------------------------------------------------------------

TEST_F(LoginScreenTest, LoginThroughTheServiceStoresTheUserAndPostsOnce) {
    UserModel user = account(42, 7, "东区商家", "server-cred");
    user.ConsumerNo = "13512345678";
    // The scripted service answers the Login request with result 1 and this single row.
    service.reply("Login", loginReply({user}));

    auto held = presentLogin();
    ASSERT_TRUE(held);
    LogInViewController& screen = *held;
    typeInto(screen.userTextField(), "13512345678");
    typeInto(screen.pwdTextField(), "secret");
    ASSERT_TRUE(ui.tap("登 录"));
    // runUntil drives the loops until the user is logged in; the sent form is checked afterwards.
    ASSERT_TRUE(runUntil([&] { return UserGlobal::sharedUserGlobal().getIsLogin(); }));

    auto sent = service.requestsFor("Login");
    ASSERT_EQ(sent.size(), 1u);
    auto form = sent[0].formMap();
    EXPECT_EQ(form["phoneNo"], "13512345678");
    EXPECT_EQ(form["Password"], "5eb65d433a752f20d1da4eb86c784c8a") << "MD5 hex of the typed password";
    // With nobody logged in yet, the request carries UserID -1 and SellerID 0.
    EXPECT_EQ(form["UserID"], "-1");
    EXPECT_EQ(form["SellerID"], "0");
    EXPECT_EQ(form["OS"], "IOS");
    EXPECT_EQ(sent[0].body.find("secret"), std::string::npos) << "the typed password never travels";

    auto archived = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->userId, 42);
    EXPECT_EQ(archived->SellerName, "东区商家");
    // The server's credential and the typed password are stored apart: Password holds the
    // credential, enablePassWord the typed text.
    EXPECT_EQ(SecureStore::current()->get("Password"), "server-cred");
    EXPECT_EQ(SecureStore::current()->get("enablePassWord"), "secret");
    EXPECT_EQ(UserModuleData::getAccountNo(), "13512345678");

    // Settle delivers the login post, advance finishes the dismissal, and the second settle lets
    // any second post arrive before the count is checked.
    settle();
    advance(ViewController::kTransitionDuration + 0.1);
    settle();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(presentedLogin(), nullptr);

    // Later requests carry the stored credential.
    UserModuleData::requestAccountInfo();
    auto info = waitForRequests("AccountInfo");
    ASSERT_EQ(info.size(), 1u);
    // The follow-up request sends the stored server credential, not the typed password, along with
    // the new user id.
    EXPECT_EQ(info[0].value("Password"), "server-cred");
    EXPECT_EQ(info[0].value("UserID"), "42");
}

TEST_F(LoginScreenTest, ATransportFailureShowsItsMessageAndKeepsTheForm) {
    // The connection drops with no body, so the failure happens below the reply level.
    service.reply("Login", ScriptedReply{.body = "", .dropConnection = true});
    auto held = presentLogin();
    ASSERT_TRUE(held);
    LogInViewController& screen = *held;
    typeInto(screen.userTextField(), "13512345678");
    typeInto(screen.pwdTextField(), "secret");
    ASSERT_TRUE(ui.tap("登 录"));
    // The spinner going away marks the end of the attempt.
    ASSERT_TRUE(runUntil([&] { return !hasSpinner(*screen.view()); }));
    settle();
    EXPECT_FALSE(keyWindowMessage().empty()) << "the failure is shown";
    EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
    EXPECT_NE(presentedLogin(), nullptr);
    // The typed password stays, so the person can retry without typing it again.
    EXPECT_EQ(screen.pwdTextField().text(), "secret");
    EXPECT_EQ(logins, 0);
}

TEST_F(LoginScreenTest, WithEveryDiagnosticOnTheStandardErrorNoSecretShows) {
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    const Case cases[] = {
        {"accepted", ScriptedReply::json(loginReply({account(42, 7, "东区商家", "server-cred-9f2")}))},
        {"refused", ScriptedReply::json({{"result", 0}, {"tip", "密码错误"}})},
        {"server error", ScriptedReply{"oops", 500, "text/plain"}},
        {"not JSON", ScriptedReply{"<html>", 200, "text/html"}},
    };
    const std::string password = "pw-Secret-77";
    // Verbose logging is turned on; QuietAgain turns it off when the test body exits, including an
    // early return from a failed ASSERT.
    log::setVerbose(true);
    struct QuietAgain {
        ~QuietAgain() { log::setVerbose(false); }
    } quietAgain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("Login", c.reply);
        // Standard error is captured per case, from presenting the screen through the account-info
        // request.
        testing::internal::CaptureStderr();
        auto held = presentLogin();
        ASSERT_TRUE(held);
        typeInto(held->userTextField(), "13512345678");
        typeInto(held->pwdTextField(), password);
        ASSERT_TRUE(ui.tap("登 录"));
        waitForRequests("Login");
        EXPECT_TRUE(runUntil([&] { return !hasSpinner(*held->view()); })) << "the spinner stayed";
        settle();
        UserModuleData::requestAccountInfo();
        settle();
        const std::string written = testing::internal::GetCapturedStderr();
        // Three forms of secret are searched for: the typed password, its hash from
        // Session::passwordHash, and the credential from the accepted reply.
        for (const std::string& secret : {password, Session::passwordHash(password), std::string("server-cred-9f2")})
            EXPECT_EQ(written.find(secret), std::string::npos) << secret << " in:\n" << written;
        if (presentedLogin()) root->dismiss(false);
        // Three seconds outlast the 2.5-second message HUD before the next case starts.
        advance(3);
        // Each case ends logged out with no recorded requests, so the next case's Login is counted
        // alone.
        UserGlobal::sharedUserGlobal().reset();
        service.clearRequests();
    }
}

// ---- gallery ---------------------------------------------------------------------

TEST_F(LoginScreenTest, GalleryLoginScreenAndMerchantPicker) {
    // Only the phone number is remembered, so the snapshot shows a prefilled phone with an empty
    // password.
    UserModuleData::saveAccountNo(std::string("13800138000"), std::nullopt);
    presentLogin(true);
    advance(1);
    EXPECT_FALSE(ui.snapshot("account_login").empty());

    // A current user with seller 21, for the picker to compare its rows against.
    UserGlobal::sharedUserGlobal().setUserModel(account(1, 21, "x", "c"));
    auto picker = SelectRoleView::create();
    picker->showSelectRoleViewWithRoles(accounts(4), nullptr);
    advance(1);
    auto image = ui.screenImage();
    ASSERT_TRUE(image);
    // The dim over the form and the white box in the middle.
    Color box = image->pixel(int(image->pixelWidth() / 2), int(image->pixelHeight() / 2));
    // Red and green both above 0.95 at the centre pixel means the white box, not the dimmed form,
    // covers the middle.
    EXPECT_GT(box.red, 0.95f);
    EXPECT_GT(box.green, 0.95f);
    EXPECT_FALSE(ui.snapshot("account_merchant_picker").empty());
}

} // namespace
} // namespace vk::test
