/*
 * Runs the login screen through a table of cases. Each case types a phone and a password, taps the
 * login button, and may script a Login reply that is held back. When a merchant picker opens, the
 * case then picks the second merchant or taps outside the picker. ValidationCase holds both the
 * input and every expected outcome. The one parameterized test checks the request sent, the key
 * window's message, the spinner, the held user, the remembered password and whether the login
 * screens closed.
 */
#include <optional>
#include <string>
#include <vector>

#include "LoginTestSupport.h"
#include "platform/storage/SecureStore.h"
#include "service/UserModuleData.h"

namespace vk::test {
namespace {

// What the person does once the reply arrives.
enum class Then { Nothing, PickSecond, TapOutside };

struct ValidationCase {
    const char* name;
    std::string phone;
    std::string password;
    std::optional<nlohmann::json> reply;  // nullopt: nothing may be sent
    Then then;
    std::string message;                  // the key window's message afterwards ("" none)
    std::optional<std::int64_t> loggedIn; // the held user's id afterwards
    // Compared, as written, with the Password field of the only Login request. The three cases
    // that send nothing leave it empty, and it is never read for them.
    std::string sentPassword;             // Password of the Login request
    // Most cases expect "earlier-pw", the value the test seeds before it starts. Only the two
    // cases where exactly one account comes back expect the typed password to replace it.
    std::optional<std::string> remembered;// the remembered typed password afterwards
};

std::ostream& operator<<(std::ostream& out, const ValidationCase& c) { return out << c.name; }

// Two distinct accounts, ids 42 and 43, with different seller numbers and credentials, so the
// picker cases can tell which one ended up held.
UserModel accountA() { return LoginTest::account(42, 7, "东区商家", "cred-A"); }
UserModel accountB() { return LoginTest::account(43, 9, "西区商家", "cred-B"); }
nlohmann::json rows(const std::vector<UserModel>& users) { return LoginTest::loginReply(users); }

// An empty phone is reported before an empty password, even when both are empty. A phone of three
// spaces counts as filled and goes out untrimmed.
const ValidationCase kCases[] = {
    {"EmptyPhone", "", "secret", std::nullopt, Then::Nothing, "请填写手机号", std::nullopt, "", "earlier-pw"},
    {"EmptyPhoneAndPassword", "", "", std::nullopt, Then::Nothing, "请填写手机号", std::nullopt, "", "earlier-pw"},
    {"EmptyPassword", "13800138000", "", std::nullopt, Then::Nothing, "请填写密码", std::nullopt, "", "earlier-pw"},
    {"OneAccount", "13800138000", "secret", rows({accountA()}), Then::Nothing, "", 42,
     "5eb65d433a752f20d1da4eb86c784c8a", "secret"},
    {"PhoneOfSpacesIsSentAsTyped", "   ", "abc123", rows({accountA()}), Then::Nothing, "", 42,
     "e99a18c428cb38d5f260853678922e03", "abc123"},
    {"SeveralAccountsSecondPicked", "13800138000", "新密码1", rows({accountA(), accountB()}), Then::PickSecond, "",
     43, "09ea8a2db6ec2df39baab09cc133d0b5", "earlier-pw"},
    {"PickerCancelled", "13800138000", "secret", rows({accountA(), accountB()}), Then::TapOutside, "",
     std::nullopt, "5eb65d433a752f20d1da4eb86c784c8a", "earlier-pw"},
    {"ServiceRefuses", "13800138000", "pw 2", nlohmann::json{{"result", 2}, {"tip", "密码错误"}}, Then::Nothing,
     "密码错误", std::nullopt, "6c48effc68f8bea2b5e2f788c227ee51", "earlier-pw"},
};

class LoginValidationTest : public LoginTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(LoginValidationTest, LogsInOnlyWithBothFieldsAndTheChosenAccount) {
    const ValidationCase& c = GetParam();
    // Seeds a remembered password with no account number, so the final getPassword check shows
    // whether this login overwrote it.
    UserModuleData::saveAccountNo(std::nullopt, std::string("earlier-pw"));
    // The answer waits until the spinner has been seen: it may otherwise
    // come within the tap's own turn of the loop.
    if (c.reply) {
        ScriptedReply answer = ScriptedReply::json(*c.reply);
        answer.heldBy = "login answer";
        service.reply("Login", answer);
    }

    auto held = presentLogin();
    ASSERT_TRUE(held);
    LogInViewController& screen = *held;
    typeInto(screen.userTextField(), c.phone);
    typeInto(screen.pwdTextField(), c.password);
    ASSERT_TRUE(ui.tap("登 录"));

    // With no reply scripted, the screen must refuse before sending: the message is already up
    // after settling, and no request of any kind was recorded.
    if (!c.reply) {
        settle();
        EXPECT_EQ(keyWindowMessage(), c.message);
        EXPECT_FALSE(hasSpinner(*screen.view()));
        EXPECT_TRUE(service.requests().empty()) << "nothing is sent with a field empty";
    } else {
        EXPECT_TRUE(hasSpinner(*screen.view())) << "the spinner shows while the service answers";
        auto sent = waitForRequests("Login");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].value("phoneNo"), c.phone);
        EXPECT_EQ(sent[0].value("Password"), c.sentPassword);
        EXPECT_TRUE(hasSpinner(*screen.view())) << "the spinner stays until the answer";
        service.release("login answer");
        // The reply has been handled once the spinner left or the picker came.
        ASSERT_TRUE(runUntil([&] { return !hasSpinner(*screen.view()) || picker(); }));
        EXPECT_EQ(keyWindowMessage(), c.message);
        // For the two picker cases, nothing may be stored while the picker is open. The first
        // merchant must be listed before the choice is made.
        if (c.then != Then::Nothing) {
            auto shown = picker();
            ASSERT_TRUE(shown) << "several accounts open the merchant picker";
            EXPECT_FALSE(UserGlobal::sharedUserGlobal().getIsLogin()) << "nothing is stored before a choice";
            EXPECT_NE(ui.find("东区商家"), nullptr);
            if (c.then == Then::PickSecond) {
                ASSERT_TRUE(ui.tap("西区商家"));
            } else {
                // A tap at (10, 300) lands outside the picker, which closes it without choosing,
                // so nobody is logged in.
                ASSERT_TRUE(ui.tapAt({10, 300}));
            }
            EXPECT_EQ(picker(), nullptr);
        }
    }
    settle();
    // The transition time plus a tenth of a second lets any dismissal of the login screens finish
    // before their presence is checked.
    advance(ViewController::kTransitionDuration + 0.1);
    settle();

    auto user = UserGlobal::sharedUserGlobal().userModel();
    // Turns the held user into its id, or into nullopt when there is none, so it compares directly
    // with loggedIn.
    EXPECT_EQ(user ? std::optional<std::int64_t>(user->userId) : std::nullopt, c.loggedIn);
    EXPECT_EQ(UserModuleData::getPassword(), c.remembered);
    EXPECT_FALSE(hasSpinner(*screen.view())) << "no spinner is left";
    EXPECT_EQ(logins, c.loggedIn ? 1 : 0);
    EXPECT_EQ(presentedLogin() == nullptr, c.loggedIn.has_value()) << "the screens leave exactly on a login";
    if (c.loggedIn) {
        EXPECT_EQ(UserModuleData::getAccountNo(), user->ConsumerNo);
        EXPECT_EQ(SecureStore::current()->get("Password"), user->Password);
        // Only a lone returned account carries the typed password. Choosing from several leaves
        // enablePassWord unset.
        EXPECT_EQ(user->enablePassWord,
                  c.then == Then::PickSecond ? std::nullopt : std::optional<std::string>(c.password))
            << "only a single account carries the typed password";
    } else {
        EXPECT_EQ(screen.userTextField().text(), c.phone) << "the fields stay as typed";
        EXPECT_EQ(screen.pwdTextField().text(), c.password);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LoginValidationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vk::test
