/*
 * Drives the local service's code, registration, password and upgrade-check commands through the
 * app's UserModuleData and SystemModuleData request functions and checks what each reply brings
 * back. Every test gets its own LocalService, loaded from the sample data and installed on the
 * fixture's server. Each helper sends one request, pumps the loop with runUntil until the Outcome
 * is done, and then returns it. requestCode also captures stdout around its request, because the
 * verification code is read from the service's console output and not from the reply. TearDown
 * clears VELKOR_LOCAL_UPGRADE, so the setting made by the upgrade test cannot reach later tests.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "model/UpdateVersionModel.h"
#include "platform/crypto/Digest.h"
#include "service/SystemModuleData.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"
#include "text/StringHelpers.h"

namespace vk::test {
namespace {

using localservice::LocalService;
using localservice::SampleData;

// Hex MD5 of the text. Login requests carry the password in this form, so logInWith hashes the
// plain text before sending it, and stored passwords are compared against this value.
std::string md5(const std::string& text) { return crypto::md5Hex(text); }

// The account commands of the local service through the app's request road.
class AccountCommandsTest : public ServiceTest {
protected:
    // The base SetUp runs first because the sample data is loaded with service.baseUrl(). The
    // addresses it hands out therefore point at this fixture's server.
    void SetUp() override {
        ServiceTest::SetUp();
        // gtest builds a new fixture for each test, so each test starts from the unchanged sample
        // data: registrations and password changes from one test are gone in the next.
        local.emplace(SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        local->install(service);
    }

    void TearDown() override {
        // The environment belongs to the whole process. Without this, the value left by the
        // upgrade test would still be set for every later test.
        unsetenv("VELKOR_LOCAL_UPGRADE");
        ServiceTest::TearDown();
    }

    template <class T>
    void wait(const Outcome<T>& outcome) {
        // A false result from runUntil means neither the success nor the failure block of the
        // Outcome ever ran.
        ASSERT_TRUE(runUntil([&] { return outcome.done(); })) << "no reply reached the blocks";
    }

    // Asks for a code; returns the one the service printed on its console.
    std::optional<std::string> requestCode(const std::string& phone, std::uint64_t author, std::string* failure = nullptr) {
        // Capture starts before the request is sent, because the code is printed while the request
        // is being answered. The output is only collected after wait returns.
        testing::internal::CaptureStdout();
        Outcome<std::optional<RootModel>> sent;
        // The tests pass author 0 before registering and 1 before a password reset. With 1, a
        // number that has no account is refused.
        UserModuleData::requestGetRandomCode(phone, author, nullptr, sent.success(), sent.failure());
        wait(sent);
        const std::string printed = testing::internal::GetCapturedStdout();
        // The message is copied before the success check, so a caller can read the refusal even
        // though nullopt is returned.
        if (failure) *failure = sent.message;
        if (sent.successes != 1) return std::nullopt;
        std::smatch match;
        // A successful request whose console output holds no six-digit code after the marker still
        // yields nullopt, so the caller's ASSERT fails.
        if (!std::regex_search(printed, match, std::regex("验证码 ([0-9]{6})"))) return std::nullopt;
        // This is EXPECT rather than ASSERT, so the code is still returned when the check fails.
        EXPECT_NE(printed.find(phone), std::string::npos) << "the console names the phone";
        return match[1].str();
    }

    Outcome<std::optional<RootModel>> registry(const std::string& phone, const std::string& password,
                                                const std::string& code, const std::string& invite) {
        Outcome<std::optional<RootModel>> done;
        UserModuleData::requestNewAccountWithPhoneNo(phone, password, code, invite, nullptr, done.success(),
                                                     done.failure());
        wait(done);
        return done;
    }

    Outcome<std::vector<UserModel>> logInWith(const std::string& phone, const std::string& password) {
        Outcome<std::vector<UserModel>> login;
        // Callers pass the plain password and the hashing happens here. A test can therefore log
        // in with exactly the text it registered with.
        UserModuleData::requestLogIn(phone, md5(password), nullptr, login.success(), login.failure());
        wait(login);
        return login;
    }

    std::optional<LocalService> local;
};

TEST_F(AccountCommandsTest, RegistrationNeedsThePrintedCodeAndAKnownInviteCode) {
    std::string failure;
    // Seven digits are refused before any code is issued, and the refusal text comes back as the
    // failure message.
    EXPECT_FALSE(requestCode("1380000", 0, &failure));
    EXPECT_EQ(failure, "请输入正确的手机号");
    auto code = requestCode("13900000009", 0);
    ASSERT_TRUE(code);

    struct Case {
        const char* name;
        std::string phone, code, invite;
        const char* refusal;  // nullptr: registered
    };
    // Picks a six-digit value that is sure to differ from the printed code: "111111" if the code
    // happens to be "000000", otherwise "000000".
    const std::string wrong = *code == "000000" ? "111111" : "000000";
    // The cases share the service's state and run in order. The three refusals before the
    // "registered" case use the same code, so a refusal does not use up the code. The fourth case
    // pads the invite with spaces and still registers. Then the fifth case reuses the code that
    // registration consumed and is refused.
    const Case cases[] = {
        {"wrong code", "13900000009", wrong, "C1001", "验证码错误或已过期"},
        {"unknown invite code", "13900000009", *code, "C9999", "邀请码无效"},
        {"already registered with that merchant", "13800000001", *code, "S22", "该手机号已在此商家注册"},
        {"registered", "13900000009", *code, " C1001 ", nullptr},
        {"the code serves once", "13900000009", *code, "S23", "验证码错误或已过期"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto done = registry(c.phone, "n3w pass", c.code, c.invite);
        // On refusal only the failure count and the message are checked. The phone stays
        // unregistered for the cases that follow.
        if (c.refusal) {
            EXPECT_EQ(done.failures, 1);
            EXPECT_EQ(done.message, c.refusal);
        } else {
            EXPECT_EQ(done.successes, 1) << done.message;
        }
    }
    // The new account logs in with its password, at the inviter's merchant.
    auto login = logInWith("13900000009", "n3w pass");
    // ASSERT stops the test here, so the dereferences of login.value below only run after a
    // successful login.
    ASSERT_EQ(login.successes, 1) << login.message;
    ASSERT_EQ(login.value->size(), 1u);
    const UserModel& user = login.value->front();
    EXPECT_EQ(user.ConsumerNo, "13900000009");
    // Invite C1001 places the new account at merchant 22 of the sample data.
    EXPECT_EQ(user.SellerID, 22);
    EXPECT_EQ(user.SellerName, "Velkor体验店");
    EXPECT_EQ(user.SMinute, "10分钟");
    EXPECT_EQ(user.Password, md5("n3w pass")) << "only the hash is kept and sent back";
    EXPECT_EQ(logInWith("13900000009", "wrong").failures, 1);
}

// The invite-code help says what the registration form and the service
// require: a code is needed, and the codes it gives as examples work.
TEST_F(AccountCommandsTest, TheInviteCodeHelpAsksForTheCodesRegistrationTakes) {
    // A separate load of the same sample data, so the test reads the very texts the service
    // serves.
    const auto data = localservice::SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl());
    // at throws if the rules hold no entry under this key, and the throw fails the test.
    const std::string help = data.rules.at(12);
    // The help must contain the first phrase and must not contain the second one.
    EXPECT_NE(help.find("必须填写"), std::string::npos) << help;
    EXPECT_EQ(help.find("可以不填"), std::string::npos) << help;
    std::vector<std::string> examples;
    // Collects each C or S followed by digits, in the form of C1001 or S22. Every code found is
    // later registered with.
    const std::regex example("[CS][0-9]+");
    for (std::sregex_iterator it(help.begin(), help.end(), example), end; it != end; ++it) examples.push_back(it->str());
    ASSERT_FALSE(examples.empty()) << help;

    auto code = requestCode("13900000021", 0);
    ASSERT_TRUE(code);
    // Sent as it stands (the app's command fills an empty code itself).
    httplib::Client client(service.host(), service.port());
    // A raw form post with SellerID left empty. It bypasses the app's command, which would fill in
    // a code of its own.
    auto none = client.Post("/Api/Registry.aspx",
                            "phoneNo=13900000021&Password=" + md5("pass") + "&VerifyCode=" + *code +
                                "&SellerID=&OS=IOS&ShareUserID=-1&apiVersion=1.0.0&UserID=-1",
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(none);
    // value falls back to -1 when the reply has no result field, so a missing field fails instead
    // of passing as 0. A result of 0 means the registration was refused.
    EXPECT_EQ(nlohmann::json::parse(none->body).value("result", -1), 0) << "registered without an invite code";
    for (size_t i = 0; i < examples.size(); ++i) {
        SCOPED_TRACE(examples[i]);
        // Gives each example its own unused number: i = 0 gives 13900000030, i = 1 gives
        // 13900000031.
        const std::string phone = "1390000003" + std::to_string(i);
        // A fresh code is requested per phone, because a code serves only one registration.
        auto fresh = requestCode(phone, 0);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(registry(phone, "pass", *fresh, examples[i]).successes, 1);
    }
}

TEST_F(AccountCommandsTest, ResetAndChangePassword) {
    std::string failure;
    // With author 1, a number that has no account gets no code.
    EXPECT_FALSE(requestCode("13900000008", 1, &failure)) << "no reset code for an unknown number";
    EXPECT_EQ(failure, "该手机号尚未注册");
    auto code = requestCode("13800000002", 1);
    ASSERT_TRUE(code);
    // A second code for the same number must differ from the first. The first code is still used
    // for the reset below, so asking for another code does not cancel it.
    EXPECT_NE(requestCode("13800000002", 0), code) << "codes are not fixed";

    Outcome<std::optional<RootModel>> reset;
    UserModuleData::requestResetpasswordWithPhoneNo("13800000002", "rst pass", *code, nullptr, reset.success(),
                                                    reset.failure());
    wait(reset);
    ASSERT_EQ(reset.successes, 1) << reset.message;
    auto login = logInWith("13800000002", "rst pass");
    // 13800000002 has accounts at two merchants, and the reset gives both of them the new
    // password.
    ASSERT_EQ(login.successes, 1) << "every account of the number takes the new password";
    EXPECT_EQ(login.value->size(), 2u);
    // The sample password 123456 no longer works after the reset.
    EXPECT_EQ(logInWith("13800000002", "123456").failures, 1);

    // Stores the first account as the logged-in user, so requestChangePassword is sent on its
    // behalf.
    logIn(login.value->front());
    struct Case {
        const char* name;
        std::string oldPassword, newPassword;
        const char* refusal;
    };
    // The wrong-old-password case comes first and changes nothing, so "rst pass" is still the old
    // password for the second case.
    const Case cases[] = {
        {"wrong old password", "nope", "chg pass", "旧密码错误"},
        {"changed", "rst pass", "chg pass", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome<std::optional<RootModel>> change;
        UserModuleData::requestChangePassword(c.oldPassword, c.newPassword, nullptr, change.success(),
                                              change.failure());
        wait(change);
        if (c.refusal) { EXPECT_EQ(change.message, c.refusal); }
        else EXPECT_EQ(change.successes, 1) << change.message;
    }
    EXPECT_EQ(logInWith("13800000002", "chg pass").successes, 1);
}

TEST_F(AccountCommandsTest, TheUpgradeOfferIsSwitchedByTheEnvironment) {
    struct Case {
        const char* mode;  // nullptr: unset
        bool offered;
        bool force;
    };
    // The variable is set or cleared before each check, and the reply follows it. This shows the
    // service reads it when a request is answered, not once at start-up.
    for (Case c : {Case{nullptr, false, false}, Case{"offer", true, false}, Case{"force", true, true}}) {
        SCOPED_TRACE(c.mode ? c.mode : "unset");
        if (c.mode) setenv("VELKOR_LOCAL_UPGRADE", c.mode, 1);
        else unsetenv("VELKOR_LOCAL_UPGRADE");
        Outcome<std::optional<UpdateVersionModel>> check;
        SystemModuleData::requestCheckUpgradeWithVersion("1.0.0", nullptr, check.success(), check.failure());
        wait(check);
        // Unset means the check fails with the up-to-date message. "offer" and "force" both
        // succeed and differ only in Force.
        EXPECT_EQ(check.successes == 1, c.offered) << check.message;
        if (c.offered) {
            ASSERT_TRUE(check.value && *check.value);
            EXPECT_EQ((*check.value)->Force, c.force);
            // The upgrade address is the about page under this fixture's base URL.
            EXPECT_EQ((*check.value)->URL, service.baseUrl() + "/h5/about");
        } else {
            EXPECT_EQ(check.message, "当前已是最新版本");
        }
    }
}

} // namespace
} // namespace vk::test
