/*
 * Checks the form each request method posts to the service double. That means the path
 * /Api/<command>.aspx and the exact set of keys: the common keys for the logged-in user, or for
 * none, plus the command's own. The table pairs each call with its login state, the command it
 * must hit and the keys it adds, and every command is answered with a refusal. Further tests pin
 * the key order of Login, that the start block runs synchronously, and that the Inch key follows
 * the configured device model.
 */
#include "platform/crypto/Digest.h"
#include "service/ADShareModuleData.h"
#include "service/CallModuleData.h"
#include "service/CommandReplies.h"
#include "service/PayModuleData.h"
#include "service/RequestModuleData.h"
#include "service/SystemModuleData.h"
#include "service/UserModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

using Keys = std::map<std::string, std::string>;

// One case: a trace label, whether a user is logged in before send runs, the command expected in
// the path, and the keys the command adds.
struct CommandRow {
    const char* name;
    bool loggedIn;
    std::function<void()> send;
    std::string command;
    Keys keys;  // the body beyond the common keys; a key here overrides a common one
};

class CommandsTest : public ServiceTest {};

// Registry and ChangePassword must send the MD5 hex of the typed password, while Login and
// Resetpassword send their argument unchanged.
std::string md5(const std::string& text) { return crypto::md5Hex(text); }

TEST_F(CommandsTest, EachCommandSendsItsOwnAndTheCommonKeys) {
    using U = UserModuleData;
    using S = SystemModuleData;
    using P = PayModuleData;
    using C = CallModuleData;
    using A = ADShareModuleData;
    // The rows also pin how arguments become text. An absent or empty invite code sends SellerID
    // S22, and a given code replaces it. Both GetRandomCode rows add an empty Password, and Notify
    // is 1 or 0. PicAdvertList adds Sn only when it is not -1, with Inch 3 on the default device.
    // PayList sends -1 as is, while RuleList sends position -1 as 4294967295, the value -1 takes
    // as a 32-bit unsigned number.
    const std::vector<CommandRow> rows = {
        {"WelcomePic", false, [] { S::requestWelcomePic(nullptr, nullptr, nullptr); }, "WelcomePic", {}},
        {"CheckUpgrade", false, [] { S::requestCheckUpgradeWithVersion("1.2.3", nullptr, nullptr, nullptr); },
         "CheckUpgrade", {{"Version", "1.2.3"}}},
        {"Feedback", true, [] { S::requestFeedbackWithText("好 a&b=c+d", nullptr, nullptr, nullptr); }, "Feedback",
         {{"Question", "好 a&b=c+d"}}},
        {"Registry without invite code", false,
         [] { U::requestNewAccountWithPhoneNo("13900000000", "secret", "1234", std::nullopt, nullptr, nullptr, nullptr); },
         "Registry",
         {{"phoneNo", "13900000000"}, {"Password", md5("secret")}, {"VerifyCode", "1234"}, {"SellerID", "S22"}}},
        {"Registry with empty invite code", false,
         [] { U::requestNewAccountWithPhoneNo("13900000000", "secret", "1234", "", nullptr, nullptr, nullptr); },
         "Registry",
         {{"phoneNo", "13900000000"}, {"Password", md5("secret")}, {"VerifyCode", "1234"}, {"SellerID", "S22"}}},
        {"Registry with invite code, logged in", true,
         [] { U::requestNewAccountWithPhoneNo("13900000000", "secret", "1234", "8", nullptr, nullptr, nullptr); },
         "Registry",
         {{"phoneNo", "13900000000"}, {"Password", md5("secret")}, {"VerifyCode", "1234"}, {"SellerID", "8"}}},
        {"Login, logged in", true, [] { U::requestLogIn("13900000000", "hex-given", nullptr, nullptr, nullptr); },
         "Login", {{"phoneNo", "13900000000"}, {"Password", "hex-given"}}},
        {"Login, logged out", false, [] { U::requestLogIn("13900000000", "hex-given", nullptr, nullptr, nullptr); },
         "Login", {{"phoneNo", "13900000000"}, {"Password", "hex-given"}}},
        {"GetRandomCode, logged in", true, [] { U::requestGetRandomCode("13900000000", 1, nullptr, nullptr, nullptr); },
         "GetRandomCode", {{"phoneNo", "13900000000"}, {"Author", "1"}, {"Password", ""}}},
        {"GetRandomCode, logged out", false,
         [] { U::requestGetRandomCode("13900000000", 0, nullptr, nullptr, nullptr); }, "GetRandomCode",
         {{"phoneNo", "13900000000"}, {"Author", "0"}, {"Password", ""}}},
        {"Resetpassword, logged in", true,
         [] { U::requestResetpasswordWithPhoneNo("13900000000", "new typed", "5678", nullptr, nullptr, nullptr); },
         "Resetpassword", {{"VerifyCode", "5678"}, {"phoneNo", "13900000000"}, {"Password", "new typed"}}},
        {"ChangePassword", true, [] { U::requestChangePassword("old", "new", nullptr, nullptr, nullptr); },
         "ChangePassword", {{"OldPassword", md5("old")}, {"NewPassword", md5("new")}}},
        {"AccountInfo", true, [] { U::requestAccountInfo(); }, "AccountInfo", {}},
        {"SignInList", true, [] { U::requestSignInList(nullptr, nullptr, nullptr); }, "SignInList", {}},
        {"SignIn", true, [] { U::requestSignIn(nullptr, nullptr, nullptr); }, "SignIn", {}},
        {"SetSignInNotify on", true, [] { U::requestSignInNotify(true, nullptr, nullptr, nullptr); },
         "SetSignInNotify", {{"Notify", "1"}}},
        {"SetSignInNotify off", true, [] { U::requestSignInNotify(false, nullptr, nullptr, nullptr); },
         "SetSignInNotify", {{"Notify", "0"}}},
        {"Withdraw", true,
         [] { U::requestWithdraw(50, 2, "pay@example.invalid", "张 三", nullptr, nullptr, nullptr); }, "Withdraw",
         {{"Minute", "50"}, {"AccountType", "2"}, {"AccountNo", "pay@example.invalid"}, {"AccountName", "张 三"}}},
        {"MinuteSummary", true, [] { U::requestMinuteSummary(nullptr, nullptr, nullptr); }, "MinuteSummary", {}},
        {"ProductList", true, [] { P::requestProductListStart(nullptr, nullptr, nullptr); }, "ProductList", {}},
        {"QueryOrder", true, [] { P::requestCreateOrder("P1", nullptr, nullptr, nullptr); }, "QueryOrder",
         {{"ProductID", "P1"}}},
        {"CheckOrder", true, [] { P::requestCheckOrder("O-9", nullptr, nullptr, nullptr); }, "CheckOrder",
         {{"OrderNo", "O-9"}}},
        {"MoneyPay", true, [] { P::requestMoneyPay("P2", nullptr, nullptr, nullptr); }, "MoneyPay",
         {{"ProductID", "P2"}}},
        {"CardPay", true, [] { P::requestCardPay("C 123", nullptr, nullptr, nullptr); }, "CardPay",
         {{"CardNo", "C 123"}}},
        {"PayList", true, [] { P::requestPayList(-1, 2, nullptr, nullptr, nullptr); }, "PayList",
         {{"PayType", "-1"}, {"CurrentPage", "2"}}},
        {"Call", true, [] { C::requestCallWithPhoneNo("010-123", nullptr, nullptr, nullptr); }, "Call",
         {{"PhoneNo", "010-123"}}},
        {"CancelCall", true, [] { C::requestCancelCallStart(nullptr, nullptr, nullptr); }, "CancelCall", {}},
        {"CallHistory", true, [] { C::requestCallHistory<CallHistoryModel>(nullptr, nullptr, nullptr); }, "CallHistory", {}},
        {"SendGift", true, [] { C::requestSendGiftWithPhoneNo("13700000000", 5, nullptr, nullptr, nullptr); },
         "SendGift", {{"PhoneNo", "13700000000"}, {"Minute", "5"}}},
        {"MinuteList", true, [] { C::requestMinuteListWithPage(1, 3, nullptr, nullptr, nullptr); }, "MinuteList",
         {{"CurrentPage", "1"}, {"MinuteType", "3"}}},
        {"TaskAdvertList", true, [] { C::requestTaskAdvertListWithPage(4, 2, nullptr, nullptr, nullptr); },
         "TaskAdvertList", {{"CurrentPage", "4"}, {"State", "2"}}},
        {"ShareURL", true, [] { A::requestShareURLWithShareType(4, nullptr, nullptr, nullptr); }, "ShareURL",
         {{"ShareType", "4"}}},
        {"AppAdvertList", true, [] { A::requestAppAdvertList(nullptr, nullptr, nullptr); }, "AppAdvertList", {}},
        {"DownloadApp", true, [] { A::requestDownloadAppWithAppID("app7", nullptr, nullptr, nullptr); },
         "DownloadApp", {{"AppID", "app7"}}},
        {"SmsShare", true, [] { A::requestSmsShareWithPhoneNo("139,138", nullptr, nullptr, nullptr); }, "SmsShare",
         {{"PhoneNo", "139,138"}}},
        {"PicAdvertList first list", true,
         [] { A::requestPicAdvertListWithAdvertPosID(AdvertPosDialBanner, -1, nullptr, nullptr, nullptr); },
         "PicAdvertList", {{"AdvertPosID", "1"}, {"Inch", "3"}}},
        {"PicAdvertList Sn 0", false,
         [] { A::requestPicAdvertListWithAdvertPosID(AdvertPosSignWall, 0, nullptr, nullptr, nullptr); },
         "PicAdvertList", {{"AdvertPosID", "6"}, {"Sn", "0"}, {"Inch", "3"}}},
        {"ViewPic", true, [] { A::requestViewPicWithPicID(9, nullptr, nullptr, nullptr); }, "ViewPic",
         {{"PicID", "9"}}},
        {"RuleList", true, [] { A::requestRuleWithAdvertPosID(AdvertPosWithdrawRule, nullptr, nullptr, nullptr); },
         "RuleList", {{"AdvertPosID", "10"}}},
        {"RuleList with a negative position", true,
         [] { A::requestRuleWithAdvertPosID(-1, nullptr, nullptr, nullptr); }, "RuleList",
         {{"AdvertPosID", "4294967295"}}},
        {"RestOfTime", true,
         [] { RequestModuleData::sharedRequestModuleData().requestRestOfTime(nullptr, nullptr, nullptr); },
         "RestOfTime", {}},
    };
    const UserModel user = sampleUser();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        service.clearRequests();
        service.reply(row.command, nlohmann::json{{"result", 0}, {"tip", "refused"}});
        // The login state decides which common keys are expected, so it is set before the call.
        if (row.loggedIn) logIn(user);
        else UserGlobal::sharedUserGlobal().reset();
        row.send();
        // waitForRequests collects what the service received for this command, and exactly one
        // request must arrive.
        auto requests = waitForRequests(row.command);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, "/Api/" + row.command + ".aspx");
        Keys expected = commonKeys(row.loggedIn ? &user : nullptr);
        // Row keys are written over the common ones, so a row can replace a common value.
        for (const auto& [k, v] : row.keys) expected[k] = v;
        EXPECT_EQ(requests[0].formMap(), expected);
        // formMap folds repeated keys into one entry, so the raw form length is compared too.
        EXPECT_EQ(requests[0].form.size(), expected.size()) << "a key was sent twice";
    }
}

// The last two form entries must be phoneNo then Password, so every common key comes before them.
TEST_F(CommandsTest, LoginPutsTheCommonKeysFirst) {
    service.reply("Login", nlohmann::json{{"result", 0}});
    UserModuleData::requestLogIn("139", "pw", nullptr, nullptr, nullptr);
    auto requests = waitForRequests("Login");
    ASSERT_EQ(requests.size(), 1u);
    const auto& form = requests[0].form;
    ASSERT_GE(form.size(), 2u);
    EXPECT_EQ(form[form.size() - 2].first, "phoneNo");
    EXPECT_EQ(form.back().first, "Password");
}

// The start block must run exactly once, during the call and before any request reaches the
// service. The final wait lets the request go out before the test ends.
TEST_F(CommandsTest, TheStartBlockRunsBeforeAnythingIsSent) {
    service.reply("CancelCall", nlohmann::json{{"result", 1}});
    int starts = 0;
    CallModuleData::requestCancelCallStart([&] {
        ++starts;
        EXPECT_TRUE(service.requests().empty());
    }, nullptr, nullptr);
    EXPECT_EQ(starts, 1) << "runs before the method returns";
    waitForRequests("CancelCall");
}

// Configuring the device as iPhone8,2 changes the Inch sent from the 3 seen with the default
// profile to 4.
TEST_F(CommandsTest, PicAdvertListSendsTheScreenClassOfThePhoneAsInch) {
    DeviceProfile profile;
    profile.model = "iPhone8,2";
    Device::configure(profile);
    service.reply("PicAdvertList", nlohmann::json{{"result", 0}});
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosShake, -1, nullptr, nullptr, nullptr);
    EXPECT_EQ(waitForRequests("PicAdvertList").at(0).value("Inch"), "4");
}

} // namespace
} // namespace vk::test
