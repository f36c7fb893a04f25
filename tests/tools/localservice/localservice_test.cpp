/*
 * Runs the app's request functions against a LocalService loaded from the sample data, through
 * UserModuleData, ADShareModuleData, CallModuleData, PayModuleData and SystemModuleData. The tests
 * cover login, credentials, the models replies build, pictures and pages served over HTTP,
 * sign-in, ad views and calls. Each test installs a fresh service. Every helper sends one request,
 * pumps runUntil until its Outcome is done and returns the value. logInAs stores the first account
 * with logIn, so later commands carry its user id and credential. get() fetches an address the
 * service handed out, using a plain httplib client. One test skips the app road and hands forms
 * straight to local->answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/Digest.h"
#include "localservice/LocalAddress.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "model/UserGlobal.h"
#include "platform/render/Image.h"
#include "service/ADShareModuleData.h"
#include "service/AppHooks.h"
#include "service/CallModuleData.h"
#include "service/CommandReplies.h"
#include "service/PayModuleData.h"
#include "support/ServiceTest.h"
#include "service/SystemModuleData.h"
#include "service/UserModuleData.h"

namespace vk::test {
namespace {

using localservice::LocalService;
using localservice::SampleData;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// In the sample data this number has one account, the next one has accounts at two merchants, and
// both use kPassword.
constexpr const char* kOneAccountPhone = "13800000001";
constexpr const char* kTwoAccountPhone = "13800000002";
constexpr const char* kPassword = "123456";

std::string passwordMd5(const std::string& text) { return crypto::md5Hex(text); }

// The app's request road against the local service with its sample data,
// on the fixture's double.
class LocalServiceTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        local.emplace(SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        local->install(service);
    }

    template <class T>
    void wait(const Outcome<T>& outcome) {
        ASSERT_TRUE(runUntil([&] { return outcome.done(); })) << "no reply reached the blocks";
    }

    // Logs in through the road and holds the first account, as the login
    // screen stores it.
    UserModel logInAs(const std::string& phone) {
        Outcome<std::vector<UserModel>> login;
        UserModuleData::requestLogIn(phone, passwordMd5(kPassword), nullptr, login.success(), login.failure());
        wait(login);
        EXPECT_EQ(login.successes, 1) << login.message;
        // On a failed login an empty UserModel is returned and no user is stored, so later
        // commands go out logged out.
        if (!login.value || login.value->empty()) return {};
        UserModel user = login.value->front();
        logIn(user);
        return user;
    }

    UserModel accountInfo() {
        Outcome<UserModel> info;
        UserModuleData::requestAccountInfo(nullptr, info.success(), info.failure());
        wait(info);
        EXPECT_EQ(info.successes, 1) << info.message;
        return info.value.value_or(UserModel{});
    }

    std::vector<PicAdvertModel> ads(AdvertPos position) {
        Outcome<std::vector<PicAdvertModel>> list;
        ADShareModuleData::requestPicAdvertListWithAdvertPosID(position, ADShareModuleData::kFirstList, nullptr,
                                                               list.success(), list.failure());
        wait(list);
        EXPECT_EQ(list.successes, 1) << list.message;
        return list.value.value_or(std::vector<PicAdvertModel>{});
    }

    // GET of a full address the service gave out.
    httplib::Result get(const std::string& address) {
        // rfind with position 0 only matches at the start, so this checks that the address begins
        // with the service's base URL.
        EXPECT_EQ(address.rfind(service.baseUrl(), 0), 0u) << address << " does not point at the service";
        httplib::Client client(service.host(), service.port());
        // Strips the base URL and requests only the path on the fixture's host and port.
        return client.Get(address.substr(service.baseUrl().size()));
    }

    std::optional<LocalService> local;
};

TEST_F(LocalServiceTest, LogsInWithTheMd5PasswordThenReadsTheAccountAnAdListAndAPage) {
    UserModel user = logInAs(kOneAccountPhone);
    EXPECT_EQ(user.ConsumerNo, kOneAccountPhone);
    EXPECT_FALSE(user.Password.empty());
    // requestsFor lists the recorded requests for one command. There must be exactly one login,
    // and it must have sent the MD5 of the password.
    auto login = service.requestsFor("Login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].value("Password"), passwordMd5(kPassword));

    // Later commands send the credential back and are answered for this user.
    UserModel info = accountInfo();
    EXPECT_EQ(info.userId, user.userId);
    EXPECT_EQ(info.SellerName, user.SellerName);
    // The latest AccountInfo request must send back the Password that the login reply stored.
    EXPECT_EQ(service.requestsFor("AccountInfo").back().value("Password"), user.Password);

    auto grid = ads(AdvertPosEarnGrid);
    ASSERT_FALSE(grid.empty());
    // Before any view, every ad's ViewTime must be empty.
    for (const auto& ad : grid) EXPECT_EQ(ad.ViewTime, "") << ad.PicID << " counts as viewed before any view";
    auto picture = get(grid.front().PicFile);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    auto image = Image::decode(picture->body, 2);
    ASSERT_TRUE(image) << "the ad's picture is no image";
    EXPECT_GT(image->size().width, 0);

    ASSERT_TRUE(user.ShopURL);
    // The mall address with the user's info added must serve a page with the mall title.
    auto mall = get(UserModuleData::getURLStringWithUserInfo(*user.ShopURL));
    ASSERT_TRUE(mall);
    EXPECT_EQ(mall->status, 200);
    EXPECT_THAT(mall->body, HasSubstr("<title>商城</title>"));
}

struct LoginCase {
    const char* name;
    std::string phone;
    std::string password;  // as sent
    // Seller ids in the order the reply lists the accounts.
    std::vector<std::int64_t> sellers;  // empty: refused
};

TEST_F(LocalServiceTest, LoginChecksThePhoneAndTheMd5Password) {
    // A plain-text password is refused like a wrong one: only the MD5 form is accepted.
    const std::vector<LoginCase> cases = {
        {"one account", kOneAccountPhone, passwordMd5(kPassword), {22}},
        {"two merchants: the picker's accounts", kTwoAccountPhone, passwordMd5(kPassword), {22, 23}},
        {"wrong password", kOneAccountPhone, passwordMd5("654321"), {}},
        {"password not hashed", kOneAccountPhone, kPassword, {}},
        {"unknown phone", "13900000000", passwordMd5(kPassword), {}},
        {"empty phone", "", passwordMd5(kPassword), {}},
        {"empty password", kOneAccountPhone, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome<std::vector<UserModel>> login;
        UserModuleData::requestLogIn(c.phone, c.password, nullptr, login.success(), login.failure());
        wait(login);
        // Every refusal carries the same code 0 and the same message, whether the phone, the
        // password or both are wrong or empty.
        if (c.sellers.empty()) {
            EXPECT_EQ(login.failures, 1);
            EXPECT_EQ(login.code, 0);
            EXPECT_EQ(login.message, "手机号或密码错误");
            continue;
        }
        ASSERT_EQ(login.successes, 1) << login.message;
        std::vector<std::int64_t> sellers;
        for (const auto& user : *login.value) {
            EXPECT_EQ(user.ConsumerNo, c.phone);
            sellers.push_back(user.SellerID);
        }
        // Compared as vectors, so the order matters: 22 comes before 23.
        EXPECT_EQ(sellers, c.sellers);
    }
}

TEST_F(LocalServiceTest, TheStoredCredentialLogsInAgainAsAMerchantSwitchDoes) {
    UserModel user = logInAs(kTwoAccountPhone);
    Outcome<std::vector<UserModel>> again;
    // Sends back the stored Password, which is already a hash. It logs in as the first did and
    // returns both merchant accounts.
    UserModuleData::requestLogIn(user.ConsumerNo, user.Password, nullptr, again.success(), again.failure());
    wait(again);
    ASSERT_EQ(again.successes, 1) << again.message;
    EXPECT_EQ(again.value->size(), 2u);
}

struct AccessCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> form;
    // The expected result field of the reply.
    int result;
};

TEST_F(LocalServiceTest, AccountCommandsNeedTheUserAndItsCredential) {
    const std::string credential = passwordMd5(kPassword);
    // A missing field gives result 0. A credential that is present but wrong, or an unknown user
    // id, gives 4, which ends the session. Only the matching pair gives 1.
    const std::vector<AccessCase> cases = {
        {"nobody logged in", {{"UserID", "-1"}}, 0},
        {"no credential", {{"UserID", "1001"}}, 0},
        {"no user id", {{"Password", credential}}, 0},
        {"wrong credential: the session ends", {{"UserID", "1001"}, {"Password", "0000"}}, 4},
        {"unknown user: the session ends", {{"UserID", "4242"}, {"Password", credential}}, 4},
        {"the user and its credential", {{"UserID", "1001"}, {"Password", credential}}, 1},
    };
    // The same access table is applied to each of these four commands.
    for (const char* command : {"AccountInfo", "SignInList", "MinuteSummary", "Call"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(command) + ": " + c.name);
            RecordedRequest request;
            request.command = command;
            request.form = c.form;
            // Calls the service's answer function directly with a hand-built request, so neither
            // HTTP nor the app's request code is involved.
            auto reply = nlohmann::json::parse(local->answer(request).body);
            EXPECT_EQ(reply["result"], c.result) << reply.dump();
            if (c.result != 1) {
                // Every non-success must carry a non-empty tip.
                EXPECT_FALSE(reply["tip"].get<std::string>().empty());
            }
        }
    }
}

TEST_F(LocalServiceTest, EveryReplyMakesTheModelTheAppExpects) {
    logInAs(kOneAccountPhone);
    struct Row {
        const char* command;
        std::function<void(std::function<void()> made, NetworkHelper::Failure failed)> send;
    };
    // The success block calls made only when the value converts to true. An empty model makes
    // neither made nor failed happen, and the wait below then times out.
    auto some = [](std::function<void()> made) {
        return [made](const auto& value) {
            if (value) made();
        };
    };
    // Same as some, for list replies: made is called only when the list is not empty.
    auto all = [](std::function<void()> made) {
        return [made](const auto& list) {
            if (!list.empty()) made();
        };
    };
    const std::vector<Row> rows = {
        {"WelcomePic", [&](auto made, auto failed) {
             SystemModuleData::requestWelcomePic(nullptr, some(made), failed);
         }},
        {"ProductList", [&](auto made, auto failed) {
             PayModuleData::requestProductListStart(nullptr, all(made), failed);
         }},
        {"MinuteSummary", [&](auto made, auto failed) {
             UserModuleData::requestMinuteSummary(nullptr, some(made), failed);
         }},
        {"SignInList", [&](auto made, auto failed) {
             UserModuleData::requestSignInList(nullptr, [made](const SignInModel&) { made(); }, failed);
         }},
        {"ShareURL", [&](auto made, auto failed) {
             ADShareModuleData::requestShareURLWithShareType(1, nullptr, some(made), failed);
         }},
        {"SmsShare", [&](auto made, auto failed) {
             ADShareModuleData::requestSmsShareWithPhoneNo("13100000001，13100000002", nullptr, some(made), failed);
         }},
        {"MinuteList", [&](auto made, auto failed) {
             CallModuleData::requestMinuteListWithPage(1, 1, nullptr, some(made), failed);
         }},
        {"TaskAdvertList", [&](auto made, auto failed) {
             CallModuleData::requestTaskAdvertListWithPage(1, 0, nullptr, some(made), failed);
         }},
        {"PayList", [&](auto made, auto failed) {
             PayModuleData::requestPayList(-1, 1, nullptr, some(made), failed);
         }},
        {"Call", [&](auto made, auto failed) {
             CallModuleData::requestCallWithPhoneNo("10086", nullptr, some(made), failed);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        bool made = false, failed = false;
        std::string message;
        // made records a built model, and the failure block records the message, so
        // EXPECT_TRUE(made) can report it.
        row.send([&] { made = true; },
                 [&](const std::string& m, std::int32_t) {
                     failed = true;
                     message = m;
                 });
        ASSERT_TRUE(runUntil([&] { return made || failed; })) << "no model and no failure";
        EXPECT_TRUE(made) << message;
    }
    // Every position that shows ads has some, and every rule text is there.
    for (AdvertPos position : {AdvertPosDialBanner, AdvertPosCallingView, AdvertPosEarnGrid, AdvertPosShake,
                               AdvertPosSignIn, AdvertPosSignWall})
        EXPECT_FALSE(ads(position).empty()) << "position " << position;
    // AdvertPosSignIn appears both here and in the ad loop above, because it has ads and a rule
    // text.
    for (AdvertPos position : {AdvertPosSignIn, AdvertPosWithdrawRule, AdvertPosShareRule, AdvertPosInviteCodeHelp,
                               AdvertPosMallRule}) {
        Outcome<std::optional<RootModel>> rule;
        ADShareModuleData::requestRuleWithAdvertPosID(position, nullptr, rule.success(), rule.failure());
        wait(rule);
        ASSERT_EQ(rule.successes, 1) << "position " << position << ": " << rule.message;
        // The inner optional must hold a model, and that model must carry a non-empty tip.
        ASSERT_TRUE(*rule.value);
        EXPECT_FALSE((*rule.value)->tip.value_or("").empty());
    }
}

TEST_F(LocalServiceTest, TheLaunchPictureIsServedAndThereIsNoUpgrade) {
    Outcome<std::vector<std::optional<WelcomePicModel>>> welcome;
    // The success block counts the reply itself and wraps the optional in a one-element vector.
    // value is then set even when the reply had no picture, and the ASSERT on front() tells the
    // two cases apart.
    SystemModuleData::requestWelcomePic(nullptr, [&](const std::optional<WelcomePicModel>& pic) {
        welcome.successes++;
        welcome.value = std::vector{pic};
    }, welcome.failure());
    wait(welcome);
    ASSERT_EQ(welcome.successes, 1) << welcome.message;
    ASSERT_TRUE(welcome.value->front());
    auto picture = get(welcome.value->front()->Pic);
    ASSERT_TRUE(picture);
    auto image = Image::decode(picture->body, 2);
    ASSERT_TRUE(image);
    // The launch picture must decode to 320 by 568.
    EXPECT_DOUBLE_EQ(image->size().width, 320);
    EXPECT_DOUBLE_EQ(image->size().height, 568);

    Outcome<std::optional<UpdateVersionModel>> upgrade;
    // Asks about the app's own version, for which no upgrade is offered: no success, and a code
    // other than 1.
    SystemModuleData::requestCheckUpgradeWithVersion(VELKOR_SHORT_VERSION, nullptr, upgrade.success(),
                                                     upgrade.failure());
    wait(upgrade);
    EXPECT_EQ(upgrade.successes, 0) << "an upgrade is offered";
    EXPECT_NE(upgrade.code, 1);
}

TEST_F(LocalServiceTest, SigningInOnceAddsTheRewardAndMarksToday) {
    logInAs(kOneAccountPhone);
    const double before = accountInfo().Money;

    Outcome<SignInModel> list;
    UserModuleData::requestSignInList(nullptr, list.success(), list.failure());
    wait(list);
    ASSERT_EQ(list.successes, 1) << list.message;
    // Before the sign-in, Today is false.
    EXPECT_FALSE(list.value->Today);

    Outcome<std::optional<RootModel>> first, second;
    UserModuleData::requestSignIn(nullptr, first.success(), first.failure());
    wait(first);
    EXPECT_EQ(first.successes, 1) << first.message;
    // A second sign-in on the same day is refused.
    UserModuleData::requestSignIn(nullptr, second.success(), second.failure());
    wait(second);
    EXPECT_EQ(second.failures, 1) << "signed in twice on one day";

    Outcome<SignInModel> after;
    UserModuleData::requestSignInList(nullptr, after.success(), after.failure());
    wait(after);
    ASSERT_EQ(after.successes, 1) << after.message;
    EXPECT_TRUE(after.value->Today);
    EXPECT_EQ(after.value->Days, 1);
    EXPECT_EQ(after.value->SignInDateList.size(), 1u);
    // The single sign-in added exactly 0.1 to the balance.
    EXPECT_NEAR(accountInfo().Money, before + 0.1, 1e-9);
}

TEST_F(LocalServiceTest, ViewingAnAdRewardsItOnceAndMarksItViewed) {
    logInAs(kOneAccountPhone);
    const double before = accountInfo().Money;
    const PicAdvertModel ad = ads(AdvertPosEarnGrid).front();

    // The second claim of the same ad is refused with the service's tip.
    for (int view = 0; view < 2; ++view) {
        Outcome<std::optional<RootModel>> viewed;
        ADShareModuleData::requestViewPicWithPicID(ad.PicID, nullptr, viewed.success(), viewed.failure());
        wait(viewed);
        EXPECT_EQ(viewed.successes, view == 0 ? 1 : 0) << viewed.message;
        // A successful view leaves the message empty. The second view fails with the
        // already-claimed tip and credits nothing.
        EXPECT_EQ(viewed.message, view == 0 ? "" : "这条广告的赏金已经领过了");
    }
    EXPECT_NEAR(accountInfo().Money, before + ad.Minute, 1e-9);
    // Only the viewed ad now has a ViewTime, and all the others still have none.
    for (const auto& row : ads(AdvertPosEarnGrid))
        EXPECT_EQ(row.ViewTime.empty(), row.PicID != ad.PicID) << "ad " << row.PicID;

    Outcome<std::optional<RootModel>> unknown;
    // An id that is not in the sample data is refused.
    ADShareModuleData::requestViewPicWithPicID(9999, nullptr, unknown.success(), unknown.failure());
    wait(unknown);
    EXPECT_EQ(unknown.failures, 1);
}

TEST_F(LocalServiceTest, ACommandItDoesNotOfferIsRefusedWithItsName) {
    Outcome<std::optional<RootModel>> download;
    ADShareModuleData::requestDownloadAppWithAppID("7", nullptr, download.success(), download.failure());
    wait(download);
    EXPECT_EQ(download.failures, 1);
    EXPECT_EQ(download.code, 0);
    // The refusal of an unsupported command names the command and carries code 0.
    EXPECT_THAT(download.message, HasSubstr("DownloadApp"));
}

TEST_F(LocalServiceTest, PagesAreServedAndUnknownPagesAre404) {
    for (const char* page : {"help", "rw", "lottery_draw", "newseller", "dj", "xsyd", "about", "mall", "ad"}) {
        // Every listed page is fetched with the user info added. Each must have a title and no
        // {base} placeholder left.
        auto reply = get(UserModuleData::getURLStringWithUserInfo(service.baseUrl() + "/h5/" + page));
        ASSERT_TRUE(reply) << page;
        EXPECT_EQ(reply->status, 200) << page;
        EXPECT_THAT(reply->body, HasSubstr("<title>")) << page;
        EXPECT_THAT(reply->body, ::testing::Not(HasSubstr("{base}"))) << page;
    }
    auto missing = get(service.baseUrl() + "/h5/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(LocalServiceTest, CallsRingBackOnlyForAUserAndAreListedOldestFirst) {
    // Nobody logged in: refused.
    Outcome<std::optional<RootModel>> anonymous;
    CallModuleData::requestCallWithPhoneNo("10086", nullptr, anonymous.success(), anonymous.failure());
    wait(anonymous);
    EXPECT_EQ(anonymous.failures, 1);

    logInAs(kOneAccountPhone);
    Outcome<std::vector<CallHistoryModel>> none;
    CallModuleData::requestCallHistory(nullptr, none.success(), none.failure());
    wait(none);
    // A user with no calls yet gets a failure instead of an empty list.
    EXPECT_EQ(none.failures, 1);  // no calls yet

    // Two calls in this order. The history must list them oldest first.
    for (const std::string number : {"13912345678", "10086"}) {
        SCOPED_TRACE(number);
        Outcome<std::optional<RootModel>> call;
        CallModuleData::requestCallWithPhoneNo(number, nullptr, call.success(), call.failure());
        wait(call);
        EXPECT_EQ(call.successes, 1);
    }
    Outcome<std::optional<RootModel>> cancel;
    CallModuleData::requestCancelCallStart(nullptr, cancel.success(), cancel.failure());
    wait(cancel);
    EXPECT_EQ(cancel.successes, 1);

    Outcome<std::vector<CallHistoryModel>> history;
    // Installs an empty address book hook before reading the history, so the history request sees
    // no contacts.
    AppHooks::installAddressBook([] { return std::vector<AppHooks::AddressBookEntry>{}; });
    CallModuleData::requestCallHistory(nullptr, history.success(), history.failure());
    wait(history);
    ASSERT_EQ(history.successes, 1) << history.message;
    ASSERT_TRUE(history.value);
    ASSERT_EQ(history.value->size(), 2u);
    EXPECT_EQ((*history.value)[0].CallNo, "13912345678");
    EXPECT_EQ((*history.value)[1].CallNo, "10086");
    // 19 characters is the length of a YYYY-MM-DD HH:MM:SS stamp.
    EXPECT_EQ((*history.value)[1].CallTime.size(), 19u);
}

} // namespace
} // namespace vk::test
