/*
 * Tests the user password form in two layers: first the pure checks of
 * UserPwdForm::validationMessage for the registration, new-password and change-password kinds,
 * then the UserPwdViewController screen driven through the LoginTest fixture and its scripted
 * service double. The fixture opens the form either from the presented login screens or by pushing
 * it onto a fresh app navigation, fills its rows, taps submit, and then inspects sent requests,
 * on-screen messages, spinners, navigation and stored credentials. Simulated time moves only
 * through advance(), and runUntil and settle let asynchronous replies land. Each looping test
 * closes the form and resets the user global after every case, so the next case starts logged out.
 */
#include <memory>
#include <string>
#include <vector>

#include "LoginTestSupport.h"
#include "account/UserPwdForm.h"
#include "account/UserPwdViewController.h"
#include "platform/core/Timer.h"
#include "platform/crypto/Digest.h"
#include "platform/storage/SecureStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Utf8.h"
#include "platform/ui/Window.h"
#include "screens/BaseNavigationController.h"
#include "service/UserModuleData.h"
#include "text/ColorHelpers.h"
#include "widgets/QVImageValueView.h"
#include "widgets/Theme.h"
#include "widgets/UserInfoMinuteView.h"

namespace vk::test {
namespace {

using Type = UserPwdForm::Type;

// ---- the checks, apart from the screen ----------------------------------------

TEST(UserPwdFormRules, TheFirstFailingCheckGivesItsWarning) {
    // A warning of nullopt means the input passes every check for that kind.
    struct Case {
        const char* name;
        Type type;
        UserPwdForm::Input input;
        std::optional<std::string> warning;
    };
    // This input passes for every kind, and the lambdas below show its field order: phone, code,
    // old password, new password, confirmation, invite code.
    const UserPwdForm::Input full{"13700000000", "1234", "old", "new pw", "new pw", "C1001"};
    // Each case copies the passing input and changes only the fields it names, so its warning can
    // come only from those fields.
    auto with = [&](auto change) {
        UserPwdForm::Input in = full;
        change(in);
        return in;
    };
    // Together the cases fix the order of the checks. Registration checks phone, then code, then
    // that both passwords are present, then that they match, then the invite code, which reuses
    // the code warning. The mismatch-before-missing-invite case proves equality is checked first.
    // Blank phones are not trimmed and passwords compare exactly. New password skips the invite
    // code, and change skips phone and code but checks the old password first.
    const Case cases[] = {
        {"registration complete", UserPwdForm::kRegistration, full, std::nullopt},
        {"registration, no phone", UserPwdForm::kRegistration, with([](auto& i) { i.phone = ""; }), "请填写手机号"},
        {"registration, nothing at all", UserPwdForm::kRegistration, UserPwdForm::Input{}, "请填写手机号"},
        {"registration, no code", UserPwdForm::kRegistration, with([](auto& i) { i.code = ""; }), "请填写验证码"},
        {"registration, no password", UserPwdForm::kRegistration, with([](auto& i) { i.newPassword = ""; }),
         "请填写完整密码"},
        {"registration, no confirmation", UserPwdForm::kRegistration,
         with([](auto& i) { i.confirmPassword = ""; }), "请填写完整密码"},
        {"registration, passwords differ by a trailing space", UserPwdForm::kRegistration,
         with([](auto& i) { i.confirmPassword = "new pw "; }), "两次输入的密码必须一致"},
        {"registration, no invite code", UserPwdForm::kRegistration, with([](auto& i) { i.inviteCode = ""; }),
         "请填写验证码"},
        {"registration, mismatch before a missing invite code", UserPwdForm::kRegistration,
         with([](auto& i) { i.inviteCode = "", i.confirmPassword = "x"; }), "两次输入的密码必须一致"},
        {"registration, a phone of spaces passes", UserPwdForm::kRegistration, with([](auto& i) { i.phone = "  "; }),
         std::nullopt},
        {"new password complete, no invite code needed", UserPwdForm::kNewPassword,
         with([](auto& i) { i.inviteCode = ""; }), std::nullopt},
        {"new password, no code", UserPwdForm::kNewPassword, with([](auto& i) { i.code = ""; }), "请填写验证码"},
        {"new password, passwords differ", UserPwdForm::kNewPassword, with([](auto& i) { i.newPassword = "a"; }),
         "两次输入的密码必须一致"},
        {"change complete, no phone needed", UserPwdForm::kChangePassword,
         with([](auto& i) { i.phone = "", i.code = ""; }), std::nullopt},
        {"change, no old password", UserPwdForm::kChangePassword, with([](auto& i) { i.oldPassword = ""; }),
         "请填写旧密码"},
        {"change, no new password", UserPwdForm::kChangePassword, with([](auto& i) { i.newPassword = ""; }),
         "请填写完整密码"},
        {"change, no confirmation", UserPwdForm::kChangePassword, with([](auto& i) { i.confirmPassword = ""; }),
         "请填写完整密码"},
        {"change, passwords differ", UserPwdForm::kChangePassword, with([](auto& i) { i.confirmPassword = "b"; }),
         "两次输入的密码必须一致"},
        {"change, the same old and new password is allowed", UserPwdForm::kChangePassword,
         with([](auto& i) { i.oldPassword = "new pw"; }), std::nullopt},
    };
    // SCOPED_TRACE tags any failure with the case name, and comparing optionals tells "passes"
    // apart from any warning text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserPwdForm::validationMessage(c.type, c.input), c.warning);
    }
}

// ---- the screen ---------------------------------------------------------------------

class UserPwdFormTest : public LoginTest {
protected:
    // Scripts a successful code reply for every test, so tapping the code button starts a
    // count-down unless a test replies differently for that command.
    void SetUp() override {
        LoginTest::SetUp();
        service.reply("GetRandomCode", nlohmann::json{{"result", 1}, {"tip", "验证码已发送"}});
    }

    // The fixture's own hold on the form is dropped before the base teardown, so the form is freed
    // while the login environment still exists.
    void TearDown() override {
        held.reset();
        LoginTest::TearDown();
    }

    // The form of a kind, pushed from a login screen (types 1 and 3) or
    // from a screen of the app's own navigation (type 2).
    UserPwdViewController& open(Type type, const std::string& phone = "") {
        // For the change kind, a fresh app navigation with a personal-centre host becomes the
        // window root, and root and navigation both point at it. The other kinds present the login
        // screens and type the phone into the login user field, which later tests expect to see
        // copied into the form's phone row.
        if (type == UserPwdForm::kChangePassword) {
            auto host = ViewController::make();
            host->setTitle("个人中心");
            appNavigation = std::make_shared<BaseNavigationController>(host);
            appWindow->setRootViewController(appNavigation);
            root = appNavigation;
            navigation = appNavigation.get();
        } else {
            login = presentLogin();
            navigation = presentedLogin().get();
            login->userTextField().setText(phone);
        }
        // The tap uses a login-screen button title: the find-password button for the new-password
        // kind, the register button otherwise. For the change kind there is no such button and the
        // unchecked result is ignored.
        ui.tap(type == UserPwdForm::kNewPassword ? "找回密码" : "注 册");  // nothing to tap for type 2
        // The change form is built and pushed by hand, with its kind set before the push.
        if (type == UserPwdForm::kChangePassword) {
            auto form = ViewController::make<UserPwdViewController>();
            form->setVcType(type);
            navigation->push(form, true);
        }
        // Moves past the push transition so the form is the top controller before it is read.
        advance(ViewController::kTransitionDuration + 0.1);
        auto* form = dynamic_cast<UserPwdViewController*>(navigation->topViewController());
        EXPECT_NE(form, nullptr);
        // Keeps a shared owner so the returned reference stays valid until close or TearDown.
        // Tests that check destruction reset held themselves.
        held = std::dynamic_pointer_cast<UserPwdViewController>(form->shared_from_this());
        return *form;
    }

    // Closes what open() showed and lets `wait` seconds pass (for messages
    // still on screen), ready for the next case.
    void close(double wait) {
        // Only the login path presented anything, so only then is root dismissed. The change path
        // leaves the app navigation in place.
        if (login) root->dismiss(false);
        advance(ViewController::kTransitionDuration + wait);
        held.reset();
        login.reset();
    }

    // Rows a kind lacks are null and are skipped, so one Input can fill any kind's form.
    static void fill(const std::shared_ptr<QVImageValueView>& row, const std::string& text) {
        if (row) row->valueTextField()->setText(text);
    }

    static void fillAll(UserPwdViewController& form, const UserPwdForm::Input& in) {
        fill(form.phoneNV(), in.phone);
        fill(form.verificationNV(), in.code);
        fill(form.oldPwdNV(), in.oldPassword);
        fill(form.newPwdNV(), in.newPassword);
        fill(form.confirmPwdNV(), in.confirmPassword);
        fill(form.inviteCodeNV(), in.inviteCode);
    }

    // Sends a marker command and waits for it, so that what the form sent
    // before has reached the double.
    void waitForQuiet() {
        // The marker goes through the same NetworkHelper path as the form's requests. Its callback
        // firing means anything sent earlier has reached the double. The ASSERT here returns only
        // from this helper, not from the calling test.
        service.reply("Marker", nlohmann::json{{"result", 1}});
        Outcome<std::optional<RootModel>> marker;
        NetworkHelper::requestForModule<std::optional<RootModel>>(
            "Marker", RequestParams(), [](const nlohmann::json&) { return std::optional<RootModel>(RootModel{}); },
            marker.success(), marker.failure());
        ASSERT_TRUE(runUntil([&] { return marker.done(); }));
        settle();
    }

    // Sums requests over every command the form can send, so a zero proves that nothing at all
    // went out.
    size_t sentCount() const {
        size_t n = 0;
        for (const char* command : {"Registry", "ChangePassword", "Resetpassword", "GetRandomCode", "Login"})
            n += service.requestsFor(command).size();
        return n;
    }

    // Set only when the form was opened from the login screens, which is also what tells close()
    // to dismiss.
    std::shared_ptr<LogInViewController> login;
    // Set only for the change kind, which the later change tests use to count what is left on the
    // stack.
    std::shared_ptr<BaseNavigationController> appNavigation;
    // Non-owning pointer to whichever navigation the form was pushed on.
    NavigationController* navigation = nullptr;
    // Owning reference to the open form. It is dropped in close(), TearDown, or by tests that
    // watch the form die.
    std::shared_ptr<UserPwdViewController> held;
};

// Row layout: each row is 50 points high and starts 49 points below the previous one. The code
// button sits in the second row, 6 points from the right edge, and the submit button sits 70
// points under the confirmation row.
TEST_F(UserPwdFormTest, EachKindHasItsRowsInOrderWithTheirPlaceholders) {
    struct Case {
        Type type;
        const char* title;
        std::vector<std::string> placeholders;
        bool codeButton, helpButton;
    };
    const Case cases[] = {
        {UserPwdForm::kRegistration, "注册",
         {"领取话费的手机号码", "请输入验证码", "密码", "确定密码", "请输入邀请码"}, true, true},
        {UserPwdForm::kChangePassword, "修改密码", {"旧密码", "密码", "确定密码"}, false, false},
        {UserPwdForm::kNewPassword, "设置新密码", {"领取话费的手机号码", "请输入验证码", "密码", "确定密码"}, true,
         false},
    };
    const double W = Screen::main().bounds().width;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The change form needs a logged-in user; the reset at the end of each case undoes this.
        if (c.type == UserPwdForm::kChangePassword) logIn(sampleUser());
        UserPwdViewController& form = open(c.type, "13712345678");
        EXPECT_EQ(form.title(), c.title);
        // codeFrom is 1 only for the new-password kind, matching the Author value the code request
        // is expected to send.
        EXPECT_EQ(form.codeFrom(), c.type == UserPwdForm::kNewPassword ? 1u : 0u);
        std::vector<std::shared_ptr<QVImageValueView>> rows;
        // Rows are gathered in a fixed order with absent ones skipped, so placeholders compare by
        // position.
        for (const auto& row : {form.phoneNV(), form.verificationNV(), form.oldPwdNV(), form.newPwdNV(),
                                form.confirmPwdNV(), form.inviteCodeNV()})
            if (row) rows.push_back(row);
        ASSERT_EQ(rows.size(), c.placeholders.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->valueTextField()->placeholder(), c.placeholders[i]);
            // Example: with W of 320, row 2 is {0, 98, 320, 50}. It ends at 148 while row 3 starts
            // at 147.
            EXPECT_EQ(rows[i]->frame(), (Rect{0, 49.0 * double(i), W, 50})) << "rows overlap by one point";
        }
        for (const auto& row : {form.oldPwdNV(), form.newPwdNV(), form.confirmPwdNV()}) {
            if (!row) continue;
            EXPECT_TRUE(row->valueTextField()->isSecureTextEntry());
            EXPECT_EQ(row->valueTextField()->clearButtonMode(), TextField::ViewMode::Always);
        }
        if (form.phoneNV()) {
            EXPECT_EQ(form.phoneNV()->valueTextField()->text(), "13712345678");
            EXPECT_EQ(form.phoneNV()->valueTextField()->keyboardType(), TextField::KeyboardType::PhonePad);
        }
        EXPECT_EQ(form.getCodeButton() != nullptr, c.codeButton);
        if (form.getCodeButton()) {
            // The button's y of 60 is the second row's top (49) plus 11, centring 27 points within
            // the 50-point row.
            EXPECT_EQ(form.getCodeButton()->frame(), (Rect{W - 6 - 77, 49 + 11, 77, 27}));
            EXPECT_EQ(form.getCodeButton()->currentTitle(), "获得验证码");
            EXPECT_TRUE(ui.isVisible(*form.getCodeButton()));
        }
        EXPECT_EQ(form.inviteHelpButton() != nullptr, c.helpButton);
        // For the change kind the confirmation row is row 2, so its maxY is 148 and submit lands
        // at y 218.
        EXPECT_EQ(form.submitBtn()->frame(), (Rect{10, form.confirmPwdNV()->frame().maxY() + 70, W - 20, 50}));
        EXPECT_EQ(form.submitBtn()->currentTitle(), "确  定");
        ui.snapshot(std::string("account_form_") + std::to_string(int(c.type)));
        close(0.1);
        UserGlobal::sharedUserGlobal().reset();
    }
}

// Each case breaks exactly one check, and the warning must appear at once after the tap, before
// any time passes.
TEST_F(UserPwdFormTest, ACheckThatFailsShowsItsWarningAndSendsNothing) {
    struct Case {
        const char* name;
        Type type;
        UserPwdForm::Input input;
        const char* warning;
    };
    // The second case still has an invite code, so the missing phone is the only failing check.
    const Case cases[] = {
        {"registration without invite code", UserPwdForm::kRegistration, {"13700000000", "1234", "", "a", "a", ""},
         "请填写验证码"},
        {"registration without phone", UserPwdForm::kRegistration, {"", "1234", "", "a", "a", "C1"}, "请填写手机号"},
        {"new password mismatch", UserPwdForm::kNewPassword, {"13700000000", "1234", "", "a", "a ", ""},
         "两次输入的密码必须一致"},
        {"change without old password", UserPwdForm::kChangePassword, {"", "", "", "a", "a", ""}, "请填写旧密码"},
        {"change without confirmation", UserPwdForm::kChangePassword, {"", "", "old", "a", "", ""},
         "请填写完整密码"},
    };
    // The change cases log in first. close(3) gives the warning time to leave before the next case
    // opens a form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.type == UserPwdForm::kChangePassword) logIn(sampleUser());
        UserPwdViewController& form = open(c.type);
        fillAll(form, c.input);
        ASSERT_TRUE(ui.tap("确  定"));
        EXPECT_EQ(keyWindowMessage(), c.warning);
        EXPECT_FALSE(hasSpinner(*form.view()));
        // waitForQuiet makes sure nothing is still in flight before the count of sent requests is
        // read.
        waitForQuiet();
        EXPECT_EQ(sentCount(), 0u);
        close(3);
        UserGlobal::sharedUserGlobal().reset();
    }
}

// Every command is refused (result 0), so besides the request keys the test also checks how a
// refusal leaves the form.
TEST_F(UserPwdFormTest, EachKindSendsItsCommandWithThePasswordsAsTheServiceExpects) {
    struct Case {
        Type type;
        const char* command;
        std::map<std::string, std::string> keys;
    };
    // Registration and change send the MD5 hex of the new password; the new-password form sends it
    // as typed. Change also sends a credential as Password that is neither typed password.
    const std::string md5New = crypto::md5Hex("n3w pass");
    const Case cases[] = {
        {UserPwdForm::kRegistration,
         "Registry",
         {{"phoneNo", "13700000000"}, {"Password", md5New}, {"VerifyCode", "4321"}, {"SellerID", "C1001"}}},
        {UserPwdForm::kNewPassword,
         "Resetpassword",
         {{"phoneNo", "13700000000"}, {"Password", "n3w pass"}, {"VerifyCode", "4321"}}},
        {UserPwdForm::kChangePassword,
         "ChangePassword",
         {{"OldPassword", crypto::md5Hex("0ld pass")}, {"NewPassword", md5New}, {"Password", "cred-xyz"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        service.reply(c.command, nlohmann::json{{"result", 0}, {"tip", "服务拒绝"}});
        if (c.type == UserPwdForm::kChangePassword) logIn(sampleUser());
        UserPwdViewController& form = open(c.type);
        // One input fills every kind, and fill skips the rows a kind does not have.
        fillAll(form, {"13700000000", "4321", "0ld pass", "n3w pass", "n3w pass", "C1001"});
        ASSERT_TRUE(ui.tap("确  定"));
        auto sent = waitForRequests(c.command);
        ASSERT_EQ(sent.size(), 1u);
        auto form_ = sent[0].formMap();
        for (const auto& [key, value] : c.keys) EXPECT_EQ(form_[key], value) << key;
        // For the new-password kind both sides are the same find, so this always holds. For the
        // other kinds the typed text must appear nowhere in the raw body.
        EXPECT_EQ(sent[0].body.find("n3w"), c.type == UserPwdForm::kNewPassword ? sent[0].body.find("n3w")
                                                                                : std::string::npos)
            << "only the new-password form sends the password as typed";
        // The refusal's tip becomes the key-window message.
        ASSERT_TRUE(runUntil([&] { return keyWindowMessage() == "服务拒绝"; })) << "the failure is shown";
        EXPECT_FALSE(hasSpinner(*form.view()));
        EXPECT_EQ(navigation->topViewController(), &form) << "a refusal keeps the form";
        EXPECT_EQ(form.newPwdNV()->valueTextField()->text(), "n3w pass") << "and its input";
        close(3);
        UserGlobal::sharedUserGlobal().reset();
        // Clearing requests keeps the next case's waitForRequests from seeing this case's command.
        service.clearRequests();
    }
}

// Runs for the two kinds that have a code button.
TEST_F(UserPwdFormTest, TheCodeRequestCarriesItsOriginAndCountsDownAMinute) {
    for (Type type : {UserPwdForm::kRegistration, UserPwdForm::kNewPassword}) {
        SCOPED_TRACE(int(type));
        UserPwdViewController& form = open(type, "13700000000");
        Button& button = *form.getCodeButton();
        ASSERT_TRUE(ui.tap(&button));
        auto sent = waitForRequests("GetRandomCode");
        ASSERT_EQ(sent.size(), 1u);
        auto keys = sent[0].formMap();
        EXPECT_EQ(keys["phoneNo"], "13700000000");
        // Author is 0 for registration and 1 for new password, and the Password key is sent empty.
        EXPECT_EQ(keys["Author"], type == UserPwdForm::kRegistration ? "0" : "1");
        EXPECT_EQ(keys["Password"], "");
        // The count-down starts only after the successful reply arrives, not when the button is
        // tapped.
        ASSERT_TRUE(runUntil([&] { return form.isCountingDown(); }));
        EXPECT_EQ(keyWindowMessage(), "获取验证码成功");
        EXPECT_FALSE(button.isEnabled());
        EXPECT_EQ(button.currentTitle(), "59秒") << "59 at once";
        EXPECT_EQ(button.backgroundColor(), Theme::codeButtonCounting());
        // A tap on the disabled button may register, but it must not produce a second code
        // request.
        EXPECT_FALSE(ui.tap(&button) && service.requestsFor("GetRandomCode").size() > 1);
        // Timing trace: 59 shows at once, 58 after one second, 0 after 59 seconds. At 60 seconds
        // the button is enabled again with its original title and colour.
        advance(1);
        EXPECT_EQ(button.currentTitle(), "58秒");
        advance(58);
        EXPECT_EQ(button.currentTitle(), "0秒") << "0 after 59 seconds";
        EXPECT_FALSE(button.isEnabled());
        advance(1);
        EXPECT_TRUE(button.isEnabled()) << "enabled again after 60 seconds";
        EXPECT_EQ(button.currentTitle(), "获得验证码");
        EXPECT_EQ(button.backgroundColor(), ColorHelpers::colorFromHexCode("#28a0ec"));
        EXPECT_FALSE(form.isCountingDown());
        // The maximum stays 60 after a finished run, which is why the next run starts at 59 again.
        EXPECT_EQ(form.timerMaxSeconds(), 60);

        // The next count-down starts from 60 again.
        ASSERT_TRUE(ui.tap(&button));
        ASSERT_TRUE(runUntil([&] { return form.isCountingDown(); }));
        EXPECT_EQ(button.currentTitle(), "59秒");
        close(0.1);
        service.clearRequests();
    }
}

// The three cases are a refusal that shows its tip, an HTTP 500 that shows a generic busy message,
// and an empty phone caught locally without sending (expected count 0).
TEST_F(UserPwdFormTest, AFailedOrRefusedCodeRequestLeavesTheButtonEnabled) {
    struct Case {
        const char* name;
        std::string phone;
        ScriptedReply reply;
        std::string message;
        size_t sent;
    };
    const Case cases[] = {
        {"refused", "13700000000", ScriptedReply::json({{"result", 0}, {"tip", "发送太频繁"}}), "发送太频繁", 1},
        {"server error", "13700000000", ScriptedReply::json({{"result", 1}}, 500), "服务器繁忙，请稍后再试", 1},
        {"no phone", "", ScriptedReply::json({{"result", 1}}), "请填写手机号", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overrides the SetUp reply for this case. The fixture reinstalls nothing, so each case
        // sets its own.
        service.reply("GetRandomCode", c.reply);
        UserPwdViewController& form = open(UserPwdForm::kRegistration, c.phone);
        ASSERT_TRUE(ui.tap(form.getCodeButton().get()));
        ASSERT_TRUE(runUntil([&] { return keyWindowMessage() == c.message; }));
        waitForQuiet();
        EXPECT_EQ(service.requestsFor("GetRandomCode").size(), c.sent);
        // None of these outcomes may start the count-down or leave the button disabled.
        EXPECT_TRUE(form.getCodeButton()->isEnabled());
        EXPECT_FALSE(form.isCountingDown());
        EXPECT_FALSE(hasSpinner(*form.view()));
        close(3);
        service.clearRequests();
    }
}

TEST_F(UserPwdFormTest, ClosingTheFormStopsItsCountDownButNotTheRegistrationOnItsWay) {
    // Mid count-down: the form goes, its timer with it.
    {
        UserPwdViewController& form = open(UserPwdForm::kRegistration, "13700000000");
        ASSERT_TRUE(ui.tap(form.getCodeButton().get()));
        ASSERT_TRUE(runUntil([&] { return form.isCountingDown(); }));
        // The weak pointer observes the form without owning it, so expiry after the pop and reset
        // proves the running timer holds no strong reference.
        std::weak_ptr<UserPwdViewController> gone = held;
        navigation->pop(false);
        held.reset();
        settle();
        EXPECT_TRUE(gone.expired()) << "the timer does not keep the form";
        // Sixty-one seconds covers all remaining ticks, which must fire harmlessly with the form
        // gone.
        advance(61);  // ticks find nobody
        root->dismiss(false);
        advance(ViewController::kTransitionDuration + 3);
        login.reset();
    }
    // Mid request: a slow registration answers after the form has gone. It
    // is the person's: its message shows and the new account logs in through
    // the login screen the form came from.
    {
        // heldBy makes the double keep this reply back until release(), so the form can be popped
        // while the request is pending.
        ScriptedReply slow = ScriptedReply::json({{"result", 1}, {"tip", "注册成功"}});
        slow.heldBy = "registration";
        service.reply("Registry", slow);
        service.reply("Login", loginReply({account(7, 22, "商家", "cred")}));
        UserPwdViewController& form = open(UserPwdForm::kRegistration);
        fillAll(form, {"13700000000", "1234", "", "pw", "pw", "C1"});
        ASSERT_TRUE(ui.tap("确  定"));
        // Confirms the Registry request reached the double before the form is removed.
        ASSERT_TRUE(service.waitUntilHeld("registration")) << "no Registry arrived";
        std::weak_ptr<UserPwdViewController> gone = held;
        navigation->pop(false);
        held.reset();
        settle();
        EXPECT_TRUE(gone.expired()) << "the pending reply does not keep the form";
        // Once the reply is released, the registration must still finish: one Login is sent, user
        // 7 is logged in, logins counts one, and the login screens go away.
        service.release("registration");
        ASSERT_TRUE(runUntil([&] { return UserGlobal::sharedUserGlobal().getIsLogin(); }));
        settle();
        EXPECT_EQ(service.requestsFor("Login").size(), 1u) << "the automatic login went on";
        EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 7);
        EXPECT_EQ(logins, 1);
        advance(ViewController::kTransitionDuration + 0.1);
        EXPECT_EQ(presentedLogin(), nullptr) << "the login screens left with the new account";
    }
}

// Checks the full success path: automatic login with the phone and the MD5 of the typed password,
// the archived user, and the stored credentials.
TEST_F(UserPwdFormTest, RegistrationLogsTheNewAccountInAtOnce) {
    UserModel created = account(2001, 22, "Velkor体验店", "server-cred");
    created.ConsumerNo = "13700000000";
    service.reply("Registry", nlohmann::json{{"result", 1}, {"tip", "注册成功"}});
    service.reply("Login", loginReply({created}));
    UserPwdViewController& form = open(UserPwdForm::kRegistration, "13700000000");
    fillAll(form, {"13700000000", "4321", "", "s3cret", "s3cret", "C1001"});
    ASSERT_TRUE(ui.tap("确  定"));
    ASSERT_TRUE(runUntil([&] { return logins == 1; }));

    auto loginSent = service.requestsFor("Login");
    ASSERT_EQ(loginSent.size(), 1u);
    EXPECT_EQ(loginSent[0].formMap()["Password"], crypto::md5Hex("s3cret"));
    EXPECT_EQ(loginSent[0].formMap()["phoneNo"], "13700000000");
    ASSERT_TRUE(UserGlobal::sharedUserGlobal().getIsLogin());
    EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 2001);
    auto archived = UserModuleData::getLoginUserFromDisk();
    ASSERT_TRUE(archived) << "the archive is written";
    EXPECT_EQ(archived->userId, 2001);
    // The Password key holds the credential returned by login, while enablePassWord keeps the
    // typed password.
    EXPECT_EQ(SecureStore::current()->get("Password"), "server-cred");
    EXPECT_EQ(SecureStore::current()->get("enablePassWord"), "s3cret") << "the new password is remembered";
    EXPECT_EQ(UserModuleData::getAccountNo(), "13700000000");
    advance(ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(presentedLogin(), nullptr) << "the login screens are gone";
    // The settle after the dismissal must not trigger a second login.
    settle();
    EXPECT_EQ(logins, 1);
}

// Two accounts in the login reply make the form offer a merchant picker. Tapping the second name
// logs in that account (id 12).
TEST_F(UserPwdFormTest, RegistrationWithSeveralAccountsAsksForTheMerchant) {
    service.reply("Registry", nlohmann::json{{"result", 1}, {"tip", ""}});
    service.reply("Login", loginReply({account(11, 22, "商家甲", "c1"), account(12, 23, "商家乙", "c2")}));
    UserPwdViewController& form = open(UserPwdForm::kRegistration, "13700000000");
    fillAll(form, {"13700000000", "4321", "", "pw", "pw", "C1"});
    ASSERT_TRUE(ui.tap("确  定"));
    ASSERT_TRUE(runUntil([&] { return picker() != nullptr; }));
    ASSERT_TRUE(ui.tap("商家乙"));
    ASSERT_TRUE(runUntil([&] { return logins == 1; }));
    EXPECT_EQ(UserGlobal::sharedUserGlobal().userModel()->userId, 12);
}

// A refused automatic login returns to the login screen the form came from, with that screen's
// fields unchanged and nobody logged in.
TEST_F(UserPwdFormTest, AFailedAutomaticLoginGoesBackToTheLoginScreen) {
    service.reply("Registry", nlohmann::json{{"result", 1}, {"tip", ""}});
    service.reply("Login", nlohmann::json{{"result", 0}, {"tip", "登录失败"}});
    UserPwdViewController& form = open(UserPwdForm::kRegistration, "13700000000");
    fillAll(form, {"13700000000", "4321", "", "pw", "pw", "C1"});
    ASSERT_TRUE(ui.tap("确  定"));
    ASSERT_TRUE(runUntil([&] { return keyWindowMessage() == "登录失败"; }));
    advance(ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(navigation->topViewController(), login.get());
    EXPECT_EQ(login->userTextField().text(), "13700000000") << "the login screen's fields as they were";
    EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
}

// A successful reset shows its message and pops back to the login screen instead of logging in.
TEST_F(UserPwdFormTest, ANewPasswordGoesBackToTheLoginScreen) {
    service.reply("Resetpassword", nlohmann::json{{"result", 1}, {"tip", ""}});
    UserPwdViewController& form = open(UserPwdForm::kNewPassword, "13700000000");
    fillAll(form, {"13700000000", "4321", "", "pw", "pw", ""});
    ASSERT_TRUE(ui.tap("确  定"));
    ASSERT_TRUE(runUntil([&] { return keyWindowMessage() == "重置密码成功"; }));
    advance(ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(navigation->topViewController(), login.get());
}

// The user is logged in and archived first, so the test can see that the change clears both.
TEST_F(UserPwdFormTest, AChangedPasswordLogsOutEverywhereAndRemembersTheNewPassword) {
    UserModel user = sampleUser();
    user.enablePassWord = "0ld pass";
    logIn(user);
    UserModuleData::saveLoginUserToDisk(user);
    service.reply("ChangePassword", nlohmann::json{{"result", 1}, {"tip", ""}});
    UserPwdViewController& form = open(UserPwdForm::kChangePassword);
    // The header is added to the root view so that its reaction to the logout notification can be
    // observed.
    auto header = UserInfoMinuteView::create(Rect{0, 0, 320, 50});
    root->view()->addSubview(header);
    ASSERT_FALSE(header->leftLabel()->isHidden());
    int logouts = 0;
    bool userGoneWhenPosted = false;
    // The observer records how often logout is posted and whether the user global was already
    // cleared when it was.
    auto token = NotificationCenter::defaultCenter().addObserver(notification::logout, nullptr, [&](const Notification&) {
        ++logouts;
        userGoneWhenPosted = !UserGlobal::sharedUserGlobal().getIsLogin();
    });
    fillAll(form, {"", "", "0ld pass", "n3w pass", "n3w pass", ""});
    ASSERT_TRUE(ui.tap("确  定"));
    ASSERT_TRUE(runUntil([&] { return logouts > 0; }));
    advance(ViewController::kTransitionDuration + 0.1);
    settle();

    EXPECT_EQ(logouts, 1);
    EXPECT_TRUE(userGoneWhenPosted) << "posted once the user is cleared";
    EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin());
    EXPECT_EQ(UserModuleData::getLoginUserFromDisk(), nullptr) << "the archive is gone";
    EXPECT_FALSE(SecureStore::current()->get("Password"));
    EXPECT_EQ(UserModuleData::getPassword(), "n3w pass") << "the new password takes the old one's place";
    // Logging out drops the archive and the Password key, but the account number stays and the
    // remembered password becomes the new one.
    EXPECT_EQ(UserModuleData::getAccountNo(), "13800138000") << "the phone number stays";
    EXPECT_TRUE(header->leftLabel()->isHidden()) << "the header shows the logged-out prompt";
    EXPECT_FALSE(header->tipLabel()->isHidden());
    // Only the host remains on the app navigation, and the login screens are presented with a back
    // item and fields prefilled with the phone and new password. logins stays 0: a change does not
    // log back in.
    EXPECT_EQ(appNavigation->viewControllers().size(), 1u) << "the form is gone";
    auto loginScreens = presentedLogin();
    ASSERT_TRUE(loginScreens) << "the login screens are up";
    EXPECT_TRUE(loginScreens->showBackItem());
    EXPECT_EQ(loginScreens->logInViewController()->userTextField().text(), "13800138000");
    EXPECT_EQ(loginScreens->logInViewController()->pwdTextField().text(), "n3w pass") << "no stale password";
    EXPECT_EQ(logins, 0);
}

// The success message must sit on the key window above the login screens' view at three moments.
// The waits add up, ending about 1.3 seconds past the transition.
TEST_F(UserPwdFormTest, TheChangedMessageStandsAboveTheLoginScreens) {
    logIn(sampleUser());
    service.reply("ChangePassword", nlohmann::json{{"result", 1}, {"tip", ""}});
    UserPwdViewController& form = open(UserPwdForm::kChangePassword);
    fillAll(form, {"", "", "0ld pass", "n3w pass", "n3w pass", ""});
    ASSERT_TRUE(ui.tap("确  定"));
    ASSERT_TRUE(runUntil([&] { return presentedLogin() != nullptr; }));
    auto loginScreens = presentedLogin();
    for (double waited : {ViewController::kTransitionDuration + 0.1, 0.2, 1.0}) {
        SCOPED_TRACE(waited);
        advance(waited);
        settle();
        Window* key = Application::shared().keyWindow();
        ASSERT_NE(key, nullptr);
        auto hud = Hud::topHud(*key);
        ASSERT_TRUE(hud) << "the message is on the key window";
        EXPECT_FALSE(hud->isHidden());
        EXPECT_EQ(hud->detailsText(), UserPwdViewController::kPasswordChangedText);
        const auto& layers = key->subviews();
        // Returns the view's index among the key window's subviews, or -1 if absent; a higher
        // index is drawn on top.
        auto at = [&](const View* view) {
            for (size_t i = 0; i < layers.size(); ++i)
                if (layers[i].get() == view) return static_cast<int>(i);
            return -1;
        };
        ASSERT_GE(at(loginScreens->view().get()), 0) << "the login screens are up";
        EXPECT_GT(at(hud.get()), at(loginScreens->view().get())) << "the message stands over the login screens";
    }
    ui.snapshot("password_changed_over_login");
}

TEST_F(UserPwdFormTest, ALongPasswordIsChangedAndThenLogsIn) {
    // A 40-character old password and a 100-character new one built by cycling five characters (i
    // % 5). typeInto enters them the way typing would, so the field limit must admit all 100.
    const std::string old(40, 'o');
    std::string fresh;
    for (int i = 0; i < 100; ++i) fresh.push_back("Ab3!x"[i % 5]);
    UserModel user = sampleUser();
    logIn(user);
    service.reply("ChangePassword", nlohmann::json{{"result", 1}, {"tip", ""}});
    service.reply("Login", LoginTest::loginReply({user}));
    UserPwdViewController& form = open(UserPwdForm::kChangePassword);
    typeInto(*form.oldPwdNV()->valueTextField(), old);
    typeInto(*form.newPwdNV()->valueTextField(), fresh);
    typeInto(*form.confirmPwdNV()->valueTextField(), fresh);
    EXPECT_EQ(form.newPwdNV()->valueTextField()->text(), fresh) << "every character is taken";
    EXPECT_EQ(form.confirmPwdNV()->valueTextField()->text(), fresh);
    ASSERT_TRUE(ui.tap("确  定"));
    auto changed = waitForRequests("ChangePassword");
    ASSERT_EQ(changed.size(), 1u);
    // Both long passwords go out as the MD5 of the whole string, with nothing cut off.
    EXPECT_EQ(changed[0].value("OldPassword"), crypto::md5Hex(old));
    EXPECT_EQ(changed[0].value("NewPassword"), crypto::md5Hex(fresh));

    ASSERT_TRUE(runUntil([&] { return presentedLogin() != nullptr; }));
    // Waits out the transition and the message before typing into the login screen.
    advance(ViewController::kTransitionDuration + 3);  // the message has gone
    auto login = presentedLogin()->logInViewController();
    typeInto(login->userTextField(), "13800138000");
    typeInto(login->pwdTextField(), fresh);
    EXPECT_EQ(login->pwdTextField().text(), fresh);
    ASSERT_TRUE(ui.tap("登 录"));
    auto sent = waitForRequests("Login");
    ASSERT_EQ(sent.size(), 1u);
    // The manual login after the change also sends the MD5 of the full new password.
    EXPECT_EQ(sent[0].value("Password"), crypto::md5Hex(fresh));
    ASSERT_TRUE(runUntil([&] { return UserGlobal::sharedUserGlobal().getIsLogin(); }));
}

TEST_F(UserPwdFormTest, ThePresenterShowsTheChangeFormInANavigationOfItsOwn) {
    logIn(sampleUser());
    // With no completion, the helper presents a navigation controller on root whose top is the
    // change form.
    UIViewHelper::showUserPwdControllerWithCompletion(nullptr);
    advance(ViewController::kTransitionDuration + 0.1);
    auto* presented = dynamic_cast<NavigationController*>(root->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto* form = dynamic_cast<UserPwdViewController*>(presented->topViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->vcType(), UserPwdForm::kChangePassword);
    EXPECT_NE(ui.find("旧密码"), nullptr);

    // A change made there ends with the login screens in its place.
    service.reply("ChangePassword", nlohmann::json{{"result", 1}, {"tip", ""}});
    fillAll(*form, {"", "", "a", "b", "b", ""});
    ASSERT_TRUE(ui.tap("确  定"));
    ASSERT_TRUE(runUntil([&] { return !UserGlobal::sharedUserGlobal().getIsLogin(); }));
    // Two transitions are allowed before the login screens are expected in place of the presented
    // navigation.
    advance(2 * ViewController::kTransitionDuration + 0.2);
    EXPECT_NE(presentedLogin(), nullptr);
}

// The help button asks for the rule text with a fixed AdvertPosID. Success shows it in an alert
// closed by its button; a refusal shows the tip as a message instead.
TEST_F(UserPwdFormTest, TheInviteHelpShowsTheRuleTextInAnAlert) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        bool alert;
        const char* shown;
    };
    const Case cases[] = {
        {"rule text", {{"result", 1}, {"tip", "邀请码可向推荐人索取"}}, true, "邀请码可向推荐人索取"},
        {"refused", {{"result", 0}, {"tip", "暂无规则"}}, false, "暂无规则"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("RuleList", c.reply);
        UserPwdViewController& form = open(UserPwdForm::kRegistration);
        ASSERT_TRUE(ui.tap(form.inviteHelpButton().get()));
        auto sent = waitForRequests("RuleList");
        // back() reads the newest request; each case clears requests at its end.
        EXPECT_EQ(sent.back().formMap()["AdvertPosID"], "12");
        if (c.alert) {
            ASSERT_TRUE(runUntil([&] { return ui.find("获取方法") != nullptr; }));
            EXPECT_NE(ui.find(c.shown), nullptr);
            ui.snapshot("account_invite_help");
            ASSERT_TRUE(ui.tap("好的"));
            advance(1);
            EXPECT_EQ(ui.find("获取方法"), nullptr);
        } else {
            ASSERT_TRUE(runUntil([&] { return keyWindowMessage() == c.shown; }));
        }
        EXPECT_FALSE(hasSpinner(*form.view()));
        close(3);
        service.clearRequests();
    }
}

// Every case is typed into each registration row. It must end up no longer than that row's limit
// in characters as utf8::length counts them, free of control bytes (below 0x20 or 0x7f), and
// digits plus +*# only on the phone pad.
TEST_F(UserPwdFormTest, BadInputIsHeldToEachFieldsLimitAndNothingWrongIsSent) {
    struct Case {
        const char* name;
        std::string typed;
    };
    const Case cases[] = {
        {"ten thousand characters", std::string(10000, '7')},
        {"emoji", "😀🎉👍🏽密码"},
        {"control characters", std::string("ab\x01\x02\x1b[0m\x7f") + "cd"},
        {"letters in a phone field", "abcDEF"},
    };
    // Registry is refused, so each submit leaves the form open for the next case.
    service.reply("Registry", nlohmann::json{{"result", 0}, {"tip", "验证码错误"}});
    UserPwdViewController& form = open(UserPwdForm::kRegistration);
    struct Field {
        std::shared_ptr<QVImageValueView> row;
        size_t limit;
    };
    const Field fields[] = {{form.phoneNV(), UserPwdForm::kPhoneMaxLength},
                            {form.verificationNV(), UserPwdForm::kCodeMaxLength},
                            {form.newPwdNV(), UserPwdForm::kPasswordMaxLength},
                            {form.confirmPwdNV(), UserPwdForm::kPasswordMaxLength},
                            {form.inviteCodeNV(), UserPwdForm::kInviteCodeMaxLength}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& field : fields) {
            TextField& text = *field.row->valueTextField();
            typeInto(text, c.typed);
            EXPECT_LE(utf8::length(text.text()), field.limit) << text.placeholder();
            for (unsigned char byte : text.text()) EXPECT_FALSE(byte < 0x20 || byte == 0x7f) << text.placeholder();
            if (text.keyboardType() == TextField::KeyboardType::PhonePad) {
                EXPECT_EQ(text.text().find_first_not_of("0123456789+*#"), std::string::npos)
                    << "a phone pad types digits only";
            }
        }
        // Waits for the spinner to go, then lets the refusal message pass before the next case.
        ASSERT_TRUE(ui.tap("确  定"));
        ASSERT_TRUE(runUntil([&] { return !hasSpinner(*form.view()); }));
        advance(3);
    }
    // Letters alone leave the phone empty: the form asks for a number and sends nothing.
    typeInto(*form.phoneNV()->valueTextField(), "abcDEF");
    EXPECT_EQ(form.phoneNV()->valueTextField()->text(), "");
    ASSERT_TRUE(ui.tap("确  定"));
    EXPECT_EQ(keyWindowMessage(), "请填写手机号");
    waitForQuiet();
    // Any request sent earlier must carry a code within its limit and a 32-character password, the
    // length of an MD5 hex digest.
    for (const auto& sent : service.requestsFor("Registry")) {
        auto keys = sent.formMap();
        EXPECT_LE(keys["VerifyCode"].size(), UserPwdForm::kCodeMaxLength);
        EXPECT_EQ(keys["Password"].size(), 32u) << "the password travels as its MD5 hex only";
    }
}

} // namespace
} // namespace vk::test
